/*
 * Drives the whole application through the main window fixture and checks what reaches the state
 * file, and when: at start-up, on close and on the save timer, including the warnings for
 * unreadable, damaged, blocked or held files. Tests start the program with Start or StartWith, act
 * through window messages, then close and inspect the disk with LoadAppStateFromFile or
 * ReadFileBytes. No message box is really shown; each is recorded in askedMessageBoxes and
 * answered from messageBoxAnswers or a replacement uiSeam.showMessageBox. Starting again within
 * one test needs UnregisterWindowClasses and ResetSessionForTest first, because a second
 * registration of the window class fails.
 */
#include "main_window_fixture.h"

#include "main/app/startup.h"
#include "main/panes/playlist_pane.h"
#include "main/panes/send_to.h"
#include "main/session/app_session.h"
#include "main/win32/system_error.h"
#include "main/win32/ui_seam.h"
#include "support/test_files.h"

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// Start-up, the dirty rule and the save points: what reaches the state file, and when.

namespace {

namespace fs = std::filesystem;

// A state file cut off inside a member name, so the reader stops with "Unterminated JSON string.",
// the reason the first unreadable-file test expects.
constexpr std::string_view CorruptBytes = "{\n  \"version\": 2,\n  \"playlistGroups\": [\n    {\"id\": 0, \"na";

// Group 4 is expanded and holds only Late, while Morning stays in group 0; selected index 1 is
// Late. Once loaded, the highest group id 4 makes the next id 5, and Late's single 200-second
// track gives the 00:03:20 in the status bar.
AppState MakeLibrary() {
    AppState state;
    state.playlistGroups.push_back(PlaylistGroup{4, L"Evening", true});
    state.playlists.push_back(MakePlaylist(L"Morning", 0, {MakeTrack(L"Says", 495), MakeTrack(L"Ode", 301)}));
    state.playlists.push_back(MakePlaylist(L"Late", 4, {MakeTrack(L"Nightfall", 200)}));
    state.selectedPlaylistIndex = 1;
    state.splitterX = 300;
    return state;
}

// Uses the error_code overload so that a path that cannot be examined counts as absent instead of
// throwing out of the test.
bool FileExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// With no state file the session is the default: one group with one playlist, the playlist row
// selected, a 900 by 600 window, and tracking on but clean, so closing writes no file.
TEST_F(MainWindowTest, FirstStartShowsTheDefaultSessionAndWritesNothingWhenClosedUnchanged) {
    Start();
    EXPECT_TRUE(askedMessageBoxes.empty());
    EXPECT_EQ(GetWindowTextOf(GetMainWindow()), L"Velmora");
    EXPECT_EQ(GetListRows(GetPlaylistListView()), (std::vector<std::wstring>{L"\u25BC New", L"    New Playlist"}));
    EXPECT_EQ(GetSelectedRows(GetPlaylistListView()), std::vector<int>{1});
    RECT window{};
    GetWindowRect(GetMainWindow(), &window);
    EXPECT_EQ(window.right - window.left, 900);
    EXPECT_EQ(window.bottom - window.top, 600);
    EXPECT_TRUE(appStateTrackingEnabled);
    EXPECT_FALSE(appStateDirty) << "sizing and moving during creation must not count as changes";
    EXPECT_EQ(GetMenuItemText(GetMenu(GetMainWindow()), 0, MF_BYPOSITION), L"&File");

    Close();
    EXPECT_EQ(GetMainWindow(), nullptr);
    EXPECT_FALSE(FileExists(StateFilePath()));
}

TEST_F(MainWindowTest, ClosingAfterAChangeWritesTheSessionOnce) {
    Start();
    // The command adds "New Playlist 2", since the default already has "New Playlist", and opens a
    // label edit; cancelling the edit keeps that proposed name before the close saves.
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandNewPlaylist, 0);
    PumpMessages();
    EXPECT_TRUE(appStateDirty);
    SendMessageW(GetPlaylistListView(), LVM_CANCELEDITLABEL, 0, 0);
    Close();
    AppState saved;
    ASSERT_EQ(LoadAppStateFromFile(StateFilePath(), saved), AppStateLoadResult::Loaded);
    ASSERT_EQ(saved.playlists.size(), 2u);
    EXPECT_EQ(saved.playlists[1].name, L"New Playlist 2");
    EXPECT_EQ(saved.selectedPlaylistIndex, 1);
    EXPECT_TRUE(saved.hasWindowPosition);
    EXPECT_EQ(saved.windowWidth, 900);
}

