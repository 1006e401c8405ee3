/*
 * Checks the command table without a window (enable rules against CommandState values, the
 * accelerator list, the per-list key lookup, the menu texts), then checks the same commands on a
 * live main window through the MainWindowTest fixture. The live tests press real keys and open
 * real menus. ShortcutKeysTest swaps the open, save, dialog-error and shell-execute hooks of
 * uiSeam for recorders that fill the file-scope vectors askedDialogs and propertiesRequests. Those
 * vectors outlive each test, so they are cleared in set-up, in tear-down, and before each case.
 */
#include "main_window_fixture.h"

#include "main/app/startup.h"
#include "main/main_window/commands.h"
#include "main/panes/playlist_pane.h"
#include "main/panes/track_pane.h"
#include "main/win32/ui_seam.h"
#include "support/test_files.h"

#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The command table: its enable rules as a table of states, its shortcuts as the menus show them, and
// every shortcut pressed with real keys on the real window.

namespace {

namespace fs = std::filesystem;

// The commands whose rules the state decides, in the order of the flags below.
constexpr UINT RuledCommands[] = {
    CommandRenamePlaylist,  CommandDeletePlaylist,       CommandExportM3U8,          CommandGetTrackMetadata,
    CommandDeleteTracks,    CommandOpenTracksInExplorer, CommandShowTrackProperties,
};

// Commands that need nothing, and ids that are no command of the table.
constexpr UINT AlwaysEnabled[] = {
    CommandNewPlaylist,        CommandOpenAudioFiles, CommandImportPlaylist, CommandExit,
    CommandOrganizePlaylists,  CommandAbout,          CommandExpandOnlyOneGroup, CommandSelectAllTracks,
    CommandExportAllPlaylists, CommandExportProfiles,
    SendToApplicationCommandBase, 4242,
};

// Each case compares the whole vector of seven flags at once, so the flags must follow
// RuledCommands exactly. In the eleven-track case the third state field is false: Delete stays on,
// but Explorer and Properties turn off.
TEST(CommandEnableRulesTest, EachCommandFollowsTheSelectionItActsOn) {
    struct Case {
        const char* name;
        CommandState state;
        // Rename, Delete Playlist, Export, Get Metadata, Delete, Explorer, Properties; then Send to.
        std::vector<bool> enabled;
        // Expected result of IsSendToMenuEnabled, which the cases show needs both tracks and the
        // last state field. "an application but no track" has that field true and zero tracks, so
        // it gives false.
        bool sendTo;
    };
    const Case cases[] = {
        {"nothing selected", {false, 0, false, false}, {false, false, false, false, false, false, false}, false},
        {"a playlist without selected tracks", {true, 0, false, false}, {true, true, true, false, false, false, false},
         false},
        {"three tracks, an application takes them", {true, 3, true, true}, {true, true, true, true, true, true, true},
         true},
        {"eleven tracks: too many for the shell", {true, 11, false, true}, {true, true, true, true, true, false, false},
         true},
        {"one track no application takes", {true, 1, true, false}, {true, true, true, true, true, true, true}, false},
        {"tracks but no playlist to export", {false, 2, true, true}, {false, false, false, true, true, true, true},
         true},
        {"an application but no track", {true, 0, false, true}, {true, true, true, false, false, false, false}, false},
    };
    for (const Case& c : cases) {
        // Tags every failure inside the loop with the case's name, since all cases share one test.
        SCOPED_TRACE(c.name);
        std::vector<bool> enabled;
        for (UINT command : RuledCommands) {
            // Built in the order of RuledCommands so it lines up with the case's expected vector.
            enabled.push_back(IsCommandEnabled(command, c.state));
        }
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(IsSendToMenuEnabled(c.state), c.sendTo);
        // Runs in every state, so a state that grays any of these, including the unknown id 4242,
        // fails.
        for (UINT command : AlwaysEnabled) {
            EXPECT_TRUE(IsCommandEnabled(command, c.state)) << command;
        }
    }
}

// Both the count and the membership of each expected entry are checked, but not the table's order.
TEST(CommandShortcutsTest, TheAcceleratorTableHoldsTheWindowWideKeys) {
    struct Key {
        BYTE flags;
        WORD key;
        WORD command;
        // The defaulted comparison needs flags, key and command all equal, so Ctrl+Z and
        // Ctrl+Shift+Z count as different keys.
        bool operator==(const Key&) const = default;
    };
    std::vector<Key> keys;
    for (const ACCEL& accelerator : GetMainWindowAccelerators()) {
        keys.push_back({accelerator.fVirt, accelerator.key, accelerator.cmd});
    }
    const std::vector<Key> expected = {
        {FVIRTKEY | FCONTROL, 'N', CommandNewPlaylist},      {FVIRTKEY | FCONTROL, 'E', CommandExportM3U8},
        {FVIRTKEY | FCONTROL, 'M', CommandGetTrackMetadata}, {FVIRTKEY | FALT, VK_RETURN, CommandShowTrackProperties},
        {FVIRTKEY | FCONTROL, 'O', CommandOpenAudioFiles},   {FVIRTKEY | FCONTROL, 'I', CommandImportPlaylist},
        {FVIRTKEY | FCONTROL, 'Z', CommandUndo},             {FVIRTKEY | FCONTROL, 'Y', CommandRedo},
        {FVIRTKEY | FCONTROL | FSHIFT, 'Z', CommandRedoAgain}, {FVIRTKEY | FCONTROL, 'F', CommandFindTracks},
        {FVIRTKEY, VK_F5, CommandCheckMissingFiles},
        {FVIRTKEY | FCONTROL | FSHIFT, 'N', CommandNewPlaylistFromSelection}, {FVIRTKEY, VK_F3, CommandFilterTracks},
    };
    // EXPECT rather than ASSERT, so the membership loop still names which commands are missing
    // when the count differs.
    EXPECT_EQ(keys.size(), expected.size());
    for (const Key& key : expected) {
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << "command " << key.command;
    }
}

// FindListKeyCommand gives 0 when nothing matches. The modifiers must match exactly, so
// Shift+Delete in the track list gives 0 even though plain Delete gives CommandDeleteTracks.
TEST(CommandShortcutsTest, EachListKeepsItsOwnKeys) {
    struct Case {
        ShortcutPlace place;
        WORD key;
        BYTE modifiers;
        UINT command;
    };
    const Case cases[] = {
        {ShortcutPlace::PlaylistList, VK_F2, 0, CommandRenamePlaylist},
        {ShortcutPlace::PlaylistList, VK_DELETE, 0, CommandDeletePlaylist},
        {ShortcutPlace::TrackList, VK_DELETE, 0, CommandDeleteTracks},
        {ShortcutPlace::TrackList, 'A', ControlModifier, CommandSelectAllTracks},
        // Another list's key, or the same key with other modifiers, is nothing.
        {ShortcutPlace::TrackList, VK_F2, 0, 0},
        {ShortcutPlace::PlaylistList, 'A', ControlModifier, 0},
        {ShortcutPlace::TrackList, 'A', 0, 0},
        {ShortcutPlace::TrackList, VK_DELETE, ShiftModifier, 0},
        {ShortcutPlace::PlaylistList, VK_DELETE, ControlModifier, 0},
        // Window-wide keys belong to the accelerator table, not to a list.
        {ShortcutPlace::TrackList, 'N', ControlModifier, 0},
        {ShortcutPlace::MainWindow, VK_DELETE, 0, 0},
    };
    for (const Case& c : cases) {
        // int{} prints the BYTE modifiers as a number instead of a character.
        EXPECT_EQ(FindListKeyCommand(c.place, c.key, c.modifiers), c.command)
            << "place " << static_cast<int>(c.place) << " key " << c.key << " modifiers " << int{c.modifiers};
    }
}

// The key names read the same in both languages, as Windows writes them.
TEST(CommandShortcutsTest, MenuTextsShowTheShortcutAfterATabInBothLanguages) {
    struct Case {
        UINT command;
        UiText text;
        // Read to decide whether to append a tab and the key name to the expected text.
        const wchar_t* shortcut;  // null: no shortcut, no tab
    };
    const Case cases[] = {
        {CommandNewPlaylist, UiText::NewPlaylist, L"Ctrl+N"},
        {CommandOpenAudioFiles, UiText::OpenAudioFiles, L"Ctrl+O"},
        {CommandImportPlaylist, UiText::ImportPlaylist, L"Ctrl+I"},
        {CommandExportM3U8, UiText::ExportM3U8, L"Ctrl+E"},
        {CommandGetTrackMetadata, UiText::GetMetadata, L"Ctrl+M"},
        {CommandShowTrackProperties, UiText::Properties, L"Alt+Enter"},
        {CommandRenamePlaylist, UiText::RenamePlaylist, L"F2"},
        {CommandDeletePlaylist, UiText::DeletePlaylist, L"Del"},
        {CommandDeleteTracks, UiText::Delete, L"Del"},
        {CommandOpenTracksInExplorer, UiText::OpenInExplorer, nullptr},
        {CommandOrganizePlaylists, UiText::OrganizePlaylists, nullptr},
    };
    // GetCommandMenuText takes no language, so the test sets the global activeLanguage. It resets
    // the session first so each language starts from a fresh state.
    for (AppLanguage language : {AppLanguage::English, AppLanguage::Japanese}) {
        ResetSessionForTest();
        activeLanguage = language;
        for (const Case& c : cases) {
            std::wstring expected = GetUiText(c.text, language);
            if (c.shortcut != nullptr) {
                // For example, Ctrl+N expects the New Playlist text in the current language, then
                // a tab, then "Ctrl+N".
                expected += std::wstring(L"\t") + c.shortcut;
            }
            EXPECT_EQ(GetCommandMenuText(c.command), expected) << "language " << static_cast<int>(language);
        }
    }
    // Resets again so the language set here does not carry into later tests.
    ResetSessionForTest();
}

// The access keys of a menu item's text, upper-cased: an "&" marks the next character, "&&" is a
// plain ampersand, and the shortcut after a tab has none.
std::wstring AccessKeysOf(const std::wstring& item) {
    // find returns npos when there is no tab, and substr then keeps the whole text.
    const std::wstring text = item.substr(0, item.find(L'\t'));
    std::wstring keys;
    // Stops one character early, so a lone "&" at the end adds no key. Worked example: L"A && &b":
    // the "&&" is skipped by the extra step, then "&b" adds 'B', giving "B".
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] == L'&') {
            if (text[at + 1] != L'&') {
                // Upper-cased so that "&a" and "&A" count as the same access key.
                keys += static_cast<wchar_t>(std::towupper(text[at + 1]));
            }
            ++at;
        }
    }
    return keys;
}

