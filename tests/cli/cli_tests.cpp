#include "cli/cli_commands.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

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
    for (const char c : Narrow(path)) {
        escaped += c;
        if (c == '\\') {
            escaped += '\\';
        }
    }
    return escaped;
}

struct ProcessResult {
    DWORD exitCode = 0;
    std::string output;
    std::string error;
};

// Runs the real velmora-cli.exe with its standard output and error sent to files.
ProcessResult RunCliProcess(const TemporaryFolder& folder, const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // Fresh names per run: the console host Wine starts for the child may still hold the last ones.
    static int runNumber = 0;
    ++runNumber;
    const std::wstring outputPath = folder.File(L"stdout" + std::to_wstring(runNumber) + L".txt");
    const std::wstring errorPath = folder.File(L"stderr" + std::to_wstring(runNumber) + L".txt");
    constexpr DWORD Sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE output = CreateFileW(outputPath.c_str(), GENERIC_WRITE, Sharing, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD outputError = GetLastError();
    HANDLE error = CreateFileW(errorPath.c_str(), GENERIC_WRITE, Sharing, &inherit, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(output, INVALID_HANDLE_VALUE) << outputError;
    EXPECT_NE(error, INVALID_HANDLE_VALUE) << GetLastError();

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = error;
    const std::wstring program = (ExecutableFolder() / L"velmora-cli.exe").wstring();
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    CloseHandle(output);
    CloseHandle(error);
    ProcessResult result;
    EXPECT_TRUE(started) << "CreateProcessW failed with " << GetLastError();
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &result.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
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

    const std::string folderJson = JsonPath(folder.Path().wstring());
    EXPECT_EQ(result.exitCode, CliExitSuccess);
    EXPECT_EQ(result.error, "");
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

TEST(CliImport, EmptyPlaylistHasAnEmptyTrackArray) {
    TemporaryFolder folder;
    WriteFileBytes(folder.File(L"Empty.m3u"), "#EXTM3U\n");
    const CliResult result = RunCliCommand({L"import", folder.File(L"Empty.m3u")});
    EXPECT_EQ(result.exitCode, CliExitSuccess);
    EXPECT_NE(result.output.find("\"tracks\": []\n}\n"), std::string::npos) << result.output;
}

TEST(CliImport, RelativePlaylistPathResolvesAgainstTheWorkingFolder) {
    TemporaryFolder folder;
    WriteFileBytes(folder.File(L"List.m3u8"), "a.mp3\n");
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.Path().c_str()));
    const CliResult result = RunCliCommand({L"import", L"List.m3u8"});
    SetCurrentDirectoryW(previous);

    EXPECT_EQ(result.exitCode, CliExitSuccess);
    const std::string folderJson = JsonPath(folder.Path().wstring());
    EXPECT_NE(result.output.find("\"filePath\": \"" + folderJson + "\\\\List.m3u8\""), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("\"path\": \"" + folderJson + "\\\\a.mp3\""), std::string::npos) << result.output;
}

TEST(CliImport, ReaderFailuresPrintTheReaderMessage) {
    TemporaryFolder folder;
    WriteFileBytes(folder.File(L"bad.m3u8"), "\xFF\xFE");
    WriteFileBytes(folder.File(L"list.txt"), "a.mp3");
    const struct {
        std::wstring path;
        const char* message;
    } cases[] = {
        {folder.File(L"missing.m3u8"), "Failed to open the playlist file.\n"},
        {folder.File(L"bad.m3u8"), "The m3u8 file is not valid UTF-8.\n"},
        {folder.File(L"list.txt"), "The playlist file type is not supported.\n"},
    };
    for (const auto& testCase : cases) {
        const CliResult result = RunCliCommand({L"import", testCase.path});
        EXPECT_EQ(result.exitCode, CliExitFailure) << testCase.message;
        EXPECT_EQ(result.error, testCase.message);
        EXPECT_EQ(result.output, "");
    }
}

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

TEST(CliProcess, WritesUtf8ToStandardOutputAndExitCodes) {
    TemporaryFolder folder;
    const std::wstring playlistPath = folder.File(L"\x65E5\x672C.m3u8");
    WriteFileBytes(playlistPath, "#EXTINF:1,\xE6\x97\xA5\xE6\x9C\xAC\n\xF0\x9F\x8E\xB5.mp3\n");

    const ProcessResult imported = RunCliProcess(folder, L"import \"" + playlistPath + L"\"");
    EXPECT_EQ(imported.exitCode, 0u);
    EXPECT_EQ(imported.output, RunCliCommand({L"import", playlistPath}).output);
    EXPECT_NE(imported.output.find("\"name\": \"\xE6\x97\xA5\xE6\x9C\xAC\""), std::string::npos) << imported.output;
    EXPECT_NE(imported.output.find("\xF0\x9F\x8E\xB5.mp3\""), std::string::npos) << imported.output;

    const ProcessResult missing = RunCliProcess(folder, L"import \"" + folder.File(L"none.m3u8") + L"\"");
    EXPECT_EQ(missing.exitCode, 1u);
    EXPECT_EQ(missing.error, "Failed to open the playlist file.\n");

    const ProcessResult usage = RunCliProcess(folder, L"");
    EXPECT_EQ(usage.exitCode, 2u);
}

}  // namespace
