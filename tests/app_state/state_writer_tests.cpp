/*
 * Tests the state writer. SerializeState turns an AppState into indented JSON text, and EncodeUtf8
 * turns that text into UTF-8 bytes. SerializeUtf8State must give the same bytes in one go, and
 * WriteUtf8State must give them in pieces handed to a callback. RichState and EscapesTrack build
 * fixed states whose output is compared byte for byte with literal text or a fixture file, and
 * DeserializeState reads the output back to check round trips. AppendJsonString is tested alone
 * for which UTF-16 units it escapes, and EncodeUtf8 for which text it rejects.
 */
#include "app_state/json_reader.h"
#include "app_state/json_string.h"
#include "app_state/state_file.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace {

// Builds a wide string from raw UTF-16 unit values, so a test can hold NUL, control units and lone
// surrogate halves that a literal read as a null-terminated pointer would stop at or could not
// spell.
std::wstring Units(std::initializer_list<wchar_t> units) {
    return std::wstring(units);
}

// Fills every track field, with text that needs escaping or with extreme numbers: quote, backslash
// and solidus in the title, the named control escapes in the artist, NUL, other control units and
// DEL in the album, a non-ASCII letter and a surrogate pair in the comment, and INT_MIN for
// extinfDuration.
Track EscapesTrack() {
    Track track;
    track.title = L"Quote \" backslash \\ solidus /";
    track.artist = L"\b\f\n\r\t";
    track.album = Units({0x00, 0x01, 0x0B, L'|', 0x1F, L'|', 0x7F});
    track.comment = L"Caf\u00E9 " + Units({0xD83D, 0xDE00});
    track.duration = L"83:20";
    track.durationSeconds = 5000;
    track.path = L"C:\\Music\\Caf\u00E9\\01 Song.flac";
    track.extinfDuration = INT_MIN;
    track.trackNumber = L"1/12";
    track.year = L"1999";
    track.genre = L"Jazz";
    track.albumArtist = L"Various Artists";
    track.discNumber = L"2/2";
    track.format = L"FLAC";
    track.bitrate = 1411;
    track.sampleRate = 44100;
    // 5000000000 is above UINT32_MAX (4294967295), so this size only survives if it is written as
    // a 64-bit number.
    track.fileSize = 5000000000;
    track.hasFileSize = true;
    track.dateModified = L"2024-03-01 12:34";
    return track;
}

