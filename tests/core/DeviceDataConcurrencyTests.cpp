/*
 * Stress-tests DeviceData with concurrent writers and readers. Two threads replace the whole slot
 * list, one patches single slots with setPreset, and one mixes clear, setNames and clearSlots,
 * while two readers keep taking getSlotList copies. Each name records which operation wrote it, so
 * Checker can prove that every copy is one whole state. That means the right length, slot numbers
 * in order, empty slots without a category, categories that are valid or -1, and no mixing of list
 * writes across generations. Failures are counted atomically, and the first message is kept for
 * the report.
 */
#include "core/device/DeviceData.h"
#include "core/models/HalvornModel.h"
#include "core/models/TessaryData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

namespace
{
// Writers encode what they wrote into each name so that a reader can check every entry, and
// every whole list, against what some single operation left behind:
//   "L<g>:<slot>"  written by setSlotList of generation g, category (g + slot) % 19
//   "P<k>"         written by setPreset with category k % 19
//   "Q<k>"         written by setPreset with an invalid category, so stored as -1
//   "N<k>"         written by setNames, category whatever the slot had
constexpr int numCategories = 19;

// Validates copies from any thread: the counters are atomic and the first failure text is written
// under a mutex, so both readers can call check at the same time.
class Checker
{
public:
    explicit Checker (const DeviceInfo& model)
        : info (model)
    {
    }

    void check (const juce::Array<DeviceSlot>& list)
    {
        // A copy of the wrong length is reported once and not inspected further, since indices
        // would no longer line up with slots.
        if (list.size() != info.numSlots)
            return fail ("size " + juce::String (list.size()));

        // Set by the first L entry in the copy, and every later L entry must match it. setSlotList
        // replaces every slot at once, so patches can remove L names but never leave two
        // generations side by side.
        int generation = -1;

        for (int i = 0; i < list.size(); ++i)
        {
            const auto& entry = list.getReference (i);
            const auto& name = entry.name;

            // Slots are 1-based, so entry i must describe slot i + 1.
            if (entry.slot != i + 1)
                return fail ("entry " + juce::String (i) + " has slot " + juce::String (entry.slot));

            if (name.isEmpty())
            {
                if (entry.category != -1)
                    return fail ("empty slot " + juce::String (entry.slot) + " with a category");

                continue;
            }

            // -1 is the only category allowed outside the list; Q writes store it, and N names on
            // a slot emptied earlier keep it.
            if (entry.category != -1 && !TessaryData::isValidCategory (info, entry.category))
                return fail ("invalid category in slot " + juce::String (entry.slot));

            if (name.startsWith ("L"))
            {
                // For "L12:40", g is 12 and s is 40, so the category must be (12 + 40) % 19 = 14,
                // as the writer set it.
                const auto g = name.substring (1).upToFirstOccurrenceOf (":", false, false).getIntValue();
                const auto s = name.fromFirstOccurrenceOf (":", false, false).getIntValue();

                if (generation < 0)
                    generation = g;

                if (g != generation)
                    return fail ("generations " + juce::String (generation) + " and " + juce::String (g) +
                                 " in one copy");

                // A wrong slot or category means this entry's name and category came from
                // different writes.
                if (s != entry.slot || entry.category != (g + s) % numCategories)
                    return fail ("torn entry " + name + " in slot " + juce::String (entry.slot));
            }
            else if (name.startsWith ("P"))
            {
                // For "P6" the category must be 6 % 19 = 6, and for "P20" it must be 1.
                if (entry.category != name.substring (1).getIntValue() % numCategories)
                    return fail ("torn entry " + name);
            }
            else if (name.startsWith ("Q"))
            {
                if (entry.category != -1)
                    return fail ("invalid category kept for " + name);
            }
            else if (!name.startsWith ("N"))
            {
                return fail ("unknown name " + name);
            }
        }

        // Counted only when the whole copy passes, so the final check can confirm the readers
        // really saw copies.
        ++checkedCopies;
    }

