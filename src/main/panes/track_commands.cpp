#include "main/panes/track_commands.h"

#include "main/session/app_session.h"
#include "main/win32/list_view.h"
#include "main/panes/playlist_pane.h"
#include "main/session/session.h"
#include "main/panes/track_pane.h"
#include "main/panes/track_text.h"

#include <commctrl.h>

#include <vector>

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
