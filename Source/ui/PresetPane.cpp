/*
 * Builds the pane's controls and keeps them in step with the pane's model. The constructor picks
 * the model of the pane's kind and routes every model notification through modelChanged, which
 * hands each kind of PaneChange to a show function that refreshes only the widgets it touches.
 * While the model's selection is copied into the list, restoringSelection is set so that the
 * list's own selection echoes are ignored, and onSelectionChanged fires once afterwards. A 30 Hz
 * timer turns the connecting spinner only while the device pane is connecting, and the destructor
 * stops it and unhooks every link before the members go.
 */
#include "PresetPane.h"

#include "CategoryFilterLookAndFeel.h"
#include "core/models/TessaryData.h"

namespace
{
constexpr int rowHeight = 36;
// Radians added per timer tick; at the 30 Hz rate set in showConnecting that is 6.6 radians a
// second, a little more than one turn.
constexpr float spinnerStep = 0.22f;
// One full turn, two pi, at float precision.
constexpr float fullTurn = 6.2831855f;

// The characters a preset name may hold on the instruments: printable ASCII.
juce::String nameCharacters()
{
    juce::String characters;

    // Codes 32 (space) through 126, so 95 characters in all.
    for (juce::juce_wchar c = 32; c <= 126; ++c)
        characters += juce::String::charToString (c);

    return characters;
}

// The rename box takes only what a preset name can hold, and tells which typed or pasted
// characters it left out, so that the user learns why they did not appear.
class StorableNameFilter : public juce::TextEditor::InputFilter
{
public:
    // The restriction caps the text at maxLength and keeps only nameCharacters; onDropped hears
    // about what it would strip.
    StorableNameFilter (int maxLength, std::function<void (const juce::String&)> onDroppedToUse)
        : restriction (maxLength, nameCharacters())
        , onDropped (std::move (onDroppedToUse))
    {
    }

    juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override
    {
        // Each unstorable character is reported once, however often it was typed. Line breaks are
        // left out of the report, although the restriction drops them as well.
        juce::String dropped;
        for (auto c : newInput)
            if (!(c >= 32 && c <= 126) && c != '\n' && c != '\r' && !dropped.containsChar (c))
                dropped += juce::String::charToString (c);

        if (dropped.isNotEmpty() && onDropped)
            onDropped (dropped);
        // The text actually inserted comes from the restriction, which also trims it to the length
        // limit.
        return restriction.filterNewText (editor, newInput);
    }

private:
    juce::TextEditor::LengthAndCharacterRestriction restriction;
    std::function<void (const juce::String&)> onDropped;
};

// Digit count of the magnitude: 128 gives 3, -5 gives 1, 0 gives 1.
int decimalDigits (int value)
{
    return juce::String (std::abs (value)).length();
}
} // namespace

// Only the model of the given kind is reachable: the pointer for the other kind stays null for the
// pane's whole life.
PresetPane::PresetPane (Kind paneKind)
    : model (paneKind == Kind::library ? static_cast<PaneModel*> (&libraryPaneModel) : &devicePaneModel)
    , libraryModel (paneKind == Kind::library ? &libraryPaneModel : nullptr)
    , deviceModel (paneKind == Kind::device ? &devicePaneModel : nullptr)
    , kind (paneKind)
    , categoryLookAndFeel (std::make_unique<CategoryFilterLookAndFeel>())
{
    // Every model notification arrives here; the destructor clears this hook before the model is
    // destroyed.
    model->onChange = [this] (const PaneChange& change) { modelChanged (change); };

    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setMultipleSelectionEnabled (true);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    // Vertical scroll bar only; the rows never scroll sideways.
    list.getViewport()->setScrollBarsShown (true, false);
    // A drag that leaves the list carries the current selection, and keys reach keyPressedByList
    // before the list's own handling.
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
    // Added hidden; a rename shows it over the row being edited.
    addChildComponent (renameEditor);

    // Scrolling reaches scrollBarMoved; the destructor removes this listener.
    list.getVerticalScrollBar().addListener (this);

    searchField.setPlaceholder ("Filter...");
    // Each change to the search text filters the rows again.
    searchField.onChange = [this] { refilter(); };
    addAndMakeVisible (searchField);

    categoryBox.setLookAndFeel (categoryLookAndFeel.get());
    categoryBox.setJustificationType (juce::Justification::centredLeft);
    categoryBox.setColour (juce::ComboBox::backgroundColourId, Theme::inset);
    categoryBox.setColour (juce::ComboBox::textColourId, Theme::text);
    categoryBox.setColour (juce::ComboBox::outlineColourId, Theme::line);
    categoryBox.setColour (juce::ComboBox::arrowColourId, Theme::dim);
    categoryBox.onChange = [this]
    {
        refilter();
        // Another filter shows other rows: from the first one.
        list.getViewport()->setViewPosition (0, 0);
        repaint();
    };
    addAndMakeVisible (categoryBox);

    // Only the library pane has a folder button; the device pane leaves it unparented and hidden.
    if (libraryModel != nullptr)
    {
        folderButton.setPath (libraryModel->getSelectedFolder());
        folderButton.onClick = [this] { openFolderDropdown(); };
        addAndMakeVisible (folderButton);
    }

    // Run last, once every control exists: the box is filled from the current device and the
    // accent is applied to all the styled parts.
    fillCategoryBox();
    applyAccentColour (Theme::getAccent (*this));
}

