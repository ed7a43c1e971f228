/*
 * Builds mouse input in two ways: eventAt makes a MouseEvent to hand straight to a component's
 * handlers, while send goes through the component's window peer. press, dragTo and release are
 * built on send; a press is a move with no button held followed by the same position with the left
 * button down.
 */
#include "SyntheticMouse.h"

namespace SyntheticMouse
{
juce::MouseEvent eventAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    // The event's position and mouse-down position are both the given point, the component is both
    // event and originating component, and the click count is 1.
    return {juce::Desktop::getInstance().getMainMouseSource(),
            position,
            mods,
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            &component,
            now,
            position,
            now,
            1,
            false};
}

void send (juce::Component& component, juce::Point<int> position, juce::ModifierKeys mods)
{
    auto* peer = component.getPeer();
    jassert (peer != nullptr);

    if (peer == nullptr)
        return;

    // The peer takes positions in its own top-level component, so the point is converted from the
    // given component's coordinates first.
    const auto inPeer = peer->getComponent().getLocalPoint (&component, position.toFloat());
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
}

void press (juce::Component& component, juce::Point<int> position)
{
    send (component, position, {});
    send (component, position, juce::ModifierKeys::leftButtonModifier);
}

void dragTo (juce::Component& component, juce::Point<int> position)
{
    send (component, position, juce::ModifierKeys::leftButtonModifier);
}

void release (juce::Component& component, juce::Point<int> position)
{
    send (component, position, {});
}
} // namespace SyntheticMouse
