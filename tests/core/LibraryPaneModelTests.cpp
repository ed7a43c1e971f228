// The Library pane's rows, filters, selection and count line, without a window.

#include "DumpFixtures.h"
#include "PaneFixtures.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace PaneFixtures;

namespace
{
// Each test gets a fresh model whose current device is already halvorn, so category filters and
// the count line start from the same state in every test.
struct LibraryPaneData : ::testing::Test
{
    LibraryPaneData() { model.setCurrentDevice (halvorn()); }

    // Looks a preset up by name in the whole list, not only the shown rows, so it also finds
    // presets the filter hides; ids are handed out by the model, which is why tests read them back
    // instead of assuming values.
    int idOf (const juce::String& name) const { return PaneFixtures::idOf (model.getPresets(), name); }

    LibraryPaneModel model;
};
} // namespace

TEST_F (LibraryPaneData, FiltersSearchPresetNamesAndCategoryHidesUncategorised)
{
    // Two presets carry file names that differ from their preset names, and two have category -1
    // (uncategorised); the "keys" case below shows the search looks at preset names only, since
    // keys-backup.syx (named Organ) is not matched.
    model.setPresets ({preset ("Glass Keys", 3), preset ("moody.syx", "Moody Strings", -1),
                       preset ("keys-backup.syx", "Organ", 3), preset ("Soft Keys", -1)});

    struct Case
    {
        const char* text;
        int category;
        juce::StringArray rows;
        const char* countLine;
    };
    // Traced: " KEYS " is trimmed and compared ignoring case, so it matches Glass Keys and Soft
    // Keys; "soft" in category 3 finds nothing because Soft Keys is uncategorised; a text of only
    // spaces shows every row, yet the count line still takes the "4 of 4" form, unlike the empty
    // text.
    const Case cases[] = {
        {"", -1, {"Glass Keys", "Moody Strings", "Organ", "Soft Keys"}, "4 presets for this Device"},
        {"keys", -1, {"Glass Keys", "Soft Keys"}, "2 of 4 presets for this Device"},
        {" KEYS ", -1, {"Glass Keys", "Soft Keys"}, "2 of 4 presets for this Device"},
        {"", 3, {"Glass Keys", "Organ"}, "2 of 4 presets for this Device"},
        {"soft", 3, {}, "0 of 4 presets for this Device"},
        {"  ", -1, {"Glass Keys", "Moody Strings", "Organ", "Soft Keys"}, "4 of 4 presets for this Device"},
    };

    for (const auto& c : cases)
    {
        // Labels any failure with the case's text and category, since one loop covers all six
        // cases.
        SCOPED_TRACE (juce::String ("text \"") + c.text + "\", category " + juce::String (c.category));
        model.setFilter (c.text, c.category);
        // Rows, row count and count line are checked together so the three views of one filter
        // result cannot drift apart.
        EXPECT_EQ (shownNames (model), c.rows);
        EXPECT_EQ (model.getNumRows(), c.rows.size());
        EXPECT_EQ (model.getCountLine(), c.countLine);
    }
}

