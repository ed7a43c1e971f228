// The Device History window's content, over a store of kept changes made for the picture.

#include "SnapshotRegistry.h"

#include "app/logs/HistoryWindow.h"
#include "core/models/HalvornModel.h"
#include "sim/SimulatedModel.h"

namespace
{
// A store in a temporary folder, removed with the scene.
struct PictureStore
{
    // The folder name has a fresh Uuid, so two scenes never share a store.
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("tessary-snapshot-history-" + juce::Uuid().toDashedString());
    ~PictureStore() { root.deleteRecursively(); }
};

// Records one change in the store. Each tuple gives slot, shown name, category and the name
// written over it, and an empty written name is kept as an empty slot. If beginChange gives
// nothing, no change is kept. undone drops the first slot's restored entry that many times.
void keep (const juce::File& root, const juce::String& operation, juce::Time when,
           std::initializer_list<std::tuple<int, const char*, int, const char*>> slots, int undone = 0)
{
    SnapshotStore store (root, "halvorn");
    auto change = store.beginChange (operation, HalvornData::getDeviceInfo());
    if (!change.has_value())
        return;
    change->when = when;
    // The seed rises with each preset, so each preset in a change is built from a different seed.
    uint32_t seed = 1;
    for (const auto& [slot, name, category, written] : slots)
        store.keepPreset (*change, slot, name,
                          SimulatedSysex::makePreset (SimulatedModel::halvorn(), name, category, 3, seed++),
                          juce::String (written).isEmpty() ? SnapshotStore::Written::emptySlot()
                                                           : SnapshotStore::Written::preset (written, "x"));
    for (int i = 0; i < undone; ++i)
        store.dropRestoredSlot (*change, change->slots.front().slot);
}

// Returns a factory, so each build makes a new store and window of its own.
std::function<SnapshotScene()> historyScene (const juce::String& searchText, bool canRestore)
{
    return [=]
    {
        auto store = std::make_shared<PictureStore>();
        // A fixed time makes the picture the same on every run. at (26) is the next day at 11:30.
        const auto day = juce::Time (2026, 11, 12, 9, 30, 0, 0, true);
        auto at = [day] (int hours) { return day + juce::RelativeTime::hours (hours); };
        keep (store->root, "Upload", at (0),
              {{12, "Glass Lead", 3, "Soft Bells"}, {13, "Warm Pad", 5, "Pulse"}});
        keep (store->root, "Rename", at (26), {{40, "Glassy Keys", 2, "Keys 2"}});
        keep (store->root, "Delete", at (50), {{7, "Sub Bass", 1, ""}, {8, "Reso Sweep", 6, ""}});
        keep (store->root, "Undo", at (51), {{30, "Choir", 4, "Organ"}}, 1);
        keep (store->root, "Restore", at (75), {{12, "Soft Bells", 3, "Glass Lead"}});

        auto window = std::make_unique<HistoryWindow>();
        window->show (HalvornData::getDeviceInfo(),
                      DeviceHistory::listChanges (store->root, HalvornData::getDeviceInfo()), canRestore);
        window->setStoreInfo ("Kept on disk: " +
                              DeviceHistory::sizeText (DeviceHistory::sizeOnDisk (store->root)));
        window->setRetention (50);

        SnapshotScene scene;
        // The scene owns the store, so the folder stays on disk while the window uses it and is
        // deleted when the scene is destroyed.
        scene.owned.push_back (store);
        scene.naturalSize = juce::Point<int> (900, 560);
        // With search text the window filters by it. Otherwise it selects the last entry of
        // shownChanges, and in both cases kept rows 0 and 1 are then selected.
        scene.prepare = [searchText] (juce::Component& c)
        {
            auto& shown = static_cast<HistoryWindow&> (c);
            if (searchText.isNotEmpty())
                shown.setSearchText (searchText);
            else
                shown.selectChangeRow (shown.shownChanges().size() - 1);
            shown.selectKeptRows ({0, 1});
        };
        scene.component = std::move (window);
        return scene;
    };
}
} // namespace

void registerHistorySubjects (SnapshotRegistry& registry)
{
    registry.addSubject ("history", "the Device History window's content", {900, 560})
        .add ("oldest", "connected: the oldest change selected, its first kept preset chosen",
              historyScene ({}, true))
        .add ("search", "no instrument: the search for \"glass\" across every change",
              historyScene ("glass", false));
}