// Walks menu and its submenus: in Japanese each item has its key in the form "(&X)", and no two
// items of one menu share it. The language names, the Send To applications and the groups and playlists
// of Add to Playlist are names, not commands.
void ExpectJapaneseAccessKeys(HMENU menu, const std::string& where) {
    // Keys found so far in this menu only; each submenu starts its own list, so the same letter
    // may appear at different levels.
    std::wstring keys;
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        const auto item = static_cast<UINT>(position);
        if ((GetMenuState(menu, item, MF_BYPOSITION) & MF_SEPARATOR) != 0) {
            continue;
        }
        std::wstring text = GetMenuItemText(menu, item, MF_BYPOSITION);
        // Drops the shortcut text after the tab so that "(&" is searched in the label alone.
        text = text.substr(0, text.find(L'\t'));
        const std::size_t open = text.find(L"(&");
        EXPECT_NE(open, std::wstring::npos) << where << " item " << position << " has no access key";
        // A label ending right after "(&" has no key character to record; the bound check keeps
        // the read inside the string.
        if (open != std::wstring::npos && open + 2 < text.size()) {
            const wchar_t key = text[open + 2];
            EXPECT_EQ(keys.find(key), std::wstring::npos) << where << " item " << position << " repeats a key";
            keys += key;
        }
        // The three skipped submenus list names rather than commands, so their items need no keys;
        // every other submenu is walked with its position appended to the path.
        HMENU submenu = GetSubMenu(menu, position);
        if (submenu != nullptr && submenu != GetLanguageMenu() && submenu != GetMainWindowParts().menus.trackSendTo &&
            submenu != GetMainWindowParts().menus.trackAddToPlaylist) {
            ExpectJapaneseAccessKeys(submenu, where + " > " + std::to_string(position));
        }
    }
}

TEST_F(MainWindowTest, EveryJapaneseMenuItemHasItsOwnAccessKey) {
    AppState library = MakeLibrary();
    library.language = AppLanguage::Japanese;
    StartWith(library);
    ExpectJapaneseAccessKeys(GetMenu(GetMainWindow()), "menu bar");
}

TEST_F(MainWindowTest, ALoadedStateBecomesTheSession) {
    AppState library = MakeLibrary();
    library.language = AppLanguage::Japanese;
    library.expandOnlyOneGroup = true;
    // Group 0 collapsed with expand-only-one on: the collapsed "New" row hides Morning, so Late,
    // the selected playlist at index 1, is row 2.
    library.playlistGroups[0].expanded = false;
    StartWith(library);
    EXPECT_TRUE(askedMessageBoxes.empty());
    EXPECT_EQ(activeLanguage, AppLanguage::Japanese);
    EXPECT_EQ(currentLibrary.nextGroupId, 5);
    EXPECT_EQ(GetListRows(GetPlaylistListView()),
              (std::vector<std::wstring>{L"\u25B6 New", L"\u25BC Evening", L"    Late"}));
    EXPECT_EQ(GetSelectedRows(GetPlaylistListView()), std::vector<int>{2});
    EXPECT_EQ(currentLibrary.splitterX, 300);
    // The splitter at 300 puts the playlist list's right edge at x = 300.
    EXPECT_EQ(GetChildRect(GetPlaylistListView()).right, 300);
    EXPECT_FALSE(appStateDirty);

    HMENU bar = GetMenu(GetMainWindow());
    EXPECT_EQ(GetMenuItemText(bar, 0, MF_BYPOSITION), L"ファイル(&F)");
    EXPECT_EQ(GetMenuItemText(bar, 1, MF_BYPOSITION), L"編集(&E)");
    EXPECT_EQ(GetMenuItemText(bar, 5, MF_BYPOSITION), L"ヘルプ(&H)");
    EXPECT_EQ(GetMenuItemText(GetFileMenu(), CommandExit, MF_BYCOMMAND), L"終了(&X)");
    EXPECT_TRUE(IsMenuItemChecked(GetLanguageMenu(), CommandLanguageJapanese, MF_BYCOMMAND));
    EXPECT_FALSE(IsMenuItemChecked(GetLanguageMenu(), CommandLanguageEnglish, MF_BYCOMMAND));
    EXPECT_TRUE(IsMenuItemChecked(GetSettingsMenu(), CommandExpandOnlyOneGroup, MF_BYCOMMAND));
    EXPECT_EQ(GetWindowTextOf(GetStatusText()), L"選択: 0曲 / 00:00:00 | プレイリスト: 1曲 / 00:03:20  ");
    EXPECT_EQ(GetListItemText(GetTrackListView(), 0, 0), L"Nightfall");
}

