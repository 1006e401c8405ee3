/*
 * Drives the main window through the test fixture to check the library's undo history the way the
 * user meets it. It presses Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z as real keys, reads the Edit menu's
 * Undo and Redo items after a WM_INITMENUPOPUP, and looks at what the playlist and track panes
 * select and show after each step. OpenEditMenu turns each item into its text, with " (gray)"
 * appended when it is disabled, so one vector comparison checks names and enabled state together.
 * The last test fills libraryHistory directly with one step of each kind and compares the names
 * built for both languages.
 */
#include "main_window_fixture.h"

#include "main/main_window/commands.h"
#include "main/panes/playlist_pane.h"
#include "main/panes/track_pane.h"
#include "main/panes/undo_commands.h"
#include "main/session/app_session.h"

#include <commctrl.h>

#include <string>
#include <vector>

// Undo and Redo in the main window: the keys, the Edit menu's names, and what the panes show.

namespace {

// "Numbers" with tracks "0" to "59", selected, and "Other" with one track, in a second group.
AppState MakeTwoPlaylistLibrary() {
    // Sixty tracks named by their own index, so the text of a row after a delete shows which
    // tracks remain; group ids 0 and 1 match the group arguments given to MakePlaylist.
    AppState state;
    std::vector<Track> tracks;
    for (int i = 0; i < 60; ++i) {
        tracks.push_back(MakeTrack(std::to_wstring(i), 60));
    }
    state.playlistGroups = {{0, L"New", true}, {1, L"Other group", true}};
    state.playlists = {MakePlaylist(L"Numbers", 0, std::move(tracks)),
                       MakePlaylist(L"Other", 1, {MakeTrack(L"x", 60)})};
    state.selectedPlaylistIndex = 0;
    return state;
}

// The Edit menu as the user opens it.
std::vector<std::wstring> OpenEditMenu() {
    // WM_INITMENUPOPUP goes first so the window can set the Undo and Redo items' text and state
    // before they are read, as it does when the user opens the menu.
    SendMessageW(GetMainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetEditMenu()), 1);
    std::vector<std::wstring> items;
    // Each item becomes its text plus " (gray)" when disabled, so a disabled Redo reads
    // "&Redo\tCtrl+Y (gray)", and one comparison covers both the name and the state.
    for (UINT command : {CommandUndo, CommandRedo}) {
        items.push_back(GetMenuItemText(GetEditMenu(), command, MF_BYCOMMAND) +
                        (IsMenuItemEnabled(GetEditMenu(), command, MF_BYCOMMAND) ? L"" : L" (gray)"));
    }
    return items;
}

// A row is in view when it lies in [top, top + perPage): with top 0 and 20 rows per page, rows 0
// to 19 count and row 20 does not.
bool IsTrackRowVisible(int row) {
    const auto top = static_cast<int>(SendMessageW(GetTrackListView(), LVM_GETTOPINDEX, 0, 0));
    const auto perPage = static_cast<int>(SendMessageW(GetTrackListView(), LVM_GETCOUNTPERPAGE, 0, 0));
    return row >= top && row < top + perPage;
}

