#pragma once

// Cut, Copy and Paste in the track list, and copying or moving the selected tracks to another
// playlist (the Add to Playlist menu, a drag onto the playlist pane).

#include "main/panes/main_window_state.h"

#include <windows.h>

#include <string>
#include <vector>

// The clipboard format that carries tracks with their tags between Velmora windows.
UINT GetTrackClipboardFormat();

// Puts the selected tracks on the clipboard: in Velmora's own format, as files for Explorer
// (CF_HDROP, the files that exist) and as text (one path a line). True when the clipboard took them.
bool CopySelectedTracks(MainWindowState& state);

// Copies, and only when that succeeded removes the selected tracks; one step.
void CutSelectedTracks(MainWindowState& state);

// Velmora's tracks go after the focused row, or at the end; files from Explorer are added as a
// drop adds them. Anything else is refused with a message and nothing changed.
void PasteTracks(MainWindowState& state);

// Appends the selected tracks to another playlist; with move they leave the selected one. One step.
void AddSelectedTracksToPlaylist(MainWindowState& state, int playlistIndex, bool move);

// A new playlist holding the selected tracks in their order, named as New Playlist names one and
// open for renaming, as one step; nothing without a selected track.
void CreatePlaylistFromSelectedTracks(MainWindowState& state);
