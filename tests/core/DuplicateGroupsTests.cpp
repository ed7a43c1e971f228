/*
 * Tests that duplicate grouping gathers files holding the same sound, per model, and picks one
 * member of each group to keep. Most tests write preset files built with DumpFixtures into a
 * temporary folder, scan each folder once per model, pass the scans to DuplicateGroups::find and
 * compare the groups, shown as relative paths with the kept member marked, against expected lists.
 * Other tests check the count text, allButOne, rows that a SoundCollector attaches after a scan,
 * and that the stepwise DuplicateSearch ends with the same result as one call to find.
 */
#include "DumpFixtures.h"
#include "TempFolder.h"

#include "core/library/DuplicateGroups.h"
#include "core/library/DuplicateSearch.h"
#include "core/library/PresetFiles.h"
#include "core/models/DelvaModel.h"
#include "core/models/HalvornModel.h"

#include <gtest/gtest.h>

#include <random>

using namespace DumpFixtures;

namespace
{
const DeviceInfo& halvorn()
{
    return HalvornData::getDeviceInfo();
}

const DeviceInfo& delva()
{
    return DelvaData::getDeviceInfo();
}

enum class Kind
{
    preset,
    bank,   // the preset and the next seed's, in one file
    damaged // the preset with its first part's checksum off
};

struct PresetFile
{
    std::string path; // "folder/file.syx"
    std::string name; // the name inside
    uint32_t seed;    // the sound: equal seeds give equal bytes apart from the name
    const DeviceInfo* model = &halvorn();
    Kind kind = Kind::preset;
};

// Only the name and seed differ from the DumpLayout defaults (three parts, category 1), and the
// data seed is derived from the seed and part number alone, so two files with equal seeds differ
// only in their name fields.
Dump dumpOf (const DeviceInfo& model, const std::string& name, uint32_t seed)
{
    DumpLayout layout;
    layout.name = name;
    layout.seed = seed;
    return makeDump (model, layout);
}

Bytes bytesOf (const PresetFile& file)
{
    auto bytes = concat (dumpOf (*file.model, file.name, file.seed));
    // A bank holds a second dump with the next seed and the name plus " 2", so it holds one listed
    // sound and one other.
    if (file.kind == Kind::bank)
        append (bytes, concat (dumpOf (*file.model, file.name + " 2", file.seed + 1)));
    if (file.kind == Kind::damaged)
    {
        // The first F7 ends part 1, and the byte before it is that part's checksum.
        const auto firstPartEnd =
            static_cast<size_t> (std::find (bytes.begin(), bytes.end(), 0xf7) - bytes.begin());
        // Adding 5 modulo 128 always changes the checksum; for example 0x7d becomes 0x02, so the
        // part reads as damaged.
        bytes[firstPartEnd - 1] = static_cast<unsigned char> ((bytes[firstPartEnd - 1] + 5) & 0x7f);
    }
    return bytes;
}

// Each group as "folder/file" names in member order, the kept one marked with a leading "+".
using GroupNames = std::vector<std::vector<std::string>>;

// Backslashes are turned into slashes so that expected paths compare equal on every platform; kept
// is an index into members.
GroupNames namesOf (const DuplicateGroups::Result& result, const juce::File& root)
{
    GroupNames groups;
    for (const auto& group : result.groups)
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < group.members.size(); ++i)
            names.push_back (
                (i == group.kept ? "+" : "") +
                group.members[i].preset.file.getRelativePathFrom (root).replace ("\\", "/").toStdString());
        groups.push_back (names);
    }
    return groups;
}

// The folders as the window lists them: each folder once per model.
DuplicateGroups::ScannedFolders scanned (const TempFolder& root, const std::vector<std::string>& folders)
{
    DuplicateGroups::ScannedFolders list;
    for (const auto& folder : folders)
        for (const auto* model : {&halvorn(), &delva()})
            list.push_back (DuplicateGroups::scanFolder (*model, root / folder));
    return list;
}
} // namespace

