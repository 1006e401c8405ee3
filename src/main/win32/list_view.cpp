/*
 * Wraps list view messages for columns, items, redraw, label editing, selection and context-menu
 * placement. Each function sends one or a few messages and turns the results into int, POINT or a
 * row vector, with -1 standing for no row. SuspendListRedraw and ResumeListRedraw bracket bulk
 * changes, and the second forces one full repaint.
 */
#include "main/win32/list_view.h"

#include <commctrl.h>

#include <cstddef>

int InsertColumn(HWND listView, int index, const std::wstring& heading, int width, int format) {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = format;
    column.cx = width;
    column.pszText = const_cast<wchar_t*>(heading.c_str());
    // Returns the new column's index, or -1 when the list does not insert it.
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
    // WM_SETREDRAW TRUE does not repaint by itself, so the whole list is invalidated and its
    // background erased.
    InvalidateRect(listView, nullptr, TRUE);
}

void CancelListLabelEdit(HWND listView) {
    if (SendMessageW(listView, LVM_GETEDITCONTROL, 0, 0) != 0) {
        // An item index of -1 ends the label edit in progress without starting a new one.
        SendMessageW(listView, LVM_EDITLABELW, static_cast<WPARAM>(-1), 0);
    }
}

POINT PointFromLParam(LPARAM lParam) {
    // Going through short keeps coordinates left of or above the window negative, as happens on
    // another monitor or during mouse capture.
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

bool IsKeyboardMenuPoint(POINT point) {
    // WM_CONTEXTMENU gives (-1, -1) when the menu was opened from the keyboard.
    return point.x == -1 && point.y == -1;
}

bool GetRowMenuPoint(HWND listView, int row, POINT& point) {
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    if (row < 0 ||
        !SendMessageW(listView, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds))) {
        return false;
    }
    // The menu opens at the row's bottom-left corner, given in screen coordinates.
    point = POINT{bounds.left, bounds.bottom};
    ClientToScreen(listView, &point);
    return true;
}

POINT GetListCornerMenuPoint(HWND listView) {
    // The menu point is 8 pixels in from the list's top-left corner, in screen coordinates, and is
    // not scaled for DPI.
    constexpr int Offset = 8;
    RECT window{};
    GetWindowRect(listView, &window);
    return POINT{window.left + Offset, window.top + Offset};
}

int HitTestListRow(HWND listView, POINT screen) {
    LVHITTESTINFO hit{};
    hit.pt = screen;
    ScreenToClient(listView, &hit.pt);
    // Gives -1 when the point is on no row.
    return static_cast<int>(SendMessageW(listView, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

std::vector<int> GetSelectedListRows(HWND listView) {
    std::vector<int> rows;
    if (listView == nullptr) {
        return rows;
    }
    const auto count = SendMessageW(listView, LVM_GETSELECTEDCOUNT, 0, 0);
    if (count > 0) {
        rows.reserve(static_cast<std::size_t>(count));
    }
    // LVM_GETNEXTITEM from a row finds the next selected row after it, and gives -1 after the last
    // one, which ends the loop.
    for (int row = GetFirstSelectedListRow(listView); row >= 0;) {
        rows.push_back(row);
        row = static_cast<int>(
            SendMessageW(listView, LVM_GETNEXTITEM, static_cast<WPARAM>(row), MAKELPARAM(LVNI_SELECTED, 0)));
    }
    return rows;
}

int GetFirstSelectedListRow(HWND listView) {
    if (listView == nullptr) {
        return -1;
    }
    return static_cast<int>(
        SendMessageW(listView, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
}

void SelectOnlyListRows(HWND listView, const std::vector<int>& rows) {
    if (listView == nullptr) {
        return;
    }
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Index -1 applies to every item, and state 0 under this mask clears all selection and focus.
    SendMessageW(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    const int count = static_cast<int>(SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0));
    int first = -1;
    for (int row : rows) {
        // Rows outside the list are skipped; the first valid row takes the focus and is scrolled
        // into view.
        if (row < 0 || row >= count) {
            continue;
        }
        // The first row takes the focus in the same change, so a single row costs one notification.
        item.state = first < 0 ? LVIS_SELECTED | LVIS_FOCUSED : LVIS_SELECTED;
        // Masking only the bits being set keeps a later row from taking the focus away from the
        // first.
        item.stateMask = item.state;
        SendMessageW(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        if (first < 0) {
            first = row;
            SendMessageW(listView, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
        }
    }
}
