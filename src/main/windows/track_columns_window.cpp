/*
 * Runs the modal track columns window: a check-box list view whose row i mirrors
 * currentLibrary.trackColumns[i], with up, down and close buttons beside it. Changing a check or
 * moving a row changes currentLibrary, then rebuilds the main window's track list columns if that
 * window is found, and marks the app state dirty. RefreshList refills the rows while isRefreshing
 * is held, so OnNotify drops the LVN_ITEMCHANGED notifications the program itself causes. The
 * public functions at the end find the window open on this thread and forward to the same helpers,
 * and do nothing when none is open.
 */
#include "main/windows/track_columns_window.h"

#include "main/session/app_session.h"
#include "main/win32/dpi.h"
#include "main/win32/list_view.h"
#include "main/win32/secondary_window.h"
#include "main/session/session.h"
#include "main/panes/track_pane.h"
#include "main/panes/track_text.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

namespace {

// Sizes at 96 DPI, scaled for the window's; a button whose text needs more gets it.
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

void SetRowCheck(HWND list, int row, bool checked) {
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(checked ? CheckedImage : UncheckedImage);
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Reads only the state image bits of the row, the ones SetRowCheck writes.
bool IsRowChecked(HWND list, int row) {
    const auto state =
        static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
    // LVIS_STATEIMAGEMASK covers bits 12 to 15, so the shift gives the image index; any index but
    // 1, including 0 for a row with no state image, counts as checked.
    return (state & LVIS_STATEIMAGEMASK) >> 12 != UncheckedImage;
}

void UpdateButtons(const TrackColumnsWindowState& state) {
    const int selected = GetFirstSelectedListRow(state.list);
    const bool canMoveUp = selected > 0;
    // With five columns, row 4 is last: 4 + 1 < 5 fails, so Down is disabled there; no selection
    // (-1) disables both buttons.
    const bool canMoveDown = selected >= 0 && selected + 1 < GetConfigCount();
    // The focus is read once, before any button is disabled.
    const HWND focus = GetFocus();
    const std::pair<HWND, bool> buttons[] = {{state.upButton, canMoveUp}, {state.downButton, canMoveDown}};
    for (const auto& [button, enabled] : buttons) {
        if (button == nullptr) {
            continue;
        }
        // A disabled button cannot keep the keyboard; it would be left with nowhere to go.
        if (!enabled && focus == button && state.list != nullptr) {
            SetFocus(state.list);
        }
        EnableWindow(button, enabled ? TRUE : FALSE);
    }
}

void RefreshList(TrackColumnsWindowState& state, int selectedIndex) {
    if (state.list == nullptr) {
        return;
    }
    {
        // isRefreshing is held only for this block, so the deletes, inserts, checks and selection
        // made here are ignored by OnNotify. UpdateButtons runs after the block because the
        // ignored notifications never reached it.
        const ListNotificationGuard guard(state.isRefreshing);
        SendMessageW(state.list, LVM_DELETEALLITEMS, 0, 0);
        for (int row = 0; row < GetConfigCount(); ++row) {
            const TrackColumnConfig& config = currentLibrary.trackColumns[static_cast<std::size_t>(row)];
            const int inserted = InsertListItem(state.list, row, GetTrackColumnName(config.id));
            // A row that fails to insert gets no check mark.
            if (inserted >= 0) {
                SetRowCheck(state.list, inserted, config.visible);
            }
        }
        // An index outside the rows, such as -1, leaves nothing selected.
        if (IsConfigRow(selectedIndex)) {
            SelectOnlyListRows(state.list, {selectedIndex});
        }
    }
    UpdateButtons(state);
}

void MoveColumn(TrackColumnsWindowState& state, int direction) {
    const int selected = GetFirstSelectedListRow(state.list);
    const int destination = selected + direction;
    // Moving row 0 up gives destination -1, which is not a row, so nothing changes.
    if (selected < 0 || !IsConfigRow(destination)) {
        return;
    }
    MainWindowState* mainState = FindMainWindowState();
    // The main window's current column widths are saved before the columns change and
    // RebuildTrackListColumns runs, so the rebuild starts from them.
    if (mainState != nullptr) {
        SaveCurrentTrackColumnWidths(mainState->trackPane);
    }
    MoveTrackColumn(currentLibrary, selected, direction);
    // The moved column is selected again at its new row, so repeated presses keep moving it.
    RefreshList(state, destination);
    if (mainState != nullptr) {
        RebuildTrackListColumns(*mainState);
    }
    MarkAppStateDirty();
}

void Layout(const TrackColumnsWindowState& state) {
    if (state.list == nullptr || state.upButton == nullptr || state.downButton == nullptr ||
        state.closeButton == nullptr) {
        return;
    }
    const auto scale = [&state](int value) { return ScaleForWindow(state.window, value); };
    const int margin = scale(Margin);
    const int gap = scale(ButtonGap);
    const int buttonWidth = GetWidestTextNeed(
        state.window, {TrackColumnsUpButtonId, TrackColumnsDownButtonId, TrackColumnsCloseButtonId}, scale(ButtonWidth));
    // A button is never shorter than one text line plus 10 scaled pixels.
    const int buttonHeight = std::max(scale(ButtonHeight), GetTextLineHeight(state.window) + scale(10));
    // The list gets shorter and narrower with the window, down to its least size; the three
    // buttons keep theirs beside it.
    const int minimumListWidth = scale(120);
    // The list must be at least as tall as the three buttons and their two gaps: at 96 DPI, 3 × 28
    // + 2 × 8 = 100, which beats 80.
    const int minimumListHeight = std::max(scale(80), 3 * buttonHeight + 2 * gap);
    const SIZE area = SetMinimumLayoutSize(state.window, 2 * margin + minimumListWidth + gap + buttonWidth,
                                           2 * margin + minimumListHeight);
    // The buttons stay on the right. For example, at 96 DPI with an area 406 wide, buttonX = 406 −
    // 86 = 320, and the list is 320 − 12 − 8 = 300 wide.
    const int buttonX = std::max(margin, static_cast<int>(area.cx) - (buttonWidth + margin));
    // The list ends one gap before the buttons.
    const int listWidth = std::max(minimumListWidth, buttonX - margin - gap);
    const int listHeight = std::max(minimumListHeight, static_cast<int>(area.cy) - 2 * margin);
    PlaceChild(state.list, margin, margin, listWidth, listHeight);
    // The single column fills the list less 4 scaled pixels, and is never narrower than 80.
    SendMessageW(state.list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(std::max(scale(80), listWidth - scale(4)), 0));
    PlaceChild(state.upButton, buttonX, margin, buttonWidth, buttonHeight);
    PlaceChild(state.downButton, buttonX, margin + buttonHeight + gap, buttonWidth, buttonHeight);
    // Close is pinned to the bottom edge; Up and Down stay at the top.
    PlaceChild(state.closeButton, buttonX, std::max(margin, static_cast<int>(area.cy) - (buttonHeight + margin)),
               buttonWidth, buttonHeight);
}

// The keyboard belongs to the list: arrows choose a column, Space checks it.
HWND GetFirstFocus(HWND window) {
    return GetDlgItem(window, TrackColumnsListId);
}

LRESULT OnCreate(TrackColumnsWindowState& state, HWND window) {
    state.window = window;
    const bool created = CreateControls(
        window, {
                    {WC_LISTVIEWW, L"", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER,
                     WS_EX_CLIENTEDGE, TrackColumnsListId},
                    {L"Button", L"\u2191", 0, 0, TrackColumnsUpButtonId},
                    {L"Button", L"\u2193", 0, 0, TrackColumnsDownButtonId},
                    {L"Button", T(UiText::Close), BS_DEFPUSHBUTTON, 0, TrackColumnsCloseButtonId},
                });
    // Returning -1 from WM_CREATE makes the window's creation fail.
    if (!created) {
        return -1;
    }
    state.list = GetDlgItem(window, TrackColumnsListId);
    state.upButton = GetDlgItem(window, TrackColumnsUpButtonId);
    state.downButton = GetDlgItem(window, TrackColumnsDownButtonId);
    state.closeButton = GetDlgItem(window, TrackColumnsCloseButtonId);
    // LVS_EX_CHECKBOXES supplies the unchecked and checked state images that SetRowCheck and
    // IsRowChecked use.
    const LPARAM extendedListStyle = LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER;
    SendMessageW(state.list, LVM_SETEXTENDEDLISTVIEWSTYLE, extendedListStyle, extendedListStyle);
    InsertColumn(state.list, 0, T(UiText::ColumnHeader), ScaleForWindow(window, ListColumnWidth));
    // The window opens with no row selected, so Up and Down start disabled.
    RefreshList(state, -1);
    Layout(state);
    return 0;
}

void OnColumnCheckChanged(TrackColumnsWindowState& state, const NMLISTVIEW& change) {
    // Only a change to a real row's state image is taken here; a selection change alone still
    // reaches UpdateButtons in OnNotify.
    if ((change.uChanged & LVIF_STATE) == 0 || ((change.uOldState ^ change.uNewState) & LVIS_STATEIMAGEMASK) == 0 ||
        !IsConfigRow(change.iItem)) {
        return;
    }
    const TrackColumnConfig& config = currentLibrary.trackColumns[static_cast<std::size_t>(change.iItem)];
    const bool checked = IsRowChecked(state.list, change.iItem);
    // Unchecking Title sets the check back while isRefreshing is held, so the restored check
    // raises no second change.
    if (config.id == TrackColumnId::Title && !checked) {
        // The track list always keeps its Title column: the check comes straight back.
        const ListNotificationGuard guard(state.isRefreshing);
        SetRowCheck(state.list, change.iItem, true);
        return;
    }
    // A check that already matches config.visible needs no rebuild or save.
    if (checked == config.visible) {
        return;
    }
    MainWindowState* mainState = FindMainWindowState();
    if (mainState != nullptr) {
        SaveCurrentTrackColumnWidths(mainState->trackPane);
    }
    SetTrackColumnVisible(currentLibrary, change.iItem, checked);
    if (mainState != nullptr) {
        RebuildTrackListColumns(*mainState);
    }
    MarkAppStateDirty();
}

void OnNotify(TrackColumnsWindowState& state, const NMHDR& header) {
    // UpdateButtons follows every item change, so selecting a row updates Up and Down.
    if (header.hwndFrom == state.list && header.code == LVN_ITEMCHANGED && !state.isRefreshing) {
        OnColumnCheckChanged(state, reinterpret_cast<const NMLISTVIEW&>(header));
        UpdateButtons(state);
    }
}

void OnCommand(TrackColumnsWindowState& state, int command) {
    switch (command) {
    case TrackColumnsUpButtonId: MoveColumn(state, -1); break;
    case TrackColumnsDownButtonId: MoveColumn(state, 1); break;
    // Close goes through WM_CLOSE, the same path as the caption's close button.
    case TrackColumnsCloseButtonId: SendMessageW(state.window, WM_CLOSE, 0, 0); break;
    default: break;
    }
}

LRESULT HandleMessage(TrackColumnsWindowState& state, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate(state, window);
    case WM_SIZE: Layout(state); return 0;
    case WM_NOTIFY: OnNotify(state, *reinterpret_cast<const NMHDR*>(lParam)); return 0;
    case WM_COMMAND: OnCommand(state, LOWORD(wParam)); return 0;
    case WM_DESTROY: return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

TrackColumnsWindowState* FindTrackColumnsWindow() {
    return FindWindowState<TrackColumnsWindowState>(TrackColumnsWindowClassName);
}

void ShowTrackColumns(HWND owner) {
    // The state is handed to ShowModalWindow, which keeps it for the window's life.
    auto state = std::make_unique<TrackColumnsWindowState>();
    // Enter presses the default button, Close; Esc closes as in any dialog.
    state->frame.defaultButtonId = TrackColumnsCloseButtonId;
    state->frame.firstFocus = GetFirstFocus;
    // The size is scaled for the owner's DPI because the window does not exist yet.
    ShowModalWindow(owner,
                    {TrackColumnsWindowClassName, T(UiText::TrackColumnsWindowTitle), WS_EX_DLGMODALFRAME,
                     WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, ScaleForWindow(owner, WindowWidth),
                     ScaleForWindow(owner, WindowHeight)},
                    std::move(state));
}

LRESULT CALLBACK TrackColumnsWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchSecondaryWindowMessage<TrackColumnsWindowState>(window, message, wParam, lParam, HandleMessage);
}

void RefreshTrackColumnsSettingsList(int selectedIndex) {
    if (TrackColumnsWindowState* state = FindTrackColumnsWindow(); state != nullptr) {
        RefreshList(*state, selectedIndex);
    }
}

void UpdateTrackColumnsButtons() {
    if (TrackColumnsWindowState* state = FindTrackColumnsWindow(); state != nullptr) {
        UpdateButtons(*state);
    }
}

void MoveTrackColumnSetting(int direction) {
    if (TrackColumnsWindowState* state = FindTrackColumnsWindow(); state != nullptr) {
        MoveColumn(*state, direction);
    }
}

void LayoutTrackColumnsWindow(HWND window) {
    // This one finds the state by the given window handle, where the others look up the window
    // open on this thread.
    if (TrackColumnsWindowState* state = GetWindowState<TrackColumnsWindowState>(window); state != nullptr) {
        Layout(*state);
    }
}
