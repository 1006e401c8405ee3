/*
 * Tests the playlist export from the path of one track up to the files of an Export All.
 * MapExportPath turns a track's path into the text written, using root replacements, relative
 * paths and the chosen separator. BuildPlaylistExport assembles a file's bytes for each encoding
 * and line end, and lists problems for tracks it left out or wrote in doubt. Several tests check
 * the export against MapExportPath, SaveM3U8 or LoadPlaylist, so those parts must keep agreeing.
 * The helpers around Export All make file names safe and unique, build every file in memory, and
 * create folders and write files.
 */
#include "playlist/playlist.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// Export options: how each track's path is written for a phone, a player or a server, the bytes of
// every encoding, and the names of the files an Export All writes.

namespace {

namespace fs = std::filesystem;

// Fixed code pages are handed to the export, preview and reader calls. The expected bytes of each
// case follow from the code page it names.
constexpr unsigned WesternCodePage = 1252;
constexpr unsigned JapaneseCodePage = 932;

// Builds a track with only a path and a title. The default title "T" is what the expected lines
// show, as in "#EXTINF:-1,T".
Track PathTrack(const std::wstring& path, const std::wstring& title = L"T") {
    Track track;
    track.title = title;
    track.path = path;
    return track;
}

// Copies the tracks in order, so a problem's track index is the track's position in the vector
// given here.
Playlist MakePlaylist(const std::vector<Track>& tracks) {
    Playlist playlist;
    for (const Track& track : tracks) {
        playlist.tracks.push_back(track);
    }
    return playlist;
}

// Sets only the path style, separator and replacements. Encoding, line ends and #EXTINF stay at
// ExportOptions' defaults, which the expected bytes elsewhere show as UTF-8 with CR LF line ends
// and #EXTINF lines written.
ExportOptions Options(ExportPathStyle paths, ExportSeparator separator,
                      std::vector<ExportRootReplacement> replacements = {}) {
    ExportOptions options;
    options.paths = paths;
    options.separator = separator;
    options.replacements = std::move(replacements);
    return options;
}

// Short names for the enumerators that the case tables use again and again.
constexpr auto Absolute = ExportPathStyle::Absolute;
constexpr auto Relative = ExportPathStyle::Relative;
constexpr auto Backslash = ExportSeparator::Backslash;
constexpr auto Slash = ExportSeparator::Slash;

TEST(ExportPathTest, EachTrackIsWrittenAsTheOptionsAsk) {
    // The phone pair maps a Windows music folder to a path with forward slashes and no drive. Such
    // a path can never be made relative to a Windows folder.
    const std::vector<ExportRootReplacement> phone = {{L"C:\\Music\\", L"/storage/emulated/0/Music/"}};
    // notRelative is the flag MapExportPath is expected to report: the track was asked to be
    // relative but is written in full.
    struct Case {
        const char* name;
        ExportOptions options;
        std::wstring folder;
        std::wstring track;
        std::wstring written;
        bool notRelative;
    };
    // The folder the playlist is written into, with a trailing separator. Relative paths are
    // measured from it.
    const std::wstring lists = L"C:\\Lists\\Phone\\";
    // Folders are compared by whole names and without case, accented letters included. A path on
    // another drive, another share, a bare file name, or a path replaced by one with no drive
    // stays in full and sets the flag. A replacement's text is written as given, and only the rest
    // of the path takes the chosen separator. One separator is added where the two meet without
    // one. Web and stream addresses are never changed.
    const Case cases[] = {
        {"absolute, as stored", Options(Absolute, Backslash), lists, L"D:\\Music\\a.mp3", L"D:\\Music\\a.mp3", false},
        {"absolute with slashes", Options(Absolute, Slash), lists, L"D:\\Music\\a.mp3", L"D:/Music/a.mp3", false},
        {"same folder", Options(Relative, Backslash), lists, L"C:\\Lists\\Phone\\a.mp3", L"a.mp3", false},
        {"sub-folder", Options(Relative, Backslash), lists, L"C:\\Lists\\Phone\\Rock\\b.mp3", L"Rock\\b.mp3", false},
        {"sub-folder with slashes", Options(Relative, Slash), lists, L"C:\\Lists\\Phone\\Rock\\b.mp3", L"Rock/b.mp3",
         false},
        {"parent", Options(Relative, Backslash), lists, L"C:\\Lists\\c.mp3", L"..\\c.mp3", false},
        {"beside a parent", Options(Relative, Slash), lists, L"C:\\Music\\A\\d.mp3", L"../../Music/A/d.mp3", false},
        {"the drive's root", Options(Relative, Backslash), L"C:\\", L"C:\\Music\\d.mp3", L"Music\\d.mp3", false},
        {"folders compared without case", Options(Relative, Backslash), lists, L"c:\\LISTS\\phone\\e.mp3", L"e.mp3",
         false},
        {"accented folders without case", Options(Relative, Backslash), L"C:\\M\u00FAsica\\",
         L"C:\\M\u00DASICA\\e.mp3", L"e.mp3", false},
        {"a folder that only begins the same", Options(Relative, Backslash), lists, L"C:\\Lists\\Phones\\f.mp3",
         L"..\\Phones\\f.mp3", false},
        {"other drive", Options(Relative, Backslash), lists, L"D:\\Music\\f.mp3", L"D:\\Music\\f.mp3", true},
        {"other drive with slashes", Options(Relative, Slash), lists, L"D:\\Music\\f.mp3", L"D:/Music/f.mp3", true},
        {"a share", Options(Relative, Backslash), lists, L"\\\\nas\\music\\g.mp3", L"\\\\nas\\music\\g.mp3", true},
        {"on the playlist's share", Options(Relative, Backslash), L"\\\\nas\\music\\Lists\\",
         L"\\\\NAS\\Music\\A\\h.mp3", L"..\\A\\h.mp3", false},
        {"another share of that server", Options(Relative, Backslash), L"\\\\nas\\music\\Lists\\",
         L"\\\\nas\\other\\h.mp3", L"\\\\nas\\other\\h.mp3", true},
        {"no full path", Options(Relative, Backslash), lists, L"song.mp3", L"song.mp3", true},
        {"replaced, separators kept", Options(Absolute, Backslash, phone), lists, L"C:\\Music\\A\\b.mp3",
         L"/storage/emulated/0/Music/A\\b.mp3", false},
        {"replaced with slashes", Options(Absolute, Slash, phone), lists, L"C:\\Music\\A\\b.mp3",
         L"/storage/emulated/0/Music/A/b.mp3", false},
        {"replaced without regard to case", Options(Absolute, Slash, {{L"c:/MUSIC", L"/sdcard/Music/"}}), lists,
         L"C:\\Music\\A\\b.mp3", L"/sdcard/Music/A/b.mp3", false},
        {"a joint without separators gets one", Options(Absolute, Slash, {{L"C:\\Music\\", L"/sdcard/Music"}}), lists,
         L"C:\\Music\\A\\b.mp3", L"/sdcard/Music/A/b.mp3", false},
        {"only whole folders are replaced", Options(Absolute, Slash, {{L"C:\\Music", L"/sdcard/"}}), lists,
         L"C:\\Musicals\\b.mp3", L"C:/Musicals/b.mp3", false},
        {"to is written as given", Options(Absolute, Slash, {{L"C:\\Users\\me\\Music\\", L"\\\\nas\\music\\"}}),
         lists, L"C:\\Users\\me\\Music\\A\\b.mp3", L"\\\\nas\\music\\A/b.mp3", false},
        {"a server's share", Options(Absolute, Backslash, {{L"C:\\Users\\me\\Music", L"\\\\nas\\music"}}), lists,
         L"C:\\Users\\me\\Music\\A\\b.mp3", L"\\\\nas\\music\\A\\b.mp3", false},
        {"replaced, then relative", Options(Relative, Slash, {{L"C:\\Music\\", L"E:\\Phone\\Music\\"}}),
         L"E:\\Phone\\Lists\\", L"C:\\Music\\A\\b.mp3", L"../Music/A/b.mp3", false},
        {"replaced by no Windows path, so not relative", Options(Relative, Slash, phone), lists,
         L"C:\\Music\\A\\b.mp3", L"/storage/emulated/0/Music/A/b.mp3", true},
        {"web address under every option", Options(Relative, Slash, {{L"http://radio.example", L"/x/"}}), lists,
         L"http://radio.example/live\\mp3", L"http://radio.example/live\\mp3", false},
        {"stream address", Options(Relative, Backslash), lists, L"rtsp://host/a/b", L"rtsp://host/a/b", false},
    };
    // Each case runs under its name, so a failure says which path rule broke.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is seeded with the opposite of the expected value. This shows that
        // MapExportPath sets it both ways, rather than only raising it.
        bool notRelative = !c.notRelative;
        EXPECT_EQ(MapExportPath(c.track, c.folder, c.options, &notRelative), c.written);
        EXPECT_EQ(notRelative, c.notRelative);
    }
}

