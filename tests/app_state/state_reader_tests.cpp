/*
 * Tests for the reader of the saved application state: DeserializeState parses wide JSON text into
 * an AppState, and DeserializeUtf8State does the same from UTF-8 bytes while collecting damaged
 * newer members it left out. Documents are built as text with Members, an ordered list of key and
 * raw JSON value pairs, so a case can drop, retype, repeat or reorder one member of an otherwise
 * valid file. Failing loads are checked through the exact sentence of the thrown
 * std::runtime_error, via LoadFailure. Successful loads are compared against whole AppState
 * values, showing what the reader clamps, repairs or fills in. A final round trip through
 * SerializeState checks that a normalized state comes back unchanged.
 */
#include "app_state/state_file.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// A JSON object written member by member, so a case can change one member of an otherwise valid document.
class Members {
public:
    // Values are raw JSON text placed verbatim into the output, so string values must carry their
    // own quotes, as in {L"title", L"\"T\""}; the pairs keep the order given, which is the order
    // Text writes them in.
    Members(std::initializer_list<std::pair<std::wstring, std::wstring>> members) : members_(members) {}

    // Replaces the first member with that key, or appends one.
    Members& Set(const std::wstring& key, const std::wstring& value) {
        // Only the first pair with a matching key changes, so after Add has made a duplicate key,
        // Set edits the earlier copy and the later one still follows it in the text.
        for (auto& member : members_) {
            if (member.first == key) {
                member.second = value;
                return *this;
            }
        }
        // A key that was not present lands at the end, so a Set after Remove moves that member to
        // the last place rather than back to where it was.
        return Add(key, value);
    }
    // Appends, even when the key is already there.
    Members& Add(const std::wstring& key, const std::wstring& value) {
        members_.emplace_back(key, value);
        return *this;
    }
    // Every pair with the key is erased, not only the first, so a key repeated by Add disappears
    // entirely.
    Members& Remove(const std::wstring& key) {
        std::erase_if(members_, [&](const auto& member) { return member.first == key; });
        return *this;
    }
    // Keys are written without escaping and values exactly as stored, so a malformed value such as
    // tru or a bare [] reaches the reader unchanged, which the failure cases rely on.
    std::wstring Text() const {
        std::wstring text = L"{";
        for (const auto& member : members_) {
            // The text holds only the opening brace until the first member is written, so only
            // later members get a separator: two members give {"a": 1, "b": 2}.
            if (text.size() > 1) {
                text += L", ";
            }
            text += L"\"" + member.first + L"\": " + member.second;
        }
        return text + L"}";
    }

private:
    std::vector<std::pair<std::wstring, std::wstring>> members_;
};

// The three members a gui object must carry; 900 by 600 lies inside the clamped window range that
// ClampsTheWindowSize shows, so these values come back as written.
Members MinimalGui() {
    return {{L"splitterX", L"240"}, {L"windowWidth", L"900"}, {L"windowHeight", L"600"}};
}

// The fewest members a version 2 file needs.
Members MinimalDocument(const Members& gui = MinimalGui()) {
    // The gui object is nested as text, so a caller can pass a damaged gui and still get every
    // other required member. With no playlists the index -1 is kept, and
    // MinimalDocumentIsAFreshStart expects this whole document to read back as a default AppState.
    return {{L"version", L"2"},
            {L"selectedPlaylistIndex", L"-1"},
            {L"gui", gui.Text()},
            {L"groups", L"[]"},
            {L"playlists", L"[]"}};
}

// One member for each name the loop in RefusesIncompleteOrMalformedStateWithItsSentence removes.
// The path literal is escaped twice: the C++ literal yields the JSON text "C:\\a.mp3", which the
// reader decodes to C:\a.mp3, as ReadsEveryTrackField expects.
Members MinimalTrack() {
    return {{L"title", L"\"T\""},          {L"artist", L"\"\""},
            {L"album", L"\"\""},           {L"duration", L"\"\""},
            {L"durationSeconds", L"-1"},   {L"path", L"\"C:\\\\a.mp3\""},
            {L"extinfText", L"\"\""},      {L"extinfDuration", L"-1"}};
}

// The tracks argument is raw JSON, so a caller can pass null or [[]] to test how a wrong kind of
// track list is refused.
Members MinimalPlaylist(const std::wstring& tracks = L"[]") {
    return {{L"name", L"\"P\""}, {L"filePath", L"\"\""}, {L"tracks", tracks}};
}

// Elements must already be JSON text; the same separator rule as Members::Text gives [a, b] and,
// for no elements, [].
std::wstring Array(const std::vector<std::wstring>& elements) {
    std::wstring text = L"[";
    for (const std::wstring& element : elements) {
        if (text.size() > 1) {
            text += L", ";
        }
        text += element;
    }
    return text + L"]";
}

// Repeats one minimal playlist count times, so a count of 0 yields [] and 3 yields three identical
// playlists.
std::wstring PlaylistsText(int count) {
    return Array(std::vector<std::wstring>(static_cast<std::size_t>(count), MinimalPlaylist().Text()));
}

// Set finds the existing playlists member and replaces it in place, so the document keeps its
// member order.
std::wstring DocumentWithPlaylist(const Members& playlist) {
    return MinimalDocument().Set(L"playlists", Array({playlist.Text()})).Text();
}

// The track ends up as the only track of the only playlist, so tests read it at
// playlists[0].tracks[0].
std::wstring DocumentWithTrack(const Members& track) {
    return DocumentWithPlaylist(MinimalPlaylist(Array({track.Text()})));
}

std::wstring DocumentWithGroups(const std::wstring& groups) {
    return MinimalDocument().Set(L"groups", groups).Text();
}

std::wstring DocumentWithGui(const Members& gui) {
    return MinimalDocument(gui).Text();
}

// The name goes into a JSON string unescaped, so callers pass only names without quotes or
// backslashes.
std::wstring Group(int id, const std::wstring& name, bool expanded) {
    return L"{\"id\": " + std::to_wstring(id) + L", \"name\": \"" + name + L"\", \"expanded\": " +
           (expanded ? L"true" : L"false") + L"}";
}

// All three strings are placed inside JSON quotes unescaped, so a path with backslashes must be
// JSON-escaped already: the C++ text C:\\\\Tools becomes C:\\Tools in JSON and C:\Tools once read.
std::wstring SendTo(const std::wstring& name, const std::wstring& path, const std::wstring& arguments) {
    return L"{\"name\": \"" + name + L"\", \"executablePath\": \"" + path + L"\", \"arguments\": \"" + arguments +
           L"\"}";
}

// Opening brackets followed by as many closing ones, so Nested(2) is [[]]; the tests expect 129
// such levels to be skipped as an unknown value and 130 to be refused, whether the value sits on
// the top-level object or inside a track.
std::wstring Nested(int levels) {
    return std::wstring(static_cast<std::size_t>(levels), L'[') + std::wstring(static_cast<std::size_t>(levels), L']');
}

