/*
 * Builds and handles the Library pane's folder dropdown. createFolderDropdown fills a popup menu
 * with one FolderDropdownRow per folder, and all rows share one FolderDropdownAction. A row's
 * mouse handlers record in that action whether the press landed on its remove mark, because the
 * menu itself reports only an item id. openFolderDropdown shows the menu asynchronously, and
 * folderDropdownItemChosen reads the id together with the action to tell removing from choosing.
 * Removing and undoing reopen the dropdown through a posted call.
 */
#include "FolderDropdown.h"

#include "PresetPane.h"
#include "TessaryLookAndFeel.h"

// Passing true makes a click on the row close the menu and report the row's id, as a plain item
// would.
FolderDropdownRow::FolderDropdownRow (const juce::String& folderPath, bool isFolderInUse, int menuItemId,
                                      std::shared_ptr<FolderDropdownAction> sharedAction)
    : juce::PopupMenu::CustomComponent (true)
    , path (folderPath)
    , isSelected (isFolderInUse)
    , itemId (menuItemId)
    , action (std::move (sharedAction))
{
}

FolderDropdownRow::~FolderDropdownRow() = default;

juce::Font FolderDropdownRow::labelFont()
{
    return Theme::uiFont (12.0f, Theme::Weight::regular);
}

juce::Rectangle<int> FolderDropdownRow::removeArea() const
{
    // The right 32 pixels of the row hold the remove mark; paint and the path's reserved width use
    // the same 32.
    return getLocalBounds().removeFromRight (32);
}

void FolderDropdownRow::setRemoveHovered (bool shouldBeHovered)
{
    if (shouldBeHovered == removeHovered)
        return;

    removeHovered = shouldBeHovered;
    // Only the mark's area is repainted when its hover state changes.
    repaint (removeArea());
}

void FolderDropdownRow::mouseMove (const juce::MouseEvent& e)
{
    setRemoveHovered (removeArea().contains (e.getPosition()));
}

void FolderDropdownRow::mouseExit (const juce::MouseEvent&)
{
    setRemoveHovered (false);
}

void FolderDropdownRow::mouseDown (const juce::MouseEvent& e)
{
    // Only a left press inside the mark arms a removal; any other press sets the shared id to 0,
    // which no row uses because row ids start at 1, so the release chooses the folder.
    removePressed = e.mods.isLeftButtonDown() && removeArea().contains (e.getPosition());
    action->removeId = removePressed ? itemId : 0;
}

void FolderDropdownRow::mouseDrag (const juce::MouseEvent& e)
{
    // Sliding off the mark before releasing turns the click back into a folder choice.
    const auto over = removeArea().contains (e.getPosition());
    setRemoveHovered (over);
    // removeId stays set only while the press began on the mark and the pointer is still over it.
    action->removeId = (removePressed && over) ? itemId : 0;
}

void FolderDropdownRow::paint (juce::Graphics& g)
{
    const auto highlighted = isItemHighlighted();
    const auto selectedColour = Theme::getAccent (*this).brighter (0.2f);

    // Built-in folders get a label on the right, 12 pixels wider than its text, and the path is
    // told to leave that width plus the 32-pixel mark area free.
    const auto labelWidth = isBuiltIn ? labelFont().getStringWidth (builtInLabel) + 12 : 0;
    TessaryLookAndFeel::drawDropdownRow (g, getLookAndFeel(), getLocalBounds(), true, highlighted, path,
                                         isSelected ? &selectedColour : nullptr, 32 + labelWidth);
    if (isBuiltIn)
    {
        g.setColour (Theme::faint);
        g.setFont (labelFont());
        g.drawText (builtInLabel, getLocalBounds().withTrimmedRight (32).removeFromRight (labelWidth),
                    juce::Justification::centredRight, false);
    }

    // The remove mark and its hover fill appear only on the highlighted row.
    if (!highlighted)
        return;

    const auto area = removeArea();

    if (removeHovered)
    {
        g.setColour (Theme::text.withAlpha (0.08f));
        g.fillRoundedRectangle (area.reduced (4).toFloat(), 4.0f);
    }

    g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    g.setFont (Theme::uiFont (16.0f, Theme::Weight::regular));
    g.drawText (juce::String::charToString (static_cast<juce::juce_wchar> (0x00d7)), area,
                juce::Justification::centred, true);
}

void FolderDropdownRow::getIdealSize (int& width, int& height)
{
    const auto font = getLookAndFeel().getPopupMenuFont();
    // The width is the path's width plus 64 and any label, kept between 240 and 720, so a
    // 300-pixel path without a label gives 364; the height is at least 28.
    width = juce::jlimit (240, 720,
                          font.getStringWidth (path) + 64 +
                              (isBuiltIn ? labelFont().getStringWidth (builtInLabel) + 12 : 0));
    height = juce::jmax (28, juce::roundToInt (font.getHeight() * 1.5f));
}

