/*
 * Tests the playlist import: classifying paths by extension, and LoadPlaylist's decoding, errors,
 * line splitting, #EXTINF parsing and path resolution. The LoadPlaylistTest fixture gives each
 * test its own temporary folder on a drive letter. Write saves bytes there, Load reads them as a
 * Japanese system would with code page 932, and expectations are built with ImportedTrack, which
 * fills only the fields an import sets. FailureOf turns a refusal into its sentence so that error
 * messages compare directly. One test also runs against a network share, and only when that share
 * exists.
 */
#include "playlist/playlist.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Readable failure output for tracks: only the fields an import fills, plus a marker for the rest.
void PrintTo(const Track& track, std::ostream* os) {
    *os << "{path " << ::testing::PrintToString(track.path) << ", extinf " << track.extinfDuration << " "
        << ::testing::PrintToString(track.extinfText);
    // A copy holding only the imported fields is compared with the whole track; a difference means
    // the import set something else, which is shown as "other fields set".
    Track importedFieldsOnly;
    importedFieldsOnly.path = track.path;
    importedFieldsOnly.extinfText = track.extinfText;
    importedFieldsOnly.extinfDuration = track.extinfDuration;
    if (!(importedFieldsOnly == track)) {
        *os << ", other fields set";
    }
    *os << "}";
}

namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

// The UTF-8 byte-order mark, prefixed in cases that test how a mark selects the decoder.
constexpr std::string_view Bom = "\xEF\xBB\xBF";
constexpr unsigned JapaneseCodePage = 932;
// "テスト" in code page 932 and in UTF-8.
constexpr std::string_view TesutoCp932 = "\x83\x65\x83\x58\x83\x67";
constexpr std::string_view TesutoUtf8 = "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88";
// The wide form of the same three characters, which both byte forms must decode to.
constexpr wchar_t Tesuto[] = L"\u30C6\u30B9\u30C8";

// An empty title and a duration of -1 are the values an entry without #EXTINF gets. Every other
// Track field stays default-constructed, so an equality check also proves the import left them
// alone.
Track ImportedTrack(const std::wstring& path, const std::wstring& extinfText = L"", int extinfDuration = -1) {
    Track track;
    track.path = path;
    track.extinfText = extinfText;
    track.extinfDuration = extinfDuration;
    return track;
}

// Joins byte pieces into one file's contents, so Shift-JIS or UTF-8 constants can be combined with
// ASCII text.
std::string Concat(std::initializer_list<std::string_view> parts) {
    std::string bytes;
    for (std::string_view part : parts) {
        bytes += part;
    }
    return bytes;
}

// Only the last extension counts, in any letter case, and a name may be all extension (".m3u8",
// ".mp3"). A trailing blank, a trailing separator, an extension on a folder rather than the file,
// or a further extension such as .txt or .bak all fail. The audio set is mp3, flac, wav, m4a and
// ogg; mp4, aac, wma and opus are refused. IsPlaylistPath must equal either playlist test.
TEST(PlaylistPathClassificationTest, UsesLowerCasedLastExtension) {
    struct Case {
        const wchar_t* path;
        bool m3u8;
        bool m3u;
        bool audio;
    };
    const Case cases[] = {
        {L"C:\\Lists\\list.m3u8", true, false, false},
        {L"C:\\Lists\\LIST.M3U8", true, false, false},
        {L"list.M3u8", true, false, false},
        {L"C:\\Lists\\list.m3u", false, true, false},
        {L"C:\\Lists\\LIST.M3U", false, true, false},
        {L"C:\\Lists\\a.m3u.m3u8", true, false, false},
        {L"C:\\Lists\\a.m3u8.m3u", false, true, false},
        {L"C:\\x.m3u\\file", false, false, false},
        {L"C:\\x.m3u/file", false, false, false},
        {L"C:\\x.mp3\\", false, false, false},
        {L"C:\\Lists\\a.m3u8 ", false, false, false},
        {L"C:\\Lists\\a.m3u8.txt", false, false, false},
        {L"C:\\Lists\\a.m3", false, false, false},
        {L"C:\\Lists\\m3u8", false, false, false},
        {L".m3u8", true, false, false},
        {L"", false, false, false},
        {L"C:\\Music\\A.B.MP3", false, false, true},
        {L".mp3", false, false, true},
        {L"C:\\Music\\.flac", false, false, true},
        {L"Music/song.Flac", false, false, true},
        {L"a.WAV", false, false, true},
        {L"a.m4a", false, false, true},
        {L"a.OGG", false, false, true},
        {L"a.mp3.bak", false, false, false},
        {L"a.mp4", false, false, false},
        {L"a.aac", false, false, false},
        {L"a.wma", false, false, false},
        {L"a.opus", false, false, false},
        {L"a.", false, false, false},
        {L"mp3", false, false, false},
        {L"C:\\Music.mp3\\track", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.path)));
        EXPECT_EQ(IsM3U8Path(c.path), c.m3u8);
        EXPECT_EQ(IsM3UPath(c.path), c.m3u);
        EXPECT_EQ(IsPlaylistPath(c.path), c.m3u8 || c.m3u);
        EXPECT_EQ(IsSupportedAudioPath(c.path), c.audio);
    }
}

