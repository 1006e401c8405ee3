/*
 * Exercises the command-line tool's commands (import, convert, tags, state, export, missing and
 * relink) by comparing each exit code, standard output and standard error byte for byte with
 * expected text. Most tests call RunCliCommand in this process; RunCliProcess and StartCliProcess
 * run the built executable with its streams redirected, to check real exit codes, UTF-8 output
 * and, in one test, a process killed while it saves. Narrow and JsonPath turn wide paths into the
 * UTF-8 and JSON-escaped text the commands print, so expected output is built from the temporary
 * folder's own path. Tests that change the process's working folder restore it before checking
 * results, and the CliExport and CliMissing fixtures give each test fresh files in its own
 * temporary folder.
 */
#include "app_state/app_state.h"
#include "app_state/state_file.h"
#include "cli/cli_commands.h"
#include "cli/cli_convert.h"
#include "playlist/playlist.h"
#include "support/test_audio.h"
#include "support/test_files.h"
#include "support/test_tracks.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Converts UTF-16 text to UTF-8 in two passes: the first call, given no buffer, returns the byte
// count, and the second fills a string of exactly that size. Because the length is passed
// explicitly rather than as -1, no terminating NUL is counted, so the result has no trailing zero
// byte and embedded NULs are kept. Empty input gives a length of 0 and an empty string.
std::string Narrow(const std::wstring& text) {
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr,
                        nullptr);
    return bytes;
}

// The folder text as JSON escapes it (backslashes doubled).
std::string JsonPath(const std::wstring& path) {
    std::string escaped;
    // Iterates the UTF-8 bytes. A backslash byte cannot occur inside a multi-byte UTF-8 sequence,
    // so doubling it never splits a character.
    for (const char c : Narrow(path)) {
        escaped += c;
        if (c == '\\') {
            escaped += '\\';
        }
    }
    return escaped;
}

// What a child run leaves behind: the raw process exit code and the bytes it wrote to standard
// output and standard error, read back from files after it ended. exitCode stays 0 when the
// process could not be started.
struct ProcessResult {
    DWORD exitCode = 0;
    std::string output;
    std::string error;
};

// Starts the real velmora-cli.exe with the given standard output and error; the caller closes the
// process's handles.
bool StartCliProcess(const std::wstring& arguments, HANDLE output, HANDLE error, PROCESS_INFORMATION& process) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // STARTF_USESTDHANDLES makes the three handles below the child's standard streams. With the
    // inherit flag of CreateProcessW set to TRUE, the inheritable handles passed here reach the
    // child. A null handle, as the killed-normalize test passes, leaves the child without that
    // stream.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = error;
    // The executable is looked up beside the test binary. The command line repeats the program
    // path in quotes as its first word, because the child parses its arguments from this string.
    // Callers must quote their own arguments that may contain spaces.
    const std::wstring program = (ExecutableFolder() / L"velmora-cli.exe").wstring();
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    // commandLine is passed through data() of a non-const string because CreateProcessW may write
    // into its command-line buffer.
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    // EXPECT rather than ASSERT, so the caller decides what to do next. A failed start records
    // GetLastError in the test log and returns false.
    EXPECT_TRUE(started) << "CreateProcessW failed with " << GetLastError();
    return started != FALSE;
}