// A load that succeeds returns the sentence no failure, which never equals an expected message, so
// a wrongly accepted case fails and shows that text; exceptions of other types are not caught here
// and fail the test on their own.
std::string LoadFailure(const std::wstring& text) {
    try {
        DeserializeState(text);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no failure";
}

// Looks a column up by id wherever it stands in the list, so tests that check widths do not depend
// on the order the reader produced; throwing ends the test with a failure instead of reading
// nothing.
const TrackColumnConfig& ColumnOf(const AppState& state, TrackColumnId id) {
    for (const TrackColumnConfig& column : state.trackColumns) {
        if (column.id == id) {
            return column;
        }
    }
    throw std::logic_error("column missing");
}

TEST(StateReaderTest, MinimalDocumentIsAFreshStart) {
    // The same content built by the helpers, compacted with no spaces, and with members reversed
    // and CR, LF and tab whitespace around every token, showing that neither member order nor JSON
    // whitespace changes the result.
    const std::wstring documents[] = {
        MinimalDocument().Text(),
        L"{\"version\":2,\"selectedPlaylistIndex\":-1,\"gui\":{\"splitterX\":240,\"windowWidth\":900,"
        L"\"windowHeight\":600},\"groups\":[],\"playlists\":[]}",
        L"\r\n\t{ \"playlists\" :\r\n[ ] ,\t\"groups\":[\n],\"gui\" : { \"windowHeight\" : 600 , \"windowWidth\":900,"
        L"\"splitterX\":240 } , \"selectedPlaylistIndex\" : -1 , \"version\" : 2 }\r\n\r\n",
    };
    for (const std::wstring& text : documents) {
        SCOPED_TRACE(testing::PrintToString(text));
        // Equality with a default AppState means every member the minimal file lacks takes its
        // default, and the window position is not marked as known.
        EXPECT_EQ(DeserializeState(text), AppState{});
    }
}

// Each case pins the exact sentence of the runtime_error, so a change in which check fires first,
// or in its wording, shows up here.
TEST(StateReaderTest, RefusesIncompleteOrMalformedStateWithItsSentence) {
    struct Case {
        const char* name;
        std::wstring text;
        const char* message;
    };
    constexpr char Unsupported[] = "Unsupported or incomplete state file.";
    constexpr char Gui[] = "GUI state is incomplete.";
    constexpr char TrackIncomplete[] = "Track state is incomplete.";
    constexpr char PlaylistIncomplete[] = "Playlist state is incomplete.";
    constexpr char GroupIncomplete[] = "Playlist group state is incomplete.";
    constexpr char Token[] = "Unexpected JSON token.";
    constexpr char Number[] = "Invalid JSON number.";
    constexpr char String[] = "Expected JSON string.";
    constexpr char Boolean[] = "Expected JSON boolean.";
    constexpr char Range[] = "JSON integer is out of range.";
    // A value of the wrong kind is reported by what the reader expected at that point: a string
    // where an integer belongs gives Invalid JSON number, while a number where a string or boolean
    // belongs gives Expected JSON string or Expected JSON boolean. The cases also show that a
    // leading U+FEFF is refused as a token, that a missing required member yields the sentence of
    // the object it belongs to, and that a missing value after a key is reported as an invalid
    // number.
    std::vector<Case> cases = {
        {"empty text", L"", Token},
        {"array", L"[]", Token},
        {"null", L"null", Token},
        {"byte order mark", L"\uFEFF" + MinimalDocument().Text(), Token},
        {"trailing data", MinimalDocument().Text() + L" {}", "Unexpected data after JSON document."},
        {"unclosed", L"{\"version\": 2", Token},
        {"no version", MinimalDocument().Remove(L"version").Text(), Unsupported},
        {"no selected playlist", MinimalDocument().Remove(L"selectedPlaylistIndex").Text(), Unsupported},
        {"no gui", MinimalDocument().Remove(L"gui").Text(), Unsupported},
        {"no playlists", MinimalDocument().Remove(L"playlists").Text(), Unsupported},
        {"version 2 without groups", MinimalDocument().Remove(L"groups").Text(), Unsupported},
        {"version 3", MinimalDocument().Set(L"version", L"3").Text(), Unsupported},
        {"version 0", MinimalDocument().Set(L"version", L"0").Text(), Unsupported},
        {"version -1", MinimalDocument().Set(L"version", L"-1").Text(), Unsupported},
        {"later version wins", MinimalDocument().Add(L"version", L"3").Text(), Unsupported},
        // 2^32 + 2 must not wrap round to 2.
        {"version 4294967298", MinimalDocument().Set(L"version", L"4294967298").Text(), Range},
        {"quoted version", MinimalDocument().Set(L"version", L"\"2\"").Text(), Number},
        {"fractional version", MinimalDocument().Set(L"version", L"2.0").Text(), "Expected JSON integer."},
        {"null version", MinimalDocument().Set(L"version", L"null").Text(), Number},
        // The version is judged after the whole text, so a fault elsewhere reports itself.
        {"version 3 with a bad literal", MinimalDocument().Set(L"version", L"3").Add(L"x", L"tru").Text(), Number},
        {"version 3 with trailing data", MinimalDocument().Set(L"version", L"3").Text() + L"x",
         "Unexpected data after JSON document."},
        {"version 3 with an incomplete playlist",
         MinimalDocument().Set(L"version", L"3").Set(L"playlists", L"[{\"name\": \"a\"}]").Text(), PlaylistIncomplete},
        {"quoted selected playlist", MinimalDocument().Set(L"selectedPlaylistIndex", L"\"0\"").Text(), Number},
        {"language not a string", MinimalDocument().Add(L"language", L"1").Text(), String},
        {"quoted boolean", MinimalDocument().Add(L"expandOnlyOneGroup", L"\"true\"").Text(), Boolean},
        {"preset not a string", MinimalDocument().Add(L"extinfFormat", L"{\"preset\": 3}").Text(), String},
        {"format not an object", MinimalDocument().Add(L"extinfFormat", L"[]").Text(), Token},
        {"gui not an object", MinimalDocument().Set(L"gui", L"[]").Text(), Token},
        {"gui null", MinimalDocument().Set(L"gui", L"null").Text(), Token},
        {"gui without splitterX", DocumentWithGui(MinimalGui().Remove(L"splitterX")), Gui},
        {"gui without windowWidth", DocumentWithGui(MinimalGui().Remove(L"windowWidth")), Gui},
        {"gui without windowHeight", DocumentWithGui(MinimalGui().Remove(L"windowHeight")), Gui},
        {"quoted windowX", DocumentWithGui(MinimalGui().Add(L"windowX", L"\"0\"")), Number},
        {"splitterX beyond int", DocumentWithGui(MinimalGui().Set(L"splitterX", L"2147483648")), Range},
        {"column not an object", DocumentWithGui(MinimalGui().Add(L"trackColumns", L"[5]")), Token},
        {"column id not a string",
         DocumentWithGui(MinimalGui().Add(L"trackColumns", L"[{\"id\": 5, \"visible\": true, \"width\": 99}]")),
         String},
        {"column width not a number",
         DocumentWithGui(
             MinimalGui().Add(L"trackColumns", L"[{\"id\": \"title\", \"visible\": true, \"width\": \"wide\"}]")),
         Number},
        {"column width beyond int",
         DocumentWithGui(
             MinimalGui().Add(L"trackColumns", L"[{\"id\": \"title\", \"visible\": true, \"width\": 2147483648}]")),
         Range},
        // An unused list of widths is still read, so its faults still count.
        {"fractional legacy width", DocumentWithGui(MinimalGui().Add(L"trackColumnWidths", L"[1.5]")),
         "Expected JSON integer."},
        {"quoted legacy width", DocumentWithGui(MinimalGui().Add(L"trackColumnWidths", L"[1, 2, 3, \"4\"]")), Number},
        {"groups an object", MinimalDocument().Set(L"groups", L"{}").Text(), Token},
        {"group without id", DocumentWithGroups(L"[{\"name\": \"A\", \"expanded\": true}]"), GroupIncomplete},
        {"group without name", DocumentWithGroups(L"[{\"id\": 1, \"expanded\": true}]"), GroupIncomplete},
        {"group without expanded", DocumentWithGroups(L"[{\"id\": 1, \"name\": \"A\"}]"), GroupIncomplete},
        {"quoted group id", DocumentWithGroups(L"[{\"id\": \"1\", \"name\": \"A\", \"expanded\": true}]"), Number},
        {"numeric expanded", DocumentWithGroups(L"[{\"id\": 1, \"name\": \"A\", \"expanded\": 1}]"), Boolean},
        // An incomplete Send To entry is dropped, but a value of the wrong kind is a broken file.
        {"Send To name not a string",
         MinimalDocument()
             .Add(L"sendToApplications", L"[{\"name\": 5, \"executablePath\": \"a\", \"arguments\": \"b\"}]")
             .Text(),
         String},
        {"Send To entry not an object", MinimalDocument().Add(L"sendToApplications", L"[\"x\"]").Text(), Token},
        {"playlist without name", DocumentWithPlaylist(MinimalPlaylist().Remove(L"name")), PlaylistIncomplete},
        {"playlist without filePath", DocumentWithPlaylist(MinimalPlaylist().Remove(L"filePath")), PlaylistIncomplete},
        {"playlist without tracks", DocumentWithPlaylist(MinimalPlaylist().Remove(L"tracks")), PlaylistIncomplete},
        {"tracks null", DocumentWithPlaylist(MinimalPlaylist(L"null")), Token},
        {"boolean group id", DocumentWithPlaylist(MinimalPlaylist().Add(L"groupId", L"true")), Number},
        {"quoted isModified", DocumentWithPlaylist(MinimalPlaylist().Add(L"isModified", L"\"yes\"")), Boolean},
        {"track an array", DocumentWithPlaylist(MinimalPlaylist(L"[[]]")), Token},
        {"negative file size", DocumentWithTrack(MinimalTrack().Add(L"fileSize", L"-1")), "Invalid file size."},
        {"smallest file size", DocumentWithTrack(MinimalTrack().Add(L"fileSize", L"-9223372036854775808")),
         "Invalid file size."},
        // Beyond the unsigned 64-bit range fails rather than coming back as a small size.
        {"file size 2^64", DocumentWithTrack(MinimalTrack().Add(L"fileSize", L"18446744073709551616")), Range},
        {"file size far beyond 2^64", DocumentWithTrack(MinimalTrack().Add(L"fileSize", L"99999999999999999999999")),
         Range},
        {"fractional file size", DocumentWithTrack(MinimalTrack().Add(L"fileSize", L"1.5")), "Expected JSON integer."},
        {"numeric title", DocumentWithTrack(MinimalTrack().Set(L"title", L"5")), String},
        {"null dateModified", DocumentWithTrack(MinimalTrack().Add(L"dateModified", L"null")), String},
        {"quoted duration seconds", DocumentWithTrack(MinimalTrack().Set(L"durationSeconds", L"\"5\"")), Number},
        {"bitrate beyond int", DocumentWithTrack(MinimalTrack().Add(L"bitrate", L"2147483648")), Range},
        {"numeric hasFileSize", DocumentWithTrack(MinimalTrack().Add(L"hasFileSize", L"1")), Boolean},
        {"unknown member nesting 130 levels", MinimalDocument().Add(L"future", Nested(130)).Text(),
         "JSON nesting is too deep."},
        {"unknown track member nesting 130 levels", DocumentWithTrack(MinimalTrack().Add(L"future", Nested(130))),
         "JSON nesting is too deep."},
        {"unknown member without a value", L"{\"future\": }", "Invalid JSON number."},
    };
    // One case per required track member; they all share a name, so the printed document in the
    // trace tells them apart.
    for (const wchar_t* key : {L"title", L"artist", L"album", L"duration", L"durationSeconds", L"path", L"extinfText",
                               L"extinfDuration"}) {
        cases.push_back({"track without a required member", DocumentWithTrack(MinimalTrack().Remove(key)),
                         TrackIncomplete});
    }
    for (const Case& c : cases) {
        // The printed text is part of the trace, so a failing case shows the exact document that
        // produced the wrong sentence.
        SCOPED_TRACE(std::string(c.name) + ": " + testing::PrintToString(c.text));
        EXPECT_EQ(LoadFailure(c.text), c.message);
    }
}

TEST(StateReaderTest, Version1FilesLoadAndSaveAsVersion2) {
    // Three playlists: one naming group 4, one naming group 0, and one with no groupId member at
    // all.
    const std::wstring playlists = Array({MinimalPlaylist().Add(L"groupId", L"4").Text(),
                                          MinimalPlaylist().Add(L"groupId", L"0").Text(), MinimalPlaylist().Text()});
    // A version 1 file may leave out groups entirely. The reader supplies group 0 named New,
    // expanded, and since no group 4 exists, all three playlists land in group 0, including the
    // one that named 4.
    const AppState withoutGroups =
        DeserializeState(MinimalDocument().Set(L"version", L"1").Remove(L"groups").Set(L"playlists", playlists).Text());
    EXPECT_EQ(withoutGroups.version, 2);
    EXPECT_EQ(withoutGroups.playlistGroups, (std::vector<PlaylistGroup>{{0, L"New", true}}));
    ASSERT_EQ(withoutGroups.playlists.size(), 3u);
    for (const Playlist& playlist : withoutGroups.playlists) {
        EXPECT_EQ(playlist.groupId, 0);
    }
    // Eighteen characters cover the opening brace, a newline, a two-space indent and the version
    // member, so the writer starts with version and writes 2 even for a state read from a version
    // 1 file.
    EXPECT_EQ(SerializeState(withoutGroups).substr(0, 18), L"{\n  \"version\": 2,\n");

    // A version 1 file may still carry groups; they are used.
    const AppState withGroups = DeserializeState(MinimalDocument()
                                                     .Set(L"version", L"1")
                                                     .Set(L"groups", Array({Group(4, L"Rock", false)}))
                                                     .Set(L"playlists", playlists)
                                                     .Text());
    EXPECT_EQ(withGroups.version, 2);
    // Group 0, New, expanded, is added ahead of the file's own group; the playlist naming group 4
    // keeps it now that the group exists, and the one without groupId lands in group 0.
    EXPECT_EQ(withGroups.playlistGroups, (std::vector<PlaylistGroup>{{0, L"New", true}, {4, L"Rock", false}}));
    ASSERT_EQ(withGroups.playlists.size(), 3u);
    EXPECT_EQ(withGroups.playlists[0].groupId, 4);
    EXPECT_EQ(withGroups.playlists[1].groupId, 0);
}

TEST(StateReaderTest, ClampsTheWindowSize) {
    struct Case {
        const wchar_t* width;
        const wchar_t* height;
        int expectedWidth;
        int expectedHeight;
    };
    // Width is clamped to 360 through 16384 and height to 240 through 16384: 100 by 20 becomes 360
    // by 240, 16385 by 20000 becomes 16384 by 16384, and the int extremes give 360 by 16384.
    const Case cases[] = {
        {L"900", L"600", 900, 600},           {L"100", L"20", 360, 240},
        {L"359", L"239", 360, 240},           {L"360", L"240", 360, 240},
        {L"16384", L"16384", 16384, 16384},   {L"16385", L"20000", 16384, 16384},
        {L"-5", L"0", 360, 240},              {L"-2147483648", L"2147483647", 360, 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.width) + L"x" + c.height));
        const AppState state =
            DeserializeState(DocumentWithGui(MinimalGui().Set(L"windowWidth", c.width).Set(L"windowHeight", c.height)));
        EXPECT_EQ(state.windowWidth, c.expectedWidth);
        EXPECT_EQ(state.windowHeight, c.expectedHeight);
    }
    // The splitter and the position are the window's business once it knows the screens.
    const AppState state = DeserializeState(
        DocumentWithGui(MinimalGui().Set(L"splitterX", L"-50").Add(L"windowX", L"-32000").Add(L"windowY", L"99999")));
    EXPECT_EQ(state.splitterX, -50);
    EXPECT_EQ(state.windowX, -32000);
    EXPECT_EQ(state.windowY, 99999);
}

