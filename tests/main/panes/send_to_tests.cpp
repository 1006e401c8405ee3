/*
 * Tests how tracks are handed to registered applications: quoting single values, finding a track's
 * folder and expanding the argument template, then real launches through the main window's menu
 * command and a double-click. Each launch starts argument_echo, which writes its command line and
 * split arguments into the file that EchoOutput names through an environment variable. Wait reads
 * that file back as NUL-separated wide strings and deletes it, so the next launch can be awaited
 * in the same test. Refusals are checked through askedMessageBoxes, and launches that must not
 * happen through StaysSilent. The EchoOutput has to exist before a launch, because a started
 * program only inherits the variable as it is at that moment.
 */
#include "main_window_fixture.h"

#include "main/panes/send_to.h"
#include "main/panes/send_to_rules.h"
#include "main/win32/system_error.h"
#include "support/test_files.h"

#include <commctrl.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Sending tracks to registered applications: the command line is checked against what a real
// started program receives (argument_echo writes back its command line and arguments), and every
// refusal against the message the user sees.

namespace {

// argument_echo is looked for in the folder of the running test executable.
std::wstring EchoProgramPath() {
    return (ExecutableFolder() / L"argument_echo.exe").wstring();
}

// What one started argument_echo received.
struct Echo {
    // The whole command line exactly as the started program received it, so quoting can be
    // compared character for character.
    std::wstring commandLine;
    // The split arguments without the program's own name: the quoting test compares them with the
    // quoted values alone, although its command line starts with the program path.
    std::vector<std::wstring> arguments;
};

// Points argument_echo at a fresh output file; the started programs inherit the environment.
class EchoOutput {
public:
    // The variable is set for this process, so only programs started after construction see it.
    // The file name is fixed, so two EchoOutputs on one folder would share a file.
    explicit EchoOutput(const TemporaryFolder& folder) : path_(folder.Path() / L"echo.bin") {
        SetEnvironmentVariableW(L"VELMORA_ARGUMENT_ECHO_FILE", path_.c_str());
    }
    // Removing the variable keeps this test's file path from reaching programs started later in
    // the same process.
    ~EchoOutput() { SetEnvironmentVariableW(L"VELMORA_ARGUMENT_ECHO_FILE", nullptr); }
    EchoOutput(const EchoOutput&) = delete;
    EchoOutput& operator=(const EchoOutput&) = delete;

    // Waits up to 30 seconds for the started program's answer, then makes room for the next.
    bool Wait(Echo& echo) {
        // 300 polls of 100 ms make the 30 seconds; the loop stops as soon as the file appears.
        for (int attempt = 0; attempt < 300 && !std::filesystem::exists(path_); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!std::filesystem::exists(path_)) {
            return false;
        }
        const std::string bytes = ReadFileBytes(path_);
        // Removing the file is what lets a later Wait or StaysSilent in the same test see only the
        // next launch.
        std::filesystem::remove(path_);
        // The bytes are UTF-16 code units; an odd trailing byte is dropped by the integer
        // division, e.g. 11 bytes give 5 characters.
        std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
        std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
        std::vector<std::wstring> parts;
        // Each part ends at a NUL: L"x\0\0y\0" gives "x", "" and "y". Keeping empty parts matters,
        // because the quoting test sends an empty value.
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find(L'\0', start);
            parts.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        // An empty file gives no parts and counts as no answer.
        if (parts.empty()) {
            return false;
        }
        echo.commandLine = parts.front();
        echo.arguments.assign(parts.begin() + 1, parts.end());
        return true;
    }

