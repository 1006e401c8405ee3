#include "main/panes/track_commands.h"

#include "main/session/app_session.h"
#include "main/win32/list_view.h"
#include "main/panes/playlist_pane.h"
#include "main/session/session.h"
#include "main/panes/track_pane.h"
#include "main/panes/track_text.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <vector>

bool MoveSelectedTracks(int direction) {
    if (direction != -1 && direction != 1) {
        return false;
    }
    Playlist* playlist = GetSelectedPlaylist();
    const std::vector<int> selected = GetSelectedTrackIndices(trackListView);
    if (playlist == nullptr || selected.empty() || !AreIndicesContiguous(selected)) {
        return false;
    }
    const int firstSelected = selected.front();
    const int lastSelected = selected.back();
    const int trackCount = static_cast<int>(playlist->tracks.size());
    if (firstSelected < 0 || lastSelected >= trackCount || firstSelected > lastSelected ||
        (direction < 0 && firstSelected == 0) || (direction > 0 && lastSelected == trackCount - 1)) {
        return false;
    }
    // The neighbour on the moving side changes places with the whole block.
    const auto begin = playlist->tracks.begin();
    if (direction < 0) {
        std::rotate(begin + (firstSelected - 1), begin + firstSelected, begin + lastSelected + 1);
    } else {
        std::rotate(begin + firstSelected, begin + lastSelected + 1, begin + lastSelected + 2);
    }
    std::vector<int> movedIndices = selected;
    for (int& index : movedIndices) {
        index += direction;
    }
    playlist->isModified = true;
    RefreshSelectedTrackList();
    RestoreTrackSelection(movedIndices);
    SetFocus(trackListView);
    MarkAppStateDirty();
    return true;
}

void DeleteSelectedTracks() {
    Playlist* playlist = GetSelectedPlaylist();
    if (playlist == nullptr) {
        return;
    }
    const std::vector<int> selected = GetSelectedTrackIndices(trackListView);
    if (selected.empty()) {
        return;
    }
    const int nextSelection = selected.front();
    // One pass over the playlist: erasing scattered rows one by one would move the tail each time.
    std::vector<bool> doomed(playlist->tracks.size(), false);
    for (int index : selected) {
        if (index >= 0 && static_cast<std::size_t>(index) < doomed.size()) {
            doomed[static_cast<std::size_t>(index)] = true;
        }
    }
    std::size_t kept = 0;
    for (std::size_t index = 0; index < playlist->tracks.size(); ++index) {
        if (!doomed[index]) {
            if (kept != index) {
                playlist->tracks[kept] = std::move(playlist->tracks[index]);
            }
            ++kept;
        }
    }
    playlist->tracks.erase(playlist->tracks.begin() + static_cast<std::ptrdiff_t>(kept), playlist->tracks.end());
    playlist->isModified = true;
    MarkAppStateDirty();
    RefreshSelectedTrackList();
    if (!playlist->tracks.empty()) {
        RestoreTrackSelection({std::min(nextSelection, static_cast<int>(playlist->tracks.size()) - 1)});
    }
}
