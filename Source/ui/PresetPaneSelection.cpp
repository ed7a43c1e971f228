// The selection lives in the model, which keeps it on the same presets or slots as rows change.
// The list mirrors it: what the user selects in the list is handed to the model, and what the
// model selects on its own is shown by the list (showModelSelection).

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
    model->clearSelection();
}

void PresetPane::selectAllFilled()
{
    if (deviceModel != nullptr)
        deviceModel->selectAllFilled();
}

void PresetPane::selectDeviceSlotRow (int slot)
{
    if (deviceModel != nullptr)
        deviceModel->selectAndRevealKey (slot);
}

void PresetPane::selectDeviceSlotRun (int slot, int count)
{
    if (deviceModel != nullptr)
        deviceModel->selectRunOfRows (slot, count);
}

void PresetPane::followDeviceSlot (int slot)
{
    if (deviceModel == nullptr)
        return;

    const auto row = deviceModel->firstRowShowing (slot);

    if (row < 0)
        return;

    // A row the user can see keeps the selection the user made.
    const auto position = list.getRowPosition (row, true);

    if (position.getY() < 0 || position.getBottom() > list.getHeight())
        deviceModel->selectAndRevealKey (slot);
}

void PresetPane::restoreDragSelection()
{
    model->selectKeys (kind == Kind::library ? dragLibraryIds : dragDeviceSlots);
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
