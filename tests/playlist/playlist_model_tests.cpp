/*
 * Checks the playlist model's free functions: duration formatting, track appending, group lookup
 * and naming, group creation, and the repair of a group list and its playlists. Small builders
 * create groups, tracks and playlists with only the fields a case needs. A PrintTo overload makes
 * failing group-list comparisons print each group as id, name and expanded state. Most tests are
 * case tables with the case streamed or traced, so a failure names its row. The group tests share
 * one model: the group with id 0 is always named New, and each call that adds groups moves a
 * caller-held counter forward.
 */
#include "playlist/playlist.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

// Readable failure output for group lists.
void PrintTo(const PlaylistGroup& group, std::ostream* os) {
    *os << "{" << group.id << ", " << ::testing::PrintToString(group.name) << ", "
        << (group.expanded ? "expanded" : "collapsed") << "}";
}

namespace {

using Groups = std::vector<PlaylistGroup>;

// The expanded flag defaults to true. Whole groups are compared with operator==, so cases that
// pass false also check that the flag survives.
PlaylistGroup Group(int id, const std::wstring& name, bool expanded = true) {
    return PlaylistGroup{id, name, expanded};
}

// Only the path is set, so a track can be matched by path alone.
Track TrackAt(const std::wstring& path) {
    Track track;
    track.path = path;
    return track;
}

Playlist PlaylistInGroup(const std::wstring& name, int groupId) {
    Playlist playlist;
    playlist.name = name;
    playlist.groupId = groupId;
    return playlist;
}

TEST(FormatDurationTest, FormatsMinutesAndHours) {
    struct Case {
        int seconds;
        const wchar_t* expected;
    };
    // Negative inputs, including INT_MIN, format as an empty string. Durations under an hour
    // format as MM:SS. From 3600 the format is H:MM:SS, with the hours padded to at least two
    // digits and never capped. For example, 445445 = 123*3600 + 44*60 + 5 gives 123:44:05, and
    // INT_MAX gives 596523 hours.
    const Case cases[] = {
        {INT_MIN, L""},
        {-1, L""},
        {0, L"00:00"},
        {59, L"00:59"},
        {60, L"01:00"},
        {205, L"03:25"},
        {3599, L"59:59"},
        {3600, L"01:00:00"},
        {3661, L"01:01:01"},
        {86399, L"23:59:59"},
        {360000, L"100:00:00"},
        {445445, L"123:44:05"},
        {INT_MAX, L"596523:14:07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDuration(c.seconds), c.expected) << "seconds " << c.seconds;
    }
}

TEST(AddTrackTest, AppendsInOrderKeepsDuplicatesAndMarksModified) {
    Playlist playlist;
    playlist.name = L"Mix";
    playlist.tracks.push_back(TrackAt(L"C:\\Music\\first.mp3"));

    Track full;
    full.title = L"Title";
    full.path = L"C:\\Music\\second.flac";
    full.extinfText = L"Artist - Title";
    full.extinfDuration = 61;
    full.durationSeconds = 62;
    full.duration = L"01:02";
    full.fileSize = 1234;
    full.hasFileSize = true;
    // A copy is taken before the move because full is left moved-from. Comparing against the copy
    // checks that every field, not only the path, reaches the list.
    const Track fullCopy = full;

    AddTrack(playlist, std::move(full));
    EXPECT_TRUE(playlist.isModified);
    AddTrack(playlist, TrackAt(L"C:\\Music\\first.mp3"));
    EXPECT_TRUE(playlist.isModified);  // stays set, whatever it was before
    AddTrack(playlist, Track{});  // no checks: an empty path is kept too

    ASSERT_EQ(playlist.tracks.size(), 4u);
    EXPECT_EQ(playlist.tracks[0].path, L"C:\\Music\\first.mp3");
    EXPECT_TRUE(playlist.tracks[1] == fullCopy);
    EXPECT_EQ(playlist.tracks[2].path, L"C:\\Music\\first.mp3");
    EXPECT_TRUE(playlist.tracks[3] == Track{});
    EXPECT_TRUE(playlist.isModified);
    EXPECT_EQ(playlist.name, L"Mix");
}

TEST(FindPlaylistGroupByIdTest, ReturnsFirstMatchOrNull) {
    // Two groups share id 4, so the test can see which match is returned first.
    Groups groups = {Group(0, L"New"), Group(4, L"A"), Group(4, L"B")};

    PlaylistGroup* found = FindPlaylistGroupById(groups, 4);
    ASSERT_EQ(found, &groups[1]);
    // Writing through the returned pointer shows that it points into the vector and not at a copy.
    found->name = L"Renamed";
    EXPECT_EQ(groups[1].name, L"Renamed");

    // The const reference selects the const overload. It must return the same addresses as the
    // non-const one.
    const Groups& readOnly = groups;
    EXPECT_EQ(FindPlaylistGroupById(readOnly, 0), &groups[0]);
    EXPECT_EQ(FindPlaylistGroupById(readOnly, 4), &groups[1]);
    EXPECT_EQ(FindPlaylistGroupById(readOnly, 5), nullptr);
    EXPECT_EQ(FindPlaylistGroupById(groups, -1), nullptr);

    Groups empty;
    EXPECT_EQ(FindPlaylistGroupById(empty, 0), nullptr);
}

TEST(IsPlaylistGroupNameAvailableTest, RejectsBlankReservedAndTakenNames) {
    // The trailing space in "Jazz " lets the cases show that stored names are not trimmed either.
    const Groups groups = {Group(0, L"New"), Group(1, L"Rock"), Group(2, L"Jazz ")};
    struct Case {
        const wchar_t* name;
        bool available;
    };
    // Blank means whitespace only, including tab, CR and LF. "New" is reserved in any letter case.
    // Other names are compared case-insensitively but exactly as stored, so "jazz " matches "Jazz
    // " while "Jazz" does not.
    const Case cases[] = {
        {L"", false},
        {L" ", false},
        {L" \t\r\n", false},
        {L"New", false},
        {L"new", false},
        {L"NEW", false},
        {L"New ", true},  // names are compared as given, without trimming
        {L" New", true},
        {L"Newer", true},
        {L"Rock", false},
        {L"ROCK", false},
        {L"rOcK", false},
        {L"Rock ", true},
        {L"Roc", true},
        {L"Jazz", true},
        {L"jazz ", false},
        {L"Pop", true},
        {L" Pop ", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPlaylistGroupNameAvailable(groups, c.name), c.available)
            << ::testing::PrintToString(std::wstring(c.name));
    }

    // "New" is reserved even when no group carries it.
    EXPECT_FALSE(IsPlaylistGroupNameAvailable({}, L"nEw"));
    EXPECT_TRUE(IsPlaylistGroupNameAvailable({}, L"Rock"));
}

TEST(GenerateNewGroupNameTest, PicksFirstFreeNumberedName) {
    struct Case {
        std::vector<const wchar_t*> names;
        const wchar_t* expected;
    };
    // The base name "New Group" comes first, then numbered names from 2 up, filling the first gap.
    // Matching ignores case, so "NEW GROUP 2" blocks number 2 only. "New Group " and "New Group2"
    // block nothing. The ten-name row checks counting past 9.
    const Case cases[] = {
        {{}, L"New Group"},
        {{L"New"}, L"New Group"},
        {{L"New Group"}, L"New Group 2"},
        {{L"New Group", L"new group 2"}, L"New Group 3"},
        {{L"NEW GROUP 2"}, L"New Group"},
        {{L"New Group", L"New Group 3"}, L"New Group 2"},
        {{L"New Group ", L"New Group2"}, L"New Group"},
        {{L"New Group", L"New Group 2", L"New Group 3", L"New Group 4", L"New Group 5", L"New Group 6",
          L"New Group 7", L"New Group 8", L"New Group 9", L"New Group 10"},
         L"New Group 11"},
    };
    for (const Case& c : cases) {
        Groups groups;
        // Ids start at 1 and are unique, so only the names can decide the result.
        int id = 1;
        for (const wchar_t* name : c.names) {
            groups.push_back(Group(id++, name));
        }
        EXPECT_EQ(GenerateNewGroupName(groups), c.expected) << ::testing::PrintToString(groups);
    }
}

TEST(CreatePlaylistGroupTest, AssignsFreeIdAndAppends) {
    struct Case {
        const char* description;
        std::vector<int> existingIds;
        int nextGroupIdBefore;
        const wchar_t* name;
        int expectedId;
        int expectedNextGroupId;
    };
    // The expected id is the first id not in the list, counting up from the counter, or from 1
    // when the counter is negative. The counter then becomes that id + 1. For {0,2,3,5} with
    // counter 2, ids 2 and 3 are taken, so the new id is 4 and the counter becomes 5.
    const Case cases[] = {
        {"counter below every id", {0, 1, 2}, 0, L"Rock", 3, 4},
        {"negative counter starts at 1", {0}, -3, L"Rock", 1, 2},
        {"counter ahead of the ids is kept", {0, 1}, 7, L"Rock", 7, 8},
        {"first free id from the counter on", {0, 2, 3, 5}, 2, L"Rock", 4, 5},
        {"name kept as given", {0}, 1, L" Rock ", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        Groups groups;
        for (int id : c.existingIds) {
            // Existing groups are collapsed, so the expected list also checks that the new group
            // is appended expanded.
            groups.push_back(Group(id, id == 0 ? std::wstring(L"New") : L"G" + std::to_wstring(id), false));
        }
        Groups expected = groups;
        expected.push_back(Group(c.expectedId, c.name, true));
        int nextGroupId = c.nextGroupIdBefore;

        EXPECT_EQ(CreatePlaylistGroup(groups, nextGroupId, c.name), c.expectedId);
        EXPECT_EQ(groups, expected);
        EXPECT_EQ(nextGroupId, c.expectedNextGroupId);
    }
}

TEST(CreatePlaylistGroupTest, UnavailableNameChangesNothing) {
    const Groups original = {Group(0, L"New"), Group(1, L"Rock"), Group(2, L"Jazz", false)};
    // These are taken names in another letter case plus blank names. All must return -1 and leave
    // both the list and the counter as they were.
    for (const wchar_t* name : {L"rock", L"NEW", L"", L"  "}) {
        Groups groups = original;
        int nextGroupId = -5;  // an unrepaired counter must stay untouched as well
        EXPECT_EQ(CreatePlaylistGroup(groups, nextGroupId, name), -1) << ::testing::PrintToString(std::wstring(name));
        EXPECT_EQ(groups, original);
        EXPECT_EQ(nextGroupId, -5);
    }
}

TEST(CreatePlaylistGroupTest, SuccessiveGroupsGetIncreasingIds) {
    Groups groups = {Group(0, L"New")};
    int nextGroupId = 1;
    // Each GenerateNewGroupName call sees the group added just before it, so the second call
    // yields "New Group 2".
    EXPECT_EQ(CreatePlaylistGroup(groups, nextGroupId, GenerateNewGroupName(groups)), 1);
    EXPECT_EQ(CreatePlaylistGroup(groups, nextGroupId, GenerateNewGroupName(groups)), 2);
    EXPECT_EQ(groups, (Groups{Group(0, L"New"), Group(1, L"New Group"), Group(2, L"New Group 2")}));
    EXPECT_EQ(nextGroupId, 3);
}

struct NormalizeCase {
    const char* description;
    Groups before;
    Groups after;
    int nextGroupIdAfter;
};

TEST(NormalizePlaylistGroupsTest, RepairsGroupList) {
    // After repair, the group with id 0 comes first, is named New and keeps its expanded flag; if
    // there is none, an expanded New is added. Duplicate or negative ids get the smallest positive
    // id unused anywhere in the list. Blank, reserved or already-used names, judged against
    // earlier groups' final names, are replaced with generated names. The counter becomes the
    // highest id + 1.
    const NormalizeCase cases[] = {
        {"empty list gets the group New", {}, {Group(0, L"New")}, 1},
        {"New moved to the front and renamed, expanded flag kept",
         {Group(4, L"A"), Group(0, L"X", false), Group(0, L"Y")},
         {Group(0, L"New", false), Group(4, L"A"), Group(1, L"Y")},
         5},
        {"groups before New keep their order behind it",
         {Group(5, L"A", false), Group(6, L"B"), Group(0, L"Home")},
         {Group(0, L"New"), Group(5, L"A", false), Group(6, L"B")},
         7},
        {"duplicate id repaired", {Group(0, L"New"), Group(3, L"A"), Group(3, L"B")},
         {Group(0, L"New"), Group(3, L"A"), Group(1, L"B")}, 4},
        {"negative id repaired", {Group(0, L"New"), Group(3, L"A"), Group(-2, L"B")},
         {Group(0, L"New"), Group(3, L"A"), Group(1, L"B")}, 4},
        // A later group's id is skipped too, and the counter never goes back.
        {"repaired ids avoid every id in the list",
         {Group(0, L"New"), Group(1, L"A"), Group(1, L"B"), Group(-2, L"C"), Group(2, L"D")},
         {Group(0, L"New"), Group(1, L"A"), Group(3, L"B"), Group(4, L"C"), Group(2, L"D")},
         5},
        {"names repaired in order",
         {Group(0, L"New"), Group(1, L"Rock"), Group(2, L"rock"), Group(3, L"new"), Group(4, L"")},
         {Group(0, L"New"), Group(1, L"Rock"), Group(2, L"New Group"), Group(3, L"New Group 2"),
          Group(4, L"New Group 3")},
         5},
        {"the first of two equal names keeps it", {Group(0, L"New"), Group(1, L"Rock"), Group(2, L"Rock", false)},
         {Group(0, L"New"), Group(1, L"Rock"), Group(2, L"New Group", false)}, 3},
        {"a later group is judged against earlier final names",
         {Group(0, L"New"), Group(1, L" "), Group(2, L"New Group")},
         {Group(0, L"New"), Group(1, L"New Group"), Group(2, L"New Group 2")},
         3},
        {"a group named New without id 0 is a normal group",
         {Group(3, L"New")},
         {Group(0, L"New"), Group(3, L"New Group")},
         4},
        {"second id 0 repaired after the first became New",
         {Group(0, L"A"), Group(0, L"B")},
         {Group(0, L"New"), Group(1, L"B")},
         2},
        {"large counter lowered to the ids in use", {Group(0, L"New"), Group(2, L"A")},
         {Group(0, L"New"), Group(2, L"A")}, 3},
    };
    for (const NormalizeCase& c : cases) {
        SCOPED_TRACE(c.description);
        Groups groups = c.before;
        std::vector<Playlist> playlists;
        // The counter starts at 100 in every case so the result shows it being recomputed rather
        // than kept. For example, ids {0,2} lower it to 3.
        int nextGroupId = 100;
        NormalizePlaylistGroups(groups, playlists, nextGroupId);
        EXPECT_EQ(groups, c.after);
        EXPECT_EQ(nextGroupId, c.nextGroupIdAfter);
    }
}

TEST(NormalizePlaylistGroupsTest, MovesPlaylistsOfMissingGroupsToNew) {
    // The second group with id 3 and the one with id -2 are repaired to ids 1 and 2. The first
    // group with id 3 keeps its id.
    Groups groups = {Group(0, L"New"), Group(3, L"A"), Group(3, L"B"), Group(-2, L"C"), Group(7, L"D")};
    std::vector<Playlist> playlists = {
        PlaylistInGroup(L"in New", 0),      PlaylistInGroup(L"in A", 3),
        PlaylistInGroup(L"in C before repair", -2), PlaylistInGroup(L"in D", 7),
        PlaylistInGroup(L"nowhere", 42),
    };
    playlists[3].isModified = true;
    // Starting from 0, the counter ends at 8, the highest id 7 + 1.
    int nextGroupId = 0;

    NormalizePlaylistGroups(groups, playlists, nextGroupId);

    EXPECT_EQ(groups, (Groups{Group(0, L"New"), Group(3, L"A"), Group(1, L"B"), Group(2, L"C"), Group(7, L"D")}));
    EXPECT_EQ(nextGroupId, 8);
    // The playlist that pointed at -2 goes to group 0 instead of following C to its new id 2. The
    // playlist in A keeps 3 because the first holder of that id keeps it, and 42 matches no group.
    const int expectedGroupIds[] = {0, 3, 0, 7, 0};
    ASSERT_EQ(playlists.size(), std::size(expectedGroupIds));
    for (size_t i = 0; i < playlists.size(); ++i) {
        EXPECT_EQ(playlists[i].groupId, expectedGroupIds[i]) << ::testing::PrintToString(playlists[i].name);
    }
    EXPECT_TRUE(playlists[3].isModified);  // only groupId is ever touched
    EXPECT_EQ(playlists[4].name, L"nowhere");
}

TEST(NormalizePlaylistGroupsTest, NormalizedListIsStable) {
    // Traced: x is moved to the front as New. The first group with id 2 keeps the name rock. ROCK
    // gets id 1 and is renamed "New Group" as a duplicate of rock. The blank group with id -1 gets
    // id 3 and the name "New Group 2". The counter ends at 4.
    Groups groups = {Group(2, L"rock"), Group(0, L"x"), Group(2, L"ROCK", false), Group(-1, L"")};
    std::vector<Playlist> playlists = {PlaylistInGroup(L"p", 2)};
    int nextGroupId = 0;
    NormalizePlaylistGroups(groups, playlists, nextGroupId);

    const Groups once = groups;
    const int nextOnce = nextGroupId;
    // A second pass over already repaired data must change neither the list nor the counter.
    NormalizePlaylistGroups(groups, playlists, nextGroupId);
    EXPECT_EQ(groups, once);
    EXPECT_EQ(nextGroupId, nextOnce);
    EXPECT_EQ(once, (Groups{Group(0, L"New"), Group(2, L"rock"), Group(1, L"New Group", false),
                            Group(3, L"New Group 2")}));
    EXPECT_EQ(nextOnce, 4);
    EXPECT_EQ(playlists[0].groupId, 2);
}

}  // namespace