// Each test gets its own folder; entries resolve against it.
class LoadPlaylistTest : public ::testing::Test {
protected:
    // The fixture relies on a folder of the form X:\... with no trailing backslash, because
    // InFolder joins with a backslash and drive_ takes the first two characters; a failed ASSERT
    // here ends the test before its body runs.
    void SetUp() override {
        folder_ = temporary_.Path().wstring();
        ASSERT_GE(folder_.size(), 3u);
        ASSERT_EQ(folder_[1], L':') << "expected a drive-letter temporary folder";
        ASSERT_NE(folder_.back(), L'\\');
        drive_ = folder_.substr(0, 2);
        // Used for ".." expectations, which climb from the playlist folder into this folder.
        parent_ = temporary_.Path().parent_path().wstring();
    }

    std::wstring Write(std::wstring_view name, std::string_view bytes) const {
        const std::wstring path = temporary_.File(name);
        WriteFileBytes(path, bytes);
        return path;
    }

    // On a Japanese system, where an 8-bit .m3u file that is not UTF-8 is always Shift-JIS; how
    // other systems read such files is tested with the files of other players.
    Playlist Load(std::wstring_view name, std::string_view bytes) const {
        // Every test through Load runs with code page 932, so an 8-bit .m3u that is not UTF-8 is
        // read as Shift-JIS.
        return LoadPlaylist(Write(name, bytes), JapaneseCodePage);
    }

    // The failure text of loading the file, or a note that it loaded.
    static std::string FailureOf(const std::wstring& path) {
        try {
            const Playlist playlist = LoadPlaylist(path, JapaneseCodePage);
            return "(loaded " + std::to_string(playlist.tracks.size()) + " tracks)";
        } catch (const std::runtime_error& error) {
            return error.what();
        }
    }

    struct EntryCase {
        std::string entry;
        std::wstring expected;
    };

    // Writes the entries into one playlist file, one per line, and checks the imported paths one by one.
    void ExpectEntryPaths(std::wstring_view name, const std::vector<EntryCase>& cases) const {
        std::string bytes;
        for (const EntryCase& c : cases) {
            bytes += c.entry + "\r\n";
        }
        const Playlist playlist = Load(name, bytes);
        ASSERT_EQ(playlist.tracks.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(playlist.tracks[i].path, cases[i].expected) << "entry " << cases[i].entry;
        }
    }

    // Joins with a single backslash; SetUp guarantees folder_ has no trailing one.
    std::wstring InFolder(std::wstring_view relative) const { return folder_ + L"\\" + std::wstring(relative); }

    TemporaryFolder temporary_;
    std::wstring folder_;  // e.g. C:\users\root\Temp\velmora-test-12-0
    std::wstring drive_;   // e.g. C:
    std::wstring parent_;  // the folder above folder_
};

