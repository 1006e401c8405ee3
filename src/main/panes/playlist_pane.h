#pragma once

// The left pane: groups as header rows with their playlists below, and the playlist commands.
// Its context menu is the command table's (main_window/commands.h).

#include "main/panes/main_window_state.h"
#include "main/session/session.h"

#include <windows.h>

#include <string>

// What stands before a playlist's name in its row.
inline constexpr wchar_t PlaylistIndentation[] = L"    ";

int GetPlaylistIndexFromVisibleRow(const PlaylistPane& pane, int row);
int GetGroupIndexFromVisibleRow(const PlaylistPane& pane, int row);

// The row of a playlist, or -1 (also when its group is collapsed).
int FindVisibleRowForPlaylist(const PlaylistPane& pane, int playlistIndex);

std::wstring GetGroupDisplayText(const PlaylistGroup& group);
std::wstring GetPlaylistDisplayText(const Playlist& playlist);

// What the tooltip of the pane's list shows for a cell, and the text the cell shows.
ListTooltipCell DescribePlaylistListCell(const PlaylistPane& pane, int row, int column);

// True when a collapsed group with that id was found and expanded.
bool EnsurePlaylistGroupExpanded(int groupId);

void RefreshPlaylistList(PlaylistPane& pane);

// Typing the first letters of a group's or a playlist's name selects it, as in Explorer; the
// rows' markers and indentation are not part of the name. The list keeps this until it is destroyed.
bool InstallPlaylistTypeAhead(PlaylistPane& pane);

// Both panes rebuilt, after the library changed under them.
void RefreshPanes(MainWindowState& state);

void SelectPlaylist(MainWindowState& state, int index);

// Shows one track in the main window: its playlist selected with its group opened, the row alone
// selected, focused and in view, and the keyboard in the track list.
void ShowPlaylistTrack(MainWindowState& state, int playlistIndex, int row);

std::wstring MakeNewPlaylistName();

void CreateNewPlaylist(MainWindowState& state);
// After a step that added a playlist and selected it: both panes show it, and its name is open
// for editing, as New Playlist leaves it.
void ShowNewPlaylistForNaming(MainWindowState& state);
void RenameSelectedPlaylist(PlaylistPane& pane);
void DeleteSelectedPlaylist(MainWindowState& state);

// direction -1 up, +1 down, past the neighbour in the same group; true when it moved.
bool MoveSelectedPlaylist(PlaylistPane& pane, int direction);

// Dragging a playlist within the pane moves it, as one undo step: onto a playlist's row, into that
// playlist's group before it (upper half) or after it (lower half); onto another group's row, to
// that group's end, the group left open or closed as it was. It stays selected.
// The list's begin-drag from row; the main window then takes the mouse until the button is released.
void BeginPlaylistDrag(MainWindowState& state, int row);
// point in main-window client coordinates, as WM_MOUSEMOVE gives it while the drag holds the mouse.
void ContinuePlaylistDrag(MainWindowState& state, POINT point);
// The button's release at point; true when the playlist moved.
bool FinishPlaylistDrag(MainWindowState& state, POINT point);
// Escape, or the mouse taken away: the marks go and nothing changes.
void CancelPlaylistDrag(MainWindowState& state);
