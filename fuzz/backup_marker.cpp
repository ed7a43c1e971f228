// Feeds arbitrary bytes as the note an unfinished backup leaves in its folder (INCOMPLETE.txt):
// it is read or ignored, never with a crash, and never names a slot outside the instrument.
#include "core/jobs/BackupMarker.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto library = juce::File::createTempFile ("fuzz-marker");
    const auto folder = library.getChildFile ("Halvorn backup");
    if (!folder.createDirectory())
        return 0;
    BackupMarker::fileIn (folder).replaceWithData (data, size);

    if (const auto note = BackupMarker::read (folder); note.has_value())
        for (const auto slot : note->missingSlots)
            if (slot < 1 || slot > 1024)
                std::abort();
    (void) BackupMarker::findIn (library);

    library.deleteRecursively();
    return 0;
}
