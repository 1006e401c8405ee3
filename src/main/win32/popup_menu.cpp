#include "main/win32/popup_menu.h"

void ShowCommandPopupMenu(HWND owner, MenuOwner menu, POINT position) {
    // A menu of a window in the background would not close when the user clicks elsewhere.
    SetForegroundWindow(owner);
    // TPM_RETURNCMD: the command is sent after the menu is gone, not posted from inside its loop.
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, position.x, position.y, 0, owner, nullptr));
    // The menu goes before its command runs, which may open windows and menus of its own.
    menu = MenuOwner{};
    if (command != 0) {
        SendMessageW(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    }
}