//==============================================================================
juce::PopupMenu PresetPane::createFolderDropdown (const std::shared_ptr<FolderDropdownAction>& action)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    // A disabled item serves as a heading that cannot be chosen.
    menu.addItem (FolderDropdownIds::heading, "LIBRARY FOLDER", false);

    // Only the library pane has folders: the device pane's list stays empty.
    for (int i = 0; i < folders.size(); ++i)
    {
        // Divides the default folders from the user's own.
        if (i == numDefaultFolders && i > 0)
            menu.addSeparator();

        const auto& folderPath = folders[i];
        // Item ids are the folder index plus 1, so id 1 is folders[0]; folderDropdownItemChosen
        // undoes the same offset against the paths it was given.
        auto row =
            std::make_unique<FolderDropdownRow> (folderPath, folderPath == selectedFolder, i + 1, action);
        row->isBuiltIn = i < numDefaultFolders;
        menu.addCustomItem (i + 1, std::move (row), nullptr, folderPath);
    }

    menu.addSeparator();

    if (folderUndoAvailable)
        menu.addItem (FolderDropdownIds::undoRemove, "Undo remove");

    menu.addItem (FolderDropdownIds::chooseFolder, "+ Choose folder...");

    // Shown only with two folders or more: with one, it would list the same rows.
    if (folders.size() > 1)
    {
        menu.addSeparator();
        // The tick shows whether the library model currently lists all folders; with no model, it
        // stays unticked.
        menu.addItem (FolderDropdownIds::allFolders, "All library folders", true,
                      libraryModel != nullptr && libraryModel->isShowingAllFolders());
    }
    return menu;
}

void PresetPane::openFolderDropdown()
{
    // A fresh action for each opening is shared by every row and by the callback, so a removal
    // armed in an earlier opening does not carry over.
    auto action = std::make_shared<FolderDropdownAction>();
    auto menu = createFolderDropdown (action);
    // As the menu shows them: the list may change before it closes.
    const auto paths = folders;

    // The deletion check dismisses the menu if the pane is deleted, and the SafePointer keeps the
    // callback from reaching a deleted pane.
    menu.showMenuAsync (
        juce::PopupMenu::Options()
            .withTargetComponent (&folderButton)
            .withDeletionCheck (*this)
            .withMaximumNumColumns (1),
        [safeThis = juce::Component::SafePointer<PresetPane> (this), paths, action] (int result)
        {
            if (safeThis != nullptr)
                safeThis->folderDropdownItemChosen (result, paths, *action);
        });
}

void PresetPane::folderDropdownItemChosen (int itemId, const juce::StringArray& paths,
                                           const FolderDropdownAction& action)
{
    // Undoing a removal reopens the dropdown, so the restored folder can be seen at once.
    if (itemId == FolderDropdownIds::undoRemove)
    {
        if (onUndoFolderRemoval)
            onUndoFolderRemoval();

        reopenFolderDropdownLater();
        return;
    }

    if (itemId == FolderDropdownIds::chooseFolder)
    {
        if (onAddFolder)
            onAddFolder();

        return;
    }

    if (itemId == FolderDropdownIds::allFolders)
    {
        if (onAllFoldersSelected)
            onAllFoldersSelected();

        return;
    }

    // A dismissed menu's 0 and any id outside the list captured at opening end here without
    // effect.
    if (itemId < 1 || itemId > paths.size())
        return;

    // The path is read from the copy taken at opening, so it is the one the row showed, even if
    // folders has changed since.
    const auto path = paths[itemId - 1];

    // A release on the row's remove mark left its id in the action; any other release on the row
    // chooses that folder.
    if (action.removeId == itemId)
    {
        if (onFolderRemoved)
            onFolderRemoved (path);

        // Reopened so that the user can go on removing folders without reopening the dropdown by
        // hand.
        reopenFolderDropdownLater();
        return;
    }

    if (onFolderSelected)
        onFolderSelected (path);
}

void PresetPane::reopenFolderDropdownLater()
{
    // Posted, so that the reopened dropdown shows the list as the callback's owner left it and
    // several folders can be removed in a row.
    juce::MessageManager::callAsync (
        [safeThis = juce::Component::SafePointer<PresetPane> (this)]
        {
            // Skipped if the pane was deleted or hidden before the posted call runs.
            if (safeThis != nullptr && safeThis->isShowing())
                safeThis->openFolderDropdown();
        });
}
