/*
 * Builds the Device History window's content from two list boxes: one of changes and one of the
 * presets the selected change kept. Each list is painted by a small ListBoxModel that reads the
 * window's row vectors. Data moves show → refilter → showKeptOfSelection → updateButtons. show
 * stores the listing, and refilter rebuilds changeRows from the search text and selects the first
 * row. showKeptOfSelection then rebuilds keptRows and keptCategories in step for that row.
 * changeRows holds indices into listing.changes, so it has to be rebuilt whenever the listing is
 * replaced. The buttons and combo boxes only call the plugged-in actions, and each action is
 * checked for being set first.
 */
#include "app/logs/HistoryWindow.h"

#include "core/library/PresetFiles.h"
#include "core/models/DeviceCatalog.h"
#include "ui/Theme.h"

namespace
{
constexpr int rowHeight = 26;
constexpr int margin = 16;

// An unselected row draws nothing here and keeps the list's background colour. A selected row gets
// a full fill plus a 2-pixel accent strip on its left edge.
void drawRowBackground (juce::Graphics& g, const juce::Component& list, int width, int height, bool selected)
{
    if (!selected)
        return;
    g.setColour (Theme::getSelection (list));
    g.fillRect (0, 0, width, height);
    g.setColour (Theme::getAccent (list));
    g.fillRect (0, 0, 2, height);
}

// Columns laid out left to right as fractions of the width.
void drawColumns (juce::Graphics& g, const juce::StringArray& texts, const std::vector<float>& widths,
                  int width, int height, const juce::Colour& first)
{
    // Columns start 10 pixels in, and each takes its fraction of the width less 20. With width
    // 520, the 0.40 column is 0.40 × 500 = 200 pixels wide. widths needs at least as many entries
    // as texts.
    float x = 10.0f;
    for (int i = 0; i < texts.size(); ++i)
    {
        const auto w = widths[(size_t) i] * static_cast<float> (width - 20);
        g.setColour (i == 0 ? first : Theme::text);
        g.setFont (i == 0 ? Theme::monoFont (11.5f) : Theme::uiFont (13.5f));
        // Text stops 8 pixels short of the column's end and stays on one line, squeezed to as
        // little as 80% before it is cut short.
        g.drawFittedText (
            texts[i], juce::Rectangle<float> (x, 0.0f, w - 8.0f, static_cast<float> (height)).toNearestInt(),
            juce::Justification::centredLeft, 1, 0.8f);
        x += w;
    }
}

void styleList (juce::ListBox& list)
{
    list.setRowHeight (rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, Theme::panel);
    list.setColour (juce::ListBox::outlineColourId, Theme::paneBorder);
    list.setOutlineThickness (1);
}

juce::String retentionText (int keep)
{
    // 0 is the "Unlimited" entry of retentionChoices, and any other count reads as "N changes".
    return keep == 0 ? juce::String ("Unlimited") : juce::String (keep) + " changes";
}
} // namespace

//==============================================================================
class HistoryWindow::ChangeRows : public juce::ListBoxModel
{
public:
    explicit ChangeRows (HistoryWindow& w)
        : window (w)
    {
    }

    // Counts the filtered rows, not every change in the listing.
    int getNumRows() override { return static_cast<int> (window.changeRows.size()); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (!juce::isPositiveAndBelow (row, getNumRows()))
            return;
        drawRowBackground (g, window.changeList, width, height, selected);
        // A row number is first mapped through changeRows to an index into listing.changes.
        const auto& change = window.listing.changes[window.changeRows[(size_t) row]];
        // Slots already undone are added back in, so a change with 3 listed slots and 2 undone
        // ones shows "5 slots".
        const auto slots = static_cast<int> (change.slots.size()) + change.undoneSlots;
        // Fully undone takes precedence; otherwise any undone slot gives "Partly undone", and none
        // leaves the column empty.
        const auto undone = DeviceHistory::isUndone (change) ? "Undone"
                            : change.undoneSlots > 0         ? "Partly undone"
                                                             : "";
        drawColumns (g,
                     {DeviceHistory::localTimeText (change), DeviceHistory::operationText (change),
                      juce::String (slots) + (slots == 1 ? " slot" : " slots"), undone},
                     {0.40f, 0.20f, 0.16f, 0.24f}, width, height, Theme::dim);
    }