// The name is the file name without its last extension ("a.b.m3u" gives "a.b", and the upper-case
// Japanese name loses ".M3U8"). filePath is the path exactly as passed, "sub/../Lists//Mixed.m3u8"
// included. Entries resolve against the normalized Lists folder. groupId is 0 and isModified is
// false.
TEST_F(LoadPlaylistTest, ResultDescribesThePlaylistFile) {
    // Creates both folders named in the passed path, so the path with "sub/.." opens the file
    // inside Lists.
    fs::create_directories(temporary_.Path() / L"sub");
    fs::create_directories(temporary_.Path() / L"Lists");
    struct Case {
        const wchar_t* fileName;  // created inside the folder
        const wchar_t* passedPath;  // relative to the folder, as handed to LoadPlaylist
        const wchar_t* expectedName;
        const wchar_t* playlistFolder;  // relative to the folder; empty for the folder itself
    };
    const std::wstring tesutoFile = std::wstring(Tesuto) + L".M3U8";
    const Case cases[] = {
        {L"Road Trip.m3u8", L"Road Trip.m3u8", L"Road Trip", L""},
        {L"a.b.m3u", L"a.b.m3u", L"a.b", L""},
        {tesutoFile.c_str(), tesutoFile.c_str(), Tesuto, L""},
        {L"Lists\\Mixed.m3u8", L"sub/../Lists//Mixed.m3u8", L"Mixed", L"Lists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.passedPath)));
        WriteFileBytes(temporary_.Path() / c.fileName, "#EXTM3U\r\n#EXTINF:5,Five\r\na.mp3\r\n");
        const std::wstring passed = folder_ + L"\\" + c.passedPath;

        const Playlist playlist = LoadPlaylist(passed);

        EXPECT_EQ(playlist.name, c.expectedName);
        EXPECT_EQ(playlist.filePath, passed);
        EXPECT_EQ(playlist.groupId, 0);
        EXPECT_FALSE(playlist.isModified);
        // An empty playlistFolder means the entry resolves directly in the temporary folder.
        const std::wstring expectedFolder = *c.playlistFolder ? InFolder(c.playlistFolder) : folder_;
        EXPECT_EQ(playlist.tracks, std::vector<Track>{ImportedTrack(expectedFolder + L"\\a.mp3", L"Five", 5)});
    }
}

// No entry is checked against the file system or its type: a missing file, a picture, a duplicate
// and a name without an extension are all kept, in file order.
TEST_F(LoadPlaylistTest, EntriesKeepFileOrderWithoutFileSystemChecks) {
    const Playlist playlist = Load(L"list.m3u8",
                                   "missing.mp3\n"
                                   "cover.jpg\n"
                                   "missing.mp3\n"
                                   "notes\n");
    EXPECT_EQ(playlist.tracks, (std::vector<Track>{ImportedTrack(InFolder(L"missing.mp3")),
                                                   ImportedTrack(InFolder(L"cover.jpg")),
                                                   ImportedTrack(InFolder(L"missing.mp3")),
                                                   ImportedTrack(InFolder(L"notes"))}));
}

// A .m3u in any letter case is read as UTF-8 when valid and as code page 932 otherwise. A .m3u8 is
// UTF-8. A UTF-8 mark makes any file, even .txt, one without an extension or .mp3, readable as
// UTF-8.
TEST_F(LoadPlaylistTest, ChoosesDecoderByExtensionAndByteOrderMark) {
    const std::string sjisEntry = Concat({TesutoCp932, ".mp3"});
    const std::string utf8Entry = Concat({TesutoUtf8, ".mp3"});
    const std::wstring tesutoMp3 = std::wstring(Tesuto) + L".mp3";
    struct Case {
        const wchar_t* fileName;
        std::string bytes;
        std::wstring expectedEntry;
    };
    const Case cases[] = {
        {L"sjis.m3u", sjisEntry, tesutoMp3},
        {L"sjis-upper.M3U", sjisEntry, tesutoMp3},
        // 0x5C is a trail byte of this character: it must not become a separator.
        {L"sjis-trail.m3u", "\x95\x5C.mp3", L"\u8868.mp3"},
        // Valid UTF-8 wins in a .m3u file, though C3 A9 is also valid code page 932.
        {L"utf8.m3u", "\xC3\xA9.mp3", L"\u00E9.mp3"},
        {L"utf8-bom.m3u", Concat({Bom, "\xC3\xA9.mp3"}), L"\u00E9.mp3"},
        {L"utf8.m3u8", utf8Entry, tesutoMp3},
        {L"utf8-upper.M3U8", utf8Entry, tesutoMp3},
        {L"utf8-bom.m3u8", Concat({Bom, utf8Entry}), tesutoMp3},
        {L"bom.txt", Concat({Bom, "a.mp3"}), L"a.mp3"},
        {L"bom-no-extension", Concat({Bom, "a.mp3"}), L"a.mp3"},
        {L"bom.mp3", Concat({Bom, utf8Entry}), tesutoMp3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.fileName)));
        const Playlist playlist = Load(c.fileName, c.bytes);
        EXPECT_EQ(playlist.tracks, std::vector<Track>{ImportedTrack(InFolder(c.expectedEntry))});
    }
}

// Empty files and files holding only a mark load without tracks and still take their name from the
// file; bom.txt shows that the mark alone makes a .txt acceptable.
TEST_F(LoadPlaylistTest, EmptyFilesGiveEmptyPlaylists) {
    for (const wchar_t* name : {L"empty.m3u8", L"empty.m3u", L"bom.m3u8", L"bom.m3u", L"bom.txt"}) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(name)));
        const bool withBom = std::wstring_view(name).starts_with(L"bom");
        // The sv literal gives both branches of the conditional the type string_view, the type of
        // Bom.
        const Playlist playlist = Load(name, withBom ? Bom : ""sv);
        EXPECT_TRUE(playlist.tracks.empty());
        EXPECT_EQ(playlist.name, withBom ? L"bom" : L"empty");
    }
    // Only blank lines and directives.
    EXPECT_TRUE(Load(L"blank.m3u8", "\r\n\n\r#EXTM3U\r\n#EXTINF:1,x\r\n").tracks.empty());
}

