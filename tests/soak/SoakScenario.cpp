/*
 * Generates and runs the seeded soak scenarios. makeScenario turns a seed into three to five
 * steps, each with an operation, an optional fault at a message number, an optional edit at the
 * instrument's panel, and a Verify setting; runScenario hands the scenario to a fresh Run. Run
 * fills a new Rig with random slot presets and library files. Then, for each step, it replugs,
 * reloads the names, applies the edit, takes a census, arms the fault, runs the operation as a
 * job, and resumes once when the outcome allows it. After every job and step it compares censuses:
 * each preset ever seen must still be somewhere unless the user removed it. Each slot or file a
 * job counted must match the simulator or the disk, and the findings are tallied in Result.
 */
#include "SoakScenario.h"

#include "SoakCensus.h"
#include "SoakRig.h"

#include "core/history/DeviceHistory.h"
#include "core/jobs/BackupJob.h"
#include "core/jobs/DeleteJob.h"
#include "core/jobs/DownloadJob.h"
#include "core/jobs/RenameJob.h"
#include "core/jobs/UndoJob.h"
#include "core/jobs/UploadJob.h"
#include "core/jobs/UploadPlanner.h"
#include "core/library/LibraryOrder.h"
#include "core/library/PresetContent.h"
#include "core/library/PresetFiles.h"
#include "core/protocol/MidiSysex.h"

#include <algorithm>
#include <random>
#include <set>
#include <sys/resource.h>

namespace Soak
{
namespace
{
// Only slots 1 to 12 are filled, edited or picked by the operations, though the census reads every
// slot. Faults strike at a message numbered from 1 to maxAtMessage.
constexpr int slotsInPlay = 12;
constexpr int libraryFiles = 5;
constexpr int maxAtMessage = 14;

// These texts are what describe prints for a failing scenario, which lets a reader match the
// printed steps to the operations.
const char* nameOf (Operation operation)
{
    switch (operation)
    {
        case Operation::uploadFree:
            return "upload";
        case Operation::uploadPrefixed:
            return "upload by prefix";
        case Operation::uploadOnto:
            return "upload onto slots";
        case Operation::remove:
            return "delete";
        case Operation::rename:
            return "rename";
        case Operation::download:
            return "download";
        case Operation::backup:
            return "backup";
        case Operation::undo:
            return "undo";
        case Operation::restoreToSlot:
            return "restore to slot";
        case Operation::deleteChange:
            return "delete change";
    }
    return "?";
}

const char* nameOf (Fault fault)
{
    switch (fault)
    {
        case Fault::none:
            return "no fault";
        case Fault::stop:
            return "stop";
        case Fault::unplug:
            return "unplug";
        case Fault::latency:
            return "latency past the wait";
        case Fault::droppedAck:
            return "dropped acknowledgement";
        case Fault::refusedAck:
            return "refused";
        case Fault::negativeAck:
            return "negative acknowledgement";
        case Fault::missingPart:
            return "missing dump part";
        case Fault::duplicatedPart:
            return "duplicated dump part";
        case Fault::reorderedParts:
            return "reordered dump parts";
        case Fault::withheldDump:
            return "withheld dump";
        case Fault::lostNameParts:
            return "lost name parts";
        case Fault::fullDisk:
            return "full disk";
        case Fault::checksumDamage:
            return "checksum damage, repeated";
        case Fault::fullDiskMidway:
            return "disk full midway";
    }
    return "?";
}

const char* nameOf (Edit edit)
{
    switch (edit)
    {
        case Edit::none:
            return "";
        case Edit::fill:
            return "a slot filled at the instrument";
        case Edit::empty:
            return "a slot emptied at the instrument";
        case Edit::rename:
            return "a slot renamed at the instrument";
    }
    return "?";
}

// A full disk as a writer sees it: no file of this process grows past a few bytes. Only the soft
// limit moves, so that it can be lifted again.
void limitFileSize (bool limited)
{
    // If the current limit cannot be read, nothing is changed. Lifting the limit sets the soft
    // limit back to the hard one. With the limit set, a write past 16 bytes fails; SoakMain
    // ignores SIGXFSZ so that the write reports an error instead of ending the process.
    rlimit limit{};
    if (::getrlimit (RLIMIT_FSIZE, &limit) != 0)
        return;
    limit.rlim_cur = limited ? 16 : limit.rlim_max;
    ::setrlimit (RLIMIT_FSIZE, &limit);
}

using Random = std::mt19937_64;

int pick (Random& random, int from, int to)
{
    // Both ends are inclusive: pick (random, 1, 4) returns 1, 2, 3 or 4.
    return std::uniform_int_distribution<int> (from, to) (random);
}

juce::Array<int> slotsOf (const std::map<int, Fingerprint>& filled)
{
    juce::Array<int> slots;
    // Filled slots above slotsInPlay are left out, so operations only touch slots the scenario set
    // up.
    for (const auto& [slot, content] : filled)
        if (slot <= slotsInPlay)
            slots.add (slot);
    return slots;
}

juce::Array<int> pickSome (Random& random, const juce::Array<int>& from, int most)
{
    auto left = from;
    juce::Array<int> chosen;
    // Draws a count from 1 to most, then removes each chosen slot from the remaining list, so no
    // slot is chosen twice. The draw stops early when the list runs out: from {3, 9} with most 3,
    // it gives at most {3, 9}.
    for (int n = pick (random, 1, most); n > 0 && !left.isEmpty(); --n)
        chosen.add (left.removeAndReturn (pick (random, 0, left.size() - 1)));
    chosen.sort();
    return chosen;
}

// The slot a saved file came from: every file the soak makes starts with "NNN_".
int slotOfFile (const juce::File& file)
{
    // For example, "007_Pad.syx" gives 7. A name without a number there gives 0, which is no slot,
    // so checkSaved finds no held content for it and counts a false write.
    return file.getFileName().substring (0, 3).getIntValue();
}

// The preset files directly in a folder, by full path.
std::set<juce::String> presetFilesIn (const juce::File& folder)
{
    std::set<juce::String> paths;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.syx"))
        paths.insert (file.getFullPathName());
    return paths;
}

// One scenario run: the rig, the randomness and the bookkeeping of the invariants.
class Run
{
public:
    // All randomness comes from the scenario's seed, so replaying that seed rebuilds the same
    // presets and the same picks.
    explicit Run (const Scenario& scenarioToRun)
        : scenario (scenarioToRun)
        , random (scenarioToRun.seed)
    {
    }