// Runs the real velmora-cli.exe with its standard output and error sent to files.
ProcessResult RunCliProcess(const TemporaryFolder& folder, const std::wstring& arguments) {
    // bInheritHandle is TRUE, which makes both file handles inheritable and lets the child write
    // to the files directly.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // Fresh names per run: the console host Wine starts for the child may still hold the last ones.
    static int runNumber = 0;
    ++runNumber;
    const std::wstring outputPath = folder.File(L"stdout" + std::to_wstring(runNumber) + L".txt");
    const std::wstring errorPath = folder.File(L"stderr" + std::to_wstring(runNumber) + L".txt");
    // Every share mode is granted so each file can be opened again, here for reading, while
    // another handle still holds it.
    constexpr DWORD Sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE output = CreateFileW(outputPath.c_str(), GENERIC_WRITE, Sharing, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    // The error of the first CreateFileW is saved before the second call overwrites the thread's
    // last error.
    const DWORD outputError = GetLastError();
    HANDLE error = CreateFileW(errorPath.c_str(), GENERIC_WRITE, Sharing, &inherit, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(output, INVALID_HANDLE_VALUE) << outputError;
    EXPECT_NE(error, INVALID_HANDLE_VALUE) << GetLastError();

    PROCESS_INFORMATION process{};
    const bool started = StartCliProcess(arguments, output, error, process);
    // The parent's copies are closed right after the start; the child writes through its own
    // inherited handles. They are closed even when the start failed, so no handle is leaked.
    CloseHandle(output);
    CloseHandle(error);
    ProcessResult result;
    if (started) {
        // Waits without a time limit so that both files are complete before they are read. A child
        // that hangs also hangs the test.
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &result.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // Read only after the wait and after every handle the parent held has been closed.
    result.output = ReadFileBytes(outputPath);
    result.error = ReadFileBytes(errorPath);
    return result;
}

TEST(CliImport, PrintsThePlaylistAsEscapedJson) {
    TemporaryFolder folder;
    const std::wstring playlistPath = folder.File(L"Mix.m3u8");
    // A title with every escape class, a path outside the Basic Multilingual Plane, an entry without #EXTINF.
    WriteFileBytes(playlistPath,
                   "#EXTM3U\r\n"
                   "#EXTINF:215,Say \"Hi\"\\\t\x01/\xC3\xA9\r\n"
                   "sub/\xF0\x9F\x8E\xB5.flac\r\n"
                   "C:\\Music\\b.mp3\n");
    const CliResult result = RunCliCommand({L"import", playlistPath});

    // Every expected path starts with the temporary folder's own text, escaped as the output
    // escapes it, so the test holds wherever the folder is made.
    const std::string folderJson = JsonPath(folder.Path().wstring());
    EXPECT_EQ(result.exitCode, CliExitSuccess);
    EXPECT_EQ(result.error, "");
    // In the C++ literals, four backslashes are two characters of output: the JSON escape for one
    // backslash in the path.
    EXPECT_EQ(result.output,
              "{\n"
              "  \"name\": \"Mix\",\n"
              "  \"filePath\": \"" + folderJson + "\\\\Mix.m3u8\",\n"
              "  \"tracks\": [\n"
              "    {\"path\": \"" + folderJson + "\\\\sub\\\\\xF0\x9F\x8E\xB5.flac\", "
              "\"extinfText\": \"Say \\\"Hi\\\"\\\\\\t\\u0001/\xC3\xA9\", \"extinfDuration\": 215},\n"
              "    {\"path\": \"C:\\\\Music\\\\b.mp3\", \"extinfText\": \"\", \"extinfDuration\": -1}\n"
              "  ]\n"
              "}\n");
}

// An empty track list is printed as [] on the same line as its key, followed by the closing brace.
TEST(CliImport, EmptyPlaylistHasAnEmptyTrackArray) {
    TemporaryFolder folder;
    WriteFileBytes(folder.File(L"Empty.m3u"), "#EXTM3U\n");
    const CliResult result = RunCliCommand({L"import", folder.File(L"Empty.m3u")});
    EXPECT_EQ(result.exitCode, CliExitSuccess);
    // Only the end of the output is checked; the name and filePath lines are covered by the first
    // import test.
    EXPECT_NE(result.output.find("\"tracks\": []\n}\n"), std::string::npos) << result.output;
}

// RunCliCommand runs in this process, so a relative argument is tested by changing the process's
// current folder. The previous folder is saved first and restored before any expectation is
// checked, so a failing check cannot leave later tests running in the temporary folder.
TEST(CliImport, RelativePlaylistPathResolvesAgainstTheWorkingFolder) {
    TemporaryFolder folder;
    WriteFileBytes(folder.File(L"List.m3u8"), "a.mp3\n");
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    // ASSERT comes before anything has changed: if the change fails, the test stops with the
    // working folder as it was.
    ASSERT_TRUE(SetCurrentDirectoryW(folder.Path().c_str()));
    const CliResult result = RunCliCommand({L"import", L"List.m3u8"});
    SetCurrentDirectoryW(previous);

    EXPECT_EQ(result.exitCode, CliExitSuccess);
    const std::string folderJson = JsonPath(folder.Path().wstring());
    // Both the playlist's own path and its relative entry are printed as absolute paths under the
    // temporary folder.
    EXPECT_NE(result.output.find("\"filePath\": \"" + folderJson + "\\\\List.m3u8\""), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("\"path\": \"" + folderJson + "\\\\a.mp3\""), std::string::npos) << result.output;
}

// Each unreadable playlist must give CliExitFailure, exactly the reader's message plus a newline
// on standard error, and nothing on standard output.
TEST(CliImport, ReaderFailuresPrintTheReaderMessage) {
    TemporaryFolder folder;
    // Not "\xFF\xFE": that starts UTF-16.
    WriteFileBytes(folder.File(L"bad.m3u8"), "\xFF\xFF");
    WriteFileBytes(folder.File(L"list.txt"), "a.mp3");
    // The constructor that takes a length keeps the embedded NUL byte; a plain literal would end
    // the string there.
    WriteFileBytes(folder.File(L"zero.m3u"), std::string("a.mp3\r\nb\0.mp3\r\n", 14));
    // After the two-byte UTF-16 little-endian byte-order mark, a length of nine leaves seven
    // bytes. That is an odd count, so the text ends in half of a UTF-16 code unit.
    WriteFileBytes(folder.File(L"cut.m3u8"), std::string("\xFF\xFE" "a\0.\0m\0p\0" "3", 9));
    // Sparse: refused by its size, never read.
    MakeFileOfSize(folder.File(L"huge.m3u8"), std::uint64_t{4} << 30);
    const struct {
        std::wstring path;
        const char* message;
    } cases[] = {
        {folder.File(L"missing.m3u8"), "Failed to open the playlist file.\n"},
        {folder.File(L"bad.m3u8"), "The m3u8 file is not valid UTF-8.\n"},
        {folder.File(L"list.txt"), "The playlist file type is not supported.\n"},
        {folder.File(L"zero.m3u"), "The playlist file contains a NUL character.\n"},
        {folder.File(L"cut.m3u8"), "The playlist file is not valid UTF-16.\n"},
        {folder.File(L"huge.m3u8"), "The playlist file is too large.\n"},
    };
    // The loop goes on after a failed case, so one run reports every message that differs. Each
    // case's message is streamed with its exit-code check to show which case failed.
    for (const auto& testCase : cases) {
        const CliResult result = RunCliCommand({L"import", testCase.path});
        EXPECT_EQ(result.exitCode, CliExitFailure) << testCase.message;
        EXPECT_EQ(result.error, testCase.message);
        EXPECT_EQ(result.output, "");
    }
}

// The same playlist is converted three ways that must give identical bytes: the default, the title
// preset named explicitly, and a custom format with its option placed before the two paths. The
// album is empty here, so the expected text holds only the title. The relative entry is written as
// an absolute path, the blank line is skipped, and the entry without #EXTINF gets -1 and its file
// name without extension as title.
TEST(CliConvert, WritesM3U8WithTheChosenTitles) {
    TemporaryFolder folder;
    const std::wstring input = folder.File(L"in.m3u");
    // Code page 932 input: the reader's fallback; the output is always UTF-8.
    WriteFileBytes(input, "#EXTM3U\r\n#EXTINF:65,\x83\x65\x83\x58\x83\x67\r\na.mp3\r\n\r\nC:\\b.flac\r\n");
    // The relative entry a.mp3 is written back as an absolute path, resolved against the input's
    // folder.
    const std::string a = Narrow(folder.File(L"a.mp3"));
    const std::string expected = "#EXTM3U\r\n#EXTINF:65,\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\r\n" + a +
                                 "\r\n#EXTINF:-1,b\r\nC:\\b.flac\r\n";
    const std::vector<std::vector<std::wstring>> uses = {
        {L"convert", input, folder.File(L"out.m3u8")},
        {L"convert", input, folder.File(L"out.m3u8"), L"--preset", L"title"},
        {L"convert", L"--format", L"{album} - {title}", input, folder.File(L"out.m3u8")},
    };
    for (const auto& arguments : uses) {
        // Deleting the output first means each run must write it afresh; a file left over from the
        // previous run could not pass the check by accident.
        DeleteFileW(folder.File(L"out.m3u8").c_str());
        const CliResult result = RunCliCommand(arguments);
        EXPECT_EQ(result.exitCode, CliExitSuccess) << result.error;
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(ReadFileBytes(folder.File(L"out.m3u8")), expected);
    }
}

// Converts, then imports both the input and the output and compares their track arrays, so paths,
// titles and durations must survive the write. The input has non-ASCII titles and paths, a UNC
// path, a zero duration, and a title holding a comma and quotes. Titles read from #EXTINF are kept
// even under the artistTitleAlbum preset.
TEST(CliConvert, RoundTripKeepsPathsTitlesAndDurations) {
    TemporaryFolder folder;
    const std::wstring input = folder.File(L"\U0001F3B5 mix.m3u8");
    WriteFileBytes(input,
                   "#EXTM3U\n"
                   "#EXTINF:215,\xF0\x9F\x98\x80 - \xF0\xA0\xAE\x9F \xE6\x9D\xB1\xE4\xBA\xAC\n"
                   "\xF0\x9D\x84\x9E/song.flac\n"
                   "#EXTINF:0,Caf\xC3\xA9, \"live\"\n"
                   "\\\\nas\\music\\b.mp3\n"
                   "C:\\no title.ogg\n");
    const std::wstring output = folder.File(L"out.m3u8");
    const CliResult converted = RunCliCommand({L"convert", input, output, L"--preset", L"artistTitleAlbum"});
    ASSERT_EQ(converted.exitCode, CliExitSuccess) << converted.error;

    const CliResult before = RunCliCommand({L"import", input});
    const CliResult after = RunCliCommand({L"import", output});
    ASSERT_EQ(after.exitCode, CliExitSuccess);
    // tracksOf cuts each JSON text at its "tracks" key, dropping name and filePath, which differ
    // between the input file and the output file.
    const auto tracksOf = [](const std::string& json) { return json.substr(json.find("\"tracks\"")); };
    // The entry without #EXTINF gets its file name as title and -1 as duration, as a new entry would.
    std::string expected = tracksOf(before.output);
    const std::string untitled = "\"extinfText\": \"\", \"extinfDuration\": -1}";
    // rfind finds the last entry with an empty title, the C:\no title.ogg track, which has no
    // #EXTINF line. In the output its title is its file name without extension.
    expected.replace(expected.rfind(untitled), untitled.size(),
                     "\"extinfText\": \"no title\", \"extinfDuration\": -1}");
    EXPECT_EQ(tracksOf(after.output), expected);
}

// Stream addresses are not files: import prints them as written rather than joined to the
// playlist's folder, and convert writes them back unchanged. The input is already in the writer's
// own form (header, CRLF line ends, -1 durations), so the output must equal it byte for byte.
TEST(CliConvert, RadioAddressesComeBackByteForByte) {
    TemporaryFolder folder;
    const std::wstring input = folder.File(L"radio.m3u8");
    const std::string addresses[] = {"http://radio.example.com:8000/stream", "https://ice.example.org/a%20b?x=1&y=2",
                                     "rtsp://camera.example.net:554/live.sdp", "mms://wm.example.org/Jazz"};
    std::string playlist = "#EXTM3U\r\n";
    for (const std::string& address : addresses) {
        playlist += "#EXTINF:-1,Station\r\n" + address + "\r\n";
    }
    WriteFileBytes(input, playlist);

    const CliResult imported = RunCliCommand({L"import", input});
    ASSERT_EQ(imported.exitCode, CliExitSuccess) << imported.error;
    for (const std::string& address : addresses) {
        // The leading {"path": " shows that each address is printed whole, with nothing added in
        // front of it.
        EXPECT_NE(imported.output.find("{\"path\": \"" + address + "\""), std::string::npos) << address;
    }

    const std::wstring output = folder.File(L"out.m3u8");
    const CliResult converted = RunCliCommand({L"convert", input, output, L"--preset", L"title"});
    ASSERT_EQ(converted.exitCode, CliExitSuccess) << converted.error;
    EXPECT_EQ(ReadFileBytes(output), playlist);
}

// First come failures found after the arguments are parsed: a bad custom format, a missing input,
// and an output in a folder that does not exist. Each gives CliExitFailure and its exact message.
// The output file is filled with "previous" beforehand and checked after every case, so no failure
// may create, truncate or replace it.
TEST(CliConvert, RefusesBadFormatsAndReportsFailures) {
    TemporaryFolder folder;
    const std::wstring input = folder.File(L"in.m3u8");
    WriteFileBytes(input, "a.mp3\n");
    const std::wstring output = folder.File(L"out.m3u8");
    WriteFileBytes(output, "previous");
    const struct {
        std::vector<std::wstring> arguments;
        const char* message;
    } cases[] = {
        {{L"convert", input, output, L"--format", L"{artist}"}, "The format must contain {title} exactly once.\n"},
        {{L"convert", input, output, L"--format", L""}, "The format cannot be empty.\n"},
        {{L"convert", input, output, L"--format", L"{title}-{artist}"}, "Use {field} items separated by ' - '.\n"},
        {{L"convert", folder.File(L"missing.m3u8"), output}, "Failed to open the playlist file.\n"},
        {{L"convert", input, folder.File(L"no folder\\out.m3u8")}, "Failed to create the m3u8 file.\n"},
    };
    for (const auto& testCase : cases) {
        const CliResult result = RunCliCommand(testCase.arguments);
        EXPECT_EQ(result.exitCode, CliExitFailure) << testCase.message;
        EXPECT_EQ(result.error, testCase.message);
        EXPECT_EQ(ReadFileBytes(output), "previous");
    }

    // Malformed command lines instead give CliExitUsage and the usage text. The cases are a
    // missing output, an extra argument, a preset without a value, preset names that are not
    // accepted (Title shows that matching is case-sensitive), a preset and a format given
    // together, and an unknown option.
    const std::vector<std::vector<std::wstring>> wrongUses = {
        {L"convert", input},
        {L"convert", input, output, L"extra"},
        {L"convert", input, output, L"--preset"},
        {L"convert", input, output, L"--preset", L"custom"},
        {L"convert", input, output, L"--preset", L"Title"},
        {L"convert", input, output, L"--preset", L"title", L"--format", L"{title}"},
        {L"convert", input, output, L"--tagz"},
    };
    for (const auto& arguments : wrongUses) {
        const CliResult result = RunCliCommand(arguments);
        EXPECT_EQ(result.exitCode, CliExitUsage);
        // rfind from position 0 tests that the error text starts with the usage line.
        EXPECT_EQ(result.error.rfind("usage: velmora-cli", 0), 0u);
    }
    EXPECT_EQ(ReadFileBytes(output), "previous");
}

// A Windows file name may hold half of a surrogate pair, which an M3U8 file (UTF-8) cannot. Wine
// cannot make such a name (it refuses to create one and shows undecodable names with U+FFFD), so no
// playlist on disk can carry one into convert here: its last step is given the playlist as read.
TEST(CliConvert, ATrackUtf8CannotHoldIsNamedAndNothingIsWritten) {
    // Tracks are built in memory and passed to WriteConvertedPlaylist. While any track's text
    // cannot be stored, only that track is named; the pathless track 2 is named only once the
    // others can all be written. After each refusal, the output keeps its old bytes.
    TemporaryFolder folder;
    const std::wstring output = folder.File(L"out.m3u8");
    WriteFileBytes(output, "previous");
    // 0xD83C lies in the high-surrogate range D800 to DBFF, and nothing here pairs it with a low
    // surrogate.
    const wchar_t high = 0xD83C;
    std::vector<Track> tracks;
    // Four tracks titled Title, the second with an empty path. Track numbers in the messages are
    // 1-based and count all four.
    for (const wchar_t* name : {L"C:\\Music\\a.mp3", L"", L"C:\\Music\\c.mp3", L"C:\\Music\\d.mp3"}) {
        Track track;
        track.path = name;
        track.title = L"Title";
        tracks.push_back(track);
    }
    // Rows count every track, a left-out one without a path too, as the window's rows do.
    tracks[1].title = std::wstring(1, high);
    tracks[2].path = std::wstring(L"C:\\Music\\") + high + L"c.mp3";
    tracks[3].album = std::wstring(L"Album") + high;
    // Each call rebuilds the playlist from the current tracks, so edits made to tracks between
    // calls take effect in the next conversion.
    const auto convert = [&](ExtinfFormatPreset preset, const std::wstring& customFormat) {
        Playlist playlist;
        for (const Track& track : tracks) {
            playlist.tracks.push_back(track);
        }
        return WriteConvertedPlaylist(playlist, output, preset, customFormat);
    };

    const CliResult refused = convert(ExtinfFormatPreset::Title, L"");
    EXPECT_EQ(refused.exitCode, CliExitFailure);
    EXPECT_EQ(refused.output, "");
    EXPECT_EQ(refused.error,
              "Track 3 cannot be written to M3U8: its path or #EXTINF title holds one half of a surrogate pair "
              "without the other, which UTF-8 cannot store.\n"
              "C:\\Music\\\xEF\xBF\xBD" "c.mp3\n");
    EXPECT_EQ(ReadFileBytes(output), "previous");
    // Only out.m3u8 is in the folder, so the refused write left no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

    // A title that writes the album holds it too; the path is shown whole.
    tracks[2].path = L"C:\\Music\\c.mp3";
    // ArtistTitleAlbum writes the album, so the lone surrogate in track 4's album now stops the
    // write. The message starts with the track number and ends with its path on a line of its own.
    const CliResult title = convert(ExtinfFormatPreset::ArtistTitleAlbum, L"");
    EXPECT_EQ(title.exitCode, CliExitFailure);
    EXPECT_EQ(title.error.rfind("Track 4 cannot be written to M3U8: ", 0), 0u) << title.error;
    EXPECT_NE(title.error.find("\nC:\\Music\\d.mp3\n"), std::string::npos) << title.error;
    EXPECT_EQ(ReadFileBytes(output), "previous");

    // A format that leaves the album out still finds the track without a path: named, nothing written.
    tracks[3].comment = L"Comment";
    // Track 3's path was fixed above, and track 4 causes no encoding problem under this format, so
    // the pathless track 2 is the one reported.
    const CliResult withoutPath = convert(ExtinfFormatPreset::Custom, L"{title} - {comment} - {album}");
    EXPECT_EQ(withoutPath.exitCode, CliExitFailure);
    EXPECT_EQ(withoutPath.error, "Track 2 has no path. Nothing was written.\n");
    EXPECT_EQ(ReadFileBytes(output), "previous");

    // Nor is a path holding a line break written; without either, the playlist is.
    tracks[1].path = L"C:\\Music\\b\r\n#EXTINF:1,evil\r\nC:\\evil.mp3";
    tracks[1].title = L"Title";
    const CliResult lineBreak = convert(ExtinfFormatPreset::Custom, L"{title} - {comment} - {album}");
    EXPECT_EQ(lineBreak.exitCode, CliExitFailure);
    // In the message, the CR and LF of the path are shown as the control pictures U+240D and
    // U+240A, so the path stays on one line.
    EXPECT_EQ(lineBreak.error, "Track 2 cannot be written to M3U8: its path holds a control character, which no line "
                               "of the file can hold. Nothing was written.\nC:\\Music\\b\u240D\u240A#EXTINF:1,evil"
                               "\u240D\u240AC:\\evil.mp3\n");
    EXPECT_EQ(ReadFileBytes(output), "previous");
    // With the pathless track erased, three tracks remain and the write succeeds. The last title
    // gains the comment, and the lone surrogate in its album does not appear in the file.
    tracks.erase(tracks.begin() + 1);
    const CliResult written = convert(ExtinfFormatPreset::Custom, L"{title} - {comment} - {album}");
    EXPECT_EQ(written.exitCode, CliExitSuccess) << written.error;
    EXPECT_EQ(ReadFileBytes(output),
              "#EXTM3U\r\n#EXTINF:-1,Title\r\nC:\\Music\\a.mp3\r\n#EXTINF:-1,Title\r\nC:\\Music\\c.mp3\r\n"
              "#EXTINF:-1,Title - Comment\r\nC:\\Music\\d.mp3\r\n");
}

// Usage errors: no arguments, a missing or extra argument, an unknown command, and a command in
// the wrong case. Each gives CliExitUsage, nothing on standard output, and standard error starting
// with the usage line. --help, by contrast, succeeds and prints the usage on standard output.
TEST(CliUsage, WrongArgumentsPrintTheUsageAndExitWithTwo) {
    const std::vector<std::vector<std::wstring>> wrongUses = {
        {}, {L"import"}, {L"import", L"a.m3u8", L"b.m3u8"}, {L"export", L"a.m3u8"}, {L"IMPORT", L"a.m3u8"},
    };
    for (const auto& arguments : wrongUses) {
        const CliResult result = RunCliCommand(arguments);
        EXPECT_EQ(result.exitCode, CliExitUsage);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.error.rfind("usage: velmora-cli", 0), 0u) << result.error;
    }
    const CliResult help = RunCliCommand({L"--help"});
    EXPECT_EQ(help.exitCode, CliExitSuccess);
    EXPECT_EQ(help.output.rfind("usage: velmora-cli", 0), 0u);
}

// Runs the built executable rather than the in-process entry point, so standard-output encoding
// and real exit codes are checked. The process codes are compared with plain 0, 1 and 2, where the
// in-process tests use the named constants. The non-ASCII playlist name appears in the JSON name
// field, taken from the file name without its extension.
TEST(CliProcess, WritesUtf8ToStandardOutputAndExitCodes) {
    TemporaryFolder folder;
    const std::wstring playlistPath = folder.File(L"\x65E5\x672C.m3u8");
    WriteFileBytes(playlistPath, "#EXTINF:1,\xE6\x97\xA5\xE6\x9C\xAC\n\xF0\x9F\x8E\xB5.mp3\n");

    // The path is wrapped in quotes inside the single command-line string, which the child splits
    // into arguments.
    const ProcessResult imported = RunCliProcess(folder, L"import \"" + playlistPath + L"\"");
    EXPECT_EQ(imported.exitCode, 0u);
    // The child's output must equal the in-process run's output byte for byte.
    EXPECT_EQ(imported.output, RunCliCommand({L"import", playlistPath}).output);
    EXPECT_NE(imported.output.find("\"name\": \"\xE6\x97\xA5\xE6\x9C\xAC\""), std::string::npos) << imported.output;
    EXPECT_NE(imported.output.find("\xF0\x9F\x8E\xB5.mp3\""), std::string::npos) << imported.output;

    const ProcessResult missing = RunCliProcess(folder, L"import \"" + folder.File(L"none.m3u8") + L"\"");
    EXPECT_EQ(missing.exitCode, 1u);
    EXPECT_EQ(missing.error, "Failed to open the playlist file.\n");

    // An empty argument string leaves only the program name, which is the no-arguments usage case;
    // its code must be 2.
    const ProcessResult usage = RunCliProcess(folder, L"");
    EXPECT_EQ(usage.exitCode, 2u);
}

// The tags command prints what metadata reading gives; the reading itself is tested with the
// playlist module, so these check the command: every field, escaping, paths and the exit code.
std::filesystem::path CopyAudioFixture(const TemporaryFolder& folder, const wchar_t* name) {
    // Copies the named fixture into the temporary folder and returns the copy's path, so tests
    // work on a file they may change. copy_file with default options throws if the copy already
    // exists, so each name can be copied only once per folder.
    const std::filesystem::path copy = folder.Path() / name;
    std::filesystem::copy_file(ExecutableFolder() / L"fixtures" / L"audio" / name, copy);
    return copy;
}

// Reads tags for a readable file and a missing one in one run. Each gets an object in argument
// order with every field; the missing one has read false, empty strings, -1 for the numbers and
// hasFileSize false. One unreadable file makes the exit code CliExitFailure with a single summary
// line on standard error, while standard output still lists both files.
TEST(CliTags, PrintsEveryFieldOfEachFileAndFailsWhenOneCannotBeRead) {
    TemporaryFolder folder;
    const std::filesystem::path tagged = CopyAudioFixture(folder, L"tagged.mp3");
    const std::wstring missing = folder.File(L"missing.flac");
    // The modification date is read through UpdateTrackMetadata with only dateModified requested,
    // so the expected text is formatted exactly as the command formats it, whatever the file's
    // timestamp.
    Track dated;
    dated.path = tagged.wstring();
    MetadataRequest dateOnly;
    dateOnly.dateModified = true;
    ASSERT_TRUE(UpdateTrackMetadata(dated, dateOnly));

    const CliResult result = RunCliCommand({L"tags", tagged.wstring(), missing});
    EXPECT_EQ(result.exitCode, CliExitFailure);
    EXPECT_EQ(result.error, "Some files could not be read.\n");
    EXPECT_EQ(result.output,
              "[\n"
              "  {\"path\": \"" + JsonPath(tagged.wstring()) + "\", \"read\": true, "
              "\"title\": \"夜明けの歌\", \"artist\": \"Émilie Brûlé\", \"album\": \"Sunrise 🌅 Sessions\", "
              "\"comment\": \"Café take, \\\"quiet\\\" one\", \"duration\": \"00:02\", \"durationSeconds\": 2, "
              "\"trackNumber\": \"7\", \"year\": \"2019\", \"genre\": \"Ambient\", "
              "\"albumArtist\": \"Ōkami Ensemble\", \"discNumber\": \"1/2\", \"format\": \"MP3\", "
              "\"bitrate\": 33, \"sampleRate\": 22050, "
              "\"fileSize\": " + std::to_string(std::filesystem::file_size(tagged)) + ", \"hasFileSize\": true, "
              "\"dateModified\": \"" + Narrow(dated.dateModified) + "\"},\n"
              "  {\"path\": \"" + JsonPath(missing) + "\", \"read\": false, "
              "\"title\": \"\", \"artist\": \"\", \"album\": \"\", \"comment\": \"\", \"duration\": \"\", "
              "\"durationSeconds\": -1, \"trackNumber\": \"\", \"year\": \"\", \"genre\": \"\", "
              "\"albumArtist\": \"\", \"discNumber\": \"\", \"format\": \"\", \"bitrate\": -1, \"sampleRate\": -1, "
              "\"fileSize\": 0, \"hasFileSize\": false, \"dateModified\": \"\"}\n"
              "]\n");
}

TEST(CliTags, RelativePathsResolveAgainstTheWorkingFolder) {
    TemporaryFolder folder;
    CopyAudioFixture(folder, L"tagged.flac");
    CopyAudioFixture(folder, L"garbage.ogg");
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.Path().c_str()));
    const CliResult result = RunCliCommand({L"tags", L"tagged.flac", L".\\garbage.ogg"});
    // Run before the working folder is restored; its output must match the in-process run's.
    const ProcessResult process = RunCliProcess(folder, L"tags tagged.flac .\\garbage.ogg");
    SetCurrentDirectoryW(previous);

    // A file TagLib cannot parse still has a size, so it counts as read.
    EXPECT_EQ(result.exitCode, CliExitSuccess);
    EXPECT_EQ(result.error, "");
    const std::string folderJson = JsonPath(folder.Path().wstring());
    EXPECT_NE(result.output.find("{\"path\": \"" + folderJson + "\\\\tagged.flac\", \"read\": true, \"title\": \"夜"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("{\"path\": \"" + folderJson + "\\\\garbage.ogg\", \"read\": true, \"title\": \"\""),
              std::string::npos)
        << result.output;

    EXPECT_EQ(process.exitCode, 0u);
    EXPECT_EQ(process.output, result.output);
}

// With --tags, each title and length is taken from the file when its tags can be read, and
// relative entries are resolved against the playlist's folder. The missing file is named on
// standard error and makes the exit code a failure, yet the playlist is still written in full.
TEST(CliConvert, WithTagsTakesTitlesAndLengthsFromTheFiles) {
    TemporaryFolder folder;
    CopyAudioFixture(folder, L"tagged.mp3");
    CopyAudioFixture(folder, L"untagged.ogg");
    const std::wstring input = folder.File(L"in.m3u8");
    WriteFileBytes(input,
                   "#EXTINF:99,Old title\ntagged.mp3\n"
                   "#EXTINF:50,Kept\nuntagged.ogg\n"
                   "#EXTINF:77,Gone\nmissing.flac\n");
    const std::wstring output = folder.File(L"out.m3u8");
    // --tags may come before the two positional paths.
    const CliResult result = RunCliCommand({L"convert", L"--tags", input, output});
    // The playlist is written all the same; the file whose tags could not be read is named, and the
    // exit code says so, as the tags command does.
    EXPECT_EQ(result.exitCode, CliExitFailure);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.error,
              "The tags of these files could not be read; they keep the playlist's titles and lengths:\n" +
                  Narrow(folder.File(L"missing.flac")) + "\n");
    // A file without tags keeps the playlist's title but gets its real length; a missing file keeps both.
    EXPECT_EQ(ReadFileBytes(output),
              "#EXTM3U\r\n"
              "#EXTINF:2,Émilie Brûlé - 夜明けの歌\r\n" +
                  Narrow(folder.File(L"tagged.mp3")) + "\r\n#EXTINF:0,Kept\r\n" + Narrow(folder.File(L"untagged.ogg")) +
                  "\r\n#EXTINF:77,Gone\r\n" + Narrow(folder.File(L"missing.flac")) + "\r\n");
    // The audio files themselves are never written.
    EXPECT_EQ(ReadFileBytes(folder.File(L"tagged.mp3")),
              ReadFileBytes(ExecutableFolder() / L"fixtures" / L"audio" / L"tagged.mp3"));

    // Every file read, and a stream, which is no file to read: success.
    WriteFileBytes(input, "tagged.mp3\nuntagged.ogg\nhttp://radio.example.com/stream\n");
    const CliResult allRead = RunCliCommand({L"convert", L"--tags", input, output});
    EXPECT_EQ(allRead.exitCode, CliExitSuccess) << allRead.error;
    EXPECT_EQ(allRead.error, "");
}

