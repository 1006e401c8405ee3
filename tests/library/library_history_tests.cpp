#include "library/library_history.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

Track MakeTrack(const std::wstring& path, const std::wstring& comment = {}) {
    Track track;
    track.path = path;
    track.title = L"Title of " + path;
    track.comment = comment;
    return track;
}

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
    std::vector<std::wstring> groups;
    std::vector<Playlist> playlists;

    bool operator==(const Content&) const = default;
};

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
    LibraryStep step = BeginLibraryStep(library, kind, count, std::move(undoFocus));
    const LibraryChange change = operation(library);
    KeepLibraryStep(history, std::move(step), library, change);
    return change;
}

struct StepCase {
    const char* name;
    LibraryStepKind kind;
    LibraryFocus undoFocus;
    std::function<LibraryChange(Library&)> operation;
    std::vector<int> redoRows;  // the rows the redo selects; its playlist is the one selected after the step
};

std::vector<StepCase> MakeStepCases() {
    std::vector<Track> added{MakeTrack(L"D:\\x.mp3"), MakeTrack(L"D:\\y.mp3")};
    Playlist imported = MakePlaylist(L"imported", 1, 2);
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
             std::vector<Track> copy = read;
             return MergeReadMetadata(l, 1, {2, 4}, copy, {true, true});
         }, {2, 4}},
        {"record an export", LibraryStepKind::ExportPlaylist, {3, {}},
         [](Library& l) { return RecordPlaylistExport(l, 3, L"C:\\Lists\\a2.m3u8"); }, {}},
    };
}

TEST(LibraryHistoryTest, EveryStepIsUndoneAndRedoneExactlyWithWhatCameBackShown) {
    for (const StepCase& c : MakeStepCases()) {
        SCOPED_TRACE(c.name);
        Library library = MakeLibrary();
        LibraryHistory history;
        const Content before = GetContent(library);
        ASSERT_TRUE(RunStep(history, library, c.kind, 2, c.undoFocus, c.operation).applied);
        const Content after = GetContent(library);
        const int selectedAfter = library.selectedPlaylistIndex;
        ASSERT_NE(after, before);
        ASSERT_EQ(history.undoSteps.size(), 1u);
        EXPECT_EQ(history.undoSteps.back().kind, c.kind);
        EXPECT_EQ(history.undoSteps.back().count, 2);

        // Undo, redo and undo again: each side comes back whole, with its focus.
        for (int round = 0; round < 2; ++round) {
            const LibraryChange undone = UndoLibraryStep(history, library);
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
    EXPECT_EQ(UndoLibraryStep(history, library), LibraryChange{});
    EXPECT_EQ(RedoLibraryStep(history, library), LibraryChange{});
    // Refused, a selection, a group opened, an export recorded that was recorded already.
    RunStep(history, library, LibraryStepKind::RenamePlaylist, 1, {1, {}},
            [](Library& l) { return RenamePlaylist(l, 1, L"  "); });
    RunStep(history, library, LibraryStepKind::MovePlaylist, 1, {1, {}},
            [](Library& l) { return SelectPlaylist(l, 2); });
    RunStep(history, library, LibraryStepKind::MovePlaylist, 1, {1, {}},
            [](Library& l) { return ToggleGroupExpanded(l, 2); });
    library.playlists[3].filePath = L"C:\\a2.m3u8";
    RunStep(history, library, LibraryStepKind::ExportPlaylist, 1, {3, {}},
            [](Library& l) { return RecordPlaylistExport(l, 3, L"C:\\a2.m3u8"); });
    EXPECT_FALSE(CanUndoLibraryStep(history));
    EXPECT_TRUE(library.playlistGroups[2].expanded);
}

TEST(LibraryHistoryTest, UndoKeepsTheSettingsAndOpenGroupsAndShowsTheFocusedPlaylistsGroup) {
    Library library = MakeLibrary();
    LibraryHistory history;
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
    RunStep(history, library, LibraryStepKind::NewGroup, 1, {1, {}}, CreateGroup);
    RunStep(history, library, LibraryStepKind::NewGroup, 1, {1, {}}, CreateGroup);
    RunStep(history, library, LibraryStepKind::NewGroup, 1, {1, {}}, CreateGroup);
    UndoLibraryStep(history, library);
    UndoLibraryStep(history, library);
    EXPECT_EQ(history.redoSteps.size(), 2u);
    RunStep(history, library, LibraryStepKind::RenamePlaylist, 1, {1, {}},
            [](Library& l) { return RenamePlaylist(l, 1, L"x"); });
    EXPECT_FALSE(CanRedoLibraryStep(history));
    EXPECT_EQ(history.undoSteps.size(), 2u);
    // A group made after an undo never takes the id of a group that a redo could bring back.
    EXPECT_GE(library.nextGroupId, 7);
}

TEST(LibraryHistoryTest, StepsShareTheTracksOfEveryPlaylistTheyDidNotChange) {
    Library library = MakeLibrary();
    LibraryHistory history;
    RunStep(history, library, LibraryStepKind::DeleteTracks, 1, {1, {0}},
            [](Library& l) { return DeleteTracks(l, 1, {0}); });
    const LibraryContent& kept = history.undoSteps.back().content;
    EXPECT_TRUE(kept.playlists[2].tracks.SharesStorageWith(library.playlists[2].tracks));
    EXPECT_TRUE(kept.playlists[3].tracks.SharesStorageWith(library.playlists[3].tracks));
    EXPECT_FALSE(kept.playlists[1].tracks.SharesStorageWith(library.playlists[1].tracks));
    // Even the changed playlist's list holds the very tracks that stayed.
    EXPECT_EQ(kept.playlists[1].tracks.GetEntry(1), library.playlists[1].tracks.GetEntry(0));
}

TEST(LibraryHistoryTest, KeepsAThousandStepsAndFewerOnlyPastTheMemoryBound) {
    Library library = MakeLibrary();
    LibraryHistory history;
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

    // Steps that each let go of 40 MB of tracks: the oldest go once the bound is passed.
    ClearLibraryHistory(history);
    const std::wstring comment(2000, L'c');
    for (int step = 0; step < 8; ++step) {
        Playlist big;
        big.name = L"big";
        for (int index = 0; index < 10000; ++index) {
            big.tracks.push_back(MakeTrack(std::to_wstring(index), comment));
        }
        RunStep(history, library, LibraryStepKind::ImportPlaylist, 1, {1, {}},
                [&big](Library& l) { return AddImportedPlaylist(l, std::move(big)); });
        const int index = library.selectedPlaylistIndex;
        RunStep(history, library, LibraryStepKind::DeletePlaylists, 1, {index, {}},
                [index](Library& l) { return DeletePlaylist(l, index); });
        EXPECT_LE(history.bytes, MaximumLibraryHistoryBytes);
    }
    EXPECT_LT(history.undoSteps.size(), 16u);
    EXPECT_GE(history.undoSteps.size(), 8u);
}

}  // namespace
