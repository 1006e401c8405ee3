#include "main/windows/organizer_window.h"

#include "app_state/app_state.h"
#include "main/session/app_session.h"
#include "main/win32/list_view.h"
#include "main/win32/popup_menu.h"
#include "main/panes/playlist_pane.h"
#include "main/win32/secondary_window.h"
#include "main/session/session.h"
#include "main/panes/track_pane.h"
#include "main/panes/track_text.h"
#include "main/win32/ui_seam.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

HWND organizerWindow = nullptr;
HWND organizerGroupList = nullptr;
HWND organizerPlaylistList = nullptr;
HWND organizerNewGroupButton = nullptr;
HWND organizerCloseButton = nullptr;
int selectedOrganizerGroupIndex = 0;
int organizerContextGroupId = -1;
bool isRefreshingOrganizerGroups = false;
std::vector<int> organizerVisiblePlaylistIndices;
std::vector<int> organizerMoveMenuGroupIds;

namespace {

constexpr int Margin = 12;
constexpr int Gap = 10;
constexpr int LabelHeight = 20;
constexpr int ButtonHeight = 30;
constexpr int ListTop = Margin + LabelHeight;
// Below the lists: a margin, the buttons and the bottom margin.
constexpr int ListBottomSpace = Margin + ButtonHeight + Margin;
constexpr int MinimumGroupListWidth = 160;
constexpr int NewGroupButtonWidth = 110;
constexpr int CloseButtonWidth = 90;
// The column fills the list without making it scroll sideways.
constexpr int ColumnInset = 4;
constexpr int InitialGroupColumnWidth = 220;
constexpr int InitialPlaylistColumnWidth = 480;
// A command id is 16 bits in WM_COMMAND.
constexpr UINT MaximumCommandId = 0xFFFF;

// The control that had the focus when the organizer was last deactivated; it gets it back.
HWND organizerLastFocus = nullptr;

bool IsValidGroupIndex(int index) {
    return ::IsValidGroupIndex(currentLibrary, index);
}

int GetListRowCount(HWND listView) {
    return static_cast<int>(SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0));
}

void SetRowState(HWND listView, int row, UINT state, UINT mask) {
    LVITEMW item{};
    item.stateMask = mask;
    item.state = state;
    SendMessageW(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void SetOnlyColumnWidth(HWND listView, int width) {
    SendMessageW(listView, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(std::max(0, width), 0));
}

// The id of the group whose playlists are shown, or -1.
int GetShownGroupId() {
    return IsValidGroupIndex(selectedOrganizerGroupIndex)
               ? currentLibrary.playlistGroups[static_cast<std::size_t>(selectedOrganizerGroupIndex)].id
               : -1;
}

// A menu shows "&" as the underline of the next letter; a name keeps its own ampersands.
std::wstring EscapeMenuText(const std::wstring& text) {
    std::wstring escaped;
    escaped.reserve(text.size());
    for (wchar_t c : text) {
        escaped += c;
        if (c == L'&') {
            escaped += L'&';
        }
    }
    return escaped;
}

// Alt+Up and Alt+Down move the selected group or playlists; they never reach the lists themselves.
bool HandleOrganizerAltArrowKey(const MSG& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) {
        return false;
    }
    if (message.wParam != VK_UP && message.wParam != VK_DOWN) {
        return false;
    }
    const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (!alt || control || shift) {
        return false;
    }
    const int direction = message.wParam == VK_UP ? -1 : 1;
    HWND focus = GetFocus();
    if (focus == nullptr) {
        return false;
    }
    if (focus == organizerGroupList) {
        MoveOrganizerGroup(direction);
        return true;
    }
    if (focus == organizerPlaylistList) {
        MoveOrganizerPlaylists(direction);
        return true;
    }
    return false;
}

HWND CreateOrganizerList(HWND window, DWORD style, int id, UiText heading, int width) {
    // Tab stops too, so the keyboard reaches the lists and not only the buttons.
    HWND list = CreateChildControl(window, WC_LISTVIEWW, L"", WS_EX_CLIENTEDGE,
                                   WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | style, id);
    if (list != nullptr) {
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
        InsertColumn(list, 0, T(heading), width);
    }
    return list;
}

LRESULT OnCreate(HWND window) {
    // Set first: the refresh at the end of creation works only while the organizer exists.
    organizerWindow = window;
    CreateChildControl(window, L"Static", T(UiText::GroupsLabel), 0, 0, OrganizerGroupsLabelId);
    CreateChildControl(window, L"Static", T(UiText::PlaylistsLabel), 0, 0, OrganizerPlaylistsLabelId);
    organizerGroupList = CreateOrganizerList(window, LVS_SINGLESEL | LVS_EDITLABELS, OrganizerGroupListId,
                                             UiText::GroupHeader, InitialGroupColumnWidth);
    organizerPlaylistList = CreateOrganizerList(window, 0, OrganizerPlaylistListId, UiText::PlaylistHeader,
                                                InitialPlaylistColumnWidth);
    organizerNewGroupButton =
        CreateChildControl(window, L"Button", T(UiText::NewGroup), 0, WS_TABSTOP, OrganizerNewGroupButtonId);
    organizerCloseButton = CreateChildControl(window, L"Button", T(UiText::Close), 0, WS_TABSTOP | BS_DEFPUSHBUTTON,
                                              OrganizerCloseButtonId);
    if (organizerGroupList == nullptr || organizerPlaylistList == nullptr || organizerNewGroupButton == nullptr ||
        organizerCloseButton == nullptr) {
        return -1;
    }
    RefreshOrganizerGroupList();
    return 0;
}

void OnDestroy(HWND window) {
    HWND owner = GetWindow(window, GW_OWNER);
    organizerWindow = nullptr;
    organizerGroupList = nullptr;
    organizerPlaylistList = nullptr;
    organizerNewGroupButton = nullptr;
    organizerCloseButton = nullptr;
    organizerLastFocus = nullptr;
    isRefreshingOrganizerGroups = false;
    // The main window's panes were left alone while the organizer changed the lists under them.
    if (MainWindowState* mainState = FindMainWindowState()) {
        RefreshPanes(*mainState);
    }
    ReturnToOwnerWindow(owner != nullptr ? owner : FindThreadWindow(WindowClassName));
}

void OnActivate(HWND window, WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window, focus)) {
            organizerLastFocus = focus;
        }
        return;
    }
    if (HIWORD(wParam) != 0) {
        return;  // minimized
    }
    HWND target = organizerLastFocus;
    if (target == nullptr || !IsWindow(target) || !IsChild(window, target)) {
        target = organizerGroupList;
    }
    SetFocus(target);
}