// In .m3u8 files, overlong forms, surrogates, values beyond U+10FFFF and a truncated mark are all
// invalid UTF-8. The type sentence also comes for bad.pls, whose bytes are invalid, so the type is
// checked before anything is decoded.
TEST_F(LoadPlaylistTest, ReportsDecodingAndTypeFailures) {
    const std::string invalidUtf8 = "\xFF";
    struct Case {
        const wchar_t* fileName;
        std::string bytes;
        const char* expectedError;
    };
    const Case cases[] = {
        {L"sjis.m3u8", Concat({TesutoCp932, ".mp3"}), "The m3u8 file is not valid UTF-8."},
        {L"sjis-upper.M3U8", Concat({TesutoCp932, ".mp3"}), "The m3u8 file is not valid UTF-8."},
        // One bad byte anywhere rejects the whole file.
        {L"late.m3u8", "a.mp3\r\nb.mp3\r\n\xC3", "The m3u8 file is not valid UTF-8."},
        {L"overlong.m3u8", "\xC0\xAF.mp3", "The m3u8 file is not valid UTF-8."},
        {L"surrogate.m3u8", "\xED\xA0\x80.mp3", "The m3u8 file is not valid UTF-8."},
        {L"beyond.m3u8", "\xF4\x90\x80\x80.mp3", "The m3u8 file is not valid UTF-8."},
        {L"half-bom.m3u8", "\xEF\xBB", "The m3u8 file is not valid UTF-8."},
        // A byte-order mark makes UTF-8 final: no code page 932 retry.
        {L"bom-sjis.m3u", Concat({Bom, TesutoCp932, ".mp3"}), "The m3u8 file is not valid UTF-8."},
        {L"bom-bad.txt", Concat({Bom, invalidUtf8}), "The m3u8 file is not valid UTF-8."},
        // Invalid both as UTF-8 and as code page 932.
        {L"bad-trail.m3u", "a\x81\x20.mp3", "The playlist encoding is invalid."},
        {L"lone-lead.m3u", "a.mp3\r\n\x81", "The playlist encoding is invalid."},
        {L"bad.M3U", "\xFD.mp3", "The playlist encoding is invalid."},
        {L"plain.txt", "a.mp3\r\n", "The playlist file type is not supported."},
        {L"empty.txt", "", "The playlist file type is not supported."},
        {L"no-extension", "a.mp3", "The playlist file type is not supported."},
        {L"list.m3u8.txt", "a.mp3", "The playlist file type is not supported."},
        {L"song.mp3", "ID3", "The playlist file type is not supported."},
        {L"bad.pls", invalidUtf8, "The playlist file type is not supported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.fileName)));
        EXPECT_EQ(FailureOf(Write(c.fileName, c.bytes)), c.expectedError);
    }
}

// A missing file, a missing .txt, a missing folder and a folder with a playlist name all give the
// same open sentence.
TEST_F(LoadPlaylistTest, ReportsFilesThatCannotBeOpened) {
    // A folder named like a playlist passes the extension test but cannot be opened as a file.
    fs::create_directory(temporary_.Path() / L"folder.m3u8");
    const std::wstring paths[] = {
        temporary_.File(L"missing.m3u8"),
        temporary_.File(L"missing.txt"),  // opening comes before the type check
        temporary_.File(L"no such folder\\list.m3u"),
        temporary_.File(L"folder.m3u8"),
    };
    for (const std::wstring& path : paths) {
        EXPECT_EQ(FailureOf(path), "Failed to open the playlist file.") << ::testing::PrintToString(path);
    }
}

// A file larger than the decoders take is refused by its size, before any of it is read: reading a
// 4 GB playlist took half a minute and as much memory. The files are sparse, so making them costs
// nothing; reading them would be seen.
TEST_F(LoadPlaylistTest, RefusesFilesTooLargeToDecodeBeforeReadingThem) {
    // The sizes are INT_MAX + 1 = 2147483648, one byte more than an int can count, and 4 << 30 =
    // 4294967296; both extensions must be refused by size alone.
    for (const wchar_t* name : {L"huge.m3u8", L"huge.m3u"}) {
        for (const std::uint64_t size : {std::uint64_t{INT_MAX} + 1, std::uint64_t{4} << 30}) {
            SCOPED_TRACE(::testing::PrintToString(std::wstring(name)) + " of " + std::to_string(size) + " bytes");
            const std::wstring path = temporary_.File(name);
            MakeFileOfSize(path, size);
            EXPECT_EQ(FailureOf(path), "The playlist file is too large.");
        }
    }
}

// CR, LF and CR LF each end a line, and LF CR is two line ends. Blank lines are skipped, but a
// line of spaces is an entry and lines keep their tabs and trailing blanks. An entry like "   "
// resolves to the folder followed by a backslash and the three spaces.
TEST_F(LoadPlaylistTest, SplitsLinesAtEveryLineEnd) {
    struct Case {
        const char* description;
        std::string_view bytes;
        std::vector<std::wstring> entries;
    };
    const Case cases[] = {
        {"LF, CR LF and lone CR", "a.mp3\r\nb.mp3\rc.mp3\nd.mp3", {L"a.mp3", L"b.mp3", L"c.mp3", L"d.mp3"}},
        {"blank lines", "\r\n\r\n\n\r\ra.mp3\r\r\n\n\rb.mp3\r\n\r\n", {L"a.mp3", L"b.mp3"}},
        {"CR inside a name", "a\rb.mp3", {L"a", L"b.mp3"}},
        {"LF CR is two line ends", "a.mp3\n\rb.mp3\n\r", {L"a.mp3", L"b.mp3"}},
        {"line of blanks is an entry", "a.mp3\r\n   \r\nb.mp3", {L"a.mp3", L"   ", L"b.mp3"}},
        {"lines are not trimmed", "\ta.mp3 \n", {L"\ta.mp3 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        std::vector<Track> expected;
        for (const std::wstring& entry : c.entries) {
            expected.push_back(ImportedTrack(InFolder(entry)));
        }
        EXPECT_EQ(Load(L"lines.m3u8", c.bytes).tracks, expected);
    }
    // A CR LF ending is not part of the #EXTINF text.
    EXPECT_EQ(Load(L"crlf.m3u8", "#EXTINF:5,Title\r\na.mp3\r\n").tracks,
              std::vector<Track>{ImportedTrack(InFolder(L"a.mp3"), L"Title", 5)});
    // The .m3u with lone CR line ends goes through the 8-bit path and must give the same track.
    EXPECT_EQ(Load(L"cr.m3u", "#EXTINF:5,Title\ra.mp3\r").tracks,
              std::vector<Track>{ImportedTrack(InFolder(L"a.mp3"), L"Title", 5)});
}

// A duration is an optional sign and digits, with blanks or tabs around them, up to the first
// comma or the end. Only values from 0 to INT_MAX are taken, apart from a literal -1, so "-5",
// "5.5", "0x10" and "2147483648" all give -1. The title is everything after the first comma,
// untrimmed and undecoded. The prefix must be exactly "#EXTINF:", in capitals and with no space
// before the colon.
TEST_F(LoadPlaylistTest, ParsesExtinfDurationAndText) {
    struct Case {
        const char* extinfLine;
        int duration;
        std::wstring text;
    };
    const Case cases[] = {
        {"#EXTINF:123,Artist - Title", 123, L"Artist - Title"},
        {"#EXTINF:-1,X", -1, L"X"},
        {"#EXTINF:abc", -1, L""},
        {"#EXTINF: 300 ,T", 300, L"T"},
        {"#EXTINF:\t300\t,T", 300, L"T"},
        {"#EXTINF:+5,T", 5, L"T"},
        {"#EXTINF:0,T", 0, L"T"},
        {"#EXTINF:-0,T", 0, L"T"},
        {"#EXTINF:007,T", 7, L"T"},
        {"#EXTINF:5.5,T", -1, L"T"},
        {"#EXTINF:0x10,T", -1, L"T"},
        {"#EXTINF:3 min,T", -1, L"T"},
        {"#EXTINF:1 2,T", -1, L"T"},
        {"#EXTINF:+,T", -1, L"T"},
        {"#EXTINF:--5,T", -1, L"T"},
        {"#EXTINF:-5,T", -1, L"T"},
        {"#EXTINF:2147483647,T", 2147483647, L"T"},
        {"#EXTINF:2147483648,T", -1, L"T"},
        {"#EXTINF:4294967296,T", -1, L"T"},
        {"#EXTINF:9223372036854775807,T", -1, L"T"},
        {"#EXTINF:9223372036854775808,T", -1, L"T"},
        {"#EXTINF:99999999999999999999,T", -1, L"T"},
        {"#EXTINF:-9223372036854775809,T", -1, L"T"},
        {"#EXTINF:,T", -1, L"T"},
        {"#EXTINF: ,T", -1, L"T"},
        {"#EXTINF:", -1, L""},
        {"#EXTINF:42", 42, L""},
        {"#EXTINF: 42 ", 42, L""},
        {"#EXTINF:42,", 42, L""},
        {"#EXTINF:10, Artist, Title,", 10, L" Artist, Title,"},
        {"#EXTINF:10,Title  ", 10, L"Title  "},
        {"#EXTINF:10,100%20off", 10, L"100%20off"},
        {"#EXTINF:10,file:///C:/x.mp3", 10, L"file:///C:/x.mp3"},
        {"#EXTINF:10,\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", 10, Tesuto},
        {"#EXTINF:10 tvg-id=\"x\",Channel", -1, L"Channel"},
        // Not an #EXTINF line: plain comments leave the entry without values.
        {"#extinf:5,X", -1, L""},
        {"#EXTINF :5,X", -1, L""},
        {"#EXTINF5,X", -1, L""},
    };
    // Each #EXTINF line is followed by its own numbered entry, so track i pairs with case i and a
    // parse problem cannot move into a neighbouring entry.
    std::string bytes = "#EXTM3U\r\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        bytes += cases[i].extinfLine;
        bytes += "\r\n" + std::to_string(i) + ".mp3\r\n";
    }
    const Playlist playlist = Load(L"extinf.m3u8", bytes);
    // Asserted so that the per-case checks never index past the tracks loaded.
    ASSERT_EQ(playlist.tracks.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].extinfLine);
        EXPECT_EQ(playlist.tracks[i], ImportedTrack(InFolder(std::to_wstring(i) + L".mp3"), cases[i].text,
                                                    cases[i].duration));
    }
}

