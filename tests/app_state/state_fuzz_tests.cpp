/*
 * Randomized tests of the state file's reader and writer, driven by a seeded generator whose
 * numbers, texts, groups, columns and whole states lean on the edges of the reader's clamps and
 * repairs. One test saves random states and compares each load with ExpectedAfterReload, which
 * restates the reader's normalization. Further tests damage valid seed documents, as wide text or
 * as raw file bytes, and require each result either to be settled or to be refused with a one-line
 * reason that leaves the target untouched. Separate tests cover deep unknown members around the
 * nesting limit, the direct UTF-8 writer against encoding the text, and failures late in a file of
 * more than twelve megabytes.
 */
#include "app_state/app_state.h"
#include "app_state/state_file.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Randomized checks of the state file. Random states must come back from a save exactly as the
// reader's normalization predicts; damaged files must either load into a settled state or be
// refused with a reason, leaving the loaded state alone.

namespace {

namespace fs = std::filesystem;

// Width limits the expected columns use; ColumnWidth picks values on each side of both.
constexpr int MinimumColumnWidth = 24;
constexpr int MaximumColumnWidth = 4096;

// The first line on which the saved forms of two states differ, for a readable failure.
std::string Difference(const AppState& actual, const AppState& expected) {
    // Checked first because the serialized forms compared below may not show this flag.
    if (actual.hasWindowPosition != expected.hasWindowPosition) {
        return "hasWindowPosition differs";
    }
    const std::wstring a = SerializeState(actual);
    const std::wstring b = SerializeState(expected);
    std::size_t lineNumber = 1;
    std::size_t lineStart = 0;
    std::size_t index = 0;
    // Walks the common prefix, counting newlines so lineStart marks the start of the line holding
    // the first differing unit.
    while (index < a.size() && index < b.size() && a[index] == b[index]) {
        if (a[index] == L'\n') {
            ++lineNumber;
            lineStart = index + 1;
        }
        ++index;
    }
    // When no newline follows lineStart, find gives npos and substr simply takes the rest of the
    // text.
    const auto lineOf = [lineStart](const std::wstring& text) {
        return text.substr(lineStart, text.find(L'\n', lineStart) - lineStart);
    };
    return (testing::Message() << "first difference on line " << lineNumber << "\n  actual:   " << lineOf(a)
                               << "\n  expected: " << lineOf(b))
        .GetString();
}

// What loading a save of state gives, worked out from the reader's rules. Group and column repair
// come from their own, separately tested functions; the rest is restated here.
AppState ExpectedAfterReload(const AppState& state) {
    // Starts from the input and overwrites only what a load changes; every other member must
    // survive a save and load exactly.
    AppState expected = state;
    // Version 1 input is expected back as version 2.
    expected.version = 2;
    // Starts the id counter at zero for the group repair; the counter's final value is not used.
    int nextGroupId = 0;
    NormalizePlaylistGroups(expected.playlistGroups, expected.playlists, nextGroupId);
    const auto expandedCount = std::count_if(expected.playlistGroups.begin(), expected.playlistGroups.end(),
                                             [](const PlaylistGroup& group) { return group.expanded; });
    // When only one group may be open and two or more are expanded, all of them are expected
    // closed, not all but one.
    if (expected.expandOnlyOneGroup && expandedCount > 1) {
        for (PlaylistGroup& group : expected.playlistGroups) {
            group.expanded = false;
        }
    }
    if (expected.sendToApplications.size() > MaximumSendToApplications) {
        expected.sendToApplications.resize(MaximumSendToApplications);
    }
    // Example: with 3 playlists, an index of -1, 3 or INT_MIN becomes 0, and 2 stays; with none,
    // any index becomes -1.
    const int playlistCount = static_cast<int>(expected.playlists.size());
    if (playlistCount == 0) {
        expected.selectedPlaylistIndex = -1;
    } else if (expected.selectedPlaylistIndex < 0 || expected.selectedPlaylistIndex >= playlistCount) {
        expected.selectedPlaylistIndex = 0;
    }
    // Every save writes a window position, so the load always reports one.
    expected.hasWindowPosition = true;
    // Example: a width of 23 becomes 360 and INT_MAX becomes 16384; a height of 239 becomes 240.
    expected.windowWidth = std::clamp(expected.windowWidth, 360, 16384);
    expected.windowHeight = std::clamp(expected.windowHeight, 240, 16384);

    const std::vector<TrackColumnConfig> catalogue = MakeDefaultTrackColumnConfigs();
    std::vector<TrackColumnConfig> columns;
    // Reads the raw columns from state, not expected, so each column is treated before
    // NormalizeTrackColumns sees it.
    for (TrackColumnConfig column : state.trackColumns) {
        const auto index = static_cast<std::int32_t>(column.id);
        // An id outside the default catalogue drops the column; the stray ids MakeColumns inserts
        // are meant to land here.
        if (index < 0 || index >= static_cast<std::int32_t>(catalogue.size())) {
            continue;  // saved without a name, which no load accepts
        }
        // Example: a width of 23 or 4097 takes the catalogue default for that id, while 24 and
        // 4096 are kept.
        if (column.width < MinimumColumnWidth || column.width > MaximumColumnWidth) {
            column.width = catalogue[static_cast<std::size_t>(index)].width;
        }
        columns.push_back(column);
    }
    NormalizeTrackColumns(columns);
    expected.trackColumns = std::move(columns);

    // Preset values below zero or above Custom fall back to ArtistTitle; MakeState also supplies
    // -1 to reach this case.
    const auto preset = static_cast<std::int32_t>(expected.extinfFormatPreset);
    if (preset < 0 || preset > static_cast<std::int32_t>(ExtinfFormatPreset::Custom)) {
        expected.extinfFormatPreset = ExtinfFormatPreset::ArtistTitle;
    }
    // A custom format that fails ValidateExtinfFormat is expected to come back as
    // DefaultCustomExtinfFormat.
    if (!ValidateExtinfFormat(expected.customExtinfFormat)) {
        expected.customExtinfFormat = DefaultCustomExtinfFormat;
    }
    // Only Japanese survives; every other value, including out-of-range ones, reads back as
    // English.
    if (expected.language != AppLanguage::Japanese) {
        expected.language = AppLanguage::English;
    }
    return expected;
}

// Seeded source of random values and states; a run depends only on the seed, so the seed and
// iteration in each trace reproduce a failure.
class StateGenerator {
public:
    explicit StateGenerator(std::uint32_t seed) : random_(seed) {}

