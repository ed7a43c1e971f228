/*
 * Scans a folder's .syx files and sorts each slot-numbered one into one list of the plan. The
 * current model's valid dumps become items or damaged items, dumps of another catalog model go to
 * otherModel, and the rest go to unusable. Afterwards, slots claimed by more than one valid file
 * are gathered into sharedSlots. The lists are then sorted, so items go out in slot order and the
 * name lists in a fixed order.
 */
#include "core/library/RestorePlan.h"

#include "core/library/LibraryOrder.h"
#include "core/library/PresetFiles.h"
#include "core/platform/FolderFiles.h"
#include "core/protocol/MidiSysex.h"

#include <algorithm>
#include <map>

namespace
{
using Dump = std::vector<std::vector<unsigned char>>;

// Returns the first model in `models` whose dump check accepts the dump, or null when none does.
const DeviceInfo* modelOf (const Dump& dump, const std::vector<DeviceModel>& models)
{
    for (const auto& candidate : models)
        if (MidiSysex::isValidPresetDump (candidate.info, dump))
            return &candidate.info;
    return nullptr;
}
} // namespace

RestorePlan planRestore (const juce::File& folder, const DeviceInfo& model,
                         const std::vector<DeviceModel>& models)
{
    RestorePlan plan;
    std::map<int, juce::StringArray> filesBySlot;

    FolderFiles::forEachFile (
        folder, "*.syx",
        [&] (const juce::String& fileName, const unsigned char* data, size_t size)
        {
            const auto file = FolderFiles::childFile (folder, fileName);
            const auto slot = TessaryData::getSlotPrefix (file, model.numSlots);
            // A file with no usable slot number is left out of every list, unusable included.
            if (slot < 1)
                return;

            const auto dump = MidiSysex::parseMessages (juce::MemoryBlock (data, size));
            if (MidiSysex::isValidPresetDump (model, dump))
            {
                const auto& first = dump.front();
                const auto name =
                    MidiSysex::readPresetName (model, first.data(), static_cast<int> (first.size()));
                // When the first message yields no name, the file name without its extension is
                // used.
                const RestorePlan::Item item{slot, file, name.value_or (file.getFileNameWithoutExtension())};
                // A damaged file is sent only when the user asks for it.
                if (MidiSysex::isDamagedDump (model, data, size))
                    plan.damaged.push_back (item);
                else
                    plan.items.push_back (item);
                // Damaged files are recorded too, so a damaged file and a sound file for one slot
                // still show as sharing it.
                filesBySlot[slot].add (fileName);
            }
            else if (const auto* other = modelOf (dump, models);
                     other != nullptr && other->modelId != model.modelId)
            {
                // Only the first other model's name is kept. Files of yet another model are still
                // listed, but that model is not named.
                plan.otherModel.add (fileName);
                if (plan.otherModelName.isEmpty())
                    plan.otherModelName = other->name;
            }
            else
            {
                plan.unusable.add (fileName);
            }
        });

    for (const auto& [slot, names] : filesBySlot)
        if (names.size() > 1)
            plan.sharedSlots.addArray (names);

    // Ties within a slot are broken by file name, so the order does not depend on the folder
    // listing. For example, 003_B.syx and 003_A.syx sort as 003_A.syx, 003_B.syx.
    const auto bySlot = [] (const auto& a, const auto& b)
    { return a.slot != b.slot ? a.slot < b.slot : a.file.getFileName() < b.file.getFileName(); };
    std::sort (plan.items.begin(), plan.items.end(), bySlot);
    std::sort (plan.damaged.begin(), plan.damaged.end(), bySlot);
    // sort (false) compares case-sensitively.
    plan.otherModel.sort (false);
    plan.unusable.sort (false);
    plan.sharedSlots.sort (false);
    return plan;
}

juce::StringArray damagedFileNames (const RestorePlan& plan)
{
    juce::StringArray names;
    for (const auto& item : plan.damaged)
        names.add (item.file.getFileName());
    return names;
}