    void selectedRowsChanged (int) override { window.showKeptOfSelection(); }

private:
    HistoryWindow& window;
};

class HistoryWindow::KeptRows : public juce::ListBoxModel
{
public:
    explicit KeptRows (HistoryWindow& w)
        : window (w)
    {
    }

    int getNumRows() override { return static_cast<int> (window.keptRows.size()); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (!juce::isPositiveAndBelow (row, getNumRows()))
            return;
        drawRowBackground (g, window.keptList, width, height, selected);
        // keptRows and keptCategories share row numbers, because showKeptOfSelection pushes to
        // both together.
        const auto& kept = window.keptRows[(size_t) row];
        // A slot that was emptied rather than overwritten has no written name and shows
        // "(emptied)".
        const auto replacedBy =
            kept.slot.writtenName.isNotEmpty() ? kept.slot.writtenName : juce::String ("(emptied)");
        drawColumns (g,
                     {juce::String (kept.slot.slot).paddedLeft ('0', 3), kept.slot.previousName,
                      window.keptCategories[(size_t) row], replacedBy},
                     {0.12f, 0.36f, 0.18f, 0.34f}, width, height, Theme::faint);
    }

    void selectedRowsChanged (int) override { window.updateButtons(); }

    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override
    {
        // The description is the same fixed string for every drag; the rows being dragged come
        // from selectedKept.
        return rows.isEmpty() ? juce::var() : juce::var (dragDescription);
    }

private:
    HistoryWindow& window;
};

//==============================================================================
const juce::Array<int>& HistoryWindow::retentionChoices()
{
    // The order here is the order of the retention box's items, so a box index maps straight to a
    // count. 0 means unlimited.
    static const juce::Array<int> choices{10, 25, 50, 100, 200, 500, 0};
    return choices;
}