    // Uniform in 0 to bound - 1, so bound must be at least 1; the callers add 1 to sizes to reach
    // the one-past-the-end position.
    std::size_t Below(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_); }
    // Below(100) gives 0 to 99, so Chance(60) holds for 60 of the 100 values.
    bool Chance(int percent) { return static_cast<int>(Below(100)) < percent; }

    // Count is deduced from the array reference, so Pick works only on built-in arrays, not on
    // pointers.
    template <typename Value, std::size_t Count>
    const Value& Pick(const Value (&values)[Count]) {
        return values[Below(Count)];
    }

    // Each of the three sources is equally likely: a listed edge, a modest range, or the full int
    // range.
    int Int() {
        // The edges straddle the clamps in ExpectedAfterReload (24, 240, 360, 4096, 16384) and
        // both ends of int.
        static constexpr int Edges[] = {0,   1,    -1,   23,    24,    239,     240,         359,        360,
                                        361, 4096, 4097, 16384, 16385, INT_MAX, INT_MAX - 1, INT_MIN + 1, INT_MIN};
        switch (Below(3)) {
        case 0:
            return Pick(Edges);
        case 1:
            return std::uniform_int_distribution<int>(-1000, 5000)(random_);
        default:
            return std::uniform_int_distribution<int>(INT_MIN, INT_MAX)(random_);
        }
    }

    std::uint64_t FileSize() {
        // Edges sit at zero, on each side of the 32-bit limit, and at the top of the 64-bit range.
        static constexpr std::uint64_t Edges[] = {0, 1, 4294967295, 4294967296, UINT64_MAX};
        switch (Below(3)) {
        case 0:
            return Pick(Edges);
        case 1:
            return Below(100000000);
        default:
            return std::uniform_int_distribution<std::uint64_t>(0, UINT64_MAX)(random_);
        }
    }

