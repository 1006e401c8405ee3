#pragma once

// A context menu that answers with a command: the one path every pop-up menu of the program takes
// to end in WM_COMMAND, as the menu bar's items do.

#include "main/win32/handle_owners.h"

#include <windows.h>

// Shows menu at a screen position for owner and waits for the user; a chosen item is sent to owner
// as WM_COMMAND with its id. The menu is destroyed when this returns.
void ShowCommandPopupMenu(HWND owner, MenuOwner menu, POINT position);
