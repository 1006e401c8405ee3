#include "main/panes/playlist_pane.h"

#include "main/session/app_session.h"
#include "main/win32/list_tooltips.h"
#include "main/win32/list_view.h"
#include "main/panes/track_pane.h"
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

void StartEditingPlaylistRow(int playlistIndex) {
    const int row = FindVisibleRowForPlaylist(playlistIndex);
    if (row < 0) {
        return;
    }
    SetFocus(playlistListView);
    SendMessageW(playlistListView, LVM_EDITLABELW, static_cast<WPARAM>(row), 0);
}

}  // namespace

Playlist* GetSelectedPlaylist() {
    return FindSelectedPlaylist(currentLibrary);
}

int GetPlaylistIndexFromVisibleRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= visiblePlaylistRows.size()) {
        return -1;
    }
    const PlaylistListRow& entry = visiblePlaylistRows[static_cast<std::size_t>(row)];
    return entry.type == PlaylistListRowType::Playlist ? entry.playlistIndex : -1;
}

int GetGroupIndexFromVisibleRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= visiblePlaylistRows.size()) {
        return -1;
    }
    const PlaylistListRow& entry = visiblePlaylistRows[static_cast<std::size_t>(row)];
    return entry.type == PlaylistListRowType::Group ? entry.groupIndex : -1;
}

int FindVisibleRowForPlaylist(int playlistIndex) {
    for (std::size_t row = 0; row < visiblePlaylistRows.size(); ++row) {
        const PlaylistListRow& entry = visiblePlaylistRows[row];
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

bool EnsurePlaylistGroupExpanded(int groupId) {
    return ExpandGroup(currentLibrary, groupId).groups;
}

void RefreshPlaylistList(HWND listView) {
    ResetListTooltip(playlistTooltipState);
    isRefreshingPlaylistList = true;
    // The rebuild may give an edited row to another playlist, so an open rename renames nothing.
    CancelListLabelEdit(listView);
    SuspendListRedraw(listView);
    SendMessageW(listView, LVM_DELETEALLITEMS, 0, 0);
    visiblePlaylistRows.clear();
    for (std::size_t groupIndex = 0; groupIndex < currentLibrary.playlistGroups.size(); ++groupIndex) {
        const PlaylistGroup& group = currentLibrary.playlistGroups[groupIndex];
        visiblePlaylistRows.push_back({PlaylistListRowType::Group, static_cast<int>(groupIndex), -1});
        InsertListItem(listView, static_cast<int>(visiblePlaylistRows.size() - 1), GetGroupDisplayText(group));
        if (!group.expanded) {
            continue;
        }
        for (std::size_t playlistIndex = 0; playlistIndex < currentLibrary.playlists.size(); ++playlistIndex) {
            if (currentLibrary.playlists[playlistIndex].groupId != group.id) {
                continue;
            }
            visiblePlaylistRows.push_back(
                {PlaylistListRowType::Playlist, static_cast<int>(groupIndex), static_cast<int>(playlistIndex)});
            InsertListItem(listView, static_cast<int>(visiblePlaylistRows.size() - 1),
                           GetPlaylistDisplayText(currentLibrary.playlists[playlistIndex]));
        }
    }
    if (IsValidPlaylistIndex(currentLibrary, currentLibrary.selectedPlaylistIndex)) {
        const int row = FindVisibleRowForPlaylist(currentLibrary.selectedPlaylistIndex);
        if (row >= 0) {
            SetRowState(listView, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            SendMessageW(listView, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
        }
    } else {
        ClearInvalidPlaylistSelection(currentLibrary);
    }
    ResumeListRedraw(listView);
    isRefreshingPlaylistList = false;
}

void SelectPlaylist(int index) {
    const LibraryChange change = SelectPlaylist(currentLibrary, index);
    if (!change.applied) {
        return;
    }
    if (ChangesLibrary(change)) {
        MarkAppStateDirty();
    }
    // -1 addresses every row.
    SetRowState(playlistListView, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    const int row = FindVisibleRowForPlaylist(index);
    if (row >= 0) {
        SetRowState(playlistListView, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    RefreshSelectedTrackList();
}

std::wstring MakeNewPlaylistName() {
    return MakeNewPlaylistName(currentLibrary);
}

void CreateNewPlaylist() {
    CreatePlaylist(currentLibrary);
    MarkAppStateDirty();
    RefreshPlaylistList(playlistListView);
    RefreshSelectedTrackList();
    SetFocus(playlistListView);
    StartEditingPlaylistRow(currentLibrary.selectedPlaylistIndex);
}

void RenameSelectedPlaylist() {
    Playlist* playlist = GetSelectedPlaylist();
    if (playlist == nullptr) {
        return;
    }
    if (EnsurePlaylistGroupExpanded(playlist->groupId)) {
        MarkAppStateDirty();
        RefreshPlaylistList(playlistListView);
    }
    StartEditingPlaylistRow(currentLibrary.selectedPlaylistIndex);
}

void DeleteSelectedPlaylist(HWND owner) {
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
        if (ShowMessageBox(owner, question, WindowTitle, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
            return;
        }
    }
    DeletePlaylist(currentLibrary, currentLibrary.selectedPlaylistIndex);
    MarkAppStateDirty();
    RefreshPlaylistList(playlistListView);
    RefreshSelectedTrackList();
}

bool MoveSelectedPlaylist(int direction) {
    if ((direction != -1 && direction != 1) || GetSelectedPlaylist() == nullptr) {
        return false;
    }
    const int selectedRow = static_cast<int>(SendMessageW(playlistListView, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                          MAKELPARAM(LVNI_SELECTED, 0)));
    if (selectedRow < 0 || selectedRow != FindVisibleRowForPlaylist(currentLibrary.selectedPlaylistIndex)) {
        return false;
    }
    if (!MovePlaylistInGroup(currentLibrary, currentLibrary.selectedPlaylistIndex, direction).applied) {
        return false;
    }
    RefreshPlaylistList(playlistListView);
    SetFocus(playlistListView);
    MarkAppStateDirty();
    return true;
}
