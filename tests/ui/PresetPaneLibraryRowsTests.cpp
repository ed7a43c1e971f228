// Presets added to the Library pane a batch at a time end up as a pane given the whole list at
// once shows them: the same rows in the same order, the same rows shown under the filters, and
// the same presets selected.

#include "PaneTestSupport.h"
#include "core/library/LibraryOrder.h"

#include "core/models/TessaryData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace PaneTest;

namespace
{
// One preset as the tests write it: its file name, its display name and its category.
struct Entry
{
    const char* file;
    const char* name;
    int category;
};

using Entries = std::vector<Entry>;

// Builds library presets in the order the entries are written, without sorting.
juce::Array<LibraryPreset> presetsOf (const Entries& entries)
{
    juce::Array<LibraryPreset> presets;
    for (const auto& entry : entries)
        presets.add (preset (entry.file, entry.name, entry.category));
    return presets;
}

// In library order, as a scan of the folder lists them.
juce::Array<LibraryPreset> sorted (juce::Array<LibraryPreset> presets)
{
    // A stable sort, so presets that librarySort ranks equal keep their given order. "The same
    // name in two files" case relies on this.
    const auto numSlots = halvorn().numSlots;
    std::stable_sort (presets.begin(), presets.end(),
                      [numSlots] (const LibraryPreset& a, const LibraryPreset& b)
                      { return LibraryOrder::librarySort (a, b, numSlots); });
    return presets;
}

// What the folder holds once the batch is saved: a file saved again holds its last preset.
juce::Array<LibraryPreset> folderAfter (const Entries& listed, const Entries& batch)
{
    // Walks from the last preset backwards and removes the first earlier one with the same file.
    // Removing that earlier entry moves the current one down to the next index visited, so for
    // ["New.syx" One, "New.syx" Two] only Two stays.
    auto presets = presetsOf (batch);
    for (int i = presets.size(); --i >= 0;)
        for (int j = 0; j < i; ++j)
            if (presets[j].file == presets[i].file)
            {
                presets.remove (j);
                break;
            }
    // Listed presets whose file was not saved again stay as they were.
    for (const auto& old : presetsOf (listed))
        if (std::none_of (presets.begin(), presets.end(),
                          [&] (const LibraryPreset& p) { return p.file == old.file; }))
            presets.add (old);
    return sorted (presets);
}

juce::StringArray files (const juce::Array<LibraryPreset>& presets)
{
    juce::StringArray names;
    for (const auto& p : presets)
        names.add (p.file.getFileName());
    return names;
}

// File names in the order of the selected ids, so the comparisons also check the order of the
// selection.
juce::StringArray selectedFiles (PresetPane& pane)
{
    juce::StringArray names;
    for (const auto id : pane.getSelectedLibraryIds())
        for (const auto& p : pane.getLibrary())
            if (p.id == id)
                names.add (p.file.getFileName());
    return names;
}

// Only rows shown under the current filters are considered, so a hidden file in the list is never
// selected.
void selectFiles (PresetPane& pane, const juce::StringArray& fileNames)
{
    juce::SparseSet<int> rows;
    const auto& shown = pane.getFilteredLibrary();
    for (int row = 0; row < shown.size(); ++row)
        if (fileNames.contains (shown.getReference (row).file.getFileName()))
            rows.addRange ({row, row + 1});
    pane.getList().setSelectedRows (rows);
}

struct LibraryPaneFixture
{
    LibraryPaneFixture (const char* text, int category)
    {
        pane.setSize (560, 600);
        pane.setCurrentDevice (halvorn());
        // The search is applied first and the category second, identically in both panes under
        // comparison.
        setSearchText (pane, text);
        chooseCategory (pane, category);
    }

    PresetPane pane{PresetPane::Kind::library};
};

struct Case
{
    const char* what;
    Entries listed;
    const char* text;
    int category;
    juce::StringArray selected;
    std::vector<Entries> batches;
};
} // namespace

