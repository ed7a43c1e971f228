// The two preset panes, each in the states worth looking at.

#include "SnapshotRegistry.h"
#include "SyntheticMouse.h"

#include "core/models/DeviceCatalog.h"
#include "ui/PresetPane.h"

namespace
{
// Looks the model up by display name in the catalog; an unknown name asserts in debug builds and
// yields a default DeviceInfo.
DeviceInfo model (const juce::String& name)
{
    for (const auto& m : DeviceCatalog::getModels())
        if (m.info.name == name)
            return m.info;

    jassertfalse;
    return {};
}

// Fourteen names are shared by the library rows and, cycled, by the device slots; one is long
// enough to be cut short in a narrow pane.
const char* const presetNames[] = {"Warm Analog Pad",
                                   "Glass Bells",
                                   "Deep Sub Bass",
                                   "Evening Strings",
                                   "Bright Pluck",
                                   "Dusty Keys",
                                   "Hollow Choir",
                                   "Wide Sweep",
                                   "Arp Sequence 3",
                                   "Organ Drawbars",
                                   "Noise Riser",
                                   "Soft Brass",
                                   "Drone of the Long Winter Evening",
                                   "Chord Memory"};

juce::File libraryFolder()
{
    return juce::File ("/home/user/Documents/Tessary");
}

juce::Array<LibraryPreset> libraryPresets()
{
    juce::Array<LibraryPreset> presets;
    int n = 0;

    for (const auto* name : presetNames)
    {
        // Rows with n % 4 == 1 (1, 5, 9, 13) get a three-digit prefix of n * 7 + 1, such as
        // 008_Glass Bells.syx or 036_Dusty Keys.syx. Row 6, Hollow Choir, gets choir-backup-2.syx,
        // and the rest use their own name.
        LibraryPreset p;
        p.name = name;
        // Every fifth preset is uncategorised (-1) and the rest get (n * 3) % 19, so n = 4 gives
        // -1 and n = 5 gives 15.
        p.category = n % 5 == 4 ? -1 : (n * 3) % 19;

        // A few files carry a slot number or a name of their own, as downloads and renames leave them.
        if (n % 4 == 1)
            p.file =
                libraryFolder().getChildFile (juce::String::formatted ("%03d_", n * 7 + 1) + name + ".syx");
        else if (n == 6)
            p.file = libraryFolder().getChildFile ("choir-backup-2.syx");
        else
            p.file = libraryFolder().getChildFile (juce::String (name) + ".syx");

        presets.add (p);
        ++n;
    }

    return presets;
}

juce::Array<DeviceSlot> deviceSlots()
{
    juce::Array<DeviceSlot> slots;

    // Makes 360 slots numbered from 1, with names cycling by (n * 5) % 14, so slot 1 is Dusty
    // Keys.
    for (int n = 1; n <= 360; ++n)
    {
        const auto* name = presetNames[(n * 5) % std::size (presetNames)];
        // A slot is empty when n % 7 == 3 or n % 11 == 5, such as slots 3, 5, 10, 16 and 17; empty
        // slots get no name and category -1.
        const auto filled = n % 7 != 3 && n % 11 != 5;
        slots.add ({n, filled ? juce::String (name) : juce::String(), filled ? (n * 3) % 19 : -1});
    }

    return slots;
}

// What a comparison with the library might have found: most slots saved, some under another
// name, a few nowhere.
std::map<int, SoundIdentity::Mark> compareMarks()
{
    std::map<int, SoundIdentity::Mark> marks;
    // Only filled slots get a mark, and % 9 == 4 wins over % 8 == 6. Slot 22 meets both tests and
    // is notInLibrary; slot 6 is savedUnderOtherName.
    for (const auto& slot : deviceSlots())
        if (!slot.isEmpty())
            marks[slot.slot] = slot.slot % 9 == 4   ? SoundIdentity::Mark::notInLibrary
                               : slot.slot % 8 == 6 ? SoundIdentity::Mark::savedUnderOtherName
                                                    : SoundIdentity::Mark::saved;
    return marks;
}

std::unique_ptr<PresetPane> libraryPane()
{
    // The device is set before the folders and presets are handed over.
    auto pane = std::make_unique<PresetPane> (PresetPane::Kind::library);
    pane->setCurrentDevice (model ("Halvorn"));
    // Gives three folders, with the library folder as the current one.
    pane->setFolderList (
        {libraryFolder().getFullPathName(), "/home/user/Music/Tessary", "/data/synth/presets"},
        libraryFolder().getFullPathName(), 2);
    pane->setLibrary (libraryPresets());
    return pane;
}

std::unique_ptr<PresetPane> devicePane (const juce::String& modelName, DeviceState state)
{
    // Slots are loaded only for the connected state; every other state shows the pane without
    // slots.
    auto pane = std::make_unique<PresetPane> (PresetPane::Kind::device);
    pane->setCurrentDevice (model (modelName));
    pane->setState (state);

    if (state == DeviceState::connected)
        pane->setDevice (deviceSlots());

    return pane;
}

// Puts a pane on the panes' background. onScreen defaults to false, and only the rename scenes
// pass true.
SnapshotScene paneScene (std::unique_ptr<PresetPane> pane, std::function<void (PresetPane&)> prepare = {},
                         bool onScreen = false)
{
    SnapshotScene scene;
    scene.backdrop = Theme::bg;
    scene.onScreen = onScreen;

    if (prepare)
        scene.prepare = [prepare] (juce::Component& c) { prepare (static_cast<PresetPane&> (c)); };

    scene.component = std::move (pane);
    return scene;
}

void selectRows (PresetPane& pane, std::initializer_list<int> rows)
{
    // false keeps the rows selected earlier, and true skips scrolling to the row.
    for (auto row : rows)
        pane.getList().selectRow (row, true, false);
}

void filter (PresetPane& pane, const juce::String& text, int category)
{
    // Text and category are set without notifications, so refilter runs once by hand after both
    // are in.
    pane.getSearchField().editor.setText (text, false);
    // Category ids are the category plus 2, so -1 maps to id 1 and category 3 to id 5.
    pane.getCategoryBox().setSelectedId (category + 2, juce::dontSendNotification);
    pane.refilter();
}

void rename (PresetPane& pane, int row, const juce::String& typed)
{
    // The typed text goes in at the caret of the rename editor that startRename opened.
    pane.startRename (row);
    pane.getRenameEditor().insertTextAtCaret (typed);
}

// Both panes side by side with a drag of library presets hovering over a device row.
class PanesWithDrag : public juce::Component, public juce::DragAndDropContainer
{
public:
    // Both panes already exist here, built by their member initialisers.
    PanesWithDrag()
    {
        addAndMakeVisible (*library);
        addAndMakeVisible (*device);
    }

