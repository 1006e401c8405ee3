/*
 * Checks how SortTrackOrder orders each column and how the reordering commands change a playlist.
 * SortTrackOrder returns a permutation of track indices without touching the list, and
 * NamesInOrder turns that permutation into file titles so each expectation reads as names.
 * SortTracks, ReorderTracks, ReverseTracks and ShuffleTracks change a playlist inside a Library
 * and return a LibraryChange that says whether anything happened and which rows to select
 * afterwards. Calls that would leave the order as it was, or that name a missing playlist, must
 * report applied as false and leave the library equal to what it was before.
 */
#include "library/track_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Tracks named by their path, so an order reads as a list of names.
Track Named(const std::wstring& name) {
    Track track;
    track.path = L"C:\\Music\\" + name + L".mp3";
    return track;
}

Track WithArtist(const std::wstring& name, const std::wstring& artist) {
    Track track = Named(name);
    track.artist = artist;
    return track;
}

// Reads the tracks in the given order; each order entry is an index into tracks.
std::vector<std::wstring> NamesInOrder(const TrackList& tracks, const std::vector<std::size_t>& order) {
    std::vector<std::wstring> names;
    for (std::size_t index : order) {
        names.push_back(GetFileTitle(tracks[index].path));
    }
    return names;
}

std::vector<std::wstring> NamesOf(const TrackList& tracks) {
    std::vector<std::wstring> names;
    for (const Track& track : tracks) {
        names.push_back(GetFileTitle(track.path));
    }
    return names;
}

struct SortCase {
    const char* what;
    std::vector<Track> tracks;
    TrackColumnId column;
    TrackSortDirection direction;
    std::vector<std::wstring> expected;
};

Track Numbered(const std::wstring& name, const std::wstring& trackNumber) {
    Track track = Named(name);
    track.trackNumber = trackNumber;
    return track;
}

// An extinfSeconds of -1 means the track has no #EXTINF length.
Track Timed(const std::wstring& name, int seconds, int extinfSeconds = -1) {
    Track track = Named(name);
    track.durationSeconds = seconds;
    track.extinfDuration = extinfSeconds;
    return track;
}

Track Sized(const std::wstring& name, bool hasSize, std::uint64_t size) {
    Track track = Named(name);
    track.hasFileSize = hasSize;
    track.fileSize = size;
    return track;
}

Track OnAlbum(const std::wstring& name, const std::wstring& album, const std::wstring& disc, const std::wstring& number) {
    Track track = Named(name);
    track.album = album;
    track.discNumber = disc;
    track.trackNumber = number;
    return track;
}

Track Titled(const std::wstring& name, const std::wstring& title, const std::wstring& extinf = L"") {
    Track track = Named(name);
    track.title = title;
    track.extinfText = extinf;
    return track;
}

constexpr auto Up = TrackSortDirection::Ascending;
constexpr auto Down = TrackSortDirection::Descending;