TEST_F(MainWindowTest, AnUnreadableStateFileIsKeptAsideBeforeTheSessionStartsAfresh) {
    fs::create_directories(StateFolder());
    WriteFileBytes(StateFilePath(), CorruptBytes);
    Start();

    const fs::path copy = StateFolder() / L"state-unreadable-1.json";
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    // No window exists yet when the file is read, so the warning has no owner.
    EXPECT_EQ(askedMessageBoxes[0].owner, nullptr);
    EXPECT_EQ(askedMessageBoxes[0].caption, L"Velmora");
    EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(askedMessageBoxes[0].text,
              L"Saved application state could not be loaded.\nA new session will be started.\n\n"
              L"Reason: Unterminated JSON string.\n\n"
              L"The unreadable file was kept as:\n" +
                  copy.wstring() +
                  L"\nIt can be repaired with \"velmora-cli state normalize\" or restored by hand.");
    EXPECT_EQ(ReadFileBytes(copy), CorruptBytes);
    // The copy is made beside the original, which stays in place until a save replaces it.
    EXPECT_EQ(ReadFileBytes(StateFilePath()), CorruptBytes) << "nothing may replace the file before a change";
    EXPECT_EQ(GetListRows(GetPlaylistListView()), (std::vector<std::wstring>{L"\u25BC New", L"    New Playlist"}));
    EXPECT_FALSE(appStateDirty);

    // The first save after a change replaces state.json; the copy stays as it was.
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandNewPlaylist, 0);
    // Cancelling the label edit ends the change, so the timer save that follows writes a complete
    // state over the damaged file.
    SendMessageW(GetPlaylistListView(), LVM_CANCELEDITLABEL, 0, 0);
    TickSaveTimer();
    AppState saved;
    EXPECT_EQ(LoadAppStateFromFile(StateFilePath(), saved), AppStateLoadResult::Loaded);
    EXPECT_EQ(ReadFileBytes(copy), CorruptBytes);
}

TEST_F(MainWindowTest, EachUnreadableStartKeepsItsOwnCopy) {
    fs::create_directories(StateFolder());
    WriteFileBytes(StateFilePath(), "first damage");
    Start();
    Close();
    // Class registration and session are undone before the second start; the reset also drops the
    // first start's recorded box, so only the second warning remains.
    UnregisterWindowClasses(GetModuleHandleW(nullptr));
    ResetSessionForTest();
    WriteFileBytes(StateFilePath(), "second damage");
    Start();
    // The damaged contents differ, so the second start finds -1 taken and uses the next number, 2.
    EXPECT_EQ(ReadFileBytes(StateFolder() / L"state-unreadable-1.json"), "first damage");
    EXPECT_EQ(ReadFileBytes(StateFolder() / L"state-unreadable-2.json"), "second damage");
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_NE(askedMessageBoxes[0].text.find(L"state-unreadable-2.json"), std::wstring::npos);
}

// Starts the program again in the same test, as a user does after closing it.
void RestartProgram() {
    UnregisterWindowClasses(GetModuleHandleW(nullptr));
    ResetSessionForTest();
    ASSERT_TRUE(StartVelmora(GetModuleHandleW(nullptr), SW_SHOWNORMAL));
    PumpMessages();
}