HistoryWindow::HistoryWindow()
    : changeModel (std::make_unique<ChangeRows> (*this))
    , keptModel (std::make_unique<KeptRows> (*this))
{
    title.setFont (Theme::uiFont (17.0f, Theme::Weight::semibold));
    title.setColour (juce::Label::textColourId, Theme::text);
    addAndMakeVisible (title);

    // Item IDs start at 1, since a ComboBox reserves 0 for no selection, so a box index equals the
    // index in getModels().
    for (const auto& entry : DeviceCatalog::getModels())
        modelBox.addItem (entry.info.name, modelBox.getNumItems() + 1);
    modelBox.onChange = [this]
    {
        const auto models = DeviceCatalog::getModels();
        const auto index = modelBox.getSelectedItemIndex();
        // Picking the model already shown (names compared without case) does nothing; only a
        // different model reaches modelChosen.
        if (juce::isPositiveAndBelow (index, static_cast<int> (models.size())) &&
            !models[(size_t) index].info.name.equalsIgnoreCase (model.name) && actions.modelChosen)
            actions.modelChosen (models[(size_t) index].info);
    };
    addAndMakeVisible (modelBox);

    search.setPlaceholder ("Search kept presets by name");
    search.onChange = [this] { refilter(); };
    // Escape closes the window from the search field too, as from anywhere else in it.
    search.editor.onEscapeKey = [this]
    {
        if (actions.close)
            actions.close();
    };
    addAndMakeVisible (search);

    changeList.setModel (changeModel.get());
    keptList.setModel (keptModel.get());
    // Only the kept list allows several rows: saving takes any number, while restoring needs
    // exactly one.
    keptList.setMultipleSelectionEnabled (true);
    styleList (changeList);
    styleList (keptList);
    addAndMakeVisible (changeList);
    addAndMakeVisible (keptList);

    for (auto* label : {&storeInfo, &retentionLabel})
    {
        label->setFont (Theme::uiFont (12.5f));
        label->setColour (juce::Label::textColourId, Theme::dim);
        addAndMakeVisible (*label);
    }
    retentionLabel.setText ("Keep per instrument:", juce::dontSendNotification);
    retentionLabel.setJustificationType (juce::Justification::centredRight);

    for (const auto keep : retentionChoices())
        retentionBox.addItem (retentionText (keep), retentionBox.getNumItems() + 1);
    retentionBox.setTooltip ("Older changes are removed when the next change is kept");
    retentionBox.onChange = [this]
    {
        const auto index = retentionBox.getSelectedItemIndex();
        // The index is -1 while the box shows free text from setRetention, and the range check
        // then skips the action.
        if (juce::isPositiveAndBelow (index, retentionChoices().size()) && actions.retentionChosen)
            actions.retentionChosen (retentionChoices()[index]);
    };
    addAndMakeVisible (retentionBox);

    saveButton.onClick = [this]
    {
        if (const auto chosen = selectedKept(); !chosen.empty() && actions.saveToLibrary)
            actions.saveToLibrary (chosen);
    };
    restoreButton.onClick = [this]
    {
        // The click repeats the rules updateButtons uses, so a stale enabled state cannot restore
        // with zero or several rows, or with restore turned off.
        if (const auto chosen = selectedKept(); chosen.size() == 1 && canRestore && actions.restoreToSlot)
            actions.restoreToSlot (chosen.front());
    };
    deleteButton.onClick = [this]
    {
        if (const auto change = selectedChange(); change.has_value() && actions.deleteChange)
            actions.deleteChange (*change);
    };
    closeButton.onClick = [this]
    {
        if (actions.close)
            actions.close();
    };
    for (auto* button : {&saveButton, &restoreButton, &deleteButton, &closeButton})
        addAndMakeVisible (*button);

    // Focus lets keyPressed receive Escape and the typing that is forwarded to the search field.
    setWantsKeyboardFocus (true);
    setSize (900, 560);
    // Nothing is selected yet, so save, restore and delete all start disabled.
    updateButtons();
}

HistoryWindow::~HistoryWindow()
{
    // Both lists drop their models before any member is torn down.
    changeList.setModel (nullptr);
    keptList.setModel (nullptr);
}

void HistoryWindow::show (const DeviceInfo& modelToShow, DeviceHistory::Listing newListing, bool restorable)
{
    // Taken before the listing is replaced, because selectedChange reads listing and changeRows,
    // which are about to change.
    const auto previous = selectedChange();
    model = modelToShow;
    listing = std::move (newListing);
    canRestore = restorable;

    title.setText ("Device History - " + model.name, juce::dontSendNotification);
    const auto models = DeviceCatalog::getModels();
    // dontSendNotification keeps modelBox.onChange from firing. If no model name matches, the box
    // keeps its earlier selection.
    for (size_t i = 0; i < models.size(); ++i)
        if (models[i].info.name.equalsIgnoreCase (model.name))
            modelBox.setSelectedItemIndex (static_cast<int> (i), juce::dontSendNotification);

    // refilter selects row 0. A change from the old listing with the same folder then takes the
    // selection instead; if it is gone, row 0 stays.
    refilter();
    if (previous.has_value())
        for (size_t row = 0; row < changeRows.size(); ++row)
            if (listing.changes[changeRows[row]].folder == previous->folder)
                selectChangeRow (static_cast<int> (row));
}

void HistoryWindow::setStoreInfo (const juce::String& text)
{
    storeInfo.setText (text, juce::dontSendNotification);
}

void HistoryWindow::setRetention (int keep)
{
    // A count not offered, such as 30, shows as the text "30 changes" with no item selected.
    const auto index = retentionChoices().indexOf (keep);
    if (index >= 0)
        retentionBox.setSelectedItemIndex (index, juce::dontSendNotification);
    else
        retentionBox.setText (retentionText (keep), juce::dontSendNotification);
}

