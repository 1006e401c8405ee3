#include "main/panes/track_commands.h"

#include "main/panes/track_pane.h"
#include "main/session/app_session.h"
#include "main/session/session.h"

#include <commctrl.h>

#include <vector>

bool MoveSelectedTracks(MainWindowState& state, int direction) {
    if (GetSelectedPlaylist() == nullptr) {
        return false;
    }
    const LibraryChange change = MoveTracks(currentLibrary, currentLibrary.selectedPlaylistIndex,
                                            GetSelectedTrackIndices(state.trackPane.list), direction);
    if (!change.applied) {
        return false;
    }
    RefreshSelectedTrackList(state);
    RestoreTrackSelection(state, change.rowsToSelect);
    SetFocus(state.trackPane.list);
    MarkAppStateDirty();
    return true;
}

void DeleteSelectedTracks(MainWindowState& state) {
    if (GetSelectedPlaylist() == nullptr) {
        return;
    }
    const LibraryChange change = DeleteTracks(currentLibrary, currentLibrary.selectedPlaylistIndex,
                                              GetSelectedTrackIndices(state.trackPane.list));
    if (!change.applied) {
        return;
    }
    MarkAppStateDirty();
    RefreshSelectedTrackList(state);
    if (!change.rowsToSelect.empty()) {
        RestoreTrackSelection(state, change.rowsToSelect);
    }
}
