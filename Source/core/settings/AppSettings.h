#pragma once

#include "core/device/SavedDevices.h"
#include "core/models/DeviceRecords.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>

// What the user chose and what the program remembers between runs: the window's size and place,
// the library folders, the transfer options and the saved instruments. The processor is made of
// it, so the window reads and writes these fields on the processor directly, and a controller
// that needs only the settings takes this part of it. The options added since (verification,
// pause, retention, the window's place) keep their accessors, which hold them within range.
// The window uses its settings on the message thread only; the command line reads a copy of its own.
class AppSettings
{
public:
    static constexpr int defaultEditorWidth = 1280;
    static constexpr int defaultEditorHeight = 780;
    static constexpr int maxPauseBetweenMessagesMs = 1000;

    AppSettings();

    int editorWidth = defaultEditorWidth;
    int editorHeight = defaultEditorHeight;
    // Full paths of the library folders the user added.
    juce::StringArray userLibraryFolders;
    // Identifiers of the built-in library folders the user removed.
    juce::StringArray hiddenDefaultLibraryFolders;
    // The folder the Library pane shows; while it shows all folders, the one new files go to.
    juce::String defaultLibraryFolder;
    // The Library pane shows the presets of every library folder ("All library folders").
    bool showAllLibraryFolders = false;
    // Where the last file chooser ended; the next one starts there.
    juce::String lastFileChooserFolder;
    // Downloads are saved as "123_Name.syx".
    bool addSlotNumPrefix = false;
    // The models whose instruments were seen sending checksums by a rule of their own.
    juce::StringArray modelsWithOwnChecksums;
    // Saved devices and their labels. A record applies to a port while its identifier and name
    // both match; an empty port name matches any record of the identifier.
    juce::Array<SavedDevice> savedDevices;
    // The instrument last connected in this run (not saved): the next window starts with it.
    std::optional<DeviceInfo> lastDevice;

    // The standalone window's top-left corner on the desktop, once it has been placed.
    std::optional<juce::Point<int>> getWindowPosition() const { return windowPosition; }
    void setWindowPosition (juce::Point<int> topLeft) { windowPosition = topLeft; }
    // While the window is maximised: its bounds before, to restore them (also after a restart).
    std::optional<juce::Rectangle<int>> getRestoreBounds() const { return restoreBounds; }
    void setRestoreBounds (std::optional<juce::Rectangle<int>> bounds) { restoreBounds = bounds; }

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

    const SavedDevice* findSavedDevice (const juce::String& id, const juce::String& portName = {}) const;
    SavedDevice& getOrCreateSavedDevice (const juce::String& id, const juce::String& portName = {});
    void setDeviceLabel (const juce::String& id, const juce::String& label,
                         const juce::String& portName = {});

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
    std::optional<juce::Point<int>> windowPosition;
    std::optional<juce::Rectangle<int>> restoreBounds;
    bool verifyDeviceWrites = true;
    int pauseBetweenMessagesMs = 0;
    int snapshotRetention;
    juce::String makerWebsiteAddress{"https://www.brannoc.com/"};
    juce::String manualAddress{"https://www.brannoc.com/downloads/tessary-manual.pdf"};
};
