#include "main/win32/list_tooltips.h"

#include "main/win32/handle_owners.h"
#include "main/win32/list_view.h"
#include "main/panes/playlist_pane.h"
#include "main/panes/track_pane.h"
#include "main/panes/track_text.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

constexpr int MaximumTipWidth = 900;
constexpr int TooltipOffsetX = 16;
constexpr int TooltipOffsetY = 20;

// The record size without the trailing reserved pointer, which older tooltip controls reject.
TTTOOLINFOW MakeToolInfo(HWND listView) {
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = GetParent(listView);
    info.uId = reinterpret_cast<UINT_PTR>(listView);
    return info;
}

// A list whose messages pass through the tooltip code first. comctl32's SetWindowSubclass finds its
// chain in a window property on every message, which under Wine is a trip to the wineserver per
// message (about 80 microseconds: seconds for a walk over 100,000 selected rows); replacing the
// window procedure costs nothing per message.
struct ListHook {
    HWND listView = nullptr;
    WNDPROC previousProcedure = nullptr;
    ListTooltipState* state = nullptr;
};

// One per subclass id.
ListHook listHooks[2];

ListHook* FindListHook(HWND listView) {
    for (ListHook& hook : listHooks) {
        if (hook.listView == listView && listView != nullptr) {
            return &hook;
        }
    }
    return nullptr;
}

bool InstallListHook(HWND listView, ListTooltipState& state, UINT_PTR subclassId) {
    if (subclassId < 1 || subclassId > std::size(listHooks)) {
        return false;
    }
    ListHook& hook = listHooks[subclassId - 1];
    hook = ListHook{listView, nullptr, &state};
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(listView, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListTooltipSubclassProcedure)));
    if (previous == nullptr) {
        hook = ListHook{};
        return false;
    }
    hook.previousProcedure = previous;
    return true;
}

}  // namespace

bool InitializeListTooltip(HWND parent, HWND listView, ListTooltipState& state, UINT_PTR subclassId) {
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
    info.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
    info.hwnd = parent;
    info.uId = reinterpret_cast<UINT_PTR>(listView);
    info.lpszText = const_cast<wchar_t*>(L"");
    const bool added = SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != FALSE;
    if (added && InstallListHook(listView, state, subclassId)) {
        SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, MaximumTipWidth);
        return true;
    }
    DestroyWindow(tooltip);
    state = ListTooltipState{};
    return false;
}

LRESULT CALLBACK ListTooltipSubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ListHook* hook = FindListHook(window);
    if (hook == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    const WNDPROC previous = hook->previousProcedure;
    ListTooltipState& state = *hook->state;
    switch (message) {
    case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        *hook = ListHook{};
        break;
    case WM_MOUSEMOVE: {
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
    if (window == trackListView && ChangesManyTrackRows(message, wParam)) {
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
    cell.top = hit.iSubItem;
    cell.left = LVIR_BOUNDS;
    if (!SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(hit.iItem), reinterpret_cast<LPARAM>(&cell))) {
        ResetListTooltip(state);
        return;
    }
    // Sub-item 0's bounds span the whole row; the cell is only as wide as column 0.
    if (hit.iSubItem == 0 && list == trackListView) {
        const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
        if (width <= 0) {
            ResetListTooltip(state);
            return;
        }
        cell.right = cell.left + width;
    }
    std::wstring text = GetTooltipCellText(list, hit.iItem, hit.iSubItem);
    const std::wstring measurementText = GetTooltipMeasurementText(list, hit.iItem, hit.iSubItem, text);
    if (!IsCellTextTruncated(list, cell, measurementText)) {
        ResetListTooltip(state);
        return;
    }
    if (state.row == hit.iItem && state.column == hit.iSubItem && state.text == text) {
        return;
    }
    ResetListTooltip(state);
    state.row = hit.iItem;
    state.column = hit.iSubItem;
    state.text = std::move(text);
    POINT screen = mousePosition;
    ClientToScreen(list, &screen);
    SendMessageW(state.tooltip, TTM_TRACKPOSITION, 0,
                 MAKELPARAM(static_cast<WORD>(screen.x + TooltipOffsetX), static_cast<WORD>(screen.y + TooltipOffsetY)));
    TTTOOLINFOW info = MakeToolInfo(list);
    info.lpszText = state.text.data();
    SendMessageW(state.tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    SendMessageW(state.tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
}

void ResetListTooltip(ListTooltipState& state) {
    if (state.tooltip != nullptr) {
        TTTOOLINFOW info = MakeToolInfo(state.listView);
        SendMessageW(state.tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
    }
    state.row = -1;
    state.column = -1;
    state.text.clear();
}

std::wstring GetTooltipCellText(HWND listView, int row, int column) {
    if (listView == nullptr) {
        return {};
    }
    if (listView == playlistListView) {
        if (column != 0 || row < 0 || static_cast<std::size_t>(row) >= visiblePlaylistRows.size()) {
            return {};
        }
        const PlaylistListRow& entry = visiblePlaylistRows[static_cast<std::size_t>(row)];
        if (entry.type == PlaylistListRowType::Group) {
            if (entry.groupIndex >= 0 && static_cast<std::size_t>(entry.groupIndex) < currentLibrary.playlistGroups.size()) {
                return currentLibrary.playlistGroups[static_cast<std::size_t>(entry.groupIndex)].name;
            }
            return {};
        }
        if (entry.playlistIndex >= 0 && static_cast<std::size_t>(entry.playlistIndex) < currentLibrary.playlists.size()) {
            return currentLibrary.playlists[static_cast<std::size_t>(entry.playlistIndex)].name;
        }
        return {};
    }
    if (listView == trackListView) {
        const Playlist* playlist = GetSelectedPlaylist();
        if (playlist == nullptr || column < 0 || static_cast<std::size_t>(column) >= visibleTrackColumnIds.size() ||
            row < 0 || static_cast<std::size_t>(row) >= playlist->tracks.size()) {
            return {};
        }
        return GetTrackColumnDisplayText(playlist->tracks[static_cast<std::size_t>(row)],
                                         visibleTrackColumnIds[static_cast<std::size_t>(column)]);
    }
    return {};
}

std::wstring GetTooltipMeasurementText(HWND listView, int row, int column, const std::wstring& tooltipText) {
    if (listView != nullptr && listView == playlistListView && column == 0 && row >= 0 &&
        static_cast<std::size_t>(row) < visiblePlaylistRows.size()) {
        const PlaylistListRow& entry = visiblePlaylistRows[static_cast<std::size_t>(row)];
        if (entry.type == PlaylistListRowType::Group) {
            if (entry.groupIndex >= 0 && static_cast<std::size_t>(entry.groupIndex) < currentLibrary.playlistGroups.size()) {
                return GetGroupDisplayText(currentLibrary.playlistGroups[static_cast<std::size_t>(entry.groupIndex)]);
            }
        } else {
            return PlaylistIndentation + tooltipText;
        }
    }
    return tooltipText;
}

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
    const int available = std::max(0, static_cast<int>(cellRect.right - cellRect.left) - HorizontalCellPadding);
    return measured && available < size.cx;
}
