/*
 * Tests the library's undo and redo history. RunStep wraps each operation the way the windows do:
 * begin a step before the operation, run it, then hand the resulting change to the history to
 * keep. Tests compare the library's groups and playlists against snapshots taken before and after,
 * through undo and redo. Other tests check no-op steps, settings and open groups across an undo,
 * dropped redo steps, track storage shared with unchanged playlists, and the step and byte bounds.
 * A seeded random run rebuilds the history's account from scratch each round and compares it with
 * the one the history keeps.
 */
#include "library/library_history.h"

#include "library/track_editing.h"
#include "library/track_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// The title is derived from the path, so distinct paths give distinct titles. The comment stays
// empty unless a caller passes one, which only the heavy and big playlists do, to make tracks
// large.
Track MakeTrack(const std::wstring& path, const std::wstring& comment = {}) {
    Track track;
    track.path = path;
    track.title = L"Title of " + path;
    track.comment = comment;
    return track;
}

// Paths follow the pattern C:\Music\<name>\<index>.mp3, so a1 holds C:\Music\a1\0.mp3 to 5.mp3;
// the metadata case reads rows 2 and 4 by these paths.
Playlist MakePlaylist(const std::wstring& name, int groupId, int trackCount) {
    Playlist playlist;
    playlist.name = name;
    playlist.groupId = groupId;
    for (int index = 0; index < trackCount; ++index) {
        playlist.tracks.push_back(MakeTrack(L"C:\\Music\\" + name + L"\\" + std::to_wstring(index) + L".mp3"));
    }
    return playlist;
}

// Groups New (0), A (1), B (2, collapsed), Empty (3); playlists n1 (New), a1 (A, 6 tracks),
// b1 (B, 3 tracks), a2 (A, 4 tracks); a1 is selected.
Library MakeLibrary() {
    Library library;
    library.playlistGroups = {{0, L"New", true}, {1, L"A", true}, {2, L"B", false}, {3, L"Empty", true}};
    library.nextGroupId = 4;
    library.playlists = {MakePlaylist(L"n1", 0, 0), MakePlaylist(L"a1", 1, 6), MakePlaylist(L"b1", 2, 3),
                         MakePlaylist(L"a2", 1, 4)};
    library.selectedPlaylistIndex = 1;
    return library;
}

// The parts a step changes, without which groups happen to be open.
struct Content {
    // Each group becomes "id:name", for example {1, L"A", true} becomes "1:A", so the expanded
    // flag never takes part in the comparison.
    std::vector<std::wstring> groups;
    std::vector<Playlist> playlists;

    bool operator==(const Content&) const = default;
};

// Builds the comparable part of a library; settings, selection and openness are left out, so they
// are checked separately.
Content GetContent(const Library& library) {
    Content content;
    for (const PlaylistGroup& group : library.playlistGroups) {
        content.groups.push_back(std::to_wstring(group.id) + L":" + group.name);
    }
    content.playlists = library.playlists;
    return content;
}

// Runs an operation as the windows do: begun, run, kept.
LibraryChange RunStep(LibraryHistory& history, Library& library, LibraryStepKind kind, int count,
                      LibraryFocus undoFocus, const std::function<LibraryChange(Library&)>& operation) {
    // The step is begun before the operation mutates the library, so it captures the state that
    // undo must restore. The change is passed on so that steps whose change did not apply can be
    // left out, as the no-change test expects.
    LibraryStep step = BeginLibraryStep(library, kind, count, std::move(undoFocus));
    const LibraryChange change = operation(library);
    KeepLibraryStep(history, std::move(step), library, change);
    return change;
}

struct StepCase {
    const char* name;
    LibraryStepKind kind;
    // The playlist and rows that an undo of this case must select again.
    LibraryFocus undoFocus;
    std::function<LibraryChange(Library&)> operation;
    std::vector<int> redoRows;  // the rows the redo selects; its playlist is the one selected after the step
};

