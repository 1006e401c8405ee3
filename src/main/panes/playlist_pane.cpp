#include "main/panes/playlist_pane.h"

#include "library/track_find.h"
#include "main/panes/track_filter.h"
#include "main/panes/track_pane.h"
#include "main/session/app_session.h"
#include "main/win32/list_tooltips.h"
#include "main/win32/list_view.h"
#include "main/win32/ui_seam.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>

namespace {

constexpr wchar_t ExpandedMarker[] = L"\u25BC ";
constexpr wchar_t CollapsedMarker[] = L"\u25B6 ";

void SetRowState(HWND listView, int row, UINT state, UINT mask) {
    LVITEMW item{};
    item.stateMask = mask;
    item.state = state;
    SendMessageW(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void StartEditingPlaylistRow(const PlaylistPane& pane, int playlistIndex) {
    const int row = FindVisibleRowForPlaylist(pane, playlistIndex);
    if (row < 0) {
        return;
    }
    SetFocus(pane.list);
    SendMessageW(pane.list, LVM_EDITLABELW, static_cast<WPARAM>(row), 0);
}

const PlaylistListRow* FindRow(const PlaylistPane& pane, int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= pane.rows.size()) {
        return nullptr;
    }
    return &pane.rows[static_cast<std::size_t>(row)];
}

// The list view's own search compares whole row texts, which begin with markers and blanks.
constexpr UINT_PTR TypeAheadSubclassId = 3;
// Letters typed within this time of each other are one name, as in Explorer.
constexpr DWORD TypeAheadPauseMs = 1000;

std::wstring GetRowName(const PlaylistPane& pane, std::size_t row) {
    return DescribePlaylistListCell(pane, static_cast<int>(row), 0).text;
}

void TypeLetter(PlaylistPane& pane, wchar_t letter) {
    const DWORD now = GetTickCount();
    const bool continues = !pane.typedName.empty() && now - pane.typedAt < TypeAheadPauseMs;
    pane.typedName = continues ? pane.typedName + letter : std::wstring(1, letter);
    pane.typedAt = now;
    const int focused = static_cast<int>(
        SendMessageW(pane.list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED, 0)));
    // A new name starts below the current row, so the same letter again goes on to the next match;
    // a longer name may still be the current row.
    const int start = continues ? std::max(focused, 0) : focused + 1;
    const int row = FindRowStartingWith(pane.rows.size(), start, pane.typedName,
                                        [&pane](std::size_t row) { return GetRowName(pane, row); });
    if (row >= 0) {
        // The list tells the main window, which shows a playlist selected this way as after a click.
        SetRowState(pane.list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        SendMessageW(pane.list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    }
}

LRESULT CALLBACK TypeAheadProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                    DWORD_PTR reference) {
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, TypeAheadProcedure, id);
        return DefSubclassProc(window, message, wParam, lParam);
    }
    auto& pane = *reinterpret_cast<PlaylistPane*>(reference);
    // Letters and digits start a name; a blank belongs to a name being typed. Control characters
    // (Ctrl+letter, Tab, Enter) are left to the list.
    const bool isNamePart = wParam > L' ' || (wParam == L' ' && !pane.typedName.empty());
    if (message == WM_CHAR && isNamePart && (GetKeyState(VK_CONTROL) & 0x8000) == 0) {
        TypeLetter(pane, static_cast<wchar_t>(wParam));
        return 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// Where a dragged playlist would land: in targetGroupId, before beforePlaylistIndex (-1: at the
// group's end). row is the pane's row under the mouse, shown as the target; -1 where a drop does nothing.
struct PlaylistDropTarget {
    int row = -1;
    bool afterRow = false;  // on a playlist's row: in its lower half, so after it
    int targetGroupId = 0;
    int beforePlaylistIndex = -1;
};

// A point in a playlist's upper half drops before it, in its lower half after it (before the next
// playlist of its group, or at the group's end); below the last row counts as its lower half. On a
// group's row the playlist goes to the group's end, as into a folder; on its own group's row, or on
// its own row, it stays where it is.
PlaylistDropTarget FindPlaylistDropTarget(const MainWindowState& state, POINT point) {
    const PlaylistPane& pane = state.playlistPane;
    const int draggedIndex = state.playlistDrag.playlistIndex;
    RECT bounds{};
    GetWindowRect(pane.list, &bounds);
    MapWindowPoints(nullptr, state.window, reinterpret_cast<POINT*>(&bounds), 2);
    if (!PtInRect(&bounds, point) || !IsValidPlaylistIndex(currentLibrary, draggedIndex)) {
        return {};
    }
    POINT listPoint = point;
    MapWindowPoints(state.window, pane.list, &listPoint, 1);
    const int rowCount = static_cast<int>(pane.rows.size());
    LVHITTESTINFO hit{};
    hit.pt = listPoint;
    int row = static_cast<int>(SendMessageW(pane.list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    bool afterRow = false;
    if (row >= 0 && row < rowCount) {
        RECT rowBounds{};
        rowBounds.left = LVIR_BOUNDS;
        SendMessageW(pane.list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rowBounds));
        afterRow = listPoint.y >= (rowBounds.top + rowBounds.bottom) / 2;
    } else {
        RECT last{};
        last.left = LVIR_BOUNDS;
        if (rowCount == 0 || !SendMessageW(pane.list, LVM_GETITEMRECT, static_cast<WPARAM>(rowCount - 1),
                                           reinterpret_cast<LPARAM>(&last)) ||
            listPoint.y < last.bottom) {
            return {};
        }
        row = rowCount - 1;
        afterRow = true;
    }
    const PlaylistListRow& entry = pane.rows[static_cast<std::size_t>(row)];
    const int draggedGroupId = currentLibrary.playlists[static_cast<std::size_t>(draggedIndex)].groupId;
    PlaylistDropTarget target;
    target.row = row;
    if (entry.type == PlaylistListRowType::Group) {
        if (!IsValidGroupIndex(currentLibrary, entry.groupIndex)) {
            return {};
        }
        target.targetGroupId = currentLibrary.playlistGroups[static_cast<std::size_t>(entry.groupIndex)].id;
        return target.targetGroupId == draggedGroupId ? PlaylistDropTarget{} : target;
    }
    if (entry.playlistIndex == draggedIndex || !IsValidPlaylistIndex(currentLibrary, entry.playlistIndex)) {
        return {};
    }
    target.afterRow = afterRow;
    target.targetGroupId = currentLibrary.playlists[static_cast<std::size_t>(entry.playlistIndex)].groupId;
    target.beforePlaylistIndex = entry.playlistIndex;
    if (afterRow) {
        // The rows of a group's playlists follow their order in the library, so the next row, when it
        // is a playlist's, is the next playlist of the same group.
        const PlaylistListRow* next = FindRow(pane, row + 1);
        target.beforePlaylistIndex =
            next != nullptr && next->type == PlaylistListRowType::Playlist ? next->playlistIndex : -1;
    }
    return target;
}

// A group's row lights up; between playlists a line shows where the playlist lands.
void ShowPlaylistDropTarget(PlaylistPane& pane, PlaylistDrag& drag, const PlaylistDropTarget& target) {
    if (drag.targetRow == target.row && drag.afterTargetRow == target.afterRow) {
        return;
    }
    const PlaylistListRow* previous = FindRow(pane, drag.targetRow);
    if (previous != nullptr && previous->type == PlaylistListRowType::Group) {
        SetRowState(pane.list, drag.targetRow, 0, LVIS_DROPHILITED);
    }
    LVINSERTMARK mark{};
    mark.cbSize = sizeof(mark);
    mark.iItem = -1;
    const PlaylistListRow* entry = FindRow(pane, target.row);
    if (entry != nullptr && entry->type == PlaylistListRowType::Group) {
        SetRowState(pane.list, target.row, LVIS_DROPHILITED, LVIS_DROPHILITED);
    } else if (entry != nullptr) {
        mark.iItem = target.row;
        mark.dwFlags = target.afterRow ? LVIM_AFTER : 0;
    }
    SendMessageW(pane.list, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&mark));
    drag.targetRow = target.row;
    drag.afterTargetRow = target.afterRow;
}

// Takes away the marks and gives the mouse back; the drag is over before the capture goes, so the
// capture's change finds nothing to cancel.
void EndPlaylistDrag(MainWindowState& state) {
    PlaylistDrag& drag = state.playlistDrag;
    const bool wasDragging = drag.isDragging;
    drag.isDragging = false;
    ShowPlaylistDropTarget(state.playlistPane, drag, PlaylistDropTarget{});
    drag.playlistIndex = -1;
    if (wasDragging && GetCapture() == state.window) {
        ReleaseCapture();
    }
}

}  // namespace

bool InstallPlaylistTypeAhead(PlaylistPane& pane) {
    return pane.list != nullptr &&
           SetWindowSubclass(pane.list, TypeAheadProcedure, TypeAheadSubclassId, reinterpret_cast<DWORD_PTR>(&pane));
}

int GetPlaylistIndexFromVisibleRow(const PlaylistPane& pane, int row) {
    const PlaylistListRow* entry = FindRow(pane, row);
    return entry != nullptr && entry->type == PlaylistListRowType::Playlist ? entry->playlistIndex : -1;
}

int GetGroupIndexFromVisibleRow(const PlaylistPane& pane, int row) {
    const PlaylistListRow* entry = FindRow(pane, row);
    return entry != nullptr && entry->type == PlaylistListRowType::Group ? entry->groupIndex : -1;
}

int FindVisibleRowForPlaylist(const PlaylistPane& pane, int playlistIndex) {
    for (std::size_t row = 0; row < pane.rows.size(); ++row) {
        const PlaylistListRow& entry = pane.rows[row];
        if (entry.type == PlaylistListRowType::Playlist && entry.playlistIndex == playlistIndex) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

std::wstring GetGroupDisplayText(const PlaylistGroup& group) {
    return (group.expanded ? ExpandedMarker : CollapsedMarker) + group.name;
}

std::wstring GetPlaylistDisplayText(const Playlist& playlist) {
    return PlaylistIndentation + playlist.name;
}

ListTooltipCell DescribePlaylistListCell(const PlaylistPane& pane, int row, int column) {
    const PlaylistListRow* entry = FindRow(pane, row);
    if (column != 0 || entry == nullptr) {
        return {};
    }
    if (entry->type == PlaylistListRowType::Group) {
        if (entry->groupIndex >= 0 &&
            static_cast<std::size_t>(entry->groupIndex) < currentLibrary.playlistGroups.size()) {
            const PlaylistGroup& group = currentLibrary.playlistGroups[static_cast<std::size_t>(entry->groupIndex)];
            return {group.name, GetGroupDisplayText(group)};
        }
        return {};
    }
    if (entry->playlistIndex >= 0 && static_cast<std::size_t>(entry->playlistIndex) < currentLibrary.playlists.size()) {
        const Playlist& playlist = currentLibrary.playlists[static_cast<std::size_t>(entry->playlistIndex)];
        return {playlist.name, GetPlaylistDisplayText(playlist)};
    }
    return {};
}

bool EnsurePlaylistGroupExpanded(int groupId) {
    return ExpandGroup(currentLibrary, groupId).groups;
}

void RefreshPlaylistList(PlaylistPane& pane) {
    HWND listView = pane.list;
    ResetListTooltip(pane.tooltip);
    const ListNotificationGuard rebuilding(pane.isRefreshing);
    // The rebuild may give an edited row to another playlist, so an open rename renames nothing.
    CancelListLabelEdit(listView);
    SuspendListRedraw(listView);
    SendMessageW(listView, LVM_DELETEALLITEMS, 0, 0);
    std::vector<PlaylistListRow>& rows = pane.rows;
    rows.clear();
    for (std::size_t groupIndex = 0; groupIndex < currentLibrary.playlistGroups.size(); ++groupIndex) {
        const PlaylistGroup& group = currentLibrary.playlistGroups[groupIndex];
        rows.push_back({PlaylistListRowType::Group, static_cast<int>(groupIndex), -1});
        InsertListItem(listView, static_cast<int>(rows.size() - 1), GetGroupDisplayText(group));
        if (!group.expanded) {
            continue;
        }
        for (std::size_t playlistIndex = 0; playlistIndex < currentLibrary.playlists.size(); ++playlistIndex) {
            if (currentLibrary.playlists[playlistIndex].groupId != group.id) {
                continue;
            }
            rows.push_back(
                {PlaylistListRowType::Playlist, static_cast<int>(groupIndex), static_cast<int>(playlistIndex)});
            InsertListItem(listView, static_cast<int>(rows.size() - 1),
                           GetPlaylistDisplayText(currentLibrary.playlists[playlistIndex]));
        }
    }
    if (IsValidPlaylistIndex(currentLibrary, currentLibrary.selectedPlaylistIndex)) {
        const int row = FindVisibleRowForPlaylist(pane, currentLibrary.selectedPlaylistIndex);
        if (row >= 0) {
            SetRowState(listView, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            SendMessageW(listView, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
        }
    } else {
        ClearInvalidPlaylistSelection(currentLibrary);
    }
    ResumeListRedraw(listView);
}

void RefreshPanes(MainWindowState& state) {
    RefreshPlaylistList(state.playlistPane);
    RefreshSelectedTrackList(state);
}

void SelectPlaylist(MainWindowState& state, int index) {
    const LibraryChange change = SelectPlaylist(currentLibrary, index);
    if (!change.applied) {
        return;
    }
    if (ChangesLibrary(change)) {
        MarkAppStateDirty();
    }
    const PlaylistPane& pane = state.playlistPane;
    // -1 addresses every row.
    SetRowState(pane.list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    const int row = FindVisibleRowForPlaylist(pane, index);
    if (row >= 0) {
        SetRowState(pane.list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    RefreshSelectedTrackList(state);
}

void ShowPlaylistTrack(MainWindowState& state, int playlistIndex, int row) {
    if (!IsValidPlaylistIndex(currentLibrary, playlistIndex)) {
        return;
    }
    const bool selected = ChangesLibrary(SelectPlaylist(currentLibrary, playlistIndex));
    const bool expanded = EnsurePlaylistGroupExpanded(currentLibrary.playlists[static_cast<std::size_t>(playlistIndex)].groupId);
    if (selected || expanded) {
        MarkAppStateDirty();
    }
    // A track the filter hides is shown by showing every track again.
    if (FindRowOfTrack(state.trackPane, row) < 0) {
        ClearTrackFilter(state);
    }
    RefreshPanes(state);
    RestoreTrackSelection(state, {row});
    SetFocus(state.trackPane.list);
}

std::wstring MakeNewPlaylistName() {
    return MakeNewPlaylistName(currentLibrary);
}

void CreateNewPlaylist(MainWindowState& state) {
    RunLibraryStep(LibraryStepKind::NewPlaylist, 1, GetPlaylistFocus(), CreatePlaylist);
    ShowNewPlaylistForNaming(state);
}

void ShowNewPlaylistForNaming(MainWindowState& state) {
    MarkAppStateDirty();
    RefreshPanes(state);
    SetFocus(state.playlistPane.list);
    StartEditingPlaylistRow(state.playlistPane, currentLibrary.selectedPlaylistIndex);
}

void RenameSelectedPlaylist(PlaylistPane& pane) {
    Playlist* playlist = GetSelectedPlaylist();
    if (playlist == nullptr) {
        return;
    }
    if (EnsurePlaylistGroupExpanded(playlist->groupId)) {
        MarkAppStateDirty();
        RefreshPlaylistList(pane);
    }
    StartEditingPlaylistRow(pane, currentLibrary.selectedPlaylistIndex);
}

void DeleteSelectedPlaylist(MainWindowState& state) {
    const Playlist* playlist = GetSelectedPlaylist();
    if (playlist == nullptr) {
        return;
    }
    if (!playlist->tracks.empty()) {
        std::wstring question = T(UiText::DeletePlaylistQuestionPrefix);
        question += playlist->name;
        question += T(UiText::DeletePlaylistQuestionSuffix);
        question += L"\n\n";
        question += T(UiText::AudioFilesNotDeleted);
        if (ShowMessageBox(state.window, question, WindowTitle, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
            return;
        }
    }
    const int index = currentLibrary.selectedPlaylistIndex;
    RunLibraryStep(LibraryStepKind::DeletePlaylists, 1, GetPlaylistFocus(),
                   [index](Library& library) { return DeletePlaylist(library, index); });
    MarkAppStateDirty();
    RefreshPanes(state);
}

bool MoveSelectedPlaylist(PlaylistPane& pane, int direction) {
    if ((direction != -1 && direction != 1) || GetSelectedPlaylist() == nullptr) {
        return false;
    }
    const int selectedRow = GetFirstSelectedListRow(pane.list);
    if (selectedRow < 0 || selectedRow != FindVisibleRowForPlaylist(pane, currentLibrary.selectedPlaylistIndex)) {
        return false;
    }
    const int index = currentLibrary.selectedPlaylistIndex;
    if (!RunLibraryStep(LibraryStepKind::MovePlaylist, 1, GetPlaylistFocus(), [index, direction](Library& library) {
             return MovePlaylistInGroup(library, index, direction);
         }).applied) {
        return false;
    }
    RefreshPlaylistList(pane);
    SetFocus(pane.list);
    MarkAppStateDirty();
    return true;
}

void BeginPlaylistDrag(MainWindowState& state, int row) {
    const int playlistIndex = GetPlaylistIndexFromVisibleRow(state.playlistPane, row);
    if (playlistIndex < 0) {
        return;
    }
    EndPlaylistDrag(state);
    state.playlistDrag.isDragging = true;
    state.playlistDrag.playlistIndex = playlistIndex;
    SetCapture(state.window);
}

void ContinuePlaylistDrag(MainWindowState& state, POINT point) {
    if (state.playlistDrag.isDragging) {
        ShowPlaylistDropTarget(state.playlistPane, state.playlistDrag, FindPlaylistDropTarget(state, point));
    }
}

bool FinishPlaylistDrag(MainWindowState& state, POINT point) {
    if (!state.playlistDrag.isDragging) {
        return false;
    }
    const PlaylistDropTarget target = FindPlaylistDropTarget(state, point);
    const int playlistIndex = state.playlistDrag.playlistIndex;
    EndPlaylistDrag(state);
    if (target.row < 0) {
        return false;
    }
    const bool sameGroup = currentLibrary.playlists[static_cast<std::size_t>(playlistIndex)].groupId ==
                           target.targetGroupId;
    const LibraryChange change =
        RunLibraryStep(sameGroup ? LibraryStepKind::MovePlaylist : LibraryStepKind::MoveToGroup, 1,
                       LibraryFocus{playlistIndex, {}}, [&](Library& library) {
                           return MovePlaylistIntoGroup(library, playlistIndex, target.targetGroupId,
                                                        target.beforePlaylistIndex);
                       });
    if (!change.applied) {
        return false;
    }
    // The dragged playlist is the one the user now looks at, wherever it went; a collapsed group
    // stays collapsed.
    const bool otherPlaylistShown = SelectPlaylist(currentLibrary, change.playlistIndex).selection;
    MarkAppStateDirty();
    if (otherPlaylistShown) {
        RefreshPanes(state);
    } else {
        RefreshPlaylistList(state.playlistPane);
    }
    SetFocus(state.playlistPane.list);
    return true;
}

void CancelPlaylistDrag(MainWindowState& state) {
    PlaylistDrag& drag = state.playlistDrag;
    if (drag.isDragging && GetCapture() == state.window) {
        // Escape: the mouse is kept, with no playlist and no target, until the button comes up, so
        // that the list does not take the release over a group's row for a click on it.
        ShowPlaylistDropTarget(state.playlistPane, drag, PlaylistDropTarget{});
        drag.playlistIndex = -1;
        return;
    }
    EndPlaylistDrag(state);
}
