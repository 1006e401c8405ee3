#pragma once

// The track columns window: which columns the track list shows, and in which order. Row i of
// its list is trackColumnConfigs[i]; a checked row is a visible column.

#include "main/win32/secondary_window.h"

#include <windows.h>

inline constexpr int TrackColumnsListId = 4001;
inline constexpr int TrackColumnsUpButtonId = 4002;
inline constexpr int TrackColumnsDownButtonId = 4003;
inline constexpr int TrackColumnsCloseButtonId = 4004;

// The open window's own state.
struct TrackColumnsWindowState {
    SecondaryWindowFrame frame;
    HWND window = nullptr;
    HWND list = nullptr;
    HWND upButton = nullptr;
    HWND downButton = nullptr;
    HWND closeButton = nullptr;
    // Set while the program itself changes rows or check marks, so their notifications are ignored.
    bool isRefreshing = false;
};

// The state of the window open on this thread, or null.
TrackColumnsWindowState* FindTrackColumnsWindow();

// Opens the window over owner and returns when it is closed; an open one only comes to the front.
void ShowTrackColumns(HWND owner);
LRESULT CALLBACK TrackColumnsWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Refills the open window's rows from trackColumnConfigs and selects selectedIndex when it is a row.
void RefreshTrackColumnsSettingsList(int selectedIndex);
void UpdateTrackColumnsButtons();
// direction -1 up, +1 down: the selected column swaps places with its neighbour.
void MoveTrackColumnSetting(int direction);
void LayoutTrackColumnsWindow(HWND window);