TEST (DuplicateGroups, GroupsPresetsOfTheSameSoundOnly)
{
    MidiSysex::setOwnChecksums (halvorn(), false);

    struct Case
    {
        const char* what;
        std::vector<std::string> folders;
        std::vector<PresetFile> files;
        GroupNames groups;
        const char* count;
    };

    // In the expected groups, members appear in the order the test expects find to list them, and
    // the "+" shows which index find chose as kept.
    const Case cases[] = {
        {"the same sound under other names",
         {"A"},
         {{"A/Warm Pad.syx", "Warm Pad", 1}, {"A/Cold.syx", "Cold", 1}, {"A/Else.syx", "Else", 2}},
         {{"+A/Cold.syx", "A/Warm Pad.syx"}},
         "2 presets in 1 group"},
        {"a folder listed twice is read once",
         {"A", "A"},
         {{"A/Warm Pad.syx", "Warm Pad", 1}, {"A/Cold.syx", "Cold", 1}},
         {{"+A/Cold.syx", "A/Warm Pad.syx"}},
         "2 presets in 1 group"},
        {"the same name with another sound",
         {"A"},
         {{"A/Pad.syx", "Pad", 1}, {"A/Pad(2).syx", "Pad", 2}},
         {},
         "No duplicates found"},
        {"a bank holding a listed preset's sound is not a member",
         {"A"},
         {{"A/Bank.syx", "X", 1, &halvorn(), Kind::bank}, {"A/X.syx", "X", 1}, {"A/Y.syx", "Y", 2}},
         {},
         "No duplicates found"},
        {"another model's preset of the same bytes",
         {"A"},
         {{"A/H.syx", "Pad", 1}, {"A/D.syx", "Pad", 1, &delva()}, {"A/D2.syx", "Pad", 1, &delva()}},
         {{"+A/D.syx", "A/D2.syx"}},
         "2 presets in 1 group"},
        {"a lone preset", {"A"}, {{"A/Only.syx", "Only", 1}}, {}, "No duplicates found"},
        {"an empty folder", {"A"}, {}, {}, "No duplicates found"},
        {"copies across folders: largest group first, the first folder's kept, slot numbers first",
         {"A", "B"},
         {{"A/Pad copy.syx", "Pad copy", 1},
          {"B/Pad.syx", "Pad", 1},
          {"B/007_Pad.syx", "Pad", 1},
          {"A/Bass.syx", "Bass", 3},
          {"B/Bass.syx", "Bass", 3}},
         {{"+A/Pad copy.syx", "B/007_Pad.syx", "B/Pad.syx"}, {"+A/Bass.syx", "B/Bass.syx"}},
         "5 presets in 2 groups"},
        {"groups of one size in list order",
         {"A"},
         {{"A/Zed.syx", "Zed", 5},
          {"A/Zed 2.syx", "Zed 2", 5},
          {"A/Alpha.syx", "Alpha", 6},
          {"A/Alpha 2.syx", "Alpha 2", 6}},
         {{"+A/Alpha.syx", "A/Alpha 2.syx"}, {"+A/Zed.syx", "A/Zed 2.syx"}},
         "4 presets in 2 groups"},
        {"a damaged copy is not the one kept",
         {"A"},
         {{"A/Aa.syx", "Aa", 1, &halvorn(), Kind::damaged}, {"A/Bb.syx", "Bb", 1}},
         {{"A/Aa.syx", "+A/Bb.syx"}},
         "2 presets in 1 group"},
    };

    // Each case gets its own TempFolder, so files from one case never reach the scan of the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder root;
        for (const auto& folder : c.folders)
            ASSERT_TRUE ((root / folder).createDirectory());
        for (const auto& file : c.files)
            ASSERT_TRUE (writeBytes (root / file.path, bytesOf (file)));

        // The count text is checked as well as the groups, since it is built from the result's
        // presets total and group count.
        const auto result = DuplicateGroups::find (scanned (root, c.folders));
        EXPECT_EQ (namesOf (result, root.get()), c.groups);
        EXPECT_EQ (DuplicateGroups::countText (result), juce::String (c.count));
    }
}

TEST (DuplicateGroups, AnotherModelsPresetReallyHasTheSameSoundKey)
{
    // Without the model in the key, the case above would group H with D.
    const auto bytesH = concat (dumpOf (halvorn(), "Pad", 1));
    const auto bytesD = concat (dumpOf (delva(), "Pad", 1));
    // Equal loose keys here mean the Halvorn and Delva files of the first test stay apart only
    // because the group key also holds the model.
    EXPECT_EQ (SoundIdentity::ofFileBytes (halvorn(), bytesH.data(), bytesH.size()).loose,
               SoundIdentity::ofFileBytes (delva(), bytesD.data(), bytesD.size()).loose);
}