// Each item one key, no key twice in one menu; empty texts are separators.
void ExpectOneUniqueKeyEach(const std::vector<std::wstring>& texts, const std::string& where) {
    // Holds the keys already used in this one menu; each submenu gets its own call and a fresh
    // set.
    std::wstring used;
    for (const std::wstring& text : texts) {
        if (text.empty()) {
            continue;
        }
        const std::wstring keys = AccessKeysOf(text);
        // ASSERT returns from this helper at once, so keys[0] below is never read from an empty
        // string.
        ASSERT_EQ(keys.size(), 1u) << where << ": " << ::testing::PrintToString(text);
        EXPECT_EQ(used.find(keys[0]), std::wstring::npos) << where << ": " << ::testing::PrintToString(text);
        used += keys[0];
    }
}

// The menu bar and its menus as Windows shows them, each opened as the user opens it; the items
// the user named (Send To applications, groups and playlists) are the user's own texts.
void ExpectMenuKeys(HMENU menu, const std::string& where) {
    // Lets the window fill and enable the popup's items as it would when the user opens it, before
    // the texts are read.
    SendMessageW(GetMainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    std::vector<std::wstring> texts;
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        texts.push_back(GetMenuItemText(menu, static_cast<UINT>(position), MF_BYPOSITION));
    }
    ExpectOneUniqueKeyEach(texts, where);
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        HMENU submenu = GetSubMenu(menu, position);
        const std::wstring& text = texts[static_cast<std::size_t>(position)];
        // The two user-named submenus are recognized by comparing their displayed text with the
        // current language's label. Every other submenu is checked recursively, with the path of
        // texts added to the failure label.
        if (submenu != nullptr && text != T(UiText::SendTo) && text != T(UiText::AddToPlaylist)) {
            ExpectMenuKeys(submenu, where + " > " + ::testing::PrintToString(text));
        }
    }
}

