/*
 * Tests for the main window's track list and status line, run against a window started from a
 * prepared library. Most tests build the same twelve-track library, start the window from it, and
 * drive the list view with its own messages (selection state, column widths, clicks) or call the
 * pane's helpers directly. They then read back the list's rows, columns, selection and focus, the
 * status line's text and style, the saved column configs, and the menu states. The eleven track
 * files are made once and shared by every test that uses that library.
 */
#include "main_window_fixture.h"

#include "main/panes/track_pane.h"
#include "support/test_files.h"

#include <commctrl.h>

#include <filesystem>
#include <string>
#include <vector>

// The track list and the status line: rows from the model, the selection the status line sums
// up, column widths, and the paths the shell commands start from.

namespace {

// The files the tracks below stand for: they exist, so no row is marked missing.
const TemporaryFolder& GetMusicFolder() {
    // Function-local statics build the folder and its files only on the first call and keep them
    // for the rest of the run.
    static const TemporaryFolder folder;
    static const bool made = [] {
        // Files 0.mp3 to 10.mp3, one for each track with a known length; the contents only need to
        // exist.
        for (int i = 0; i < 11; ++i) {
            WriteFileBytes(folder.File(std::to_wstring(i) + L".mp3"), "x");
        }
        return true;
    }();
    // Only the lambda's side effect matters; the cast keeps the unused flag from drawing a
    // warning.
    static_cast<void>(made);
    return folder;
}

// Twelve tracks, one of unknown length at the end (outside most selections).
AppState MakeTwelveTrackLibrary() {
    AppState state;
    std::vector<Track> tracks;
    // Lengths run 200, 210, …, 300 seconds, so the eleven sum to 11 × 250 = 2750 s, the 00:45:50
    // the status line shows.
    for (int i = 0; i < 11; ++i) {
        tracks.push_back(
            MakeTrack(L"Track " + std::to_wstring(i + 1), 200 + i * 10, GetMusicFolder().File(std::to_wstring(i) + L".mp3")));
    }
    // Left with no length and no path, so every total that includes it gets the "+" mark.
    Track unknown;
    unknown.extinfText = L"Unknown length";
    tracks.push_back(unknown);
    // The one-track "Other" playlist (a single 1 s track) gives the tests a second playlist to
    // switch to.
    state.playlists = {MakePlaylist(L"Twelve", 0, std::move(tracks)), MakePlaylist(L"Other", 0, {MakeTrack(L"x", 1)})};
    state.selectedPlaylistIndex = 0;
    return state;
}

// A row of -1 makes LVM_SETITEMSTATE apply to every item, which is how the tests select or clear
// the whole list.
void SetTrackRowsSelected(const std::vector<int>& rows, bool selected) {
    for (int row : rows) {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED;
        item.state = selected ? LVIS_SELECTED : 0;
        SendMessageW(GetTrackListView(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
    // Lets the list's change notifications reach the window before a test reads the status line.
    PumpMessages();
}

TEST_F(MainWindowTest, TheTrackListShowsTheVisibleColumnsOfTheSelectedPlaylist) {
    AppState library = MakeTwelveTrackLibrary();
    // Path shown first, Album hidden, and a column width kept from the last session.
    library.trackColumns = MakeDefaultTrackColumnConfigs();
    // The swap puts Path first and moves the first entry to index 5, which then shows last as
    // Title.
    std::swap(library.trackColumns[0], library.trackColumns[5]);
    library.trackColumns[5].visible = true;
    library.trackColumns[0].visible = true;
    library.trackColumns[2].visible = false;
    // Index 0 is Path after the swap, so list column 0 must come up 333 wide.
    library.trackColumns[0].width = 333;
    StartWith(library);

    EXPECT_EQ(GetColumnHeadings(GetTrackListView()),
              (std::vector<std::wstring>{L"Path", L"Artist", L"Duration", L"Title"}));
    EXPECT_EQ(GetVisibleTrackColumnIds(), (std::vector<TrackColumnId>{TrackColumnId::Path, TrackColumnId::Artist,
                                                                  TrackColumnId::Duration, TrackColumnId::Title}));
    EXPECT_EQ(SendMessageW(GetTrackListView(), LVM_GETCOLUMNWIDTH, 0, 0), 333);
    ASSERT_EQ(GetListRows(GetTrackListView()).size(), 12u);
    EXPECT_EQ(GetListItemText(GetTrackListView(), 1, 0), GetMusicFolder().File(L"1.mp3"));
    // Row 1 is track 2: 200 + 10 = 210 s, shown as 03:30.
    EXPECT_EQ(GetListItemText(GetTrackListView(), 1, 2), L"03:30");
    EXPECT_EQ(GetListItemText(GetTrackListView(), 1, 3), L"Track 2");
    EXPECT_EQ(GetListItemText(GetTrackListView(), 11, 3), L"Unknown length");
    // The track with no length shows an empty Duration cell rather than 00:00.
    EXPECT_EQ(GetListItemText(GetTrackListView(), 11, 2), L"");

    // A cell longer than the list's buffer is cut, never overrun.
    currentLibrary.playlists[0].tracks.EditTrack(0).title = std::wstring(5000, L'x');
    wchar_t small[8];
    LVITEMW item{};
    item.iSubItem = 3;
    item.pszText = small;
    // Room for seven characters and the terminator, so a 5000-character title comes back as seven
    // x's.
    item.cchTextMax = 8;
    SendMessageW(GetTrackListView(), LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::wstring(small), L"xxxxxxx");
}

TEST_F(MainWindowTest, TheStatusLineSumsUpTheSelectionAndThePlaylist) {
    StartWith(MakeTwelveTrackLibrary());
    // Nothing selected gives 0 tracks and 00:00:00; the playlist's 2750 s shows as 00:45:50, and
    // the unknown track adds "+".
    EXPECT_EQ(GetWindowTextOf(GetStatusText()), L"Selected: 0 tracks / 00:00:00 | Playlist: 12 tracks / 00:45:50+  ");
    SetTrackRowsSelected({0, 1, 2}, true);
    // Rows 0 to 2 give 200 + 210 + 220 = 630 s = 00:10:30.
    EXPECT_EQ(GetWindowTextOf(GetStatusText()), L"Selected: 3 tracks / 00:10:30 | Playlist: 12 tracks / 00:45:50+  ");
    SetTrackRowsSelected({1}, false);
    // Clearing row 1 leaves 200 + 220 = 420 s = 00:07:00.
    EXPECT_EQ(GetWindowTextOf(GetStatusText()), L"Selected: 2 tracks / 00:07:00 | Playlist: 12 tracks / 00:45:50+  ");

    // Select all, as Ctrl+A does, then the unknown track alone.
    SetTrackRowsSelected({-1}, true);
    EXPECT_EQ(GetWindowTextOf(GetStatusText()), L"Selected: 12 tracks / 00:45:50+ | Playlist: 12 tracks / 00:45:50+  ");
    SetTrackRowsSelected({-1}, false);
    SetTrackRowsSelected({11}, true);
    // The unknown track alone counts as one track with 0 s, marked "+", and uses the singular
    // "track".
    EXPECT_EQ(GetWindowTextOf(GetStatusText()), L"Selected: 1 track / 00:00:00+ | Playlist: 12 tracks / 00:45:50+  ");
}

// The status line's tooltip: what the "+" means while a total has one, nothing otherwise.
std::wstring GetStatusTipText() {
    // The tip is looked up by the status control's handle as its id, with the control's parent as
    // the owning window.
    HWND status = GetStatusText();
    wchar_t buffer[256]{};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = GetParent(status);
    tool.uId = reinterpret_cast<UINT_PTR>(status);
    tool.lpszText = buffer;
    // wParam gives the buffer size; when no text is set the buffer stays zeroed and an empty
    // string comes back.
    SendMessageW(GetMainWindowParts().statusLine.unknownLengthTip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    return buffer;
}

TEST_F(MainWindowTest, TheStatusLinesTipExplainsThePlusOnlyWhileItShows) {
    StartWith(MakeTwelveTrackLibrary());
    EXPECT_EQ(GetStatusTipText(), L"Some tracks have no known length: the total leaves them out.");
    // The row that shows the one-track "Other" playlist: its total has no unknown length, so there
    // is no "+" and the tip is cleared.
    SelectListRow(GetPlaylistListView(), 2);
    ASSERT_EQ(GetWindowTextOf(GetStatusText()), L"Selected: 0 tracks / 00:00:00 | Playlist: 1 track / 00:00:01  ");
    EXPECT_EQ(GetStatusTipText(), L"");
}

// Shrunk as far as it goes, in either language (the Japanese menu bar is the wider), both lists keep
// their headers and some rows and the status line shows the start of its text.
class SmallestWindowTest : public MainWindowTest {
protected:
    // cut: whether the status text is too long for the smallest window in that language.
    void ShrinkToTheSmallest(AppLanguage language, bool cut) {
        AppState library = MakeTwelveTrackLibrary();
        library.language = language;
        StartWith(library);
        const LONG_PTR roomyStyle = GetWindowLongPtrW(GetStatusText(), GWL_STYLE);
        // At the normal size the status text is right-aligned, so the checks after the shrink show
        // a change of style.
        EXPECT_EQ(roomyStyle & SS_TYPEMASK, SS_RIGHT) << "right-aligned while it fits";
        // A 10×10 request is far below any usable size; the checks below show what the window
        // keeps at its smallest.
        SetWindowPos(GetMainWindow(), nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER);
        PumpMessages();
        RECT client{};
        GetClientRect(GetMainWindow(), &client);
        const RECT playlists = GetChildRect(GetPlaylistListView());
        const RECT tracks = GetChildRect(GetTrackListView());
        const RECT status = GetChildRect(GetStatusText());
        EXPECT_GE(playlists.right - playlists.left, MinimumPaneWidth) << static_cast<int>(language);
        EXPECT_GE(tracks.right - tracks.left, MinimumPaneWidth) << static_cast<int>(language);
        EXPECT_LE(tracks.right, client.right);
        EXPECT_GE(tracks.bottom - tracks.top, MinimumPaneHeight) << static_cast<int>(language);
        // The status line stays at the bottom edge, directly under the track list, with no gap.
        EXPECT_EQ(status.bottom, client.bottom);
        EXPECT_EQ(status.top, tracks.bottom);
        const LONG_PTR style = GetWindowLongPtrW(GetStatusText(), GWL_STYLE);
        // Only English is expected to be cut; the Japanese text fits, because the wider Japanese
        // menu bar keeps the window wider.
        if (cut) {
            EXPECT_EQ(style & SS_TYPEMASK, SS_LEFT) << "the start of the text shows";
            EXPECT_EQ(style & SS_ELLIPSISMASK, SS_ENDELLIPSIS) << "the end is cut with an ellipsis";
        } else {
            EXPECT_EQ(style & SS_TYPEMASK, SS_RIGHT) << "a text that fits stays right-aligned";
        }
    }
};

TEST_F(SmallestWindowTest, BothPanesAndTheStatusLinesStartStayInEnglish) {
    ShrinkToTheSmallest(AppLanguage::English, true);
}

TEST_F(SmallestWindowTest, BothPanesAndTheStatusLinesStartStayInJapanese) {
    ShrinkToTheSmallest(AppLanguage::Japanese, false);
}

// Growing the window widens the last column to the list's edge; the state keeps the user's width.
TEST_F(MainWindowTest, TheLastColumnTakesTheSpareWidthButKeepsItsOwn) {
    StartWith(MakeTwelveTrackLibrary());
    const TrackPane& pane = GetMainWindowParts().trackPane;
    ASSERT_FALSE(pane.columns.empty());
    // The last visible column, the only one that grows with the window.
    const int last = static_cast<int>(pane.columns.size()) - 1;
    // Reads the width the state holds for the last column, or -1 if no config matches it.
    const auto savedWidth = [&] {
        for (const TrackColumnConfig& config : currentLibrary.trackColumns) {
            if (config.id == pane.columns.back()) {
                return config.width;
            }
        }
        return -1;
    };
    // The right edge of the columns is the sum of all the visible column widths.
    const auto columnRight = [&] {
        int right = 0;
        for (int column = 0; column <= last; ++column) {
            right += static_cast<int>(SendMessageW(GetTrackListView(), LVM_GETCOLUMNWIDTH, column, 0));
        }
        return right;
    };
    const int ownWidth = savedWidth();
    SetWindowPos(GetMainWindow(), nullptr, 0, 0, 2400, 700, SWP_NOMOVE | SWP_NOZORDER);
    RECT list{};
    GetClientRect(GetTrackListView(), &list);
    // The columns must not run past the list's client area before the exact check.
    ASSERT_GT(list.right, columnRight() - 1);
    EXPECT_EQ(columnRight(), list.right) << "no empty room right of the columns";
    EXPECT_GT(SendMessageW(GetTrackListView(), LVM_GETCOLUMNWIDTH, last, 0), ownWidth);
    // Saving after the widening must store the user's width, not the width it grew to.
    SaveCurrentTrackColumnWidths(pane);
    EXPECT_EQ(savedWidth(), ownWidth) << "the room taken is not saved";

    // Shrinking the window again gives the spare width back, so the last column returns to the
    // width it had.
    SetWindowPos(GetMainWindow(), nullptr, 0, 0, 400, 400, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(SendMessageW(GetTrackListView(), LVM_GETCOLUMNWIDTH, last, 0), ownWidth) << "back to its own width";

    // A width the user gives it is its own from then on.
    SendMessageW(GetTrackListView(), LVM_SETCOLUMNWIDTH, last, ownWidth + 40);
    SaveCurrentTrackColumnWidths(pane);
    EXPECT_EQ(savedWidth(), ownWidth + 40);
}

TEST_F(MainWindowTest, ARangeSelectionWithTheMouseUpdatesTheStatusLine) {
    StartWith(MakeTwelveTrackLibrary());
    SetFocus(GetTrackListView());
    // Clicks at the middle of a row's label, five pixels in from its left edge.
    const auto clickRow = [](int row, WPARAM keys) {
        RECT bounds{};
        bounds.left = LVIR_LABEL;
        SendMessageW(GetTrackListView(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
        const LPARAM position = MAKELPARAM(bounds.left + 5, (bounds.top + bounds.bottom) / 2);
        // The list's button-down handling can wait for the release; posting the up message first
        // queues it so that wait ends.
        PostMessageW(GetTrackListView(), WM_LBUTTONUP, keys & ~MK_LBUTTON, position);
        SendMessageW(GetTrackListView(), WM_LBUTTONDOWN, keys, position);
        PumpMessages();
    };
    clickRow(2, MK_LBUTTON);
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), std::vector<int>{2});
    BYTE keys[256]{};
    GetKeyboardState(keys);
    // The list reads Shift from the keyboard state, so the MK_SHIFT flag alone would not extend
    // the selection.
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    clickRow(6, MK_LBUTTON | MK_SHIFT);
    // Clears the Shift state again so it does not carry into later tests.
    SetModifierKeys(false, false, false);
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), (std::vector<int>{2, 3, 4, 5, 6}));
    // Rows 2 to 6 give 220 + 230 + 240 + 250 + 260 = 1200 s = 00:20:00.
    EXPECT_EQ(GetWindowTextOf(GetStatusText()), L"Selected: 5 tracks / 00:20:00 | Playlist: 12 tracks / 00:45:50+  ");
}

TEST_F(MainWindowTest, ShowingAnotherPlaylistLeavesNoTrackSelected) {
    StartWith(MakeTwelveTrackLibrary());
    SetTrackRowsSelected({0, 5}, true);
    SendMessageW(GetTrackListView(), LVM_SETITEMSTATE, 5, 0);
    SelectListRow(GetPlaylistListView(), 2);
    // The row that shows the one-track "Other" playlist.
    EXPECT_EQ(GetListRows(GetTrackListView()), std::vector<std::wstring>{L"x"});
    EXPECT_TRUE(GetSelectedRows(GetTrackListView()).empty());
    EXPECT_EQ(GetWindowTextOf(GetStatusText()), L"Selected: 0 tracks / 00:00:00 | Playlist: 1 track / 00:00:01  ");
    // Switching back to the twelve-track playlist must not bring back the rows 0 and 5 selected
    // before.
    SelectListRow(GetPlaylistListView(), 1);
    EXPECT_TRUE(GetSelectedRows(GetTrackListView()).empty()) << "an owner-data list must not carry a selection over";
    // No row keeps the focus either.
    EXPECT_EQ(SendMessageW(GetTrackListView(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), -1);
}

TEST_F(MainWindowTest, RestoringASelectionSkipsRowsOutsideTheList) {
    StartWith(MakeTwelveTrackLibrary());
    // With twelve rows, valid indexes are 0 to 11: -3, 99 and 12 are dropped, and 4 and 7 are
    // kept.
    RestoreTrackSelection(GetMainWindowParts(), {-3, 4, 99, 7, 12});
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), (std::vector<int>{4, 7}));
    // The focus goes to the last valid row in the order given, not to the highest one.
    EXPECT_EQ(SendMessageW(GetTrackListView(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 7)
        << "the focus ends on the last valid row";
    EXPECT_EQ(GetSelectedTrackIndices(GetTrackPane()), (std::vector<int>{4, 7}));
    // Rows 4 and 7: 240 + 270 = 510 s = 00:08:30.
    EXPECT_EQ(GetWindowTextOf(GetStatusText()), L"Selected: 2 tracks / 00:08:30 | Playlist: 12 tracks / 00:45:50+  ");

    // Rows selected before stay selected and are counted too; the rows may come in any order.
    RestoreTrackSelection(GetMainWindowParts(), {9, 2});
    // The new rows are added to the earlier ones, and the list is read back in ascending order.
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), (std::vector<int>{2, 4, 7, 9}));
    // The order given was 9 then 2, so the focus ends on 2.
    EXPECT_EQ(SendMessageW(GetTrackListView(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2);
    // Rows 2, 4, 7 and 9: 220 + 240 + 270 + 290 = 1020 s = 00:17:00.
    EXPECT_EQ(GetWindowTextOf(GetStatusText()), L"Selected: 4 tracks / 00:17:00 | Playlist: 12 tracks / 00:45:50+  ");
}

TEST_F(MainWindowTest, RestoringALargeSelectionSelectsScrollsAndCountsIt) {
    std::vector<Track> tracks;
    for (int i = 0; i < 200; ++i) {
        // 200 tracks of 60 s each: 12000 s = 03:20:00, and no unknown length, so no "+".
        tracks.push_back(MakeTrack(L"Track " + std::to_wstring(i), 60));
    }
    AppState library;
    library.playlists = {MakePlaylist(L"Long", 0, std::move(tracks))};
    library.selectedPlaylistIndex = 0;
    StartWith(library);

    std::vector<int> block;
    // Rows 120 to 159: 40 rows, 2400 s = 00:40:00, placed well below the first page.
    for (int row = 120; row < 160; ++row) {
        block.push_back(row);
    }
    RestoreTrackSelection(GetMainWindowParts(), block);
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), block);
    EXPECT_EQ(SendMessageW(GetTrackListView(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 159);
    const auto top = static_cast<int>(SendMessageW(GetTrackListView(), LVM_GETTOPINDEX, 0, 0));
    const auto perPage = static_cast<int>(SendMessageW(GetTrackListView(), LVM_GETCOUNTPERPAGE, 0, 0));
    EXPECT_LE(top, 120);
    // Row 120 lies between the top row and the end of the visible page.
    EXPECT_LT(120, top + perPage) << "the first restored row is scrolled into view";
    EXPECT_EQ(GetWindowTextOf(GetStatusText()), L"Selected: 40 tracks / 00:40:00 | Playlist: 200 tracks / 03:20:00  ");
    // Its repainting, held back while the rows were set, is back on (held back, the list is not visible).
    EXPECT_TRUE(IsWindowVisible(GetTrackListView()));
}

TEST_F(MainWindowTest, OnlyColumnWidthsWithinTheLimitsAreKept) {
    StartWith(MakeTwelveTrackLibrary());
    const struct {
        int dragged;
        int kept;
    } cases[] = {{10, 180}, {24, 24}, {300, 300}, {4096, 4096}, {4097, 4096}, {0, 4096}};
    for (const auto& c : cases) {
        // Column 0 is Title in the default layout used here.
        SendMessageW(GetTrackListView(), LVM_SETCOLUMNWIDTH, 0, c.dragged);
        SaveCurrentTrackColumnWidths(GetTrackPane());
        EXPECT_EQ(FindTrackColumnConfig(TrackColumnId::Title)->width, c.kept) << c.dragged;
        EXPECT_EQ(SendMessageW(GetTrackListView(), LVM_GETCOLUMNWIDTH, 0, 0), c.dragged)
            << "the list shows what was dragged";
    }

    // The end of a divider drag, forwarded by the list to the main window, records the widths.
    SendMessageW(GetTrackListView(), LVM_SETCOLUMNWIDTH, 1, 222);
    // The notification is built as the header sends it, so the main window's WM_NOTIFY handler
    // sees the header's id and the end-of-drag code.
    HWND header = reinterpret_cast<HWND>(SendMessageW(GetTrackListView(), LVM_GETHEADER, 0, 0));
    NMHEADERW notice{};
    notice.hdr.hwndFrom = header;
    notice.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(header));
    notice.hdr.code = HDN_ENDTRACKW;
    notice.iItem = 1;
    // Cleared first, so the check below shows the drag itself marked the state as changed.
    appStateDirty = false;
    SendMessageW(GetMainWindow(), WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
    EXPECT_EQ(FindTrackColumnConfig(TrackColumnId::Artist)->width, 222);
    EXPECT_TRUE(appStateDirty);

    // Rebuilding the columns keeps widths and the selected rows.
    SetTrackRowsSelected({3, 4}, true);
    // Column 2 is Album; its new width must be saved before the rebuild removes it.
    SendMessageW(GetTrackListView(), LVM_SETCOLUMNWIDTH, 2, 140);
    FindTrackColumnConfig(TrackColumnId::Album)->visible = false;
    RebuildTrackListColumns(GetMainWindowParts());
    EXPECT_EQ(GetColumnHeadings(GetTrackListView()), (std::vector<std::wstring>{L"Title", L"Artist", L"Duration"}));
    // The rebuild saves the widths before removing the hidden column, so Album keeps the 140 it
    // had on screen.
    EXPECT_EQ(FindTrackColumnConfig(TrackColumnId::Album)->width, 140);
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), (std::vector<int>{3, 4}));
}

TEST_F(MainWindowTest, OnlyExistingFilesAreHandedOn) {
    TemporaryFolder folder;
    const std::wstring present = folder.File(L"present.mp3");
    const std::wstring missing = folder.File(L"missing.mp3");
    WriteFileBytes(present, "ID3");
    // A directory with an .mp3 name, so that only regular files count as existing.
    std::filesystem::create_directories(folder.File(L"folder.mp3"));
    AppState library;
    library.playlists = {MakePlaylist(L"Files", 0,
                                      {MakeTrack(L"present", 1, present), MakeTrack(L"missing", 1, missing),
                                       MakeTrack(L"folder", 1, folder.File(L"folder.mp3")), MakeTrack(L"none", 1),
                                       MakeTrack(L"again", 1, present)})};
    library.selectedPlaylistIndex = 0;
    StartWith(library);

    // Rows 0 and 4 point at the same file and row 0 comes twice; duplicates are kept. The missing
    // file, the folder, the track with no path and the out-of-range rows 9 and -1 are dropped.
    EXPECT_EQ(GetExistingTrackPaths({0, 1, 2, 3, 4, 0, 9, -1}), (std::vector<std::wstring>{present, present, present}));
    SetTrackRowsSelected({1, 4}, true);
    // Of rows 1 and 4 only row 4's file exists.
    EXPECT_EQ(GetSelectedExistingTrackPaths(GetTrackPane()), std::vector<std::wstring>{present});
    // With no playlist selected there are no tracks to look up, so even row 0 gives nothing.
    currentLibrary.selectedPlaylistIndex = -1;
    EXPECT_TRUE(GetExistingTrackPaths({0}).empty());
}

TEST_F(MainWindowTest, TrackMenuItemsFollowTheSelection) {
    AppState library = MakeTwelveTrackLibrary();
    // Player gets the selected files and Folder gets their folder; Broken asks for neither, so it
    // is never enabled.
    library.sendToApplications = {
        {L"Player", L"C:\\player.exe", L"/add %files%"},
        {L"Folder", L"C:\\browse.exe", L"%folder%"},
        {L"Broken", L"C:\\broken.exe", L"/none"},
    };
    StartWith(library);
    const auto openTrackMenu = [] {
        // lParam 2 is the menu's position; the handler sets the items' states and refills "Send
        // to" as the menu opens.
        SendMessageW(GetMainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetTrackMenu()), 2);
    };
    const struct {
        std::vector<int> rows;
        bool tracks;
        bool shell;
        bool player;
        bool folder;
    } cases[] = {
        {{}, false, false, false, false},
        {{3}, true, true, true, true},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true, true, true, false},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true, false, true, false},
    };
    for (const auto& c : cases) {
        // Clears every row first so each case starts from only its own rows.
        SetTrackRowsSelected({-1}, false);
        SetTrackRowsSelected(c.rows, true);
        openTrackMenu();
        const std::string label = ::testing::PrintToString(c.rows);
        EXPECT_EQ(IsMenuItemEnabled(GetTrackMenu(), CommandGetTrackMetadata, MF_BYCOMMAND), c.tracks) << label;
        EXPECT_EQ(IsMenuItemEnabled(GetTrackMenu(), CommandDeleteTracks, MF_BYCOMMAND), c.tracks) << label;
        EXPECT_EQ(IsMenuItemEnabled(GetTrackMenu(), CommandOpenTracksInExplorer, MF_BYCOMMAND), c.shell) << label;
        EXPECT_EQ(IsMenuItemEnabled(GetTrackMenu(), CommandShowTrackProperties, MF_BYCOMMAND), c.shell) << label;
        // The submenu is refilled each time the menu opens, so it still has three entries after
        // four openings.
        ASSERT_EQ(GetMenuItemCount(GetTrackSendToMenu()), 3) << "refilled, not appended to";
        EXPECT_EQ(GetMenuItemText(GetTrackSendToMenu(), 0, MF_BYPOSITION), L"Player");
        EXPECT_EQ(IsMenuItemEnabled(GetTrackSendToMenu(), SendToApplicationCommandBase, MF_BYCOMMAND), c.player)
            << label;
        EXPECT_EQ(IsMenuItemEnabled(GetTrackSendToMenu(), SendToApplicationCommandBase + 1, MF_BYCOMMAND), c.folder)
            << label;
        EXPECT_FALSE(IsMenuItemEnabled(GetTrackSendToMenu(), SendToApplicationCommandBase + 2, MF_BYCOMMAND)) << label;
        // The item at position 3 of the track menu, "Send to", follows the files application's
        // state in every case.
        EXPECT_EQ(IsMenuItemEnabled(GetTrackMenu(), 3, MF_BYPOSITION), c.player) << label;
    }

    // With no application registered, "Send to" is gray and a double click sends nothing.
    currentLibrary.sendToApplications.clear();
    SetTrackRowsSelected({1}, true);
    openTrackMenu();
    // With no applications the submenu is empty after the refill, and the item that opens it is
    // gray.
    EXPECT_EQ(GetMenuItemCount(GetTrackSendToMenu()), 0);
    EXPECT_FALSE(IsMenuItemEnabled(GetTrackMenu(), 3, MF_BYPOSITION));
}

}  // namespace
