#include "main/panes/playlist_pane.h"

#include "main/session/app_session.h"
#include "main/win32/list_tooltips.h"
#include "main/win32/list_view.h"
#include "main/panes/track_pane.h"
#include "main/win32/ui_seam.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <cwctype>

namespace {

constexpr wchar_t ExpandedMarker[] = L"\u25BC ";
constexpr wchar_t CollapsedMarker[] = L"\u25B6 ";

bool IsValidPlaylistIndex(int index) {
    return index >= 0 && static_cast<std::size_t>(index) < playlists.size();
}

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

bool PlaylistNameExists(const std::wstring& name) {
    return std::any_of(playlists.begin(), playlists.end(),
                       [&name](const Playlist& playlist) { return playlist.name == name; });
}

}  // namespace

Playlist* GetSelectedPlaylist() {
    if (!IsValidPlaylistIndex(selectedPlaylistIndex)) {
        return nullptr;
    }
    return &playlists[static_cast<std::size_t>(selectedPlaylistIndex)];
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
    PlaylistGroup* group = FindPlaylistGroupById(playlistGroups, groupId);
    if (group == nullptr || group->expanded) {
        return false;
    }
    group->expanded = true;
    return true;
}

void RefreshPlaylistList(HWND listView) {
    ResetListTooltip(playlistTooltipState);
    isRefreshingPlaylistList = true;
    // The rebuild may give an edited row to another playlist, so an open rename renames nothing.
    CancelListLabelEdit(listView);
    SuspendListRedraw(listView);
    SendMessageW(listView, LVM_DELETEALLITEMS, 0, 0);
    visiblePlaylistRows.clear();
    for (std::size_t groupIndex = 0; groupIndex < playlistGroups.size(); ++groupIndex) {
        const PlaylistGroup& group = playlistGroups[groupIndex];
        visiblePlaylistRows.push_back({PlaylistListRowType::Group, static_cast<int>(groupIndex), -1});
        InsertListItem(listView, static_cast<int>(visiblePlaylistRows.size() - 1), GetGroupDisplayText(group));
        if (!group.expanded) {
            continue;
        }
        for (std::size_t playlistIndex = 0; playlistIndex < playlists.size(); ++playlistIndex) {
            if (playlists[playlistIndex].groupId != group.id) {
                continue;
            }
            visiblePlaylistRows.push_back(
                {PlaylistListRowType::Playlist, static_cast<int>(groupIndex), static_cast<int>(playlistIndex)});
            InsertListItem(listView, static_cast<int>(visiblePlaylistRows.size() - 1),
                           GetPlaylistDisplayText(playlists[playlistIndex]));
        }
    }
    if (IsValidPlaylistIndex(selectedPlaylistIndex)) {
        const int row = FindVisibleRowForPlaylist(selectedPlaylistIndex);
        if (row >= 0) {
            SetRowState(listView, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            SendMessageW(listView, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
        }
    } else {
        selectedPlaylistIndex = -1;
    }
    ResumeListRedraw(listView);
    isRefreshingPlaylistList = false;
}

void SelectPlaylist(int index) {
    if (!IsValidPlaylistIndex(index)) {
        return;
    }
    if (index != selectedPlaylistIndex) {
        selectedPlaylistIndex = index;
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

bool HasVisibleName(const std::wstring& name) {
    return std::any_of(name.begin(), name.end(), [](wchar_t c) { return !std::iswspace(c); });
}

std::wstring MakeNewPlaylistName() {
    if (!PlaylistNameExists(NewPlaylistBaseName)) {
        return NewPlaylistBaseName;
    }
    for (std::size_t number = 2;; ++number) {
        std::wstring name = std::wstring(NewPlaylistBaseName) + L" " + std::to_wstring(number);
        if (!PlaylistNameExists(name)) {
            return name;
        }
    }
}

void CreateNewPlaylist() {
    Playlist playlist;
    playlist.name = MakeNewPlaylistName();
    playlist.groupId = 0;
    playlists.push_back(std::move(playlist));
    selectedPlaylistIndex = static_cast<int>(playlists.size() - 1);
    EnsurePlaylistGroupExpanded(0);
    MarkAppStateDirty();
    RefreshPlaylistList(playlistListView);
    RefreshSelectedTrackList();
    SetFocus(playlistListView);
    StartEditingPlaylistRow(selectedPlaylistIndex);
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
    StartEditingPlaylistRow(selectedPlaylistIndex);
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
    playlists.erase(playlists.begin() + selectedPlaylistIndex);
    if (playlists.empty()) {
        selectedPlaylistIndex = -1;
    } else if (static_cast<std::size_t>(selectedPlaylistIndex) >= playlists.size()) {
        selectedPlaylistIndex = static_cast<int>(playlists.size() - 1);
    }
    MarkAppStateDirty();
    RefreshPlaylistList(playlistListView);
    RefreshSelectedTrackList();
}

bool MoveSelectedPlaylist(int direction) {
    if ((direction != -1 && direction != 1) || !IsValidPlaylistIndex(selectedPlaylistIndex)) {
        return false;
    }
    const int selectedRow = static_cast<int>(SendMessageW(playlistListView, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                          MAKELPARAM(LVNI_SELECTED, 0)));
    if (selectedRow < 0 || selectedRow != FindVisibleRowForPlaylist(selectedPlaylistIndex)) {
        return false;
    }
    const int groupId = playlists[static_cast<std::size_t>(selectedPlaylistIndex)].groupId;
    int destination = selectedPlaylistIndex + direction;
    while (IsValidPlaylistIndex(destination) && playlists[static_cast<std::size_t>(destination)].groupId != groupId) {
        destination += direction;
    }
    if (!IsValidPlaylistIndex(destination)) {
        return false;
    }
    std::swap(playlists[static_cast<std::size_t>(selectedPlaylistIndex)], playlists[static_cast<std::size_t>(destination)]);
    selectedPlaylistIndex = destination;
    RefreshPlaylistList(playlistListView);
    SetFocus(playlistListView);
    MarkAppStateDirty();
    return true;
}