// Replacements are tried in list order, and the first whose folder begins the path wins, even when
// a later one is longer. With music listed first, the Rock track goes to Y:\Rock\a.mp3 instead of
// X:\Rock\a.mp3.
TEST(ExportPathTest, TheFirstReplacementThatBeginsAPathIsApplied) {
    const ExportRootReplacement rock{L"C:\\Music\\Rock\\", L"X:\\Rock\\"};
    const ExportRootReplacement music{L"C:\\Music\\", L"Y:\\"};
    const std::wstring folder = L"C:\\Lists\\";
    EXPECT_EQ(MapExportPath(L"C:\\Music\\Rock\\a.mp3", folder, Options(Absolute, Backslash, {rock, music})),
              L"X:\\Rock\\a.mp3");
    EXPECT_EQ(MapExportPath(L"C:\\Music\\Pop\\b.mp3", folder, Options(Absolute, Backslash, {rock, music})),
              L"Y:\\Pop\\b.mp3");
    EXPECT_EQ(MapExportPath(L"C:\\Music\\Rock\\a.mp3", folder, Options(Absolute, Backslash, {music, rock})),
              L"Y:\\Rock\\a.mp3");
    // A pair without both sides replaces nothing.
    const std::vector<ExportRootReplacement> halfPairs = {{L"", L"Y:\\"}, {L"C:\\", L""}};
    EXPECT_EQ(MapExportPath(L"C:\\Music\\a.mp3", folder, Options(Absolute, Backslash, halfPairs)), L"C:\\Music\\a.mp3");
}

