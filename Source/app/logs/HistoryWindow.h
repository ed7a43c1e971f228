#pragma once

#include "core/history/DeviceHistory.h"
#include "ui/SearchField.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// The content of the Device History window: the kept changes of one model, newest first, the
// presets the selected change replaced, a search over every kept preset by name, and the store's
// size and retention. It only shows and reports; what its buttons do is plugged in.
class HistoryWindow : public juce::Component, public juce::DragAndDropContainer
{
public:
    using KeptPreset = DeviceHistory::KeptPreset;

    struct Actions
    {
        std::function<void (const std::vector<KeptPreset>&)> saveToLibrary;
        std::function<void (const KeptPreset&)> restoreToSlot;
        std::function<void (const SnapshotStore::Change&)> deleteChange;
        std::function<void (int keep)> retentionChosen;
        std::function<void (const DeviceInfo& model)> modelChosen;
        std::function<void()> close;
    };

    // What a kept preset row dragged out of the window carries.
    static constexpr const char* dragDescription = "preset:history";

    // The counts the retention box offers (0: unlimited).
    static const juce::Array<int>& retentionChoices();

    HistoryWindow();
    ~HistoryWindow() override;

    Actions actions;

    // Shows the model's changes; `canRestore` when an instrument of that model is connected and
    // free. The selection follows the change it was on when that is still listed.
    void show (const DeviceInfo& model, DeviceHistory::Listing listing, bool canRestore);
    void setStoreInfo (const juce::String& text);
    void setRetention (int keep);
    void setCanRestore (bool canRestore);

    // What the lists show now.
    const DeviceHistory::Listing& getListing() const { return listing; }
    const std::vector<size_t>& shownChanges() const { return changeRows; }
    const std::vector<KeptPreset>& shownKept() const { return keptRows; }
    // The kept presets selected in the second list (the dragged ones during a drag).
    std::vector<KeptPreset> selectedKept() const;
    std::optional<SnapshotStore::Change> selectedChange() const;
    const DeviceInfo& getModel() const { return model; }

    void selectChangeRow (int row);
    void selectKeptRows (juce::Range<int> rows);
    void setSearchText (const juce::String& text);
    juce::String getSearchText() const { return search.getText(); }

    juce::TextButton& getSaveButton() { return saveButton; }
    juce::TextButton& getRestoreButton() { return restoreButton; }
    juce::TextButton& getDeleteButton() { return deleteButton; }
    juce::ComboBox& getRetentionBox() { return retentionBox; }
    juce::Label& getStoreInfo() { return storeInfo; }
    juce::ListBox& getChangeList() { return changeList; }
    juce::ListBox& getKeptList() { return keptList; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    class ChangeRows;
    class KeptRows;

    void refilter();
    void showKeptOfSelection();
    void updateButtons();

    DeviceInfo model;
    DeviceHistory::Listing listing;
    std::vector<size_t> changeRows;           // indices into listing.changes
    std::vector<KeptPreset> keptRows;         // of the selected change, filtered by the search
    std::vector<juce::String> keptCategories; // one per kept row
    bool canRestore = false;

    juce::Label title;
    juce::ComboBox modelBox;
    SearchField search;
    std::unique_ptr<ChangeRows> changeModel;
    std::unique_ptr<KeptRows> keptModel;
    juce::ListBox changeList;
    juce::ListBox keptList;
    juce::Label storeInfo;
    juce::Label retentionLabel;
    juce::ComboBox retentionBox;
    juce::TextButton saveButton{"Save to Library"};
    juce::TextButton restoreButton{"Restore to Slot"};
    juce::TextButton deleteButton{"Delete Change"};
    juce::TextButton closeButton{"Close"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryWindow)
};
