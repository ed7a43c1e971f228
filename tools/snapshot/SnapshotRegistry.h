#pragma once

#include "ui/Theme.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One component built for a picture, with what it needs around it.
struct SnapshotScene
{
    // Objects the component refers to (list models, a processor for the editor, ...). Declared
    // first so that they are destroyed after the component.
    std::vector<std::shared_ptr<void>> owned;
    std::unique_ptr<juce::Component> component;

    // The size the state is best seen at (for example a pill at its preferred width); used by
    // --all and by the size "auto" instead of the subject's default size.
    std::optional<juce::Point<int>> naturalSize;

    // What the component sits on in the editor; painted behind it.
    juce::Colour backdrop = Theme::bg;

    // Keyboard focus and mouse dispatch through listeners need a window: the component is put
    // on the desktop before `prepare` runs.
    bool onScreen = false;

    // Runs once the component has its size and look-and-feel (and its window), to bring it into
    // the state: hover, focus, a selection made by dragging, ...
    std::function<void (juce::Component&)> prepare;
};

struct SnapshotState
{
    juce::String name;
    juce::String description;
    std::function<SnapshotScene()> build;
};

struct SnapshotSubject
{
    juce::String name;
    juce::String description;
    juce::Point<int> defaultSize;
    std::vector<SnapshotState> states;

    SnapshotSubject& add (const juce::String& stateName, const juce::String& stateDescription,
                          std::function<SnapshotScene()> build);
    const SnapshotState* find (const juce::String& stateName) const;
};

// Subject name -> states -> factories. Widgets, panes and the editor register their subjects
// here; the program looks them up by name.
class SnapshotRegistry
{
public:
    SnapshotSubject& addSubject (const juce::String& name, const juce::String& description,
                                 juce::Point<int> defaultSize);
    const SnapshotSubject* find (const juce::String& name) const;
    const std::vector<SnapshotSubject>& getSubjects() const noexcept { return subjects; }

private:
    std::vector<SnapshotSubject> subjects;
};

void registerWidgetSubjects (SnapshotRegistry& registry);
void registerPaneSubjects (SnapshotRegistry& registry);
void registerMenuSubjects (SnapshotRegistry& registry);
void registerMidiLogSubjects (SnapshotRegistry& registry);
void registerHistorySubjects (SnapshotRegistry& registry);
