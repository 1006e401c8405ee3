/*
 * Exercises the track-editing functions on small in-memory libraries whose track paths are single
 * letters or file paths, so a playlist reads back as a string. Each test applies an insert, move,
 * copy, duplicate search or clipboard round trip. It then checks the LibraryChange's applied flag
 * and rowsToSelect together with the playlist's isModified flag, and on refused input checks that
 * the library is left as it was. The path-key test needs a real file on a volume that issues short
 * names. The large duplicate test compares the functions with a reference built directly on
 * MakeTrackPathKey.
 */
#include "library/track_editing.h"

#include "support/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

// Pasting, dragging and copying tracks as rows, duplicate paths, and the clipboard's block.

namespace {

// The title is set to the path as well, so both text fields are filled and two tracks compare
// equal exactly when their paths match.
Track TrackAt(const std::wstring& path) {
    Track track;
    track.path = path;
    track.title = path;
    return track;
}

// One playlist "p" of tracks named by the letters of names, and an empty "q".
Library MakeLettersLibrary(const std::wstring& names) {
    Library library;
    library.playlistGroups = {{0, L"New", true}};
    Playlist first;
    first.name = L"p";
    for (wchar_t name : names) {
        first.tracks.push_back(TrackAt(std::wstring(1, name)));
    }
    Playlist second;
    second.name = L"q";
    library.playlists = {first, second};
    library.selectedPlaylistIndex = 0;
    return library;
}

// Joins the paths in playlist order; with one-letter paths, "abcd" shows both which tracks are
// present and their order.
std::wstring Letters(const Playlist& playlist) {
    std::wstring letters;
    for (const Track& track : playlist.tracks) {
        letters += track.path;
    }
    return letters;
}

TEST(TrackEditingTest, PasteGoesAfterTheFocusedRowOrAtTheEnd) {
    struct Case {
        const char* label;
        int focusedRow;
        std::wstring pasted;
        std::wstring expected;
        std::vector<int> selected;
    };
    // GetPasteRow puts the paste one past the focused row, or at the end when the focus is
    // negative or not below the count: focus 0 gives row 1, so "xy" lands between a and b and rows
    // 1 and 2 are selected.
    const Case cases[] = {
        {"after the first row", 0, L"xy", L"axybcd", {1, 2}},
        {"after a middle row", 2, L"x", L"abcxd", {3}},
        {"after the last row", 3, L"xy", L"abcdxy", {4, 5}},
        {"no focused row", -1, L"x", L"abcdx", {4}},
        {"a focus beyond the list", 9, L"x", L"abcdx", {4}},
    };
    for (const Case& c : cases) {
        Library library = MakeLettersLibrary(L"abcd");
        std::vector<Track> pasted;
        for (wchar_t name : c.pasted) {
            pasted.push_back(TrackAt(std::wstring(1, name)));
        }
        // The 4 is the playlist's length, the upper bound the focused row is checked against.
        const int row = GetPasteRow(c.focusedRow, 4);
        const LibraryChange change = InsertTracks(library, 0, row, pasted);
        EXPECT_TRUE(change.applied) << c.label;
        EXPECT_EQ(Letters(library.playlists[0]), c.expected) << c.label;
        EXPECT_EQ(change.rowsToSelect, c.selected) << c.label;
        EXPECT_TRUE(library.playlists[0].isModified) << c.label;
    }
    // Into an empty playlist the paste is the whole list; nothing to paste is refused.
    Library library = MakeLettersLibrary(L"");
    EXPECT_EQ(GetPasteRow(-1, 0), 0);
    EXPECT_TRUE(InsertTracks(library, 0, 0, {TrackAt(L"x")}).applied);
    EXPECT_EQ(Letters(library.playlists[0]), L"x");
    EXPECT_FALSE(InsertTracks(library, 0, 0, {}).applied);
    // Playlist index 5 names no playlist, so the insert is refused even though there is a track to
    // insert.
    EXPECT_FALSE(InsertTracks(library, 5, 0, {TrackAt(L"x")}).applied);
}

TEST(TrackEditingTest, DraggedRowsLandTogetherBeforeTheDropRow) {
    struct Case {
        const char* label;
        std::vector<int> rows;
        int dropRow;
        bool moves;
        std::wstring expected;
        std::vector<int> selected;
    };
    // The dragged tracks are taken out and put back as one block at the drop row, minus the
    // dragged rows above it. For {0, 2, 5} dropped at 4, a, c and f leave "bde", two of them were
    // above row 4, so the block goes in at 2, giving "bdacfe".
    const Case cases[] = {
        {"one row down", {1}, 4, true, L"acdbef", {3}},
        {"one row to the top", {4}, 0, true, L"eabcdf", {0}},
        {"a block to the end", {0, 1}, 6, true, L"cdefab", {4, 5}},
        {"scattered rows gather at the drop", {0, 2, 5}, 4, true, L"bdacfe", {2, 3, 4}},
        {"scattered rows around the drop", {1, 4}, 3, true, L"acbedf", {2, 3}},
        {"rows given out of order keep the list's order", {3, 1}, 0, true, L"bdacef", {0, 1}},
        {"onto itself", {2}, 2, false, L"abcdef", {}},
        {"just below itself", {2}, 3, false, L"abcdef", {}},
        {"a block onto its own rows", {1, 2, 3}, 3, false, L"abcdef", {}},
        {"a row outside the list", {6}, 0, false, L"abcdef", {}},
        {"a drop row beyond the end", {0}, 7, false, L"abcdef", {}},
        {"no rows", {}, 0, false, L"abcdef", {}},
    };
    for (const Case& c : cases) {
        Library library = MakeLettersLibrary(L"abcdef");
        // Refused drags must leave both the order and isModified untouched, which the loop checks
        // alongside the applied flag.
        const LibraryChange change = MoveTracksToRow(library, 0, c.rows, c.dropRow);
        EXPECT_EQ(change.applied, c.moves) << c.label;
        EXPECT_EQ(Letters(library.playlists[0]), c.expected) << c.label;
        EXPECT_EQ(change.rowsToSelect, c.selected) << c.label;
        EXPECT_EQ(library.playlists[0].isModified, c.moves) << c.label;
    }
    // Rows 0 and 2 lie above drop row 4, so the destination moves up by two; rows 7 and 8 lie
    // below drop row 3 and leave it at 3.
    EXPECT_EQ(GetMoveDestinationRow({0, 2, 5}, 4), 2);
    EXPECT_EQ(GetMoveDestinationRow({7, 8}, 3), 3);
}

TEST(TrackEditingTest, CopyingSharesTheTracksAndAMoveTakesThemAway) {
    Library library = MakeLettersLibrary(L"abcd");
    library.playlists[1].tracks.push_back(TrackAt(L"z"));
    // Rows are given as {3, 1} but land in list order, b then d, after the "z" already in q, so
    // the new rows to select are 1 and 2 and the change names playlist 1.
    const LibraryChange copy = CopyTracksToPlaylist(library, 0, {3, 1}, 1, false);
    ASSERT_TRUE(copy.applied);
    EXPECT_EQ(copy.playlistIndex, 1);
    EXPECT_EQ(copy.rowsToSelect, (std::vector<int>{1, 2}));
    EXPECT_EQ(Letters(library.playlists[0]), L"abcd");
    EXPECT_EQ(Letters(library.playlists[1]), L"zbd");
    EXPECT_FALSE(library.playlists[0].isModified);
    EXPECT_TRUE(library.playlists[1].isModified);
    // The copy holds the very tracks, not copies of them.
    EXPECT_EQ(library.playlists[1].tracks.GetEntry(1).get(), library.playlists[0].tracks.GetEntry(1).get());

    // With the move flag set the source playlist loses the rows and is marked modified as well; a
    // and c follow z, b and d in q.
    const LibraryChange move = CopyTracksToPlaylist(library, 0, {0, 2}, 1, true);
    ASSERT_TRUE(move.applied);
    EXPECT_EQ(Letters(library.playlists[0]), L"bd");
    EXPECT_EQ(Letters(library.playlists[1]), L"zbdac");
    EXPECT_TRUE(library.playlists[0].isModified);

    // Comparing the whole library afterwards shows that each refused call changes nothing, not
    // even a modified flag.
    const Library before = library;
    EXPECT_FALSE(CopyTracksToPlaylist(library, 0, {0}, 0, true).applied) << "a move within one playlist";
    EXPECT_FALSE(CopyTracksToPlaylist(library, 0, {5}, 1, false).applied) << "a row outside the playlist";
    EXPECT_FALSE(CopyTracksToPlaylist(library, 0, {0}, 2, false).applied) << "no such playlist";
    EXPECT_EQ(library, before);
}

// The short (8.3) form of an existing path as the file system gives it, or the path itself.
std::wstring ShortFormOf(const std::wstring& path) {
    // 32768 wide characters covers the longest path the wide Windows calls accept.
    // GetShortPathNameW returns the length without the terminator when it fits, the size it needs
    // when the buffer is too small, and 0 on failure; both of the last two fall back to the input.
    std::wstring shortPath(32768, L'\0');
    const DWORD length = GetShortPathNameW(path.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
    if (length == 0 || length >= shortPath.size()) {
        return path;
    }
    shortPath.resize(length);
    return shortPath;
}

TEST(TrackEditingTest, PathsOfOneFileAreTheSameTrack) {
    TemporaryFolder folder;
    // The folder and file names are long and contain spaces, so a volume with short names enabled
    // gives them a distinct tilde form to compare.
    const std::filesystem::path longFolder = folder.Path() / L"A Folder With A Long Name";
    std::filesystem::create_directory(longFolder);
    const std::wstring longPath = (longFolder / L"A song with a long file name.mp3").wstring();
    WriteFileBytes(longPath, "not audio");
    const std::wstring shortPath = ShortFormOf(longPath);
    // On volumes where short names are switched off, the call hands back the long path unchanged,
    // and the test stops here rather than treating the two forms as trivially equal.
    ASSERT_NE(shortPath, longPath) << "the file system gives no short names here";
    ASSERT_NE(shortPath.find(L'~'), std::wstring::npos) << shortPath;

    struct Case {
        const char* label;
        std::wstring a;
        std::wstring b;
        bool same;
    };
    const Case cases[] = {
        {"case", L"C:\\Music\\Song.mp3", L"c:\\MUSIC\\song.MP3", true},
        {"accented case", L"C:\\Música\\Été.mp3", L"C:\\MÚSICA\\ÉTÉ.mp3", true},
        {"forward slashes", L"C:\\Music\\Song.mp3", L"C:/Music/Song.mp3", true},
        {"repeated separators", L"C:\\Music\\Song.mp3", L"C:\\\\Music\\\\Song.mp3", true},
        {"dot and dot-dot", L"C:\\Music\\Song.mp3", L"C:\\Music\\.\\Other\\..\\Song.mp3", true},
        {"UNC case", L"\\\\server\\share\\a.mp3", L"\\\\SERVER\\Share\\A.MP3", true},
        {"short and long forms", shortPath, longPath, true},
        {"short form against the long one in other case", shortPath, longFolder.wstring() + L"\\A SONG with a long file name.MP3", true},
        {"another file", L"C:\\Music\\Song.mp3", L"C:\\Music\\Song2.mp3", false},
        {"another folder", L"C:\\Music\\Song.mp3", L"D:\\Music\\Song.mp3", false},
        {"a tilde that is no short name", L"C:\\Music\\Song~1.mp3", L"C:\\Music\\Song.mp3", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeTrackPathKey(c.a) == MakeTrackPathKey(c.b), c.same)
            << c.label << ": " << ::testing::PrintToString(MakeTrackPathKey(c.a)) << " and "
            << ::testing::PrintToString(MakeTrackPathKey(c.b));
        // The duplicate check, which makes keys only where it must, comes to the same answer.
        EXPECT_EQ(FindTracksAlreadyPresent(TrackList({TrackAt(c.a)}), {TrackAt(c.b)}), std::vector<bool>{c.same})
            << c.label;
        // Two tracks with one key give exactly one duplicate row, the second; different keys give
        // none.
        EXPECT_EQ(FindDuplicateTrackRows(TrackList({TrackAt(c.a), TrackAt(c.b)})).size(), c.same ? 1u : 0u) << c.label;
    }
}

// A large playlist and a paste, both full of the same files written in other ways, checked against
// the rule itself: a track is already present when an earlier one has the same key.
TEST(TrackEditingTest, DuplicatesInALargePlaylistAreThoseWithTheSameKey) {
    // A fixed seed makes the random playlist, and so every expected answer, the same on each run.
    std::mt19937 random(20261217);
    const auto pick = [&](std::initializer_list<const wchar_t*> choices) {
        return std::wstring(*(choices.begin() + random() % choices.size()));
    };
    const auto makePath = [&] {
        // About one path in fifty is empty, to cover tracks that have no path.
        if (random() % 50 == 0) {
            return std::wstring();
        }
        // Drive letters differ only in case except for D, and the separator, dot, dot-dot and case
        // choices spell one file several ways, while the number from 0 to 39 and the title keep
        // real files apart.
        std::wstring path = pick({L"C:", L"c:", L"D:"}) + L"\\" + pick({L"Music", L"MUSIC", L"Música", L"MÚSICA"});
        path += pick({L"\\", L"/", L"\\.\\", L"\\\\"}) + pick({L"Artist", L"artist", L"アーティスト"});
        path += pick({L"\\", L"\\Live\\..\\"}) + std::to_wstring(random() % 40) + L" - ";
        path += pick({L"A Rather Long Title", L"a rather long title", L"Été", L"ÉTÉ"}) + pick({L".mp3", L".MP3"});
        return path;
    };
    std::vector<Track> existingTracks;
    for (int index = 0; index < 3000; ++index) {
        existingTracks.push_back(TrackAt(makePath()));
    }
    std::vector<Track> incoming;
    for (int index = 0; index < 600; ++index) {
        incoming.push_back(TrackAt(makePath()));
    }
    // Paths the playlist does not hold, so that both answers occur.
    for (Track& track : incoming) {
        if (random() % 3 == 0 && !track.path.empty()) {
            // Position 3 is just past the drive and first backslash, so an extra New folder is
            // inserted and the path names a file the playlist cannot hold.
            track.path.insert(3, L"New\\");
        }
    }

    std::set<std::wstring> keys;
    for (const Track& track : existingTracks) {
        if (!track.path.empty()) {
            keys.insert(MakeTrackPathKey(track.path));
        }
    }
    std::vector<bool> expected;
    for (const Track& track : incoming) {
        // Incoming keys go into the same set as the playlist's, so an incoming track also counts
        // as present when an earlier incoming track has its key; empty paths never count.
        expected.push_back(!track.path.empty() && !keys.insert(MakeTrackPathKey(track.path)).second);
    }
    // Both counts must be large, or the comparison below could pass with the function answering
    // the same for every track.
    ASSERT_GT(std::count(expected.begin(), expected.end(), true), 100);
    ASSERT_GT(std::count(expected.begin(), expected.end(), false), 100);
    EXPECT_EQ(FindTracksAlreadyPresent(TrackList(existingTracks), incoming), expected);

    std::set<std::wstring> seen;
    std::vector<int> expectedRows;
    for (std::size_t row = 0; row < existingTracks.size(); ++row) {
        const std::wstring& path = existingTracks[row].path;
        // Only rows after the first with a given key are reported, in ascending order.
        if (!path.empty() && !seen.insert(MakeTrackPathKey(path)).second) {
            expectedRows.push_back(static_cast<int>(row));
        }
    }
    EXPECT_EQ(FindDuplicateTrackRows(TrackList(existingTracks)), expectedRows);
}

TEST(TrackEditingTest, DuplicatesAreFoundAgainstThePlaylistAndWithinWhatComes) {
    TrackList existing({TrackAt(L"C:\\m\\a.mp3"), TrackAt(L"C:\\m\\b.mp3")});
    const std::vector<Track> incoming = {TrackAt(L"c:/M/A.mp3"), TrackAt(L"C:\\m\\c.mp3"), TrackAt(L"C:\\M\\C.MP3"),
                                         TrackAt(L"C:\\m\\d.mp3")};
    // The third incoming path matches no playlist track, only the second incoming one, which is
    // why it is reported present while that second one is not.
    EXPECT_EQ(FindTracksAlreadyPresent(existing, incoming), (std::vector<bool>{true, false, true, false}));

    TrackList playlist({TrackAt(L"C:\\m\\a.mp3"), TrackAt(L"C:\\m\\b.mp3"), TrackAt(L"C:/M/A.MP3"),
                        TrackAt(L"C:\\m\\b.mp3"), TrackAt(L"C:\\m\\c.mp3"), TrackAt(L"c:\\m\\.\\a.mp3")});
    // The first of each stays.
    EXPECT_EQ(FindDuplicateTrackRows(playlist), (std::vector<int>{2, 3, 5}));
    EXPECT_TRUE(FindDuplicateTrackRows(TrackList{}).empty());

    // Entries without a path name no file, so none is another's duplicate; accented names are
    // compared by their keys as plain ones are.
    TrackList mixed({TrackAt(L""), TrackAt(L"C:\\Música\\Été.mp3"), TrackAt(L""), TrackAt(L"C:\\MÚSICA\\ÉTÉ.MP3"),
                     TrackAt(L"C:\\Música\\Ete.mp3")});
    // Row 4's unaccented "Ete" is a different key from "Été", so only the uppercase accented row 3
    // repeats row 1.
    EXPECT_EQ(FindDuplicateTrackRows(mixed), (std::vector<int>{3}));
    EXPECT_EQ(FindTracksAlreadyPresent(mixed, {TrackAt(L""), TrackAt(L"c:/música/été.mp3")}),
              (std::vector<bool>{false, true}));
}

// Fills every field, with non-ASCII text, a line break, a negative extinf duration and a file size
// above 32 bits, so the round trip shows that none of them is dropped or cut.
Track FullTrack() {
    Track track;
    track.title = L"Título 題名 \U0001F3B5";
    track.artist = L"Artist";
    track.album = L"アルバム";
    track.comment = L"line\r\nbreak";
    track.duration = L"3:25";
    track.durationSeconds = 205;
    track.path = L"C:\\Music\\Título.flac";
    track.extinfText = L"Extinf";
    track.extinfDuration = -1;
    track.trackNumber = L"7/12";
    track.year = L"1999";
    track.genre = L"Jazz";
    track.albumArtist = L"Album Artist";
    track.discNumber = L"2";
    track.format = L"FLAC";
    track.bitrate = 1411;
    track.sampleRate = 44100;
    track.fileSize = 0x1'2345'6789ULL;
    track.hasFileSize = true;
    track.dateModified = L"2024-05-01 10:00";
    return track;
}

TEST(TrackEditingTest, TracksComeBackFromTheClipboardBlockWithEveryField) {
    // A track without a path is kept in its playlist, so it is carried too.
    const std::vector<Track> tracks = {FullTrack(), TrackAt(L"\\\\server\\share\\b.mp3"), TrackAt(L""), FullTrack()};
    const std::optional<std::vector<Track>> decoded = DecodeClipboardTracks(EncodeTracksForClipboard(tracks));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, tracks);
    // An empty list decodes as an empty vector, not as a refusal, so callers can tell an empty
    // block from a bad one.
    EXPECT_EQ(DecodeClipboardTracks(EncodeTracksForClipboard({})), std::optional<std::vector<Track>>(std::vector<Track>{}));
}

TEST(TrackEditingTest, SelectedRowsGoOnTheClipboardInTheirOrderWithRowsOutOfRangeLeftOut) {
    const TrackList playlist = {TrackAt(L"C:\\a.mp3"), FullTrack(), TrackAt(L"C:\\c.mp3")};
    // Row -1 and row 3 fall outside a three-track playlist and are skipped; the rest keep the
    // order given, 2, 0, 1, not the list's order.
    const std::optional<std::vector<Track>> decoded =
        DecodeClipboardTracks(EncodeTracksForClipboard(playlist, {2, -1, 0, 3, 1}));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, (std::vector<Track>{playlist[2], playlist[0], playlist[1]}));
}

