/*
 * Groups presets whose sounds are identical within one model, in bounded steps a caller can spread
 * out. The constructor flags folders listed twice and sizes an open-addressed table. advance then
 * drives four phases in turn, each resuming from its own cursor fields. Index links every preset
 * into a chain per sound key and model pair, count tallies chain sizes, order counting-sorts the
 * chains of two or more largest first, and build turns each chain into a Group. Each phase frees
 * its scratch tables as it ends, and only the Result outlives the search.
 */
#include "core/library/DuplicateSearch.h"

#include <algorithm>

namespace DuplicateGroups
{
namespace
{
// advanceFor reads the clock once per this many units, so a budget is overrun by at most one such
// batch.
constexpr int unitsBetweenClockLooks = 64;
}

DuplicateSearch::DuplicateSearch (std::shared_ptr<const ScannedFolders> foldersToSearch)
    : folders (std::move (foldersToSearch))
{
    // A null pointer becomes an empty list, so every later phase can dereference folders without
    // checks.
    if (folders == nullptr)
        folders = std::make_shared<const ScannedFolders>();

    // A folder listed again (for the same model) is left out: its presets are not copies of
    // themselves.
    size_t presets = 0;
    for (size_t f = 0; f < folders->size(); ++f)
    {
        const auto& folder = (*folders)[f];
        // Only earlier folders are compared, so the first listing of a folder and model is kept
        // and each later one is marked; folders A, B, A for one model give false, false, true.
        const auto again =
            std::any_of (folders->begin(), folders->begin() + static_cast<std::ptrdiff_t> (f),
                         [&folder] (const ScannedFolder& earlier)
                         { return earlier.modelId == folder.modelId && earlier.folder == folder.folder; });
        repeated.push_back (again);
        if (!again)
            presets += static_cast<size_t> (folder.presets.size());
    }
    refs.reserve (presets);
    next.reserve (presets);
    // At most half full, so that probes stay short.
    size_t slots = 16;
    // The slot count is a power of two, at least 16 and at least twice the presets indexed: 20
    // presets give 16, 32, then 64 slots. chainFor needs the power of two for its mask and the
    // free slots to end its probe.
    while (slots < presets * 2)
        slots *= 2;
    sounds.resize (slots);
}

std::pair<int, bool> DuplicateSearch::chainFor (const SoundIdentity::Key& key, uint8_t modelId)
{
    // The key is a hash already: its high half spreads the sounds well.
    const auto mask = sounds.size() - 1;
    // Linear probing starts from the key's high half mixed with the model id times a fixed
    // multiplier, so one key on two models usually starts apart; chains never outnumber presets,
    // so a free slot always ends the loop.
    for (auto at = static_cast<size_t> (key.high ^ (modelId * 0x9e3779b97f4a7c15ULL)) & mask;;
         at = (at + 1) & mask)
    {
        auto& slot = sounds[at];
        if (slot.chain < 0)
        {
            // An empty slot means the pair is new; its chain index is the next index into chains,
            // which the caller pushes right after.
            slot = {key, static_cast<int> (chains.size()), modelId};
            return {slot.chain, true};
        }
        if (slot.key == key && slot.modelId == modelId)
            return {slot.chain, false};
    }
}

bool DuplicateSearch::advance (int units)
{
    // Each phase returns the units it used and switches phase itself when done; a phase that ends
    // after using 0 units still moves on, so the loop cannot stall.
    while (units > 0 && phase != Phase::finished)
    {
        switch (phase)
        {
            case Phase::index:
                units -= indexSome (units);
                break;
            case Phase::count:
                units -= countSome (units);
                break;
            case Phase::order:
                units -= orderSome (units);
                break;
            case Phase::build:
                units -= buildSome (units);
                break;
            case Phase::finished:
                break;
        }
    }
    return isFinished();
}

bool DuplicateSearch::advanceFor (std::chrono::microseconds budget)
{
    const auto end = std::chrono::steady_clock::now() + budget;
    // At least one batch runs even with a zero budget, so each call makes progress.
    while (!advance (unitsBetweenClockLooks))
        if (std::chrono::steady_clock::now() >= end)
            return false;
    return true;
}

Result DuplicateSearch::takeResult()
{
    // Before finishing, an empty Result is returned and the partial one is left intact; after
    // finishing, the result is moved out.
    return isFinished() ? std::move (result) : Result{};
}

int DuplicateSearch::indexSome (int units)
{
    int done = 0;
    while (done < units)
    {
        if (folderAt >= static_cast<int> (folders->size()))
        {
            // The sounds are not needed any more, and a large library's table is worth giving back.
            std::vector<SoundSlot>().swap (sounds);
            // Sizes 0 and 1 are never counted; starting with two entries lets countSome index by
            // size directly and grow only past that.
            sizeCounts.assign (2, 0);
            phase = Phase::count;
            return done;
        }

        const auto& folder = (*folders)[static_cast<size_t> (folderAt)];
        // Repeated folders are skipped whole, and moving to the next folder costs no units.
        if (presetAt >= folder.presets.size() || repeated[static_cast<size_t> (folderAt)])
        {
            ++folderAt;
            presetAt = 0;
            continue;
        }

        const auto index = presetAt++;
        // A preset costs one unit even when it has no sound to index.
        ++done;
        // Presets past the end of sounds, or with an empty sound, join no chain and so no group.
        if (static_cast<size_t> (index) >= folder.sounds.size() ||
            !folder.sounds[static_cast<size_t> (index)])
            continue;

        const auto ref = static_cast<int> (refs.size());
        refs.push_back ({folderAt, index});
        next.push_back (-1);

        const auto [chainIndex, isNew] =
            chainFor (*folder.sounds[static_cast<size_t> (index)], folder.modelId);
        if (isNew)
        {
            chains.push_back ({ref, ref, 1});
            continue;
        }
        auto& chain = chains[static_cast<size_t> (chainIndex)];
        // Appending at the tail through next keeps each chain in folder-then-preset order, which
        // build keeps as the members' order.
        next[static_cast<size_t> (chain.last)] = ref;
        chain.last = ref;
        ++chain.size;
    }
    return done;
}

int DuplicateSearch::countSome (int units)
{
    int done = 0;
    for (; done < units && chainAt < static_cast<int> (chains.size()); ++done, ++chainAt)
    {
        const auto size = static_cast<size_t> (chains[static_cast<size_t> (chainAt)].size);
        if (size < 2)
            continue;
        // sizeCounts grows to the largest size seen; a chain of 5 makes it six entries long.
        if (size >= sizeCounts.size())
            sizeCounts.resize (size + 1, 0);
        ++sizeCounts[size];
    }
    // Also reached on a call with no chains at all, so an empty library goes straight to ordering.
    if (chainAt >= static_cast<int> (chains.size()))
        startOrdering();
    return done;
}

void DuplicateSearch::startOrdering()
{
    // Largest first: the offsets run from the largest size down. There are at most as many sizes as
    // the largest group has members, so this one pass stays short.
    sizeOffsets.assign (sizeCounts.size(), 0);
    int offset = 0;
    // With sizeCounts {0,0,3,0,1} (three pairs and one group of four), the offsets come out as
    // size 4 at 0, size 3 at 1 and size 2 at 1, and ordered gets 4 entries.
    for (auto size = sizeCounts.size(); size-- > 2;)
    {
        sizeOffsets[size] = offset;
        offset += sizeCounts[size];
    }
    ordered.assign (static_cast<size_t> (offset), -1);
    result.groups.reserve (static_cast<size_t> (offset));
    chainAt = 0;
    phase = Phase::order;
}

int DuplicateSearch::orderSome (int units)
{
    int done = 0;
    for (; done < units && chainAt < static_cast<int> (chains.size()); ++done, ++chainAt)
    {
        const auto& chain = chains[static_cast<size_t> (chainAt)];
        if (chain.size >= 2)
            ordered[static_cast<size_t> (sizeOffsets[static_cast<size_t> (chain.size)]++)] = chainAt;
    }
    if (chainAt >= static_cast<int> (chains.size()))
    {
        orderedAt = 0;
        memberRef = -1;
        phase = Phase::build;
    }
    return done;
}

int DuplicateSearch::buildSome (int units)
{
    int done = 0;
    while (done < units)
    {
        if (orderedAt >= static_cast<int> (ordered.size()))
        {
            std::vector<Ref>().swap (refs);
            std::vector<int>().swap (next);
            std::vector<Chain>().swap (chains);
            phase = Phase::finished;
            return done;
        }

        const auto& chain = chains[static_cast<size_t> (ordered[static_cast<size_t> (orderedAt)])];
        // memberRef below zero means no group is in progress; otherwise the last group in result
        // is resumed where the previous call stopped.
        if (memberRef < 0)
        {
            // A new group.
            const auto& firstRef = refs[static_cast<size_t> (chain.first)];
            Group group;
            group.modelName = (*folders)[static_cast<size_t> (firstRef.folder)].modelName;
            group.members.reserve (static_cast<size_t> (chain.size));
            result.groups.push_back (std::move (group));
            memberRef = chain.first;
            keptFound = false;
        }

        auto& group = result.groups.back();
        // The walk stops when units run out, leaving memberRef and keptFound for the next call.
        for (; memberRef >= 0 && done < units; memberRef = next[static_cast<size_t> (memberRef)], ++done)
        {
            const auto& ref = refs[static_cast<size_t> (memberRef)];
            const auto& preset =
                (*folders)[static_cast<size_t> (ref.folder)].presets.getReference (ref.index);
            // kept is the first member not marked damaged; when every member is damaged, it keeps
            // the value Group gives it.
            if (!keptFound && !preset.damaged)
            {
                group.kept = group.members.size();
                keptFound = true;
            }
            group.members.push_back ({ref.folder, ref.index, preset});
        }

        // The group is counted and the cursor moved only once its last member is in.
        if (memberRef < 0)
        {
            result.presets += static_cast<int> (group.members.size());
            ++orderedAt;
        }
    }
    return done;
}

// The whole search at once, for callers off the message thread (the command line, tests).
Result find (const ScannedFolders& folders)
{
    // The search shares what it reads; here the caller's folders outlive it.
    DuplicateSearch search (std::shared_ptr<const ScannedFolders> (&folders, [] (const ScannedFolders*) {}));
    // Large batches, since this path has nothing to yield to; the loop ends when build finishes.
    while (!search.advance (1 << 16))
    {
    }
    return search.takeResult();
}
} // namespace DuplicateGroups
