/*
 * Runs the duplicates command from files alone, with no instrument: resolves the model filter,
 * turns each folder argument into a directory once, scans every folder for every chosen model,
 * hands the scans to DuplicateGroups::find and prints its groups as an aligned table or JSON. The
 * exit status is exitOk whether or not copies are found; only a bad model or folder fails.
 */
#include "CliCommands.h"
#include "CliOutput.h"
#include "CliTable.h"
#include "core/library/DuplicateGroups.h"
#include "core/models/DeviceCatalog.h"

namespace
{
// The models asked for: one by name, or every model of the catalogue.
std::optional<std::vector<DeviceInfo>> modelsFor (const juce::String& name)
{
    std::vector<DeviceInfo> models;
    for (const auto& model : DeviceCatalog::getModels())
        if (name.isEmpty() || name.equalsIgnoreCase (model.info.name))
            models.push_back (model.info);
    if (models.empty())
        return std::nullopt;
    return models;
}

void printTable (const DuplicateGroups::Result& result, const CliStreams& streams)
{
    if (result.groups.empty())
    {
        printLine (streams.out, DuplicateGroups::countText (result));
        return;
    }

    struct Row
    {
        juce::String group, keep, model, name, file;
    };
    // The header goes in as the first row so that the column widths below cover the titles too.
    std::vector<Row> rows{{"GROUP", "KEEP", "MODEL", "NAME", "FILE"}};
    for (size_t g = 0; g < result.groups.size(); ++g)
    {
        const auto& group = result.groups[g];
        for (size_t m = 0; m < group.members.size(); ++m)
        {
            const auto& preset = group.members[m].preset;
            // Groups are numbered from 1; KEEP is yes only for the member whose index equals
            // group.kept.
            rows.push_back ({juce::String (g + 1), m == group.kept ? "yes" : "no", group.modelName,
                             preset.name, preset.file.getFullPathName()});
        }
    }

    // Each column is as wide as its longest cell plus two spaces, and FILE is last and unpadded.
    // Example: a longest name of 12 characters pads NAME to 14.
    int groupWidth = 0, keepWidth = 0, modelWidth = 0, nameWidth = 0;
    for (const auto& row : rows)
    {
        groupWidth = juce::jmax (groupWidth, row.group.length());
        keepWidth = juce::jmax (keepWidth, row.keep.length());
        modelWidth = juce::jmax (modelWidth, row.model.length());
        nameWidth = juce::jmax (nameWidth, row.name.length());
    }
    for (const auto& row : rows)
        printLine (streams.out, row.group.paddedRight (' ', groupWidth + 2) +
                                    row.keep.paddedRight (' ', keepWidth + 2) +
                                    row.model.paddedRight (' ', modelWidth + 2) +
                                    row.name.paddedRight (' ', nameWidth + 2) + row.file);
    printLine (streams.out, DuplicateGroups::countText (result));
}

void printJson (const DuplicateGroups::Result& result, const juce::Array<juce::File>& folders,
                const CliStreams& streams)
{
    auto* top = new juce::DynamicObject();
    juce::Array<juce::var> folderPaths;
    for (const auto& folder : folders)
        folderPaths.add (folder.getFullPathName());
    top->setProperty ("folders", folderPaths);
    // presets is result.presets as it stands, and summary is the same count line the table prints.
    top->setProperty ("presets", result.presets);
    top->setProperty ("summary", DuplicateGroups::countText (result));

    juce::Array<juce::var> groups;
    for (const auto& group : result.groups)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("model", group.modelName);
        juce::Array<juce::var> members;
        for (size_t m = 0; m < group.members.size(); ++m)
        {
            const auto& preset = group.members[m].preset;
            auto* member = new juce::DynamicObject();
            member->setProperty ("name", preset.name);
            member->setProperty ("file", preset.file.getFullPathName());
            // kept is true for the one member at index group.kept, the same one the table marks
            // yes.
            member->setProperty ("kept", m == group.kept);
            member->setProperty ("damaged", preset.damaged);
            members.add (juce::var (member));
        }
        entry->setProperty ("members", members);
        groups.add (juce::var (entry));
    }
    top->setProperty ("groups", groups);
    printLine (streams.out, juce::JSON::toString (juce::var (top), true));
}
} // namespace

int runDuplicates (const CliOptions& options, const CliStreams& streams)
{
    const auto models = modelsFor (options.model);
    if (!models.has_value())
    {
        printError (streams.err, "unknown model '" + options.model + "' - " + CliTable::modelNames (" or "));
        return exitBadArguments;
    }

    // A folder given twice is read once: its presets are not copies of themselves.
    juce::Array<juce::File> folders;
    for (const auto& given : options.folders)
    {
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (given);
        // Every argument is checked before any scan, so one bad path stops the command with
        // nothing read.
        if (!folder.isDirectory())
        {
            printError (streams.err, "'" + given + "' is not a folder");
            return exitBadArguments;
        }
        folders.addIfNotAlreadyThere (folder);
    }

    DuplicateGroups::ScannedFolders scanned;
    for (const auto& folder : folders)
        for (const auto& model : *models)
            scanned.push_back (DuplicateGroups::scanFolder (model, folder));

    const auto result = DuplicateGroups::find (scanned);
    if (options.json)
        printJson (result, folders, streams);
    else
        printTable (result, streams);
    return exitOk;
}