// For each custom format, the field before the title and the field after it must be filled from
// the files' tags, not from the playlist. The first entry's old title and 99 are replaced, and the
// second entry, which has no #EXTINF at all, is filled the same way. Disc and track numbers differ
// between the two files; year, genre and album artist do not; the sample rate is printed with its
// unit.
TEST(CliConvert, WithTagsFillsEveryTagFieldAFormatCanName) {
    TemporaryFolder folder;
    const std::vector<std::wstring> album = WriteTwoDiscAlbum(folder.Path());
    // Guards the indexes album[1] and album[2] used below: the helper must have written one file
    // per entry of TwoDiscAlbum.
    ASSERT_EQ(album.size(), std::size(TwoDiscAlbum));
    const std::wstring input = folder.File(L"in.m3u8");
    WriteFileBytes(input, "#EXTINF:99,Old\nb.mp3\nc.mp3\n");
    const std::wstring output = folder.File(L"out.m3u8");
    // A format shows one field before the title and one after it.
    const struct {
        const wchar_t* format;
        const char* first;   // b.mp3: disc 1/2, track 2
        const char* second;  // c.mp3: disc 2/2, track 1
    } cases[] = {
        {L"{discnumber} - {title} - {tracknumber}", "1/2 - 夜明けの歌 - 2", "2/2 - 夜明けの歌 - 1"},
        {L"{year} - {title} - {genre}", "2019 - 夜明けの歌 - Ambient", "2019 - 夜明けの歌 - Ambient"},
        {L"{albumartist} - {title} - {samplerate}", "Ōkami Ensemble - 夜明けの歌 - 22050 Hz",
         "Ōkami Ensemble - 夜明けの歌 - 22050 Hz"},
    };
    for (const auto& testCase : cases) {
        // SCOPED_TRACE adds the format to every failure message in this loop iteration.
        SCOPED_TRACE(Narrow(testCase.format));
        const CliResult result = RunCliCommand({L"convert", L"--tags", input, output, L"--format", testCase.format});
        EXPECT_EQ(result.exitCode, CliExitSuccess) << result.error;
        EXPECT_EQ(ReadFileBytes(output), "#EXTM3U\r\n#EXTINF:2," + std::string(testCase.first) + "\r\n" +
                                             Narrow(album[1]) + "\r\n#EXTINF:2," + testCase.second + "\r\n" +
                                             Narrow(album[2]) + "\r\n");
    }
}

TEST(CliTags, WithoutFilesPrintsTheUsage) {
    // tags with no files is a usage error, and the usage text includes the tags line.
    const CliResult result = RunCliCommand({L"tags"});
    EXPECT_EQ(result.exitCode, CliExitUsage);
    EXPECT_EQ(result.output, "");
    EXPECT_NE(result.error.find("velmora-cli tags FILE..."), std::string::npos) << result.error;
}

// The state commands load and save the way the program does; loading and saving themselves are
// tested with the app_state module, so these check the commands around them.

// A copy in the folder, so no command under test can touch the fixture itself.
std::wstring CopyStateFixture(const TemporaryFolder& folder, const wchar_t* name) {
    // Copies the named state fixture in and returns the copy's path as a wide string. Like
    // CopyAudioFixture, it throws if the copy already exists.
    const std::filesystem::path copy = folder.Path() / name;
    std::filesystem::copy_file(ExecutableFolder() / L"fixtures" / L"app_state" / name, copy);
    return copy.wstring();
}

void SetColumnWidth(AppState& state, TrackColumnId id, int width) {
    // Sets the width of every column whose id matches; an id that is not in the list changes
    // nothing.
    for (TrackColumnConfig& column : state.trackColumns) {
        if (column.id == id) {
            column.width = width;
        }
    }
}

