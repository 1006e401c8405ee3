#include "main/panes/track_drag.h"

#include "drag_drop/drag_drop.h"
#include "library/track_editing.h"
#include "main/panes/playlist_pane.h"
#include "main/panes/shell_commands.h"
#include "main/panes/track_clipboard.h"
#include "main/panes/track_pane.h"
#include "main/session/app_session.h"
#include "main/session/session.h"

#include <commctrl.h>

#include <utility>
#include <vector>

namespace {

int GetTrackRowCount(HWND listView) {
    return static_cast<int>(SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0));
}

bool IsPointInChild(HWND parent, HWND child, POINT point) {
    if (child == nullptr) {
        return false;
    }
    RECT bounds{};
    GetWindowRect(child, &bounds);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&bounds), 2);
    return PtInRect(&bounds, point) != FALSE;
}

POINT ToChild(HWND parent, HWND child, POINT point) {
    MapWindowPoints(parent, child, &point, 1);
    return point;
}

// The row the dragged rows would stand before: a point in a row's upper half drops before it, in
// its lower half after it; below the last row, at the end.
int FindDropRow(HWND listView, POINT listPoint) {
    const int count = GetTrackRowCount(listView);
    LVHITTESTINFO hit{};
    hit.pt = listPoint;
    const int row = static_cast<int>(SendMessageW(listView, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (row < 0) {
        const int top = static_cast<int>(SendMessageW(listView, LVM_GETTOPINDEX, 0, 0));
        RECT first{};
        first.left = LVIR_BOUNDS;
        if (count > 0 && SendMessageW(listView, LVM_GETITEMRECT, static_cast<WPARAM>(top),
                                      reinterpret_cast<LPARAM>(&first)) && listPoint.y < first.top) {
            return top;
        }
        return count;
    }
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    SendMessageW(listView, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    return listPoint.y >= (bounds.top + bounds.bottom) / 2 ? row + 1 : row;
}

// The insertion mark before dropRow (after the last row for the end); -1 takes it away.
void ShowInsertionMark(HWND listView, int dropRow) {
    LVINSERTMARK mark{};
    mark.cbSize = sizeof(mark);
    mark.iItem = -1;
    const int count = GetTrackRowCount(listView);
    if (dropRow >= 0 && count > 0) {
        if (dropRow >= count) {
            mark.iItem = count - 1;
            mark.dwFlags = LVIM_AFTER;
        } else {
            mark.iItem = dropRow;
        }
    }
    SendMessageW(listView, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&mark));
}

void ShowPlaylistTarget(PlaylistPane& pane, int& shownRow, int row) {
    if (shownRow == row) {
        return;
    }
    LVITEMW item{};
    item.stateMask = LVIS_DROPHILITED;
    if (shownRow >= 0) {
        SendMessageW(pane.list, LVM_SETITEMSTATE, static_cast<WPARAM>(shownRow), reinterpret_cast<LPARAM>(&item));
    }
    if (row >= 0) {
        item.state = LVIS_DROPHILITED;
        SendMessageW(pane.list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
    shownRow = row;
}

// The playlist pane's row under point when it is a playlist's; group rows take no drop.
int FindPlaylistTargetRow(const MainWindowState& state, POINT point) {
    const PlaylistPane& pane = state.playlistPane;
    if (!IsPointInChild(state.window, pane.list, point)) {
        return -1;
    }
    LVHITTESTINFO hit{};
    hit.pt = ToChild(state.window, pane.list, point);
    const int row = static_cast<int>(SendMessageW(pane.list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    return GetPlaylistIndexFromVisibleRow(pane, row) >= 0 ? row : -1;
}

// Takes away the marks and gives the mouse back; the drag is over before the capture goes, so the
// capture's change finds nothing to cancel.
void EndTrackDrag(MainWindowState& state) {
    TrackDrag& drag = state.trackDrag;
    const bool wasDragging = drag.isDragging;
    drag.isDragging = false;
    ShowInsertionMark(state.trackPane.list, -1);
    ShowPlaylistTarget(state.playlistPane, drag.targetPlaylistRow, -1);
    drag.dropRow = -1;
    if (wasDragging && GetCapture() == state.window) {
        ReleaseCapture();
    }
}

}  // namespace

void BeginTrackDrag(MainWindowState& state, int dragRow) {
    HWND listView = state.trackPane.list;
    if (GetSelectedPlaylist() == nullptr || dragRow < 0 || dragRow >= GetTrackRowCount(listView)) {
        return;
    }
    const bool rowSelected =
        (SendMessageW(listView, LVM_GETITEMSTATE, static_cast<WPARAM>(dragRow), LVIS_SELECTED) & LVIS_SELECTED) != 0;
    if (!rowSelected) {
        // Without OLE the drag cannot leave the window; an unselected row is then left as it is,
        // as it always was.
        if (!oleDragDropAvailable) {
            return;
        }
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED;
        SendMessageW(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(dragRow), reinterpret_cast<LPARAM>(&item));
    }
    EndTrackDrag(state);
    TrackDrag& drag = state.trackDrag;
    drag.rows = GetSelectedTrackIndices(state.trackPane);
    if (drag.rows.empty()) {
        return;
    }
    drag.isDragging = true;
    SetCapture(state.window);
}

void ContinueTrackDrag(MainWindowState& state, POINT point) {
    TrackDrag& drag = state.trackDrag;
    if (!drag.isDragging) {
        return;
    }
    RECT client{};
    GetClientRect(state.window, &client);
    if (!PtInRect(&client, point)) {
        // Out of the window: the files go to whichever program takes them, as before.
        const std::vector<int> rows = drag.rows;
        EndTrackDrag(state);
        const std::vector<std::wstring> paths = GetExistingTrackPaths(rows);
        if (oleDragDropAvailable && !paths.empty()) {
            StartExternalFileDrag(paths);
        }
        return;
    }
    HWND listView = state.trackPane.list;
    const int dropRow =
        IsPointInChild(state.window, listView, point) ? FindDropRow(listView, ToChild(state.window, listView, point)) : -1;
    if (dropRow != drag.dropRow) {
        drag.dropRow = dropRow;
        ShowInsertionMark(listView, dropRow);
    }
    ShowPlaylistTarget(state.playlistPane, drag.targetPlaylistRow, FindPlaylistTargetRow(state, point));
}

void FinishTrackDrag(MainWindowState& state, POINT point, bool shift) {
    TrackDrag& drag = state.trackDrag;
    if (!drag.isDragging) {
        return;
    }
    ContinueTrackDrag(state, point);
    if (!drag.isDragging) {
        return;  // it left the window
    }
    const std::vector<int> rows = drag.rows;
    const int dropRow = drag.dropRow;
    const int playlistIndex = GetPlaylistIndexFromVisibleRow(state.playlistPane, drag.targetPlaylistRow);
    EndTrackDrag(state);
    if (playlistIndex >= 0) {
        AddSelectedTracksToPlaylist(state, playlistIndex, shift);
        return;
    }
    if (dropRow < 0 || GetSelectedPlaylist() == nullptr) {
        return;
    }
    const int index = currentLibrary.selectedPlaylistIndex;
    // In a filtered list the rows land before the track of the row under the mark, or after the
    // playlist's last track: among the shown rows, where the mark stood.
    const int dropTrack = GetTrackIndexBeforeRow(state.trackPane, dropRow);
    const LibraryChange change =
        RunLibraryStep(LibraryStepKind::MoveTracks, static_cast<int>(rows.size()), LibraryFocus{index, rows},
                       [&](Library& library) { return MoveTracksToRow(library, index, rows, dropTrack); });
    if (!change.applied) {
        return;
    }
    MarkAppStateDirty();
    RefreshSelectedTrackList(state);
    RestoreTrackSelection(state, change.rowsToSelect);
    SetFocus(state.trackPane.list);
}

void CancelTrackDrag(MainWindowState& state) {
    EndTrackDrag(state);
}