// Builds the window afresh for each language, because the language is part of the library given to
// StartWith.
TEST_F(MainWindowTest, EveryMenuItemHasOneAccessKeyUniqueInItsMenuInBothLanguages) {
    for (AppLanguage language : {AppLanguage::English, AppLanguage::Japanese}) {
        AppState library;
        library.language = language;
        library.playlists = {MakePlaylist(L"Morning", 0, {MakeTrack(L"One", 60, L"C:\\Music\\one.mp3")})};
        library.selectedPlaylistIndex = 0;
        library.sendToApplications = {SendToApplication{L"Player", L"C:\\Apps\\player.exe", L"%files%"}};
        for (TrackColumnConfig& column : library.trackColumns) {
            column.visible = true;  // every column in Sort By
        }
        StartWith(library);
        const std::string name = language == AppLanguage::English ? "English" : "Japanese";
        // A selected track keeps track items in the menus as a user with a selection would see
        // them.
        SelectListRow(GetTrackListView(), 0);
        ExpectMenuKeys(GetMenu(GetMainWindow()), name + " menu bar");

        // (-1, -1) is the position Windows gives for a context menu opened from the keyboard, so
        // the menu opens at the list's own anchor.
        const OpenMenuReading trackMenu = ShowContextMenu(GetTrackListView(), MAKELPARAM(-1, -1));
        ASSERT_TRUE(trackMenu.found);
        ExpectOneUniqueKeyEach(trackMenu.texts, name + " track list's menu");
        const OpenMenuReading playlistMenu = ShowContextMenu(GetPlaylistListView(), MAKELPARAM(-1, -1));
        ASSERT_TRUE(playlistMenu.found);
        ExpectOneUniqueKeyEach(playlistMenu.texts, name + " playlist pane's menu");

        // Order matters: destroy the window, pump so its destruction messages run, and unregister
        // the classes so the next iteration's StartWith can register them again.
        DestroyWindow(GetMainWindow());
        PumpMessages();
        UnregisterWindowClasses(GetModuleHandleW(nullptr));
        ResetSessionForTest();
        RemoveStateFiles();
    }
}