    void resized() override
    {
        auto bounds = getLocalBounds();
        // The library takes half the width left after a 20-pixel gap. With a width of 1100 that
        // gives 540, then the gap, then 540 for the device.
        library->setBounds (bounds.removeFromLeft ((bounds.getWidth() - 20) / 2));
        bounds.removeFromLeft (20);
        device->setBounds (bounds);
    }

    void startHoveringDrag()
    {
        // Converts a row's centre from the list's coordinates into this component's, where the
        // synthetic mouse acts.
        const auto rowCentre = [this] (PresetPane& pane, int row)
        {
            auto& l = pane.getList();
            return getLocalPoint (&l, l.getRowPosition (row, true).getCentre());
        };

        // A real drag out of the library pane, let go back over it (which refuses its own
        // presets), leaves the pane with the dragged selection as a live drag would ...
        selectRows (*library, {1, 2, 3});
        const auto start = rowCentre (*library, 2);
        const juce::Point<int> outside (library->getRight() + 6, start.y);
        // The press and the first 12-pixel move start the drag. It then leaves the library by 6
        // pixels into the gap and comes back to be released where it started.
        SyntheticMouse::press (*this, start);
        SyntheticMouse::dragTo (*this, start + juce::Point<int> (12, 0));
        SyntheticMouse::dragTo (*this, outside);
        SyntheticMouse::dragTo (*this, start);
        SyntheticMouse::release (*this, start);

        // ... and the picture that followed the mouse slides back and goes away.
        const auto end = juce::Time::getMillisecondCounter() + 2000;
        // Waits at most 2 s for the drag to end and its animation to finish.
        while ((isDragAndDropActive() || juce::Desktop::getInstance().getAnimator().isAnimating()) &&
               juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        // The hover itself is then shown as the drag-and-drop machinery reports it, without a
        // drag left running when the picture has been taken.
        const juce::DragAndDropTarget::SourceDetails details (
            "preset:library", library.get(), device->getLocalPoint (this, rowCentre (*device, 5)));
        // details carry the library pane as the source and the centre of row 5, the sixth row, in
        // device coordinates; enter comes before move, as in a live drag.
        device->itemDragEnter (details);
        device->itemDragMove (details);

        // Letting go on the library pane reselected the pressed row alone.
        library->restoreDragSelection();
    }

    // These are initialised before the constructor body runs, which then adds both as children.
    std::unique_ptr<PresetPane> library = libraryPane();
    std::unique_ptr<PresetPane> device = devicePane ("Halvorn", DeviceState::connected);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanesWithDrag)
};
// The picture that follows the mouse while presets are dragged, on the panes' background.
class DragImageView : public juce::Component
{
public:
    // The pane is never added as a child; it only renders its drag image for the selected rows.
    explicit DragImageView (std::initializer_list<int> rowsToSelect) { selectRows (*pane, rowsToSelect); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (Theme::panel);
        // A new drag image is made and drawn at 10, 10 on every paint.
        g.drawImageAt (pane->createDragImage(), 10, 10);
    }

private:
    std::unique_ptr<PresetPane> pane = libraryPane();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragImageView)
};
} // namespace

