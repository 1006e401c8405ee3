/*
 * Drives the export window, the export profiles window and its editor through the main window's
 * own commands, with the Save and Browse for Folder dialogs answered from queues that SetUp
 * installs into uiSeam. Each test first queues its answers. It then hands RunExportScript a list
 * of steps that act on the modal window while it is up, and afterwards checks the message boxes
 * asked, the bytes on disk, the playlists' remembered file paths and the undo history. The queues
 * are namespace-level vectors shared by the answer functions and the tests, so SetUp empties them
 * before each test. The last test works the replacement-text parser and formatter directly, with
 * no window.
 */
#include "main_window_fixture.h"
#include "secondary_window_access.h"

#include "library/library_history.h"
#include "main/panes/undo_commands.h"
#include "main/session/app_session.h"
#include "main/win32/system_error.h"
#include "main/win32/ui_seam.h"
#include "main/windows/export_profile_windows.h"
#include "main/windows/export_window.h"
#include "support/test_files.h"
#include "ui_text/ui_text.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The export window, for one playlist and for Export All, and the export profiles window with its
// editor, worked by a scripted user: the Save and folder dialogs are answered here, everything after
// them is real, down to the files written.

namespace {

namespace fs = std::filesystem;

// Answers for the Save dialogs, used first in first out; once the queue is empty, each further
// dialog reports a cancel.
std::vector<std::wstring> saveAnswers;
// The file name each Save dialog started with, recorded whether or not it was answered, so a test
// can check both the proposed name and that no dialog came at all.
std::vector<std::wstring> proposedFiles;
// Folders handed to the Browse button, used first in first out.
std::vector<std::wstring> folderAnswers;

// Stands in for GetSaveFileNameW: it records the proposed name, then writes the next answer into
// the caller's buffer. The whole nMaxFile buffer is zeroed first because the copied answer carries
// no terminator of its own, so the answer must be shorter than nMaxFile.
BOOL AnswerSaveDialog(OPENFILENAMEW* dialog) {
    proposedFiles.push_back(dialog->lpstrFile);
    // FALSE together with NoDialogError's 0 is how the common dialogs report that the user
    // cancelled.
    if (saveAnswers.empty()) {
        return FALSE;
    }
    std::memset(dialog->lpstrFile, 0, dialog->nMaxFile * sizeof(wchar_t));
    std::memcpy(dialog->lpstrFile, saveAnswers.front().c_str(), saveAnswers.front().size() * sizeof(wchar_t));
    saveAnswers.erase(saveAnswers.begin());
    return TRUE;
}

// Stands in for CommDlgExtendedError; 0 tells the caller that a FALSE from the Save dialog was a
// cancel, not a failure.
DWORD NoDialogError() {
    return 0;
}

// The folder the user picks, as the shell gives it: an item list the caller frees.
PIDLIST_ABSOLUTE AnswerFolderDialog(BROWSEINFOW*) {
    // An empty queue answers nullptr, as the shell does when the user cancels the folder dialog.
    if (folderAnswers.empty()) {
        return nullptr;
    }
    // The item list is built from the path text; the test after the Browse click expects the same
    // text back in the folder box.
    PIDLIST_ABSOLUTE chosen = ILCreateFromPathW(folderAnswers.front().c_str());
    folderAnswers.erase(folderAnswers.begin());
    return chosen;
}

// Reads every row of a combo box's list in order, so a whole list can be compared at once.
// CB_GETLBTEXTLEN gives the length without the terminator, and each string is sized to exactly
// that.
std::vector<std::wstring> ComboTexts(HWND combo) {
    std::vector<std::wstring> texts;
    const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        std::wstring text(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, row, 0)), L'\0');
        SendMessageW(combo, CB_GETLBTEXT, row, reinterpret_cast<LPARAM>(text.data()));
        texts.push_back(text);
    }
    return texts;
}

// The list box counterpart of ComboTexts, using the LB_ messages.
std::vector<std::wstring> ListBoxTexts(HWND list) {
    std::vector<std::wstring> texts;
    const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, row, 0)), L'\0');
        SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
        texts.push_back(text);
    }
    return texts;
}

// The selected row, or CB_ERR (-1) when no row is selected.
int ComboRow(HWND combo) {
    return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
}

