/*
 * Reads each requested slot of the instrument, fingerprints every dump that arrives, and then
 * looks each fingerprint up in an index built from the library folders. Compare holds one outcome
 * that the per-slot callbacks fill in while SlotReading::run walks the slots. SlotReading is a
 * friend and gets the object through endJob, so it can end the run by calling stop, disconnect,
 * stopAnswering or finish. Results of an interrupted earlier run come in through readBefore and
 * notReceivedBefore, and finish hands them on in rest, so one compare can span several runs.
 */
#include "core/jobs/CompareJob.h"

#include "core/jobs/SlotReading.h"

namespace
{
class Compare
{
public:
    Compare (JobContext& contextToUse, const CompareRequest& requestToUse)
        : ctx (contextToUse)
        , request (requestToUse)
        , n (juce::jmin (request.slots.size(), request.names.size()))
    {
        // Starts from the earlier run's results, so the counts, matches and status cover the whole
        // compare.
        outcome.read = request.readBefore;
        outcome.notReceived = request.notReceivedBefore;
    }

    CompareOutcome run()
    {
        // Progress counts across runs. With 10 read and 2 not received before and 20 slots left,
        // the total is 32, and slot i = 0 posts 13 of 32.
        const auto before = static_cast<int> (request.readBefore.size()) + request.notReceivedBefore.size();
        const auto total = before + n;
        ctx.sink.postProgress (before, total);

        SlotReading::Steps steps;
        steps.received = [this, before, total] (int i, const ReceivedPreset& received)
        {
            outcome.read.push_back ({request.slots[i], received.name, received.dump,
                                     SoundIdentity::ofDump (ctx.device.getInfo(), received.dump)});
            ctx.sink.postProgress (before + i + 1, total);
            return true;
        };
        steps.notReceived = [this, before, total] (int i)
        {
            outcome.notReceived.add (request.slots[i]);
            ctx.sink.postProgress (before + i + 1, total);
            return true;
        };
        const auto ended = SlotReading::run (ctx, request.slots, request.names, n,
                                             juce::jmax (1, request.maxUnansweredInARow), steps);
        return SlotReading::endJob (*this, ended);
    }

private:
    friend struct ::SlotReading;

    CompareOutcome stop (int i)
    {
        outcome.stopped = true;
        return finish (i);
    }

    CompareOutcome disconnect (int i)
    {
        outcome.disconnected = true;
        return finish (i);
    }

    // The slots unanswered in a row are most likely fine: they go back to the rest.
    CompareOutcome stopAnswering (int i, int unansweredInARow)
    {
        outcome.notResponding = true;
        // The earlier misses are the last entries of notReceived. For 3 misses in a row ending at
        // i = 9, two entries are removed and the rest starts at index 7, so slots 7, 8 and 9 are
        // read again later.
        const auto earlierMisses = unansweredInARow - 1;
        outcome.notReceived.removeRange (outcome.notReceived.size() - earlierMisses, earlierMisses);
        return finish (i - earlierMisses);
    }

    // Every way a run ends comes here. The library is indexed once per run, and every sound read
    // so far is matched, earlier runs' included. rest receives the unread slots from `first` on,
    // together with the results to carry forward.
    CompareOutcome finish (int first)
    {
        auto index = indexFolders (ctx.device.getInfo(), request.folders);
        for (const auto& sound : outcome.read)
            outcome.matches[sound.slot] = index->find (sound.fingerprint);
        outcome.index = std::move (index);

        auto& rest = outcome.rest;
        rest.folders = request.folders;
        rest.deviceName = request.deviceName;
        rest.startStableId = request.startStableId;
        rest.maxUnansweredInARow = request.maxUnansweredInARow;
        for (int i = first; i < n; ++i)
        {
            rest.slots.add (request.slots[i]);
            rest.names.add (request.names[i]);
        }
        rest.readBefore = outcome.read;
        rest.notReceivedBefore = outcome.notReceived;
        return outcome;
    }