TEST_F(MainWindowTest, AnUnreadableFileAlreadyKeptIsNotCopiedAgain) {
    fs::create_directories(StateFolder());
    WriteFileBytes(StateFilePath(), "damage");
    Start();
    Close();
    // Nothing changed, so nothing replaced the file: the same bytes at every start are kept once.
    const std::wstring firstCopy = (StateFolder() / L"state-unreadable-1.json").wstring();
    // Two more starts with the same damaged bytes both name the first copy and make none of their
    // own.
    for (int start = 0; start < 2; ++start) {
        RestartProgram();
        ASSERT_EQ(askedMessageBoxes.size(), 1u);
        EXPECT_NE(askedMessageBoxes[0].text.find(L"The unreadable file was kept as:\n" + firstCopy + L"\n"),
                  std::wstring::npos)
            << testing::PrintToString(askedMessageBoxes[0].text);
        Close();
    }
    EXPECT_FALSE(FileExists(StateFolder() / L"state-unreadable-2.json"));
    // Other bytes of the same length are another file.
    WriteFileBytes(StateFilePath(), "damagE");
    RestartProgram();
    EXPECT_EQ(ReadFileBytes(StateFolder() / L"state-unreadable-2.json"), "damagE");
    EXPECT_EQ(ReadFileBytes(StateFolder() / L"state-unreadable-1.json"), "damage");
}

// A damaged newer member costs only itself: the library opens, the warning names what was left out,
// and the file as it was is kept before any save can write the library without it.
TEST_F(MainWindowTest, ADamagedNewerMemberIsLeftOutWithAWarningAndTheFileIsKept) {
    fs::create_directories(StateFolder());
    AppState state;
    state.playlists.resize(2);
    state.playlists[0].name = L"Road";
    state.playlists[1].name = L"Home";
    state.selectedPlaylistIndex = 1;
    ASSERT_TRUE(SaveAppStateToFile(state, StateFilePath()));
    // Splices a hand-written exportProfiles member in before groups: "last" is a number where a
    // string is expected, and "extinf" a string where a boolean is expected, giving the two
    // reported errors with their paths.
    std::string bytes = ReadFileBytes(StateFilePath());
    bytes.insert(bytes.find("  \"groups\": "),
                 "  \"exportProfiles\": {\"last\": 3, \"profiles\": [{\"name\": \"Car\", \"extinf\": \"yes\"}]},\n");
    WriteFileBytes(StateFilePath(), bytes);
    Start();
    // Only exportProfiles is dropped; the playlists and the selection load as written.
    ASSERT_EQ(currentLibrary.playlists.size(), 2u);
    EXPECT_EQ(currentLibrary.playlists[1].name, L"Home");
    EXPECT_TRUE(currentLibrary.exportProfiles.empty());
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_ICONWARNING));
    const fs::path copy = StateFolder() / L"state-unreadable-1.json";
    EXPECT_EQ(askedMessageBoxes[0].text,
              L"Your library was loaded, but these settings were damaged and were left out:\n"
              L"exportProfiles.last: Expected JSON string.\n"
              L"exportProfiles.profiles[0]: Expected JSON boolean.\n\n"
              L"The file as it was is kept as:\n" +
                  copy.wstring());
    // The copy holds the spliced bytes, so the left-out settings survive a later save that writes
    // the library without them.
    EXPECT_EQ(ReadFileBytes(copy), bytes);
}

TEST(StateMembersDroppedMessageTest, ListsEachMemberInBothLanguages) {
    // The reset also puts the language back to English, which the second expectation relies on.
    ResetSessionForTest();
    const std::vector<DroppedStateMember> dropped = {{"exportProfiles", "Unexpected JSON token."}};
    activeLanguage = AppLanguage::Japanese;
    // An empty path means no copy was kept, which turns the last paragraph into the warning that
    // the next save leaves these settings out.
    EXPECT_EQ(FormatStateMembersDroppedMessage(dropped, {}),
              L"ライブラリは読み込みましたが、次の設定は壊れていたため読み込みませんでした:\n"
              L"exportProfiles: Unexpected JSON token.\n\n"
              L"元のファイルを保管できませんでした。次の保存ではこれらの設定は書き込まれません。");
    ResetSessionForTest();
    EXPECT_EQ(FormatStateMembersDroppedMessage(dropped, {}),
              L"Your library was loaded, but these settings were damaged and were left out:\n"
              L"exportProfiles: Unexpected JSON token.\n\n"
              L"The file as it was could not be kept; the next save will leave these settings out.");
}

