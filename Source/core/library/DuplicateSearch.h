#pragma once

#include "core/library/DuplicateGroups.h"

#include <chrono>
#include <memory>
#include <utility>

namespace DuplicateGroups
{
// Finds the groups in small steps, so that the work can be spread over a thread's idle moments
// without one long stretch; from a message-thread timer, for instance:
//     if (search.advanceFor (std::chrono::milliseconds (4))) show (search.takeResult());
// On a thread of its own, find() does the same in one go. The folders are shared, not copied, and
// must not change while the search runs.
class DuplicateSearch
{
public:
    explicit DuplicateSearch (std::shared_ptr<const ScannedFolders> folders);

    // Does about `units` steps (one preset, or one group, or one member each); true once finished.
    bool advance (int units);
    // Works until `budget` has passed, looking at the clock every few hundred steps; true once
    // finished.
    bool advanceFor (std::chrono::microseconds budget);
    bool isFinished() const { return phase == Phase::finished; }

    // The groups once finished; an empty result before.
    Result takeResult();

private:
    enum class Phase
    {
        index, // every preset, in list order, to the group of its sound
        count, // how many groups of each size
        order, // the groups of two or more, largest first
        build, // the members of each group
        finished
    };

    struct Ref
    {
        int folder = 0;
        int index = 0;
    };

    // One sound of one model and its chain: an open-addressed table in one block, so that filling
    // it allocates nothing per preset and giving it back is one free.
    struct SoundSlot
    {
        SoundIdentity::Key key;
        int chain = -1; // -1: empty
        uint8_t modelId = 0;
    };

    struct Chain
    {
        int first = -1; // refs, linked through `next` in list order
        int last = -1;
        int size = 0;
    };

    // The chain of a sound, made when the sound is new; true with it when it was.
    std::pair<int, bool> chainFor (const SoundIdentity::Key& key, uint8_t modelId);
    int indexSome (int units);
    int countSome (int units);
    int orderSome (int units);
    int buildSome (int units);
    void startOrdering();

    std::shared_ptr<const ScannedFolders> folders;
    Phase phase = Phase::index;

    // index
    std::vector<bool> repeated; // of each folder: listed before
    int folderAt = 0, presetAt = 0;
    std::vector<SoundSlot> sounds;
    std::vector<Ref> refs;
    std::vector<int> next;
    std::vector<Chain> chains;

    // count and order: a counting sort by size, which keeps the list order within a size
    int chainAt = 0;
    std::vector<int> sizeCounts;  // chains of each size
    std::vector<int> sizeOffsets; // where the chains of each size start in `ordered`
    std::vector<int> ordered;

    // build
    int orderedAt = 0;
    int memberRef = -1;
    bool keptFound = false;

    Result result;
};
} // namespace DuplicateGroups
