#include "app/library/LibraryFolderReading.h"

#include "core/platform/FolderFiles.h"
#include "core/protocol/SysexParts.h"

#include <algorithm>
#include <set>

namespace
{
constexpr int progressIntervalMs = 100;

// The .syx files of a folder (any case, as the scan looks at them) that are not listed and are
// not a preset of the model: read one by one, so that a preset saved after the scan does not
// count. What a safe write is making at this moment is left out.
std::vector<LibraryFolderReading::Unlisted>
findUnlisted (const juce::File& folder, const juce::Array<LibraryPreset>& listed, const DeviceInfo& model)
{
    std::set<juce::String> listedNames;
    for (const auto& preset : listed)
        listedNames.insert (preset.file.getFileName());

    std::vector<LibraryFolderReading::Unlisted> unlisted;
    std::vector<unsigned char> bytes;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto name = entry.getFile().getFileName();
        if (!name.endsWithIgnoreCase (".syx") || name.startsWith (".tessary-") ||
            listedNames.count (name) > 0)
            continue;
        if (!FolderFiles::readWholeFile (entry.getFile(), bytes))
            unlisted.push_back ({entry.getFile(), "cannot be read"});
        else if (bytes.empty())
            unlisted.push_back ({entry.getFile(), "empty"});
        else if (!SysexParts::holdsExactlyOneDump (model, bytes.data(), bytes.size()))
            unlisted.push_back ({entry.getFile(), "not a preset of " + model.name});
    }
    std::sort (unlisted.begin(), unlisted.end(),
               [] (const auto& a, const auto& b)
               { return a.file.getFileName().compareNatural (b.file.getFileName()) < 0; });
    return unlisted;
}
} // namespace

juce::String LibraryFolderReading::unlistedNote() const
{
    const auto count = static_cast<int> (unlistedFiles.size());
    if (count <= 0)
        return {};
    return count == 1
               ? " - 1 file in this folder is not a preset of this instrument"
               : " - " + juce::String (count) + " files in this folder are not presets of this instrument";
}

LibraryFolderReading::LibraryFolderReading (LibraryPaneModel& libraryModelToUse, Shell& shellToUse,
                                            DeviceSource deviceSource)
    : libraryModel (libraryModelToUse)
    , shell (shellToUse)
    , currentDevice (std::move (deviceSource))
    , reader ([] (const DeviceInfo& model, const juce::File& folder, const MidiSysex::OnPresetBytes& onPreset)
              { return MidiSysex::scanLibrary (model, folder, onPreset); })
{
}

LibraryFolderReading::~LibraryFolderReading()
{
    stopTimer();
}

bool LibraryFolderReading::isLarge (const juce::StringArray& folders)
{
    // Counting stops at the limit, so that telling costs little even for a huge folder.
    int files = 0;
    for (const auto& folder : folders)
        for (const auto& entry :
             juce::RangedDirectoryIterator (juce::File (folder), false, "*", juce::File::findFiles))
            if (entry.getFile().getFileName().endsWithIgnoreCase (".syx") && ++files > largeFolderFiles)
                return true;
    return false;
}

void LibraryFolderReading::fill (const juce::File& folder, const juce::String& statusWhenRead)
{
    read (juce::StringArray (folder.getFullPathName()), statusWhenRead);
}

void LibraryFolderReading::fillAll (const juce::StringArray& folders, const juce::String& statusWhenRead)
{
    read (folders, statusWhenRead);
    readingSeveral = true;
}