    Result go()
    {
        // The instrument is filled before the names load, so the program's slot list matches the
        // instrument. If the first load fails, the run ends with one problem and no steps.
        fill();
        if (scenario.retention > 0)
            SnapshotStore::setRetention (rig.snapshots, scenario.retention);
        if (rig.loadNames() != NamesLoad::loaded)
        {
            result.problems.add ("the slot names did not load before the first step");
            return result;
        }
        // This first note sets the baseline of presets that must not be lost.
        note (census());

        for (size_t i = 0; i < scenario.steps.size(); ++i)
        {
            step = static_cast<int> (i) + 1;
            // binned and emptiedAtPanel describe this step alone; sequences and keptIn carry over
            // between steps.
            binned.clear();
            emptiedAtPanel.clear();
            perform (scenario.steps[i]);
            // A file size limit set by fullDiskMidway would otherwise still be in force when the
            // next step writes, so it is lifted after every step.
            limitFileSize (false);
            checkNothingLost();
        }
        return result;
    }

private:
    void fill()
    {
        const auto model = SimulatedModel::halvorn();
        // Each slot in play is filled with a chance of 6 in 10, with one to four dump parts.
        for (int slot = 1; slot <= slotsInPlay; ++slot)
            if (pick (random, 0, 9) < 6)
                rig.instrument->setPresetParts (
                    slot, SimulatedSysex::makePreset (
                              model, SimulatedSysex::presetNameFor (pick (random, 0, 500)),
                              pick (random, 0, 18), pick (random, 1, 4), static_cast<uint32_t> (random())));

        for (int n = 0; n < libraryFiles; ++n)
        {
            const auto name = SimulatedSysex::presetNameFor (pick (random, 0, 500));
            juce::MemoryBlock bytes;
            for (const auto& part :
                 SimulatedSysex::makePreset (model, name, pick (random, 0, 18), pick (random, 1, 4),
                                             static_cast<uint32_t> (random())))
                bytes.append (part.data(), part.size());
            // About 4 library files in 10 get a slot prefix such as "007_" for slots 1 to 12, so
            // uploads by prefix have files to choose. The number n keeps two files with the same
            // drawn name apart.
            const auto prefix = pick (random, 0, 9) < 4
                                    ? juce::String::formatted ("%03d_", pick (random, 1, slotsInPlay))
                                    : juce::String();
            rig.library
                .getChildFile (prefix + juce::File::createLegalFileName (name) + " " + juce::String (n) +
                               ".syx")
                .replaceWithData (bytes.getData(), bytes.getSize());
        }
    }

    Census census() const { return takeCensus (*rig.instrument, rig.model(), rig.library, rig.snapshots); }

    // Every preset now somewhere is one that must not be lost; the change folders that hold each
    // one only there are remembered, with their numbers, so that a change the retention removed
    // or the user deleted can be told from a loss.
    void note (const Census& now)
    {
        const auto all = now.everything();
        everSeen.insert (all.begin(), all.end());
        for (const auto& preset : all)
        {
            // Seen on the instrument or in the library too: only a loss can take it from there.
            const auto found = now.keptIn.find (preset);
            // A preset counts as only kept when it is in a change folder, is not in the library,
            // and is in no slot.
            const auto onlyKept =
                found != now.keptIn.end() && now.library.count (preset) == 0 &&
                std::none_of (now.slots.begin(), now.slots.end(),
                              [&preset] (const auto& slot) { return slot.second == preset; });
            // An empty set marks a preset seen outside the store; retiredByChoice then refuses to
            // excuse its loss.
            keptIn[preset] = onlyKept ? found->second : std::set<juce::String>();
        }
        // A folder's sequence number is read the first time the folder is seen, while it still
        // exists, because goneByChoice needs the number after the folder is gone.
        for (const auto& [preset, folders] : now.keptIn)
            for (const auto& folder : folders)
                if (sequences.count (folder) == 0)
                    if (const auto change = SnapshotStore::readChange (juce::File (folder)))
                        sequences[folder] = change->sequence;
    }

