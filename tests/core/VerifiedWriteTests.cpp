// Writes proved by the instrument's own content: a store counts once the slot reads back as sent,
// a delete once the slot is named empty, and a lost acknowledgement sends the preset again from
// part 1. Faults come from the simulator's switches.
#include "DeviceOpsTestSupport.h"
#include "core/jobs/DeleteJob.h"
#include "core/jobs/UploadJob.h"
#include "core/library/PresetContent.h"
#include "core/protocol/MidiSysex.h"

using namespace DeviceOps;

namespace
{
using Dump = std::vector<std::vector<unsigned char>>;

class VerifiedWriteTest : public DeviceOpsTest
{
protected:
    VerifiedWriteTest()
    {
        instrument->setPreset (12, "Twelve", 2, 3);
        instrument->setPreset (13, "Thirteen", 2, 2);
        device->setAnswerWaitMs (300);
    }

    LibraryPreset presetFile (const juce::String& name, const Dump& dump)
    {
        const auto file = folder / (name + ".syx");
        EXPECT_TRUE (DumpFixtures::writeBytes (file, DumpFixtures::concat (dump)));
        return MidiSysex::makeLibraryPreset (model(), file);
    }

    UploadOutcome upload (const LibraryPreset& preset, int slot, bool verify)
    {
        const UploadRequest request{{preset}, {slot}, "id", model(), std::nullopt};
        return runJob<UploadOutcome> (
            [request, verify] (JobContext& context)
            {
                context.verifyWrites = verify;
                return runUploadJob (context, request);
            });
    }

    DeleteOutcome remove (int slot, bool verify)
    {
        return runJob<DeleteOutcome> (
            [slot, verify] (JobContext& context)
            {
                context.verifyWrites = verify;
                return runDeleteJob (context, DeleteRequest{{slot}, std::nullopt});
            });
    }

    TempFolder folder;
};

// An instrument that acknowledges a write it did not make: caught only by reading back.
TEST_F (VerifiedWriteTest, AWriteCountsOnlyWhenTheInstrumentShowsIt)
{
    const auto dump = DumpFixtures::makeDump (model(), "New", 4, 3);
    const auto preset = presetFile ("New", dump);

    struct Case
    {
        const char* name;
        bool verify;
        bool ignored; // the instrument acknowledges and keeps what it had
        bool counted;
        const char* uploadStatus;
        const char* deleteStatus;
    };
    const Case cases[] = {
        {"verified", true, false, true, "Uploaded 1 preset to Halvorn: slot 12",
         "Deleted 1 preset from Halvorn"},
        {"acknowledged but not made", true, true, false,
         "Uploaded 0 of 1 preset to Halvorn - 1 slot not verified: 12",
         "Deleted 0 of 1 - 1 slot not verified: 12"},
        // Without verification an acknowledgement is all there is to go by.
        {"not verified", false, true, true, "Uploaded 1 preset to Halvorn: slot 12",
         "Deleted 1 preset from Halvorn"},
    };

    const auto original = *instrument->getPreset (12);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        instrument->setPresetParts (12, original);
        setFaults ([&c] (auto& f) { f.ignoredWrites = c.ignored ? std::set<int>{12} : std::set<int>{}; });
        instrument->resetCounters();
        sink.written.clear();

        const auto stored = upload (preset, 12, c.verify);
        EXPECT_EQ (stored.uploadedSlots.contains (12), c.counted);
        EXPECT_EQ (uploadStatusText (stored, "Halvorn"), juce::String (c.uploadStatus));
        EXPECT_EQ (instrument->countReceived (0x12) > 0, c.verify) << "read back only when verifying";
        EXPECT_EQ (sink.written.empty(), !c.counted) << "shown only when counted";
        sink.written.clear();

        instrument->setPresetParts (12, original);
        const auto deleted = remove (12, c.verify);
        EXPECT_EQ (deleted.deletedSlots.contains (12), c.counted);
        EXPECT_EQ (deleteStatusText (deleted, "Halvorn"), juce::String (c.deleteStatus));
        EXPECT_EQ (sink.written.empty(), !c.counted) << "listed as empty only when counted";
    }
}

// The second part's acknowledgement is lost: the instrument may hold half a store, so the whole
// preset goes again from part 1, and the slot ends up holding it.
TEST_F (VerifiedWriteTest, ALostAcknowledgementSendsThePresetAgainFromPartOne)
{
    const auto dump = DumpFixtures::makeDump (model(), "Three Parts", 4, 3);
    const auto preset = presetFile ("Three Parts", dump);

    for (const auto verify : {true, false})
    {
        SCOPED_TRACE (verify ? "verified" : "not verified");
        instrument->clearSlot (20);
        setFaults ([] (auto& f) { f.droppedAck = 2; });
        instrument->resetCounters();

        const auto outcome = upload (preset, 20, verify);

        EXPECT_EQ (outcome.uploadedSlots, juce::Array<int> ({20}));
        EXPECT_EQ (instrument->countReceived (0x13), 2 + 3) << "parts 1 and 2, then 1, 2 and 3 again";
        ASSERT_TRUE (instrument->getPreset (20).has_value());
        EXPECT_TRUE (PresetContent::sameContent (*instrument->getPreset (20), dump));
    }
}
} // namespace
