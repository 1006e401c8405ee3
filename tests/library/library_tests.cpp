/*
 * Exercises the library's editing operations on playlists, groups, tracks and settings as
 * GoogleTest cases. Each case builds a Library, most often the grouped fixture below, and calls
 * one operation. It then checks both the edited library and the returned LibraryChange: its
 * applied flag, the area flags (playlistList, selection, groups, tracks, settings), and the
 * reported indices and rowsToSelect. Refusals are all checked the same way through ExpectRefused,
 * against a copy taken before the call. Table-driven tests rebuild a fresh library for every row,
 * so one case never sees another's edits.
 */
#include "library/library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only the path is set; every other Track field keeps its default, which whole-playlist
// comparisons later rely on.
Track MakeTrack(const std::wstring& path) {
    Track track;
    track.path = path;
    return track;
}

// Adds one track per path, in the given order. filePath and isModified stay at their defaults, so
// a playlist built here equals a brace-built Playlist with an empty file path and false.
Playlist MakePlaylist(const std::wstring& name, int groupId, std::vector<std::wstring> paths = {}) {
    Playlist playlist;
    playlist.name = name;
    playlist.groupId = groupId;
    for (const std::wstring& path : paths) {
        playlist.tracks.push_back(MakeTrack(path));
    }
    return playlist;
}

// Groups New (0), A (1), B (2), Empty (3); playlists in library order:
// n1 (New), a1 (A), b1 (B), a2 (A), a3 (A), b2 (B); a2 is selected.
Library MakeGroupedLibrary() {
    // Group ids equal their indices here, which lets cases pass an id or an index interchangeably
    // for the same group. B is the only collapsed group.
    Library library;
    library.playlistGroups = {{0, L"New", true}, {1, L"A", true}, {2, L"B", false}, {3, L"Empty", true}};
    // One above the highest id 3, so CreateGroup is expected to hand out id 4 and leave 5.
    library.nextGroupId = 4;
    // A and B playlists are interleaved on purpose: a move within a group must skip over other
    // groups' playlists to find its neighbour.
    library.playlists = {MakePlaylist(L"n1", 0), MakePlaylist(L"a1", 1), MakePlaylist(L"b1", 2),
                         MakePlaylist(L"a2", 1), MakePlaylist(L"a3", 1), MakePlaylist(L"b2", 2)};
    // Index 3 is a2, the selection most cases track by name as playlists shift.
    library.selectedPlaylistIndex = 3;
    return library;
}

// Comparing names stands in for comparing positions because every fixture name is distinct.
std::vector<std::wstring> PlaylistNames(const Library& library) {
    std::vector<std::wstring> names;
    for (const Playlist& playlist : library.playlists) {
        names.push_back(playlist.name);
    }
    return names;
}

std::vector<std::wstring> GroupNames(const Library& library) {
    std::vector<std::wstring> names;
    for (const PlaylistGroup& group : library.playlistGroups) {
        names.push_back(group.name);
    }
    return names;
}

// Reads the selection through FindSelectedPlaylist, so "(none)" covers both -1 and any index that
// resolves to no playlist. Checking by name shows that the selection stayed with its playlist even
// when that playlist's index changed.
std::wstring SelectedName(const Library& library) {
    const Playlist* playlist = FindSelectedPlaylist(library);
    return playlist != nullptr ? playlist->name : L"(none)";
}

std::vector<std::wstring> TrackPaths(const Playlist& playlist) {
    std::vector<std::wstring> paths;
    for (const Track& track : playlist.tracks) {
        paths.push_back(track.path);
    }
    return paths;
}

// A refused operation reports so and leaves every byte of the library as it was.
void ExpectRefused(const Library& before, const Library& after, const LibraryChange& change) {
    // A refusal must report applied as false and must not count as a library change.
    EXPECT_FALSE(change.applied);
    EXPECT_FALSE(ChangesLibrary(change));
    // Equality with a default LibraryChange means a refusal sets no flag, no index and no rows to
    // select.
    EXPECT_EQ(change, LibraryChange{});
    // Whole-library equality, so a refusal may not even partially edit the library before giving
    // up.
    EXPECT_EQ(after, before);
}

TEST(FirstRunLibraryTest, HoldsOneSelectedEmptyPlaylistInTheGroupNewAndDefaultSettings) {
    // The first-run library holds exactly one group, New with id 0 and expanded. It holds one
    // empty, unmodified playlist named New Playlist in that group, which is selected.
    const Library library = MakeFirstRunLibrary();
    ASSERT_EQ(library.playlistGroups, (std::vector<PlaylistGroup>{{0, L"New", true}}));
    // One above the only id 0.
    EXPECT_EQ(library.nextGroupId, 1);
    ASSERT_EQ(library.playlists, (std::vector<Playlist>{Playlist{L"New Playlist", L"", 0, {}, false}}));
    EXPECT_EQ(library.selectedPlaylistIndex, 0);
    // Every setting is the state file's default, so an untouched first run saves no settings.
    AppState defaults;
    defaults.playlists = library.playlists;
    defaults.selectedPlaylistIndex = 0;
    // The cast compares only the AppState part of the library against a default AppState carrying
    // the same playlists and selection. Any setting that differs from the state file's default
    // therefore fails here.
    EXPECT_EQ(static_cast<const AppState&>(library), defaults);
    // These pin the concrete defaults: a 240 splitter, a 900 by 600 window, and no remembered
    // position.
    EXPECT_EQ(library.splitterX, 240);
    EXPECT_EQ(library.windowWidth, 900);
    EXPECT_EQ(library.windowHeight, 600);
    EXPECT_FALSE(library.hasWindowPosition);
}

TEST(FirstRunLibraryTest, AStateBecomesALibraryWithItsGroupsRepaired) {
    // The state is deliberately broken. It has two groups sharing id 4 whose names differ only by
    // case, no group with id 0, and a playlist pointing at the missing group 9.
    AppState state;
    state.playlistGroups = {{4, L"Rock", true}, {4, L"rock", false}};
    state.playlists = {MakePlaylist(L"lost", 9), MakePlaylist(L"kept", 4)};
    state.selectedPlaylistIndex = 1;
    state.splitterX = 300;
    // The expected repair puts New first with id 0 and keeps Rock with id 4. The duplicate becomes
    // New Group with id 1, and nextGroupId becomes 5, one above the highest id 4.
    const Library library = MakeLibraryFromState(state);
    EXPECT_EQ(GroupNames(library), (std::vector<std::wstring>{L"New", L"Rock", L"New Group"}));
    EXPECT_EQ(library.playlistGroups[2].id, 1);
    EXPECT_EQ(library.nextGroupId, 5);
    // The playlist of the missing group 9 falls back to group 0, while the one in the surviving
    // group 4 keeps it.
    EXPECT_EQ(library.playlists[0].groupId, 0);
    EXPECT_EQ(library.playlists[1].groupId, 4);
    // Selection and settings such as the splitter pass through unchanged.
    EXPECT_EQ(library.selectedPlaylistIndex, 1);
    EXPECT_EQ(library.splitterX, 300);
}

