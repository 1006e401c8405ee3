#include "main/windows/track_columns_window.h"

#include "main/session/app_session.h"
#include "main/win32/list_view.h"
#include "main/win32/secondary_window.h"
#include "main/session/session.h"
#include "main/panes/track_pane.h"
#include "main/panes/track_text.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <utility>

HWND trackColumnsWindow = nullptr;
HWND trackColumnsList = nullptr;
HWND trackColumnsUpButton = nullptr;
HWND trackColumnsDownButton = nullptr;
HWND trackColumnsCloseButton = nullptr;
bool isRefreshingTrackColumns = false;

namespace {

constexpr int WindowWidth = 430;
constexpr int WindowHeight = 510;
constexpr int Margin = 12;
constexpr int ButtonWidth = 74;
constexpr int ButtonHeight = 28;
constexpr int ButtonGap = 8;
constexpr int ListColumnWidth = 250;

// State images of a check-box list view.
constexpr UINT UncheckedImage = 1;
constexpr UINT CheckedImage = 2;

int GetConfigCount() {
    return static_cast<int>(currentLibrary.trackColumns.size());
}

bool IsConfigRow(int row) {
    return row >= 0 && row < GetConfigCount();
}

int GetSelectedColumnRow() {
    if (trackColumnsList == nullptr) {
        return -1;
    }
    return static_cast<int>(
        SendMessageW(trackColumnsList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
}

void SetRowCheck(int row, bool checked) {
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(checked ? CheckedImage : UncheckedImage);
    SendMessageW(trackColumnsList, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

bool IsRowChecked(int row) {
    const auto state = static_cast<UINT>(
        SendMessageW(trackColumnsList, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
    return (state & LVIS_STATEIMAGEMASK) >> 12 != UncheckedImage;
}

LRESULT OnCreate(HWND window) {
    trackColumnsWindow = window;
    trackColumnsList = CreateChildControl(window, WC_LISTVIEWW, L"", WS_EX_CLIENTEDGE,
                                          LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER,
                                          TrackColumnsListId);
    trackColumnsUpButton = CreateChildControl(window, L"Button", L"\u2191", 0, 0, TrackColumnsUpButtonId);
    trackColumnsDownButton =
        CreateChildControl(window, L"Button", L"\u2193", 0, 0, TrackColumnsDownButtonId);
    trackColumnsCloseButton =
        CreateChildControl(window, L"Button", T(UiText::Close), 0, BS_DEFPUSHBUTTON, TrackColumnsCloseButtonId);
    if (trackColumnsList == nullptr || trackColumnsUpButton == nullptr || trackColumnsDownButton == nullptr ||
        trackColumnsCloseButton == nullptr) {
        return -1;
    }
    const LPARAM extendedListStyle = LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER;
    SendMessageW(trackColumnsList, LVM_SETEXTENDEDLISTVIEWSTYLE, extendedListStyle, extendedListStyle);
    InsertColumn(trackColumnsList, 0, T(UiText::ColumnHeader), ListColumnWidth);
    RefreshTrackColumnsSettingsList(-1);
    LayoutTrackColumnsWindow(window);
    return 0;
}

void OnColumnCheckChanged(const NMLISTVIEW& change) {
    if ((change.uChanged & LVIF_STATE) == 0 || ((change.uOldState ^ change.uNewState) & LVIS_STATEIMAGEMASK) == 0 ||
        !IsConfigRow(change.iItem)) {
        return;
    }
    const TrackColumnConfig& config = currentLibrary.trackColumns[static_cast<std::size_t>(change.iItem)];
    const bool checked = IsRowChecked(change.iItem);
    if (config.id == TrackColumnId::Title && !checked) {
        // The track list always keeps its Title column: the check comes straight back.
        isRefreshingTrackColumns = true;
        SetRowCheck(change.iItem, true);
        isRefreshingTrackColumns = false;
        return;
    }
    if (checked == config.visible) {
        return;
    }
    SaveCurrentTrackColumnWidths();
    SetTrackColumnVisible(currentLibrary, change.iItem, checked);
    RebuildTrackListColumns();
    MarkAppStateDirty();
}

LRESULT OnNotify(const NMHDR& header) {
    if (header.hwndFrom == trackColumnsList && header.code == LVN_ITEMCHANGED && !isRefreshingTrackColumns) {
        OnColumnCheckChanged(reinterpret_cast<const NMLISTVIEW&>(header));
        UpdateTrackColumnsButtons();
    }
    return 0;
}

void OnCommand(HWND window, int command) {
    switch (command) {
    case TrackColumnsUpButtonId: MoveTrackColumnSetting(-1); break;
    case TrackColumnsDownButtonId: MoveTrackColumnSetting(1); break;
    // Enter presses the default button, Close; Escape closes as in any dialog.
    case TrackColumnsCloseButtonId:
    case IDOK:
    case IDCANCEL: SendMessageW(window, WM_CLOSE, 0, 0); break;
    default: break;
    }
}

void OnDestroy(HWND window) {
    const HWND owner = GetWindow(window, GW_OWNER);
    trackColumnsWindow = nullptr;
    trackColumnsList = nullptr;
    trackColumnsUpButton = nullptr;
    trackColumnsDownButton = nullptr;
    trackColumnsCloseButton = nullptr;
    isRefreshingTrackColumns = false;
    ReturnToOwnerWindow(owner);
}

}  // namespace

void ShowTrackColumns(HWND owner) {
    if (trackColumnsWindow != nullptr) {
        SetForegroundWindow(trackColumnsWindow);
        return;
    }
    HWND window = CreateCenteredWindow(owner, TrackColumnsWindowClassName, T(UiText::TrackColumnsWindowTitle),
                                       WS_EX_DLGMODALFRAME, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WindowWidth,
                                       WindowHeight);
    if (window == nullptr) {
        return;
    }
    RunModalWindowLoop(owner, window);
}

LRESULT CALLBACK TrackColumnsWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate(window);
    case WM_SIZE: LayoutTrackColumnsWindow(window); return 0;
    case WM_SETFOCUS:
        // The keyboard belongs to the list: arrows choose a column, Space checks it.
        if (trackColumnsList != nullptr) {
            SetFocus(trackColumnsList);
        }
        return 0;
    case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND: OnCommand(window, LOWORD(wParam)); return 0;
    case WM_CLOSE: CloseSecondaryWindow(window); return 0;
    case WM_DESTROY: OnDestroy(window); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

void RefreshTrackColumnsSettingsList(int selectedIndex) {
    if (trackColumnsList == nullptr) {
        return;
    }
    isRefreshingTrackColumns = true;
    SendMessageW(trackColumnsList, LVM_DELETEALLITEMS, 0, 0);
    for (int row = 0; row < GetConfigCount(); ++row) {
        const TrackColumnConfig& config = currentLibrary.trackColumns[static_cast<std::size_t>(row)];
        const int inserted = InsertListItem(trackColumnsList, row, GetTrackColumnName(config.id));
        if (inserted >= 0) {
            SetRowCheck(inserted, config.visible);
        }
    }
    if (IsConfigRow(selectedIndex)) {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(trackColumnsList, LVM_SETITEMSTATE, static_cast<WPARAM>(selectedIndex),
                     reinterpret_cast<LPARAM>(&item));
        SendMessageW(trackColumnsList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(selectedIndex), FALSE);
    }
    isRefreshingTrackColumns = false;
    UpdateTrackColumnsButtons();
}

void UpdateTrackColumnsButtons() {
    const int selected = GetSelectedColumnRow();
    const bool canMoveUp = selected > 0;
    const bool canMoveDown = selected >= 0 && selected + 1 < GetConfigCount();
    const HWND focus = GetFocus();
    const std::pair<HWND, bool> buttons[] = {{trackColumnsUpButton, canMoveUp}, {trackColumnsDownButton, canMoveDown}};
    for (const auto& [button, enabled] : buttons) {
        if (button == nullptr) {
            continue;
        }
        // A disabled button cannot keep the keyboard; it would be left with nowhere to go.
        if (!enabled && focus == button && trackColumnsList != nullptr) {
            SetFocus(trackColumnsList);
        }
        EnableWindow(button, enabled ? TRUE : FALSE);
    }
}

void MoveTrackColumnSetting(int direction) {
    const int selected = GetSelectedColumnRow();
    const int destination = selected + direction;
    if (selected < 0 || !IsConfigRow(destination)) {
        return;
    }
    SaveCurrentTrackColumnWidths();
    MoveTrackColumn(currentLibrary, selected, direction);
    RefreshTrackColumnsSettingsList(destination);
    RebuildTrackListColumns();
    MarkAppStateDirty();
}

void LayoutTrackColumnsWindow(HWND window) {
    if (trackColumnsList == nullptr || trackColumnsUpButton == nullptr || trackColumnsDownButton == nullptr ||
        trackColumnsCloseButton == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(window, &client);
    const int buttonX = std::max(Margin, static_cast<int>(client.right) - (ButtonWidth + Margin));
    // The list ends one gap before the buttons.
    const int listWidth = std::max(120, buttonX - Margin - ButtonGap);
    const int listHeight = std::max(80, static_cast<int>(client.bottom) - 2 * Margin);
    MoveWindow(trackColumnsList, Margin, Margin, listWidth, listHeight, TRUE);
    SendMessageW(trackColumnsList, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(std::max(80, listWidth - 4), 0));
    MoveWindow(trackColumnsUpButton, buttonX, Margin, ButtonWidth, ButtonHeight, TRUE);
    MoveWindow(trackColumnsDownButton, buttonX, Margin + ButtonHeight + ButtonGap, ButtonWidth, ButtonHeight, TRUE);
    MoveWindow(trackColumnsCloseButton, buttonX, std::max(Margin, static_cast<int>(client.bottom) - (ButtonHeight + Margin)),
               ButtonWidth, ButtonHeight, TRUE);
}
