#include "main/win32/secondary_window.h"

#include "main/win32/dpi.h"

#include <algorithm>
#include <utility>

namespace {

// Enter presses the focused push button, as in a dialog box, and otherwise the default button.
LRESULT GetDefaultButtonId(HWND window, int defaultId) {
    HWND focus = GetFocus();
    if (focus != nullptr && GetParent(focus) == window && IsWindowEnabled(focus) &&
        (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0) {
        return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
    }
    return MAKELRESULT(defaultId, DC_HASDEFID);
}

// A disabled or hidden control cannot take the keyboard back.
bool CanTakeFocus(HWND window, HWND control) {
    return control != nullptr && IsChild(window, control) && IsWindowEnabled(control) && IsWindowVisible(control);
}

void OnActivate(SecondaryWindowFrame& frame, HWND window, WPARAM activation) {
    if (LOWORD(activation) != WA_INACTIVE) {
        return;
    }
    if (HWND focus = GetFocus(); focus != nullptr && IsChild(window, focus)) {
        // A child of a control (a list view's edit box) is remembered as the control.
        while (GetParent(focus) != window) {
            focus = GetParent(focus);
        }
        frame.rememberedFocus = focus;
    }
}

void OnSetFocus(const SecondaryWindowFrame& frame, HWND window) {
    if (CanTakeFocus(window, frame.rememberedFocus)) {
        SetFocus(frame.rememberedFocus);
    } else if (frame.firstFocus != nullptr) {
        if (HWND first = frame.firstFocus(window); first != nullptr) {
            SetFocus(first);
        }
    }
}

// Esc arrives as IDCANCEL; Enter arrives as IDOK only when no default button answered.
bool OnDialogCommand(const SecondaryWindowFrame& frame, HWND window, WPARAM wParam) {
    const int id = LOWORD(wParam);
    if (id == IDCANCEL) {
        if (frame.cancelCommandId != 0) {
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(frame.cancelCommandId, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(window, frame.cancelCommandId)));
        } else {
            SendMessageW(window, WM_CLOSE, 0, 0);
        }
        return true;
    }
    if (id == IDOK && frame.defaultButtonId != 0 && frame.defaultButtonId != IDOK) {
        HWND button = GetDlgItem(window, frame.defaultButtonId);
        if (button == nullptr || IsWindowEnabled(button)) {
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(frame.defaultButtonId, BN_CLICKED),
                         reinterpret_cast<LPARAM>(button));
        }
        return true;
    }
    return false;
}

BOOL CALLBACK FindClassWindow(HWND window, LPARAM lParam) {
    auto& search = *reinterpret_cast<std::pair<const wchar_t*, HWND>*>(lParam);
    wchar_t name[256]{};
    if (GetClassNameW(window, name, 256) > 0 && lstrcmpiW(name, search.first) == 0) {
        search.second = window;
        return FALSE;
    }
    return TRUE;
}

// The window reached a screen of another DPI: the font is made for it and given to every control,
// the window takes the rectangle Windows suggests, and its own WM_SIZE lays the controls out again.
void OnDpiChanged(SecondaryWindowFrame& frame, HWND window, int dpi, const RECT& suggested) {
    RecordWindowDpi(window, dpi);
    PrepareSecondaryWindowFont(frame, window);
    SetChildrenFont(window, frame.font.Get());
    SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(window, &client);
    SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    InvalidateRect(window, nullptr, TRUE);
}

}  // namespace

HWND CreateCenteredWindow(HWND owner, const wchar_t* className, const std::wstring& title, DWORD extendedStyle,
                          DWORD style, int width, int height, void* creationParameter) {
    RECT ownerRect{};
    if (owner != nullptr) {
        GetWindowRect(owner, &ownerRect);
    }
    int x = ownerRect.left + (ownerRect.right - ownerRect.left - width) / 2;
    int y = ownerRect.top + (ownerRect.bottom - ownerRect.top - height) / 2;
    // A window larger than its owner near a screen edge would open partly off the screen, title
    // bar included: it is kept inside the work area of the owner's monitor, and where it is larger
    // than that, its top-left corner stays inside so that it can still be moved.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    const HMONITOR screen = owner != nullptr ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                                             : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (GetMonitorInfoW(screen, &monitor)) {
        const RECT& work = monitor.rcWork;
        x = std::max(std::min(x, static_cast<int>(work.right) - width), static_cast<int>(work.left));
        y = std::max(std::min(y, static_cast<int>(work.bottom) - height), static_cast<int>(work.top));
    }
    const auto instance = owner != nullptr ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE))
                                           : GetModuleHandleW(nullptr);
    return CreateWindowExW(extendedStyle, className, title.c_str(), style, x, y, width, height, owner, nullptr,
                           instance, creationParameter);
}

