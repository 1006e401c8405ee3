#include "library/library_history.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace {

bool IsTrackStep(LibraryStepKind kind) {
    switch (kind) {
    case LibraryStepKind::AddTracks:
    case LibraryStepKind::AppendTracks:
    case LibraryStepKind::MoveTracks:
    case LibraryStepKind::DeleteTracks:
    case LibraryStepKind::GetMetadata:
    case LibraryStepKind::SortTracks:
    case LibraryStepKind::ReverseTracks:
    case LibraryStepKind::ShuffleTracks:
    case LibraryStepKind::PasteTracks:
    case LibraryStepKind::CutTracks:
    case LibraryStepKind::CopyToPlaylist:
    case LibraryStepKind::MoveToPlaylist:
    case LibraryStepKind::RemoveDuplicates:
    case LibraryStepKind::RelinkTracks:
    case LibraryStepKind::RemoveMissingTracks:
        return true;
    default:
        return false;
    }
}

// Heap bytes of a text beyond the string itself; short texts live inside it.
std::size_t EstimateTextBytes(const std::wstring& text) {
    return text.capacity() > 7 ? (text.capacity() + 1) * sizeof(wchar_t) : 0;
}

std::size_t EstimateTrackBytes(const Track& track) {
    std::size_t bytes = sizeof(Track) + 16;  // and the shared pointer's count
    for (const std::wstring* text :
         {&track.title, &track.artist, &track.album, &track.comment, &track.duration, &track.path, &track.extinfText,
          &track.trackNumber, &track.year, &track.genre, &track.albumArtist, &track.discNumber, &track.format,
          &track.dateModified}) {
        bytes += EstimateTextBytes(*text);
    }
    return bytes;
}

// What the step's content holds that the library does not: its records, the track lists no longer
// in the library, and the tracks only the step still holds.
std::size_t EstimateStepBytes(const LibraryContent& content, const Library& library) {
    std::size_t bytes = sizeof(LibraryStep) + content.playlistGroups.capacity() * sizeof(PlaylistGroup) +
                        content.playlists.capacity() * sizeof(Playlist);
    for (const PlaylistGroup& group : content.playlistGroups) {
        bytes += EstimateTextBytes(group.name);
    }
    std::unordered_set<const void*> liveLists;
    for (const Playlist& playlist : library.playlists) {
        liveLists.insert(playlist.tracks.GetStorageIdentity());
    }
    for (const Playlist& playlist : content.playlists) {
        bytes += EstimateTextBytes(playlist.name) + EstimateTextBytes(playlist.filePath);
        if (playlist.tracks.empty() || liveLists.count(playlist.tracks.GetStorageIdentity()) != 0) {
            continue;
        }
        bytes += playlist.tracks.size() * sizeof(SharedTrack);
        for (std::size_t index = 0; index < playlist.tracks.size(); ++index) {
            // Held by this step alone: the library let go of it.
            if (playlist.tracks.GetEntry(index).use_count() == 1) {
                bytes += EstimateTrackBytes(playlist.tracks[index]);
            }
        }
    }
    return bytes;
}

// Equal playlists and groups: a selection, or a group opened or closed on the way, is no step.
bool HasSameContent(const LibraryContent& content, const Library& library) {
    const auto sameGroup = [](const PlaylistGroup& a, const PlaylistGroup& b) { return a.id == b.id && a.name == b.name; };
    return content.playlists == library.playlists &&
           std::equal(content.playlistGroups.begin(), content.playlistGroups.end(), library.playlistGroups.begin(),
                      library.playlistGroups.end(), sameGroup);
}

void ForgetOldestSteps(LibraryHistory& history) {
    while (!history.undoSteps.empty() &&
           (history.undoSteps.size() > MaximumLibrarySteps || history.bytes > MaximumLibraryHistoryBytes)) {
        history.bytes -= std::min(history.bytes, history.undoSteps.front().bytes);
        history.undoSteps.pop_front();
    }
}

// The rows of focus that exist in the selected playlist.
std::vector<int> GetExistingRows(const Library& library, const std::vector<int>& rows) {
    std::vector<int> existing;
    const Playlist* playlist = FindSelectedPlaylist(library);
    if (playlist == nullptr) {
        return existing;
    }
    for (int row : rows) {
        if (row >= 0 && static_cast<std::size_t>(row) < playlist->tracks.size()) {
            existing.push_back(row);
        }
    }
    return existing;
}

