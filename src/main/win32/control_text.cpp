/*
 * Reads a control's whole text into a buffer sized from its reported length plus the terminator,
 * then trims it to what GetWindowTextW copied.
 */
#include "main/win32/control_text.h"

#include <algorithm>
#include <cstddef>

std::wstring GetControlText(HWND control) {
    const int length = std::max(0, GetWindowTextLengthW(control));
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(0, copied)));
    return text;
}
