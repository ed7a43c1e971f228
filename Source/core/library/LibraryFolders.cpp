#include "core/library/LibraryFolders.h"

namespace
{
juce::String pathOf (juce::File::SpecialLocationType type, const juce::String& child = {})
{
    auto folder = juce::File::getSpecialLocation (type);
    return (child.isEmpty() ? folder : folder.getChildFile (child)).getFullPathName();
}

bool isExistingAbsoluteFolder (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) && juce::File (path).isDirectory();
}
} // namespace

LibraryFolders::LibraryFolders()
{
    // A first start should offer a folder of our own to download into; failing to make it
    // only means it is not listed.
    juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Tessary")
        .createDirectory();

    defaultFolders = {{{"tessary", pathOf (juce::File::userDocumentsDirectory, "Tessary"), false},
                       {"music", pathOf (juce::File::userMusicDirectory), false},
                       {"desktop", pathOf (juce::File::userDesktopDirectory), false},
                       {"downloads", pathOf (juce::File::userHomeDirectory, "Downloads"), false}}};

    // Checked once: a folder that appears later is only offered again through addUserFolder.
    for (auto& folder : defaultFolders)
        folder.available = juce::File (folder.path).isDirectory();

    rebuild();
}

void LibraryFolders::rebuild()
{
    visibleDefaults.clear();

    for (const auto& folder : defaultFolders)
        if (folder.available && !hiddenDefaults.contains (folder.id))
            visibleDefaults.addIfNotAlreadyThere (folder.path);

    allFolders = visibleDefaults;
    allFolders.addArray (userFolders);
}

void LibraryFolders::setUserFolders (const juce::StringArray& userPaths, const juce::StringArray& hiddenIds)
{
    hiddenDefaults.clear();

    for (const auto& folder : defaultFolders)
        if (hiddenIds.contains (folder.id))
            hiddenDefaults.add (folder.id);

    userFolders.clear();

    for (const auto& path : userPaths)
        if (isExistingAbsoluteFolder (path) && !isDefaultPath (path))
            userFolders.addIfNotAlreadyThere (path);

    dropOldestBeyondLimit();
    rebuild();
}

LibraryFolders::DefaultFolder* LibraryFolders::findDefaultFolder (const juce::String& path)
{
    for (auto& folder : defaultFolders)
        if (folder.path == path)
            return &folder;

    return nullptr;
}

void LibraryFolders::addUserFolder (const juce::String& path)
{
    if (!isExistingAbsoluteFolder (path))
        return;

    if (isDefaultPath (path))
    {
        // Several defaults can share one path (e.g. music and desktop both resolving to the
        // home folder), so all of them come back together.
        for (auto& folder : defaultFolders)
        {
            if (folder.path == path)
            {
                folder.available = true;
                hiddenDefaults.removeString (folder.id);
            }
        }
    }
    else
    {
        if (userFolders.contains (path))
            return;

        userFolders.add (path);
        dropOldestBeyondLimit();
    }

    rebuild();
}

void LibraryFolders::removeFolder (const juce::String& path)
{
    // Hide every default with this path: hiding only one would leave the folder listed.
    for (const auto& folder : defaultFolders)
        if (folder.path == path)
            hiddenDefaults.addIfNotAlreadyThere (folder.id);

    userFolders.removeString (path);
    rebuild();
}

bool LibraryFolders::isDefaultPath (const juce::String& path) const
{
    for (const auto& folder : defaultFolders)
        if (folder.path == path)
            return true;

    return false;
}

void LibraryFolders::dropOldestBeyondLimit()
{
    while (userFolders.size() > maxUserFolders)
        userFolders.remove (0);
}
