/*
 * Tests the repair of playlist entries whose files are gone, using only in-memory data apart from
 * a few file system checks. The covered steps are finding missing entries, matching them to
 * candidate files by name or by tags, and swapping a leading folder. Listing the folders of
 * missing and found files to propose a replacement, previewing that replacement, and applying
 * repairs or removals as undoable library steps are covered too. The helpers build tagged tracks,
 * playlists and a two-playlist library. Table-driven tests run each case under SCOPED_TRACE, and
 * the file system tests use a TemporaryFolder and Win32 calls, including paths past MAX_PATH.
 */
#include "library/library_history.h"
#include "library/missing_tracks.h"
#include "playlist/audio_file_paths.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every track gets the same title, artist, album and 200-second length, so the missing entries
// that FindMissingTracks copies from them carry these known values. The duration text comes from
// the same 200 through FormatDuration, so the two fields agree.
Track MakeTaggedTrack(const std::wstring& path) {
    Track track;
    track.path = path;
    track.title = L"Title";
    track.artist = L"Artist";
    track.album = L"Album";
    track.durationSeconds = 200;
    track.duration = FormatDuration(200);
    return track;
}

// Tracks keep the order of the paths, so a path's position in the list is the trackIndex the tests
// later expect.
Playlist MakePlaylist(const std::wstring& name, const std::vector<std::wstring>& paths) {
    Playlist playlist;
    playlist.name = name;
    for (const std::wstring& path : paths) {
        playlist.tracks.push_back(MakeTaggedTrack(path));
    }
    return playlist;
}

// Playlists a (three tracks under D:\x) and b (D:\x\2.mp3 again and E:\kept.mp3) in the group New.
Library MakeTwoPlaylistLibrary(int selectedPlaylistIndex) {
    Library library;
    library.playlistGroups = {{0, L"New", true}};
    library.playlists = {MakePlaylist(L"a", {L"D:\\x\\1.mp3", L"D:\\x\\2.mp3", L"D:\\x\\3.mp3"}),
                         MakePlaylist(L"b", {L"D:\\x\\2.mp3", L"E:\\kept.mp3"})};
    // The repair test starts with playlist a selected and the removal test with b, which is what
    // their focus and change checks compare against.
    library.selectedPlaylistIndex = selectedPlaylistIndex;
    return library;
}

// Parent folders are created first because the test paths point into folders that do not exist
// yet. The single byte written only makes the file exist.
void MakeFile(const std::wstring& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFileBytes(path, "x");
}

