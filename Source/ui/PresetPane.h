#pragma once

#include "Buttons.h"
#include "DragSelectListBox.h"
#include "SearchField.h"
#include "TessaryLookAndFeel.h"
#include "core/panes/DevicePaneModel.h"
#include "core/panes/LibraryPaneModel.h"

#include <functional>
#include <map>
#include <memory>

class CategoryFilterLookAndFeel;
struct FolderDropdownAction;

// One of the two lists of the main window: the Library pane (preset files of the current
// library folder) or the Device pane (the instrument's slots). Its model (one per kind) holds
// the rows, filter, selection and texts; the pane draws them, takes the user's clicks, keys,
// typing and drags to the model, and owns the inline rename, context menu and drag and drop. It
// performs no file or device operation itself: every request leaves it through a callback that
// the editor connects.
class PresetPane : public juce::Component,
                   public juce::ListBoxModel,
                   public juce::ScrollBar::Listener,
                   public juce::Timer,
                   public juce::DragAndDropTarget,
                   public juce::FileDragAndDropTarget
{
public:
    enum class Kind
    {
        library = 0,
        device = 1
    };

    explicit PresetPane (Kind kind);
    ~PresetPane() override;

    // Callbacks (message thread; each only if set).
    std::function<void (const juce::String& path)> onFolderSelected;
    std::function<void (const juce::String& path)> onFolderRemoved;
    std::function<void()> onUndoFolderRemoval;
    std::function<void()> onAddFolder;
    // "All library folders" chosen in the folder dropdown.
    std::function<void()> onAllFoldersSelected;
    // The library row menu's Find Duplicates, "Select All But One in Each Group" and the way back.
    std::function<void()> onFindDuplicatesRequested;
    std::function<void()> onSelectAllButOneRequested;
    std::function<void()> onShowAllPresetsRequested;
    std::function<void()> onSelectionChanged;
    std::function<void (const juce::String& description, int slot)> onPresetsDropped;
    std::function<void()> onDeleteRequested;
    std::function<void (int key, const juce::String& newName)> onRenameCommitted;
    std::function<void (int libraryId)> onSaveAsRequested;
    // The rename box left out characters a preset name cannot hold (accented letters, say).
    std::function<void (const juce::String& dropped)> onRenameCharactersDropped;
    std::function<void()> onExportRequested;
    // Return in the list: what the rail does with the selection of this pane.
    std::function<void()> onReturnPressed;
    // The Device pane's "Select Unsaved".
    std::function<void()> onSelectUnsavedRequested;
    // Preset files dropped from the file manager onto the library pane (only the .syx ones).
    std::function<void (const juce::StringArray& paths)> onFilesDropped;

    Kind getKind() const { return kind; }

    // The model of this pane's kind; the other one is null. Each pane shows one kind of rows
    // for its whole life, so a caller that asks the wrong pane learns it at once rather than
    // reading an empty list.
    LibraryPaneModel* getLibraryModel() noexcept { return libraryModel; }
    DevicePaneModel* getDeviceModel() noexcept { return deviceModel; }
    PaneModel& getModel() noexcept { return *model; }
    const LibraryPaneModel* getLibraryModel() const noexcept { return libraryModel; }
    const DevicePaneModel* getDeviceModel() const noexcept { return deviceModel; }
    const PaneModel& getModel() const noexcept { return *model; }

    void setCurrentDevice (const DeviceInfo& info);
    void setLibrary (juce::Array<LibraryPreset> presets);
    void addOrUpdateLibraryPreset (LibraryPreset preset);
    void removeLibraryPresets (const juce::Array<int>& ids);
    void setDevice (juce::Array<DeviceSlot> slots);
    void repaintDeviceSlot (int slot, const juce::String& name, int category);
    void setState (DeviceState newState);
    void setConnecting (bool shouldShowConnecting);
    void setDisconnectedMessage (const juce::String& title, const juce::String& detail);
    void setFolderList (const juce::StringArray& folderPaths, const juce::String& selected, int numDefaults);
    void setFolderUndoAvailable (bool available);

    juce::String getSelectedFolder() const;
    const juce::Array<LibraryPreset>& getLibrary() const;
    const juce::Array<DeviceSlot>& getDevice() const;
    juce::Array<int> getSelectedLibraryIds() const;
    juce::Array<int> getSelectedDeviceSlots() const;
    int numSelected() const;
    int numSelectedFilled() const;
    int getUsedSlots() const;
    int getTotalSlots() const;

    void clearSelection();
    void selectAllFilled();
    void selectDeviceSlotRow (int slot);
    void selectDeviceSlotRun (int slot, int count);
    void followDeviceSlot (int slot);
    void restoreDragSelection();
    void refilter();
    void cancelRename();

    // The rows as shown, for the editor's status texts and for tests.
    int getNumRows() override;
    DragSelectListBox& getList() { return list; }
    SearchField& getSearchField() { return searchField; }
    juce::ComboBox& getCategoryBox() { return categoryBox; }

    // Layout: four rectangles in pane coordinates, recomputed from the bounds.
    struct PaneLayout
    {
        juce::Rectangle<int> title, subtitle, filters, list;
    };

    PaneLayout getPaneLayout() const;
    // Width of the rows' text area; the scroll bar is always subtracted so that the category
    // column does not jump when the bar comes and goes.
    int presetContentWidth() const;
    int categoryColumnWidth (int width) const;
    juce::Rectangle<int> editBoxBoundsForRow (int row) const;

    // Inline rename over a row.
    void startRename (int row);
    void commitRename();
    bool isRenaming() const noexcept { return renaming; }
    // While a rename is open it owns the keyboard: a key that reaches the pane or the window
    // goes to the box (true), never to the selection.
    bool keyPressedWhileRenaming (const juce::KeyPress& key);
    juce::TextEditor& getRenameEditor() noexcept { return renameEditor; }

    // The right-click menu for the current selection, and what choosing one of its items does.
    // Split from the showing so that the items and their effects can be checked directly.
    juce::PopupMenu createContextMenu();
    // The same menu opened from the keyboard (Shift+F10, the menu key), under the selection.
    void showContextMenuForSelection();
    // The key that opens a context menu on keyboards that have one.
    static int menuKeyCode();
    void contextMenuItemChosen (int itemId, int clickedRow, int clickedLibraryId);

    // The folder dropdown of the library pane, built and handled the same way.
    void openFolderDropdown();
    juce::PopupMenu createFolderDropdown (const std::shared_ptr<FolderDropdownAction>& action);
    void folderDropdownItemChosen (int itemId, const juce::StringArray& paths,
                                   const FolderDropdownAction& action);
    DirButton& getFolderButton() noexcept { return folderButton; }

    // Drop-target state while a drag hovers over the device pane.
    int getDropRow() const noexcept { return dropRow; }
    int getDropCount() const noexcept { return dropCount; }

    // What the Device pane says when "Not in library" finds nothing: every sound is saved.
    // Empty while the pane shows rows or another filter.
    juce::String getAllInLibraryMessage() const;
    float getSpinnerPhase() const noexcept { return spinnerPhase; }

    // The picture that follows the mouse while presets are dragged out of this pane.
    juce::Image createDragImage() const;

    // juce::Component, juce::ListBoxModel, juce::ScrollBar::Listener, juce::Timer,
    // juce::DragAndDropTarget, juce::FileDragAndDropTarget
    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    bool keyStateChanged (bool isKeyDown) override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::String getTooltipForRow (int row) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void deleteKeyPressed (int lastRowSelected) override;
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;
    void timerCallback() override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool isInterestedInFileDrag (const juce::StringArray& paths) override;
    void filesDropped (const juce::StringArray& paths, int x, int y) override;

private:
    // Far from the category ids (index + 2), which a model could never reach.
    static constexpr int notInLibraryFilterId = 1000;

    void modelChanged (const PaneChange& change);
    void showNewRows (bool wholePane);
    void showModelSelection (int rowToReveal = -1);
    void showDevice();
    void fillCategoryBox();
    void showFilter();
    void showState();
    void showConnecting();
    void applyAccentColour (juce::Colour accent);
    void layoutFilters();
    void updateListVisibility();
    void startDraggingSelection (const juce::MouseEvent& e);
    void renameEditorLostFocus();
    bool keyPressedByList (const juce::KeyPress& key);
    void showContextMenu (int row, const juce::MouseEvent& e);
    void showContextMenuAt (int row, juce::Point<int> screenPosition);
    void reopenFolderDropdownLater();
    void paintHeader (juce::Graphics& g, const PaneLayout& layout);
    void paintConnecting (juce::Graphics& g);
    void paintDisconnected (juce::Graphics& g);
    void paintAllInLibrary (juce::Graphics& g);
    void paintDeviceRow (juce::Graphics& g, const DeviceSlot& slot, juce::Rectangle<int> main,
                         juce::Rectangle<int> categoryColumn, bool highlighted);
    void paintDeviceMark (juce::Graphics& g, SoundIdentity::Mark mark, juce::Rectangle<int> area) const;
    void paintLibraryRow (juce::Graphics& g, const LibraryPreset& preset, juce::Rectangle<int> main,
                          juce::Rectangle<int> categoryColumn);

    // The data lives in the models; the pane shows it under the same names below, which is why
    // they come first. A pane owns both, but only the one of its kind is ever used: the other
    // stays empty, and getLibraryModel() or getDeviceModel() gives null for it.
    LibraryPaneModel libraryPaneModel;
    DevicePaneModel devicePaneModel;
    PaneModel* const model;
    LibraryPaneModel* const libraryModel;
    DevicePaneModel* const deviceModel;

    // The inline rename box; it remembers how it last lost the keyboard.
    struct RenameBox final : public juce::TextEditor
    {
        FocusChangeType lastFocusLoss = focusChangedDirectly;

        void focusLost (FocusChangeType cause) override
        {
            lastFocusLoss = cause;
            juce::TextEditor::focusLost (cause);
        }
    };

public:
    // The pane's state, public for reading: the editor and the operations change it only through
    // the functions above. The rows, states and folders are the models' own, seen read-only.
    int dropRow = -1;
    int dropCount = 0;
    // What the last drag out of this pane carried: library ids or slot numbers (the other is empty).
    juce::Array<int> dragLibraryIds;
    juce::Array<int> dragDeviceSlots;
    RenameBox renameEditor;
    juce::String renameOriginal;
    bool renaming = false;
    int renameKey = -1;
    int lastClickedRow = -1;
    // The menu key was down at the last change of the keys held.
    bool menuKeyWasDown = false;
    // While the pane hands the model's selection to the list, the list's echo is not news.
    bool restoringSelection = false;
    const Kind kind;
    const DeviceState& state = devicePaneModel.getState();
    const juce::String& disconnectedTitle = devicePaneModel.getDisconnectedMessageTitle();
    const juce::String& disconnectedDetail = devicePaneModel.getDisconnectedMessageDetail();
    const bool& connecting = devicePaneModel.isConnecting();
    float spinnerPhase = 0.0f;
    const DeviceInfo& currentDevice = model->getCurrentDevice();
    int slotDigits = 3;
    const juce::Array<LibraryPreset>& library = libraryPaneModel.getPresets();
    const juce::Array<LibraryPreset>& filteredLibrary = libraryPaneModel.getShownPresets();
    const int& nextLibraryId = libraryPaneModel.getNextLibraryId();
    const juce::Array<DeviceSlot>& device = devicePaneModel.getSlots();
    const juce::Array<DeviceSlot>& filteredDevice = devicePaneModel.getShownSlots();
    const juce::StringArray& folders = libraryPaneModel.getFolders();
    const int& numDefaultFolders = libraryPaneModel.getNumDefaultFolders();
    const juce::String& selectedFolder = libraryPaneModel.getSelectedFolder();
    const bool& folderUndoAvailable = libraryPaneModel.isFolderUndoAvailable();
    DragSelectListBox list;
    SearchField searchField;
    juce::ComboBox categoryBox;
    DirButton folderButton;
    std::unique_ptr<CategoryFilterLookAndFeel> categoryLookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPane)
};
