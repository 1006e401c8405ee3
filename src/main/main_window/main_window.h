#pragma once

// The main window: its children, notifications, layout and splitter. Its commands and menus are
// the command table's (commands.h).

#include <windows.h>

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the pop-up menu at position (screen coordinates) for owner, destroys it with its attached
// submenus, and sends the chosen command to owner as WM_COMMAND, as the menu bar would.
void ShowPopupMenuForCommand(HWND owner, HMENU menu, POINT position);

void LayoutChildren(HWND window);
void InitializeStatusFont();

// point in main-window client coordinates.
bool IsPointOnSplitter(HWND window, POINT point);
bool IsPointInTrackPane(HWND window, POINT point);

void OpenOnlineManual(HWND owner);
