/*
 * Runs one crash-soak scenario across three processes of the same program. The parent builds a
 * folder from the seed: an instrument memory file, a library and a snapshot store. It then runs
 * itself as a child twice: first unkilled, to count the messages and file calls the seeded
 * operations take, then killed at a random one of those. The child replays the seed's plan on a
 * Soak::Rig whose simulated instrument is loaded from the memory file and saved back to it from
 * the instrument's content hook, so what it held survives the kill. A third run recovers the
 * store, and the parent compares a census taken before the killed run with one taken after it.
 */
#include "CrashScenario.h"

#include "FileCallKill.h"
#include "soak/SoakCensus.h"
#include "soak/SoakRig.h"
#include "support/ChildProcessWait.h"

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
#include "core/models/HalvornModel.h"
#include "core/protocol/MidiSysex.h"
#include "sim/SimulatedModel.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Crash
{
namespace
{
// Only slots 1 to slotsInPlay are filled by prepare, and only they are picked by delete, rename,
// download and a targeted upload.
constexpr int slotsInPlay = 12;
constexpr int libraryFiles = 5;
// A child still running after this many seconds is killed by waitForChild, and the caller gets
// nothing instead of a status.
constexpr int childSeconds = 120;

using Random = std::mt19937_64;

// Inclusive at both ends: pick (random, 2, 4) gives 2, 3 or 4.
int pick (Random& random, int from, int to)
{
    return std::uniform_int_distribution<int> (from, to) (random);
}

// makePlan picks an operation by its number, from 0 up to restoreToSlot, so the order of the
// enumerators and which one is last both matter.
enum class Operation
{
    uploadFree,
    uploadOnto,
    remove,
    rename,
    download,
    backup,
    undo,
    restoreToSlot,
};

// Text for Plan::describe; the final "?" is reached only for a value outside the enumerators.
const char* nameOf (Operation operation)
{
    switch (operation)
    {
        case Operation::uploadFree:
            return "upload";
        case Operation::uploadOnto:
            return "upload onto a slot";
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
    }
    return "?";
}

struct Step
{
    Operation operation = Operation::uploadFree;
    // Passed with the step's job to the rig's run.
    bool verify = true;
};

// What a seed makes of a scenario, the same in the parent and the child.
struct Plan
{
    std::vector<Step> steps;
    bool killAtFileCall = false; // or at a message the instrument receives
    int killAt = 0;              // 0: not killed, the calls and messages counted

    // For example, two steps where the second is unverified, killed at message 7, read "backup,
    // undo (not verified); killed at message 7".
    juce::String describe() const
    {
        juce::StringArray parts;
        for (const auto& step : steps)
            parts.add (juce::String (nameOf (step.operation)) + (step.verify ? "" : " (not verified)"));
        return parts.joinIntoString (", ") +
               (killAt == 0 ? juce::String ("; not killed")
                            : "; killed at " + juce::String (killAtFileCall ? "file call " : "message ") +
                                  juce::String (killAt));
    }
};

// The same seed gives the same steps and kill kind in the parent and the child, and killAt stays 0
// for the caller to set. There are two to four steps, each verified two times in three (pick 0 to
// 2, not 0). The kill falls at a file call or at a message with even odds. The seed is mixed with
// a constant, so this stream differs from the one in prepare, which uses the seed as it is.
Plan makePlan (uint64_t seed)
{
    Random random (seed ^ 0x5eedc4a5ULL);
    Plan plan;
    for (int n = pick (random, 2, 4); n > 0; --n)
        plan.steps.push_back (
            {static_cast<Operation> (pick (random, 0, static_cast<int> (Operation::restoreToSlot))),
             pick (random, 0, 2) != 0});
    plan.killAtFileCall = pick (random, 0, 1) == 0;
    return plan;
}

// The model used everywhere in the scenario: its slot count bounds memoryOf, and its stableId goes
// into every request and snapshot target.
const DeviceInfo& model()
{
    return HalvornData::getDeviceInfo();
}

juce::File libraryIn (const juce::File& folder)
{
    return folder.getChildFile ("Library");
}

juce::File snapshotsIn (const juce::File& folder)
{
    return folder.getChildFile ("Snapshots");
}

juce::File memoryIn (const juce::File& folder)
{
    // Carries the simulated instrument between processes; it is written by saveMemory and read by
    // loadMemory.
    return folder.getChildFile ("instrument.bin");
}

juce::File countsIn (const juce::File& folder)
{
    // Written only by a child that ran to its end: the message count, a space, then the file-call
    // count, read back by token index in runScenario.
    return folder.getChildFile ("counts.txt");
}

//==============================================================================
// The instrument's memory: each filled slot's dump parts.
using Memory = std::map<int, SysexParts>;

// Layout: the slot count, then for each slot its number, its part count and each part as a length
// followed by its bytes, all written with JUCE's 32-bit writeInt.
void saveMemory (const Memory& memory, const juce::File& folder)
{
    juce::MemoryOutputStream out;
    out.writeInt (static_cast<int> (memory.size()));
    for (const auto& [slot, parts] : memory)
    {
        out.writeInt (slot);
        out.writeInt (static_cast<int> (parts.size()));
        for (const auto& part : parts)
        {
            out.writeInt (static_cast<int> (part.size()));
            out.write (part.data(), part.size());
        }
    }
    // Whole or not at all: a temporary file renamed over the last one.
    const auto file = memoryIn (folder);
    const auto temporary = file.getSiblingFile (file.getFileName() + ".new");
    // If the temporary cannot be written, the last whole file stays in place.
    if (temporary.replaceWithData (out.getData(), out.getDataSize()))
        temporary.moveFileTo (file);
}

// A missing file gives an empty memory. A file cut short stops both loops at the stream's end.
// Each part length is clamped to 0 to 65536 before the buffer is made.
Memory loadMemory (const juce::File& folder)
{
    Memory memory;
    juce::MemoryBlock block;
    if (!memoryIn (folder).loadFileAsData (block))
        return memory;
    juce::MemoryInputStream in (block, false);
    for (auto slots = in.readInt(); slots > 0 && !in.isExhausted(); --slots)
    {
        const auto slot = in.readInt();
        SysexParts parts;
        for (auto count = in.readInt(); count > 0 && !in.isExhausted(); --count)
        {
            SysexBytes part (static_cast<size_t> (juce::jlimit (0, 1 << 16, in.readInt())));
            in.read (part.data(), static_cast<int> (part.size()));
            parts.push_back (std::move (part));
        }
        // A slot listed twice keeps the parts read last.
        memory[slot] = std::move (parts);
    }
    return memory;
}

// Asks the simulator for every slot of the model, not just those in play, so slots past
// slotsInPlay are saved as well.
Memory memoryOf (const InstrumentSimulator& instrument)
{
    Memory memory;
    for (int slot = 1; slot <= model().numSlots; ++slot)
        if (auto parts = instrument.getPreset (slot))
            memory[slot] = std::move (*parts);
    return memory;
}

// Each slot's fingerprint of its parts, the form in which takeCensus compares presets.
Soak::SlotDumps slotsOf (const Memory& memory)
{
    Soak::SlotDumps slots;
    for (const auto& [slot, parts] : memory)
        slots[slot] = PresetContent::fingerprint (parts);
    return slots;
}

// Taken from files alone, so it can be taken both before the child runs and after recovery, with
// no live instrument.
Soak::Census censusOf (const juce::File& folder)
{
    return Soak::takeCensus (slotsOf (loadMemory (folder)), model(), libraryIn (folder),
                             snapshotsIn (folder));
}

//==============================================================================
void prepare (const juce::File& folder, uint64_t seed)
{
    // Seeded with the seed as given, so both of runScenario's start() calls build the same folder.
    // Each slot in play is filled with odds of 6 in 10.
    Random random (seed);
    const auto simulated = SimulatedModel::halvorn();
    Memory memory;
    for (int slot = 1; slot <= slotsInPlay; ++slot)
        if (pick (random, 0, 9) < 6)
            memory[slot] = SimulatedSysex::makePreset (
                simulated, SimulatedSysex::presetNameFor (pick (random, 0, 500)), pick (random, 0, 18),
                pick (random, 1, 4), static_cast<uint32_t> (random()));
    saveMemory (memory, folder);

    // Each library file is a preset's parts joined into one .syx. The index n in the name keeps
    // two presets of the same name from writing the same file.
    for (int n = 0; n < libraryFiles; ++n)
    {
        const auto name = SimulatedSysex::presetNameFor (pick (random, 0, 500));
        juce::MemoryBlock bytes;
        for (const auto& part :
             SimulatedSysex::makePreset (simulated, name, pick (random, 0, 18), pick (random, 1, 4),
                                         static_cast<uint32_t> (random())))
            bytes.append (part.data(), part.size());
        libraryIn (folder)
            .getChildFile (juce::File::createLegalFileName (name) + " " + juce::String (n) + ".syx")
            .replaceWithData (bytes.getData(), bytes.getSize());
    }
}

// Runs this program again with `args`; the exit status, or nothing when it did not end in time
// (it is then killed).
std::optional<int> runSelf (const juce::File& self, const juce::StringArray& args)
{
    // argv[0] is self's full path, which execv also runs. The strings must outlive execv, as argv
    // points into them.
    std::vector<std::string> strings{self.getFullPathName().toStdString()};
    for (const auto& arg : args)
        strings.push_back (arg.toStdString());
    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    const auto child = ::fork();
    // A failed fork gives nothing, the same answer as a child that did not end in time.
    if (child < 0)
        return std::nullopt;
    if (child == 0)
    {
        ::execv (argv[0], argv.data());
        ::_exit (127);
    }

    // Only the parent gets here; callers read the wait status with WIFEXITED, WIFSIGNALED and
    // their kin.
    return waitForChild (child, std::chrono::seconds (childSeconds));
}

//==============================================================================
// The child: the operations, one after another, on the instrument as the memory file holds it.
class Child
{
public:
    // The slots are loaded before the content hook is set. The hook then writes the instrument
    // back to the memory file on each call, under Uncounted, so those writes and renames neither
    // count toward killAt nor end the process.
    Child (const juce::File& folderToUse, uint64_t seedToUse, int killAt)
        : folder (folderToUse)
        , plan (makePlan (seedToUse))
        , random (seedToUse ^ 0xc41dULL)
    {
        // Taken from the command line, since makePlan always leaves it at 0.
        plan.killAt = killAt;
        for (const auto& [slot, parts] : loadMemory (folder))
            rig.instrument->setPresetParts (slot, parts);
        rig.library = libraryIn (folder);
        rig.snapshots = snapshotsIn (folder);
        rig.instrument->setContentHook (
            [this] (int)
            {
                const FileCallKill::Uncounted uncounted;
                saveMemory (memoryOf (*rig.instrument), folder);
            });
    }

    // Returns 3 when the names do not load before a step and 0 after the last step; a kill ends
    // the process before either.
    int run()
    {
        // With a message kill the file calls are armed at 0: they are still counted for the counts
        // file, but they end nothing.
        FileCallKill::arm (plan.killAtFileCall ? plan.killAt : 0);
        for (const auto& step : plan.steps)
        {
            // Armed before loadNames, so any messages spent loading names count as well.
            armMessageKill();
            if (rig.loadNames() != Soak::NamesLoad::loaded)
                return 3;
            verify = step.verify;
            perform (step.operation);
        }
        // Not killed: how many messages and file calls the operations took, for the run that is.
        const FileCallKill::Uncounted uncounted;
        // Uncounted keeps this write out of the file-call count it records.
        countsIn (folder).replaceWithText (juce::String (messages.load()) + " " +
                                           juce::String (FileCallKill::calls()));
        return 0;
    }

private:
    // The job's runner takes the message hook away at its end: it is set again for each step,
    // counting on from the messages before.
    void armMessageKill()
    {
        rig.instrument->setMessageHook (
            [this] (int)
            {
                // messages is never reset. With killAt 5 and three messages in the first step, the
                // kill comes at the second message of the next step. In a file-call plan this only
                // counts.
                if (++messages == plan.killAt && !plan.killAtFileCall)
                    ::raise (SIGKILL);
            });
    }

    template <typename Outcome, typename Body>
    Outcome job (Body body)
    {
        armMessageKill();
        return rig.run<Outcome> (body, verify);
    }

    std::optional<SnapshotTarget> target() const
    {
        // Every job uses the same store and model id, so later undo and restore steps in the plan
        // can find the changes made by earlier ones.
        return SnapshotTarget{rig.snapshots, rig.model().stableId};
    }

    // Empty when the device list has no entry for the slot.
    juce::String nameIn (int slot) const
    {
        for (const auto& listed : rig.device->getData().getSlotList())
            if (listed.slot == slot)
                return listed.name;
        return {};
    }

    // Read from the device data the rig holds, not from the simulator, and limited to slots in
    // play.
    juce::Array<int> filledSlots() const
    {
        juce::Array<int> slots;
        for (const auto& slot : rig.device->getData().getSlotList())
            if (slot.slot <= slotsInPlay && !slot.isEmpty())
                slots.add (slot.slot);
        return slots;
    }

    // Picks between 1 and most distinct entries, fewer when from is shorter, and returns them
    // sorted. For example, {2, 5, 9} with most 2 may give {5, 9}. The result is empty only when
    // from is empty.
    juce::Array<int> some (const juce::Array<int>& from, int most)
    {
        auto left = from;
        juce::Array<int> chosen;
        for (int n = pick (random, 1, most); n > 0 && !left.isEmpty(); --n)
            chosen.add (left.removeAndReturn (pick (random, 0, left.size() - 1)));
        chosen.sort();
        return chosen;
    }

    // An operation with nothing to act on (no filled slot, no library preset, no change to undo or
    // restore) runs no job, and the step passes.
    void perform (Operation operation)
    {
        switch (operation)
        {
            case Operation::uploadFree:
            case Operation::uploadOnto:
                upload (operation == Operation::uploadOnto);
                break;
            case Operation::remove:
                if (const auto slots = some (filledSlots(), 2); !slots.isEmpty())
                {
                    const DeleteRequest request{slots, target()};
                    job<DeleteOutcome> ([&request] (JobContext& c) { return runDeleteJob (c, request); });
                }
                break;
            case Operation::rename:
                if (const auto slots = some (filledSlots(), 1); !slots.isEmpty())
                {
                    // The old name comes from the device list and is passed along with the new
                    // random name.
                    const RenameRequest request{slots[0], "Renamed " + juce::String (pick (random, 1, 99)),
                                                nameIn (slots[0]), rig.model().stableId, target()};
                    job<RenameOutcome> ([&request] (JobContext& c) { return runRenameJob (c, request); });
                }
                break;
            case Operation::download:
                download();
                break;
            case Operation::backup:
            {
                // Each backup gets its own numbered folder inside the library. Upload skips these
                // folders, as it takes only files directly in the library.
                auto request =
                    makeBackupRequest (rig.device->getData().getSlotList(),
                                       rig.library.getChildFile ("Backup " + juce::String (++backups)), true,
                                       "Halvorn", rig.model().stableId);
                job<BackupOutcome> ([&request] (JobContext& c) { return runBackupJob (c, request); });
                break;
            }
            case Operation::undo:
                undo();
                break;
            case Operation::restoreToSlot:
                restoreToSlot();
                break;
        }
    }

    void upload (bool onto)
    {
        // Only files directly in the library folder are candidates. The pick is drawn only for
        // those. The first candidate is always taken, so chosen is empty only when there are none.
        const auto presets = MidiSysex::scanLibrary (rig.model(), rig.library);
        juce::Array<LibraryPreset> chosen;
        for (const auto& preset : presets)
            if (preset.file.getParentDirectory() == rig.library &&
                (pick (random, 0, 1) == 0 || chosen.isEmpty()))
                chosen.add (preset);
        if (chosen.isEmpty())
            return;
        const auto list = rig.device->getData().getSlotList();
        // A targeted upload aims at one random slot in play; a free upload leaves the choice of
        // slots to the planner. An empty batch skips the job.
        const auto batch =
            onto ? TessaryData::buildTargetedUpload (list, chosen, {pick (random, 1, slotsInPlay)}, false,
                                                     rig.model().numSlots)
                 : TessaryData::buildFreeUpload (list, chosen, false, rig.model().numSlots);
        if (batch.slots.isEmpty())
            return;
        UploadRequest request{batch.presets, batch.slots, rig.model().stableId, rig.model(), target()};
        job<UploadOutcome> ([&request] (JobContext& c) { return runUploadJob (c, request); });
    }

    void download()
    {
        // Up to three filled slots, saved into the library folder, where later uploads in the plan
        // can choose them.
        const auto slots = some (filledSlots(), 3);
        if (slots.isEmpty())
            return;
        DownloadRequest request;
        for (const auto slot : slots)
        {
            request.slots.add (slot);
            request.names.add (nameIn (slot));
        }
        request.folder = rig.library;
        request.addPrefix = true;
        job<DownloadOutcome> ([&request] (JobContext& c) { return runDownloadJob (c, request); });
    }

    void undo()
    {
        // Only the latest undoable change is undone, with all of the slots that change lists as
        // undoable.
        const auto change = rig.store (rig.snapshots).latestUndoableChange (rig.model());
        if (!change.has_value())
            return;
        // Held until undo returns, so it stays in place for the whole job.
        const SnapshotStore::ReadingChange reading (change->folder);
        UndoRequest request{*change, change->slotsToUndo(), rig.model(), rig.model().stableId, target()};
        job<UndoOutcome> ([&request] (JobContext& c) { return runUndoJob (c, request); });
    }

    void restoreToSlot()
    {
        // One kept preset is chosen at random from the search results. It is uploaded to the slot
        // it came from, under its previous name, as a "Restore".
        const auto listing = DeviceHistory::listChanges (rig.snapshots, rig.model());
        const auto kept = DeviceHistory::search (listing, {});
        if (kept.empty())
            return;
        const auto& chosen = kept[static_cast<size_t> (pick (random, 0, static_cast<int> (kept.size()) - 1))];
        const auto& change = listing.changes[chosen.change];
        const SnapshotStore::ReadingChange reading (change.folder);
        const auto file = SnapshotStore::holding (change).keptPresetFile (change, chosen.slot);
        // A kept file that is gone skips the restore instead of running a job.
        if (!file.existsAsFile())
            return;
        auto preset = MidiSysex::makeLibraryPreset (rig.model(), file);
        preset.name = chosen.slot.previousName;
        UploadRequest request{{preset}, {chosen.slot.slot}, rig.model().stableId, rig.model(), target()};
        request.operation = "Restore";
        job<UploadOutcome> ([&request] (JobContext& c) { return runUploadJob (c, request); });
    }

    juce::File folder;
    Plan plan;
    Random random;
    Soak::Rig rig;
    bool verify = true;
    // Numbers the backup folders within this process only.
    int backups = 0;
    // Counted across every step of the run, and written to the counts file at its end.
    std::atomic<int> messages{0};
};
} // namespace

//==============================================================================
Result runScenario (const juce::File& self, const juce::File& folder, uint64_t seed)
{
    Result result;
    auto plan = makePlan (seed);
    // Rebuilds the folder from the seed alone, so the counting run and the killed run start from
    // the same instrument, library and store.
    const auto start = [&]
    {
        folder.deleteRecursively();
        libraryIn (folder).createDirectory();
        snapshotsIn (folder).createDirectory();
        prepare (folder, seed);
    };
    const auto child = [&] (int killAt)
    {
        return runSelf (self, {"--child", folder.getFullPathName(), "--seed", juce::String (seed),
                               "--kill-at", juce::String (killAt)});
    };

    // A first run counts what the operations take, so that the kill falls within them: at a
    // random one of those messages or file calls.
    start();
    // The counting run is called with killAt 0. If it fails, the counts file may be missing; its
    // tokens then read as 0, and killAt becomes 0.
    if (const auto counted = child (0);
        !counted.has_value() || !WIFEXITED (*counted) || WEXITSTATUS (*counted) != 0)
        result.problems.add ("the operations did not run through without a kill");
    const auto counts = juce::StringArray::fromTokens (countsIn (folder).loadFileAsString(), " ", "");
    // Token 1 is the file-call count and token 0 the message count. For example, counts "14 37" in
    // a file-call plan give a kill at a call from 1 to 37.
    const auto available = counts[plan.killAtFileCall ? 1 : 0].getIntValue();
    // Seeded apart from makePlan's stream, so the kill point also follows the seed alone.
    Random random (seed ^ 0x4b111ULL);
    plan.killAt = available > 0 ? pick (random, 1, available) : 0;
    result.description = plan.describe();

    // Started afresh, as the counting run changed the folder.
    start();
    // Every preset present before the killed run; each must be found somewhere after recovery.
    const auto everSeen = censusOf (folder).everything();
    const auto ran = child (plan.killAt);
    // A SIGKILL is the expected end. A killAt of 0, or a count the run never reached, should end
    // with status 0 instead.
    if (!ran.has_value())
        result.problems.add ("the operations did not end in time");
    else if (WIFSIGNALED (*ran) && WTERMSIG (*ran) == SIGKILL)
        result.killed = true;
    else if (!WIFEXITED (*ran) || WEXITSTATUS (*ran) != 0)
        result.problems.add ("the operations ended with status " + juce::String (*ran));

    // Recovery runs in its own process, as the program starting again would, whether or not the
    // child was killed.
    const auto recovered = runSelf (self, {"--recover", folder.getFullPathName()});
    if (!recovered.has_value() || !WIFEXITED (*recovered) || WEXITSTATUS (*recovered) != 0)
    {
        juce::StringArray lines;
        // recover writes its problems here, one per line.
        folder.getChildFile ("recovery.txt").readLines (lines);
        lines.removeEmptyStrings();
        result.problems.add ("the recovery failed" +
                             (lines.isEmpty() ? juce::String() : ": " + lines.joinIntoString ("; ")));
    }

    const auto after = censusOf (folder);
    // The census strings are matched as a whole; the problem text shows only their first 12
    // characters.
    for (const auto& preset : everSeen)
        if (!after.holds (preset))
        {
            ++result.lost;
            result.problems.add ("preset lost: " + preset.substring (0, 12));
        }
    for (const auto& file : after.brokenFiles)
        result.problems.add ("library file not whole: " + file);
    for (const auto& file : after.brokenKeptFiles)
        result.problems.add ("kept file not whole: " + file);
    result.notWhole = after.brokenFiles.size() + after.brokenKeptFiles.size();
    return result;
}

int runChild (const juce::File& folder, uint64_t seed, int killAt)
{
    // Returns only when the child was not killed.
    return Child (folder, seed, killAt).run();
}

int recover (const juce::File& folder)
{
    // Prunes each instrument's store, then reads the whole history. A damaged record, or a kept
    // preset a change names whose file is missing, is a problem. Problems go to recovery.txt, and
    // any problem gives exit status 1.
    const auto snapshots = snapshotsIn (folder);
    juce::StringArray problems;
    // Each instrument's store is tidied as a job's end tidies it.
    for (const auto& unit : snapshots.findChildFiles (juce::File::findDirectories, false))
        SnapshotStore (snapshots, unit.getFileName().upToFirstOccurrenceOf ("@", false, false)).prune();

    const auto listing = DeviceHistory::listAllChanges (snapshots);
    if (listing.damaged > 0)
        problems.add (DeviceHistory::damagedText (listing.damaged));
    for (size_t i = 0; i < listing.changes.size(); ++i)
        for (const auto& kept : DeviceHistory::keptPresetsOf (listing, i))
        {
            const auto& change = listing.changes[i];
            if (!SnapshotStore::holding (change).keptPresetFile (change, kept.slot).existsAsFile())
                problems.add ("the kept preset of slot " + juce::String (kept.slot.slot) + " in " +
                              change.folder.getFileName() + " cannot be read");
        }
    // Written even when there are no problems, as an empty file.
    folder.getChildFile ("recovery.txt").replaceWithText (problems.joinIntoString ("\n"));
    return problems.isEmpty() ? 0 : 1;
}
} // namespace Crash
