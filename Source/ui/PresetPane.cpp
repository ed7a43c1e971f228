#include "PresetPane.h"

#include "CategoryFilterLookAndFeel.h"
#include "SelectionRows.h"
#include "core/models/TessaryData.h"

#include <algorithm>
#include <vector>

using namespace SelectionRows;

namespace
{
constexpr int rowHeight = 36;
constexpr float spinnerStep = 0.22f;
constexpr float fullTurn = 6.2831855f;

// The characters a preset name may hold on the instruments: printable ASCII.
juce::String nameCharacters()
{
    juce::String characters;

    for (juce::juce_wchar c = 32; c <= 126; ++c)
        characters += juce::String::charToString (c);

    return characters;
}

// The rename box takes only what a preset name can hold, and tells which typed or pasted
// characters it left out, so that the user learns why they did not appear.
class StorableNameFilter : public juce::TextEditor::InputFilter
{
public:
    StorableNameFilter (int maxLength, std::function<void (const juce::String&)> onDroppedToUse)
        : restriction (maxLength, nameCharacters())
        , onDropped (std::move (onDroppedToUse))
    {
    }

    juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override
    {
        juce::String dropped;
        for (auto c : newInput)
            if (!(c >= 32 && c <= 126) && c != '\n' && c != '\r' && !dropped.containsChar (c))
                dropped += juce::String::charToString (c);

        if (dropped.isNotEmpty() && onDropped)
            onDropped (dropped);
        return restriction.filterNewText (editor, newInput);
    }

private:
    juce::TextEditor::LengthAndCharacterRestriction restriction;
    std::function<void (const juce::String&)> onDropped;
};

int decimalDigits (int value)
{
    return juce::String (std::abs (value)).length();
}
} // namespace

PresetPane::PresetPane (Kind paneKind)
    : kind (paneKind)
    , categoryLookAndFeel (std::make_unique<CategoryFilterLookAndFeel>())
{
    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setMultipleSelectionEnabled (true);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    list.getViewport()->setScrollBarsShown (true, false);
    list.onDragOut = [this] (const juce::MouseEvent& e) { startDraggingSelection (e); };
    list.onKeyFirst = [this] (const juce::KeyPress& key) { return keyPressedByList (key); };
    addAndMakeVisible (list);

    Theme::styleSingleLineEditor (renameEditor);
    renameEditor.setBorder (juce::BorderSize<int> (1));
    renameEditor.setIndents (4, 0);
    renameEditor.setJustification (juce::Justification::centredLeft);
    renameEditor.setFont (Theme::uiFont (13.5f, Theme::Weight::regular));
    renameEditor.setColour (juce::TextEditor::backgroundColourId, Theme::panel);
    renameEditor.onReturnKey = [this] { commitRename(); };
    renameEditor.onEscapeKey = [this] { cancelRename(); };
    renameEditor.onFocusLost = [this] { renameEditorLostFocus(); };
    addChildComponent (renameEditor);

    list.getVerticalScrollBar().addListener (this);

    searchField.setPlaceholder ("Filter...");
    searchField.onChange = [this] { refilter(); };
    addAndMakeVisible (searchField);

    categoryBox.setLookAndFeel (categoryLookAndFeel.get());
    categoryBox.addItem ("Category: All", 1);
    addNotInLibraryFilter();
    categoryBox.setSelectedId (1, juce::dontSendNotification);
    categoryBox.setJustificationType (juce::Justification::centredLeft);
    categoryBox.setColour (juce::ComboBox::backgroundColourId, Theme::inset);
    categoryBox.setColour (juce::ComboBox::textColourId, Theme::text);
    categoryBox.setColour (juce::ComboBox::outlineColourId, Theme::line);
    categoryBox.setColour (juce::ComboBox::arrowColourId, Theme::dim);
    categoryBox.onChange = [this] { refilter(); };
    addAndMakeVisible (categoryBox);

    if (kind == Kind::library)
    {
        folderButton.setPath (selectedFolder);
        folderButton.onClick = [this] { openFolderDropdown(); };
        addAndMakeVisible (folderButton);
    }

    applyAccentColour (Theme::getAccent (*this));
}

PresetPane::~PresetPane()
{
    stopTimer();

    categoryBox.setLookAndFeel (nullptr);
    list.getVerticalScrollBar().removeListener (this);
    list.setModel (nullptr);
}

//==============================================================================
void PresetPane::lookAndFeelChanged()
{
    applyAccentColour (Theme::getAccent (*this));
}