// What the program makes of fixtures/app_state/v1_state.json, built by hand.
AppState NormalizedVersion1Fixture() {
    // Starts from a default AppState, so every member not set below keeps the value of a fresh
    // state. The test compares the serialized result with the normalized file, so any member the
    // loader fills differently shows up as a byte difference.
    AppState state;
    Track says;
    says.title = L"Says";
    says.artist = L"Nils Frahm";
    says.album = L"Spaces";
    says.comment = L"live, \"encore\"";
    says.duration = L"08:15";
    says.durationSeconds = 495;
    says.path = L"C:\\Music\\Nils Frahm\\Says.flac";
    says.extinfText = L"Nils Frahm - Says";
    says.extinfDuration = 495;
    Track dawn;
    // Utf8ToWide reads these literals as UTF-8 and gives the wide strings the loader would
    // produce.
    dawn.title = Utf8ToWide("夜明け \xF0\x9F\x8C\x85");
    dawn.artist = Utf8ToWide("Café Quartet");
    dawn.path = Utf8ToWide("D:\\音楽\\夜明け.mp3");
    // Version 1 knew no groups: every playlist lands in "New".
    state.playlists = {Playlist{L"Road Trip", L"C:\\Lists\\Road Trip.m3u8", 0, {says, dawn}, false},
                       Playlist{L"Empty", L"", 0, {}, false}};
    // Index 5 of two playlists selects the first.
    state.selectedPlaylistIndex = 0;
    state.splitterX = 310;
    state.windowX = -8;
    state.windowY = 40;
    // 200 by 100 is below the smallest window.
    state.windowWidth = 360;
    state.windowHeight = 240;
    // Five old widths are title, artist, album, duration and path; 20 is too narrow and ignored.
    SetColumnWidth(state, TrackColumnId::Title, 250);
    SetColumnWidth(state, TrackColumnId::Artist, 120);
    SetColumnWidth(state, TrackColumnId::Duration, 90);
    SetColumnWidth(state, TrackColumnId::Path, 300);
    return state;
}

// Prints the state file path that the program itself uses, followed by a newline, from both the
// in-process call and the real executable.
TEST(CliState, PathPrintsWhereTheProgramKeepsItsState) {
    const std::filesystem::path filePath = GetAppStateFilePath();
    ASSERT_FALSE(filePath.empty());
    const std::string expected = Narrow(filePath.wstring()) + "\n";

    const CliResult result = RunCliCommand({L"state", L"path"});
    EXPECT_EQ(result.exitCode, CliExitSuccess);
    EXPECT_EQ(result.output, expected);
    EXPECT_EQ(result.error, "");

    TemporaryFolder folder;
    // A temporary folder is still needed to hold the child's output files, even though this
    // command reads no files.
    const ProcessResult process = RunCliProcess(folder, L"state path");
    EXPECT_EQ(process.exitCode, 0u);
    EXPECT_EQ(process.output, expected);
    EXPECT_EQ(process.error, "");
}

// normalize must write exactly the bytes the program's serializer gives for the state built by
// hand, and must leave the input file as it was.
TEST(CliState, NormalizeWritesAnOldFileAsTheProgramWouldSaveIt) {
    TemporaryFolder folder;
    const std::wstring input = CopyStateFixture(folder, L"v1_state.json");
    const std::string inputBytes = ReadFileBytes(input);
    const std::wstring output = folder.File(L"state.json");

    const CliResult result = RunCliCommand({L"state", L"normalize", input, output});
    EXPECT_EQ(result.exitCode, CliExitSuccess) << result.error;
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.error, "");
    const std::string normalized = ReadFileBytes(output);
    // EncodeUtf8 of SerializeState is the program's own save format, so equality here means
    // normalize saved the old file as the program would.
    EXPECT_EQ(normalized, EncodeUtf8(SerializeState(NormalizedVersion1Fixture())));
    EXPECT_EQ(ReadFileBytes(input), inputBytes);

    // A normalized file is final: normalizing it again, to another file or onto itself, changes nothing.
    const std::wstring again = folder.File(Utf8ToWide("再び.json"));
    // The second normalize goes through the real executable with a non-ASCII output name, so the
    // path on the command line must be read as wide text.
    const ProcessResult process = RunCliProcess(folder, L"state normalize \"" + output + L"\" \"" + again + L"\"");
    EXPECT_EQ(process.exitCode, 0u) << process.error;
    EXPECT_EQ(ReadFileBytes(again), normalized);
    // Input and output are the same file: normalizing a file onto itself must leave it byte for
    // byte as it was.
    const CliResult inPlace = RunCliCommand({L"state", L"normalize", output, output});
    EXPECT_EQ(inPlace.exitCode, CliExitSuccess) << inPlace.error;
    EXPECT_EQ(ReadFileBytes(output), normalized);
}

// Three unreadable inputs, each run twice: once with the output absent and once with it present.
// No failure may create the output, change an existing one, or leave the temporary file beside it.
TEST(CliState, NormalizeFailuresReportTheReasonAndLeaveTheOutputAlone) {
    TemporaryFolder folder;
    const std::wstring valid = CopyStateFixture(folder, L"v1_state.json");
    std::string version3 = ReadFileBytes(valid);
    ASSERT_NE(version3.find("\"version\": 1"), std::string::npos);
    // Twelve is the length of "version": 1 with its quotes, colon and space, so only the number
    // changes, to a version the loader does not accept.
    version3.replace(version3.find("\"version\": 1"), 12, "\"version\": 3");
    WriteFileBytes(folder.File(L"version3.json"), version3);
    // The language value holds a byte that is not valid UTF-8 where it stands.
    WriteFileBytes(folder.File(L"latin1.json"), "{\"version\": 2, \"language\": \"Caf\xE9\"}");

    const struct {
        std::wstring input;
        const char* message;
    } cases[] = {
        {folder.File(L"missing.json"), "The state file does not exist.\n"},
        {folder.File(L"version3.json"), "Unsupported or incomplete state file.\n"},
        {folder.File(L"latin1.json"), "State file is not valid UTF-8.\n"},
    };
    const std::wstring output = folder.File(L"out.json");
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.message);
        // Absent before, the output must stay absent; present, it must keep its bytes.
        for (const bool outputExists : {false, true}) {
            std::filesystem::remove(output);
            if (outputExists) {
                WriteFileBytes(output, "previous");
            }
            const CliResult result = RunCliCommand({L"state", L"normalize", testCase.input, output});
            EXPECT_EQ(result.exitCode, CliExitFailure);
            EXPECT_EQ(result.error, testCase.message);
            EXPECT_EQ(result.output, "");
            if (outputExists) {
                EXPECT_EQ(ReadFileBytes(output), "previous");
            } else {
                EXPECT_FALSE(std::filesystem::exists(output));
            }
            // output plus ".tmp" is the temporary name the save uses, as the killed-normalize test
            // also shows.
            EXPECT_FALSE(std::filesystem::exists(output + L".tmp"));
        }
    }

    // A folder where the output should go: the save fails and the folder stays as it was.
    const std::filesystem::path folderOutput = folder.Path() / L"folder.json";
    std::filesystem::create_directory(folderOutput);
    const CliResult result = RunCliCommand({L"state", L"normalize", valid, folderOutput.wstring()});
    EXPECT_EQ(result.exitCode, CliExitFailure);
    EXPECT_EQ(result.error.rfind("Failed to replace the state file. (Windows error ", 0), 0u) << result.error;
    // is_empty shows that nothing was put inside the folder.
    EXPECT_TRUE(std::filesystem::is_empty(folderOutput));
    EXPECT_FALSE(std::filesystem::exists(folderOutput.wstring() + L".tmp"));

    // The real executable reports the version failure with exit code 1 and the same message.
    const ProcessResult process = RunCliProcess(
        folder, L"state normalize \"" + folder.File(L"version3.json") + L"\" \"" + output + L"\"");
    EXPECT_EQ(process.exitCode, 1u);
    EXPECT_EQ(process.error, "Unsupported or incomplete state file.\n");
    EXPECT_EQ(process.output, "");
}

// One playlist of trackCount tracks tagged as a real library's are, saved as the program saves it.
void SaveLibrary(const std::wstring& filePath, std::size_t trackCount) {
    // Saves one selected playlist of trackCount library tracks through the program's own save. The
    // size and kill tests use it to make large state files.
    AppState library;
    library.playlists.push_back(Playlist{L"All", L"", 0, MakeLibraryTracks(trackCount), false});
    library.selectedPlaylistIndex = 0;
    EXPECT_TRUE(SaveAppStateToFile(library, filePath));
}

// A library past the old 128 MiB read limit, saved as the program saves it: normalize reads it and
// writes the same bytes, where it once refused its own output.
// Damaged export profiles cost only themselves: the rest is written, and each left-out part is named.
TEST(CliState, NormalizeLeavesOutDamagedProfilesAndNamesThem) {
    // Saves a one-playlist state, then inserts an exportProfiles member into its JSON with two
    // damaged profiles: the first has a string where a boolean is expected, the second is a
    // number. normalize succeeds, names each dropped profile on standard error, and writes bytes
    // equal to the undamaged save, because dropping both profiles leaves exactly the state that
    // was saved.
    TemporaryFolder folder;
    AppState state;
    state.playlists.resize(1);
    state.playlists[0].name = L"Road";
    state.selectedPlaylistIndex = 0;
    const std::wstring input = folder.File(L"in.json");
    const std::wstring output = folder.File(L"out.json");
    ASSERT_TRUE(SaveAppStateToFile(state, input));
    const std::string written = ReadFileBytes(input);
    std::string damaged = written;
    // The member is inserted just before the groups key, indented by two spaces, of the saved
    // file. If that key were absent, find would return npos and insert would throw.
    damaged.insert(damaged.find("  \"groups\": "),
                   "  \"exportProfiles\": {\"profiles\": [{\"name\": \"Car\", \"extinf\": \"yes\"}, 5]},\n");
    WriteFileBytes(input, damaged);
    const CliResult result = RunCliCommand({L"state", L"normalize", input, output});
    EXPECT_EQ(result.exitCode, CliExitSuccess);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.error,
              "Left out the damaged member exportProfiles.profiles[0]: Expected JSON boolean.\n"
              "Left out the damaged member exportProfiles.profiles[1]: Unexpected JSON token.\n");
    EXPECT_EQ(ReadFileBytes(output), written);
}

// 200000 tracks make the saved file larger than 128 MiB. The ASSERT stops the test if the helper
// ever makes it smaller, because the check would then prove nothing.
TEST(CliState, NormalizeTakesALibraryLargerThan128MiB) {
    TemporaryFolder folder;
    const std::wstring input = folder.File(L"state.json");
    SaveLibrary(input, 200000);
    ASSERT_GT(std::filesystem::file_size(input), std::uintmax_t{128} << 20);
    const std::wstring output = folder.File(L"normalized.json");

    const CliResult result = RunCliCommand({L"state", L"normalize", input, output});
    EXPECT_EQ(result.exitCode, CliExitSuccess) << result.error;
    EXPECT_EQ(result.error, "");
    // EXPECT_TRUE on the comparison rather than EXPECT_EQ, because on a failure EXPECT_EQ would
    // print both strings of over 128 MiB.
    EXPECT_TRUE(ReadFileBytes(output) == ReadFileBytes(input));
}

// Builds a playlist of trackCount tracks with only numbered paths set, which is enough for the
// backups listing to count playlists and tracks.
Playlist PlaylistOfTracks(const wchar_t* name, std::size_t trackCount) {
    Playlist playlist;
    playlist.name = name;
    for (std::size_t index = 0; index < trackCount; ++index) {
        Track track;
        track.path = L"C:\\Music\\" + std::to_wstring(index) + L".mp3";
        playlist.tracks.push_back(track);
    }
    return playlist;
}