LRESULT OnGroupLabelEditEnd(HWND window, const NMLVDISPINFOW& edit) {
    const int row = edit.item.iItem;
    if (isRefreshingOrganizerGroups || row <= 0 || !IsValidGroupIndex(row) || edit.item.pszText == nullptr) {
        return FALSE;
    }
    if (!RenameGroup(currentLibrary, row, edit.item.pszText).applied) {
        ShowMessageBox(window, T(UiText::GroupNamesUnique), T(UiText::PlaylistOrganizerTitle), MB_ICONINFORMATION);
        return FALSE;
    }
    MarkAppStateDirty();
    return TRUE;
}

LRESULT OnGroupListNotify(HWND window, const NMHDR& header) {
    switch (header.code) {
    case LVN_ITEMCHANGED: {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if (!isRefreshingOrganizerGroups && (change.uChanged & LVIF_STATE) != 0 &&
            (change.uNewState & LVIS_SELECTED) != 0 && (change.uOldState & LVIS_SELECTED) == 0 &&
            IsValidGroupIndex(change.iItem)) {
            selectedOrganizerGroupIndex = change.iItem;
            RefreshOrganizerPlaylistList({});
        }
        return 0;
    }
    case LVN_KEYDOWN: {
        const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
        if (key.wVKey == VK_F2) {
            BeginOrganizerGroupRename();
        } else if (key.wVKey == VK_DELETE && IsValidGroupIndex(selectedOrganizerGroupIndex)) {
            ConfirmAndDeleteOrganizerGroup(window, currentLibrary.playlistGroups[static_cast<std::size_t>(selectedOrganizerGroupIndex)].id);
        }
        return 0;
    }
    case LVN_BEGINLABELEDITW:
        // The first group's name is fixed.
        return reinterpret_cast<const NMLVDISPINFOW&>(header).item.iItem <= 0 ? TRUE : FALSE;
    case LVN_ENDLABELEDITW:
        return OnGroupLabelEditEnd(window, reinterpret_cast<const NMLVDISPINFOW&>(header));
    default:
        return 0;
    }
}

LRESULT OnPlaylistListNotify(HWND window, const NMHDR& header) {
    if (header.code == LVN_KEYDOWN && reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == VK_DELETE) {
        ConfirmAndDeleteOrganizerPlaylists(window);
    }
    return 0;
}

