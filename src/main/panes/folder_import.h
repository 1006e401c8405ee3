#pragma once

// Add Folder...: every audio file under a folder, subfolders included, in natural path order, listed
// and read on a worker thread behind the progress window, then added to the selected playlist as
// one step. Files named one by one (a paste or a drop of files, the Open dialog) are read the same way.

#include "main/panes/main_window_state.h"
#include "playlist/audio_file_paths.h"
#include "playlist/playlist.h"

#include <windows.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

// One run of the command. The worker reads folder and writes listing and tracks; the user-interface
// thread reads them only after joining it.
struct FolderImportJob {
    std::wstring folder;
    HWND progressWindow = nullptr;  // the worker reports here, by posted messages only
    std::atomic<bool> cancelRequested{false};
    AudioFolderListing listing;
    std::vector<Track> tracks;  // one per listed file, its tags read; empty after a cancel
};

// The worker's body; job is a FolderImportJob. Lists, then reads each file, reporting as it goes.
unsigned __stdcall FolderImportWorkerThread(void* job);

// A reading of files named one by one. The worker reads paths and writes tracks; the user-interface
// thread reads them only after joining it.
struct FileReadJob {
    std::vector<std::wstring> paths;
    HWND progressWindow = nullptr;  // the worker reports here, by posted messages only
    std::atomic<bool> cancelRequested{false};
    std::vector<Track> tracks;  // one per path in its order, its tags read; empty after a cancel
};

// The worker's body; job is a FileReadJob. Reads each file, reporting as it goes.
unsigned __stdcall FileReadWorkerThread(void* job);

// Reads the tags of the files at paths on a worker behind the progress window, whose Cancel stops
// it; the tracks in the order of paths. Null after a cancel, or when the worker could not start
// (the user is told); a quit that arrived meanwhile is passed on and gives null too.
std::optional<std::vector<Track>> ReadTracksWithProgress(HWND owner, std::vector<std::wstring> paths);

// Asks for a folder with the shell's dialog, then adds it.
void AddFolderToSelectedPlaylist(MainWindowState& state);

// Adds the audio files under folder to the selected playlist. A cancel, a folder that cannot be
// read or one without audio files change nothing; skipped unreadable subfolders are counted to the
// user afterwards.
void AddFolderTracks(MainWindowState& state, const std::wstring& folder);
