#include "app/services/Dialogs.h"

#include "ui/Theme.h"

Dialogs::Dialogs (juce::Component& ownerToUse)
    : owner (ownerToUse)
{
}

Dialogs::~Dialogs()
{
    *alive = false;
    closeAll();
}

juce::AlertWindow* Dialogs::makeAlert (const juce::String& title, const juce::String& message)
{
    auto* alert = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, &owner);
    alert->setLookAndFeel (&owner.getLookAndFeel());
    return alert;
}

void Dialogs::show (juce::AlertWindow* alert, std::function<void (int)> onResult)
{
    // The fields get the room of the panes' search field: text clear of the rounded outline.
    for (auto* child : alert->getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            field->setIndents (8, juce::jmax (0, juce::roundToInt ((static_cast<float> (field->getHeight()) -
                                                                    field->getFont().getHeight()) *
                                                                   0.5f)));

    openAlerts.add (alert);
    alert->enterModalState (true,
                            juce::ModalCallbackFunction::create (
                                [this, token = std::weak_ptr<bool> (alive), onResult = std::move (onResult),
                                 previous = focusInWindow()] (int result)
                                {
                                    const auto still = token.lock();
                                    if (still == nullptr || !*still)
                                        return;
                                    if (onResult)
                                        onResult (result);
                                    if (*still) // the answer may have closed the window
                                        returnFocus (previous);
                                }),
                            true);
}

namespace
{
// The program's window in front of the others: the last one brought to the front that is a
// window rather than a menu, a tooltip or a question.
juce::Component* frontWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i);
            window != nullptr && window->isShowing() &&
            dynamic_cast<juce::TopLevelWindow*> (window) != nullptr &&
            dynamic_cast<juce::AlertWindow*> (window) == nullptr)
            return window;
    return nullptr;
}
} // namespace

juce::Component::SafePointer<juce::Component> Dialogs::focusInWindow()
{
    frontWhenNoted = frontWindow();
    // In the window or in another of the program's own (Device History asks its questions here
    // too): the focus goes back to where it was.
    return juce::Component::getCurrentlyFocusedComponent();
}

void Dialogs::returnFocus (juce::Component::SafePointer<juce::Component> previous)
{
    // Without a compositor, what the closed window covered is not always drawn again at once.
    if (auto* window = owner.getTopLevelComponent())
        window->repaint();

    // A question that the answer opened owns the keys now.
    if (juce::Component::getCurrentlyModalComponent() != nullptr || !owner.isShowing())
        return;

    auto* before = previous.getComponent();
    auto* window = before != nullptr && before->isShowing() ? before->getTopLevelComponent()
                                                            : owner.getTopLevelComponent();
    // A window that the answer opened or raised (Device History, say) keeps the keys.
    if (auto* front = frontWindow();
        front != nullptr && front != window && front != frontWhenNoted.getComponent())
    {
        if (!front->hasKeyboardFocus (true))
            front->grabKeyboardFocus();
        return;
    }

    if (before != nullptr && before->isShowing() && before->getWantsKeyboardFocus())
        before->grabKeyboardFocus();
    else
        owner.grabKeyboardFocus();
}

juce::AlertWindow* makeInfoWindow (juce::Component& parent, const juce::String& title,
                                   const juce::String& message)
{
    auto* alert = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, &parent);
    alert->setLookAndFeel (&parent.getLookAndFeel());
    alert->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey),
                      juce::KeyPress (juce::KeyPress::escapeKey));
    return alert;
}

void showInfoWindow (juce::Component& parent, const juce::String& title, const juce::String& message)
{
    makeInfoWindow (parent, title, message)->enterModalState (true, nullptr, true);
}

void Dialogs::showInfoWindow (juce::Component& parent, const juce::String& title, const juce::String& message)
{
    show (makeInfoWindow (parent, title, message));
}

int Dialogs::numOpenAlerts() const
{
    int open = 0;
    for (const auto& alert : openAlerts)
        if (alert != nullptr)
            ++open;
    return open;
}

void Dialogs::closeAll()
{
    for (auto& alert : openAlerts)
        if (auto* window = alert.getComponent())
            delete window; // leaves the modal state; its callback finds this object gone or closing
    openAlerts.clear();
    liveChoosers.clear();
}

void Dialogs::setChooser (Chooser replacement)
{
    chooser = std::move (replacement);
}

void Dialogs::chooseFiles (const ChooserRequest& request, ChosenCallback onChosen)
{
    auto guarded = [this, token = std::weak_ptr<bool> (alive), onChosen = std::move (onChosen),
                    previous = focusInWindow()] (const juce::Array<juce::File>& files)
    {
        const auto still = token.lock();
        if (still == nullptr || !*still)
            return;
        if (onChosen)
            onChosen (files);
        if (*still)
            returnFocus (previous);
    };

    if (chooser)
        chooser (request, std::move (guarded));
    else
        runSystemChooser (request, std::move (guarded));
}

void Dialogs::runSystemChooser (const ChooserRequest& request, ChosenCallback onChosen)
{
    auto fileChooser = std::make_unique<juce::FileChooser> (request.title, request.start, request.patterns);
    auto* raw = fileChooser.get();
    liveChoosers.push_back (std::move (fileChooser));

    raw->launchAsync (request.flags,
                      [this, token = std::weak_ptr<bool> (alive), raw,
                       onChosen = std::move (onChosen)] (const juce::FileChooser& finished)
                      {
                          const auto results = finished.getResults();
                          const auto still = token.lock();
                          if (still == nullptr || !*still)
                              return;

                          // The chooser stays alive until its callback ran; release it afterwards.
                          juce::MessageManager::callAsync (
                              [this, token, raw]
                              {
                                  const auto stillThere = token.lock();
                                  if (stillThere == nullptr || !*stillThere)
                                      return;
                                  liveChoosers.erase (
                                      std::remove_if (liveChoosers.begin(), liveChoosers.end(),
                                                      [raw] (const auto& c) { return c.get() == raw; }),
                                      liveChoosers.end());
                              });
                          onChosen (results);
                      });
}

void Dialogs::askFileExists (const juce::String& message, bool offerDontAsk,
                             std::function<void (int result, bool forTheRest)> onAnswer)
{
    auto* alert = makeAlert ("File already exists", message);

    std::shared_ptr<juce::ToggleButton> dontAsk;
    if (offerDontAsk)
    {
        // Owned by the callback, which outlives the window's use of it.
        dontAsk = std::make_shared<juce::ToggleButton> ("Don't ask me anymore");
        dontAsk->setName ({}); // the alert would print a custom component's name above it as a label
        dontAsk->setColour (juce::ToggleButton::textColourId, Theme::text);
        dontAsk->setSize (320, 28);
        alert->addCustomComponent (dontAsk.get());
    }

    alert->addButton ("Overwrite", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Keep both", 2);
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    show (alert, [dontAsk, onAnswer = std::move (onAnswer)] (int result)
          { onAnswer (result, dontAsk != nullptr && dontAsk->getToggleState()); });
}
