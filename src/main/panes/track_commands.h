#pragma once

// Commands on the selected rows of the track list: moving a block and deleting. Its context menu is
// the command table's (main_window/commands.h).

#include "main/panes/main_window_state.h"

// direction -1 moves up, +1 down; only a contiguous selection away from that edge moves.
bool MoveSelectedTracks(MainWindowState& state, int direction);

// No question: tracks are entries of a playlist, not files.
void DeleteSelectedTracks(MainWindowState& state);
