/*
 * Filter and device changes all end in refilter, which remembers the selected keys, lets the
 * subclass's filterRows rebuild the shown rows and pick the rows to reselect, sets that selection
 * and reports the new rows. Lookups from keys to rows scan the shown rows from the top. Every
 * change reaches the view through notify, which does nothing while onChange is unset.
 */
#include "core/panes/PaneModel.h"
#include "core/threads/ThreadChecks.h"

#include "core/models/TessaryData.h"

using namespace SelectionRows;

void PaneModel::setCurrentDevice (const DeviceInfo& info)
{
    // "Not in library" counts as every category here: it never outlives the instrument.
    const auto kept =
        currentDevice.modelId == info.modelId && !filter.notInLibraryOnly ? filter.category : -1;

    currentDevice = info;
    // A kept category that the new instrument does not have falls back to every category.
    filter.category = TessaryData::isValidCategory (info, kept) ? kept : -1;
    filter.notInLibraryOnly = false;
    currentDeviceChanged();
    // The device change is reported before the rows one, so the view has the new categories when
    // it redraws the rows.
    notify (PaneChange::What::device);
    refilter();
}

void PaneModel::setFilter (const juce::String& text, int category, bool notInLibraryOnly)
{
    ThreadChecks::expectMessageThread ("PaneModel::setFilter");
    filter.setText (text);
    // The two choices share one box, so "Not in library" clears the category: setFilter ("", 3,
    // true) leaves category at -1.
    filter.category = notInLibraryOnly ? -1 : category;
    filter.notInLibraryOnly = notInLibraryOnly;
    notify (PaneChange::What::filter);
    refilter();
}

void PaneModel::refilter()
{
    // Remembered by what the rows show, not by row number, so the selection survives the new rows.
    const auto remembered = rememberSelectedKeys();
    AscendingRows reselected;
    filterRows (remembered, reselected);
    setSelection (reselected);
    notify (PaneChange::What::rows);
}

int PaneModel::firstRowShowing (int key) const
{
    // The first matching row wins; with no match the scan runs over every row.
    for (int row = 0; row < getNumRows(); ++row)
        if (keyOfRow (row) == key)
            return row;

    return -1;
}

juce::SparseSet<int> PaneModel::rowsShowing (const juce::Array<int>& keys) const
{
    RememberedKeys wanted;
    for (auto key : keys)
        wanted.add (key);
    // Sorting here lets contains use a binary search; it must come after the last add.
    wanted.seal();

    AscendingRows rows;
    for (int row = 0; row < getNumRows(); ++row)
        if (wanted.contains (keyOfRow (row)))
            rows.add (row);

    return rows.build();
}

void PaneModel::setSelectedRows (const juce::SparseSet<int>& rows)
{
    // No notification here, since the view made this change itself.
    selectedRows = rows;
}

void PaneModel::selectKeys (const juce::Array<int>& keys)
{
    selectedRows = rowsShowing (keys);
    notify (PaneChange::What::selection);
}

void PaneModel::selectAndRevealKey (int key)
{
    const auto row = firstRowShowing (key);

    if (row < 0)
        return;

    selectedRows.clear();
    // Ranges are half-open: {row, row + 1} is the one row.
    selectedRows.addRange ({row, row + 1});
    notify (PaneChange::What::selection, row);
}

void PaneModel::clearSelection()
{
    // Returning early avoids reporting a selection change when nothing was selected.
    if (selectedRows.isEmpty())
        return;

    selectedRows.clear();
    notify (PaneChange::What::selection);
}

juce::Array<int> PaneModel::getSelectedKeys() const
{
    juce::Array<int> keys;
    forEachSelectedRow (selectedRows,
                        [&] (int row)
                        {
                            // The selection can hold rows past the end after the rows shrank;
                            // those give no key.
                            if (juce::isPositiveAndBelow (row, getNumRows()))
                                keys.add (keyOfRow (row));
                        });
    return keys;
}

int PaneModel::numSelectedFilled() const
{
    int count = 0;
    forEachSelectedRow (selectedRows,
                        [&] (int row)
                        {
                            if (isFilledRow (row))
                                ++count;
                        });
    return count;
}

RememberedKeys PaneModel::rememberSelectedKeys() const
{
    RememberedKeys remembered;
    forEachSelectedRow (selectedRows,
                        [&] (int row)
                        {
                            if (juce::isPositiveAndBelow (row, getNumRows()))
                                remembered.add (keyOfRow (row));
                        });
    remembered.seal();
    return remembered;
}

void PaneModel::setSelection (const AscendingRows& rows)
{
    ThreadChecks::expectMessageThread ("PaneModel::setSelection");
    selectedRows = rows.isEmpty() ? juce::SparseSet<int>() : rows.build();
}

void PaneModel::notify (PaneChange::What what, int row)
{
    if (onChange)
        onChange ({what, row});
}
