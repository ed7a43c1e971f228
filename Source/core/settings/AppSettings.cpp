/*
 * Holds the application's settings and moves them to and from an XML element. `writeTo` puts
 * scalar settings in attributes of the root and the folder lists and saved devices in child
 * elements. `readFrom` reads them back: some missing attributes keep the current value, others
 * reset to fixed defaults. Saved-device records are handled by `SavedDevices` functions. The pause
 * goes through its clamping setter on load, so a stored value out of range is limited too.
 */
#include "core/settings/AppSettings.h"

#include "core/history/SnapshotStore.h"

namespace
{
void appendUniqueAttributes (const juce::XmlElement& parent, const char* attribute, juce::StringArray& list)
{
    // `addIfNotAlreadyThere` drops duplicates; children without the attribute add one empty string
    // at most.
    for (auto* child : parent.getChildIterator())
        list.addIfNotAlreadyThere (child->getStringAttribute (attribute));
}
} // namespace

AppSettings::AppSettings()
    : snapshotRetention (SnapshotStore::maxChanges)
{
}

void AppSettings::setPauseBetweenMessagesMs (int ms) noexcept
{
    // -5 becomes 0; anything above `maxPauseBetweenMessagesMs` becomes that maximum.
    pauseBetweenMessagesMs = juce::jlimit (0, maxPauseBetweenMessagesMs, ms);
}

const SavedDevice* AppSettings::findSavedDevice (const juce::String& id, const juce::String& portName) const
{
    return SavedDevices::find (savedDevices, id, portName);
}

SavedDevice& AppSettings::getOrCreateSavedDevice (const juce::String& id, const juce::String& portName)
{
    return SavedDevices::findOrAdd (savedDevices, id, portName);
}

void AppSettings::setDeviceLabel (const juce::String& id, const juce::String& label,
                                  const juce::String& portName)
{
    SavedDevices::setLabel (savedDevices, id, portName, label);
}

void AppSettings::setWebAddresses (const juce::String& makerWebsite, const juce::String& manual)
{
    makerWebsiteAddress = makerWebsite;
    manualAddress = manual;
}

void AppSettings::writeTo (juce::XmlElement& root) const
{
    root.setAttribute ("editorWidth", editorWidth);
    root.setAttribute ("editorHeight", editorHeight);
    // Written only when known, so `readFrom` can tell an unknown position from 0, 0.
    if (windowPosition.has_value())
    {
        root.setAttribute ("windowX", windowPosition->x);
        root.setAttribute ("windowY", windowPosition->y);
    }
    if (restoreBounds.has_value())
    {
        root.setAttribute ("restoreX", restoreBounds->getX());
        root.setAttribute ("restoreY", restoreBounds->getY());
        root.setAttribute ("restoreWidth", restoreBounds->getWidth());
        root.setAttribute ("restoreHeight", restoreBounds->getHeight());
    }
    root.setAttribute ("defaultLibraryFolder", defaultLibraryFolder);
    // Written only when true; `readFrom` reads a missing attribute as false.
    if (showAllLibraryFolders)
        root.setAttribute ("showAllLibraryFolders", 1);
    root.setAttribute ("lastFileChooserFolder", lastFileChooserFolder);
    root.setAttribute ("addSlotNumPrefix", addSlotNumPrefix ? 1 : 0);
    // Left out when empty; reading an empty attribute tokenizes to nothing after
    // `removeEmptyStrings`.
    if (!modelsWithOwnChecksums.isEmpty())
        root.setAttribute ("modelsWithOwnChecksums", modelsWithOwnChecksums.joinIntoString (","));
    root.setAttribute ("verifyDeviceWrites", verifyDeviceWrites ? 1 : 0);
    root.setAttribute ("pauseBetweenMessagesMs", pauseBetweenMessagesMs);
    root.setAttribute ("snapshotRetention", snapshotRetention);

    auto* userFolders = root.createNewChildElement ("UserLibraryFolders");
    for (const auto& path : userLibraryFolders)
        userFolders->createNewChildElement ("Folder")->setAttribute ("path", path);

    auto* hiddenFolders = root.createNewChildElement ("HiddenDefaultLibraryFolders");
    for (const auto& id : hiddenDefaultLibraryFolders)
        hiddenFolders->createNewChildElement ("Folder")->setAttribute ("id", id);

    SavedDevices::write (*root.createNewChildElement ("DeviceLabels"), savedDevices);
}

void AppSettings::readFrom (const juce::XmlElement& root)
{
    // The current value is the fallback, so a missing attribute leaves the in-memory size
    // unchanged.
    editorWidth = root.getIntAttribute ("editorWidth", editorWidth);
    editorHeight = root.getIntAttribute ("editorHeight", editorHeight);
    // Both coordinates are required; otherwise `windowPosition` keeps whatever it held before.
    if (root.hasAttribute ("windowX") && root.hasAttribute ("windowY"))
        windowPosition =
            juce::Point<int> (root.getIntAttribute ("windowX"), root.getIntAttribute ("windowY"));
    // Reset first: missing attributes read as 0 and give an empty rectangle, which leaves the
    // bounds unset.
    restoreBounds.reset();
    if (const juce::Rectangle<int> before (
            root.getIntAttribute ("restoreX"), root.getIntAttribute ("restoreY"),
            root.getIntAttribute ("restoreWidth"), root.getIntAttribute ("restoreHeight"));
        !before.isEmpty())
        restoreBounds = before;
    defaultLibraryFolder = root.getStringAttribute ("defaultLibraryFolder", defaultLibraryFolder);
    showAllLibraryFolders = root.getBoolAttribute ("showAllLibraryFolders", false);
    // No fallback, so a missing attribute clears the folder.
    lastFileChooserFolder = root.getStringAttribute ("lastFileChooserFolder");
    addSlotNumPrefix = root.getBoolAttribute ("addSlotNumPrefix", addSlotNumPrefix);
    modelsWithOwnChecksums =
        juce::StringArray::fromTokens (root.getStringAttribute ("modelsWithOwnChecksums"), ",", {});
    modelsWithOwnChecksums.removeEmptyStrings();
    // Defaults to true when absent, whereas `addSlotNumPrefix` keeps its current value.
    verifyDeviceWrites = root.getBoolAttribute ("verifyDeviceWrites", true);
    // Passed through the setter, so a stored value out of range is clamped.
    setPauseBetweenMessagesMs (root.getIntAttribute ("pauseBetweenMessagesMs", 0));
    setSnapshotRetention (root.getIntAttribute ("snapshotRetention", snapshotRetention));

    // The user folders are replaced only when the element exists, while the hidden folders are
    // always cleared first.
    if (auto* userFolders = root.getChildByName ("UserLibraryFolders"))
    {
        userLibraryFolders.clear();
        appendUniqueAttributes (*userFolders, "path", userLibraryFolders);
    }

    hiddenDefaultLibraryFolders.clear();
    if (auto* hiddenFolders = root.getChildByName ("HiddenDefaultLibraryFolders"))
        appendUniqueAttributes (*hiddenFolders, "id", hiddenDefaultLibraryFolders);

    // Without a DeviceLabels element the current saved devices are kept.
    if (auto* labels = root.getChildByName ("DeviceLabels"))
        savedDevices = SavedDevices::read (*labels);
}