// Every case starts from MakeLibrary. For example, "add tracks" appends two tracks to a1, which
// holds six rows, so its redo selects rows 6 and 7. "delete tracks" removes rows 1, 4 and 5 of
// six, and its redo selects row 1.
std::vector<StepCase> MakeStepCases() {
    std::vector<Track> added{MakeTrack(L"D:\\x.mp3"), MakeTrack(L"D:\\y.mp3")};
    Playlist imported = MakePlaylist(L"imported", 1, 2);
    // These reuse the paths of a1's rows 2 and 4 and add an artist, so the merge changes only
    // those two rows.
    std::vector<Track> read{MakeTrack(L"C:\\Music\\a1\\2.mp3"), MakeTrack(L"C:\\Music\\a1\\4.mp3")};
    read[0].artist = L"Read artist";
    read[1].artist = L"Read artist";
    return {
        {"new playlist", LibraryStepKind::NewPlaylist, {1, {}}, CreatePlaylist, {}},
        {"imported playlist", LibraryStepKind::ImportPlaylist, {1, {}},
         [imported](Library& l) { return AddImportedPlaylist(l, imported); }, {}},
        {"rename", LibraryStepKind::RenamePlaylist, {3, {}},
         [](Library& l) { return RenamePlaylist(l, 3, L"renamed"); }, {}},
        {"delete the selected playlist", LibraryStepKind::DeletePlaylists, {1, {}},
         [](Library& l) { return DeletePlaylist(l, 1); }, {}},
        {"delete playlists", LibraryStepKind::DeletePlaylists, {0, {}},
         [](Library& l) { return DeletePlaylists(l, {0, 3}); }, {}},
        {"move in group", LibraryStepKind::MovePlaylist, {1, {}},
         [](Library& l) { return MovePlaylistInGroup(l, 1, 1); }, {}},
        {"move to group", LibraryStepKind::MoveToGroup, {1, {}},
         [](Library& l) { return MovePlaylistsToGroup(l, {1, 3}, 1, 3); }, {}},
        {"new group", LibraryStepKind::NewGroup, {1, {}}, CreateGroup, {}},
        {"rename group", LibraryStepKind::RenameGroup, {1, {}},
         [](Library& l) { return RenameGroup(l, 1, L"Renamed"); }, {}},
        {"delete group", LibraryStepKind::DeleteGroup, {1, {}}, [](Library& l) { return DeleteGroup(l, 3); }, {}},
        {"move group", LibraryStepKind::MoveGroup, {1, {}}, [](Library& l) { return MoveGroup(l, 2, -1); }, {}},
        {"add tracks", LibraryStepKind::AddTracks, {1, {}}, [added](Library& l) { return AddTracks(l, 1, added); }, {6, 7}},
        {"append an imported file", LibraryStepKind::AppendTracks, {1, {}},
         [added](Library& l) { return AppendImportedTracks(l, 1, added); }, {6, 7}},
        {"move tracks", LibraryStepKind::MoveTracks, {1, {2, 3}}, [](Library& l) { return MoveTracks(l, 1, {2, 3}, 1); }, {3, 4}},
        {"delete tracks", LibraryStepKind::DeleteTracks, {1, {1, 4, 5}},
         [](Library& l) { return DeleteTracks(l, 1, {1, 4, 5}); }, {1}},
        {"merge metadata", LibraryStepKind::GetMetadata, {1, {2, 4}},
         [read](Library& l) {
             // Inside this non-mutable lambda the captured read is const, so a local copy is
             // passed; read stays unchanged each time the case runs.
             std::vector<Track> copy = read;
             return MergeReadMetadata(l, 1, {2, 4}, copy, {true, true});
         }, {2, 4}},
        {"record an export", LibraryStepKind::ExportPlaylist, {3, {}},
         [](Library& l) { return RecordPlaylistExport(l, 3, L"C:\\Lists\\a2.m3u8"); }, {}},
    };
}