TEST_F(MainWindowTest, AStateFileThatCannotBeCopiedIsReportedAsNotKept) {
    // Held by another program that lets nobody else open it: unreadable, and no copy can be made.
    fs::create_directories(StateFolder());
    WriteFileBytes(StateFilePath(), "{}");
    // Share mode 0 denies every other open, so the reader fails with "Failed to open the state
    // file." and no copy can be read either.
    OpenedFile holder(StateFilePath(), GENERIC_READ, 0);
    ASSERT_TRUE(holder.IsOpen()) << GetLastError();
    Start();
    holder.Close();
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].text,
              L"Saved application state could not be loaded.\nA new session will be started.\n\n"
              L"Reason: Failed to open the state file.\n\n"
              L"The unreadable file could not be kept; the next save will replace it.");
    EXPECT_FALSE(FileExists(StateFolder() / L"state-unreadable-1.json"));
}

TEST_F(MainWindowTest, AFolderInPlaceOfTheStateFileIsReportedAsBlockingEverySave) {
    // create_directories makes a folder under the state file's name; start-up neither copies nor
    // removes it, and the warning says saves are blocked until it goes.
    fs::create_directories(StateFilePath());
    Start();
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].owner, nullptr);
    EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(askedMessageBoxes[0].text,
              L"Velmora cannot use its state file, because a folder has the same name:\n" + StateFilePath().wstring() +
                  L"\n\nA new session will be started, but nothing can be saved until that folder is moved or "
                  L"removed.");
    EXPECT_FALSE(FileExists(StateFolder() / L"state-unreadable-1.json"));
    EXPECT_TRUE(fs::is_directory(StateFilePath()));
}

TEST(StateLoadFailedMessageTest, NamesTheReasonAndTheKeptCopyInBothLanguages) {
    ResetSessionForTest();
    const fs::path copy = L"C:\\Users\\me\\AppData\\Local\\Velmora\\state-unreadable-3.json";
    EXPECT_EQ(FormatStateLoadFailedMessage("Track state is incomplete.", copy),
              L"Saved application state could not be loaded.\nA new session will be started.\n\n"
              L"Reason: Track state is incomplete.\n\n"
              L"The unreadable file was kept as:\n"
              L"C:\\Users\\me\\AppData\\Local\\Velmora\\state-unreadable-3.json\n"
              L"It can be repaired with \"velmora-cli state normalize\" or restored by hand.");
    activeLanguage = AppLanguage::Japanese;
    // The reason is the reader's own English sentence in both languages.
    EXPECT_EQ(FormatStateLoadFailedMessage("Track state is incomplete.", copy),
              L"保存されたアプリの状態を読み込めませんでした。\n新しいセッションを開始します。\n\n"
              L"理由: Track state is incomplete.\n\n"
              L"読み込めなかったファイルは次の名前で保管しました:\n"
              L"C:\\Users\\me\\AppData\\Local\\Velmora\\state-unreadable-3.json\n"
              L"\"velmora-cli state normalize\" で修復するか、手作業で元に戻せます。");
    // An empty reason and an empty path leave out both the reason line and the copy's name, giving
    // only the not-kept sentence.
    EXPECT_EQ(FormatStateLoadFailedMessage("", {}),
              L"保存されたアプリの状態を読み込めませんでした。\n新しいセッションを開始します。\n\n"
              L"読み込めなかったファイルを保管できませんでした。次の保存で置き換えられます。");
    EXPECT_EQ(FormatStateFolderInTheWayMessage(L"C:\\Velmora\\state.json"),
              L"状態ファイルと同じ名前のフォルダーがあるため、状態ファイルを使用できません:\n"
              L"C:\\Velmora\\state.json\n\n"
              L"新しいセッションを開始しますが、このフォルダーを移動または削除するまで何も保存できません。");
    ResetSessionForTest();
}