// state backups reads the backups folder beside the given state file. It lists each backup whose
// name holds a valid date, newest first, with its playlist and track counts or the reason it
// cannot be loaded. A backup that cannot be loaded is still listed but makes the exit code a
// failure.
TEST(CliState, BackupsListsEachBackupNewestFirstWithWhatItHolds) {
    TemporaryFolder folder;
    // The state file itself need not exist: only the folder beside it is read.
    const std::wstring stateFile = folder.File(L"state.json");
    const std::filesystem::path backups = folder.Path() / L"backups";
    std::filesystem::create_directory(backups);
    AppState three;
    // Two playlists of two tracks and one track, listed as 2 playlists, 3 tracks.
    three.playlists = {PlaylistOfTracks(L"A", 2), PlaylistOfTracks(L"B", 1)};
    three.selectedPlaylistIndex = 0;
    ASSERT_TRUE(SaveAppStateToFile(three, backups / L"state-2024-03-07.json"));
    // A backup from an older version of the file loads as the program loads it.
    std::filesystem::copy_file(ExecutableFolder() / L"fixtures" / L"app_state" / L"v1_state.json",
                               backups / L"state-2024-03-06.json");
    std::string version3 = ReadFileBytes(backups / L"state-2024-03-06.json");
    version3.replace(version3.find("\"version\": 1"), 12, "\"version\": 3");
    WriteFileBytes(backups / L"state-2024-03-05.json", version3);
    // An empty state is listed as 0 playlists, 0 tracks; the single-playlist backup below shows
    // the singular words.
    ASSERT_TRUE(SaveAppStateToFile(AppState{}, backups / L"state-2024-02-29.json"));
    AppState one;
    one.playlists = {PlaylistOfTracks(L"One", 1)};
    one.selectedPlaylistIndex = 0;
    ASSERT_TRUE(SaveAppStateToFile(one, backups / L"state-2023-12-31.json"));
    // Not backups: never listed.
    WriteFileBytes(backups / L"notes.txt", "mine");
    WriteFileBytes(backups / L"backup.tmp", "{");
    WriteFileBytes(backups / L"state-2024-03-08.json.tmp", "{");
    // A folder that has a backup's name is not listed either.
    std::filesystem::create_directory(backups / L"state-2024-03-09.json");
    // Nor are names whose date does not exist, whatever the file holds.
    for (const wchar_t* name : {L"state-2024-13-07.json", L"state-2023-02-29.json", L"state-2024-04-31.json"}) {
        ASSERT_TRUE(SaveAppStateToFile(three, backups / name));
    }

    const std::string backupsText = Narrow(backups.wstring()) + "\\";
    // The expected lines are in date order, newest first, with the path and summary separated by a
    // tab. The copy of the v1 fixture counts 2 playlists and 2 tracks, and the version-3 copy
    // shows the loader's reason.
    const std::string listing = backupsText + "state-2024-03-07.json\t2 playlists, 3 tracks\n" +
                                backupsText + "state-2024-03-06.json\t2 playlists, 2 tracks\n" +
                                backupsText +
                                "state-2024-03-05.json\tcannot be loaded: Unsupported or incomplete state file.\n" +
                                backupsText + "state-2024-02-29.json\t0 playlists, 0 tracks\n" +
                                backupsText + "state-2023-12-31.json\t1 playlist, 1 track\n";
    const CliResult result = RunCliCommand({L"state", L"backups", stateFile});
    EXPECT_EQ(result.exitCode, CliExitFailure);
    EXPECT_EQ(result.output, listing);
    EXPECT_EQ(result.error, "Some backups could not be loaded.\n");

    // Every backup loads: success. The real program, given a relative path, lists the same.
    std::filesystem::remove(backups / L"state-2024-03-05.json");
    std::string loadable = listing;
    const std::size_t badLine = loadable.find(backupsText + "state-2024-03-05.json");
    // Erases from the start of the bad line through its newline, leaving the other four lines in
    // order.
    loadable.erase(badLine, loadable.find('\n', badLine) + 1 - badLine);
    const CliResult listed = RunCliCommand({L"state", L"backups", stateFile});
    EXPECT_EQ(listed.exitCode, CliExitSuccess);
    EXPECT_EQ(listed.output, loadable);
    EXPECT_EQ(listed.error, "");
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.Path().c_str()));
    // The child inherits the changed working folder, so the relative state.json resolves to the
    // same file.
    const ProcessResult process = RunCliProcess(folder, L"state backups state.json");
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(process.exitCode, 0u) << process.error;
    EXPECT_EQ(process.output, loadable);

    // No backups folder, or an empty one: nothing to list.
    TemporaryFolder empty;
    // First with no backups folder, then with an empty one: both must succeed and print nothing.
    for (const bool withFolder : {false, true}) {
        if (withFolder) {
            std::filesystem::create_directory(empty.Path() / L"backups");
        }
        const CliResult none = RunCliCommand({L"state", L"backups", empty.File(L"state.json")});
        EXPECT_EQ(none.exitCode, CliExitSuccess);
        EXPECT_EQ(none.output, "");
        EXPECT_EQ(none.error, "");
    }
}

TEST(CliState, BackupsWithoutAFileListsThoseOfTheProgramsStateFile) {
    // Without a state file argument, the backups beside the program's own state file are listed.
    // The test puts one backup there and removes it, and the folder too if the test made it,
    // before checking, so a failed expectation still cleans up. find is used because that folder
    // may hold other backups.
    const std::filesystem::path backups = GetAppStateFilePath().parent_path() / L"backups";
    const bool existed = std::filesystem::exists(backups);
    std::filesystem::create_directories(backups);
    const std::filesystem::path backup = backups / L"state-2001-02-03.json";
    ASSERT_TRUE(SaveAppStateToFile(AppState{}, backup));

    const CliResult result = RunCliCommand({L"state", L"backups"});
    // The error_code overload of remove reports failure there instead of throwing, so cleanup
    // cannot abort the test.
    std::error_code ignored;
    std::filesystem::remove(backup, ignored);
    if (!existed) {
        std::filesystem::remove(backups, ignored);
    }
    EXPECT_EQ(result.exitCode, CliExitSuccess) << result.error;
    EXPECT_NE(result.output.find(Narrow(backup.wstring()) + "\t0 playlists, 0 tracks\n"), std::string::npos)
        << result.output;
}

// The state file is replaced in one step, so a writer killed at any moment leaves either the old
// file or the new one, never a mixture; at most its temporary file is left beside it, and the next
// save, which writes that same temporary file afresh and renames it, takes it away.
TEST(CliState, AKilledNormalizeLeavesTheOldFileOrTheNewOne) {
    // Normalizes a state file of over 40 MiB onto a small one and kills the process after fixed
    // delays. After each kill, the target must hold the whole old file or the whole new one and
    // load as that state. The folder may hold only the target and its .tmp file. Each iteration
    // writes the old bytes back first, so every kill starts from the same target.
    TemporaryFolder folder;
    const std::wstring big = folder.File(L"big.json");
    SaveLibrary(big, 100000);
    ASSERT_GT(std::filesystem::file_size(big), std::uintmax_t{40} << 20);
    // newBytes is what a finished normalize writes, since big was saved by the program itself and
    // the earlier tests show normalize keeps such bytes.
    const std::string newBytes = ReadFileBytes(big);
    // What normalize makes of it: the program's load of it.
    AppState newState;
    ASSERT_EQ(LoadAppStateFromFile(big, newState), AppStateLoadResult::Loaded);
    AppState oldState;
    oldState.playlists.push_back(PlaylistOfTracks(L"Old", 3));
    oldState.selectedPlaylistIndex = 0;
    const std::filesystem::path targetFolder = folder.Path() / L"target";
    const std::filesystem::path target = targetFolder / L"state.json";
    ASSERT_TRUE(SaveAppStateToFile(oldState, target));
    const std::string oldBytes = ReadFileBytes(target);
    // Reloading the target replaces oldState with its loaded form, the same form the loop's loads
    // produce, so the equality check compares like with like.
    ASSERT_EQ(LoadAppStateFromFile(target, oldState), AppStateLoadResult::Loaded);

    // Fixed delays from the start of the process. Here the process writes its temporary file from
    // about 0.6 s to 0.9 s after it starts (0.6 s to 1 s on a busy machine), so the kills from 0.55 s to
    // 1.1 s land while it writes or renames; the shorter ones land while it starts or reads, the
    // longest after it has ended.
    int oldCount = 0;
    int newCount = 0;
    int leftTemporary = 0;
    // Delays in milliseconds for Sleep: 0 kills at once, and 3000 lets the run finish before the
    // kill.
    for (const DWORD delay : {0, 300, 550, 600, 650, 700, 750, 800, 850, 900, 950, 1000, 1100, 3000}) {
        SCOPED_TRACE(testing::Message() << "killed after " << delay << " ms");
        WriteFileBytes(target, oldBytes);
        PROCESS_INFORMATION process{};
        // Null handles leave the child without standard output or error, since nothing here reads
        // them.
        ASSERT_TRUE(StartCliProcess(L"state normalize \"" + big + L"\" \"" + target.wstring() + L"\"", nullptr,
                                    nullptr, process));
        Sleep(delay);
        // TerminateProcess stops the child without letting it clean up; exit code 9 is not
        // checked. WaitForSingleObject then makes sure the child has ended before the files are
        // examined.
        TerminateProcess(process.hProcess, 9);
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);

        const std::string bytes = ReadFileBytes(target);
        const bool isNew = bytes == newBytes;
        EXPECT_TRUE(isNew || bytes == oldBytes) << bytes.size() << " bytes";
        (isNew ? newCount : oldCount) += 1;
        AppState loaded;
        std::string reason;
        ASSERT_EQ(LoadAppStateFromFile(target, loaded, &reason), AppStateLoadResult::Loaded) << reason;
        EXPECT_TRUE(loaded == (isNew ? newState : oldState));
        std::vector<std::wstring> names;
        for (const auto& entry : std::filesystem::directory_iterator(targetFolder)) {
            names.push_back(entry.path().filename().wstring());
        }
        // Sorting puts state.json before state.json.tmp, so names[0] must be the target and, when
        // there are two names, names[1] the temporary file.
        std::sort(names.begin(), names.end());
        ASSERT_FALSE(names.empty());
        if (names.size() == 2) {
            EXPECT_EQ(names[1], L"state.json.tmp");
            ++leftTemporary;
        }
        EXPECT_EQ(names[0], L"state.json");
        EXPECT_LE(names.size(), 2u);

        // The next save leaves the state file alone beside nothing.
        ASSERT_TRUE(SaveAppStateToFile(oldState, target));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(targetFolder), {}), 1);
    }
    // Reported, not required: where the kills land depends on the machine's speed.
    std::printf("kills that left the old file: %d, the new one: %d, a temporary file: %d\n", oldCount, newCount,
                leftTemporary);
}

TEST(CliState, WrongArgumentsPrintTheUsageAndExitWithTwo) {
    // Malformed state commands: a missing or extra argument, an unknown or wrongly cased
    // subcommand, and an uppercase command. Each gives CliExitUsage and a usage text that lists
    // both the normalize and the backups forms.
    const std::vector<std::vector<std::wstring>> wrongUses = {
        {L"state"},
        {L"state", L"normalize", L"a.json"},
        {L"state", L"normalize", L"a.json", L"b.json", L"c.json"},
        {L"state", L"bogus"},
        {L"state", L"path", L"extra"},
        {L"state", L"Path"},
        {L"state", L"backups", L"a.json", L"b.json"},
        {L"state", L"Backups"},
        {L"STATE", L"path"},
    };
    for (const auto& arguments : wrongUses) {
        // PrintToString puts the argument list in the trace of any failure.
        SCOPED_TRACE(testing::PrintToString(arguments));
        const CliResult result = RunCliCommand(arguments);
        EXPECT_EQ(result.exitCode, CliExitUsage);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.error.rfind("usage: velmora-cli", 0), 0u) << result.error;
        EXPECT_NE(result.error.find("velmora-cli state normalize INPUT OUTPUT\n"), std::string::npos);
        EXPECT_NE(result.error.find("velmora-cli state backups [STATEFILE]\n"), std::string::npos);
    }
    TemporaryFolder folder;
    const ProcessResult process = RunCliProcess(folder, L"state");
    EXPECT_EQ(process.exitCode, 2u);
    EXPECT_EQ(process.error.rfind("usage: velmora-cli", 0), 0u) << process.error;
}