// Values wait for the next entry through other directives, comments and blank lines. A later
// #EXTINF replaces them, even an invalid one, which leaves -1 and an empty title. They never reach
// a second entry, and values left at the end of the file are dropped.
TEST_F(LoadPlaylistTest, ExtinfValuesAttachToTheNextEntryOnly) {
    const Playlist playlist = Load(L"pending.m3u8",
                                   "#EXTM3U\n"
                                   "#EXTINF:5,First\n"
                                   "#EXTVLCOPT:network-caching=1000\n"
                                   "# a comment\n"
                                   "\n"
                                   "a.mp3\n"
                                   "b.mp3\n"
                                   "#EXTINF:6,Replaced\n"
                                   "#EXTINF:7,Second\n"
                                   "c.mp3\n"
                                   "#EXTINF:8,Replaced by invalid\n"
                                   "#EXTINF:abc\n"
                                   "d.mp3\n"
                                   "#EXTINF:9,Dangling\n");
    EXPECT_EQ(playlist.tracks, (std::vector<Track>{
                                   ImportedTrack(InFolder(L"a.mp3"), L"First", 5),
                                   ImportedTrack(InFolder(L"b.mp3")),
                                   ImportedTrack(InFolder(L"c.mp3"), L"Second", 7),
                                   ImportedTrack(InFolder(L"d.mp3")),
                               }));
}

