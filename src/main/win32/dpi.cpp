/*
 * Turns layout numbers written for 96 DPI, and the system's message font, into what a window's
 * current DPI needs, and sizes controls and windows from their text. GetWindowDpi is the hub. It
 * prefers the DPI that RecordWindowDpi stored on the top-level window, then asks Windows for that
 * window's DPI, then falls back to the screen's DPI. The scaling, font and text-need helpers
 * either go through it or take a DPI it gave. Text is measured in a borrowed device context with
 * the control's font selected, and the handle owners give both back on every return.
 */
#include "main/win32/dpi.h"

#include "main/win32/handle_owners.h"
#include "main/win32/control_text.h"

#include <algorithm>
#include <string>

namespace {

// The DPI a WM_DPICHANGED gave, kept on the top-level window.
constexpr wchar_t DpiProperty[] = L"Velmora.Dpi";

// A push button's text keeps this much room on each side, at 96 DPI; a check box's text starts
// this far after its box.
constexpr int ButtonTextMargin = 10;
constexpr int CheckBoxTextGap = 6;
// Room a push button's frame and focus rectangle take above and below its text.
constexpr int ButtonTextVerticalMargin = 8;

// GetDpiForWindow and SystemParametersInfoForDpi exist from Windows 10 on; earlier systems have
// one DPI for every window, the screen's.
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using SystemParametersInfoForDpiFunction = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);

// Looks the function up in user32, which is already loaded, so no module reference is taken; null
// where the system lacks it. The cast goes through void* to turn GetProcAddress's pointer into the
// wanted type.
template <typename Function>
Function FindUser32Function(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                             : nullptr;
}

// Reads the screen's DPI from a screen device context (GetDC of null), or gives 96 when that
// context or its value cannot be had.
int GetScreenDpi() {
    const WindowDeviceContext context(nullptr);
    const int dpi = context.Get() != nullptr ? GetDeviceCaps(context.Get(), LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : BaseDpi;
}

bool ReadMessageFont(int dpi, LOGFONTW& font) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    static const auto forDpi = FindUser32Function<SystemParametersInfoForDpiFunction>("SystemParametersInfoForDpi");
    if (forDpi != nullptr && forDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, static_cast<UINT>(dpi))) {
        font = metrics.lfMessageFont;
        return true;
    }
    // The older call gives the font at the screen's DPI.
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        return false;
    }
    font = metrics.lfMessageFont;
    // Rescales from the screen's DPI to dpi: lfHeight -12 on a 96-DPI screen becomes -18 for 144.
    font.lfHeight = MulDiv(font.lfHeight, dpi, GetScreenDpi());
    return true;
}

// GetClassNameW cuts a longer name to 31 characters, which cannot equal "Button"; the comparison
// ignores case.
bool IsButtonClass(HWND control) {
    wchar_t name[32]{};
    return GetClassNameW(control, name, 32) > 0 && lstrcmpiW(name, L"Button") == 0;
}

}  // namespace

int GetWindowDpi(HWND window) {
    // Every child shares its top-level window's DPI, so the lookup is made on the root; a null
    // window, or one with no root, gets the screen's.
    HWND top = window != nullptr ? GetAncestor(window, GA_ROOT) : nullptr;
    if (top == nullptr) {
        return GetScreenDpi();
    }
    if (const auto recorded = reinterpret_cast<INT_PTR>(GetPropW(top, DpiProperty)); recorded > 0) {
        return static_cast<int>(recorded);
    }
    static const auto forWindow = FindUser32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    const int dpi = forWindow != nullptr ? static_cast<int>(forWindow(top)) : 0;
    return dpi > 0 ? dpi : GetScreenDpi();
}

// Only positive values are stored, so the 0 that GetPropW gives for a missing property always
// means "not recorded" in GetWindowDpi.
void RecordWindowDpi(HWND window, int dpi) {
    if (window != nullptr && dpi > 0) {
        SetPropW(window, DpiProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(dpi)));
    }
}

// MulDiv rounds to the nearest integer: 10 at 144 DPI gives 15, and 6 at 120 gives 7.5, rounded to
// 8.
int ScaleForDpi(int value, int dpi) {
    return MulDiv(value, dpi, BaseDpi);
}

int UnscaleForDpi(int value, int dpi) {
    return dpi > 0 ? MulDiv(value, BaseDpi, dpi) : value;
}

HFONT CreateMessageFont(int dpi, int percent) {
    LOGFONTW font{};
    if (!ReadMessageFont(dpi, font)) {
        return nullptr;
    }
    // The sign of lfHeight, which selects character height, is kept: percent 120 turns -15 into
    // -18.
    font.lfHeight = MulDiv(font.lfHeight, percent, 100);
    return CreateFontIndirectW(&font);
}

void SetChildrenFont(HWND window, HFONT font) {
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}

