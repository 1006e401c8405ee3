/*
 * Checks how LoadPlaylist reads playlists in the styles other programs write, under an explicit
 * system code page of 1252 or 932. Most checks reduce the loaded tracks to Entry values (path,
 * #EXTINF text, duration) and compare them with an expected list. Refusals are compared through
 * FailureOf, which turns the thrown runtime_error into its sentence. Fixtures are found beside the
 * test executable. Generated inputs go into a TemporaryFolder through WriteFileBytes.
 * DecodeWithCodePage and EncodeWithCodePage build expected text and test bytes through the Win32
 * conversion calls, so no expectation depends on a hand-made byte table.
 */
#include "playlist/playlist.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Playlists as other players and tools write them: stream addresses, UTF-16 with a byte-order
// mark, 8-bit files in the system's code page, indented directives, file URLs naming the local
// host. Each real-world-style file under fixtures/foreign is read as a Western (1252) and as a
// Japanese (932) system would.

namespace {

namespace fs = std::filesystem;

constexpr unsigned WesternCodePage = 1252;
constexpr unsigned JapaneseCodePage = 932;
// Loops over this array run each expectation under both code pages, and SCOPED_TRACE names the
// code page, so a result that depends on the system code page fails visibly.
constexpr unsigned BothSystems[] = {WesternCodePage, JapaneseCodePage};

// Resolves against the executable's folder rather than the working directory, so the tests find
// their fixtures wherever they are started from.
fs::path ForeignFixture(std::wstring_view name) {
    return ExecutableFolder() / L"fixtures" / L"foreign" / name;
}

// The three Track fields an import fills, compared as one value so that a mismatch prints the
// whole entry; a duration of -1 is what every entry without an #EXTINF duration is expected to
// carry.
struct Entry {
    std::wstring path;
    std::wstring title;
    int duration = -1;
};

// Keeps the playlist's track order, so comparing vectors also checks that entries come out in file
// order.
std::vector<Entry> EntriesOf(const Playlist& playlist) {
    std::vector<Entry> entries;
    for (const Track& track : playlist.tracks) {
        entries.push_back({track.path, track.extinfText, track.extinfDuration});
    }
    return entries;
}

// EXPECT_EQ on vectors of Entry needs this; path, title and duration must all match.
bool operator==(const Entry& left, const Entry& right) {
    return left.path == right.path && left.title == right.title && left.duration == right.duration;
}

// Google Test finds this overload to print Entry values in failure messages; wide strings go
// through PrintToString so that non-ASCII characters show escaped instead of garbled.
void PrintTo(const Entry& entry, std::ostream* os) {
    *os << ::testing::PrintToString(entry.path) << " " << entry.duration << " "
        << ::testing::PrintToString(entry.title);
}

// The fixture's folder, as entries relative to it resolve.
std::wstring InFixtureFolder(std::wstring_view relative) {
    // For example "Music\\Local File.mp3" becomes <executable folder>\fixtures\foreign\Music\Local
    // File.mp3, which is how a relative entry in a fixture is expected to resolve.
    return ForeignFixture(relative).wstring();
}

// Either outcome becomes a string, so one EXPECT_EQ compares the error sentence; a load that
// unexpectedly succeeds yields "(loaded N tracks)", which never equals an expected sentence and
// shows the count.
std::string FailureOf(const std::wstring& path, unsigned codePage) {
    try {
        return "(loaded " + std::to_string(LoadPlaylist(path, codePage).tracks.size()) + " tracks)";
    } catch (const std::runtime_error& error) {
        return error.what();
    }
}

// What the platform makes of bytes in a code page: the oracle for "read as that code page".
std::wstring DecodeWithCodePage(std::string_view bytes, unsigned codePage) {
    // Two-call pattern: with a null buffer the call returns the number of wide characters needed,
    // and the second call fills a string of exactly that size; without MB_ERR_INVALID_CHARS the
    // conversion does not stop at bytes the code page lacks.
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
    return text;
}

// The reverse conversion, used to produce the 8-bit bytes a given code page writes for readable
// wide text; the null default-character arguments leave unmappable characters to the code page's
// own default.
std::string EncodeWithCodePage(std::wstring_view text, unsigned codePage) {
    const int length = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr,
                        nullptr);
    return bytes;
}

