// Clicks, inline rename, the right-click menu, the Delete key, and dragging presets from one
// pane to the other or from the file manager onto the library pane.

#include "PresetPane.h"

namespace
{
const juce::String deviceDragDescription ("preset:device");
const juce::String libraryDragDescription ("preset:library");
// Kept presets dragged out of the Device History window.
const juce::String historyDragDescription ("preset:history");

namespace MenuIds
{
constexpr int deleteItem = 1;
constexpr int rename = 2;
constexpr int saveAs = 3;
constexpr int exportBank = 4;
constexpr int selectUnsaved = 5;
constexpr int findDuplicates = 6;
constexpr int selectAllButOne = 7;
constexpr int showAllPresets = 8;
} // namespace MenuIds

PresetPane* paneOf (juce::Component* component)
{
    if (component == nullptr)
        return nullptr;

    if (auto* pane = dynamic_cast<PresetPane*> (component))
        return pane;

    return component->findParentComponentOfClass<PresetPane>();
}

juce::StringArray presetFilesAmong (const juce::StringArray& paths)
{
    juce::StringArray presets;

    for (const auto& path : paths)
        if (juce::File::isAbsolutePath (path) && juce::File (path).hasFileExtension ("syx"))
            presets.add (path);

    return presets;
}
} // namespace

//==============================================================================
void PresetPane::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    const auto& mods = event.mods;

    if (mods.isPopupMenu())
    {
        lastClickedRow = -1;

        if (numSelectedFilled() > 0)
            showContextMenu (row, event);

        return;
    }

    // A press that dragged presets away is not the second click of a rename.
    if (event.mouseWasDraggedSinceMouseDown())
    {
        lastClickedRow = -1;
        return;
    }

    if (mods.isLeftButtonDown() && !mods.isAnyModifierKeyDown())
    {
        const auto single = numSelected() == 1;
        const auto valid = model->isFilledRow (row);

        // A second click on the only selected row, with no selection change in between, renames.
        if (single && valid && row == lastClickedRow)
        {
            lastClickedRow = -1;
            startRename (row);
            return;
        }

        lastClickedRow = (single && valid) ? row : -1;
        return;
    }

    lastClickedRow = -1;
}

void PresetPane::deleteKeyPressed (int)
{
    if (onDeleteRequested)
        onDeleteRequested();
}

//==============================================================================
juce::PopupMenu PresetPane::createContextMenu()
{
    const auto n = numSelectedFilled();
    const auto isLibrary = kind == Kind::library;

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (MenuIds::rename, "Rename", n == 1);

    if (isLibrary)
    {
        menu.addItem (MenuIds::saveAs, "Save as...", n == 1);
        menu.addItem (MenuIds::exportBank, "Export as a bank...", n > 1);
    }

    menu.addSeparator();

    juce::String deleteText;

    if (isLibrary)
        deleteText = n == 1 ? juce::String ("Delete file") : "Delete " + juce::String (n) + " files";
    else
        deleteText = n == 1 ? juce::String ("Delete preset") : "Delete " + juce::String (n) + " presets";

    menu.addItem (MenuIds::deleteItem, deleteText);

    if (isLibrary)
    {
        menu.addSeparator();
        menu.addItem (MenuIds::findDuplicates, "Find Duplicates", onFindDuplicatesRequested != nullptr);
        if (libraryModel->isShowingGroups())
        {
            menu.addItem (MenuIds::selectAllButOne, "Select All But One in Each Group",
                          libraryModel->numGroupsShown() > 0 && onSelectAllButOneRequested != nullptr);
            menu.addItem (MenuIds::showAllPresets, "Show All Presets", onShowAllPresetsRequested != nullptr);
        }
    }

    if (!isLibrary)
    {
        const auto anyUnsaved = deviceModel->anyNotInLibrary();
        menu.addSeparator();
        menu.addItem (MenuIds::selectUnsaved, "Select Unsaved",
                      anyUnsaved && onSelectUnsavedRequested != nullptr);
    }
    return menu;
}

void PresetPane::showContextMenu (int row, const juce::MouseEvent& event)
{
    showContextMenuAt (row, event.getScreenPosition());
}

void PresetPane::showContextMenuForSelection()
{
    if (numSelectedFilled() == 0)
        return;

    // The row the keyboard last moved to, when it holds a preset; otherwise the first that does.
    auto row = list.getLastRowSelected();
    if (!list.isRowSelected (row) || !model->isFilledRow (row))
    {
        const auto rows = list.getSelectedRows();
        for (int i = 0; i < rows.size(); ++i)
            if (model->isFilledRow (rows[i]))
            {
                row = rows[i];
                break;
            }
    }

    list.scrollToEnsureRowIsOnscreen (row);
    const auto rowArea = list.getRowPosition (row, true);
    const auto below = list.localPointToGlobal (juce::Point<int> (rowArea.getX() + 24, rowArea.getBottom()));
    showContextMenuAt (row, below);
}

