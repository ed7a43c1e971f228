/*
 * Tests the library's folder list against a throwaway home folder. LibraryFolders builds up to
 * four defaults in a fixed order: its own Tessary folder under Documents, then Music, Desktop and
 * Downloads. It keeps a default only if the folder exists or, for its own folder, can be created.
 * User folders follow the defaults; they must be absolute and existing, are not duplicated, and
 * are capped at the newest ten. Removing a default hides it by id, adding its path again brings it
 * back among the defaults, and setUserFolders replaces both persisted lists at once.
 */
#include "core/library/LibraryFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
// Points the user's special folders at a fresh temporary home. JUCE on Linux reads $HOME on
// every query and the XDG folders from $HOME/.config/user-dirs.dirs, falling back to
// $HOME/Documents, $HOME/Music and $HOME/Desktop, so nothing of the real home is touched.
class LibraryFoldersTest : public ::testing::Test
{
protected:
    // Every test creates its folders before constructing LibraryFolders, because a folder made
    // afterwards is not picked up as a default.
    void SetUp() override
    {
        // The previous HOME is saved so TearDown can restore it exactly, including unsetting it
        // when there was none.
        if (const char* previous = std::getenv ("HOME"))
            savedHome = previous;

        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("tessary-home-" + juce::Uuid().toDashedString());
        ASSERT_TRUE (home.createDirectory());
        ASSERT_EQ (setenv ("HOME", home.getFullPathName().toRawUTF8(), 1), 0);
        // This proves JUCE now resolves the home to the new folder. Without it, a test could pass
        // while using the real home.
        ASSERT_EQ (juce::File::getSpecialLocation (juce::File::userHomeDirectory), home);
    }

    void TearDown() override
    {
        if (savedHome.has_value())
            setenv ("HOME", savedHome->c_str(), 1);
        else
            unsetenv ("HOME");

        // The home is deleted after HOME is restored, which also removes the Tessary folder the
        // class created under Documents.
        home.deleteRecursively();
    }

    juce::String folder (const juce::String& relative) const
    {
        const auto dir = home.getChildFile (relative);
        // folder() creates and checks the directory, while path() only builds the name. Cases that
        // need a missing path, or a path to a file, use path().
        EXPECT_TRUE (dir.createDirectory());
        return dir.getFullPathName();
    }

    juce::String path (const juce::String& relative) const
    {
        return home.getChildFile (relative).getFullPathName();
    }

    // The usual desktop: music, desktop and downloads exist; documents does not yet.
    void makeStandardHome() const
    {
        folder ("Music");
        folder ("Desktop");
        folder ("Downloads");
    }

    juce::StringArray userFolders (int count) const
    {
        juce::StringArray paths;

        for (int i = 1; i <= count; ++i)
            paths.add (folder ("Folder " + juce::String (i)));

        return paths;
    }

    // This is the full default list of a standard home, in the order LibraryFolders keeps it.
    // Documents/Tessary comes from the class itself, not from makeStandardHome.
    juce::StringArray defaults() const
    {
        return {path ("Documents/Tessary"), path ("Music"), path ("Desktop"), path ("Downloads")};
    }

    static juce::StringArray concat (juce::StringArray a, const juce::StringArray& b)
    {
        a.addArray (b);
        return a;
    }

    juce::File home;
    std::optional<std::string> savedHome;
};

// Joining with newlines compares order as well as content and gives a readable diff. numDefaults
// counts only the defaults currently listed.
void expectLists (const LibraryFolders& folders, const juce::StringArray& all, const juce::StringArray& user,
                  const juce::StringArray& hidden, int numDefaults)
{
    EXPECT_EQ (folders.getFolders().joinIntoString ("\n"), all.joinIntoString ("\n"));
    EXPECT_EQ (folders.getUserFolders().joinIntoString ("\n"), user.joinIntoString ("\n"));
    EXPECT_EQ (folders.getHiddenDefaults().joinIntoString (","), hidden.joinIntoString (","));
    EXPECT_EQ (folders.numDefaults(), numDefaults);
}
} // namespace

