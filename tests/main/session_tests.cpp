/*
 * These tests check how the main window's session starts from the state file and when it is
 * written back. Each test starts the window through the fixture and reads the shared globals it
 * exposes: the recorded message boxes (askedMessageBoxes), the dirty flag, the current library and
 * the active language. A missing file gives a default session, and closing it unchanged writes
 * nothing. A change marks the session dirty and is saved on close or when the save timer fires. An
 * unreadable file is copied aside under the next free number, with a warning, before a fresh
 * session starts. The original file stays until the first save.
 */
#include "main_window_fixture.h"

#include "main/session/app_session.h"
#include "main/panes/playlist_pane.h"
#include "main/app/startup.h"
#include "support/test_files.h"

#include <commctrl.h>

#include <filesystem>
#include <string>
#include <vector>

// Start-up, the dirty rule and the save points: what reaches the state file, and when.

namespace {

namespace fs = std::filesystem;

// JSON cut off partway through a key, so it cannot parse. Tests compare the kept copy with it byte
// for byte.
constexpr std::string_view CorruptBytes = "{\n  \"version\": 2,\n  \"playlistGroups\": [\n    {\"id\": 0, \"na";

// Playlist Morning sits in the default group with id 0, and Late sits in group 4, Evening.
// selectedPlaylistIndex 1 points at Late, so its row must come out selected.
AppState MakeLibrary() {
    AppState state;
    state.playlistGroups.push_back(PlaylistGroup{4, L"Evening", true});
    state.playlists.push_back(MakePlaylist(L"Morning", 0, {MakeTrack(L"Says", 495), MakeTrack(L"Ode", 301)}));
    state.playlists.push_back(MakePlaylist(L"Late", 4, {MakeTrack(L"Nightfall", 200)}));
    state.selectedPlaylistIndex = 1;
    state.splitterX = 300;
    return state;
}

// The error_code overload turns a failed lookup into false instead of throwing.
bool FileExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

TEST_F(MainWindowTest, FirstStartShowsTheDefaultSessionAndWritesNothingWhenClosedUnchanged) {
    Start();
    EXPECT_TRUE(askedMessageBoxes.empty());
    EXPECT_EQ(GetWindowTextOf(GetMainWindow()), L"Velmora");
    // With no state file, the expected session is one expanded group holding one playlist. Row 1,
    // the playlist, is selected rather than the group header.
    EXPECT_EQ(GetListRows(GetPlaylistListView()), (std::vector<std::wstring>{L"\u25BC New", L"    New Playlist"}));
    EXPECT_EQ(GetSelectedRows(GetPlaylistListView()), std::vector<int>{1});
    RECT window{};
    GetWindowRect(GetMainWindow(), &window);
    EXPECT_EQ(window.right - window.left, 900);
    EXPECT_EQ(window.bottom - window.top, 600);
    EXPECT_TRUE(appStateTrackingEnabled);
    EXPECT_FALSE(appStateDirty) << "sizing and moving during creation must not count as changes";
    EXPECT_EQ(GetMenuItemText(GetMenu(GetMainWindow()), 0, MF_BYPOSITION), L"&File");

    // Nothing changed since start, so closing must leave no state file behind.
    Close();
    EXPECT_EQ(GetMainWindow(), nullptr);
    EXPECT_FALSE(FileExists(StateFilePath()));
}

TEST_F(MainWindowTest, ClosingAfterAChangeWritesTheSessionOnce) {
    Start();
    // A new playlist opens straight into renaming its label.
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandNewPlaylist, 0);
    PumpMessages();
    EXPECT_TRUE(appStateDirty);
    // Cancelling the edit keeps the generated name. Because New Playlist already exists, the name
    // becomes "New Playlist 2", as checked below.
    SendMessageW(GetPlaylistListView(), LVM_CANCELEDITLABEL, 0, 0);
    Close();
    AppState saved;
    ASSERT_EQ(LoadAppStateFromFile(StateFilePath(), saved), AppStateLoadResult::Loaded);
    ASSERT_EQ(saved.playlists.size(), 2u);
    EXPECT_EQ(saved.playlists[1].name, L"New Playlist 2");
    EXPECT_EQ(saved.selectedPlaylistIndex, 1);
    // Besides the playlists, the save records the 900-pixel window size.
    EXPECT_TRUE(saved.hasWindowPosition);
    EXPECT_EQ(saved.windowWidth, 900);
}