    // Runs a job as the window does, with this step's Verify Device Writes, and notes what the
    // store kept meanwhile.
    template <typename Outcome, typename Body>
    Outcome job (Body body)
    {
        // The census after the job records every preset the job kept, even if a later job or the
        // retention removes it before the step's check.
        auto outcome = rig.run<Outcome> (body, verify);
        note (census());
        return outcome;
    }

    // A change folder gone for a reason the user gave: Delete Change, or the retention they chose
    // (as many newer changes of the store still there as it keeps; records undone in full count,
    // as they may have kept presets when the folder went).
    bool goneByChoice (const juce::String& folder) const
    {
        if (binned.count (folder) > 0)
            return true;
        const auto found = sequences.find (folder);
        const auto keep = SnapshotStore::retentionIn (rig.snapshots);
        // A folder is not counted as gone by retention when its number was never read, when no
        // retention is set, or when the folder still exists.
        if (found == sequences.end() || keep <= 0 || juce::File (folder).exists())
            return false;
        int newer = 0;
        for (const auto& change : DeviceHistory::listAllChanges (rig.snapshots).changes)
            if (change.sequence > found->second)
                ++newer;
        // For example, with a retention of 2 and a folder numbered 5, the changes numbered 6 and 7
        // still listed give newer = 2, so the folder went by retention.
        return newer >= keep;
    }

    // Lost by the user's own hand: last seen only in change folders that went by their choice.
    bool retiredByChoice (const Fingerprint& preset) const
    {
        const auto found = keptIn.find (preset);
        if (found == keptIn.end() || found->second.empty())
            return false;
        for (const auto& folder : found->second)
            if (!goneByChoice (folder))
                return false;
        return true;
    }

    void problem (const juce::String& text)
    {
        result.problems.add ("step " + juce::String (step) + ": " + text);
    }

    // A write shown or counted that the instrument does not hold. Without verification a write is
    // trusted to its acknowledgement, which names no slot: that is counted apart, not as a fault.
    void falseWrite (const juce::String& text)
    {
        if (!verify)
        {
            ++result.unproved;
            return;
        }
        ++result.falseWrites;
        problem ("false write: " + text);
    }

    // Every preset ever seen is still somewhere, or went with a change the user deleted or let
    // the retention take; each one missing counts once.
    void checkNothingLost()
    {
        const auto now = census();
        for (auto it = everSeen.begin(); it != everSeen.end();)
        {
            // A preset still held somewhere, or removed by the user at the instrument, stays in
            // everSeen and is checked again after the next step.
            if (now.holds (*it) || userRemoved.count (*it) > 0)
            {
                ++it;
                continue;
            }
            if (!retiredByChoice (*it))
            {
                ++result.lost;
                problem ("preset lost: " + it->substring (0, 12));
            }
            // A missing preset is erased whether it was counted lost or excused, so each one is
            // reported only once.
            it = everSeen.erase (it);
        }
        for (const auto& broken : now.brokenFiles)
            problem ("library file not whole: " + broken);
        // Refreshes everSeen and keptIn from this census, so the next step is checked against what
        // exists now.
        note (now);
    }

    // The user at the instrument's panel, after the program read its names: the program's list is
    // behind. A preset the user cleared or saved over at the instrument is theirs to lose.
    void editAtInstrument (Edit edit)
    {
        auto& instrument = *rig.instrument;
        juce::Array<int> filled, empty;
        for (int slot = 1; slot <= slotsInPlay; ++slot)
            (instrument.getPreset (slot).has_value() ? filled : empty).add (slot);
        // A fill goes to an empty slot, while emptying and renaming take a filled slot. A rename
        // saves a new preset named "Panel N" over that slot's preset.
        const auto& from = edit == Edit::fill ? empty : filled;
        if (from.isEmpty())
            return;
        const auto slot = from[pick (random, 0, from.size() - 1)];
        const auto was = slotContent (instrument, slot);
        if (edit == Edit::empty)
        {
            instrument.clearSlot (slot);
            emptiedAtPanel.add (slot);
        }
        else
            instrument.setPresetParts (
                slot, SimulatedSysex::makePreset (
                          SimulatedModel::halvorn(),
                          edit == Edit::fill ? SimulatedSysex::presetNameFor (pick (random, 0, 500))
                                             : "Panel " + juce::String (pick (random, 1, 99)),
                          pick (random, 0, 18), pick (random, 1, 4), static_cast<uint32_t> (random())));
        // The preset that was cleared or saved over is excused only when no other place still
        // holds it. If a kept or library copy exists, it must still not be lost.
        if (was.isNotEmpty() && !census().holds (was))
            userRemoved.insert (was);
        note (census());
    }