int PresetPane::menuKeyCode()
{
    // The framework names no such key. Its code is made from the key's symbol as the function
    // keys' codes are: the menu key's symbol is 0xff67 on X11, its virtual key 0x5d on Windows.
#if JUCE_WINDOWS
    return (juce::KeyPress::F1Key & ~0xff) | 0x5d;
#else
    return (juce::KeyPress::F1Key & ~0xff) | 0x67;
#endif
}

bool PresetPane::keyStateChanged (bool isKeyDown)
{
    // On X11 the menu key never arrives as a key press, only as a change of the keys held.
    const auto menuKeyDown = isKeyDown && juce::KeyPress::isKeyCurrentlyDown (menuKeyCode());
    const auto pressed = menuKeyDown && !menuKeyWasDown;
    menuKeyWasDown = menuKeyDown;

    if (pressed && list.hasKeyboardFocus (true) && !renaming)
    {
        showContextMenuForSelection();
        return true;
    }
    return false;
}

void PresetPane::showContextMenuAt (int row, juce::Point<int> at)
{
    const auto libraryId =
        (libraryModel != nullptr && libraryModel->isFilledRow (row)) ? libraryModel->keyOfRow (row) : -1;

    createContextMenu().showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea ({at.x, at.y, 1, 1}).withDeletionCheck (*this),
        [safeThis = juce::Component::SafePointer<PresetPane> (this), row, libraryId] (int result)
        {
            if (safeThis == nullptr)
                return;
            // Without a compositor, what the closed menu covered is not always drawn again at once.
            if (auto* window = safeThis->getTopLevelComponent())
                window->repaint();
            safeThis->contextMenuItemChosen (result, row, libraryId);
        });
}

void PresetPane::contextMenuItemChosen (int itemId, int clickedRow, int clickedLibraryId)
{
    switch (itemId)
    {
        case MenuIds::deleteItem:
            if (onDeleteRequested)
                onDeleteRequested();
            break;

        case MenuIds::rename:
            startRename (clickedRow);
            break;

        case MenuIds::saveAs:
            if (onSaveAsRequested)
                onSaveAsRequested (clickedLibraryId);
            break;

        case MenuIds::exportBank:
            if (onExportRequested)
                onExportRequested();
            break;

        case MenuIds::selectUnsaved:
            if (onSelectUnsavedRequested)
                onSelectUnsavedRequested();
            break;

        case MenuIds::findDuplicates:
            if (onFindDuplicatesRequested)
                onFindDuplicatesRequested();
            break;

        case MenuIds::selectAllButOne:
            if (onSelectAllButOneRequested)
                onSelectAllButOneRequested();
            break;

        case MenuIds::showAllPresets:
            if (onShowAllPresetsRequested)
                onShowAllPresetsRequested();
            break;

        default:
            break;
    }
}

//==============================================================================
void PresetPane::startRename (int row)
{
    if (!model->isFilledRow (row))
        return;

    const auto key = model->keyOfRow (row);
    const auto name = model->nameOfRow (row);

    renaming = true;
    renameKey = key;
    renameOriginal = name;

    renameEditor.setBounds (editBoxBoundsForRow (row));
    renameEditor.setText (name.trimCharactersAtEnd (" "), false);
    renameEditor.setVisible (true);
    renameEditor.toFront (true);
    renameEditor.grabKeyboardFocus();
    renameEditor.selectAll();
}

void PresetPane::commitRename()
{
    if (!renaming)
        return;

    const auto key = renameKey;
    const auto original = renameOriginal;
    renaming = false;

    const auto newName = renameEditor.getText().trim();

    if (renameEditor.hasKeyboardFocus (true))
        list.grabKeyboardFocus();

    renameEditor.setVisible (false);

    // The rows show the new name once the owner of the data updates them.
    if (newName.isNotEmpty() && newName != original.trimCharactersAtEnd (" ") && onRenameCommitted)
        onRenameCommitted (key, newName);
}

void PresetPane::cancelRename()
{
    if (!renaming)
        return;

    renaming = false;

    if (renameEditor.hasKeyboardFocus (true))
        list.grabKeyboardFocus();

    renameEditor.setVisible (false);
}

bool PresetPane::keyPressedByList (const juce::KeyPress& key)
{
    if (keyPressedWhileRenaming (key))
        return true;

    // Select-all on the instrument selects its presets, as the menu's "Select All on Device" does.
    if (deviceModel != nullptr && key == juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0))
    {
        selectAllFilled();
        return true;
    }

    if (key == juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0) ||
        key == juce::KeyPress (menuKeyCode()))
    {
        showContextMenuForSelection();
        return true;
    }

    // Return does with the selection what the rail's button on this pane's side does.
    if (key == juce::KeyPress (juce::KeyPress::returnKey) && numSelected() > 0 && onReturnPressed)
    {
        onReturnPressed();
        return true;
    }

    if (key == juce::KeyPress (juce::KeyPress::F2Key))
    {
        if (numSelected() == 1)
            startRename (list.getSelectedRow());
        return true;
    }
    return false;
}