TEST(StateReaderTest, SelectedPlaylistIndexPointsAtAPlaylistOrIsMinusOne) {
    struct Case {
        int playlistCount;
        const wchar_t* index;
        int expected;
    };
    // With no playlists the index is always -1; with playlists, any index below 0 or at or past
    // the count becomes 0. For three playlists, 2 stays 2, while 3, 7, -1 and INT_MIN all become
    // 0; for one playlist, 1 becomes 0.
    const Case cases[] = {
        {0, L"-1", -1}, {0, L"0", -1}, {0, L"5", -1},          {3, L"7", 0},  {3, L"3", 0},
        {3, L"2", 2},   {3, L"0", 0},  {3, L"-1", 0},          {3, L"-2147483648", 0},
        {1, L"0", 0},   {1, L"1", 0},  {3, L"2147483647", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.index)) + " of " + std::to_string(c.playlistCount));
        const AppState state = DeserializeState(MinimalDocument()
                                                    .Set(L"selectedPlaylistIndex", c.index)
                                                    .Set(L"playlists", PlaylistsText(c.playlistCount))
                                                    .Text());
        // Confirms the playlists themselves all loaded, so a wrong index cannot come from a lost
        // playlist.
        EXPECT_EQ(state.playlists.size(), static_cast<std::size_t>(c.playlistCount));
        EXPECT_EQ(state.selectedPlaylistIndex, c.expected);
    }
}

