/*
 * Wraps SendInput so that it sends one keyboard or mouse event at a time; each function returns
 * true only when the system inserted that event.
 */
#include "support/test_input.h"

bool SendKey(WORD key, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = flags;
    return SendInput(1, &input, sizeof(input)) == 1;
}

bool SendMouse(DWORD flags, POINT point) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    if ((flags & MOUSEEVENTF_ABSOLUTE) != 0) {
        // Absolute positions run from 0 to 65535 across the primary screen.
        input.mi.dx = MulDiv(point.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        // Example on a 1080-pixel-high screen: y 539 gives MulDiv(539, 65535, 1079) = 32737, and
        // the last row, 1079, gives 65535.
        input.mi.dy = MulDiv(point.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    }
    return SendInput(1, &input, sizeof(input)) == 1;
}