// Each case is run on a fresh library and history, so the cases cannot affect one another.
TEST(LibraryHistoryTest, EveryStepIsUndoneAndRedoneExactlyWithWhatCameBackShown) {
    for (const StepCase& c : MakeStepCases()) {
        SCOPED_TRACE(c.name);
        Library library = MakeLibrary();
        LibraryHistory history;
        const Content before = GetContent(library);
        // The count of 2 has no meaning for the operations; it is only checked to be stored in the
        // kept step.
        ASSERT_TRUE(RunStep(history, library, c.kind, 2, c.undoFocus, c.operation).applied);
        const Content after = GetContent(library);
        const int selectedAfter = library.selectedPlaylistIndex;
        // Guards against a case that changes nothing, which would make the undo comparisons pass
        // trivially.
        ASSERT_NE(after, before);
        ASSERT_EQ(history.undoSteps.size(), 1u);
        EXPECT_EQ(history.undoSteps.back().kind, c.kind);
        EXPECT_EQ(history.undoSteps.back().count, 2);

        // Undo, redo and undo again: each side comes back whole, with its focus.
        for (int round = 0; round < 2; ++round) {
            const LibraryChange undone = UndoLibraryStep(history, library);
            // An undo reports every part as changed, so the windows redraw the groups, the
            // playlist list, the tracks and the selection.
            EXPECT_TRUE(undone.applied && undone.groups && undone.playlistList && undone.tracks && undone.selection);
            EXPECT_EQ(GetContent(library), before);
            EXPECT_EQ(library.selectedPlaylistIndex, c.undoFocus.playlistIndex);
            EXPECT_EQ(undone.playlistIndex, c.undoFocus.playlistIndex);
            EXPECT_EQ(undone.rowsToSelect, c.undoFocus.rows);
            EXPECT_FALSE(CanUndoLibraryStep(history));
            ASSERT_TRUE(CanRedoLibraryStep(history));

            const LibraryChange redone = RedoLibraryStep(history, library);
            EXPECT_TRUE(redone.applied);
            EXPECT_EQ(GetContent(library), after);
            EXPECT_EQ(library.selectedPlaylistIndex, selectedAfter);
            EXPECT_EQ(redone.rowsToSelect, c.redoRows);
            EXPECT_FALSE(CanRedoLibraryStep(history));
        }
    }
}

TEST(LibraryHistoryTest, WhatIsNoChangeMakesNoStepAndNothingToUndoIsRefused) {
    Library library = MakeLibrary();
    LibraryHistory history;
    // With empty stacks, both undo and redo return a default LibraryChange.
    EXPECT_EQ(UndoLibraryStep(history, library), LibraryChange{});
    EXPECT_EQ(RedoLibraryStep(history, library), LibraryChange{});
    // Refused, a selection, a group opened, an export recorded that was recorded already.
    RunStep(history, library, LibraryStepKind::RenamePlaylist, 1, {1, {}},
            [](Library& l) { return RenamePlaylist(l, 1, L"  "); });
    // The step kind does not decide whether a step is kept; selecting a playlist changes nothing
    // the history records, so no step remains.
    RunStep(history, library, LibraryStepKind::MovePlaylist, 1, {1, {}},
            [](Library& l) { return SelectPlaylist(l, 2); });
    RunStep(history, library, LibraryStepKind::MovePlaylist, 1, {1, {}},
            [](Library& l) { return ToggleGroupExpanded(l, 2); });
    // The path is set beforehand, so recording the same export path is no change.
    library.playlists[3].filePath = L"C:\\a2.m3u8";
    RunStep(history, library, LibraryStepKind::ExportPlaylist, 1, {3, {}},
            [](Library& l) { return RecordPlaylistExport(l, 3, L"C:\\a2.m3u8"); });
    EXPECT_FALSE(CanUndoLibraryStep(history));
    // Toggling opened group B even though no step was kept; openness is outside the history.
    EXPECT_TRUE(library.playlistGroups[2].expanded);
}