// Shows the focused playlist: its group is opened, and only it while only one may be open.
void ExpandFocusedGroup(Library& library) {
    const Playlist* playlist = FindSelectedPlaylist(library);
    if (playlist == nullptr) {
        return;
    }
    for (PlaylistGroup& group : library.playlistGroups) {
        if (group.id == playlist->groupId) {
            group.expanded = true;
        } else if (library.expandOnlyOneGroup) {
            group.expanded = false;
        }
    }
}

// Trades the library's content with the step's, keeping how the groups are opened, and shows focus.
LibraryChange SwapContent(LibraryStep& step, Library& library, const LibraryFocus& focus) {
    LibraryContent current{std::move(library.playlistGroups), std::move(library.playlists),
                           library.selectedPlaylistIndex};
    library.playlistGroups = std::move(step.content.playlistGroups);
    library.playlists = std::move(step.content.playlists);
    for (PlaylistGroup& group : library.playlistGroups) {
        if (const PlaylistGroup* shown = FindPlaylistGroupById(current.playlistGroups, group.id)) {
            group.expanded = shown->expanded;
        }
        library.nextGroupId = std::max(library.nextGroupId, group.id + 1);
    }
    library.selectedPlaylistIndex = IsValidPlaylistIndex(library, focus.playlistIndex) ? focus.playlistIndex : -1;
    ExpandFocusedGroup(library);
    step.content = std::move(current);

    LibraryChange change;
    change.applied = true;
    change.groups = true;
    change.playlistList = true;
    change.tracks = true;
    change.selection = true;
    change.playlistIndex = library.selectedPlaylistIndex;
    change.rowsToSelect = GetExistingRows(library, focus.rows);
    return change;
}

}  // namespace

LibraryStep BeginLibraryStep(const Library& library, LibraryStepKind kind, int count, LibraryFocus undoFocus) {
    LibraryStep step;
    step.kind = kind;
    step.count = count;
    step.content = LibraryContent{library.playlistGroups, library.playlists, library.selectedPlaylistIndex};
    step.undoFocus = std::move(undoFocus);
    return step;
}

bool KeepLibraryStep(LibraryHistory& history, LibraryStep step, const Library& library, const LibraryChange& change) {
    if (!change.applied || !(change.groups || change.playlistList || change.tracks)) {
        return false;
    }
    if (HasSameContent(step.content, library)) {
        return false;
    }

    step.redoFocus.playlistIndex = library.selectedPlaylistIndex;
    if (IsTrackStep(step.kind)) {
        step.redoFocus.playlistIndex = change.playlistIndex;
        step.redoFocus.rows = change.rowsToSelect;
        const bool added = step.kind == LibraryStepKind::AddTracks || step.kind == LibraryStepKind::AppendTracks;
        if (added && IsValidPlaylistIndex(library, change.playlistIndex)) {
            const auto index = static_cast<std::size_t>(change.playlistIndex);
            const std::size_t first = index < step.content.playlists.size() ? step.content.playlists[index].tracks.size() : 0;
            step.redoFocus.rows.clear();
            for (std::size_t row = first; row < library.playlists[index].tracks.size(); ++row) {
                step.redoFocus.rows.push_back(static_cast<int>(row));
            }
        } else if (step.kind == LibraryStepKind::GetMetadata) {
            step.redoFocus.rows = step.undoFocus.rows;
        }
    }
    step.bytes = EstimateStepBytes(step.content, library);

    for (const LibraryStep& dropped : history.redoSteps) {
        history.bytes -= std::min(history.bytes, dropped.bytes);
    }
    history.redoSteps.clear();
    history.bytes += step.bytes;
    ++history.keptStepCount;
    history.undoSteps.push_back(std::move(step));
    ForgetOldestSteps(history);
    return true;
}

bool CanUndoLibraryStep(const LibraryHistory& history) {
    return !history.undoSteps.empty();
}

bool CanRedoLibraryStep(const LibraryHistory& history) {
    return !history.redoSteps.empty();
}

LibraryChange UndoLibraryStep(LibraryHistory& history, Library& library) {
    if (history.undoSteps.empty()) {
        return {};
    }
    LibraryStep step = std::move(history.undoSteps.back());
    history.undoSteps.pop_back();
    LibraryChange change = SwapContent(step, library, step.undoFocus);
    history.redoSteps.push_back(std::move(step));
    return change;
}

LibraryChange RedoLibraryStep(LibraryHistory& history, Library& library) {
    if (history.redoSteps.empty()) {
        return {};
    }
    LibraryStep step = std::move(history.redoSteps.back());
    history.redoSteps.pop_back();
    LibraryChange change = SwapContent(step, library, step.redoFocus);
    history.undoSteps.push_back(std::move(step));
    return change;
}

void ClearLibraryHistory(LibraryHistory& history) {
    history = LibraryHistory{};
}