void PresetPane::applyAccentColour (juce::Colour accent)
{
    categoryLookAndFeel->setDeviceAccent (accent);
    renameEditor.setColour (juce::TextEditor::outlineColourId, accent);
    categoryBox.repaint();
    repaint();
}

void PresetPane::setCurrentDevice (const DeviceInfo& info)
{
    const auto keptCategory = currentDevice.modelId == info.modelId ? selectedCategory() : -1;

    currentDevice = info;
    // The order depends on the number of slots, which slot prefixes count.
    librarySorted.reset();
    applyAccentColour (info.accent);
    slotDigits = juce::jmax (1, decimalDigits (info.numSlots));

    categoryBox.clear (juce::dontSendNotification);
    categoryBox.addItem ("Category: All", 1);
    addNotInLibraryFilter();

    for (int i = 0; i < info.categoryNames.size(); ++i)
        categoryBox.addItem (TessaryData::categoryName (info, i), i + 2);

    categoryBox.setSelectedId (TessaryData::isValidCategory (info, keptCategory) ? keptCategory + 2 : 1,
                               juce::dontSendNotification);

    renameEditor.setInputFilter (new StorableNameFilter (info.nameLength,
                                                         [this] (const juce::String& dropped)
                                                         {
                                                             if (onRenameCharactersDropped)
                                                                 onRenameCharactersDropped (dropped);
                                                         }),
                                 true);

    refilter();
    repaint();
}

void PresetPane::setDevice (juce::Array<DeviceSlot> slots)
{
    device = std::move (slots);
    refilter();
    repaint();
}

void PresetPane::repaintDeviceSlot (int slot, const juce::String& name, int category)
{
    if (kind != Kind::device)
        return;

    auto entry =
        std::find_if (device.begin(), device.end(), [slot] (const DeviceSlot& s) { return s.slot == slot; });

    if (entry == device.end())
        return;

    entry->name = name;
    entry->category = category;

    // The count line counts all slots, so a slot that filled up or emptied changes it too.
    repaint (getPaneLayout().subtitle);

    if (isFilterActive())
    {
        refilter();
        return;
    }

    const auto row = firstRowShowingSlot (slot);

    if (row < 0)
        return;

    auto& shown = filteredDevice.getReference (row);
    shown.name = name;
    shown.category = category;
    list.repaintRow (row);
}

//==============================================================================
void PresetPane::setState (DeviceState newState)
{
    if (newState == state)
        return;

    cancelRename();
    state = newState;
    updateListVisibility();

    if (state != DeviceState::connected)
        list.deselectAllRows();

    repaint();
}

void PresetPane::setConnecting (bool shouldShowConnecting)
{
    if (shouldShowConnecting == connecting)
        return;

    connecting = shouldShowConnecting;
    updateListVisibility();

    if (connecting)
    {
        startTimerHz (30);
    }
    else
    {
        stopTimer();
        spinnerPhase = 0.0f;
    }

    repaint();
}

void PresetPane::updateListVisibility()
{
    list.setVisible (state == DeviceState::connected && !connecting);
}

void PresetPane::timerCallback()
{
    spinnerPhase += spinnerStep;

    if (spinnerPhase >= fullTurn)
        spinnerPhase -= fullTurn;

    repaint();
}

void PresetPane::setDisconnectedMessage (const juce::String& title, const juce::String& detail)
{
    if (title == disconnectedTitle && detail == disconnectedDetail)
        return;

    disconnectedTitle = title;
    disconnectedDetail = detail;
    repaint();
}

void PresetPane::setFolderList (const juce::StringArray& folderPaths, const juce::String& selected,
                                int numDefaults)
{
    folders = folderPaths;
    selectedFolder = selected;
    numDefaultFolders = numDefaults;

    if (kind == Kind::library)
        folderButton.setPath (selected.isEmpty() ? juce::String ("Choose folder...") : selected);

    repaint();
}

void PresetPane::setFolderUndoAvailable (bool available)
{
    folderUndoAvailable = available;
}

juce::String PresetPane::getSelectedFolder() const
{
    return selectedFolder;
}

const juce::Array<LibraryPreset>& PresetPane::getLibrary() const
{
    return library;
}

const juce::Array<DeviceSlot>& PresetPane::getDevice() const
{
    return device;
}

//==============================================================================
bool PresetPane::isFilterActive() const
{
    return searchField.getText().trim().isNotEmpty() || categoryBox.getSelectedId() != 1;
}

