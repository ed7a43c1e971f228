#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

// What the pane models share for keeping a selection on the same presets or slots while the rows
// under it change.
namespace SelectionRows
{
// Walks the selected rows in ascending order, range by range.
template <typename Visit>
inline void forEachSelectedRow (const juce::SparseSet<int>& selection, Visit&& visit)
{
    for (int i = 0; i < selection.getNumRanges(); ++i)
    {
        const auto range = selection.getRange (i);

        for (auto row = range.getStart(); row < range.getEnd(); ++row)
            visit (row);
    }
}

// Collects rows in ascending order and makes the list's selection set of them. Adding row
// ranges one by one makes the set re-sort itself each time, so thousands of scattered rows cost
// the square of their number; cutting the gaps out of one covering range, in ascending order,
// costs constant time per gap.
class AscendingRows
{
public:
    void add (int row)
    {
        if (!runs.empty() && runs.back().getEnd() == row)
            runs.back().setEnd (row + 1);
        else
            runs.push_back ({row, row + 1});
    }

    juce::SparseSet<int> build() const
    {
        juce::SparseSet<int> set;

        if (runs.empty())
            return set;

        set.addRange ({runs.front().getStart(), runs.back().getEnd()});

        for (size_t i = 1; i < runs.size(); ++i)
            set.removeRange ({runs[i - 1].getEnd(), runs[i].getStart()});

        return set;
    }

    bool isEmpty() const noexcept { return runs.empty(); }

private:
    std::vector<juce::Range<int>> runs;
};

// The slot numbers or ids of the rows selected before a change, for finding them again after it.
class RememberedKeys
{
public:
    void add (int key) { keys.push_back (key); }
    void seal() { std::sort (keys.begin(), keys.end()); }
    bool contains (int key) const { return std::binary_search (keys.begin(), keys.end(), key); }

private:
    std::vector<int> keys;
};
} // namespace SelectionRows
