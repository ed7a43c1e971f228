#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// JUCE 7.0.5 on Windows hands a window's repaints to the system only on the display's vertical
// blank, which it waits for through DXGI. Where DXGI has no output for the window's monitor (wine
// without a graphics card, some remote and virtual displays) what changes in an open window is
// never drawn: the status line, the device and its slots stay as they were first painted.
namespace WindowRepaints
{
// Kept while its window is open.
class Keeper
{
public:
    virtual ~Keeper() = default;
};

#if JUCE_WINDOWS
// Draws what is pending in every window of the program, at the display's usual rate, whenever
// `window` has had no vertical blank for a while.
std::unique_ptr<Keeper> keepFlowing (juce::Component& window);
#else
// Other systems' windows repaint on a timer of their own.
inline std::unique_ptr<Keeper> keepFlowing (juce::Component&)
{
    return nullptr;
}
#endif
} // namespace WindowRepaints
