#include "playlist/playlist.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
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

constexpr unsigned WesternCodePage = 1252;
constexpr unsigned JapaneseCodePage = 932;

Track PathTrack(const std::wstring& path, const std::wstring& title = L"T") {
    Track track;
    track.title = title;
    track.path = path;
    return track;
}

Playlist MakePlaylist(const std::vector<Track>& tracks) {
    Playlist playlist;
    for (const Track& track : tracks) {
        playlist.tracks.push_back(track);
    }
    return playlist;
}

ExportOptions Options(ExportPathStyle paths, ExportSeparator separator,
                      std::vector<ExportRootReplacement> replacements = {}) {
    ExportOptions options;
    options.paths = paths;
    options.separator = separator;
    options.replacements = std::move(replacements);
    return options;
}

constexpr auto Absolute = ExportPathStyle::Absolute;
constexpr auto Relative = ExportPathStyle::Relative;
constexpr auto Backslash = ExportSeparator::Backslash;
constexpr auto Slash = ExportSeparator::Slash;

TEST(ExportPathTest, EachTrackIsWrittenAsTheOptionsAsk) {
    const std::vector<ExportRootReplacement> phone = {{L"C:\\Music\\", L"/storage/emulated/0/Music/"}};
    struct Case {
        const char* name;
        ExportOptions options;
        std::wstring folder;
        std::wstring track;
        std::wstring written;
        bool notRelative;
    };
    const std::wstring lists = L"C:\\Lists\\Phone\\";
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool notRelative = !c.notRelative;
        EXPECT_EQ(MapExportPath(c.track, c.folder, c.options, &notRelative), c.written);
        EXPECT_EQ(notRelative, c.notRelative);
    }
}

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
    TemporaryFolder folder;
    const std::wstring lonely = std::wstring(L"C:\\M\\") + wchar_t(0xD83C) + L".mp3";
    const Playlist playlist = MakePlaylist({
        PathTrack(L"C:\\M\\caf\u00E9.mp3", L"Caf\u00E9"),
        PathTrack(L"C:\\M\\\u65E5\u672C.mp3", L"\u65E5\u672C"),
        PathTrack(L"C:\\M\\\u0101.mp3", L"Best fit"),  // a-macron: 1252 has only a best-fit "a"
        PathTrack(lonely, L"Half a pair"),
        PathTrack(L"http://radio.example/\u00E9", L"Radio"),
    });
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportOptions options;
        options.encoding = c.encoding;
        options.lineEnds = c.lineEnds;
        options.extinf = c.extinf;
        const PlaylistExport exported = BuildPlaylistExport(playlist, folder.File(c.file), options,
                                                            ExtinfFormatPreset::Title, L"", c.codePage);
        EXPECT_EQ(exported.bytes, c.bytes);
        EXPECT_EQ(exported.problems, c.problems);
    }
}

// The plain options are SaveM3U8's own: a library exported with them keeps today's bytes.
TEST(ExportBytesTest, PlainOptionsWriteWhatSaveM3U8Writes) {
    TemporaryFolder folder;
    Track tagged = PathTrack(L"C:\\Music\\a.mp3", L"T");
    tagged.artist = L"A";
    tagged.comment = L"one\r\ntwo";
    tagged.durationSeconds = 200;
    Track imported = PathTrack(L"\\\\nas\\music\\\U0001D11E.flac", L"");
    imported.extinfText = L"Imported, title";
    imported.extinfDuration = 180;
    const Playlist playlist = MakePlaylist({tagged, PathTrack(L""), imported, PathTrack(L"https://x.example/s")});
    for (const ExtinfFormatPreset preset : {ExtinfFormatPreset::ArtistTitle, ExtinfFormatPreset::Custom}) {
        const std::wstring path = folder.File(L"plain.m3u8");
        SaveM3U8(playlist, path, preset, DefaultCustomExtinfFormat);
        const PlaylistExport exported =
            BuildPlaylistExport(playlist, path, ExportOptions{}, preset, DefaultCustomExtinfFormat, WesternCodePage);
        EXPECT_EQ(exported.bytes, ReadFileBytes(path));
        EXPECT_TRUE(exported.problems.empty());
    }
}

TEST(ExportBytesTest, RelativePathsStartFromTheFolderOfTheFileWritten) {
    TemporaryFolder folder;
    const std::wstring base = folder.File(L"");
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
    EXPECT_EQ(exported.bytes, "#EXTM3U\r\n../Music/a.mp3\r\nQ:/b.mp3\r\n../c.mp3\r\n");
    EXPECT_EQ(exported.problems, (std::vector<ExportProblem>{{ExportProblemKind::NotRelative, 1}}));
}

