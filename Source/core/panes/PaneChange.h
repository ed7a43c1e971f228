#pragma once

// What a pane's model tells its view after a change, so that the view redraws only what it must
// and follows the model's rows and selection.
struct PaneChange
{
    enum class What
    {
        // The shown rows were made again, and the selection with them.
        rows,
        // Rows were placed among the shown ones; the selection stays on the same keys and the
        // rest of the pane (title, filters) is as it was.
        rowsAdded,
        // One row changed in place (`row`, or -1 if it is not shown); the counts may have too.
        row,
        // The model chose other rows to select; `row`, if not -1, is to be scrolled into view.
        selection,
        // The filter changed, by the controls or by the model on its own (the marks went away).
        filter,
        // Another instrument: its name, categories and number of slots.
        device,
        // Only the count line's text.
        countLine,
        // The device pane's "in the library" marks.
        marks,
        // The device pane's connection state.
        state,
        // The device pane started or stopped waiting for the instrument to answer.
        connecting,
        // The texts the device pane shows while no instrument is connected.
        texts,
        // The library pane's folder list or its selected folder.
        folders
    };

    What what;
    int row = -1;
};