    // The fault that strikes at a message of the operation (those that strike at its start are
    // set up by perform).
    void arm (const Step& toArm)
    {
        // struck is cleared before any hook is set; perform reads it after the job to count the
        // fault.
        struck = false;
        const auto fault = toArm.fault;
        const auto at = toArm.atMessage;
        // No hook is set for these faults: perform handles a lost name part and a full disk at the
        // start of the step, and none needs no hook.
        if (fault == Fault::none || fault == Fault::lostNameParts || fault == Fault::fullDisk)
            return;
        if (fault == Fault::checksumDamage)
        {
            // Every answer from here on is damaged the same way, so asking again gets the same
            // bytes: they must not be taken.
            rig.instrument->setMessageHook (
                [this, at] (int count)
                {
                    if (count != at)
                        return;
                    struck = true;
                    auto faults = rig.instrument->getFaults();
                    faults.badChecksums = -1;
                    rig.instrument->setFaults (faults);
                });
            return;
        }

        rig.instrument->setMessageHook (
            [this, fault, at] (int count)
            {
                // Latency is turned off again two messages after it struck. For example, with at =
                // 5 it starts at message 5 and ends at message 7, so only a short span of answers
                // is late.
                if (fault == Fault::latency && count == at + 2)
                {
                    auto faults = rig.instrument->getFaults();
                    faults.latencyMs = 0;
                    rig.instrument->setFaults (faults);
                }
                if (count != at)
                    return;
                struck = true;
                strike (fault);
            });
    }

    void strike (Fault fault)
    {
        auto& instrument = *rig.instrument;
        // Stop, unplug and a disk filled midway act outside the simulator's fault set, so they
        // return before the faults are read and written back.
        if (fault == Fault::stop)
        {
            rig.askStop();
            return;
        }
        if (fault == Fault::unplug)
        {
            instrument.setPluggedIn (false);
            return;
        }
        if (fault == Fault::fullDiskMidway)
        {
            limitFileSize (true);
            return;
        }

        auto faults = instrument.getFaults();
        switch (fault)
        {
            case Fault::latency:
                // Answers then take 70 ms against the device's 40 ms wait, so each one arrives
                // after the device has stopped waiting.
                faults.latencyMs = Rig::answerWaitMs + 30;
                break;
            case Fault::droppedAck:
                faults.droppedAck = 1;
                break;
            case Fault::refusedAck:
                // Every slot of the model is affected, so the fault applies to whatever slot the
                // job reaches next; the same holds for withheldDump below.
                for (int slot = 1; slot <= rig.model().numSlots; ++slot)
                    faults.refusedSlots.insert (slot);
                break;
            case Fault::negativeAck:
                faults.ackStatus = 5;
                faults.faultyAcks = 1;
                break;
            case Fault::missingPart:
                faults.dumpMissingPart = 2;
                break;
            case Fault::duplicatedPart:
                faults.dumpDuplicatePart = true;
                break;
            case Fault::reorderedParts:
                faults.dumpReversed = true;
                break;
            case Fault::withheldDump:
                for (int slot = 1; slot <= rig.model().numSlots; ++slot)
                    faults.withheldDumps.insert (slot);
                break;
            default:
                break;
        }
        instrument.setFaults (faults);
    }

    void perform (const Step& stepToDo)
    {
        // Replugging first clears the previous step's faults and hook, and plugs the instrument
        // back in if it was unplugged.
        if (!rig.replug())
        {
            problem ("the ports did not open again");
            return;
        }

        if (stepToDo.fault == Fault::lostNameParts)
        {
            // This fault strikes at the name load, not at a message of the operation, so it is
            // counted here instead of through struck.
            InstrumentSimulator::Faults faults;
            faults.nameParts = 3;
            faults.droppedNameParts = {2};
            rig.instrument->setFaults (faults);
            ++result.faults;
        }
        const auto names = rig.loadNames();
        // The faults are cleared right after the load, so the operation itself runs without them.
        rig.instrument->setFaults ({});
        // As the window's gate: nothing starts on a list with gaps.
        if (names != NamesLoad::loaded)
        {
            // With lostNameParts, a load that fails is the expected outcome, so the step ends
            // quietly without running its operation.
            if (stepToDo.fault != Fault::lostNameParts)
                problem ("the slot names did not load");
            return;
        }

        // A full disk sends snapshots, downloads and backups to rig.unwritable for this step's
        // first job.
        fullDisk = stepToDo.fault == Fault::fullDisk;
        if (fullDisk)
            ++result.faults;
        verify = stepToDo.verify;
        if (stepToDo.edit != Edit::none)
            editAtInstrument (stepToDo.edit);

        // The census is taken after the panel edit, so the checks compare against what the job
        // actually started from.
        before = census();
        arm (stepToDo);
        switch (stepToDo.operation)
        {
            case Operation::uploadFree:
            case Operation::uploadPrefixed:
            case Operation::uploadOnto:
                upload (stepToDo.operation);
                break;
            case Operation::remove:
                remove();
                break;
            case Operation::rename:
                rename();
                break;
            case Operation::download:
                download();
                break;
            case Operation::backup:
                backup();
                break;
            case Operation::undo:
                undo();
                break;
            case Operation::restoreToSlot:
                restoreToSlot();
                break;
            case Operation::deleteChange:
                deleteChange();
                break;
        }
        // struck is true only if the operation reached message `at`. A short job that ends before
        // that message counts no fault.
        if (struck)
            ++result.faults;
    }

