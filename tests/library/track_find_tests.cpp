/*
 * Checks the text search helpers that fold case, full-width and half-width forms and hiragana
 * against katakana, then the library-wide track search and the jump-to-row search built on them.
 * The folding helpers are tested on their own first, then through FindTracks on a small library,
 * where results are {playlist, track} locations. FindTracks runs over a TrackSearchIndex that
 * BuildTrackSearchIndex makes from the library. The last test drives FindRowStartingWith with a
 * callback that gives a row's text.
 */
#include "library/track_find.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MatchesSearchTextTest, IgnoresCaseWidthAndKanaType) {
    // Each row is a text, a query and whether the query must be found anywhere inside the text
    // after both are folded.
    const struct {
        const wchar_t* text;
        const wchar_t* query;
        bool matches;
    } cases[] = {
        {L"Blue Monday", L"monday", true},
        {L"Blue Monday", L"BLUE MON", true},
        {L"ＢＬＵＥ", L"blue", true},             // full-width Latin
        {L"blue", L"ＢＬＵＥ", true},
        {L"Track ５", L"track 5", true},          // full-width digit
        {L"さくら", L"サクラ", true},              // hiragana against katakana
        {L"サクラ", L"さくら", true},
        {L"ｻｸﾗ", L"さくら", true},                 // half-width katakana
        {L"ガクエン", L"ｶﾞｸ", true},               // half-width voiced mark joins its kana
        {L"がくえん", L"ガク", true},
        {L"カクエン", L"ガク", false},             // a voiced kana is another letter
        {L"ガクエン", L"ｶ", false},
        {L"Éclair", L"éclair", true},             // case of accented letters
        {L"Eclair", L"éclair", false},            // accents are letters of their own
        {L"Blue Monday", L"tuesday", false},
        {L"", L"a", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesSearchText(c.text, c.query), c.matches)
            << testing::PrintToString(std::wstring(c.text)) << " / " << testing::PrintToString(std::wstring(c.query));
    }
}

// Unlike MatchesSearchText, the query must match from the first character: "Hard Rock" holds
// "rock" but not at its start, and "Ro" fails against "rock" because the query is longer than the
// text.
TEST(StartsWithSearchTextTest, MatchesOnlyTheBeginning) {
    EXPECT_TRUE(StartsWithSearchText(L"Rock Mix", L"ro"));
    EXPECT_TRUE(StartsWithSearchText(L"ＲＯＣＫ", L"rock"));
    // The half-width ｶ and its separate voiced mark fold into one letter, which then equals が.
    EXPECT_TRUE(StartsWithSearchText(L"ｶﾞｸｴﾝ", L"がく"));
    EXPECT_FALSE(StartsWithSearchText(L"Hard Rock", L"rock"));
    EXPECT_FALSE(StartsWithSearchText(L"Ro", L"rock"));
}

Track MakeTrack(const std::wstring& title, const std::wstring& artist, const std::wstring& album, const std::wstring& path) {
    Track track;
    track.title = title;
    track.artist = artist;
    track.album = album;
    track.path = path;
    return track;
}

// The empty playlist at index 1 contributes nothing, so the second playlist's tracks are reported
// with playlist index 2. The imported track has no tags, only an #EXTINF title and a comment, so
// it can only be found by those, its path or its file name.
Library MakeSearchLibrary() {
    Library library;
    Playlist first;
    first.name = L"First";
    first.tracks = TrackList({MakeTrack(L"Monday", L"New Order", L"Power", L"C:\\m\\01.mp3"),
                              MakeTrack(L"", L"", L"", L"C:\\m\\Untagged Gem.flac"),
                              MakeTrack(L"Other", L"Someone", L"Order Form", L"C:\\m\\03.mp3")});
    Playlist empty;
    empty.name = L"Empty";
    Playlist second;
    second.name = L"Second";
    Track imported = MakeTrack(L"", L"", L"", L"D:\\x.mp3");
    imported.extinfText = L"さくら";
    imported.comment = L"order in the comment is not searched";
    second.tracks = TrackList({imported, MakeTrack(L"Monday Again", L"", L"", L"D:\\ORDER\\y.mp3")});
    library.playlists = {first, empty, second};
    return library;
}

// ".mp3" finds four tracks but not the .flac file at {0, 1}, and "comment" finds nothing although
// the imported track's comment holds it, so comments are not searched. Blank and whitespace-only
// queries match nothing.
TEST(FindTracksTest, FindsEveryTrackOnceInLibraryOrder) {
    const TrackSearchIndex index = BuildTrackSearchIndex(MakeSearchLibrary());
    const struct {
        const wchar_t* query;
        std::vector<TrackLocation> expected;
    } cases[] = {
        // Artist, album and a folder of the path; the track whose artist and album both match once.
        {L"order", {{0, 0}, {0, 2}, {2, 1}}},
        {L"monday", {{0, 0}, {2, 1}}},
        {L"gem", {{0, 1}}},                   // the file name of an untagged track
        {L"サクラ", {{2, 0}}},                // the #EXTINF title, in katakana
        {L".mp3", {{0, 0}, {0, 2}, {2, 0}, {2, 1}}},
        {L"comment", {}},
        {L"   ", {}},
        {L"", {}},
        {L"power\n", {{0, 0}}},               // control characters cannot join two fields
        {L"r\nc:", {}},                       // "Power" then "C:" only across the fields
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindTracks(index, c.query), c.expected) << testing::PrintToString(std::wstring(c.query));
    }
}

// The search starts at the start row itself and wraps past the last row: from row 3, "b" checks
// charlie, ｱｲｳ, Alpha and then beta, giving 1. A start of -5 or 99, outside the five rows, still
// finds row 0, while an empty prefix and zero rows both give -1.
TEST(FindRowStartingWithTest, SearchesFromTheStartRowAndAroundTheTop) {
    const std::vector<std::wstring> names = {L"Alpha", L"beta", L"Bravo", L"charlie", L"ｱｲｳ"};
    const auto text = [&names](std::size_t row) { return names[row]; };
    const struct {
        int start;
        const wchar_t* prefix;
        int expected;
    } cases[] = {
        {0, L"b", 1},  {2, L"b", 2},  {3, L"b", 1}, {0, L"br", 2}, {0, L"C", 3},
        {0, L"あい", 4}, {0, L"z", -1}, {-5, L"a", 0}, {99, L"a", 0}, {0, L"", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindRowStartingWith(names.size(), c.start, c.prefix, text), c.expected)
            << "from " << c.start << " " << testing::PrintToString(std::wstring(c.prefix));
    }
    EXPECT_EQ(FindRowStartingWith(0, 0, L"a", text), -1);
}

}  // namespace