int PresetPane::selectedCategory() const
{
    return isNotInLibraryFilterOn() ? -1 : categoryBox.getSelectedId() - 2;
}

void PresetPane::refilter()
{
    cancelRename();

    // Remembered by what the rows show, not by row number, so the selection survives the new rows.
    RememberedKeys remembered;
    forEachSelectedRow (list,
                        [&] (int row)
                        {
                            if (kind == Kind::device && juce::isPositiveAndBelow (row, filteredDevice.size()))
                                remembered.add (filteredDevice.getReference (row).slot);
                            else if (kind == Kind::library &&
                                     juce::isPositiveAndBelow (row, filteredLibrary.size()))
                                remembered.add (filteredLibrary.getReference (row).id);
                        });
    remembered.seal();

    const auto text = searchField.getText().trim();
    const auto category = selectedCategory();
    const auto notInLibraryOnly = isNotInLibraryFilterOn();

    restoringSelection = true;
    list.deselectAllRows();

    AscendingRows reselected;

    if (kind == Kind::device)
    {
        filteredDevice.clearQuick();

        for (const auto& slot : device)
        {
            const auto textPasses =
                text.isEmpty() || (!slot.isEmpty() && slot.name.containsIgnoreCase (text));
            const auto categoryPasses = category < 0 || (!slot.isEmpty() && slot.category == category);
            const auto markPasses =
                !notInLibraryOnly || getDeviceMark (slot.slot) == SoundIdentity::Mark::notInLibrary;

            if (!(textPasses && categoryPasses && markPasses))
                continue;

            if (remembered.contains (slot.slot))
                reselected.add (filteredDevice.size());

            filteredDevice.add (slot);
        }
    }
    else
    {
        filteredLibrary.clearQuick();

        for (const auto& preset : library)
        {
            if (!passesLibraryFilter (preset, text, category))
                continue;

            if (remembered.contains (preset.id))
                reselected.add (filteredLibrary.size());

            filteredLibrary.add (preset);
        }
    }

    list.updateContent();

    if (!reselected.isEmpty())
        list.setSelectedRows (reselected.build(), juce::sendNotification);

    restoringSelection = false;

    if (onSelectionChanged)
        onSelectionChanged();

    list.repaint();
    repaint();
}

//==============================================================================
juce::Array<int> PresetPane::getSelectedLibraryIds() const
{
    juce::Array<int> ids;

    if (kind != Kind::library)
        return ids;

    forEachSelectedRow (list,
                        [&] (int row)
                        {
                            if (juce::isPositiveAndBelow (row, filteredLibrary.size()))
                                ids.add (filteredLibrary.getReference (row).id);
                        });

    return ids;
}

juce::Array<int> PresetPane::getSelectedDeviceSlots() const
{
    juce::Array<int> slots;

    if (kind != Kind::device)
        return slots;

    forEachSelectedRow (list,
                        [&] (int row)
                        {
                            if (juce::isPositiveAndBelow (row, filteredDevice.size()))
                                slots.add (filteredDevice.getReference (row).slot);
                        });

    return slots;
}

int PresetPane::numSelected() const
{
    return list.getNumSelectedRows();
}

int PresetPane::numSelectedFilled() const
{
    if (kind == Kind::library)
        return numSelected();

    int count = 0;
    forEachSelectedRow (list,
                        [&] (int row)
                        {
                            if (isFilledRow (row))
                                ++count;
                        });

    return count;
}

int PresetPane::getUsedSlots() const
{
    return static_cast<int> (std::count_if (device.begin(), device.end(),
                                            [] (const DeviceSlot& slot) { return !slot.isEmpty(); }));
}

int PresetPane::getTotalSlots() const
{
    return currentDevice.numSlots;
}

bool PresetPane::isFilledRow (int row) const
{
    return juce::isPositiveAndBelow (row, filteredDevice.size()) &&
           !filteredDevice.getReference (row).isEmpty();
}

int PresetPane::firstRowShowingSlot (int slot) const
{
    for (int row = 0; row < filteredDevice.size(); ++row)
        if (filteredDevice.getReference (row).slot == slot)
            return row;

    return -1;
}

//==============================================================================
void PresetPane::clearSelection()
{
    list.deselectAllRows();
}