    // Under a full disk the snapshot target is the unwritable path, so keeping the overwritten
    // presets fails.
    juce::File snapshotRoot() const { return fullDisk ? rig.unwritable : rig.snapshots; }
    std::optional<SnapshotTarget> snapshotTarget() const
    {
        return SnapshotTarget{snapshotRoot(), rig.model().stableId};
    }

    juce::Array<DeviceSlot> slotList() const { return rig.device->getData().getSlotList(); }

    // Before a resume: the instrument back, its names loaded. False when that failed.
    bool readyToResume()
    {
        // The hook is cleared so the fault cannot strike the resume. The size limit is lifted and
        // fullDisk is cleared, so the resume writes to the real folders.
        rig.instrument->setMessageHook (nullptr);
        limitFileSize (false);
        if (!rig.replug() || rig.loadNames() != NamesLoad::loaded)
        {
            problem ("could not reconnect for the resume");
            return false;
        }
        fullDisk = false;
        before = census();
        return true;
    }

    // Slots whose content the last job changed must be among `allowed`.
    void checkOnlyChanged (const juce::Array<int>& allowed, const char* what)
    {
        const auto now = census();
        for (int slot = 1; slot <= rig.model().numSlots; ++slot)
        {
            // A slot missing from a census counts as empty, so emptying a slot or filling an empty
            // one both count as a change.
            const auto was = before.slots.count (slot) > 0 ? before.slots.at (slot) : Fingerprint();
            const auto is = now.slots.count (slot) > 0 ? now.slots.at (slot) : Fingerprint();
            if (was != is && !allowed.contains (slot))
                problem (juce::String (what) + " changed slot " + juce::String (slot) +
                         ", which was not left to do");
        }
    }

    //==========================================================================
    void upload (Operation kind)
    {
        auto presets = MidiSysex::scanLibrary (rig.model(), rig.library);
        juce::Array<LibraryPreset> chosen;
        for (const auto& preset : presets)
        {
            // For uploadFree only unprefixed files qualify, for uploadPrefixed only prefixed ones,
            // and for uploadOnto any file. Each qualifying file is taken with a chance of one
            // half, and the first one is always taken.
            const auto prefixed = TessaryData::getSlotPrefix (preset.file, rig.model().numSlots) >= 0;
            if ((kind == Operation::uploadPrefixed) == prefixed || kind == Operation::uploadOnto)
                if (pick (random, 0, 1) == 0 || chosen.isEmpty())
                    chosen.add (preset);
        }
        if (chosen.isEmpty())
            return;

        const auto list = slotList();
        const auto numSlots = rig.model().numSlots;
        const auto usePrefixes = kind == Operation::uploadPrefixed;
        juce::Array<int> targets;
        // uploadOnto aims at one random slot in play; the other kinds leave the planner to pick
        // free slots.
        if (kind == Operation::uploadOnto)
            targets.add (pick (random, 1, slotsInPlay));
        const auto batch =
            targets.isEmpty()
                ? TessaryData::buildFreeUpload (list, chosen, usePrefixes, numSlots)
                : TessaryData::buildTargetedUpload (list, chosen, targets, usePrefixes, numSlots);
        // If the planner places nothing, the step runs no job.
        if (batch.slots.isEmpty())
            return;

        UploadRequest request{batch.presets, batch.slots, rig.model().stableId, rig.model(),
                              snapshotTarget()};
        auto outcome = job<UploadOutcome> ([&request] (JobContext& c) { return runUploadJob (c, request); });
        checkUpload (request, outcome);

        // Only one resume is tried; a resume that is itself resumable is left as it ends.
        if (outcome.resumable && readyToResume())
        {
            UploadRequest rest{outcome.remainingPresets, outcome.remainingSlots, request.startStableId,
                               rig.model(), snapshotTarget()};
            const auto resumed =
                job<UploadOutcome> ([&rest] (JobContext& c) { return runUploadJob (c, rest); });
            checkUpload (rest, resumed);
            checkOnlyChanged (rest.slots, "the upload's resume");
            // The resume must upload exactly as many presets as the slots left to it.
            if (resumed.count != rest.slots.size())
                problem ("the upload's resume did not take exactly the presets left");
        }
    }

