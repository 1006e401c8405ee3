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
    const int index = currentLibrary.selectedPlaylistIndex;
    const std::vector<int> rows = GetSelectedTrackIndices(state.trackPane.list);
    const LibraryChange change =
        RunLibraryStep(LibraryStepKind::MoveTracks, static_cast<int>(rows.size()), LibraryFocus{index, rows},
                       [&](Library& library) { return MoveTracks(library, index, rows, direction); });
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
    DeleteTrackRowsAsStep(state, LibraryStepKind::DeleteTracks, GetSelectedTrackIndices(state.trackPane.list));
}

void DeleteTrackRowsAsStep(MainWindowState& state, LibraryStepKind kind, const std::vector<int>& rows) {
    if (GetSelectedPlaylist() == nullptr) {
        return;
    }
    const int index = currentLibrary.selectedPlaylistIndex;
    const LibraryChange change =
        RunLibraryStep(kind, static_cast<int>(rows.size()), LibraryFocus{index, rows},
                       [&](Library& library) { return DeleteTracks(library, index, rows); });
    if (!change.applied) {
        return;
    }
    MarkAppStateDirty();
    RefreshSelectedTrackList(state);
    if (!change.rowsToSelect.empty()) {
        RestoreTrackSelection(state, change.rowsToSelect);
    }
}
