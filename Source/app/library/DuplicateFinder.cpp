/*
 * Finds duplicate presets in the library over many timer ticks, each limited to about sliceMs, so
 * the message thread is never held for long. start records the row count and next library id.
 * timerCallback then goes through three phases: prepareSome groups the rows by parent folder and
 * attaches their sounds a share at a time, a DuplicateSearch is built from the gathered folders,
 * and the search advances each tick until finish shows its groups. Large data is never freed at
 * once: cancel and finish move searches, folders and results onto release lists, and releaseSome
 * empties those in later ticks. selectAllButOne uses the kept ids recorded by finish to select the
 * copies in each shown group.
 */
#include "app/library/DuplicateFinder.h"

#include <unordered_map>
#include <unordered_set>

namespace
{
// Rows given their sounds, or given back, between two looks at the clock.
constexpr int rowsPerShare = 1024;

// High-resolution milliseconds, compared against each tick's deadline.
double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

DuplicateFinder::DuplicateFinder (LibraryPaneModel& libraryModelToUse, Shell& shellToUse,
                                  LibraryFolderReading& readingToUse)
    : libraryModel (libraryModelToUse)
    , shell (shellToUse)
    , reading (readingToUse)
{
}

DuplicateFinder::~DuplicateFinder()
{
    // The timer is stopped first, so no tick runs while the members are being destroyed.
    stopTimer();
}

void DuplicateFinder::find()
{
    start();
}

bool DuplicateFinder::start()
{
    // Any search already running is cancelled, and its data is handed to the release lists.
    cancel();

    if (reading.isReading())
    {
        shell.setStatus ("The library is still being read - find duplicates once it is in");
        return false;
    }
    if (reading.getSounds() == nullptr || libraryModel.getPresets().isEmpty())
    {
        shell.setStatus ("No presets to look through for duplicates");
        return false;
    }

    // The rows are taken from the list a share at a time rather than copied at once: a hundred
    // thousand rows take longer than a frame to copy.
    sounds = reading.getSounds();
    // These two values are how rowsChanged later notices that the preset list moved under the
    // scan.
    startedNextId = libraryModel.getNextLibraryId();
    startedRows = libraryModel.getPresets().size();
    folders = std::make_shared<DuplicateGroups::ScannedFolders>();
    shell.setStatus ("Finding duplicates...");
    // Each 1 ms tick then works until its own deadline.
    startTimer (1);
    return true;
}

bool DuplicateFinder::rowsChanged() const
{
    return libraryModel.getNextLibraryId() != startedNextId ||
           libraryModel.getPresets().size() != startedRows;
}

// Returns false when time runs out. rowAt, attachAt and attachedRows keep the place, so the next
// tick resumes there.
bool DuplicateFinder::prepareSome (double untilMs)
{
    // The listed presets, folder by folder as they are listed.
    const auto& listed = libraryModel.getPresets();
    for (; rowAt < startedRows; ++rowAt)
    {
        // The clock is read only every 1024 rows (at rows 0, 1024, 2048 and so on) to keep the
        // loop cheap.
        if ((rowAt % rowsPerShare) == 0 && now() > untilMs)
            return false;
        const auto& preset = listed.getReference (rowAt);
        const auto parent = preset.file.getParentDirectory();
        // folderAt maps a folder path to its index. A new folder is appended to both byFolder and
        // folderFiles, which keeps the two lists parallel.
        const auto [found, isNew] = folderAt.emplace (parent.getFullPathName(), byFolder.size());
        if (isNew)
        {
            byFolder.emplace_back();
            folderFiles.push_back (parent);
        }
        byFolder[found->second].add (preset);
    }

    // Each folder's sounds, a share of its rows at a time: a folder may hold tens of thousands.
    for (; attachAt < byFolder.size(); ++attachAt)
    {
        auto& rowsOfFolder = byFolder[attachAt];
        // For example, a folder of 2500 rows goes in shares of rows 0-1023, 1024-2047 and
        // 2048-2499, each moved out of byFolder.
        while (attachedRows < rowsOfFolder.size())
        {
            if (now() > untilMs)
                return false;
            juce::Array<LibraryPreset> share;
            const auto end = juce::jmin (rowsOfFolder.size(), attachedRows + rowsPerShare);
            share.ensureStorageAllocated (end - attachedRows);
            for (; attachedRows < end; ++attachedRows)
                share.add (std::move (rowsOfFolder.getReference (attachedRows)));

            // `scanned.sounds` runs parallel to `scanned.presets`: an empty entry at k is a row
            // with no sound in the table yet.
            auto scanned = sounds->attach (folderFiles[attachAt], std::move (share));
            // A row written after the read (a download, a rename) is read now, once.
            auto added = false;
            for (size_t k = 0; k < scanned.sounds.size(); ++k)
                if (!scanned.sounds[k].has_value())
                    added =
                        sounds->addFile (scanned.presets.getReference (static_cast<int> (k)).file) || added;
            // Only if some file was actually added is the same share attached again, so that its
            // new sounds appear.
            if (added)
                scanned = sounds->attach (folderFiles[attachAt], std::move (scanned.presets));

            // The first share becomes the folder's entry; later shares are appended in order.
            if (attaching.presets.isEmpty())
            {
                attaching = std::move (scanned);
                continue;
            }
            for (auto& preset : scanned.presets)
                attaching.presets.add (std::move (preset));
            attaching.sounds.insert (attaching.sounds.end(), scanned.sounds.begin(), scanned.sounds.end());
        }
        // Once the folder's last share is in, the folder is finished and the per-folder state
        // resets for the next one.
        attaching.folder = folderFiles[attachAt];
        folders->push_back (std::move (attaching));
        attaching = {};
        attachedRows = 0;
        rowsOfFolder.clear();
    }
    return true;
}

void DuplicateFinder::timerCallback()
{
    const auto untilMs = now() + sliceMs;
    // With no folders there is nothing left to search, only to release, and the timer stops once
    // everything is given back.
    if (folders == nullptr)
    {
        if (releaseSome (untilMs))
            stopTimer();
        return;
    }
    if (search == nullptr)
    {
        // While the rows are being taken, the list must stay as it was: a changed one is taken again.
        if (rowAt < startedRows && rowsChanged())
        {
            start();
            return;
        }
        if (!prepareSome (untilMs))
            return;
        // Making the search sets up its table of sounds: a turn of its own.
        search = std::make_unique<DuplicateGroups::DuplicateSearch> (folders);
        return;
    }
    // advanceFor reports true when the search is complete.
    if (search->advanceFor (std::chrono::milliseconds (sliceMs)))
        finish();
}

// Returns true once everything is released. Searches go at once. Result groups go one by one, with
// the clock read whenever the count is a multiple of 64. Folder presets are removed 1024 at a time
// from the end.
bool DuplicateFinder::releaseSome (double untilMs)
{
    releasedSearches.clear();
    while (!releasedResults.empty())
    {
        auto& groups = releasedResults.back().groups;
        while (!groups.empty())
        {
            if ((groups.size() % 64) == 0 && now() > untilMs)
                return false;
            groups.pop_back();
        }
        releasedResults.pop_back();
    }
    while (!released.empty())
    {
        auto& list = *released.back();
        while (!list.empty())
        {
            auto& presets = list.back().presets;
            while (!presets.isEmpty())
            {
                if (now() > untilMs)
                    return false;
                const auto count = juce::jmin (presets.size(), rowsPerShare);
                presets.removeRange (presets.size() - count, count);
            }
            list.pop_back();
        }
        released.pop_back();
    }
    return true;
}

void DuplicateFinder::finish()
{
    // The result is taken before cancel, which moves the search onto the release list.
    auto result = search->takeResult();
    cancel();

    keptIds.clearQuick();
    std::vector<std::vector<int>> groups;
    groups.reserve (result.groups.size());
    for (const auto& group : result.groups)
    {
        std::vector<int> ids;
        ids.reserve (group.members.size());
        for (const auto& member : group.members)
            ids.push_back (member.preset.id);
        // `kept` indexes the member that stays in each group; its id is remembered for
        // selectAllButOne.
        keptIds.add (group.members[group.kept].preset.id);
        groups.push_back (std::move (ids));
    }

    // With no groups, all rows are shown again and the status line gives the count.
    if (groups.empty())
    {
        libraryModel.showAllRows();
        shell.setStatus (DuplicateGroups::countText (result));
    }
    else
    {
        libraryModel.clearSelection();
        libraryModel.showGroups (std::move (groups));

        if (onGroupsShown)
            onGroupsShown();
        shell.setStatus (
            DuplicateGroups::countText (result) +
            " - \"Select All But One in Each Group\" picks the copies, Escape shows all presets");
    }
    shell.updateActionStates();
    // Given back in the next turns.
    releasedResults.push_back (std::move (result));
    startTimer (1);

    if (onFinished)
        onFinished();
}

void DuplicateFinder::selectAllButOne()
{
    if (!isShowingGroups() || libraryModel.numGroupsShown() == 0)
    {
        shell.setStatus ("No duplicates to select - use Find Duplicates first");
        return;
    }

    // The first member of each group still listed stays: the kept one unless it went meanwhile.
    const std::unordered_set<int> kept (keptIds.begin(), keptIds.end());
    juce::Array<int> copies;
    int lastGroup = -1;
    bool keptInGroup = false;
    juce::Array<int> groupRows;
    const auto& shown = libraryModel.getShownPresets();
    // Handles the rows collected for one group, then resets for the next group.
    const auto flush = [&]
    {
        for (int i = 0; i < groupRows.size(); ++i)
        {
            const auto id = shown.getReference (groupRows[i]).id;
            const auto stays = keptInGroup ? kept.count (id) > 0 : i == 0;
            if (!stays)
                copies.add (id);
        }
        groupRows.clearQuick();
        keptInGroup = false;
    };
    // The rows of a group are expected to be consecutive: a change of group number closes the
    // previous group.
    for (int row = 0; row < shown.size(); ++row)
    {
        const auto group = libraryModel.groupOfRow (row);
        if (group != lastGroup)
        {
            flush();
            lastGroup = group;
        }
        groupRows.add (row);
        keptInGroup = keptInGroup || kept.count (shown.getReference (row).id) > 0;
    }
    flush();

    libraryModel.selectKeys (copies);
    shell.updateActionStates();
    shell.setStatus (copies.isEmpty() ? juce::String ("No copies to select")
                                      : "Selected " + juce::String (copies.size()) +
                                            (copies.size() == 1 ? " copy" : " copies") +
                                            " - one preset of each group stays");
}

void DuplicateFinder::showAll()
{
    // The status line changes only when groups were shown or a search was running.
    const auto wasShowing = isShowingGroups() || isSearching();
    cancel();
    libraryModel.showAllRows();
    shell.updateActionStates();
    if (wasShowing)
        shell.setStatus (libraryModel.getCountLine());
}

void DuplicateFinder::cancel()
{
    // What the search held is given back in the timer's next turns, a share at a time.
    if (search != nullptr)
        releasedSearches.push_back (std::move (search));
    if (folders != nullptr)
        released.push_back (std::move (folders));
    // Rows not yet attached, and the folder being attached, are wrapped as folders too, so they
    // are also released gradually.
    if (!byFolder.empty() || !attaching.presets.isEmpty())
    {
        auto rest = std::make_shared<DuplicateGroups::ScannedFolders>();
        for (auto& rowsOfFolder : byFolder)
        {
            rest->emplace_back();
            rest->back().presets = std::move (rowsOfFolder);
        }
        rest->push_back (std::move (attaching));
        released.push_back (std::move (rest));
    }
    attaching = {};
    attachedRows = 0;
    sounds.reset();
    rowAt = 0;
    startedRows = 0;
    folderAt.clear();
    byFolder.clear();
    folderFiles.clear();
    attachAt = 0;

    // The timer keeps running only while something is left to release.
    if (released.empty() && releasedSearches.empty() && releasedResults.empty())
        stopTimer();
    else
        startTimer (1);
}

bool DuplicateFinder::isShowingGroups() const
{
    return libraryModel.isShowingGroups();
}