    JobContext& ctx;
    const CompareRequest& request;
    const int n;
    CompareOutcome outcome;
};
} // namespace

CompareCounts CompareOutcome::counts() const
{
    CompareCounts counts;
    // Marks other than these three are not counted in any total.
    for (const auto& [slot, match] : matches)
    {
        if (match.mark == SoundIdentity::Mark::saved)
            ++counts.saved;
        else if (match.mark == SoundIdentity::Mark::savedUnderOtherName)
            ++counts.otherName;
        else if (match.mark == SoundIdentity::Mark::notInLibrary)
            ++counts.notInLibrary;
    }
    return counts;
}

CompareRequest makeCompareRequest (const juce::Array<DeviceSlot>& slotList,
                                   const juce::Array<juce::File>& folders, const juce::String& deviceName,
                                   const juce::String& stableId)
{
    CompareRequest request;
    for (const auto& slot : slotList)
    {
        if (slot.isEmpty())
            continue;
        request.slots.add (slot.slot);
        // Names are stored without trailing spaces.
        request.names.add (slot.name.trimEnd());
    }
    request.folders = folders;
    request.deviceName = deviceName;
    request.startStableId = stableId;
    return request;
}

std::shared_ptr<SoundIdentity::LibraryIndex> indexFolders (const DeviceInfo& model,
                                                           const juce::Array<juce::File>& folders)
{
    auto index = std::make_shared<SoundIdentity::LibraryIndex>();
    for (const auto& folder : folders)
        SoundIdentity::scanAndIndex (model, folder, *index);
    return index;
}

CompareOutcome runCompareJob (JobContext& ctx, const CompareRequest& request)
{
    // Reading the instrument blocks, so the job must run on the job thread.
    ctx.expectJobThread ("runCompareJob");
    return Compare (ctx, request).run();
}

juce::String compareSummaryText (const juce::String& deviceName, const CompareCounts& counts)
{
    return deviceName + ": " + countOfPresets (counts.saved) + " saved, " + juce::String (counts.otherName) +
           " saved under another name, " + juce::String (counts.notInLibrary) + " not in the library";
}

juce::String compareStatusText (const CompareOutcome& outcome)
{
    const auto& name = outcome.rest.deviceName;
    juce::String text;
    // Only one ending is reported, checked in this order: stopped, then disconnected, then not
    // answering. The not-received count is appended whichever ending applies.
    if (outcome.stopped)
        text = "Compare stopped - " + countOfSlots (outcome.remaining()) + " of " + name + " not read";
    else if (outcome.disconnected)
        text = name + " disconnected - " + countOfSlots (outcome.remaining()) + " not read";
    else if (outcome.notResponding)
        text = name + " stopped answering - " + countOfSlots (outcome.remaining()) + " not read";
    else
        text = compareSummaryText (name, outcome.counts());

    if (!outcome.notReceived.isEmpty())
        text << " - " << outcome.notReceived.size() << (outcome.notReceived.size() == 1 ? " slot" : " slots")
             << " not received";
    return text;
}

juce::String notSavedText (const juce::StringArray& names)
{
    if (names.isEmpty())
        return {};

    // Names beyond the first three are shown as a count. Five names give "'A', 'B', 'C' and 2 more
    // are not saved in the library.", two give "'A' and 'B' are ...", and one gives "'A' is ...".
    constexpr int shown = 3;
    juce::StringArray quoted;
    for (int i = 0; i < juce::jmin (shown, names.size()); ++i)
        quoted.add ("'" + names[i] + "'");
    if (names.size() > shown)
        quoted.add (juce::String (names.size() - shown) + " more");

    auto list = quoted[0];
    for (int i = 1; i < quoted.size(); ++i)
        list << (i == quoted.size() - 1 ? " and " : ", ") << quoted[i];
    return list + (names.size() == 1 ? " is" : " are") + " not saved in the library.";
}
