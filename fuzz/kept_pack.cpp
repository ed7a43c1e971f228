// Feeds arbitrary bytes as the pack file a well-formed change record points to, with an arbitrary
// place in it: the kept preset is read from the pack, from its copy, or not at all, never from
// outside the pack, and never with a crash.
//
// Input: [offset: 4 bytes][length: 2 bytes][copy length: 2 bytes][copy bytes...][pack bytes...].
#include "core/history/SnapshotStore.h"
#include "core/platform/FolderFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    const auto offset = static_cast<int64_t> ((uint32_t (data[0]) << 24) | (uint32_t (data[1]) << 16) |
                                              (uint32_t (data[2]) << 8) | data[3]);
    const auto length = (data[4] << 8) | data[5];
    const auto copySize = std::min (size - 8, static_cast<size_t> ((data[6] << 8) | data[7]));
    const auto* copy = data + 8;
    const auto* pack = copy + copySize;
    const auto packSize = size - 8 - copySize;

    const auto root = juce::File::createTempFile ("fuzz-pack");
    const auto folder = root.getChildFile ("instrument").getChildFile ("c000001-1");
    if (!folder.createDirectory())
        return 0;
    folder.getChildFile ("005_Kept.syx").replaceWithData (copy, copySize);
    folder.getChildFile ("kept-1.pack").replaceWithData (pack, packSize);

    juce::XmlElement record ("TessaryChange");
    record.setAttribute ("operation", "Upload");
    record.setAttribute ("sequence", "1");
    record.setAttribute ("modelId", 0x2f);
    record.setAttribute ("manufacturerId", 0x3e);
    auto* slot = record.createNewChildElement ("Slot");
    slot->setAttribute ("number", 5);
    slot->setAttribute ("wasEmpty", 0);
    slot->setAttribute ("previousName", "Kept");
    slot->setAttribute ("file", "005_Kept.syx");
    slot->setAttribute ("previousContent", "00");
    slot->setAttribute ("pack", "kept-1.pack");
    slot->setAttribute ("packOffset", juce::String (offset));
    slot->setAttribute ("packLength", length);
    record.writeTo (folder.getChildFile ("change.xml"));

    if (const auto change = SnapshotStore::readChange (folder); change.has_value())
    {
        const auto store = SnapshotStore::holding (*change);
        for (const auto& kept : change->slots)
        {
            const auto bytes = store.readPreset (*change, kept);
            if (bytes.size() > FolderFiles::maxPresetFileSize)
                std::abort();
            (void) store.keptPresetFile (*change, kept);
        }
    }

    root.deleteRecursively();
    return 0;
}
