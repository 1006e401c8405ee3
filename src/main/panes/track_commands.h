#pragma once

// Commands on the selected rows of the track list: moving a block and deleting. Its context menu is
// the command table's (main_window/commands.h).

#include "library/library_history.h"
#include "main/panes/main_window_state.h"

#include <vector>

// direction -1 moves up, +1 down; only a contiguous selection away from that edge moves.
bool MoveSelectedTracks(MainWindowState& state, int direction);

// No question: tracks are entries of a playlist, not files.
void DeleteSelectedTracks(MainWindowState& state);

// Deletes rows of the selected playlist as one step named by kind (a delete, a cut, duplicates
// removed), and selects the row that followed the first of them.
void DeleteTrackRowsAsStep(MainWindowState& state, LibraryStepKind kind, const std::vector<int>& rows);
