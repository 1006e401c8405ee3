#pragma once

// Commands on the selected rows of the track list: moving a block, deleting, and the context menu.

#include <windows.h>

// direction -1 moves up, +1 down; only a contiguous selection away from that edge moves.
bool MoveSelectedTracks(int direction);

// No question: tracks are entries of a playlist, not files.
void DeleteSelectedTracks();

// lParam as WM_CONTEXTMENU gives it: the cursor's screen point, or (-1, -1) from the keyboard.
void ShowTrackContextMenu(HWND owner, LPARAM lParam);
