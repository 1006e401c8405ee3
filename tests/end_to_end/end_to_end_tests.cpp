// Starts the real velmora.exe as its own process, as a user would, and checks what it shows and what it
// leaves on disk. run_end_to_end.sh gives every run a fresh Wine prefix, so the user profile (and with it
// %LOCALAPPDATA%\Velmora) belongs to these tests alone.

#include "end_to_end_fixture.h"

#include "app_state/app_state.h"
#include "support/test_files.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string EmptyEnglishStatus = "Selected: 0 tracks / 00:00:00 | Playlist: 0 tracks / 00:00:00  ";

TEST_F(EndToEnd, FirstStartShowsAnEmptyNewPlaylistAndSavesNothingWhenClosedUnchanged) {
    ChildProcess velmora(VelmoraProgram());
    ASSERT_TRUE(velmora.Started()) << "CreateProcessW failed with " << velmora.StartError();
    const MainWindow main = WaitForMainWindow(velmora);
    ASSERT_NE(main.window, nullptr);
    ASSERT_NE(main.playlists, nullptr) << "expected two list views";
    ASSERT_NE(main.tracks, nullptr);
    ASSERT_NE(main.status, nullptr);

    // Playlists left, tracks right, the status line along the bottom under both.
    const RECT playlists = ScreenRectOf(main.playlists);
    const RECT tracks = ScreenRectOf(main.tracks);
    const RECT status = ScreenRectOf(main.status);
    EXPECT_LE(playlists.right, tracks.left);
    EXPECT_GE(status.top, playlists.bottom);
    EXPECT_GE(status.top, tracks.bottom);
    // The track list asks for its rows when drawing them, so a large playlist costs no copies.
    EXPECT_NE(GetWindowLongPtrW(main.tracks, GWL_STYLE) & LVS_OWNERDATA, 0);

    EXPECT_EQ(WaitForText(main.status, EmptyEnglishStatus), EmptyEnglishStatus);
    EXPECT_EQ(ToUtf8All(ListViewItemTexts(velmora.Handle(), main.playlists)),
              ToUtf8All({L"▼ New", L"    New Playlist"}));
    EXPECT_EQ(ListViewItemCount(main.tracks), 0);

    CloseAndExpectCleanExit(velmora, main.window);
    EXPECT_FALSE(fs::exists(StatePath()));
    // Not even a half-written temporary file: an unchanged session writes nothing.
    if (fs::exists(StateFolder())) {
        EXPECT_TRUE(fs::is_empty(StateFolder()));
    }
}

// Wine keeps a window's menu inside the process that owns it: from here GetMenu gives a handle, but
// GetMenuItemCount gives -1, GetMenuStringW and GetMenuItemInfoW fail with ERROR_MENU_ITEM_NOT_FOUND,
// GetMenuBarInfo fails and oleacc has no menu object (E_NOTIMPL). So the language is read from the status
// line, the column headers and the About box, reached through the menu with the keyboard.
TEST_F(EndToEnd, JapaneseStateShowsTheSavedLibraryInJapanese) {
    AppState saved;
    saved.language = AppLanguage::Japanese;
    saved.playlists.resize(1);
    saved.playlists[0].name = L"夜のドライブ";
    saved.selectedPlaylistIndex = 0;
    for (TrackColumnConfig& column : saved.trackColumns) {
        column.visible = column.id == TrackColumnId::Title || column.id == TrackColumnId::Artist ||
                         column.id == TrackColumnId::Duration;
    }
    fs::create_directories(StateFolder());
    ASSERT_TRUE(SaveAppStateToFile(saved, StatePath()));

    ChildProcess velmora(VelmoraProgram());
    ASSERT_TRUE(velmora.Started()) << "CreateProcessW failed with " << velmora.StartError();
    const MainWindow main = WaitForMainWindow(velmora);
    ASSERT_NE(main.tracks, nullptr);
    ASSERT_NE(main.status, nullptr);

    const std::string japaneseStatus = ToUtf8(L"選択: 0曲 / 00:00:00 | プレイリスト: 0曲 / 00:00:00  ");
    EXPECT_EQ(WaitForText(main.status, japaneseStatus), japaneseStatus);
    const auto rows = ToUtf8All(ListViewItemTexts(velmora.Handle(), main.playlists));
    EXPECT_NE(std::find(rows.begin(), rows.end(), ToUtf8(L"    夜のドライブ")), rows.end())
        << ::testing::PrintToString(rows);
    std::vector<std::string> shownColumns;
    for (const ListViewColumn& column : ListViewColumns(velmora.Handle(), main.tracks)) {
        if (column.width > 0) {
            shownColumns.push_back(ToUtf8(column.title));
        }
    }
    EXPECT_EQ(shownColumns, ToUtf8All({L"タイトル", L"アーティスト", L"長さ"}));

    // Help (ヘルプ), the fifth menu, ends with About.
    ChooseLastItemOfMenu(main.window, HelpMenu);
    const HWND about = velmora.WaitForVisibleWindow(L"#32770", nullptr, SettleTimeout);
    ASSERT_NE(about, nullptr) << "no About box; " << velmora.Describe();
    const MessageBoxView aboutView = ReadMessageBox(about);
    EXPECT_EQ(aboutView.caption, ToUtf8(L"Velmoraについて"));
    EXPECT_TRUE(aboutView.text.starts_with(ToUtf8(L"Velmora\n\nバージョン ")) &&
                aboutView.text.ends_with(ToUtf8(L"\n\nWindows用プレイリスト管理アプリケーション")))
        << aboutView.text;
    PressOk(about);

    CloseAndExpectCleanExit(velmora, main.window);
    // Whatever the session wrote on closing, the next start finds the same library in the same language.
    AppState reloaded;
    ASSERT_EQ(LoadAppStateFromFile(StatePath(), reloaded), AppStateLoadResult::Loaded);
    EXPECT_EQ(reloaded.language, AppLanguage::Japanese);
    EXPECT_EQ(reloaded.playlists, saved.playlists);
    EXPECT_EQ(reloaded.trackColumns, saved.trackColumns);
}

