// A job run from the command line notices an instrument that went away, as the window does.
#include "cli/CliJob.h"
#include "core/TempFolder.h"
#include "core/jobs/BackupJob.h"
#include "core/models/HalvornModel.h"
#include "sim/VirtualMidiPorts.h"

#include <gtest/gtest.h>

TEST (CliJob, AnUnpluggedInstrumentEndsTheBackupAsDisconnected)
{
    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    auto instrument = ports.addInstrument (SimulatedModel::halvorn());
    instrument->fillWithPresets (20);

    auto info = HalvornData::getDeviceInfo();
    info.outputId = instrument->getOutputPortInfo().identifier;
    info.inputId = instrument->getInputPortInfo().identifier;
    info.stableId = info.outputId;
    auto device = HalvornData::create (info);
    ASSERT_TRUE (device->openPorts());
    device->requestNames (1, info.numSlots);
    for (int i = 0; i < 500 && !device->isNameListLoaded(); ++i)
        juce::Thread::sleep (10);

    TempFolder folder;
    const auto request =
        makeBackupRequest (device->getData().getSlotList(), folder.get(), true, "Halvorn", info.stableId);
    ASSERT_EQ (request.slots.size(), 20);

    // Gone after five dump requests, with nobody but the command line's watch to close the ports:
    // without it the backup would wait out the following requests and end as not responding.
    auto faults = instrument->getFaults();
    faults.vanishAfterMessages = 5;
    instrument->setFaults (faults);

    PromptChannel prompts;
    CliProgress progress ("test", prompts, stderr);
    const auto outcome = CliJob::run<BackupOutcome> (*device, progress, prompts,
                                                     [&request] (JobContext& context)
                                                     { return runBackupJob (context, request); });

    EXPECT_TRUE (outcome.disconnected);
    EXPECT_FALSE (outcome.notResponding);
    EXPECT_FALSE (device->isOpen());
    EXPECT_EQ (outcome.saved, 5);
    EXPECT_EQ (outcome.remaining(), 15);
    EXPECT_TRUE (outcome.failures.empty());
}
