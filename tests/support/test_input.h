#pragma once

// Real input for the tests, through SendInput, as the keyboard and mouse make it.

#include <windows.h>

// One key going down (flags 0) or up (KEYEVENTF_KEYUP); true when the system took it.
bool SendKey(WORD key, DWORD flags);

// One mouse event; with MOUSEEVENTF_ABSOLUTE, point is in screen pixels.
bool SendMouse(DWORD flags, POINT point = {});
