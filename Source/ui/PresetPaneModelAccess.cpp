// The pane's own operations on its rows and selection, kept for callers that hold the pane; the
// window's operations work on the models themselves. Each is handed to the model of the pane's
// kind: a call meant for the other kind of pane does nothing, and a question to it gets an empty
// answer.

#include "PresetPane.h"

void PresetPane::setCurrentDevice (const DeviceInfo& info)
{
    model->setCurrentDevice (info);
}

void PresetPane::setLibrary (juce::Array<LibraryPreset> presets)
{
    if (libraryModel != nullptr)
        libraryModel->setPresets (std::move (presets));
}

void PresetPane::addOrUpdateLibraryPreset (LibraryPreset preset)
{
    if (libraryModel != nullptr)
        libraryModel->addOrUpdatePresets ({std::move (preset)});
}

void PresetPane::removeLibraryPresets (const juce::Array<int>& ids)
{
    if (libraryModel != nullptr)
        libraryModel->removePresets (ids);
}

void PresetPane::setDevice (juce::Array<DeviceSlot> slots)
{
    if (deviceModel != nullptr)
        deviceModel->setSlots (std::move (slots));
}

void PresetPane::repaintDeviceSlot (int slot, const juce::String& name, int category)
{
    if (deviceModel != nullptr)
        deviceModel->updateSlot (slot, name, category);
}

//==============================================================================
void PresetPane::setState (DeviceState newState)
{
    if (deviceModel != nullptr)
        deviceModel->setState (newState);
}

void PresetPane::setConnecting (bool shouldShowConnecting)
{
    if (deviceModel != nullptr)
        deviceModel->setConnecting (shouldShowConnecting);
}

void PresetPane::setDisconnectedMessage (const juce::String& title, const juce::String& detail)
{
    if (deviceModel != nullptr)
        deviceModel->setDisconnectedMessage (title, detail);
}

void PresetPane::setFolderList (const juce::StringArray& folderPaths, const juce::String& selected,
                                int numDefaults)
{
    if (libraryModel != nullptr)
        libraryModel->setFolderList (folderPaths, selected, numDefaults);
}

void PresetPane::setFolderUndoAvailable (bool available)
{
    if (libraryModel != nullptr)
        libraryModel->setFolderUndoAvailable (available);
}

//==============================================================================
// The model of the other kind is never used, so what it holds is empty.
juce::String PresetPane::getSelectedFolder() const
{
    return selectedFolder;
}

const juce::Array<LibraryPreset>& PresetPane::getLibrary() const
{
    return library;
}

const juce::Array<DeviceSlot>& PresetPane::getDevice() const
{
    return device;
}

//==============================================================================
juce::Array<int> PresetPane::getSelectedLibraryIds() const
{
    return libraryModel != nullptr ? libraryModel->getSelectedIds() : juce::Array<int>();
}

juce::Array<int> PresetPane::getSelectedDeviceSlots() const
{
    return deviceModel != nullptr ? deviceModel->getSelectedSlots() : juce::Array<int>();
}

int PresetPane::numSelected() const
{
    return model->numSelected();
}

int PresetPane::numSelectedFilled() const
{
    return model->numSelectedFilled();
}

int PresetPane::getUsedSlots() const
{
    return deviceModel != nullptr ? deviceModel->getUsedSlots() : 0;
}

int PresetPane::getTotalSlots() const
{
    return model->getCurrentDevice().numSlots;
}