TEST(LibraryHistoryTest, UndoKeepsTheSettingsAndOpenGroupsAndShowsTheFocusedPlaylistsGroup) {
    Library library = MakeLibrary();
    LibraryHistory history;
    // Deletes b1 at index 2; the undo focus names index 2, where b1 returns.
    RunStep(history, library, LibraryStepKind::DeletePlaylists, 1, {2, {}},
            [](Library& l) { return DeletePlaylist(l, 2); });
    // Settings and the groups' openness change after the step; neither is part of it.
    library.splitterX = 333;
    library.sendToApplications.push_back({L"Player", L"C:\\player.exe", L"%files%"});
    library.playlistGroups[1].expanded = false;
    library.playlistGroups[3].expanded = false;

    UndoLibraryStep(history, library);
    EXPECT_EQ(library.playlists[2].name, L"b1");
    EXPECT_EQ(library.selectedPlaylistIndex, 2);
    EXPECT_EQ(library.splitterX, 333);
    EXPECT_EQ(library.sendToApplications.size(), 1u);
    EXPECT_FALSE(library.playlistGroups[1].expanded);
    EXPECT_FALSE(library.playlistGroups[3].expanded);
    EXPECT_TRUE(library.playlistGroups[2].expanded) << "b1's group opens to show it";

    // While only one group may be open, the focused one is that one.
    library.expandOnlyOneGroup = true;
    RedoLibraryStep(history, library);
    // Only New is left open, so the undo must close it and open B, the group of the focused
    // playlist b1.
    library.playlistGroups[0].expanded = true;
    library.playlistGroups[1].expanded = false;
    library.playlistGroups[2].expanded = false;
    UndoLibraryStep(history, library);
    EXPECT_EQ(library.playlistGroups[0].expanded, false);
    EXPECT_EQ(library.playlistGroups[2].expanded, true);
}

TEST(LibraryHistoryTest, ANewStepAfterAnUndoDropsTheRedoSteps) {
    Library library = MakeLibrary();
    LibraryHistory history;
    // Starting from nextGroupId 4, the three new groups push the counter to 7. Two of these groups
    // are then undone and wait in the redo stack.
    RunStep(history, library, LibraryStepKind::NewGroup, 1, {1, {}}, CreateGroup);
    RunStep(history, library, LibraryStepKind::NewGroup, 1, {1, {}}, CreateGroup);
    RunStep(history, library, LibraryStepKind::NewGroup, 1, {1, {}}, CreateGroup);
    UndoLibraryStep(history, library);
    UndoLibraryStep(history, library);
    EXPECT_EQ(history.redoSteps.size(), 2u);
    RunStep(history, library, LibraryStepKind::RenamePlaylist, 1, {1, {}},
            [](Library& l) { return RenamePlaylist(l, 1, L"x"); });
    EXPECT_FALSE(CanRedoLibraryStep(history));
    // The first new group and the rename remain; the two undone group steps are gone.
    EXPECT_EQ(history.undoSteps.size(), 2u);
    // A group made after an undo never takes the id of a group that a redo could bring back.
    EXPECT_GE(library.nextGroupId, 7);
}

TEST(LibraryHistoryTest, StepsShareTheTracksOfEveryPlaylistTheyDidNotChange) {
    Library library = MakeLibrary();
    LibraryHistory history;
    RunStep(history, library, LibraryStepKind::DeleteTracks, 1, {1, {0}},
            [](Library& l) { return DeleteTracks(l, 1, {0}); });
    // The snapshot the delete step keeps of the library as it was before.
    const LibraryContent& kept = history.undoSteps.back().content;
    EXPECT_TRUE(kept.playlists[2].tracks.SharesStorageWith(library.playlists[2].tracks));
    EXPECT_TRUE(kept.playlists[3].tracks.SharesStorageWith(library.playlists[3].tracks));
    // Only playlist 1 was changed, so only its list is a separate copy in the step.
    EXPECT_FALSE(kept.playlists[1].tracks.SharesStorageWith(library.playlists[1].tracks));
    // Even the changed playlist's list holds the very tracks that stayed.
    EXPECT_EQ(kept.playlists[1].tracks.GetEntry(1), library.playlists[1].tracks.GetEntry(0));
}

