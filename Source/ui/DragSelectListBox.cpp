#include "DragSelectListBox.h"

#include "Buttons.h"

namespace
{
constexpr int dragThreshold = 6;
constexpr int autoScrollBorder = 20;
constexpr int autoScrollMaxSpeed = 12;
} // namespace

DragSelectListBox::Grabber::Grabber (DragSelectListBox& listBox)
    : owner (listBox)
{
}

DragSelectListBox::Grabber::~Grabber() = default;

void DragSelectListBox::Grabber::mouseDown (const juce::MouseEvent& e)
{
    owner.onDown (e);
}

void DragSelectListBox::Grabber::mouseDrag (const juce::MouseEvent& e)
{
    owner.onDrag (e);
}

void DragSelectListBox::Grabber::mouseUp (const juce::MouseEvent& e)
{
    owner.onUp (e);
}

DragSelectListBox::DragSelectListBox()
    : juce::ListBox ({}, nullptr)
{
    addMouseListener (&grabber, true);
}

DragSelectListBox::~DragSelectListBox()
{
    removeMouseListener (&grabber);
}

bool DragSelectListBox::keyPressed (const juce::KeyPress& key)
{
    if (onKeyFirst && onKeyFirst (key))
        return true;
    return juce::ListBox::keyPressed (key);
}

void DragSelectListBox::paintOverChildren (juce::Graphics& g)
{
    juce::ListBox::paintOverChildren (g);
    drawKeyboardFocusRing (g, *this, 6.0f);
}

void DragSelectListBox::focusGained (FocusChangeType cause)
{
    juce::ListBox::focusGained (cause);
    repaint();
}

void DragSelectListBox::focusLost (FocusChangeType cause)
{
    juce::ListBox::focusLost (cause);
    repaint();
}

bool DragSelectListBox::isFromRows (const juce::MouseEvent& e) const
{
    auto* source = e.eventComponent;

    if (source == nullptr || (source != this && !isParentOf (source)))
        return false;

    for (auto* bar : {&getVerticalScrollBar(), &getHorizontalScrollBar()})
        if (source == bar || bar->isParentOf (source))
            return false;

    return true;
}

int DragSelectListBox::rowAt (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();
    return getRowContainingPosition (p.x, p.y);
}

void DragSelectListBox::onDown (const juce::MouseEvent& e)
{
    if (isFromRows (e) && e.mods.isLeftButtonDown())
        anchorRow = currentRow = rowAt (e);
    else
        anchorRow = currentRow = -1;

    dragging = false;
    handedOut = false;
    replacesSelection = !(e.mods.isCommandDown() || e.mods.isShiftDown());
    selectionAtPress = getSelectedRows();
    dragsSelection = anchorRow >= 0 && getNumSelectedRows() > 1 && isRowSelected (anchorRow);
}

void DragSelectListBox::handOut (const juce::MouseEvent& e)
{
    anchorRow = -1;
    dragging = false;
    stopTimer();

    if (onDragOut)
    {
        handedOut = true;
        onDragOut (e);
    }
}

void DragSelectListBox::onDrag (const juce::MouseEvent& e)
{
    if (anchorRow < 0)
        return;

    const auto p = e.getEventRelativeTo (this).getPosition();

    // Leaving sideways hands the press over at once, before the drag threshold.
    if ((p.x < 0 || p.x >= getWidth()) && onDragOut)
    {
        handOut (e);
        return;
    }

    if (!dragging)
    {
        if (e.getDistanceFromDragStart() < dragThreshold)
            return;

        // A selection of several rows moves as a whole, as in a file manager: a run from the
        // pressed row would replace what the user chose before the drag even leaves the list.
        if (dragsSelection)
        {
            handOut (e);
            return;
        }

        dragging = true;
    }

    const auto offset = e.getOffsetFromDragStart();
    if (std::abs (offset.x) > std::abs (offset.y))
        return;

    lastPosition = p;
    extendSelection();

    if (!isTimerRunning())
        startTimerHz (30);
}

void DragSelectListBox::extendSelection()
{
    auto* listModel = getModel();
    const auto n = listModel != nullptr ? listModel->getNumRows() : 0;

    if (n < 1 || anchorRow < 0)
        return;

    // Clamped into the list so that a position beside or beyond it still finds a row.
    const auto x = juce::jlimit (0, juce::jmax (0, getWidth() - 1), lastPosition.x);
    const auto y = juce::jlimit (0, juce::jmax (0, getHeight() - 1), lastPosition.y);
    auto row = getRowContainingPosition (x, y);

    if (row < 0)
        row = lastPosition.y < 0 ? 0 : n - 1;

    currentRow = juce::jlimit (0, n - 1, row);
    selectDraggedRange();
}

void DragSelectListBox::selectDraggedRange()
{
    if (replacesSelection)
    {
        juce::SparseSet<int> run;
        run.addRange ({juce::jmin (anchorRow, currentRow), juce::jmax (anchorRow, currentRow) + 1});

        // Only a change is applied, so the timer's ticks do not notify the model again and again.
        if (getSelectedRows() == run)
            return;

        setSelectedRows ({}, juce::dontSendNotification);
    }

    selectRangeOfRows (anchorRow, currentRow);
}

void DragSelectListBox::timerCallback()
{
    if (auto* listViewport = getViewport())
        listViewport->autoScroll (lastPosition.x - listViewport->getX(),
                                  lastPosition.y - listViewport->getY(), autoScrollBorder,
                                  autoScrollMaxSpeed);

    extendSelection();
}

void DragSelectListBox::onUp (const juce::MouseEvent&)
{
    if (dragging && anchorRow >= 0 && currentRow >= 0)
        selectDraggedRange();

    // The pressed row has just selected itself alone on its release (the rows choose on release
    // when the press lands on a selected row); a drop that went nowhere leaves the dragged
    // selection as it was.
    auto* listModel = getModel();
    const auto numRows = listModel != nullptr ? listModel->getNumRows() : 0;

    if (handedOut && dragsSelection && getNumSelectedRows() == 1 &&
        selectionAtPress.contains (getSelectedRow()) && !selectionAtPress.isEmpty() &&
        selectionAtPress[selectionAtPress.size() - 1] < numRows)
        setSelectedRows (selectionAtPress, juce::sendNotification);

    handedOut = false;
    dragsSelection = false;

    anchorRow = -1;
    dragging = false;
    stopTimer();
}