// Worked examples: "01/12" counts as 1 and "9/12" as 9, so the first case reads one, two, nine,
// ten. Under Duration, "imported" has no length of its own, so its #EXTINF 120 seconds places it
// between 59 and 600, and "unknown" goes last. In the descending artist case, x1, x2 and x3 all
// read as "same" ignoring case, so they keep their input order above "Other".
TEST(SortTrackOrderTest, OrdersEveryKindOfColumnAsTheUserReadsIt) {
    const SortCase cases[] = {
        {"track numbers as numbers, with a total and leading zeros",
         {Numbered(L"ten", L"10"), Numbered(L"two", L"2"), Numbered(L"one", L"01/12"), Numbered(L"nine", L"9/12")},
         TrackColumnId::TrackNumber, Up, {L"one", L"two", L"nine", L"ten"}},
        {"numbers downward",
         {Numbered(L"ten", L"10"), Numbered(L"two", L"2"), Numbered(L"nine", L"9")},
         TrackColumnId::TrackNumber, Down, {L"ten", L"nine", L"two"}},
        {"a track number without digits sorts after the numbers",
         {Numbered(L"side", L"A1"), Numbered(L"two", L"2"), Numbered(L"one", L"1")},
         TrackColumnId::TrackNumber, Up, {L"one", L"two", L"side"}},
        {"missing numbers last going up",
         {Numbered(L"none", L""), Numbered(L"two", L"2"), Numbered(L"blank", L"  "), Numbered(L"one", L"1")},
         TrackColumnId::TrackNumber, Up, {L"one", L"two", L"none", L"blank"}},
        {"missing numbers last going down too",
         {Numbered(L"none", L""), Numbered(L"two", L"2"), Numbered(L"one", L"1")},
         TrackColumnId::TrackNumber, Down, {L"two", L"one", L"none"}},
        {"duration by seconds, the #EXTINF length standing in, unknown last",
         {Timed(L"long", 600), Timed(L"unknown", -1), Timed(L"short", 59), Timed(L"imported", -1, 120)},
         TrackColumnId::Duration, Up, {L"short", L"imported", L"long", L"unknown"}},
        {"file size only where known, zero is a size",
         {Sized(L"none", false, 0), Sized(L"big", true, 5000000000ULL), Sized(L"empty", true, 0)},
         TrackColumnId::FileSize, Down, {L"big", L"empty", L"none"}},
        {"texts ignore case and count digits as numbers",
         {WithArtist(L"b", L"beta"), WithArtist(L"a10", L"Alpha 10"), WithArtist(L"a2", L"alpha 2")},
         TrackColumnId::Artist, Up, {L"a2", L"a10", L"b"}},
        {"accented letters sort beside their plain letters, not after z",
         {WithArtist(L"zola", L"Zola"), WithArtist(L"eclair", L"Éclair"), WithArtist(L"ezra", L"Ezra"),
          WithArtist(L"dvorak", L"Dvořák")},
         TrackColumnId::Artist, Up, {L"dvorak", L"eclair", L"ezra", L"zola"}},
        {"Japanese in kana order, Latin letters first",
         {WithArtist(L"sa", L"さくら"), WithArtist(L"ka", L"カナ"), WithArtist(L"a", L"あおい"),
          WithArtist(L"latin", L"Zeta")},
         TrackColumnId::Artist, Up, {L"latin", L"a", L"ka", L"sa"}},
        {"empty texts last, either way",
         {WithArtist(L"none", L""), WithArtist(L"b", L"B"), WithArtist(L"a", L"A")},
         TrackColumnId::Artist, Down, {L"b", L"a", L"none"}},
        {"equal keys keep their order, in both directions",
         {WithArtist(L"x1", L"Same"), WithArtist(L"y", L"Other"), WithArtist(L"x2", L"same"), WithArtist(L"x3", L"SAME")},
         TrackColumnId::Artist, Down, {L"x1", L"x2", L"x3", L"y"}},
        {"the title as shown: tag, else #EXTINF, else file name",
         {Titled(L"zz-file", L"", L"Middle"), Titled(L"aa-file", L"Zulu"), Titled(L"b-file", L"")},
         TrackColumnId::Title, Up, {L"b-file", L"zz-file", L"aa-file"}},
        {"album keeps disc then track order, whatever the order in the playlist",
         {OnAlbum(L"b1", L"Blue", L"1", L"1"), OnAlbum(L"a2-3", L"apple", L"2", L"3"),
          OnAlbum(L"a1-10", L"Apple", L"1", L"10"), OnAlbum(L"a2-1", L"Apple", L"2/2", L"1"),
          OnAlbum(L"a1-2", L"Apple", L"1/2", L"2")},
         TrackColumnId::Album, Up, {L"a1-2", L"a1-10", L"a2-1", L"a2-3", L"b1"}},
        {"album downward still reads each album from its first track",
         {OnAlbum(L"a2", L"Apple", L"", L"2"), OnAlbum(L"b1", L"Blue", L"", L"1"), OnAlbum(L"a1", L"Apple", L"", L"1"),
          OnAlbum(L"loose", L"", L"", L"1")},
         TrackColumnId::Album, Down, {L"b1", L"a1", L"a2", L"loose"}},
    };
    // The cases hold plain vectors, so each one is wrapped in a TrackList before sorting.
    for (const SortCase& c : cases) {
        const TrackList tracks(c.tracks);
        EXPECT_EQ(NamesInOrder(tracks, SortTrackOrder(tracks, c.column, c.direction)), c.expected) << c.what;
    }
}

