#pragma once

// Pop-up menus whose choice goes to their owner as a command.

#include <windows.h>

// Shows the pop-up menu at position (screen coordinates) for owner, destroys it with its attached
// submenus, and sends the chosen command to owner as WM_COMMAND, as the menu bar would.
void ShowPopupMenuForCommand(HWND owner, HMENU menu, POINT position);
