/*
 * Holds the Device pane's state apart from its drawing: every slot of the instrument, the copy of
 * those the filter shows as rows, a library mark per compared slot, and the connection texts.
 * Changes go out through notify with what changed; a change that may show or hide rows calls
 * refilter, and filterRows rebuilds the shown copy while reporting the new rows of slots that stay
 * selected. The slot and mark setters expect the message thread.
 */
#include "core/panes/DevicePaneModel.h"
#include "core/threads/ThreadChecks.h"

#include <algorithm>

using namespace SelectionRows;

void DevicePaneModel::setSlots (juce::Array<DeviceSlot> newSlots)
{
    ThreadChecks::expectMessageThread ("DevicePaneModel::setSlots");
    device = std::move (newSlots);
    refilter();
}

void DevicePaneModel::updateSlot (int slot, const juce::String& name, int category)
{
    ThreadChecks::expectMessageThread ("DevicePaneModel::updateSlot");
    // Finds the slot by number with a linear search; a number the instrument does not list is
    // ignored, with no notification.
    auto entry =
        std::find_if (device.begin(), device.end(), [slot] (const DeviceSlot& s) { return s.slot == slot; });

    if (entry == device.end())
        return;

    entry->name = name;
    entry->category = category;

    // With a filter on, the new name or category may show or hide this slot, so the rows are
    // rebuilt instead of patched.
    if (filter.isActive())
    {
        refilter();
        return;
    }

    // The count line counts all slots, so a slot that filled up or emptied changes it even when
    // it is not shown.
    const auto row = firstRowShowing (slot);

    // The row is -1 when no shown row holds the slot; otherwise the shown copy is patched too,
    // since rows draw from filteredDevice.
    if (row >= 0)
    {
        auto& shownSlot = filteredDevice.getReference (row);
        shownSlot.name = name;
        shownSlot.category = category;
    }

    notify (PaneChange::What::row, row);
}

// With the not-in-library filter on, only slots marked notInLibrary pass, so slots with no mark
// are hidden as well as those marked saved.
bool DevicePaneModel::passes (const DeviceSlot& slot) const
{
    // An empty slot has no name or category to match.
    if (!filter.matches (slot.name, slot.category) ||
        (slot.isEmpty() && (filter.hasText() || filter.category >= 0)))
        return false;

    return !filter.notInLibraryOnly || getMark (slot.slot) == SoundIdentity::Mark::notInLibrary;
}

void DevicePaneModel::filterRows (const RememberedKeys& selected, AscendingRows& reselected)
{
    // Rebuilt from every slot in slot order; with slots 3 and 7 selected and rows showing slots 1,
    // 3 and 7, reselected receives rows 1 and 2.
    filteredDevice.clearQuick();

    for (const auto& slot : device)
    {
        if (!passes (slot))
            continue;

        if (selected.contains (slot.slot))
            reselected.add (filteredDevice.size());

        filteredDevice.add (slot);
    }
}

void DevicePaneModel::setMarks (std::map<int, SoundIdentity::Mark> newMarks)
{
    ThreadChecks::expectMessageThread ("DevicePaneModel::setMarks");
    // An unchanged map sends no notification and causes no refilter.
    if (newMarks == marks)
        return;

    marks = std::move (newMarks);
    notify (PaneChange::What::marks);

    // Without marks there is nothing the filter could show: every slot is shown again.
    const auto filterDropped = marks.empty() && filter.notInLibraryOnly;
    if (filterDropped)
    {
        filter.notInLibraryOnly = false;
        notify (PaneChange::What::filter);
    }

    // With no filter on, the marks cannot change which rows show, so only the marks notification
    // is sent.
    if (filter.isActive() || filterDropped)
        refilter();
}

SoundIdentity::Mark DevicePaneModel::getMark (int slot) const
{
    const auto found = marks.find (slot);
    // Slots missing from the map, such as ones never compared, read as none.
    return found != marks.end() ? found->second : SoundIdentity::Mark::none;
}

bool DevicePaneModel::anyNotInLibrary() const
{
    return std::any_of (marks.begin(), marks.end(),
                        [] (const auto& entry) { return entry.second == SoundIdentity::Mark::notInLibrary; });
}

void DevicePaneModel::showNotInLibraryOnly (bool on)
{
    // As the box does, nothing happens when the choice stays the same.
    if (on == filter.notInLibraryOnly && (on || filter.category < 0))
        return;

    // Either way the category is cleared, so calling this with false while a category is chosen
    // still clears it and refilters.
    filter.notInLibraryOnly = on;
    filter.category = -1;
    notify (PaneChange::What::filter);
    refilter();
}

void DevicePaneModel::selectAllFilled()
{
    AscendingRows filled;

    for (int row = 0; row < filteredDevice.size(); ++row)
        if (!filteredDevice.getReference (row).isEmpty())
            filled.add (row);

    setSelection (filled);
    notify (PaneChange::What::selection);
}

juce::SparseSet<int> DevicePaneModel::runOfRows (int slot, int count) const
{
    juce::SparseSet<int> run;
    const auto first = firstRowShowing (slot);

    // The end is clamped to the shown rows: with 10 rows and the slot at row 8, a count of 5 gives
    // rows 8 and 9.
    if (first >= 0 && count >= 1)
        run.addRange ({first, juce::jmin (first + count, filteredDevice.size())});

    return run;
}

void DevicePaneModel::selectRunOfRows (int slot, int count)
{
    const auto run = runOfRows (slot, count);

    // An empty run over an empty selection changes nothing, so no selection notification is sent.
    if (run.isEmpty() && numSelected() == 0)
        return;

    setSelectedRows (run);
    notify (PaneChange::What::selection);
}

void DevicePaneModel::setState (DeviceState newState)
{
    if (newState == state)
        return;

    state = newState;
    notify (PaneChange::What::state);

    if (state != DeviceState::connected)
        clearSelection();
}

void DevicePaneModel::setConnecting (bool shouldShowConnecting)
{
    if (shouldShowConnecting == connecting)
        return;

    connecting = shouldShowConnecting;
    notify (PaneChange::What::connecting);
}

void DevicePaneModel::setDisconnectedMessage (const juce::String& title, const juce::String& detail)
{
    if (title == disconnectedTitle && detail == disconnectedDetail)
        return;

    disconnectedTitle = title;
    disconnectedDetail = detail;
    notify (PaneChange::What::texts);
}

juce::String DevicePaneModel::getDisconnectedHeadline() const
{
    if (state == DeviceState::noResponse)
        return currentDevice.name + " not responding";

    return disconnectedTitle.isNotEmpty() ? disconnectedTitle : juce::String ("No device connected");
}

juce::String DevicePaneModel::getDisconnectedDetail() const
{
    if (state == DeviceState::noResponse)
        return "The device isn't answering. Try reconnecting or updating its firmware.";

    return disconnectedDetail.isNotEmpty()
               ? disconnectedDetail
               : juce::String ("Plug your device in to browse and transfer presets.");
}

int DevicePaneModel::getUsedSlots() const
{
    // Counts every slot, shown or not, so the filter never changes it.
    return static_cast<int> (std::count_if (device.begin(), device.end(),
                                            [] (const DeviceSlot& slot) { return !slot.isEmpty(); }));
}

juce::String DevicePaneModel::getCountLine() const
{
    if (state == DeviceState::noResponse)
        return "not responding";

    if (state == DeviceState::disconnected)
        return "offline";

    // 360 slots with 12 named gives "348 free".
    return juce::String (getTotalSlots() - getUsedSlots()) + " free";
}