TEST_F(LoadPlaylistTest, ResolvesEntriesAgainstThePlaylistFolder) {
    // Picks a drive other than the temporary folder's: D:, or E: when the folder is on D.
    const std::wstring otherDrive = (drive_[0] == L'D' || drive_[0] == L'd') ? L"E:" : L"D:";
    // The same drive as bytes for the entry text; the wide form is the expected result.
    const std::string otherDriveUtf8 = otherDrive == L"D:" ? "D:" : "E:";
    // Slashes become backslashes, runs of separators collapse, and "." and ".." are resolved.
    // Rooted entries take the playlist's drive. "X:a.mp3" on the playlist's own drive joins the
    // folder, while on another drive it stays drive-relative, as written. Network paths keep their
    // double backslash, and web addresses are untouched.
    ExpectEntryPaths(L"paths.m3u8", {
        {"a.mp3", InFolder(L"a.mp3")},
        {"sub\\b.mp3", InFolder(L"sub\\b.mp3")},
        {"sub/b.mp3", InFolder(L"sub\\b.mp3")},
        {"sub//b.mp3", InFolder(L"sub\\b.mp3")},
        {"sub\\\\\\b.mp3", InFolder(L"sub\\b.mp3")},
        {"sub/\\/b.mp3", InFolder(L"sub\\b.mp3")},
        {".\\a.mp3", InFolder(L"a.mp3")},
        {"sub\\.\\b.mp3", InFolder(L"sub\\b.mp3")},
        {"sub\\..\\a.mp3", InFolder(L"a.mp3")},
        {"..\\Music\\a.mp3", parent_ + L"\\Music\\a.mp3"},
        {"../Music/./x/../a.mp3", parent_ + L"\\Music\\a.mp3"},
        {"\\Other\\c.mp3", drive_ + L"\\Other\\c.mp3"},
        {"/Other/c.mp3", drive_ + L"\\Other\\c.mp3"},
        // Drive-relative: joined on the playlist's own drive, kept as is on another one.
        {std::string(1, static_cast<char>(drive_[0])) + ":a.mp3", InFolder(L"a.mp3")},
        {otherDriveUtf8 + "a.mp3", otherDrive + L"a.mp3"},
        {otherDriveUtf8 + "\\Music\\a.mp3", otherDrive + L"\\Music\\a.mp3"},
        {otherDriveUtf8 + "/Music//x/../a.mp3", otherDrive + L"\\Music\\a.mp3"},
        // Network paths keep their leading double backslash.
        {"\\\\server\\share\\a.mp3", L"\\\\server\\share\\a.mp3"},
        {"//server/share/a.mp3", L"\\\\server\\share\\a.mp3"},
        {"\\\\server\\share\\dir\\..\\a.mp3", L"\\\\server\\share\\a.mp3"},
        {"\\\\server\\share\\dir\\\\a.mp3", L"\\\\server\\share\\dir\\a.mp3"},
        {"\\\\server\\\\share\\..\\a.mp3", L"\\\\server\\share\\a.mp3"},
        {"//server//share/a.mp3", L"\\\\server\\share\\a.mp3"},
        // A web address is kept exactly as written.
        {"http://example.com/a%20b/../c.mp3", L"http://example.com/a%20b/../c.mp3"},
    });
}