// The whole file, for each encoding and line end, with a name each encoding refuses.
TEST(ExportBytesTest, EachEncodingWritesItsExactBytes) {
    // The file name each case builds against matters: an .m3u8 name with a code page encoding adds
    // a file problem.
    TemporaryFolder folder;
    // A high surrogate with nothing after it is half a pair, which no encoding can write. So every
    // case below lists track 3 as NotEncodable and leaves it out of the bytes.
    const std::wstring lonely = std::wstring(L"C:\\M\\") + wchar_t(0xD83C) + L".mp3";
    // Five tracks probe the encodings: a Latin accent, Japanese text, a letter the Western page
    // has only by best fit, the broken pair, and a web address with an accent. A track whose path
    // or title an encoding cannot write is left out whole, #EXTINF line and all.
    const Playlist playlist = MakePlaylist({
        PathTrack(L"C:\\M\\caf\u00E9.mp3", L"Caf\u00E9"),
        PathTrack(L"C:\\M\\\u65E5\u672C.mp3", L"\u65E5\u672C"),
        PathTrack(L"C:\\M\\\u0101.mp3", L"Best fit"),  // a-macron: 1252 has only a best-fit "a"
        PathTrack(lonely, L"Half a pair"),
        PathTrack(L"http://radio.example/\u00E9", L"Radio"),
    });
    // problems is the exact list expected, in order. An index of -1 marks a problem of the whole
    // file rather than of one track.
    struct Case {
        const char* name;
        ExportEncoding encoding;
        ExportLineEnds lineEnds;
        bool extinf;
        unsigned codePage;
        const wchar_t* file;
        std::string bytes;
        std::vector<ExportProblem> problems;
    };
    using Kind = ExportProblemKind;
    // In the Japanese case only track 1 is written, so 0, 2, 3 and 4 are listed. Writing a code
    // page into a file named .m3u8 puts a file problem at index -1 ahead of the track problems,
    // and the bytes are still written.
    const Case cases[] = {
        {"UTF-8", ExportEncoding::Utf8, ExportLineEnds::CrLf, true, WesternCodePage, L"a.m3u8",
         "#EXTM3U\r\n#EXTINF:-1,Caf\xC3\xA9\r\nC:\\M\\caf\xC3\xA9.mp3\r\n"
         "#EXTINF:-1,\xE6\x97\xA5\xE6\x9C\xAC\r\nC:\\M\\\xE6\x97\xA5\xE6\x9C\xAC.mp3\r\n"
         "#EXTINF:-1,Best fit\r\nC:\\M\\\xC4\x81.mp3\r\n"
         "#EXTINF:-1,Radio\r\nhttp://radio.example/\xC3\xA9\r\n",
         {{Kind::NotEncodable, 3}}},
        {"UTF-8 with a byte-order mark, LF, no #EXTINF", ExportEncoding::Utf8WithByteOrderMark, ExportLineEnds::Lf,
         false, WesternCodePage, L"a.m3u8",
         "\xEF\xBB\xBF#EXTM3U\nC:\\M\\caf\xC3\xA9.mp3\nC:\\M\\\xE6\x97\xA5\xE6\x9C\xAC.mp3\nC:\\M\\\xC4\x81.mp3\n"
         "http://radio.example/\xC3\xA9\n",
         {{Kind::NotEncodable, 3}}},
        {"Western code page", ExportEncoding::SystemCodePage, ExportLineEnds::CrLf, true, WesternCodePage, L"a.m3u",
         "#EXTM3U\r\n#EXTINF:-1,Caf\xE9\r\nC:\\M\\caf\xE9.mp3\r\n#EXTINF:-1,Radio\r\nhttp://radio.example/\xE9\r\n",
         {{Kind::NotEncodable, 1}, {Kind::NotEncodable, 2}, {Kind::NotEncodable, 3}}},
        {"Japanese code page, LF", ExportEncoding::SystemCodePage, ExportLineEnds::Lf, true, JapaneseCodePage,
         L"a.m3u", "#EXTM3U\n#EXTINF:-1,\x93\xFA\x96\x7B\nC:\\M\\\x93\xFA\x96\x7B.mp3\n",
         {{Kind::NotEncodable, 0}, {Kind::NotEncodable, 2}, {Kind::NotEncodable, 3}, {Kind::NotEncodable, 4}}},
        {"a code page into an .m3u8 file", ExportEncoding::SystemCodePage, ExportLineEnds::Lf, false,
         WesternCodePage, L"a.m3u8", "#EXTM3U\nC:\\M\\caf\xE9.mp3\nhttp://radio.example/\xE9\n",
         {{Kind::CodePageInM3U8, -1}, {Kind::NotEncodable, 1}, {Kind::NotEncodable, 2}, {Kind::NotEncodable, 3}}},
        // A system whose code page is UTF-8 writes its 8-bit files as UTF-8.
        {"UTF-8 as the system code page", ExportEncoding::SystemCodePage, ExportLineEnds::Lf, false, CP_UTF8,
         L"a.m3u", "#EXTM3U\nC:\\M\\caf\xC3\xA9.mp3\nC:\\M\\\xE6\x97\xA5\xE6\x9C\xAC.mp3\nC:\\M\\\xC4\x81.mp3\n"
         "http://radio.example/\xC3\xA9\n",
         {{Kind::NotEncodable, 3}}},
    };
    // Every encoding is built from the same playlist, so the cases differ only in their options
    // and code page.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only encoding, line ends and #EXTINF vary. Paths keep the default style, so each one is
        // written as stored, backslashes included.
        ExportOptions options;
        options.encoding = c.encoding;
        options.lineEnds = c.lineEnds;
        options.extinf = c.extinf;
        // The Title preset makes each #EXTINF hold only the track's title. The code page argument
        // decides what SystemCodePage writes: the Western, Japanese and UTF-8 cases give different
        // bytes for the same tracks.
        const PlaylistExport exported = BuildPlaylistExport(playlist, folder.File(c.file), options,
                                                            ExtinfFormatPreset::Title, L"", c.codePage);
        EXPECT_EQ(exported.bytes, c.bytes);
        EXPECT_EQ(exported.problems, c.problems);
    }
}

// The plain options are SaveM3U8's own: a library exported with them keeps today's bytes.
TEST(ExportBytesTest, PlainOptionsWriteWhatSaveM3U8Writes) {
    TemporaryFolder folder;
    // The tracks cover artist tags, a comment with a line break, and an imported #EXTINF text and
    // duration standing in for an empty title. They also cover a name outside the Basic
    // Multilingual Plane, an empty path and a web address.
    Track tagged = PathTrack(L"C:\\Music\\a.mp3", L"T");
    tagged.artist = L"A";
    tagged.comment = L"one\r\ntwo";
    tagged.durationSeconds = 200;
    Track imported = PathTrack(L"\\\\nas\\music\\\U0001D11E.flac", L"");
    imported.extinfText = L"Imported, title";
    imported.extinfDuration = 180;
    const Playlist playlist = MakePlaylist({tagged, PathTrack(L""), imported, PathTrack(L"https://x.example/s")});
    // Both the artist-title preset and the custom format with its default text must match byte for
    // byte.
    for (const ExtinfFormatPreset preset : {ExtinfFormatPreset::ArtistTitle, ExtinfFormatPreset::Custom}) {
        const std::wstring path = folder.File(L"plain.m3u8");
        // SaveM3U8 writes the file first. The export with ExportOptions{} is then compared with
        // the bytes read back from that same path.
        SaveM3U8(playlist, path, preset, DefaultCustomExtinfFormat);
        const PlaylistExport exported =
            BuildPlaylistExport(playlist, path, ExportOptions{}, preset, DefaultCustomExtinfFormat, WesternCodePage);
        EXPECT_EQ(exported.bytes, ReadFileBytes(path));
        // SaveM3U8 leaves the track without a path out as it always has; the export names it.
        EXPECT_EQ(exported.problems, (std::vector<ExportProblem>{{ExportProblemKind::EmptyPath, 1}}));
    }
}

TEST(ExportBytesTest, RelativePathsStartFromTheFolderOfTheFileWritten) {
    TemporaryFolder folder;
    // An empty name gives the temporary folder's own path; the concatenations below rely on it
    // ending in a separator.
    const std::wstring base = folder.File(L"");
    // Track 1 is on Q:, which the relative run cannot reach, so it is expected in full.
    const Playlist playlist =
        MakePlaylist({PathTrack(base + L"Music\\a.mp3"), PathTrack(L"Q:\\b.mp3"), PathTrack(base + L"c.mp3")});
    ExportOptions options = Options(Relative, Slash);
    options.extinf = false;
    // Named relative to the working folder, the file's folder is still the full one.
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Path());
    const PlaylistExport exported =
        BuildPlaylistExport(playlist, L"Lists\\mix.m3u8", options, ExtinfFormatPreset::Title, L"", WesternCodePage);
    fs::current_path(previous);
    // The file lands in Lists under the temporary folder. So a.mp3, in Music one level up, gives
    // ../Music/a.mp3, and c.mp3 gives ../c.mp3. Q:\b.mp3 stays in full with slashes and is named
    // NotRelative.
    EXPECT_EQ(exported.bytes, "#EXTM3U\r\n../Music/a.mp3\r\nQ:/b.mp3\r\n../c.mp3\r\n");
    EXPECT_EQ(exported.problems, (std::vector<ExportProblem>{{ExportProblemKind::NotRelative, 1}}));
}

