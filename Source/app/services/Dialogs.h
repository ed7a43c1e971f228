#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// An information window over `parent`, in its look, with one "OK" button that Return and Escape
// both press; not yet shown. Deletes itself when dismissed once shown modally.
juce::AlertWindow* makeInfoWindow (juce::Component& parent, const juce::String& title,
                                   const juce::String& message);
// Shows that window modally and returns at once. The window's own dialogs go through
// Dialogs::showInfoWindow, which also closes it when the window goes.
void showInfoWindow (juce::Component& parent, const juce::String& title, const juce::String& message);

// The one place that shows alerts and file choosers for a window. Every result callback runs
// only while this object exists; choosers are kept alive until their callback ran; whatever is
// still open when the window goes is closed with it. Tests replace the chooser to "choose" files.
class Dialogs
{
public:
    struct ChooserRequest
    {
        juce::String title;
        juce::File start;
        juce::String patterns;
        int flags = 0; // juce::FileBrowserComponent flags
    };

    using ChosenCallback = std::function<void (const juce::Array<juce::File>&)>;
    // Shows a chooser for the request and calls back with the chosen files (empty when cancelled).
    using Chooser = std::function<void (const ChooserRequest&, ChosenCallback)>;

    explicit Dialogs (juce::Component& owner);
    ~Dialogs();

    // An alert in the window's look: buttons returning 1 (main, Return), 2 (alternative) and
    // 0 ("Cancel", Escape) are added by the caller.
    juce::AlertWindow* makeAlert (const juce::String& title, const juce::String& message);

    // Shows the alert modally without blocking; it deletes itself when dismissed, and onResult
    // gets the chosen button's result only while this object exists.
    void show (juce::AlertWindow* alert, std::function<void (int)> onResult = {});

    // An information window over `parent`, in its look, with one "OK" button that Return and
    // Escape both press; returns at once.
    void showInfoWindow (juce::Component& parent, const juce::String& title, const juce::String& message);
    // The same over the window.
    void inform (const juce::String& title, const juce::String& message)
    {
        showInfoWindow (owner, title, message);
    }

    // "File already exists" with `message`: Overwrite (1, Return), Keep both (2), Cancel (0, Escape),
    // the one question for every place that may replace a file. With `offerDontAsk`, a "Don't ask
    // me anymore" box whose state comes with the answer, for the rest of a run.
    void askFileExists (const juce::String& message, bool offerDontAsk,
                        std::function<void (int result, bool forTheRest)> onAnswer);

    // The window's content, which questions are centred on.
    juce::Component& getOwner() const { return owner; }

    void chooseFiles (const ChooserRequest& request, ChosenCallback onChosen);
    void setChooser (Chooser replacement);

    int numOpenAlerts() const;
    void closeAll();

    // Gives the keyboard back to the window after something that took it (an alert, a chooser, a
    // menu) has closed: to the component inside the window that held it before, or to the
    // window's content. Does nothing while another modal window is up.
    void returnFocus (juce::Component::SafePointer<juce::Component> previous);
    // The component that has the keyboard now, if any: in the window or in another of the
    // program's windows. Also notes which window is in front, so that returnFocus leaves the keys
    // to a window opened or raised meanwhile.
    juce::Component::SafePointer<juce::Component> focusInWindow();

private:
    void runSystemChooser (const ChooserRequest& request, ChosenCallback onChosen);

    juce::Component& owner;
    juce::Component::SafePointer<juce::Component> frontWhenNoted;
    Chooser chooser;
    juce::Array<juce::Component::SafePointer<juce::AlertWindow>> openAlerts;
    std::vector<std::unique_ptr<juce::FileChooser>> liveChoosers;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (Dialogs)
};