TEST_F(MainWindowTest, ALoadedStateBecomesTheSession) {
    AppState library = MakeLibrary();
    library.language = AppLanguage::Japanese;
    library.expandOnlyOneGroup = true;
    library.playlistGroups[0].expanded = false;
    StartWith(library);
    EXPECT_TRUE(askedMessageBoxes.empty());
    EXPECT_EQ(activeLanguage, AppLanguage::Japanese);
    // The test expects one past the highest group id given, which is 4.
    EXPECT_EQ(currentLibrary.nextGroupId, 5);
    // Evening was saved collapsed, yet expandOnlyOneGroup is set. The expected rows show the group
    // holding the selected playlist open and New closed, so Late lands on row 2.
    EXPECT_EQ(GetListRows(GetPlaylistListView()),
              (std::vector<std::wstring>{L"\u25B6 New", L"\u25BC Evening", L"    Late"}));
    EXPECT_EQ(GetSelectedRows(GetPlaylistListView()), std::vector<int>{2});
    EXPECT_EQ(currentLibrary.splitterX, 300);
    // The splitter position of 300 sets the playlist list's right edge.
    EXPECT_EQ(GetChildRect(GetPlaylistListView()).right, 300);
    EXPECT_FALSE(appStateDirty);

    HMENU bar = GetMenu(GetMainWindow());
    EXPECT_EQ(GetMenuItemText(bar, 0, MF_BYPOSITION), L"ファイル");
    EXPECT_EQ(GetMenuItemText(bar, 4, MF_BYPOSITION), L"ヘルプ");
    EXPECT_EQ(GetMenuItemText(GetFileMenu(), CommandExit, MF_BYCOMMAND), L"終了");
    EXPECT_TRUE(IsMenuItemChecked(GetLanguageMenu(), CommandLanguageJapanese, MF_BYCOMMAND));
    EXPECT_FALSE(IsMenuItemChecked(GetLanguageMenu(), CommandLanguageEnglish, MF_BYCOMMAND));
    EXPECT_TRUE(IsMenuItemChecked(GetSettingsMenu(), CommandExpandOnlyOneGroup, MF_BYCOMMAND));
    // The one track on Late lasts 200 seconds, which the status line shows as 00:03:20.
    EXPECT_EQ(GetWindowTextOf(GetStatusText()), L"選択: 0曲 / 00:00:00 | プレイリスト: 1曲 / 00:03:20  ");
    EXPECT_EQ(GetListItemText(GetTrackListView(), 0, 0), L"Nightfall");
}

TEST_F(MainWindowTest, AnUnreadableStateFileIsKeptAsideBeforeTheSessionStartsAfresh) {
    fs::create_directories(StateFolder());
    WriteFileBytes(StateFilePath(), CorruptBytes);
    Start();

    // No copy exists yet, so the first kept copy is numbered 1.
    const fs::path copy = StateFolder() / L"state-unreadable-1.json";
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].owner, nullptr);
    EXPECT_EQ(askedMessageBoxes[0].caption, L"Velmora");
    EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(askedMessageBoxes[0].text,
              L"Saved application state could not be loaded.\nA new session will be started.\n\n"
              L"The unreadable file was kept as:\n" +
                  copy.wstring() +
                  L"\nIt can be repaired with \"velmora-cli state normalize\" or restored by hand.");
    EXPECT_EQ(ReadFileBytes(copy), CorruptBytes);
    EXPECT_EQ(ReadFileBytes(StateFilePath()), CorruptBytes) << "nothing may replace the file before a change";
    EXPECT_EQ(GetListRows(GetPlaylistListView()), (std::vector<std::wstring>{L"\u25BC New", L"    New Playlist"}));
    EXPECT_FALSE(appStateDirty);

    // The first save after a change replaces state.json; the copy stays as it was.
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandNewPlaylist, 0);
    SendMessageW(GetPlaylistListView(), LVM_CANCELEDITLABEL, 0, 0);
    // Firing the save timer by hand runs the deferred save without waiting for it.
    SendMessageW(GetMainWindow(), WM_TIMER, AppStateTimerId, 0);
    AppState saved;
    EXPECT_EQ(LoadAppStateFromFile(StateFilePath(), saved), AppStateLoadResult::Loaded);
    EXPECT_EQ(ReadFileBytes(copy), CorruptBytes);
}