// Escapes are hex in either case and decoded once, and the resulting bytes are read as UTF-8
// together with the written text. %2F and %5C become separators, so "..%5C" climbs a folder. A
// mark is dropped only at the start. A malformed escape, bytes that are not UTF-8 or a decoded NUL
// keep the whole line as written.
TEST_F(LoadPlaylistTest, PercentDecodesEntries) {
    ExpectEntryPaths(L"percent.m3u8", {
        {"My%20Song.mp3", InFolder(L"My Song.mp3")},
        {"%C3%A9.mp3", InFolder(L"\u00E9.mp3")},
        {"%c3%a9.mp3", InFolder(L"\u00E9.mp3")},
        {"%E3%83%86%E3%82%B9%E3%83%88.mp3", InFolder(std::wstring(Tesuto) + L".mp3")},
        // Literal text around escapes is taken as the UTF-8 it was read as.
        {"\xC3\xA9%20x.mp3", InFolder(L"\u00E9 x.mp3")},
        {"100%25.mp3", InFolder(L"100%.mp3")},
        {"%2541.mp3", InFolder(L"%41.mp3")},  // decoded once only
        {"sub%2Fb.mp3", InFolder(L"sub\\b.mp3")},
        {"sub%5Cb.mp3", InFolder(L"sub\\b.mp3")},
        {"..%5CUp.mp3", parent_ + L"\\Up.mp3"},
        {"%EF%BB%BFa.mp3", InFolder(L"a.mp3")},  // a decoded byte-order mark is dropped
        {"\xEF\xBB\xBF" "a%20b.mp3", InFolder(L"a b.mp3")},  // so is one written at the start
        {"a%EF%BB%BF.mp3", InFolder(L"a\uFEFF.mp3")},          // elsewhere it is a character
        // Characters beyond 16 bits, escaped or written, beside each other.
        {"%F0%9F%8E%B5\xF0\x9F\x8E\xB5%20.mp3", InFolder(L"\U0001F3B5\U0001F3B5 .mp3")},
        // A malformed escape anywhere keeps the whole line as written.
        {"100%.mp3", InFolder(L"100%.mp3")},
        {"a%2.mp3", InFolder(L"a%2.mp3")},
        {"a%2", InFolder(L"a%2")},
        {"a%", InFolder(L"a%")},
        {"%20%zz.mp3", InFolder(L"%20%zz.mp3")},
        {"My%20Song%.mp3", InFolder(L"My%20Song%.mp3")},
        // Decoded bytes that are not UTF-8, or a NUL, keep the line as written.
        {"%E9.mp3", InFolder(L"%E9.mp3")},
        {"%C3.mp3", InFolder(L"%C3.mp3")},
        {"%C3\xC3\xA9.mp3", InFolder(L"%C3\u00E9.mp3")},  // cut short by written text
        {"%ED%A0%80.mp3", InFolder(L"%ED%A0%80.mp3")},
        {"%00x.mp3", InFolder(L"%00x.mp3")},
        {"x%20%00.mp3", InFolder(L"x%20%00.mp3")},
    });
}

