#pragma once

// The left pane: groups as header rows with their playlists below, and the playlist commands.
// Its context menu is the command table's (main_window/commands.h).

#include "main/session/session.h"

#include <windows.h>

#include <string>

// What stands before a playlist's name in its row.
inline constexpr wchar_t PlaylistIndentation[] = L"    ";

// The library's selected playlist, or null.
Playlist* GetSelectedPlaylist();

int GetPlaylistIndexFromVisibleRow(int row);
int GetGroupIndexFromVisibleRow(int row);

// The row of a playlist, or -1 (also when its group is collapsed).
int FindVisibleRowForPlaylist(int playlistIndex);

std::wstring GetGroupDisplayText(const PlaylistGroup& group);
std::wstring GetPlaylistDisplayText(const Playlist& playlist);

// True when a collapsed group with that id was found and expanded.
bool EnsurePlaylistGroupExpanded(int groupId);

void RefreshPlaylistList(HWND listView);

void SelectPlaylist(int index);

std::wstring MakeNewPlaylistName();

void CreateNewPlaylist();
void RenameSelectedPlaylist();
void DeleteSelectedPlaylist(HWND owner);

// direction -1 up, +1 down, past the neighbour in the same group; true when it moved.
bool MoveSelectedPlaylist(int direction);