// Picks a row as the mouse does: the combo box tells its window of the new choice.
void ChooseComboRow(HWND combo, int row) {
    // CB_SETCURSEL alone sends no notification, so the CBN_SELCHANGE that a click would bring is
    // sent by hand, carrying the combo's control ID and handle as a real one does.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

// Replaces an edit box's text as typing over it does; the edit box tells its window of the change.
void TypeOver(HWND edit, const std::wstring& text) {
    // A selection from 0 to -1 takes all the text, so nothing of the old text survives.
    // EM_REPLACESEL then makes the edit box send EN_CHANGE, and the checks after each TypeOver
    // rely on the window reacting to that as it does to typing.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

HWND TopExportWindow() {
    // The editor is checked first, then the profiles window it opens from, then the export window.
    // The result is the uppermost export window that is open, or nullptr when none is.
    if (ExportProfileEditorWindow() != nullptr) {
        return ExportProfileEditorWindow();
    }
    return ExportProfilesWindow() != nullptr ? ExportProfilesWindow() : ExportWindow();
}

// Sets every option except the encoding, which keeps ExportProfile's default; tests that need
// another encoding change it on the returned profile.
ExportProfile MakeProfile(const std::wstring& name, ExportPathStyle paths, ExportSeparator separator,
                          ExportLineEnds lineEnds, std::vector<ExportRootReplacement> replacements, bool extinf) {
    ExportProfile profile;
    profile.name = name;
    profile.options.paths = paths;
    profile.options.separator = separator;
    profile.options.lineEnds = lineEnds;
    profile.options.replacements = std::move(replacements);
    profile.options.extinf = extinf;
    return profile;
}

class ExportWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The answer queues live at namespace level, so whatever one test left in them is cleared
        // before the next test starts.
        saveAnswers.clear();
        proposedFiles.clear();
        folderAnswers.clear();
        // From here on, the Save and Browse for Folder dialogs are answered from the queues
        // instead of being shown.
        uiSeam.getSaveFileName = AnswerSaveDialog;
        uiSeam.getCommonDialogError = NoDialogError;
        uiSeam.browseForFolder = AnswerFolderDialog;
        // The steps of earlier tests are no concern of these.
        ClearLibraryHistory(libraryHistory);
        // base_ is the temporary folder used as a string prefix ending in a separator: base_ +
        // L"Out" names the same folder as folder_.Path() / L"Out".
        base_ = folder_.File(L"");
        // Lists receives the single-playlist exports and Out the Export All files; both folders
        // exist before any test step runs.
        fs::create_directories(folder_.Path() / L"Lists");
        fs::create_directories(folder_.Path() / L"Out");
    }

    void TearDown() override {
        MainWindowTest::TearDown();
        // After the base teardown, every export window must be closed; a script that left one open
        // fails here.
        EXPECT_EQ(ExportWindow(), nullptr);
        EXPECT_EQ(ExportProfilesWindow(), nullptr);
        EXPECT_EQ(ExportProfileEditorWindow(), nullptr);
    }

    // Phone: relative paths with "/" and LF; Server: the music folder on a share, no #EXTINF lines.
    AppState MakeLibrary() const {
        // The playlists are chosen for the rules that Export All uses to name files. The two named
        // Mix become Mix and Mix (2), "Rock: Best?" becomes "Rock_ Best_", and CON becomes CON_,
        // as the tests below expect.
        AppState state;
        state.playlistGroups.push_back(PlaylistGroup{1, L"Rock", true});
        state.playlists = {
            MakePlaylist(L"Mix", 0,
                         {MakeTrack(L"One", 120, base_ + L"Music\\a.mp3"), MakeTrack(L"Two", 61, L"Q:\\b.mp3"),
                          MakeTrack(L"Radio", -1, L"http://radio.example/live")}),
            MakePlaylist(L"Mix", 0, {MakeTrack(L"Far", 5, L"Q:\\far.mp3")}),
            MakePlaylist(L"Rock: Best?", 1, {MakeTrack(L"Loud", 7, base_ + L"Music\\loud.mp3")}),
            MakePlaylist(L"CON", 1, {MakeTrack(L"Device", 8, base_ + L"Music\\con.mp3")}),
        };
        // The first Mix is selected, so Export Playlist exports that one.
        state.selectedPlaylistIndex = 0;
        state.exportProfiles = {
            MakeProfile(L"Phone", ExportPathStyle::Relative, ExportSeparator::Slash, ExportLineEnds::Lf, {}, true),
            MakeProfile(L"Server", ExportPathStyle::Absolute, ExportSeparator::Backslash, ExportLineEnds::CrLf,
                        {{base_, L"\\\\nas\\music\\"}}, false),
        };
        // Phone was used last, so the export window opens on its row.
        state.lastExportProfileName = L"Phone";
        return state;
    }

    // Passes the steps to RunModalScript, with TopExportWindow as the way to find the window that
    // each step acts in.
    void RunExportScript(UINT command, std::vector<std::function<void()>> steps) {
        RunModalScript(command, std::move(steps), TopExportWindow);
    }

    // Owns the files of one test; base_ is taken from it in SetUp.
    TemporaryFolder folder_;
    std::wstring base_;
};

// Clicking Export is a step of its own; the steps after it see whichever window is still open.
const auto ClickExport = [] { Click(ExportButton()); };

TEST_F(ExportWindowTest, TheExportProposesTheLastProfileAndShowsWhatWillBeWritten) {
    StartWith(MakeLibrary());
    const std::wstring target = base_ + L"Lists\\Mix.m3u8";
    // The Save dialog comes before the window and is answered with the Lists folder; the one
    // queued Yes answers the warning about the problem list.
    saveAnswers = {target};
    messageBoxAnswers = {IDYES};
    RunExportScript(CommandExportM3U8, {
        [&] {
            ASSERT_NE(ExportWindow(), nullptr);
            ExpectModalOverMainWindow(ExportWindow(), L"Export Playlist", 660, 540);
            EXPECT_EQ(GetWindowTextOf(ExportFileText()), target);
            // Row 0 is the plain export, followed by the profiles in their stored order; row 1 is
            // therefore Phone.
            EXPECT_EQ(ComboTexts(ExportProfileCombo()),
                      (std::vector<std::wstring>{L"Plain M3U8: absolute paths, UTF-8, CR LF", L"Phone", L"Server"}));
            EXPECT_EQ(ComboRow(ExportProfileCombo()), 1) << "the profile used last";
            EXPECT_EQ(GetFocus(), ExportProfileCombo());
            // Worked example: the file goes to Lists, so Music\a.mp3 becomes ../Music/a.mp3, while
            // Q:\b.mp3 is on another drive and only changes its separators. The preview separates
            // lines with CR LF even though Phone writes LF, as the file bytes checked at the end
            // show.
            EXPECT_EQ(GetWindowTextOf(ExportPreviewText()),
                      L"#EXTM3U\r\n#EXTINF:120,One\r\n../Music/a.mp3\r\n#EXTINF:61,Two\r\nQ:/b.mp3\r\n"
                      L"#EXTINF:-1,Radio\r\nhttp://radio.example/live\r\n");
            // Only track 2 is listed; the radio URL raises no problem.
            EXPECT_EQ(ListBoxTexts(ExportProblemList()),
                      std::vector<std::wstring>{
                          L"Track 2: on another drive or share, so it stays an absolute path: Q:\\b.mp3"});
        },
        [&] {
            // Server writes absolute paths with base_ replaced by \\nas\music\, uses backslashes
            // and writes no #EXTINF lines.
            ChooseComboRow(ExportProfileCombo(), 2);
            EXPECT_EQ(GetWindowTextOf(ExportPreviewText()),
                      L"#EXTM3U\r\n\\\\nas\\music\\Music\\a.mp3\r\nQ:\\b.mp3\r\nhttp://radio.example/live\r\n");
            // Q:\b.mp3 is under no replaced folder, so the server cannot open it.
            EXPECT_EQ(ListBoxTexts(ExportProblemList()),
                      std::vector<std::wstring>{L"Track 2: not under " + base_ + L": written as Q:\\b.mp3"});
            // The plain export writes absolute paths exactly as stored, with #EXTINF lines and CR
            // LF.
            ChooseComboRow(ExportProfileCombo(), 0);
            EXPECT_EQ(GetWindowTextOf(ExportPreviewText()),
                      L"#EXTM3U\r\n#EXTINF:120,One\r\n" + base_ +
                          L"Music\\a.mp3\r\n#EXTINF:61,Two\r\nQ:\\b.mp3\r\n#EXTINF:-1,Radio\r\n"
                          L"http://radio.example/live\r\n");
            // Back to Phone, so Export writes with it. The Save dialog was asked only once, when
            // the window opened, and choosing profiles wrote nothing.
            ChooseComboRow(ExportProfileCombo(), 1);
            EXPECT_TRUE(proposedFiles.size() == 1 && !fs::exists(target)) << "nothing is written before Export";
        },
        ClickExport,
    });
    // The problem was shown and the user chose to write; then the file and the step.
    ASSERT_EQ(askedMessageBoxes.size(), 2u);
    // The warning comes first, with No as its default button; the queue answers it Yes.
    EXPECT_EQ(askedMessageBoxes[0].text,
              L"Problems found: 1. It is listed in the window. Write the files with it?");
    EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
    EXPECT_EQ(askedMessageBoxes[1].text, L"The playlist was exported successfully.");
    EXPECT_EQ(askedMessageBoxes[1].owner, GetMainWindow());
    // The written bytes carry Phone's LF line ends and relative paths.
    EXPECT_EQ(ReadFileBytes(target),
              "#EXTM3U\n#EXTINF:120,One\n../Music/a.mp3\n#EXTINF:61,Two\nQ:/b.mp3\n#EXTINF:-1,Radio\n"
              "http://radio.example/live\n");
    // The playlist remembers the file it was written to, and Phone stays the profile used last.
    EXPECT_EQ(currentLibrary.playlists[0].filePath, target);
    EXPECT_EQ(currentLibrary.lastExportProfileName, L"Phone");
    // The export is a single undo step and marks the library for saving.
    ASSERT_EQ(libraryHistory.undoSteps.size(), 1u);
    EXPECT_EQ(libraryHistory.undoSteps.back().kind, LibraryStepKind::ExportPlaylist);
    EXPECT_TRUE(appStateDirty);
}