// The export maps each folder once and reuses it for the folder's other tracks; every line must still
// be what the track's own mapping gives, whatever the replacements reach.
TEST(ExportBytesTest, TracksOfOneFolderAreWrittenAsEachAloneWouldBe) {
    // Repeated folders, the same folder in other case, and names that merely begin with a replaced
    // name sit side by side. A mapping reused for the wrong folder would then show up in a
    // neighbour's line.
    const std::vector<std::wstring> paths = {
        L"C:\\Music\\A\\one.mp3",  L"C:\\Music\\A\\two.mp3",     L"C:\\MUSIC\\a\\three.mp3",
        L"C:\\Music\\A\\one.mp3",  L"C:\\Music\\Live.mp3",       L"C:\\Music\\Live.mp3x\\four.mp3",
        L"D:\\Other\\five.mp3",    L"\\\\nas\\music\\six.mp3",   L"\\\\nas\\music",
        L"http://radio.example/a", L"C:\\Lists\\Phone\\b.mp3",   L"C:\\Lists\\Phone\\Sub\\c.mp3",
        // Folders longer than every replacement: these are the ones mapped once for the folder.
        L"C:\\Music\\A\\Deep Folder\\x.mp3", L"C:\\Music\\A\\Deep Folder\\y.mp3",
        L"C:\\MUSIC\\A\\DEEP FOLDER\\x.mp3", L"D:\\Other\\Deep Folder\\z.mp3", L"D:\\Other\\Deep Folder\\w.mp3",
    };
    // One replacement names a file, so it reaches into a file name; one names a share.
    const std::vector<ExportRootReplacement> replacements = {
        {L"C:\\Music\\Live.mp3", L"C:\\Lists\\live.flac"},
        {L"C:\\Music\\A", L"C:\\Lists\\Albums\\A"},
        {L"\\\\nas\\music", L"/srv/music"},
    };
    // The tracks no replacement begins (the web address is none of them).
    const std::set<std::size_t> outside = {5, 6, 10, 11, 15, 16};
    // Index 5 lies under Live.mp3x, which is not the file Live.mp3, and 6, 15 and 16 are on D:.
    // Indexes 10 and 11 already sit in this folder. Index 8 is the share itself and counts as
    // begun.
    const std::wstring folder = L"C:\\Lists\\Phone\\";
    std::vector<Track> tracks;
    for (const std::wstring& path : paths) {
        tracks.push_back(PathTrack(path));
    }
    const Playlist playlist = MakePlaylist(tracks);
    // Every pairing of style and separator is built and checked against MapExportPath calls made
    // one track at a time.
    for (const ExportPathStyle style : {Absolute, Relative}) {
        for (const ExportSeparator separator : {Backslash, Slash}) {
            ExportOptions options = Options(style, separator, replacements);
            options.extinf = false;
            options.lineEnds = ExportLineEnds::Lf;
            const PlaylistExport exported = BuildPlaylistExport(playlist, folder + L"mix.m3u8", options,
                                                                ExtinfFormatPreset::Title, L"", WesternCodePage);
            std::wstring expected = L"#EXTM3U\n";
            std::vector<ExportProblem> problems;
            for (std::size_t index = 0; index < paths.size(); ++index) {
                bool notRelative = false;
                // The expected line comes from mapping the track alone with the same options. The
                // flag it reports predicts the NotRelative problem.
                const std::wstring written = MapExportPath(paths[index], folder, options, &notRelative);
                expected += written + L"\n";
                if (outside.contains(index)) {
                    // A NotUnderReplacedFolder problem carries the text the track is written as,
                    // and comes before that track's NotRelative problem.
                    problems.push_back(
                        {ExportProblemKind::NotUnderReplacedFolder, static_cast<std::ptrdiff_t>(index), written});
                }
                if (notRelative) {
                    problems.push_back({ExportProblemKind::NotRelative, static_cast<std::ptrdiff_t>(index)});
                }
            }
            // The trace labels the run with a number made from the style and the separator.
            SCOPED_TRACE(static_cast<int>(style) * 2 + static_cast<int>(separator));
            // The options leave the encoding at UTF-8, so the bytes are decoded back to wide text
            // to compare with the expected lines.
            EXPECT_EQ(Utf8ToWide(exported.bytes), expected);
            EXPECT_EQ(exported.problems, problems);
        }
    }
    // Spot checks of what the mapping itself gives, so the comparison above is not of two wrongs.
    const ExportOptions phone = Options(Relative, Slash, replacements);
    // C:\Music\A\one.mp3 becomes C:\Lists\Albums\A\one.mp3, which is one folder up from
    // C:\Lists\Phone\. Live.mp3 becomes C:\Lists\live.flac. Live.mp3x is untouched and lies two
    // folders up.
    EXPECT_EQ(MapExportPath(L"C:\\Music\\A\\one.mp3", folder, phone), L"../Albums/A/one.mp3");
    EXPECT_EQ(MapExportPath(L"C:\\Music\\Live.mp3", folder, phone), L"../live.flac");
    EXPECT_EQ(MapExportPath(L"C:\\Music\\Live.mp3x\\four.mp3", folder, phone), L"../../Music/Live.mp3x/four.mp3");
}

// The last argument caps the lines shown: with 3, only #EXTM3U, a and b appear. The byte-order
// mark is dropped, and LF and CR LF both come out as CR LF, as an edit control needs.
// SystemCodePage bytes are decoded with the given code page, and empty bytes give empty text.
TEST(ExportPreviewTest, ShowsTheFirstLinesAsAnEditBoxBreaksThem) {
    EXPECT_EQ(GetExportPreviewText("\xEF\xBB\xBF#EXTM3U\na\nb\nc\n", ExportEncoding::Utf8WithByteOrderMark,
                                   WesternCodePage, 3),
              L"#EXTM3U\r\na\r\nb\r\n");
    EXPECT_EQ(GetExportPreviewText("#EXTM3U\r\n\xC3\xA9\r\n", ExportEncoding::Utf8, WesternCodePage, 12),
              L"#EXTM3U\r\n\u00E9\r\n");
    EXPECT_EQ(GetExportPreviewText("#EXTM3U\n\x93\xFA\n", ExportEncoding::SystemCodePage, JapaneseCodePage, 12),
              L"#EXTM3U\r\n\u65E5\r\n");
    EXPECT_EQ(GetExportPreviewText("", ExportEncoding::Utf8, WesternCodePage, 12), L"");
}