TEST(PlaylistOperationsTest, NewPlaylistsTakeTheFirstFreeNameInTheOpenedGroupNewAndAreSelected) {
    Library library = MakeGroupedLibrary();
    // New is collapsed here to show that creating a playlist reopens it and so reports a groups
    // change.
    library.playlistGroups[0].expanded = false;
    library.playlists.push_back(MakePlaylist(L"New Playlist", 1));
    library.playlists.push_back(MakePlaylist(L"New Playlist 3", 1));
    // The lower-case name does not occupy New Playlist 2, so the first free name after New
    // Playlist is New Playlist 2.
    library.playlists.push_back(MakePlaylist(L"new playlist 2", 1));
    const LibraryChange change = CreatePlaylist(library);
    ASSERT_TRUE(change.applied);
    EXPECT_TRUE(change.playlistList && change.selection && change.groups);
    // Six fixture playlists plus three added make nine; the new one lands at index 9, the end of
    // the list.
    const int index = static_cast<int>(library.playlists.size()) - 1;
    EXPECT_EQ(change.playlistIndex, index);
    // The new playlist goes to group 0 even though the selected a2 lies in group A, and it starts
    // empty and unmodified.
    EXPECT_EQ(library.playlists.back(), (Playlist{L"New Playlist 2", L"", 0, {}, false}));
    EXPECT_EQ(library.selectedPlaylistIndex, index);
    EXPECT_TRUE(library.playlistGroups[0].expanded);
    // Only exact names block: with "New Playlist 2" taken, the base name is free again once unused.
    Library other;
    other.playlists = {MakePlaylist(L"New Playlist 2", 0)};
    EXPECT_EQ(MakeNewPlaylistName(other), L"New Playlist");
}

TEST(PlaylistOperationsTest, AnImportedPlaylistJoinsTheGroupNewSelectedAndKeepsItsFile) {
    Library library = MakeGroupedLibrary();
    // The loaded playlist claims group 2 and the name of an existing playlist. The expected result
    // keeps the name and moves it to group 0.
    Playlist loaded = MakePlaylist(L"a1", 2, {L"C:\\x.mp3"});
    loaded.filePath = L"C:\\a1.m3u8";
    const LibraryChange change = AddImportedPlaylist(library, loaded);
    ASSERT_TRUE(change.applied);
    // Only a reopened group would set this flag, and New is open in the fixture.
    EXPECT_FALSE(change.groups);  // "New" was already expanded
    loaded.groupId = 0;
    EXPECT_EQ(library.playlists.back(), loaded);
    // Appended after the six fixture playlists, so it sits at index 6 and is selected there.
    EXPECT_EQ(library.selectedPlaylistIndex, 6);
    // The playlist matches its file on import, so it is not marked modified.
    EXPECT_FALSE(library.playlists.back().isModified);
}

TEST(PlaylistOperationsTest, RenamingKeepsTheTypedNameAndRefusesBlankNames) {
    struct Case {
        std::wstring name;
        bool applied;
    };
    // Surrounding spaces are kept as typed, and names may repeat another playlist's (a2, b1).
    // Empty or whitespace-only names are refused.
    const Case cases[] = {
        {L"  spaced  ", true}, {L"a2", true}, {L"b1", true}, {L"", false}, {L" \t ", false},
    };
    for (const Case& test : cases) {
        // The trace shows the name's length rather than the name, since several names are only
        // whitespace.
        SCOPED_TRACE(testing::Message() << "name length " << test.name.size());
        Library library = MakeGroupedLibrary();
        const Library before = library;
        const LibraryChange change = RenamePlaylist(library, 1, test.name);
        if (!test.applied) {
            ExpectRefused(before, library, change);
            continue;
        }
        EXPECT_TRUE(change.playlistList);
        EXPECT_EQ(change.playlistIndex, 1);
        EXPECT_EQ(library.playlists[1].name, test.name);
        // A rename marks the playlist as differing from its file.
        EXPECT_TRUE(library.playlists[1].isModified);
    }
    Library library = MakeGroupedLibrary();
    const Library before = library;
    // Indices 6 and -1 lie outside the six playlists.
    ExpectRefused(before, library, RenamePlaylist(library, 6, L"x"));
    ExpectRefused(before, library, RenamePlaylist(library, -1, L"x"));
}

TEST(PlaylistOperationsTest, DeletingOnePlaylistSelectsTheOneThatFollowedItOrTheNewLast) {
    struct Case {
        int selected;
        int deleted;
        std::wstring selectedAfter;
        bool selectionChanged;
    };
    // In the first row, deleting the selected a2 at 3 selects a3, which moves into index 3. In the
    // third row, deleting a1 shifts a2 from 3 to 2, so the index changes even though the playlist
    // is the same.
    const Case cases[] = {
        {3, 3, L"a3", true},   // the next one in the library, whatever its group
        {5, 5, L"a3", true},   // the last: the new last
        {3, 1, L"a2", true},   // an earlier one: the same playlist, one place up
        {3, 4, L"a2", false},  // a later one: nothing moves
        {-1, 0, L"(none)", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << test.selected << ", deleted " << test.deleted);
        Library library = MakeGroupedLibrary();
        library.selectedPlaylistIndex = test.selected;
        const LibraryChange change = DeletePlaylist(library, test.deleted);
        ASSERT_TRUE(change.applied);
        EXPECT_TRUE(change.playlistList);
        EXPECT_EQ(change.selection, test.selectionChanged);
        // Every row deletes exactly one of six playlists.
        EXPECT_EQ(library.playlists.size(), 5u);
        EXPECT_EQ(SelectedName(library), test.selectedAfter);
    }
    Library only;
    only.playlists = {MakePlaylist(L"only", 0, {L"C:\\a.mp3"})};
    only.selectedPlaylistIndex = 0;
    ASSERT_TRUE(DeletePlaylist(only, 0).applied);
    // Deleting the only playlist leaves an empty list and -1, with no placeholder playlist
    // recreated.
    EXPECT_TRUE(only.playlists.empty());
    EXPECT_EQ(only.selectedPlaylistIndex, -1);
    const Library before = only;
    // On an empty list index 0 is out of range.
    ExpectRefused(before, only, DeletePlaylist(only, 0));
}