TEST_F (LibraryPaneData, OnePresetIsCountedInTheSingular)
{
    model.setPresets ({preset ("Glass Keys", 3)});

    struct Case
    {
        const char* text;
        const char* countLine;
    };
    // With one preset the count line drops the plural in both forms; when the filter matches
    // nothing the total still decides the word, so it reads "0 of 1 preset".
    const Case cases[] = {{"", "1 preset for this Device"},
                          {"glass", "1 of 1 preset for this Device"},
                          {"organ", "0 of 1 preset for this Device"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        model.setFilter (c.text, -1);
        EXPECT_EQ (model.getCountLine(), c.countLine);
    }

    // An empty library takes the plural for zero.
    model.setPresets ({});
    // The filter text is cleared after the list, because the "organ" text left by the last case
    // would otherwise keep the "of" form.
    model.setFilter ("", -1);
    EXPECT_EQ (model.getCountLine(), "0 presets for this Device");
}

TEST_F (LibraryPaneData, SelectionFollowsTheIdsAcrossRefilterAndRemoval)
{
    model.setPresets (
        {preset ("Alpha Pad"), preset ("Bravo Bass"), preset ("Charlie Pad"), preset ("Delta Lead")});
    // Rows 0, 1 and 3 are Alpha Pad, Bravo Bass and Delta Lead in the sorted list.
    model.setSelectedRows (rows ({0, 1, 3}));
    const auto alpha = idOf ("Alpha Pad");
    const auto delta = idOf ("Delta Lead");

    // Every name contains an "a", so this filter hides nothing and the selection keeps all three
    // ids.
    model.setFilter ("a", -1);
    EXPECT_EQ (model.getSelectedIds(), (juce::Array<int>{alpha, idOf ("Bravo Bass"), delta}));

    // Only the two Pad rows stay: Bravo and Delta are hidden and so deselected, and Alpha moves to
    // shown row 0.
    model.setFilter ("pad", -1);
    EXPECT_EQ (shownNames (model), juce::StringArray ({"Alpha Pad", "Charlie Pad"}));
    EXPECT_EQ (model.getSelectedIds(), juce::Array<int>{alpha});
    EXPECT_EQ (model.getSelectedRows().size(), 1);
    EXPECT_TRUE (model.getSelectedRows().contains (0));

    // Rows hidden by the filter were deselected; they do not come back with it.
    model.setFilter ("", -1);
    EXPECT_EQ (model.getSelectedIds(), juce::Array<int>{alpha});

    // A removed preset leaves the selection; the others stay selected on their new rows.
    model.selectKeys ({alpha, delta});
    // After the removal Delta moves from row 3 to row 2; its id stays selected and the removed id
    // leaves the selection.
    model.removePresets ({alpha});
    EXPECT_EQ (shownNames (model), juce::StringArray ({"Bravo Bass", "Charlie Pad", "Delta Lead"}));
    EXPECT_EQ (model.getSelectedIds(), juce::Array<int>{delta});
    EXPECT_TRUE (model.getSelectedRows().contains (2));
    // Both counts report the single preset still selected.
    EXPECT_EQ (model.numSelected(), 1);
    EXPECT_EQ (model.numSelectedFilled(), 1);
}

// Typing on only narrows the rows, so a longer text matches again only the rows shown; whatever
// changed the library in between, the rows are those of the library that the filter lets through.
TEST_F (LibraryPaneData, TypingOnShowsWhatTheWholeLibraryWouldShow)
{
    model.setPresets (
        {preset ("Bass Pad", 1), preset ("Lead", 3), preset ("Pad One", 3), preset ("Pad Two", 3)});
    // Recomputes the expected rows from the whole library with the model's own filter, so each
    // step checks that the narrowed rows equal a full pass over the library.
    const auto rowsOfLibrary = [this]
    {
        juce::StringArray names;
        for (const auto& p : model.getPresets())
            if (model.getFilter().matches (p.name, p.category))
                names.add (p.name);
        return names;
    };

    struct Step
    {
        const char* what;
        std::function<void()> change;
        juce::StringArray rows;
    };
    // Traced: "p" drops Lead; Pale Keys joins after Pad Two; Pad Two.syx read again becomes Pad
    // Three in its place; "pad" drops Pale Keys; "pad" in category 3 drops Bass Pad (category 1);
    // widening back to "pa" must bring back Bass Pad and Pale Keys, which the narrowed rows no
    // longer held.
    const Step steps[] = {
        {"p", [&] { model.setFilter ("p", -1); }, {"Bass Pad", "Pad One", "Pad Two"}},
        {"a row placed among them",
         [&] { model.addOrUpdatePresets ({preset ("Pale Keys", 3)}); },
         {"Bass Pad", "Pad One", "Pad Two", "Pale Keys"}},
        {"pa", [&] { model.setFilter ("pa", -1); }, {"Bass Pad", "Pad One", "Pad Two", "Pale Keys"}},
        {"a file read again under another name",
         [&] { model.addOrUpdatePresets ({preset ("Pad Two.syx", "Pad Three", 3)}); },
         {"Bass Pad", "Pad One", "Pad Three", "Pale Keys"}},
        {"pad", [&] { model.setFilter ("pad", -1); }, {"Bass Pad", "Pad One", "Pad Three"}},
        {"a row removed", [&] { model.removePresets ({idOf ("Pad One")}); }, {"Bass Pad", "Pad Three"}},
        {"pad, again", [&] { model.setFilter ("pad ", -1); }, {"Bass Pad", "Pad Three"}},
        {"pad in category 3", [&] { model.setFilter ("pad", 3); }, {"Pad Three"}},
        {"pa in every category", [&] { model.setFilter ("pa", -1); }, {"Bass Pad", "Pad Three", "Pale Keys"}},
        {"another list",
         [&] {
             // Replaces the whole list while the "pa" filter stays in force; both new names
             // contain "pa", and "Spade" still matches "pad" in the next step.
             model.setPresets ({preset ("Padded"), preset ("Spade")});
         },
         {"Padded", "Spade"}},
        {"pad, in the other list", [&] { model.setFilter ("pad", -1); }, {"Padded", "Spade"}},
        {"padd", [&] { model.setFilter ("PADD", -1); }, {"Padded"}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // The change runs first, then the rows are compared both with the listed names and with a
        // fresh pass over the library.
        step.change();
        EXPECT_EQ (shownNames (model), step.rows);
        EXPECT_EQ (shownNames (model), rowsOfLibrary());
    }
}

// The selection stays on the same presets while typing on narrows the rows.
TEST_F (LibraryPaneData, TypingOnKeepsTheSelectionOnItsPresets)
{
    model.setPresets (
        {preset ("Alpha Pad"), preset ("Bravo Bass"), preset ("Charlie Pad"), preset ("Padded Lead")});
    // Every name contains "a", so all four rows are shown when the three ids are selected.
    model.setFilter ("a", -1);
    model.selectKeys ({idOf ("Bravo Bass"), idOf ("Charlie Pad"), idOf ("Padded Lead")});

    // Bravo Bass is hidden and leaves the selection; Charlie Pad and Padded Lead stay selected on
    // shown rows 1 and 2, and Alpha Pad at row 0 was never selected.
    model.setFilter ("pad", -1);
    EXPECT_EQ (shownNames (model), juce::StringArray ({"Alpha Pad", "Charlie Pad", "Padded Lead"}));
    EXPECT_EQ (model.getSelectedIds(), (juce::Array<int>{idOf ("Charlie Pad"), idOf ("Padded Lead")}));
    EXPECT_TRUE (model.getSelectedRows().contains (1));
    EXPECT_TRUE (model.getSelectedRows().contains (2));
    EXPECT_FALSE (model.getSelectedRows().contains (0));
}

TEST_F (LibraryPaneData, CategoryStaysOnlyForAnotherInstrumentOfTheSameModel)
{
    struct Case
    {
        const DeviceInfo& next;
        int category;
    };
    // Moving from halvorn to halvorn keeps category 4; moving to delva resets it to -1, the value
    // that lets every category through.
    const Case cases[] = {{halvorn(), 4}, {delva(), -1}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.next.name);
        // Each case starts again from halvorn with category 4, so the second case does not inherit
        // the first one's result.
        model.setCurrentDevice (halvorn());
        model.setFilter ("", 4);
        model.setCurrentDevice (c.next);
        EXPECT_EQ (model.getFilter().category, c.category);
    }
}

TEST_F (LibraryPaneData, IdsStayUniqueAcrossSetPresets)
{
    model.setPresets ({preset ("One"), preset ("Two")});
    // Collects every id given out so far; the checks below require fresh ids even for "One", which
    // appears in both lists.
    juce::Array<int> seen;
    for (const auto& p : model.getPresets())
        seen.add (p.id);

    model.setPresets ({preset ("One"), preset ("Three"), preset ("Four")});
    for (const auto& p : model.getPresets())
    {
        EXPECT_FALSE (seen.contains (p.id)) << p.name;
        seen.add (p.id);
    }

    // Ids from addOrUpdatePresets do not reuse any id seen before either.
    model.addOrUpdatePresets ({preset ("Five")});
    EXPECT_FALSE (seen.contains (idOf ("Five")));
}

TEST_F (LibraryPaneData, AddOrUpdateReplacesByFileAtSortedPlace)
{
    // Slot-prefixed files sort first (002 before 010), then unprefixed presets by name.
    model.setPresets ({preset ("002_Bass.syx", "Bass", 1), preset ("010_Keys.syx", "Keys", 2),
                       preset ("Apple"), preset ("Zebra")});
    const auto oldKeys = idOf ("Keys");

    // The same file with another name: one entry, with a fresh id, still in its slot's place.
    model.addOrUpdatePresets ({preset ("010_Keys.syx", "Aardvark Keys", 2)});
    // Aardvark Keys stays in 010_Keys.syx's place instead of moving ahead of Apple, because the
    // slot prefix, not the name, decides its position.
    EXPECT_EQ (shownNames (model), juce::StringArray ({"Bass", "Aardvark Keys", "Apple", "Zebra"}));
    // Replacing a file's row gives it a new id, so an id held for the old row no longer finds it.
    EXPECT_NE (idOf ("Aardvark Keys"), oldKeys);
    EXPECT_EQ (model.getPresets().size(), 4);

    // New files go to their sorted places: by slot prefix first, then by name ignoring case.
    model.addOrUpdatePresets ({preset ("001_First.syx", "First")});
    model.addOrUpdatePresets ({preset ("mango")});
    model.addOrUpdatePresets ({preset ("zz_last.syx", "Zz")});
    EXPECT_EQ (shownNames (model),
               juce::StringArray ({"First", "Bass", "Aardvark Keys", "Apple", "mango", "Zebra", "Zz"}));
}

TEST_F (LibraryPaneData, ABatchIsMergedInOnePass)
{
    model.setPresets ({preset ("002_Bass.syx", "Bass", 1), preset ("Apple"), preset ("Zebra")});
    // Row 2 is Zebra, the row whose id must survive the merge.
    model.setSelectedRows (rows ({2}));
    // Attached after the setup so it records only what the batch changes.
    ChangeLog log (model);

    // Out of order, one file twice (the later entry wins) and one replacing a row.
    model.addOrUpdatePresets ({preset ("mango"), preset ("001_First.syx", "First"),
                               preset ("002_Bass.syx", "Bass Two", 1), preset ("mango.syx", "Mango Two"),
                               preset ("zz_last.syx", "Zz")});
    // preset ("mango") and the later mango.syx entry name the same file, as the single Mango Two
    // row shows; Bass Two keeps 002's place and First goes ahead of it.
    EXPECT_EQ (shownNames (model),
               juce::StringArray ({"First", "Bass Two", "Apple", "Mango Two", "Zebra", "Zz"}));
    EXPECT_EQ (model.getSelectedIds(), juce::Array<int>{idOf ("Zebra")}) << "the selection stays";
    // A batch that replaces rows is logged as one general rows change, not rowsAdded, and only
    // once for the whole batch.
    EXPECT_EQ (log.changes, std::vector<PaneChange::What>{PaneChange::What::rows}) << "one filter pass";
}

TEST_F (LibraryPaneData, ANewPresetIsPlacedAmongTheRowsAndReportedAsAdded)
{
    model.setPresets ({preset ("Alpha"), preset ("Charlie")});
    ChangeLog log (model);

    // Bravo is inserted between the two rows, and a batch of only new presets is logged as
    // rowsAdded.
    model.addOrUpdatePresets ({preset ("Bravo")});
    EXPECT_EQ (shownNames (model), juce::StringArray ({"Alpha", "Bravo", "Charlie"}));
    EXPECT_EQ (log.changes, std::vector<PaneChange::What>{PaneChange::What::rowsAdded});

    model.addOrUpdatePresets ({});
    EXPECT_EQ (log.changes.size(), 1u) << "an empty batch changes nothing";
}

TEST_F (LibraryPaneData, WhileReadingItListsNothingAndCountsThePresetsRead)
{
    model.setPresets ({preset ("Alpha")});
    // Selects Alpha so the checks below show that reading also clears the selection.
    model.setSelectedRows (rows ({0}));
    ChangeLog log (model);

    struct Step
    {
        int read;
        const char* countLine;
    };
    // Traced: 1 takes the singular, 2400 and 1234567 get thousands separators, and -5 is shown as
    // 0.
    for (const auto& step :
         {Step{0, "Reading library... 0 presets"}, Step{1, "Reading library... 1 preset"},
          Step{2400, "Reading library... 2,400 presets"}, Step{-5, "Reading library... 0 presets"},
          Step{1234567, "Reading library... 1,234,567 presets"}})
    {
        // Each call leaves no rows and keeps the model in its reading state; only the count line
        // follows the number.
        model.showReading (step.read);
        EXPECT_TRUE (model.isReading());
        EXPECT_EQ (model.getCountLine(), step.countLine);
        EXPECT_EQ (model.getNumRows(), 0);
        EXPECT_EQ (model.numSelected(), 0);
    }
    // The rows went once, at the start; the rest only changed the count line.
    EXPECT_EQ (log.count (PaneChange::What::rows), 1);
    EXPECT_EQ (log.count (PaneChange::What::countLine), 5);

    // Setting a list ends the reading state and the count line returns to its normal form.
    model.setPresets ({preset ("Bravo")});
    EXPECT_FALSE (model.isReading());
    EXPECT_EQ (model.getCountLine(), "1 preset for this Device");
}

TEST_F (LibraryPaneData, FolderListAndUndo)
{
    ChangeLog log (model);
    // Takes the folders, the selected one and the number of default folders, here the first two.
    model.setFolderList ({"/a", "/b", "/c"}, "/b", 2);
    model.setFolderUndoAvailable (true);

    EXPECT_EQ (model.getFolders(), juce::StringArray ({"/a", "/b", "/c"}));
    EXPECT_EQ (model.getSelectedFolder(), "/b");
    EXPECT_EQ (model.getNumDefaultFolders(), 2);
    EXPECT_TRUE (model.isFolderUndoAvailable());
    // The two calls leave a single folders entry in the log.
    EXPECT_EQ (log.changes, std::vector<PaneChange::What>{PaneChange::What::folders});
}

TEST (LibraryPaneFolder, ScannedFolderFillsTheRows)
{
    TempFolder folder;
    const auto& info = halvorn();
    // Each file holds a dump built for halvorn; for renamed.syx the file name and the preset name
    // inside differ.
    DumpFixtures::writeBytes (folder / "Glass Keys.syx",
                              DumpFixtures::concat (DumpFixtures::makeDump (info, "Glass Keys", 3)));
    DumpFixtures::writeBytes (folder / "012_Deep Bass.syx",
                              DumpFixtures::concat (DumpFixtures::makeDump (info, "Deep Bass", 1)));
    DumpFixtures::writeBytes (folder / "renamed.syx",
                              DumpFixtures::concat (DumpFixtures::makeDump (info, "Airy Pad", 3)));
    // This file is not a dump from makeDump and, as the rows below show, yields no preset.
    DumpFixtures::writeBytes (folder / "broken.syx", {0xf0, 0x00, 0xf7});

    LibraryPaneModel model;
    model.setCurrentDevice (info);
    model.setPresets (MidiSysex::scanLibrary (info, folder.get()));

    // Deep Bass comes first because of its 012 slot prefix; Airy Pad sorts by the name inside the
    // dump, not by renamed.syx.
    EXPECT_EQ (shownNames (model), juce::StringArray ({"Deep Bass", "Airy Pad", "Glass Keys"}));
    model.setFilter ("", 3);
    EXPECT_EQ (shownNames (model), juce::StringArray ({"Airy Pad", "Glass Keys"}));
    // The broken file is not counted in the total of three.
    EXPECT_EQ (model.getCountLine(), "2 of 3 presets for this Device");
}