// The problem list scrolls sideways as far as its widest line, measured in its own font, and not at
// all when every line fits.
TEST_F(ExportWindowTest, TheProblemListScrollsSidewaysOnlyForALineWiderThanTheList) {
    AppState library = MakeLibrary();
    // A path of over 300 characters on another drive, so its problem line is far wider than the
    // list.
    const std::wstring longPath = L"Q:\\" + std::wstring(300, L'x') + L"\\b.mp3";
    library.playlists[0] = MakePlaylist(L"Mix", 0, {MakeTrack(L"One", 120, base_ + L"Music\\a.mp3"),
                                                    MakeTrack(L"Two", 61, longPath)});
    StartWith(library);
    saveAnswers = {base_ + L"Lists\\Mix.m3u8"};
    // Returns the list's horizontal extent and its client width in pixels, read afresh at each
    // call.
    const auto extentAndWidth = [] {
        RECT client{};
        GetClientRect(ExportProblemList(), &client);
        return std::pair<int, int>{static_cast<int>(SendMessageW(ExportProblemList(), LB_GETHORIZONTALEXTENT, 0, 0)),
                                   static_cast<int>(client.right)};
    };
    RunExportScript(CommandExportM3U8, {
        [&] {
            ASSERT_NE(ExportWindow(), nullptr);
            const std::vector<std::wstring> lines = ListBoxTexts(ExportProblemList());
            ASSERT_EQ(lines.size(), 1u);
            ASSERT_NE(lines[0].find(longPath), std::wstring::npos);
            const auto [extent, width] = extentAndWidth();
            EXPECT_GT(extent, width);
            // As wide as the line, not some fixed width far beyond it.
            HDC context = GetDC(ExportProblemList());
            // The line is measured in the list's own font, selected into a screen DC and put back
            // before the DC is released.
            const HGDIOBJ original = SelectObject(
                context, reinterpret_cast<HFONT>(SendMessageW(ExportProblemList(), WM_GETFONT, 0, 0)));
            SIZE line{};
            GetTextExtentPoint32W(context, lines[0].c_str(), static_cast<int>(lines[0].size()), &line);
            SelectObject(context, original);
            ReleaseDC(ExportProblemList(), context);
            EXPECT_GE(extent, line.cx);
            // Up to 20 pixels of margin beyond the text are allowed.
            EXPECT_LE(extent, line.cx + 20);
        },
        [&] {
            // The plain export writes absolute paths, so nothing is reported, and the list holds
            // only the short "None." line.
            ChooseComboRow(ExportProfileCombo(), 0);  // plain: absolute paths, no problem
            EXPECT_EQ(ListBoxTexts(ExportProblemList()), std::vector<std::wstring>{L"None."});
            // The extent returns to 0 rather than keeping the earlier width.
            EXPECT_EQ(extentAndWidth().first, 0);
            // Cancel closes the window, as TearDown requires.
            Click(GetDlgItem(ExportWindow(), ExportCancelButtonId));
        },
    });
}

// A problem never passes silently: No keeps the window open, Cancel closes it, and nothing is written.
TEST_F(ExportWindowTest, NothingWithAProblemIsWrittenUnlessTheUserSaysSo) {
    AppState library = MakeLibrary();
    // The profile used last writes the system code page, so the file is proposed as .m3u.
    library.exportProfiles[1].options.encoding = ExportEncoding::SystemCodePage;
    library.lastExportProfileName = L"Server";
    // The playlist remembers a .m3u8 file; worked example: with Server's encoding, road.m3u8 is
    // proposed as road.m3u in the same folder.
    library.playlists[0].filePath = base_ + L"Lists\\road.m3u8";
    StartWith(library);
    const std::wstring target = base_ + L"Lists\\road.m3u";
    saveAnswers = {target};
    // The queued No answers the problem warning.
    messageBoxAnswers = {IDNO};
    RunExportScript(CommandExportM3U8, {
        [&] {
            // Row 2 is Server, the profile used last.
            EXPECT_EQ(ComboRow(ExportProfileCombo()), 2);
            // Phone's relative paths leave Q:\b.mp3 as a problem, so Export will ask.
            ChooseComboRow(ExportProfileCombo(), 1);
        },
        ClickExport,
        [&] {
            EXPECT_NE(ExportWindow(), nullptr) << "No leaves the window open";
            Click(GetDlgItem(ExportWindow(), ExportCancelButtonId));
        },
    });
    // There was one Save dialog, proposing road.m3u, and one message box, the warning answered No;
    // nothing in the library changed.
    ASSERT_EQ(proposedFiles.size(), 1u);
    EXPECT_EQ(proposedFiles[0], target);
    EXPECT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(currentLibrary.playlists[0].filePath, base_ + L"Lists\\road.m3u8");
    EXPECT_EQ(currentLibrary.lastExportProfileName, L"Server") << "only an export changes the profile used last";
    EXPECT_TRUE(libraryHistory.undoSteps.empty());

    // Without profiles the export is the plain one, with no window between the dialog and the file.
    currentLibrary.exportProfiles.clear();
    // With no profile used last and no profiles at all, the next export takes the plain route.
    currentLibrary.lastExportProfileName.clear();
    askedMessageBoxes.clear();
    // The answer gives a new name, yet the proposal stays road.m3u8, matching the plain export's
    // UTF-8 file type.
    saveAnswers = {base_ + L"Lists\\plain.m3u8"};
    // Sent straight to the main window: with no profiles no modal window opens, so no script is
    // needed.
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExportM3U8, 0);
    EXPECT_EQ(proposedFiles.back(), base_ + L"Lists\\road.m3u8");
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].text, L"The playlist was exported successfully.");
    // Worked example: "#EXTM3U\r\n" is 9 bytes and "#EXTINF:120,One\r\n" is 17, so the first 26
    // bytes hold the header and the first #EXTINF line, each ending in CR LF.
    EXPECT_EQ(ReadFileBytes(base_ + L"Lists\\plain.m3u8").substr(0, 26), "#EXTM3U\r\n#EXTINF:120,One\r\n");
}