// Everything a save can hold, with values at the edges of each field; fixtures/app_state/rich_state.json
// is its file.
AppState RichState() {
    AppState state;
    state.language = AppLanguage::Japanese;
    state.expandOnlyOneGroup = true;
    state.selectedPlaylistIndex = -1;
    state.splitterX = 312;
    state.windowX = INT_MIN;
    state.windowY = -32;
    state.hasWindowPosition = false;
    state.windowWidth = 1280;
    state.windowHeight = INT_MAX;
    state.trackColumns = {
        {TrackColumnId::Path, true, 300},
        {TrackColumnId::Title, false, 200},
        {static_cast<TrackColumnId>(42), true, 50},
        {TrackColumnId::Artist, false, 24},
        {TrackColumnId::FileSize, true, 4096},
    };
    state.extinfFormatPreset = ExtinfFormatPreset::Custom;
    state.customExtinfFormat = L"{title} - {artist}";
    state.playlistGroups = {
        {0, L"New", false},
        {3, Utf8ToWide("お気に入り"), false},
        {7, L"Road \"trip\" / 2024", true},
    };
    state.sendToApplications = {
        {L"Player", L"C:\\Program Files\\Player\\player.exe", L"/add \"%files%\""},
        {L"", L"", L""},
    };
    // Two entries above plus the fourteen numbered 3 to 16 make sixteen, one more than the writer
    // keeps, so App 16 never reaches the file.
    for (int number = 3; number <= 16; ++number) {
        const std::wstring digits = std::to_wstring(number);
        state.sendToApplications.push_back({L"App " + digits, L"C:\\Tools\\app" + digits + L".exe", L"%files%"});
    }

    Playlist empty;
    empty.name = L"Empty";
    empty.groupId = 3;

    Playlist escapes;
    escapes.name = L"Escapes";
    escapes.filePath = L"C:\\Lists\\mix.m3u8";
    escapes.groupId = 7;
    escapes.isModified = true;
    escapes.tracks.push_back(EscapesTrack());
    Track untagged;
    untagged.title = L"Untagged";
    untagged.path = L"\\\\server\\share\\b.mp3";
    // The largest 64-bit size, set without touching hasFileSize.
    untagged.fileSize = UINT64_MAX;
    escapes.tracks.push_back(untagged);

    Playlist night;
    night.name = Utf8ToWide("夜の曲");
    night.filePath = Utf8ToWide("D:\\プレイリスト\\夜.m3u");
    Track nocturne;
    nocturne.title = Utf8ToWide("夜想曲");
    nocturne.artist = L"Artist";
    nocturne.album = L"Album";
    nocturne.duration = L"1:02:03";
    nocturne.durationSeconds = 3723;
    nocturne.path = Utf8ToWide("D:\\Music\\夜想曲.mp3");
    nocturne.extinfText = Utf8ToWide("Artist - 夜想曲");
    nocturne.extinfDuration = 3723;
    nocturne.trackNumber = L"3";
    nocturne.year = L"2001";
    nocturne.format = L"MP3";
    nocturne.bitrate = 320;
    nocturne.sampleRate = 48000;
    // A zero size with hasFileSize set, unlike the untagged track, whose flag stays as
    // constructed.
    nocturne.fileSize = 0;
    nocturne.hasFileSize = true;
    night.tracks.push_back(nocturne);

    // One empty playlist, one with escape-heavy tracks and one with non-ASCII names and paths, in
    // that order.
    state.playlists = {empty, escapes, night};
    return state;
}

// Returns the message of the runtime_error that EncodeUtf8 throws, or "no failure" when it
// returns, so a list of cases can compare messages with EXPECT_EQ.
std::string InvalidUnicodeFailure(const std::wstring& text) {
    try {
        EncodeUtf8(text);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no failure";
}

// A default AppState writes the fresh-start layout: two-space indents, one line per track column,
// every other member on its own line, and a final newline after the closing brace.
TEST(StateWriterTest, DefaultStateIsTheFreshStartFile) {
    constexpr char Expected[] = R"({
  "version": 2,
  "language": "en",
  "expandOnlyOneGroup": false,
  "selectedPlaylistIndex": -1,
  "gui": {
    "splitterX": 240,
    "windowX": 0,
    "windowY": 0,
    "windowWidth": 900,
    "windowHeight": 600,
    "trackColumns": [
      {"id": "title", "visible": true, "width": 180},
      {"id": "artist", "visible": true, "width": 140},
      {"id": "album", "visible": true, "width": 160},
      {"id": "duration", "visible": true, "width": 85},
      {"id": "comment", "visible": false, "width": 180},
      {"id": "path", "visible": false, "width": 240},
      {"id": "trackNumber", "visible": false, "width": 90},
      {"id": "year", "visible": false, "width": 75},
      {"id": "genre", "visible": false, "width": 140},
      {"id": "albumArtist", "visible": false, "width": 160},
      {"id": "discNumber", "visible": false, "width": 90},
      {"id": "format", "visible": false, "width": 80},
      {"id": "bitrate", "visible": false, "width": 95},
      {"id": "sampleRate", "visible": false, "width": 110},
      {"id": "fileSize", "visible": false, "width": 100},
      {"id": "dateModified", "visible": false, "width": 145}
    ]
  },
  "extinfFormat": {
    "preset": "artistTitle",
    "custom": "{artist} - {title} - {comment} - {album}"
  },
  "groups": [
    {
      "id": 0,
      "name": "New",
      "expanded": true
    }
  ],
  "sendToApplications": [],
  "playlists": []
}
)";
    // The bytes are compared, so the encoding, the indentation and the trailing newline are all
    // checked.
    EXPECT_EQ(EncodeUtf8(SerializeState(AppState{})), Expected);
}

