#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Shared by the rows of one open folder dropdown and its result handler: which row's remove
// mark the finishing click was pressed and released on.
struct FolderDropdownAction
{
    int removeId = 0;
};

// One folder of the folder dropdown. Clicking the row chooses the folder; a press and release on
// the multiplication-sign mark at its right end asks for the folder's removal instead.
class FolderDropdownRow : public juce::PopupMenu::CustomComponent
{
public:
    FolderDropdownRow (const juce::String& folderPath, bool isFolderInUse, int menuItemId,
                       std::shared_ptr<FolderDropdownAction> sharedAction);
    ~FolderDropdownRow() override;

    juce::Rectangle<int> removeArea() const;
    void setRemoveHovered (bool shouldBeHovered);

    bool isRemoveHovered() const noexcept { return removeHovered; }
    const juce::String& getPath() const noexcept { return path; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void getIdealSize (int& width, int& height) override;

    // The row's fields, public for reading; only its own mouse handling changes them.
    const juce::String path;
    const bool isSelected;
    const int itemId;
    bool removePressed = false;
    bool removeHovered = false;
    std::shared_ptr<FolderDropdownAction> action;
    // One of the places the program offers by itself (documents, music...), labelled as such.
    bool isBuiltIn = false;

    // The label of a built-in place's row, drawn faint before the remove mark.
    static constexpr const char* builtInLabel = "built-in";

private:
    static juce::Font labelFont();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderDropdownRow)
};

// Result ids of the folder dropdown; folder rows use 1 ... number of folders.
namespace FolderDropdownIds
{
constexpr int heading = 10000;
constexpr int undoRemove = 9998;
constexpr int chooseFolder = 9999;
// Far above the folder rows' ids, which count up from 1.
constexpr int allFolders = 20000;
} // namespace FolderDropdownIds
