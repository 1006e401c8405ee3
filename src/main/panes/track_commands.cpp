/*
 * Moves and deletes the selected rows of the selected playlist, each as one library step whose
 * focus is the playlist index and the rows. The step's rowsToSelect names rows in the changed
 * playlist, so the list is refreshed before they are selected. Each applied step marks the app
 * state dirty, and a step that did not apply leaves the list and its selection untouched.
 */
#include "main/panes/track_commands.h"

#include "main/panes/track_pane.h"
#include "main/session/app_session.h"
#include "main/session/session.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

bool MoveSelectedTracks(MainWindowState& state, int direction) {
    if (GetSelectedPlaylist() == nullptr) {
        return false;
    }
    const int index = currentLibrary.selectedPlaylistIndex;
    const std::vector<int> rows = GetSelectedTrackIndices(state.trackPane);
    const LibraryChange change =
        RunLibraryStep(LibraryStepKind::MoveTracks, static_cast<int>(rows.size()), LibraryFocus{index, rows},
                       [&](Library& library) { return MoveTracks(library, index, rows, direction); });
    if (!change.applied) {
        return false;
    }
    // Refreshing first matters: rowsToSelect names positions in the moved order, which the list
    // does not show until it is refreshed.
    RefreshSelectedTrackList(state);
    RestoreTrackSelection(state, change.rowsToSelect);
    SetFocus(state.trackPane.list);
    MarkAppStateDirty();
    return true;
}

void DeleteSelectedTracks(MainWindowState& state) {
    DeleteTrackRowsAsStep(state, LibraryStepKind::DeleteTracks, GetSelectedTrackIndices(state.trackPane));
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
    std::vector<int> next = change.rowsToSelect;
    // In a filtered list the track that followed may be hidden: the next shown row takes its place,
    // or the last one when none follows.
    const std::vector<int>& shown = state.trackPane.shownTracks;
    if (state.trackPane.isFiltered && next.size() == 1 && !shown.empty()) {
        // With shown rows 2, 5 and 9, a following track at 6 selects 9; at 10, past them all, the
        // last shown row, 9, is selected.
        const auto following = std::lower_bound(shown.begin(), shown.end(), next.front());
        next = {following != shown.end() ? *following : shown.back()};
    }
    if (!next.empty()) {
        RestoreTrackSelection(state, next);
    }
}