TEST(StateReaderTest, WindowPositionCountsOnlyWhenBothCoordinatesWereRead) {
    struct Case {
        const char* name;
        Members gui;
        bool hasPosition;
        int x;
        int y;
    };
    // Order of the two members does not matter, and a coordinate of 0 still counts as read; with
    // only one of them present the position is not marked as known.
    const Case cases[] = {
        {"both", MinimalGui().Add(L"windowX", L"10").Add(L"windowY", L"20"), true, 10, 20},
        {"both, y first", MinimalGui().Add(L"windowY", L"0").Add(L"windowX", L"-1920"), true, -1920, 0},
        {"only x", MinimalGui().Add(L"windowX", L"10"), false, 0, 0},
        {"only y", MinimalGui().Add(L"windowY", L"20"), false, 0, 0},
        {"neither", MinimalGui(), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AppState state = DeserializeState(DocumentWithGui(c.gui));
        EXPECT_EQ(state.hasWindowPosition, c.hasPosition);
        // Coordinates are checked only when the position counts; when it does not, the test makes
        // no claim about them.
        if (c.hasPosition) {
            EXPECT_EQ(state.windowX, c.x);
            EXPECT_EQ(state.windowY, c.y);
        }
    }
}

TEST(StateReaderTest, TrackColumnsKeepUsableEntriesInFileOrder) {
    // Entries lacking id, visible or width are dropped (album, the entry without id, year), as are
    // unknown ids (rating) and ids in another case (Comment). For a repeated id the first entry
    // wins, so title takes width 200 and not 500. An unknown member such as note is skipped.
    const std::wstring columns = LR"([
        {"id": "path", "visible": true, "width": 300},
        {"id": "title", "visible": false, "width": 200},
        {"id": "rating", "visible": true, "width": 100},
        {"id": "title", "visible": true, "width": 500},
        {"id": "artist", "visible": true, "width": 10},
        {"id": "album", "width": 170},
        {"visible": true, "width": 99},
        {"id": "year", "visible": true},
        {"id": "genre", "visible": true, "width": 4096, "note": [1, {"x": null}]},
        {"id": "Comment", "visible": true, "width": 50},
        {"id": "comment", "visible": true, "width": 24},
        {"id": "duration", "visible": false, "width": 60}
    ])";
    const AppState state = DeserializeState(DocumentWithGui(MinimalGui().Add(L"trackColumns", columns)));
    // Artist's width 10 lies below the accepted range, so it takes the catalogue width 140 while
    // keeping its place and visibility.
    const std::vector<TrackColumnConfig> expected = {
        {TrackColumnId::Path, true, 300},
        {TrackColumnId::Title, true, 200},  // the title column cannot be hidden
        {TrackColumnId::Artist, true, 140},
        {TrackColumnId::Genre, true, 4096},
        {TrackColumnId::Comment, true, 24},
        {TrackColumnId::Duration, false, 60},
        // Not in the file in a usable form: appended as the catalogue has them.
        {TrackColumnId::Album, true, 160},
        {TrackColumnId::TrackNumber, false, 90},
        {TrackColumnId::Year, false, 75},
        {TrackColumnId::AlbumArtist, false, 160},
        {TrackColumnId::DiscNumber, false, 90},
        {TrackColumnId::Format, false, 80},
        {TrackColumnId::Bitrate, false, 95},
        {TrackColumnId::SampleRate, false, 110},
        {TrackColumnId::FileSize, false, 100},
        {TrackColumnId::DateModified, false, 145},
    };
    EXPECT_EQ(state.trackColumns, expected);

    // An empty list leaves nothing usable, so every column comes from the catalogue in catalogue
    // order.
    const AppState empty = DeserializeState(DocumentWithGui(MinimalGui().Add(L"trackColumns", L"[]")));
    EXPECT_EQ(empty.trackColumns, MakeDefaultTrackColumnConfigs());
}

TEST(StateReaderTest, ColumnWidthOutsideTheRangeKeepsTheCatalogueWidth) {
    struct Case {
        const wchar_t* width;
        int expected;
    };
    // Widths 24 through 4096 are kept; 23, 4097, 0 and negative ones take the catalogue width,
    // which is 140 for artist.
    const Case cases[] = {
        {L"24", 24}, {L"4096", 4096}, {L"23", 140}, {L"4097", 140}, {L"0", 140}, {L"-1", 140}, {L"-2147483648", 140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.width)));
        const std::wstring columns =
            L"[{\"id\": \"artist\", \"visible\": false, \"width\": " + std::wstring(c.width) + L"}]";
        const AppState state = DeserializeState(DocumentWithGui(MinimalGui().Add(L"trackColumns", columns)));
        // Sixteen columns: the one listed in the file first, followed by the other fifteen
        // appended from the catalogue.
        ASSERT_EQ(state.trackColumns.size(), 16u);
        EXPECT_EQ(state.trackColumns[0], (TrackColumnConfig{TrackColumnId::Artist, false, c.expected}));
    }
}