TEST (DuplicateGroups, AllButOneLeavesTheKeptMemberOfEachGroup)
{
    TempFolder root;
    for (const auto* folder : {"A", "B"})
        ASSERT_TRUE ((root / folder).createDirectory());
    const PresetFile files[] = {{"A/Bb.syx", "Bb", 1, &halvorn(), Kind::damaged},
                                {"A/Cc.syx", "Cc", 1},
                                {"B/Dd.syx", "Dd", 1},
                                {"B/Ee.syx", "Ee", 2},
                                {"A/Ee.syx", "Ee", 2},
                                {"A/Ff.syx", "Ff", 3}};
    for (const auto& file : files)
        ASSERT_TRUE (writeBytes (root / file.path, bytesOf (file)));

    // Seed 1 gives {A/Bb, A/Cc, B/Dd}, with damaged Bb not kept; seed 2 gives {A/Ee, B/Ee}; Ff
    // stands alone.
    const auto result = DuplicateGroups::find (scanned (root, {"A", "B"}));
    std::vector<std::string> chosen;
    for (const auto& member : DuplicateGroups::allButOne (result))
        chosen.push_back (
            member.preset.file.getRelativePathFrom (root.get()).replace ("\\", "/").toStdString());

    // With Cc and A/Ee kept, allButOne returns the rest in group order: Bb and Dd, then B/Ee,
    // which is five presets in two groups.
    EXPECT_EQ (chosen, (std::vector<std::string>{"A/Bb.syx", "B/Dd.syx", "B/Ee.syx"}));
    EXPECT_EQ (DuplicateGroups::countText (result), "5 presets in 2 groups");
}

TEST (DuplicateGroups, CountTextForms)
{
    // Members are default-built with kept 0 and the presets total is the sum of sizes, so {3, 2,
    // 2} gives 7 presets in 3 groups.
    const auto resultOf = [] (std::vector<size_t> sizes)
    {
        DuplicateGroups::Result result;
        for (const auto size : sizes)
        {
            result.groups.push_back ({"Halvorn", std::vector<DuplicateGroups::Member> (size), 0});
            result.presets += static_cast<int> (size);
        }
        return result;
    };

    EXPECT_EQ (DuplicateGroups::countText (resultOf ({})), "No duplicates found");
    EXPECT_EQ (DuplicateGroups::countText (resultOf ({2})), "2 presets in 1 group");
    EXPECT_EQ (DuplicateGroups::countText (resultOf ({3, 2, 2})), "7 presets in 3 groups");
}

TEST (DuplicateGroups, ARowTheScanDidNotListJoinsNoGroup)
{
    TempFolder root;
    const PresetFile listed[] = {{"A.syx", "A", 1}, {"B.syx", "B", 1}};
    for (const auto& file : listed)
        ASSERT_TRUE (writeBytes (root / file.path, bytesOf (file)));

    // The collector's callback receives the bytes the scan reads, so sounds are recorded without
    // reading each file a second time.
    DuplicateGroups::SoundCollector collector (halvorn());
    auto presets = MidiSysex::scanLibrary (halvorn(), root.get(), collector.callback());
    ASSERT_EQ (presets.size(), 2);
    // A record of a listed file made apart from the scan (its path in text of its own) is found by
    // its path.
    presets.set (
        1, MidiSysex::makeLibraryPreset (halvorn(), juce::File (root.get().getFullPathName() + "/B.syx")));
    // Saved after the scan, with the same sound: the scan never saw its bytes.
    ASSERT_TRUE (writeBytes (root / "C.syx", bytesOf ({"C.syx", "C", 1})));
    // C is written only after scanLibrary has run, so the collector holds no sound for it yet.
    presets.add (MidiSysex::makeLibraryPreset (halvorn(), root / "C.syx"));

    // attach matches each preset row to a collected sound by its file; row 1, rebuilt from a path
    // string, still matches, while row 2 (C) gets none.
    const auto folder = collector.attach (root.get(), presets);
    ASSERT_EQ (folder.sounds.size(), 3u);
    EXPECT_TRUE (folder.sounds[1].has_value());
    EXPECT_FALSE (folder.sounds[2].has_value());
    EXPECT_EQ (namesOf (DuplicateGroups::find ({folder}), root.get()), (GroupNames{{"+A.syx", "B.syx"}}));

    // Once told of the new file (read then, once), it joins; written over with another sound, it
    // leaves again. A bank is not a preset row.
    ASSERT_TRUE (collector.addFile (root / "C.syx"));
    // addFile read C's bytes, and they hold seed 1, so C joins the group of A and B.
    EXPECT_EQ (namesOf (DuplicateGroups::find ({collector.attach (root.get(), presets)}), root.get()),
               (GroupNames{{"+A.syx", "B.syx", "C.syx"}}));
    ASSERT_TRUE (writeBytes (root / "C.syx", bytesOf ({"C.syx", "C", 2})));
    // Reading C again replaces its recorded sound; with seed 2 it no longer matches and the group
    // shrinks back to A and B.
    ASSERT_TRUE (collector.addFile (root / "C.syx"));
    EXPECT_EQ (namesOf (DuplicateGroups::find ({collector.attach (root.get(), presets)}), root.get()),
               (GroupNames{{"+A.syx", "B.syx"}}));
    ASSERT_TRUE (writeBytes (root / "D.syx", bytesOf ({"D.syx", "D", 1, &halvorn(), Kind::bank})));
    // A file holding two dumps is refused, so addFile returns false and records nothing for it.
    EXPECT_FALSE (collector.addFile (root / "D.syx"));
}