// A window closed maximized adds one member after its normal rectangle; any other library keeps the
// bytes it always had. Read back, the flag and the normal rectangle both come back.
TEST(StateWriterTest, AMaximizedWindowAddsOneMemberAndReadsBack) {
    AppState normal;
    normal.windowX = 120;
    normal.windowY = 80;
    normal.windowWidth = 1000;
    normal.windowHeight = 700;
    const std::wstring normalText = SerializeState(normal);
    EXPECT_EQ(normalText.find(L"windowMaximized"), std::wstring::npos);

    AppState maximized = normal;
    maximized.windowMaximized = true;
    std::wstring expected = normalText;
    // The insertion point is found by its exact text, indent and comma included; the ASSERT stops
    // the test before insert could be given npos.
    const std::wstring height = L"    \"windowHeight\": 700,\n";
    ASSERT_NE(expected.find(height), std::wstring::npos);
    expected.insert(expected.find(height) + height.size(), L"    \"windowMaximized\": true,\n");
    const std::wstring maximizedText = SerializeState(maximized);
    EXPECT_EQ(maximizedText, expected);
    // The UTF-8 writer must produce exactly the bytes of encoding the wide text.
    EXPECT_EQ(EncodeUtf8(maximizedText), SerializeUtf8State(maximized));

    // Both states read back to the same rectangle and serialize again to identical text, so a load
    // followed by a save changes nothing.
    for (const AppState& state : {normal, maximized}) {
        const AppState read = DeserializeState(SerializeState(state));
        EXPECT_EQ(read.windowMaximized, state.windowMaximized);
        EXPECT_EQ(read.windowX, 120);
        EXPECT_EQ(read.windowY, 80);
        EXPECT_EQ(read.windowWidth, 1000);
        EXPECT_EQ(read.windowHeight, 700);
        EXPECT_EQ(SerializeState(read), SerializeState(state)) << "a second save keeps the bytes";
    }
    // Written by hand as false, it is the same as absent, and the next save leaves it out.
    std::wstring falseText = expected;
    // Replaces the four characters of true and keeps the comma and newline; the first "true,\n" is
    // the inserted member, because each column's true is followed by a space, not a newline.
    falseText.replace(falseText.find(L"true,\n"), 4, L"false");
    const AppState readFalse = DeserializeState(falseText);
    EXPECT_FALSE(readFalse.windowMaximized);
    // Saving after reading false gives the text with no windowMaximized member at all.
    EXPECT_EQ(SerializeState(readFalse), normalText);
}