// The export options of convert: each path as asked, problems on standard error one per line, and
// nothing written for a name the encoding cannot hold.
TEST(CliConvert, ExportOptionsWriteForAPhoneOrAServerAndNameEveryProblem) {
    // The input has a relative track, a track on another drive and a stream, and the path options
    // treat each of them differently.
    TemporaryFolder folder;
    std::filesystem::create_directory(folder.Path() / L"Lists");
    const std::wstring input = folder.File(L"in.m3u8");
    WriteFileBytes(input, "#EXTM3U\r\n#EXTINF:65,One\r\nMusic\\a.mp3\r\n#EXTINF:7,Far\r\nQ:\\far.mp3\r\n"
                          "http://radio.example/live\r\n");
    const std::wstring phone = folder.File(L"Lists\\phone.m3u");
    // Writes relative paths from the Lists subfolder, with slashes, LF line ends, no #EXTINF
    // lines, and the system code page into a .m3u file. The track on drive Q: cannot be made
    // relative and is reported; the file is still written, but the exit code is a failure.
    const CliResult relative = RunCliCommand({L"convert", input, phone, L"--paths", L"relative", L"--separator", L"/",
                                              L"--line-ends", L"lf", L"--no-extinf", L"--encoding", L"ansi"});
    EXPECT_EQ(relative.exitCode, CliExitFailure);
    EXPECT_EQ(relative.output, "");
    EXPECT_EQ(relative.error, "track 2 is on another drive or share and stays an absolute path: Q:\\far.mp3\n");
    // #EXTM3U is still written without #EXTINF lines. The Q: path stays absolute with its
    // backslashes turned into slashes, and the stream is written unchanged.
    EXPECT_EQ(ReadFileBytes(phone), "#EXTM3U\n../Music/a.mp3\nQ:/far.mp3\nhttp://radio.example/live\n");

    const std::wstring server = folder.File(L"server.m3u8");
    // Two replacements of path beginnings, the separator given as "slash", UTF-8 with a byte-order
    // mark, and the title preset. Replacement text is written as given: the UNC replacement keeps
    // its backslashes even though the separator is slash.
    const CliResult replaced =
        RunCliCommand({L"convert", input, server, L"--replace", folder.File(L"Music"), L"/storage/emulated/0/Music/",
                       L"--replace", L"Q:\\", L"\\\\nas\\far\\", L"--separator", L"slash", L"--encoding", L"utf8-bom",
                       L"--preset", L"title"});
    EXPECT_EQ(replaced.exitCode, CliExitSuccess) << replaced.error;
    const std::string serverBytes = ReadFileBytes(server);
    // rfind at position 0 checks only a prefix, so the stream's title text is left unchecked; its
    // line is checked by the next expectation.
    EXPECT_EQ(serverBytes.rfind("\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:65,One\r\n/storage/emulated/0/Music/a.mp3\r\n"
                                "#EXTINF:7,Far\r\n\\\\nas\\far\\far.mp3\r\n#EXTINF:-1,",
                                0),
              0u)
        << serverBytes;
    EXPECT_TRUE(serverBytes.ends_with("\r\nhttp://radio.example/live\r\n")) << "a web address as it is";

    // A name the system code page cannot hold, and the code page in an .m3u8 file: nothing is written.
    const std::wstring emoji = folder.File(L"emoji.m3u8");
    WriteFileBytes(emoji, "\xF0\x9F\x8E\xB5.mp3\r\nplain.mp3\r\n");
    const std::wstring previous = folder.File(L"previous.m3u");
    WriteFileBytes(previous, "previous");
    // A name the system code page cannot hold refuses the whole file: the message names track 1
    // and ends with Nothing was written, and previous.m3u keeps its bytes.
    const CliResult refused = RunCliCommand({L"convert", emoji, previous, L"--encoding", L"ansi"});
    EXPECT_EQ(refused.exitCode, CliExitFailure);
    EXPECT_EQ(refused.error, "track 1 is left out: the file's encoding cannot store its path or title: " +
                                 Narrow(folder.File(L"\U0001F3B5.mp3")) + "\nNothing was written.\n");
    EXPECT_EQ(ReadFileBytes(previous), "previous");
    // The system code page is also refused for a .m3u8 name, and the file is not created.
    const CliResult m3u8 = RunCliCommand({L"convert", input, folder.File(L"ansi.m3u8"), L"--encoding", L"ansi"});
    EXPECT_EQ(m3u8.exitCode, CliExitFailure);
    EXPECT_EQ(m3u8.error, "the system code page is written to an .m3u8 file, which players read as UTF-8; name it "
                          ".m3u.\nNothing was written.\n");
    EXPECT_FALSE(std::filesystem::exists(folder.File(L"ansi.m3u8")));

    constexpr char NotEmpty[] = "--replace needs a FROM and a TO that are not empty.\n";
    const struct {
        std::vector<std::wstring> arguments;
        const char* message;
    } wrongUses[] = {
        {{L"convert", input, server, L"--replace", L"", L"/x/"}, NotEmpty},
        {{L"convert", input, server, L"--replace", L"C:\\", L""}, NotEmpty},
        {{L"convert", input, server, L"--replace", L"C:\\"}, "--replace needs FROM and TO.\n"},
        {{L"convert", input, server, L"--paths", L"sideways"}, "--paths does not take \"sideways\".\n"},
        {{L"convert", input, server, L"--encoding", L"UTF8"}, "--encoding does not take \"UTF8\".\n"},
        {{L"convert", input, server, L"--separator", L"|"}, "--separator does not take \"|\".\n"},
        {{L"convert", input, server, L"--line-ends"}, "--line-ends needs a value.\n"},
    };
    WriteFileBytes(server, "previous");
    // Bad option values are usage errors: the specific message comes first, then the usage text.
    // server.m3u8, refilled with "previous", must stay untouched.
    for (const auto& wrong : wrongUses) {
        const CliResult result = RunCliCommand(wrong.arguments);
        EXPECT_EQ(result.exitCode, CliExitUsage) << wrong.message;
        EXPECT_EQ(result.error.rfind(std::string(wrong.message) + "usage: velmora-cli", 0), 0u) << result.error;
    }
    EXPECT_EQ(ReadFileBytes(server), "previous");
}

// Each test gets a fresh temporary folder holding an Out folder and a state file saved in SetUp,
// with one group, four playlists and an export profile named Phone. Line builds the
// standard-output line that export prints for a file written into Out.
class CliExport : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(folder_.Path() / L"Out");
        Track a;
        a.title = L"T";
        a.path = folder_.File(L"Music\\a.mp3");
        Track distant = a;
        distant.path = L"Q:\\far.mp3";
        Track b = a;
        b.path = folder_.File(L"Music\\b.mp3");
        Track emoji = a;
        emoji.path = folder_.File(L"\U0001F3B5.mp3");
        AppState state;
        // Group id 1 is Rock; the playlists with groupId 0 are not in it.
        state.playlistGroups.push_back({1, L"Rock", true});
        // In the library's order; the files follow the groups' order, as the playlist pane shows them.
        state.playlists = {MakeListOf(L"CON", 1, {b}), MakeListOf(L"Mix", 0, {a}), MakeListOf(L"Mix", 0, {distant}),
                           MakeListOf(L"Japan", 1, {emoji})};
        // Phone's options are relative paths, the slash separator and LF line ends; everything
        // else is left at its default.
        ExportProfile profile;
        profile.name = L"Phone";
        profile.options.paths = ExportPathStyle::Relative;
        profile.options.separator = ExportSeparator::Slash;
        profile.options.lineEnds = ExportLineEnds::Lf;
        state.exportProfiles = {profile};
        // A fatal failure in SetUp stops the test before its body runs.
        ASSERT_TRUE(SaveAppStateToFile(state, stateFile_));
    }

    static Playlist MakeListOf(const std::wstring& name, int groupId, const std::vector<Track>& tracks) {
        Playlist playlist;
        playlist.name = name;
        playlist.groupId = groupId;
        for (const Track& track : tracks) {
            playlist.tracks.push_back(track);
        }
        return playlist;
    }

    // The expected output line for one file written into Out: its full path as UTF-8, then a
    // newline.
    std::string Line(const std::wstring& name) const { return Narrow(folder_.File(L"Out\\" + name)) + "\n"; }

    // Declared before stateFile_ and out_, whose initializers call folder_.File, so it is
    // constructed first.
    TemporaryFolder folder_;
    std::wstring stateFile_ = folder_.File(L"state.json");
    std::wstring out_ = folder_.File(L"Out");
};

TEST_F(CliExport, WritesEveryPlaylistOnceInTheOrderOfItsGroups) {
    // Exports every playlist into Out. The playlists outside Rock come first, the second Mix gets
    // " (2)", and CON is written as CON_. Standard output lists each file in the order it was
    // written.
    const CliResult result = RunCliCommand({L"export", stateFile_, out_});
    EXPECT_EQ(result.exitCode, CliExitSuccess) << result.error;
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.output, Line(L"Mix.m3u8") + Line(L"Mix (2).m3u8") + Line(L"CON_.m3u8") + Line(L"Japan.m3u8"));
    EXPECT_EQ(ReadFileBytes(out_ + L"\\Mix (2).m3u8"), "#EXTM3U\r\n#EXTINF:-1,T\r\nQ:\\far.mp3\r\n");

    // A profile of the state file and an option over it; one group; the file that cannot be written
    // says why, and the others are written all the same.
    std::filesystem::remove_all(out_);
    // A folder named Japan.m3u8 takes that file's place for the runs that follow.
    std::filesystem::create_directories(out_ + L"\\Japan.m3u8");
    // --group matches Rock in another case, --profile applies Phone's options, and --encoding ansi
    // overrides its encoding, which changes the extension to .m3u. So the folder in the way does
    // not matter here; Japan is refused for its encoding instead.
    const CliResult rock = RunCliCommand(
        {L"export", stateFile_, out_, L"--group", L"ROCK", L"--profile", L"Phone", L"--encoding", L"ansi"});
    EXPECT_EQ(rock.exitCode, CliExitFailure);
    EXPECT_EQ(rock.output, Line(L"CON_.m3u"));
    EXPECT_EQ(rock.error, "Japan.m3u: track 1 is left out: the file's encoding cannot store its path or title: " +
                              Narrow(folder_.File(L"\U0001F3B5.mp3")) + "\nJapan.m3u: not written.\n");
    // Phone's relative path leads from Out to the Music folder, with a slash and LF line ends.
    EXPECT_EQ(ReadFileBytes(out_ + L"\\CON_.m3u"), "#EXTM3U\n#EXTINF:-1,T\n../Music/b.mp3\n");

    // Without ansi, the file name is Japan.m3u8, so the folder in the way makes its creation fail;
    // CON_ is still written.
    const CliResult inTheWay = RunCliCommand({L"export", stateFile_, out_, L"--group", L"Rock"});
    EXPECT_EQ(inTheWay.exitCode, CliExitFailure);
    EXPECT_EQ(inTheWay.output, Line(L"CON_.m3u8"));
    EXPECT_EQ(inTheWay.error, "Japan.m3u8: Failed to create the m3u8 file.\n");
    EXPECT_TRUE(std::filesystem::is_directory(out_ + L"\\Japan.m3u8"));

    // All playlists with Phone: the Q: track cannot be made relative and is reported, and its file
    // is still written with slashes. Japan still fails. Together they make the exit code a
    // failure.
    const CliResult problems = RunCliCommand({L"export", stateFile_, out_, L"--profile", L"Phone"});
    EXPECT_EQ(problems.exitCode, CliExitFailure);
    EXPECT_EQ(problems.error, "Mix (2).m3u8: track 1 is on another drive or share and stays an absolute path: "
                              "Q:\\far.mp3\nJapan.m3u8: Failed to create the m3u8 file.\n");
    EXPECT_EQ(ReadFileBytes(out_ + L"\\Mix (2).m3u8"), "#EXTM3U\n#EXTINF:-1,T\nQ:/far.mp3\n");
}

