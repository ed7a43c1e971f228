// What the header and rail tell a user who hovers them, and Ctrl+Q in the standalone window.
#include "AppTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Members are built in declaration order, so ports exists before installed is given it, and
// installed is destroyed first.
class WindowChromeTest : public ::testing::Test
{
protected:
    // Looks only at the editor's direct children and returns the first tooltip window, or nullptr.
    static juce::TooltipWindow* tooltipWindowOf (juce::Component& editor)
    {
        for (auto* child : editor.getChildren())
            if (auto* window = dynamic_cast<juce::TooltipWindow*> (child))
                return window;
        return nullptr;
    }

    static juce::Button* railButton (TransferRail& rail, int index)
    {
        juce::Array<juce::Button*> buttons;
        for (auto* child : rail.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                buttons.add (button);
        return buttons[index];
    }

    TempHome home;
    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
};
} // namespace

TEST_F (WindowChromeTest, TheHeaderAndRailExplainThemselvesOnHover)
{
    ports.addInstrument (SimulatedModel::halvorn());
    EditorHarness app (ports);
    ASSERT_TRUE (app.waitUntilReady());
    auto& editor = app.editor();
    AppTest::ShownOnDesktop shown (editor);
    auto* tooltips = tooltipWindowOf (editor);
    ASSERT_NE (tooltips, nullptr);

    // The meter's expected tip is built from the values it holds now. For example, used 40 of
    // total 360 gives "40 of 360 slots in use, 320 free".
    const auto used = editor.getCapacityMeter().getUsed();
    const auto total = editor.getCapacityMeter().getTotal();
    ASSERT_GT (total, 1);

    struct Case
    {
        const char* name;
        juce::Component* widget;
        juce::String tip;
    };
    auto& rail = editor.getTransferRail();
    const Case cases[] = {
        {"upload", railButton (rail, 0), "Send the selected Library presets to the device"},
        {"download", railButton (rail, 1), "Save the selected device presets in the Library folder"},
        {"slot number", railButton (rail, 2), "Downloads named with their slot number: 123_Name.syx"},
        {"pill", &editor.getConnectionPill(), "Device menu: choose an instrument, rename or disconnect it"},
        {"meter", &editor.getCapacityMeter(),
         juce::String (used) + " of " + juce::String (total) + " slots in use, " +
             juce::String (total - used) + " free"},
        {"menu", &editor.getMenuButton(), "Menu: library folders, import and export, settings"},
        {"close", &editor.getWindowButton (WindowButton::Type::close), "Quit Tessary"},
        {"minimise", &editor.getWindowButton (WindowButton::Type::minimise), "Minimise"},
        {"maximise", &editor.getWindowButton (WindowButton::Type::maximise), "Maximise"},
    };
    // Each case is named in the trace, so a wrong tip shows which widget failed.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (c.widget, nullptr);
        EXPECT_EQ (tooltips->getTipFor (*c.widget), c.tip);
    }

    // The maximise button says what pressing it will do.
    editor.getWindowButton (WindowButton::Type::maximise).setShowsRestore (true);
    EXPECT_EQ (tooltips->getTipFor (editor.getWindowButton (WindowButton::Type::maximise)), "Restore");

    // The meter follows the slots.
    editor.getCapacityMeter().setValues (used + 1, total);
    EXPECT_EQ (tooltips->getTipFor (editor.getCapacityMeter()),
               juce::String (used + 1) + " of " + juce::String (total) + " slots in use, " +
                   juce::String (total - used - 1) + " free");
}

// Only the command modifier with 'q', in a standalone window, asks to quit. Adding Shift, pressing
// Q without a modifier, or running inside a plugin host does not.
// juce::ModifierKeys::commandModifier is Ctrl, or Cmd on macOS.
TEST_F (WindowChromeTest, CtrlQQuitsTheStandaloneWindowOnly)
{
    struct Case
    {
        const char* name;
        EditorHarness::Host host;
        juce::KeyPress key;
        int quits;
    };
    using juce::ModifierKeys;
    const Case cases[] = {
        {"Ctrl+Q", EditorHarness::Host::standalone, juce::KeyPress ('q', ModifierKeys::commandModifier, 0),
         1},
        {"Ctrl+Shift+Q", EditorHarness::Host::standalone,
         juce::KeyPress ('q', ModifierKeys::commandModifier | ModifierKeys::shiftModifier, 0), 0},
        {"Q alone", EditorHarness::Host::standalone, juce::KeyPress ('q', 0, 'q'), 0},
        {"Ctrl+Q in a host", EditorHarness::Host::plugin,
         juce::KeyPress ('q', ModifierKeys::commandModifier, 0), 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new harness for each case, so the host type differs per case and the quit count starts
        // at zero.
        EditorHarness app (ports, c.host);
        int quits = 0;
        // Replacing the handler counts quit requests instead of ending the test process.
        app.editor().getStandaloneWindow().onQuitRequested = [&quits] { ++quits; };
        AppTest::ShownOnDesktop shown (app.editor());

        // Through the window, to whatever has the keyboard.
        auto* peer = app.editor().getPeer();
        ASSERT_NE (peer, nullptr);
        // The key goes through the window peer, so it reaches whatever has keyboard focus, as real
        // typing would.
        peer->handleKeyPress (c.key);
        // Pumping lets a quit request that is posted asynchronously arrive before the count is
        // checked.
        app.pump (20);
        EXPECT_EQ (quits, c.quits);
    }

    // The close button quits the same way.
    EditorHarness app (ports);
    int quits = 0;
    app.editor().getStandaloneWindow().onQuitRequested = [&quits] { ++quits; };
    app.editor().getWindowButton (WindowButton::Type::close).triggerClick();
    app.pump (20);
    EXPECT_EQ (quits, 1);
}