// The import question's remembered choice to read tags is one member after expandOnlyOneGroup, written
// only when chosen: a library that never chose it keeps its bytes. Read back it comes back; a value
// of the wrong kind is left out with a warning naming it, and the rest of the library loads.
TEST(StateWriterTest, TheReadTagsChoiceAddsOneMemberOnlyWhenChosen) {
    AppState plain;
    plain.playlists = {Playlist{}};
    plain.playlists[0].name = L"Mix";
    plain.selectedPlaylistIndex = 0;  // as a load leaves it
    const std::wstring plainText = SerializeState(plain);
    EXPECT_EQ(plainText.find(L"readTagsAfterImport"), std::wstring::npos);

    AppState chosen = plain;
    chosen.readTagsAfterImport = true;
    std::wstring expected = plainText;
    // The anchor includes the indent, the value and the comma, so the new member lands on the next
    // line at the top level.
    const std::wstring before = L"  \"expandOnlyOneGroup\": false,\n";
    ASSERT_NE(expected.find(before), std::wstring::npos);
    expected.insert(expected.find(before) + before.size(), L"  \"readTagsAfterImport\": true,\n");
    const std::wstring chosenText = SerializeState(chosen);
    EXPECT_EQ(chosenText, expected);
    EXPECT_EQ(EncodeUtf8(chosenText), SerializeUtf8State(chosen));

    for (const AppState& state : {plain, chosen}) {
        // The reader appends each member it discards to dropped; a clean read leaves it empty.
        std::vector<DroppedStateMember> dropped;
        const AppState read = DeserializeState(SerializeState(state), &dropped);
        EXPECT_EQ(read.readTagsAfterImport, state.readTagsAfterImport);
        EXPECT_TRUE(dropped.empty());
        EXPECT_EQ(SerializeState(read), SerializeState(state)) << "a second save keeps the bytes";
    }

    // Each replacement for the written true: false reads as absent with no warning, and every
    // value that is not a boolean is dropped with a warning naming the member and "Expected JSON
    // boolean.".
    const struct {
        const wchar_t* value;
        bool read;
        std::vector<DroppedStateMember> dropped;
    } values[] = {
        {L"false", false, {}},  // as absent: the next save leaves it out
        {L"\"yes\"", false, {{"readTagsAfterImport", "Expected JSON boolean."}}},
        {L"1", false, {{"readTagsAfterImport", "Expected JSON boolean."}}},
        {L"[true]", false, {{"readTagsAfterImport", "Expected JSON boolean."}}},
        {L"null", false, {{"readTagsAfterImport", "Expected JSON boolean."}}},
    };
    for (const auto& value : values) {
        std::wstring text = expected;
        // The search starts at the member's name, so only its value changes; replacing four
        // characters removes true and keeps the comma.
        text.replace(text.find(L"true,\n", text.find(L"readTagsAfterImport")), 4, value.value);
        std::vector<DroppedStateMember> dropped;
        AppState read;
        // A value of the wrong kind must not make the whole load throw.
        ASSERT_NO_THROW(read = DeserializeState(text, &dropped)) << EncodeUtf8(value.value);
        EXPECT_EQ(read.readTagsAfterImport, value.read) << EncodeUtf8(value.value);
        EXPECT_EQ(dropped, value.dropped) << EncodeUtf8(value.value);
        // Whatever value was written, the next save equals the plain text, so a false or dropped
        // value is never written back.
        EXPECT_EQ(SerializeState(read), plainText) << EncodeUtf8(value.value);
    }
}

TEST(StateWriterTest, RichStateMatchesTheFixtureByteForByte) {
    // ReadFileBytes gives the fixture's raw bytes from beside the test executable, so the
    // comparison covers the encoding and the line ends too.
    const std::string expected = ReadFileBytes(ExecutableFolder() / L"fixtures" / L"app_state" / L"rich_state.json");
    const AppState state = RichState();
    const std::string bytes = EncodeUtf8(SerializeState(state));
    EXPECT_EQ(bytes, expected);

    // Saving never depends on anything but the state.
    EXPECT_EQ(EncodeUtf8(SerializeState(state)), bytes);
    // A copy must serialize to the same bytes as the original.
    const AppState copy = state;
    EXPECT_EQ(EncodeUtf8(SerializeState(copy)), bytes);

    // Only fifteen Send To entries fit the menu, so a sixteenth is never written.
    AppState fifteen = state;
    // Removing App 16 leaves fifteen entries, which gives the same bytes because the sixteenth was
    // never written.
    fifteen.sendToApplications.pop_back();
    EXPECT_EQ(EncodeUtf8(SerializeState(fifteen)), bytes);
    AppState seventeen = state;
    // A seventeenth entry after the sixteenth is cut off as well, leaving the bytes unchanged.
    seventeen.sendToApplications.push_back({L"App 17", L"C:\\x.exe", L"%files%"});
    EXPECT_EQ(EncodeUtf8(SerializeState(seventeen)), bytes);
}