// What the shortcuts ask through the seam.
struct AskedDialog {
    std::wstring title;
    // true when the save dialog was asked for, false for the open dialog.
    bool save = false;
};
// Kept at file scope so the free functions given to the seam can record into them.
std::vector<AskedDialog> askedDialogs;
std::vector<std::wstring> propertiesRequests;

// Names in library order, read straight from currentLibrary rather than from the list view.
std::vector<std::wstring> PlaylistNames() {
    std::vector<std::wstring> names;
    for (const Playlist& playlist : currentLibrary.playlists) {
        names.push_back(playlist.name);
    }
    return names;
}

// Returns FALSE as a cancelled dialog would, so no file is opened after the title is recorded.
BOOL CancelOpenDialog(OPENFILENAMEW* dialog) {
    askedDialogs.push_back({dialog->lpstrTitle, false});
    return FALSE;
}

BOOL CancelSaveDialog(OPENFILENAMEW* dialog) {
    askedDialogs.push_back({dialog->lpstrTitle, true});
    return FALSE;
}

// Zero is the common-dialog error for a plain cancel, so the program treats the FALSE above as the
// user's choice, not a failure.
DWORD NoDialogError() {
    return 0;
}

// Records the file and reports success without running anything.
BOOL RecordProperties(SHELLEXECUTEINFOW* request) {
    propertiesRequests.push_back(request->lpFile);
    return TRUE;
}

