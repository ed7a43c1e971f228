/*
 * Saves and restores the processor's settings as one XML element. getStateInformation writes the
 * window size and position, folder paths, transfer options and three child lists, and
 * setStateInformation reads the same names back. When an attribute is missing, some settings keep
 * their current value and others fall back to a fixed default. The window position is written only
 * when it is known, and it is restored only when both coordinates are present.
 */
#include "app/window/PluginProcessor.h"
#include "core/settings/SavedState.h"

// The processor's saved state: an XML document under the root "TessaryState", stored in JUCE's
// binary state container.

namespace
{
// Collects the named attribute of each child into the list and skips repeats. Child tag names are
// not checked, and a child without the attribute adds JUCE's default empty string once.
void appendUniqueAttributes (const juce::XmlElement& parent, const char* attribute, juce::StringArray& list)
{
    for (auto* child : parent.getChildIterator())
        list.addIfNotAlreadyThere (child->getStringAttribute (attribute));
}
} // namespace

void TessaryAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root ("TessaryState");
    root.setAttribute ("editorWidth", editorWidth);
    root.setAttribute ("editorHeight", editorHeight);
    // The position is optional; x and y are always written together, so a reader can require both.
    if (windowPosition.has_value())
    {
        root.setAttribute ("windowX", windowPosition->x);
        root.setAttribute ("windowY", windowPosition->y);
    }
    root.setAttribute ("defaultLibraryFolder", defaultLibraryFolder);
    root.setAttribute ("lastFileChooserFolder", lastFileChooserFolder);
    // Booleans are stored as 1 or 0, which getBoolAttribute reads back as false or true.
    root.setAttribute ("addSlotNumPrefix", addSlotNumPrefix ? 1 : 0);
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

    // JUCE's wrapper serialises the element into the host's binary state block.
    copyXmlToBinary (root, destData);
}

void TessaryAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto root = SavedState::fromBinary (data, sizeInBytes);
    // If the data can't be read, the whole load is skipped and every setting stays as it was.
    if (root == nullptr)
        return;

    editorWidth = root->getIntAttribute ("editorWidth", editorWidth);
    editorHeight = root->getIntAttribute ("editorHeight", editorHeight);
    // A lone windowX or windowY leaves the previous position untouched.
    if (root->hasAttribute ("windowX") && root->hasAttribute ("windowY"))
        windowPosition =
            juce::Point<int> (root->getIntAttribute ("windowX"), root->getIntAttribute ("windowY"));
    defaultLibraryFolder = root->getStringAttribute ("defaultLibraryFolder", defaultLibraryFolder);
    // This has no fallback, so a missing attribute clears the folder to an empty string.
    lastFileChooserFolder = root->getStringAttribute ("lastFileChooserFolder");
    addSlotNumPrefix = root->getBoolAttribute ("addSlotNumPrefix", addSlotNumPrefix);
    // Missing means true, whatever the current value is.
    verifyDeviceWrites = root->getBoolAttribute ("verifyDeviceWrites", true);
    // The value is clamped, e.g. -5 becomes 0 and anything above maxPauseBetweenMessagesMs becomes
    // that maximum.
    pauseBetweenMessagesMs =
        juce::jlimit (0, maxPauseBetweenMessagesMs, root->getIntAttribute ("pauseBetweenMessagesMs", 0));
    snapshotRetention = juce::jmax (0, root->getIntAttribute ("snapshotRetention", snapshotRetention));

    // The user folder list is replaced only when its element exists; the hidden list below is
    // cleared even when its element is absent.
    if (auto* userFolders = root->getChildByName ("UserLibraryFolders"))
    {
        userLibraryFolders.clear();
        appendUniqueAttributes (*userFolders, "path", userLibraryFolders);
    }

    hiddenDefaultLibraryFolders.clear();
    if (auto* hiddenFolders = root->getChildByName ("HiddenDefaultLibraryFolders"))
        appendUniqueAttributes (*hiddenFolders, "id", hiddenDefaultLibraryFolders);

    // Without a DeviceLabels element the saved devices stay as they were.
    if (auto* labels = root->getChildByName ("DeviceLabels"))
        savedDevices = SavedDevices::read (*labels);
}