TEST_F(EndToEnd, UnreadableStateIsKeptAsideAndReportedBeforeTheMainWindow) {
    AppState readable;
    readable.playlists.resize(1);
    readable.playlists[0].name = L"Half";
    fs::create_directories(StateFolder());
    ASSERT_TRUE(SaveAppStateToFile(readable, StatePath()));
    const std::string complete = ReadFileBytes(StatePath());

    // Every start with an unreadable file keeps its own numbered copy, so none overwrites an earlier one.
    const struct {
        const char* name;
        std::string bytes;
        const wchar_t* copyName;
    } starts[] = {
        {"valid JSON cut in half", complete.substr(0, complete.size() / 2), L"state-unreadable-1.json"},
        {"not JSON", "{ nope", L"state-unreadable-2.json"},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        WriteFileBytes(StatePath(), start.bytes);
        const fs::path copy = StateFolder() / start.copyName;
        // The warning gives the reader's own sentence.
        AppState unused;
        std::string reason;
        ASSERT_EQ(LoadAppStateFromFile(StatePath(), unused, &reason), AppStateLoadResult::Failed);

        ChildProcess velmora(VelmoraProgram());
        ASSERT_TRUE(velmora.Started()) << "CreateProcessW failed with " << velmora.StartError();
        const HWND box = velmora.WaitForVisibleWindow(L"#32770", nullptr, StartTimeout);
        ASSERT_NE(box, nullptr) << "no message box; " << velmora.Describe();

        // The user reads the warning before any window exists that could save over the file.
        EXPECT_EQ(FindTopLevelWindow(velmora.Id(), L"VelmoraWindow", nullptr), nullptr);
        EXPECT_EQ(ReadFileBytes(StatePath()), start.bytes);
        ASSERT_TRUE(fs::exists(copy));
        EXPECT_EQ(ReadFileBytes(copy), start.bytes);
        const MessageBoxView view = ReadMessageBox(box);
        EXPECT_EQ(view.caption, "Velmora");
        EXPECT_EQ(view.text, "Saved application state could not be loaded.\nA new session will be started."
                             "\n\nReason: " + reason + "\n\nThe unreadable file was kept as:\n" +
                                 ToUtf8(copy.wstring()) +
                                 "\nIt can be repaired with \"velmora-cli state normalize\" or restored by hand.");
        // A warning to acknowledge, not a question.
        ASSERT_EQ(view.buttons.size(), 1u);
        EXPECT_EQ(GetDlgCtrlID(view.buttons[0]), IDOK);

        PressOk(box);
        const MainWindow main = WaitForMainWindow(velmora);
        ASSERT_NE(main.status, nullptr);
        EXPECT_EQ(WaitForText(main.status, EmptyEnglishStatus), EmptyEnglishStatus);
        CloseAndExpectCleanExit(velmora, main.window);

        // Nothing changed, so nothing was saved: the unreadable file is still there to be repaired.
        EXPECT_EQ(ReadFileBytes(StatePath()), start.bytes);
        EXPECT_EQ(ReadFileBytes(copy), start.bytes);
    }
    EXPECT_EQ(ReadFileBytes(StateFolder() / L"state-unreadable-1.json"), starts[0].bytes);
}