// Each parse starts from a value other than the one expected, so a pass shows that the parser
// wrote it.
TEST(ExportOptionNamesTest, NamesParseBackAndUnknownNamesAreRefused) {
    for (const ExportPathStyle value : {ExportPathStyle::Absolute, ExportPathStyle::Relative}) {
        ExportPathStyle parsed = value == Absolute ? Relative : Absolute;
        EXPECT_TRUE(TryParseExportPathStyle(GetExportPathStyleName(value), parsed));
        EXPECT_EQ(parsed, value);
    }
    for (const ExportSeparator value : {ExportSeparator::Backslash, ExportSeparator::Slash}) {
        ExportSeparator parsed = value == Backslash ? Slash : Backslash;
        EXPECT_TRUE(TryParseExportSeparator(GetExportSeparatorName(value), parsed));
        EXPECT_EQ(parsed, value);
    }
    for (const ExportEncoding value :
         {ExportEncoding::Utf8, ExportEncoding::Utf8WithByteOrderMark, ExportEncoding::SystemCodePage}) {
        ExportEncoding parsed = value == ExportEncoding::Utf8 ? ExportEncoding::SystemCodePage : ExportEncoding::Utf8;
        EXPECT_TRUE(TryParseExportEncoding(GetExportEncodingName(value), parsed));
        EXPECT_EQ(parsed, value);
    }
    for (const ExportLineEnds value : {ExportLineEnds::CrLf, ExportLineEnds::Lf}) {
        ExportLineEnds parsed = value == ExportLineEnds::Lf ? ExportLineEnds::CrLf : ExportLineEnds::Lf;
        EXPECT_TRUE(TryParseExportLineEnds(GetExportLineEndsName(value), parsed));
        EXPECT_EQ(parsed, value);
    }
    EXPECT_STREQ(GetExportEncodingName(ExportEncoding::Utf8WithByteOrderMark), L"utf8-bom");
    // A value outside the enumeration gets the UTF-8 name.
    EXPECT_STREQ(GetExportEncodingName(static_cast<ExportEncoding>(7)), L"utf8");
    // Refused names must leave the output untouched. The list holds an empty name, other case, a
    // trailing space and other spellings.
    ExportEncoding untouched = ExportEncoding::Utf8WithByteOrderMark;
    for (const wchar_t* name : {L"", L"UTF8", L"ansi ", L"utf-8", L"cp1252"}) {
        EXPECT_FALSE(TryParseExportEncoding(name, untouched)) << testing::PrintToString(std::wstring(name));
    }
    EXPECT_EQ(untouched, ExportEncoding::Utf8WithByteOrderMark);
}

