/*
 * A modal window for organizing playlists: the groups are listed on the left, and the playlists of
 * the selected group on the right. Each change goes through RunLibraryStep on currentLibrary: new,
 * rename, delete or move a group; delete playlists, move them within the group or move them to
 * another group. When a step applies, the app state is marked dirty and the lists are rebuilt from
 * the library. Selecting a group fills the playlist list through LVN_ITEMCHANGED, except during a
 * rebuild, when isRefreshingGroups is set. Context menus are built from item tables, and the Move
 * To submenu records a group id for each command in moveMenuGroupIds, which WM_COMMAND reads back.
 */
#include "main/windows/organizer_window.h"

#include "library/library.h"
#include "main/panes/playlist_pane.h"
#include "main/panes/track_pane.h"
#include "main/session/app_session.h"
#include "main/session/session.h"
#include "main/win32/dpi.h"
#include "main/win32/handle_owners.h"
#include "main/win32/list_view.h"
#include "main/win32/popup_menu.h"
#include "main/win32/secondary_window.h"
#include "main/win32/ui_seam.h"
#include "ui_text/ui_text.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

namespace {

// Layout sizes in unscaled pixels; LayoutOrganizerChildren passes each through ScaleForWindow
// before use.
constexpr int Margin = 12;
constexpr int Gap = 10;
constexpr int LabelHeight = 20;
constexpr int ButtonHeight = 30;
constexpr int MinimumGroupListWidth = 160;
constexpr int NewGroupButtonWidth = 110;
constexpr int CloseButtonWidth = 90;
// The column fills the list without making it scroll sideways.
constexpr int ColumnInset = 4;
// Widths for the columns at creation; each layout then sets them to fit the lists.
constexpr int InitialGroupColumnWidth = 220;
constexpr int InitialPlaylistColumnWidth = 480;
// A command id is 16 bits in WM_COMMAND.
constexpr UINT MaximumCommandId = 0xFFFF;

using State = OrganizerWindowState;

// Local wrapper over the library's check for currentLibrary; the :: prefix reaches the global
// overload, since an unqualified call here would call this function itself.
bool IsValidGroupIndex(int index) {
    return ::IsValidGroupIndex(currentLibrary, index);
}

// Precondition: groupIndex is valid, since there is no bounds check here; callers test
// IsValidGroupIndex first.
int GetGroupId(int groupIndex) {
    return currentLibrary.playlistGroups[static_cast<std::size_t>(groupIndex)].id;
}

// The id of the group whose playlists are shown, or -1.
int GetShownGroupId(const State& state) {
    // -1 also covers a library with no groups, where selectedGroupIndex is clamped to 0 but 0 is
    // not a valid index.
    return IsValidGroupIndex(state.selectedGroupIndex) ? GetGroupId(state.selectedGroupIndex) : -1;
}

// Selects and focuses a row the user clicked, alone. The row is where the user sees it, so unlike
// SelectOnlyListRows this does not scroll a row that shows only in part.
void SelectOnlyClickedRow(HWND listView, int row) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Index -1 applies the change to every item, and state 0 under this mask clears selection and
    // focus everywhere, so the clicked row then ends up alone.
    SendMessageW(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void SetOnlyColumnWidth(HWND listView, int width) {
    // A negative width is clamped to 0: a list 3 pixels wide minus a 4 pixel inset would otherwise
    // ask for -1.
    SendMessageW(listView, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(std::max(0, width), 0));
}

// A menu shows "&" as the underline of the next letter; a name keeps its own ampersands.
std::wstring EscapeMenuText(const std::wstring& text) {
    // Each ampersand is doubled, so "Rock & Roll" becomes "Rock && Roll" and shows one literal
    // ampersand.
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

// The context menus as tables: each item's command, text and when it can be chosen.
enum class OrganizerMenuItemKind : std::int32_t {
    Command = 0,
    MoveToSubmenu = 1,  // the groups to move the selected playlists to
    Separator = 2,
};

struct OrganizerMenuItem {
    OrganizerMenuItemKind kind;
    UINT command;
    UiText text;
    bool (*isEnabled)(const State& state);  // null: always
};

// Refuses -1, which means the menu opened on no group, and also refuses id 0.
bool CanRenameContextGroup(const State& state) {
    return state.contextGroupId != -1 && state.contextGroupId != 0;
}

bool CanDeleteContextGroup(const State& state) {
    return CanDeletePlaylistGroup(currentLibrary, state.contextGroupId);
}

// Table order is menu order; Rename and Delete are checked against contextGroupId, which is set
// just before the menu opens.
constexpr OrganizerMenuItem GroupMenuItems[] = {
    {OrganizerMenuItemKind::Command, OrganizerCommandNewGroup, UiText::NewGroup, nullptr},
    {OrganizerMenuItemKind::Command, OrganizerCommandRenameGroup, UiText::RenameGroup, CanRenameContextGroup},
    {OrganizerMenuItemKind::Command, OrganizerCommandDeleteGroup, UiText::DeleteGroup, CanDeleteContextGroup},
};

// Delete Playlist reads the same for one playlist or several.
constexpr OrganizerMenuItem PlaylistMenuItems[] = {
    {OrganizerMenuItemKind::MoveToSubmenu, 0, UiText::MoveTo, nullptr},
    {OrganizerMenuItemKind::Separator, 0, UiText::MoveTo, nullptr},  // a separator shows no text
    {OrganizerMenuItemKind::Command, OrganizerCommandDeletePlaylists, UiText::DeletePlaylist, nullptr},
};

// Fills the "Move to" submenu with every group, the shown one greyed, and remembers each item's group.
void FillMoveToMenu(State& state, HMENU menu) {
    // Cleared on every fill, so ids from an earlier menu cannot answer a command; OnCommand bounds
    // its lookup by this vector's size.
    state.moveMenuGroupIds.clear();
    for (std::size_t index = 0; index < currentLibrary.playlistGroups.size(); ++index) {
        // Item i gets command base + i, so moveMenuGroupIds[i] holds the id of the group behind
        // command base + i.
        const UINT command = OrganizerMoveToGroupCommandBase + static_cast<UINT>(index);
        // Groups whose command would pass 16 bits are left out, because LOWORD in OnCommand would
        // cut the id and select the wrong entry.
        if (command > MaximumCommandId) {
            break;
        }
        const bool isShownGroup = static_cast<int>(index) == state.selectedGroupIndex;
        AppendMenuW(menu, MF_STRING | (isShownGroup ? MF_GRAYED : MF_ENABLED), command,
                    EscapeMenuText(currentLibrary.playlistGroups[index].name).c_str());
        // Pushed only after the item is appended, so the vector stays index-aligned with the
        // commands.
        state.moveMenuGroupIds.push_back(currentLibrary.playlistGroups[index].id);
    }
}

// Builds a context menu from its table and lets the user choose; the choice reaches the window as
// WM_COMMAND.
void ShowOrganizerMenu(State& state, std::span<const OrganizerMenuItem> items, POINT position) {
    // MenuOwner holds the menu, so the early returns below give it back instead of keeping it.
    MenuOwner menu(CreatePopupMenu());
    if (menu.Get() == nullptr) {
        return;
    }
    for (const OrganizerMenuItem& item : items) {
        switch (item.kind) {
        case OrganizerMenuItemKind::Command: {
            const bool enabled = item.isEnabled == nullptr || item.isEnabled(state);
            AppendMenuW(menu.Get(), MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), item.command, T(item.text));
            break;
        }
        case OrganizerMenuItemKind::MoveToSubmenu: {
            MenuOwner submenu(CreatePopupMenu());
            // If the submenu cannot be created, no menu shows at all rather than one missing Move
            // To.
            if (submenu.Get() == nullptr) {
                return;
            }
            FillMoveToMenu(state, submenu.Get());
            // Attached, the submenu goes with the menu.
            AppendMenuW(menu.Get(), MF_POPUP, reinterpret_cast<UINT_PTR>(submenu.Release()), T(item.text));
            break;
        }
        case OrganizerMenuItemKind::Separator:
            AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
            break;
        }
    }
    // The built menu is handed over to ShowCommandPopupMenu, which shows it at position.
    ShowCommandPopupMenu(state.window, std::move(menu), position);
}

// Rebuilds the right-hand list from the shown group; visiblePlaylistIndices[row] is the playlists
// index shown on that row, and rowsToSelect are rows in the new list.
void RefreshOrganizerPlaylistList(State& state, const std::vector<int>& rowsToSelect) {
    if (state.window == nullptr || state.playlistList == nullptr) {
        return;
    }
    // Redraw stays off while every row is deleted and reinserted, and is turned back on at the
    // end.
    SuspendListRedraw(state.playlistList);
    SendMessageW(state.playlistList, LVM_DELETEALLITEMS, 0, 0);
    state.visiblePlaylistIndices.clear();
    const int groupId = GetShownGroupId(state);
    // With no valid group shown (-1), the list stays empty and so does the row mapping.
    if (groupId >= 0) {
        state.visiblePlaylistIndices = GetGroupPlaylistIndices(currentLibrary, groupId);
        for (std::size_t row = 0; row < state.visiblePlaylistIndices.size(); ++row) {
            InsertListItem(state.playlistList, static_cast<int>(row),
                           currentLibrary.playlists[static_cast<std::size_t>(state.visiblePlaylistIndices[row])].name);
        }
    }
    SelectOnlyListRows(state.playlistList, rowsToSelect);
    // The focus stays where giving it to each moved row in turn would leave it: on the last, in view.
    if (const std::vector<int> selected = GetSelectedListRows(state.playlistList); selected.size() > 1) {
        LVITEMW item{};
        item.stateMask = LVIS_FOCUSED;
        item.state = LVIS_FOCUSED;
        SendMessageW(state.playlistList, LVM_SETITEMSTATE, static_cast<WPARAM>(selected.back()),
                     reinterpret_cast<LPARAM>(&item));
        SendMessageW(state.playlistList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(selected.back()), FALSE);
    }
    ResumeListRedraw(state.playlistList);
}

// Rebuilds the group list from the library, then the playlist list for the selected group.
void RefreshOrganizerGroupList(State& state) {
    if (state.window == nullptr || state.groupList == nullptr) {
        return;
    }
    const int groupCount = static_cast<int>(currentLibrary.playlistGroups.size());
    // Keeps the selection in range after a change: with 3 groups left, an index of 3 clamps to 2.
    // With no groups it clamps to 0.
    state.selectedGroupIndex = std::clamp(state.selectedGroupIndex, 0, std::max(0, groupCount - 1));
    {
        // While the guard lives, isRefreshingGroups makes OnGroupListNotify ignore the item
        // changes that deleting, inserting and selecting rows send, so the playlist list is
        // refreshed once, below.
        const ListNotificationGuard guard(state.isRefreshingGroups);
        // The rebuild may give an edited row to another group, so an open rename renames nothing.
        CancelListLabelEdit(state.groupList);
        SuspendListRedraw(state.groupList);
        SendMessageW(state.groupList, LVM_DELETEALLITEMS, 0, 0);
        for (int index = 0; index < groupCount; ++index) {
            InsertListItem(state.groupList, index, currentLibrary.playlistGroups[static_cast<std::size_t>(index)].name);
        }
        if (groupCount > 0) {
            SelectOnlyListRows(state.groupList, {state.selectedGroupIndex});
        }
        ResumeListRedraw(state.groupList);
    }
    // No playlist rows are selected after the groups change.
    RefreshOrganizerPlaylistList(state, {});
}

// The group a right click landed on.
void SelectClickedOrganizerGroup(State& state, int groupIndex) {
    if (state.groupList == nullptr || !IsValidGroupIndex(groupIndex)) {
        return;
    }
    // Set before the refresh below, which reads it to choose the group to show.
    state.selectedGroupIndex = groupIndex;
    {
        // The playlist list is refreshed once below, not again for each change notification.
        const ListNotificationGuard guard(state.isRefreshingGroups);
        SelectOnlyClickedRow(state.groupList, groupIndex);
    }
    RefreshOrganizerPlaylistList(state, {});
}

void BeginOrganizerGroupRename(const State& state) {
    // Index 0 is refused, matching LVN_BEGINLABELEDITW, which blocks editing the first row.
    if (state.groupList == nullptr || state.selectedGroupIndex <= 0 || !IsValidGroupIndex(state.selectedGroupIndex)) {
        return;
    }
    // The list takes the focus first, since a list view opens its edit box only while it has the
    // focus.
    SetFocus(state.groupList);
    SendMessageW(state.groupList, LVM_EDITLABELW, static_cast<WPARAM>(state.selectedGroupIndex), 0);
}

// After a group operation: the group list shows the result and keeps the keyboard.
void ShowChangedOrganizerGroups(State& state, int groupIndexToShow) {
    // Set before the refresh, which clamps it if the step reported an index past the end.
    state.selectedGroupIndex = groupIndexToShow;
    MarkAppStateDirty();
    RefreshOrganizerGroupList(state);
    if (state.groupList != nullptr) {
        SetFocus(state.groupList);
    }
}

// After a playlist operation: the playlist list shows the result and keeps the keyboard.
void ShowChangedOrganizerPlaylists(State& state, const std::vector<int>& rowsToSelect) {
    MarkAppStateDirty();
    RefreshOrganizerPlaylistList(state, rowsToSelect);
    if (state.playlistList != nullptr) {
        SetFocus(state.playlistList);
    }
}

void CreateOrganizerGroup(State& state) {
    // The step reports the new group's index; that group is selected and a rename opens on it, so
    // the user can name it right away.
    const LibraryChange change = RunLibraryStep(LibraryStepKind::NewGroup, 1, GetPlaylistFocus(), CreateGroup);
    if (!change.applied) {
        return;
    }
    state.selectedGroupIndex = change.groupIndex;
    MarkAppStateDirty();
    RefreshOrganizerGroupList(state);
    BeginOrganizerGroupRename(state);
}

void ConfirmAndDeleteOrganizerGroup(State& state, int groupId) {
    if (!CanDeletePlaylistGroup(currentLibrary, groupId)) {
        return;
    }
    std::wstring question = T(UiText::DeleteGroupQuestionPrefix);
    question += FindPlaylistGroupById(currentLibrary.playlistGroups, groupId)->name;
    question += T(UiText::DeleteGroupQuestionSuffix);
    // MB_DEFBUTTON2 makes No the default, so Enter alone deletes nothing.
    if (ShowMessageBox(state.window, question, T(UiText::PlaylistOrganizerTitle),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        return;
    }
    const LibraryChange change = RunLibraryStep(LibraryStepKind::DeleteGroup, 1, GetPlaylistFocus(),
                                                [groupId](Library& library) { return DeleteGroup(library, groupId); });
    if (change.applied) {
        ShowChangedOrganizerGroups(state, change.groupIndex);
    }
}

// direction -1 up, +1 down.
void MoveOrganizerGroup(State& state, int direction) {
    // Captured before the step; the step reports where the moved group now sits, and that becomes
    // the selection, so the selection follows the group.
    const int groupIndex = state.selectedGroupIndex;
    const LibraryChange change =
        RunLibraryStep(LibraryStepKind::MoveGroup, 1, GetPlaylistFocus(),
                       [groupIndex, direction](Library& library) { return MoveGroup(library, groupIndex, direction); });
    if (change.applied) {
        ShowChangedOrganizerGroups(state, change.groupIndex);
    }
}

// The positions in playlists of the selected rows; rows outside the list are dropped.
std::vector<int> GetSelectedOrganizerPlaylistIndices(const State& state) {
    // Maps rows to library indices: rows {0, 2} with visiblePlaylistIndices {5, 9, 12} give {5,
    // 12}.
    std::vector<int> indices;
    for (int row : GetSelectedListRows(state.playlistList)) {
        if (row >= 0 && static_cast<std::size_t>(row) < state.visiblePlaylistIndices.size()) {
            indices.push_back(state.visiblePlaylistIndices[static_cast<std::size_t>(row)]);
        }
    }
    return indices;
}

void ConfirmAndDeleteOrganizerPlaylists(State& state) {
    const std::vector<int> indices = GetSelectedOrganizerPlaylistIndices(state);
    if (indices.empty()) {
        return;
    }
    std::wstring question;
    // One playlist is named in the question; several are counted.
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
    // A blank line separates the question from the note that the audio files stay on disk.
    question += L"\n\n";
    question += T(UiText::AudioFilesNotDeleted);
    if (ShowMessageBox(state.window, question, T(UiText::PlaylistOrganizerTitle),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
        return;
    }
    // The lowest selected index goes to the step as its focus.
    const int first = *std::min_element(indices.begin(), indices.end());
    if (RunLibraryStep(LibraryStepKind::DeletePlaylists, static_cast<int>(indices.size()), LibraryFocus{first, {}},
                       [&indices](Library& library) { return DeletePlaylists(library, indices); })
            .applied) {
        // Nothing is selected afterwards, since the deleted rows are gone.
        ShowChangedOrganizerPlaylists(state, {});
    }
}

void MoveSelectedOrganizerPlaylistsToGroup(State& state, int targetGroupId) {
    // The moved playlists leave the shown group; the group selection stays.
    const std::vector<int> indices = GetSelectedOrganizerPlaylistIndices(state);
    const int fromGroupId = GetShownGroupId(state);
    if (RunLibraryStep(LibraryStepKind::MoveToGroup, static_cast<int>(indices.size()), GetPlaylistFocus(),
                       [&](Library& library) {
                           return MovePlaylistsToGroup(library, indices, fromGroupId, targetGroupId);
                       })
            .applied) {
        // No playlist row is selected afterwards, since the moved playlists no longer show in this
        // group.
        ShowChangedOrganizerPlaylists(state, {});
    }
}

// Moves the selected consecutive rows one row up (-1) or down (+1) within the shown group.
void MoveOrganizerPlaylists(State& state, int direction) {
    // rows are positions in the shown group, not library indices; MovePlaylistRowsInGroup works
    // within groupId and reports the rows to select afterwards, so the moved playlists stay
    // selected.
    const int groupId = GetShownGroupId(state);
    const std::vector<int> rows = GetSelectedListRows(state.playlistList);
    const LibraryChange change =
        RunLibraryStep(LibraryStepKind::MovePlaylist, static_cast<int>(rows.size()), GetPlaylistFocus(),
                       [&](Library& library) { return MovePlaylistRowsInGroup(library, groupId, rows, direction); });
    if (change.applied) {
        ShowChangedOrganizerPlaylists(state, change.rowsToSelect);
    }
}

// lParam as WM_CONTEXTMENU gives it: the cursor in screen coordinates, or (-1, -1) from the keyboard.
void ShowOrganizerGroupContextMenu(State& state, LPARAM lParam) {
    // Reset first, so a menu opened on no group greys Rename.
    state.contextGroupId = -1;
    POINT position = PointFromLParam(lParam);
    // From the keyboard, the menu opens at the selected group's row; if that row has no point,
    // contextGroupId stays -1.
    if (IsKeyboardMenuPoint(position)) {
        if (IsValidGroupIndex(state.selectedGroupIndex) &&
            GetRowMenuPoint(state.groupList, state.selectedGroupIndex, position)) {
            state.contextGroupId = GetGroupId(state.selectedGroupIndex);
        }
    } else {
        // A right click selects the group under the cursor first, so the menu and the playlist
        // list both refer to that group.
        const int row = HitTestListRow(state.groupList, position);
        if (IsValidGroupIndex(row)) {
            SelectClickedOrganizerGroup(state, row);
            state.contextGroupId = GetGroupId(row);
        }
    }
    // Still the keyboard marker (-1, -1) when no row point was found, so the menu opens at the
    // cursor instead.
    if (IsKeyboardMenuPoint(position)) {
        GetCursorPos(&position);
    }
    ShowOrganizerMenu(state, GroupMenuItems, position);
}

void ShowOrganizerPlaylistContextMenu(State& state, LPARAM lParam) {
    HWND list = state.playlistList;
    POINT position = PointFromLParam(lParam);
    if (IsKeyboardMenuPoint(position)) {
        // From the keyboard, the menu anchors at the first selected row, or at the cursor when
        // that row has no point; with no selection there is no menu.
        const int first = GetFirstSelectedListRow(list);
        if (first < 0) {
            return;
        }
        if (!GetRowMenuPoint(list, first, position)) {
            GetCursorPos(&position);
        }
    } else {
        const int row = HitTestListRow(list, position);
        // A click below the last row hits no row, and no menu opens.
        if (row < 0 || row >= static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0))) {
            return;
        }
        // A right click on a row outside the selection makes that row the selection.
        if ((SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED) == 0) {
            SelectOnlyClickedRow(list, row);
        }
    }
    // The menu's items act on the selection, so without one it does not open.
    if (GetFirstSelectedListRow(list) < 0) {
        return;
    }
    SetFocus(list);
    ShowOrganizerMenu(state, PlaylistMenuItems, position);
}

// Alt+Up and Alt+Down move the selected group or playlists; they never reach the lists themselves.
bool HandleOrganizerAltArrowKey(const MSG& message) {
    // With Alt held, arrow keys arrive as WM_SYSKEYDOWN, so both messages are checked.
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) {
        return false;
    }
    if (message.wParam != VK_UP && message.wParam != VK_DOWN) {
        return false;
    }
    // The high bit of GetKeyState is set while the key is held down.
    const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    // Only Alt on its own counts; Ctrl+Alt or Shift+Alt arrows pass through.
    if (!alt || control || shift) {
        return false;
    }
    State* state = FindOrganizerWindow();
    HWND focus = GetFocus();
    if (state == nullptr || focus == nullptr) {
        return false;
    }
    const int direction = message.wParam == VK_UP ? -1 : 1;
    if (focus == state->groupList) {
        MoveOrganizerGroup(*state, direction);
        return true;
    }
    if (focus == state->playlistList) {
        MoveOrganizerPlaylists(*state, direction);
        return true;
    }
    return false;
}

// The keyboard starts in the group list.
HWND GetOrganizerFirstFocus(HWND window) {
    return GetDlgItem(window, OrganizerGroupListId);
}

LRESULT OnCreate(State& state, HWND window) {
    // Set first: the refresh at the end of creation works only while the organizer exists.
    state.window = window;
    // Tab stops on the lists too, so the keyboard reaches them and not only the buttons.
    const DWORD listStyle = WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
    // Returning -1 from WM_CREATE makes window creation fail.
    const bool created = CreateControls(
        window, {
                    {L"Static", T(UiText::GroupsLabel), 0, 0, OrganizerGroupsLabelId, {}, false},
                    {L"Static", T(UiText::PlaylistsLabel), 0, 0, OrganizerPlaylistsLabelId, {}, false},
                    {WC_LISTVIEWW, L"", listStyle | LVS_SINGLESEL | LVS_EDITLABELS, WS_EX_CLIENTEDGE,
                     OrganizerGroupListId},
                    {WC_LISTVIEWW, L"", listStyle, WS_EX_CLIENTEDGE, OrganizerPlaylistListId},
                    {L"Button", T(UiText::NewGroup), WS_TABSTOP, 0, OrganizerNewGroupButtonId},
                    {L"Button", T(UiText::Close), WS_TABSTOP | BS_DEFPUSHBUTTON, 0, OrganizerCloseButtonId},
                });
    if (!created) {
        return -1;
    }
    state.groupList = GetDlgItem(window, OrganizerGroupListId);
    state.playlistList = GetDlgItem(window, OrganizerPlaylistListId);
    state.newGroupButton = GetDlgItem(window, OrganizerNewGroupButtonId);
    state.closeButton = GetDlgItem(window, OrganizerCloseButtonId);
    // One table gives both lists the same setup: full-row selection, double buffering and a single
    // scaled column.
    const struct {
        HWND list;
        UiText heading;
        int width;
    } lists[] = {{state.groupList, UiText::GroupHeader, InitialGroupColumnWidth},
                 {state.playlistList, UiText::PlaylistHeader, InitialPlaylistColumnWidth}};
    for (const auto& list : lists) {
        SendMessageW(list.list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
        InsertColumn(list.list, 0, T(list.heading), ScaleForWindow(window, list.width));
    }
    // Fills both lists, selecting the group chosen in ShowPlaylistOrganizer.
    RefreshOrganizerGroupList(state);
    return 0;
}

void OnDestroy(State& state) {
    // The lists go after this; whatever they still report is for a window that is closing.
    state.window = nullptr;
    state.groupList = nullptr;
    state.playlistList = nullptr;
    state.newGroupButton = nullptr;
    state.closeButton = nullptr;
    // Cleared so no refresh flag outlives the window.
    state.isRefreshingGroups = false;
    // The main window's panes were left alone while the organizer changed the lists under them.
    if (MainWindowState* mainState = FindMainWindowState()) {
        RefreshPanes(*mainState);
    }
}

LRESULT OnGroupLabelEditEnd(const State& state, const NMLVDISPINFOW& edit) {
    const int row = edit.item.iItem;
    // Rejected: a rename that arrives during a rebuild, row 0, and a null text, which is what a
    // cancelled edit gives. Returning FALSE keeps the old label.
    if (state.isRefreshingGroups || row <= 0 || !IsValidGroupIndex(row) || edit.item.pszText == nullptr) {
        return FALSE;
    }
    const std::wstring name = edit.item.pszText;
    // Any refusal of the step is reported with the unique-names message; TRUE below lets the list
    // keep the typed text.
    if (!RunLibraryStep(LibraryStepKind::RenameGroup, 1, GetPlaylistFocus(),
                        [&](Library& library) { return RenameGroup(library, row, name); })
             .applied) {
        ShowMessageBox(state.window, T(UiText::GroupNamesUnique), T(UiText::PlaylistOrganizerTitle),
                       MB_ICONINFORMATION);
        return FALSE;
    }
    MarkAppStateDirty();
    return TRUE;
}

LRESULT OnGroupListNotify(State& state, const NMHDR& header) {
    switch (header.code) {
    case LVN_ITEMCHANGED: {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        // Counts only a row newly gaining the selection: clicking row 2 after row 1 ignores row 1
        // losing it and refreshes once for row 2.
        if (!state.isRefreshingGroups && (change.uChanged & LVIF_STATE) != 0 &&
            (change.uNewState & LVIS_SELECTED) != 0 && (change.uOldState & LVIS_SELECTED) == 0 &&
            IsValidGroupIndex(change.iItem)) {
            state.selectedGroupIndex = change.iItem;
            RefreshOrganizerPlaylistList(state, {});
        }
        return 0;
    }
    case LVN_KEYDOWN: {
        const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
        if (key.wVKey == VK_F2) {
            BeginOrganizerGroupRename(state);
        } else if (key.wVKey == VK_DELETE && IsValidGroupIndex(state.selectedGroupIndex)) {
            ConfirmAndDeleteOrganizerGroup(state, GetGroupId(state.selectedGroupIndex));
        }
        return 0;
    }
    case LVN_BEGINLABELEDITW:
        // The first group's name is fixed.
        return reinterpret_cast<const NMLVDISPINFOW&>(header).item.iItem <= 0 ? TRUE : FALSE;
    case LVN_ENDLABELEDITW:
        return OnGroupLabelEditEnd(state, reinterpret_cast<const NMLVDISPINFOW&>(header));
    default:
        return 0;
    }
}

LRESULT OnPlaylistListNotify(State& state, const NMHDR& header) {
    // Only the Delete key is handled here; every other notification is answered with 0.
    if (header.code == LVN_KEYDOWN && reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == VK_DELETE) {
        ConfirmAndDeleteOrganizerPlaylists(state);
    }
    return 0;
}

LRESULT OnNotify(State& state, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // For WM_NOTIFY, lParam points to the sender's NMHDR, which the list notifications extend.
    const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
    if (header.hwndFrom != nullptr && header.hwndFrom == state.groupList) {
        return OnGroupListNotify(state, header);
    }
    if (header.hwndFrom != nullptr && header.hwndFrom == state.playlistList) {
        return OnPlaylistListNotify(state, header);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT OnContextMenu(State& state, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // For WM_CONTEXTMENU, wParam is the window the menu was asked for.
    const auto source = reinterpret_cast<HWND>(wParam);
    if (source != nullptr && source == state.groupList) {
        ShowOrganizerGroupContextMenu(state, lParam);
        return 0;
    }
    if (source != nullptr && source == state.playlistList) {
        ShowOrganizerPlaylistContextMenu(state, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT OnCommand(State& state, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const UINT command = LOWORD(wParam);
    // Commands below the base fail the first test, so the unsigned subtraction cannot wrap; the
    // size check drops commands that no current Move To item maps.
    if (command >= OrganizerMoveToGroupCommandBase &&
        command - OrganizerMoveToGroupCommandBase < state.moveMenuGroupIds.size()) {
        MoveSelectedOrganizerPlaylistsToGroup(state, state.moveMenuGroupIds[command - OrganizerMoveToGroupCommandBase]);
        return 0;
    }
    switch (command) {
    case OrganizerNewGroupButtonId:
    // The button and the group menu item both create a group.
    case OrganizerCommandNewGroup:
        CreateOrganizerGroup(state);
        return 0;
    case OrganizerCloseButtonId:
        // Close goes through WM_CLOSE, the same path as closing from the title bar.
        SendMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    case OrganizerCommandRenameGroup:
        BeginOrganizerGroupRename(state);
        return 0;
    case OrganizerCommandDeleteGroup:
        // Acts on the group the menu was opened on, recorded in contextGroupId.
        ConfirmAndDeleteOrganizerGroup(state, state.contextGroupId);
        return 0;
    case OrganizerCommandDeletePlaylists:
        ConfirmAndDeleteOrganizerPlaylists(state);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Routes the window's messages to the handlers above; anything unhandled goes to DefWindowProcW.
LRESULT HandleOrganizerMessage(State& state, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnCreate(state, window);
    case WM_SIZE:
        LayoutOrganizerChildren(window);
        return 0;
    case WM_NOTIFY:
        return OnNotify(state, window, message, wParam, lParam);
    case WM_CONTEXTMENU:
        return OnContextMenu(state, window, message, wParam, lParam);
    case WM_COMMAND:
        return OnCommand(state, window, message, wParam, lParam);
    case WM_DESTROY:
        OnDestroy(state);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

OrganizerWindowState* FindOrganizerWindow() {
    return FindWindowState<OrganizerWindowState>(OrganizerWindowClassName);
}

void ShowPlaylistOrganizer(HWND owner) {
    // Only one organizer is open at a time: a second request brings the open one forward.
    if (HWND open = FindThreadWindow(OrganizerWindowClassName); open != nullptr) {
        SetForegroundWindow(open);
        return;
    }
    // Whatever the organizer does afterwards, the state as it was before is on disk.
    if (!WriteCurrentAppState()) {
        // A failed save only warns; the organizer still opens.
        ShowMessageBox(owner, T(UiText::StateSaveFailed), WindowTitle, MB_ICONWARNING);
    }
    auto state = std::make_unique<OrganizerWindowState>();
    if (const Playlist* selected = FindSelectedPlaylist(currentLibrary)) {
        // Opens on the group of the selected playlist; std::max turns a negative not-found index
        // into the first group.
        state->selectedGroupIndex = std::max(0, FindGroupIndexById(currentLibrary, selected->groupId));
    }
    // Enter has no button to press (it ends a rename in place); Esc closes.
    state->frame.firstFocus = GetOrganizerFirstFocus;
    // The window's size is scaled for the owner, and the state moves into the window along with
    // HandleOrganizerAltArrowKey.
    ShowModalWindow(owner,
                    {OrganizerWindowClassName, T(UiText::PlaylistOrganizerTitle),
                     WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME, WS_OVERLAPPEDWINDOW,
                     ScaleForWindow(owner, OrganizerWindowWidth), ScaleForWindow(owner, OrganizerWindowHeight)},
                    std::move(state), HandleOrganizerAltArrowKey);
}

// Finds this window's OrganizerWindowState and passes it with the message to
// HandleOrganizerMessage.
LRESULT CALLBACK PlaylistOrganizerWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchSecondaryWindowMessage<OrganizerWindowState>(window, message, wParam, lParam,
                                                                HandleOrganizerMessage);
}

void LayoutOrganizerChildren(HWND window) {
    const auto scale = [window](int value) { return ScaleForWindow(window, value); };
    const int margin = scale(Margin);
    const int gap = scale(Gap);
    // Label and button heights grow with the text line, so a larger font still fits.
    const int labelHeight = std::max(scale(LabelHeight), GetTextLineHeight(window) + scale(4));
    const int buttonHeight = std::max(scale(ButtonHeight), GetTextLineHeight(window) + scale(10));
    // Each button is as wide as its text needs, and at least its scaled width.
    const int newGroupWidth = GetWidestTextNeed(window, {OrganizerNewGroupButtonId}, scale(NewGroupButtonWidth));
    const int closeWidth = GetWidestTextNeed(window, {OrganizerCloseButtonId}, scale(CloseButtonWidth));
    RECT client{};
    GetClientRect(window, &client);
    const int width = std::max(0, static_cast<int>(client.right - client.left));
    const int height = std::max(0, static_cast<int>(client.bottom - client.top));
    // The group list takes a third of the inner width, at least MinimumGroupListWidth: at width
    // 800 and scale 1, (800 - 24 - 10) / 3 = 255, so the playlists start at x 277 and are 511
    // wide.
    const int leftWidth = std::max(scale(MinimumGroupListWidth), (width - 2 * margin - gap) / 3);
    const int rightX = margin + leftWidth + gap;
    const int rightWidth = std::max(0, width - leftWidth - 2 * margin - gap);
    const int listTop = margin + labelHeight;
    // At height 600 and scale 1, lists start at 32 and are 600 - 32 - 54 = 514 tall; the buttons
    // sit at y 558.
    const int listHeight = std::max(0, height - listTop - (margin + buttonHeight + margin));
    const int buttonY = height - margin - buttonHeight;
    HWND groupList = GetDlgItem(window, OrganizerGroupListId);
    HWND playlistList = GetDlgItem(window, OrganizerPlaylistListId);
    MoveWindow(GetDlgItem(window, OrganizerGroupsLabelId), margin, margin, leftWidth, labelHeight, TRUE);
    MoveWindow(GetDlgItem(window, OrganizerPlaylistsLabelId), rightX, margin, rightWidth, labelHeight, TRUE);
    MoveWindow(groupList, margin, listTop, leftWidth, listHeight, TRUE);
    MoveWindow(playlistList, rightX, listTop, rightWidth, listHeight, TRUE);
    MoveWindow(GetDlgItem(window, OrganizerNewGroupButtonId), margin, buttonY, newGroupWidth, buttonHeight, TRUE);
    // Close is aligned to the right margin, New Group to the left.
    MoveWindow(GetDlgItem(window, OrganizerCloseButtonId), width - margin - closeWidth, buttonY, closeWidth,
               buttonHeight, TRUE);
    // Each list's single column spans its list, less the inset.
    SetOnlyColumnWidth(groupList, leftWidth - scale(ColumnInset));
    SetOnlyColumnWidth(playlistList, rightWidth - scale(ColumnInset));
}