    void checkUpload (const UploadRequest& request, const UploadOutcome& outcome)
    {
        for (const auto slot : outcome.uploadedSlots)
        {
            const auto index = request.slots.indexOf (slot);
            // A counted slot must be one that was requested, and it must now hold the same content
            // as the file planned for it.
            if (index < 0 ||
                slotContent (*rig.instrument, slot) != fileContent (rig.model(), request.presets[index].file))
                falseWrite ("upload counted slot " + juce::String (slot));
        }
        // A slot reported stored through the sink but missing from the outcome's count is also a
        // false write.
        for (const auto slot : rig.sink.written())
            if (!outcome.uploadedSlots.contains (slot))
                falseWrite ("upload showed slot " + juce::String (slot));
    }

    void remove()
    {
        // Picks one or two slots that were filled when the step began.
        const auto slots = pickSome (random, slotsOf (before.slots), 2);
        if (slots.isEmpty())
            return;
        const DeleteRequest request{slots, snapshotTarget()};
        const auto outcome =
            job<DeleteOutcome> ([&request] (JobContext& c) { return runDeleteJob (c, request); });
        for (const auto slot : outcome.deletedSlots)
            if (rig.instrument->getPreset (slot).has_value())
                falseWrite ("delete counted slot " + juce::String (slot));
    }

    void rename()
    {
        const auto slots = pickSome (random, slotsOf (before.slots), 1);
        if (slots.isEmpty())
            return;
        const auto slot = slots[0];
        const auto newName = "Renamed " + juce::String (pick (random, 1, 99));
        // The old name passed is the name the instrument shows now, which may differ from the
        // program's list after a rename at the panel.
        const RenameRequest request{slot, newName, rig.instrument->getSlotName (slot), rig.model().stableId,
                                    snapshotTarget()};
        const auto outcome =
            job<RenameOutcome> ([&request] (JobContext& c) { return runRenameJob (c, request); });
        // The name is compared after trimming, so only surrounding spaces are ignored.
        if (outcome.nameWritten && rig.instrument->getSlotName (slot).trim() != newName)
            falseWrite ("rename counted slot " + juce::String (slot));
    }

    // Every saved file holds what its slot held when the job began.
    void checkSaved (const char* what)
    {
        for (const auto& file : rig.sink.saved())
        {
            const auto slot = slotOfFile (file);
            // If the slot was empty when the job began, or the file's prefix names no slot, held
            // is empty, and any file saved for it is a false write.
            const auto held = before.slots.count (slot) > 0 ? before.slots.at (slot) : Fingerprint();
            if (held.isEmpty() || fileContent (rig.model(), file) != held)
                falseWrite (juce::String (what) + " saved " + file.getFileName());
        }
    }

    // The files a job added to a folder are exactly those it reported saved: none reported that
    // is not in place, none in place that was not reported.
    void checkSavedInPlace (const juce::File& folder, const std::set<juce::String>& filesBefore,
                            const char* what)
    {
        std::set<juce::String> reported;
        for (const auto& file : rig.sink.saved())
            reported.insert (file.getFullPathName());
        // presetFilesIn does not look into subfolders, so only files added directly to this folder
        // are compared.
        for (const auto& path : presetFilesIn (folder))
            if (filesBefore.count (path) == 0 && reported.count (path) == 0)
                problem (juce::String (what) + " left " + juce::File (path).getFileName() + " unreported");
        for (const auto& path : reported)
            if (!juce::File (path).existsAsFile())
                falseWrite (juce::String (what) + " reported " + juce::File (path).getFileName() +
                            ", which is not there");
    }

    void checkSavedOnly (const juce::Array<int>& allowed, const char* what)
    {
        for (const auto& file : rig.sink.saved())
            if (!allowed.contains (slotOfFile (file)))
                problem (juce::String (what) + " saved slot " + juce::String (slotOfFile (file)) +
                         ", which was not left to do");
    }

    void download()
    {
        const auto slots = pickSome (random, slotsOf (before.slots), 3);
        if (slots.isEmpty())
            return;
        DownloadRequest request;
        for (const auto slot : slots)
        {
            request.slots.add (slot);
            request.names.add (rig.instrument->getSlotName (slot));
        }
        // Under a full disk the first attempt writes below a regular file and fails. The resume
        // below writes to the library instead.
        request.folder = fullDisk ? rig.unwritable : rig.library;
        request.addPrefix = true;
        // The list of files before the job lets checkSavedInPlace tell the files this job added
        // from those already there.
        auto files = presetFilesIn (rig.library);
        const auto outcome =
            job<DownloadOutcome> ([&request] (JobContext& c) { return runDownloadJob (c, request); });
        checkSaved ("download");
        checkSavedInPlace (rig.library, files, "download");

        if (outcome.resumable && readyToResume())
        {
            DownloadRequest rest = request;
            rest.names = outcome.remainingNames;
            rest.slots = outcome.remainingSlots;
            rest.folder = rig.library;
            files = presetFilesIn (rig.library);
            job<DownloadOutcome> ([&rest] (JobContext& c) { return runDownloadJob (c, rest); });
            checkSaved ("download's resume");
            checkSavedOnly (rest.slots, "the download's resume");
            checkSavedInPlace (rig.library, files, "the download's resume");
        }
    }