TEST(StateSaveFailedMessageTest, SaysWhyInTheSystemsWordsAndWhatTheButtonsDoInBothLanguages) {
    ResetSessionForTest();
    const AppStateSaveFailure diskFull{"Failed to write the temporary state file.", ERROR_DISK_FULL};
    // The system's text for the code goes on its own line under the reason; the test reads it from
    // the same function so it does not depend on the system's wording.
    const std::wstring systemText = GetWindowsErrorMessage(ERROR_DISK_FULL);
    ASSERT_FALSE(systemText.empty());
    EXPECT_EQ(FormatStateSaveFailedMessage(diskFull),
              L"The application state could not be saved.\n\n"
              L"Reason: Failed to write the temporary state file.\n" +
                  systemText +
                  L"\n\nRetry saves again. Cancel keeps Velmora open with all your changes, so that you can free "
                  L"disk space or close the program that holds the file first.");
    activeLanguage = AppLanguage::Japanese;
    // Without a system error code there is nothing of the system's to add.
    const AppStateSaveFailure tooLarge{
        "The library is too large to save: the state file would be larger than 2147483647 bytes.", 0};
    // A code of 0 adds no system line: the reason is followed directly by the blank line.
    EXPECT_EQ(FormatStateSaveFailedMessage(tooLarge),
              L"アプリの状態を保存できませんでした。\n\n"
              L"理由: The library is too large to save: the state file would be larger than 2147483647 bytes.\n\n"
              L"[再試行] でもう一度保存します。[キャンセル] を選ぶと、変更をすべて残したまま Velmora を開いておきます。"
              L"先にディスクの空き領域を増やすか、ファイルを使用しているプログラムを閉じてください。");
    ResetSessionForTest();
}

TEST_F(MainWindowTest, AStartUpFailureIsReportedInTheLoadedLanguageAndShowsNoWindow) {
    AppState library;
    library.language = AppLanguage::Japanese;
    ASSERT_TRUE(SaveAppStateToFile(library, StateFilePath()));
    // The class is taken already, so registering it fails.
    ASSERT_TRUE(RegisterWindowClasses(GetModuleHandleW(nullptr)));
    EXPECT_FALSE(StartVelmora(GetModuleHandleW(nullptr), SW_SHOWNORMAL));
    EXPECT_EQ(GetMainWindow(), nullptr);
    // No window of the class is left behind.
    EXPECT_EQ(FindWindowW(WindowClassName, nullptr), nullptr);
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].text, L"ウィンドウクラスを登録できませんでした。");
    EXPECT_EQ(askedMessageBoxes[0].caption, L"Velmora");
    EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(askedMessageBoxes[0].owner, nullptr);
}

TEST_F(MainWindowTest, AMissingStateFileIsNotCopied) {
    Start();
    Close();
    std::error_code error;
    EXPECT_FALSE(FileExists(StateFolder() / L"state-unreadable-1.json"));
}

// Another program holding state.json the way a sync tool or a virus scanner does: it can still be
// read, but a save cannot replace it until the program lets go.
OpenedFile HoldStateFile() {
    // FILE_SHARE_READ lets the reader and a copy open the file, but without write or delete
    // sharing a save cannot replace it.
    return OpenedFile(StateFilePath(), GENERIC_READ, FILE_SHARE_READ);
}

// Set only for the second half of the retry test, so the replacement box can end the hold; reset
// to null afterwards.
OpenedFile* heldForRetry = nullptr;

// The user frees the file while the box is up, then chooses Retry.
int ReleaseTheFileAndRetry(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) {
    // Records the box as the default fake does, so the test can count it, then releases the file
    // before answering so the retried save finds it free.
    askedMessageBoxes.push_back({owner, text, caption, style});
    heldForRetry->Close();
    return IDRETRY;
}

// A change the user made: a new playlist, its proposed name kept.
void AddPlaylist() {
    // Pumps messages after cancelling the edit, unlike AddNewPlaylist below.
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandNewPlaylist, 0);
    SendMessageW(GetPlaylistListView(), LVM_CANCELEDITLABEL, 0, 0);
    PumpMessages();
}