TEST(StateReaderTest, LegacyColumnWidthsApplyOnlyWithoutTrackColumns) {
    struct Case {
        const char* name;
        Members gui;
        int widths[6];  // title, artist, album, comment, duration, path
        TrackColumnId first;
    };
    const std::wstring six = L"[201, 202, 203, 204, 205, 206]";
    const std::wstring pathColumn = L"[{\"id\": \"path\", \"visible\": true, \"width\": 300}]";
    // Six widths map to title, artist, album, comment, duration and path; five map to the same
    // list without comment, which keeps its catalogue width 180; any other count is ignored.
    // Out-of-range values fall back one by one, so only 24 and 4096 survive the out-of-range list.
    // A trackColumns member anywhere in the gui object makes the old widths unused, so path takes
    // 300 from it and the rest keep catalogue widths.
    const Case cases[] = {
        {"six", MinimalGui().Add(L"trackColumnWidths", six), {201, 202, 203, 204, 205, 206}, TrackColumnId::Title},
        {"five", MinimalGui().Add(L"trackColumnWidths", L"[201, 202, 203, 204, 205]"),
         {201, 202, 203, 180, 204, 205}, TrackColumnId::Title},
        {"four", MinimalGui().Add(L"trackColumnWidths", L"[201, 202, 203, 204]"), {180, 140, 160, 180, 85, 240},
         TrackColumnId::Title},
        {"seven", MinimalGui().Add(L"trackColumnWidths", L"[201, 202, 203, 204, 205, 206, 207]"),
         {180, 140, 160, 180, 85, 240}, TrackColumnId::Title},
        {"none", MinimalGui().Add(L"trackColumnWidths", L"[]"), {180, 140, 160, 180, 85, 240}, TrackColumnId::Title},
        {"out of range", MinimalGui().Add(L"trackColumnWidths", L"[23, 4097, 0, -5, 24, 4096]"),
         {180, 140, 160, 180, 24, 4096}, TrackColumnId::Title},
        {"after trackColumns", MinimalGui().Add(L"trackColumns", pathColumn).Add(L"trackColumnWidths", six),
         {180, 140, 160, 180, 85, 300}, TrackColumnId::Path},
        {"before trackColumns", MinimalGui().Add(L"trackColumnWidths", six).Add(L"trackColumns", pathColumn),
         {180, 140, 160, 180, 85, 300}, TrackColumnId::Path},
    };
    const TrackColumnId ids[] = {TrackColumnId::Title,   TrackColumnId::Artist,   TrackColumnId::Album,
                                 TrackColumnId::Comment, TrackColumnId::Duration, TrackColumnId::Path};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AppState state = DeserializeState(DocumentWithGui(c.gui));
        ASSERT_EQ(state.trackColumns.size(), 16u);
        EXPECT_EQ(state.trackColumns[0].id, c.first);
        for (std::size_t index = 0; index < std::size(ids); ++index) {
            EXPECT_EQ(ColumnOf(state, ids[index]).width, c.widths[index]) << GetTrackColumnIdName(ids[index]);
        }
        // Widths never change which columns show.
        EXPECT_FALSE(ColumnOf(state, TrackColumnId::Comment).visible);
        // Path shows only when the trackColumns entry says so; with only the old widths, path and
        // comment stay as hidden as the catalogue has them.
        EXPECT_EQ(ColumnOf(state, TrackColumnId::Path).visible, c.first == TrackColumnId::Path);
    }
}

TEST(StateReaderTest, SendToKeepsTheFirstFifteenCompleteEntries) {
    // Two entries lack a member (arguments, then name) and one is an empty object, so they are
    // dropped; an empty arguments string counts as present, and the icon member is skipped as
    // unknown.
    std::vector<std::wstring> entries = {
        L"{\"name\": \"No arguments\", \"executablePath\": \"C:\\\\a.exe\"}",
        SendTo(L"App 1", L"C:\\\\Tools\\\\one.exe", L""),
        L"{\"executablePath\": \"C:\\\\b.exe\", \"arguments\": \"%files%\"}",
        L"{\"name\": \"App 2\", \"icon\": [1, {\"x\": 2}], \"executablePath\": \"two.exe\", "
        L"\"arguments\": \"%folder%\"}",
        L"{}",
    };
    // Adds App 3 through App 16, giving sixteen complete entries in all, so the cap of fifteen
    // leaves out App 16.
    for (int number = 3; number <= 16; ++number) {
        entries.push_back(SendTo(L"App " + std::to_wstring(number), L"x.exe", L"%files%"));
    }
    const AppState state = DeserializeState(MinimalDocument().Add(L"sendToApplications", Array(entries)).Text());
    ASSERT_EQ(state.sendToApplications.size(), 15u);
    // The JSON text C:\\Tools reads back as C:\Tools with single backslashes.
    EXPECT_EQ(state.sendToApplications[0], (SendToApplication{L"App 1", L"C:\\Tools\\one.exe", L""}));
    EXPECT_EQ(state.sendToApplications[1], (SendToApplication{L"App 2", L"two.exe", L"%folder%"}));
    // Entries from index 2 onwards are App 3 through App 15, so the dropped incomplete entries
    // left no gaps and kept the file order.
    for (std::size_t index = 2; index < 15; ++index) {
        EXPECT_EQ(state.sendToApplications[index].name, L"App " + std::to_wstring(index + 1));
    }

    // Incomplete entries are dropped without refusing the file, even when none remain.
    const AppState none =
        DeserializeState(MinimalDocument().Add(L"sendToApplications", L"[{}, {\"name\": \"x\"}]").Text());
    EXPECT_TRUE(none.sendToApplications.empty());
}

TEST(StateReaderTest, ReadsEveryTrackField) {
    const Members track = {
        {L"title", L"\"Caf\\u00e9 \\ud83d\\ude00\""},
        {L"artist", L"\"A\\\"B\""},
        {L"album", L"\"Al\\nbum\""},
        {L"comment", L"\"C\""},
        {L"duration", L"\"1:02:03\""},
        {L"durationSeconds", L"3723"},
        {L"path", L"\"\\\\\\\\server\\\\share\\\\x.flac\""},
        {L"extinfText", L"\"E\""},
        {L"extinfDuration", L"-2147483648"},
        {L"trackNumber", L"\"1/12\""},
        {L"year", L"\"1999\""},
        {L"genre", L"\"Jazz\""},
        {L"albumArtist", L"\"Band\""},
        {L"discNumber", L"\"2\""},
        {L"format", L"\"FLAC\""},
        {L"bitrate", L"1411"},
        {L"sampleRate", L"2147483647"},
        {L"fileSize", L"9223372036854775807"},
        {L"hasFileSize", L"true"},
        {L"dateModified", L"\"2024-03-01 12:34\""},
    };
    const AppState state = DeserializeState(DocumentWithTrack(track));
    ASSERT_EQ(state.playlists.size(), 1u);
    ASSERT_EQ(state.playlists[0].tracks.size(), 1u);
    Track expected;
    expected.title = L"Caf\u00E9 ";
    expected.title += static_cast<wchar_t>(0xD83D);
    expected.title += static_cast<wchar_t>(0xDE00);
    expected.artist = L"A\"B";
    expected.album = L"Al\nbum";
    expected.comment = L"C";
    expected.duration = L"1:02:03";
    expected.durationSeconds = 3723;
    expected.path = L"\\\\server\\share\\x.flac";
    expected.extinfText = L"E";
    expected.extinfDuration = INT_MIN;
    expected.trackNumber = L"1/12";
    expected.year = L"1999";
    expected.genre = L"Jazz";
    expected.albumArtist = L"Band";
    expected.discNumber = L"2";
    expected.format = L"FLAC";
    expected.bitrate = 1411;
    expected.sampleRate = INT_MAX;
    expected.fileSize = 9223372036854775807ULL;
    expected.hasFileSize = true;
    expected.dateModified = L"2024-03-01 12:34";
    EXPECT_EQ(state.playlists[0].tracks[0], expected);

    // The optional members default as a new track has them.
    const AppState minimal = DeserializeState(DocumentWithTrack(MinimalTrack()));
    Track bare;
    bare.title = L"T";
    bare.path = L"C:\\a.mp3";
    EXPECT_EQ(minimal.playlists.at(0).tracks.at(0), bare);

    // The whole unsigned range the writer writes comes back.
    const std::pair<const wchar_t*, std::uint64_t> sizes[] = {{L"0", 0},
                                                              {L"-0", 0},
                                                              {L"5000000000", 5000000000},
                                                              {L"9223372036854775808", 9223372036854775808ULL},
                                                              {L"18446744073709551615", UINT64_MAX}};
    for (const auto& [text, size] : sizes) {
        const AppState sized = DeserializeState(DocumentWithTrack(MinimalTrack().Add(L"fileSize", text)));
        EXPECT_EQ(sized.playlists.at(0).tracks.at(0).fileSize, size) << testing::PrintToString(std::wstring(text));
    }
}

