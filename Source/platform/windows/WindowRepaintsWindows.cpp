// The vertical blank's stand-in: a timer that hands the pending repaints to the system once the
// blanks have stopped coming (or never came). With blanks arriving it does nothing.
#include "platform/WindowRepaints.h"

namespace WindowRepaints
{
namespace
{
class Fallback final : public Keeper, private juce::Timer
{
public:
    explicit Fallback (juce::Component& window)
        : blanks (&window, [this] { lastBlankMs = juce::Time::getMillisecondCounter(); })
    {
        startTimerHz (60);
    }

    ~Fallback() override { stopTimer(); }

private:
    // Longer than a blank of the slowest display, so that a working display never sees the timer.
    static constexpr juce::uint32 quietMs = 250;

    void timerCallback() override
    {
        if (juce::Time::getMillisecondCounter() - lastBlankMs < quietMs)
            return;

        // Painting can dispatch messages that close a window (a menu): the count is read each time.
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            if (auto* peer = juce::ComponentPeer::getPeer (i))
                peer->performAnyPendingRepaintsNow();
    }

    juce::uint32 lastBlankMs = 0;
    juce::VBlankAttachment blanks;
};
} // namespace

std::unique_ptr<Keeper> keepFlowing (juce::Component& window)
{
    return std::make_unique<Fallback> (window);
}
} // namespace WindowRepaints
