// Feeds arbitrary bytes to the readers of a kept change as the program finds it on disk after a
// crash or a damaged disk: the change record (change.xml) and a pack file beside it. Whatever the
// bytes, the record is read or refused without a crash, the history lists it or counts it damaged,
// every kept preset reads as bytes or as nothing, and pruning never removes a change whose record
// cannot be read.
//
// Input: [record length high][record length low][record bytes...][pack bytes...].
#include "core/history/DeviceHistory.h"
#include "core/history/SnapshotStore.h"
#include "core/models/HalvornModel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const auto recordSize = std::min (size - 2, static_cast<size_t> ((data[0] << 8) | data[1]));
    const auto* record = data + 2;
    const auto* pack = record + recordSize;
    const auto packSize = size - 2 - recordSize;

    const auto root = juce::File::createTempFile ("fuzz-store");
    const auto folder = root.getChildFile ("instrument").getChildFile ("c000001-1");
    if (!folder.createDirectory())
        return 0;
    folder.getChildFile ("change.xml").replaceWithData (record, recordSize);
    folder.getChildFile ("kept-1.pack").replaceWithData (pack, packSize);

    const auto change = SnapshotStore::readChange (folder);
    if (change.has_value())
        for (const auto& kept : change->slots)
            (void) DeviceHistory::readKept (*change, kept);

    const auto listing = DeviceHistory::listAllChanges (root);
    (void) DeviceHistory::search (listing, "a");
    for (size_t i = 0; i < listing.changes.size(); ++i)
        (void) DeviceHistory::keptPresetsOf (listing, i);

    SnapshotStore (root, "instrument").prune (1);
    // (An empty record is no file at all: the store treats that folder as holding nothing.)
    if (recordSize > 0 && !change.has_value() && !folder.isDirectory())
        std::abort(); // a record that cannot be read never leads to a delete

    root.deleteRecursively();
    return 0;
}
