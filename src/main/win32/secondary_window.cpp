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
// the window takes the rectangle Windows suggests, as far as that screen's work area allows, and
// its own WM_SIZE lays the controls out again.
void OnDpiChanged(SecondaryWindowFrame& frame, HWND window, int dpi, const RECT& suggested) {
    RecordWindowDpi(window, dpi);
    PrepareSecondaryWindowFont(frame, window);
    SetChildrenFont(window, frame.font.Get());
    const RECT fitted = FitRectToWorkArea(suggested, MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST));
    SetWindowPos(window, nullptr, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(window, &client);
    SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    InvalidateRect(window, nullptr, TRUE);
}

// Where window's layout area starts, along bar (SB_HORZ or SB_VERT), left of or above its client
// area; 0 while the window shows no scroll bar there.
int GetScrollOffset(HWND window, int bar) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    return GetScrollInfo(window, bar, &info) ? info.nPos : 0;
}

// A bar over a layout extent pixels long of which page show; Windows hides it where all do.
void SetScrollExtent(HWND window, int bar, int extent, int page) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    info.nMax = std::max(0, extent - 1);
    info.nPage = static_cast<UINT>(std::max(0, page));
    SetScrollInfo(window, bar, &info, TRUE);
}

// Moves the layout area to position along bar, as far as the bar's range allows, and the
// controls with it.
void ScrollLayoutTo(HWND window, int bar, int position) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    if (!GetScrollInfo(window, bar, &info)) {
        return;
    }
    const int last = std::max(info.nMin, info.nMax - std::max(0, static_cast<int>(info.nPage) - 1));
    position = std::max(info.nMin, std::min(position, last));
    if (position == info.nPos) {
        return;
    }
    const int shift = info.nPos - position;
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(window, bar, &info, TRUE);
    ScrollWindowEx(window, bar == SB_HORZ ? shift : 0, bar == SB_VERT ? shift : 0, nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    // The controls moved without drawing themselves at their new places.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

bool HasScrollBar(HWND window, int bar) {
    return (GetWindowLongPtrW(window, GWL_STYLE) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

// A click or a drag on one of the window's own scroll bars.
void OnScroll(HWND window, int bar, WPARAM wParam) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    if (!GetScrollInfo(window, bar, &info)) {
        return;
    }
    const int line = GetTextLineHeight(window);
    const int page = std::max(line, static_cast<int>(info.nPage) - line);
    int position = info.nPos;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: position -= line; break;
    case SB_LINEDOWN: position += line; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    case SB_TOP: position = info.nMin; break;
    case SB_BOTTOM: position = info.nMax; break;
    default: return;
    }
    ScrollLayoutTo(window, bar, position);
}

// The wheel scrolls the window when it has a vertical scroll bar; a control that scrolls itself
// (a list) takes the wheel first.
bool OnMouseWheel(HWND window, WPARAM wParam) {
    if (!HasScrollBar(window, SB_VERT)) {
        return false;
    }
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    RECT client{};
    GetClientRect(window, &client);
    const int step = lines == WHEEL_PAGESCROLL ? static_cast<int>(client.bottom)
                                               : static_cast<int>(lines) * GetTextLineHeight(window);
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    ScrollLayoutTo(window, SB_VERT, GetScrollOffset(window, SB_VERT) - MulDiv(delta, step, WHEEL_DELTA));
    return true;
}

// The keyboard's focus reached a control of window out of sight: the window scrolls until the
// control shows, with a little room around it, its top and left first where it is larger than the
// client area.
void ScrollFocusIntoView(HWND window) {
    HWND control = GetFocus();
    if (control == nullptr || !IsChild(window, control) ||
        (!HasScrollBar(window, SB_VERT) && !HasScrollBar(window, SB_HORZ))) {
        return;
    }
    while (GetParent(control) != window) {
        control = GetParent(control);
    }
    RECT bounds{};
    GetWindowRect(control, &bounds);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&bounds), 2);
    RECT client{};
    GetClientRect(window, &client);
    const int room = ScaleForWindow(window, 8);
    const auto shiftFor = [room](int start, int end, int size) {
        if (start < 0 || end - start > size) {
            return start - std::min(room, std::max(0, size - (end - start)));
        }
        return end > size ? end - size + std::min(room, size - (end - start)) : 0;
    };
    if (const int shift = shiftFor(bounds.left, bounds.right, client.right); shift != 0) {
        ScrollLayoutTo(window, SB_HORZ, GetScrollOffset(window, SB_HORZ) + shift);
    }
    if (const int shift = shiftFor(bounds.top, bounds.bottom, client.bottom); shift != 0) {
        ScrollLayoutTo(window, SB_VERT, GetScrollOffset(window, SB_VERT) + shift);
    }
}

}  // namespace

