#include "main/win32/list_view.h"

#include <commctrl.h>

int InsertColumn(HWND listView, int index, const std::wstring& heading, int width) {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    column.cx = width;
    column.pszText = const_cast<wchar_t*>(heading.c_str());
    return static_cast<int>(
        SendMessageW(listView, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)));
}

int InsertListItem(HWND listView, int index, const std::wstring& text) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    return static_cast<int>(SendMessageW(listView, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

void SetListItemText(HWND listView, int row, int column, const std::wstring& text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(listView, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void SuspendListRedraw(HWND listView) {
    SendMessageW(listView, WM_SETREDRAW, FALSE, 0);
}

void ResumeListRedraw(HWND listView) {
    SendMessageW(listView, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(listView, nullptr, TRUE);
}

void CancelListLabelEdit(HWND listView) {
    if (SendMessageW(listView, LVM_GETEDITCONTROL, 0, 0) != 0) {
        SendMessageW(listView, LVM_EDITLABELW, static_cast<WPARAM>(-1), 0);
    }
}

POINT PointFromLParam(LPARAM lParam) {
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

bool IsKeyboardMenuPoint(POINT point) {
    return point.x == -1 && point.y == -1;
}

bool GetRowMenuPoint(HWND listView, int row, POINT& point) {
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    if (row < 0 ||
        !SendMessageW(listView, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds))) {
        return false;
    }
    point = POINT{bounds.left, bounds.bottom};
    ClientToScreen(listView, &point);
    return true;
}

POINT GetListCornerMenuPoint(HWND listView) {
    constexpr int Offset = 8;
    RECT window{};
    GetWindowRect(listView, &window);
    return POINT{window.left + Offset, window.top + Offset};
}

int HitTestListRow(HWND listView, POINT screen) {
    LVHITTESTINFO hit{};
    hit.pt = screen;
    ScreenToClient(listView, &hit.pt);
    return static_cast<int>(SendMessageW(listView, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}