TEST_F(ExportWindowTest, ExportAllWritesEveryPlaylistOnceAndReportsTheFileThatFailed) {
    // The profile used last writes .m3u files in the system code page.
    AppState library = MakeLibrary();
    // The system code page gives the files the .m3u extension.
    library.exportProfiles[0].options.encoding = ExportEncoding::SystemCodePage;
    StartWith(library);
    const std::wstring out = base_ + L"Out";
    // A folder where one file should go, and an older file of another name.
    fs::create_directory(folder_.Path() / L"Out" / L"Rock_ Best_.m3u");
    WriteFileBytes(folder_.Path() / L"Out" / L"Mix.m3u", "old");
    // Yes to the problem warning and Yes to replacing the older file; the report that follows has
    // only OK.
    messageBoxAnswers = {IDYES, IDYES};
    RunExportScript(CommandExportAllPlaylists, {
        [&] {
            ASSERT_NE(ExportWindow(), nullptr);
            ExpectModalOverMainWindow(ExportWindow(), L"Export All Playlists", 660, 572);
            EXPECT_EQ(ComboTexts(ExportScopeCombo()),
                      (std::vector<std::wstring>{L"All playlists", L"New", L"Rock"}));
            // "All playlists" comes first, then one row for each group.
            EXPECT_EQ(ComboRow(ExportScopeCombo()), 0);
            // The selected playlist remembers no file here, so the folder box starts empty and
            // Export stays disabled until a folder is typed.
            EXPECT_EQ(GetWindowTextOf(ExportFolderEdit()), L"");
            EXPECT_EQ(GetFocus(), ExportFolderEdit());
            EXPECT_EQ(ListBoxTexts(ExportProblemList()),
                      std::vector<std::wstring>{L"Choose a folder for the playlist files."});
            EXPECT_FALSE(IsWindowEnabled(ExportButton()));
        },
        [&] {
            TypeOver(ExportFolderEdit(), out);
            EXPECT_TRUE(IsWindowEnabled(ExportButton()));
            // The first file is shown.
            EXPECT_EQ(GetWindowTextOf(ExportPreviewText()),
                      L"#EXTM3U\r\n#EXTINF:120,One\r\n../Music/a.mp3\r\n#EXTINF:61,Two\r\nQ:/b.mp3\r\n"
                      L"#EXTINF:-1,Radio\r\nhttp://radio.example/live\r\n");
            // Each problem starts with the name of its file; the second Mix is written as Mix
            // (2).m3u.
            EXPECT_EQ(ListBoxTexts(ExportProblemList()),
                      (std::vector<std::wstring>{
                          L"Mix.m3u: Track 2: on another drive or share, so it stays an absolute path: Q:\\b.mp3",
                          L"Mix (2).m3u: Track 1: on another drive or share, so it stays an absolute path: "
                          L"Q:\\far.mp3"}));
        },
        ClickExport,
    });
    ASSERT_EQ(askedMessageBoxes.size(), 3u);
    EXPECT_EQ(askedMessageBoxes[0].text,
              L"Problems found: 2. They are listed in the window. Write the files with them?");
    // The count is 1, the older Mix.m3u; the folder that has Rock's file name is not counted as a
    // file to replace.
    EXPECT_EQ(askedMessageBoxes[1].text, L"Files of these names already in the folder: 1. Replace it?");
    EXPECT_EQ(askedMessageBoxes[1].style, static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
    // 3 of the 4 playlists are written, and the file that could not be written is named by its
    // full path.
    EXPECT_EQ(askedMessageBoxes[2].text, L"Exported 3 playlists to:\n" + out +
                                             L"\n\nThese files could not be written:\n" + out +
                                             L"\\Rock_ Best_.m3u");
    EXPECT_EQ(askedMessageBoxes[2].style, static_cast<UINT>(MB_ICONWARNING));

    EXPECT_EQ(ReadFileBytes(out + L"\\Mix.m3u"), "#EXTM3U\n#EXTINF:120,One\n../Music/a.mp3\n#EXTINF:61,Two\n"
                                                 "Q:/b.mp3\n#EXTINF:-1,Radio\nhttp://radio.example/live\n");
    EXPECT_EQ(ReadFileBytes(out + L"\\Mix (2).m3u"), "#EXTM3U\n#EXTINF:5,Far\nQ:/far.mp3\n");
    // CON is a device name, so its file name takes an underscore.
    EXPECT_EQ(ReadFileBytes(out + L"\\CON_.m3u"), "#EXTM3U\n#EXTINF:8,Device\n../Music/con.mp3\n");
    // The folder that stood in the file's way is left as it was.
    EXPECT_TRUE(fs::is_directory(folder_.Path() / L"Out" / L"Rock_ Best_.m3u"));

    // Each written file is remembered in its playlist, all in one step the user can undo.
    const std::vector<std::wstring> remembered = {out + L"\\Mix.m3u", out + L"\\Mix (2).m3u", L"",
                                                  out + L"\\CON_.m3u"};
    // Index 2 is "Rock: Best?", whose file failed, so that playlist remembers no file.
    for (std::size_t index = 0; index < remembered.size(); ++index) {
        EXPECT_EQ(currentLibrary.playlists[index].filePath, remembered[index]) << index;
    }
    ASSERT_EQ(libraryHistory.undoSteps.size(), 1u);
    EXPECT_EQ(libraryHistory.undoSteps.back().kind, LibraryStepKind::ExportPlaylists);
    // The step counts the 3 playlists written, and the Undo command's name shows that count.
    EXPECT_EQ(libraryHistory.undoSteps.back().count, 3);
    EXPECT_EQ(GetUndoCommandName(), L"&Undo Export 3 Playlists");
    // Undo clears every remembered path again.
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandUndo, 0);
    for (const Playlist& playlist : currentLibrary.playlists) {
        EXPECT_EQ(playlist.filePath, L"");
    }
}

