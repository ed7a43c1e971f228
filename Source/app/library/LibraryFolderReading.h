#pragma once

#include "app/library/LibraryReadThread.h"
#include "app/services/Shell.h"
#include "core/library/DuplicateGroups.h"
#include "core/panes/LibraryPaneModel.h"

#include <functional>
#include <memory>
#include <vector>

// Fills the Library pane with a folder's presets: a small folder at once, a large one from a
// thread of its own, so that the window keeps drawing. Meanwhile the pane lists nothing (no
// action can act on half a list) and counts the presets read so far, as does the status line,
// after whatever else is reported there meanwhile. Message thread.
class LibraryFolderReading : private juce::Timer
{
public:
    using DeviceSource = std::function<DeviceInfo()>;

    // More preset files than this are read off the message thread: reading this many takes a
    // few milliseconds, well within a frame.
    static constexpr int largeFolderFiles = 250;

    LibraryFolderReading (LibraryPaneModel& libraryModel, Shell& shell, DeviceSource currentDevice);
    ~LibraryFolderReading() override;

    // Lists `folder` in the pane, in place of whatever was listed or being read. Once a large
    // folder is in, the status line shows `statusWhenRead` (empty: the status it showed before)
    // unless something else was reported there meanwhile.
    void fill (const juce::File& folder, const juce::String& statusWhenRead = {});
    // Lists the presets of every one of `folders` at once, folder after folder, in place of
    // whatever was listed or being read; a folder that is not there lists nothing.
    void fillAll (const juce::StringArray& folders, const juce::String& statusWhenRead = {});
    // No rows, and no read in progress.
    void clear();

    // The sound of each preset the last read listed, taken while the read held its bytes (Find
    // Duplicates reads no file a second time). Null before the first read.
    const std::shared_ptr<DuplicateGroups::SoundCollector>& getSounds() const noexcept { return sounds; }

    bool isReading() const noexcept { return reading != nullptr; }

    // Said once a folder is read when some of its .syx files are not presets of the model:
    // " - 5 files in this folder are not presets of this instrument"; empty when every one is.
    juce::String unlistedNote() const;
    // Those files, with why each is not listed ("empty", "cannot be read", "not a preset of this
    // instrument"), in name order.
    struct Unlisted
    {
        juce::File file;
        juce::String reason;
    };
    const std::vector<Unlisted>& getUnlistedFiles() const noexcept { return unlistedFiles; }
    // No read in progress, and every read given up on has ended.
    bool isIdle() const;

    // Runs after a large folder's rows are in the pane.
    std::function<void()> onRead;

    // What reads a folder; the scan of the preset files unless replaced (e.g. to hold a read open).
    void setReader (LibraryReadThread::Reader readerToUse) { reader = std::move (readerToUse); }

private:
    static bool isLarge (const juce::StringArray& folders);
    void read (const juce::StringArray& folders, const juce::String& statusWhenRead);

    void timerCallback() override;
    void showProgress();
    void showOnStatusLine (const juce::String& text);
    // The status the line would show without the read, unless something was reported since the
    // last count.
    void putStatusBack();
    void finished (juce::Array<LibraryPreset> presets);
    void abandonReading();

    LibraryPaneModel& libraryModel;
    Shell& shell;
    DeviceSource currentDevice;
    LibraryReadThread::Reader reader;
    std::unique_ptr<LibraryReadThread> reading;
    // Reads given up on, kept until their threads have ended.
    std::vector<std::unique_ptr<LibraryReadThread>> abandoned;
    // What the status line shows once the list is in: the status before the read, the caller's,
    // or the last thing reported meanwhile.
    juce::String statusAfter;
    juce::File folderBeingRead;
    bool readingSeveral = false;
    std::shared_ptr<DuplicateGroups::SoundCollector> sounds;
    std::vector<Unlisted> unlistedFiles;
    bool reportedMeanwhile = false;
    juce::String shownOnStatusLine;

    JUCE_DECLARE_NON_COPYABLE (LibraryFolderReading)
};