TEST(LibraryHistoryTest, KeepsAThousandStepsAndFewerOnlyPastTheMemoryBound) {
    Library library = MakeLibrary();
    LibraryHistory history;
    // With 1005 renames and a thousand-step cap, renames 0 to 4 are dropped first.
    for (int step = 0; step < 1005; ++step) {
        RunStep(history, library, LibraryStepKind::RenamePlaylist, 1, {1, {}},
                [step](Library& l) { return RenamePlaylist(l, 1, L"name " + std::to_wstring(step)); });
    }
    EXPECT_EQ(history.undoSteps.size(), MaximumLibrarySteps);
    EXPECT_LT(history.bytes, std::size_t{16} << 20);
    // The oldest went: undoing them all leaves the name of the fifth step.
    while (CanUndoLibraryStep(history)) {
        UndoLibraryStep(history, library);
    }
    EXPECT_EQ(library.playlists[1].name, L"name 4");

    // Steps that each let go of some 25 MB of tracks: the oldest go once the bound is passed.
    ClearLibraryHistory(history);
    // Ten thousand tracks per playlist, each with a 1000-character comment, make each playlist
    // large.
    const std::wstring comment(1000, L'c');
    for (int step = 0; step < 8; ++step) {
        Playlist big;
        big.name = L"big";
        for (int index = 0; index < 10000; ++index) {
            big.tracks.push_back(MakeTrack(std::to_wstring(index), comment));
        }
        // The import and then the delete of the same playlist leave its tracks held only by the
        // history. big is rebuilt on each pass because it is moved into the library.
        RunStep(history, library, LibraryStepKind::ImportPlaylist, 1, {1, {}},
                [&big](Library& l) { return AddImportedPlaylist(l, std::move(big)); });
        const int index = library.selectedPlaylistIndex;
        RunStep(history, library, LibraryStepKind::DeletePlaylists, 1, {index, {}},
                [index](Library& l) { return DeletePlaylist(l, index); });
        EXPECT_LE(history.bytes, MaximumLibraryHistoryBytes);
    }
    // Eight passes make sixteen steps. Fewer than sixteen shows that the oldest were dropped; at
    // least eight shows that dropping stopped once the estimate fit.
    EXPECT_LT(history.undoSteps.size(), 16u);
    EXPECT_GE(history.undoSteps.size(), 8u);
}