    // True when no program answered within a second.
    bool StaysSilent() {
        // A fixed one-second wait, not a poll: a program that answers later than that is not
        // caught.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return !std::filesystem::exists(path_);
    }

private:
    std::filesystem::path path_;
};

// Starts argument_echo with the command line given, the way the launch does.
bool StartEcho(const std::wstring& commandLine) {
    // CreateProcessW may write into its command-line buffer, so the text is copied into a
    // writable, NUL-terminated vector.
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // The program path is given separately, so the line's first token only has to match what the
    // launch builds. Both handles are closed at once because the tests wait on the echo file, not
    // on the process.
    if (!CreateProcessW(EchoProgramPath().c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// Creates an empty file, with its folders, and gives back its path.
std::wstring MakeFile(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    // The tests only need the file to exist; its content is never read as audio.
    WriteFileBytes(path, "audio");
    return path.wstring();
}

// A library of one playlist whose tracks lie at the given paths, with the given applications.
AppState MakeLibrary(const std::vector<std::wstring>& paths, std::vector<SendToApplication> applications) {
    AppState state;
    std::vector<Track> tracks;
    for (const std::wstring& path : paths) {
        // The track's title is the file name without its extension.
        tracks.push_back(MakeTrack(std::filesystem::path(path).stem().wstring(), 60, path));
    }
    state.playlists = {MakePlaylist(L"Mix", 0, std::move(tracks))};
    state.selectedPlaylistIndex = 0;
    state.sendToApplications = std::move(applications);
    return state;
}

// Sends the WM_COMMAND a menu item would send: the id is SendToApplicationCommandBase plus the
// application's index, so index 1 gives base + 1. PumpMessages runs any work the handler posted
// before the test checks.
void SendToApplicationByMenu(int applicationIndex) {
    SendMessageW(GetMainWindow(), WM_COMMAND, SendToApplicationCommandBase + static_cast<UINT>(applicationIndex), 0);
    PumpMessages();
}

// The error text the user sees: the application's name in quotes, a blank line, then the detail.
std::wstring FailureText(const std::wstring& name, const std::wstring& detail) {
    return L"Failed to send tracks to \"" + name + L"\".\n\n" + detail;
}

// Each test gets its own folder for track files and for the echo output.
class SendToTest : public MainWindowTest {
protected:
    TemporaryFolder folder_;
};

TEST(SendToQuotingTest, ValuesAreQuotedSoThatTheCommandLineSplitterGivesThemBack) {
    struct Case {
        std::wstring value;
        std::wstring quoted;
    };
    const Case cases[] = {
        {L"", L"\"\""},
        {L"plain", L"\"plain\""},
        {L"C:\\My Music\\a b.mp3", L"\"C:\\My Music\\a b.mp3\""},
        {L"C:\\Music\\", L"\"C:\\Music\\\\\""},
        {L"C:\\Music\\\\", L"\"C:\\Music\\\\\\\\\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"two\\\\\"quote", L"\"two\\\\\\\\\\\"quote\""},
        {L"a\\b\\\\c", L"\"a\\b\\\\c\""},
        {L"\"", L"\"\\\"\""},
        {L"\t tab and blank ", L"\"\t tab and blank \""},
        {L"日本語 ü\\", L"\"日本語 ü\\\\\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuoteWindowsCommandLineArgument(c.value), c.quoted) << c.value;
    }

    // The real splitter of a started program gives every value back unchanged.
    TemporaryFolder folder;
    EchoOutput output(folder);
    // The program path is quoted by the same function, so every part of the line comes from the
    // code under test.
    std::wstring commandLine = QuoteWindowsCommandLineArgument(EchoProgramPath());
    std::vector<std::wstring> values;
    for (const Case& c : cases) {
        commandLine += L' ' + QuoteWindowsCommandLineArgument(c.value);
        values.push_back(c.value);
    }
    ASSERT_TRUE(StartEcho(commandLine));
    Echo echo;
    ASSERT_TRUE(output.Wait(echo));
    // The line must come back unchanged, so nothing on the way adds or rewrites characters.
    EXPECT_EQ(echo.commandLine, commandLine);
    EXPECT_EQ(echo.arguments, values);
}

TEST(SendToQuotingTest, TheFolderOfATrackKeepsItsSeparatorOnlyAtARoot) {
    struct Case {
        std::wstring path;
        std::wstring folder;
    };
    // A folder keeps its trailing separator only at a root: a drive root (D:\), a share root
    // (\\server\share\) or a leading backslash. A bare file name has no folder and gives empty
    // text, and forward slashes are kept as written.
    const Case cases[] = {
        {L"D:\\Music\\Album\\01.mp3", L"D:\\Music\\Album"},
        {L"D:\\01.mp3", L"D:\\"},
        {L"D:/Music/01.mp3", L"D:/Music"},
        {L"\\\\server\\share\\Album\\01.mp3", L"\\\\server\\share\\Album"},
        {L"\\\\server\\share\\01.mp3", L"\\\\server\\share\\"},
        {L"\\01.mp3", L"\\"},
        {L"01.mp3", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetSendToFolderText(c.path), c.folder) << c.path;
    }
}

TEST(SendToQuotingTest, ExpansionReplacesThePlaceholderAndKeepsEverythingElse) {
    struct Case {
        std::wstring argumentsTemplate;
        std::vector<std::wstring> paths;
        bool expanded;
        std::wstring result;
    };
    // A template must hold exactly one placeholder. %files% becomes every path quoted and
    // separated by blanks, in order, with duplicates kept. %folder% is put in verbatim without
    // quotes, so the template supplies any quotes. Expansion fails with no paths, with more than
    // one path for %folder%, with a path that has no folder, or with both placeholders.
    const Case cases[] = {
        {L"/add %files% /play", {L"C:\\a b.mp3", L"D:\\c.mp3", L"C:\\a b.mp3"}, true,
         L"/add \"C:\\a b.mp3\" \"D:\\c.mp3\" \"C:\\a b.mp3\" /play"},
        {L"%files%", {L"C:\\x.mp3"}, true, L"\"C:\\x.mp3\""},
        {L"  \"%folder%\"  -q", {L"D:\\My Music\\x.mp3"}, true, L"  \"D:\\My Music\"  -q"},
        {L"%folder%", {L"D:\\x.mp3"}, true, L"D:\\"},
        {L"%files%", {}, false, L""},
        {L"%folder%", {L"C:\\a.mp3", L"C:\\b.mp3"}, false, L""},
        {L"%folder%", {L"bare.mp3"}, false, L""},
        {L"%files% %folder%", {L"C:\\a.mp3"}, false, L""},
    };
    for (const Case& c : cases) {
        std::wstring result;
        EXPECT_EQ(ExpandSendToArguments(c.argumentsTemplate, c.paths, result), c.expanded) << c.argumentsTemplate;
        // After a false return, result is not checked.
        if (c.expanded) {
            EXPECT_EQ(result, c.result) << c.argumentsTemplate;
        }
    }
}

TEST_F(SendToTest, SelectedTracksReachTheApplicationInListOrderLeavingOutMissingFiles) {
    const std::wstring first = MakeFile(folder_.Path() / L"My Music" / L"01 first.mp3");
    const std::wstring second = MakeFile(folder_.Path() / L"My Music" / L"02 \u00e9t\u00e9 \u65e5\u672c.flac");
    // Never created, so the launch has to leave it out.
    const std::wstring missing = (folder_.Path() / L"gone.mp3").wstring();
    const std::wstring fourth = MakeFile(folder_.Path() / L"04.wav");
    StartWith(MakeLibrary({first, second, missing, fourth},
                          {{L"Echo", EchoProgramPath(), L"--add %files% --play"}}));
    EchoOutput output(folder_);

    // The rows are selected out of order and include the missing file at row 2; the tracks still
    // have to arrive in list order 0, 1, 3.
    SelectListRows(GetTrackListView(), {3, 0, 1, 2});
    SendToApplicationByMenu(0);

    Echo echo;
    ASSERT_TRUE(output.Wait(echo));
    EXPECT_EQ(echo.arguments, (std::vector<std::wstring>{L"--add", first, second, fourth, L"--play"}));
    // BuildSendToFilesArgument gives the text %files% expands to, so the whole line is checked,
    // not only the split result.
    EXPECT_EQ(echo.commandLine, QuoteWindowsCommandLineArgument(EchoProgramPath()) + L" --add " +
                                    BuildSendToFilesArgument({first, second, fourth}) + L" --play");
    // Leaving out a missing file shows no message.
    EXPECT_TRUE(askedMessageBoxes.empty());
}

TEST_F(SendToTest, AFolderApplicationGetsTheFolderOfOneTrackVerbatim) {
    const std::wstring track = MakeFile(folder_.Path() / L"Sub Folder" / L"a.mp3");
    const std::wstring other = MakeFile(folder_.Path() / L"b.mp3");
    StartWith(MakeLibrary({track, other}, {{L"Files", EchoProgramPath(), L"%files%"},
                                           {L"Folder", EchoProgramPath(), L"--open \"%folder%\" x"}}));
    EchoOutput output(folder_);

    SelectListRows(GetTrackListView(), {0});
    SendToApplicationByMenu(1);
    Echo echo;
    ASSERT_TRUE(output.Wait(echo));
    const std::wstring folder = (folder_.Path() / L"Sub Folder").wstring();
    // The folder arrives without a trailing separator because it is not a root.
    EXPECT_EQ(echo.arguments, (std::vector<std::wstring>{L"--open", folder, L"x"}));
    EXPECT_EQ(echo.commandLine, QuoteWindowsCommandLineArgument(EchoProgramPath()) + L" --open \"" + folder + L"\" x");

    // Two tracks do not suit a folder application: nothing starts, nothing is said.
    SelectListRows(GetTrackListView(), {0, 1});
    SendToApplicationByMenu(1);
    // Two selected tracks make the %folder% expansion fail; the launch starts nothing and shows no
    // message.
    EXPECT_TRUE(output.StaysSilent());
    EXPECT_TRUE(askedMessageBoxes.empty());
}

TEST_F(SendToTest, ADoubleClickedTrackGoesToTheFirstApplication) {
    const std::wstring first = MakeFile(folder_.Path() / L"a.mp3");
    const std::wstring second = MakeFile(folder_.Path() / L"b.mp3");
    // The second application points at a path that does not exist, so a launch there would show a
    // message; the empty message list shows it was never chosen.
    StartWith(MakeLibrary({first, second}, {{L"Echo", EchoProgramPath(), L"%files%"},
                                            {L"Other", L"C:\\nowhere\\other.exe", L"%files%"}}));
    EchoOutput output(folder_);
    SelectListRows(GetTrackListView(), {0, 1});

    RECT row{};
    // LVIR_BOUNDS goes in left as the input of LVM_GETITEMRECT, which then fills the rect with row
    // 1's bounds.
    row.left = LVIR_BOUNDS;
    SendMessageW(GetTrackListView(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    // The centre of row 1, in the list view's client coordinates.
    const LPARAM point = MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2);
    SendMessageW(GetTrackListView(), WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    SendMessageW(GetTrackListView(), WM_LBUTTONUP, 0, point);
    PumpMessages();

    Echo echo;
    ASSERT_TRUE(output.Wait(echo));
    // The double-click sends row 1 only, although rows 0 and 1 are selected.
    EXPECT_EQ(echo.arguments, std::vector<std::wstring>{second}) << "the clicked row alone, not the selection";
    EXPECT_TRUE(askedMessageBoxes.empty());
}

TEST_F(SendToTest, ACommandLineOfUpTo32766CharactersIsStarted) {
    const std::wstring track = MakeFile(folder_.Path() / L"a.mp3");
    const std::wstring executable = QuoteWindowsCommandLineArgument(EchoProgramPath());
    const std::wstring files = QuoteWindowsCommandLineArgument(track);
    // Quoted program, a blank, the quoted file, a blank and the padding.
    const std::size_t fixedLength = executable.size() + 1 + files.size() + 1;
    // The padding makes the expanded line exactly 32766 characters, the longest CreateProcessW
    // accepts (32767 with the NUL). For example, a 40-character quoted program and a 20-character
    // quoted file leave 32766 - 62 x's.
    const std::wstring fits = L"%files% " + std::wstring(32766 - fixedLength, L'x');
    // One more character crosses the limit, and the launch has to refuse it before starting
    // anything.
    const std::wstring tooLong = fits + L"x";
    StartWith(MakeLibrary({track}, {{L"Fits", EchoProgramPath(), fits}, {L"Too long", EchoProgramPath(), tooLong}}));
    EchoOutput output(folder_);
    SelectListRows(GetTrackListView(), {0});

    SendToApplicationByMenu(0);
    Echo echo;
    ASSERT_TRUE(output.Wait(echo));
    EXPECT_EQ(echo.commandLine.size(), 32766u);
    EXPECT_EQ(echo.arguments, (std::vector<std::wstring>{track, std::wstring(32766 - fixedLength, L'x')}));

    SendToApplicationByMenu(1);
    EXPECT_TRUE(output.StaysSilent());
    // The too-long launch is refused with exactly one message.
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].text, FailureText(L"Too long", L"Too many tracks to send in one command."));
    EXPECT_EQ(askedMessageBoxes[0].caption, L"Velmora");
    // Only the icon bits are compared, so other style flags may vary.
    EXPECT_EQ(askedMessageBoxes[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(askedMessageBoxes[0].owner, GetMainWindow());
}

TEST_F(SendToTest, ALaunchThatCannotStartSaysWhy) {
    const std::wstring track = MakeFile(folder_.Path() / L"a.mp3");
    // It exists when the library is loaded and is removed afterwards, so the executable is gone
    // only at launch.
    const std::wstring deleted = MakeFile(folder_.Path() / L"deleted.exe");
    // An existing .exe whose bytes are no program, so starting it fails with ERROR_BAD_EXE_FORMAT.
    const std::wstring notAProgram = MakeFile(folder_.Path() / L"text.exe");
    StartWith(MakeLibrary({track}, {{L"Deleted", deleted, L"%files%"},
                                    {L"Not a program", notAProgram, L"%files%"},
                                    {L"Broken", EchoProgramPath(), L"%files% %files%"}}));
    std::filesystem::remove(deleted);
    SelectListRows(GetTrackListView(), {0});

    SendToApplicationByMenu(0);
    SendToApplicationByMenu(1);
    SendToApplicationByMenu(2);

    // Each failed launch gives exactly one message, in launch order.
    ASSERT_EQ(askedMessageBoxes.size(), 3u);
    EXPECT_EQ(askedMessageBoxes[0].text, FailureText(L"Deleted", L"The configured executable does not exist."));
    // The system's own text for the error, without the line break it ends in.
    const std::wstring prefix = FailureText(L"Not a program", L"");
    const std::wstring& text = askedMessageBoxes[1].text;
    ASSERT_GT(text.size(), prefix.size());
    EXPECT_EQ(text.substr(0, prefix.size()), prefix);
    const std::wstring detail = text.substr(prefix.size());
    EXPECT_EQ(detail.find(L"Windows error "), std::wstring::npos) << "the system has a text for it";
    EXPECT_NE(detail.back(), L'\n');
    EXPECT_NE(detail.back(), L'\r');
    // The detail is the same text GetWindowsErrorMessage gives, trimmed the same way.
    EXPECT_EQ(detail, GetWindowsErrorMessage(ERROR_BAD_EXE_FORMAT));
    EXPECT_EQ(askedMessageBoxes[2].text,
              FailureText(L"Broken", L"Arguments must contain exactly one of:\n%files%\n%folder%"));
}

TEST_F(SendToTest, NothingIsSentOrSaidWithoutAFileToSend) {
    const std::wstring present = MakeFile(folder_.Path() / L"a.mp3");
    // The empty path is a track without a path.
    StartWith(MakeLibrary({(folder_.Path() / L"gone 1.mp3").wstring(), (folder_.Path() / L"gone 2.mp3").wstring(),
                           present, L""},
                          {{L"Echo", EchoProgramPath(), L"%files%"}}));
    EchoOutput output(folder_);

    SendToApplicationByMenu(0);  // nothing selected
    SelectListRows(GetTrackListView(), {0, 1, 3});  // only missing files and a track without a path
    SendToApplicationByMenu(0);
    // Index 5 is past the single registered application; the command is ignored without a message.
    SendToApplicationByMenu(5);  // no such application
    // Called directly, index 1 is also out of range.
    EXPECT_FALSE(SendTrackPathsToApplication(GetMainWindow(), {present}, 1));
    // Paths are checked again just before the launch, and there one missing path stops the whole
    // launch, while collecting from the selection only leaves missing files out.
    EXPECT_FALSE(SendTrackPathsToApplication(GetMainWindow(), {present, folder_.File(L"gone 1.mp3")}, 0))
        << "a file gone between collection and launch stops the launch";
    EXPECT_FALSE(SendTrackPathsToApplication(GetMainWindow(), {folder_.Path().wstring()}, 0)) << "a folder is no track";

    // One check covers all six attempts, since any of them would have left the echo file.
    EXPECT_TRUE(output.StaysSilent());
    EXPECT_TRUE(askedMessageBoxes.empty());
}

TEST_F(SendToTest, ValidationReportsTheFirstProblemInOrder) {
    const std::wstring program = EchoProgramPath();
    // The registered names Player and Folder are what the uniqueness cases compare against.
    AppState state = MakeLibrary({}, {{L"Player", program, L"%files%"}, {L"Folder", program, L"%folder%"}});
    StartWith(state);

    struct Case {
        SendToApplication application;
        int ignoreIndex;
        std::wstring message;  // empty: accepted
    };
    // Checks run in order (name, uniqueness, executable, arguments), and each case breaks one
    // field. A blank-only name or executable counts as missing. Names are compared without regard
    // to case, and ignoreIndex leaves out the entry being edited, so entry 0 may become "player"
    // but entry 1 may not. The executable is used as written: a leading blank makes it a missing
    // file, and a folder is no file. Placeholders must be lower case.
    const Case cases[] = {
        {{L" \t", L"", L""}, -1, L"Name is required."},
        {{L"PLAYER", L"", L""}, -1, L"Application names must be unique."},
        {{L"player", program, L"%files%"}, 1, L"Application names must be unique."},
        {{L"player", program, L"/x %files%"}, 0, L""},
        {{L"New", L"  ", L"%files%"}, -1, L"Executable is required."},
        {{L"New", L" " + program, L"%files%"}, -1, L"Executable must be an existing file."},
        {{L"New", folder_.Path().wstring(), L"%files%"}, -1, L"Executable must be an existing file."},
        {{L"New", program, L" "}, -1,
         L"Arguments are required: they hold %files% or %folder%, as listed under the box."},
        {{L"New", program, L"%files% %folder%"}, -1, L"Arguments must contain exactly one of:\n%files%\n%folder%"},
        {{L"New", program, L"%FILES%"}, -1, L"Arguments must contain exactly one of:\n%files%\n%folder%"},
        {{L"New", program, L"%folder%"}, -1, L""},
    };
    for (const Case& c : cases) {
        // Cleared each time, so each case's messages are counted alone.
        askedMessageBoxes.clear();
        EXPECT_EQ(ValidateSendToApplication(GetMainWindow(), c.application, c.ignoreIndex), c.message.empty())
            << c.application.name << " / " << c.application.arguments;
        if (c.message.empty()) {
            EXPECT_TRUE(askedMessageBoxes.empty());
            continue;
        }
        ASSERT_EQ(askedMessageBoxes.size(), 1u) << c.message;
        EXPECT_EQ(askedMessageBoxes[0].text, c.message);
        // Validation uses its own caption and an information icon, unlike the launch's error icon.
        EXPECT_EQ(askedMessageBoxes[0].caption, L"Send To Applications");
        EXPECT_EQ(askedMessageBoxes[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
        EXPECT_EQ(askedMessageBoxes[0].owner, GetMainWindow());
    }

    // With fifteen registered, a sixteenth is refused (after its own fields pass), an edit is not.
    while (currentLibrary.sendToApplications.size() < MaximumSendToApplications) {
        currentLibrary.sendToApplications.push_back(
            {L"App " + std::to_wstring(currentLibrary.sendToApplications.size()), program, L"%files%"});
    }
    askedMessageBoxes.clear();
    // The limit is checked last: a new entry with no executable gets the executable message, not
    // the limit message.
    EXPECT_FALSE(ValidateSendToApplication(GetMainWindow(), {L"Sixteenth", L"", L"%files%"}, -1));
    EXPECT_FALSE(ValidateSendToApplication(GetMainWindow(), {L"Sixteenth", program, L"%files%"}, -1));
    // Editing entry 14, the last one, adds nothing, so it passes even at the limit.
    EXPECT_TRUE(ValidateSendToApplication(GetMainWindow(), {L"Renamed", program, L"%files%"}, 14));
    ASSERT_EQ(askedMessageBoxes.size(), 2u);
    EXPECT_EQ(askedMessageBoxes[0].text, L"Executable is required.");
    EXPECT_EQ(askedMessageBoxes[1].text, L"Up to 15 applications can be registered.");
}

TEST(SendToErrorTextTest, SystemTextsLoseTheirLineBreaksAndUnknownCodesHaveNone) {
    const std::wstring text = GetWindowsErrorMessage(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), L'\n');
    EXPECT_NE(text.back(), L'\r');
    // A code the system has no text for gives empty text, not a generic message.
    EXPECT_EQ(GetWindowsErrorMessage(0xE0FFFFFFu), L"");
}

}  // namespace
