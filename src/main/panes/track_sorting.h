#pragma once

// Sorting the selected playlist from the track list's header and the Sort By menu, reversing and
// shuffling it; each is one step the user can undo. The header's arrow shows the last sort while
// the list still shows the tracks in that order.

#include "main/panes/main_window_state.h"

#include <windows.h>

// Sorts by a list column: ascending, or the other way when the arrow already shows that column.
void SortTracksByListColumn(MainWindowState& state, int column);
// Sorts by a column, shown or not, in the same way.
void SortTracksByColumn(MainWindowState& state, TrackColumnId column);
void ReverseSelectedPlaylist(MainWindowState& state);
void ShuffleSelectedPlaylist(MainWindowState& state);

// Puts the arrow on the header of the column the shown tracks are sorted by, or takes it away
// when they are no longer in that order.
void ShowTrackSortArrow(TrackPane& pane, const Playlist* shown);

// Refills the Sort By submenu with the list's columns, the sorted one checked.
void FillSortByMenu(HMENU menu, const TrackPane& pane);
