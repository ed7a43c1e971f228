#pragma once

#include "app/connection/ConnectionManager.h"
#include "app/services/Dialogs.h"
#include "app/services/MenuModel.h"
#include "app/services/Shell.h"

class AppSettings;
class DeviceClaimant;

// The user's handles on the connection: the menu under the connection pill (present devices,
// another MIDI device, rename, disconnect), the port picker that starts a probe, the rename
// dialog and the small alerts around them. Message thread only.
class DeviceMenu
{
public:
    enum ItemId
    {
        noDevices = -1,
        disconnect = 1000,
        renameItem = 1001,
        chooseOther = 1002
    };

    // `owner` is the window's content (look-and-feel, lifetime); the menu drops from `pill`.
    DeviceMenu (AppSettings& settings, const DeviceClaimant& claim, ConnectionManager& connection,
                Shell& shell, Dialogs& dialogs, juce::Component& owner, juce::Component& pill);
    ~DeviceMenu();

    MenuModel describeDeviceMenu() const;
    void showDeviceDropdown();
    // What choosing an item does; `listed` are the devices as they were when the menu opened.
    void deviceMenuItemChosen (int itemId, const std::vector<DeviceModel>& listed);

    // Port pairs the picker offers: every pair not already listed as a present device.
    std::vector<MidiPortPair> pickablePairs() const;
    void showMidiDevicePicker();

    void showRenameDevice (const juce::String& startText);
    // The rename dialog's answer for the device `id`, shown as `shownName` when it opened.
    void renameDevice (const juce::String& id, const juce::String& portName, const juce::String& shownName,
                       const juce::String& typed);
    void showNameTaken (const juce::String& name);
    void showDeviceInUse (const juce::String& name);

    // An open menu lists the devices present when it opened: it closes when they change.
    void presentDevicesChanged (const std::vector<DeviceModel>& present);
    bool isOpen() const { return deviceMenuOpen; }

    static constexpr int maxLabelLength = 24;

private:
    AppSettings& settings;
    const DeviceClaimant& claim;
    ConnectionManager& connection;
    Shell& shell;
    Dialogs& dialogs;
    juce::Component& owner;
    juce::Component& pill;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    bool deviceMenuOpen = false;
    juce::StringArray deviceMenuIds; // the present devices' stable ids when the menu opened

    JUCE_DECLARE_NON_COPYABLE (DeviceMenu)
};