// Every row of a playlist, as Select All gives them.
std::vector<int> GetAllRows(const Library& library, int playlistIndex) {
    std::vector<int> rows(library.playlists[static_cast<std::size_t>(playlistIndex)].tracks.size());
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

// Copies the Track values out of the list, as Copy does, rather than taking the shared entries.
std::vector<Track> CopyTracks(const Library& library, int playlistIndex) {
    const TrackList& tracks = library.playlists[static_cast<std::size_t>(playlistIndex)].tracks;
    return std::vector<Track>(tracks.begin(), tracks.end());
}

// One round of Reverse, Select All, Copy, Delete, Paste, each a step as the windows make it.
void RunReverseCopyDeletePaste(LibraryHistory& history, Library& library, int playlistIndex) {
    RunStep(history, library, LibraryStepKind::ReverseTracks, 0, {playlistIndex, {}},
            [playlistIndex](Library& l) { return ReverseTracks(l, playlistIndex, {}); });
    std::vector<Track> copied = CopyTracks(library, playlistIndex);
    const std::vector<int> all = GetAllRows(library, playlistIndex);
    RunStep(history, library, LibraryStepKind::DeleteTracks, static_cast<int>(all.size()), {playlistIndex, all},
            [&all, playlistIndex](Library& l) { return DeleteTracks(l, playlistIndex, all); });
    RunStep(history, library, LibraryStepKind::PasteTracks, static_cast<int>(copied.size()), {playlistIndex, {}},
            [&copied, playlistIndex](Library& l) { return InsertTracks(l, playlistIndex, 0, std::move(copied)); });
}

// What the account should hold, worked out from scratch: the lists steps hold that the library does
// not, and of their tracks those nothing else holds.
struct AccountTruth {
    // Storage identities of track lists that steps hold and the library does not.
    std::set<const void*> lists;
    // Tracks that no list in the library and nothing outside the history holds.
    std::set<const Track*> historyOnlyTracks;
};

// Collects the identities of every live list, then walks the undo and redo steps. For each list
// seen first here, it counts how many times each track appears across the history's lists. A track
// belongs only to the history when its use_count equals that count plus one for the copy kept in
// entries. For example, a track held by two kept lists and nothing else has a use_count of 3.
AccountTruth WorkOutAccount(const LibraryHistory& history, const Library& library) {
    std::set<const void*> live;
    for (const Playlist& playlist : library.playlists) {
        live.insert(playlist.tracks.GetStorageIdentity());
    }
    AccountTruth truth;
    std::map<const Track*, std::pair<SharedTrack, long>> entries;
    const auto take = [&](const LibraryStep& step) {
        for (const Playlist& playlist : step.content.playlists) {
            const void* identity = playlist.tracks.GetStorageIdentity();
            // Lists with no storage identity, lists still live in the library, and lists already
            // counted from an earlier step are skipped, so each list is counted once.
            if (identity == nullptr || live.count(identity) != 0 || !truth.lists.insert(identity).second) {
                continue;
            }
            for (std::size_t index = 0; index < playlist.tracks.size(); ++index) {
                // Keyed on the track's address, so a track shared by several kept lists gets one
                // entry and a higher count.
                auto& entry = entries[&playlist.tracks[index]];
                entry.first = playlist.tracks.GetEntry(index);
                ++entry.second;
            }
        }
    };
    std::for_each(history.undoSteps.begin(), history.undoSteps.end(), take);
    std::for_each(history.redoSteps.begin(), history.redoSteps.end(), take);
    for (const auto& [track, entry] : entries) {
        // The copy taken here holds it once more.
        if (entry.first.use_count() == entry.second + 1) {
            truth.historyOnlyTracks.insert(track);
        }
    }
    return truth;
}

// Reads the account the history keeps, taking only the lists and tracks it marks as counted, in
// the same shape as WorkOutAccount.
AccountTruth ReadAccount(const LibraryHistory& history) {
    AccountTruth read;
    for (const auto& [identity, hold] : history.account.lists) {
        if (hold.counted) {
            read.lists.insert(identity);
        }
    }
    for (const auto& [track, hold] : history.account.tracks) {
        if (hold.counted) {
            read.historyOnlyTracks.insert(track);
        }
    }
    return read;
}

// The account is kept up to date step by step; whatever the steps, undos and redos, it must hold
// exactly what working it out from scratch gives, each list and track once.
TEST(LibraryHistoryTest, TheAccountCountsEachListAndTrackOnceWhateverStepsShareThem) {
    Library library = MakeLibrary();
    LibraryHistory history;
    // A fixed seed makes the 300 rounds repeatable. Cases 0 to 3 make steps, 4 and 5 undo, and the
    // default (6) redoes.
    std::mt19937 random(34);
    int pasted = 0;
    for (int round = 0; round < 300; ++round) {
        // No operation in this loop adds or removes playlists, so the index always stays below the
        // four playlists of MakeLibrary.
        const int playlist = static_cast<int>(random() % library.playlists.size());
        const int size = static_cast<int>(library.playlists[static_cast<std::size_t>(playlist)].tracks.size());
        switch (random() % 7) {
        case 0:
            RunStep(history, library, LibraryStepKind::ReverseTracks, 0, {playlist, {}},
                    [playlist](Library& l) { return ReverseTracks(l, playlist, {}); });
            break;
        case 1:
            // Deleting needs a row to pick; an empty playlist skips the round's step.
            if (size > 0) {
                const int row = static_cast<int>(random() % static_cast<unsigned>(size));
                RunStep(history, library, LibraryStepKind::DeleteTracks, 1, {playlist, {row}},
                        [playlist, row](Library& l) { return DeleteTracks(l, playlist, {row}); });
            }
            break;
        case 2: {
            // The counter gives each pasted track a new path, so no two pasted tracks are equal.
            std::vector<Track> tracks{MakeTrack(L"D:\\pasted\\" + std::to_wstring(++pasted) + L".mp3")};
            RunStep(history, library, LibraryStepKind::PasteTracks, 1, {playlist, {}},
                    [&tracks, playlist](Library& l) { return InsertTracks(l, playlist, 0, std::move(tracks)); });
            break;
        }
        case 3: {
            // The target may be the source playlist itself.
            const int to = static_cast<int>(random() % library.playlists.size());
            const std::vector<int> all = GetAllRows(library, playlist);
            const bool move = (random() & 1) != 0;
            RunStep(history, library, move ? LibraryStepKind::MoveToPlaylist : LibraryStepKind::CopyToPlaylist,
                    size, {playlist, all},
                    [&all, playlist, to, move](Library& l) { return CopyTracksToPlaylist(l, playlist, all, to, move); });
            break;
        }
        case 4:
        case 5:
            UndoLibraryStep(history, library);
            break;
        default:
            RedoLibraryStep(history, library);
            break;
        }
        const AccountTruth truth = WorkOutAccount(history, library);
        const AccountTruth read = ReadAccount(history);
        // ASSERT stops at the first round where the two accounts differ, and the message names
        // that round.
        ASSERT_EQ(read.lists, truth.lists) << "round " << round;
        ASSERT_EQ(read.historyOnlyTracks, truth.historyOnlyTracks) << "round " << round;
    }
    // Clearing must leave no tracks in the account and a byte estimate of zero.
    ClearLibraryHistory(history);
    EXPECT_TRUE(history.account.tracks.empty());
    EXPECT_EQ(history.bytes, 0u);
}

// Tracks of a megabyte each, so that a few hundred pass the bound.
Playlist MakeHeavyPlaylist(const std::wstring& name, int trackCount, std::size_t commentLength) {
    Playlist playlist;
    playlist.name = name;
    playlist.groupId = 1;
    const std::wstring comment(commentLength, L'c');
    for (int index = 0; index < trackCount; ++index) {
        playlist.tracks.push_back(MakeTrack(L"C:\\Heavy\\" + std::to_wstring(index) + L".mp3", comment));
    }
    return playlist;
}

TEST(LibraryHistoryTest, ADeleteLargerThanTheBoundIsUndoneAndRedoneWhole) {
    Library library = MakeLibrary();
    // 160 tracks with 2^19-character comments make this playlist by far the largest.
    library.playlists.push_back(MakeHeavyPlaylist(L"heavy", 160, std::size_t{1} << 19));
    const int heavy = static_cast<int>(library.playlists.size()) - 1;
    LibraryHistory history;
    RunStep(history, library, LibraryStepKind::RenamePlaylist, 1, {1, {}},
            [](Library& l) { return RenamePlaylist(l, 1, L"renamed"); });
    // Taken after the rename, so it is the state the delete's undo must return to.
    const Content before = GetContent(library);

    const std::vector<int> all = GetAllRows(library, heavy);
    RunStep(history, library, LibraryStepKind::DeleteTracks, static_cast<int>(all.size()), {heavy, all},
            [&all, heavy](Library& l) { return DeleteTracks(l, heavy, all); });
    ASSERT_TRUE(library.playlists[static_cast<std::size_t>(heavy)].tracks.empty());
    // Kept though it alone passes the bound; the older step made room for it.
    EXPECT_GT(history.bytes, MaximumLibraryHistoryBytes);
    ASSERT_EQ(history.undoSteps.size(), 1u);

    UndoLibraryStep(history, library);
    EXPECT_EQ(GetContent(library), before);
    // Nothing older remains to undo once the delete is undone.
    EXPECT_FALSE(CanUndoLibraryStep(history));
    RedoLibraryStep(history, library);
    EXPECT_TRUE(library.playlists[static_cast<std::size_t>(heavy)].tracks.empty());
    UndoLibraryStep(history, library);
    EXPECT_EQ(GetContent(library), before);

    // The next step is the newest now, and the big one goes as any older step.
    RunStep(history, library, LibraryStepKind::RenamePlaylist, 1, {1, {}},
            [](Library& l) { return RenamePlaylist(l, 1, L"again"); });
    RunStep(history, library, LibraryStepKind::DeleteTracks, static_cast<int>(all.size()), {heavy, all},
            [&all, heavy](Library& l) { return DeleteTracks(l, heavy, all); });
    EXPECT_EQ(history.undoSteps.size(), 1u);
    EXPECT_TRUE(history.redoSteps.empty());
}

// Tracks that go from the library into two steps at once (a Reverse's list and a Delete's) are
// counted, once: round after round the estimate passes the bound, the oldest rounds go and their
// tracks are freed.
TEST(LibraryHistoryTest, RepeatedRoundsOfReverseCopyDeletePasteStayWithinTheBound) {
    // 2000 tracks with 10000-character comments each.
    Library library = MakeLibrary();
    library.playlists.push_back(MakeHeavyPlaylist(L"heavy", 2000, 10000));
    const int heavy = static_cast<int>(library.playlists.size()) - 1;
    // roundBytes counts only the comment characters, so it is a lower bound on what one round's
    // deleted tracks take.
    const std::size_t roundBytes = std::size_t{2000} * 10000 * sizeof(wchar_t);  // the comments alone
    // Weak pointers to the original tracks show whether anything still holds them after the oldest
    // rounds are dropped.
    std::vector<std::weak_ptr<const Track>> firstTracks;
    for (std::size_t index = 0; index < 2000; ++index) {
        firstTracks.push_back(library.playlists[static_cast<std::size_t>(heavy)].tracks.GetEntry(index));
    }
    LibraryHistory history;
    for (int round = 1; round <= 10; ++round) {
        RunReverseCopyDeletePaste(history, library, heavy);
        EXPECT_LE(history.bytes, MaximumLibraryHistoryBytes) << "round " << round;
        // What the history alone holds: each round's deleted tracks until the oldest go.
        const std::size_t heldRounds = std::min<std::size_t>(round, MaximumLibraryHistoryBytes / roundBytes);
        EXPECT_GE(history.bytes, heldRounds * roundBytes) << "round " << round;
    }
    // The originals were moved into the first round's steps and replaced by copies, so dropping
    // that round must free them all.
    for (const std::weak_ptr<const Track>& track : firstTracks) {
        ASSERT_TRUE(track.expired());
    }
    // The newest rounds still come back whole.
    const Content now = GetContent(library);
    // Three undos reverse the last Paste, Delete and Reverse, bringing back the full 2000 tracks.
    for (int step = 0; step < 3; ++step) {
        UndoLibraryStep(history, library);
    }
    EXPECT_EQ(library.playlists[static_cast<std::size_t>(heavy)].tracks.size(), 2000u);
    for (int step = 0; step < 3; ++step) {
        // Three redos replay the same three steps and must reproduce the current content.
        RedoLibraryStep(history, library);
    }
    EXPECT_EQ(GetContent(library), now);
}

}  // namespace
