#pragma once

#include "core/device/SavedDevices.h"
#include "core/models/DeviceRecords.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>

// What the user chose and what the program remembers between runs: the window's size and place,
// the library folders, the transfer options and the saved instruments. The window's controllers
// read and change it through these accessors; the processor saves it with its state.
class AppSettings
{
public:
    static constexpr int defaultEditorWidth = 1280;
    static constexpr int defaultEditorHeight = 780;
    static constexpr int maxPauseBetweenMessagesMs = 1000;

    AppSettings();

    int getEditorWidth() const noexcept { return editorWidth; }
    int getEditorHeight() const noexcept { return editorHeight; }
    void setEditorSize (int width, int height);

    // The standalone window's top-left corner on the desktop, once it has been placed.
    std::optional<juce::Point<int>> getWindowPosition() const { return windowPosition; }
    void setWindowPosition (juce::Point<int> topLeft) { windowPosition = topLeft; }

    const juce::StringArray& getUserLibraryFolders() const noexcept { return userLibraryFolders; }
    const juce::StringArray& getHiddenDefaultLibraryFolders() const noexcept
    {
        return hiddenDefaultLibraryFolders;
    }
    void setUserLibraryFolders (const juce::StringArray& folders) { userLibraryFolders = folders; }
    void setHiddenDefaultLibraryFolders (const juce::StringArray& ids) { hiddenDefaultLibraryFolders = ids; }
    const juce::String& getDefaultLibraryFolder() const noexcept { return defaultLibraryFolder; }
    void setDefaultLibraryFolder (const juce::String& path) { defaultLibraryFolder = path; }
    const juce::String& getLastFileChooserFolder() const noexcept { return lastFileChooserFolder; }
    void setLastFileChooserFolder (const juce::String& path) { lastFileChooserFolder = path; }

    bool getAddSlotNumPrefix() const noexcept { return addSlotNumPrefix; }
    void setAddSlotNumPrefix (bool add) noexcept { addSlotNumPrefix = add; }
    // Stores are read back and deletes checked before they count as done ("Verify Device Writes").
    bool getVerifyDeviceWrites() const noexcept { return verifyDeviceWrites; }
    void setVerifyDeviceWrites (bool verify) noexcept { verifyDeviceWrites = verify; }
    // The least time between two messages sent to the instrument ("Pause Between Messages"), for
    // USB-MIDI interfaces that drop SysEx coming too fast; kept within 0 to the maximum.
    int getPauseBetweenMessagesMs() const noexcept { return pauseBetweenMessagesMs; }
    void setPauseBetweenMessagesMs (int ms) noexcept;
    // How many changes the snapshot store keeps per instrument (0: all), as set in Device History.
    int getSnapshotRetention() const noexcept { return snapshotRetention; }
    void setSnapshotRetention (int changes) noexcept { snapshotRetention = juce::jmax (0, changes); }

    // Saved devices and their labels. A record applies to a port while its identifier and name
    // both match; an empty port name matches any record of the identifier.
    const juce::Array<SavedDevice>& getSavedDevices() const noexcept { return savedDevices; }
    void setSavedDevices (const juce::Array<SavedDevice>& devices) { savedDevices = devices; }
    const SavedDevice* findSavedDevice (const juce::String& id, const juce::String& portName = {}) const;
    SavedDevice& getOrCreateSavedDevice (const juce::String& id, const juce::String& portName = {});
    void setDeviceLabel (const juce::String& id, const juce::String& label,
                         const juce::String& portName = {});

    // The instrument last connected in this run (not saved): the next window starts with it.
    const std::optional<DeviceInfo>& getLastDevice() const noexcept { return lastDevice; }
    void setLastDevice (const DeviceInfo& device) { lastDevice = device; }
    void forgetLastDevice() { lastDevice.reset(); }

    // Where the application menu's web items lead.
    const juce::String& getMakerWebsiteAddress() const noexcept { return makerWebsiteAddress; }
    const juce::String& getManualAddress() const noexcept { return manualAddress; }
    void setWebAddresses (const juce::String& makerWebsite, const juce::String& manual);

    // The saved form: attributes and children of the state document's root ("TessaryState").
    // What a document leaves out reads as it always has: the window keeps its size and folders,
    // the options fall back to their defaults.
    void writeTo (juce::XmlElement& root) const;
    void readFrom (const juce::XmlElement& root);

private:
    int editorWidth = defaultEditorWidth;
    int editorHeight = defaultEditorHeight;
    std::optional<juce::Point<int>> windowPosition;
    juce::StringArray userLibraryFolders;
    juce::StringArray hiddenDefaultLibraryFolders;
    juce::String defaultLibraryFolder;
    juce::String lastFileChooserFolder;
    bool addSlotNumPrefix = false;
    bool verifyDeviceWrites = true;
    int pauseBetweenMessagesMs = 0;
    int snapshotRetention;
    juce::Array<SavedDevice> savedDevices;
    std::optional<DeviceInfo> lastDevice;
    juce::String makerWebsiteAddress{"https://www.brannoc.com/"};
    juce::String manualAddress{"https://www.brannoc.com/downloads/tessary-manual.pdf"};
};