PresetPane::~PresetPane()
{
    // No spinner tick may repaint a pane that is being taken apart.
    stopTimer();

    // The model outlives this body as a member, so the hook is cleared to keep it from calling
    // back into a half-destroyed pane.
    model->onChange = nullptr;
    // The look and feel is declared after the box and so is destroyed before it; the box must not
    // keep pointing at it.
    categoryBox.setLookAndFeel (nullptr);
    list.getVerticalScrollBar().removeListener (this);
    // The pane is the list's model, so the list has to drop it first.
    list.setModel (nullptr);
}

//==============================================================================
void PresetPane::modelChanged (const PaneChange& change)
{
    switch (change.what)
    {
        // A new set of rows repaints the whole pane; rows only added repaint just the count line.
        case PaneChange::What::rows:
            showNewRows (true);
            break;
        case PaneChange::What::rowsAdded:
            showNewRows (false);
            break;
        case PaneChange::What::row:
            // The count line counts all slots, so a slot that filled up or emptied changes it too.
            repaint (getPaneLayout().subtitle);
            // A negative row means no single row changed, so only the count line is redrawn.
            if (change.row >= 0)
                list.repaintRow (change.row);
            break;
        case PaneChange::What::selection:
            showModelSelection (change.row);
            break;
        case PaneChange::What::filter:
            showFilter();
            break;
        case PaneChange::What::device:
            showDevice();
            repaint();
            break;
        case PaneChange::What::countLine:
            repaint (getPaneLayout().subtitle);
            break;
        case PaneChange::What::marks:
            // The "Not in library" filter can be picked only on the device pane, and only once
            // there are compare marks.
            categoryBox.setItemEnabled (notInLibraryFilterId,
                                        deviceModel != nullptr && deviceModel->hasMarks());
            list.repaint();
            break;
        case PaneChange::What::state:
            showState();
            break;
        case PaneChange::What::connecting:
            showConnecting();
            break;
        case PaneChange::What::texts:
            repaint();
            break;
        case PaneChange::What::folders:
            if (libraryModel != nullptr)
            {
                const auto& selected = libraryModel->getSelectedFolder();
                // The button reads "All library folders" while every folder is shown, a prompt
                // when no folder is chosen, and otherwise the chosen path.
                folderButton.setPath (libraryModel->isShowingAllFolders()
                                          ? juce::String ("All library folders")
                                      : selected.isEmpty() ? juce::String ("Choose folder...")
                                                           : selected);
            }
            repaint();
            break;
    }
}

void PresetPane::showNewRows (bool wholePane)
{
    // The box belongs to a row that may have moved or gone.
    cancelRename();

    // Deselecting, reloading and reselecting would each notify selectedRowsChanged; the flag mutes
    // those echoes until the model's selection is back in the list.
    restoringSelection = true;
    list.deselectAllRows();
    list.updateContent();

    // With no selection in the model the list stays fully deselected.
    if (const auto& selected = model->getSelectedRows(); !selected.isEmpty())
        list.setSelectedRows (selected, juce::sendNotification);

    restoringSelection = false;

    // Listeners hear one change for the whole reload.
    if (onSelectionChanged)
        onSelectionChanged();

    list.repaint();

    if (wholePane)
        repaint();
    else
        repaint (getPaneLayout().subtitle);
}