TEST_F(MainWindowTest, UndoAndRedoKeysBringBackDeletedTracksSelectedAndInView) {
    StartWith(MakeTwoPlaylistLibrary());
    // At start the history is empty, so both items are gray and show only their bare names.
    EXPECT_EQ(OpenEditMenu(), (std::vector<std::wstring>{L"&Undo\tCtrl+Z (gray)", L"&Redo\tCtrl+Y (gray)"}));

    // Rows 3, 4 and 55, two neighbours and one far away, make a single delete step of three
    // tracks, which leaves 60 - 3 = 57.
    SelectListRows(GetTrackListView(), {3, 4, 55});
    ASSERT_TRUE(FocusForRealKeys(GetTrackListView()));
    PressRealKey(VK_DELETE);
    ASSERT_EQ(currentLibrary.playlists[0].tracks.size(), 57u);
    EXPECT_EQ(OpenEditMenu(),
              (std::vector<std::wstring>{L"&Undo Delete 3 Tracks\tCtrl+Z", L"&Redo\tCtrl+Y (gray)"}));

    // The user looks elsewhere meanwhile: the undo goes back to the playlist and the rows.
    SelectPlaylist(GetMainWindowParts(), 1);
    // The user has moved to playlist 1 and focused the playlist pane, so the undo itself has to
    // reselect playlist 0 and move the focus back to the track list.
    ASSERT_TRUE(FocusForRealKeys(GetPlaylistListView()));
    PressRealKey('Z', {VK_CONTROL});
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 0);
    // Row 1, not 0: pane row 0 is the header of the group "New" and row 1 is the playlist
    // "Numbers".
    EXPECT_EQ(GetSelectedRows(GetPlaylistListView()), std::vector<int>{1});
    ASSERT_EQ(GetListRows(GetTrackListView()).size(), 60u);
    // The deleted tracks come back selected at their old rows, and the first of them is scrolled
    // into view.
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), (std::vector<int>{3, 4, 55}));
    EXPECT_TRUE(IsTrackRowVisible(3));
    EXPECT_EQ(GetFocus(), GetTrackListView());
    // The undone step moves to the redo side: Undo turns gray and Redo takes the step's name.
    EXPECT_EQ(OpenEditMenu(),
              (std::vector<std::wstring>{L"&Undo\tCtrl+Z (gray)", L"&Redo Delete 3 Tracks\tCtrl+Y"}));

    // The redo deletes rows 3, 4 and 55 again and selects row 3 only, which now holds track "5"
    // because tracks "3" and "4" are gone.
    PressRealKey('Y', {VK_CONTROL});
    ASSERT_EQ(GetListRows(GetTrackListView()).size(), 57u);
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), std::vector<int>{3});
    EXPECT_EQ(GetListItemText(GetTrackListView(), 3, 0), L"5");

    // Ctrl+Shift+Z is Redo as well.
    PressRealKey('Z', {VK_CONTROL});
    // The Ctrl+Z just above brings back all 60 tracks, which gives Ctrl+Shift+Z a step to redo.
    ASSERT_EQ(GetListRows(GetTrackListView()).size(), 60u);
    PressRealKey('Z', {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(GetListRows(GetTrackListView()).size(), 57u);
    // A step with nothing to take is gray, and its key does nothing.
    PressRealKey('Y', {VK_CONTROL});
    // Still 57, the count the Ctrl+Shift+Z left.
    EXPECT_EQ(GetListRows(GetTrackListView()).size(), 57u);

    // The redone step leaves the state waiting for a save; once the save timer fires, the file
    // read back holds the last, redone state of 57 tracks and not the original 60.
    EXPECT_TRUE(appStateDirty);
    TickSaveTimer();
    AppState saved;
    ASSERT_EQ(LoadAppStateFromFile(StateFilePath(), saved), AppStateLoadResult::Loaded);
    EXPECT_EQ(saved.playlists[0].tracks.size(), 57u);
}

TEST_F(MainWindowTest, ADeletedPlaylistComesBackWithItsTracksAndANewChangeDropsTheRedo) {
    StartWith(MakeTwoPlaylistLibrary());
    // The single IDYES answers the question the playlist delete asks, so the Delete key removes
    // the selected playlist "Numbers".
    messageBoxAnswers = {IDYES};
    ASSERT_TRUE(FocusForRealKeys(GetPlaylistListView()));
    PressRealKey(VK_DELETE);
    ASSERT_EQ(currentLibrary.playlists.size(), 1u);
    // One playlist is deleted, so the name is singular and has no count.
    EXPECT_EQ(OpenEditMenu()[0], L"&Undo Delete Playlist\tCtrl+Z");

    PressRealKey('Z', {VK_CONTROL});
    ASSERT_EQ(currentLibrary.playlists.size(), 2u);
    // The undo puts "Numbers" back at index 0 and selects it; pane rows show group headers with
    // their mark and playlists indented four spaces, and its 60 tracks return to the track list.
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 0);
    EXPECT_EQ(GetListRows(GetPlaylistListView()),
              (std::vector<std::wstring>{L"\u25BC New", L"    Numbers", L"\u25BC Other group", L"    Other"}));
    EXPECT_EQ(GetSelectedRows(GetPlaylistListView()), std::vector<int>{1});
    EXPECT_EQ(GetListRows(GetTrackListView()).size(), 60u);

    // A new change after an undo: nothing is left to redo.
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandNewPlaylist, 0);
    // The new playlist opens a name edit; cancelling the label edit leaves the default name, and
    // pumping lets posted work finish, so the only new step is New Playlist.
    SendMessageW(GetPlaylistListView(), LVM_CANCELEDITLABEL, 0, 0);
    PumpMessages();
    // A new step after an undo empties the redo side, so Redo is gray again.
    EXPECT_EQ(OpenEditMenu(),
              (std::vector<std::wstring>{L"&Undo New Playlist\tCtrl+Z", L"&Redo\tCtrl+Y (gray)"}));
}

