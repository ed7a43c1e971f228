#pragma once

#include "core/library/SoundIdentity.h"
#include "core/panes/PaneModel.h"

#include <map>

// The Device pane without its drawing: the instrument's slots, the ones the filter shows, the
// selection by slot number, whether each slot's sound is in the library, the connection state
// and the texts shown while there is no instrument, and the counts. The getters hand out
// references, so that the pane can show the data under the same names.
class DevicePaneModel final : public PaneModel
{
public:
    void setSlots (juce::Array<DeviceSlot> slots);
    // One slot's new name and category, drawn in place unless the filter may now show or hide it.
    void updateSlot (int slot, const juce::String& name, int category);
    const juce::Array<DeviceSlot>& getSlots() const noexcept { return device; }
    const juce::Array<DeviceSlot>& getShownSlots() const noexcept { return filteredDevice; }
    juce::Array<int> getSelectedSlots() const { return getSelectedKeys(); }

    // Whether each compared slot's sound is in the library; slots left out have no mark. The
    // "Not in library" filter shows the slots marked so, and goes off when the marks go.
    void setMarks (std::map<int, SoundIdentity::Mark> marks);
    SoundIdentity::Mark getMark (int slot) const;
    bool hasMarks() const noexcept { return !marks.empty(); }
    bool anyNotInLibrary() const;
    bool isNotInLibraryOnly() const noexcept { return filter.notInLibraryOnly; }
    void showNotInLibraryOnly (bool on);

    // Selects every shown slot that holds a preset.
    void selectAllFilled();
    // `count` shown rows from the one showing `slot` (fewer at the end of the list).
    juce::SparseSet<int> runOfRows (int slot, int count) const;
    // Selects that run and no other row (none if no row shows `slot`).
    void selectRunOfRows (int slot, int count);

    // Leaving the connected state drops the selection.
    void setState (DeviceState newState);
    const DeviceState& getState() const noexcept { return state; }
    void setConnecting (bool shouldShowConnecting);
    const bool& isConnecting() const noexcept { return connecting; }
    // What the pane says while no instrument is connected; empty texts give the usual ones.
    void setDisconnectedMessage (const juce::String& title, const juce::String& detail);
    // The texts as given, empty where the usual one is shown.
    const juce::String& getDisconnectedMessageTitle() const noexcept { return disconnectedTitle; }
    const juce::String& getDisconnectedMessageDetail() const noexcept { return disconnectedDetail; }
    juce::String getDisconnectedHeadline() const;
    juce::String getDisconnectedDetail() const;

    int getUsedSlots() const;
    int getTotalSlots() const noexcept { return currentDevice.numSlots; }

    int getNumRows() const override { return filteredDevice.size(); }
    int keyOfRow (int row) const override { return filteredDevice.getReference (row).slot; }
    juce::String nameOfRow (int row) const override { return filteredDevice.getReference (row).name; }
    bool isFilledRow (int row) const override
    {
        return juce::isPositiveAndBelow (row, filteredDevice.size()) &&
               !filteredDevice.getReference (row).isEmpty();
    }
    juce::String getCountLine() const override;

private:
    void filterRows (const SelectionRows::RememberedKeys& selected,
                     SelectionRows::AscendingRows& reselected) override;
    bool passes (const DeviceSlot& slot) const;

    // Every slot of the instrument, in slot order, and those the filter shows.
    juce::Array<DeviceSlot> device;
    juce::Array<DeviceSlot> filteredDevice;
    std::map<int, SoundIdentity::Mark> marks;
    DeviceState state = DeviceState::disconnected;
    bool connecting = false;
    juce::String disconnectedTitle;
    juce::String disconnectedDetail;
};