bool PresetPane::keyPressedWhileRenaming (const juce::KeyPress& key)
{
    if (!renaming)
        return false;

    // The window may have handed the keyboard back to the list when it got the focus again
    // (after the menu that opened the rename closed, say): the key still belongs to the box.
    if (!renameEditor.hasKeyboardFocus (false))
        renameEditor.grabKeyboardFocus();
    renameEditor.keyPressed (key);
    return true;
}

void PresetPane::renameEditorLostFocus()
{
    if (!renaming)
        return;

    // The window gave the keyboard to one of its components on its own (it was activated again
    // after the menu that opened the rename, say), or went to the background: the box stays open
    // and takes the keyboard back. A click anywhere, Tab, or a window of its own (a question)
    // means the user has left the box, which keeps the typed name.
    auto* now = juce::Component::getCurrentlyFocusedComponent();
    const auto left = renameEditor.lastFocusLoss != juce::Component::focusChangedDirectly ||
                      juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    if (!left && now == nullptr)
        return;
    if (!left && now->getTopLevelComponent() == getTopLevelComponent())
    {
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<PresetPane> (this)]
            {
                if (safe != nullptr && safe->renaming && safe->isShowing())
                    safe->renameEditor.grabKeyboardFocus();
            });
        return;
    }
    commitRename();
}

void PresetPane::scrollBarMoved (juce::ScrollBar*, double)
{
    // The field would no longer sit over its row.
    commitRename();
}

//==============================================================================
juce::Image PresetPane::createDragImage() const
{
    const auto n = list.getNumSelectedRows();
    juce::Image image (juce::Image::ARGB, 130, 36, true);
    juce::Graphics g (image);

    g.setColour (Theme::panel.withAlpha (0.92f));
    g.fillRoundedRectangle (image.getBounds().toFloat(), 6.0f);
    g.setColour (Theme::getAccent (*this));
    g.fillRoundedRectangle (0.0f, 0.0f, 3.0f, 36.0f, 2.0f);

    g.setColour (Theme::text);
    g.setFont (Theme::uiFont (13.5f, Theme::Weight::regular));
    g.drawText (n == 1 ? juce::String ("1 preset") : juce::String (n) + " presets",
                image.getBounds().reduced (10, 0), juce::Justification::centredLeft, true);
    return image;
}

void PresetPane::startDraggingSelection (const juce::MouseEvent&)
{
    if (numSelected() == 0)
        return;

    cancelRename();
    lastClickedRow = -1;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    if (container == nullptr)
        return;

    dragLibraryIds = getSelectedLibraryIds();
    dragDeviceSlots = getSelectedDeviceSlots();

    const auto& description = kind == Kind::device ? deviceDragDescription : libraryDragDescription;
    // The picture is drawn inside our own window: a separate window of its own can stay on the
    // screen after the drop on desktops without a compositor.
    container->startDragging (description, this, juce::ScaledImage (createDragImage()), false);
}

//==============================================================================
bool PresetPane::isInterestedInDragSource (const SourceDetails& details)
{
    const auto description = details.description.toString();

    if (kind == Kind::library)
        return description == deviceDragDescription || description == historyDragDescription;

    return (description == libraryDragDescription || description == historyDragDescription) &&
           state == DeviceState::connected;
}

void PresetPane::itemDragEnter (const SourceDetails& details)
{
    dropRow = -1;
    dropCount = 0;

    // A drop onto the slots takes as many of them as the library pane drags presets.
    if (kind == Kind::device)
        if (auto* source = paneOf (details.sourceComponent.get());
            source != nullptr && source->kind == Kind::library)
            dropCount = source->dragLibraryIds.size();

    list.repaint();
}

void PresetPane::itemDragMove (const SourceDetails& details)
{
    if (kind != Kind::device)
        return;

    const auto p = list.getLocalPoint (this, details.localPosition);
    const auto row = list.getLocalBounds().contains (p) ? list.getRowContainingPosition (p.x, p.y) : -1;

    if (row != dropRow)
    {
        dropRow = row;
        list.repaint();
    }
}

void PresetPane::itemDragExit (const SourceDetails&)
{
    dropRow = -1;
    dropCount = 0;
    list.repaint();
}

void PresetPane::itemDropped (const SourceDetails& details)
{
    auto slot = -1;

    if (deviceModel != nullptr && juce::isPositiveAndBelow (dropRow, deviceModel->getNumRows()))
        slot = deviceModel->keyOfRow (dropRow);

    dropRow = -1;
    dropCount = 0;
    list.repaint();

    if (onPresetsDropped)
        onPresetsDropped (details.description.toString(), slot);
}

//==============================================================================
bool PresetPane::isInterestedInFileDrag (const juce::StringArray& paths)
{
    return kind == Kind::library && !presetFilesAmong (paths).isEmpty();
}

void PresetPane::filesDropped (const juce::StringArray& paths, int, int)
{
    const auto presets = presetFilesAmong (paths);

    if (kind == Kind::library && !presets.isEmpty() && onFilesDropped)
        onFilesDropped (presets);
}
