#pragma once

#include "core/models/DeviceRecords.h"
#include "core/panes/PaneChange.h"
#include "core/panes/PaneFilter.h"
#include "core/panes/SelectionRows.h"

#include <functional>

// What the Library pane and the Device pane have in common, without any drawing: the rows that
// pass the filter, and the selection among them, kept by key (a library id or a slot number) so
// that it stays on the same presets or slots while the rows change. Every change is reported
// through onChange, on the thread that made it (the message thread, for the window).
class PaneModel
{
public:
    virtual ~PaneModel() = default;

    std::function<void (const PaneChange&)> onChange;

    // The instrument whose categories (and, for the library, whose number of slots) the rows are
    // read with. The category choice stays only for another instrument of the same model.
    void setCurrentDevice (const DeviceInfo& info);
    const DeviceInfo& getCurrentDevice() const noexcept { return currentDevice; }

    // The rows are made again even if the filter did not change.
    void setFilter (const juce::String& text, int category, bool notInLibraryOnly = false);
    const PaneFilter& getFilter() const noexcept { return filter; }
    void refilter();

    // The rows as shown.
    virtual int getNumRows() const = 0;
    // The library id or slot number a row shows.
    virtual int keyOfRow (int row) const = 0;
    virtual juce::String nameOfRow (int row) const = 0;
    // A row that holds a preset (the device's empty slots do not).
    virtual bool isFilledRow (int row) const = 0;

    int firstRowShowing (int key) const;
    juce::SparseSet<int> rowsShowing (const juce::Array<int>& keys) const;

    // The list's selection, as the user changed it: no change is reported back.
    void setSelectedRows (const juce::SparseSet<int>& rows);
    const juce::SparseSet<int>& getSelectedRows() const noexcept { return selectedRows; }
    // Selects the rows showing these keys, and no others.
    void selectKeys (const juce::Array<int>& keys);
    // Selects only the first row showing this key and has the view scroll it into sight; nothing
    // changes if no row shows it.
    void selectAndRevealKey (int key);
    void clearSelection();
    // In row order.
    juce::Array<int> getSelectedKeys() const;
    int numSelected() const noexcept { return selectedRows.size(); }
    int numSelectedFilled() const;

    virtual juce::String getCountLine() const = 0;

protected:
    // Makes the shown rows again from all rows; each kept row whose key was selected goes into
    // `reselected`.
    virtual void filterRows (const SelectionRows::RememberedKeys& selected,
                             SelectionRows::AscendingRows& reselected) = 0;
    // After another instrument was set, before the rows are filtered again.
    virtual void currentDeviceChanged() {}

    SelectionRows::RememberedKeys rememberSelectedKeys() const;
    void setSelection (const SelectionRows::AscendingRows& rows);
    void notify (PaneChange::What what, int row = -1);

    PaneFilter filter;
    DeviceInfo currentDevice;

private:
    juce::SparseSet<int> selectedRows;
};