    void backup()
    {
        // Each step backs up into its own folder below the library, so the census counts the
        // backup's files as library presets.
        const auto folder =
            fullDisk ? rig.unwritable : rig.library.getChildFile ("Backup " + juce::String (step));
        auto request = makeBackupRequest (slotList(), folder, true, "Halvorn", rig.model().stableId);
        request.maxUnansweredInARow = 2;
        auto files = presetFilesIn (folder);
        const auto outcome =
            job<BackupOutcome> ([&request] (JobContext& c) { return runBackupJob (c, request); });
        checkSaved ("backup");
        checkSavedInPlace (folder, files, "backup");

        if (outcome.resumable() && readyToResume())
        {
            const auto rest = outcome.rest;
            files = presetFilesIn (rest.folder);
            job<BackupOutcome> ([&rest] (JobContext& c) { return runBackupJob (c, rest); });
            checkSaved ("backup's resume");
            checkSavedOnly (rest.slots, "the backup's resume");
            checkSavedInPlace (rest.folder, files, "the backup's resume");
        }
    }

    void undo()
    {
        // Undo always reads from the real snapshot folder; only the presets it overwrites are kept
        // to the step's target.
        const auto change = rig.store (rig.snapshots).latestUndoableChange (rig.model());
        if (!change.has_value())
            return;
        // As the window does: pruning leaves the change alone while its Undo runs or waits to resume.
        const SnapshotStore::ReadingChange reading (change->folder);
        UndoRequest request{*change, change->slotsToUndo(), rig.model(), rig.model().stableId,
                            snapshotTarget()};
        auto outcome = job<UndoOutcome> ([&request] (JobContext& c) { return runUndoJob (c, request); });
        checkUndo (*change, outcome);

        if (outcome.resumable && readyToResume())
        {
            auto rest = request;
            // The resume takes only the slots still left and a snapshot target made afresh,
            // because readyToResume cleared fullDisk.
            rest.slots = outcome.remaining;
            rest.snapshots = snapshotTarget();
            const auto resumed = job<UndoOutcome> ([&rest] (JobContext& c) { return runUndoJob (c, rest); });
            checkUndo (*change, resumed);
            juce::Array<int> left;
            for (const auto& kept : rest.slots)
                left.add (kept.slot);
            checkOnlyChanged (left, "the undo's resume");
        }
    }

    void checkUndo (const SnapshotStore::Change& change, const UndoOutcome& outcome)
    {
        for (const auto& kept : change.slots)
        {
            const auto now = slotContent (*rig.instrument, kept.slot);
            // A slot counted restored must hold the preset it had before the change, and a slot
            // counted emptied must now be empty.
            if (outcome.restoredSlots.contains (kept.slot) && now != kept.previousFingerprint)
                falseWrite ("undo counted slot " + juce::String (kept.slot) + " as restored");
            if (outcome.clearedSlots.contains (kept.slot) && now.isNotEmpty())
                falseWrite ("undo counted slot " + juce::String (kept.slot) + " as emptied");
        }
    }

    // Device History's Restore to Slot: the kept preset goes back to its own slot as an upload
    // named "Restore", its change left alone by pruning while the job (or its resume) reads it.
    void restoreToSlot()
    {
        const auto listing = DeviceHistory::listChanges (rig.snapshots, rig.model());
        // A search with an empty query; if it finds no kept presets, the step does nothing.
        const auto kept = DeviceHistory::search (listing, {});
        if (kept.empty())
            return;
        const auto& chosen = kept[static_cast<size_t> (pick (random, 0, static_cast<int> (kept.size()) - 1))];
        const auto& change = listing.changes[chosen.change];
        const SnapshotStore::ReadingChange reading (change.folder);
        const auto file = SnapshotStore::holding (change).keptPresetFile (change, chosen.slot);
        if (!file.existsAsFile())
        {
            problem ("the kept preset of slot " + juce::String (chosen.slot.slot) + " cannot be read");
            return;
        }
        auto preset = MidiSysex::makeLibraryPreset (rig.model(), file);
        // The upload carries the slot's name from before the change, not the name stored in the
        // file.
        preset.name = chosen.slot.previousName;

        UploadRequest request{
            {preset}, {chosen.slot.slot}, rig.model().stableId, rig.model(), snapshotTarget()};
        request.operation = "Restore";
        auto outcome = job<UploadOutcome> ([&request] (JobContext& c) { return runUploadJob (c, request); });
        checkUpload (request, outcome);
        if (outcome.resumable && readyToResume())
        {
            UploadRequest rest{outcome.remainingPresets, outcome.remainingSlots, request.startStableId,
                               rig.model(), snapshotTarget()};
            rest.operation = "Restore";
            const auto resumed =
                job<UploadOutcome> ([&rest] (JobContext& c) { return runUploadJob (c, rest); });
            checkUpload (rest, resumed);
            checkOnlyChanged (rest.slots, "the restore's resume");
        }
    }

