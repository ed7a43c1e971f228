#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The library folders the Library pane can show: four built-in folders the user may hide,
// then up to ten folders the user added. Folders are full path strings, compared exactly.
class LibraryFolders
{
public:
    struct DefaultFolder
    {
        juce::String id;
        juce::String path;
        bool available = false;
    };

    static constexpr int maxUserFolders = 10;

    LibraryFolders();

    void rebuild();

    // Takes the persisted lists, dropping whatever no longer makes sense.
    void setUserFolders (const juce::StringArray& userPaths, const juce::StringArray& hiddenIds);

    DefaultFolder* findDefaultFolder (const juce::String& path);

    void addUserFolder (const juce::String& path);
    void removeFolder (const juce::String& path);

    const juce::StringArray& getUserFolders() const { return userFolders; }
    const juce::StringArray& getHiddenDefaults() const { return hiddenDefaults; }
    const juce::StringArray& getFolders() const { return allFolders; }
    bool contains (const juce::String& path) const { return allFolders.contains (path); }
    int numDefaults() const { return visibleDefaults.size(); }

private:
    bool isDefaultPath (const juce::String& path) const;
    void dropOldestBeyondLimit();

    juce::StringArray visibleDefaults;
    std::array<DefaultFolder, 4> defaultFolders;
    juce::StringArray hiddenDefaults;
    juce::StringArray userFolders;
    juce::StringArray allFolders;

    JUCE_LEAK_DETECTOR (LibraryFolders)
};