TEST_F(ExportWindowTest, ExportAllOfAGroupChecksTheFolderFirstAndBrowsesForIt) {
    AppState library = MakeLibrary();
    // The selected playlist remembers a file in Lists, so the folder box starts in Lists.
    library.playlists[0].filePath = base_ + L"Lists\\old.m3u8";
    // With no profile used last, the plain export applies: .m3u8 files with CR LF.
    library.lastExportProfileName.clear();
    StartWith(library);
    const std::wstring missing = base_ + L"Missing";
    // The folder the Browse button will receive.
    folderAnswers = {base_ + L"Out"};
    HWND exportWindow = nullptr;
    RunExportScript(CommandExportAllPlaylists, {
        [&] {
            exportWindow = ExportWindow();
            EXPECT_EQ(GetWindowTextOf(ExportFolderEdit()), base_ + L"Lists") << "the folder of the selected playlist";
            EXPECT_EQ(ComboRow(ExportProfileCombo()), 0) << "the plain export when none was used";
            // Row 2 is the Rock group, which holds only "Rock: Best?" and CON.
            ChooseComboRow(ExportScopeCombo(), 2);
            // A folder that does not exist yet; the plain export finds no problem in Rock's two
            // playlists.
            TypeOver(ExportFolderEdit(), missing);
            EXPECT_EQ(ListBoxTexts(ExportProblemList()), std::vector<std::wstring>{L"None."});
        },
        ClickExport,
        [&] {
            ASSERT_NE(ExportWindow(), nullptr) << "a folder that cannot be written keeps the window open";
            Click(GetDlgItem(ExportWindow(), ExportBrowseButtonId));
            EXPECT_EQ(GetWindowTextOf(ExportFolderEdit()), base_ + L"Out");
        },
        ClickExport,
    });
    // Only the create question, asked over the export window, and the report were shown; Missing
    // was never made, so that question did not count as a Yes.
    ASSERT_EQ(askedMessageBoxes.size(), 2u);
    EXPECT_EQ(askedMessageBoxes[0].text, L"This folder does not exist:\n" + missing + L"\n\nCreate it?");
    EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(askedMessageBoxes[0].owner, exportWindow);
    EXPECT_EQ(askedMessageBoxes[1].text, L"Exported 2 playlists to:\n" + base_ + L"Out");
    EXPECT_FALSE(fs::exists(missing));
    std::vector<std::wstring> written;
    // Only the Rock group's two files were written, with the plain export's .m3u8 extension.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_.Path() / L"Out")) {
        written.push_back(entry.path().filename().wstring());
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::wstring>{L"CON_.m3u8", L"Rock_ Best_.m3u8"}));
    // The plain export leaves the profile used last empty.
    EXPECT_EQ(currentLibrary.lastExportProfileName, L"");
}

