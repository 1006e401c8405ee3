#pragma once

// The right pane: the selected playlist's tracks in an owner-data list under a filter box, and the
// status line. Row i is track i of the selected playlist, or, while the box holds a query, the i-th
// track that matches it; the list asks for each cell's text as it draws. Commands speak of tracks:
// the rows they act on become track indexes here and only here.

#include "main/panes/main_window_state.h"
#include "main/panes/track_rows.h"
#include "main/session/session.h"

#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <string>
#include <vector>

TrackColumnConfig* FindTrackColumnConfig(TrackColumnId id);
bool IsTrackColumnVisible(TrackColumnId id);

void RefreshTrackList(TrackPane& pane, const Playlist& playlist);
void RefreshSelectedTrackList(MainWindowState& state);

// Messages after which the list would repaint row by row: selecting every track, or a range with
// Shift and a key or a click. Over 100,000 rows that takes seconds, so the list handles them with
// its drawing held and repaints once.
bool ChangesManyTrackRows(UINT message, WPARAM wParam);

// Fills a cell the list is about to show (LVN_GETDISPINFOW).
void FillTrackListCell(const TrackPane& pane, NMLVDISPINFOW& request);

// NM_CUSTOMDRAW of the list: a title taken from the file name is drawn in italics, so that it does
// not read as a tag.
LRESULT DrawTrackListCell(TrackPane& pane, NMLVCUSTOMDRAW& draw);

// LVN_ODFINDITEMW, typing the first letters of a row: the next row, from the request's start and
// around the top, whose first column begins with them; -1 for none.
int FindTrackListRow(const TrackPane& pane, const NMLVFINDITEMW& request);

// What the tooltip of the pane's list shows for a cell: the cell's own text.
ListTooltipCell DescribeTrackListCell(const TrackPane& pane, int row, int column);

// The row that shows a track of the selected playlist, or -1 (also when the filter hides it).
int FindRowOfTrack(const TrackPane& pane, int trackIndex);
// Where tracks put before a row go among the playlist's tracks: before the row's track, and after
// the last track (the playlist's end) for the row past the last.
int GetTrackIndexBeforeRow(const TrackPane& pane, int row);
// The tracks of the selected rows, ascending.
std::vector<int> GetSelectedTrackIndices(const TrackPane& pane);
// Selects the rows of these tracks of the selected playlist; tracks the filter hides stay unselected.
void RestoreTrackSelection(MainWindowState& state, const std::vector<int>& indices);

// The widths the user gave the columns; the room the last column takes beyond its own is not saved.
void SaveCurrentTrackColumnWidths(const TrackPane& pane);
// Widens the last column to the list's edge when the columns leave room, and back to its own width.
void FillTrackListWidth(TrackPane& pane);
// Right-aligned while the status text fits; cut at its end (start shown) when it does not.
void AlignStatusLineText(const StatusLine& status);
void RebuildTrackListColumns(MainWindowState& state);

void RefreshStatusBar(MainWindowState& state);

// point in main-window client coordinates.
bool IsPointInTrackPane(const MainWindowState& state, POINT point);

// Paths of those tracks of the selected playlist that name existing regular files, in order.
std::vector<std::wstring> GetExistingTrackPaths(const std::vector<int>& trackIndices);
std::vector<std::wstring> GetSelectedExistingTrackPaths(const TrackPane& pane);

// 1 to 10 rows selected: few enough to hand to the shell one by one.
bool CanOperateSelectedTracks(HWND listView);
bool HasSelectedPlaylist();
bool HasSelectedTracks(const TrackPane& pane);