TEST (DuplicateGroups, StepByStepFindsWhatOneGoFinds)
{
    // Presets in memory only: three folders of two models, many sounds met several times.
    auto folders = std::make_shared<DuplicateGroups::ScannedFolders>();
    // A fixed seed makes the random library the same on every run, so any mismatch can be
    // reproduced.
    std::mt19937 random (7);
    for (int f = 0; f < 3; ++f)
    {
        DuplicateGroups::ScannedFolder folder;
        folder.folder = juce::File ("/library/" + juce::String (f));
        folder.modelId = f == 2 ? delva().modelId : halvorn().modelId;
        folder.modelName = f == 2 ? delva().name : halvorn().name;
        for (int i = 0; i < 400; ++i)
        {
            LibraryPreset preset;
            preset.file = folder.folder.getChildFile (juce::String (i) + ".syx");
            preset.name = juce::String (i);
            // About one row in seven is marked damaged, which tests the choice of kept member
            // under stepping.
            preset.damaged = random() % 7 == 0;
            folder.presets.add (preset);
            // About one row in eleven has no sound; the rest draw from 300 keys over 1200 rows, so
            // most keys recur and groups of varied sizes form.
            folder.sounds.push_back (
                random() % 11 == 0 ? std::nullopt : std::optional (SoundIdentity::Key{random() % 300, 1}));
        }
        folders->push_back (std::move (folder));
    }

    const auto whole = DuplicateGroups::find (*folders);
    // These checks confirm the data really builds many groups of different sizes before the
    // comparison is trusted.
    ASSERT_GT (whole.groups.size(), 10u);
    EXPECT_GT (whole.groups.front().members.size(), whole.groups.back().members.size());

    DuplicateGroups::DuplicateSearch search (folders);
    int steps = 0;
    // advance returns true once the search is finished; budgets of 1, 2 and 3 in turn put step
    // boundaries at varied points of the work.
    while (!search.advance (1 + steps % 3))
        ++steps;
    const auto stepped = search.takeResult();
    // More than 1000 steps proves the search was really split into many calls.
    EXPECT_GT (steps, 1000);

    // Group order, kept index, model name and member files must all match those from the single
    // call.
    ASSERT_EQ (stepped.groups.size(), whole.groups.size());
    EXPECT_EQ (stepped.presets, whole.presets);
    for (size_t g = 0; g < whole.groups.size(); ++g)
    {
        const auto& a = whole.groups[g];
        const auto& b = stepped.groups[g];
        EXPECT_EQ (a.kept, b.kept);
        EXPECT_EQ (a.modelName, b.modelName);
        ASSERT_EQ (a.members.size(), b.members.size());
        for (size_t m = 0; m < a.members.size(); ++m)
            EXPECT_EQ (a.members[m].preset.file, b.members[m].preset.file);
    }
}