void LibraryFolderReading::read (const juce::StringArray& folders, const juce::String& statusWhenRead)
{
    abandonReading();
    unlistedFiles.clear();
    readingSeveral = false;
    folderBeingRead = juce::File (folders[0]);

    const auto model = currentDevice();
    // A new collector for each read: an abandoned read may still be handing bytes to its own.
    sounds = std::make_shared<DuplicateGroups::SoundCollector> (model);
    auto severalReader =
        [base = reader, collector = sounds, folders] (const DeviceInfo& device, const juce::File&,
                                                      const MidiSysex::OnPresetBytes& onBytes)
    {
        const auto keep = collector->callback();
        const MidiSysex::OnPresetBytes both =
            [&] (const juce::File& file, const unsigned char* data, size_t size)
        {
            if (onBytes)
                onBytes (file, data, size);
            keep (file, data, size);
        };
        juce::Array<LibraryPreset> presets;
        for (const auto& folder : folders)
            if (juce::File (folder).isDirectory())
                presets.addArray (base (device, juce::File (folder), both));
        return presets;
    };

    if (!isLarge (folders))
    {
        auto presets = severalReader (model, folderBeingRead, {});
        if (folders.size() == 1)
            unlistedFiles = findUnlisted (folderBeingRead, presets, model);
        libraryModel.setPresets (std::move (presets));
        return;
    }

    statusAfter = statusWhenRead.isNotEmpty() ? statusWhenRead : shell.getStatus();
    reportedMeanwhile = false;
    reading = std::make_unique<LibraryReadThread> (model, folderBeingRead, severalReader,
                                                   [this] (juce::Array<LibraryPreset> presets)
                                                   { finished (std::move (presets)); });
    libraryModel.showReading (0);
    showOnStatusLine (libraryModel.getCountLine());
    startTimer (progressIntervalMs);
}

void LibraryFolderReading::clear()
{
    abandonReading();
    libraryModel.setPresets ({});
}

bool LibraryFolderReading::isIdle() const
{
    return reading == nullptr &&
           std::all_of (abandoned.begin(), abandoned.end(),
                        [] (const std::unique_ptr<LibraryReadThread>& read) { return read->hasEnded(); });
}

void LibraryFolderReading::timerCallback()
{
    abandoned.erase (std::remove_if (abandoned.begin(), abandoned.end(),
                                     [] (const std::unique_ptr<LibraryReadThread>& read)
                                     { return read->hasEnded(); }),
                     abandoned.end());

    if (reading != nullptr)
        showProgress();
    else if (abandoned.empty())
        stopTimer();
}

void LibraryFolderReading::showProgress()
{
    libraryModel.showReading (reading->presetsRead());
    const auto progress = libraryModel.getCountLine();

    // Something else reported meanwhile (the instrument connecting, a transfer) stays on the line,
    // with the count after it, and is what the line shows once the list is in.
    if (shell.getStatus() != shownOnStatusLine)
    {
        statusAfter = shell.getStatus();
        reportedMeanwhile = true;
    }
    showOnStatusLine (reportedMeanwhile ? statusAfter + " - " + progress.substring (0, 1).toLowerCase() +
                                              progress.substring (1)
                                        : progress);
}

void LibraryFolderReading::showOnStatusLine (const juce::String& text)
{
    shownOnStatusLine = text;
    shell.setStatus (text);
}

void LibraryFolderReading::putStatusBack()
{
    // A report made since the last count stays as it is.
    if (shell.getStatus() == shownOnStatusLine)
        shell.setStatus (statusAfter);
    shownOnStatusLine = {};
}

void LibraryFolderReading::finished (juce::Array<LibraryPreset> presets)
{
    // Deleted after this call: the thread has handed its list over and ends.
    abandoned.push_back (std::move (reading));

    // Which files are not presets is told of one folder only.
    if (!readingSeveral)
        unlistedFiles = findUnlisted (folderBeingRead, presets, currentDevice());
    libraryModel.setPresets (std::move (presets));
    libraryModel.clearSelection();
    statusAfter << unlistedNote();
    putStatusBack();
    shell.updateActionStates();

    if (onRead)
        onRead();
}

void LibraryFolderReading::abandonReading()
{
    if (reading == nullptr)
        return;

    reading->abandon();
    abandoned.push_back (std::move (reading));
    putStatusBack();
}