void PresetPane::selectAllFilled()
{
    if (kind != Kind::device)
        return;

    AscendingRows filled;

    for (int row = 0; row < filteredDevice.size(); ++row)
        if (!filteredDevice.getReference (row).isEmpty())
            filled.add (row);

    // One notification for the whole change rather than one per row.
    restoringSelection = true;
    list.deselectAllRows();

    if (!filled.isEmpty())
        list.setSelectedRows (filled.build(), juce::sendNotification);
    restoringSelection = false;

    if (onSelectionChanged)
        onSelectionChanged();
}

void PresetPane::selectDeviceSlotRow (int slot)
{
    const auto row = firstRowShowingSlot (slot);

    if (row >= 0)
        list.selectRow (row, false, true);
}

void PresetPane::selectDeviceSlotRun (int slot, int count)
{
    list.deselectAllRows();

    const auto first = firstRowShowingSlot (slot);

    if (first < 0 || count < 1)
        return;

    const auto last = juce::jmin (first + count - 1, getNumRows() - 1);
    juce::SparseSet<int> run;
    run.addRange ({first, last + 1});
    list.setSelectedRows (run, juce::sendNotification);
}

void PresetPane::followDeviceSlot (int slot)
{
    if (kind != Kind::device)
        return;

    const auto row = firstRowShowingSlot (slot);

    if (row < 0)
        return;

    const auto position = list.getRowPosition (row, true);

    if (position.getY() < 0 || position.getBottom() > list.getHeight())
        list.selectRow (row, false, true);
}

void PresetPane::restoreDragSelection()
{
    RememberedKeys keys;
    for (auto key : (kind == Kind::device ? dragDeviceSlots : dragLibraryIds))
        keys.add (key);
    keys.seal();

    AscendingRows rows;

    for (int row = 0; row < getNumRows(); ++row)
        if (keys.contains (kind == Kind::device ? filteredDevice.getReference (row).slot
                                                : filteredLibrary.getReference (row).id))
            rows.add (row);

    list.deselectAllRows();

    if (!rows.isEmpty())
        list.setSelectedRows (rows.build(), juce::sendNotification);
}

void PresetPane::selectedRowsChanged (int)
{
    lastClickedRow = -1;
    // The box belongs to the row it was opened on.
    if (!restoringSelection)
        cancelRename();

    if (!restoringSelection && onSelectionChanged)
        onSelectionChanged();
}

int PresetPane::getNumRows()
{
    return kind == Kind::device ? filteredDevice.size() : filteredLibrary.size();
}

//==============================================================================
namespace
{
// Far from the category ids (index + 2), which a model could never reach.
constexpr int notInLibraryFilterId = 1000;
} // namespace

void PresetPane::addNotInLibraryFilter()
{
    if (kind != Kind::device)
        return;
    categoryBox.addItem ("Not in library", notInLibraryFilterId);
    categoryBox.setItemEnabled (notInLibraryFilterId, !deviceMarks.empty());
}

bool PresetPane::isNotInLibraryFilterOn() const
{
    return kind == Kind::device && categoryBox.getSelectedId() == notInLibraryFilterId;
}

void PresetPane::showNotInLibraryOnly (bool on)
{
    if (kind == Kind::device)
        categoryBox.setSelectedId (on ? notInLibraryFilterId : 1, juce::sendNotificationSync);
}

void PresetPane::setDeviceMarks (std::map<int, SoundIdentity::Mark> marks)
{
    if (kind != Kind::device || marks == deviceMarks)
        return;
    deviceMarks = std::move (marks);
    categoryBox.setItemEnabled (notInLibraryFilterId, !deviceMarks.empty());

    // Without marks there is nothing the filter could show.
    if (deviceMarks.empty() && isNotInLibraryFilterOn())
        categoryBox.setSelectedId (1, juce::dontSendNotification);
    if (isFilterActive())
        refilter();
    list.repaint();
}

SoundIdentity::Mark PresetPane::getDeviceMark (int slot) const
{
    const auto found = deviceMarks.find (slot);
    return found != deviceMarks.end() ? found->second : SoundIdentity::Mark::none;
}

void PresetPane::selectDeviceSlots (const juce::Array<int>& slots)
{
    list.deselectAllRows();
    juce::SparseSet<int> rows;
    for (int row = 0; row < filteredDevice.size(); ++row)
        if (slots.contains (filteredDevice.getReference (row).slot))
            rows.addRange ({row, row + 1});
    if (!rows.isEmpty())
        list.setSelectedRows (rows, juce::sendNotification);
}