    // Valid UTF-16 only: characters outside the Basic Multilingual Plane always come as a pair.
    std::wstring Text(std::size_t maximumLength) {
        static constexpr wchar_t Plain[] = L" aZ09-.:,{}[]";
        static constexpr wchar_t Special[] = {L'"', L'\\', L'/', 0x7F};
        static constexpr wchar_t Bmp[] = {0x00E9, 0x00FF, 0x0100, 0x07FF, 0x0800, 0x3042, 0x65E5,
                                          0xD7FF, 0xE000, 0xFEFF, 0xFFFD, 0xFFFE, 0xFFFF};
        static constexpr const wchar_t* Words[] = {L"{title}", L" - ", L"\\u0041", L"New", L"%files%", L"\\n"};
        std::wstring text;
        // The target length is chosen first, but one step may add several units (a word or a
        // pair), so the result can run longer than maximumLength.
        const std::size_t length = Below(maximumLength + 1);
        while (text.size() < length) {
            switch (Below(6)) {
            case 0:
                // std::size includes the terminating null, so subtracting one keeps the null out
                // of the picks.
                text += Plain[Below(std::size(Plain) - 1)];
                break;
            case 1:
                // Control units below 0x20, including the null unit, which the writer must escape.
                text += static_cast<wchar_t>(Below(0x20));
                break;
            case 2:
                text += Pick(Special);
                break;
            case 3:
                text += Pick(Bmp);
                break;
            case 4: {
                static constexpr std::uint32_t Edges[] = {0x10000, 0x1F3B5, 0x20B9F, 0x10FFFF};
                // Half of the pairs come from listed edges, including the lowest and highest code
                // points outside the Basic Multilingual Plane.
                const std::uint32_t codePoint =
                    Chance(50) ? Pick(Edges) : std::uniform_int_distribution<std::uint32_t>(0x10000, 0x10FFFF)(random_);
                // Example: 0x1F3B5 minus 0x10000 is 0xF3B5; its top ten bits give 0xD83C and its
                // low ten bits give 0xDFB5.
                text += static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10));
                text += static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
                break;
            }
            default:
                // Words include backslash sequences and placeholders as literal text, which must
                // be kept as written rather than decoded or expanded.
                text += Pick(Words);
                break;
            }
        }
        return text;
    }

    // Every text and number of a track is random, so the round trip must keep each member as
    // given, with hasFileSize chosen independently of fileSize.
    Track MakeTrack() {
        Track track;
        track.title = Text(12);
        track.artist = Text(8);
        track.album = Text(8);
        track.comment = Text(8);
        track.duration = Text(6);
        track.durationSeconds = Int();
        track.path = Text(16);
        track.extinfText = Text(8);
        track.extinfDuration = Int();
        track.trackNumber = Text(4);
        track.year = Text(4);
        track.genre = Text(6);
        track.albumArtist = Text(6);
        track.discNumber = Text(4);
        track.format = Text(4);
        track.bitrate = Int();
        track.sampleRate = Int();
        track.fileSize = FileSize();
        track.hasFileSize = Chance(50);
        track.dateModified = Text(6);
        return track;
    }

    std::vector<PlaylistGroup> MakeGroups() {
        // Names differ only by case or blanks, so the group repair meets near-duplicates as well
        // as exact repeats.
        static constexpr const wchar_t* Names[] = {L"New", L"new", L"NEW", L"", L" ", L"Rock", L"rock",
                                                   L"New Group", L"New Group 2", L"Chill"};
        std::vector<PlaylistGroup> groups;
        const std::size_t count = Below(7);
        for (std::size_t index = 0; index < count; ++index) {
            // Most ids fall in -1 to 3, so repeated and negative ids are common.
            const int id = Chance(60) ? static_cast<int>(Below(5)) - 1 : Int();
            groups.push_back(PlaylistGroup{id, Chance(60) ? std::wstring(Pick(Names)) : Text(6), Chance(50)});
        }
        return groups;
    }

    // Starts from the full default set so most results hold valid ids, then shuffles, truncates,
    // toggles and resizes them.
    std::vector<TrackColumnConfig> MakeColumns() {
        std::vector<TrackColumnConfig> columns = MakeDefaultTrackColumnConfigs();
        if (Chance(75)) {
            std::shuffle(columns.begin(), columns.end(), random_);
        }
        if (Chance(30)) {
            columns.resize(Below(columns.size() + 1));
        }
        for (TrackColumnConfig& column : columns) {
            if (Chance(30)) {
                column.visible = !column.visible;
            }
            if (Chance(40)) {
                column.width = ColumnWidth();
            }
        }
        // Inserts a second column with an id already present but other settings, for
        // NormalizeTrackColumns to resolve.
        if (Chance(20) && !columns.empty()) {
            TrackColumnConfig repeated = columns[Below(columns.size())];
            repeated.visible = !repeated.visible;
            repeated.width = ColumnWidth();
            columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(Below(columns.size() + 1)), repeated);
        }
        if (Chance(15)) {
            // These ids are assumed to lie outside the catalogue; ExpectedAfterReload drops any
            // such column.
            static constexpr std::int32_t Invalid[] = {16, -1, 100, INT_MIN};
            const TrackColumnConfig stray{static_cast<TrackColumnId>(Pick(Invalid)), Chance(50), ColumnWidth()};
            columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(Below(columns.size() + 1)), stray);
        }
        return columns;
    }

    std::wstring CustomFormat() {
        // Covers the default, valid formats, an empty one, repeated, unknown and wrong-case
        // placeholders, and a leading blank.
        static constexpr const wchar_t* Formats[] = {
            DefaultCustomExtinfFormat, L"{title}", L"{artist} - {title}", L"{title} - {album} - {year}",
            L"",                       L"{title} - {title}", L"{artist}", L"{title}-{artist}",
            L"{nope} - {title}",       L"{Title}", L" {title}",
        };
        return Chance(85) ? std::wstring(Pick(Formats)) : Text(12);
    }

    AppState MakeState(std::size_t maximumPlaylists, std::size_t maximumTracks) {
        AppState state;
        // Version 1 now and then; the expected reload always reports version 2.
        state.version = Chance(90) ? 2 : 1;
        state.playlistGroups = MakeGroups();
        const std::size_t playlistCount = Below(maximumPlaylists + 1);
        for (std::size_t index = 0; index < playlistCount; ++index) {
            Playlist playlist;
            playlist.name = Text(10);
            playlist.filePath = Text(16);
            // Most playlists point to a generated group; the others use ids that may match no
            // group.
            if (Chance(60) && !state.playlistGroups.empty()) {
                playlist.groupId = state.playlistGroups[Below(state.playlistGroups.size())].id;
            } else {
                playlist.groupId = Chance(50) ? static_cast<int>(Below(10)) : Int();
            }
            playlist.isModified = Chance(50);
            const std::size_t trackCount = Below(maximumTracks + 1);
            for (std::size_t track = 0; track < trackCount; ++track) {
                playlist.tracks.push_back(MakeTrack());
            }
            state.playlists.push_back(std::move(playlist));
        }
        // Up to twenty applications, so the cut to MaximumSendToApplications in
        // ExpectedAfterReload is exercised.
        const std::size_t applicationCount = Below(21);
        for (std::size_t index = 0; index < applicationCount; ++index) {
            state.sendToApplications.push_back({Text(8), Text(16), Text(10)});
        }
        const int count = static_cast<int>(playlistCount);
        // Candidates around the valid range; with no playlists they are -1, 0, -1, 0, 1 and a
        // random int.
        const int indices[] = {-1, 0, count - 1, count, count + 1, Int()};
        state.selectedPlaylistIndex = Pick(indices);
        state.splitterX = Int();
        state.windowX = Int();
        state.windowY = Int();
        state.hasWindowPosition = Chance(50);
        state.windowWidth = Int();
        state.windowHeight = Int();
        state.trackColumns = MakeColumns();
        // Values 0 to 4 plus -1, so both in-range presets and the fallback appear.
        static constexpr std::int32_t Presets[] = {0, 1, 2, 3, 4, -1};
        state.extinfFormatPreset = static_cast<ExtinfFormatPreset>(Pick(Presets));
        state.customExtinfFormat = CustomFormat();
        // 1 is listed twice to weight it; -7 and 2 test the fallback to English.
        static constexpr std::int32_t Languages[] = {0, 1, 1, 2, -7};
        state.language = static_cast<AppLanguage>(Pick(Languages));
        state.expandOnlyOneGroup = Chance(50);
        return state;
    }

    // One to four random damages: bit flips, replaced units, inserted punctuation and numbers,
    // erased and repeated slices, truncation, and deeply nested containers.
    template <typename Char>
    std::basic_string<Char> Mutated(std::basic_string<Char> text) {
        // Damages compound: each later one picks its position in the text as the earlier ones left
        // it.
        const std::size_t mutations = 1 + Below(4);
        for (std::size_t mutation = 0; mutation < mutations; ++mutation) {
            // at runs from 0 to size inclusive, so the insertions can append and the erase and
            // resize cases can do nothing.
            const std::size_t at = Below(text.size() + 1);
            switch (Below(9)) {
            case 0:
                if (at < text.size()) {
                    // Flips one bit chosen from the unit's full width: 8 bits for bytes, 16 for
                    // wide units.
                    text[at] = static_cast<Char>(text[at] ^ (1 << Below(8 * sizeof(Char))));
                }
                break;
            case 1:
                if (at < text.size()) {
                    text[at] = RandomUnit<Char>();
                }
                break;
            case 2:
            // Fragment insertion has two of the nine cases, so it is chosen twice as often as any
            // other.
            case 3:
                for (std::size_t count = 1 + Below(3); count > 0; --count) {
                    text.insert(at, Widen<Char>(Pick(Fragments)));
                }
                break;
            case 4:
                // erase clamps its count to the remaining length, so up to 39 units go.
                text.erase(at, Below(40));
                break;
            case 5:
                // Cuts the text at at, which may leave an open string, escape or container.
                text.resize(at);
                break;
            case 6:
                // Repeats a slice of up to 299 units from anywhere in the text, which can
                // duplicate members.
                text.insert(at, text.substr(Below(text.size() + 1), Below(300)));
                break;
            case 7:
                for (std::size_t count = 1 + Below(8); count > 0; --count) {
                    text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), RandomUnit<Char>());
                }
                break;
            default:
                text.insert(at, Widen<Char>(DeepNesting()));
                break;
            }
        }
        return text;
    }

    // Picks a depth, some on each side of where the reader's nesting limit is expected, and builds
    // one of four shapes.
    std::string DeepNesting() {
        static constexpr std::size_t Depths[] = {100, 128, 129, 130, 200, 1000, 5000};
        const std::size_t depth = Pick(Depths);
        switch (Below(4)) {
        case 0:
            // Opens arrays without closing them.
            return std::string(depth, '[');
        case 1:
            return std::string(depth, '[') + "0" + std::string(depth, ']');
        case 2: {
            std::string nested;
            for (std::size_t level = 0; level < depth; ++level) {
                nested += "{\"a\": ";
            }
            return nested + "null" + std::string(depth, '}');
        }
        default:
            // A member with empty nested arrays and a trailing comma, meant to fall inside an
            // object.
            return "\"deep\": " + std::string(depth, '[') + std::string(depth, ']') + ", ";
        }
    }

