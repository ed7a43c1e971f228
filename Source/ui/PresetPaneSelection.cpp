// The selection as the list shows it: the list scrolls and takes the user's clicks, and what it
// selects is handed to the model, which keeps it on the same presets or slots as rows change.

#include "PresetPane.h"

void PresetPane::refilter()
{
    // From what the controls show: a caller may have set the field's text without telling it.
    const auto id = categoryBox.getSelectedId();
    model->setFilter (searchField.getText(), id - 2, id == notInLibraryFilterId);
}

//==============================================================================
void PresetPane::clearSelection()
{
    list.deselectAllRows();
}

void PresetPane::selectAllFilled()
{
    if (deviceModel != nullptr)
        deviceModel->selectAllFilled();
}

void PresetPane::selectDeviceSlotRow (int slot)
{
    if (deviceModel == nullptr)
        return;

    // Through the list, which scrolls the row into view.
    if (const auto row = deviceModel->firstRowShowing (slot); row >= 0)
        list.selectRow (row, false, true);
}

void PresetPane::selectDeviceSlotRun (int slot, int count)
{
    list.deselectAllRows();

    if (deviceModel == nullptr)
        return;

    if (const auto run = deviceModel->runOfRows (slot, count); !run.isEmpty())
        list.setSelectedRows (run, juce::sendNotification);
}

void PresetPane::selectDeviceSlots (const juce::Array<int>& slots)
{
    list.deselectAllRows();

    if (deviceModel == nullptr)
        return;

    if (const auto rows = deviceModel->rowsShowing (slots); !rows.isEmpty())
        list.setSelectedRows (rows, juce::sendNotification);
}

void PresetPane::followDeviceSlot (int slot)
{
    if (deviceModel == nullptr)
        return;

    const auto row = deviceModel->firstRowShowing (slot);

    if (row < 0)
        return;

    const auto position = list.getRowPosition (row, true);

    if (position.getY() < 0 || position.getBottom() > list.getHeight())
        list.selectRow (row, false, true);
}

void PresetPane::restoreDragSelection()
{
    const auto rows = model->rowsShowing (kind == Kind::library ? dragLibraryIds : dragDeviceSlots);
    list.deselectAllRows();

    if (!rows.isEmpty())
        list.setSelectedRows (rows, juce::sendNotification);
}

void PresetPane::selectedRowsChanged (int)
{
    lastClickedRow = -1;

    // While the pane shows the model's own selection there is nothing to tell it.
    if (restoringSelection)
        return;

    model->setSelectedRows (list.getSelectedRows());
    // The box belongs to the row it was opened on.
    cancelRename();

    if (onSelectionChanged)
        onSelectionChanged();
}

int PresetPane::getNumRows()
{
    return model->getNumRows();
}