TEST(PlaylistOperationsTest, DeletingSeveralPlaylistsKeepsTheRestInOrderAndTheSelectionWithItsPlaylist) {
    struct Case {
        std::vector<int> indices;
        std::vector<std::wstring> namesAfter;
        std::wstring selectedAfter;
    };
    const Case cases[] = {
        {{4, 1}, {L"n1", L"b1", L"a2", L"b2"}, L"a2"},
        {{3}, {L"n1", L"a1", L"b1", L"a3", L"b2"}, L"(none)"},
        {{5, 5, 0}, {L"a1", L"b1", L"a2", L"a3"}, L"a2"},  // duplicates count once
    };
    for (const Case& test : cases) {
        Library library = MakeGroupedLibrary();
        const LibraryChange change = DeletePlaylists(library, test.indices);
        ASSERT_TRUE(change.applied);
        EXPECT_EQ(PlaylistNames(library), test.namesAfter);
        EXPECT_EQ(SelectedName(library), test.selectedAfter);
    }
    // An empty list, any negative index or any index past the end refuses the whole deletion,
    // including valid indices listed beside it.
    for (const std::vector<int>& refused : {std::vector<int>{}, {-1, 2}, {2, 6}}) {
        Library library = MakeGroupedLibrary();
        const Library before = library;
        ExpectRefused(before, library, DeletePlaylists(library, refused));
    }
}

TEST(PlaylistOperationsTest, APlaylistTradesPlacesWithItsNeighbourInTheSameGroupOnly) {
    struct Case {
        int index;
        int direction;
        std::vector<std::wstring> namesAfter;  // empty: refused
        int selectedAfter;
    };
    const Case cases[] = {
        {3, -1, {L"n1", L"a2", L"b1", L"a1", L"a3", L"b2"}, 1},  // past b1 of another group
        {3, 1, {L"n1", L"a1", L"b1", L"a3", L"a2", L"b2"}, 4},
        {1, 1, {L"n1", L"a2", L"b1", L"a1", L"a3", L"b2"}, 1},   // the selected one is displaced
        {5, -1, {L"n1", L"a1", L"b2", L"a2", L"a3", L"b1"}, 3},  // not selected: selection stays
        {1, -1, {}, 3},                                           // first of its group
        {4, 1, {}, 3},                                            // last of its group
        {0, 1, {}, 3},                                            // alone in its group
        {3, 0, {}, 3},
        {3, 2, {}, 3},
        {6, -1, {}, 3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "index " << test.index << ", direction " << test.direction);
        Library library = MakeGroupedLibrary();
        const Library before = library;
        const LibraryChange change = MovePlaylistInGroup(library, test.index, test.direction);
        if (test.namesAfter.empty()) {
            ExpectRefused(before, library, change);
            continue;
        }
        EXPECT_TRUE(change.playlistList);
        EXPECT_EQ(PlaylistNames(library), test.namesAfter);
        EXPECT_EQ(library.selectedPlaylistIndex, test.selectedAfter);
        // The selection flag is set exactly when the selected index left 3.
        EXPECT_EQ(change.selection, test.selectedAfter != 3);
    }
}

TEST(PlaylistOperationsTest, SelectingAcceptsOnlyAPlaylistAndReportsOnlyARealChange) {
    Library library = MakeGroupedLibrary();
    // Selecting the already selected playlist is accepted but reports nothing to redraw.
    LibraryChange change = SelectPlaylist(library, 3);
    EXPECT_TRUE(change.applied);
    EXPECT_FALSE(ChangesLibrary(change));
    change = SelectPlaylist(library, 0);
    EXPECT_TRUE(change.selection);
    EXPECT_EQ(library.selectedPlaylistIndex, 0);
    const Library before = library;
    ExpectRefused(before, library, SelectPlaylist(library, 6));
    ExpectRefused(before, library, SelectPlaylist(library, -1));

    // 17 is past the six playlists; clearing turns it into -1 and reports a selection change. A
    // second call finds nothing to clear.
    library.selectedPlaylistIndex = 17;
    EXPECT_TRUE(ClearInvalidPlaylistSelection(library).selection);
    EXPECT_EQ(library.selectedPlaylistIndex, -1);
    EXPECT_FALSE(ChangesLibrary(ClearInvalidPlaylistSelection(library)));
}