// By the cases, a scheme must open with at least two letters, after which digits, '+', '.' and '-'
// may follow ("ab+c.d-e9" is accepted, "a1" and "1a" are not), and it must be followed by "://".
// "file" is excluded in any letter case, a single letter is a drive, and a leading blank, a scheme
// inside a path or one slash after the colon do not count.
TEST(WebAddressTest, SchemesOfTwoOrMoreLettersOtherThanFile) {
    struct Case {
        const wchar_t* path;
        bool web;
    };
    const Case cases[] = {
        {L"http://radio.example.com:8000/stream", true},
        {L"HTTPS://example.com/a.mp3", true},
        {L"rtsp://camera/live", true},
        {L"mms://wm.example.org/jazz", true},
        {L"ab+c.d-e9://x", true},
        {L"file:///C:/a.mp3", false},
        {L"FILE://server/share/a.mp3", false},
        {L"C://Music/a.mp3", false},  // a drive letter, not a scheme
        {L"1a://x", false},
        {L"a1://x", false},
        {L"http:/x", false},
        {L" http://x", false},
        {L"C:\\Music\\http://x.mp3", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        // The path is printed with the failure so that the failing case is named.
        EXPECT_EQ(IsWebAddress(c.path), c.web) << ::testing::PrintToString(std::wstring(c.path));
    }
}

TEST(ForeignPlaylistTest, StreamAddressesAreKeptAndWrittenBackAsWritten) {
    const std::vector<Entry> expected = {
        {L"http://stream.radioparadise.com/mp3-192", L"Radio Paradise (192k)", -1},
        {L"https://ice1.somafm.com/groovesalad-128-mp3?listen=1&x=%20y", L"Groove Salad", -1},
        {L"rtsp://camera.example.net:554/live.sdp", L"Camera", -1},
        {L"mms://wm.example.org/Jazz%20FM", L"", -1},
        {InFixtureFolder(L"Music\\Local File.mp3"), L"Local File", 215},
        {L"HTTP://UPPER.EXAMPLE.COM/Stream", L"", -1},
    };
    // Both extensions under both code pages must give the same list, so the web-address rule
    // cannot depend on which decoder read the file.
    for (const wchar_t* name : {L"radio.m3u8", L"radio.m3u"}) {
        for (unsigned codePage : BothSystems) {
            SCOPED_TRACE(::testing::PrintToString(std::wstring(name)) + " on code page " + std::to_string(codePage));
            EXPECT_EQ(EntriesOf(LoadPlaylist(ForeignFixture(name).wstring(), codePage)), expected);
        }
    }

    // Exported again, every address line is the original line byte for byte.
    TemporaryFolder folder;
    const std::wstring output = folder.File(L"again.m3u8");
    // Loads without a code page argument and saves with the Title preset. Only the presence of
    // each address line is checked, not the order of lines or the #EXTINF lines.
    SaveM3U8(LoadPlaylist(ForeignFixture(L"radio.m3u8").wstring()), output, ExtinfFormatPreset::Title, L"");
    const std::string written = ReadFileBytes(output);
    for (std::string_view line : {"http://stream.radioparadise.com/mp3-192\r\n",
                                  "https://ice1.somafm.com/groovesalad-128-mp3?listen=1&x=%20y\r\n",
                                  "rtsp://camera.example.net:554/live.sdp\r\n", "mms://wm.example.org/Jazz%20FM\r\n",
                                  "HTTP://UPPER.EXAMPLE.COM/Stream\r\n"}) {
        // Each searched line ends in CR LF, so a hit also proves the address is followed directly
        // by the line end and was not decoded, re-cased or resolved on the way out.
        EXPECT_NE(written.find(line), std::string::npos) << line;
    }
}

// A UTF-16 byte-order mark decides the encoding for both extensions: even the .m3u8 file, which by
// its name is big-endian, is not held to UTF-8. The third entry has a character beyond 16 bits, so
// a surrogate pair must survive decoding and relative resolution.
TEST(ForeignPlaylistTest, Utf16WithAByteOrderMarkIsReadForBothExtensions) {
    const std::vector<Entry> expected = {
        {L"C:\\Music\\R\u00F6yksopp\\01 Eple.mp3", L"R\u00F6yksopp - Eple", 312},
        {L"D:\\\u97F3\u697D\\\u6771\u4EAC\u4E8B\u5909\\\u7FA4\u9752\u65E5\u548C.flac",
         L"\u6771\u4EAC\u4E8B\u5909 - \u7FA4\u9752\u65E5\u548C", 245},
        {InFixtureFolder(L"notes \U0001F3B5.ogg"), L"\U0001F3B5 Notes", -1},
    };
    for (const wchar_t* name : {L"notepad-unicode.m3u", L"big-endian.m3u8"}) {
        for (unsigned codePage : BothSystems) {
            SCOPED_TRACE(::testing::PrintToString(std::wstring(name)) + " on code page " + std::to_string(codePage));
            EXPECT_EQ(EntriesOf(LoadPlaylist(ForeignFixture(name).wstring(), codePage)), expected);
        }
    }
}

// The refusals covered are an odd byte count after the mark, an unpaired surrogate in either byte
// order, UTF-16 without a mark (which falls to 8-bit reading and hits its zero bytes) and a single
// NUL in 8-bit text. Every case is written under both extensions and must give the same sentence.
TEST(ForeignPlaylistTest, IllFormedUtf16AndTextWithNulsAreRefused) {
    TemporaryFolder folder;
    struct Case {
        const wchar_t* name;
        std::string bytes;
        const char* message;  // the same for both extensions: it names what is wrong
    };
    constexpr char NotUtf16[] = "The playlist file is not valid UTF-16.";
    // The two-argument string constructor is needed because the bytes contain NULs that a plain
    // char pointer would end at. For example "odd" keeps 9 bytes: the 2-byte mark and 7 more, one
    // byte short of a whole 16-bit unit.
    const Case cases[] = {
        {L"odd", std::string("\xFF\xFE" "a\0.\0m\0p\0" "3", 9), NotUtf16},
        {L"lone-high", std::string("\xFF\xFE" "a\0\x3D\xD8.\0", 8), NotUtf16},
        {L"lone-low-be", std::string("\xFE\xFF\xDE\x00\x00" "a", 6), NotUtf16},
        // UTF-16 without a byte-order mark: bytes full of NULs.
        {L"no-bom", std::string("a\0.\0m\0p\0" "3\0", 10), "The playlist file contains a NUL character."},
        {L"one-nul", std::string("a.mp3\r\nb\0.mp3\r\n", 14), "The playlist file contains a NUL character."},
    };
    for (const Case& c : cases) {
        for (unsigned codePage : BothSystems) {
            SCOPED_TRACE(::testing::PrintToString(std::wstring(c.name)) + " on code page " + std::to_string(codePage));
            const std::wstring m3u8 = folder.File(std::wstring(c.name) + L".m3u8");
            const std::wstring m3u = folder.File(std::wstring(c.name) + L".m3u");
            WriteFileBytes(m3u8, c.bytes);
            WriteFileBytes(m3u, c.bytes);
            EXPECT_EQ(FailureOf(m3u8, codePage), c.message);
            EXPECT_EQ(FailureOf(m3u, codePage), c.message);
        }
    }
    // A byte-order mark alone is an empty playlist.
    const std::wstring empty = folder.File(L"empty.m3u");
    // The literal holds exactly the two mark bytes; decoding leaves zero characters, which gives
    // no error and no tracks.
    WriteFileBytes(empty, "\xFF\xFE");
    EXPECT_TRUE(LoadPlaylist(empty, WesternCodePage).tracks.empty());
}

// A Western system reads the Latin-1 and 1252 fixtures in code page 1252 but must still recognise
// the Shift-JIS fixtures, so choosing the decoder is more than taking the system code page. The
// 1252 list uses U+2019 and U+2013, which code page 1252 places where Latin-1 has control codes.
TEST(ForeignPlaylistTest, EightBitFilesAreReadInTheCodePageTheyWereWrittenIn) {
    const std::vector<Entry> latin1 = {
        {L"C:\\Music\\R\u00F6yksopp\\Melody A.M\\01 Eple.mp3", L"R\u00F6yksopp - Eple", 312},
        {L"C:\\Music\\Sigur R\u00F3s\\\u00C1g\u00E6tis byrjun\\02 Svefn-g-englar.mp3",
         L"Sigur R\u00F3s - Svefn-g-englar", 400},
        {L"C:\\Music\\M\u00F8\\Final Song.mp3", L"M\u00F8 - Final Song", 180},
    };
    const std::vector<Entry> cp1252 = {
        {L"D:\\Musik\\Simon & Garfunkel\\Kathy\u00ABs Song.mp3", L"Kathy\u00ABs Song", 200},
        {L"D:\\Musik\\Queen\\Don\u2019t Stop Me Now.mp3", L"Don\u2019t Stop Me Now", 231},
        {L"D:\\Musik\\Caf\u00E9 \u2013 \u00E9t\u00E9.mp3", L"Caf\u00E9 \u2013 \u00E9t\u00E9", 199},
        {L"D:\\Musik\\M\u00F8.wma", L"M\u00F8", 150},
    };
    // Forty generated entries; the track number is zero-padded to two digits at the start of the
    // file name and the duration is 200 + i, so i = 7 gives a name starting "07 " and a duration
    // of 207.
    std::vector<Entry> longJapanese;
    for (int i = 1; i <= 40; ++i) {
        const std::wstring number = std::to_wstring(i);
        longJapanese.push_back(
            {L"C:\\\u97F3\u697D\\\u30A2\u30EB\u30D0\u30E0\\" + std::wstring(i < 10 ? L"0" : L"") + number + L" \u66F2" +
                 number + L".mp3",
             L"\u30A2\u30FC\u30C6\u30A3\u30B9\u30C8" + number + L" - \u66F2\u306E\u30BF\u30A4\u30C8\u30EB" + number,
             200 + i});
    }
    // A single relative entry gives the detector little text to judge by, and its path resolves
    // inside the fixture folder.
    const std::vector<Entry> shortJapanese = {{InFixtureFolder(L"\u7FA4\u9752\u65E5\u548C.mp3"),
                                               L"\u6771\u4EAC\u4E8B\u5909 - \u7FA4\u9752\u65E5\u548C", 245}};

    // A Western system reads Western files in its own code page and still knows Shift-JIS.
    EXPECT_EQ(EntriesOf(LoadPlaylist(ForeignFixture(L"winamp-latin1.m3u").wstring(), WesternCodePage)), latin1);
    EXPECT_EQ(EntriesOf(LoadPlaylist(ForeignFixture(L"wmp-cp1252.m3u").wstring(), WesternCodePage)), cp1252);
    for (unsigned codePage : BothSystems) {
        SCOPED_TRACE("code page " + std::to_string(codePage));
        // Shift-JIS files must read the same whether the system code page is 1252 or 932.
        EXPECT_EQ(EntriesOf(LoadPlaylist(ForeignFixture(L"shift-jis-long.m3u").wstring(), codePage)), longJapanese);
        EXPECT_EQ(EntriesOf(LoadPlaylist(ForeignFixture(L"shift-jis-short.m3u").wstring(), codePage)), shortJapanese);
    }

    // A Japanese system keeps reading every such file as Shift-JIS, as it always has: refused
    // where the bytes are no Shift-JIS, garbled where they happen to be.
    EXPECT_EQ(FailureOf(ForeignFixture(L"winamp-latin1.m3u").wstring(), JapaneseCodePage),
              "The playlist encoding is invalid.");
    // Neither fixture falls back to code page 1252 on the Japanese system; both must be refused
    // with the same sentence.
    EXPECT_EQ(FailureOf(ForeignFixture(L"wmp-cp1252.m3u").wstring(), JapaneseCodePage),
              "The playlist encoding is invalid.");
}

// Each case is a short 1252 line whose bytes are also valid Shift-JIS. The Western system must
// keep it as 1252, and the Japanese system reads it as 932. The 932 expectation is built by
// encoding in 1252 and decoding in 932, not written out by hand.
TEST(ForeignPlaylistTest, ShortWesternNamesAreNotTakenForShiftJis) {
    TemporaryFolder folder;
    struct Case {
        const wchar_t* name;
        std::wstring entry;
    };
    // Each is valid Shift-JIS too: "Kathy\u00ABs" would read as "Kathy\uFF6Bs", "Don\u2019t" as "Don\u7A1At".
    const Case cases[] = {
        {L"kathy.m3u", L"Kathy\u00ABs Song.mp3"},
        {L"dont.m3u", L"Don\u2019t Stop.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.name)));
        const std::wstring path = folder.File(c.name);
        // The line end is added before encoding so the file holds one complete line; because the
        // entry is relative, folder.File(entry) is its expected resolved path.
        const std::string bytes = EncodeWithCodePage(c.entry + L"\r\n", WesternCodePage);
        WriteFileBytes(path, bytes);
        // at(0) throws when nothing was loaded, failing the test instead of reading past the end.
        EXPECT_EQ(LoadPlaylist(path, WesternCodePage).tracks.at(0).path, folder.File(c.entry));
        EXPECT_EQ(LoadPlaylist(path, JapaneseCodePage).tracks.at(0).path,
                  folder.File(DecodeWithCodePage(EncodeWithCodePage(c.entry, WesternCodePage), JapaneseCodePage)));
    }
}

// The expected title is the 1251 bytes decoded as 1252, that is whatever the system code page
// makes of them, not the original Cyrillic.
TEST(ForeignPlaylistTest, WithoutAUsefulGuessShiftJisGivesWayToTheSystemCodePage) {
    TemporaryFolder folder;
    // Cyrillic text in code page 1251: the detector names no Western or Japanese charset, and the
    // bytes are no Shift-JIS, so the system's code page reads them.
    const std::wstring title =
        L"\u041A\u0438\u043D\u043E - \u0413\u0440\u0443\u043F\u043F\u0430 \u043A\u0440\u043E\u0432\u0438";
    const std::string bytes = "#EXTINF:285," + EncodeWithCodePage(title, 1251) + "\r\nkino.mp3\r\n";
    const std::wstring path = folder.File(L"kino.m3u");
    WriteFileBytes(path, bytes);
    const Playlist playlist = LoadPlaylist(path, WesternCodePage);
    // ASSERT stops the test before tracks[0] is read from an empty result.
    ASSERT_EQ(playlist.tracks.size(), 1u);
    EXPECT_EQ(playlist.tracks[0].extinfText, DecodeWithCodePage(EncodeWithCodePage(title, 1251), WesternCodePage));
}

// A plain ASCII list and UTF-8 text (in a .m3u without a mark, or in a .m3u8 with one) contain
// nothing that depends on the code page, so the 932 result must equal the 1252 one. UTF-8 Japanese
// text in a .m3u must win over the Japanese code page.
TEST(ForeignPlaylistTest, PlainListsAndUtf8FilesReadTheSameOnEverySystem) {
    TemporaryFolder folder;
    struct Case {
        const wchar_t* name;
        std::string bytes;
    };
    const Case cases[] = {
        {L"plain.m3u", "C:\\Music\\a.mp3\r\nsub\\b.flac\r\n..\\c.ogg\r\n"},
        {L"utf8.m3u", "#EXTM3U\r\n#EXTINF:10,\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88 Caf\xC3\xA9\r\nCaf\xC3\xA9.mp3\r\n"},
        {L"utf8.m3u8", "\xEF\xBB\xBF#EXTINF:10,Caf\xC3\xA9\r\nCaf%C3%A9.mp3\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.name)));
        const std::wstring path = folder.File(c.name);
        WriteFileBytes(path, c.bytes);
        const std::vector<Entry> western = EntriesOf(LoadPlaylist(path, WesternCodePage));
        EXPECT_EQ(EntriesOf(LoadPlaylist(path, JapaneseCodePage)), western);
        // Two empty results would compare equal, so at least one entry is required for the
        // comparison to mean anything.
        EXPECT_FALSE(western.empty());
    }
}

// The file opens with two UTF-8 marks: one is taken as the file's mark and the second still lets
// "#EXTM3U" count as a directive. Directives may follow tabs and blanks, a "#" after blanks is a
// comment, and an entry line keeps its leading blanks.
TEST(ForeignPlaylistTest, DirectivesMayFollowBlanksTabsOrAByteOrderMark) {
    TemporaryFolder folder;
    const std::wstring path = folder.File(L"indented.m3u8");
    WriteFileBytes(path,
                   "\xEF\xBB\xBF\xEF\xBB\xBF#EXTM3U\r\n"
                   "\t\t#EXTINF:-1,Radio One\r\n"
                   "http://radio.example.com/one\r\n"
                   "  \t#EXTINF:120,Indented\r\n"
                   "a.mp3\r\n"
                   "   # a comment after blanks\r\n"
                   "  b.mp3\r\n");
    const std::vector<Entry> expected = {
        {L"http://radio.example.com/one", L"Radio One", -1},
        {folder.File(L"a.mp3"), L"Indented", 120},
        // An entry that starts with blanks stays an entry, as written.
        {folder.File(L"  b.mp3"), L"", -1},
    };
    // Loaded with the default code page; the third expectation keeps the two blanks in front of
    // b.mp3 when joined to the folder.
    EXPECT_EQ(EntriesOf(LoadPlaylist(path)), expected);
}

TEST(ForeignPlaylistTest, FileUrlsNamingTheLocalHostOrADriveAreLocalPaths) {
    TemporaryFolder folder;
    const std::wstring path = folder.File(L"urls.m3u8");
    WriteFileBytes(path,
                   "file://localhost/C:/Music/a.mp3\r\n"
                   "FILE://LocalHost/D:/My%20Music/b.mp3\r\n"
                   "file://C:/Music/c.mp3\r\n"
                   "file://d:/Music/../d.mp3\r\n"
                   "file://localhost/sub/e.mp3\r\n"
                   "file://nas/share/f.mp3\r\n"
                   "file:///C:/g.mp3\r\n");
    const std::vector<std::wstring> expected = {
        L"C:\\Music\\a.mp3",
        L"D:\\My Music\\b.mp3",
        L"C:\\Music\\c.mp3",
        L"d:\\d.mp3",
        folder.File(L"sub\\e.mp3"),  // no drive: relative, as file:///sub/e.mp3 is
        L"\\\\nas\\share\\f.mp3",
        L"C:\\g.mp3",
    };
    // Only the paths are compared; the #EXTINF fields play no part here.
    std::vector<std::wstring> paths;
    for (const Track& track : LoadPlaylist(path).tracks) {
        paths.push_back(track.path);
    }
    EXPECT_EQ(paths, expected);
}

}  // namespace
