#include "main/panes/track_commands.h"

#include "main/session/app_session.h"
#include "main/win32/list_view.h"
#include "main/main_window/main_window.h"
#include "main/panes/playlist_pane.h"
#include "main/session/session.h"
#include "main/panes/track_pane.h"
#include "main/panes/track_text.h"

#include <commctrl.h>

#include <vector>

namespace {

int GetSelectedTrackCount() {
    return static_cast<int>(SendMessageW(trackListView, LVM_GETSELECTEDCOUNT, 0, 0));
}

void SelectOnlyTrackRow(int row) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    SendMessageW(trackListView, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    RestoreTrackSelection({row});
}

// The point a keyboard-requested menu opens at: below the first selected row, else near the
// list's corner.
POINT GetKeyboardMenuPosition() {
    const int firstSelected = static_cast<int>(
        SendMessageW(trackListView, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
    POINT position{};
    return GetRowMenuPoint(trackListView, firstSelected, position) ? position : GetListCornerMenuPoint(trackListView);
}

}  // namespace

bool MoveSelectedTracks(int direction) {
    if (GetSelectedPlaylist() == nullptr) {
        return false;
    }
    const LibraryChange change = MoveTracks(currentLibrary, currentLibrary.selectedPlaylistIndex,
                                            GetSelectedTrackIndices(trackListView), direction);
    if (!change.applied) {
        return false;
    }
    RefreshSelectedTrackList();
    RestoreTrackSelection(change.rowsToSelect);
    SetFocus(trackListView);
    MarkAppStateDirty();
    return true;
}

void DeleteSelectedTracks() {
    if (GetSelectedPlaylist() == nullptr) {
        return;
    }
    const LibraryChange change =
        DeleteTracks(currentLibrary, currentLibrary.selectedPlaylistIndex, GetSelectedTrackIndices(trackListView));
    if (!change.applied) {
        return;
    }
    MarkAppStateDirty();
    RefreshSelectedTrackList();
    if (!change.rowsToSelect.empty()) {
        RestoreTrackSelection(change.rowsToSelect);
    }
}

void ShowTrackContextMenu(HWND owner, LPARAM lParam) {
    POINT position = PointFromLParam(lParam);
    if (IsKeyboardMenuPoint(position)) {
        position = GetKeyboardMenuPosition();
    } else {
        const int row = HitTestListRow(trackListView, position);
        // A right click on a row outside the selection makes that row the selection.
        if (row >= 0 && (SendMessageW(trackListView, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) &
                         LVIS_SELECTED) == 0) {
            SelectOnlyTrackRow(row);
        }
    }
    SetFocus(trackListView);

    HMENU menu = CreatePopupMenu();
    HMENU sendToMenu = CreatePopupMenu();
    if (menu == nullptr || sendToMenu == nullptr) {
        if (menu != nullptr) {
            DestroyMenu(menu);
        }
        if (sendToMenu != nullptr) {
            DestroyMenu(sendToMenu);
        }
        return;
    }
    const int selectedCount = GetSelectedTrackCount();
    const UINT withTracks = MF_STRING | (selectedCount > 0 ? MF_ENABLED : MF_GRAYED);
    const UINT withFewTracks = MF_STRING | (CanOperateSelectedTracks(trackListView) ? MF_ENABLED : MF_GRAYED);
    const bool anyUsable = AppendSendToApplications(sendToMenu, selectedCount);
    AppendMenuW(menu, withTracks, CommandGetTrackMetadata, T(UiText::GetMetadata));
    AppendMenuW(menu, withFewTracks, CommandOpenTracksInExplorer, T(UiText::OpenInExplorer));
    AppendMenuW(menu, withFewTracks, CommandShowTrackProperties, T(UiText::Properties));
    AppendMenuW(menu, MF_POPUP | (anyUsable ? MF_ENABLED : MF_GRAYED), reinterpret_cast<UINT_PTR>(sendToMenu),
                T(UiText::SendTo));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, withTracks, CommandDeleteTracks, T(UiText::Delete));

    ShowPopupMenuForCommand(owner, menu, position);
}