TEST(StateReaderTest, ExpandOnlyOneGroupCollapsesEveryGroupWhenSeveralAreExpanded) {
    struct Case {
        const char* name;
        const wchar_t* expandOnlyOne;
        std::vector<std::wstring> groups;
        std::vector<bool> expanded;
    };
    // With the setting on and more than one group expanded, every group is collapsed; with exactly
    // one expanded it stays so. With the setting off, flags are kept as written.
    const Case cases[] = {
        {"two of three", L"true", {Group(0, L"New", true), Group(1, L"A", true), Group(2, L"B", false)},
         {false, false, false}},
        {"one of three", L"true", {Group(0, L"New", false), Group(1, L"A", true), Group(2, L"B", false)},
         {false, true, false}},
        {"none", L"true", {Group(0, L"New", false), Group(1, L"A", false)}, {false, false}},
        {"setting off", L"false", {Group(0, L"New", true), Group(1, L"A", true)}, {true, true}},
        // The group "New" is added expanded before the count, so it makes two here.
        {"added New group", L"true", {Group(1, L"A", true)}, {false, false}},
        {"only the added New group", L"true", {}, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AppState state = DeserializeState(
            MinimalDocument().Add(L"expandOnlyOneGroup", c.expandOnlyOne).Set(L"groups", Array(c.groups)).Text());
        // Only the expanded flags are compared, in group order, so the group New added by the
        // reader appears as the first flag.
        std::vector<bool> expanded;
        for (const PlaylistGroup& group : state.playlistGroups) {
            expanded.push_back(group.expanded);
        }
        EXPECT_EQ(expanded, c.expanded);
        // The setting itself is read as written, whether or not it caused any collapse.
        EXPECT_EQ(state.expandOnlyOneGroup, c.expandOnlyOne == std::wstring(L"true"));
    }
}

TEST(StateReaderTest, GroupsAreRepairedAndPlaylistsFollowThem) {
    // Two groups share id 5, one has a negative id and one is called New, and group 0 is listed
    // last.
    const std::wstring groups = Array({Group(5, L"Rock", false), Group(5, L"rock", true), Group(-3, L"New", true),
                                       Group(0, L"Inbox", false)});
    const std::wstring playlists = Array({MinimalPlaylist().Add(L"groupId", L"5").Text(),
                                          MinimalPlaylist().Add(L"groupId", L"9").Text(),
                                          MinimalPlaylist().Add(L"groupId", L"-3").Text()});
    const AppState state =
        DeserializeState(MinimalDocument().Set(L"groups", groups).Set(L"playlists", playlists).Text());
    // Group 0 moves to the front and is named New while keeping its expanded flag; the first group
    // with id 5 stays as written. The second id 5 and the negative id get fresh ids 1 and 2, named
    // New Group and New Group 2, with their expanded flags kept.
    const std::vector<PlaylistGroup> expected = {
        {0, L"New", false}, {5, L"Rock", false}, {1, L"New Group", true}, {2, L"New Group 2", true}};
    EXPECT_EQ(state.playlistGroups, expected);
    ASSERT_EQ(state.playlists.size(), 3u);
    // Playlists keep a group that survived; group 9 never existed and group -3 was given a new id,
    // so those two playlists land in group 0.
    EXPECT_EQ(state.playlists[0].groupId, 5);
    EXPECT_EQ(state.playlists[1].groupId, 0);
    EXPECT_EQ(state.playlists[2].groupId, 0);
}

TEST(StateReaderTest, LanguageAndFormatFallBackToTheDefaults) {
    struct LanguageCase {
        const wchar_t* code;  // null: no member
        AppLanguage expected;
    };
    // Only en and ja name a language, matched exactly; uppercase, a trailing space, an empty
    // string, an unknown code or no member at all give English.
    const LanguageCase languages[] = {
        {L"\"en\"", AppLanguage::English}, {L"\"ja\"", AppLanguage::Japanese}, {L"\"fr\"", AppLanguage::English},
        {L"\"\"", AppLanguage::English},   {L"\"JA\"", AppLanguage::English},  {L"\"ja \"", AppLanguage::English},
        {nullptr, AppLanguage::English},
    };
    for (const LanguageCase& c : languages) {
        SCOPED_TRACE(c.code ? testing::PrintToString(std::wstring(c.code)) : "none");
        Members document = MinimalDocument();
        if (c.code) {
            document.Add(L"language", c.code);
        }
        EXPECT_EQ(DeserializeState(document.Text()).language, c.expected);
    }

    struct FormatCase {
        const wchar_t* format;  // null: no member
        ExtinfFormatPreset preset;
        const wchar_t* custom;
    };
    const wchar_t* const fallback = DefaultCustomExtinfFormat;
    // Preset names match exactly, so Custom and nonexistent fall back to ArtistTitle while the
    // custom text is still judged. The cases fit a custom text being kept only when it contains
    // {title} as written: {artist}, {Title} and an empty string fall back. The order of preset and
    // custom inside the object does not matter, and an unknown member is skipped.
    const FormatCase formats[] = {
        {LR"({"preset": "title"})", ExtinfFormatPreset::Title, fallback},
        {LR"({"preset": "artistTitleAlbum", "custom": "{title}"})", ExtinfFormatPreset::ArtistTitleAlbum, L"{title}"},
        {LR"({"preset": "artistTitle"})", ExtinfFormatPreset::ArtistTitle, fallback},
        {LR"({"preset": "nonexistent", "custom": "{title} - {album}"})", ExtinfFormatPreset::ArtistTitle,
         L"{title} - {album}"},
        {LR"({"preset": "Custom", "custom": "{title}"})", ExtinfFormatPreset::ArtistTitle, L"{title}"},
        {LR"({"preset": "custom", "custom": "{genre} - {title}"})", ExtinfFormatPreset::Custom, L"{genre} - {title}"},
        {LR"({"preset": "custom", "custom": "{artist}"})", ExtinfFormatPreset::Custom, fallback},
        {LR"({"preset": "custom", "custom": ""})", ExtinfFormatPreset::Custom, fallback},
        {LR"({"preset": "custom"})", ExtinfFormatPreset::Custom, fallback},
        {LR"({"custom": "{title}", "preset": "custom"})", ExtinfFormatPreset::Custom, L"{title}"},
        {LR"({"preset": "title", "custom": "{Title}", "extra": {"a": [1]}})", ExtinfFormatPreset::Title, fallback},
        {LR"({})", ExtinfFormatPreset::ArtistTitle, fallback},
        {nullptr, ExtinfFormatPreset::ArtistTitle, fallback},
    };
    for (const FormatCase& c : formats) {
        SCOPED_TRACE(c.format ? testing::PrintToString(std::wstring(c.format)) : "none");
        Members document = MinimalDocument();
        if (c.format) {
            document.Add(L"extinfFormat", c.format);
        }
        const AppState state = DeserializeState(document.Text());
        EXPECT_EQ(state.extinfFormatPreset, c.preset);
        // The custom text is checked for every preset, not only for Custom.
        EXPECT_EQ(state.customExtinfFormat, c.custom);
    }
}

// Of the optional members, only those newer than the first format are left out when damaged, so an
// older file's rules are unchanged; where the damaged member stands does not matter.
TEST(StateReaderTest, ADamagedNewerMemberIsLeftOutWhereverItStands) {
    // The profile's extinf member holds a string where a boolean belongs, which refuses the
    // first-format members but here only drops this one member.
    const std::wstring damaged = L"{\"profiles\": [{\"name\": \"Car\", \"extinf\": \"yes\"}]}";
    // Two tracks in the one playlist, so the check after loading shows that reading continued
    // normally after the dropped member.
    const std::wstring playlists = Array({MinimalPlaylist(Array({MinimalTrack().Text(), MinimalTrack().Text()})).Text()});
    // The dropped entry names the damaged element by its path inside the file and gives the
    // sentence a load would otherwise have thrown.
    const std::vector<DroppedStateMember> expected = {{"exportProfiles.profiles[0]", "Expected JSON boolean."}};
    const struct {
        const char* where;
        std::wstring text;
    } places[] = {
        {"first", L"{\"exportProfiles\": " + damaged + L", " + MinimalDocument().Set(L"playlists", playlists).Text().substr(1)},
        {"last", MinimalDocument().Set(L"playlists", playlists).Add(L"exportProfiles", damaged).Text()},
        {"between playlists",
         MinimalDocument().Set(L"playlists", playlists).Add(L"exportProfiles", damaged).Add(L"playlists", playlists).Text()},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.where);
        std::vector<DroppedStateMember> dropped;
        // The text is converted to UTF-8 first because this entry point reads bytes; the size
        // callback is given an empty lambda here, and the dropped list is filled through the
        // pointer.
        const AppState loaded = DeserializeUtf8State(EncodeUtf8(place.text), [](std::size_t) {}, &dropped);
        EXPECT_EQ(dropped, expected);
        EXPECT_TRUE(loaded.exportProfiles.empty());
        ASSERT_FALSE(loaded.playlists.empty());
        EXPECT_EQ(loaded.playlists[0].tracks.size(), 2u);
    }

    // Members of the first format refuse the file as they always did, even beside a damaged newer one.
    const struct {
        const char* member;
        std::wstring text;
        const char* message;
    } original[] = {
        {"language", MinimalDocument().Add(L"exportProfiles", L"[]").Add(L"language", L"1").Text(),
         "Expected JSON string."},
        {"expandOnlyOneGroup", MinimalDocument().Add(L"expandOnlyOneGroup", L"\"yes\"").Text(),
         "Expected JSON boolean."},
        {"extinfFormat", MinimalDocument().Add(L"extinfFormat", L"[]").Add(L"exportProfiles", L"[]").Text(),
         "Unexpected JSON token."},
        {"sendToApplications", MinimalDocument().Add(L"sendToApplications", L"null").Text(), "Unexpected JSON token."},
        {"track comment", DocumentWithTrack(MinimalTrack().Add(L"comment", L"5")), "Expected JSON string."},
        {"playlist groupId", DocumentWithPlaylist(MinimalPlaylist().Add(L"groupId", L"\"1\"")), "Invalid JSON number."},
    };
    for (const auto& c : original) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(LoadFailure(c.text), c.message);
    }
}