// Covers edges the default file never shows. A version of 7 is written as given, and a language
// and a preset outside their enums come out as "en" and "artistTitle". Negative sizes and group
// ids are written unchanged, empty column and group lists become [], and single-entry arrays keep
// the multi-line layout.
TEST(StateWriterTest, EmptyListsSingleEntriesAndValuesOutsideTheEnums) {
    AppState state;
    state.version = 7;
    state.language = static_cast<AppLanguage>(9);
    state.extinfFormatPreset = static_cast<ExtinfFormatPreset>(-1);
    state.customExtinfFormat = L"";
    state.selectedPlaylistIndex = 0;
    state.windowX = 17;
    state.windowY = 0;
    state.hasWindowPosition = true;
    state.windowWidth = -5;
    state.windowHeight = 0;
    state.splitterX = -240;
    state.trackColumns.clear();
    state.playlistGroups.clear();
    state.sendToApplications = {{L"Tagger", L"C:\\Tag\\tag.exe", L"%folder%"}};
    Playlist playlist;
    playlist.name = L"Lost";
    playlist.groupId = -9;
    state.playlists = {playlist};

    constexpr char Expected[] = R"({
  "version": 7,
  "language": "en",
  "expandOnlyOneGroup": false,
  "selectedPlaylistIndex": 0,
  "gui": {
    "splitterX": -240,
    "windowX": 17,
    "windowY": 0,
    "windowWidth": -5,
    "windowHeight": 0,
    "trackColumns": []
  },
  "extinfFormat": {
    "preset": "artistTitle",
    "custom": ""
  },
  "groups": [],
  "sendToApplications": [
    {
      "name": "Tagger",
      "executablePath": "C:\\Tag\\tag.exe",
      "arguments": "%folder%"
    }
  ],
  "playlists": [
    {
      "name": "Lost",
      "filePath": "",
      "groupId": -9,
      "isModified": false,
      "tracks": []
    }
  ]
}
)";
    EXPECT_EQ(EncodeUtf8(SerializeState(state)), Expected);
}

TEST(StateWriterTest, EscapesControlUnitsQuoteBackslashAndUnpairedSurrogatesOnly) {
    struct Case {
        std::wstring value;
        const wchar_t* expected;
    };
    // All 32 control units, 0x00 through 0x1F, in order.
    std::wstring controls;
    for (wchar_t unit = 0; unit < 0x20; ++unit) {
        controls += unit;
    }
    const Case cases[] = {
        {controls,
         LR"("\u0000\u0001\u0002\u0003\u0004\u0005\u0006\u0007\b\t\n\u000b\f\r\u000e\u000f)"
         LR"(\u0010\u0011\u0012\u0013\u0014\u0015\u0016\u0017\u0018\u0019\u001a\u001b\u001c\u001d\u001e\u001f")"},
        {L"", LR"("")"},
        {L"\"", LR"("\"")"},
        {L"\\", LR"("\\")"},
        {L"\\\"", LR"("\\\"")"},
        {L"/ </script>", LR"("/ </script>")"},
        {L" ~\x7F\u0080\u00E9\u2028\uFEFF\uFFFF", L"\" ~\x7F\u0080\u00E9\u2028\uFEFF\uFFFF\""},
        // A pair is copied as it is; half of one alone becomes an uppercase escape, so the text is
        // always valid UTF-16.
        {Units({0xD83D, 0xDE00, 0xD800, L'a', 0xDFFF}), L"\"\xD83D\xDE00\\uD800a\\uDFFF\""},
        {L"a\nb" + Units({0}) + L"c", LR"("a\nb\u0000c")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.value));
        // The prefix shows that AppendJsonString appends to the output rather than replacing it.
        std::wstring output = L"key: ";
        AppendJsonString(output, c.value);
        EXPECT_EQ(output, L"key: " + std::wstring(c.expected));
    }
}

