#include "library/library_history.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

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

// A step's own records: the lists of playlists and groups and their names. The track lists are
// the account's.
std::size_t EstimateStepBytes(const LibraryContent& content) {
    std::size_t bytes = sizeof(LibraryStep) + content.playlistGroups.capacity() * sizeof(PlaylistGroup) +
                        content.playlists.capacity() * sizeof(Playlist);
    for (const PlaylistGroup& group : content.playlistGroups) {
        bytes += EstimateTextBytes(group.name);
    }
    for (const Playlist& playlist : content.playlists) {
        bytes += EstimateTextBytes(playlist.name) + EstimateTextBytes(playlist.filePath);
    }
    return bytes;
}

// A list's entries and the vector and count around them.
std::size_t EstimateListBytes(const TrackList& tracks) {
    return sizeof(std::vector<SharedTrack>) + 16 + tracks.size() * sizeof(SharedTrack);
}

// The account's own record of a track: its hash node, the allocation's overhead and its bucket.
constexpr std::size_t TrackHoldBytes = sizeof(std::pair<const Track* const, HistoryTrackHold>) + 4 * sizeof(void*);

// Puts a list's entries into the account's tracks or takes them out, noting each track whose count
// may have changed.
void CountList(LibraryHistoryAccount& account, HistoryListHold& hold, bool add, std::vector<const Track*>& changed) {
    const TrackList& list = hold.tracks;
    for (std::size_t index = 0; index < list.size(); ++index) {
        const SharedTrack& entry = list.GetEntry(index);
        if (add) {
            const auto [found, inserted] = account.tracks.try_emplace(entry.get());
            if (inserted) {
                found->second.track = entry;
                found->second.bytes = EstimateTrackBytes(*entry);
                account.bytes += TrackHoldBytes;
            }
            ++found->second.holds;
        } else {
            const auto found = account.tracks.find(entry.get());
            if (found == account.tracks.end()) {
                continue;
            }
            if (--found->second.holds == 0) {
                account.bytes -= (found->second.counted ? found->second.bytes : 0) + TrackHoldBytes;
                account.tracks.erase(found);
                continue;
            }
        }
        changed.push_back(entry.get());
    }
    if (add) {
        account.bytes += EstimateListBytes(list);
    } else {
        account.bytes -= EstimateListBytes(list);
    }
    hold.counted = add;
}

// Notes that a step side holds (delta 1) or let go of (delta -1) the lists of content.
void HoldStepLists(LibraryHistoryAccount& account, const LibraryContent& content, int delta,
                   std::vector<const void*>& touched) {
    for (const Playlist& playlist : content.playlists) {
        const void* identity = playlist.tracks.GetStorageIdentity();
        if (identity == nullptr) {
            continue;
        }
        if (delta > 0) {
            const auto [found, inserted] = account.lists.try_emplace(identity);
            if (inserted) {
                found->second.tracks = playlist.tracks;
            }
            ++found->second.stepCount;
        } else if (const auto found = account.lists.find(identity); found != account.lists.end()) {
            --found->second.stepCount;
        }
        touched.push_back(identity);
    }
}