class ShortcutKeysTest : public MainWindowTest {
protected:
    // The hooks are installed after the base set-up; the recorders are emptied because they keep
    // their contents between tests.
    void SetUp() override {
        MainWindowTest::SetUp();
        askedDialogs.clear();
        propertiesRequests.clear();
        uiSeam.getOpenFileName = CancelOpenDialog;
        uiSeam.getSaveFileName = CancelSaveDialog;
        uiSeam.getCommonDialogError = NoDialogError;
        uiSeam.shellExecuteEx = RecordProperties;
    }

    void TearDown() override {
        // The base tear-down runs first, and anything recorded while the window closes is then
        // discarded.
        MainWindowTest::TearDown();
        askedDialogs.clear();
        propertiesRequests.clear();
    }

    // "Morning": four tracks whose files exist (the second is a tagged audio file with a stale
    // title); "Evening" and "Night": empty. Morning is selected.
    void StartWithLibrary() {
        std::vector<Track> tracks;
        for (int i = 0; i < 4; ++i) {
            // Gives "track 0.mp3", "track 1.ogg", "track 2.mp3" and "track 3.mp3" in the temporary
            // folder.
            const fs::path path = folder_.Path() / (L"track " + std::to_wstring(i) + (i == 1 ? L".ogg" : L".mp3"));
            if (i == 1) {
                // Only track 1 is a real tagged file, so Ctrl+M has tags to read; the others hold
                // the five bytes "audio".
                fs::copy_file(ExecutableFolder() / L"fixtures" / L"audio" / L"tagged.ogg", path);
            } else {
                WriteFileBytes(path, "audio");
            }
            tracks.push_back(MakeTrack(L"Track " + std::to_wstring(i), 60, path.wstring()));
        }
        AppState state;
        state.playlists = {MakePlaylist(L"Morning", 0, std::move(tracks)), MakePlaylist(L"Evening", 0),
                           MakePlaylist(L"Night", 0)};
        state.selectedPlaylistIndex = 0;
        StartWith(state);
    }

    // The folder that holds the track files for the whole test.
    TemporaryFolder folder_;
};

