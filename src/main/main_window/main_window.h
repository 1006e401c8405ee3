#pragma once

// The main window: its children, menu bar, command routing, layout and splitter.

#include <windows.h>

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Builds and attaches the menu bar; false (and no menus) on failure.
bool CreateMainMenuBar(HWND window);

// Enables the main menu's items for the current selection and refills the Send To submenu.
void UpdateMainMenuState();

// Clears the menu handles; the menus themselves go with the window that holds the bar.
void ForgetMainMenus();

// One item per Send To application, enabled when it can take selectedCount tracks; true when
// any can.
bool AppendSendToApplications(HMENU menu, int selectedCount);

// Shows the pop-up menu at position (screen coordinates) for owner, destroys it with its attached
// submenus, and sends the chosen command to owner as WM_COMMAND, as the menu bar would.
void ShowPopupMenuForCommand(HWND owner, HMENU menu, POINT position);

// A null menu is ignored.
void SetMenuCommandEnabled(HMENU menu, UINT command, bool enabled);

void LayoutChildren(HWND window);
void InitializeStatusFont();

// point in main-window client coordinates.
bool IsPointOnSplitter(HWND window, POINT point);
bool IsPointInTrackPane(HWND window, POINT point);

void OpenOnlineManual(HWND owner);