TEST_F (LibraryFoldersTest, FourDefaultsInOrderAndOurFolderCreated)
{
    makeStandardHome();
    LibraryFolders folders;

    // Documents did not exist before; constructing LibraryFolders created Documents/Tessary.
    EXPECT_TRUE (home.getChildFile ("Documents/Tessary").isDirectory());
    expectLists (folders, defaults(), {}, {}, 4);

    for (const auto& p : defaults())
        EXPECT_TRUE (folders.contains (p)) << p;

    // contains matches listed paths only. The home holds every default, yet it is not listed, so
    // it is not contained.
    EXPECT_FALSE (folders.contains (home.getFullPathName()));
}

TEST_F (LibraryFoldersTest, MissingDefaultsAreNotListed)
{
    folder ("Desktop");
    folder ("Downloads");
    LibraryFolders folders;

    expectLists (folders, {path ("Documents/Tessary"), path ("Desktop"), path ("Downloads")}, {}, {}, 3);
}

TEST_F (LibraryFoldersTest, XdgUserDirsAreFollowed)
{
    folder ("Papers");
    folder ("Audio");
    folder ("Desktop");
    folder (".config");
    ASSERT_TRUE (home.getChildFile (".config/user-dirs.dirs")
                     .replaceWithText ("# written by a test\n"
                                       "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"
                                       "XDG_MUSIC_DIR=\"$HOME/Audio\"\n"));
    LibraryFolders folders;

    EXPECT_TRUE (home.getChildFile ("Papers/Tessary").isDirectory());
    EXPECT_FALSE (home.getChildFile ("Documents").exists());
    // Documents and Music come from user-dirs.dirs, so Tessary goes under Papers and no Documents
    // folder is made. Downloads is left out because no such folder exists.
    expectLists (folders, {path ("Papers/Tessary"), path ("Audio"), path ("Desktop")}, {}, {}, 3);
}

TEST_F (LibraryFoldersTest, UncreatableOwnFolderIsLeftOut)
{
    makeStandardHome();
    // A file named Documents stands where the folder would go, so Documents/Tessary cannot be
    // created. The own folder is dropped, leaving three defaults.
    ASSERT_TRUE (home.getChildFile ("Documents").replaceWithText ("not a folder"));
    LibraryFolders folders;

    expectLists (folders, {path ("Music"), path ("Desktop"), path ("Downloads")}, {}, {}, 3);
}

TEST_F (LibraryFoldersTest, PersistedListsAreCleaned)
{
    makeStandardHome();
    const auto kept = userFolders (3);
    ASSERT_TRUE (home.getChildFile ("preset.syx").replaceWithText ("x"));

    // Only kept[0], kept[1] and kept[2] survive as user folders. The missing, relative, empty and
    // file paths are dropped, and the repeated kept[0] keeps its first place. Paths that belong to
    // defaults are not taken as user folders.
    const juce::StringArray persisted{kept[0],
                                      path ("Gone"),
                                      "relative/folder",
                                      "",
                                      kept[1],
                                      kept[0],
                                      path ("Desktop"),
                                      path ("Documents/Tessary"),
                                      path ("preset.syx"),
                                      kept[2]};

    LibraryFolders folders;
    // Hidden ids are matched exactly, so Music and bogus are dropped and the repeated music counts
    // once. The result follows the default order, music before downloads, not the order given.
    folders.setUserFolders (persisted, {"downloads", "bogus", "music", "Music", "music"});

    // With Music and Downloads hidden, two defaults come before the user folders.
    expectLists (folders, concat ({path ("Documents/Tessary"), path ("Desktop")}, kept), kept,
                 {"music", "downloads"}, 2);
}