// Each settings window, reached through the real menus and its owner's buttons, is modal: its owner
// takes no input while it is open and gets it back when it closes, however it is closed.
TEST_F(EndToEnd, EverySettingsWindowOpensFromTheMenusAndClosesAgain) {
    ChildProcess velmora(VelmoraProgram());
    ASSERT_TRUE(velmora.Started()) << "CreateProcessW failed with " << velmora.StartError();
    const MainWindow main = WaitForMainWindow(velmora);
    ASSERT_NE(main.window, nullptr);

    // Playlist > Organize Playlists..., the menu's last item; closed by its title bar's close button.
    ChooseLastItemOfMenu(main.window, PlaylistMenu);
    HWND organizer = WaitForModal(velmora, L"VelmoraOrganizerWindow", L"Playlist Organizer", main.window);
    ASSERT_NE(organizer, nullptr);
    ASSERT_TRUE(PostMessageW(organizer, WM_CLOSE, 0, 0));
    ExpectClosed(organizer, main.window, "the organizer");

    // Settings > Send To Applications..., then its Add button opens the editor above it.
    ChooseMenuItem(main.window, SettingsMenu, 1);
    HWND sendTo = WaitForModal(velmora, L"VelmoraSendToSettingsWindow", L"Send To Applications", main.window);
    ASSERT_NE(sendTo, nullptr);
    ClickButton(sendTo, SendToAddButtonId);
    HWND editor = WaitForModal(velmora, L"VelmoraSendToEditorWindow", L"Add Send To Application", sendTo);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(IsWindowEnabled(main.window));
    ClickButton(editor, SendToEditorCancelId);
    ExpectClosed(editor, sendTo, "the Send To editor");
    ClickButton(sendTo, SendToCloseButtonId);
    ExpectClosed(sendTo, main.window, "the Send To window");

    // Settings > Track Columns...; closed with Esc.
    ChooseMenuItem(main.window, SettingsMenu, 2);
    HWND columns = WaitForModal(velmora, L"VelmoraTrackColumnsWindow", L"Track Columns", main.window);
    ASSERT_NE(columns, nullptr);
    const HWND focused = GetDlgItem(columns, TrackColumnsListId);
    ASSERT_NE(focused, nullptr);
    PostMessageW(focused, WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageW(focused, WM_KEYUP, VK_ESCAPE, 0xC0000001);
    ExpectClosed(columns, main.window, "the track columns window");

    // Settings > EXTINF Format...: choosing Custom enables Edit, which opens the custom format editor.
    ChooseMenuItem(main.window, SettingsMenu, 3);
    HWND extinf = WaitForModal(velmora, L"VelmoraExtinfFormatWindow", L"EXTINF Format", main.window);
    ASSERT_NE(extinf, nullptr);
    ClickButton(extinf, ExtinfCustomRadioId);
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(extinf, ExtinfEditButtonId)) != FALSE; },
                        SettleTimeout));
    ClickButton(extinf, ExtinfEditButtonId);
    HWND custom = WaitForModal(velmora, L"VelmoraCustomExtinfEditorWindow", L"Custom EXTINF Format", extinf);
    ASSERT_NE(custom, nullptr);
    ClickButton(custom, CustomExtinfCancelId);
    ExpectClosed(custom, extinf, "the custom EXTINF editor");
    ClickButton(extinf, ExtinfCloseButtonId);
    ExpectClosed(extinf, main.window, "the EXTINF window");

    // The main window answers again: its status line still reads as before.
    EXPECT_EQ(WaitForText(main.status, EmptyEnglishStatus), EmptyEnglishStatus);
    CloseAndExpectCleanExit(velmora, main.window);
    // The organizer saved on opening, and the custom format chosen is in the file the session left.
    AppState reloaded;
    ASSERT_EQ(LoadAppStateFromFile(StatePath(), reloaded), AppStateLoadResult::Loaded);
    EXPECT_EQ(reloaded.extinfFormatPreset, ExtinfFormatPreset::Custom);
}

}  // namespace