TEST(ExportFileNameTest, NamesAreMadeSafeForWindows) {
    struct Case {
        std::wstring name;
        const wchar_t* extension;
        std::wstring file;
    };
    // Characters Windows refuses, and control characters, become underscores, and a name of only
    // dots becomes Playlist. A reserved device name, alone or before a dot, gets an underscore
    // after it, with trailing spaces and dots dropped, as CONOUT$ and nul. show. COM0, LPT0 and
    // superscripts 1 to 3 count as reserved; COM10, superscript 4, CONIN and CONIN$$ do not. Names
    // are cut to 200 characters before the extension.
    const Case cases[] = {
        {L"Rock: Best?", L".m3u8", L"Rock_ Best_.m3u8"},
        {L"Tab\there\x01", L".m3u", L"Tab_here_.m3u"},
        {L"...", L".m3u8", L"Playlist.m3u8"},
        {L"CON", L".m3u8", L"CON_.m3u8"},
        {L"con.mix", L".m3u8", L"con_.mix.m3u8"},
        {L"Aux . Mix", L".m3u", L"Aux_ . Mix.m3u"},
        {L"LPT9", L".m3u8", L"LPT9_.m3u8"},
        {L"nul.", L".m3u8", L"nul_.m3u8"},
        {L"COM10", L".m3u8", L"COM10.m3u8"},
        // The console's own names, and COM and LPT with a superscript digit, which Windows reserves too.
        {L"CONIN$", L".m3u8", L"CONIN$_.m3u8"},
        {L"conout$.live", L".m3u8", L"conout$_.live.m3u8"},
        {L"CONOUT$ ", L".m3u8", L"CONOUT$_.m3u8"},
        {L"COM\u00B9", L".m3u8", L"COM\u00B9_.m3u8"},
        {L"com\u00B2.mix", L".m3u", L"com\u00B2_.mix.m3u"},
        {L"COM\u00B3", L".m3u8", L"COM\u00B3_.m3u8"},
        {L"LPT\u00B9", L".m3u8", L"LPT\u00B9_.m3u8"},
        {L"lpt\u00B2", L".m3u8", L"lpt\u00B2_.m3u8"},
        {L"LPT\u00B3 . x", L".m3u8", L"LPT\u00B3_ . x.m3u8"},
        {L"COM0", L".m3u8", L"COM0_.m3u8"},
        {L"LPT0", L".m3u8", L"LPT0_.m3u8"},
        {L"COM\u2074", L".m3u8", L"COM\u2074.m3u8"},
        {L"CONIN", L".m3u8", L"CONIN.m3u8"},
        {L"CONIN$$", L".m3u8", L"CONIN$$.m3u8"},
        {L"Console", L".m3u8", L"Console.m3u8"},
        {std::wstring(250, L'x'), L".m3u8", std::wstring(200, L'x') + L".m3u8"},
        // Cut before a pair, never inside it.
        {std::wstring(199, L'x') + L"\U0001F3B5", L".m3u8", std::wstring(199, L'x') + L".m3u8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeSafeExportFileName(c.name, c.extension), c.file) << testing::PrintToString(c.name);
    }
}

TEST(ExportFileNameTest, EveryPlaylistGetsAFileOfItsOwn) {
    // Names are compared without case, so mix meets Mix and becomes mix (2). The third Mix skips
    // the taken (2) and gets (3), and Mix (2) then meets mix (2) and gets its own suffix. Rock?
    // becomes Rock_ and so collides with the real Rock_. The empty name and the one of dots both
    // fall back to Playlist.
    EXPECT_EQ(MakeUniqueExportFileNames({L"Mix", L"mix", L"Mix", L"Mix (2)", L"Rock?", L"Rock_", L"", L"..."},
                                        L".m3u8"),
              (std::vector<std::wstring>{L"Mix.m3u8", L"mix (2).m3u8", L"Mix (3).m3u8", L"Mix (2) (2).m3u8",
                                         L"Rock_.m3u8", L"Rock_ (2).m3u8", L"Playlist.m3u8", L"Playlist (2).m3u8"}));
    // Names that differ in case beyond ASCII are one file to Windows too.
    EXPECT_EQ(MakeUniqueExportFileNames({L"\u00C9t\u00E9", L"\u00E9T\u00C9"}, L".m3u"),
              (std::vector<std::wstring>{L"\u00C9t\u00E9.m3u", L"\u00E9T\u00C9 (2).m3u"}));

    // Three hundred equal names all get distinct numbers, the last being (300), so the numbering
    // is not capped at a small count.
    const std::vector<std::wstring> names = MakeUniqueExportFileNames(std::vector<std::wstring>(300, L"Mix"), L".m3u8");
    ASSERT_EQ(names.size(), 300u);
    EXPECT_EQ(names[1], L"Mix (2).m3u8");
    EXPECT_EQ(names[299], L"Mix (300).m3u8");
    EXPECT_EQ(std::set<std::wstring>(names.begin(), names.end()).size(), 300u);
}

TEST(FolderExportTest, BuildsOneFileAPlaylistInTheFolderAndWritesNothing) {
    // BuildFolderExport only builds. It returns one entry per playlist with the playlist's index,
    // the full file path and the bytes, and the folder stays empty.
    TemporaryFolder folder;
    Playlist mix = MakePlaylist({PathTrack(folder.File(L"a.mp3"))});
    mix.name = L"Mix";
    Playlist other = MakePlaylist({PathTrack(L"Q:\\b.mp3")});
    other.name = L"mix";
    // SystemCodePage makes the files .m3u, and relative paths make the track lying beside the
    // files a bare a.mp3.
    ExportOptions options = Options(Relative, Slash);
    options.encoding = ExportEncoding::SystemCodePage;
    const std::vector<FolderExportFile> files =
        BuildFolderExport({&mix, &other}, folder.Path().wstring(), options, ExtinfFormatPreset::Title, L"",
                          WesternCodePage);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].playlistIndex, 0u);
    EXPECT_EQ(files[0].filePath, folder.File(L"Mix.m3u"));
    EXPECT_EQ(files[0].content.bytes, "#EXTM3U\r\n#EXTINF:-1,T\r\na.mp3\r\n");
    EXPECT_TRUE(files[0].content.problems.empty());
    EXPECT_EQ(files[1].filePath, folder.File(L"mix (2).m3u"));
    // The second playlist's track is on Q:, so it is written in full and named NotRelative, while
    // its name gets a suffix against Mix.
    EXPECT_EQ(files[1].content.problems, (std::vector<ExportProblem>{{ExportProblemKind::NotRelative, 0}}));
    EXPECT_TRUE(fs::is_empty(folder.Path()));

    // CanWriteToFolder is true for the existing folder, and false for a missing one and for an
    // empty name. The final check shows its test leaves no file behind.
    EXPECT_TRUE(CanWriteToFolder(folder.Path().wstring()));
    EXPECT_FALSE(CanWriteToFolder(folder.File(L"missing")));
    EXPECT_FALSE(CanWriteToFolder(L""));
    EXPECT_TRUE(fs::is_empty(folder.Path())) << "the folder test leaves nothing behind";
}

TEST(FolderExportTest, WritePlaylistFileReplacesInOneStep) {
    TemporaryFolder folder;
    // Writing twice to one path checks that the second write replaces the first, even with shorter
    // content.
    const std::wstring path = folder.File(L"out.m3u");
    WritePlaylistFile(path, "#EXTM3U\n\xE9\n");
    EXPECT_EQ(ReadFileBytes(path), "#EXTM3U\n\xE9\n");
    WritePlaylistFile(path, "#EXTM3U\n");
    EXPECT_EQ(ReadFileBytes(path), "#EXTM3U\n");
    // A folder with the file's name and a missing parent folder both make the write throw
    // runtime_error.
    fs::create_directory(folder.Path() / L"taken.m3u");
    EXPECT_THROW(WritePlaylistFile(folder.File(L"taken.m3u"), "x"), std::runtime_error);
    EXPECT_THROW(WritePlaylistFile(folder.File(L"missing\\out.m3u"), "x"), std::runtime_error);
    // Only out.m3u and the taken folder remain, so the failed writes left no other entry in the
    // folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
}