private:
    // Syntax tokens, partial escapes, numbers just past 32-bit and 64-bit limits, whitespace,
    // member snippets and the three-byte prefix that ExpectedLoad drops.
    static constexpr const char* Fragments[] = {
        "{", "}", "[", "]", ",", ":", "\"", "\\", "\\u", "\\ud83c", "\\udf05", "\\u00", "\\x", "\"x\": ",
        "null", "true", "false", "0", "-", "-0", "1.5", "1e5", "01", "2147483648", "-2147483649",
        "9223372036854775807", "9223372036854775808", "18446744073709551616", " ", "\n", "\t", "\r", "\"version\": 2, ",
        "\"version\": 1, ", "\"groups\": [], ", "\"playlists\": [", "\"gui\": {", "\"fileSize\": -1, ",
        "\"trackColumns\": [{\"id\": \"title\", \"visible\": false, \"width\": 5}], ",
        "\"trackColumnWidths\": [1, 2, 3, 4, 5], ",
        "\"id\": 0, ", "\"expanded\": true, ", "\xEF\xBB\xBF",
    };

    // Copies one unit per byte without decoding, so in wide texts the three-byte prefix becomes
    // three separate units.
    template <typename Char>
    static std::basic_string<Char> Widen(std::string_view ascii) {
        return std::basic_string<Char>(ascii.begin(), ascii.end());
    }

    template <typename Char>
    Char RandomUnit() {
        if constexpr (sizeof(Char) == 1) {
            return static_cast<Char>(Below(256));
        } else {
            switch (Below(4)) {
            case 0:
                return static_cast<Char>(Below(0x80));
            case 1:
                // Any unit from 0xD800 to 0xDFFF, high or low half, placed with no partner.
                return static_cast<Char>(0xD800 + Below(0x800));  // a lone surrogate half
            case 2:
                return static_cast<Char>(Below(0x20));
            default:
                return static_cast<Char>(Below(0x10000));
            }
        }
    }

    // Half the time an edge on each side of 24 and 4096, or zero, a negative or an int extreme;
    // otherwise a width inside the limits.
    int ColumnWidth() {
        static constexpr int Edges[] = {23, 24, 4096, 4097, 0, -5, INT_MIN, INT_MAX};
        return Chance(50) ? Pick(Edges) : std::uniform_int_distribution<int>(24, 600)(random_);
    }

    // Also used directly as the engine for std::shuffle and the distributions.
    std::mt19937 random_;
};

