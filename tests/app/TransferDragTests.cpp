// Dragging rows from one pane onto the other moves the presets, as the rail's buttons do.
#include "TransferTestSupport.h"

#include "ui/WidgetTestSupport.h"

namespace
{
class TransferDragTest : public TransferTest
{
protected:
    juce::Point<int> rowCentre (PresetPane& pane, int row)
    {
        auto& list = pane.getList();
        const auto inList = list.getRowPosition (row, true).getCentre();
        return editor().getLocalPoint (&list, inList);
    }

    void drag (juce::Point<int> from, juce::Point<int> to)
    {
        auto& window = editor();
        WidgetTest::press (window, from);
        WidgetTest::dragTo (window, from + juce::Point<int> (20, 0));
        WidgetTest::dragTo (window, from + juce::Point<int> (60, 0));
        WidgetTest::dragTo (window, to);
        WidgetTest::dragTo (window, to + juce::Point<int> (1, 1));
        WidgetTest::release (window, to + juce::Point<int> (1, 1));
        // The drag image fades out by itself; it must be gone before the window is.
        EXPECT_TRUE (WidgetTest::pumpUntil (
            [&window] {
                return !window.isDragAndDropActive() &&
                       !juce::Desktop::getInstance().getAnimator().isAnimating();
            },
            2000));
    }
};
} // namespace

TEST_F (TransferDragTest, DeviceRowsDroppedOnTheLibraryAreDownloadedAndLibraryRowsOnASlotUploaded)
{
    auto& app = open();
    app.processor().getSettings().addSlotNumPrefix = true;
    WidgetTest::OnDesktop window (editor());
    editor().setSize (1280, 780);
    auto& devicePane = editor().getDevicePane();
    auto& libraryPane = editor().getLibraryPane();

    selectSlots ({2, 3});
    drag (rowCentre (devicePane, 1),
          editor().getLocalPoint (&libraryPane, libraryPane.getLocalBounds().getCentre()));
    ASSERT_TRUE (waitForStatus ("Downloaded 2 presets to library"));
    const auto second = library().getChildFile ("002_" + halvorn->getSlotName (2).trimEnd() + ".syx");
    EXPECT_EQ (fileBytes (second), presetBytes (2));
    ASSERT_EQ (libraryPane.getLibrary().size(), 2);

    // Both presets dropped on the row of slot 30: they go to slots 30 and 31. Their prefixes name
    // slots 2 and 3, but a drop on a row aims at that run of rows.
    libraryPane.getList().selectRangeOfRows (0, 1);
    devicePane.getList().scrollToEnsureRowIsOnscreen (29);
    drag (rowCentre (libraryPane, 0), rowCentre (devicePane, 29));
    ASSERT_TRUE (app.pumpUntil ([&] { return app.status().startsWith ("Uploaded"); }, 8000));
    EXPECT_EQ (halvorn->getPreset (30), halvorn->getPreset (2));
    EXPECT_EQ (halvorn->getPreset (31), halvorn->getPreset (3));
}
