#include "main/win32/secondary_window.h"

#include <algorithm>

HWND CreateCenteredWindow(HWND owner, const wchar_t* className, const std::wstring& title, DWORD extendedStyle,
                          DWORD style, int width, int height) {
    RECT ownerRect{};
    if (owner != nullptr) {
        GetWindowRect(owner, &ownerRect);
    }
    const int x = ownerRect.left + (ownerRect.right - ownerRect.left - width) / 2;
    const int y = ownerRect.top + (ownerRect.bottom - ownerRect.top - height) / 2;
    const auto instance =
        owner != nullptr ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE)) : GetModuleHandleW(nullptr);
    return CreateWindowExW(extendedStyle, className, title.c_str(), style, x, y, width, height, owner, nullptr, instance,
                           nullptr);
}

void RunModalWindowLoop(HWND owner, HWND window, bool (*filter)(const MSG& message)) {
    if (owner != nullptr) {
        EnableWindow(owner, FALSE);
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    MSG message{};
    while (IsWindow(window)) {
        const BOOL result = GetMessageW(&message, nullptr, 0, 0);
        if (result == 0) {
            // The quit belongs to the main loop, which would otherwise never see it.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (result < 0) {
            break;
        }
        if (filter != nullptr && filter(message)) {
            continue;
        }
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void ReturnToOwnerWindow(HWND owner) {
    if (owner != nullptr && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
        SetForegroundWindow(owner);
    }
}

HWND CreateChildControl(HWND parent, const wchar_t* className, const std::wstring& text, DWORD extendedStyle,
                        DWORD style, int id, const ChildPlacement& placement) {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    return CreateWindowExW(extendedStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, placement.x,
                           placement.y, placement.width, placement.height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

void CloseSecondaryWindow(HWND window) {
    ReturnToOwnerWindow(GetWindow(window, GW_OWNER));
    DestroyWindow(window);
}

std::wstring GetControlText(HWND control) {
    const int length = std::max(0, GetWindowTextLengthW(control));
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(0, copied)));
    return text;
}