LRESULT OnCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const UINT command = LOWORD(wParam);
    if (command >= OrganizerMoveToGroupCommandBase &&
        command - OrganizerMoveToGroupCommandBase < organizerMoveMenuGroupIds.size()) {
        MoveSelectedOrganizerPlaylistsToGroup(organizerMoveMenuGroupIds[command - OrganizerMoveToGroupCommandBase]);
        return 0;
    }
    switch (command) {
    case OrganizerNewGroupButtonId:
    case OrganizerCommandNewGroup:
        CreateOrganizerGroup();
        return 0;
    case OrganizerCloseButtonId:
    case IDCANCEL:  // Esc
        SendMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    case OrganizerCommandRenameGroup:
        BeginOrganizerGroupRename();
        return 0;
    case OrganizerCommandDeleteGroup:
        ConfirmAndDeleteOrganizerGroup(window, organizerContextGroupId);
        return 0;
    case OrganizerCommandDeletePlaylists:
        ConfirmAndDeleteOrganizerPlaylists(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// After the playlists changed: the organizer's list shows them and keeps the keyboard.
void ShowChangedOrganizerPlaylists() {
    MarkAppStateDirty();
    RefreshOrganizerPlaylistList({});
    if (organizerPlaylistList != nullptr) {
        SetFocus(organizerPlaylistList);
    }
}

}  // namespace

void ShowPlaylistOrganizer(HWND owner) {
    if (organizerWindow != nullptr && IsWindow(organizerWindow)) {
        SetForegroundWindow(organizerWindow);
        return;
    }
    // Whatever the organizer does afterwards, the state as it was before is on disk.
    if (!WriteCurrentAppState()) {
        ShowMessageBox(owner, T(UiText::StateSaveFailed), WindowTitle, MB_ICONWARNING);
    }
    selectedOrganizerGroupIndex = 0;
    if (const Playlist* selected = GetSelectedPlaylist()) {
        selectedOrganizerGroupIndex = std::max(0, FindGroupIndexById(currentLibrary, selected->groupId));
    }
    HWND window = CreateCenteredWindow(owner, OrganizerWindowClassName, T(UiText::PlaylistOrganizerTitle),
                                       WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME, WS_OVERLAPPEDWINDOW,
                                       OrganizerWindowWidth, OrganizerWindowHeight);
    if (window == nullptr) {
        return;
    }
    RunModalWindowLoop(owner, window, HandleOrganizerAltArrowKey);
}

LRESULT CALLBACK PlaylistOrganizerWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnCreate(window);
    case WM_SIZE:
        LayoutOrganizerChildren(window);
        return 0;
    case WM_ACTIVATE:
        OnActivate(window, wParam);
        return 0;
    case WM_NOTIFY: {
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        if (header.hwndFrom != nullptr && header.hwndFrom == organizerGroupList) {
            return OnGroupListNotify(window, header);
        }
        if (header.hwndFrom != nullptr && header.hwndFrom == organizerPlaylistList) {
            return OnPlaylistListNotify(window, header);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_CONTEXTMENU: {
        const auto source = reinterpret_cast<HWND>(wParam);
        if (source != nullptr && source == organizerGroupList) {
            ShowOrganizerGroupContextMenu(window, lParam);
            return 0;
        }
        if (source != nullptr && source == organizerPlaylistList) {
            ShowOrganizerPlaylistContextMenu(window, lParam);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_COMMAND:
        return OnCommand(window, message, wParam, lParam);
    case WM_CLOSE:
        CloseSecondaryWindow(window);
        return 0;
    case WM_DESTROY:
        OnDestroy(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void LayoutOrganizerChildren(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const int width = std::max(0, static_cast<int>(client.right - client.left));
    const int height = std::max(0, static_cast<int>(client.bottom - client.top));
    const int leftWidth = std::max(MinimumGroupListWidth, (width - 2 * Margin - Gap) / 3);
    const int rightX = Margin + leftWidth + Gap;
    const int rightWidth = std::max(0, width - leftWidth - 2 * Margin - Gap);
    const int listHeight = std::max(0, height - ListTop - ListBottomSpace);
    const int buttonY = height - Margin - ButtonHeight;
    MoveWindow(GetDlgItem(window, OrganizerGroupsLabelId), Margin, Margin, leftWidth, LabelHeight, TRUE);
    MoveWindow(GetDlgItem(window, OrganizerPlaylistsLabelId), rightX, Margin, rightWidth, LabelHeight, TRUE);
    MoveWindow(organizerGroupList, Margin, ListTop, leftWidth, listHeight, TRUE);
    MoveWindow(organizerPlaylistList, rightX, ListTop, rightWidth, listHeight, TRUE);
    MoveWindow(organizerNewGroupButton, Margin, buttonY, NewGroupButtonWidth, ButtonHeight, TRUE);
    MoveWindow(organizerCloseButton, width - Margin - CloseButtonWidth, buttonY, CloseButtonWidth, ButtonHeight, TRUE);
    SetOnlyColumnWidth(organizerGroupList, leftWidth - ColumnInset);
    SetOnlyColumnWidth(organizerPlaylistList, rightWidth - ColumnInset);
}

void RefreshOrganizerGroupList() {
    if (organizerWindow == nullptr || organizerGroupList == nullptr) {
        return;
    }
    const int groupCount = static_cast<int>(currentLibrary.playlistGroups.size());
    selectedOrganizerGroupIndex = std::clamp(selectedOrganizerGroupIndex, 0, std::max(0, groupCount - 1));
    isRefreshingOrganizerGroups = true;
    // The rebuild may give an edited row to another group, so an open rename renames nothing.
    CancelListLabelEdit(organizerGroupList);
    SuspendListRedraw(organizerGroupList);
    SendMessageW(organizerGroupList, LVM_DELETEALLITEMS, 0, 0);
    for (int index = 0; index < groupCount; ++index) {
        InsertListItem(organizerGroupList, index, currentLibrary.playlistGroups[static_cast<std::size_t>(index)].name);
    }
    if (groupCount > 0) {
        SetRowState(organizerGroupList, selectedOrganizerGroupIndex, LVIS_SELECTED | LVIS_FOCUSED,
                    LVIS_SELECTED | LVIS_FOCUSED);
        SendMessageW(organizerGroupList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(selectedOrganizerGroupIndex), FALSE);
    }
    ResumeListRedraw(organizerGroupList);
    isRefreshingOrganizerGroups = false;
    RefreshOrganizerPlaylistList({});
}

void SelectOrganizerGroup(int groupIndex) {
    if (organizerGroupList == nullptr || !IsValidGroupIndex(groupIndex)) {
        return;
    }
    selectedOrganizerGroupIndex = groupIndex;
    // The playlist list is refreshed once below, not again for each change notification.
    isRefreshingOrganizerGroups = true;
    SetRowState(organizerGroupList, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    SetRowState(organizerGroupList, groupIndex, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    isRefreshingOrganizerGroups = false;
    RefreshOrganizerPlaylistList({});
}

void BeginOrganizerGroupRename() {
    if (organizerGroupList == nullptr || selectedOrganizerGroupIndex <= 0 ||
        !IsValidGroupIndex(selectedOrganizerGroupIndex)) {
        return;
    }
    SetFocus(organizerGroupList);
    SendMessageW(organizerGroupList, LVM_EDITLABELW, static_cast<WPARAM>(selectedOrganizerGroupIndex), 0);
}

void CreateOrganizerGroup() {
    const LibraryChange change = CreateGroup(currentLibrary);
    if (!change.applied) {
        return;
    }
    selectedOrganizerGroupIndex = change.groupIndex;
    MarkAppStateDirty();
    RefreshOrganizerGroupList();
    BeginOrganizerGroupRename();
}

bool DeletePlaylistGroup(int groupId) {
    const LibraryChange change = DeleteGroup(currentLibrary, groupId);
    if (!change.applied) {
        return false;
    }
    selectedOrganizerGroupIndex = change.groupIndex;
    MarkAppStateDirty();
    RefreshOrganizerGroupList();
    if (organizerGroupList != nullptr) {
        SetFocus(organizerGroupList);
    }
    return true;
}

void ConfirmAndDeleteOrganizerGroup(HWND window, int groupId) {
    if (!CanDeletePlaylistGroup(currentLibrary, groupId)) {
        return;
    }
    std::wstring question = T(UiText::DeleteGroupQuestionPrefix);
    question += FindPlaylistGroupById(currentLibrary.playlistGroups, groupId)->name;
    question += T(UiText::DeleteGroupQuestionSuffix);
    if (ShowMessageBox(window, question, T(UiText::PlaylistOrganizerTitle),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        return;
    }
    DeletePlaylistGroup(groupId);
}

bool MoveOrganizerGroup(int direction) {
    const LibraryChange change = MoveGroup(currentLibrary, selectedOrganizerGroupIndex, direction);
    if (!change.applied) {
        return false;
    }
    selectedOrganizerGroupIndex = change.groupIndex;
    MarkAppStateDirty();
    RefreshOrganizerGroupList();
    if (organizerGroupList != nullptr) {
        SetFocus(organizerGroupList);
    }
    return true;
}

void RefreshOrganizerPlaylistList(const std::vector<int>& rowsToSelect) {
    if (organizerWindow == nullptr || organizerPlaylistList == nullptr) {
        return;
    }
    SuspendListRedraw(organizerPlaylistList);
    SendMessageW(organizerPlaylistList, LVM_DELETEALLITEMS, 0, 0);
    organizerVisiblePlaylistIndices.clear();
    if (IsValidGroupIndex(selectedOrganizerGroupIndex)) {
        const int groupId = currentLibrary.playlistGroups[static_cast<std::size_t>(selectedOrganizerGroupIndex)].id;
        for (std::size_t index = 0; index < currentLibrary.playlists.size(); ++index) {
            if (currentLibrary.playlists[index].groupId != groupId) {
                continue;
            }
            organizerVisiblePlaylistIndices.push_back(static_cast<int>(index));
            InsertListItem(organizerPlaylistList, static_cast<int>(organizerVisiblePlaylistIndices.size() - 1),
                           currentLibrary.playlists[index].name);
        }
    }
    const int rowCount = static_cast<int>(organizerVisiblePlaylistIndices.size());
    for (int row : rowsToSelect) {
        if (row >= 0 && row < rowCount) {
            SetRowState(organizerPlaylistList, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            SendMessageW(organizerPlaylistList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
        }
    }
    ResumeListRedraw(organizerPlaylistList);
}

std::vector<int> GetSelectedOrganizerPlaylistRows() {
    std::vector<int> rows;
    if (organizerPlaylistList == nullptr) {
        return rows;
    }
    for (int row = -1;;) {
        row = static_cast<int>(SendMessageW(organizerPlaylistList, LVM_GETNEXTITEM, static_cast<WPARAM>(row),
                                            MAKELPARAM(LVNI_SELECTED, 0)));
        if (row < 0) {
            break;
        }
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<int> GetSelectedOrganizerPlaylistIndices() {
    std::vector<int> indices;
    for (int row : GetSelectedOrganizerPlaylistRows()) {
        if (row >= 0 && static_cast<std::size_t>(row) < organizerVisiblePlaylistIndices.size()) {
            indices.push_back(organizerVisiblePlaylistIndices[static_cast<std::size_t>(row)]);
        }
    }
    return indices;
}

bool DeletePlaylistsByIndices(std::vector<int> playlistIndices) {
    if (!DeletePlaylists(currentLibrary, std::move(playlistIndices)).applied) {
        return false;
    }
    ShowChangedOrganizerPlaylists();
    return true;
}

void ConfirmAndDeleteOrganizerPlaylists(HWND window) {
    const std::vector<int> indices = GetSelectedOrganizerPlaylistIndices();
    if (indices.empty()) {
        return;
    }
    std::wstring question;
    if (indices.size() == 1) {
        if (!IsValidPlaylistIndex(currentLibrary, indices.front())) {
            return;
        }
        question = T(UiText::DeletePlaylistQuestionPrefix);
        question += currentLibrary.playlists[static_cast<std::size_t>(indices.front())].name;
        question += T(UiText::DeletePlaylistQuestionSuffix);
    } else {
        question = T(UiText::DeletePlaylistsQuestionPrefix);
        question += std::to_wstring(indices.size());
        question += T(UiText::DeletePlaylistsQuestionSuffix);
    }
    question += L"\n\n";
    question += T(UiText::AudioFilesNotDeleted);
    if (ShowMessageBox(window, question, T(UiText::PlaylistOrganizerTitle),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
        return;
    }
    DeletePlaylistsByIndices(indices);
}

bool MoveOrganizerPlaylistsToGroup(const std::vector<int>& selectedIndices, int targetGroupId) {
    if (!MovePlaylistsToGroup(currentLibrary, selectedIndices, GetShownGroupId(), targetGroupId).applied) {
        return false;
    }
    // The moved playlists leave the shown group; the group selection stays.
    ShowChangedOrganizerPlaylists();
    return true;
}

bool MoveSelectedOrganizerPlaylistsToGroup(int targetGroupId) {
    return MoveOrganizerPlaylistsToGroup(GetSelectedOrganizerPlaylistIndices(), targetGroupId);
}

bool MoveOrganizerPlaylists(int direction) {
    const LibraryChange change =
        MovePlaylistRowsInGroup(currentLibrary, GetShownGroupId(), GetSelectedOrganizerPlaylistRows(), direction);
    if (!change.applied) {
        return false;
    }
    MarkAppStateDirty();
    RefreshOrganizerPlaylistList(change.rowsToSelect);
    if (organizerPlaylistList != nullptr) {
        SetFocus(organizerPlaylistList);
    }
    return true;
}

void ShowOrganizerGroupContextMenu(HWND window, LPARAM lParam) {
    organizerContextGroupId = -1;
    POINT position = PointFromLParam(lParam);
    if (IsKeyboardMenuPoint(position)) {
        if (IsValidGroupIndex(selectedOrganizerGroupIndex) &&
            GetRowMenuPoint(organizerGroupList, selectedOrganizerGroupIndex, position)) {
            organizerContextGroupId = currentLibrary.playlistGroups[static_cast<std::size_t>(selectedOrganizerGroupIndex)].id;
        }
    } else {
        const int row = HitTestListRow(organizerGroupList, position);
        if (IsValidGroupIndex(row)) {
            SelectOrganizerGroup(row);
            organizerContextGroupId = currentLibrary.playlistGroups[static_cast<std::size_t>(row)].id;
        }
    }
    if (IsKeyboardMenuPoint(position)) {
        GetCursorPos(&position);
    }

    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) {
        return;
    }
    const bool canRename = organizerContextGroupId != -1 && organizerContextGroupId != 0;
    AppendMenuW(menu, MF_STRING, OrganizerCommandNewGroup, T(UiText::NewGroup));
    AppendMenuW(menu, MF_STRING | (canRename ? MF_ENABLED : MF_GRAYED), OrganizerCommandRenameGroup,
                T(UiText::RenameGroup));
    AppendMenuW(menu, MF_STRING | (CanDeletePlaylistGroup(currentLibrary, organizerContextGroupId) ? MF_ENABLED : MF_GRAYED),
                OrganizerCommandDeleteGroup, T(UiText::DeleteGroup));
    ShowPopupMenuForCommand(window, menu, position);
}

void ShowOrganizerPlaylistContextMenu(HWND window, LPARAM lParam) {
    POINT position = PointFromLParam(lParam);
    if (IsKeyboardMenuPoint(position)) {
        const int first = static_cast<int>(SendMessageW(organizerPlaylistList, LVM_GETNEXTITEM,
                                                        static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
        if (first < 0) {
            return;
        }
        if (!GetRowMenuPoint(organizerPlaylistList, first, position)) {
            GetCursorPos(&position);
        }
    } else {
        const int row = HitTestListRow(organizerPlaylistList, position);
        if (row < 0 || row >= GetListRowCount(organizerPlaylistList)) {
            return;
        }
        const UINT state = static_cast<UINT>(
            SendMessageW(organizerPlaylistList, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED));
        if ((state & LVIS_SELECTED) == 0) {
            SetRowState(organizerPlaylistList, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
            SetRowState(organizerPlaylistList, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
    }
    if (GetSelectedOrganizerPlaylistRows().empty()) {
        return;
    }
    SetFocus(organizerPlaylistList);

    HMENU moveMenu = CreatePopupMenu();
    HMENU menu = CreatePopupMenu();
    if (moveMenu == nullptr || menu == nullptr) {
        if (moveMenu != nullptr) {
            DestroyMenu(moveMenu);
        }
        if (menu != nullptr) {
            DestroyMenu(menu);
        }
        return;
    }
    organizerMoveMenuGroupIds.clear();
    for (std::size_t index = 0; index < currentLibrary.playlistGroups.size(); ++index) {
        const UINT command = OrganizerMoveToGroupCommandBase + static_cast<UINT>(index);
        if (command > MaximumCommandId) {
            break;
        }
        const bool isShownGroup = static_cast<int>(index) == selectedOrganizerGroupIndex;
        AppendMenuW(moveMenu, MF_STRING | (isShownGroup ? MF_GRAYED : MF_ENABLED), command,
                    EscapeMenuText(currentLibrary.playlistGroups[index].name).c_str());
        organizerMoveMenuGroupIds.push_back(currentLibrary.playlistGroups[index].id);
    }
    // The submenu belongs to the menu from here on and goes with it.
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(moveMenu), T(UiText::MoveTo));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, OrganizerCommandDeletePlaylists, T(UiText::DeletePlaylist));
    ShowPopupMenuForCommand(window, menu, position);
}
