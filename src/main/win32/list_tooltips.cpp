/*
 * Shows a tracking tooltip with a list view cell's whole text when the cell cuts that text off.
 * InitializeListTooltip creates the tooltip, registers the list as its one tool, and replaces the
 * list's window procedure with ListTooltipSubclassProcedure. The hook finds the list's
 * ListTooltipState in a fixed table of eight slots. Mouse moves go to UpdateListTooltip, which
 * hit-tests the cell, asks the owner's describeCell for its text, and shows the tip only when
 * IsCellTextTruncated finds that the drawn text does not fit. Clicks and the pointer leaving hide
 * the tip through ResetListTooltip, and WM_NCDESTROY puts the old procedure back and frees the
 * slot.
 */
#include "main/win32/list_tooltips.h"

#include "main/win32/dpi.h"
#include "main/win32/handle_owners.h"
#include "main/win32/list_view.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

// At 96 DPI.
constexpr int MaximumTipWidth = 900;
constexpr int TooltipOffsetX = 16;
constexpr int TooltipOffsetY = 20;

// The record size without the trailing reserved pointer, which older tooltip controls reject.
TTTOOLINFOW MakeToolInfo(HWND listView) {
    // The tooltip tells tools apart by window and id. These match the tool InitializeListTooltip
    // registers when its parent is the list's parent.
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = GetParent(listView);
    info.uId = reinterpret_cast<UINT_PTR>(listView);
    return info;
}

// The list's messages pass through the tooltip code first. comctl32's SetWindowSubclass finds its
// chain in a window property on every message, which under Wine is a trip to the wineserver per
// message (about 80 microseconds: seconds for a walk over 100,000 selected rows); replacing the
// window procedure costs nothing per message. The hooked lists are found in this small table rather
// than in each list's user data, whose every read takes Wine's window lock: a fifth more per message.
struct HookedList {
    HWND listView = nullptr;
    ListTooltipState* state = nullptr;
};

// Eight slots: once all are taken, InstallListHook fails and InitializeListTooltip returns false
// for any further list.
HookedList hookedLists[8];

ListTooltipState* FindHookedState(HWND listView) {
    for (const HookedList& hooked : hookedLists) {
        if (hooked.listView == listView && listView != nullptr) {
            return hooked.state;
        }
    }
    return nullptr;
}

void ForgetHookedList(HWND listView) {
    for (HookedList& hooked : hookedLists) {
        if (hooked.listView == listView) {
            hooked = HookedList{};
        }
    }
}

// The slot is taken before the procedure is swapped, and emptied again if SetWindowLongPtrW
// returns null, which is its failure value.
bool InstallListHook(HWND listView, ListTooltipState& state) {
    const auto free = std::find_if(std::begin(hookedLists), std::end(hookedLists),
                                   [](const HookedList& hooked) { return hooked.listView == nullptr; });
    if (free == std::end(hookedLists)) {
        return false;
    }
    *free = HookedList{listView, &state};
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(listView, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListTooltipSubclassProcedure)));
    if (previous == nullptr) {
        *free = HookedList{};
        return false;
    }
    state.previousProcedure = previous;
    return true;
}

}  // namespace

bool InitializeListTooltip(HWND parent, HWND listView, ListTooltipState& state) {
    HWND tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    if (tooltip == nullptr) {
        return false;
    }
    SendMessageW(tooltip, CCM_SETUNICODEFORMAT, TRUE, 0);
    state.listView = listView;
    state.tooltip = tooltip;

    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    // A tracking tool placed at absolute screen coordinates: the tip appears only when
    // UpdateListTooltip activates it, at the point that function gives. TTF_TRANSPARENT passes
    // mouse messages over the tip through to the window below.
    info.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
    info.hwnd = parent;
    info.uId = reinterpret_cast<UINT_PTR>(listView);
    info.lpszText = const_cast<wchar_t*>(L"");
    const bool added = SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != FALSE;
    if (added && InstallListHook(listView, state)) {
        return true;
    }
    // On failure nothing is left behind: the tooltip is destroyed and the state cleared, so the
    // list counts as having no tooltip.
    DestroyWindow(tooltip);
    state.listView = nullptr;
    state.tooltip = nullptr;
    return false;
}

