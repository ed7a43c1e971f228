/*
 * Drives the connection pill's dropdown, the MIDI port picker, the rename dialog and the small
 * alerts around them, all from the present-device list that ConnectionManager keeps.
 * describeDeviceMenu numbers the device items from 1 by their place in that list.
 * showDeviceDropdown keeps a copy of the list and its stable ids, so a choice maps back to the
 * entry it was shown as, and presentDevicesChanged closes the menu once those ids differ. Each
 * async answer holds either a weak pointer to the shared `alive` flag or a SafePointer to its
 * alert, so an answer that arrives after teardown does nothing. A rename is saved as a label in
 * AppSettings, after checking that no other saved device already uses it.
 */
#include "app/connection/DeviceMenu.h"

#include "core/device/DeviceClaimant.h"
#include "core/device/MidiPortSystem.h"
#include "core/device/PortDiscovery.h"
#include "core/settings/AppSettings.h"
#include "ui/Theme.h"

// Only references are kept, so every object passed in must outlive the menu.
DeviceMenu::DeviceMenu (AppSettings& settingsToUse, const DeviceClaimant& claimToUse,
                        ConnectionManager& connectionToUse, Shell& shellToUse, Dialogs& dialogsToUse,
                        juce::Component& ownerToUse, juce::Component& pillToUse)
    : settings (settingsToUse)
    , claim (claimToUse)
    , connection (connectionToUse)
    , shell (shellToUse)
    , dialogs (dialogsToUse)
    , owner (ownerToUse)
    , pill (pillToUse)
{
}

// The flag is cleared by hand because a menu callback that has already locked the shared pointer
// keeps it alive: if the choice it handled destroyed this menu, the callback then sees false and
// touches nothing more.
DeviceMenu::~DeviceMenu()
{
    *alive = false;
}

namespace
{
// Two units of one model have ports of one name: the port's identifier tells the user which is which.
juce::String portIdentifierIfShared (const std::vector<DeviceModel>& present, const DeviceInfo& info)
{
    // The count includes `info` itself, so a value above 1 means another unit shares the port
    // name. For example, two units on port "Synth" count 2 and each gets " - " plus its output id.
    // An empty port name never gets the suffix.
    const auto shared =
        std::count_if (present.begin(), present.end(),
                       [&] (const auto& d) { return d.info.outputPortName == info.outputPortName; });
    return info.outputPortName.isNotEmpty() && shared > 1 ? " - " + info.outputId : juce::String();
}

// The picker's version matches on the output name alone and has no empty-name check.
juce::String portIdentifierIfShared (const std::vector<MidiPortPair>& pairs, const MidiPortPair& pair)
{
    const auto shared = std::count_if (pairs.begin(), pairs.end(),
                                       [&] (const auto& p) { return p.output.name == pair.output.name; });
    return shared > 1 ? " - " + pair.output.identifier : juce::String();
}
} // namespace

//==============================================================================
MenuModel DeviceMenu::describeDeviceMenu() const
{
    const auto& present = connection.getPresentDevices();
    const auto connected = connection.getDeviceState() != DeviceState::disconnected;
    const auto& current = connection.getCurrentDevice();

    // Device items take ids 1..n, and the fixed items take the ItemId values from 1000 up, so an
    // id alone tells a device from an action.
    MenuModel menu;
    // An empty list gets a disabled placeholder with id -1, which can never be chosen.
    if (present.empty())
        menu.push_back (MenuEntry::item (noDevices, "No Devices Found", false));

    for (size_t i = 0; i < present.size(); ++i)
    {
        const auto& info = present[i].info;
        // For example, the third present device gets id 3, its name, a port suffix when needed,
        // and " (in use)" when the claimant reports its stable id as claimed.
        auto entry = MenuEntry::item (static_cast<int> (i) + 1,
                                      info.name + portIdentifierIfShared (present, info) +
                                          (claim.isDeviceClaimed (info.stableId) ? " (in use)" : ""));
        // The current device is matched by stable id and is highlighted only while the state is
        // not disconnected.
        if (connected && info.stableId == current.stableId)
            entry.colour = Theme::getAccent (owner).brighter (0.2f);
        menu.push_back (entry);
    }

    menu.push_back (MenuEntry::line());
    menu.push_back (MenuEntry::item (chooseOther, "Choose another MIDI Device..."));

    // Disconnect is also offered while waiting for an assigned device. Rename needs an actual
    // connection.
    if (connected || connection.isWaitingForAssignedDevice())
    {
        menu.push_back (MenuEntry::line());
        if (connected)
            menu.push_back (MenuEntry::item (renameItem, "Rename Device..."));
        menu.push_back (MenuEntry::item (disconnect, "Disconnect"));
    }

    return menu;
}