TEST(StateReaderTest, RepeatedKeysOverwriteScalarsAndAppendToLists) {
    std::vector<std::wstring> firstSendTo;
    std::vector<std::wstring> secondSendTo;
    // Ten entries in each list, so the cap of fifteen falls inside the second list.
    for (int number = 1; number <= 10; ++number) {
        firstSendTo.push_back(SendTo(L"First " + std::to_wstring(number), L"a.exe", L""));
        secondSendTo.push_back(SendTo(L"Second " + std::to_wstring(number), L"b.exe", L""));
    }
    // Each scalar member is given twice: version 3 then 2, ja then fr, index 5 then 2. Groups,
    // playlists and Send To lists are each given twice, and inside the playlists, name and a
    // track's title are repeated too.
    const std::wstring text =
        MinimalDocument()
            .Set(L"version", L"3")
            .Add(L"version", L"2")
            .Add(L"language", L"\"ja\"")
            .Add(L"language", L"\"fr\"")
            .Set(L"selectedPlaylistIndex", L"5")
            .Add(L"selectedPlaylistIndex", L"2")
            .Set(L"groups", Array({Group(1, L"A", true)}))
            .Add(L"groups", Array({Group(2, L"B", false)}))
            .Set(L"playlists", Array({MinimalPlaylist().Set(L"name", L"\"one\"").Text()}))
            .Add(L"playlists", Array({MinimalPlaylist().Set(L"name", L"\"x\"").Add(L"name", L"\"2\"").Text(),
                                      MinimalPlaylist(Array({MinimalTrack().Add(L"title", L"\"later\"").Text()}))
                                          .Set(L"name", L"\"three\"")
                                          .Text()}))
            .Add(L"sendToApplications", Array(firstSendTo))
            .Add(L"sendToApplications", Array(secondSendTo))
            .Text();
    const AppState state = DeserializeState(text);
    // The later version 2 replaces the 3 before the version is judged, so the file is accepted;
    // likewise the later fr wins over ja and gives English.
    EXPECT_EQ(state.version, 2);
    EXPECT_EQ(state.language, AppLanguage::English);
    EXPECT_EQ(state.selectedPlaylistIndex, 2);
    // Both groups lists are added to the one list, after the group New that the reader supplies.
    EXPECT_EQ(state.playlistGroups,
              (std::vector<PlaylistGroup>{{0, L"New", true}, {1, L"A", true}, {2, L"B", false}}));
    ASSERT_EQ(state.playlists.size(), 3u);
    EXPECT_EQ(state.playlists[0].name, L"one");
    // Inside one playlist the later name wins, just as the later title wins inside the track
    // checked below.
    EXPECT_EQ(state.playlists[1].name, L"2");
    EXPECT_EQ(state.playlists[2].name, L"three");
    ASSERT_EQ(state.playlists[2].tracks.size(), 1u);
    EXPECT_EQ(state.playlists[2].tracks[0].title, L"later");
    // Send To entries from both lists are joined and then cut to fifteen: First 1 through First
    // 10, then Second 1 through Second 5.
    ASSERT_EQ(state.sendToApplications.size(), 15u);
    EXPECT_EQ(state.sendToApplications[9].name, L"First 10");
    EXPECT_EQ(state.sendToApplications[10].name, L"Second 1");
    EXPECT_EQ(state.sendToApplications[14].name, L"Second 5");

    // A second column list replaces the first rather than adding to it.
    const AppState columns = DeserializeState(
        DocumentWithGui(MinimalGui()
                            .Add(L"trackColumns", L"[{\"id\": \"path\", \"visible\": true, \"width\": 300}]")
                            .Add(L"trackColumns", L"[{\"id\": \"year\", \"visible\": true, \"width\": 70}]")));
    ASSERT_EQ(columns.trackColumns.size(), 16u);
    EXPECT_EQ(columns.trackColumns[0], (TrackColumnConfig{TrackColumnId::Year, true, 70}));
    EXPECT_EQ(ColumnOf(columns, TrackColumnId::Path), (TrackColumnConfig{TrackColumnId::Path, false, 240}));
}