TEST_F(CliExport, BadInputIsReportedAndNothingIsWritten) {
    // Each kind of bad input fails before anything is written. The error prefix is compared
    // because the folder case ends with a system message. Afterwards Out is still empty and the
    // state file is still a regular file.
    const struct {
        std::vector<std::wstring> arguments;
        int exitCode;
        std::string error;
    } cases[] = {
        {{L"export", folder_.File(L"none.json"), out_}, CliExitFailure, "The state file does not exist.\n"},
        {{L"export", stateFile_, folder_.File(L"state.json\\Missing")}, CliExitFailure,
         "The folder cannot be created: " + Narrow(folder_.File(L"state.json\\Missing")) + ": "},
        {{L"export", stateFile_, out_, L"--group", L"Jazz"}, CliExitFailure,
         "The state file has no group named \"Jazz\".\n"},
        {{L"export", stateFile_, out_, L"--profile", L"phone"}, CliExitFailure,
         "The state file has no export profile named \"phone\".\n"},
        {{L"export", stateFile_, out_, L"--replace", L"", L"x"}, CliExitUsage,
         "--replace needs a FROM and a TO that are not empty.\nusage: velmora-cli"},
        {{L"export", stateFile_}, CliExitUsage, "usage: velmora-cli"},
        {{L"export", stateFile_, out_, L"--group"}, CliExitUsage, "usage: velmora-cli"},
        {{L"export", stateFile_, out_, L"--group", L"Rock", L"--group", L"Jazz"}, CliExitUsage,
         "--group is given twice: name one.\nusage: velmora-cli"},
        {{L"export", stateFile_, out_, L"--tags"}, CliExitUsage, "usage: velmora-cli"},
    };
    for (const auto& c : cases) {
        const CliResult result = RunCliCommand(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.error;
        // substr takes the error's first c.error.size() bytes, so this compares a prefix; a
        // shorter error simply fails the check.
        EXPECT_EQ(result.error.substr(0, c.error.size()), c.error);
        EXPECT_EQ(result.output, "");
    }
    EXPECT_TRUE(std::filesystem::is_empty(out_));
    EXPECT_TRUE(std::filesystem::is_regular_file(stateFile_));
}

// A folder that is not there yet is made, with the folders above it, once something is to be written.
TEST_F(CliExport, MakesTheFolderItWritesInto) {
    // Neither New nor Playlists exists yet; both are created.
    const std::wstring deep = folder_.File(L"New\\Playlists");
    const CliResult result = RunCliCommand({L"export", stateFile_, deep, L"--group", L"Rock"});
    EXPECT_EQ(result.exitCode, CliExitSuccess) << result.error;
    EXPECT_EQ(result.output, Narrow(deep + L"\\CON_.m3u8") + "\n" + Narrow(deep + L"\\Japan.m3u8") + "\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(deep + L"\\CON_.m3u8"));

    // Nothing to write: no folder either.
    const std::wstring unused = folder_.File(L"Unused");
    // Every track in Rock is refused: CON's track lies under Music, whose replacement holds CR LF,
    // and Japan's emoji name cannot be held by the system code page. With no file to write, the
    // Unused folder is never made.
    const CliResult refused =
        RunCliCommand({L"export", stateFile_, unused, L"--group", L"Rock", L"--encoding", L"ansi", L"--replace",
                       folder_.File(L"Music"), L"\r\n"});
    EXPECT_EQ(refused.exitCode, CliExitFailure);
    EXPECT_EQ(refused.output, "");
    EXPECT_FALSE(std::filesystem::exists(unused));
}

// Text that would break the file never reaches it: a track whose path, or the replacement its path
// gets, holds a control character, and a track without a path, are problems; the file they are in
// is not written and the exit code is 1. A title is written on one line.
TEST_F(CliExport, ControlCharactersAndEmptyPathsAreProblemsAndWriteNothing) {
    // A one-character string holding a NUL; a wide literal would end at it.
    const std::wstring nul(1, L'\0');
    struct Case {
        const char* name;
        std::wstring path;
        std::vector<std::wstring> options;
        std::string problem;  // after "Mix.m3u8: track 2 "
    };
    const std::wstring music = folder_.File(L"Music\\");
    const std::wstring elsewhere = folder_.File(L"Elsewhere");
    // Each case puts one bad track at position 2 of Mix, between two good ones. The expected
    // problem text shows control characters as their control pictures. In the replacement cases,
    // the track lies under Elsewhere, so the second of the two replacements is the one that
    // applies and whose text is checked.
    const Case cases[] = {
        {"CR LF", music + L"x\r\n#EXTINF:1,evil\r\nC:\\evil.mp3", {},
         "is left out: its path holds a control character: " + Narrow(music) + "x\u240D\u240A#EXTINF:1,evil\u240D\u240A"
         "C:\\evil.mp3"},
        {"LF", music + L"a\nb.mp3", {}, "is left out: its path holds a control character: " + Narrow(music) +
                                           "a\u240Ab.mp3"},
        {"CR", music + L"a\rb.mp3", {L"--paths", L"relative"},
         "is left out: its path holds a control character: " + Narrow(music) + "a\u240Db.mp3"},
        {"NUL", music + L"a" + nul + L"b.mp3", {L"--encoding", L"ansi"},
         "is left out: its path holds a control character: " + Narrow(music) + "a\u2400b.mp3"},
        {"other control", music + L"\x1B.mp3", {}, "is left out: its path holds a control character: " +
                                                      Narrow(music) + "\u241B.mp3"},
        {"no path", L"", {}, "is left out: it has no path."},
        {"CR LF in the replacement", elsewhere + L"\\b.mp3",
         {L"--replace", music, L"/m/", L"--replace", elsewhere, L"x\r\n#EXTINF:1,evil\r\n"},
         "is left out: the text replacing the beginning of its path holds a control character: "
         "x\u240D\u240A#EXTINF:1,evil\u240D\u240A"},
        {"NUL in the replacement", elsewhere + L"\\b.mp3", {L"--replace", music, L"/m/", L"--replace", elsewhere, L"/sd/" + nul},
         "is left out: the text replacing the beginning of its path holds a control character: /sd/\u2400"},
    };
    Track good;
    good.title = L"Fine";
    good.path = music + L"a.mp3";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Track injected = good;
        injected.path = c.path;
        // The injected title also holds CR LF, but only the path is reported.
        injected.title = L"T\r\n#EXTINF:1,evil";
        AppState state;
        state.playlists = {MakeListOf(L"Mix", 0, {good, injected, good}), MakeListOf(L"Other", 0, {good})};
        ASSERT_TRUE(SaveAppStateToFile(state, stateFile_));
        std::filesystem::remove_all(out_);
        std::filesystem::create_directory(out_);
        std::vector<std::wstring> arguments = {L"export", stateFile_, out_};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const CliResult result = RunCliCommand(arguments);
        // Only the ansi case writes .m3u; every other set of options keeps .m3u8.
        const std::string extension = c.options.size() == 2 && c.options[1] == L"ansi" ? ".m3u" : ".m3u8";
        const std::wstring wideExtension(extension.begin(), extension.end());
        EXPECT_EQ(result.exitCode, CliExitFailure);
        // One problem line and one not-written line, each prefixed with the file name.
        EXPECT_EQ(result.error, "Mix" + extension + ": track 2 " + c.problem + "\nMix" + extension + ": not written.\n");
        EXPECT_FALSE(std::filesystem::exists(out_ + L"\\Mix" + wideExtension));
        // The other playlist is written all the same, as a file that fails does not stop the others.
        EXPECT_EQ(result.output, Line(L"Other" + wideExtension));
    }

    // A title holding the same is written on one line.
    Track titled = good;
    // A title holding CR LF twice and a NUL is written on its #EXTINF line with spaces in their
    // place: the expected bytes have one space where the first CR LF stood and two where CR LF and
    // NUL stood.
    titled.title = L"T\r\n#EXTINF:1,evil\r\n" + nul + L"C:\\evil.mp3";
    AppState state;
    state.playlists = {MakeListOf(L"Mix", 0, {titled})};
    ASSERT_TRUE(SaveAppStateToFile(state, stateFile_));
    const CliResult result = RunCliCommand({L"export", stateFile_, out_, L"--line-ends", L"lf"});
    EXPECT_EQ(result.exitCode, CliExitSuccess) << result.error;
    // --line-ends lf makes the whole expected file use LF only.
    EXPECT_EQ(ReadFileBytes(out_ + L"\\Mix.m3u8"),
              "#EXTM3U\n#EXTINF:-1,T #EXTINF:1,evil  C:\\evil.mp3\n" + Narrow(music) + "a.mp3\n");
}

// With replacements, a track under none of the replaced folders is written as it is, which the device
// cannot open: each is a problem naming the folders and what it is written as; the file is written.
TEST_F(CliExport, ATrackUnderNoReplacedFolderIsAProblem) {
    // The expected text for the emoji track shows its path with slashes, because --separator /
    // also applies to paths that are not replaced.
    std::string emoji = Narrow(folder_.File(L"\U0001F3B5.mp3"));
    std::replace(emoji.begin(), emoji.end(), '\\', '/');
    const CliResult result = RunCliCommand({L"export", stateFile_, out_, L"--separator", L"/", L"--replace",
                                            folder_.File(L"Music"), L"/storage/emulated/0/Music/"});
    EXPECT_EQ(result.exitCode, CliExitFailure);
    // Q:\far.mp3 and the emoji track are under no replaced folder. Each is named together with the
    // folder and the form it is written in, and their files are written anyway.
    EXPECT_EQ(result.error, "Mix (2).m3u8: track 1 is not under " + Narrow(folder_.File(L"Music")) +
                                ": written as Q:/far.mp3\nJapan.m3u8: track 1 is not under " +
                                Narrow(folder_.File(L"Music")) + ": written as " + emoji + "\n");
    EXPECT_EQ(ReadFileBytes(out_ + L"\\Mix (2).m3u8"), "#EXTM3U\r\n#EXTINF:-1,T\r\nQ:/far.mp3\r\n");
    EXPECT_EQ(ReadFileBytes(out_ + L"\\Mix.m3u8"), "#EXTM3U\r\n#EXTINF:-1,T\r\n/storage/emulated/0/Music/a.mp3\r\n");

    // Several replaced folders are named together.
    const CliResult two = RunCliCommand({L"export", stateFile_, out_, L"--group", L"Rock", L"--replace",
                                         folder_.File(L"Music"), L"/m/", L"--replace", L"Q:\\", L"/q/"});
    // Two replaced folders are joined with " or " in the message. Without a separator option, the
    // emoji path keeps its backslashes.
    EXPECT_EQ(two.error, "Japan.m3u8: track 1 is not under " + Narrow(folder_.File(L"Music")) + " or Q:\\: written as " +
                             Narrow(folder_.File(L"\U0001F3B5.mp3")) + "\n");
}

}  // namespace

// A music folder with an album in it, and a playlist of it, for the missing-files commands.
class CliMissing : public testing::Test {
protected:
    // Makes four small files under Old Music and a playlist whose entries are relative to its own
    // folder, with a stream at index 1 between them. Each test gets its own folder, so renames in
    // one test do not affect another.
    void SetUp() override {
        for (const wchar_t* name : {L"Old Music\\Album\\01 One.mp3", L"Old Music\\Album\\02 Two.mp3",
                                    L"Old Music\\Album\\03 Three.flac", L"Old Music\\Single.mp3"}) {
            MakeFile(name);
        }
        playlist = folder.File(L"Mix.m3u8");
        WriteFileBytes(playlist,
                       "#EXTM3U\r\n"
                       "#EXTINF:100,One\r\nOld Music\\Album\\01 One.mp3\r\n"
                       "#EXTINF:-1,Radio\r\nhttps://radio.example/stream\r\n"
                       "#EXTINF:200,Two\r\nOld Music\\Album\\02 Two.mp3\r\n"
                       "#EXTINF:300,Three\r\nOld Music\\Album\\03 Three.flac\r\n"
                       "#EXTINF:50,Single\r\nOld Music\\Single.mp3\r\n");
    }

    // Creates a file of placeholder bytes at a path relative to the folder, making its parent
    // folders first.
    void MakeFile(const std::wstring& relativePath) {
        const std::filesystem::path path = folder.Path() / relativePath;
        std::filesystem::create_directories(path.parent_path());
        WriteFileBytes(path, "not really audio");
    }

    // The JSON-escaped form of a path under the folder, as missing and relink print it.
    std::string JsonFile(const std::wstring& relativePath) const {
        return JsonPath(folder.File(relativePath));
    }

    TemporaryFolder folder;
    std::wstring playlist;
};

TEST_F(CliMissing, ListsTheMissingEntriesOfAPlaylist) {
    // With every file present, missing prints an empty array and succeeds.
    const CliResult present = RunCliCommand({L"missing", playlist});
    EXPECT_EQ(present.exitCode, CliExitSuccess) << present.error;
    EXPECT_EQ(present.output, "[]\n");

    std::filesystem::rename(folder.Path() / L"Old Music" / L"Album", folder.Path() / L"Old Music" / L"Album (2009)");
    const CliResult result = RunCliCommand({L"missing", playlist});
    // Indexes count the stream at 1, so the missing entries are 0, 2 and 3; Single.mp3 at 4 is
    // still in place. The exit code is a failure even though standard error is empty.
    EXPECT_EQ(result.exitCode, CliExitFailure);
    EXPECT_EQ(result.error, "");
    // The stream is never missing.
    EXPECT_EQ(result.output,
              "[\n"
              "  {\"playlist\": \"Mix\", \"index\": 0, \"path\": \"" + JsonFile(L"Old Music\\Album\\01 One.mp3") + "\"},\n"
              "  {\"playlist\": \"Mix\", \"index\": 2, \"path\": \"" + JsonFile(L"Old Music\\Album\\02 Two.mp3") + "\"},\n"
              "  {\"playlist\": \"Mix\", \"index\": 3, \"path\": \"" + JsonFile(L"Old Music\\Album\\03 Three.flac") + "\"}\n"
              "]\n");

    // The real program says the same with the same exit code.
    const ProcessResult process = RunCliProcess(folder, L"missing \"" + playlist + L"\"");
    EXPECT_EQ(process.exitCode, 1u);
    EXPECT_EQ(process.output, result.output);
}