void DeviceMenu::showDeviceDropdown()
{
    // While a probe runs, the menu does not open at all; the status line says what is being
    // checked.
    if (connection.isProbing())
    {
        shell.setStatus ("Checking " + connection.getCurrentDevice().name + "...");
        return;
    }

    // A copy, captured by value below, so the chosen id still indexes the list exactly as it was
    // shown.
    const auto listed = connection.getPresentDevices();
    deviceMenuIds.clear();
    for (const auto& d : listed)
        deviceMenuIds.add (d.info.stableId);
    deviceMenuOpen = true;

    // The flag and the ids recorded above let presentDevicesChanged notice a stale menu.
    auto menu = buildPopupMenu (describeDeviceMenu(), owner.getLookAndFeel());
    // The deletion check ties the menu to `owner`. The focused component is captured so that focus
    // can go back to it after the choice.
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&pill).withDeletionCheck (owner),
        [this, token = std::weak_ptr<bool> (alive), listed, previous = dialogs.focusInWindow()] (int chosen)
        {
            // A null lock means the menu is gone; false means it was destroyed while this callback
            // held the pointer.
            const auto still = token.lock();
            if (still == nullptr || !*still)
                return;
            deviceMenuItemChosen (chosen, listed);
            // The choice may itself have destroyed the menu, and then focus is not handed back
            // through `dialogs`.
            if (*still)
                dialogs.returnFocus (previous);
        });
}

void DeviceMenu::deviceMenuItemChosen (int itemId, const std::vector<DeviceModel>& listed)
{
    deviceMenuOpen = false;
    deviceMenuIds.clear();

    // Zero or below means the menu closed without a choice, since the -1 placeholder is disabled.
    if (itemId <= 0)
        return;

    // Rename is handled before the pending-names check, so it stays available while presets are
    // loading. Switching devices and disconnecting do not.
    if (itemId == renameItem)
    {
        showRenameDevice ({});
        return;
    }

    if (connection.isNamesPending())
    {
        shell.setStatus ("Loading presets - please wait...");
        return;
    }

    // The fixed ids are checked first because they are above any device index. A device id k picks
    // listed[k - 1]; for example, id 2 connects to listed[1]. An id past the list's end is
    // ignored.
    if (itemId == chooseOther)
        showMidiDevicePicker();
    else if (itemId == disconnect)
        connection.getManual().disconnectDevice();
    else if (itemId <= static_cast<int> (listed.size()))
        connection.getManual().connectToDevice (listed[static_cast<size_t> (itemId - 1)]);
}

void DeviceMenu::presentDevicesChanged (const std::vector<DeviceModel>& present)
{
    if (!deviceMenuOpen)
        return;

    // The comparison is element by element, so the same devices in a new order also count as a
    // change and close the menu.
    juce::StringArray ids;
    for (const auto& d : present)
        ids.add (d.info.stableId);
    if (ids == deviceMenuIds)
        return;

    juce::PopupMenu::dismissAllActiveMenus();
    deviceMenuOpen = false;
    deviceMenuIds.clear();
}

//==============================================================================
std::vector<MidiPortPair> DeviceMenu::pickablePairs() const
{
    // The pairs come from the available outputs and inputs; any pair whose stable id matches a
    // present device is dropped, since the dropdown already lists it.
    auto& ports = MidiPortSystem::get();
    auto pairs = MidiSysex::findMidiPortPairs (ports.getAvailableOutputs(), ports.getAvailableInputs());
    const auto& present = connection.getPresentDevices();

    pairs.erase (std::remove_if (pairs.begin(), pairs.end(),
                                 [&present] (const MidiPortPair& pair)
                                 {
                                     return std::any_of (present.begin(), present.end(),
                                                         [&pair] (const auto& d)
                                                         { return d.info.stableId == pair.stableId; });
                                 }),
                 pairs.end());
    return pairs;
}