void registerPaneSubjects (SnapshotRegistry& registry)
{
    registry
        .addSubject ("library-pane", "PresetPane, library kind: header, folder button, filters, rows",
                     {540, 620})
        .add ("rows", "a folder of presets, two selected; file names in parentheses where they differ",
              [] {
                  return paneScene (libraryPane(), [] (PresetPane& p) { selectRows (p, {1, 4}); });
              })
        .add ("filtered", "a search text: the count line shows 'of'",
              []
              {
                  return paneScene (libraryPane(),
                                    [] (PresetPane& p)
                                    {
                                        // Searches for "e" with no category, then selects only the
                                        // first remaining row.
                                        filter (p, "e", -1);
                                        selectRows (p, {0});
                                    });
              })
        .add ("category", "a category chosen: uncategorised presets hidden",
              [] { return paneScene (libraryPane(), [] (PresetPane& p) { filter (p, "", 3); }); })
        .add ("empty", "an empty library folder",
              []
              {
                  auto pane = std::make_unique<PresetPane> (PresetPane::Kind::library);
                  pane->setCurrentDevice (model ("Halvorn"));
                  pane->setFolderList ({"/home/user/Music/Empty"}, "/home/user/Music/Empty", 0);
                  return paneScene (std::move (pane));
              })
        .add ("reading", "a large folder being read: no rows yet, the count of presets read so far",
              []
              {
                  auto pane = std::make_unique<PresetPane> (PresetPane::Kind::library);
                  pane->setCurrentDevice (model ("Halvorn"));
                  pane->setFolderList ({libraryFolder().getFullPathName()}, libraryFolder().getFullPathName(),
                                       1);
                  // Reports 2400 presets read without giving any rows.
                  pane->getLibraryModel()->showReading (2400);
                  return paneScene (std::move (pane));
              })
        .add ("no-folder", "no folder chosen yet",
              []
              {
                  auto pane = std::make_unique<PresetPane> (PresetPane::Kind::library);
                  pane->setCurrentDevice (model ("Halvorn"));
                  // No folders and no current folder.
                  pane->setFolderList ({}, {}, 0);
                  return paneScene (std::move (pane));
              })
        .add ("rename", "the inline rename open on a row",
              []
              {
                  return paneScene (
                      libraryPane(), [] (PresetPane& p) { rename (p, 2, "Deep Sub Bass 2"); }, true);
              })
        .add ("all-folders",
              "\"All library folders\": every folder's presets, each folder dimmed beside the name",
              []
              {
                  auto pane = libraryPane();
                  auto presets = libraryPresets();
                  // The second half from two other folders.
                  for (int i = presets.size() / 2; i < presets.size(); ++i)
                  {
                      // Rows 7 to 13 are moved: even indexes to /home/user/Music/Tessary and odd
                      // ones to /data/synth/presets, each keeping its file name.
                      auto& preset = presets.getReference (i);
                      const auto other = i % 2 == 0 ? "/home/user/Music/Tessary" : "/data/synth/presets";
                      preset.file = juce::File (other).getChildFile (preset.file.getFileName());
                  }
                  // All-folders mode is turned on before the presets are given.
                  pane->getLibraryModel()->setShowingAllFolders (true);
                  pane->setLibrary (presets);
                  return paneScene (std::move (pane), [] (PresetPane& p) { selectRows (p, {2}); });
              })
        .add ("duplicates", "Find Duplicates: the groups together, every other one on a faint ground",
              []
              {
                  auto pane = libraryPane();
                  const auto& rows = pane->getLibrary();
                  // Ids are read from the rows the pane already holds, so the groups name real
                  // rows: 0, 3 and 7; 1 and 9; 4 and 12.
                  std::vector<std::vector<int>> groups{{rows[0].id, rows[3].id, rows[7].id},
                                                       {rows[1].id, rows[9].id},
                                                       {rows[4].id, rows[12].id}};
                  pane->getLibraryModel()->showGroups (std::move (groups));
                  return paneScene (std::move (pane), [] (PresetPane& p) { selectRows (p, {1, 2, 4, 6}); });
              })
        .add ("narrow", "a narrow pane: names and file names cut short",
              []
              {
                  auto scene = paneScene (libraryPane(), [] (PresetPane& p) { selectRows (p, {12}); });
                  // Narrows the scene to 380 pixels, from the subject's 540.
                  scene.naturalSize = juce::Point<int> (380, 620);
                  return scene;
              });

    registry
        .addSubject ("device-pane", "PresetPane, device kind: title with state dot, slots, faces", {540, 620})
        .add ("rows", "connected, 360 slots with empty ones, a selection",
              []
              {
                  return paneScene (devicePane ("Halvorn", DeviceState::connected),
                                    [] (PresetPane& p) {
                                        selectRows (p, {1, 2, 4});
                                    });
              })
        .add ("delva", "a connected Delva (use --accent delva)",
              []
              {
                  return paneScene (devicePane ("Delva", DeviceState::connected),
                                    [] (PresetPane& p) { selectRows (p, {0}); });
              })
        .add ("filtered", "a search text: empty slots hidden",
              []
              {
                  return paneScene (devicePane ("Halvorn", DeviceState::connected),
                                    [] (PresetPane& p)
                                    {
                                        filter (p, "pad", -1);
                                        selectRows (p, {1});
                                    });
              })
        .add ("marks", "compared with the library: saved, saved under another name, not in the library",
              []
              {
                  return paneScene (devicePane ("Halvorn", DeviceState::connected),
                                    [] (PresetPane& p)
                                    {
                                        // Marks are set on the device model after devicePane has
                                        // loaded its slots.
                                        p.getDeviceModel()->setMarks (compareMarks());
                                        selectRows (p, {1});
                                    });
              })
        .add ("not-in-library", "the \"Not in library\" filter with its marks",
              []
              {
                  return paneScene (devicePane ("Halvorn", DeviceState::connected),
                                    [] (PresetPane& p)
                                    {
                                        p.getDeviceModel()->setMarks (compareMarks());
                                        // The marks come first, then the not-in-library filter
                                        // that reads them.
                                        p.getDeviceModel()->showNotInLibraryOnly (true);
                                    });
              })
        .add ("connecting", "the connecting spinner",
              []
              {
                  // The pane is built disconnected and then put into its connecting state.
                  return paneScene (devicePane ("Halvorn", DeviceState::disconnected),
                                    [] (PresetPane& p) { p.setConnecting (true); });
              })
        .add ("disconnected", "no device: dashed ring, plug, default texts",
              [] { return paneScene (devicePane ("Halvorn", DeviceState::disconnected)); })
        .add ("custom-message", "disconnected with the editor's own title and a two-line detail",
              []
              {
                  auto pane = devicePane ("Halvorn", DeviceState::disconnected);
                  pane->setDisconnectedMessage (
                      "Halvorn is in use", "Another Tessary window is connected to this Halvorn. Close it "
                                           "there, or choose another device from the menu.");
                  return paneScene (std::move (pane));
              })
        .add ("no-response", "the device does not answer: warning ring and firmware hint",
              [] { return paneScene (devicePane ("Halvorn", DeviceState::noResponse)); })
        .add ("rename", "the inline rename open on a slot",
              []
              {
                  return paneScene (
                      devicePane ("Halvorn", DeviceState::connected),
                      [] (PresetPane& p) { rename (p, 3, "Hollow Choir 2"); }, true);
              })
        .add ("long-title", "a labelled device whose title is cut: the dot follows the full text",
              []
              {
                  auto info = model ("Halvorn");
                  // Only the name is replaced; the rest of the catalog entry is kept.
                  info.name = "Halvorn (Studio B, left rack, upper shelf)";
                  auto pane = std::make_unique<PresetPane> (PresetPane::Kind::device);
                  pane->setCurrentDevice (info);
                  pane->setState (DeviceState::connected);
                  pane->setDevice (deviceSlots());
                  return paneScene (std::move (pane));
              });

    registry
        .addSubject ("pane-drag-image", "the picture under the mouse while presets are dragged", {150, 56})
        .add ("one", "one preset",
              []
              {
                  SnapshotScene scene;
                  // Selects row 2 alone; the several scene selects rows 0 to 11, twelve of the
                  // fourteen.
                  scene.component = std::make_unique<DragImageView> (std::initializer_list<int>{2});
                  return scene;
              })
        .add ("several", "twelve presets",
              []
              {
                  SnapshotScene scene;
                  scene.component = std::make_unique<DragImageView> (
                      std::initializer_list<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
                  return scene;
              });

    registry
        .addSubject ("panes-drop", "both panes: three library presets dragged over device row 6", {1100, 620})
        .add ("hover", "the drop highlight: three rows, the drop row washed white",
              []
              {
                  SnapshotScene scene;
                  scene.onScreen = true;
                  // The drag sequence runs in prepare, on the component as shown on screen.
                  scene.prepare = [] (juce::Component& c)
                  { static_cast<PanesWithDrag&> (c).startHoveringDrag(); };
                  scene.component = std::make_unique<PanesWithDrag>();
                  return scene;
              });
}
