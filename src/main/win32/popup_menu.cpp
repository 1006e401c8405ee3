#include "main/win32/popup_menu.h"

void ShowPopupMenuForCommand(HWND owner, HMENU menu, POINT position) {
    SetForegroundWindow(owner);
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, position.x, position.y, 0, owner, nullptr));
    DestroyMenu(menu);
    if (command != 0) {
        SendMessageW(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    }
}
