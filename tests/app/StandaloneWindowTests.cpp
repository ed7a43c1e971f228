// The standalone window: frameless, dragged by the header, maximised and reset; and the "Reset
// Window" menu, which a plug-in host's editor has too.
#include "AppTestSupport.h"

#include "app/window/WindowCorners.h"

#include <gtest/gtest.h>

namespace
{
using juce::ModifierKeys;

// Each test gets a temporary home and virtual MIDI ports. The port system is installed over those
// ports and is declared after them, so it is torn down before they are.
class StandaloneWindowTest : public ::testing::Test
{
protected:
    // Menus left open by a failed expectation are closed here, so they cannot leak into the next
    // test.
    ~StandaloneWindowTest() override { AppTest::closeMenus(); }

    static void rightClick (juce::Component& component, juce::Point<int> at)
    {
        // The right-button modifier on the press is what makes the editor treat the click as a
        // context click.
        WidgetTest::press (component, at, ModifierKeys::rightButtonModifier);
        WidgetTest::release (component, at);
        // Lets the message loop run, so a menu the click opens is on screen before the caller
        // looks for it.
        WidgetTest::pump (30);
    }

    static void dragBy (juce::Component& component, juce::Point<int> from, juce::Point<int> by)
    {
        // One step: positions are in the component's coordinates, which move with the window.
        // The window follows the pointer itself (as a real drag does), so it is moved too.
        juce::Desktop::setMousePosition (component.localPointToGlobal (from));
        WidgetTest::press (component, from);
        juce::Desktop::setMousePosition (component.localPointToGlobal (from + by));
        WidgetTest::dragTo (component, from + by);
        WidgetTest::release (component, from + by);
        WidgetTest::pump (20);
    }

    // A spot of the header that no widget covers: between the wordmark and the pill.
    static juce::Point<int> emptyHeaderSpot (TessaryAudioProcessorEditor& editor)
    {
        // Measured from the pill, so the spot stays 40 pixels to its left whatever the editor's
        // width.
        return {editor.getConnectionPill().getX() - 40, 30};
    }

    TempHome home;
    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
};
} // namespace

TEST_F (StandaloneWindowTest, TheWrappersFrameGivesWayToTheEditorsOwn)
{
    EditorHarness app (ports);
    // The wrapper window is what gives the editor its frame here. The checks below expect the
    // wrapper's title bar and options button to give way to the editor's own buttons.
    AppTest::WrapperWindow window (app.editor());

    EXPECT_EQ (app.editor().getWidth(), 1280) << "the editor keeps its size in the frame";
    EXPECT_EQ (app.editor().getHeight(), 780);
    EXPECT_EQ (window.getName(), "Tessary") << "the name taskbars and window switchers show";
    EXPECT_EQ (window.getTitleBarHeight(), 0);
    EXPECT_FALSE (window.options.isVisible());
    EXPECT_TRUE (app.editor().getWindowButton (WindowButton::Type::maximise).isVisible());
    // Zero distance beyond the border means the editor starts right at the window's top edge.
    EXPECT_EQ (app.editor().getScreenPosition().y - window.getScreenPosition().y,
               window.getBorderThickness().getTop())
        << "no title bar above the editor";
    // This display has no compositing manager: the window stays a rectangle.
    EXPECT_EQ (app.editor().getStandaloneWindow().isRounded(), tessary::desktopComposites());
}

TEST_F (StandaloneWindowTest, InAHostThereAreNoButtonsAndNoDraggingButResetWindowWorks)
{
    EditorHarness app (ports, EditorHarness::Host::plugin);
    auto& editor = app.editor();
    // A size other than the default, so that Reset Window visibly brings back 1280 by 780.
    editor.setSize (900, 600);
    AppTest::ShownOnDesktop shown (editor, {30, 30});
    const auto position = editor.getScreenPosition();
    for (auto type : {WindowButton::Type::minimise, WindowButton::Type::maximise, WindowButton::Type::close})
        EXPECT_FALSE (editor.getWindowButton (type).isVisible());

    // In a host the header does not drag: the screen position and the dragging flag are unchanged.
    dragBy (editor, emptyHeaderSpot (editor), {40, 25});
    EXPECT_EQ (editor.getScreenPosition(), position);
    EXPECT_FALSE (editor.getStandaloneWindow().isDraggingWindow());

    rightClick (editor, {editor.getWidth() / 2, 67}); // the margin above the panes
    EXPECT_EQ (AppTest::waitForOpenMenu(), juce::StringArray ({"Reset Window"}));
    ASSERT_TRUE (AppTest::chooseOpenMenuItem ("Reset Window"));
    // Reset restores the default size in place, and the width is also stored in the settings.
    EXPECT_EQ (editor.getWidth(), 1280);
    EXPECT_EQ (editor.getHeight(), 780);
    EXPECT_EQ (editor.getScreenPosition(), position) << "nothing moves";
    EXPECT_EQ (app.processor().getSettings().editorWidth, 1280);
}