ModalLoopEnd RunModalLoop(HWND window, bool (*filter)(const MSG& message)) {
    MSG message{};
    while (IsWindow(window)) {
        const BOOL result = GetMessageW(&message, nullptr, 0, 0);
        if (result == 0) {
            return ModalLoopEnd{true, static_cast<int>(message.wParam)};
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
    return ModalLoopEnd{};
}

void RunModalWindowLoop(HWND owner, HWND window, bool (*filter)(const MSG& message)) {
    if (owner != nullptr) {
        EnableWindow(owner, FALSE);
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    if (const ModalLoopEnd end = RunModalLoop(window, filter); end.quitReceived) {
        // The quit belongs to the main loop, which would otherwise never see it.
        PostQuitMessage(end.quitCode);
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
    HWND control = CreateWindowExW(extendedStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, placement.x,
                                   placement.y, placement.width, placement.height, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    // A control left without a font draws in the bold system font.
    if (const auto font = SendMessageW(parent, WM_GETFONT, 0, 0); control != nullptr && font != 0) {
        SendMessageW(control, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    }
    return control;
}

void PlaceControl(HWND window, int id, int x, int y, int width, int height) {
    if (HWND control = GetDlgItem(window, id); control != nullptr) {
        MoveWindow(control, x, y, width, height, TRUE);
    }
}

int GetRowTextTop(HWND window, int rowTop, int rowHeight) {
    return rowTop + (rowHeight - GetTextLineHeight(window)) / 2;
}

void PlaceLabelOnRow(HWND window, int id, int x, int rowTop, int rowHeight, int width) {
    PlaceControl(window, id, x, GetRowTextTop(window, rowTop, rowHeight), width, GetTextLineHeight(window));
}

void PlaceSingleLineEditOnRow(HWND window, int id, int x, int rowTop, int rowHeight, int width) {
    // A single-line edit box draws its text at the top of its client area, one pixel inside its
    // edge; the room it has beyond that is left below the text.
    const int inset = GetSystemMetrics(SM_CYEDGE) + 1;
    PlaceControl(window, id, x, GetRowTextTop(window, rowTop, rowHeight) - inset, width,
                 GetTextLineHeight(window) + 2 * inset + ScaleForWindow(window, 2));
}

void PlaceDropDownListOnRow(HWND window, int id, int x, int rowTop, int rowHeight, int width, int listHeight) {
    HWND control = GetDlgItem(window, id);
    if (control == nullptr) {
        return;
    }
    // The closed list keeps the height its font gives it, whatever height it is placed with.
    RECT closed{};
    GetWindowRect(control, &closed);
    MoveWindow(control, x, rowTop + (rowHeight - static_cast<int>(closed.bottom - closed.top)) / 2, width,
               listHeight, TRUE);
}

void PrepareSecondaryWindowFont(SecondaryWindowFrame& frame, HWND window) {
    frame.font.Reset(CreateMessageFont(GetWindowDpi(window)));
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

bool CreateControls(HWND parent, const std::vector<ControlDescription>& controls) {
    bool created = true;
    for (const ControlDescription& control : controls) {
        if (CreateChildControl(parent, control.className, control.text, control.extendedStyle, control.style,
                               control.id, control.placement) == nullptr &&
            control.required) {
            created = false;
        }
    }
    return created;
}

HWND FindThreadWindow(const wchar_t* className) {
    std::pair<const wchar_t*, HWND> search{className, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindClassWindow, reinterpret_cast<LPARAM>(&search));
    return search.second;
}

bool HandleSecondaryWindowMessage(SecondaryWindowFrame& frame, HWND window, UINT message, WPARAM wParam,
                                  LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
    case DM_GETDEFID:
        if (frame.defaultButtonId == 0) {
            return false;
        }
        result = GetDefaultButtonId(window, frame.defaultButtonId);
        return true;
    case WM_ACTIVATE:
        OnActivate(frame, window, wParam);
        result = DefWindowProcW(window, message, wParam, lParam);
        return true;
    case WM_SETFOCUS:
        OnSetFocus(frame, window);
        return true;
    case WM_COMMAND:
        return lParam == 0 || HIWORD(wParam) == BN_CLICKED ? OnDialogCommand(frame, window, wParam) : false;
    case WM_SYSCOMMAND:
        if (!frame.userCanClose && (wParam & 0xFFF0) == SC_CLOSE) {
            return true;
        }
        return false;
    case WM_CLOSE:
        if (frame.userCanClose) {
            CloseSecondaryWindow(window);
        }
        return true;
    case WM_GETFONT:
        result = reinterpret_cast<LRESULT>(frame.font.Get());
        return true;
    case WM_DPICHANGED:
        OnDpiChanged(frame, window, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return true;
    default:
        return false;
    }
}
