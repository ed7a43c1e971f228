#include "app/library/DuplicateFinder.h"

#include <unordered_map>
#include <unordered_set>

DuplicateFinder::DuplicateFinder (LibraryPaneModel& libraryModelToUse, Shell& shellToUse,
                                  LibraryFolderReading& readingToUse)
    : libraryModel (libraryModelToUse)
    , shell (shellToUse)
    , reading (readingToUse)
{
}

DuplicateFinder::~DuplicateFinder()
{
    stopTimer();
}

void DuplicateFinder::find()
{
    if (reading.isReading())
    {
        shell.setStatus ("The library is still being read - find duplicates once it is in");
        return;
    }
    if (reading.getSounds() == nullptr || libraryModel.getPresets().isEmpty())
    {
        shell.setStatus ("No presets to look through for duplicates");
        return;
    }

    cancel();

    rows = libraryModel.getPresets();
    sounds = reading.getSounds();
    folders = std::make_shared<DuplicateGroups::ScannedFolders>();
    shell.setStatus ("Finding duplicates...");
    startTimer (1);
}

bool DuplicateFinder::prepareSome (double untilMs)
{
    // The listed presets, folder by folder as they are listed.
    for (; rowAt < rows.size(); ++rowAt)
    {
        if ((rowAt & 1023) == 0 && juce::Time::getMillisecondCounterHiRes() > untilMs)
            return false;
        const auto& preset = rows.getReference (rowAt);
        const auto parent = preset.file.getParentDirectory();
        const auto [found, isNew] = folderAt.emplace (parent.getFullPathName(), byFolder.size());
        if (isNew)
        {
            byFolder.emplace_back();
            folderFiles.push_back (parent);
        }
        byFolder[found->second].add (preset);
    }

    for (; attachAt < byFolder.size(); ++attachAt)
    {
        if (juce::Time::getMillisecondCounterHiRes() > untilMs)
            return false;
        auto scanned = sounds->attach (folderFiles[attachAt], byFolder[attachAt]);
        // A row written after the read (a download, a rename) is read now, once.
        auto added = false;
        for (size_t k = 0; k < scanned.sounds.size(); ++k)
            if (!scanned.sounds[k].has_value())
                added = sounds->addFile (scanned.presets.getReference (static_cast<int> (k)).file) || added;
        if (added)
            scanned = sounds->attach (folderFiles[attachAt], std::move (byFolder[attachAt]));
        folders->push_back (std::move (scanned));
    }
    return true;
}

void DuplicateFinder::timerCallback()
{
    if (folders == nullptr)
    {
        stopTimer();
        return;
    }
    if (search == nullptr)
    {
        if (!prepareSome (juce::Time::getMillisecondCounterHiRes() + sliceMs))
            return;
        search = std::make_unique<DuplicateGroups::DuplicateSearch> (folders);
    }
    if (search->advanceFor (std::chrono::milliseconds (sliceMs)))
        finish();
}

void DuplicateFinder::finish()
{
    stopTimer();
    const auto result = search->takeResult();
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
        keptIds.add (group.members[group.kept].preset.id);
        groups.push_back (std::move (ids));
    }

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
    const auto wasShowing = isShowingGroups() || isSearching();
    cancel();
    libraryModel.showAllRows();
    shell.updateActionStates();
    if (wasShowing)
        shell.setStatus (libraryModel.getCountLine());
}

void DuplicateFinder::cancel()
{
    stopTimer();
    search.reset();
    folders.reset();
    rows.clear();
    sounds.reset();
    rowAt = 0;
    folderAt.clear();
    byFolder.clear();
    folderFiles.clear();
    attachAt = 0;
}

bool DuplicateFinder::isShowingGroups() const
{
    return libraryModel.isShowingGroups();
}