TEST(StateWriterTest, EveryUtf16UnitReadsBackUnchanged) {
    std::wstring value;
    // All 65536 unit values, lone surrogate halves included.
    for (unsigned int unit = 0; unit <= 0xFFFF; ++unit) {
        value += static_cast<wchar_t>(unit);
    }
    value += value;  // every unit also follows every escaped one
    std::wstring text;
    AppendJsonString(text, value);
    JsonReader reader(text);
    EXPECT_EQ(reader.ReadString(), value);
    // EnsureEnd passing shows that ReadString consumed the whole written string and nothing more.
    EXPECT_NO_THROW(reader.EnsureEnd());
}

// Windows lets a file name hold half of a surrogate pair, which UTF-8 cannot. The writer escapes such
// a unit, in uppercase hex, wherever it stands, and the reader gives that one unit back.
TEST(StateWriterTest, UnpairedSurrogatesAreWrittenAsEscapesAndReadBack) {
    struct Case {
        const char* name;
        std::wstring value;
        std::string written;
    };
    // Each case gives the UTF-8 bytes of the written JSON string: every lone half is escaped in
    // uppercase hex, and a real pair becomes its four-byte UTF-8 sequence.
    const Case cases[] = {
        {"lone high", Units({L'a', 0xD83C, L'b'}), R"("a\uD83Cb")"},
        {"lone low", Units({L'a', 0xDFB5, L'b'}), R"("a\uDFB5b")"},
        {"high at the start", Units({0xDBFF, L'x'}), R"("\uDBFFx")"},
        {"high at the end", Units({L'x', 0xD800}), R"("x\uD800")"},
        {"low at the start", Units({0xDC00, L'x'}), R"("\uDC00x")"},
        {"low at the end", Units({L'x', 0xDFFF}), R"("x\uDFFF")"},
        {"two highs", Units({0xD83C, 0xD83C}), R"("\uD83C\uD83C")"},
        {"low before high", Units({0xDFB5, 0xD83C}), R"("\uDFB5\uD83C")"},
        {"a valid pair", Units({0xD83C, 0xDFB5}), "\"\xF0\x9F\x8E\xB5\""},
        {"high before a pair", Units({0xD83C, 0xD83C, 0xDFB5}), "\"\\uD83C\xF0\x9F\x8E\xB5\""},
        {"low after a pair", Units({0xD83C, 0xDFB5, 0xDFB5}), "\"\xF0\x9F\x8E\xB5\\uDFB5\""},
        // Text that looks like the escape of the missing half keeps its backslash escaped.
        {"high then escape-like text", Units({0xD83C}) + LR"(\uDFB5)", R"("\uD83C\\uDFB5")"},
        {"high then a control character", Units({0xD83C, 0x1F}), R"("\uD83C\u001f")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring text;
        AppendJsonString(text, c.value);
        EXPECT_EQ(EncodeUtf8(text), c.written);
        JsonReader textReader(text);
        EXPECT_EQ(textReader.ReadString(), c.value);

        // In a whole state, the file's bytes, written directly, read back the same.
        AppState state = RichState();
        Playlist playlist;
        playlist.name = c.value;
        Track track = EscapesTrack();
        track.path = c.value;
        // Doubling the value can join halves into a real pair, as "low before high" does, yet the
        // units must still read back unchanged.
        track.title = c.value + c.value;
        playlist.tracks.push_back(track);
        state.playlists.push_back(playlist);
        const std::string bytes = SerializeUtf8State(state);
        EXPECT_EQ(bytes, EncodeUtf8(SerializeState(state)));
        // The escaped form must appear verbatim as the value of the path member of the added
        // track.
        EXPECT_NE(bytes.find("\"path\": " + c.written + ",\n"), std::string::npos);
        const AppState loaded = DeserializeUtf8State(bytes);
        EXPECT_EQ(loaded.playlists.back().name, c.value);
        EXPECT_EQ(loaded.playlists.back().tracks[0].path, c.value);
        EXPECT_EQ(loaded.playlists.back().tracks[0].title, c.value + c.value);
    }
}

TEST(StateWriterTest, WritingInPiecesGivesTheSameBytes) {
    // Many tracks with two- and three-byte characters, so pieces end in the middle of everything.
    AppState state = RichState();
    Track track = EscapesTrack();
    track.album = L"\u65E5\u672C\u8A9E " + std::wstring(300, L'\u00E9');
    // 3000 copies of a track with a long multi-byte album make the output more than three pieces
    // long, so pieces break inside characters and escapes.
    state.playlists[0].tracks = std::vector<Track>(3000, track);
    const std::string whole = SerializeUtf8State(state);
    ASSERT_GT(whole.size(), 3 * StatePieceSize);

    std::string joined;
    int pieces = 0;
    // Each piece may be up to twice StatePieceSize; returning true reports that the piece was
    // written.
    WriteUtf8State(state, [&](std::string_view piece) {
        EXPECT_LE(piece.size(), 2 * StatePieceSize);
        joined.append(piece);
        ++pieces;
        return true;
    });
    EXPECT_EQ(joined, whole);
    EXPECT_GT(pieces, 2);

    // A piece that cannot be written ends the save there.
    int offered = 0;
    try {
        // The first call returns true (offered 1) and the second returns false (offered 2), so the
        // writer must throw and offer no third piece.
        WriteUtf8State(state, [&](std::string_view) { return ++offered < 2; });
        ADD_FAILURE() << "a failed piece was not reported";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Failed to write the state file.");
    }
    EXPECT_EQ(offered, 2);
}

// Valid text encodes to UTF-8 at each sequence-length boundary, NUL is kept, and a U+FEFF in the
// text is encoded like any other character while none is added in front.
TEST(EncodeUtf8Test, EncodesValidTextWithoutAByteOrderMark) {
    struct Case {
        std::wstring text;
        std::string bytes;
    };
    const Case cases[] = {
        {L"", ""},
        {L"a", "a"},
        {Units({0}), std::string(1, '\0')},
        {L"\x7F", "\x7F"},
        {L"\u00E9", "\xC3\xA9"},
        {L"\u0800", "\xE0\xA0\x80"},
        {L"\uFEFF{", "\xEF\xBB\xBF{"},
        {Units({0xFFFF}), "\xEF\xBF\xBF"},
        {Units({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
        {Units({0xD800, 0xDC00}), "\xF0\x90\x80\x80"},
        {Units({0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF"},
        {L"{\n}\n", "{\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(EncodeUtf8(c.text), c.bytes);
    }
}

TEST(EncodeUtf8Test, RejectsUnpairedSurrogates) {
    // Lone halves at the start, the middle and the end, and halves beside a complete pair,
    // including one inside JSON-like text, must each give the same message.
    const std::wstring cases[] = {
        Units({L'a', 0xD800, L'b'}),
        Units({0xDC00}),
        Units({L'a', L'b', 0xD83D}),
        Units({0xDE00, 0xD83D}),
        Units({0xD83D, 0xD83D, 0xDE00}),
        Units({0xD83D, 0xDE00, 0xDE00}),
        L"{\"name\": \"" + Units({0xDBFF}) + L"\"}\n",
    };
    for (const std::wstring& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(InvalidUnicodeFailure(text), "State contains invalid Unicode.");
    }

    // A state's text never holds one: the writer escapes it, so the text always encodes.
    AppState state;
    Playlist playlist;
    playlist.name = Units({L'x', 0xD800});
    state.playlists.push_back(playlist);
    EXPECT_NE(EncodeUtf8(SerializeState(state)).find("\"name\": \"x\\uD800\",\n"), std::string::npos);
}

}  // namespace
