#pragma once

// Which tracks the track list shows: every track of the playlist, or, while the filter box holds a
// query, those whose shown texts match it. The pane keeps the query and the folded texts it scans;
// the list reads its rows from here and the filter box writes its query here.

#include "main/panes/main_window_state.h"

// Which tracks the list shows for the query in effect, worked out again for the playlist as it is
// now; every rebuild of the list calls it, so a change of the library never leaves stale rows. The
// query is dropped first when the playlist shown is not the one it was typed for.
void UpdateShownTracks(TrackPane& pane, const Playlist& playlist, int playlistIndex);

// Drops the query, empties the box and lets the folded texts go: every track shows again at the
// next rebuild of the list.
void DropTrackFilterQuery(TrackPane& pane);

// The track of the selected playlist a row of the list shows, or -1.
int GetTrackIndexOfRow(const TrackPane& pane, int row);
