#pragma once

// Export M3U8: the selected playlist written to a file the user picks, and the writing and reporting
// that the export window's choices end in.

#include "playlist/playlist.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

// The plain export: the Save dialog, then the file as SaveM3U8 writes it.
void ExportSelectedPlaylist(HWND window);

// The Save dialog for the playlist's file, proposing the file it was imported from or exported to
// with extension (".m3u8" or ".m3u"), or a name made from its name. False when the user cancels; a
// dialog that fails is reported.
bool AskForExportFile(HWND window, const Playlist& playlist, const wchar_t* extension, std::wstring& chosen);

// Writes bytes as the playlist's file, remembers the file in the playlist as a step the user can undo,
// and tells how it went.
void SaveExportedPlaylist(HWND window, int playlistIndex, const std::wstring& filePath, std::string_view bytes);

// Writes each file of an Export All: a file that fails does not stop the others. The written ones are
// remembered in their playlists as one step; the user is told how many were written and which failed.
// playlistIndices gives the library's playlist of each file's playlistIndex.
void SaveExportedPlaylists(HWND window, const std::wstring& folder, const std::vector<int>& playlistIndices,
                           const std::vector<FolderExportFile>& files);
