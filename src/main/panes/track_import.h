#pragma once

// Bringing tracks in: the Open dialog, importing a playlist file, and files dropped from Explorer.

#include "main/panes/main_window_state.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <optional>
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
// the user can undo; the files are read behind the progress window, whose Cancel adds nothing.
// Neither saves nor refreshes. False when no playlist is selected or nothing was added.
bool AddAudioTracksFromPaths(const std::vector<std::wstring>& paths);

// The paths chosen in the multi-select Open dialog; none on cancel or error.
std::vector<std::wstring> SelectAudioFiles(HWND window);

void OpenAudioFiles(MainWindowState& state);
void ImportPlaylistFromDialog(MainWindowState& state);
// Asks how to load a playlist file: as a new playlist or appended to the selected one (only the
// first with none selected), and, in a check box, whether to read its files' tags. The box shows the
// remembered choice and, unless the answer is Cancel, its state becomes the choice the import uses.
PlaylistLoadMode ChoosePlaylistLoadMode(HWND window, const std::wstring& filePath);
// One question for several playlist files (the one above for a single file); Cancel for none.
PlaylistLoadMode ChoosePlaylistsLoadMode(HWND window, const std::vector<std::wstring>& filePaths);
// Asks, then loads the file; with the choice to read tags, the files' tags are read behind the
// progress window before the tracks go in, so that the import is one step with its tags.
void ImportPlaylistFile(MainWindowState& state, const std::wstring& filePath);

// The paths of a file drop or of the clipboard's file list, read within the block's size; null when
// the list is damaged (see ReadFileDropBlock) or the block cannot be read.
std::optional<std::vector<std::wstring>> GetDroppedPaths(HDROP drop);

// Files dropped or pasted from other programs: one question for all the playlist files among them
// (Cancel changes nothing), the audio files read behind the progress window (Cancel adds nothing),
// then, in the order given, audio files together added as one step and each playlist file imported
// in its place.
void AddDroppedFiles(MainWindowState& state, const std::vector<std::wstring>& paths);

// Only drops on the track list count. Releases the drop in every case.
void HandleDroppedFiles(MainWindowState& state, HDROP drop);