HWND CreateCenteredWindow(HWND owner, const wchar_t* className, const std::wstring& title, DWORD extendedStyle,
                          DWORD style, int width, int height, void* creationParameter) {
    RECT ownerRect{};
    if (owner != nullptr) {
        GetWindowRect(owner, &ownerRect);
    }
    const int x = ownerRect.left + (ownerRect.right - ownerRect.left - width) / 2;
    const int y = ownerRect.top + (ownerRect.bottom - ownerRect.top - height) / 2;
    // A window larger than its owner near a screen edge would open partly off the screen, title
    // bar included, and one sized for a high DPI can be larger than a small screen: it is kept
    // inside the work area of the owner's monitor, and its layout scrolls what does not fit.
    const HMONITOR screen = owner != nullptr ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                                             : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    const RECT place = FitRectToWorkArea(RECT{x, y, x + width, y + height}, screen);
    const auto instance = owner != nullptr ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE))
                                           : GetModuleHandleW(nullptr);
    return CreateWindowExW(extendedStyle, className, title.c_str(), style, place.left, place.top,
                           place.right - place.left, place.bottom - place.top, owner, nullptr, instance,
                           creationParameter);
}

ModalLoopEnd RunModalLoop(HWND window, bool (*filter)(const MSG& message)) {
    MSG message{};
    // Controls tell their parent nothing when they take the focus, so the loop watches for it; the
    // control that has it when the window opens is brought into view too.
    HWND focusSeen = nullptr;
    while (IsWindow(window)) {
        if (HWND focus = GetFocus(); focus != focusSeen) {
            focusSeen = focus;
            ScrollFocusIntoView(window);
        }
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

SIZE SetMinimumLayoutSize(HWND window, int minimumWidth, int minimumHeight) {
    RECT client{};
    GetClientRect(window, &client);
    // A bar that shows takes room from the client area across it, which may call for the other
    // bar; three rounds settle both.
    for (int round = 0; round < 3; ++round) {
        SetScrollExtent(window, SB_HORZ, minimumWidth, client.right);
        SetScrollExtent(window, SB_VERT, minimumHeight, client.bottom);
        RECT now{};
        GetClientRect(window, &now);
        if (EqualRect(&now, &client)) {
            break;
        }
        client = now;
    }
    return SIZE{std::max<LONG>(client.right, minimumWidth), std::max<LONG>(client.bottom, minimumHeight)};
}

void PlaceChild(HWND child, int x, int y, int width, int height) {
    HWND parent = child != nullptr ? GetParent(child) : nullptr;
    if (parent == nullptr) {
        return;
    }
    MoveWindow(child, x - GetScrollOffset(parent, SB_HORZ), y - GetScrollOffset(parent, SB_VERT), width, height,
               TRUE);
}

void PlaceControl(HWND window, int id, int x, int y, int width, int height) {
    PlaceChild(GetDlgItem(window, id), x, y, width, height);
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
    PlaceChild(control, x, rowTop + (rowHeight - static_cast<int>(closed.bottom - closed.top)) / 2, width,
               listHeight);
}

void PrepareSecondaryWindowFont(SecondaryWindowFrame& frame, HWND window) {
    frame.font.Reset(CreateMessageFont(GetWindowDpi(window)));
}

void CloseSecondaryWindow(HWND window) {
    ReturnToOwnerWindow(GetWindow(window, GW_OWNER));
    DestroyWindow(window);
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
    case WM_HSCROLL:
    case WM_VSCROLL:
        // Only the window's own bars; a scroll bar control would name itself in lParam.
        if (lParam != 0) {
            return false;
        }
        OnScroll(window, message == WM_VSCROLL ? SB_VERT : SB_HORZ, wParam);
        return true;
    case WM_MOUSEWHEEL:
        return OnMouseWheel(window, wParam);
    default:
        return false;
    }
}
