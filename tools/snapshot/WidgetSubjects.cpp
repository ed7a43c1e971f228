// The small widgets, each in the states worth looking at.

#include "SnapshotRegistry.h"
#include "SyntheticMouse.h"

#include "core/models/DeviceCatalog.h"
#include "ui/BrandHeaderComponent.h"
#include "ui/Buttons.h"
#include "ui/CapacityMeter.h"
#include "ui/ConnectionPill.h"
#include "ui/DragSelectListBox.h"
#include "ui/SearchField.h"
#include "ui/StatusBar.h"
#include "ui/TransferRail.h"

namespace
{
// Stores a prepare step written against the concrete type behind the generic Component& one that
// SnapshotScene expects. The static_cast holds because the component handed to prepare is the one
// stored here.
template <typename ComponentType>
SnapshotScene sceneWith (std::unique_ptr<ComponentType> component, juce::Colour backdrop,
                         std::function<void (ComponentType&)> prepare = {})
{
    SnapshotScene scene;
    scene.backdrop = backdrop;

    // An empty prepare leaves scene.prepare empty rather than wrapping it, so an unset step stays
    // unset.
    if (prepare)
        scene.prepare = [prepare] (juce::Component& c) { prepare (static_cast<ComponentType&> (c)); };

    scene.component = std::move (component);
    return scene;
}

// Searches the catalog linearly for an exact name match and returns a copy of its info. An unknown
// name trips the assertion in debug builds and gives a default-constructed DeviceInfo in release
// builds.
DeviceInfo modelNamed (const juce::String& name)
{
    for (const auto& model : DeviceCatalog::getModels())
        if (model.info.name == name)
            return model.info;

    jassertfalse;
    return {};
}

// Puts the button in its over state directly, so it draws as hovered without any mouse event or
// window.
void hover (juce::Button& button)
{
    button.setState (juce::Button::buttonOver);
}

//==============================================================================
void addStatusBar (SnapshotRegistry& registry)
{
    using Setup = std::function<void (StatusBar&)>;
    // Takes a setup step and returns a build function, so each build makes a fresh bar. hoverStop
    // chooses whether prepare also moves the mouse over Stop.
    auto scene = [] (Setup setup, bool hoverStop = false)
    {
        return [setup, hoverStop]
        {
            auto bar = std::make_unique<StatusBar>();
            setup (*bar);
            return sceneWith<StatusBar> (
                std::move (bar), Theme::bg,
                [hoverStop] (StatusBar& b)
                {
                    // Without hoverStop the prepare step does nothing, and the bar keeps the state
                    // its setup gave it.
                    if (!hoverStop)
                        return;

                    // The Stop control's place is known once the bar has been painted.
                    juce::Image scratch (juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
                    juce::Graphics g (scratch);
                    // The paint goes into a throwaway image, since only its side effect on the
                    // bar's layout is needed before getStopArea is read.
                    b.paintEntireComponent (g, true);
                    // A synthetic move to the centre of the Stop area, sent straight to the bar,
                    // so the bar's own hover handling decides what lights up.
                    b.mouseMove (SyntheticMouse::eventAt (b, b.getStopArea().toFloat().getCentre()));
                });
        };
    };

    // The 1200 by 28 default size is used unless a state sets naturalSize.
    registry
        .addSubject ("statusbar", "StatusBar: dot, progress with Stop, status message, counts", {1200, 28})
        .add ("ready", "start-up: disconnected, \"Ready\", NO DEVICE", scene ([] (StatusBar&) {}))
        .add ("connected", "connected with selections and free slots",
              scene (
                  [] (StatusBar& b)
                  {
                      b.setDeviceState (DeviceState::connected);
                      b.setStatus ("5 selected - press Esc to clear");
                      b.setCounts (3, 2, 118);
                  }))
        .add ("no-response", "a device that does not answer",
              scene (
                  [] (StatusBar& b)
                  {
                      b.setDeviceState (DeviceState::noResponse);
                      b.setStatus ("Halvorn is not responding");
                  }))
        .add ("progress", "a transfer running: progress text and Stop",
              scene (
                  [] (StatusBar& b)
                  {
                      b.setDeviceState (DeviceState::connected);
                      b.setProgress ("12 out of 40 done");
                      b.setStatus ("Downloaded Warm Pad");
                      b.setCounts (0, 40, 118);
                  }))
        .add ("progress-hover", "the mouse over Stop",
              scene (
                  [] (StatusBar& b)
                  {
                      b.setDeviceState (DeviceState::connected);
                      b.setProgress ("3 out of 7 done");
                      b.setStatus ("Uploaded Glass Bells to slot 12");
                      b.setCounts (7, 0, 200);
                  },
                  true))
        .add ("progress-long", "a progress text too long for the bar (try a narrow width)",
              scene (
                  [] (StatusBar& b)
                  {
                      b.setDeviceState (DeviceState::connected);
                      b.setProgress (
                          "117 out of 360 done, and a made-up tail long enough to need shortening");
                      b.setStatus ("Downloaded Evening Strings");
                      b.setCounts (0, 360, 0);
                  }));
}

//==============================================================================
void addConnectionPill (SnapshotRegistry& registry)
{
    using Setup = std::function<void (ConnectionPill&)>;
    // Same pattern as the status bar, with the pill on the top bar colour. The hovered flag only
    // forces the button over state during prepare.
    auto scene = [] (Setup setup, bool hovered = false)
    {
        return [setup, hovered]
        {
            auto pill = std::make_unique<ConnectionPill>();
            setup (*pill);
            return sceneWith<ConnectionPill> (std::move (pill), Theme::topbar,
                                              [hovered] (ConnectionPill& p)
                                              {
                                                  if (hovered)
                                                      hover (p);
                                              });
        };
    };
    // Captures the two C string pointers, not copies of the text, so the literals passed below
    // must outlive the returned setup.
    auto connected = [] (const char* model, const char* firmware)
    {
        return [model, firmware] (ConnectionPill& p)
        {
            p.setDevice (modelNamed (model));
            p.setState (DeviceState::connected);
            p.setFirmware (firmware);
        };
    };

    registry.addSubject ("pill", "ConnectionPill: picture, state dot and halo, name and detail", {218, 44})
        .add ("start", "no description yet: no picture, No Device / Connect Device",
              scene ([] (ConnectionPill&) {}))
        .add ("halvorn", "Halvorn connected", scene (connected ("Halvorn", "Firmware 1.4.2")))
        .add ("delva", "Delva connected (its own accent when --accent delva)",
              scene (connected ("Delva", "Firmware 2.0.7")))
        .add ("no-response", "Halvorn found but not answering",
              scene (
                  [] (ConnectionPill& p)
                  {
                      p.setDevice (modelNamed ("Halvorn"));
                      p.setState (DeviceState::noResponse);
                  }))
        .add ("disconnected", "after a disconnect: picture at 40 %, No Device / Connect Device",
              scene ([] (ConnectionPill& p) { p.setDevice (modelNamed ("Delva")); }))
        .add ("hover", "the mouse over the pill", scene (connected ("Halvorn", "Firmware 1.4.2"), true))
        .add ("long", "a long labelled name, at the pill's preferredWidth",
              []
              {
                  // Built inline rather than through scene because it needs to set naturalSize
                  // after the pill is configured.
                  auto pill = std::make_unique<ConnectionPill>();
                  auto info = modelNamed ("Halvorn");
                  // The name is changed on a copy of the catalog info, so the catalog entry itself
                  // is untouched.
                  info.name = "Halvorn (Studio B, left rack)";
                  pill->setDevice (info);
                  pill->setState (DeviceState::connected);
                  pill->setFirmware ("Firmware 1.4.2");

                  // The size is read before the pill moves into the scene, because the unique_ptr
                  // is empty after the move.
                  const juce::Point<int> size{pill->preferredWidth(), pill->getHeight()};
                  auto result = sceneWith (std::move (pill), Theme::topbar);
                  // This takes over from the 218 by 44 default for --all and the "auto" size.
                  result.naturalSize = size;
                  return result;
              });
}

//==============================================================================
void addCapacityMeter (SnapshotRegistry& registry)
{
    // Each build makes a new meter with the given used and total values, drawn on the panel2
    // backdrop.
    auto scene = [] (int used, int total)
    {
        return [used, total]
        {
            auto meter = std::make_unique<CapacityMeter>();
            meter->setValues (used, total);
            return sceneWith (std::move (meter), Theme::panel2);
        };
    };

    registry.addSubject ("meter", "CapacityMeter: used/total and the accent bar", {170, 27})
        .add ("empty", "no slot used", scene (0, 360))
        .add ("partial", "a third used", scene (118, 360))
        .add ("full", "every slot used", scene (360, 360))
        .add ("clamped", "setValues(5, 0): total 1, bar full", scene (5, 0));
}

//==============================================================================
void addTransferRail (SnapshotRegistry& registry)
{
    using Setup = std::function<void (TransferRail&)>;
    // The setup step runs at build time, before the rail has a size. The optional prepare runs
    // later, once layout exists.
    auto scene = [] (Setup setup, Setup prepare = {})
    {
        return [setup, prepare]
        {
            auto rail = std::make_unique<TransferRail>();
            setup (*rail);
            return sceneWith<TransferRail> (std::move (rail), Theme::bg, prepare);
        };
    };
    // Looks only at the rail's direct children for an XferButton facing upload. The search runs in
    // prepare, after the rail has made its buttons.
    auto uploadButtonOf = [] (TransferRail& rail) -> XferButton&
    {
        for (auto* child : rail.getChildren())
            if (auto* button = dynamic_cast<XferButton*> (child);
                button != nullptr && button->getDirection() == XferButton::upload)
                return *button;

        jassertfalse;
        return *static_cast<XferButton*> (rail.getChildComponent (0));
    };

    registry.addSubject ("rail", "TransferRail: upload, download and the slot # toggle", {78, 560})
        .add ("disabled", "nothing to transfer: both buttons disabled",
              scene (
                  [] (TransferRail& r)
                  {
                      r.setUploadEnabled (false);
                      r.setDownloadEnabled (false);
                  }))
        .add ("enabled", "both buttons enabled, slot # on",
              scene ([] (TransferRail& r) { r.setSlotPrefix (true); }))
        .add ("upload-hover", "the mouse over an enabled upload button; download disabled",
              scene ([] (TransferRail& r) { r.setDownloadEnabled (false); },
                     [uploadButtonOf] (TransferRail& r) { hover (uploadButtonOf (r)); }));

    // [=] copies the direction, the label pointer and the flags into each build function, so every
    // build makes its own button.
    auto xfer = [] (XferButton::Direction direction, const char* label, bool enabled, bool hovered)
    {
        return [=]
        {
            // Each build makes a new button from the captured direction and label.
            auto button = std::make_unique<XferButton> (direction, label);
            button->setEnabled (enabled);
            return sceneWith<XferButton> (std::move (button), Theme::bg,
                                          [hovered] (XferButton& b)
                                          {
                                              if (hovered)
                                                  hover (b);
                                          });
        };
    };

    registry.addSubject ("xfer", "XferButton on its own", {64, 62})
        .add ("upload", "upload, idle", xfer (XferButton::upload, "UPLOAD", true, false))
        .add ("upload-hover", "upload under the mouse: accent face, outline and ink",
              xfer (XferButton::upload, "UPLOAD", true, true))
        .add ("download", "download, idle", xfer (XferButton::download, "DOWNLOAD", true, false))
        .add ("download-disabled", "download disabled: half opacity, no hover even under the mouse",
              xfer (XferButton::download, "DOWNLOAD", false, true));
}

//==============================================================================
void addButtons (SnapshotRegistry& registry)
{
    // The path text is captured as a pointer and set on a new DirButton in each build, over the
    // panel2 backdrop.
    auto dir = [] (const char* path, bool hovered)
    {
        return [=]
        {
            auto button = std::make_unique<DirButton>();
            button->setPath (path);
            return sceneWith<DirButton> (std::move (button), Theme::panel2,
                                         [hovered] (DirButton& b)
                                         {
                                             if (hovered)
                                                 hover (b);
                                         });
        };
    };

    registry.addSubject ("dir", "DirButton: the Library pane's folder button", {210, 27})
        .add ("path", "a folder path", dir ("~/Documents/Tessary", false))
        .add ("hover", "under the mouse", dir ("~/Documents/Tessary", true))
        .add ("long", "a path too long for the button",
              dir ("/home/someone/Music/Synths/Halvorn/Factory Banks/2024", false))
        .add ("empty", "no folder yet", dir ("", false));

    // Same hover-or-idle pattern as dir, for the menu icon button on the top bar.
    auto menu = [] (bool hovered)
    {
        return [=]
        {
            return sceneWith<MenuIconButton> (std::make_unique<MenuIconButton>(), Theme::topbar,
                                              [hovered] (MenuIconButton& b)
                                              {
                                                  if (hovered)
                                                      hover (b);
                                              });
        };
    };

    registry.addSubject ("menu", "MenuIconButton: opens the application menu", {44, 44})
        .add ("idle", "idle", menu (false))
        .add ("hover", "under the mouse", menu (true));

    // The type chooses close, minimise or maximise, and hovered forces the over state so each
    // one's hover colour shows.
    auto window = [] (WindowButton::Type type, bool hovered)
    {
        return [=]
        {
            return sceneWith<WindowButton> (std::make_unique<WindowButton> (type), Theme::topbar,
                                            [hovered] (WindowButton& b)
                                            {
                                                if (hovered)
                                                    hover (b);
                                            });
        };
    };

    registry.addSubject ("window", "WindowButton: close, minimise, maximise", {21, 21})
        .add ("close", "close, idle", window (WindowButton::Type::close, false))
        .add ("close-hover", "close under the mouse: red", window (WindowButton::Type::close, true))
        .add ("minimise", "minimise, idle", window (WindowButton::Type::minimise, false))
        .add ("minimise-hover", "minimise under the mouse: accent",
              window (WindowButton::Type::minimise, true))
        .add ("maximise", "maximise, idle", window (WindowButton::Type::maximise, false))
        .add ("maximise-hover", "maximise under the mouse: accent",
              window (WindowButton::Type::maximise, true));

    registry.addSubject ("brand", "BrandHeaderComponent: the wordmark and LIBRARIAN", {500, 60})
        .add ("logo", "the embedded logo",
              [] { return sceneWith (std::make_unique<BrandHeaderComponent>(), Theme::topbar); })
        .add ("fallback", "without a logo image: the name written out",
              []
              { return sceneWith (std::make_unique<BrandHeaderComponent> (juce::Image()), Theme::topbar); });
}

//==============================================================================
void addSearchField (SnapshotRegistry& registry)
{
    // focused decides two things together: whether prepare grabs focus and whether the scene is
    // put on screen.
    auto scene = [] (const char* text, bool focused)
    {
        return [=]
        {
            auto field = std::make_unique<SearchField>();
            // The placeholder is set in every state, and it only shows while the editor text is
            // empty.
            field->setPlaceholder ("Filter...");
            // The text goes into the inner editor directly, so the field draws the clear mark just
            // as it would for typed text.
            field->editor.setText (text);
            auto result = sceneWith<SearchField> (std::move (field), Theme::panel2,
                                                  [focused] (SearchField& f)
                                                  {
                                                      if (focused)
                                                          f.editor.grabKeyboardFocus();
                                                  });
            // grabKeyboardFocus needs the component in a window, so only the focused states ask
            // for one.
            result.onScreen = focused;
            return result;
        };
    };

    registry.addSubject ("search", "SearchField: magnifier, placeholder, clear mark", {220, 30})
        .add ("empty", "placeholder, no clear mark", scene ("", false))
        .add ("text", "with text: clear mark shown", scene ("warm pad", false))
        .add ("focused", "focused and empty: accent frame, bright magnifier", scene ("", true))
        .add ("focused-text", "focused with text", scene ("bells", true));
}

//==============================================================================
// Rows painted roughly as the preset panes paint theirs, so that selections are visible.
class DemoRows : public juce::ListBoxModel
{
public:
    // Holds a reference to the list so that the selection and accent colours come from the list's
    // own look. The list must outlive these rows.
    explicit DemoRows (juce::Component& accentSourceToUse)
        : accentSource (accentSourceToUse)
    {
    }

    // The row count is fixed by the names array, 25 rows.
    int getNumRows() override { return names.size(); }

    // A selected row gets a selection fill and a 2 px accent bar at the left edge. Then the number
    // and name are drawn on top.
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (selected)
        {
            g.setColour (Theme::getSelection (accentSource));
            g.fillRect (0, 0, width, height);
            g.setColour (Theme::getAccent (accentSource));
            g.fillRect (0, 0, 2, height);
        }

        g.setFont (Theme::monoFont (11.0f));
        g.setColour (Theme::faint);
        // The number is 1-based and padded to three digits, so row 0 shows "001" and row 24 shows
        // "025".
        g.drawText (juce::String (row + 1).paddedLeft ('0', 3), 14, 0, 40, height,
                    juce::Justification::centredLeft);
        g.setFont (Theme::uiFont (13.5f));
        g.setColour (Theme::text);
        // The name starts at x 60 and is 74 px narrower than the row, and the final true lets long
        // names be shortened to fit.
        g.drawText (names[row], 60, 0, width - 74, height, juce::Justification::centredLeft, true);
    }

private:
    juce::Component& accentSource;
    const juce::StringArray names{
        "Warm Pad",    "Glass Bells",   "Night Drive",  "Low Growl",  "Tape Choir",
        "Soft Keys",   "Rubber Bass",   "Dust Strings", "Metal Rain", "Slow Bloom",
        "Hollow Lead", "Brass Stack",   "Cold Sweep",   "Pulse Arp",  "Velvet Organ",
        "Iron Pluck",  "Paper Flute",   "Deep Drone",   "Sky Choir",  "Mellow Sync",
        "Bright Saw",  "Wooden Mallet", "Echo Chord",   "Fuzz Bass",  "Last Light"};
};

// The list keeps only a raw pointer to its model. Putting the shared_ptr into owned keeps the rows
// alive as long as the scene.
void addDragSelectList (SnapshotRegistry& registry)
{
    using Prepare = std::function<void (DragSelectListBox&)>;
    auto scene = [] (Prepare prepare)
    {
        return [prepare]
        {
            auto list = std::make_unique<DragSelectListBox>();
            auto rows = std::make_shared<DemoRows> (*list);
            list->setModel (rows.get());
            // With 36 px rows, the 400 px default height shows about eleven of the 25 rows, so the
            // "scrolled" state has room to scroll.
            list->setRowHeight (36);
            list->setMultipleSelectionEnabled (true);
            // Transparent background and outline colours let the scene's panel backdrop show
            // through, as in the panes.
            list->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
            list->setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);

            auto result = sceneWith<DragSelectListBox> (std::move (list), Theme::panel, prepare);
            result.owned.push_back (rows);
            // Always on screen, because the synthetic presses and drags go through mouse listeners
            // that need a window.
            result.onScreen = true;
            return result;
        };
    };