TEST(StateReaderTest, SkipsUnknownMembersAtEveryLevel) {
    // Values that exercise each skip path: integers, a negative exponent number, null, nested
    // objects and arrays, escapes in a string, and both booleans.
    const std::wstring extra = LR"({"a": [1, -2.5e3, {"b": null}], "c": "\u00e9\\\"", "d": [true, false, []]})";
    const auto documentWith = [&](bool unknown) {
        Members gui = MinimalGui();
        Members column = {{L"id", L"\"year\""}, {L"visible", L"true"}, {L"width", L"70"}};
        Members format = {{L"preset", L"\"title\""}};
        Members group = {{L"id", L"4"}, {L"name", L"\"G\""}, {L"expanded", L"false"}};
        Members sendTo = {{L"name", L"\"N\""}, {L"executablePath", L"\"E\""}, {L"arguments", L"\"A\""}};
        Members track = MinimalTrack();
        Members playlist = MinimalPlaylist();
        Members document = MinimalDocument();
        if (unknown) {
            // All eight objects get the same two unknown members, one of them nested 129 levels,
            // so each reader that handles these objects must skip them.
            for (Members* members : {&gui, &column, &format, &group, &sendTo, &track, &playlist, &document}) {
                members->Add(L"unknown", extra).Add(L"deep", Nested(129));
            }
        }
        // Nested objects are turned into text only after the unknown members were added, so the
        // additions reach every level.
        gui.Add(L"trackColumns", Array({column.Text()}));
        playlist.Set(L"tracks", Array({track.Text()}));
        return document.Set(L"gui", gui.Text())
            .Add(L"extinfFormat", format.Text())
            .Set(L"groups", Array({group.Text()}))
            .Add(L"sendToApplications", Array({sendTo.Text()}))
            .Set(L"playlists", Array({playlist.Text()}))
            .Text();
    };
    // The checks on the plain load show each object actually took part, so the equality below
    // compares more than defaults.
    const AppState plain = DeserializeState(documentWith(false));
    EXPECT_EQ(plain.trackColumns[0].id, TrackColumnId::Year);
    EXPECT_EQ(plain.extinfFormatPreset, ExtinfFormatPreset::Title);
    EXPECT_EQ(plain.playlistGroups.size(), 2u);
    EXPECT_EQ(plain.sendToApplications.size(), 1u);
    EXPECT_EQ(plain.playlists.at(0).tracks.size(), 1u);
    EXPECT_EQ(DeserializeState(documentWith(true)), plain);
}

// A normalized state: what a save writes, a load gives back unchanged.
AppState NormalizedState() {
    AppState state;
    state.language = AppLanguage::Japanese;
    state.expandOnlyOneGroup = true;
    state.selectedPlaylistIndex = 2;
    state.splitterX = -10;
    state.windowX = INT_MIN;
    state.windowY = INT_MAX;
    state.hasWindowPosition = true;
    state.windowWidth = 16384;
    state.windowHeight = 240;
    const std::vector<TrackColumnConfig> catalogue = MakeDefaultTrackColumnConfigs();
    // The catalogue reversed, so the file order the reader keeps differs from catalogue order.
    state.trackColumns.assign(catalogue.rbegin(), catalogue.rend());
    state.trackColumns[0].visible = true;
    state.trackColumns[0].width = 4096;
    state.trackColumns[3].visible = true;
    state.trackColumns[3].width = 24;
    state.extinfFormatPreset = ExtinfFormatPreset::Custom;
    state.customExtinfFormat = L"{genre} - {title}";
    // A group id at INT_MAX and a name outside ASCII, both of which must read back unchanged.
    state.playlistGroups = {{0, L"New", false}, {3, Utf8ToWide("お気に入り"), true}, {INT_MAX, L"Last", false}};
    for (int number = 1; number <= 15; ++number) {
        // Quotes, a tab and percent signs in the strings make the writer escape them and the
        // reader decode them back.
        state.sendToApplications.push_back(
            {L"App \"" + std::to_wstring(number) + L"\"", L"C:\\Tools\\app.exe", L"/x \"%files%\"\t%folder%"});
    }
    Track track;
    track.title = Utf8ToWide("夜想曲 😀");
    // Control characters, a slash, CR LF and a character outside the basic plane test string
    // escaping in both directions.
    track.artist = L"\x01\x1F\x7F/";
    track.album = L"A\r\nB";
    track.comment = L"C";
    track.duration = L"1:02:03";
    track.durationSeconds = 3723;
    track.path = L"\\\\server\\share\\a.flac";
    track.extinfText = L"E";
    track.extinfDuration = INT_MIN;
    track.trackNumber = L"1";
    track.year = L"2001";
    track.genre = L"G";
    track.albumArtist = L"AA";
    track.discNumber = L"1/2";
    track.format = L"FLAC";
    track.bitrate = INT_MAX;
    track.sampleRate = 0;
    track.fileSize = UINT64_MAX;
    track.hasFileSize = true;
    track.dateModified = L"2024-01-01 00:00";
    // A track with an empty title and every other field at its default.
    Track bare;
    bare.title = L"";
    // Three playlists with group ids 3, INT_MAX and 0, matching the groups above, so none is moved
    // to group 0 on reading.
    state.playlists = {
        Playlist{L"Empty", L"", 3, {}, false},
        Playlist{L"Tracks", L"C:\\Lists\\a.m3u8", INT_MAX, {track, bare}, true},
        Playlist{Utf8ToWide("日本語"), L"", 0, {bare}, false},
    };
    return state;
}

TEST(StateReaderTest, WrittenStateReadsBackEqual) {
    const AppState state = NormalizedState();
    const std::wstring text = SerializeState(state);
    // Reading the written text must give back the same state, and writing that again must give the
    // same text, so the writer's output is stable for a normalized state.
    const AppState loaded = DeserializeState(text);
    EXPECT_EQ(loaded, state);
    EXPECT_EQ(SerializeState(loaded), text);

    // The position is always written, so once saved it counts as known.
    const AppState fresh = DeserializeState(SerializeState(AppState{}));
    AppState expected;
    expected.hasWindowPosition = true;
    EXPECT_EQ(fresh, expected);
}

}  // namespace
