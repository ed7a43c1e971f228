#pragma once

#include <juce_core/juce_core.h>

// What every controller may ask of the window around it: the status line, a refresh of the
// actions' enabled states, and whether it runs in the standalone wrapper or a plug-in host.
class Shell
{
public:
    virtual ~Shell() = default;

    virtual void setStatus (const juce::String& text) = 0;
    virtual juce::String getStatus() const = 0;
    virtual void updateActionStates() = 0;
    virtual bool isStandalone() const = 0;
};