TEST_F(MainWindowTest, ClosingWhenTheSaveFailsKeepsTheWindowUntilARetrySucceeds) {
    StartWith(MakeLibrary());
    AddPlaylist();
    OpenedFile held = HoldStateFile();
    ASSERT_TRUE(held.IsOpen()) << GetLastError();

    // Retry while the file is still held asks again; Cancel keeps the window with the change in it.
    messageBoxAnswers = {IDRETRY, IDCANCEL};
    // The first Retry fails again because the file is still held, so a second box asks and gets
    // Cancel; the window stays open and dirty.
    Close();
    ASSERT_EQ(askedMessageBoxes.size(), 2u);
    const AskedMessageBox& box = askedMessageBoxes[0];
    EXPECT_EQ(box.owner, GetMainWindow());
    EXPECT_EQ(box.caption, L"Velmora");
    // The save warning belongs to the main window and offers Retry and Cancel, unlike the start-up
    // warnings, which have no owner.
    EXPECT_EQ(box.style, static_cast<UINT>(MB_ICONWARNING | MB_RETRYCANCEL));
    EXPECT_TRUE(box.text.starts_with(L"The application state could not be saved.\n\n"
                                     L"Reason: Failed to replace the state file.\n"))
        << testing::PrintToString(box.text);
    EXPECT_TRUE(box.text.ends_with(L"\n\nRetry saves again. Cancel keeps Velmora open with all your changes, so "
                                   L"that you can free disk space or close the program that holds the file first."))
        << testing::PrintToString(box.text);
    ASSERT_TRUE(IsWindow(GetMainWindow()));
    EXPECT_TRUE(IsWindowVisible(GetMainWindow()));
    ASSERT_EQ(currentLibrary.playlists.size(), 3u);
    // MakeLibrary has no "New Playlist", so the new one takes the plain name.
    EXPECT_EQ(currentLibrary.playlists[2].name, L"New Playlist");
    const std::vector<std::wstring> rows = GetListRows(GetPlaylistListView());
    EXPECT_NE(std::find(rows.begin(), rows.end(), L"    New Playlist"), rows.end());
    EXPECT_TRUE(appStateDirty);
    // The title marks the failed save while the change exists only in memory.
    EXPECT_EQ(GetWindowTextOf(GetMainWindow()), L"Velmora - not saved");
    AppState onDisk;
    ASSERT_EQ(LoadAppStateFromFile(StateFilePath(), onDisk), AppStateLoadResult::Loaded);
    // The disk still holds the two playlists from before the change.
    EXPECT_EQ(onDisk.playlists.size(), 2u);

    // The cause goes away while the box is up; Retry then saves and the window closes.
    askedMessageBoxes.clear();
    heldForRetry = &held;
    // From here on each box both releases the file and answers Retry, so a single box is expected.
    uiSeam.showMessageBox = ReleaseTheFileAndRetry;
    Close();
    heldForRetry = nullptr;
    EXPECT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(GetMainWindow(), nullptr);
    ASSERT_EQ(LoadAppStateFromFile(StateFilePath(), onDisk), AppStateLoadResult::Loaded);
    ASSERT_EQ(onDisk.playlists.size(), 3u);
    EXPECT_EQ(onDisk.playlists[2].name, L"New Playlist");
}

TEST_F(MainWindowTest, AFailedTimerSaveIsSilentButTheTitleSaysNotSavedUntilASaveSucceeds) {
    AppState library = MakeLibrary();
    library.language = AppLanguage::Japanese;
    StartWith(library);
    AddPlaylist();
    {
        OpenedFile held = HoldStateFile();
        ASSERT_TRUE(held.IsOpen()) << GetLastError();
        // A timer save that fails shows no box; only the title, here in Japanese, tells that the
        // session is unsaved.
        TickSaveTimer();
        EXPECT_TRUE(askedMessageBoxes.empty());
        EXPECT_TRUE(appStateDirty);
        EXPECT_EQ(GetWindowTextOf(GetMainWindow()), L"Velmora - 未保存");
        // The next tick tries again, and stays silent.
        TickSaveTimer();
        EXPECT_TRUE(askedMessageBoxes.empty());
        EXPECT_EQ(GetWindowTextOf(GetMainWindow()), L"Velmora - 未保存");
    }
    // The hold ended with the block, so this tick succeeds, clears the dirty flag and drops the
    // title's suffix.
    TickSaveTimer();
    EXPECT_FALSE(appStateDirty);
    EXPECT_EQ(GetWindowTextOf(GetMainWindow()), L"Velmora");
    AppState onDisk;
    ASSERT_EQ(LoadAppStateFromFile(StateFilePath(), onDisk), AppStateLoadResult::Loaded);
    EXPECT_EQ(onDisk.playlists.size(), 3u);
}

}  // namespace

