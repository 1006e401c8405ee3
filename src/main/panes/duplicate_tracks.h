#pragma once

// Tracks whose file is already in the playlist: the question every adding command asks once, and
// Remove Duplicates.

#include "main/panes/main_window_state.h"
#include "playlist/playlist.h"

#include <windows.h>

#include <vector>

// Asks, when some of incoming name a file already in existing (or earlier in incoming), whether to
// add them again or skip them; skipping takes them out of incoming. False when the user cancelled
// the command: then nothing is to be added.
bool ResolveDuplicateTracks(HWND owner, const TrackList& existing, std::vector<Track>& incoming);

// Removes every track of the selected playlist that names the file of an earlier one, after a
// question that says how many go; one step.
void RemoveDuplicatesFromSelectedPlaylist(MainWindowState& state);
