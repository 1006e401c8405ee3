#pragma once

// Reading a control's text, below every layout and window helper that needs it.

#include <windows.h>

#include <string>

// The whole text of a control, untrimmed.
std::wstring GetControlText(HWND control);