TEST(StateRoundTripTest, RandomStatesComeBackAsTheReaderNormalizesThem) {
    // Fixed seed: each run produces the same states.
    constexpr std::uint32_t Seed = 0x5EED2024;
    StateGenerator generator(Seed);
    TemporaryFolder folder;
    const fs::path filePath = folder.Path() / L"state.json";
    // The normalization is predicted for each state, then checked against an actual load.
    for (int iteration = 0; iteration < 300; ++iteration) {
        SCOPED_TRACE(testing::Message() << "seed " << Seed << ", iteration " << iteration);
        const AppState state = generator.MakeState(4, 3);
        const AppState expected = ExpectedAfterReload(state);
        const std::wstring text = SerializeState(state);
        AppState loaded;
        try {
            // A refused save is a failure; continue skips the rest of this iteration, whose later
            // steps would throw the same way.
            loaded = DeserializeState(text);
        } catch (const std::runtime_error& error) {
            ADD_FAILURE() << "a saved state cannot be read back: " << error.what();
            continue;
        }
        EXPECT_TRUE(loaded == expected) << Difference(loaded, expected);

        // Saving what was loaded gives the final form: a further load and save change nothing.
        const std::wstring again = SerializeState(loaded);
        // The second load and save must give the same text unit for unit.
        EXPECT_EQ(SerializeState(DeserializeState(again)), again);

        // Some go through real files, which hold exactly the UTF-8 of the text.
        if (iteration % 15 == 0) {
            ASSERT_TRUE(SaveAppStateToFile(state, filePath));
            // The file must hold no prefix or other extra bytes.
            EXPECT_EQ(ReadFileBytes(filePath), EncodeUtf8(text));
            AppState fromFile;
            std::string reason;
            EXPECT_EQ(LoadAppStateFromFile(filePath, fromFile, &reason), AppStateLoadResult::Loaded) << reason;
            EXPECT_TRUE(fromFile == expected) << Difference(fromFile, expected);
        }
    }
}

// Whatever a load accepts is already in final form: saving and loading it again changes nothing
// (but the window position, which every save writes).
void ExpectSettled(const AppState& loaded) {
    // The copy takes a window position because SerializeState writes one even when loaded had
    // none.
    AppState settled = loaded;
    settled.hasWindowPosition = true;
    try {
        const AppState again = DeserializeState(SerializeState(loaded));
        EXPECT_TRUE(again == settled) << Difference(again, settled);
    } catch (const std::runtime_error& error) {
        ADD_FAILURE() << "an accepted state cannot be read back after a save: " << error.what();
    }
}

// Two hand-written version 1 files: a minimal one with no playlists, and one with an unknown
// member of mixed values, the trackColumnWidths array, escapes and a groupId that no group has.
constexpr std::string_view SmallVersion1Documents[] = {
    R"({"version":1,"selectedPlaylistIndex":-1,"gui":{"splitterX":240,"windowWidth":900,"windowHeight":600},)"
    R"("playlists":[]})",
    R"({"version": 1, "theme": {"dark": [true, null, 1.5e3, "x"]}, "selectedPlaylistIndex": 0,)"
    R"( "gui": {"splitterX": 180, "windowX": 10, "windowY": 20, "windowWidth": 1000, "windowHeight": 700,)"
    R"( "trackColumnWidths": [200, 100, 100, 120, 60, 300]},)"
    R"( "playlists": [{"name": "A", "filePath": "C:\\a.m3u8", "groupId": 4, "tracks": [{"title": "t\u00e9",)"
    R"( "artist": "", "album": "", "duration": "00:01", "durationSeconds": 1, "path": "C:\\t.mp3",)"
    R"( "extinfText": "t", "extinfDuration": 1, "fileSize": 12, "hasFileSize": true}]}]})",
};