    // Row indices are 0-based, and the point sits 40 px left of the row's centre, inside the row.
    auto rowCentre = [] (DragSelectListBox& list, int row)
    { return list.getRowPosition (row, true).getCentre().translated (-40, 0); };

    registry.addSubject ("list", "DragSelectListBox with demo rows", {420, 400})
        .add ("idle", "rows, nothing selected", scene ([] (DragSelectListBox&) {}))
        .add ("band", "a press on row 3 dragged down to row 7",
              scene (
                  [rowCentre] (DragSelectListBox& list)
                  {
                      // Index 2 is the third row, so the press on index 2 and release on index 6
                      // give the "row 3 to row 7" of the description.
                      SyntheticMouse::press (list, rowCentre (list, 2));
                      // Each row in between is dragged through one step at a time, so the
                      // selection band grows row by row.
                      for (int row = 3; row <= 6; ++row)
                          SyntheticMouse::dragTo (list, rowCentre (list, row));
                      SyntheticMouse::release (list, rowCentre (list, 6));
                  }))
        .add ("band-back", "dragged down to row 9, then back up to row 5",
              scene (
                  [rowCentre] (DragSelectListBox& list)
                  {
                      SyntheticMouse::press (list, rowCentre (list, 2));
                      // The drag jumps straight to index 8 (row 9) and back to index 4 (row 5), so
                      // the band first grows and then shrinks.
                      SyntheticMouse::dragTo (list, rowCentre (list, 8));
                      SyntheticMouse::dragTo (list, rowCentre (list, 4));
                      SyntheticMouse::release (list, rowCentre (list, 4));
                  }))
        .add ("scrolled", "held below the list: auto-scrolled and extended to the end",
              scene (
                  [rowCentre] (DragSelectListBox& list)
                  {
                      SyntheticMouse::press (list, rowCentre (list, 1));
                      // The point is 30 px below the list's bottom edge, outside it, which is
                      // where holding the drag should start scrolling.
                      SyntheticMouse::dragTo (list, {100, list.getHeight() + 30});
                      // Runs the message loop for 1500 ms while the button is still held, so
                      // timers and queued messages get to run before the release.
                      juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
                      SyntheticMouse::release (list, {100, list.getHeight() + 30});
                  }));
}
} // namespace