TEST (LibraryPaneRows, BatchesEndAsTheWholeListSetAtOnce)
{
    // Listed files sit in alphabetical positions with gaps, so new files can fall before, between
    // and after them.
    const Entries abc{{"Alpha.syx", "Alpha", 1},
                      {"Charlie.syx", "Charlie", 2},
                      {"Echo.syx", "Echo", 1},
                      {"Golf.syx", "Golf", 2}};
    const Case cases[] = {
        {"rows before, between and after the listed ones",
         abc,
         "",
         -1,
         {},
         {{{"Bravo.syx", "Bravo", 1}, {"Foxtrot.syx", "Foxtrot", 2}, {"Zulu.syx", "Zulu", 1}}}},
        {"slot-prefixed downloads go first, one batch after another",
         abc,
         "",
         -1,
         {},
         {{{"002_Pad.syx", "Pad", 1}, {"001_Bass.syx", "Bass", 2}}, {{"003_Lead.syx", "Lead", 1}}}},
        {"a search hides the rows it does not match",
         abc,
         "o",
         -1,
         {},
         {{{"Bravo.syx", "Bravo", 1}, {"Delta.syx", "Delta", 2}, {"Oscar.syx", "Oscar", 2}}}},
        {"a category hides the rows of other categories",
         abc,
         "",
         1,
         {},
         {{{"Bravo.syx", "Bravo", 1}, {"Delta.syx", "Delta", 2}}}},
        {"the selection stays on the same presets as rows arrive above, between and below it",
         abc,
         "",
         -1,
         {"Charlie.syx", "Golf.syx"},
         {{{"Bravo.syx", "Bravo", 1}, {"Delta.syx", "Delta", 2}},
          {{"001_X.syx", "X", 1}, {"Zulu.syx", "Zulu", 1}}}},
        {"selection under a filter",
         abc,
         "",
         2,
         {"Golf.syx"},
         {{{"Bravo.syx", "Bravo", 2}, {"Hotel.syx", "Hotel", 1}}}},
        {"a file saved again replaces its row, which moves to its new name's place",
         abc,
         "",
         -1,
         {"Echo.syx"},
         {{{"Charlie.syx", "Zed", 2}, {"Bravo.syx", "Bravo", 1}}}},
        {"within a batch the last preset saved to a file wins",
         abc,
         "",
         -1,
         {},
         {{{"New.syx", "One", 1}, {"New.syx", "Two", 2}}}},
        {"the same name in two files keeps the files' order",
         abc,
         "",
         -1,
         {},
         {{{"Echo 2.syx", "Echo", 1}, {"A Echo.syx", "Echo", 1}}}},
        {"into an empty pane", {}, "", -1, {}, {{{"Bravo.syx", "Bravo", 1}}, {{"Alpha.syx", "Alpha", 1}}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        LibraryPaneFixture batched (c.text, c.category);
        // The starting list is sorted as a folder scan would give it, making the batched pane
        // comparable with one built from a scan.
        batched.pane.setLibrary (sorted (presetsOf (c.listed)));
        selectFiles (batched.pane, c.selected);
        Entries saved;
        // Batches go in one call at a time. Their entries collect in save order, which folderAfter
        // relies on so that the last save of a file wins.
        for (const auto& batch : c.batches)
        {
            batched.pane.addOrUpdateLibraryPresets (presetsOf (batch));
            saved.insert (saved.end(), batch.begin(), batch.end());
        }

        LibraryPaneFixture whole (c.text, c.category);
        // The pane handed the folder's final contents in one call. The batched pane has to match
        // it row for row.
        whole.pane.setLibrary (folderAfter (c.listed, saved));
        selectFiles (whole.pane, c.selected);

        EXPECT_EQ (files (batched.pane.getLibrary()), files (whole.pane.getLibrary()));
        EXPECT_EQ (files (batched.pane.getFilteredLibrary()), files (whole.pane.getFilteredLibrary()));
        EXPECT_EQ (shownNames (batched.pane), shownNames (whole.pane));
        EXPECT_EQ (selectedFiles (batched.pane), selectedFiles (whole.pane));
        // The count line has to agree as well, not only the rows.
        EXPECT_EQ (batched.pane.getCountLine(), whole.pane.getCountLine());
    }
}

TEST (LibraryPaneRows, RowsAddedToAListInAnotherOrderAreMergedAsBefore)
{
    // A list handed over unsorted (not from a scan) takes the batch by one pass over its rows.
    LibraryPaneFixture fixture ("", -1);
    fixture.pane.setLibrary (presetsOf ({{"Zulu.syx", "Zulu", 1}, {"Alpha.syx", "Alpha", 1}}));
    fixture.pane.addOrUpdateLibraryPresets (presetsOf ({{"Mike.syx", "Mike", 1}}));

    // Mike lands before Zulu, the first row it sorts ahead of. Zulu and Alpha keep the order they
    // were given in.
    EXPECT_EQ (files (fixture.pane.getLibrary()), juce::StringArray ({"Mike.syx", "Zulu.syx", "Alpha.syx"}));
}

TEST (LibraryPaneRows, WhileReadingThePaneListsNothingAndCountsThePresetsRead)
{
    LibraryPaneFixture fixture ("", -1);
    fixture.pane.setLibrary (presetsOf ({{"Alpha.syx", "Alpha", 1}}));
    selectFiles (fixture.pane, {"Alpha.syx"});

    struct Step
    {
        int read;
        const char* countLine;
    };
    // Counts use thousands separators, and the word is singular only for 1.
    for (const auto& step : {Step{0, "Reading library... 0 presets"}, Step{1, "Reading library... 1 preset"},
                             Step{2400, "Reading library... 2,400 presets"},
                             Step{1234567, "Reading library... 1,234,567 presets"}})
    {
        fixture.pane.showReading (step.read);
        EXPECT_TRUE (fixture.pane.isReading());
        EXPECT_EQ (fixture.pane.getCountLine(), step.countLine);
        // While reading, the pane shows no rows and drops the earlier selection.
        EXPECT_EQ (fixture.pane.getNumRows(), 0);
        EXPECT_EQ (fixture.pane.numSelected(), 0);
    }

    // A new list ends the reading state, and the count line returns to its normal wording.
    fixture.pane.setLibrary (presetsOf ({{"Bravo.syx", "Bravo", 1}}));
    EXPECT_FALSE (fixture.pane.isReading());
    EXPECT_EQ (fixture.pane.getCountLine(), "1 preset for this Device");
}
