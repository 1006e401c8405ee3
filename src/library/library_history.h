#pragma once

// Undo and redo: every change the user makes to the groups, the playlists and their tracks is a
// step that can be taken back and taken again. A step keeps the library's playlists and groups as
// they were on its other side; the tracks are shared with the library and with the other steps
// (a playlist's tracks are copied only by the operation that changes them), so a step costs a
// pointer per playlist plus whatever its change took away. Settings are never steps. The history
// lasts for the session and is never saved.

#include "library/library.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// What a step did, for its name in the Edit menu.
enum class LibraryStepKind : std::int32_t {
    NewPlaylist = 0,
    ImportPlaylist = 1,
    RenamePlaylist = 2,
    DeletePlaylists = 3,  // count: the playlists
    MovePlaylist = 4,
    MoveToGroup = 5,
    NewGroup = 6,
    RenameGroup = 7,
    DeleteGroup = 8,
    MoveGroup = 9,
    AddTracks = 10,     // count: the tracks
    AppendTracks = 11,  // count: the tracks
    MoveTracks = 12,
    DeleteTracks = 13,  // count: the tracks
    GetMetadata = 14,
    ExportPlaylist = 15,
    ExportPlaylists = 16,  // count: the playlists
    SortTracks = 17,
    ReverseTracks = 18,
    ShuffleTracks = 19,
    PasteTracks = 20,      // count: the tracks
    CutTracks = 21,        // count: the tracks
    CopyToPlaylist = 22,   // count: the tracks
    MoveToPlaylist = 23,   // count: the tracks
    RemoveDuplicates = 24,
    RelinkTracks = 25,     // count: the tracks given a new path
    RemoveMissingTracks = 26,  // count: the tracks, from one playlist or several
};

// What the panes show when one side of a step comes back: that playlist selected (none for -1)
// and those of its rows selected and scrolled into view.
struct LibraryFocus {
    int playlistIndex = -1;
    std::vector<int> rows;

    bool operator==(const LibraryFocus&) const = default;
};

// The part of the library that steps change.
struct LibraryContent {
    std::vector<PlaylistGroup> playlistGroups;
    std::vector<Playlist> playlists;
    int selectedPlaylistIndex = -1;

    bool operator==(const LibraryContent&) const = default;
};

struct LibraryStep {
    LibraryStepKind kind = LibraryStepKind::NewPlaylist;
    int count = 0;
    LibraryContent content;   // the library on the step's other side
    LibraryFocus undoFocus;   // shown when the step is undone
    LibraryFocus redoFocus;   // shown when the step is done again
    std::size_t bytes = 0;    // its records and names; the track lists are in the history's account
};

// A track list some step holds. Its entries, and the tracks in them, cost the history something
// only while the library does not hold the list itself.
struct HistoryListHold {
    TrackList tracks;            // shares the steps' storage
    std::size_t stepCount = 0;   // step sides holding it
    bool live = false;           // a playlist of the library holds it too
    bool counted = false;        // its entries are in the account's tracks
};

// A track in the counted lists: counted once, however many lists and steps hold it, while nothing
// else (the library above all) does.
struct HistoryTrackHold {
    std::weak_ptr<const Track> track;
    std::size_t holds = 0;  // its entries in counted lists
    std::size_t bytes = 0;
    bool counted = false;
};

// What the steps' track lists cost together, kept up to date as steps come and go and the library
// changes, at the cost of the lists that change.
struct LibraryHistoryAccount {
    std::unordered_map<const void*, HistoryListHold> lists;       // by storage
    std::unordered_map<const Track*, HistoryTrackHold> tracks;
    std::unordered_set<const void*> liveLists;                     // the library's, when last seen
    std::size_t bytes = 0;                                         // the counted lists and tracks
};

struct LibraryHistory {
    std::deque<LibraryStep> undoSteps;  // the last one is undone first
    std::vector<LibraryStep> redoSteps; // the last one is redone first
    std::size_t bytes = 0;              // of the steps in both lists, their account included
    std::uint64_t keptStepCount = 0;    // steps kept in the session, forgotten ones included
    LibraryHistoryAccount account;
};

// At least this many steps are kept unless they pass MaximumLibraryHistoryBytes.
inline constexpr std::size_t MaximumLibrarySteps = 1000;
// About a library of 100,000 tracks (some 90 MiB) and its lists, so that round after round of
// changes to the whole of such a library the history plateaus at one round: the oldest steps go
// beyond it. The newest step is kept whatever it costs: it holds what the library held a moment
// ago, so it costs no more than that.
inline constexpr std::size_t MaximumLibraryHistoryBytes = std::size_t{128} << 20;

// Taken just before an operation: the library as it is, and what to show when the step is undone.
LibraryStep BeginLibraryStep(const Library& library, LibraryStepKind kind, int count, LibraryFocus undoFocus);

// Keeps the step when the operation changed the playlists, groups or tracks; then the redo steps
// are dropped and the oldest steps go beyond the limits. What the redo shows comes from change
// (its playlist and rows; for added tracks, the added rows). True when the step was kept.
bool KeepLibraryStep(LibraryHistory& history, LibraryStep step, const Library& library, const LibraryChange& change);

bool CanUndoLibraryStep(const LibraryHistory& history);
bool CanRedoLibraryStep(const LibraryHistory& history);

// Puts back the other side of the last step and moves the step to the other list. The settings,
// and which groups are expanded, stay as they are; the focused playlist's group is expanded. The
// change reports everything but the settings as changed, with the focus in playlistIndex and
// rowsToSelect. Refused (nothing changed) when there is no step.
LibraryChange UndoLibraryStep(LibraryHistory& history, Library& library);
LibraryChange RedoLibraryStep(LibraryHistory& history, Library& library);

void ClearLibraryHistory(LibraryHistory& history);