void DeviceMenu::showMidiDevicePicker()
{
    const auto pairs = pickablePairs();

    if (pairs.empty())
    {
        dialogs.inform ("No other devices found", "Connect another MIDI device and try again");
        return;
    }

    // The entries are built in the same order as `pairs`, so combo index k stands for pairs[k].
    juce::StringArray entries;
    for (const auto& pair : pairs)
        entries.add (pair.output.name + portIdentifierIfShared (pairs, pair) +
                     (claim.isDeviceClaimed (pair.stableId) ? " (in use)" : ""));

    auto* alert =
        dialogs.makeAlert ("Choose another MIDI Device", "Select a device you want Tessary to connect to");
    alert->addComboBox ("device", entries);
    alert->getComboBoxComponent ("device")->setSelectedItemIndex (0, juce::dontSendNotification);
    // Connect answers 1 and Cancel answers 0; only 1 acts in the callback.
    alert->addButton ("Connect", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // `pairs` is captured by value because the port list may change while the dialog is open. The
    // SafePointer becomes null if the alert is gone.
    dialogs.show (alert,
                  [this, picker = juce::Component::SafePointer<juce::AlertWindow> (alert), pairs] (int result)
                  {
                      if (result != 1 || picker == nullptr)
                          return;

                      const auto index = picker->getComboBoxComponent ("device")->getSelectedItemIndex();
                      // The range check also covers -1, which the combo box reports when nothing
                      // is selected.
                      if (index >= 0 && index < static_cast<int> (pairs.size()))
                          connection.getManual().startDeviceProbe (pairs[static_cast<size_t> (index)]);
                  });
}

//==============================================================================
void DeviceMenu::showRenameDevice (const juce::String& startText)
{
    // Nothing happens while disconnected, because there is no current device to name.
    if (connection.getDeviceState() == DeviceState::disconnected)
        return;

    const auto& current = connection.getCurrentDevice();
    // The saved record is looked up by stable id and port name; its label, or an empty string, is
    // what the user set before.
    const auto* saved = settings.findSavedDevice (current.stableId, current.outputPortName);
    const auto currentLabel = saved != nullptr ? saved->label : juce::String();
    // For example, with no label on a device named "Foo", the caption reads "e.g. My Foo".
    const auto caption =
        currentLabel.isEmpty() ? "e.g. My " + current.name : "leave empty for default: " + current.name;

    // The hint is the alert's message: the framework draws a text box's own caption in a fixed
    // strip too low for the window's font, which cuts it off at the bottom.
    auto* alert = dialogs.makeAlert ("Rename Device", caption);
    alert->setColour (juce::AlertWindow::textColourId, Theme::dim);
    // The box holds the name shown now, selected, so that typing replaces it.
    const auto shownText = startText.isNotEmpty()      ? startText
                           : currentLabel.isNotEmpty() ? currentLabel
                                                       : current.name;
    alert->addTextEditor ("label", shownText);
    auto* box = alert->getTextEditor ("label");
    // The text box accepts at most maxLabelLength (24) characters.
    box->setInputRestrictions (maxLabelLength);
    box->selectAll();
    alert->addButton ("Rename", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The label goes to the device the dialog was opened for, even if another one has become
    // current by the time it is answered.
    dialogs.show (alert,
                  [this, dialog = juce::Component::SafePointer<juce::AlertWindow> (alert),
                   id = current.stableId, portName = current.outputPortName, shownName = current.name,
                   currentLabel] (int result)
                  {
                      // Only the Rename button (1) acts, and only while the dialog still exists.
                      if (result != 1 || dialog == nullptr)
                          return;
                      // The default name, left as it was, is not a label of the user's.
                      auto typed = dialog->getTextEditorContents ("label");
                      // For example, with no label on "Foo", typing " Foo " trims to "Foo", which
                      // matches, so an empty label is passed on instead.
                      if (currentLabel.isEmpty() && typed.trim() == shownName)
                          typed = {};
                      renameDevice (id, portName, shownName, typed);
                  });
    // Focus is taken after the dialog is shown, so typing goes straight into the selected text.
    box->grabKeyboardFocus();
}

void DeviceMenu::renameDevice (const juce::String& id, const juce::String& portName,
                               const juce::String& shownName, const juce::String& typed)
{
    // An empty label after trimming skips the duplicate check and is stored as it is.
    const auto label = typed.trim();

    if (label.isNotEmpty())
    {
        for (const auto& saved : settings.savedDevices)
        {
            // Records that apply to this device are skipped. Any other record whose label matches
            // ignoring case, such as "lead" against "Lead", refuses the name.
            if (!saved.appliesTo (id, portName) && saved.label.equalsIgnoreCase (label))
            {
                showNameTaken (label);
                return;
            }
        }
    }

    settings.setDeviceLabel (id, label, portName);
    // The name is refreshed after the label is stored, so that the present list and the current
    // device pick it up.
    connection.getManual().refreshCurrentDeviceName();

    // The present list's name for this id wins, which may be a number for a lookalike. The label,
    // or the name shown when the dialog opened, is used only when the device is no longer present.
    auto newName = label.isNotEmpty() ? label : shownName;
    for (const auto& present : connection.getPresentDevices())
        if (present.info.stableId == id)
            newName = present.info.name;
    shell.setStatus ("Device renamed to " + newName);
}

void DeviceMenu::showNameTaken (const juce::String& name)
{
    auto* alert = dialogs.makeAlert ("Name taken", "Another device is already using that name");
    alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey),
                      juce::KeyPress (juce::KeyPress::escapeKey));
    // Whatever the answer, the rename dialog opens again with the refused name, so the user can
    // edit it.
    dialogs.show (alert, [this, name] (int) { showRenameDevice (name); });
}

void DeviceMenu::showDeviceInUse (const juce::String& name)
{
    auto* alert = dialogs.makeAlert ("Device in use", name + " is already connected to another Tessary");
    alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey),
                      juce::KeyPress (juce::KeyPress::escapeKey));
    // No callback is given: the alert only informs.
    dialogs.show (alert);
}
