/*
 * Runs the history command over the default snapshot store. It first matches an optional model
 * name against the catalog, then lists the kept changes for that model or for all models. Damaged
 * entries are reported on the error stream without failing the command. The action then either
 * prints the list, shows one change's kept presets, or saves those presets into a folder. A user's
 * change number is the 1-based position in the same listing that 'history' prints, and both tables
 * go through printTable, which aligns columns to their widest cell.
 */
#include "CliCommands.h"
#include "CliDevices.h"
#include "CliOutput.h"
#include "CliTable.h"
#include "core/history/DeviceHistory.h"
#include "core/history/HistorySave.h"
#include "core/models/DeviceCatalog.h"

namespace
{
// Case-insensitive, first catalog match wins; nullopt makes runHistory report the name as a bad
// argument.
std::optional<DeviceInfo> modelNamed (const juce::String& name)
{
    for (const auto& model : DeviceCatalog::getModels())
        if (name.equalsIgnoreCase (model.info.name))
            return model.info;
    return std::nullopt;
}

// "?" when no catalog model claims the change.
juce::String modelOf (const SnapshotStore::Change& change)
{
    for (const auto& model : DeviceCatalog::getModels())
        if (change.isOfModel (model.info))
            return model.info.name;
    return "?";
}

// Empty text when nothing was undone; "partly undone" when some slots were undone but
// DeviceHistory does not count the whole change as undone.
juce::String undoneText (const SnapshotStore::Change& change)
{
    if (DeviceHistory::isUndone (change))
        return "undone";
    return change.undoneSlots > 0 ? juce::String ("partly undone") : juce::String();
}

// Rows may differ in length: widths grows to the longest row, and each column's width is its
// widest cell over all rows, header included.
void printTable (const CliStreams& streams, const std::vector<juce::StringArray>& rows)
{
    std::vector<int> widths;
    for (const auto& row : rows)
        for (int i = 0; i < row.size(); ++i)
        {
            if (static_cast<size_t> (i) >= widths.size())
                widths.push_back (0);
            widths[(size_t) i] = juce::jmax (widths[(size_t) i], row[i].length());
        }
    for (const auto& row : rows)
    {
        juce::String line;
        for (int i = 0; i < row.size(); ++i)
            line << (i + 1 < row.size() ? row[i].paddedRight (' ', widths[(size_t) i] + 2) : row[i]);
        printLine (streams.out, line.trimEnd());
    }
}

void listChanges (const DeviceHistory::Listing& listing, const CliStreams& streams)
{
    // The header is a row like the others so its labels count toward the column widths.
    std::vector<juce::StringArray> rows{{"N", "TIME", "MODEL", "OPERATION", "SLOTS", "UNDONE"}};
    for (size_t i = 0; i < listing.changes.size(); ++i)
    {
        const auto& change = listing.changes[i];
        // The number shown is i + 1, which runHistory turns back into an index with changeNumber -
        // 1; SLOTS is the sum of the slots still held and those already undone.
        rows.push_back ({juce::String (i + 1), DeviceHistory::localTimeText (change), modelOf (change),
                         DeviceHistory::operationText (change),
                         juce::String (static_cast<int> (change.slots.size()) + change.undoneSlots),
                         undoneText (change)});
    }
    printTable (streams, rows);
}

// Slot numbers are zero-padded to three digits (7 gives "007"); a slot the change left empty shows
// "(emptied)".
void showChange (const DeviceHistory::Listing& listing, size_t index, const CliStreams& streams)
{
    std::vector<juce::StringArray> rows{{"SLOT", "KEPT PRESET", "REPLACED BY"}};
    for (const auto& kept : DeviceHistory::keptPresetsOf (listing, index))
        rows.push_back (
            {juce::String (kept.slot.slot).paddedLeft ('0', 3), kept.slot.previousName,
             kept.slot.writtenName.isNotEmpty() ? kept.slot.writtenName : juce::String ("(emptied)")});
    printTable (streams, rows);
}

int saveChange (const DeviceHistory::Listing& listing, size_t index, const juce::String& folderText,
                const CliStreams& streams)
{
    // A relative folder is taken from the current working directory; a folder that cannot be made
    // is a bad argument and nothing is saved.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (folderText);
    if (!folder.isDirectory() && !folder.createDirectory())
    {
        printError (streams.err, "cannot make the folder '" + folderText + "'");
        return exitBadArguments;
    }

    const auto& change = listing.changes[index];
    HistorySave::Counts counts;
    for (const auto& kept : DeviceHistory::keptPresetsOf (listing, index))
    {
        const auto bytes = DeviceHistory::readKept (change, kept.slot);
        const auto target = HistorySave::targetFor (folder, kept.slot, true);
        auto saved = HistorySave::save (bytes, target);
        // On a name clash the preset is saved beside the existing file; if that fails too, its
        // result falls through to the counting below.
        if (saved == HistorySave::Saved::nameTaken)
        {
            juce::File beside;
            saved = HistorySave::saveBeside (bytes, target, beside);
            if (saved == HistorySave::Saved::written)
            {
                ++counts.renamed;
                continue;
            }
        }
        if (saved == HistorySave::Saved::written)
            ++counts.saved;
        else if (saved == HistorySave::Saved::alreadyThere)
            ++counts.alreadyThere;
        else
        {
            // Only failed slots get their own line; the others appear only in the summary counts.
            ++counts.failed;
            printLine (streams.out, "  Slot " + juce::String (kept.slot.slot).paddedLeft ('0', 3) + " " +
                                        kept.slot.previousName + ": not saved");
        }
    }
    printLine (streams.out, HistorySave::statusText (counts, folder.getFullPathName()));
    // Any unsaved preset gives exitPresetsFailed even when others were saved.
    return counts.failed > 0 ? exitPresetsFailed : exitOk;
}
} // namespace

int runHistory (const CliOptions& options, const CliStreams& streams)
{
    std::optional<DeviceInfo> model;
    if (options.model.isNotEmpty())
    {
        model = modelNamed (options.model);
        if (!model.has_value())
        {
            printError (streams.err,
                        "unknown model '" + options.model + "' - " + CliTable::modelNames (" or "));
            return exitBadArguments;
        }
    }

    const auto root = SnapshotStore::defaultRoot();
    const auto listing =
        model.has_value() ? DeviceHistory::listChanges (root, *model) : DeviceHistory::listAllChanges (root);
    if (listing.damaged > 0)
        printLine (streams.err, DeviceHistory::damagedText (listing.damaged));

    if (options.historyAction == CliOptions::HistoryAction::list)
    {
        if (listing.changes.empty())
            printLine (streams.out, "No changes kept in " + root.getFullPathName());
        else
            listChanges (listing, streams);
        return exitOk;
    }

    // With an int changeNumber, 0 or a negative number wraps to a huge index here, so the size
    // check below rejects it as well.
    const auto index = static_cast<size_t> (options.changeNumber - 1);
    if (index >= listing.changes.size())
    {
        printError (streams.err, "no change " + juce::String (options.changeNumber) + " - 'history' lists " +
                                     juce::String (static_cast<int> (listing.changes.size())));
        return exitBadArguments;
    }

    // Any action that is neither list nor show saves the change.
    if (options.historyAction == CliOptions::HistoryAction::show)
    {
        showChange (listing, index, streams);
        return exitOk;
    }
    return saveChange (listing, index, options.folder, streams);
}