// The organizer's "Move to": the moved playlists go right behind the target's last playlist, in
// their former order, and the main window's selection follows its playlist.
TEST(OrganizerRulesTest, MovingPlaylistsToAGroupPlacesThemBehindItsLastPlaylist) {
    struct Case {
        const char* what;
        std::vector<int> indices;
        int fromGroupId;
        int targetGroupId;
        std::vector<std::wstring> namesAfter;  // empty: refused
        std::wstring selectedAfter;
    };
    const Case cases[] = {
        {"two of A to B, whose last playlist lies after them", {3, 1}, 1, 2,
         {L"n1", L"b1", L"a3", L"b2", L"a1", L"a2"}, L"a2"},
        {"B to New, whose playlists lie before them", {2, 5}, 2, 0,
         {L"n1", L"b1", L"b2", L"a1", L"a2", L"a3"}, L"a2"},
        {"to an empty group: the end of the list", {4}, 1, 3,
         {L"n1", L"a1", L"b1", L"a2", L"b2", L"a3"}, L"a2"},
        {"an unselected one moving leaves the selection on its playlist", {0}, 0, 1,
         {L"a1", L"b1", L"a2", L"a3", L"n1", L"b2"}, L"a2"},
        {"the target is the shown group", {1}, 1, 1, {}, L""},
        {"the target does not exist", {1}, 1, 9, {}, L""},
        {"the shown group does not exist", {1}, 9, 2, {}, L""},
        {"nothing selected", {}, 1, 2, {}, L""},
        {"an index outside the playlists", {1, 6}, 1, 2, {}, L""},
        {"a negative index", {-1}, 1, 2, {}, L""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Library library = MakeGroupedLibrary();
        const Library before = library;
        const LibraryChange change =
            MovePlaylistsToGroup(library, test.indices, test.fromGroupId, test.targetGroupId);
        if (test.namesAfter.empty()) {
            ExpectRefused(before, library, change);
            continue;
        }
        EXPECT_TRUE(change.playlistList);
        EXPECT_EQ(PlaylistNames(library), test.namesAfter);
        EXPECT_EQ(SelectedName(library), test.selectedAfter);
        // Each moved playlist, found by its old name, must now carry the target group's id.
        for (int index : test.indices) {
            const std::wstring& name = before.playlists[static_cast<std::size_t>(index)].name;
            for (const Playlist& playlist : library.playlists) {
                if (playlist.name == name) {
                    EXPECT_EQ(playlist.groupId, test.targetGroupId);
                }
            }
        }
        // Moving into a group does not expand or otherwise touch the groups.
        EXPECT_EQ(library.playlistGroups, before.playlistGroups);
    }
    // No selection stays none.
    Library library = MakeGroupedLibrary();
    library.selectedPlaylistIndex = -1;
    // a1 moves to B with nothing selected; the index stays -1 instead of following any playlist.
    ASSERT_TRUE(MovePlaylistsToGroup(library, {1}, 1, 2).applied);
    EXPECT_EQ(library.selectedPlaylistIndex, -1);
}

TEST(OrganizerRulesTest, APlaylistMovesIntoAGroupBeforeAGivenPlaylistOrAtItsEnd) {
    // n1 (New), a1 (A), b1 (B), a2 (A, selected), a3 (A), b2 (B); the group Empty has none.
    struct Case {
        const char* what;
        int playlistIndex;
        int targetGroupId;
        int beforePlaylistIndex;  // -1: the group's end
        std::vector<std::wstring> namesAfter;  // empty: refused
        std::wstring selectedAfter;
        int movedIndexAfter;
    };
    const Case cases[] = {
        {"a3 up before a1 in its own group", 4, 1, 1, {L"n1", L"a3", L"a1", L"b1", L"a2", L"b2"}, L"a2", 1},
        {"a1 to the end of its own group", 1, 1, -1, {L"n1", L"b1", L"a2", L"a3", L"a1", L"b2"}, L"a2", 4},
        {"b1 into A before a2: the same place in the list", 2, 1, 3,
         {L"n1", L"a1", L"b1", L"a2", L"a3", L"b2"}, L"a2", 2},
        {"the selected a2 into B before b1", 3, 2, 2, {L"n1", L"a1", L"a2", L"b1", L"a3", L"b2"}, L"a2", 2},
        {"n1 to the end of B, behind its last playlist", 0, 2, -1,
         {L"a1", L"b1", L"a2", L"a3", L"b2", L"n1"}, L"a2", 5},
        {"into an empty group: the end of the list", 1, 3, -1, {L"n1", L"b1", L"a2", L"a3", L"b2", L"a1"}, L"a2", 5},
        {"the last playlist into an empty group stays last", 5, 3, -1,
         {L"n1", L"a1", L"b1", L"a2", L"a3", L"b2"}, L"a2", 5},
        {"before itself", 3, 1, 3, {}, L"", -1},
        {"already just before the given playlist", 3, 1, 4, {}, L"", -1},
        {"already the last of its group", 4, 1, -1, {}, L"", -1},
        {"before a playlist of another group", 1, 2, 3, {}, L"", -1},
        {"a group that does not exist", 1, 9, -1, {}, L"", -1},
        {"an index outside the playlists", 6, 1, -1, {}, L"", -1},
        {"a negative index", -1, 1, -1, {}, L"", -1},
        {"before a playlist outside the playlists", 1, 1, 7, {}, L"", -1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Library library = MakeGroupedLibrary();
        const Library before = library;
        const LibraryChange change =
            MovePlaylistIntoGroup(library, test.playlistIndex, test.targetGroupId, test.beforePlaylistIndex);
        if (test.namesAfter.empty()) {
            ExpectRefused(before, library, change);
            continue;
        }
        EXPECT_TRUE(change.playlistList);
        EXPECT_EQ(change.playlistIndex, test.movedIndexAfter);
        EXPECT_EQ(PlaylistNames(library), test.namesAfter);
        EXPECT_EQ(SelectedName(library), test.selectedAfter);
        // The selection flag must match whether the selected index actually moved.
        EXPECT_EQ(change.selection, library.selectedPlaylistIndex != before.selectedPlaylistIndex);
        const Playlist& moved = library.playlists[static_cast<std::size_t>(test.movedIndexAfter)];
        EXPECT_EQ(moved.name, before.playlists[static_cast<std::size_t>(test.playlistIndex)].name);
        EXPECT_EQ(moved.groupId, test.targetGroupId);
        // Every other playlist keeps its group, and the groups (expansion included) are untouched.
        for (std::size_t index = 0; index < library.playlists.size(); ++index) {
            for (const Playlist& old : before.playlists) {
                if (index != static_cast<std::size_t>(test.movedIndexAfter) && old.name == library.playlists[index].name) {
                    EXPECT_EQ(library.playlists[index].groupId, old.groupId) << ::testing::PrintToString(old.name);
                }
            }
        }
        EXPECT_EQ(library.playlistGroups, before.playlistGroups);
    }
    // No selection stays none.
    Library library = MakeGroupedLibrary();
    library.selectedPlaylistIndex = -1;
    // a1 goes into B before b2 at 5. Once a1 is removed, b2 is at 4, so a1 lands at 4 ahead of it
    // and the selection stays -1.
    ASSERT_TRUE(MovePlaylistIntoGroup(library, 1, 2, 5).applied);
    EXPECT_EQ(library.selectedPlaylistIndex, -1);
    EXPECT_EQ(PlaylistNames(library), (std::vector<std::wstring>{L"n1", L"b1", L"a2", L"a3", L"a1", L"b2"}));
}

TEST(OrganizerRulesTest, AGroupsPlaylistRowsMoveAsABlockAndOtherGroupsStayInPlace) {
    // Group A's rows are a1, a2, a3 at positions 1, 3, 4; a2 is the main window's selection.
    struct Case {
        const char* what;
        std::vector<int> rows;
        int direction;
        std::vector<std::wstring> namesAfter;  // empty: refused
        std::wstring selectedAfter;
        std::vector<int> rowsToSelect;
    };
    const Case cases[] = {
        {"rows 1-2 up", {1, 2}, -1, {L"n1", L"a2", L"b1", L"a3", L"a1", L"b2"}, L"a2", {0, 1}},
        {"row 0 down", {0}, 1, {L"n1", L"a2", L"b1", L"a1", L"a3", L"b2"}, L"a2", {1}},
        {"rows 0-1 down", {0, 1}, 1, {L"n1", L"a3", L"b1", L"a1", L"a2", L"b2"}, L"a2", {1, 2}},
        {"the first row up", {0, 1}, -1, {}, L"", {}},
        {"the last row down", {2}, 1, {}, L"", {}},
        {"rows with a gap", {0, 2}, 1, {}, L"", {}},
        {"no rows", {}, 1, {}, L"", {}},
        {"a row past the group", {3}, -1, {}, L"", {}},
        {"no direction", {1}, 0, {}, L"", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Library library = MakeGroupedLibrary();
        const Library before = library;
        // Group 1 is A; rows count positions among A's playlists, not library indices.
        const LibraryChange change = MovePlaylistRowsInGroup(library, 1, test.rows, test.direction);
        if (test.namesAfter.empty()) {
            ExpectRefused(before, library, change);
            continue;
        }
        EXPECT_EQ(PlaylistNames(library), test.namesAfter);
        EXPECT_EQ(SelectedName(library), test.selectedAfter);
        EXPECT_EQ(change.rowsToSelect, test.rowsToSelect);
    }
    // Rows 3-4 of five moved up give 1, 3, 4, 2, 5 with rows 2-3 selected.
    Library five;
    five.playlists = {MakePlaylist(L"1", 0), MakePlaylist(L"2", 0), MakePlaylist(L"3", 0), MakePlaylist(L"4", 0),
                      MakePlaylist(L"5", 0)};
    five.selectedPlaylistIndex = 1;
    // Rows 2 and 3 ("3", "4") move up over "2", which goes to index 3. The selection follows "2"
    // there, so the selection flag is set.
    const LibraryChange change = MovePlaylistRowsInGroup(five, 0, {2, 3}, -1);
    EXPECT_EQ(PlaylistNames(five), (std::vector<std::wstring>{L"1", L"3", L"4", L"2", L"5"}));
    EXPECT_EQ(change.rowsToSelect, (std::vector<int>{1, 2}));
    EXPECT_EQ(SelectedName(five), L"2");
    EXPECT_TRUE(change.selection);
}

TEST(OrganizerRulesTest, NewGroupsTakeTheNextNameAndIdLastAndCollapsedWhenAnotherIsTheOpenOne) {
    struct Case {
        bool expandOnlyOne;
        bool othersExpanded;
        bool expandedAfter;
    };
    // A new group starts expanded unless only one group may be open and another one already is.
    const Case cases[] = {{false, true, true}, {true, true, false}, {true, false, true}};
    for (const Case& test : cases) {
        Library library = MakeGroupedLibrary();
        library.expandOnlyOneGroup = test.expandOnlyOne;
        for (PlaylistGroup& group : library.playlistGroups) {
            group.expanded = test.othersExpanded;
        }
        const LibraryChange change = CreateGroup(library);
        ASSERT_TRUE(change.applied);
        EXPECT_TRUE(change.groups);
        // Appended after the four fixture groups, with id 4 taken from nextGroupId.
        EXPECT_EQ(change.groupIndex, 4);
        EXPECT_EQ(library.playlistGroups.back(), (PlaylistGroup{4, L"New Group", test.expandedAfter}));
        EXPECT_EQ(library.nextGroupId, 5);
    }
    Library library = MakeGroupedLibrary();
    // Group names clash regardless of case, unlike playlist names. A group named in lower case
    // blocks New Group, so the next free name is New Group 2.
    library.playlistGroups[3].name = L"new group";
    ASSERT_TRUE(CreateGroup(library).applied);
    EXPECT_EQ(library.playlistGroups.back().name, L"New Group 2");
}

TEST(OrganizerRulesTest, RenamingAGroupRefusesTheFirstGroupAndBlankTakenOrReservedNames) {
    struct Case {
        int groupIndex;
        std::wstring name;
        bool applied;
    };
    const Case cases[] = {
        {1, L"Jazz", true},  {1, L"a", true},       // its own name in another case
        {1, L"A ", true},    {1, L"b", false},      // a name equal to another's but for case
        {1, L"", false},     {1, L"   ", false},    {1, L"NEW", false}, {1, L"new", false},
        {0, L"Inbox", false}, {4, L"Jazz", false}, {-1, L"Jazz", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "group " << test.groupIndex);
        Library library = MakeGroupedLibrary();
        const Library before = library;
        const LibraryChange change = RenameGroup(library, test.groupIndex, test.name);
        if (!test.applied) {
            ExpectRefused(before, library, change);
            continue;
        }
        EXPECT_TRUE(change.groups);
        EXPECT_EQ(library.playlistGroups[static_cast<std::size_t>(test.groupIndex)].name, test.name);
        // The rename keeps the group's id, so playlists stay attached to it.
        EXPECT_EQ(library.playlistGroups[static_cast<std::size_t>(test.groupIndex)].id, 1);
    }
}

TEST(OrganizerRulesTest, OnlyEmptyGroupsOtherThanTheFirstAreDeleted) {
    struct Case {
        int groupId;
        bool applied;
        int groupIndexAfter;
    };
    const Case cases[] = {
        {3, true, 2},    // the last group: the new last is shown
        {0, false, -1},  // the first group, even when empty
        {1, false, -1},  // holds playlists
        {7, false, -1},  // missing
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "group id " << test.groupId);
        Library library = MakeGroupedLibrary();
        // Dropping n1 empties New so that the first-group rule, not emptiness, is what refuses it.
        library.playlists.erase(library.playlists.begin());  // "New" is empty now
        // CanDeletePlaylistGroup must predict DeleteGroup's answer for every row.
        EXPECT_EQ(CanDeletePlaylistGroup(library, test.groupId), test.applied);
        const Library before = library;
        const LibraryChange change = DeleteGroup(library, test.groupId);
        if (!test.applied) {
            ExpectRefused(before, library, change);
            continue;
        }
        EXPECT_EQ(change.groupIndex, test.groupIndexAfter);
        EXPECT_EQ(FindGroupIndexById(library, test.groupId), -1);
        // Deleting a group only removes an empty one, so no playlist changes.
        EXPECT_EQ(library.playlists, before.playlists);
    }
    // A group in the middle: the group that took its place is shown.
    Library library = MakeGroupedLibrary();
    // Spare (id 8) is inserted at index 1; after its deletion A is back at index 1 and is the one
    // reported.
    library.playlistGroups.insert(library.playlistGroups.begin() + 1, PlaylistGroup{8, L"Spare", true});
    EXPECT_EQ(DeleteGroup(library, 8).groupIndex, 1);
    // These take ids: id 3 (Empty) holds no playlist, while id 2 (B) holds b1 and b2.
    EXPECT_TRUE(IsPlaylistGroupEmpty(library, 3));
    EXPECT_FALSE(IsPlaylistGroupEmpty(library, 2));
}

TEST(OrganizerRulesTest, GroupsMoveButNeverTheFirstAndNeverAboveIt) {
    struct Case {
        int groupIndex;
        int direction;
        std::vector<std::wstring> namesAfter;  // empty: refused
    };
    const Case cases[] = {
        {2, -1, {L"New", L"B", L"A", L"Empty"}},
        {2, 1, {L"New", L"A", L"Empty", L"B"}},
        {1, -1, {}},  // above the first group
        {0, 1, {}},   // the first group itself
        {3, 1, {}},   // past the end
        {2, 0, {}},
        {9, -1, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "group " << test.groupIndex << ", direction " << test.direction);
        Library library = MakeGroupedLibrary();
        const Library before = library;
        const LibraryChange change = MoveGroup(library, test.groupIndex, test.direction);
        if (test.namesAfter.empty()) {
            ExpectRefused(before, library, change);
            continue;
        }
        EXPECT_EQ(GroupNames(library), test.namesAfter);
        EXPECT_EQ(change.groupIndex, test.groupIndex + test.direction);
        // Playlists hold group ids, so reordering groups leaves every playlist as it was.
        EXPECT_EQ(library.playlists, before.playlists);  // playlists refer to groups by id
    }
}

TEST(GroupExpansionTest, TogglingOpensOnlyOneGroupWhileTheOptionIsOn) {
    Library library = MakeGroupedLibrary();  // New, A, Empty open; B closed
    // With the option off, toggling A closes it without touching New.
    ASSERT_TRUE(ToggleGroupExpanded(library, 1).groups);
    EXPECT_FALSE(library.playlistGroups[1].expanded);
    EXPECT_TRUE(library.playlistGroups[0].expanded);

    // Turning the option on is a settings change. It also closes every group, here New, A and
    // Empty, which is a groups change.
    LibraryChange change = SetExpandOnlyOneGroup(library, true);
    EXPECT_TRUE(change.settings && change.groups);
    for (const PlaylistGroup& group : library.playlistGroups) {
        EXPECT_FALSE(group.expanded);
    }
    ToggleGroupExpanded(library, 2);
    // With the option on, opening A closes B, which was opened just before.
    ToggleGroupExpanded(library, 1);
    EXPECT_TRUE(library.playlistGroups[1].expanded);
    EXPECT_FALSE(library.playlistGroups[2].expanded);
    ToggleGroupExpanded(library, 1);  // closing the open one leaves none open
    EXPECT_FALSE(library.playlistGroups[1].expanded);

    // Expanding on demand ignores the option, and reports only a real change.
    EXPECT_TRUE(ExpandGroup(library, 2).groups);
    EXPECT_TRUE(ExpandGroup(library, 1).groups);
    EXPECT_TRUE(library.playlistGroups[1].expanded && library.playlistGroups[2].expanded);
    const Library before = library;
    // Expanding an already open group is refused, not reported as a no-op.
    ExpectRefused(before, library, ExpandGroup(library, 1));
    ExpectRefused(before, library, ExpandGroup(library, 42));
    // 4 is past the last of the four groups.
    ExpectRefused(before, library, ToggleGroupExpanded(library, 4));

    // Turning the option off changes only the setting; groups that were open stay open.
    change = SetExpandOnlyOneGroup(library, false);
    EXPECT_TRUE(change.settings);
    EXPECT_FALSE(change.groups);
    EXPECT_TRUE(library.playlistGroups[1].expanded);
}

TEST(TrackOperationsTest, ABlockOfConsecutiveRowsMovesOnePlaceAndItsNeighbourTakesTheFarEnd) {
    const std::vector<std::wstring> ten = {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"};
    struct Case {
        const char* what;
        std::vector<int> rows;
        int direction;
        std::vector<std::wstring> pathsAfter;  // empty: refused
    };
    const Case cases[] = {
        {"rows 2-4 up", {2, 3, 4}, -1, {L"0", L"2", L"3", L"4", L"1", L"5", L"6", L"7", L"8", L"9"}},
        {"rows 2-4 down", {2, 3, 4}, 1, {L"0", L"1", L"5", L"2", L"3", L"4", L"6", L"7", L"8", L"9"}},
        {"the last row up", {9}, -1, {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"9", L"8"}},
        {"rows 0-1 up", {0, 1}, -1, {}},
        {"the last row down", {8, 9}, 1, {}},
        {"rows 2 and 4", {2, 4}, -1, {}},
        {"rows 2 and 4 down", {2, 4}, 1, {}},
        {"no rows", {}, 1, {}},
        {"a row past the end", {9, 10}, -1, {}},
        {"a negative row", {-1, 0}, 1, {}},
        {"no direction", {3}, 0, {}},
        {"two places", {3}, 2, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Library library;
        // The untouched first playlist checks that only the addressed playlist changes.
        library.playlists = {MakePlaylist(L"other", 0, {L"x"}), MakePlaylist(L"ten", 0, ten)};
        const Library before = library;
        const LibraryChange change = MoveTracks(library, 1, test.rows, test.direction);
        if (test.pathsAfter.empty()) {
            ExpectRefused(before, library, change);
            continue;
        }
        EXPECT_TRUE(change.tracks);
        EXPECT_EQ(change.playlistIndex, 1);
        EXPECT_EQ(TrackPaths(library.playlists[1]), test.pathsAfter);
        EXPECT_TRUE(library.playlists[1].isModified);
        EXPECT_EQ(library.playlists[0], before.playlists[0]);
        // rowsToSelect must be the moved rows shifted by the direction: rows 2 to 4 up give 1 to
        // 3.
        std::vector<int> moved = test.rows;
        for (int& row : moved) {
            row += test.direction;
        }
        EXPECT_EQ(change.rowsToSelect, moved);
    }
    Library library;
    const Library before = library;
    // With no playlists, playlist index 0 is out of range.
    ExpectRefused(before, library, MoveTracks(library, 0, {0}, 1));
}

TEST(TrackOperationsTest, DeletingRowsSelectsTheRowThatTookTheFirstOnesPlace) {
    struct Case {
        std::vector<int> rows;
        std::vector<std::wstring> pathsAfter;
        std::vector<int> rowsToSelect;
    };
    const Case cases[] = {
        {{3, 5}, {L"0", L"1", L"2", L"4"}, {3}},
        {{5, 3}, {L"0", L"1", L"2", L"4"}, {3}},       // in any order
        {{4, 5}, {L"0", L"1", L"2", L"3"}, {3}},       // the last rows: the new last row
        {{0, 1, 2, 3, 4, 5}, {}, {}},                  // all: nothing to select
        {{1, 17, -2}, {L"0", L"2", L"3", L"4", L"5"}, {1}},  // rows outside are skipped
    };
    for (const Case& test : cases) {
        Library library;
        library.playlists = {MakePlaylist(L"six", 0, {L"0", L"1", L"2", L"3", L"4", L"5"})};
        const LibraryChange change = DeleteTracks(library, 0, test.rows);
        ASSERT_TRUE(change.applied);
        EXPECT_TRUE(change.tracks);
        EXPECT_EQ(TrackPaths(library.playlists[0]), test.pathsAfter);
        EXPECT_EQ(change.rowsToSelect, test.rowsToSelect);
        EXPECT_TRUE(library.playlists[0].isModified);
    }
    Library library;
    library.playlists = {MakePlaylist(L"six", 0, {L"0"})};
    const Library before = library;
    // An empty row list, or a playlist index past the single playlist, is refused.
    ExpectRefused(before, library, DeleteTracks(library, 0, {}));
    ExpectRefused(before, library, DeleteTracks(library, 1, {0}));
}

TEST(TrackOperationsTest, AddedTracksMarkThePlaylistAndImportedOnesKeepItsNameAndFile) {
    Library library = MakeGroupedLibrary();
    // A file path is set so that the adds below can be seen to keep it.
    library.playlists[2].filePath = L"C:\\b1.m3u8";
    const Library before = library;
    // Adding no tracks is refused, as are indices 6 and -1, which lie outside the playlists.
    ExpectRefused(before, library, AddTracks(library, 2, {}));
    ExpectRefused(before, library, AddTracks(library, 6, {MakeTrack(L"a")}));
    ExpectRefused(before, library, AppendImportedTracks(library, -1, {MakeTrack(L"a")}));

    LibraryChange change = AddTracks(library, 2, {MakeTrack(L"a"), MakeTrack(L"b")});
    EXPECT_TRUE(change.tracks);
    EXPECT_EQ(change.playlistIndex, 2);
    change = AppendImportedTracks(library, 2, {MakeTrack(L"c"), MakeTrack(L"a")});
    EXPECT_TRUE(change.tracks);
    // Added tracks are appended in order, and a path already present ("a") is appended again.
    EXPECT_EQ(TrackPaths(library.playlists[2]), (std::vector<std::wstring>{L"a", L"b", L"c", L"a"}));
    EXPECT_TRUE(library.playlists[2].isModified);
    // Appending imported tracks marks the playlist modified yet keeps its name and file.
    EXPECT_EQ(library.playlists[2].name, L"b1");
    EXPECT_EQ(library.playlists[2].filePath, L"C:\\b1.m3u8");
}

TEST(TrackOperationsTest, ReadMetadataReplacesOnlyUpdatedRowsThatStillHoldTheFileThatWasRead) {
    Library library;
    library.playlists = {MakePlaylist(L"p", 0, {L"a", L"b", L"c"})};
    // read, rows and the update flags are parallel lists: entry i of each describes the same row.
    std::vector<Track> read = {MakeTrack(L"a"), MakeTrack(L"b"), MakeTrack(L"elsewhere"), MakeTrack(L"c")};
    for (Track& track : read) {
        track.title = L"read";
    }
    // Row 1 was not updated, row 2 now holds another file, row 7 is gone.
    const std::vector<int> rows = {0, 1, 2, 7};
    // Row 0 gets its read title. Row 1 is flagged as not updated, and row 2 now holds "c" instead
    // of "elsewhere". Row 7 does not exist, so the read "c" paired with it reaches no row.
    const LibraryChange change = MergeReadMetadata(library, 0, rows, read, {true, false, true, true});
    EXPECT_TRUE(change.tracks);
    EXPECT_EQ(library.playlists[0].tracks[0].title, L"read");
    EXPECT_EQ(library.playlists[0].tracks[1].title, L"");
    EXPECT_EQ(library.playlists[0].tracks[2].title, L"");
    EXPECT_TRUE(library.playlists[0].isModified);

    Library unchanged;
    unchanged.playlists = {MakePlaylist(L"p", 0, {L"a"})};
    std::vector<Track> none = {MakeTrack(L"a")};
    const Library before = unchanged;
    // Nothing flagged as updated is accepted but changes nothing.
    const LibraryChange nothing = MergeReadMetadata(unchanged, 0, {0}, none, {false});
    EXPECT_TRUE(nothing.applied);
    EXPECT_FALSE(ChangesLibrary(nothing));
    EXPECT_EQ(unchanged, before);
    // Playlist index 3 is outside the single playlist.
    ExpectRefused(before, unchanged, MergeReadMetadata(unchanged, 3, {0}, none, {true}));
}

TEST(TrackOperationsTest, AnExportRemembersTheFileAndClearsTheModifiedMark) {
    Library library = MakeGroupedLibrary();
    library.playlists[1].isModified = true;
    // Recording an export stores the target file and clears the modified mark, since the playlist
    // now matches that file.
    const LibraryChange change = RecordPlaylistExport(library, 1, L"D:\\out\\a1.m3u8");
    EXPECT_TRUE(ChangesLibrary(change));
    EXPECT_EQ(library.playlists[1].filePath, L"D:\\out\\a1.m3u8");
    EXPECT_FALSE(library.playlists[1].isModified);
    const Library before = library;
    // Index 6 is outside the six playlists.
    ExpectRefused(before, library, RecordPlaylistExport(library, 6, L"x"));
}

TEST(TrackOperationsTest, AnExportOfManyRemembersEachFileAsOneChange) {
    Library library = MakeGroupedLibrary();
    library.playlists[1].isModified = true;
    library.playlists[5].isModified = true;
    const LibraryChange change =
        RecordPlaylistExports(library, {{1, L"D:\\out\\a1.m3u"}, {5, L"D:\\out\\b2.m3u"}});
    EXPECT_TRUE(ChangesLibrary(change));
    EXPECT_EQ(library.playlists[1].filePath, L"D:\\out\\a1.m3u");
    EXPECT_EQ(library.playlists[5].filePath, L"D:\\out\\b2.m3u");
    EXPECT_FALSE(library.playlists[1].isModified);
    EXPECT_FALSE(library.playlists[5].isModified);
    // Playlists not named in the export list keep their empty file path.
    EXPECT_EQ(library.playlists[0].filePath, L"");
    // One index outside the playlists refuses the whole change, before any playlist is touched.
    const Library before = library;
    // Index 0 is valid, yet it is left untouched because index 6 refuses the whole list.
    ExpectRefused(before, library, RecordPlaylistExports(library, {{0, L"x"}, {6, L"y"}}));
}

TEST(SettingsOperationsTest, ExportProfilesAreSettingsAndTheLastOneUsedFollowsThem) {
    ExportProfile phone;
    phone.name = L"Phone";
    phone.options.separator = ExportSeparator::Slash;
    ExportProfile server;
    server.name = L"Server";
    Library library;
    EXPECT_TRUE(SetExportProfiles(library, {phone, server}).settings);
    // The same profiles again count as no settings change.
    EXPECT_FALSE(SetExportProfiles(library, {phone, server}).settings) << "nothing new";
    const Library before = library;
    // Profile names match exactly, so "phone" does not select "Phone".
    ExpectRefused(before, library, SetLastExportProfile(library, L"phone"));
    EXPECT_TRUE(SetLastExportProfile(library, L"Phone").settings);

    // Renamed, the profile stays the one used last; a profile that breaks the rules is not kept.
    ExportProfile car = phone;
    car.name = L"Car";
    ExportProfile blank = server;
    blank.name = L" ";
    EXPECT_TRUE(SetExportProfiles(library, {car, server}).settings);
    // The profile list replaced Phone with the renamed Car, and the last-used name follows it to
    // Car.
    EXPECT_EQ(library.lastExportProfileName, L"Car");
    car.options.replacements = {{L"C:\\", L""}, {L"D:\\", L"/d/"}};
    // The replacement with an empty second string is dropped from Car, and the profile whose name
    // is only a space is left out. That leaves two profiles.
    EXPECT_TRUE(SetExportProfiles(library, {car, server, blank}).settings);
    ASSERT_EQ(library.exportProfiles.size(), 2u);
    EXPECT_EQ(library.exportProfiles[0].options.replacements, (std::vector<ExportRootReplacement>{{L"D:\\", L"/d/"}}));

    // Gone, it leaves the plain export proposed.
    EXPECT_TRUE(SetExportProfiles(library, {server}).settings);
    // The last-used profile is no longer in the list, so its name is cleared, which proposes the
    // plain export.
    EXPECT_EQ(library.lastExportProfileName, L"");
    EXPECT_TRUE(SetLastExportProfile(library, L"Server").settings);
    // The empty name is accepted as choosing the plain export.
    EXPECT_TRUE(SetLastExportProfile(library, L"").settings);
    EXPECT_TRUE(library.playlists.empty()) << "profiles never touch the playlists";
}

TEST(SettingsOperationsTest, SendToApplicationsStayWithinTheLimitAndInBounds) {
    Library library;
    // Fills the list up to MaximumSendToApplications, every add reporting a settings change.
    for (std::size_t index = 0; index < MaximumSendToApplications; ++index) {
        ASSERT_TRUE(AddSendToApplication(library, {L"app" + std::to_wstring(index), L"C:\\a.exe", L"%files%"})
                        .settings);
    }
    Library before = library;
    // One more than the limit is refused.
    ExpectRefused(before, library, AddSendToApplication(library, {L"one too many", L"C:\\a.exe", L""}));
    // Index 15 and -1 are out of range. Moving the first entry up or index 14 down would leave the
    // list.
    ExpectRefused(before, library, ReplaceSendToApplication(library, 15, {L"x", L"y", L""}));
    ExpectRefused(before, library, RemoveSendToApplication(library, -1));
    ExpectRefused(before, library, MoveSendToApplication(library, 0, -1));
    ExpectRefused(before, library, MoveSendToApplication(library, 14, 1));

    EXPECT_TRUE(MoveSendToApplication(library, 0, 1).settings);
    EXPECT_EQ(library.sendToApplications[0].name, L"app1");
    EXPECT_EQ(library.sendToApplications[1].name, L"app0");
    EXPECT_TRUE(ReplaceSendToApplication(library, 1, {L"edited", L"C:\\b.exe", L"%folder%"}).settings);
    EXPECT_EQ(library.sendToApplications[1].name, L"edited");
    EXPECT_TRUE(RemoveSendToApplication(library, 0).settings);
    // After one removal 14 remain, so the full list held 15 entries.
    EXPECT_EQ(library.sendToApplications.size(), 14u);
    EXPECT_EQ(library.sendToApplications[0].name, L"edited");
}

TEST(SettingsOperationsTest, ColumnsKeepTheirTitleAndWidthsWithinRange) {
    Library library;
    const Library before = library;
    // Column 0, Title, can never be hidden.
    ExpectRefused(before, library, SetTrackColumnVisible(library, 0, false));  // Title
    // Index 16 is refused for visibility, and index 15 cannot move down; 0 cannot move up.
    ExpectRefused(before, library, SetTrackColumnVisible(library, 16, true));
    ExpectRefused(before, library, MoveTrackColumn(library, 0, -1));
    ExpectRefused(before, library, MoveTrackColumn(library, 15, 1));
    // Widths below 24 or above 4096 are refused; the two bounds themselves are accepted below.
    ExpectRefused(before, library, SetTrackColumnWidth(library, TrackColumnId::Artist, 23));
    ExpectRefused(before, library, SetTrackColumnWidth(library, TrackColumnId::Artist, 4097));

    // Showing the already visible Title is accepted but is no change.
    EXPECT_FALSE(ChangesLibrary(SetTrackColumnVisible(library, 0, true)));
    EXPECT_TRUE(SetTrackColumnVisible(library, 5, true).settings);
    EXPECT_TRUE(library.trackColumns[5].visible);
    EXPECT_TRUE(MoveTrackColumn(library, 5, -1).settings);
    // The column at 5 moved up to 4, and its id is Path.
    EXPECT_EQ(library.trackColumns[4].id, TrackColumnId::Path);
    // Widths are addressed by column id, not position: Path's width lands at its current index 4.
    EXPECT_TRUE(SetTrackColumnWidth(library, TrackColumnId::Path, 24).settings);
    EXPECT_TRUE(SetTrackColumnWidth(library, TrackColumnId::Artist, 4096).settings);
    EXPECT_EQ(library.trackColumns[4].width, 24);
    EXPECT_EQ(library.trackColumns[1].width, 4096);
    EXPECT_FALSE(ChangesLibrary(SetTrackColumnWidth(library, TrackColumnId::Artist, 4096)));
}

TEST(SettingsOperationsTest, EachSettingReportsAChangeOnlyWhenItsValueChanges) {
    Library library;
    // Each first call passes the default value (ArtistTitle, DefaultCustomExtinfFormat, English,
    // 240, and 900 by 600), so it reports no change.
    EXPECT_FALSE(ChangesLibrary(SetExtinfFormatPreset(library, ExtinfFormatPreset::ArtistTitle)));
    EXPECT_TRUE(SetExtinfFormatPreset(library, ExtinfFormatPreset::Custom).settings);
    EXPECT_FALSE(ChangesLibrary(SetCustomExtinfFormat(library, DefaultCustomExtinfFormat)));
    EXPECT_TRUE(SetCustomExtinfFormat(library, L"{title}").settings);
    EXPECT_FALSE(ChangesLibrary(SetLanguageSetting(library, AppLanguage::English)));
    EXPECT_TRUE(SetLanguageSetting(library, AppLanguage::Japanese).settings);
    EXPECT_FALSE(ChangesLibrary(SetSplitterPosition(library, 240)));
    EXPECT_TRUE(SetSplitterPosition(library, 300).settings);
    EXPECT_FALSE(ChangesLibrary(RecordWindowSize(library, 900, 600)));
    EXPECT_TRUE(RecordWindowSize(library, 800, 600).settings);
    // Forgetting a position that was never recorded is no change.
    EXPECT_FALSE(ChangesLibrary(ForgetWindowPosition(library)));
    // Position 0, 0 is a real position once recorded.
    EXPECT_TRUE(RecordWindowPosition(library, 0, 0).settings);
    EXPECT_TRUE(library.hasWindowPosition);
    // Recording the same position again reports nothing.
    EXPECT_FALSE(ChangesLibrary(RecordWindowPosition(library, 0, 0)));
    EXPECT_TRUE(ForgetWindowPosition(library).settings);
    EXPECT_FALSE(library.hasWindowPosition);
    // The later calls did not disturb the settings set earlier in the test.
    EXPECT_EQ(library.extinfFormatPreset, ExtinfFormatPreset::Custom);
    EXPECT_EQ(library.customExtinfFormat, L"{title}");
    EXPECT_EQ(library.language, AppLanguage::Japanese);
    EXPECT_EQ(library.splitterX, 300);
    EXPECT_EQ(library.windowWidth, 800);
}

}  // namespace