TEST_F(ShortcutKeysTest, EachShortcutDoesItsCommand) {
    struct Case {
        const char* name;
        // A function rather than a handle, so the list is looked up after StartWithLibrary has
        // made the window.
        std::function<HWND()> focus;
        std::vector<int> selectedTracks;
        WORD key;
        std::vector<WORD> modifiers;
        std::function<void()> check;
    };
    const auto playlistList = [] { return GetPlaylistListView(); };
    const auto trackList = [] { return GetTrackListView(); };
    const Case cases[] = {
        {"Ctrl+N makes a playlist and opens its name for editing", trackList, {}, 'N', {VK_CONTROL},
         [] {
             EXPECT_EQ(PlaylistNames().back(), L"New Playlist");
             // The three starting playlists take indexes 0 to 2, so the appended one is at 3.
             EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 3);
             EXPECT_NE(LabelEditBox(GetPlaylistListView()), nullptr);
         }},
        {"Ctrl+O asks for audio files", playlistList, {}, 'O', {VK_CONTROL},
         [] {
             ASSERT_EQ(askedDialogs.size(), 1u);
             EXPECT_EQ(askedDialogs[0].title, L"Open Audio Files");
             EXPECT_FALSE(askedDialogs[0].save);
         }},
        {"Ctrl+I asks for a playlist file", trackList, {}, 'I', {VK_CONTROL},
         [] {
             ASSERT_EQ(askedDialogs.size(), 1u);
             EXPECT_EQ(askedDialogs[0].title, L"Import Playlist");
         }},
        {"Ctrl+E asks where to export", playlistList, {}, 'E', {VK_CONTROL},
         [] {
             ASSERT_EQ(askedDialogs.size(), 1u);
             EXPECT_EQ(askedDialogs[0].title, L"Export Playlist as M3U8");
             EXPECT_TRUE(askedDialogs[0].save);
         }},
        {"Ctrl+M reads the selected tracks", trackList, {1}, 'M', {VK_CONTROL},
         [] {
             // Only track 1 was selected, and its title now comes from the fixture's tag.
             EXPECT_EQ(currentLibrary.playlists[0].tracks[1].title, Utf8ToWide("夜明けの歌"));
             EXPECT_EQ(currentLibrary.playlists[0].tracks[0].title, L"Track 0") << "a track not selected is not read";
         }},
        {"Alt+Enter shows the selected tracks' properties", trackList, {0, 2}, VK_RETURN, {VK_MENU},
         [] {
             // One request per selected track, in row order, each carrying that track's path.
             ASSERT_EQ(propertiesRequests.size(), 2u);
             EXPECT_EQ(propertiesRequests[0], currentLibrary.playlists[0].tracks[0].path);
             EXPECT_EQ(propertiesRequests[1], currentLibrary.playlists[0].tracks[2].path);
         }},
        {"F2 in the playlist list renames the selected playlist", playlistList, {}, VK_F2, {},
         [] {
             HWND edit = LabelEditBox(GetPlaylistListView());
             ASSERT_NE(edit, nullptr);
             EXPECT_EQ(GetWindowTextOf(edit), L"Morning");
         }},
        {"F2 in the track list does nothing", trackList, {0}, VK_F2, {},
         [] { EXPECT_EQ(LabelEditBox(GetPlaylistListView()), nullptr); }},
        {"Delete in the track list deletes the selected tracks", trackList, {1, 2}, VK_DELETE, {},
         [] {
             EXPECT_EQ(currentLibrary.playlists[0].tracks.size(), 2u);
             EXPECT_EQ(PlaylistNames().size(), 3u) << "no playlist goes";
         }},
        {"Delete in the playlist list deletes the selected playlist", playlistList, {0, 1}, VK_DELETE, {},
         [] {
             // The tracks given here are selected in the track list, but Delete acts on the
             // selected playlist, Morning. Its one confirmation is answered IDYES by the reset in
             // the loop.
             ASSERT_EQ(askedMessageBoxes.size(), 1u) << "Morning holds tracks, so the user is asked";
             EXPECT_EQ(PlaylistNames(), (std::vector<std::wstring>{L"Evening", L"Night"}));
         }},
        {"Ctrl+A in the track list selects every track", trackList, {2}, 'A', {VK_CONTROL},
         [] {
             // Four tracks of 60 seconds each make 00:04:00 in both the selection and the playlist
             // totals.
             EXPECT_EQ(GetSelectedRows(GetTrackListView()), (std::vector<int>{0, 1, 2, 3}));
             EXPECT_EQ(GetWindowTextOf(GetStatusText()),
                       L"Selected: 4 tracks / 00:04:00 | Playlist: 4 tracks / 00:04:00  ");
         }},
        {"Ctrl+A in the playlist list selects no track", playlistList, {2}, 'A', {VK_CONTROL},
         [] { EXPECT_EQ(GetSelectedRows(GetTrackListView()), std::vector<int>{2}); }},
    };
    StartWithLibrary();
    const std::vector<Playlist> start = currentLibrary.playlists;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Escape cancels an edit left open by an earlier case (Ctrl+N, F2), so the restored names
        // are not overwritten when it ends.
        if (HWND edit = LabelEditBox(GetPlaylistListView())) {
            SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 1);
            PumpMessages();
        }
        // Restores playlists and selection, then refreshes both panes so the views match the
        // library before keys are pressed.
        currentLibrary.playlists = start;
        currentLibrary.selectedPlaylistIndex = 0;
        RefreshPlaylistList(GetPlaylistPane());
        RefreshSelectedTrackList(GetMainWindowParts());
        askedDialogs.clear();
        propertiesRequests.clear();
        askedMessageBoxes.clear();
        // Answers the one confirmation the playlist Delete case raises.
        messageBoxAnswers = {IDYES};
        SelectListRows(GetTrackListView(), c.selectedTracks);
        // Fails this case outright when the window cannot take real keyboard focus, since the key
        // press would go elsewhere.
        ASSERT_TRUE(FocusForRealKeys(c.focus()));
        PressRealKey(c.key, c.modifiers);
        c.check();
    }
}