// The sort keys the sort compares must order texts exactly as CompareStringEx does, or a sort
// would disagree with every other sorted list on the system.
TEST(SortTrackOrderTest, AgreesWithTheSystemComparisonOfTexts) {
    const std::vector<std::wstring> texts = {
        L"beta", L"Alpha 10", L"alpha 2", L"Éclair", L"eclair", L"Ezra", L"zebra", L"Zebra", L"さくら", L"サクラ",
        L"あおい", L"ｶﾅ", L"カナ", L"漢字", L"", L"10", L"9", L"-dash", L"ÆON", L"aeon", L"ß", L"ss", L"  lead"};
    // Each artist's file name is its index in texts, so an entry of order indexes both the tracks
    // and texts.
    std::vector<Track> tracks;
    for (const std::wstring& text : texts) {
        tracks.push_back(WithArtist(std::to_wstring(tracks.size()), text));
    }
    const std::vector<std::size_t> order = SortTrackOrder(TrackList(tracks), TrackColumnId::Artist, Up);
    // Checks each adjacent pair: nonempty texts must not decrease under CompareSortTexts, no empty
    // text may stand before a nonempty one, and equal texts must keep their input order.
    for (std::size_t row = 1; row < order.size(); ++row) {
        const std::wstring& before = texts[order[row - 1]];
        const std::wstring& after = texts[order[row]];
        if (after.empty()) {
            continue;  // missing values go last, out of the system's order
        }
        EXPECT_FALSE(before.empty()) << "an empty artist before " << testing::PrintToString(after);
        const int comparison = CompareSortTexts(before, after);
        EXPECT_LE(comparison, 0) << testing::PrintToString(before) << " before " << testing::PrintToString(after);
        if (comparison == 0) {
            EXPECT_LT(order[row - 1], order[row]) << "equal texts keep their order";
        }
    }
}

TEST(SortTrackOrderTest, EveryColumnGivesAPermutation) {
    std::vector<Track> tracks;
    // Every third track (index 0, 3, 6 and so on) is left untagged so missing values mix with
    // present ones; for the rest, bitrate wraps at 320, so index 20 gives 320 % 320 = 0.
    for (int index = 0; index < 40; ++index) {
        Track track = Named(L"t" + std::to_wstring(index));
        if (index % 3 != 0) {
            track.title = L"Title " + std::to_wstring(index % 7);
            track.bitrate = index * 16 % 320;
            track.year = std::to_wstring(1990 + index % 5);
        }
        tracks.push_back(track);
    }
    const TrackList list(tracks);
    // Tries each integer from 0 up to DateModified's value as a column, in both directions.
    for (int column = 0; column <= static_cast<int>(TrackColumnId::DateModified); ++column) {
        for (TrackSortDirection direction : {Up, Down}) {
            std::vector<std::size_t> order = SortTrackOrder(list, static_cast<TrackColumnId>(column), direction);
            // Once sorted, a permutation of 40 tracks equals 0 to 39 exactly; a repeated or
            // dropped index would make the two vectors differ.
            std::sort(order.begin(), order.end());
            std::vector<std::size_t> all(tracks.size());
            std::iota(all.begin(), all.end(), std::size_t{0});
            EXPECT_EQ(order, all) << "column " << column;
        }
    }
}

TEST(FileTitleTest, IsTheFileNameWithoutFolderAndExtension) {
    const struct {
        const wchar_t* path;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\Music\\Song.mp3", L"Song"},
        {L"C:\\Music\\Live.at.home.flac", L"Live.at.home"},
        {L"\\\\server\\share\\Take 2", L"Take 2"},
        {L"D:/Music/.hidden", L".hidden"},
        {L"http://radio.example/stream.ogg", L"stream"},
        {L"http://radio.example/", L"http://radio.example/"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileTitle(c.path), c.expected) << testing::PrintToString(std::wstring(c.path));
    }
    // True only when both the tag title and the #EXTINF text are empty and there is a path to take
    // the name from; an empty Track gives false.
    EXPECT_TRUE(IsTitleFromFileName(Titled(L"x", L"")));
    EXPECT_FALSE(IsTitleFromFileName(Titled(L"x", L"", L"From the playlist file")));
    EXPECT_FALSE(IsTitleFromFileName(Titled(L"x", L"Tagged")));
    EXPECT_FALSE(IsTitleFromFileName(Track{}));
}