// Brings the account up to date after steps came or went and the library changed: a list counts
// while a step holds it and the library does not; a track counts once while counted lists are all
// that hold it. Only the touched lists, and the lists the library took up or let go of, are walked.
// A null library is the one seen last, unchanged since.
void SettleAccount(LibraryHistory& history, const Library* library, std::vector<const void*> touched) {
    LibraryHistoryAccount& account = history.account;
    const std::size_t before = account.bytes;
    if (library != nullptr) {
        std::unordered_set<const void*> live;
        for (const Playlist& playlist : library->playlists) {
            if (const void* identity = playlist.tracks.GetStorageIdentity()) {
                live.insert(identity);
            }
        }
        for (const void* identity : account.liveLists) {
            if (live.count(identity) == 0) {
                touched.push_back(identity);
            }
        }
        touched.insert(touched.end(), live.begin(), live.end());
        account.liveLists = std::move(live);
    }

    std::vector<const Track*> changed;
    std::vector<const void*> released;
    for (const void* identity : touched) {
        const auto found = account.lists.find(identity);
        if (found == account.lists.end()) {
            continue;
        }
        HistoryListHold& hold = found->second;
        hold.live = account.liveLists.count(identity) != 0;
        const bool counts = hold.stepCount > 0 && !hold.live;
        if (counts != hold.counted) {
            CountList(account, hold, counts, changed);
        }
        if (hold.stepCount == 0) {
            released.push_back(identity);
        }
    }
    // Lists no step holds go first: the tracks they alone held go with them, and the counts below
    // see what is left.
    for (const void* identity : released) {
        account.lists.erase(identity);
    }
    for (const Track* track : changed) {
        const auto found = account.tracks.find(track);
        if (found == account.tracks.end()) {
            continue;
        }
        HistoryTrackHold& hold = found->second;
        const bool historyOnly = static_cast<std::size_t>(hold.track.use_count()) == hold.holds;
        if (historyOnly != hold.counted) {
            if (historyOnly) {
                account.bytes += hold.bytes;
            } else {
                account.bytes -= hold.bytes;
            }
            hold.counted = historyOnly;
        }
    }
    history.bytes = history.bytes - before + account.bytes;
}

// Equal playlists and groups: a selection, or a group opened or closed on the way, is no step.
bool HasSameContent(const LibraryContent& content, const Library& library) {
    const auto sameGroup = [](const PlaylistGroup& a, const PlaylistGroup& b) { return a.id == b.id && a.name == b.name; };
    return content.playlists == library.playlists &&
           std::equal(content.playlistGroups.begin(), content.playlistGroups.end(), library.playlistGroups.begin(),
                      library.playlistGroups.end(), sameGroup);
}

// The newest step stays whatever it costs; older ones go, oldest first, beyond the limits.
void ForgetOldestSteps(LibraryHistory& history) {
    while (history.undoSteps.size() > 1 &&
           (history.undoSteps.size() > MaximumLibrarySteps || history.bytes > MaximumLibraryHistoryBytes)) {
        std::vector<const void*> touched;
        HoldStepLists(history.account, history.undoSteps.front().content, -1, touched);
        history.bytes -= std::min(history.bytes, history.undoSteps.front().bytes);
        history.undoSteps.pop_front();
        SettleAccount(history, nullptr, std::move(touched));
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

// A step now holding the other side: its records are those of that side.
void ReplaceStepBytes(LibraryHistory& history, LibraryStep& step) {
    history.bytes -= std::min(history.bytes, step.bytes);
    step.bytes = EstimateStepBytes(step.content);
    history.bytes += step.bytes;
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
    step.bytes = EstimateStepBytes(step.content);

    std::vector<const void*> touched;
    for (const LibraryStep& dropped : history.redoSteps) {
        HoldStepLists(history.account, dropped.content, -1, touched);
        history.bytes -= std::min(history.bytes, dropped.bytes);
    }
    history.redoSteps.clear();
    HoldStepLists(history.account, step.content, 1, touched);
    history.bytes += step.bytes;
    ++history.keptStepCount;
    history.undoSteps.push_back(std::move(step));
    SettleAccount(history, &library, std::move(touched));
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
    std::vector<const void*> touched;
    HoldStepLists(history.account, step.content, -1, touched);
    LibraryChange change = SwapContent(step, library, step.undoFocus);
    HoldStepLists(history.account, step.content, 1, touched);
    ReplaceStepBytes(history, step);
    history.redoSteps.push_back(std::move(step));
    SettleAccount(history, &library, std::move(touched));
    return change;
}

LibraryChange RedoLibraryStep(LibraryHistory& history, Library& library) {
    if (history.redoSteps.empty()) {
        return {};
    }
    LibraryStep step = std::move(history.redoSteps.back());
    history.redoSteps.pop_back();
    std::vector<const void*> touched;
    HoldStepLists(history.account, step.content, -1, touched);
    LibraryChange change = SwapContent(step, library, step.redoFocus);
    HoldStepLists(history.account, step.content, 1, touched);
    ReplaceStepBytes(history, step);
    history.undoSteps.push_back(std::move(step));
    SettleAccount(history, &library, std::move(touched));
    return change;
}

void ClearLibraryHistory(LibraryHistory& history) {
    history = LibraryHistory{};
}