TEST_F(ShortcutKeysTest, AShortcutForAGrayedCommandDoesNothing) {
    StartWithLibrary();
    // No playlist is selected, and the refreshes show that state.
    currentLibrary.selectedPlaylistIndex = -1;
    RefreshPlaylistList(GetPlaylistPane());
    RefreshSelectedTrackList(GetMainWindowParts());
    ASSERT_TRUE(FocusForRealKeys(GetTrackListView()));
    // The enable rules gray Export without a playlist, and Get Metadata and Properties without
    // tracks. The accelerators must then do nothing, and the empty recorders below confirm it.
    for (WORD key : {'E', 'M'}) {
        PressRealKey(key, {VK_CONTROL});
    }
    PressRealKey(VK_RETURN, {VK_MENU});
    EXPECT_TRUE(askedDialogs.empty());
    EXPECT_TRUE(askedMessageBoxes.empty()) << "not even \"No playlist selected.\": the command is gray";
    EXPECT_TRUE(propertiesRequests.empty());
}

// While a name is edited in place, the edit box keeps its keys: they edit the text, never the
// playlists or the tracks.
TEST_F(ShortcutKeysTest, TheRenameBoxKeepsItsOwnKeys) {
    StartWithLibrary();
    ASSERT_TRUE(FocusForRealKeys(GetPlaylistListView()));
    // F2 opens the in-place edit on the selected playlist, Morning, which takes the focus.
    PressRealKey(VK_F2);
    HWND edit = LabelEditBox(GetPlaylistListView());
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(GetFocus(), edit);
    const std::vector<std::wstring> names = PlaylistNames();

    // Puts the caret at 2 so that it is clear whether Ctrl+A moved it.
    SendMessageW(edit, EM_SETSEL, 2, 2);
    PressRealKey('A', {VK_CONTROL});
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Windows' edit box selects the whole name; Wine's leaves the caret. Either way it is the box's.
    EXPECT_TRUE((start == 0 && end == 7) || (start == 2 && end == 2)) << start << ".." << end;
    EXPECT_EQ(GetWindowTextOf(edit), L"Morning");
    // Ctrl+A did not reach the track list's select-all.
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), std::vector<int>{}) << "no track is selected";

    SendMessageW(edit, EM_SETSEL, 0, 0);
    // With the caret at 0, Delete removes 'M', giving "orning".
    PressRealKey(VK_DELETE);
    EXPECT_EQ(GetWindowTextOf(edit), L"orning");
    PressRealKey(VK_RIGHT);
    // After Right, the caret is at 1, so Delete removes 'r' and gives "oning".
    PressRealKey(VK_DELETE);
    EXPECT_EQ(GetWindowTextOf(edit), L"oning") << "the arrow moved the caret";
    PressRealKey('Z', {VK_CONTROL});
    EXPECT_EQ(GetWindowTextOf(edit), L"orning") << "Ctrl+Z undid the last deletion";
    // Alt+Down, which otherwise moves the selected playlist, leaves the playlists, their order and
    // the selection as they were.
    PressRealKey(VK_DOWN, {VK_MENU});
    EXPECT_EQ(PlaylistNames(), names);
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 0);
    EXPECT_EQ(LabelEditBox(GetPlaylistListView()), edit) << "the edit goes on";

    // Enter ends the edit and stores the text, so the playlist is renamed to "orning" and none is
    // added or removed.
    PressRealKey(VK_RETURN);
    EXPECT_EQ(currentLibrary.playlists[0].name, L"orning");
    EXPECT_EQ(currentLibrary.playlists.size(), names.size());
}