TEST(TrackEditingTest, ABlockNotWrittenByThisVersionIsRefused) {
    const std::string good = EncodeTracksForClipboard({FullTrack()});
    // The test treats byte 8, just after the eight-byte tag, as the version, so a copy with only
    // that byte changed tests version checking alone.
    const auto withVersion = [&](unsigned char version) {
        std::string bytes = good;
        bytes[8] = static_cast<char>(version);
        return bytes;
    };
    std::string manyTracks = good;
    // Setting bytes 12 and 13 raises the track count far past what the remaining bytes can hold,
    // which the decoder must refuse before it reads.
    manyTracks[12] = static_cast<char>(0xFF);
    manyTracks[13] = static_cast<char>(0xFF);
    std::string badFlag = good;
    badFlag.back() = 2;
    struct Case {
        const char* label;
        std::string bytes;
    };
    // Each case changes the good block in one way, so a refusal shows that check alone is
    // enforced: an exact tag and version, no short read, no trailing byte, a plausible count and a
    // flag of 0 or 1.
    const Case cases[] = {
        {"nothing", ""},
        {"another program's text", "C:\\Music\\a.mp3\r\n"},
        {"the tag alone", good.substr(0, 8)},
        {"another tag", "XLMRTRKS" + good.substr(8)},
        {"an older version", withVersion(0)},
        {"a newer version", withVersion(2)},
        {"cut short by a byte", good.substr(0, good.size() - 1)},
        {"cut inside a text", good.substr(0, 30)},
        {"a byte too many", good + '\0'},
        {"a count the block cannot hold", manyTracks},
        {"a flag that is neither 0 nor 1", badFlag},
    };
    for (const Case& c : cases) {
        // Every failure comes back as an empty optional, never as a partial track list.
        EXPECT_FALSE(DecodeClipboardTracks(c.bytes).has_value()) << c.label;
    }
}

}  // namespace