// The scheme matches in any letter case. Three slashes and a drive give a drive path, while a host
// after two slashes, or after four or more, gives a network path. Backslashes after the drive are
// accepted, and the prefix is recognised even when escaped. A URL without a drive is relative, and
// ".." stops at the share.
TEST_F(LoadPlaylistTest, ConvertsFileUrls) {
    ExpectEntryPaths(L"urls.m3u", {
        {"file:///C:/A%20B/c.mp3", L"C:\\A B\\c.mp3"},
        {"FILE://nas/music/x.flac", L"\\\\nas\\music\\x.flac"},
        {"File:///D:/Music/../a.mp3", L"D:\\a.mp3"},
        {"fILe:///c:/Music//a.mp3", L"c:\\Music\\a.mp3"},
        {"file:///C:\\Music\\a.mp3", L"C:\\Music\\a.mp3"},
        {"file://server/share/Caf%C3%A9.mp3", L"\\\\server\\share\\Caf\u00E9.mp3"},
        {"file%3A%2F%2F%2FC:/x.mp3", L"C:\\x.mp3"},  // the prefix may itself be escaped
        {"file:///sub/a.mp3", InFolder(L"sub\\a.mp3")},  // no drive left: relative
        // Four or more slashes before a host name a share too, as some programs write it.
        {"file:////server/share/f.mp3", L"\\\\server\\share\\f.mp3"},
        {"FILE://///nas/music/Caf%C3%A9.flac", L"\\\\nas\\music\\Caf\u00E9.flac"},
        {"file:////server/share/dir/../f.mp3", L"\\\\server\\share\\f.mp3"},
        {"file:////server/share/../../f.mp3", L"\\\\server\\share\\f.mp3"},  // never above the share
        {"file://server/share/f.mp3", L"\\\\server\\share\\f.mp3"},
    });
}

// Load reads the file as code page 932, so the title, the relative path with its "sub" folder and
// the %20 escape must resolve as a UTF-8 file would.
TEST_F(LoadPlaylistTest, ShiftJisPlaylistResolvesLikeUtf8) {
    // Shift-JIS text with an #EXTINF title, a relative entry and an escape that decodes as UTF-8.
    const std::string bytes = Concat({"#EXTM3U\r\n#EXTINF:200,", TesutoCp932, "\r\nsub\\", TesutoCp932,
                                      ".mp3\r\nMy%20", TesutoCp932, ".mp3\r\n"});
    const std::wstring tesuto = Tesuto;
    EXPECT_EQ(Load(L"sjis.m3u", bytes).tracks,
              (std::vector<Track>{ImportedTrack(InFolder(L"sub\\" + tesuto + L".mp3"), tesuto, 200),
                                  ImportedTrack(InFolder(L"My " + tesuto + L".mp3"))}));
}

// The standard library as MinGW ships it does not see \\server\share as a root; the import must.
// scripts/test.sh provides the share through Wine's UNC mapping.
TEST(LoadPlaylistNetworkTest, ResolvesEntriesBelowANetworkShare) {
    const std::wstring share = L"\\\\velmora-test\\share";
    // GTEST_SKIP reports the test as skipped, not passed, when the share is absent.
    if (GetFileAttributesW(share.c_str()) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "no test share \\\\velmora-test\\share on this machine";
    }
    // The process id in the folder name keeps concurrent runs from sharing a folder.
    const std::wstring folder = share + L"\\lists-" + std::to_wstring(GetCurrentProcessId());
    // ASSERT ends the test if the folder cannot be made, since every later step writes into it.
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring playlistPath = folder + L"\\Shared.m3u8";
    WriteFileBytes(playlistPath,
                   "a.mp3\r\n"
                   "..\\b.mp3\r\n"
                   "..\\..\\..\\c.mp3\r\n"
                   "\\d.mp3\r\n"
                   "//other/music/e.mp3\r\n"
                   "C:f.mp3\r\n");

    const Playlist playlist = LoadPlaylist(playlistPath);
    // The files are removed before the expectations so a failed check leaves nothing behind on the
    // share; the results of the deletions are not checked.
    DeleteFileW(playlistPath.c_str());
    RemoveDirectoryW(folder.c_str());

    EXPECT_EQ(playlist.name, L"Shared");
    EXPECT_EQ(playlist.filePath, playlistPath);
    std::vector<std::wstring> paths;
    for (const Track& track : playlist.tracks) {
        paths.push_back(track.path);
    }
    // ".." stops at the share root, a rooted entry lands at the share root, another server's path
    // is kept, and "C:f.mp3" stays drive-relative.
    EXPECT_EQ(paths, (std::vector<std::wstring>{
                         folder + L"\\a.mp3",
                         share + L"\\b.mp3",
                         share + L"\\c.mp3",  // ".." never climbs above the share
                         share + L"\\d.mp3",  // a rooted entry takes the share as its drive
                         L"\\\\other\\music\\e.mp3",
                         L"C:f.mp3",  // drive-relative on another root stays as it is
                     }));
}

}  // namespace
