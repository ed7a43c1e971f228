#include "app/window/WindowCorners.h"

#include <array>

namespace tessary
{
namespace
{
// One corner: marked opaque, so that the content's children below it leave its square alone
// and it can draw their pixels itself, clipped to the rounded outline.
class CornerCap final : public juce::Component
{
public:
    CornerCap (juce::Component& contentToClip, float cornerRadius)
        : content (contentToClip)
        , radius (cornerRadius)
    {
        setOpaque (true);
        setInterceptsMouseClicks (false, false);
        setAlwaysOnTop (true);
    }

    void paint (juce::Graphics& g) override
    {
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        juce::Image under (juce::Image::ARGB,
                           juce::jmax (1, juce::roundToInt (static_cast<float> (getWidth()) * scale)),
                           juce::jmax (1, juce::roundToInt (static_cast<float> (getHeight()) * scale)), true);
        {
            juce::Graphics ug (under);
            ug.addTransform (juce::AffineTransform::scale (scale));
            ug.setOrigin (-getPosition());
            paintContentBelow (ug);
        }

        juce::Path outline;
        outline.addRoundedRectangle (content.getLocalBounds().toFloat(), radius);
        outline.applyTransform (
            juce::AffineTransform::translation (static_cast<float> (-getX()), static_cast<float> (-getY())));
        g.reduceClipRegion (outline);
        g.drawImage (under, getLocalBounds().toFloat());
    }

private:
    // The content's own background and every child below the caps, in content coordinates.
    void paintContentBelow (juce::Graphics& g)
    {
        {
            const juce::Graphics::ScopedSaveState state (g);
            content.paint (g);
        }

        for (auto* child : content.getChildren())
        {
            if (dynamic_cast<CornerCap*> (child) != nullptr)
                continue;
            if (!child->isVisible() || !child->getBounds().intersects (getBounds()))
                continue;

            const juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (child->getPosition());
            g.reduceClipRegion (child->getLocalBounds());
            child->paintEntireComponent (g, false);
        }
    }

    juce::Component& content;
    const float radius;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CornerCap)
};

// Owns the four caps of one component, keeps them in its corners and goes with it.
class CornerCaps final : private juce::ComponentListener
{
public:
    CornerCaps (juce::Component& contentToClip, float radius)
        : content (contentToClip)
        , size (juce::roundToInt (std::ceil (radius)))
    {
        for (auto& cap : caps)
        {
            cap = std::make_unique<CornerCap> (content, radius);
            content.addAndMakeVisible (*cap);
        }

        layOut();
        content.addComponentListener (this);
    }

    ~CornerCaps() override { content.removeComponentListener (this); }

private:
    void layOut()
    {
        const auto right = content.getWidth() - size;
        const auto bottom = content.getHeight() - size;
        caps[0]->setBounds (0, 0, size, size);
        caps[1]->setBounds (right, 0, size, size);
        caps[2]->setBounds (0, bottom, size, size);
        caps[3]->setBounds (right, bottom, size, size);
        for (auto& cap : caps)
            cap->toFront (false);
    }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            layOut();
    }

    void componentChildrenChanged (juce::Component&) override
    {
        // Children added later must stay below the caps.
        if (content.getNumChildComponents() > 0 && dynamic_cast<CornerCap*> (content.getChildComponent (
                                                       content.getNumChildComponents() - 1)) == nullptr)
            layOut();
    }

    void componentBeingDeleted (juce::Component&) override { delete this; }

    juce::Component& content;
    const int size;
    std::array<std::unique_ptr<CornerCap>, 4> caps;

    JUCE_DECLARE_NON_COPYABLE (CornerCaps)
};

} // namespace

bool desktopComposites()
{
    // On X11: a compositing manager runs and the display offers windows with an alpha channel.
    return juce::Desktop::canUseSemiTransparentWindows();
}

void clipCorners (juce::Component& component, float radius)
{
    if (!hasClippedCorners (component) && radius > 0.0f)
        new CornerCaps (component, radius); // owned by the component's lifetime
}

bool hasClippedCorners (const juce::Component& component)
{
    for (auto* child : component.getChildren())
        if (dynamic_cast<CornerCap*> (child) != nullptr)
            return true;
    return false;
}

bool roundWindowCorners (juce::Component& component, float radius)
{
    auto* peer = component.getPeer();
    if (peer == nullptr || !desktopComposites())
        return false;

    auto& window = peer->getComponent();
    if (auto* resizable = dynamic_cast<juce::ResizableWindow*> (&window))
        resizable->setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::transparentBlack);
    window.setOpaque (false);

    // A window gets its alpha channel when it is made: put it on the desktop anew.
    const auto wanted = peer->getStyleFlags() | juce::ComponentPeer::windowIsSemiTransparent |
                        juce::ComponentPeer::windowHasDropShadow;
    if (wanted != peer->getStyleFlags())
        window.addToDesktop (wanted);

    clipCorners (component, radius);
    return true;
}
} // namespace tessary
