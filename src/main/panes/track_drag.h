#pragma once

// Dragging selected tracks: within the track list to reorder them (an insertion mark shows where
// they land), onto a playlist in the playlist pane to copy them there (with Shift, to move them),
// and out of the window to hand the files to another program.

#include "main/panes/main_window_state.h"

#include <windows.h>

// The list's begin-drag from dragRow: a row outside the selection becomes the selection. The main
// window then takes the mouse until the button is released.
void BeginTrackDrag(MainWindowState& state, int dragRow);

// point in main-window client coordinates, as WM_MOUSEMOVE gives it while the drag holds the mouse.
void ContinueTrackDrag(MainWindowState& state, POINT point);

// The button's release at point: the rows move, are copied (moved with shift) to a playlist, or
// nothing happens away from both lists.
void FinishTrackDrag(MainWindowState& state, POINT point, bool shift);

// Escape, or the mouse taken away: the marks go and nothing changes.
void CancelTrackDrag(MainWindowState& state);