void HistoryWindow::setCanRestore (bool restorable)
{
    canRestore = restorable;
    // Only the restore button depends on canRestore, so the buttons are refreshed rather than the
    // lists.
    updateButtons();
}

void HistoryWindow::setSearchText (const juce::String& text)
{
    // Without the editor's change message: it would arrive later and filter again.
    search.editor.setText (text, false);
    search.repaint();
    refilter();
}

void HistoryWindow::refilter()
{
    // While searching, only the changes that kept a matching preset are listed.
    const auto text = search.getText().trim();
    std::vector<size_t> rows;
    // With no search text every change is listed, in listing order.
    if (text.isEmpty())
    {
        for (size_t i = 0; i < listing.changes.size(); ++i)
            rows.push_back (i);
    }
    else
    {
        for (const auto& found : DeviceHistory::search (listing, text))
            if (rows.empty() || rows.back() != found.change)
                rows.push_back (found.change);
    }

    changeRows = std::move (rows);
    // deselectAllRows and selectRow fire selectedRowsChanged, but the direct call below also
    // rebuilds the kept list when no selection callback comes, for example with no changes listed.
    changeList.updateContent();
    changeList.deselectAllRows();
    if (!changeRows.empty())
        changeList.selectRow (0);
    showKeptOfSelection();
    changeList.repaint();
}

void HistoryWindow::showKeptOfSelection()
{
    keptRows.clear();
    keptCategories.clear();
    const auto row = changeList.getSelectedRow();
    if (juce::isPositiveAndBelow (row, static_cast<int> (changeRows.size())))
    {
        // The same search text narrows the kept presets by their previous name, ignoring case, so
        // the right list matches the search that picked the change.
        const auto text = search.getText().trim();
        const auto index = changeRows[(size_t) row];
        const auto& change = listing.changes[index];
        for (auto& kept : DeviceHistory::keptPresetsOf (listing, index))
        {
            if (text.isNotEmpty() && !kept.slot.previousName.containsIgnoreCase (text))
                continue;
            // The category index comes from the library preset built from the kept preset's file,
            // and its name is looked up in the shown model's categoryNames.
            const auto file = SnapshotStore::holding (change).keptPresetFile (change, kept.slot);
            const auto category = MidiSysex::makeLibraryPreset (model, file).category;
            keptCategories.push_back (model.categoryNames[category]);
            keptRows.push_back (std::move (kept));
        }
    }
    keptList.updateContent();
    // Clearing the selection leaves save and restore disabled until the user picks rows.
    keptList.deselectAllRows();
    keptList.repaint();
    updateButtons();
}

void HistoryWindow::updateButtons()
{
    // Save needs at least one kept row, restore exactly one plus canRestore, and delete a selected
    // change.
    const auto chosen = keptList.getNumSelectedRows();
    saveButton.setEnabled (chosen > 0);
    restoreButton.setEnabled (chosen == 1 && canRestore);
    deleteButton.setEnabled (selectedChange().has_value());
}

std::vector<HistoryWindow::KeptPreset> HistoryWindow::selectedKept() const
{
    std::vector<KeptPreset> chosen;
    for (int i = 0; i < keptList.getNumSelectedRows(); ++i)
        if (const auto row = keptList.getSelectedRow (i);
            juce::isPositiveAndBelow (row, static_cast<int> (keptRows.size())))
            chosen.push_back (keptRows[(size_t) row]);
    return chosen;
}

std::optional<SnapshotStore::Change> HistoryWindow::selectedChange() const
{
    const auto row = changeList.getSelectedRow();
    if (!juce::isPositiveAndBelow (row, static_cast<int> (changeRows.size())))
        return std::nullopt;
    // Returns a copy of the change, not a reference into the listing.
    return listing.changes[changeRows[(size_t) row]];
}

void HistoryWindow::selectChangeRow (int row)
{
    changeList.selectRow (row);
    showKeptOfSelection();
}