LRESULT CALLBACK ListTooltipSubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The default procedure handles a window that is not in the table, or one whose hook has
    // already been taken out.
    ListTooltipState* hooked = FindHookedState(window);
    if (hooked == nullptr || hooked->previousProcedure == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    ListTooltipState& state = *hooked;
    // This is copied before the switch because WM_NCDESTROY clears state.previousProcedure, and
    // that message must still reach the list's own procedure below.
    const WNDPROC previous = state.previousProcedure;
    switch (message) {
    case WM_NCDESTROY:
        // Restores the list's own procedure and frees the slot, so the table never keeps a
        // destroyed window.
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        ForgetHookedList(window);
        state.previousProcedure = nullptr;
        break;
    case WM_MOUSEMOVE: {
        // Asks for WM_MOUSELEAVE when the pointer leaves the list. Each request ends once that
        // message is sent, so it is renewed on every move.
        TRACKMOUSEEVENT tracking{};
        tracking.cbSize = sizeof(tracking);
        tracking.dwFlags = TME_LEAVE;
        tracking.hwndTrack = window;
        TrackMouseEvent(&tracking);
        const POINT point = PointFromLParam(lParam);
        UpdateListTooltip(state, point);
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSELEAVE:
        ResetListTooltip(state);
        break;
    default:
        break;
    }
    if (state.changesManyRows != nullptr && state.changesManyRows(message, wParam)) {
        SuspendListRedraw(window);
        const LRESULT result = CallWindowProcW(previous, window, message, wParam, lParam);
        ResumeListRedraw(window);
        return result;
    }
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

void UpdateListTooltip(ListTooltipState& state, POINT mousePosition) {
    HWND list = state.listView;
    LVHITTESTINFO hit{};
    hit.pt = mousePosition;
    SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (hit.iItem < 0 || hit.iSubItem < 0) {
        ResetListTooltip(state);
        return;
    }
    RECT cell{};
    // LVM_GETSUBITEMRECT reads the sub-item from top and the kind of rectangle from left, then
    // overwrites the rectangle with the result.
    cell.top = hit.iSubItem;
    cell.left = LVIR_BOUNDS;
    if (!SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(hit.iItem), reinterpret_cast<LPARAM>(&cell))) {
        ResetListTooltip(state);
        return;
    }
    // Sub-item 0's bounds span the whole row; the cell is only as wide as column 0.
    if (hit.iSubItem == 0 && state.firstColumnIsNarrowerThanRow) {
        const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
        if (width <= 0) {
            ResetListTooltip(state);
            return;
        }
        cell.right = cell.left + width;
    }
    // With no describeCell the text is empty, so IsCellTextTruncated returns false and the tip
    // stays hidden.
    ListTooltipCell described = state.describeCell ? state.describeCell(hit.iItem, hit.iSubItem) : ListTooltipCell{};
    std::wstring text = std::move(described.text);
    if (!IsCellTextTruncated(list, cell, described.shownText)) {
        ResetListTooltip(state);
        return;
    }
    // The same cell with the same text is already showing; returning here keeps the tip from being
    // hidden and shown again on every mouse move.
    if (state.row == hit.iItem && state.column == hit.iSubItem && state.text == text) {
        return;
    }
    ResetListTooltip(state);
    state.row = hit.iItem;
    state.column = hit.iSubItem;
    state.text = std::move(text);
    POINT screen = mousePosition;
    ClientToScreen(list, &screen);
    const int dpi = GetWindowDpi(list);
    // Example at 144 DPI: the mouse at screen point (100, 200) puts the tip at (124, 230). Each
    // coordinate is packed into 16 bits.
    SendMessageW(state.tooltip, TTM_TRACKPOSITION, 0,
                 MAKELPARAM(static_cast<WORD>(screen.x + ScaleForDpi(TooltipOffsetX, dpi)),
                            static_cast<WORD>(screen.y + ScaleForDpi(TooltipOffsetY, dpi))));
    // The tip speaks in the list's font, which is made again when the window's DPI changes.
    SendMessageW(state.tooltip, WM_SETFONT, static_cast<WPARAM>(SendMessageW(list, WM_GETFONT, 0, 0)), FALSE);
    SendMessageW(state.tooltip, TTM_SETMAXTIPWIDTH, 0, ScaleForDpi(MaximumTipWidth, dpi));
    TTTOOLINFOW info = MakeToolInfo(list);
    info.lpszText = state.text.data();
    SendMessageW(state.tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    SendMessageW(state.tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
}

// Row and column -1 match no cell, so the next UpdateListTooltip over any cell shows its tip
// afresh.
void ResetListTooltip(ListTooltipState& state) {
    if (state.tooltip != nullptr) {
        TTTOOLINFOW info = MakeToolInfo(state.listView);
        SendMessageW(state.tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
    }
    state.row = -1;
    state.column = -1;
    state.text.clear();
}

// Compares the drawn text's width in the list's font with the cell's width less the padding.
// Example at 96 DPI: a 100-pixel cell leaves 88, so text 90 wide is cut off and text 88 wide is
// not. Empty text, or no device context, counts as fitting.
bool IsCellTextTruncated(HWND listView, const RECT& cellRect, const std::wstring& text) {
    if (text.empty()) {
        return false;
    }
    const WindowDeviceContext context(listView);
    if (context.Get() == nullptr) {
        return false;
    }
    auto font = reinterpret_cast<HFONT>(SendMessageW(listView, WM_GETFONT, 0, 0));
    if (font == nullptr) {
        font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    const SelectedGdiObject selectedFont(context.Get(), font);
    SIZE size{};
    const bool measured =
        GetTextExtentPoint32W(context.Get(), text.c_str(), static_cast<int>(text.size()), &size) != FALSE;
    const int available = std::max(0, static_cast<int>(cellRect.right - cellRect.left) -
                                          ScaleForDpi(HorizontalCellPadding, GetWindowDpi(listView)));
    return measured && available < size.cx;
}