// The export maps each folder once and reuses it for the folder's other tracks; every line must still
// be what the track's own mapping gives, whatever the replacements reach.
TEST(ExportBytesTest, TracksOfOneFolderAreWrittenAsEachAloneWouldBe) {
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
    const std::wstring folder = L"C:\\Lists\\Phone\\";
    std::vector<Track> tracks;
    for (const std::wstring& path : paths) {
        tracks.push_back(PathTrack(path));
    }
    const Playlist playlist = MakePlaylist(tracks);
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
                expected += MapExportPath(paths[index], folder, options, &notRelative) + L"\n";
                if (notRelative) {
                    problems.push_back({ExportProblemKind::NotRelative, static_cast<std::ptrdiff_t>(index)});
                }
            }
            SCOPED_TRACE(static_cast<int>(style) * 2 + static_cast<int>(separator));
            EXPECT_EQ(Utf8ToWide(exported.bytes), expected);
            EXPECT_EQ(exported.problems, problems);
        }
    }
    // Spot checks of what the mapping itself gives, so the comparison above is not of two wrongs.
    const ExportOptions phone = Options(Relative, Slash, replacements);
    EXPECT_EQ(MapExportPath(L"C:\\Music\\A\\one.mp3", folder, phone), L"../Albums/A/one.mp3");
    EXPECT_EQ(MapExportPath(L"C:\\Music\\Live.mp3", folder, phone), L"../live.flac");
    EXPECT_EQ(MapExportPath(L"C:\\Music\\Live.mp3x\\four.mp3", folder, phone), L"../../Music/Live.mp3x/four.mp3");
}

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
    EXPECT_STREQ(GetExportEncodingName(static_cast<ExportEncoding>(7)), L"utf8");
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
    EXPECT_EQ(MakeUniqueExportFileNames({L"Mix", L"mix", L"Mix", L"Mix (2)", L"Rock?", L"Rock_", L"", L"..."},
                                        L".m3u8"),
              (std::vector<std::wstring>{L"Mix.m3u8", L"mix (2).m3u8", L"Mix (3).m3u8", L"Mix (2) (2).m3u8",
                                         L"Rock_.m3u8", L"Rock_ (2).m3u8", L"Playlist.m3u8", L"Playlist (2).m3u8"}));
    // Names that differ in case beyond ASCII are one file to Windows too.
    EXPECT_EQ(MakeUniqueExportFileNames({L"\u00C9t\u00E9", L"\u00E9T\u00C9"}, L".m3u"),
              (std::vector<std::wstring>{L"\u00C9t\u00E9.m3u", L"\u00E9T\u00C9 (2).m3u"}));

    const std::vector<std::wstring> names = MakeUniqueExportFileNames(std::vector<std::wstring>(300, L"Mix"), L".m3u8");
    ASSERT_EQ(names.size(), 300u);
    EXPECT_EQ(names[1], L"Mix (2).m3u8");
    EXPECT_EQ(names[299], L"Mix (300).m3u8");
    EXPECT_EQ(std::set<std::wstring>(names.begin(), names.end()).size(), 300u);
}

TEST(FolderExportTest, BuildsOneFileAPlaylistInTheFolderAndWritesNothing) {
    TemporaryFolder folder;
    Playlist mix = MakePlaylist({PathTrack(folder.File(L"a.mp3"))});
    mix.name = L"Mix";
    Playlist other = MakePlaylist({PathTrack(L"Q:\\b.mp3")});
    other.name = L"mix";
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
    EXPECT_EQ(files[1].content.problems, (std::vector<ExportProblem>{{ExportProblemKind::NotRelative, 0}}));
    EXPECT_TRUE(fs::is_empty(folder.Path()));

    EXPECT_TRUE(CanWriteToFolder(folder.Path().wstring()));
    EXPECT_FALSE(CanWriteToFolder(folder.File(L"missing")));
    EXPECT_FALSE(CanWriteToFolder(L""));
    EXPECT_TRUE(fs::is_empty(folder.Path())) << "the folder test leaves nothing behind";
}

TEST(FolderExportTest, WritePlaylistFileReplacesInOneStep) {
    TemporaryFolder folder;
    const std::wstring path = folder.File(L"out.m3u");
    WritePlaylistFile(path, "#EXTM3U\n\xE9\n");
    EXPECT_EQ(ReadFileBytes(path), "#EXTM3U\n\xE9\n");
    WritePlaylistFile(path, "#EXTM3U\n");
    EXPECT_EQ(ReadFileBytes(path), "#EXTM3U\n");
    fs::create_directory(folder.Path() / L"taken.m3u");
    EXPECT_THROW(WritePlaylistFile(folder.File(L"taken.m3u"), "x"), std::runtime_error);
    EXPECT_THROW(WritePlaylistFile(folder.File(L"missing\\out.m3u"), "x"), std::runtime_error);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
}

}  // namespace