void HistoryWindow::selectKeptRows (juce::Range<int> rows)
{
    juce::SparseSet<int> set;
    // The range's end is exclusive: Range (1, 3) selects rows 1 and 2.
    set.addRange (rows);
    keptList.setSelectedRows (set);
    updateButtons();
}

void HistoryWindow::paint (juce::Graphics& g)
{
    g.fillAll (Theme::bg);
    // A window of its own over the editor: its edge keeps it apart from the panes behind it.
    g.setColour (Theme::paneBorder);
    g.drawRect (getLocalBounds());
    g.setColour (Theme::faint);
    g.setFont (Theme::uiFont (12.0f, Theme::Weight::medium));
    // The 40 pixels skip the 32-pixel top bar and its 8-pixel gap, so these 20-pixel headings sit
    // in the strip that resized leaves empty above the lists.
    auto area = getLocalBounds().reduced (margin);
    area.removeFromTop (40);
    const auto heads = area.removeFromTop (20);
    // This uses the same 9/20 split and margin gap as resized, so each heading lines up with its
    // list.
    const auto left = heads.withWidth (heads.getWidth() * 9 / 20);
    const auto right = heads.withLeft (left.getRight() + margin);
    g.drawText ("CHANGES, NEWEST FIRST", left, juce::Justification::centredLeft);
    g.drawText ("KEPT PRESETS: SLOT, NAME, CATEGORY, REPLACED BY", right, juce::Justification::centredLeft);
}

void HistoryWindow::resized()
{
    auto area = getLocalBounds().reduced (margin);
    auto top = area.removeFromTop (32);
    modelBox.setBounds (top.removeFromRight (130));
    top.removeFromRight (10);
    search.setBounds (top.removeFromRight (280));
    title.setBounds (top);
    area.removeFromTop (8 + 20);

    auto bottom = area.removeFromBottom (32);
    closeButton.setBounds (bottom.removeFromRight (90));
    bottom.removeFromRight (8);
    deleteButton.setBounds (bottom.removeFromRight (120));
    bottom.removeFromRight (8);
    restoreButton.setBounds (bottom.removeFromRight (130));
    bottom.removeFromRight (8);
    saveButton.setBounds (bottom.removeFromRight (130));
    area.removeFromBottom (10);

    auto info = area.removeFromBottom (28);
    retentionBox.setBounds (info.removeFromRight (130));
    retentionLabel.setBounds (info.removeFromRight (150));
    storeInfo.setBounds (info);
    area.removeFromBottom (8);

    // With the default width of 900, the area is 868 wide: the change list gets 390 pixels (868 ×
    // 9 / 20, rounded down), then a 16-pixel gap, and the kept list the remaining 462.
    changeList.setBounds (area.removeFromLeft (area.getWidth() * 9 / 20));
    area.removeFromLeft (margin);
    keptList.setBounds (area);
}

bool HistoryWindow::keyPressed (const juce::KeyPress& key)
{
    // Without a close action, Escape is not consumed and goes on to the parent.
    if (key.isKeyCode (juce::KeyPress::escapeKey) && actions.close)
    {
        actions.close();
        return true;
    }

    // Typing anywhere in the window searches: the letters go to the search field.
    const auto character = key.getTextCharacter();
    const auto mods = key.getModifiers();
    // Any printable character other than DEL, typed without Ctrl, Command or Alt, counts (Shift is
    // allowed). When the editor already has focus it handles the key itself, so the character is
    // not inserted twice.
    if (character >= ' ' && character != 0x7f && !mods.isCtrlDown() && !mods.isCommandDown() &&
        !mods.isAltDown() && !search.editor.hasKeyboardFocus (false))
    {
        // Focus moves first, then the character is inserted, so the keystroke that started the
        // search is not lost.
        search.editor.grabKeyboardFocus();
        search.editor.insertTextAtCaret (juce::String::charToString (character));
        return true;
    }
    return false;
}