// relink with one replacement and two search folders. --dry-run prints the plan and writes
// nothing; without it, the same plan is printed, the output is written, and the input stays as it
// was. An entry with more than one candidate stays unresolved and keeps the exit code at failure.
TEST_F(CliMissing, RelinksAPlaylistByReplacingAFolderThenSearching) {
    // The album went to another disk under a new name; one song went elsewhere, and its name is there twice.
    std::filesystem::rename(folder.Path() / L"Old Music", folder.Path() / L"New Music");
    std::filesystem::rename(folder.Path() / L"New Music" / L"Album", folder.Path() / L"New Music" / L"Album (2009)");
    MakeFile(L"Elsewhere\\Album\\01 One.mp3");
    MakeFile(L"Elsewhere\\Copy\\Album\\01 One.mp3");
    std::filesystem::rename(folder.Path() / L"New Music" / L"Album (2009)" / L"03 Three.flac",
                            folder.Path() / L"Elsewhere" / L"03 Three.flac");
    const std::string before = ReadFileBytes(playlist);
    const std::wstring output = folder.File(L"Fixed.m3u8");

    // The replacement fits the single; the album's songs are not where it points, so the search finds them.
    const std::vector<std::wstring> arguments{
        L"relink", playlist, output, L"--replace", folder.File(L"OLD MUSIC"), folder.File(L"New Music"),
        L"--search", folder.File(L"Elsewhere"), L"--search", folder.File(L"New Music"), L"--dry-run"};
    // FROM is given in a different case from the folder's name, and Single is still relinked
    // through it.
    const CliResult dryRun = RunCliCommand(arguments);
    EXPECT_EQ(dryRun.exitCode, CliExitFailure) << dryRun.error;
    EXPECT_FALSE(std::filesystem::exists(output));
    // Elsewhere, searched first, holds two copies of One that tie, so to is null; the copy still
    // under the renamed album is not among them. Two is not under Elsewhere and is found by name
    // under New Music, Three is found in Elsewhere, and Single is relinked through the
    // replacement.
    const std::string expected =
        "[\n"
        "  {\"playlist\": \"Mix\", \"index\": 0, \"from\": \"" + JsonFile(L"Old Music\\Album\\01 One.mp3") +
        "\", \"to\": null, \"tied\": [\"" + JsonFile(L"Elsewhere\\Album\\01 One.mp3") + "\", \"" +
        JsonFile(L"Elsewhere\\Copy\\Album\\01 One.mp3") + "\"]},\n"
        "  {\"playlist\": \"Mix\", \"index\": 2, \"from\": \"" + JsonFile(L"Old Music\\Album\\02 Two.mp3") +
        "\", \"to\": \"" + JsonFile(L"New Music\\Album (2009)\\02 Two.mp3") + "\", \"how\": \"name\"},\n"
        "  {\"playlist\": \"Mix\", \"index\": 3, \"from\": \"" + JsonFile(L"Old Music\\Album\\03 Three.flac") +
        "\", \"to\": \"" + JsonFile(L"Elsewhere\\03 Three.flac") + "\", \"how\": \"name\"},\n"
        "  {\"playlist\": \"Mix\", \"index\": 4, \"from\": \"" + JsonFile(L"Old Music\\Single.mp3") +
        "\", \"to\": \"" + JsonFile(L"New Music\\Single.mp3") + "\", \"how\": \"replace\"}\n"
        "]\n";
    EXPECT_EQ(dryRun.output, expected);

    std::vector<std::wstring> writing = arguments;
    // Dropping the last argument, --dry-run, turns the same command into a real write.
    writing.pop_back();
    const CliResult result = RunCliCommand(writing);
    EXPECT_EQ(result.exitCode, CliExitFailure) << result.error;
    EXPECT_EQ(result.output, expected);
    EXPECT_EQ(ReadFileBytes(playlist), before);
    // Written as convert writes it: the titles kept, the tie left as it was.
    const std::string fixed = ReadFileBytes(output);
    EXPECT_EQ(fixed, "#EXTM3U\r\n"
                     "#EXTINF:100,One\r\n" + Narrow(folder.File(L"Old Music\\Album\\01 One.mp3")) + "\r\n"
                     "#EXTINF:-1,Radio\r\nhttps://radio.example/stream\r\n"
                     "#EXTINF:200,Two\r\n" + Narrow(folder.File(L"New Music\\Album (2009)\\02 Two.mp3")) + "\r\n"
                     "#EXTINF:300,Three\r\n" + Narrow(folder.File(L"Elsewhere\\03 Three.flac")) + "\r\n"
                     "#EXTINF:50,Single\r\n" + Narrow(folder.File(L"New Music\\Single.mp3")) + "\r\n");

    // Nothing left missing once the tie is gone: exit 0.
    std::filesystem::remove(folder.Path() / L"Elsewhere" / L"Album" / L"01 One.mp3");
    // Reads and writes the output in place. With one copy of One left under Elsewhere, it is
    // resolved.
    const CliResult again = RunCliCommand({L"relink", output, output, L"--search", folder.File(L"Elsewhere"),
                                           L"--search", folder.File(L"New Music")});
    EXPECT_EQ(again.exitCode, CliExitSuccess) << again.error;
    // missing on the rewritten file then finds nothing.
    EXPECT_EQ(RunCliCommand({L"missing", output}).exitCode, CliExitSuccess);
}

// Takes a state file as input. The renamed file is found only with --by-tags; the track carries
// the file's title and artist and a length within 2 seconds of it. The output must equal the input
// state with only the two paths changed and every playlist marked modified.
TEST_F(CliMissing, RelinksAStateFileByNameAndByTags) {
    // A library whose tracks were read before their files moved: the tags find a renamed one.
    const std::wstring tagged = folder.File(L"Moved\\renamed by the user.mp3");
    std::filesystem::create_directories(folder.Path() / L"Moved");
    // CopyFileW with FALSE overwrites any existing file. The copy gets a name unlike the original,
    // so only its tags can find it.
    ASSERT_TRUE(CopyFileW((ExecutableFolder() / L"fixtures" / L"audio" / L"tagged.mp3").c_str(), tagged.c_str(), FALSE));
    AppState state;
    Playlist first;
    first.name = L"First";
    Track taggedTrack;
    taggedTrack.path = folder.File(L"Gone\\tagged.mp3");
    taggedTrack.title = L"夜明けの歌";
    taggedTrack.artist = L"Émilie Brûlé";
    taggedTrack.durationSeconds = 4;  // within 2 seconds of the file's 2
    taggedTrack.duration = FormatDuration(4);
    taggedTrack.album = L"Kept album";
    first.tracks.push_back(taggedTrack);
    Track present;
    present.path = folder.File(L"Old Music\\Single.mp3");
    first.tracks.push_back(present);
    Playlist second;
    second.name = L"Second";
    Track byName;
    byName.path = folder.File(L"Gone\\02 Two.mp3");
    byName.title = L"Two";
    second.tracks.push_back(byName);
    state.playlists = {first, second};
    const std::wstring input = folder.File(L"state.json");
    ASSERT_TRUE(SaveAppStateToFile(state, input));
    const std::string inputBytes = ReadFileBytes(input);
    const std::wstring output = folder.File(L"fixed.json");

    // Without --by-tags, the renamed file is not found by name: to is null, with no tied list.
    const CliResult withoutTags =
        RunCliCommand({L"relink", input, output, L"--search", folder.File(L"Moved"), L"--search",
                       folder.File(L"Old Music"), L"--dry-run"});
    EXPECT_EQ(withoutTags.exitCode, CliExitFailure) << withoutTags.error;
    EXPECT_NE(withoutTags.output.find("\"playlist\": \"First\", \"index\": 0, \"from\": \"" +
                                      JsonFile(L"Gone\\tagged.mp3") + "\", \"to\": null}"),
              std::string::npos)
        << withoutTags.output;

    // --by-tags finds the renamed file, and the second playlist's track is found by name under Old
    // Music\Album. Nothing is left missing, so the exit code is success, and the input file keeps
    // its bytes.
    const CliResult result = RunCliCommand({L"relink", input, output, L"--by-tags", L"--search", folder.File(L"Moved"),
                                            L"--search", folder.File(L"Old Music")});
    EXPECT_EQ(result.exitCode, CliExitSuccess) << result.error;
    EXPECT_EQ(result.output,
              "[\n"
              "  {\"playlist\": \"First\", \"index\": 0, \"from\": \"" + JsonFile(L"Gone\\tagged.mp3") +
              "\", \"to\": \"" + JsonPath(tagged) + "\", \"how\": \"tags\"},\n"
              "  {\"playlist\": \"Second\", \"index\": 0, \"from\": \"" + JsonFile(L"Gone\\02 Two.mp3") +
              "\", \"to\": \"" + JsonFile(L"Old Music\\Album\\02 Two.mp3") + "\", \"how\": \"name\"}\n"
              "]\n");
    EXPECT_EQ(ReadFileBytes(input), inputBytes);

    // Saved as the program saves: only the paths changed.
    AppState fixed;
    ASSERT_EQ(LoadAppStateFromFile(output, fixed), AppStateLoadResult::Loaded);
    // The expected state is the input loaded back, with its two paths changed through SetTrack, so
    // both sides of the comparison are loaded forms.
    AppState expected;
    ASSERT_EQ(LoadAppStateFromFile(input, expected), AppStateLoadResult::Loaded);
    Track relinked = expected.playlists[0].tracks[0];
    relinked.path = tagged;
    expected.playlists[0].tracks.SetTrack(0, relinked);
    relinked = expected.playlists[1].tracks[0];
    relinked.path = folder.File(L"Old Music\\Album\\02 Two.mp3");
    expected.playlists[1].tracks.SetTrack(0, relinked);
    // Both playlists had a track changed here, and both must be marked modified.
    for (Playlist& playlist : expected.playlists) {
        playlist.isModified = true;
    }
    EXPECT_EQ(fixed.playlists, expected.playlists);
}

// A name found many times over lists the first ten candidates in natural order and counts the rest,
// so a tree with a name thousands of times prints a line, not megabytes; a flag given twice is the
// flag given once.
TEST_F(CliMissing, ATieListsTenCandidatesAndCountsTheRest) {
    std::filesystem::remove_all(folder.Path() / L"Old Music" / L"Album");
    // Twelve copies of One, in Disk 1 through Disk 12. The album folder is gone, but Single.mp3 at
    // index 4 is still present and is not listed.
    for (int copy = 1; copy <= 12; ++copy) {
        MakeFile(L"Copies\\Disk " + std::to_wstring(copy) + L"\\01 One.mp3");
    }
    MakeFile(L"Copies\\Disk 3\\02 Two.mp3");
    MakeFile(L"Copies\\Other\\02 Two.mp3");
    const std::wstring output = folder.File(L"out.m3u8");
    std::string tied;
    // In natural order Disk 10 follows Disk 9; a plain text sort would place it right after Disk
    // 1. The first ten are listed, and moreTied counts the other two.
    for (int copy = 1; copy <= 10; ++copy) {
        tied += (copy == 1 ? "\"" : ", \"") + JsonFile(L"Copies\\Disk " + std::to_wstring(copy) + L"\\01 One.mp3") + "\"";
    }
    const std::string expected =
        "[\n"
        "  {\"playlist\": \"Mix\", \"index\": 0, \"from\": \"" + JsonFile(L"Old Music\\Album\\01 One.mp3") +
        "\", \"to\": null, \"tied\": [" + tied + "], \"moreTied\": 2},\n"
        "  {\"playlist\": \"Mix\", \"index\": 2, \"from\": \"" + JsonFile(L"Old Music\\Album\\02 Two.mp3") +
        "\", \"to\": null, \"tied\": [\"" + JsonFile(L"Copies\\Disk 3\\02 Two.mp3") + "\", \"" +
        JsonFile(L"Copies\\Other\\02 Two.mp3") + "\"]},\n"
        "  {\"playlist\": \"Mix\", \"index\": 3, \"from\": \"" + JsonFile(L"Old Music\\Album\\03 Three.flac") +
        "\", \"to\": null}\n"
        "]\n";
    // --dry-run once, twice, and with --by-tags also given twice: the output must be identical and
    // no file may be written. The placeholder files hold no tags, so --by-tags adds no match.
    for (const std::vector<std::wstring>& flags :
         {std::vector<std::wstring>{L"--dry-run"}, {L"--dry-run", L"--dry-run"}, {L"--by-tags", L"--dry-run", L"--by-tags", L"--dry-run"}}) {
        std::vector<std::wstring> arguments = {L"relink", playlist, output, L"--search", folder.File(L"Copies")};
        arguments.insert(arguments.end(), flags.begin(), flags.end());
        const CliResult result = RunCliCommand(arguments);
        EXPECT_EQ(result.exitCode, CliExitFailure) << result.error;
        EXPECT_EQ(result.output, expected);
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

TEST_F(CliMissing, BadArgumentsAndFoldersChangeNothing) {
    const std::wstring output = folder.File(L"out.m3u8");
    // Malformed commands are usage errors with nothing on standard output: missing or extra
    // arguments, an unsupported playlist type, an option without its value, an unknown option, and
    // an output type that does not match the playlist input.
    const std::vector<std::vector<std::wstring>> wrong{
        {L"missing"},
        {L"missing", playlist, playlist},
        {L"missing", folder.File(L"notes.txt")},
        {L"relink", playlist},
        {L"relink", playlist, output, L"--replace", L"C:\\Music"},
        {L"relink", playlist, output, L"--search"},
        {L"relink", playlist, output, L"--bogus"},
        {L"relink", playlist, output, L"extra.m3u8"},
        {L"relink", playlist, folder.File(L"out.json")},
        {L"relink", folder.File(L"notes.txt"), folder.File(L"out.txt")},
    };
    for (const auto& arguments : wrong) {
        const CliResult result = RunCliCommand(arguments);
        EXPECT_EQ(result.exitCode, CliExitUsage) << Narrow(arguments.back());
        EXPECT_NE(result.error.find("usage: velmora-cli"), std::string::npos);
        EXPECT_EQ(result.output, "");
    }

    std::filesystem::rename(folder.Path() / L"Old Music", folder.Path() / L"New Music");
    // A search folder that does not exist fails before anything is changed, and no output is made.
    const CliResult noFolder =
        RunCliCommand({L"relink", playlist, output, L"--search", folder.File(L"No Such Folder")});
    EXPECT_EQ(noFolder.exitCode, CliExitFailure);
    EXPECT_EQ(noFolder.error, "The folder to search does not exist: " + Narrow(folder.File(L"No Such Folder")) +
                                  "\nNothing was changed.\n");
    EXPECT_EQ(noFolder.output, "");
    EXPECT_FALSE(std::filesystem::exists(output));

    // A folder without audio files is said so, and the entries stay missing.
    std::filesystem::create_directories(folder.Path() / L"Empty");
    // The message names the folder that holds no audio files.
    const CliResult empty = RunCliCommand({L"relink", playlist, output, L"--search", folder.File(L"Empty")});
    EXPECT_EQ(empty.exitCode, CliExitFailure);
    EXPECT_EQ(empty.error, "There are no audio files under " + Narrow(folder.File(L"Empty")) + ".\n");
    EXPECT_EQ(RunCliCommand({L"missing", output}).exitCode, CliExitFailure);
}