TEST_F(MainWindowTest, EveryStepHasItsNameInBothLanguages) {
    Start();
    // Each case is a step kind with its count and the expected Undo text in both languages. The
    // count shapes only some names: Add and Delete Tracks show it even for 1, Delete Playlists
    // only above 1, and Move Playlist only switches to plural, while Move to Group and Get
    // Metadata ignore it.
    struct Case {
        LibraryStepKind kind;
        int count;
        const wchar_t* english;
        const wchar_t* japanese;
    };
    // Export Playlists with a count of 1 reads like the single-playlist export; only larger counts
    // name the number of playlists.
    const Case cases[] = {
        {LibraryStepKind::NewPlaylist, 1, L"&Undo New Playlist", L"元に戻す(&U): 新しいプレイリストの作成"},
        {LibraryStepKind::ImportPlaylist, 1, L"&Undo Import Playlist", L"元に戻す(&U): プレイリストのインポート"},
        {LibraryStepKind::RenamePlaylist, 1, L"&Undo Rename Playlist", L"元に戻す(&U): プレイリスト名の変更"},
        {LibraryStepKind::DeletePlaylists, 1, L"&Undo Delete Playlist", L"元に戻す(&U): プレイリストの削除"},
        {LibraryStepKind::DeletePlaylists, 4, L"&Undo Delete 4 Playlists", L"元に戻す(&U): 4 個のプレイリストの削除"},
        {LibraryStepKind::MovePlaylist, 1, L"&Undo Move Playlist", L"元に戻す(&U): プレイリストの移動"},
        {LibraryStepKind::MovePlaylist, 2, L"&Undo Move Playlists", L"元に戻す(&U): プレイリストの移動"},
        {LibraryStepKind::MoveToGroup, 3, L"&Undo Move to Group", L"元に戻す(&U): グループへの移動"},
        {LibraryStepKind::NewGroup, 1, L"&Undo New Group", L"元に戻す(&U): 新しいグループの作成"},
        {LibraryStepKind::RenameGroup, 1, L"&Undo Rename Group", L"元に戻す(&U): グループ名の変更"},
        {LibraryStepKind::DeleteGroup, 1, L"&Undo Delete Group", L"元に戻す(&U): グループの削除"},
        {LibraryStepKind::MoveGroup, 1, L"&Undo Move Group", L"元に戻す(&U): グループの移動"},
        {LibraryStepKind::AddTracks, 1, L"&Undo Add 1 Track", L"元に戻す(&U): 1 曲の追加"},
        {LibraryStepKind::AddTracks, 12, L"&Undo Add 12 Tracks", L"元に戻す(&U): 12 曲の追加"},
        {LibraryStepKind::AppendTracks, 7, L"&Undo Import 7 Tracks", L"元に戻す(&U): 7 曲のインポート"},
        {LibraryStepKind::MoveTracks, 2, L"&Undo Move Tracks", L"元に戻す(&U): トラックの移動"},
        {LibraryStepKind::DeleteTracks, 1, L"&Undo Delete 1 Track", L"元に戻す(&U): 1 曲の削除"},
        {LibraryStepKind::DeleteTracks, 3, L"&Undo Delete 3 Tracks", L"元に戻す(&U): 3 曲の削除"},
        {LibraryStepKind::GetMetadata, 9, L"&Undo Get Metadata", L"元に戻す(&U): メタデータの取得"},
        {LibraryStepKind::ExportPlaylist, 1, L"&Undo Export M3U8", L"元に戻す(&U): M3U8形式でのエクスポート"},
        {LibraryStepKind::ExportPlaylists, 1, L"&Undo Export M3U8", L"元に戻す(&U): M3U8形式でのエクスポート"},
        {LibraryStepKind::ExportPlaylists, 12, L"&Undo Export 12 Playlists",
         L"元に戻す(&U): 12 個のプレイリストのエクスポート"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.english)));
        // The history is emptied for each case, so this case's step is the only one on each side.
        ClearLibraryHistory(libraryHistory);
        LibraryStep step;
        step.kind = c.kind;
        step.count = c.count;
        // The same step on both sides lets one case check the Undo name and the Redo name.
        libraryHistory.undoSteps.push_back(step);
        libraryHistory.redoSteps.push_back(step);
        activeLanguage = AppLanguage::English;
        EXPECT_EQ(GetUndoCommandName(), c.english);
        // The Redo name is the Undo name with its first five characters, "&Undo", replaced by
        // "&Redo": "&Undo Add 12 Tracks" becomes "&Redo Add 12 Tracks".
        EXPECT_EQ(GetRedoCommandName(), L"&Redo" + std::wstring(c.english).substr(5));
        activeLanguage = AppLanguage::Japanese;
        EXPECT_EQ(GetUndoCommandName(), c.japanese);
        // In Japanese the first eight characters of the Undo text are its prefix; the Redo text
        // swaps in its own prefix and keeps the rest.
        EXPECT_EQ(GetRedoCommandName(), L"やり直し(&R)" + std::wstring(c.japanese).substr(8));
    }
    // The language and the history are reset so that later tests start in English with an empty
    // history.
    activeLanguage = AppLanguage::English;
    ClearLibraryHistory(libraryHistory);
}

}  // namespace