// A folder that is not there yet is made once the user says so, with the folders above it; one that
// cannot be made is reported with the system's reason, and the window stays for another choice.
TEST_F(ExportWindowTest, ExportAllMakesAMissingFolderAfterAskingOnce) {
    AppState library = MakeLibrary();
    library.lastExportProfileName.clear();
    StartWith(library);
    // A file stands where a folder above the impossible one would have to be.
    WriteFileBytes(folder_.Path() / L"file.txt", "x");
    const std::wstring impossible = base_ + L"file.txt\\Lists";
    // Two folder levels that do not exist yet; both are made together.
    const std::wstring fresh = base_ + L"New\\Lists";
    // The system's words for the failure, as the platform gives them for the folder above it, whose
    // name a file holds.
    ASSERT_FALSE(CreateDirectoryW((base_ + L"file.txt").c_str(), nullptr));
    // GetLastError is read straight after the failing call, before anything else can change it.
    const std::wstring reason = GetWindowsErrorMessage(GetLastError());
    // Yes, the failure's OK, Yes.
    messageBoxAnswers = {IDYES, IDOK, IDYES};
    RunExportScript(CommandExportAllPlaylists, {
        [&] {
            // The problem list looks only at the tracks, so a folder that cannot be made shows no
            // problem there.
            TypeOver(ExportFolderEdit(), impossible);
            EXPECT_EQ(ListBoxTexts(ExportProblemList()), std::vector<std::wstring>{L"None."});
        },
        ClickExport,
        [&] {
            ASSERT_NE(ExportWindow(), nullptr) << "a folder that cannot be made keeps the window open";
            // Another folder is typed over the failed one in the same window.
            TypeOver(ExportFolderEdit(), fresh);
        },
        ClickExport,
    });
    ASSERT_EQ(askedMessageBoxes.size(), 4u);
    EXPECT_EQ(askedMessageBoxes[0].text, L"This folder does not exist:\n" + impossible + L"\n\nCreate it?");
    EXPECT_FALSE(reason.empty());
    // The failure names the folder that was typed and ends with the system's reason; it is an
    // error box, answered OK.
    EXPECT_EQ(askedMessageBoxes[1].text, L"Velmora cannot create this folder:\n" + impossible + L"\n\n" + reason);
    EXPECT_EQ(askedMessageBoxes[1].style, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(askedMessageBoxes[2].text, L"This folder does not exist:\n" + fresh + L"\n\nCreate it?");
    // Asked once: no question about files to replace in a folder just made.
    EXPECT_EQ(askedMessageBoxes[3].text, L"Exported 4 playlists to:\n" + fresh);
    // The plain export writes backslashes and CR LF; the second Mix becomes Mix (2) here too.
    EXPECT_EQ(ReadFileBytes(fresh + L"\\Mix (2).m3u8"), "#EXTM3U\r\n#EXTINF:5,Far\r\nQ:\\far.mp3\r\n");
    // The file that stood in the way is untouched.
    EXPECT_EQ(ReadFileBytes(folder_.Path() / L"file.txt"), "x");

    // In Japanese too.
    EXPECT_EQ(std::wstring(GetUiText(UiText::CreateExportFolderPrefix, AppLanguage::Japanese)) + L"D:\\x" +
                  GetUiText(UiText::CreateExportFolderSuffix, AppLanguage::Japanese),
              L"このフォルダーは存在しません:\nD:\\x\n\n作成しますか？");
    // The Japanese failure prefix ends in a line break, as the English one does before the folder
    // name.
    EXPECT_STREQ(GetUiText(UiText::ExportFolderNotCreated, AppLanguage::Japanese), L"このフォルダーを作成できません:\n");
}

// Text that would break the file and tracks a replacement does not reach are listed before anything
// is written, in both languages; Export leaves out only the tracks that cannot be lines of the file.
TEST_F(ExportWindowTest, TheProblemListNamesTracksThatWouldBreakTheFileOrLieOutsideTheReplacedFolders) {
    AppState library = MakeLibrary();
    // The folder that the replacements start from, with its trailing backslash.
    const std::wstring music = base_ + L"Music\\";
    // Track 2's path holds CR LF followed by an #EXTINF line, track 3 has no path, and track 4
    // lies outside Music.
    library.playlists[0] = MakePlaylist(
        L"Mix", 0, {MakeTrack(L"One", 120, music + L"a.mp3"), MakeTrack(L"Evil", 1, music + L"x\r\n#EXTINF:1,evil.mp3"),
                    MakeTrack(L"Nothing", 2, L""), MakeTrack(L"Old", -1, L"D:\\Old Music\\Song.mp3")});
    // Many replaces Music with text that holds CR LF, and it has four more replaced folders, to
    // show how a long list of folders is shortened in the message.
    library.exportProfiles = {
        MakeProfile(L"Phone", ExportPathStyle::Absolute, ExportSeparator::Slash, ExportLineEnds::Lf,
                    {{music, L"/storage/emulated/0/Music/"}}, true),
        MakeProfile(L"Many", ExportPathStyle::Absolute, ExportSeparator::Backslash, ExportLineEnds::CrLf,
                    {{music, L"x\r\n#EXTINF:1,evil\r\n"}, {L"R:\\B\\", L"/b/"}, {L"R:\\C\\", L"/c/"},
                     {L"R:\\D\\", L"/d/"}, {L"R:\\E\\", L"/e/"}},
                    true),
    };
    StartWith(library);
    const std::wstring target = base_ + L"Lists\\Mix.m3u8";
    saveAnswers = {target};
    messageBoxAnswers = {IDYES};
    // The path as the list shows it: its CR and LF are drawn as visible symbols, so the row stays
    // a single line.
    const std::wstring shownPath = music + L"x\u240D\u240A#EXTINF:1,evil.mp3";
    RunExportScript(CommandExportM3U8, {
        [&] {
            ASSERT_NE(ExportWindow(), nullptr);
            EXPECT_EQ(ListBoxTexts(ExportProblemList()),
                      (std::vector<std::wstring>{
                          L"Track 2: its path holds a control character, such as a line break, a tab or NUL, so it "
                          L"is left out: " + shownPath,
                          L"Track 3: it has no path, so it is left out.",
                          L"Track 4: not under " + music + L": written as D:/Old Music/Song.mp3"}));
            // Phone leaves tracks 2 and 3 out of the preview but keeps track 4, whose path is
            // written as stored with slashes.
            EXPECT_EQ(GetWindowTextOf(ExportPreviewText()),
                      L"#EXTM3U\r\n#EXTINF:120,One\r\n/storage/emulated/0/Music/a.mp3\r\n#EXTINF:-1,Old\r\n"
                      L"D:/Old Music/Song.mp3\r\n");
        },
        [&] {
            // Many's replacement for Music holds control characters, so both tracks under Music
            // are left out.
            ChooseComboRow(ExportProfileCombo(), 2);
            const std::wstring replaced = L"x\u240D\u240A#EXTINF:1,evil\u240D\u240A";
            // Worked example: the message names the first three of the 5 replaced folders and
            // counts the rest as "2 other replaced folders".
            EXPECT_EQ(ListBoxTexts(ExportProblemList()),
                      (std::vector<std::wstring>{
                          L"Track 1: the text that replaces the beginning of its path holds a control character, so "
                          L"it is left out: " + replaced,
                          L"Track 2: the text that replaces the beginning of its path holds a control character, so "
                          L"it is left out: " + replaced,
                          L"Track 3: it has no path, so it is left out.",
                          L"Track 4: not under " + music +
                              L" or R:\\B\\ or R:\\C\\ or 2 other replaced folders: written as D:\\Old Music\\Song.mp3"}));
            // The same lists in Japanese; the language changes while the window is open, and
            // reselecting a profile rebuilds the lists.
            activeLanguage = AppLanguage::Japanese;
            ChooseComboRow(ExportProfileCombo(), 1);
            EXPECT_EQ(ListBoxTexts(ExportProblemList()),
                      (std::vector<std::wstring>{
                          L"トラック 2：パスに制御文字（改行、タブ、NUL など）が含まれているため、書き込まれません: " +
                              shownPath,
                          L"トラック 3：パスがないため、書き込まれません。",
                          L"トラック 4：" + music + L" の下にないため、次のとおり書き込まれます: D:/Old Music/Song.mp3"}));
            ChooseComboRow(ExportProfileCombo(), 2);
            EXPECT_EQ(ListBoxTexts(ExportProblemList()).back(),
                      L"トラック 4：" + music +
                          L"、R:\\B\\、R:\\C\\、ほか 2 個の置き換え元フォルダー のいずれの下にもないため、次のとおり書き込まれます: "
                          L"D:\\Old Music\\Song.mp3");
            // Back to English and to Phone before Export.
            activeLanguage = AppLanguage::English;
            ChooseComboRow(ExportProfileCombo(), 1);
            EXPECT_FALSE(fs::exists(target)) << "nothing is written before Export";
        },
        ClickExport,
    });
    ASSERT_EQ(askedMessageBoxes.size(), 2u);
    // Phone finds 3 problems, tracks 2, 3 and 4; the queued Yes writes the file.
    EXPECT_EQ(askedMessageBoxes[0].text, L"Problems found: 3. They are listed in the window. Write the files with them?");
    EXPECT_EQ(askedMessageBoxes[1].text, L"The playlist was exported successfully.");
    // Tracks 2 and 3 are not lines of the file, and track 4 is written as the list said it would
    // be.
    EXPECT_EQ(ReadFileBytes(target), "#EXTM3U\n#EXTINF:120,One\n/storage/emulated/0/Music/a.mp3\n#EXTINF:-1,Old\n"
                                     "D:/Old Music/Song.mp3\n");
}

// The plain export, with no window between the dialog and the file, refuses a playlist with such a
// track before asking for a file, naming it.
TEST_F(ExportWindowTest, ThePlainExportNamesATrackThatCannotBeALineOfTheFile) {
    AppState library = MakeLibrary();
    library.exportProfiles.clear();
    library.lastExportProfileName.clear();
    // Track 2 has a line feed in its path, and track 3 has no path at all.
    library.playlists[0] = MakePlaylist(L"Mix", 0, {MakeTrack(L"One", 120, base_ + L"a.mp3"),
                                                    MakeTrack(L"Evil", 1, L"C:\\a\nb.mp3"), MakeTrack(L"No", 2, L"")});
    StartWith(library);
    // Refused at once, naming track 2, the first track that cannot be a line.
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExportM3U8, 0);
    // With only the pathless track left, the second refusal names track 1.
    currentLibrary.playlists[0] = MakePlaylist(L"Mix", 0, {MakeTrack(L"No", 2, L"")});
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExportM3U8, 0);
    // Neither attempt reached the Save dialog.
    EXPECT_TRUE(proposedFiles.empty());
    ASSERT_EQ(askedMessageBoxes.size(), 2u);
    EXPECT_EQ(askedMessageBoxes[0].text,
              L"The playlist cannot be exported: the path of track 2 holds a control character, such as a line "
              L"break, a tab or NUL, which no line of an M3U8 file can hold.\n\nC:\\a\u240Ab.mp3");
    EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(askedMessageBoxes[1].text,
              L"The playlist cannot be exported: the path of track 1 is empty: the track has no file.");
}