namespace {

std::vector<std::wstring> SavedPlaylistNames() {
    AppState saved;
    // EXPECT rather than ASSERT, so a failed load still returns a list, empty, and the caller's
    // comparison shows the difference.
    EXPECT_EQ(LoadAppStateFromFile(StateFilePath(), saved), AppStateLoadResult::Loaded);
    std::vector<std::wstring> names;
    for (const Playlist& playlist : saved.playlists) {
        names.push_back(playlist.name);
    }
    return names;
}

// Does not pump messages, so a background write's completion message stays queued until the test
// pumps or waits.
void AddNewPlaylist() {
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandNewPlaylist, 0);
    SendMessageW(GetPlaylistListView(), LVM_CANCELEDITLABEL, 0, 0);
}

// The timer's tick hands a snapshot to the writer thread and returns; what changes meanwhile is the
// next write's, and the session stays unsaved until then.
TEST_F(MainWindowTest, ChangesMadeDuringABackgroundWriteAreSavedByTheNextOne) {
    StartWith(MakeLibrary());
    AddNewPlaylist();
    // Sending WM_TIMER directly starts the background write and returns while it runs.
    SendMessageW(GetMainWindow(), WM_TIMER, AppStateTimerId, 0);
    ASSERT_TRUE(IsBackgroundSaveRunning());
    AddNewPlaylist();
    // A second tick while the write runs leaves it alone.
    SendMessageW(GetMainWindow(), WM_TIMER, AppStateTimerId, 0);
    WaitForBackgroundSave();
    EXPECT_FALSE(IsBackgroundSaveRunning());
    // The snapshot was taken before the second playlist, so the file has three names and the
    // session stays dirty; the title is unchanged because nothing failed.
    EXPECT_EQ(SavedPlaylistNames(), (std::vector<std::wstring>{L"Morning", L"Late", L"New Playlist"}));
    EXPECT_TRUE(appStateDirty);
    EXPECT_EQ(GetWindowTextOf(GetMainWindow()), L"Velmora") << "nothing failed";

    TickSaveTimer();
    EXPECT_EQ(SavedPlaylistNames(),
              (std::vector<std::wstring>{L"Morning", L"Late", L"New Playlist", L"New Playlist 2"}));
    EXPECT_FALSE(appStateDirty);

    // The writer's own message takes the result when the loop runs.
    AddNewPlaylist();
    SendMessageW(GetMainWindow(), WM_TIMER, AppStateTimerId, 0);
    while (IsBackgroundSaveRunning()) {
        // Sleeps up to 50 ms or until input arrives; pumping then lets the writer's message reach
        // the window and clear the dirty flag.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        PumpMessages();
    }
    EXPECT_FALSE(appStateDirty);
    // Five: the two from MakeLibrary and the three added in this test.
    EXPECT_EQ(SavedPlaylistNames().size(), 5u);
}

// Closing waits for the write in progress, then saves what came after it, without a question.
TEST_F(MainWindowTest, ClosingDuringABackgroundWriteWaitsForItAndSavesTheRest) {
    AppState state = MakeLibrary();
    // Large enough that the write is still going when the window closes.
    for (int index = 0; index < 20000; ++index) {
        state.playlists[0].tracks.push_back(MakeTrack(L"Track " + std::to_wstring(index), 180,
                                                      L"C:\\Music\\Album\\" + std::to_wstring(index) + L".flac"));
    }
    StartWith(state);
    AddNewPlaylist();
    SendMessageW(GetMainWindow(), WM_TIMER, AppStateTimerId, 0);
    ASSERT_TRUE(IsBackgroundSaveRunning());
    AddNewPlaylist();
    HWND window = GetMainWindow();
    // Close waits for the running write, then saves the second playlist too, with no question
    // asked.
    Close();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(askedMessageBoxes.empty());
    EXPECT_FALSE(IsBackgroundSaveRunning());
    EXPECT_FALSE(appStateDirty);
    EXPECT_EQ(SavedPlaylistNames(),
              (std::vector<std::wstring>{L"Morning", L"Late", L"New Playlist", L"New Playlist 2"}));
}

}  // namespace