    std::atomic<int> failures{0};
    std::atomic<int> checkedCopies{0};
    juce::String firstFailure;

private:
    // Every call increments failures, but only the first keeps its text. The function returns void
    // so that check can return fail(...) and stop in one statement.
    void fail (const juce::String& what)
    {
        const std::lock_guard<std::mutex> guard (failureLock);

        if (failures++ == 0)
            firstFailure = what;
    }

    // Held by reference, so the DeviceInfo passed in must outlive the Checker; here it is
    // HalvornData's shared info.
    const DeviceInfo& info;
    std::mutex failureLock;
};
} // namespace

TEST (DeviceDataConcurrency, ReadersOnlySeeWholeOperations)
{
    const auto& info = HalvornData::getDeviceInfo();
    DeviceData data (info);
    Checker checker (info);

    constexpr int listWrites = 300;
    constexpr int patchWrites = 6000;
    // Each of the four writer threads decrements this when it finishes; the readers loop until it
    // reaches 0.
    std::atomic<int> writersLeft{4};
    std::vector<std::thread> threads;

    for (int writer = 0; writer < 2; ++writer)
    {
        threads.emplace_back (
            [&, writer]
            {
                for (int n = 0; n < listWrites; ++n)
                {
                    // Writer 0 takes even generations and writer 1 odd ones, so no two list writes
                    // share a number: n = 5 gives 10 and 11.
                    const auto g = n * 2 + writer;
                    juce::Array<DeviceSlot> records;

                    for (int slot = 1; slot <= info.numSlots; ++slot)
                        records.add ({slot, "L" + juce::String (g) + ":" + juce::String (slot),
                                      (g + slot) % numCategories});

                    data.setSlotList (records);
                }

                --writersLeft;
            });
    }

    threads.emplace_back (
        [&]
        {
            // The fixed seed keeps the slot sequence the same from run to run; the thread
            // interleaving still varies.
            std::mt19937 random (1);

            for (int k = 0; k < patchWrites; ++k)
            {
                // random() % 360 gives 0..359, so slots cover 1..360, the Halvorn slot count.
                const auto slot = 1 + int (random() % 360);

                if (k % 2 == 0)
                    data.setPreset (slot, "P" + juce::String (k), k % numCategories);
                else
                    data.setPreset (slot, "Q" + juce::String (k), 19 + k % 7);
            }

            --writersLeft;
        });

    threads.emplace_back (
        [&]
        {
            std::mt19937 random (2);

            for (int k = 0; k < patchWrites; ++k)
            {
                const auto slot = 1 + int (random() % 360);

                // Once every 50 rounds there is one clear and one single-slot empty name. All
                // other rounds alternate between renaming two slots and clearing a list that
                // includes the invalid slots 0 and 361.
                switch (k % 50)
                {
                    case 0:
                        data.clear();
                        break;
                    case 1:
                        data.setNames ({slot}, {""});
                        break;
                    default:
                        if (k % 2 == 0)
                            data.setNames ({slot, slot % 360 + 1},
                                           {"N" + juce::String (k), "N" + juce::String (k)});
                        else
                            data.clearSlots ({slot, 0, 361});
                }
            }

            --writersLeft;
        });

    // Readers keep reading while any writer runs, and at least a few times in any case.
    for (int reader = 0; reader < 2; ++reader)
    {
        threads.emplace_back (
            [&]
            {
                // n < 10 makes each reader check at least ten copies, even if every writer has
                // already finished.
                for (int n = 0; writersLeft > 0 || n < 10; ++n)
                    checker.check (data.getSlotList());
            });
    }

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (checker.failures.load(), 0) << checker.firstFailure;
    // Two readers with at least ten passing checks each give at least 20.
    EXPECT_GE (checker.checkedCopies.load(), 20);

    // Quiet again: one more whole list must come back exactly.
    data.setSlotList (juce::Array<DeviceSlot> (DeviceSlot{3, "L7:3", 10}));
    checker.check (data.getSlotList());
    EXPECT_EQ (checker.failures.load(), 0) << checker.firstFailure;
}