TEST_F(ExportWindowTest, ProfilesAreMadeEditedAndRemovedInTheirWindow) {
    // An empty library; the profile used last is cleared so that the later checks on it start from
    // empty.
    StartWith(AppState{});
    currentLibrary.lastExportProfileName.clear();
    // Controls are looked up afresh in each step, because the editor is a new window each time it
    // opens.
    const auto editorControl = [](int id) { return GetDlgItem(ExportProfileEditorWindow(), id); };
    const auto listControl = [](int id) { return GetDlgItem(ExportProfilesWindow(), id); };
    // OK to the duplicate name, OK to the bad replacement line, and Yes to removing the profile.
    messageBoxAnswers = {IDOK, IDOK, IDYES};
    RunExportScript(CommandExportProfiles, {
        [&] {
            ASSERT_NE(ExportProfilesWindow(), nullptr);
            ExpectModalOverMainWindow(ExportProfilesWindow(), L"Export Profiles", 440, 340);
            EXPECT_EQ(ListBoxTexts(ExportProfileList()), std::vector<std::wstring>{});
            // Edit and Remove stay disabled while the list is empty.
            EXPECT_FALSE(IsWindowEnabled(listControl(ExportProfileEditId)));
            EXPECT_FALSE(IsWindowEnabled(listControl(ExportProfileRemoveId)));
            Click(listControl(ExportProfileAddId));
        },
        [&] {
            ASSERT_NE(ExportProfileEditorWindow(), nullptr);
            EXPECT_EQ(GetWindowTextOf(ExportProfileEditorWindow()), L"Add Export Profile");
            // The labels come first, "Name:" at their head, with a colon as the other labels have.
            EXPECT_EQ(GetWindowTextOf(GetWindow(ExportProfileEditorWindow(), GW_CHILD)), L"Name:");
            EXPECT_EQ(GetFocus(), ExportProfileNameEdit());
            // A new profile starts as the plain export.
            EXPECT_EQ(IsDlgButtonChecked(ExportProfileEditorWindow(), ProfileAbsoluteRadioId), BST_CHECKED);
            EXPECT_EQ(IsDlgButtonChecked(ExportProfileEditorWindow(), ProfileExtinfCheckId), BST_CHECKED);
            EXPECT_EQ(ComboTexts(ExportProfileEncodingCombo()),
                      (std::vector<std::wstring>{L"UTF-8", L"UTF-8 with byte-order mark",
                                                 L"System code page, for .m3u files"}));
            TypeOver(ExportProfileNameEdit(), L"Phone");
            Click(editorControl(ProfileRelativeRadioId));
            // Spaces around each side and a blank line; when the profile is edited later, they
            // come back trimmed and the blank line dropped.
            TypeOver(ExportProfileReplacementsEdit(), L"  C:\\Music\\  =>  /storage/emulated/0/Music/ \r\n\r\n"
                                                      L"\\\\nas\\music => /mnt/music");
            Click(editorControl(ProfileSlashRadioId));
            // Set without a notification; the row is still saved, as the later edit shows row 1.
            SendMessageW(ExportProfileEncodingCombo(), CB_SETCURSEL, 1, 0);
            Click(editorControl(ProfileLfRadioId));
            // Clicking the checked box clears it.
            Click(editorControl(ProfileExtinfCheckId));
            Click(editorControl(ProfileOkId));
        },
        [&] {
            ASSERT_EQ(ExportProfileEditorWindow(), nullptr);
            EXPECT_EQ(ListBoxTexts(ExportProfileList()), std::vector<std::wstring>{L"Phone"});
            // The new profile is selected in the list.
            EXPECT_EQ(SendMessageW(ExportProfileList(), LB_GETCURSEL, 0, 0), 0);
            EXPECT_TRUE(appStateDirty);
            // Made the profile used last, so that renaming it can be seen to carry that name
            // along.
            currentLibrary.lastExportProfileName = L"Phone";
            Click(listControl(ExportProfileAddId));
        },
        [&] {
            // A name another profile has, without regard to case, and a line that is no replacement.
            TypeOver(ExportProfileNameEdit(), L"PHONE");
            // "PHONE" matches "Phone" without regard to case, so OK is refused and the editor
            // stays open.
            Click(editorControl(ProfileOkId));
            EXPECT_NE(ExportProfileEditorWindow(), nullptr);
            TypeOver(ExportProfileNameEdit(), L"Car");
            // The second line has no text after its arrow, so OK is refused again and that line is
            // named.
            TypeOver(ExportProfileReplacementsEdit(), L"C:\\Music\\ => /sd/\r\nD:\\Music =>");
            Click(editorControl(ProfileOkId));
            EXPECT_NE(ExportProfileEditorWindow(), nullptr);
            // Cancel drops both refused tries; the one profile is left as it was.
            Click(editorControl(ProfileCancelId));
        },
        [&] {
            EXPECT_EQ(currentLibrary.exportProfiles.size(), 1u);
            // Edit the one there is: its values come back, and a new name is followed by the last one used.
            Click(listControl(ExportProfileEditId));
        },
        [&] {
            // Editing reuses the editor under another title, filled with the profile's stored
            // values.
            EXPECT_EQ(GetWindowTextOf(ExportProfileEditorWindow()), L"Edit Export Profile");
            EXPECT_EQ(GetWindowTextOf(ExportProfileNameEdit()), L"Phone");
            // Read back trimmed, one "from => to" pair per line, with the blank line gone.
            EXPECT_EQ(GetWindowTextOf(ExportProfileReplacementsEdit()),
                      L"C:\\Music\\ => /storage/emulated/0/Music/\r\n\\\\nas\\music => /mnt/music");
            EXPECT_EQ(IsDlgButtonChecked(ExportProfileEditorWindow(), ProfileRelativeRadioId), BST_CHECKED);
            EXPECT_EQ(IsDlgButtonChecked(ExportProfileEditorWindow(), ProfileSlashRadioId), BST_CHECKED);
            EXPECT_EQ(IsDlgButtonChecked(ExportProfileEditorWindow(), ProfileLfRadioId), BST_CHECKED);
            EXPECT_EQ(IsDlgButtonChecked(ExportProfileEditorWindow(), ProfileExtinfCheckId), BST_UNCHECKED);
            EXPECT_EQ(ComboRow(ExportProfileEncodingCombo()), 1);
            TypeOver(ExportProfileNameEdit(), L"Car");
            // Row 2 is the system code page.
            SendMessageW(ExportProfileEncodingCombo(), CB_SETCURSEL, 2, 0);
            Click(editorControl(ProfileOkId));
        },
        [&] {
            ASSERT_EQ(currentLibrary.exportProfiles.size(), 1u);
            const ExportOptions& options = currentLibrary.exportProfiles[0].options;
            EXPECT_EQ(currentLibrary.exportProfiles[0].name, L"Car");
            // The rename carries the profile used last along with it.
            EXPECT_EQ(currentLibrary.lastExportProfileName, L"Car");
            EXPECT_EQ(options.paths, ExportPathStyle::Relative);
            EXPECT_EQ(options.replacements,
                      (std::vector<ExportRootReplacement>{{L"C:\\Music\\", L"/storage/emulated/0/Music/"},
                                                          {L"\\\\nas\\music", L"/mnt/music"}}));
            EXPECT_EQ(options.separator, ExportSeparator::Slash);
            EXPECT_EQ(options.encoding, ExportEncoding::SystemCodePage);
            EXPECT_EQ(options.lineEnds, ExportLineEnds::Lf);
            EXPECT_FALSE(options.extinf);
            // Remove asks first; the queued Yes removes the profile.
            Click(listControl(ExportProfileRemoveId));
        },
        [&] {
            EXPECT_EQ(ListBoxTexts(ExportProfileList()), std::vector<std::wstring>{});
            Click(listControl(ExportProfileCloseId));
        },
    });
    ASSERT_EQ(askedMessageBoxes.size(), 3u);
    EXPECT_EQ(askedMessageBoxes[0].text, L"Give the profile a name that no other profile has.");
    EXPECT_EQ(askedMessageBoxes[1].text,
              L"Each line of the replacements needs the beginning of a path, \" => \" and the text that takes its "
              L"place:\nD:\\Music =>");
    EXPECT_EQ(askedMessageBoxes[2].text, L"Remove the export profile \"Car\"?");
    EXPECT_EQ(askedMessageBoxes[2].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_TRUE(currentLibrary.exportProfiles.empty());
    EXPECT_EQ(currentLibrary.lastExportProfileName, L"") << "the plain export once its profile is gone";
    EXPECT_TRUE(libraryHistory.undoSteps.empty()) << "profiles are settings, not steps";
}

// Replacement lines survive a round trip through FormatExportReplacements and
// ParseExportReplacements. A refused text leaves the output untouched and names its bad line,
// trimmed.
TEST(ExportReplacementTextTest, LinesReadBackAsTheyWereWritten) {
    // "D:\a=b" holds a bare "=" and "x => y" holds an arrow of its own; both come back whole, so
    // each line is split at its first arrow.
    const std::vector<ExportRootReplacement> pairs = {{L"C:\\Music\\", L"/storage/emulated/0/Music/"},
                                                      {L"D:\\a=b", L"x => y"}};
    std::vector<ExportRootReplacement> parsed;
    std::wstring badLine;
    ASSERT_TRUE(ParseExportReplacements(FormatExportReplacements(pairs), parsed, badLine));
    EXPECT_EQ(parsed, pairs);
    struct Case {
        std::wstring text;
        bool accepted;
        std::wstring badLine;
        std::size_t count;
    };
    // Worked example: "a =>   " has nothing after its arrow and is refused as "a =>", trimmed.
    // Blank and whitespace-only lines are skipped, so "" and " \r\n\t\n" give no pairs, and "a=>b"
    // needs no spaces around the arrow.
    const Case cases[] = {
        {L"", true, L"", 0},
        {L" \r\n\t\n", true, L"", 0},
        {L"a=>b\nc => d\r\n", true, L"", 2},
        {L"a => b\n => d", false, L"=> d", 0},
        {L"a =>   ", false, L"a =>", 0},
        {L"no arrow here", false, L"no arrow here", 0},
    };
    for (const Case& c : cases) {
        // The output starts with one pair, which a refusal must leave in place and an accepted
        // text replaces.
        std::vector<ExportRootReplacement> result = {{L"kept", L"when refused"}};
        std::wstring line;
        EXPECT_EQ(ParseExportReplacements(c.text, result, line), c.accepted) << testing::PrintToString(c.text);
        EXPECT_EQ(line, c.badLine) << testing::PrintToString(c.text);
        EXPECT_EQ(result.size(), c.accepted ? c.count : 1u) << testing::PrintToString(c.text);
    }
}

}  // namespace