// Text that would break the file: a line break, NUL or another control character in a track's path
// or in the text a replacement puts in front of it leaves that track out as a problem, before
// anything is written; in a title it is written as a blank. Whatever the options, every line of the
// file is one line, no NUL is written, and the program reads back exactly the tracks written.
TEST(ExportInjectionTest, ControlCharactersNeverBreakALineAndAreNamed) {
    TemporaryFolder folder;
    using Kind = ExportProblemKind;
    // A one-character string holding NUL, since a literal would end at it.
    const std::wstring nul(1, L'\0');
    // Cases that leave nothing out still fill kind with EmptyPath. It is read only when problem is
    // true.
    struct Case {
        const char* name;
        std::wstring path;      // of the track between two plain ones
        std::wstring to;        // the phone's replacement for C:\Other\ ("" for the usual one)
        std::wstring title;
        bool problem;           // the track is left out, as kind says
        Kind kind;
        std::wstring extinf;    // else: its #EXTINF title as written
    };
    // evil tries to end the path's line and start an #EXTINF and an entry of its own.
    const std::wstring evil = L"x\r\n#EXTINF:1,evil\r\nC:\\evil.mp3";
    // In titles each control character becomes one blank, so a\rb\nc\n\rd becomes "a b c  d" with
    // two blanks where LF and CR meet.
    const Case cases[] = {
        {"CR LF in a path", L"C:\\Music\\" + evil, L"", L"T", true, Kind::ControlCharacter, L""},
        {"CR in a path", L"C:\\Music\\a\rb.mp3", L"", L"T", true, Kind::ControlCharacter, L""},
        {"LF in a path", L"C:\\Music\\a\nb.mp3", L"", L"T", true, Kind::ControlCharacter, L""},
        {"NUL in a path", L"C:\\Music\\a" + nul + L"b.mp3", L"", L"T", true, Kind::ControlCharacter, L""},
        {"tab in a path", L"C:\\Music\\a\tb.mp3", L"", L"T", true, Kind::ControlCharacter, L""},
        {"escape in a path", L"C:\\Music\\a\x1B.mp3", L"", L"T", true, Kind::ControlCharacter, L""},
        {"unit separator in a path", L"C:\\Music\\\x1F.mp3", L"", L"T", true, Kind::ControlCharacter, L""},
        {"LF in a web address", L"http://radio.example/a\nb", L"", L"T", true, Kind::ControlCharacter, L""},
        {"no path", L"", L"", L"T", true, Kind::EmptyPath, L""},
        {"CR LF in the replacement", L"C:\\Other\\b.mp3", L"x\r\n#EXTINF:1,evil\r\n", L"T", true,
         Kind::ControlCharacterInReplacement, L""},
        {"NUL in the replacement", L"C:\\Other\\b.mp3", L"/sd/" + nul + L"/", L"T", true,
         Kind::ControlCharacterInReplacement, L""},
        {"LF alone in the replacement", L"C:\\Other\\b.mp3", L"/sd\n", L"T", true,
         Kind::ControlCharacterInReplacement, L""},
        {"CR LF in a title", L"C:\\Music\\b.mp3", L"", evil, false, Kind::EmptyPath,
         L"x #EXTINF:1,evil C:\\evil.mp3"},
        {"lone CR and LF in a title", L"C:\\Music\\b.mp3", L"", L"a\rb\nc\n\rd", false, Kind::EmptyPath,
         L"a b c  d"},
        {"NUL in a title", L"C:\\Music\\b.mp3", L"", L"a" + nul + L"b", false, Kind::EmptyPath, L"a b"},
        {"tab and escape in a title", L"C:\\Music\\b.mp3", L"", L"a\tb\x1B" L"c", false, Kind::EmptyPath, L"a b c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Track injected = PathTrack(c.path, c.title);
        // The artist is written too, and the imported title in place of a missing one.
        injected.artist = L"A\nB";
        const Playlist playlist =
            MakePlaylist({PathTrack(L"C:\\Music\\a.mp3"), injected, PathTrack(L"C:\\Music\\c.mp3")});
        ExportOptions plain;
        ExportOptions phone = Options(Absolute, Slash,
                                      {{L"C:\\Music\\", L"/sd/Music/"}, {L"C:\\Other\\", c.to.empty() ? L"/sd/Other/" : c.to}});
        phone.lineEnds = ExportLineEnds::Lf;
        ExportOptions ansi;
        ansi.encoding = ExportEncoding::SystemCodePage;
        // The options are held by reference, so the phone run can be told apart by address below.
        const struct {
            const ExportOptions& options;
            const wchar_t* file;
        } runs[] = {{plain, L"plain.m3u8"}, {phone, L"phone.m3u8"}, {ansi, L"ansi.m3u"}};
        for (const auto& run : runs) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(run.file)));
            const bool replaced = &run.options == &phone;
            // A replacement takes part only where it is applied.
            const bool leftOut = c.problem && (c.kind != Kind::ControlCharacterInReplacement || replaced);
            const std::wstring file = folder.File(run.file);
            const PlaylistExport exported =
                BuildPlaylistExport(playlist, file, run.options, ExtinfFormatPreset::ArtistTitle, L"", WesternCodePage);
            std::vector<ExportProblem> expected;
            if (leftOut) {
                // Only a replacement problem carries text, namely the replacement's own to-text.
                // The track index here is 1, the injected track.
                expected.push_back({c.kind, 1, c.kind == Kind::ControlCharacterInReplacement ? c.to : L""});
            }
            EXPECT_EQ(exported.problems, expected);
            // One line per line end, no control character inside any of them.
            const std::string lineEnd = run.options.lineEnds == ExportLineEnds::Lf ? "\n" : "\r\n";
            std::size_t lines = 0;
            // The loop asserts that every line ends with the line end, so the file must end with
            // one too. #EXTM3U plus an #EXTINF and a path for each written track gives 7 lines, or
            // 5 with one track left out.
            for (std::size_t start = 0; start < exported.bytes.size(); ++lines) {
                const std::size_t end = exported.bytes.find(lineEnd, start);
                ASSERT_NE(end, std::string::npos) << exported.bytes;
                const std::string line = exported.bytes.substr(start, end - start);
                // Bytes 0x80 and above are negative where char is signed and so pass. This lets
                // encoded text through while any byte below 0x20 fails.
                EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char b) { return b >= 0 && b < 0x20; }))
                    << testing::PrintToString(line);
                start = end + lineEnd.size();
            }
            EXPECT_EQ(lines, leftOut ? 5u : 7u);
            // The program's own reader takes the file and finds the tracks written, no more.
            WritePlaylistFile(file, exported.bytes);
            const Playlist read = LoadPlaylist(file, WesternCodePage);
            ASSERT_EQ(read.tracks.size(), leftOut ? 2u : 3u);
            // Paths are compared only where nothing was replaced, since the phone run rewrote
            // them. The artist's LF reads back as a blank before the title.
            if (!leftOut && !replaced) {
                EXPECT_EQ(read.tracks[1].path, c.path);
                EXPECT_EQ(read.tracks[1].extinfText, L"A B - " + (c.extinf.empty() ? c.title : c.extinf));
            }
        }
    }
    // A track left out is shown in the problem with its control characters as pictures, on one line.
    EXPECT_EQ(MakeVisibleText(L"C:\\a\r\nb" + nul + L"\x1F.mp3"), L"C:\\a\u240D\u240Ab\u2400\u241F.mp3");
    // A lone surrogate shows as the replacement character, while DEL is left as it is.
    EXPECT_EQ(MakeVisibleText(std::wstring(L"C:\\") + wchar_t(0xD83C) + L"\x7F"), L"C:\\\uFFFD\x7F");
}