TEST_F (StandaloneWindowTest, WidgetsThatTakeClicksShowNoResetWindow)
{
    // A preset in the library folder gives the library list a row, so its centre lands on a real
    // item.
    AppTest::writePreset (home.libraryFolder(), SimulatedModel::halvorn(), "Warm Pad");
    EditorHarness app (ports);
    AppTest::WrapperWindow window (app.editor());
    auto& editor = app.editor();
    auto& library = editor.getLibraryPane();

    juce::Array<juce::Button*> railButtons;
    for (auto* child : editor.getTransferRail().getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            railButtons.add (button);
    // The three rail buttons are taken in child order, which the labels below take to be upload,
    // download and the slot # toggle.
    ASSERT_EQ (railButtons.size(), 3);

    const std::vector<std::pair<const char*, juce::Component*>> targets = {
        {"library list", &library.getList()},
        {"device list", &editor.getDevicePane().getList()},
        {"search field", &library.getSearchField().editor},
        {"category filter", &library.getCategoryBox()},
        {"folder button", &library.getFolderButton()},
        {"pill", &editor.getConnectionPill()},
        {"menu button", &editor.getMenuButton()},
        {"upload", railButtons[0]},
        {"download", railButtons[1]},
        {"slot # toggle", railButtons[2]},
        {"close", &editor.getWindowButton (WindowButton::Type::close)},
        {"minimise", &editor.getWindowButton (WindowButton::Type::minimise)},
        {"maximise", &editor.getWindowButton (WindowButton::Type::maximise)},
    };

    // Each widget is right-clicked at its centre, converted into the editor's coordinates because
    // rightClick works in those.
    for (const auto& [name, target] : targets)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (target->isShowing());
        const auto centre = editor.getLocalArea (target, target->getLocalBounds()).getCentre();
        rightClick (editor, centre);
        EXPECT_FALSE (WidgetTest::openMenuItemTexts().contains ("Reset Window"));
        // A click may open a menu or an alert; each alert is dismissed until none is found, so the
        // next target starts from a clean state.
        AppTest::closeMenus();
        while (EditorHarness::findAlert() != nullptr)
            EditorHarness::findAlert()->exitModalState (0);
        WidgetTest::pump (20);
    }

    // The header's empty part and the panes' own background do offer it.
    for (const auto at :
         {emptyHeaderSpot (editor),
          editor.getLocalArea (&library, library.getLocalBounds()).getTopLeft() + juce::Point<int> (20, 12)})
    {
        // One point is the empty header, the other is 20 by 12 pixels inside the library pane's
        // top-left corner, which is pane background.
        rightClick (editor, at);
        EXPECT_EQ (AppTest::waitForOpenMenu(), juce::StringArray ({"Reset Window"}));
        AppTest::closeMenus();
    }
}