TEST_F(MainWindowTest, EachUnreadableStartKeepsItsOwnCopy) {
    fs::create_directories(StateFolder());
    WriteFileBytes(StateFilePath(), "first damage");
    Start();
    Close();
    // Unregistering the class and resetting the session let the second start run from a clean
    // slate. Only that start's message box stays recorded.
    UnregisterWindowClasses(GetModuleHandleW(nullptr));
    ResetSessionForTest();
    WriteFileBytes(StateFilePath(), "second damage");
    Start();
    // The first copy already holds number 1, so the second damaged file goes to number 2 rather
    // than overwriting it.
    EXPECT_EQ(ReadFileBytes(StateFolder() / L"state-unreadable-1.json"), "first damage");
    EXPECT_EQ(ReadFileBytes(StateFolder() / L"state-unreadable-2.json"), "second damage");
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_NE(askedMessageBoxes[0].text.find(L"state-unreadable-2.json"), std::wstring::npos);
}

TEST_F(MainWindowTest, AStateFileThatCannotBeCopiedIsReportedAsNotKept) {
    // A folder where the file should be: unreadable, and not a file that can be copied.
    fs::create_directories(StateFilePath());
    Start();
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].text,
              L"Saved application state could not be loaded.\nA new session will be started.\n\n"
              L"The unreadable file could not be kept; the next save will replace it.");
    // When copying fails, no numbered file may appear.
    EXPECT_FALSE(FileExists(StateFolder() / L"state-unreadable-1.json"));
}

TEST(StateLoadFailedMessageTest, NamesTheKeptCopyInBothLanguages) {
    ResetSessionForTest();
    // The path only feeds the message text, so no such file has to exist.
    const fs::path copy = L"C:\\Users\\me\\AppData\\Local\\Velmora\\state-unreadable-3.json";
    activeLanguage = AppLanguage::Japanese;
    EXPECT_EQ(FormatStateLoadFailedMessage(copy),
              L"保存されたアプリの状態を読み込めませんでした。\n新しいセッションを開始します。\n\n"
              L"読み込めなかったファイルは次の名前で保管しました:\n"
              L"C:\\Users\\me\\AppData\\Local\\Velmora\\state-unreadable-3.json\n"
              L"\"velmora-cli state normalize\" で修復するか、手作業で元に戻せます。");
    // An empty path selects the wording that says no copy was kept.
    EXPECT_EQ(FormatStateLoadFailedMessage({}),
              L"保存されたアプリの状態を読み込めませんでした。\n新しいセッションを開始します。\n\n"
              L"読み込めなかったファイルを保管できませんでした。次の保存で置き換えられます。");
    // Resetting again stops the Japanese setting from leaking into later tests.
    ResetSessionForTest();
}

TEST_F(MainWindowTest, AStartUpFailureIsReportedInTheLoadedLanguageAndShowsNoWindow) {
    AppState library;
    library.language = AppLanguage::Japanese;
    // The state is saved first so that start-up reads the language before it fails, and the error
    // message comes out in Japanese.
    ASSERT_TRUE(SaveAppStateToFile(library, StateFilePath()));
    // The class is taken already, so registering it fails.
    ASSERT_TRUE(RegisterWindowClasses(GetModuleHandleW(nullptr)));
    EXPECT_FALSE(StartVelmora(GetModuleHandleW(nullptr), SW_SHOWNORMAL));
    EXPECT_EQ(GetMainWindow(), nullptr);
    // A failed start must not leave any window of the class behind.
    EXPECT_EQ(FindWindowW(WindowClassName, nullptr), nullptr);
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].text, L"ウィンドウクラスを登録できませんでした。");
    EXPECT_EQ(askedMessageBoxes[0].caption, L"Velmora");
    EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(askedMessageBoxes[0].owner, nullptr);
}

// A first start with no state file has nothing to keep aside, so no numbered copy may appear.
TEST_F(MainWindowTest, AMissingStateFileIsNotCopied) {
    Start();
    Close();
    std::error_code error;
    EXPECT_FALSE(FileExists(StateFolder() / L"state-unreadable-1.json"));
}

}  // namespace