namespace
{
// A tooltip as the tooltip window paints it, at the size the look-and-feel gives it.
class TooltipPicture : public juce::Component
{
public:
    explicit TooltipPicture (juce::String tipText)
        : tip (std::move (tipText))
    {
    }

    void paint (juce::Graphics& g) override
    {
        // The 2000 by 2000 area is large enough that the look-and-feel's own size for the text is
        // not cut down.
        const auto size = getLookAndFeel().getTooltipBounds (tip, {}, {0, 0, 2000, 2000});
        // Shifts the origin to centre the tooltip. For example, a 180 px wide tooltip in the 420
        // px default leaves an offset of 120.
        g.setOrigin ((getWidth() - size.getWidth()) / 2, (getHeight() - size.getHeight()) / 2);
        getLookAndFeel().drawTooltip (g, tip, size.getWidth(), size.getHeight());
    }

private:
    juce::String tip;
};

void addTooltips (SnapshotRegistry& registry)
{
    // The text pointer is captured, and it becomes a juce::String only when each build constructs
    // the picture.
    auto tooltip = [] (const char* text)
    {
        return [text]
        {
            // There is no prepare step and no naturalSize, so the subject's 420 by 60 default
            // applies.
            SnapshotScene scene;
            scene.backdrop = Theme::bg;
            scene.component = std::make_unique<TooltipPicture> (text);
            return scene;
        };
    };

    registry.addSubject ("tooltip", "the tooltips of the header and rail", {420, 60})
        .add ("meter", "the capacity meter", tooltip ("37 of 360 slots in use, 323 free"))
        .add ("slot-toggle", "the slot # tick box",
              tooltip ("Downloads named with their slot number: 123_Name.syx"))
        .add ("close", "the close button", tooltip ("Quit Tessary"));
}
} // namespace

// The order of these calls is the order in which the subjects are kept in the registry, with
// tooltips first.
void registerWidgetSubjects (SnapshotRegistry& registry)
{
    addTooltips (registry);
    addStatusBar (registry);
    addConnectionPill (registry);
    addCapacityMeter (registry);
    addTransferRail (registry);
    addButtons (registry);
    addSearchField (registry);
    addDragSelectList (registry);
}