TEST_F (LibraryFoldersTest, PersistedListsReplaceEarlierOnes)
{
    makeStandardHome();
    const auto paths = userFolders (2);
    LibraryFolders folders;
    folders.setUserFolders ({paths[0]}, {"desktop"});
    // The second call also clears the hidden desktop, so all four defaults come back.
    folders.setUserFolders ({paths[1]}, {});

    expectLists (folders, concat (defaults(), {paths[1]}), {paths[1]}, {}, 4);
}

TEST_F (LibraryFoldersTest, OnlyTheNewestTenPersistedFoldersAreKept)
{
    makeStandardHome();
    const auto paths = userFolders (12);
    LibraryFolders folders;
    folders.setUserFolders (paths, {});

    juce::StringArray lastTen (paths);
    // Of twelve folders, the first two are dropped and the last ten keep their order.
    lastTen.removeRange (0, 2);
    expectLists (folders, concat (defaults(), lastTen), lastTen, {}, 4);
}

TEST_F (LibraryFoldersTest, EleventhAddedFolderDropsTheOldest)
{
    makeStandardHome();
    const auto paths = userFolders (11);
    LibraryFolders folders;
    folders.setUserFolders ({paths.begin(), 10}, {});
    ASSERT_EQ (folders.getUserFolders().size(), 10);

    // The list was already full, so the oldest entry, paths[0], makes room.
    folders.addUserFolder (paths[10]);

    juce::StringArray newest (paths);
    newest.remove (0);
    expectLists (folders, concat (defaults(), newest), newest, {}, 4);
}

TEST_F (LibraryFoldersTest, AddingAnExistingUserFolderKeepsItsPlace)
{
    makeStandardHome();
    const auto paths = userFolders (3);
    LibraryFolders folders;
    folders.setUserFolders (paths, {});

    // Adding paths[0] again neither moves it to the end nor duplicates it.
    folders.addUserFolder (paths[0]);
    expectLists (folders, concat (defaults(), paths), paths, {}, 4);
}

TEST_F (LibraryFoldersTest, UnusableFoldersAreNotAdded)
{
    makeStandardHome();
    ASSERT_TRUE (home.getChildFile ("preset.syx").replaceWithText ("x"));
    folder ("Relative");
    LibraryFolders folders;

    for (const auto& candidate :
         {path ("Gone"), juce::String ("Relative"), juce::String(), path ("preset.syx")})
    {
        SCOPED_TRACE (candidate);
        // The directory Relative exists, yet the bare name is refused, so only absolute paths are
        // taken.
        folders.addUserFolder (candidate);
        expectLists (folders, defaults(), {}, {}, 4);
    }
}

TEST_F (LibraryFoldersTest, RemovedDefaultComesBackAmongTheDefaults)
{
    makeStandardHome();
    const auto paths = userFolders (1);
    LibraryFolders folders;
    folders.setUserFolders (paths, {});

    // The removed default moves to the hidden list by its id, and numDefaults drops to three. User
    // folders are untouched.
    folders.removeFolder (path ("Desktop"));
    expectLists (folders, {path ("Documents/Tessary"), path ("Music"), path ("Downloads"), paths[0]}, paths,
                 {"desktop"}, 3);

    // Removing it a second time does not repeat desktop in the hidden list.
    folders.removeFolder (path ("Desktop"));
    EXPECT_EQ (folders.getHiddenDefaults(), juce::StringArray ("desktop"));

    // Adding a hidden default's path unhides it and puts it back in its default place, not at the
    // end among the user folders.
    folders.addUserFolder (path ("Desktop"));
    expectLists (folders, concat (defaults(), paths), paths, {}, 4);
}