// The plain export (no options) writes nothing for such a path and finds it before a file is chosen;
// a track without a path is only named there: SaveM3U8 itself has always left it out.
TEST(ExportInjectionTest, ThePlainExportFindsAPathThatCannotBeAnEntry) {
    TemporaryFolder folder;
    const std::wstring path = folder.File(L"out.m3u8");
    struct Case {
        std::vector<std::wstring> paths;
        ExportProblem found;
        bool saved;
    };
    // found is the first track FindTrackWithoutWritablePath reports, with index -1 for none. An
    // empty path ahead of a line break is reported first, yet SaveM3U8 still refuses that
    // playlist, while an empty path alone does not stop it.
    const Case cases[] = {
        {{L"C:\\a.mp3", L"C:\\b.mp3"}, {ExportProblemKind::EmptyPath, -1}, true},
        {{L"C:\\a.mp3", L"", L"C:\\b.mp3"}, {ExportProblemKind::EmptyPath, 1}, true},
        {{L"C:\\a.mp3", L"", L"C:\\a\nb.mp3"}, {ExportProblemKind::EmptyPath, 1}, false},
        {{L"C:\\a.mp3", L"C:\\a\r\nb.mp3", L""}, {ExportProblemKind::ControlCharacter, 1}, false},
        {{std::wstring(1, L'\0')}, {ExportProblemKind::ControlCharacter, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.paths));
        std::vector<Track> tracks;
        for (const std::wstring& trackPath : c.paths) {
            tracks.push_back(PathTrack(trackPath));
        }
        const Playlist playlist = MakePlaylist(tracks);
        EXPECT_EQ(FindTrackWithoutWritablePath(playlist), c.found);
        // The old content is put back before each case, so a refused save can be shown to leave
        // the file as it was.
        WriteFileBytes(path, "previous");
        if (c.saved) {
            EXPECT_NO_THROW(SaveM3U8(playlist, path, ExtinfFormatPreset::Title, L""));
        } else {
            EXPECT_THROW(SaveM3U8(playlist, path, ExtinfFormatPreset::Title, L""), std::runtime_error);
            EXPECT_EQ(ReadFileBytes(path), "previous");
        }
    }
}

// With replacements, a track that none of them begins is written as it is, which the device it is
// meant for cannot open: a problem naming what it is written as. Web addresses are no such track.
TEST(ExportReplacementTest, ATrackUnderNoReplacedFolderIsAProblem) {
    TemporaryFolder folder;
    const Playlist playlist = MakePlaylist({PathTrack(L"C:\\Music\\a.mp3"), PathTrack(L"D:\\Old Music\\Song.mp3"),
                                            PathTrack(L"http://radio.example/live"), PathTrack(L"C:\\Musicals\\b.mp3"),
                                            PathTrack(L"c:\\music\\Sub\\c.mp3")});
    ExportOptions phone = Options(Absolute, Slash, {{L"C:\\Music\\", L"/storage/emulated/0/Music/"}});
    const PlaylistExport exported =
        BuildPlaylistExport(playlist, folder.File(L"phone.m3u8"), phone, ExtinfFormatPreset::Title, L"", 1252);
    using Kind = ExportProblemKind;
    // Each problem names the text the track is written as, slashes included, and the tracks stay
    // in the file.
    EXPECT_EQ(exported.problems, (std::vector<ExportProblem>{{Kind::NotUnderReplacedFolder, 1, L"D:/Old Music/Song.mp3"},
                                                             {Kind::NotUnderReplacedFolder, 3, L"C:/Musicals/b.mp3"}}));
    // Still written, as they are: the problem is the user's to judge.
    EXPECT_NE(exported.bytes.find("\r\nD:/Old Music/Song.mp3\r\n"), std::string::npos);
    // LeavesTrackOut is false for every one of these problems, which matches the line found in the
    // bytes.
    EXPECT_TRUE(std::none_of(exported.problems.begin(), exported.problems.end(), LeavesTrackOut));

    // Made relative as well: both problems of a track on another drive, the replacement's first.
    phone.paths = Relative;
    // The E: pair has no to-text, so like a half pair it replaces nothing. C:\Musicals, measured
    // from C:\Phone\Lists\, is two folders up and gives ../../Musicals/b.mp3.
    phone.replacements = {{L"C:\\Music\\", L"C:\\Phone\\Music\\"}, {L"E:\\", L""}};
    const PlaylistExport relative =
        BuildPlaylistExport(playlist, L"C:\\Phone\\Lists\\a.m3u8", phone, ExtinfFormatPreset::Title, L"", 1252);
    // Track 1's problems come in order, the replacement's first and then NotRelative; track 3 is
    // relative but still outside the replaced folder.
    EXPECT_EQ(relative.problems, (std::vector<ExportProblem>{{Kind::NotUnderReplacedFolder, 1, L"D:/Old Music/Song.mp3"},
                                                             {Kind::NotRelative, 1},
                                                             {Kind::NotUnderReplacedFolder, 3, L"../../Musicals/b.mp3"}}));
    // Without a replacement that can apply, nothing is out of place; the other drive is still not relative.
    phone.replacements = {{L"", L"/x/"}};
    EXPECT_EQ(BuildPlaylistExport(playlist, L"C:\\Phone\\Lists\\a.m3u8", phone, ExtinfFormatPreset::Title, L"", 1252)
                  .problems,
              (std::vector<ExportProblem>{{Kind::NotRelative, 1}}));
}

// Export All makes the folder it is to write into, with the folders above it; one that cannot be
// made gives the system's reason.
TEST(FolderExportTest, AMissingFolderIsMadeWithItsParents) {
    TemporaryFolder folder;
    const std::wstring deep = folder.File(L"New\\Deeper\\Playlists");
    EXPECT_FALSE(DoesFolderExist(deep));
    // The error starts at a non-zero value, so its reset to 0 on success can be seen.
    std::uint32_t error = 99;
    // A trailing separator is accepted, and all three missing folders are made in one call.
    ASSERT_TRUE(CreateFolderWithParents(deep + L"\\", error));
    EXPECT_EQ(error, 0u);
    EXPECT_TRUE(DoesFolderExist(deep));
    EXPECT_TRUE(CanWriteToFolder(deep));
    EXPECT_TRUE(CreateFolderWithParents(deep, error)) << "already there";

    // A plain file is not a folder to DoesFolderExist.
    WriteFileBytes(folder.Path() / L"file.txt", "x");
    EXPECT_FALSE(DoesFolderExist(folder.File(L"file.txt")));
    // Making a folder where a file stands, or under that file, must fail with a non-zero system
    // error and leave the file's content unchanged.
    for (const std::wstring& impossible : {folder.File(L"file.txt"), folder.File(L"file.txt\\Sub")}) {
        error = 0;
        EXPECT_FALSE(CreateFolderWithParents(impossible, error)) << testing::PrintToString(impossible);
        EXPECT_NE(error, 0u);
    }
    EXPECT_EQ(ReadFileBytes(folder.Path() / L"file.txt"), "x");
}

}  // namespace
