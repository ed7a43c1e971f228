#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The preset list: a list box that also selects a run of rows when a press on a row is dragged
// up or down (scrolling at the edges), and hands a press that leaves the list sideways to its
// owner, which starts dragging the selected presets. A press on a row of a selection of several
// rows selects no run: moving it in any direction hands it to the owner, which drags the whole
// selection.
class DragSelectListBox : public juce::ListBox, public juce::Timer
{
public:
    DragSelectListBox();
    ~DragSelectListBox() override;

    // The mouse left the list to the left or right during a press that began on a row, or moved
    // from a row of a selection of several rows.
    std::function<void (const juce::MouseEvent&)> onDragOut;
    // Sees every key before the list does; true takes it.
    std::function<bool (const juce::KeyPress&)> onKeyFirst;

    bool keyPressed (const juce::KeyPress& key) override;
    // The ring round the list while it has the keyboard focus.
    void paintOverChildren (juce::Graphics& g) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

    void onDown (const juce::MouseEvent& e);
    void onDrag (const juce::MouseEvent& e);
    void onUp (const juce::MouseEvent& e);

    bool isFromRows (const juce::MouseEvent& e) const;
    int rowAt (const juce::MouseEvent& e);
    void extendSelection();

    void timerCallback() override;

    // Sees the presses, drags and releases of the list and of every row, after the rows have
    // done their own click selection.
    class Grabber : public juce::MouseListener
    {
    public:
        explicit Grabber (DragSelectListBox& listBox);
        ~Grabber() override;

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

    private:
        DragSelectListBox& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Grabber)
    };

    // The drag selection's state, public for reading.
    Grabber grabber{*this};
    // Where the drag selection began, -1 when no drag selection is possible.
    int anchorRow = -1;
    int currentRow = -1;
    // The press moved far enough to count as a drag.
    bool dragging = false;
    // The press began on a row of a selection of several rows, which a move drags as a whole.
    bool dragsSelection = false;
    // The last mouse position in list coordinates, for the auto-scroll timer.
    juce::Point<int> lastPosition;

private:
    void selectDraggedRange();
    void handOut (const juce::MouseEvent& e);

    // A press without Command or Shift starts a fresh selection, so the run shrinks again when
    // the mouse moves back towards the anchor; with them, the run is added to what was selected.
    bool replacesSelection = true;
    // The selection when the press began, and whether the press was handed to the owner: a row
    // selects itself alone on its release, which must not undo the selection that was dragged.
    juce::SparseSet<int> selectionAtPress;
    bool handedOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragSelectListBox)
};
