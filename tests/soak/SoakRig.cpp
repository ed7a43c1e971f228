/*
 * Drives one soak rig. RecordingSink collects the saved files and stored slots that jobs report,
 * guarding both lists with a mutex because the jobs report from the device's transfer thread while
 * the scenario reads from its own. The Rig constructor adds a simulated Halvorn to the virtual
 * ports, binds a device to the simulator's port identifiers, and creates the library and snapshot
 * folders. runAndWatch starts a job and polls until the job ends, while replug and loadNames make
 * the device ready again between steps.
 */
#include "SoakRig.h"

#include "core/WaitFor.h"
#include "core/history/SnapshotStore.h"

namespace Soak
{
void RecordingSink::presetSaved (const juce::File& file, const juce::String&)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Called from the job's thread, which is why every access to savedFiles, here and in saved and
    // clear, takes the lock.
    savedFiles.add (file);
}

void RecordingSink::slotsChanged (const juce::Array<SlotChange>& changes)
{
    // Only stores claim a write: a name the job found changed at the instrument is news of the
    // instrument, not of the job.
    const std::lock_guard<std::mutex> guard (lock);
    for (const auto& change : changes)
        if (change.kind == SlotChange::Kind::stored)
            writtenSlots.add (change.slot);
}

void RecordingSink::askOverwrite (int ticket, const juce::String&, int)
{
    prompts.answer (ticket, 2, false);
}

// run calls this before each job, so saved and written cover only that one job.
void RecordingSink::clear()
{
    const std::lock_guard<std::mutex> guard (lock);
    savedFiles.clear();
    writtenSlots.clear();
}

// Returns a copy made under the lock, so the caller can iterate it while a job is still adding to
// the list.
juce::Array<juce::File> RecordingSink::saved() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return savedFiles;
}

juce::Array<int> RecordingSink::written() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return writtenSlots;
}

Rig::Rig()
{
    instrument = ports.addInstrument (SimulatedModel::halvorn());
    auto info = HalvornData::getDeviceInfo();
    info.outputId = instrument->getOutputPortInfo().identifier;
    info.inputId = instrument->getInputPortInfo().identifier;
    // The device is identified by the simulator's output port identifier; store and the jobs'
    // requests use this stable id.
    info.stableId = info.outputId;
    device = HalvornData::create (info);
    device->setAnswerWaitMs (answerWaitMs);
    device->setQuietMs (quietMs, quietLimitMs);
    device->openPorts();

    library = folder / "Library";
    snapshots = folder / "Snapshots";
    library.createDirectory();
    snapshots.createDirectory();
    (folder / "not-a-folder").replaceWithText ("x");
    unwritable = (folder / "not-a-folder").getChildFile ("inside");
}

Rig::~Rig()
{
    instrument->setMessageHook (nullptr);
    device->waitForStop();
}

bool Rig::runAndWatch (std::function<void (juce::Thread&)> job)
{
    // Reset first, so that a stop asked for during an earlier run does not stop this one.
    stopAsked = false;
    std::atomic<bool> done{false};
    device->startTransfer (
        [&done, job = std::move (job)] (juce::Thread& thread)
        {
            job (thread);
            done = true;
        });

    bool stopped = false;
    const auto ended = waitFor (
        [&]
        {
            // The stopped flag passes a stop on only once, however many more polls the job takes
            // to end.
            if (stopAsked && !stopped)
            {
                stopped = true;
                device->signalStop();
                prompts.cancel();
            }
            if (device->isOpen() && !instrument->isPluggedIn())
                device->closePorts();
            return done.load();
        },
        60000);
    // The rig waits for the transfer thread even when the 60 s poll timed out. The hook is then
    // cleared so that a fault armed for this job cannot strike the next one.
    device->waitForStop();
    instrument->setMessageHook (nullptr);
    return ended;
}

bool Rig::replug()
{
    instrument->setMessageHook (nullptr);
    instrument->setFaults ({});
    // The instrument is plugged in only when it is out, so a replug after a clean step just clears
    // the faults and makes sure the ports are open.
    if (!instrument->isPluggedIn())
        ports.plug (instrument);
    return device->ensurePortsOpen();
}

NamesLoad Rig::loadNames()
{
    device->requestNames (1, model().numSlots);
    auto result = NamesLoad::noAnswer;
    waitFor (
        [&]
        {
            if (device->isNameListLoaded())
                result = NamesLoad::loaded;
            else if (device->isNameListIncomplete())
                result = NamesLoad::incomplete;
            // The result stays noAnswer when neither flag is set within namesWaitMs; the poll then
            // stops at that limit.
            return result != NamesLoad::noAnswer;
        },
        namesWaitMs);
    return result;
}

SnapshotStore Rig::store (const juce::File& root) const
{
    return {root, model().stableId};
}
} // namespace Soak