    // Device History's Delete Change: the user takes a change away into the Bin.
    void deleteChange()
    {
        const auto listing = DeviceHistory::listChanges (rig.snapshots, rig.model());
        if (listing.changes.empty())
            return;
        const auto& change = listing.changes[static_cast<size_t> (
            pick (random, 0, static_cast<int> (listing.changes.size()) - 1))];
        // The folder is recorded before the move, so checkNothingLost excuses presets that went
        // with it. The cleared set applies to this step only, while sequences keeps the folder's
        // number.
        binned.insert (change.folder.getFullPathName());
        if (!DeviceHistory::moveChangeToBin (rig.snapshots, change))
            problem ("the change could not be moved to the Bin");
    }

    const Scenario& scenario;
    Random random;
    Rig rig;
    Result result;
    // Fingerprints every census has shown; checkNothingLost removes an entry only once it is
    // reported or excused.
    std::set<Fingerprint> everSeen;
    Census before;
    int step = 0;
    bool fullDisk = false;
    bool verify = true;
    std::map<Fingerprint, std::set<juce::String>> keptIn; // change folders a preset was last seen in
    std::map<juce::String, int64_t> sequences;            // their numbers
    std::set<juce::String> binned;                        // change folders the user deleted this step
    juce::Array<int> emptiedAtPanel;                      // slots the user emptied this step
    std::set<Fingerprint> userRemoved;                    // cleared or saved over at the instrument
    std::atomic<bool> struck{false};
};
} // namespace

juce::String Scenario::describe() const
{
    juce::StringArray parts;
    for (const auto& s : steps)
    {
        juce::StringArray notes;
        if (s.edit != Edit::none)
            notes.add (nameOf (s.edit));
        // The message number is added only when a fault was chosen, as in "stop at message 4".
        notes.add (juce::String (nameOf (s.fault)) +
                   (s.fault == Fault::none ? juce::String() : " at message " + juce::String (s.atMessage)));
        if (!s.verify)
            notes.add ("not verified");
        parts.add (juce::String (nameOf (s.operation)) + " (" + notes.joinIntoString (", ") + ")");
    }
    auto text = parts.joinIntoString (", ");
    // For example, " keeping 1 change" or " keeping 3 changes"; nothing is added when no retention
    // was drawn.
    if (retention > 0)
        text << "; keeping " << retention << (retention == 1 ? " change" : " changes");
    return text;
}

Scenario makeScenario (uint64_t seed)
{
    Random random (seed);
    Scenario scenario;
    scenario.seed = seed;
    // Each scenario has 3 to 5 steps.
    const auto steps = pick (random, 3, 5);
    for (int i = 0; i < steps; ++i)
    {
        Step step;
        step.operation = static_cast<Operation> (pick (random, 0, static_cast<int> (Operation::undo)));
        // One step in four has no fault; the others get a fault drawn by enum value from 1 to that
        // of fullDisk.
        step.fault = pick (random, 0, 3) == 0
                         ? Fault::none
                         : static_cast<Fault> (pick (random, 1, static_cast<int> (Fault::fullDisk)));
        // The message number is drawn even when there is no fault, so every step consumes the same
        // draws.
        step.atMessage = pick (random, 1, maxAtMessage);
        scenario.steps.push_back (step);
    }
    // Drawn after the steps above, so that a seed's operations and faults stay what they were.
    for (auto& step : scenario.steps)
    {
        // One operation in five is replaced by Restore to Slot or Delete Change, each with even
        // odds.
        if (pick (random, 0, 4) == 0)
            step.operation = pick (random, 0, 1) == 0 ? Operation::restoreToSlot : Operation::deleteChange;
        // One faulted step in six gets checksum damage or a disk that fills midway instead of its
        // fault.
        if (step.fault != Fault::none && pick (random, 0, 5) == 0)
            step.fault = pick (random, 0, 1) == 0 ? Fault::checksumDamage : Fault::fullDiskMidway;
        // Two steps in three verify device writes.
        step.verify = pick (random, 0, 2) != 0;
        // One step in three gets a panel edit, drawn by enum value from 1 to that of rename.
        step.edit = pick (random, 0, 2) == 0
                        ? static_cast<Edit> (pick (random, 1, static_cast<int> (Edit::rename)))
                        : Edit::none;
    }
    // One scenario in three keeps 1 to 3 changes; 0 means go never sets a retention.
    scenario.retention = pick (random, 0, 2) == 0 ? pick (random, 1, 3) : 0;
    return scenario;
}

Result runScenario (const Scenario& scenario)
{
    // Each scenario gets a new Run, and so a new rig, temporary folder and simulator.
    return Run (scenario).go();
}
} // namespace Soak
