#include "main/panes/track_rows.h"

#include "library/track_find.h"
#include "main/panes/track_text.h"
#include "main/session/session.h"

#include <string>
#include <vector>

namespace {

// The index stands while the playlist's list is the very one it was made of and the list shows the
// same columns.
bool IsFilterIndexCurrent(const TrackPane& pane, const Playlist& playlist) {
    return pane.filterIndexedList == playlist.tracks.GetStorageIdentity() &&
           pane.filterIndexedSize == playlist.tracks.size() && pane.filterIndexedColumns == pane.columns &&
           pane.filterIndex.tracks.size() == playlist.tracks.size();
}

// What a row shows is what the filter reads: each shown column's text, as the cell shows it.
void IndexShownTexts(TrackPane& pane, const Playlist& playlist) {
    const std::vector<TrackColumnId> columns = pane.columns;
    pane.filterIndex = BuildTrackListSearchIndex(playlist.tracks, 0, [&columns](const Track& track, std::wstring& texts) {
        for (std::size_t column = 0; column < columns.size(); ++column) {
            if (column > 0) {
                texts += L'\n';
            }
            texts += GetTrackColumnDisplayText(track, columns[column]);
        }
    });
    pane.filterIndexedList = playlist.tracks.GetStorageIdentity();
    pane.filterIndexedSize = playlist.tracks.size();
    pane.filterIndexedColumns = columns;
}

void ForgetFilterIndex(TrackPane& pane) {
    pane.filterIndex = TrackSearchIndex{};
    pane.filterIndexedList = nullptr;
    pane.filterIndexedSize = 0;
    pane.filterIndexedColumns.clear();
}

// The query goes and the box is emptied; the box's change then finds nothing to apply.
void DropQuery(TrackPane& pane) {
    pane.isFiltered = false;
    pane.filterQuery.clear();
    pane.shownTracks.clear();
    pane.shownTracks.shrink_to_fit();
    if (pane.filterBox != nullptr && GetWindowTextLengthW(pane.filterBox) > 0) {
        SetWindowTextW(pane.filterBox, L"");
    }
}

}  // namespace

void DropTrackFilterQuery(TrackPane& pane) {
    DropQuery(pane);
    ForgetFilterIndex(pane);
}

void UpdateShownTracks(TrackPane& pane, const Playlist& playlist, int playlistIndex) {
    // Text typed for one playlist, applied or still waiting for the pause, is no filter for another.
    if (playlistIndex != pane.filteredPlaylistIndex) {
        if (pane.isFiltered || (pane.filterBox != nullptr && GetWindowTextLengthW(pane.filterBox) > 0)) {
            DropTrackFilterQuery(pane);
        }
        pane.filteredPlaylistIndex = playlistIndex;
    }
    if (!pane.isFiltered) {
        return;
    }
    if (!IsFilterIndexCurrent(pane, playlist)) {
        IndexShownTexts(pane, playlist);
    }
    pane.shownTracks.clear();
    for (const TrackLocation& found : FindTracks(pane.filterIndex, pane.filterQuery)) {
        pane.shownTracks.push_back(found.trackIndex);
    }
}

int GetTrackIndexOfRow(const TrackPane& pane, int row) {
    const Playlist* playlist = GetSelectedPlaylist();
    if (playlist == nullptr || row < 0) {
        return -1;
    }
    if (pane.isFiltered) {
        // Between a change of the library and the list's rebuild, a kept row may name a track gone.
        const int track = static_cast<std::size_t>(row) < pane.shownTracks.size()
                              ? pane.shownTracks[static_cast<std::size_t>(row)]
                              : -1;
        return track >= 0 && static_cast<std::size_t>(track) < playlist->tracks.size() ? track : -1;
    }
    return static_cast<std::size_t>(row) < playlist->tracks.size() ? row : -1;
}