SIZE MeasureControlText(HWND control, const wchar_t* text) {
    SIZE extent{};
    const WindowDeviceContext context(control);
    if (context.Get() == nullptr) {
        return extent;
    }
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    // A control with no font set draws in the system font, so that font is measured instead.
    const SelectedGdiObject selected(context.Get(), font != nullptr ? font : GetStockObject(SYSTEM_FONT));
    // SS_NOPREFIX shares its bit with a button style (BS_BITMAP), so the bit is read only for
    // controls that are not buttons.
    const bool showsPrefix = !IsButtonClass(control) && (GetWindowLongPtrW(control, GWL_STYLE) & SS_NOPREFIX) != 0;
    const UINT format = DT_CALCRECT | DT_SINGLELINE | DT_LEFT | DT_TOP | (showsPrefix ? DT_NOPREFIX : 0);
    RECT bounds{};
    // DT_CALCRECT only grows the empty rectangle to fit the text; nothing is drawn.
    DrawTextW(context.Get(), text, -1, &bounds, format);
    extent.cx = bounds.right - bounds.left;
    extent.cy = bounds.bottom - bounds.top;
    return extent;
}

SIZE GetControlTextNeed(HWND control) {
    const std::wstring text = GetControlText(control);
    SIZE need = MeasureControlText(control, text.c_str());
    if (!IsButtonClass(control)) {
        return need;
    }
    const int dpi = GetWindowDpi(control);
    const auto type = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
    const bool hasBox = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                        type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
    if (hasBox) {
        // The box is as tall as the text's line, at least the size Windows draws menu check marks in.
        const int box = std::max<int>(need.cy, GetSystemMetrics(SM_CYMENUCHECK) * dpi / GetScreenDpi());
        need.cx += box + ScaleForDpi(CheckBoxTextGap, dpi);
        need.cy = std::max<int>(need.cy, box);
    } else {
        // Example at 120 DPI: text 60 by 15 needs 60 + 2 × 13 = 86 by 15 + 10 = 25.
        need.cx += 2 * ScaleForDpi(ButtonTextMargin, dpi);
        need.cy += ScaleForDpi(ButtonTextVerticalMargin, dpi);
    }
    return need;
}

int ScaleForWindow(HWND window, int value) {
    return ScaleForDpi(value, GetWindowDpi(window));
}

int GetWidestTextNeed(HWND window, std::initializer_list<int> ids, int minimum) {
    int widest = minimum;
    for (int id : ids) {
        if (HWND control = GetDlgItem(window, id); control != nullptr) {
            widest = std::max<int>(widest, GetControlTextNeed(control).cx);
        }
    }
    return widest;
}

int GetTextLineHeight(HWND window) {
    const WindowDeviceContext context(window);
    if (context.Get() == nullptr) {
        return ScaleForWindow(window, 16);
    }
    const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    const SelectedGdiObject selected(context.Get(), font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    return GetTextMetricsW(context.Get(), &metrics) ? static_cast<int>(metrics.tmHeight) : ScaleForWindow(window, 16);
}

// Nothing changes when either rectangle cannot be read or the client area is already large enough
// both ways.
void GrowClientArea(HWND window, int width, int height) {
    RECT client{};
    RECT frame{};
    if (!GetClientRect(window, &client) || !GetWindowRect(window, &frame) ||
        (client.right >= width && client.bottom >= height)) {
        return;
    }
    const int frameWidth = frame.right - frame.left;
    const int frameHeight = frame.bottom - frame.top;
    // The frame grows by what the client area lacks. A 400 by 300 client in a 416 by 339 frame,
    // asked for 500 by 300, gives a 516 by 339 frame at the same corner.
    const RECT grown{frame.left, frame.top, frame.left + frameWidth + std::max(0, width - static_cast<int>(client.right)),
                     frame.top + frameHeight + std::max(0, height - static_cast<int>(client.bottom))};
    RECT fitted = FitRectToWorkArea(grown, MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
    // Growing never shrinks a window the user made larger than the work area.
    fitted.right = std::max<LONG>(fitted.right, fitted.left + frameWidth);
    fitted.bottom = std::max<LONG>(fitted.bottom, fitted.top + frameHeight);
    // SetWindowPos, and the messages it sends, are skipped when fitting leaves the frame as it
    // stands.
    if (EqualRect(&fitted, &frame)) {
        return;
    }
    SetWindowPos(window, nullptr, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// A rectangle larger than the work area is first cut to that area's size. It is then pushed left
// and up so its far edges lie inside, and right and down so its near edges do.
RECT FitRectToWorkArea(const RECT& rectangle, HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) {
        return rectangle;
    }
    const RECT& work = info.rcWork;
    const LONG width = std::min(rectangle.right - rectangle.left, work.right - work.left);
    const LONG height = std::min(rectangle.bottom - rectangle.top, work.bottom - work.top);
    // Example: with a work area 1920 wide from 0 and a rectangle 400 wide at 1800, left becomes
    // max(min(1800, 1520), 0) = 1520.
    const LONG left = std::max(std::min(rectangle.left, work.right - width), work.left);
    const LONG top = std::max(std::min(rectangle.top, work.bottom - height), work.top);
    return RECT{left, top, left + width, top + height};
}