// Valid documents to damage: a large random state in saved form, the version 1 fixture and small
// hand-written version 1 files.
std::vector<std::string> SeedDocuments() {
    // Seed and sizes are independent of the tests, so every test damages the same documents.
    StateGenerator generator(0xC0FFEE);
    const AppState rich = generator.MakeState(5, 6);
    // The random state is saved in its expected form, so this seed is already settled; the fixture
    // is read from the executable's folder. Four seeds in all, with the two small documents.
    std::vector<std::string> seeds{EncodeUtf8(SerializeState(ExpectedAfterReload(rich))),
                                   ReadFileBytes(ExecutableFolder() / L"fixtures" / L"app_state" / L"v1_state.json")};
    seeds.insert(seeds.end(), std::begin(SmallVersion1Documents), std::end(SmallVersion1Documents));
    return seeds;
}

// What a load of these bytes should give: the state, or nothing when they are refused.
std::optional<AppState> ExpectedLoad(std::string_view bytes) {
    // Only a leading copy of the three-byte prefix is dropped, as the file load is expected to do.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    std::wstring text;
    // Empty bytes skip decoding and give empty text to DeserializeState, so the reader decides the
    // outcome.
    if (!bytes.empty()) {
        // With MB_ERR_INVALID_CHARS the first call returns 0 for any invalid UTF-8, which counts
        // as a refusal; otherwise it returns the needed length for the second call.
        const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                               static_cast<int>(bytes.size()), nullptr, 0);
        if (length == 0) {
            return std::nullopt;
        }
        text.resize(static_cast<std::size_t>(length));
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                            length);
    }
    try {
        return DeserializeState(text);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// Damages wide text, so only units, not bytes, are invalid here; bad UTF-8 is tested by the file
// test below.
TEST(StateRobustnessTest, DamagedTextIsSettledOrRefusedWithASentence) {
    constexpr std::uint32_t Seed = 0xBADF11E5;
    StateGenerator generator(Seed);
    std::vector<std::wstring> seeds;
    // Each seed must load, so any refusal below is due to the damage.
    for (const std::string& bytes : SeedDocuments()) {
        seeds.push_back(Utf8ToWide(bytes));
        ASSERT_NO_THROW(DeserializeState(seeds.back()));
    }
    int loadedCount = 0;
    for (int iteration = 0; iteration < 4000; ++iteration) {
        SCOPED_TRACE(testing::Message() << "seed " << Seed << ", iteration " << iteration);
        // The modulus cycles through the seeds in turn.
        const std::wstring text = generator.Mutated(seeds[static_cast<std::size_t>(iteration) % seeds.size()]);
        try {
            const AppState loaded = DeserializeState(text);
            ++loadedCount;
            ExpectSettled(loaded);
        } catch (const std::runtime_error& error) {
            const std::string_view reason = error.what();
            EXPECT_FALSE(reason.empty());
            // A reason must be one non-empty sentence without line breaks.
            EXPECT_EQ(reason.find('\n'), std::string_view::npos) << reason;
        } catch (...) {
            ADD_FAILURE() << "something other than std::runtime_error escaped";
        }
    }
    // Many damages (blanks, repeated members, unknown members) keep a file readable; they must
    // be among the cases, or the settled check above would hardly run.
    EXPECT_GT(loadedCount, 50);
}

// Damages raw bytes, so invalid UTF-8 and a leading prefix are in play, and compares each file
// load with ExpectedLoad.
TEST(StateRobustnessTest, DamagedFilesLoadAsTheTextSaysOrLeaveTheTargetAlone) {
    constexpr std::uint32_t Seed = 0xF11E5;
    StateGenerator generator(Seed);
    const std::vector<std::string> seeds = SeedDocuments();
    TemporaryFolder folder;
    const fs::path filePath = folder.Path() / L"state.json";
    AppState previous;
    // Values that a failed load must leave untouched, distinct from a default state.
    previous.splitterX = 123;
    previous.playlists.push_back(Playlist{L"Kept", L"C:\\kept.m3u8", 0, {}, true});
    previous.selectedPlaylistIndex = 0;

    int loadedCount = 0;
    for (int iteration = 0; iteration < 300; ++iteration) {
        SCOPED_TRACE(testing::Message() << "seed " << Seed << ", iteration " << iteration);
        std::string bytes = generator.Mutated(seeds[static_cast<std::size_t>(iteration) % seeds.size()]);
        // Every seventh file starts with the three-byte prefix, on top of any damage.
        if (iteration % 7 == 0) {
            bytes.insert(0, "\xEF\xBB\xBF");
        }
        WriteFileBytes(filePath, bytes);
        const std::optional<AppState> expected = ExpectedLoad(bytes);

        AppState state = previous;
        std::string reason;
        const AppStateLoadResult result = LoadAppStateFromFile(filePath, state, &reason);
        if (result == AppStateLoadResult::Loaded) {
            ++loadedCount;
            // Asserted, since the comparison below needs a value.
            ASSERT_TRUE(expected.has_value()) << "loaded a file the reader refuses";
            EXPECT_TRUE(state == *expected) << Difference(state, *expected);
            ExpectSettled(state);
        } else {
            ASSERT_EQ(result, AppStateLoadResult::Failed);
            EXPECT_FALSE(expected.has_value()) << "refused a readable file: " << reason;
            // A failed load must leave the target exactly as it was, not half-filled.
            EXPECT_TRUE(state == previous) << Difference(state, previous);
            EXPECT_FALSE(reason.empty());
            EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
        }
    }
    // Some damaged files must still load, or the comparison with the reader above would hardly run.
    EXPECT_GE(loadedCount, 5);
}

TEST(StateRobustnessTest, UnknownMembersAreSkippedUpToTheNestingLimit) {
    StateGenerator generator(7);
    // Extra playlist, group and application make sure each anchor below occurs in the text.
    AppState saved = generator.MakeState(2, 2);
    saved.playlists.push_back(Playlist{L"P", L"", 0, {Track{}}, false});
    saved.playlistGroups.push_back(PlaylistGroup{9, L"G", true});
    saved.sendToApplications.insert(saved.sendToApplications.begin(), SendToApplication{L"S", L"s.exe", L"%files%"});
    // Normalized first, so a load of the text equals saved with no further repair.
    saved = ExpectedAfterReload(saved);
    const std::wstring text = SerializeState(saved);
    ASSERT_TRUE(DeserializeState(text) == saved);

    const auto arrays = [](std::size_t depth) { return std::wstring(depth, L'[') + std::wstring(depth, L']'); };
    const auto objects = [](std::size_t depth) {
        std::wstring nested;
        for (std::size_t level = 0; level < depth; ++level) {
            nested += L"{\"a\": ";
        }
        return nested + L"1" + std::wstring(depth, L'}');
    };
    // Where an unknown member can stand: before a known member of each kind of object.
    const std::wstring anchors[] = {L"\"version\"",  L"\"splitterX\"",  L"\"id\": \"",     L"\"preset\"",
                                    L"\"expanded\"", L"\"arguments\"", L"\"isModified\"", L"\"dateModified\": \""};
    for (const std::wstring& anchor : anchors) {
        const std::size_t at = text.find(anchor);
        ASSERT_NE(at, std::wstring::npos);
        const struct {
            std::wstring value;
            bool readable;
        } values[] = {
            {arrays(100), true},     {objects(100), true},     {arrays(200), false},
            {objects(200), false},   {arrays(100000), false},  {std::wstring(100000, L'['), false},
        };
        for (const auto& value : values) {
            SCOPED_TRACE(testing::Message() << "before " << anchor << ", " << value.value.size() << " characters");
            // Copies the text, so every insertion starts from the undamaged save.
            const std::wstring damaged = std::wstring(text).insert(at, L"\"unknown\": " + value.value + L", ");
            try {
                const AppState loaded = DeserializeState(damaged);
                EXPECT_TRUE(value.readable);
                EXPECT_TRUE(loaded == saved) << Difference(loaded, saved);
            } catch (const std::runtime_error&) {
                EXPECT_FALSE(value.readable);
            }
        }
    }
}

// The save writes UTF-8 directly, without the text: for random states its bytes are exactly the
// UTF-8 of the text, a lone surrogate anywhere escaped the same way in both.
TEST(StateRoundTripTest, DirectBytesAreTheUtf8OfTheText) {
    constexpr std::uint32_t Seed = 0xB17E5;
    StateGenerator generator(Seed);
    // A separate engine from the same seed places the lone halves without shifting the generator's
    // sequence.
    std::mt19937 random(Seed);
    // Turns a thrown error into a "failed: " string, so both writers can be compared even when one
    // throws.
    const auto outcome = [](const auto& produce) {
        try {
            return produce();
        } catch (const std::runtime_error& error) {
            return "failed: " + std::string(error.what());
        }
    };
    for (int iteration = 0; iteration < 300; ++iteration) {
        SCOPED_TRACE(testing::Message() << "seed " << Seed << ", iteration " << iteration);
        AppState state = generator.MakeState(4, 3);
        // Every third state carries one unpaired half of a surrogate pair in some text.
        if (iteration % 3 == 1) {
            std::vector<std::wstring*> texts{&state.customExtinfFormat};
            for (Playlist& playlist : state.playlists) {
                texts.push_back(&playlist.name);
                for (std::size_t index = 0; index < playlist.tracks.size(); ++index) {
                    // Edits through EditTrack; the track list is not resized afterwards, so the
                    // collected pointers stay valid.
                    Track& track = playlist.tracks.EditTrack(index);
                    texts.insert(texts.end(), {&track.title, &track.path, &track.dateModified});
                }
            }
            std::wstring& text = *texts[random() % texts.size()];
            // Either a high half in 0xD800 to 0xDBFF or a low half in 0xDC00 to 0xDFFF.
            const auto half = static_cast<wchar_t>(random() % 2 == 0 ? 0xD800 + random() % 0x400 : 0xDC00 + random() % 0x400);
            // Inserted at any position, so it may split or complete a pair already in the text.
            text.insert(text.empty() ? 0 : random() % (text.size() + 1), 1, half);
        }
        const std::string expected = outcome([&] { return EncodeUtf8(SerializeState(state)); });
        const std::string actual = outcome([&] { return SerializeUtf8State(state); });
        EXPECT_EQ(actual, expected);
        // Every state can be written: a half that stays alone is escaped, one that completes a pair is
        // written with it.
        EXPECT_NE(actual.rfind("failed: ", 0), 0u) << actual;
        if (actual.rfind("failed: ", 0) != 0) {
            // The bytes read back directly as the text does.
            EXPECT_TRUE(DeserializeUtf8State(actual) == DeserializeState(SerializeState(state)));
        }
    }
}

// A file far larger than the steps in which a load gives back the bytes it has read: the state
// comes back whole, and damage near its end still fails with the sentence the text gives.
TEST(StateRoundTripTest, LargeFilesLoadWholeAndFailLateWithTheirSentence) {
    // Four playlists of 5000 tracks, with non-ASCII text, a pair outside the Basic Multilingual
    // Plane, newlines and quotes.
    AppState state;
    for (int playlistIndex = 0; playlistIndex < 4; ++playlistIndex) {
        Playlist playlist;
        playlist.name = L"List " + std::to_wstring(playlistIndex);
        for (int trackIndex = 0; trackIndex < 5000; ++trackIndex) {
            Track track;
            track.title = L"Title \u65E5\u672C " + std::to_wstring(trackIndex);
            track.artist = L"Bj\u00F6rk \U0001F3B5";
            track.album = L"Album with a rather long name " + std::to_wstring(trackIndex % 97);
            track.path = L"D:\\Music\\" + track.album + L"\\" + std::to_wstring(trackIndex) + L".flac";
            track.comment = trackIndex % 7 == 0 ? L"line one\nline \"two\"" : L"";
            track.durationSeconds = trackIndex;
            playlist.tracks.push_back(track);
        }
        state.playlists.push_back(playlist);
    }
    const std::wstring text = SerializeState(state);
    const std::string bytes = EncodeUtf8(text);
    // 12u << 20 is 12582912 bytes, twelve megabytes.
    ASSERT_GT(bytes.size(), 12u << 20);
    TemporaryFolder folder;
    const fs::path filePath = folder.Path() / L"state.json";
    ASSERT_TRUE(SaveAppStateToFile(state, filePath));
    AppState loaded;
    std::string reason;
    ASSERT_EQ(LoadAppStateFromFile(filePath, loaded, &reason), AppStateLoadResult::Loaded) << reason;
    EXPECT_TRUE(loaded == DeserializeState(text));

    // The sentence the text gives: the platform's strict decoding first, then the text's reader.
    const auto expectedFailure = [](const std::string& damaged) -> std::string {
        // Mirrors the load: strict UTF-8 decoding first, with the load's sentence for invalid
        // bytes, then the reader's own reason.
        const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, damaged.data(),
                                               static_cast<int>(damaged.size()), nullptr, 0);
        if (length == 0) {
            return "State file is not valid UTF-8.";
        }
        std::wstring decoded(static_cast<std::size_t>(length), L'\0');
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, damaged.data(), static_cast<int>(damaged.size()),
                            decoded.data(), length);
        try {
            DeserializeState(decoded);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        // Returned when the damaged text still parses, so the assertion below rejects that damage.
        return "no failure";
    };
    // The quoted key is 14 characters long, so adding 14 to the position of its last occurrence
    // lands on its colon.
    const std::size_t lastColon = bytes.rfind("\"dateModified\": ") + 14;
    ASSERT_EQ(bytes[lastColon], ':');
    struct Damage {
        const char* name;
        std::size_t position;
        std::size_t count;
        std::string_view replacement;
    };
    const Damage damages[] = {
        {"syntax error in the last track", lastColon, 1, "}"},
        {"invalid byte in the last track", lastColon, 1, "\xFF"},
        {"encoded surrogate in the last track", lastColon, 1, "\xED\xA0\x80"},
        {"cut sequence at the very end", bytes.size() - 1, 1, "\xE6\x97"},
        {"cut short", bytes.size() - 10, 10, ""},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        std::string damaged = bytes;
        damaged.replace(damage.position, damage.count, damage.replacement);
        const std::string reason = expectedFailure(damaged);
        ASSERT_NE(reason, "no failure");
        WriteFileBytes(filePath, damaged);
        AppState target;
        target.splitterX = 123;
        std::string failure;
        EXPECT_EQ(LoadAppStateFromFile(filePath, target, &failure), AppStateLoadResult::Failed);
        // The file load must report the same sentence as the text path, even for damage this late
        // in a large file.
        EXPECT_EQ(failure, reason);
        // A failed load must leave the target's existing values in place.
        EXPECT_EQ(target.splitterX, 123);
    }
}

}  // namespace