TEST(MissingTracksTest, MatchesByFileNameWithTheFolderTieBreak) {
    // path is filled only for Found and tiedPaths only for Tie, so the EXPECT_EQ checks also prove
    // the other fields stay empty.
    struct Case {
        const char* name;
        std::wstring missingPath;
        std::vector<std::wstring> candidates;
        MatchOutcome outcome;
        std::wstring path;                   // when found
        std::vector<std::wstring> tiedPaths; // when tied
    };
    // A match needs the whole file name, extension included, ignoring case, so "Song.mp3.bak", "My
    // Song.mp3" and a .flac never match. Among same-named files, the one sharing the longest run
    // of trailing folders wins. For D:\Music\Artist\Album\01.mp3, E:\Music\Artist\Album shares
    // three folders and beats E:\Other\Album with one. For D:\Music\A\Album, E:\Music\X\Album
    // shares only Album, because X breaks the run, so E:\Z\A\Album wins with two. Equal best runs
    // give a Tie listing those candidates in input order.
    const Case cases[] = {
        {"one candidate anywhere", L"D:\\Music\\Artist\\Album\\01 Song.mp3",
         {L"E:\\Elsewhere\\01 Song.mp3", L"E:\\Elsewhere\\02 Other.mp3"}, MatchOutcome::Found,
         L"E:\\Elsewhere\\01 Song.mp3", {}},
        {"no file of that name", L"D:\\Music\\Album\\01 Song.mp3", {L"E:\\Music\\Album\\01 Song.flac"},
         MatchOutcome::NotFound, {}, {}},
        {"a name that only begins the same", L"D:\\Music\\Song.mp3", {L"E:\\Song.mp3.bak", L"E:\\My Song.mp3"},
         MatchOutcome::NotFound, {}, {}},
        {"the most matching last folders win", L"D:\\Music\\Artist\\Album\\01.mp3",
         {L"E:\\Other\\Album\\01.mp3", L"E:\\Music\\Artist\\Album\\01.mp3", L"E:\\Artist\\Other\\01.mp3"},
         MatchOutcome::Found, L"E:\\Music\\Artist\\Album\\01.mp3", {}},
        {"only last folders count, not ones further up", L"D:\\Music\\A\\Album\\01.mp3",
         {L"E:\\Music\\X\\Album\\01.mp3", L"E:\\Z\\A\\Album\\01.mp3"}, MatchOutcome::Found,
         L"E:\\Z\\A\\Album\\01.mp3", {}},
        {"a true tie is left to the user", L"D:\\Music\\Album\\01.mp3",
         {L"E:\\Copy 2\\Album\\01.mp3", L"E:\\Copy 10\\Album\\01.mp3", L"E:\\Copy 2\\Other\\01.mp3"},
         MatchOutcome::Tie, {}, {L"E:\\Copy 2\\Album\\01.mp3", L"E:\\Copy 10\\Album\\01.mp3"}},
        {"no folder in common is a tie too", L"D:\\Old\\01.mp3", {L"E:\\A\\01.mp3", L"E:\\B\\01.mp3"},
         MatchOutcome::Tie, {}, {L"E:\\A\\01.mp3", L"E:\\B\\01.mp3"}},
        {"names differ in case", L"D:\\Music\\ÄRGER\\SONG.MP3", {L"e:\\music\\ärger\\song.mp3"},
         MatchOutcome::Found, L"e:\\music\\ärger\\song.mp3", {}},
        {"folders differ in case", L"D:\\Music\\ALBUM\\01.mp3", {L"E:\\x\\album\\01.mp3", L"E:\\x\\other\\01.mp3"},
         MatchOutcome::Found, L"E:\\x\\album\\01.mp3", {}},
        {"slashes count as backslashes", L"D:/Music/Album/01.mp3", {L"E:\\Album\\01.mp3", L"E:\\B\\01.mp3"},
         MatchOutcome::Found, L"E:\\Album\\01.mp3", {}},
        {"on a share", L"\\\\nas\\music\\Album\\01.mp3", {L"\\\\nas2\\music\\Album\\01.mp3", L"E:\\B\\01.mp3"},
         MatchOutcome::Found, L"\\\\nas2\\music\\Album\\01.mp3", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The index is rebuilt from each case's candidate list, so cases do not see each other's
        // files.
        const CandidateFiles candidates = IndexCandidateFiles(test.candidates);
        const TrackMatch match = MatchTrackByName(candidates, test.missingPath);
        EXPECT_EQ(match.outcome, test.outcome);
        EXPECT_EQ(match.path, test.path);
        EXPECT_EQ(match.tiedPaths, test.tiedPaths);
        // Only Found and Tie results are checked for the Name method; a NotFound result is not
        // checked for one.
        if (test.outcome != MatchOutcome::NotFound) {
            EXPECT_EQ(match.how, RepairMethod::Name);
        }
    }
}

TEST(MissingTracksTest, MatchesByTagsWithinTwoSecondsAndTheSameExtension) {
    // The missing entry's extension, .mp3, comes from its old path and is what candidates must
    // share.
    MissingTrack missing;
    missing.path = L"D:\\Old\\renamed away.mp3";
    missing.title = L"Blue Song";
    missing.artist = L"The Band";
    missing.durationSeconds = 200;
    struct Case {
        const char* name;
        std::vector<CandidateTags> candidates;
        MatchOutcome outcome;
        std::wstring path;
    };
    // Lengths match within two seconds either way: 198 to 202 match 200, while 197 and 203 do not,
    // and an unknown length of -1 never matches. Title and artist compare ignoring case but must
    // be whole, so "Blue Songs" fails. The extension also compares ignoring case, so .MP3 fits.
    // Among several candidates, a.flac fails on extension and b.mp3 is 30 seconds off, leaving
    // c.mp3 at one second. Two fitting candidates give a Tie with no path.
    const Case cases[] = {
        {"same length", {{L"E:\\a.mp3", L"Blue Song", L"The Band", 200}}, MatchOutcome::Found, L"E:\\a.mp3"},
        {"two seconds longer", {{L"E:\\a.mp3", L"Blue Song", L"The Band", 202}}, MatchOutcome::Found, L"E:\\a.mp3"},
        {"two seconds shorter", {{L"E:\\a.mp3", L"Blue Song", L"The Band", 198}}, MatchOutcome::Found, L"E:\\a.mp3"},
        {"three seconds longer", {{L"E:\\a.mp3", L"Blue Song", L"The Band", 203}}, MatchOutcome::NotFound, {}},
        {"three seconds shorter", {{L"E:\\a.mp3", L"Blue Song", L"The Band", 197}}, MatchOutcome::NotFound, {}},
        {"length unknown", {{L"E:\\a.mp3", L"Blue Song", L"The Band", -1}}, MatchOutcome::NotFound, {}},
        {"title and artist in another case", {{L"E:\\a.MP3", L"BLUE SONG", L"the band", 201}}, MatchOutcome::Found,
         L"E:\\a.MP3"},
        {"another extension", {{L"E:\\a.flac", L"Blue Song", L"The Band", 200}}, MatchOutcome::NotFound, {}},
        {"another artist", {{L"E:\\a.mp3", L"Blue Song", L"Other Band", 200}}, MatchOutcome::NotFound, {}},
        {"another title", {{L"E:\\a.mp3", L"Blue Songs", L"The Band", 200}}, MatchOutcome::NotFound, {}},
        {"the one fitting among others",
         {{L"E:\\a.flac", L"Blue Song", L"The Band", 200}, {L"E:\\b.mp3", L"Blue Song", L"The Band", 230},
          {L"E:\\c.mp3", L"Blue Song", L"The Band", 199}},
         MatchOutcome::Found, L"E:\\c.mp3"},
        {"two fitting", {{L"E:\\a.mp3", L"Blue Song", L"The Band", 200}, {L"E:\\b.mp3", L"Blue Song", L"The Band", 201}},
         MatchOutcome::Tie, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const TrackMatch match = MatchTrackByTags(test.candidates, missing);
        EXPECT_EQ(match.outcome, test.outcome);
        EXPECT_EQ(match.path, test.path);
        // The Tags method is checked only for Found results.
        if (test.outcome == MatchOutcome::Found) {
            EXPECT_EQ(match.how, RepairMethod::Tags);
        }
    }

    // An entry that never had its tags read has nothing to match by.
    const std::vector<CandidateTags> candidates{{L"E:\\a.mp3", L"Blue Song", L"", 200}};
    // The candidate's artist is empty too, yet nothing matches, so an empty tag never counts as
    // equal.
    MissingTrack untagged = missing;
    untagged.artist.clear();
    EXPECT_EQ(MatchTrackByTags(candidates, untagged).outcome, MatchOutcome::NotFound);
    // Reading a candidate's tags is asked for only when some entry with tags shares its extension,
    // compared ignoring case: the untagged entry never asks, .MP3 fits .mp3, and .flac does not.
    EXPECT_FALSE(NeedsTagsForExtension({untagged}, L"E:\\a.mp3"));
    EXPECT_TRUE(NeedsTagsForExtension({missing}, L"E:\\x\\b.MP3"));
    EXPECT_FALSE(NeedsTagsForExtension({missing}, L"E:\\x\\b.flac"));
}

TEST(MissingTracksTest, ReplacesOnlyAWholeFolderAtThePathsStart) {
    struct Case {
        std::wstring path;
        std::wstring from;
        std::wstring to;
        std::wstring expected;
    };
    // from must cover whole leading folders, compared ignoring case, and a trailing backslash on
    // from or to makes no difference. A bare drive such as "D:" counts as a folder, and a share
    // root can become a drive letter. Slashes in the path come out as backslashes. D:\Music2
    // begins with the text "D:\Music" but is another folder, so the result is empty. The result is
    // also empty for another drive, a path shorter than from, or an empty from or to.
    const Case cases[] = {
        {L"D:\\Music\\A\\01.mp3", L"D:\\Music", L"E:\\Music", L"E:\\Music\\A\\01.mp3"},
        {L"D:\\Music\\A\\01.mp3", L"d:\\MUSIC\\", L"E:\\Audio\\", L"E:\\Audio\\A\\01.mp3"},
        {L"D:\\Music\\A\\01.mp3", L"D:\\", L"E:\\", L"E:\\Music\\A\\01.mp3"},
        {L"D:\\Music\\A\\01.mp3", L"D:", L"\\\\nas\\share", L"\\\\nas\\share\\Music\\A\\01.mp3"},
        {L"D:/Music/A/01.mp3", L"D:\\Music", L"F:\\M", L"F:\\M\\A\\01.mp3"},
        {L"\\\\old\\share\\A\\01.mp3", L"\\\\OLD\\share", L"G:", L"G:\\A\\01.mp3"},
        {L"D:\\Music2\\A\\01.mp3", L"D:\\Music", L"E:\\Music", L""},
        {L"D:\\Mu\\01.mp3", L"D:\\Music", L"E:\\Music", L""},
        {L"C:\\Music\\01.mp3", L"D:\\Music", L"E:\\Music", L""},
        {L"D:\\Music\\01.mp3", L"", L"E:\\Music", L""},
        {L"D:\\Music\\01.mp3", L"D:\\Music", L"", L""},
    };
    for (const Case& test : cases) {
        // Each wchar_t is narrowed to a char, which keeps these ASCII test paths readable in the
        // trace.
        SCOPED_TRACE(testing::Message() << std::string(test.path.begin(), test.path.end()));
        EXPECT_EQ(ReplacePathFolder(test.path, test.from, test.to), test.expected);
    }
}

TEST(MissingTracksTest, FindsMissingFilesAskingOncePerPath) {
    TemporaryFolder folder;
    const std::wstring present = folder.File(L"present.mp3");
    MakeFile(present);
    const std::wstring gone = folder.File(L"gone.mp3");
    // A folder named like an audio file checks that existence means a file, not a folder.
    std::filesystem::create_directories(folder.Path() / L"a folder.mp3");
    // The first playlist mixes a present file, a gone one, a stream URL, an empty path and the
    // folder. The second repeats the gone file in upper case and the present file.
    std::vector<Playlist> playlists{
        MakePlaylist(L"first", {present, gone, L"https://radio.example/stream", L"", folder.File(L"a folder.mp3")}),
        MakePlaylist(L"second", {folder.File(L"GONE.MP3"), present}),
    };
    std::vector<std::wstring> asked;
    // Records each path the search asks about and defers to the real check.
    const FileExistenceCheck countingCheck = [&asked](const std::wstring& path) {
        asked.push_back(path);
        return DoesTrackFileExist(path);
    };
    // An empty index list means every playlist, and results come in playlist order, then track
    // order. Each distinct path, compared ignoring case, is checked once. present, gone and the
    // folder make three calls, while GONE.MP3 and the second present reuse earlier answers. The
    // second playlist's entry is still reported.
    const std::vector<MissingTrack> missing = FindMissingTracks(playlists, {}, countingCheck);
    ASSERT_EQ(missing.size(), 3u);
    EXPECT_EQ(missing[0].path, gone);
    EXPECT_EQ(missing[0].playlistIndex, 0);
    EXPECT_EQ(missing[0].trackIndex, 1);
    EXPECT_EQ(missing[0].title, L"Title");
    EXPECT_EQ(missing[0].artist, L"Artist");
    EXPECT_EQ(missing[0].durationSeconds, 200);
    EXPECT_EQ(missing[1].trackIndex, 4);  // a folder is no file
    EXPECT_EQ(missing[2].playlistIndex, 1);
    EXPECT_EQ(missing[2].trackIndex, 0);
    // The stream and the empty path are never asked about; "GONE.MP3" is the same file as "gone.mp3".
    EXPECT_EQ(asked.size(), 3u);

    // Limiting the search to playlist 1 keeps library-wide indices, so the entry still reports
    // playlistIndex 1.
    const std::vector<MissingTrack> secondOnly = FindMissingTracks(playlists, {1}, DoesTrackFileExist);
    ASSERT_EQ(secondOnly.size(), 1u);
    EXPECT_EQ(secondOnly[0].playlistIndex, 1);
}

TEST(MissingTracksTest, SeesFilesBeyondMaxPath) {
    TemporaryFolder folder;
    std::wstring deep = folder.Path().wstring();
    // Twelve levels of about 28 characters each push the path past 300, beyond the MAX_PATH limit
    // of 260.
    for (int level = 0; level < 12; ++level) {
        deep += L"\\a rather long folder name " + std::to_wstring(level);
    }
    ASSERT_GT(deep.size(), 300u);
    // The root may already exist from TemporaryFolder, so ERROR_ALREADY_EXISTS is accepted.
    ASSERT_TRUE(CreateDirectoryW(MakeExtendedLengthPath(folder.Path().wstring()).c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    std::wstring made = folder.Path().wstring();
    // CreateDirectoryW makes one level per call, so each level is created in turn through its
    // extended-length form.
    for (int level = 0; level < 12; ++level) {
        made += L"\\a rather long folder name " + std::to_wstring(level);
        ASSERT_TRUE(CreateDirectoryW(MakeExtendedLengthPath(made).c_str(), nullptr)) << GetLastError();
    }
    const std::wstring file = deep + L"\\song.mp3";
    // CREATE_NEW fails if the file already exists. The handle is closed at once, leaving an empty
    // file.
    const HANDLE handle = CreateFileW(MakeExtendedLengthPath(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);
    // The check is given the plain long path and must still find the file. It must reject the
    // absent other.mp3 and the deepest folder itself.
    EXPECT_TRUE(DoesTrackFileExist(file));
    EXPECT_FALSE(DoesTrackFileExist(deep + L"\\other.mp3"));
    EXPECT_FALSE(DoesTrackFileExist(deep));
    DeleteFileW(MakeExtendedLengthPath(file).c_str());
    // Folders are removed deepest first because RemoveDirectoryW only removes empty folders, and
    // the walk stops on reaching the temporary folder.
    for (std::wstring level = deep; level.size() > folder.Path().wstring().size(); level = GetParentFolder(level)) {
        RemoveDirectoryW(MakeExtendedLengthPath(level).c_str());
    }
}

TEST(MissingTracksTest, OffersTheFoldersOfMissingFilesAndWhatTheyShare) {
    std::vector<MissingTrack> missing;
    for (const wchar_t* path : {L"D:\\Music\\B\\1.mp3", L"D:\\Music\\B\\2.mp3", L"D:\\Music\\A10\\1.mp3",
                                L"d:\\music\\A2\\1.mp3", L"\\\\nas\\share\\x\\1.mp3"}) {
        MissingTrack entry;
        entry.path = path;
        missing.push_back(entry);
    }
    // With no file found, each drive or share is one group, its deepest common folder proposed;
    // the drive above it would replace the very same entries.
    const std::vector<MissingFolder> expected{
        {L"\\\\nas\\share\\x", 1, true}, {L"D:\\Music", 4, true},
        {L"d:\\music\\A2", 1},           {L"D:\\Music\\A10", 1}, {L"D:\\Music\\B", 2},
    };
    // Counts are the entries under each folder, so D:\Music holds 4 and B holds 2. d:\music\A2
    // joins the D:\Music group despite its case but keeps its own spelling in its row. A2 sorts
    // before A10, so digit runs compare as numbers. The true flag marks the proposals.
    EXPECT_EQ(ListMissingFolders(missing), expected);
}

// The folder a moved or renamed folder had: the deepest one that holds a group of missing files
// and none of the files that were found; the window starts on the proposal covering the most.
TEST(MissingTracksTest, ProposesTheDeepestFolderHoldingEachGroupOfMissingFilesAndNoFoundOne) {
    struct Case {
        const char* name;
        std::vector<std::wstring> missing;
        // These are folders, not file paths, and they stop a proposal from climbing to any folder
        // that holds them.
        std::vector<std::wstring> found;  // folders of files found
        std::vector<MissingFolder> expected;
        std::wstring start;
    };
    // In the first case, the Live group cannot rise to C:\Music because C:\Music\Rock holds found
    // files, so C:\Music\Live is proposed with 3 entries. Other holds found files, so gone.mp3's
    // proposal stays at Other itself. In the shared-parent case, Tokyo is offered because it holds
    // both Day 1 and Day 2. Found folders compare after case folding, slash conversion and
    // resolving "..", so c:/music/live/../pop blocks C:\Music like C:\Music\Pop.
    const std::vector<Case> cases{
        {"a moved folder with subfolders, beside folders still there",
         {L"C:\\Music\\Live\\Tokyo 2018\\1.mp3", L"C:\\Music\\Live\\Tokyo 2018\\2.mp3",
          L"C:\\Music\\Live\\Osaka\\1.mp3", L"C:\\Music\\Other\\gone.mp3"},
         {L"C:\\Music\\Rock\\Album", L"C:\\Music\\Other"},
         {{L"C:\\Music\\Live", 3, true},
          {L"C:\\Music\\Live\\Osaka", 1},
          {L"C:\\Music\\Live\\Tokyo 2018", 2},
          {L"C:\\Music\\Other", 1, true}},
         L"C:\\Music\\Live"},
        {"a moved folder whose files lie in it and below it",
         {L"C:\\Music\\Live\\intro.mp3", L"C:\\Music\\Live\\Tokyo 2018\\1.mp3"},
         {L"C:\\Music\\Rock"},
         {{L"C:\\Music\\Live", 2, true}, {L"C:\\Music\\Live\\Tokyo 2018", 1}},
         L"C:\\Music\\Live"},
        {"a folder below the proposal that two parent folders share is offered too",
         {L"C:\\Music\\Live\\Tokyo\\Day 1\\1.mp3", L"C:\\Music\\Live\\Tokyo\\Day 2\\1.mp3",
          L"C:\\Music\\Live\\Osaka\\1.mp3"},
         {L"C:\\Music\\Rock"},
         {{L"C:\\Music\\Live", 3, true},
          {L"C:\\Music\\Live\\Osaka", 1},
          {L"C:\\Music\\Live\\Tokyo", 2},
          {L"C:\\Music\\Live\\Tokyo\\Day 1", 1},
          {L"C:\\Music\\Live\\Tokyo\\Day 2", 1}},
         L"C:\\Music\\Live"},
        {"one subfolder gone, its sibling found",
         {L"C:\\Music\\Live\\Tokyo 2018\\1.mp3", L"C:\\Music\\Live\\Tokyo 2018\\2.mp3"},
         {L"C:\\Music\\Live\\Osaka"},
         {{L"C:\\Music\\Live\\Tokyo 2018", 2, true}},
         L"C:\\Music\\Live\\Tokyo 2018"},
        {"a file gone from a folder whose other files are there",
         {L"C:\\Music\\Album\\3.mp3"},
         {L"C:\\Music\\Album"},
         {{L"C:\\Music\\Album", 1, true}},
         L"C:\\Music\\Album"},
        {"two groups: the larger is started on, whatever the order",
         {L"C:\\Music\\Live\\a.mp3", L"E:\\Old\\A\\1.mp3", L"E:\\Old\\B\\1.mp3", L"E:\\Old\\B\\2.mp3"},
         {L"C:\\Music\\Rock"},
         {{L"C:\\Music\\Live", 1, true},
          {L"E:\\Old", 3, true},
          {L"E:\\Old\\A", 1},
          {L"E:\\Old\\B", 2}},
         L"E:\\Old"},
        {"found files compared as Windows compares paths",
         {L"c:\\music\\live\\1.mp3", L"C:\\Music\\Live\\Set 2\\1.mp3"},
         {L"C:\\MUSIC\\ROCK", L"c:/music/live/../pop"},
         {{L"c:\\music\\live", 2, true}, {L"C:\\Music\\Live\\Set 2", 1}},
         L"c:\\music\\live"},
        {"a share",
         {L"\\\\nas\\music\\Live\\1.mp3", L"\\\\nas\\music\\Live\\Set\\2.mp3"},
         {L"\\\\nas\\music\\Rock"},
         {{L"\\\\nas\\music\\Live", 2, true}, {L"\\\\nas\\music\\Live\\Set", 1}},
         L"\\\\nas\\music\\Live"},
    };
    for (const Case& c : cases) {
        std::vector<MissingTrack> missing;
        for (const std::wstring& path : c.missing) {
            MissingTrack entry;
            entry.path = path;
            missing.push_back(entry);
        }
        const std::vector<MissingFolder> folders = ListMissingFolders(missing, c.found);
        EXPECT_EQ(folders, c.expected) << c.name;
        // The start is the proposal covering the most entries. E:\Old with 3 beats C:\Music\Live
        // with 1, wherever each sits in the list.
        const std::size_t start = FindStartingMissingFolder(folders);
        ASSERT_LT(start, folders.size()) << c.name;
        EXPECT_EQ(folders[start].folder, c.start) << c.name;
    }
    // An empty list gives 0, which equals its size, so callers must compare against the size as
    // the loop does.
    EXPECT_EQ(FindStartingMissingFolder({}), 0u);
}

// The found folders come from the playlists' files that are not missing, each once.
TEST(MissingTracksTest, ListsTheFoldersOfTheFilesThatWereFound) {
    const std::vector<Playlist> playlists{
        MakePlaylist(L"a", {L"C:\\Music\\Rock\\1.mp3", L"C:\\Music\\Live\\1.mp3", L"c:\\music\\rock\\2.mp3"}),
        MakePlaylist(L"b", {L"D:\\x\\1.mp3", L"http://radio/stream"})};
    // Only paths containing "Live" count as missing here.
    const std::vector<MissingTrack> missing =
        FindMissingTracks(playlists, {}, [](const std::wstring& path) { return path.find(L"Live") == std::wstring::npos; });
    ASSERT_EQ(missing.size(), 1u);
    // C:\Music\Rock appears once, in its first spelling, though c:\music\rock\2.mp3 differs in
    // case. The stream adds nothing, and C:\Music\Live is left out because its only file is
    // missing.
    EXPECT_EQ(ListFoundTrackFolders(playlists, {}, missing),
              (std::vector<std::wstring>{L"C:\\Music\\Rock", L"D:\\x"}));
    // Limiting to playlist 1 leaves only its folder.
    EXPECT_EQ(ListFoundTrackFolders(playlists, {1}, missing), std::vector<std::wstring>{L"D:\\x"});
}

TEST(MissingTracksTest, PreviewCountsTheFilesAReplacementWouldFind) {
    TemporaryFolder folder;
    const std::wstring oldRoot = folder.File(L"Old Music");
    const std::wstring newRoot = folder.File(L"New Music");
    std::vector<std::wstring> paths;
    // All five old paths are missing because the old root is never created. The new root gets
    // every file except 3.mp3.
    for (int index = 1; index <= 5; ++index) {
        paths.push_back(oldRoot + L"\\Album\\" + std::to_wstring(index) + L".mp3");
        if (index != 3) {
            MakeFile(newRoot + L"\\Album\\" + std::to_wstring(index) + L".mp3");
        }
    }
    // A sixth entry outside the old root never exists anywhere.
    paths.push_back(folder.File(L"Elsewhere\\9.mp3"));
    const std::vector<Playlist> playlists{MakePlaylist(L"p", paths)};
    const std::vector<MissingTrack> missing = FindMissingTracks(playlists, {}, DoesTrackFileExist);
    ASSERT_EQ(missing.size(), 6u);

    struct Case {
        std::wstring from;
        std::wstring to;
        std::size_t affected;
        std::size_t found;
    };
    // affected counts entries under from, and found counts those whose rewritten path exists. Five
    // entries lie under the old root and four reappear. Elsewhere\9.mp3 moved to the new root does
    // not exist. Folder "Old" affects nothing because "Old Music" is another folder.
    const Case cases[] = {
        {oldRoot, newRoot, 5, 4},
        {oldRoot + L"\\Album", newRoot + L"\\Album", 5, 4},
        {oldRoot, folder.File(L"Nowhere"), 5, 0},
        {folder.File(L"Elsewhere"), newRoot, 1, 0},
        {folder.File(L"Old"), newRoot, 0, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << std::string(test.to.begin(), test.to.end()));
        const FolderReplacementPreview preview = PreviewFolderReplacement(missing, test.from, test.to, DoesTrackFileExist);
        EXPECT_EQ(preview.affectedCount, test.affected);
        EXPECT_EQ(preview.repairs.size(), test.found);
    }
    const FolderReplacementPreview preview = PreviewFolderReplacement(missing, oldRoot, newRoot, DoesTrackFileExist);
    // Repairs follow entry order for 1, 2, 4 and 5, so 4.mp3 is the third repair at trackIndex 3.
    ASSERT_EQ(preview.repairs.size(), 4u);
    EXPECT_EQ(preview.repairs[2].trackIndex, 3);
    EXPECT_EQ(preview.repairs[2].from, oldRoot + L"\\Album\\4.mp3");
    EXPECT_EQ(preview.repairs[2].to, newRoot + L"\\Album\\4.mp3");
    EXPECT_EQ(preview.repairs[2].how, RepairMethod::Replace);
}

TEST(MissingTracksTest, RepairChangesOnlyPathsAndIsOneUndoableStep) {
    Library library = MakeTwoPlaylistLibrary(0);
    const Library before = library;
    // Each repair names a playlist, a track, the path it must still have, the new path and the
    // method.
    const std::vector<TrackRepair> repairs{
        {0, 1, L"D:\\x\\2.mp3", L"F:\\x\\2.mp3", RepairMethod::Replace},
        {1, 0, L"D:\\x\\2.mp3", L"F:\\x\\2.mp3", RepairMethod::Replace},
        {0, 2, L"D:\\x\\changed since.mp3", L"F:\\x\\3.mp3", RepairMethod::Name},  // stale: not applied
        {5, 0, L"D:\\x\\1.mp3", L"F:\\x\\1.mp3", RepairMethod::Name},               // no such playlist
    };

    LibraryHistory history;
    // The step is begun before RepairTrackPaths changes the library and kept afterwards with the
    // change it returned.
    LibraryStep step = BeginLibraryStep(library, LibraryStepKind::RelinkTracks, 2, LibraryFocus{0, {1}});
    // The third repair expects a path the track no longer has and is skipped. The fourth names
    // playlist 5, which does not exist.
    const LibraryChange change = RepairTrackPaths(library, repairs);
    EXPECT_TRUE(KeepLibraryStep(history, std::move(step), library, change));
    EXPECT_TRUE(change.applied);
    // Only the repaired row of the selected playlist a is listed, although b's row 0 was repaired
    // too.
    EXPECT_EQ(change.rowsToSelect, std::vector<int>{1});

    // The whole earlier track is copied with only its path changed, so equality proves all other
    // fields were kept.
    Track expected = before.playlists[0].tracks[1];
    expected.path = L"F:\\x\\2.mp3";
    EXPECT_EQ(library.playlists[0].tracks[1], expected);  // tags and titles kept
    EXPECT_EQ(library.playlists[0].tracks[2], before.playlists[0].tracks[2]);
    EXPECT_EQ(library.playlists[1].tracks[0].path, L"F:\\x\\2.mp3");
    EXPECT_EQ(library.playlists[1].tracks[1], before.playlists[1].tracks[1]);
    EXPECT_TRUE(library.playlists[0].isModified);
    EXPECT_TRUE(library.playlists[1].isModified);

    // Undo restores both playlists entirely, and redo applies the kept change again.
    EXPECT_TRUE(UndoLibraryStep(history, library).applied);
    EXPECT_EQ(library.playlists, before.playlists);
    EXPECT_TRUE(RedoLibraryStep(history, library).applied);
    EXPECT_EQ(library.playlists[1].tracks[0].path, L"F:\\x\\2.mp3");

    // Nothing left to repair changes nothing and makes no step.
    LibraryStep again = BeginLibraryStep(library, LibraryStepKind::RelinkTracks, 2, {});
    // Every path now differs from the repairs' expected old paths, so nothing applies and
    // KeepLibraryStep refuses the empty step.
    const LibraryChange none = RepairTrackPaths(library, repairs);
    EXPECT_FALSE(none.applied);
    EXPECT_FALSE(KeepLibraryStep(history, std::move(again), library, none));
}

TEST(MissingTracksTest, RemovesChosenEntriesFromSeveralPlaylists) {
    Library library = MakeTwoPlaylistLibrary(1);
    const Library before = library;
    LibraryHistory history;
    LibraryStep step = BeginLibraryStep(library, LibraryStepKind::RemoveMissingTracks, 3, LibraryFocus{1, {0}});
    // Indices refer to positions before removal. Removing a's rows 2 and 0, given out of order,
    // leaves its old row 1, D:\x\2.mp3. Playlist 7 does not exist.
    const LibraryChange change = RemoveTracksFromPlaylists(library, {{0, 2}, {0, 0}, {1, 0}, {7, 0}});
    EXPECT_TRUE(KeepLibraryStep(history, std::move(step), library, change));
    ASSERT_EQ(library.playlists[0].tracks.size(), 1u);
    EXPECT_EQ(library.playlists[0].tracks[0].path, L"D:\\x\\2.mp3");
    ASSERT_EQ(library.playlists[1].tracks.size(), 1u);
    EXPECT_EQ(library.playlists[1].tracks[0].path, L"E:\\kept.mp3");
    EXPECT_TRUE(library.playlists[0].isModified);
    EXPECT_TRUE(library.playlists[1].isModified);
    // The change points at playlist 1, the one selected when the step began.
    EXPECT_EQ(change.playlistIndex, 1);
    UndoLibraryStep(history, library);
    EXPECT_EQ(library.playlists, before.playlists);
}

TEST(MissingTracksTest, MatchingStopsWhenCancelled) {
    // Each of the 1000 entries has a unique name found exactly once among the candidates.
    std::vector<MissingTrack> missing(1000);
    for (std::size_t index = 0; index < missing.size(); ++index) {
        missing[index].path = L"D:\\Old\\" + std::to_wstring(index) + L".mp3";
    }
    std::vector<std::wstring> paths;
    for (std::size_t index = 0; index < missing.size(); ++index) {
        paths.push_back(L"E:\\New\\" + std::to_wstring(index) + L".mp3");
    }
    const CandidateFiles candidates = IndexCandidateFiles(paths);
    std::atomic<bool> cancel{false};
    // Without cancelling, even the last entry is matched.
    std::vector<TrackMatch> matches = MatchMissingTracksByName(missing, candidates, &cancel);
    EXPECT_EQ(matches.back().outcome, MatchOutcome::Found);
    EXPECT_EQ(matches.back().path, L"E:\\New\\999.mp3");
    // With cancel set before the call, the result still holds one match per entry, but the first
    // is NotFound, so unmatched entries are kept rather than dropped.
    cancel = true;
    matches = MatchMissingTracksByName(missing, candidates, &cancel);
    ASSERT_EQ(matches.size(), missing.size());
    EXPECT_EQ(matches.front().outcome, MatchOutcome::NotFound);
}

}  // namespace
