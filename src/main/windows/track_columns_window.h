#pragma once

// The track columns window: which columns the track list shows, and in which order. Row i of
// its list is trackColumnConfigs[i]; a checked row is a visible column.

#include <windows.h>

inline constexpr int TrackColumnsListId = 4001;
inline constexpr int TrackColumnsUpButtonId = 4002;
inline constexpr int TrackColumnsDownButtonId = 4003;
inline constexpr int TrackColumnsCloseButtonId = 4004;

// Null while the window is closed.
extern HWND trackColumnsWindow;
extern HWND trackColumnsList;
extern HWND trackColumnsUpButton;
extern HWND trackColumnsDownButton;
extern HWND trackColumnsCloseButton;
// Set while the program itself changes rows or check marks, so their notifications are ignored.
extern bool isRefreshingTrackColumns;

// Opens the window over owner and returns when it is closed; an open one only comes to the front.
void ShowTrackColumns(HWND owner);
LRESULT CALLBACK TrackColumnsWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Refills the rows from trackColumnConfigs and selects selectedIndex when it is a row.
void RefreshTrackColumnsSettingsList(int selectedIndex);
void UpdateTrackColumnsButtons();
// direction -1 up, +1 down: the selected column swaps places with its neighbour.
void MoveTrackColumnSetting(int direction);
void LayoutTrackColumnsWindow(HWND window);
