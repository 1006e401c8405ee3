#pragma once

// The main window: its children, notifications, layout and splitter. Its commands and menus are
// the command table's (commands.h); its handles and view state are its own record
// (panes/main_window_state.h), created with the window and deleted with it.

#include <windows.h>

// Layout of the main window.
inline constexpr int SplitterWidth = 6;
inline constexpr int MinimumPaneWidth = 120;
// Room for the lists' headers and a few rows.
inline constexpr int MinimumPaneHeight = 120;
inline constexpr int MinimumWindowWidth = 360;
inline constexpr int MinimumWindowHeight = 240;

// Unsaved changes are saved by this timer, once a minute.
inline constexpr UINT_PTR AppStateTimerId = 1;
inline constexpr UINT AppStateTimerIntervalMs = 60000;

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void LayoutChildren(HWND window);

// point in main-window client coordinates.
bool IsPointOnSplitter(HWND window, POINT point);
