/*
 * Keeps a list of named subjects, each holding named states whose build functions make a scene.
 * Names are compared exactly, and a name clash is caught by a debug assertion only. In release
 * builds a duplicate is still added, and find returns the earliest entry.
 */
#include "SnapshotRegistry.h"

SnapshotSubject& SnapshotSubject::add (const juce::String& stateName, const juce::String& stateDescription,
                                       std::function<SnapshotScene()> build)
{
    jassert (find (stateName) == nullptr);
    states.push_back ({stateName, stateDescription, std::move (build)});
    return *this;
}

const SnapshotState* SnapshotSubject::find (const juce::String& stateName) const
{
    for (const auto& state : states)
        if (state.name == stateName)
            return &state;

    return nullptr;
}

SnapshotSubject& SnapshotRegistry::addSubject (const juce::String& name, const juce::String& description,
                                               juce::Point<int> defaultSize)
{
    jassert (find (name) == nullptr);
    subjects.push_back ({name, description, defaultSize, {}});
    // The reference points into the vector, so it suits the chained add calls; a later addSubject
    // can reallocate the vector and leave this reference dangling.
    return subjects.back();
}

const SnapshotSubject* SnapshotRegistry::find (const juce::String& name) const
{
    for (const auto& subject : subjects)
        if (subject.name == name)
            return &subject;

    return nullptr;
}