TEST_F (StandaloneWindowTest, TheHeaderMovesTheWindowButNotThroughItsWidgets)
{
    EditorHarness app (ports);
    AppTest::WrapperWindow window (app.editor(), {50, 60});
    auto& editor = app.editor();

    struct Case
    {
        const char* name;
        juce::Point<int> at;
        bool moves;
    };
    // These centres come from getBounds, in the coordinates of each widget's parent, and are
    // passed to dragBy as editor points.
    const auto pill = editor.getConnectionPill().getBounds().getCentre();
    const auto menu = editor.getMenuButton().getBounds().getCentre();
    const Case cases[] = {
        {"empty header", emptyHeaderSpot (editor), true},
        {"wordmark", {editor.getBrandHeader().getX() + 60, 30}, true},
        {"pill", pill, false},
        {"menu button", menu, false},
        {"margin below the header", {5, 100}, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = window.getScreenPosition();
        dragBy (editor, c.at, {30, 20});
        // A drag that moves the window moves it by exactly the pointer's offset of 30 by 20;
        // otherwise the window stays put.
        EXPECT_EQ (window.getScreenPosition(), c.moves ? before + juce::Point<int> (30, 20) : before);
        EXPECT_FALSE (editor.getStandaloneWindow().isDraggingWindow()) << "ends with the release";
        // A press on the pill or the menu button may leave a menu open, which would swallow the
        // next case's drag.
        AppTest::closeMenus();
    }
}

TEST_F (StandaloneWindowTest, MaximiseRestoreAndMaximiseAgainAfterAMove)
{
    EditorHarness app (ports);
    auto& editor = app.editor();
    editor.setSize (1000, 700);
    AppTest::WrapperWindow window (editor, {50, 60});
    auto& frame = editor.getStandaloneWindow();
    // The work area is injected through setUserAreaSource, so the maximised bounds do not depend
    // on the real display.
    const juce::Rectangle<int> workArea (0, 30, 1800, 1000);
    frame.setUserAreaSource ([workArea] (juce::Rectangle<int>) { return std::make_optional (workArea); });
    auto& maximise = editor.getWindowButton (WindowButton::Type::maximise);
    const auto original = window.getBounds();

    maximise.triggerClick();
    WidgetTest::pump (20);
    EXPECT_EQ (window.getBounds(), workArea);
    EXPECT_TRUE (frame.isMaximised());
    // The window fills the work area and the editor fills the window inside its borders: 1800
    // minus the left and right border widths.
    EXPECT_EQ (editor.getWidth(), workArea.getWidth() - window.getBorderThickness().getLeftAndRight());

    maximise.triggerClick();
    WidgetTest::pump (20);
    // A second click restores the bounds captured before maximising.
    EXPECT_EQ (window.getBounds(), original);
    EXPECT_FALSE (frame.isMaximised());

    // Maximised, then moved by its header: the next click maximises again.
    maximise.triggerClick();
    WidgetTest::pump (20);
    // Moving the maximised window ends the maximised state, so the next click maximises again
    // rather than restoring.
    dragBy (editor, emptyHeaderSpot (editor), {-60, 40});
    ASSERT_NE (window.getBounds(), workArea);
    maximise.triggerClick();
    WidgetTest::pump (20);
    EXPECT_EQ (window.getBounds(), workArea);
    EXPECT_TRUE (frame.isMaximised());

    // Maximised, then resized: the same.
    window.setSize (1200, 800);
    // A resize likewise clears the maximised state.
    EXPECT_FALSE (frame.isMaximised());
    maximise.triggerClick();
    WidgetTest::pump (20);
    EXPECT_EQ (window.getBounds(), workArea);

    // Reset ends maximising too.
    editor.resetWindowBounds();
    EXPECT_FALSE (frame.isMaximised());
    // Reset drops the stored restore bounds along with the maximised state, and centres a
    // 1280-wide window in the work area.
    EXPECT_TRUE (frame.getRestoreBounds().isEmpty());
    EXPECT_EQ (editor.getWidth(), 1280);
    EXPECT_EQ (window.getBounds().getCentre(), workArea.getCentre());
    maximise.triggerClick();
    WidgetTest::pump (20);
    EXPECT_EQ (window.getBounds(), workArea);
}

TEST_F (StandaloneWindowTest, ResetFitsTheWindowIntoASmallDisplay)
{
    EditorHarness app (ports);
    AppTest::WrapperWindow window (app.editor(), {50, 60});
    // The area of 1000 by 700 is smaller than the default 1280 by 780, so reset shrinks the window
    // to exactly fill the area.
    const juce::Rectangle<int> small (10, 20, 1000, 700);
    app.editor().getStandaloneWindow().setUserAreaSource ([small] (juce::Rectangle<int>)
                                                          { return std::make_optional (small); });

    app.editor().resetWindowBounds();
    EXPECT_EQ (window.getBounds(), small);
    EXPECT_TRUE (small.contains (app.editor().getScreenBounds()));

    // With room to spare it is centred at the default size.
    const juce::Rectangle<int> large (0, 0, 1920, 1080);
    app.editor().getStandaloneWindow().setUserAreaSource ([large] (juce::Rectangle<int>)
                                                          { return std::make_optional (large); });
    app.editor().resetWindowBounds();
    EXPECT_EQ (app.editor().getWidth(), 1280);
    EXPECT_EQ (app.editor().getHeight(), 780);
    // In the large area the window is centred, with its centre at 960, 540.
    EXPECT_EQ (window.getBounds().getCentre(), large.getCentre());
}

TEST (WindowCorners, ClippedCornersStayUnpaintedWhateverTheChildrenDraw)
{
    // A component that paints one solid colour, so a pixel's colour shows which component drew it.
    struct Filled : juce::Component
    {
        explicit Filled (juce::Colour c)
            : colour (c)
        {
        }
        void paint (juce::Graphics& g) override { g.fillAll (colour); }
        juce::Colour colour;
    };

    Filled content (juce::Colours::red);
    Filled footer (juce::Colours::blue);
    content.setSize (100, 80);
    content.addAndMakeVisible (footer);
    footer.setBounds (0, 60, 100, 20);

    const auto alphaAt = [&content] (int x, int y)
    { return WidgetTest::render (content).getPixelAt (x, y).getAlpha(); };
    // Before clipping, the bottom-left pixel is fully opaque.
    EXPECT_EQ (alphaAt (0, 79), 255) << "square until clipped";

    tessary::clipCorners (content, 12.0f);
    tessary::clipCorners (content, 12.0f);
    EXPECT_TRUE (tessary::hasClippedCorners (content));
    // The footer plus four children added by the first clipCorners make five; the second call adds
    // none.
    EXPECT_EQ (content.getNumChildComponents(), 5) << "clipping twice adds nothing";

    // A child added afterwards is clipped too.
    Filled late (juce::Colours::green);
    // Added after clipping and placed in the top-right corner, it must still leave pixel 99, 0
    // transparent.
    content.addAndMakeVisible (late);
    late.setBounds (80, 0, 20, 20);

    const auto image = WidgetTest::render (content);
    for (const auto corner : {juce::Point<int> (0, 0), {99, 0}, {0, 79}, {99, 79}})
        EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 0) << corner.toString();

    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colours::red);
    // Pixel 5, 74 lies inside the footer but away from the arc, so it keeps the footer's colour.
    EXPECT_EQ (image.getPixelAt (5, 74), juce::Colours::blue) << "inside the rounded outline";
    EXPECT_EQ (image.getPixelAt (94, 5), juce::Colours::green);
    EXPECT_EQ (image.getPixelAt (50, 79), juce::Colours::blue);
    // Pixel 12, 0 is on the top edge just past the 12-pixel radius, so only the corner arcs are
    // cut away.
    EXPECT_EQ (image.getPixelAt (12, 0), juce::Colours::red);

    // The caps follow the size.
    content.setSize (60, 50);
    footer.setBounds (0, 30, 60, 20);
    // After shrinking to 60 by 50, the bottom-right corner at 59, 49 is transparent again.
    EXPECT_EQ (WidgetTest::render (content).getPixelAt (59, 49).getAlpha(), 0);
    EXPECT_EQ (WidgetTest::render (content).getPixelAt (30, 49), juce::Colours::blue);
}