void PresetPane::showModelSelection (int rowToReveal)
{
    // The box belongs to the row it was opened on.
    cancelRename();

    // One notification for the whole change rather than one per row.
    restoringSelection = true;
    list.deselectAllRows();

    if (const auto& selected = model->getSelectedRows(); !selected.isEmpty())
        list.setSelectedRows (selected, juce::sendNotification);

    restoringSelection = false;

    // The default of -1 keeps the current scroll position.
    if (rowToReveal >= 0)
        list.scrollToEnsureRowIsOnscreen (rowToReveal);

    if (onSelectionChanged)
        onSelectionChanged();
}

void PresetPane::showDevice()
{
    const auto& info = model->getCurrentDevice();
    applyAccentColour (info.accent);
    // Width of the slot numbers: a device with 128 slots gives 3, so slot 7 is drawn as 007; a
    // zero slot count still gives 1.
    slotDigits = juce::jmax (1, decimalDigits (info.numSlots));
    fillCategoryBox();

    // A new filter for each device, since each one limits names to its own length; the true hands
    // its ownership to the editor, which deletes the previous one.
    renameEditor.setInputFilter (new StorableNameFilter (info.nameLength,
                                                         [this] (const juce::String& dropped)
                                                         {
                                                             if (onRenameCharactersDropped)
                                                                 onRenameCharactersDropped (dropped);
                                                         }),
                                 true);
}

void PresetPane::fillCategoryBox()
{
    const auto& info = model->getCurrentDevice();
    categoryBox.clear (juce::dontSendNotification);
    // Id 1 is "All"; category i takes id i + 2, so category 0 is id 2, well clear of the "Not in
    // library" id.
    categoryBox.addItem ("Category: All", 1);

    if (deviceModel != nullptr)
    {
        categoryBox.addItem ("Not in library", notInLibraryFilterId);
        categoryBox.setItemEnabled (notInLibraryFilterId, deviceModel->hasMarks());
    }

    for (int i = 0; i < info.categoryNames.size(); ++i)
        categoryBox.addItem (TessaryData::categoryName (info, i), i + 2);

    // Clearing the box lost its selection; showFilter selects the model's filter again.
    showFilter();
}

void PresetPane::showFilter()
{
    const auto& filter = model->getFilter();
    // A category of 3 selects id 5; a category of -1 gives id 1, "All". An id the box lacks, such
    // as a category the new device does not have, also falls back to "All".
    const auto id = filter.notInLibraryOnly ? notInLibraryFilterId : filter.category + 2;
    categoryBox.setSelectedId (categoryBox.indexOfItemId (id) >= 0 ? id : 1, juce::dontSendNotification);

    // Text is written only when it differs, so typing in the field is not overwritten, and it is
    // written without a change message.
    if (searchField.getText() != filter.getText())
    {
        searchField.editor.setText (filter.getText(), false);
        searchField.repaint();
    }
}

void PresetPane::showState()
{
    // The rename box belongs to a list that may be about to be hidden.
    cancelRename();
    updateListVisibility();
    repaint();
}

void PresetPane::showConnecting()
{
    updateListVisibility();

    // The phase goes back to 0 when connecting ends, so the next spinner starts from the same
    // angle.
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

void PresetPane::updateListVisibility()
{
    // The library pane always shows its list; the device pane shows it only while connected and
    // not connecting, and otherwise paint draws the connecting or disconnected face in its place.
    list.setVisible (deviceModel == nullptr ||
                     (deviceModel->getState() == DeviceState::connected && !deviceModel->isConnecting()));
}

void PresetPane::timerCallback()
{
    spinnerPhase += spinnerStep;

    // The phase stays within one turn, between 0 and fullTurn.
    if (spinnerPhase >= fullTurn)
        spinnerPhase -= fullTurn;

    repaint();
}
