#pragma once

// Get Metadata: reading the selected tracks' tags on a worker thread behind a progress window.

#include "main/win32/secondary_window.h"
#include "playlist/playlist.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

// The worker's reports to the progress window: wParam tracks done, lParam tracks in all.
inline constexpr UINT MessageMetadataProgress = WM_APP + 4;
inline constexpr UINT MessageMetadataComplete = WM_APP + 5;

inline constexpr int MetadataProgressLabelId = 6001;
inline constexpr int MetadataProgressCountId = 6002;
inline constexpr int MetadataProgressBarId = 6003;
// Escape presses it too.
inline constexpr int MetadataProgressCancelId = 6004;

// The progress window's own state.
struct MetadataProgressWindowState {
    SecondaryWindowFrame frame;
    HWND window = nullptr;
    HWND count = nullptr;  // the "completed / total" counter
    HWND bar = nullptr;    // the same as a bar
    std::atomic<bool>* cancel = nullptr;  // set by Cancel; the worker stops at the next track
    std::wstring label;                   // what the job does, above the counter
};

// The state of the progress window open on this thread, or null: a job is running.
MetadataProgressWindowState* FindMetadataProgressWindow();

// One run of the command. The worker reads and writes only tracks, updatedTracks, request and
// progressWindow; the user-interface thread reads the results only after joining it.
struct MetadataJob {
    HWND progressWindow = nullptr;  // the worker reports here, by posted messages only
    int playlistIndex = -1;         // index in playlists of the playlist the tracks came from
    std::vector<int> trackIndices;  // the selected rows, ascending
    std::vector<Track> tracks;      // a copy of the track at each of those rows
    std::vector<bool> updatedTracks;  // per track: the worker changed the copy
    MetadataRequest request;
    // Cancel stops the worker before its next track; what it read by then is kept.
    std::atomic<bool> cancelRequested{false};
};

// Opens the progress window over owner (disabled meanwhile) with title, label and Cancel, which sets
// cancel; null when it could not open. One job's window at a time: Add Folder uses it too. A
// progress report with lParam -1 shows wParam as a count of files found.
HWND OpenProgressWindow(HWND owner, const std::wstring& title, const std::wstring& label, int total,
                        std::atomic<bool>* cancel);

// Reads the selected tracks' metadata for the visible columns; returns when the job has merged.
// owner is the main window.
void GetMetadataForSelectedTracks(HWND owner);

// Reads the tags of tracks not yet in the library as Get Metadata does (the fields of the visible
// columns), on the worker behind the progress window over owner; Cancel keeps what was read by then.
// Returns once the worker has ended and owner is enabled again; false when the reading could not
// start (said to the user), tracks then as they were.
bool ReadTrackTagsWithProgress(HWND owner, std::vector<Track>& tracks);

// The worker's body; job is a MetadataJob. Posts one progress message per track, then the complete one.
unsigned __stdcall MetadataWorkerThread(void* job);

LRESULT CALLBACK MetadataProgressWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Shows "completed / total" in the counter and the bar, when there are, and repaints them at once.
void SetMetadataProgressText(int completed, int total);