// Quitting while maximised: the next start is maximised, and the button restores the size before.
TEST_F (StandaloneWindowTest, AMaximisedWindowIsMaximisedAgainAfterARestartAndRestoresItsSize)
{
    const juce::Rectangle<int> workArea (0, 30, 1800, 1000);
    const auto useWorkArea = [workArea] (juce::Rectangle<int>) { return std::make_optional (workArea); };
    juce::MemoryBlock saved;
    juce::Rectangle<int> original;
    {
        EditorHarness app (ports);
        app.editor().setSize (1000, 700);
        AppTest::WrapperWindow window (app.editor(), {50, 60});
        app.editor().getStandaloneWindow().setUserAreaSource (useWorkArea);
        original = window.getBounds();
        app.editor().getWindowButton (WindowButton::Type::maximise).triggerClick();
        WidgetTest::pump (20);
        // Maximising records the bounds from before in the settings, and getStateInformation saves
        // them with the rest.
        ASSERT_EQ (app.processor().getSettings().getRestoreBounds(), std::make_optional (original));
        app.processor().getStateInformation (saved);
    }

    TessaryAudioProcessor processor;
    // A fresh processor loads the saved state, standing in for the next start.
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    const auto before = processor.getSettings().getRestoreBounds();
    ASSERT_EQ (before, std::make_optional (original)) << "kept with the settings";

    EditorHarness app (ports);
    AppTest::WrapperWindow window (app.editor(), {0, 30});
    auto& frame = app.editor().getStandaloneWindow();
    frame.setUserAreaSource (useWorkArea);
    // maximiseFrom maximises the new window and keeps the loaded bounds as the ones to restore.
    frame.maximiseFrom (*before);
    EXPECT_TRUE (frame.isMaximised());
    EXPECT_EQ (window.getBounds(), workArea);

    app.editor().getWindowButton (WindowButton::Type::maximise).triggerClick();
    WidgetTest::pump (20);
    EXPECT_FALSE (frame.isMaximised());
    EXPECT_EQ (window.getBounds(), original) << "the size before maximising is back";
    // Restoring clears the stored restore bounds, so a later start is not maximised.
    EXPECT_FALSE (app.processor().getSettings().getRestoreBounds().has_value());
}