// Alt+Up and Alt+Down are taken before the window sees them, so the window used to take Alt for
// pressed alone when it came up, and the menu bar then held the keyboard: the next arrow opened the
// File menu. The keys come as a user gives them: Alt held across two moves while it repeats, or
// released a moment before the arrow.
TEST_F(ShortcutKeysTest, AfterAltArrowsMoveRowsTheNextArrowMovesInTheListNotInTheMenu) {
    // Each entry pairs a key with a flag; a second VK_MENU entry with false repeats Alt while it
    // is held.
    const std::vector<RealKey> twoMovesWhileAltRepeats = {
        {VK_MENU, false}, {VK_DOWN, false}, {VK_DOWN, true}, {VK_MENU, false},
        {VK_DOWN, false}, {VK_DOWN, true},  {VK_MENU, false}, {VK_MENU, true}};
    const std::vector<RealKey> oneMoveAltReleasedFirst = {
        {VK_MENU, false}, {VK_DOWN, false}, {VK_MENU, true}, {VK_DOWN, true}};
    StartWithLibrary();
    const std::vector<Playlist> start = currentLibrary.playlists;
    const auto restart = [&start] {
        currentLibrary.playlists = start;
        currentLibrary.selectedPlaylistIndex = 0;
        RefreshPlaylistList(GetPlaylistPane());
        RefreshSelectedTrackList(GetMainWindowParts());
    };

    for (const auto* keys : {&twoMovesWhileAltRepeats, &oneMoveAltReleasedFirst}) {
        // The first sequence moves the focused row down twice, the second once.
        const int moves = keys == &twoMovesWhileAltRepeats ? 2 : 1;
        SCOPED_TRACE(moves == 2 ? "Alt held across two moves" : "Alt released before the arrow");

        restart();
        ASSERT_TRUE(FocusForRealKeys(GetPlaylistListView()));
        PlayRealKeys(*keys);
        // Morning, which started at 0, is now at the index the moves reached.
        EXPECT_EQ(PlaylistNames()[static_cast<std::size_t>(moves)], L"Morning");
        EXPECT_EQ(currentLibrary.selectedPlaylistIndex, moves);
        PressRealKey(VK_UP);
        EXPECT_EQ(currentLibrary.selectedPlaylistIndex, moves - 1) << "the arrow moved to the playlist above";
        EXPECT_EQ(GetSelectedRows(GetPlaylistListView()), std::vector<int>{moves});

        restart();
        SelectListRows(GetTrackListView(), {0});
        ASSERT_TRUE(FocusForRealKeys(GetTrackListView()));
        PlayRealKeys(*keys);
        // Track 0, selected at row 0, has moved down by the same number of rows.
        EXPECT_EQ(currentLibrary.playlists[0].tracks[static_cast<std::size_t>(moves)].title, L"Track 0");
        PressRealKey(VK_DOWN);
        // A plain Down moves the selection one row below the moved track, proving the list kept
        // the keyboard.
        EXPECT_EQ(GetSelectedRows(GetTrackListView()), std::vector<int>{moves + 1})
            << "the arrow moved to the next track";
    }

    // Alt+Enter is taken the same way.
    PressRealKey(VK_RETURN, {VK_MENU});
    // After the second pass one track is selected at row 2, so exactly one properties request is
    // recorded.
    EXPECT_EQ(propertiesRequests.size(), 1u);
    PressRealKey(VK_UP);
    // Up moves the selection from row 2 to row 1 in the list, so the menu bar did not take the
    // keyboard after Alt+Enter.
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), std::vector<int>{1});
}

}  // namespace