TEST_F (LibraryFoldersTest, RemovingUserFolderAndUnknownPath)
{
    makeStandardHome();
    const auto paths = userFolders (3);
    LibraryFolders folders;
    folders.setUserFolders (paths, {});

    folders.removeFolder (paths[1]);
    expectLists (folders, concat (defaults(), {paths[0], paths[2]}), {paths[0], paths[2]}, {}, 4);

    folders.removeFolder (path ("Elsewhere"));
    expectLists (folders, concat (defaults(), {paths[0], paths[2]}), {paths[0], paths[2]}, {}, 4);
}

TEST_F (LibraryFoldersTest, DefaultMissingAtStartCanBeAddedLater)
{
    folder ("Desktop");
    LibraryFolders folders;
    ASSERT_FALSE (folders.contains (path ("Music")));

    const auto music = folder ("Music");
    // Music was missing at construction, yet adding it now places it among the defaults, raising
    // the count to three, rather than listing it as a user folder.
    folders.addUserFolder (music);

    expectLists (folders, {path ("Documents/Tessary"), music, path ("Desktop")}, {}, {}, 3);
    ASSERT_NE (folders.findDefaultFolder (music), nullptr);
    EXPECT_TRUE (folders.findDefaultFolder (music)->available);
}

TEST_F (LibraryFoldersTest, FindDefaultFolder)
{
    makeStandardHome();
    const auto paths = userFolders (1);
    LibraryFolders folders;
    folders.setUserFolders (paths, {});

    const char* ids[] = {"tessary", "music", "desktop", "downloads"};

    for (int i = 0; i < 4; ++i)
    {
        auto* found = folders.findDefaultFolder (defaults()[i]);
        ASSERT_NE (found, nullptr) << ids[i];
        EXPECT_EQ (found->id, ids[i]);
        EXPECT_EQ (found->path, defaults()[i]);
        EXPECT_TRUE (found->available);
    }

    EXPECT_EQ (folders.findDefaultFolder (paths[0]), nullptr);
    // Matching is exact on the path string, so a different letter case or a trailing slash finds
    // nothing.
    EXPECT_EQ (folders.findDefaultFolder (path ("desktop")), nullptr);
    EXPECT_EQ (folders.findDefaultFolder (path ("Desktop") + "/"), nullptr);
}

TEST_F (LibraryFoldersTest, DefaultsSharingOnePathHideAndReturnTogether)
{
    // xdg-user-dirs points switched-off folders at the home folder itself.
    folder (".config");
    ASSERT_TRUE (home.getChildFile (".config/user-dirs.dirs")
                     .replaceWithText ("XDG_MUSIC_DIR=\"$HOME/\"\nXDG_DESKTOP_DIR=\"$HOME/\"\n"));
    const auto homePath = home.getFullPathName();
    LibraryFolders folders;

    // Music and Desktop both resolve to the home, which is listed once, so numDefaults is 2.
    // Downloads does not exist.
    expectLists (folders, {path ("Documents/Tessary"), homePath}, {}, {}, 2);

    // Removing that single path hides both ids, in default order. Adding it again brings both
    // back.
    folders.removeFolder (homePath);
    expectLists (folders, {path ("Documents/Tessary")}, {}, {"music", "desktop"}, 1);

    folders.addUserFolder (homePath);
    expectLists (folders, {path ("Documents/Tessary"), homePath}, {}, {}, 2);
}

TEST_F (LibraryFoldersTest, CopyIsIndependent)
{
    makeStandardHome();
    const auto paths = userFolders (2);
    LibraryFolders folders;
    folders.setUserFolders (paths, {"music"});
    // saved is copied before the changes below, and the checks run on it, so any shared state
    // would show up as a difference.
    const auto saved = folders;

    folders.removeFolder (paths[0]);
    folders.removeFolder (path ("Desktop"));

    const juce::StringArray expected{path ("Documents/Tessary"), path ("Desktop"), path ("Downloads"),
                                     paths[0], paths[1]};
    // The copy still has both user folders and a listed Desktop, with only music hidden.
    expectLists (saved, expected, paths, {"music"}, 3);
}