Library MakeLibraryWith(std::vector<Track> tracks) {
    Library library;
    Playlist playlist;
    playlist.name = L"List";
    playlist.tracks = TrackList(std::move(tracks));
    library.playlists = {playlist};
    library.selectedPlaylistIndex = 0;
    return library;
}

TEST(SortTracksTest, ReordersThePlaylistAndFollowsTheSelectedTracks) {
    Library library = MakeLibraryWith({Numbered(L"c", L"3"), Numbered(L"a", L"1"), Numbered(L"b", L"2")});
    // The selection {0, 2} names rows before the sort, those of c and b. After sorting by number,
    // rowsToSelect gives their new rows in ascending order.
    const LibraryChange change = SortTracks(library, 0, TrackColumnId::TrackNumber, Up, {0, 2});
    EXPECT_TRUE(change.applied);
    EXPECT_TRUE(change.tracks);
    EXPECT_EQ(change.playlistIndex, 0);
    EXPECT_EQ(NamesOf(library.playlists[0].tracks), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_EQ(change.rowsToSelect, (std::vector<int>{1, 2})) << "c went to row 2, b to row 1";
    EXPECT_TRUE(library.playlists[0].isModified);
}

TEST(SortTracksTest, AnOrderThatChangesNothingIsRefused) {
    Library library = MakeLibraryWith({Numbered(L"a", L"1"), Numbered(L"b", L"2")});
    const Library before = library;
    // The tracks are already in number order, so this sort would change nothing. The same refusal
    // covers a repeated index, an order shorter than the list, and playlist indices 3 and -1,
    // which do not exist.
    EXPECT_FALSE(SortTracks(library, 0, TrackColumnId::TrackNumber, Up, {}).applied);
    EXPECT_FALSE(ReorderTracks(library, 0, {0, 0}, {}).applied) << "not a permutation";
    EXPECT_FALSE(ReorderTracks(library, 0, {1}, {}).applied) << "too short";
    EXPECT_FALSE(SortTracks(library, 3, TrackColumnId::Title, Up, {}).applied) << "no such playlist";
    EXPECT_FALSE(ReverseTracks(library, -1, {}).applied) << "no such playlist";
    // A refused change leaves the whole library equal to the copy taken before, and it does not
    // mark the playlist modified.
    EXPECT_EQ(library, before);
    EXPECT_FALSE(library.playlists[0].isModified);
}

TEST(SortTracksTest, ReverseAndShuffleMoveEveryTrackAndKeepThemAll) {
    Library library = MakeLibraryWith({Named(L"a"), Named(L"b"), Named(L"c"), Named(L"d")});
    // Reversing four rows sends the selected row 0 to row 3.
    EXPECT_EQ(ReverseTracks(library, 0, {0}).rowsToSelect, std::vector<int>{3});
    EXPECT_EQ(NamesOf(library.playlists[0].tracks), (std::vector<std::wstring>{L"d", L"c", L"b", L"a"}));

    Library twice = library;
    // Both libraries start in the same order and get the same seed, so the shuffle is fixed by the
    // seed; sorting the names afterwards shows no track was lost or repeated.
    ASSERT_TRUE(ShuffleTracks(library, 0, 7, {}).applied);
    ASSERT_TRUE(ShuffleTracks(twice, 0, 7, {}).applied);
    EXPECT_EQ(library, twice) << "the same seed, the same order";
    std::vector<std::wstring> names = NamesOf(library.playlists[0].tracks);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"b", L"c", L"d"}));

    // Two tracks: a draw that leaves both in place would be a shuffle that does nothing.
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        // Seeds 0 to 19 must all be applied, so with two tracks a shuffle always swaps them.
        Library pair = MakeLibraryWith({Named(L"a"), Named(L"b")});
        EXPECT_TRUE(ShuffleTracks(pair, 0, seed, {}).applied) << "seed " << seed;
    }
    // One track has no other order to move to, so both shuffle and reverse are refused.
    Library single = MakeLibraryWith({Named(L"only")});
    EXPECT_FALSE(ShuffleTracks(single, 0, 1, {}).applied);
    EXPECT_FALSE(ReverseTracks(single, 0, {}).applied);
}

}  // namespace
