#pragma once

// Bringing tracks in: the Open dialog, importing a playlist file, and files dropped from Explorer.

#include "main/panes/main_window_state.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <string>
#include <vector>

enum class PlaylistLoadMode : std::int32_t {
    Cancel = 0,
    NewPlaylist = 1,
    AppendToCurrent = 2,
};

// The largest selection the Open dialog returns, in characters.
inline constexpr DWORD OpenDialogBufferLength = 32768;

// Appends tracks for the supported audio files among paths to the selected playlist, as one step
// the user can undo; neither saves nor refreshes. False when no playlist is selected or nothing was added.
bool AddAudioTracksFromPaths(const std::vector<std::wstring>& paths);

// The paths chosen in the multi-select Open dialog; none on cancel or error.
std::vector<std::wstring> SelectAudioFiles(HWND window);

void OpenAudioFiles(MainWindowState& state);
void ImportPlaylistFromDialog(MainWindowState& state);
PlaylistLoadMode ChoosePlaylistLoadMode(HWND window, const std::wstring& filePath);
void ImportPlaylistFile(MainWindowState& state, const std::wstring& filePath);

// The paths of a file drop, as Explorer gives them.
std::vector<std::wstring> GetDroppedPaths(HDROP drop);

// Files dropped or pasted from other programs: audio files are added to the selected playlist as one
// step, playlist files are imported in their place.
void AddDroppedFiles(MainWindowState& state, const std::vector<std::wstring>& paths);

// Only drops on the track list count. Releases the drop in every case.
void HandleDroppedFiles(MainWindowState& state, HDROP drop);
