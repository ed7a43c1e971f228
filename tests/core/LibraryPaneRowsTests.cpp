// Presets added to the Library pane's model a batch at a time end up as a model given the whole
// list at once shows them: the same rows in the same order, the same rows shown under the filters, and
// the same presets selected.

#include "PaneFixtures.h"
#include "core/library/LibraryOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace PaneFixtures;

namespace
{
// One file of the library as the tests describe it: its file name, the preset name stored in it
// and its category.
struct Entry
{
    const char* file;
    const char* name;
    int category;
};

using Entries = std::vector<Entry>;

// Builds presets through preset (file, name, category), keeping the entries' order.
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
    // The comparison takes halvorn's slot count; the sort is stable, so presets that compare equal
    // keep their input order, which the "same name in two files" case relies on.
    const auto numSlots = halvorn().numSlots;
    std::stable_sort (presets.begin(), presets.end(),
                      [numSlots] (const LibraryPreset& a, const LibraryPreset& b)
                      { return TessaryData::librarySort (a, b, numSlots); });
    return presets;
}

// What the folder holds once the batch is saved: a file saved again holds its last preset.
juce::Array<LibraryPreset> folderAfter (const Entries& listed, const Entries& batch)
{
    auto presets = presetsOf (batch);
    // Walks the batch from the end and, for each entry, removes one earlier entry with the same
    // file. Traced with New One then New Two: i is 1, j is 0 matches, New One goes and only New
    // Two stays. With three saves of one file each pass removes the oldest left, so the last save
    // remains.
    for (int i = presets.size(); --i >= 0;)
        for (int j = 0; j < i; ++j)
            if (presets[j].file == presets[i].file)
            {
                presets.remove (j);
                break;
            }
    // Listed files come back only when no batch entry was saved to the same file, so a saved file
    // keeps only its new preset.
    for (const auto& old : presetsOf (listed))
        if (std::none_of (presets.begin(), presets.end(),
                          [&] (const LibraryPreset& p) { return p.file == old.file; }))
            presets.add (old);
    return sorted (presets);
}

// File names only, without the folder, so the two models' lists compare by file.
juce::StringArray files (const juce::Array<LibraryPreset>& presets)
{
    juce::StringArray names;
    for (const auto& p : presets)
        names.add (p.file.getFileName());
    return names;
}

// Maps selected ids to file names in the selection's order; ids differ between the two models,
// file names do not.
juce::StringArray selectedFiles (const LibraryPaneModel& model)
{
    juce::StringArray names;
    for (const auto id : model.getSelectedIds())
        for (const auto& p : model.getPresets())
            if (p.id == id)
                names.add (p.file.getFileName());
    return names;
}

// Only shown rows can be selected, so a listed file hidden by the filter stays unselected in both
// models alike.
void selectFiles (LibraryPaneModel& model, const juce::StringArray& fileNames)
{
    juce::SparseSet<int> shownRows;
    const auto& shown = model.getShownPresets();
    for (int row = 0; row < shown.size(); ++row)
        if (fileNames.contains (shown.getReference (row).file.getFileName()))
            shownRows.addRange ({row, row + 1});
    model.setSelectedRows (shownRows);
}

struct LibraryModelFixture
{
    // The device is set before the filter, and the filter before any presets, in both models.
    LibraryModelFixture (const char* text, int category)
    {
        model.setCurrentDevice (halvorn());
        model.setFilter (text, category);
    }

    LibraryPaneModel model;
};

struct Case
{
    const char* what;
    Entries listed;
    const char* text;
    int category;
    juce::StringArray selected;
    // Each inner list is one addOrUpdatePresets call, applied in order.
    std::vector<Entries> batches;
};
} // namespace

TEST (LibraryPaneRows, BatchesEndAsTheWholeListSetAtOnce)
{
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
        {"into an empty list", {}, "", -1, {}, {{{"Bravo.syx", "Bravo", 1}}, {{"Alpha.syx", "Alpha", 1}}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        LibraryModelFixture batched (c.text, c.category);
        // The batched model starts from the listed entries in scan order.
        batched.model.setPresets (sorted (presetsOf (c.listed)));
        selectFiles (batched.model, c.selected);
        // Collects every batch in order, so folderAfter also sees the last save of a file across
        // batches.
        Entries saved;
        for (const auto& batch : c.batches)
        {
            batched.model.addOrUpdatePresets (presetsOf (batch));
            saved.insert (saved.end(), batch.begin(), batch.end());
        }

        LibraryModelFixture whole (c.text, c.category);
        // The whole model gets the folder's final content at once, then the same file selection.
        whole.model.setPresets (folderAfter (c.listed, saved));
        selectFiles (whole.model, c.selected);

        // Full list, shown rows, names, selection and count line must all match.
        EXPECT_EQ (files (batched.model.getPresets()), files (whole.model.getPresets()));
        EXPECT_EQ (files (batched.model.getShownPresets()), files (whole.model.getShownPresets()));
        EXPECT_EQ (shownNames (batched.model), shownNames (whole.model));
        EXPECT_EQ (selectedFiles (batched.model), selectedFiles (whole.model));
        EXPECT_EQ (batched.model.getCountLine(), whole.model.getCountLine());
    }
}

TEST (LibraryPaneRows, RowsAddedToAListInAnotherOrderAreMergedAsBefore)
{
    // A list handed over unsorted (not from a scan) takes the batch by one pass over its rows.
    LibraryModelFixture fixture ("", -1);
    fixture.model.setPresets (presetsOf ({{"Zulu.syx", "Zulu", 1}, {"Alpha.syx", "Alpha", 1}}));
    fixture.model.addOrUpdatePresets (presetsOf ({{"Mike.syx", "Mike", 1}}));

    // Mike sorts before Zulu and lands ahead of it, while Alpha, which sorts before both, is not
    // moved from the end.
    EXPECT_EQ (files (fixture.model.getPresets()), juce::StringArray ({"Mike.syx", "Zulu.syx", "Alpha.syx"}));
}
