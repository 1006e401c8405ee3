#pragma once

// Export M3U8: the selected playlist written to a file the user picks.

#include <windows.h>

#include <string>

// The playlist's name with the characters Windows forbids in file names replaced, and ".m3u8".
std::wstring MakeSafeExportFileName(const std::wstring& playlistName);

void ExportSelectedPlaylist(HWND window);
