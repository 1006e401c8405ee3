/*
 * Drives the real main window through its test fixture to check how tracks are ordered, found by
 * typing, focused, drawn and aligned. Each test builds an AppState, usually from MakeSortLibrary,
 * and starts the window with StartWith. It then acts through real key presses, header clicks or
 * hand-sent WM_COMMAND, WM_NOTIFY and WM_INITMENUPOPUP messages. Results are read back from list
 * rows, header arrows, menu text and the fixture's currentLibrary and libraryHistory. The helpers
 * share one temporary folder, so each track path they make points at a file on disk.
 */
#include "main_window_fixture.h"

#include "main/main_window/commands.h"
#include "main/panes/playlist_pane.h"
#include "main/panes/track_pane.h"
#include "main/session/session.h"
#include "support/test_files.h"

#include <commctrl.h>

#include <string>
#include <vector>

// Sorting from the track list's headings and menus, reversing and shuffling; typing to a row; Tab
// between the panes; titles from file names; number columns on the right.

namespace {

// A file that exists, so that its row is not marked missing.
std::wstring MakeExistingFile(const std::wstring& name) {
    // Being static, the folder is made on the first call and kept for the rest of the run, so
    // files from every test share it.
    static const TemporaryFolder folder;
    const std::wstring path = folder.File(name);
    WriteFileBytes(path, "x");
    return path;
}

Track MakeNumberedTrack(const std::wstring& title, const std::wstring& number, int seconds) {
    // The title plus ".mp3" names the file, so "Charlie" gets Charlie.mp3. The number stays a
    // string, so any numeric ordering has to come from the sort itself.
    Track track = MakeTrack(title, seconds, MakeExistingFile(title + L".mp3"));
    track.trackNumber = number;
    return track;
}

// "Mix" (selected) with five tracks out of order, "Rock" in a collapsed group, and "Jazz".
AppState MakeSortLibrary() {
    AppState state;
    // The third field is the group's expanded flag: "Shelf" starts collapsed, so "Rock" in group 1
    // has no playlist row until a test expands it.
    state.playlistGroups = {{0, L"New", true}, {1, L"Shelf", false}};
    // Mix is built to catch sorting mistakes. The titles mix upper and lower case, and "10"
    // against "2" trips a text comparison. Echo has an empty number. The durations 300, 100, 50,
    // 200, 400 sort ascending as Echo, alpha, bravo, Charlie, Delta.
    state.playlists = {
        MakePlaylist(L"Mix", 0,
                     {MakeNumberedTrack(L"Charlie", L"10", 300), MakeNumberedTrack(L"alpha", L"2", 100),
                      MakeNumberedTrack(L"Echo", L"", 50), MakeNumberedTrack(L"bravo", L"1", 200),
                      MakeNumberedTrack(L"Delta", L"3", 400)}),
        MakePlaylist(L"Rock", 1, {MakeTrack(L"Stone", 60)}),
        MakePlaylist(L"Jazz", 0, {MakeTrack(L"Blue", 60)}),
    };
    // Title, Artist, Album, Duration, and Track Number last.
    for (TrackColumnConfig& column : state.trackColumns) {
        // Exactly five columns end up visible, which the five-entry arrow vectors in the tests
        // depend on.
        column.visible = column.id == TrackColumnId::Title || column.id == TrackColumnId::Artist ||
                         column.id == TrackColumnId::Album || column.id == TrackColumnId::Duration ||
                         column.id == TrackColumnId::TrackNumber;
    }
    // Index 0 makes Mix the playlist whose tracks the list shows at start.
    state.selectedPlaylistIndex = 0;
    return state;
}

// Reads each visible column's header arrow in position order, with 0 where none is shown, so a
// test can compare the whole header at once.
std::vector<int> SortArrows() {
    std::vector<int> arrows;
    for (std::size_t column = 0; column < GetVisibleTrackColumnIds().size(); ++column) {
        arrows.push_back(GetColumnSortArrow(GetTrackListView(), static_cast<int>(column)));
    }
    return arrows;
}

std::wstring UndoMenuText() {
    // The popup message is sent first so the window refreshes the Edit menu from the current
    // history before its Undo text is read.
    SendMessageW(GetMainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetEditMenu()), 1);
    return GetMenuItemText(GetEditMenu(), CommandUndo, MF_BYCOMMAND);
}

// Longer than the lists wait for the next letter of a name.
constexpr DWORD TypingPauseMs = 1100;

// The order of Mix's rows as built, used to check that undo restores it and that a shuffle keeps
// the same tracks.
const std::vector<std::wstring> StartOrder = {L"Charlie", L"alpha", L"Echo", L"bravo", L"Delta"};

TEST_F(MainWindowTest, AHeadingClickSortsShowsTheArrowAndUndoPutsTheOrderBack) {
    StartWith(MakeSortLibrary());
    const int title = GetVisibleTrackColumn(TrackColumnId::Title);
    const int number = GetVisibleTrackColumn(TrackColumnId::TrackNumber);
    SelectListRows(GetTrackListView(), {0, 3});  // Charlie and bravo

    // The first click sorts ascending with case ignored, so lowercase alpha and bravo come before
    // Charlie.
    ClickColumnHeader(GetTrackListView(), title);
    EXPECT_EQ(GetListRows(GetTrackListView()),
              (std::vector<std::wstring>{L"alpha", L"bravo", L"Charlie", L"Delta", L"Echo"}));
    // Charlie and bravo move from rows 0 and 3 to rows 2 and 1, and selected rows are read in row
    // order: {1, 2}.
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), (std::vector<int>{1, 2})) << "the selection follows its tracks";
    // One entry per visible column, all 0 except the column that was sorted.
    std::vector<int> arrows(5, 0);
    arrows[static_cast<std::size_t>(title)] = HDF_SORTUP;
    EXPECT_EQ(SortArrows(), arrows);
    // A sort that moves tracks marks the playlist modified and gives the Undo item its name.
    EXPECT_TRUE(currentLibrary.playlists[0].isModified);
    EXPECT_EQ(UndoMenuText(), L"&Undo Sort Tracks\tCtrl+Z");

    // A second click on the same heading reverses the direction, and the arrow turns to
    // HDF_SORTDOWN.
    ClickColumnHeader(GetTrackListView(), title);
    EXPECT_EQ(GetListRows(GetTrackListView()),
              (std::vector<std::wstring>{L"Echo", L"Delta", L"Charlie", L"bravo", L"alpha"}));
    arrows[static_cast<std::size_t>(title)] = HDF_SORTDOWN;
    EXPECT_EQ(SortArrows(), arrows);

    // Numbers as numbers, the track without one last.
    ClickColumnHeader(GetTrackListView(), number);
    // The numbers 1, 2, 3, 10 give bravo, alpha, Delta, Charlie; a text comparison would put "10"
    // before "2".
    EXPECT_EQ(GetListRows(GetTrackListView()),
              (std::vector<std::wstring>{L"bravo", L"alpha", L"Delta", L"Charlie", L"Echo"}));
    // Sorting by another column clears the Title arrow, so the whole vector is reset before Track
    // Number is marked.
    arrows = std::vector<int>(5, 0);
    arrows[static_cast<std::size_t>(number)] = HDF_SORTUP;
    EXPECT_EQ(SortArrows(), arrows);

    // Each sort was one step; the arrow goes with the order it showed.
    ASSERT_TRUE(FocusForRealKeys(GetTrackListView()));
    // Three Ctrl+Z presses undo the number sort, the descending sort and the ascending sort in
    // turn. The rows, the selection at 0 and 3 and the empty header all return, and Undo loses its
    // name.
    for (int step = 0; step < 3; ++step) {
        PressRealKey('Z', {VK_CONTROL});
    }
    EXPECT_EQ(GetListRows(GetTrackListView()), StartOrder);
    EXPECT_EQ(SortArrows(), std::vector<int>(5, 0));
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), (std::vector<int>{0, 3}));
    EXPECT_EQ(UndoMenuText(), L"&Undo\tCtrl+Z");
}

// a, B, c are already in case-blind title order, so the click moves nothing. No undo step is
// pushed and the playlist stays unmodified, but the arrow is still set.
TEST_F(MainWindowTest, ASortThatChangesNothingIsNoStep) {
    AppState library = MakeSortLibrary();
    library.playlists[0].tracks = TrackList({MakeTrack(L"a", 1), MakeTrack(L"B", 2), MakeTrack(L"c", 3)});
    StartWith(library);
    ClickColumnHeader(GetTrackListView(), GetVisibleTrackColumn(TrackColumnId::Title));
    EXPECT_TRUE(libraryHistory.undoSteps.empty());
    EXPECT_FALSE(currentLibrary.playlists[0].isModified);
    EXPECT_EQ(GetColumnSortArrow(GetTrackListView(), GetVisibleTrackColumn(TrackColumnId::Title)), HDF_SORTUP)
        << "the tracks are in that order, and the arrow says so";
    // Showing another playlist takes the arrow away.
    SelectPlaylist(GetMainWindowParts(), 2);
    // Playlist 2 is Jazz; the arrow set on Mix does not carry over to it.
    EXPECT_EQ(GetColumnSortArrow(GetTrackListView(), GetVisibleTrackColumn(TrackColumnId::Title)), 0);
}

TEST_F(MainWindowTest, TheTrackMenuSortsReversesAndShufflesAsOneStepEach) {
    StartWith(MakeSortLibrary());
    HMENU trackMenu = GetTrackMenu();
    // The popup message fills the Track menu, including its Sort By submenu and enabled states,
    // before anything is read from it.
    SendMessageW(GetMainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(trackMenu), 3);
    const int count = GetMenuItemCount(trackMenu);
    ASSERT_GE(count, 3);
    // Sort By is the third item from the end and is a submenu, so it is found by position.
    HMENU sortBy = GetSubMenu(trackMenu, count - 3);
    ASSERT_NE(sortBy, nullptr);
    EXPECT_EQ(GetMenuItemText(trackMenu, static_cast<UINT>(count - 3), MF_BYPOSITION), L"Sort &By");
    EXPECT_EQ(GetMenuItemText(trackMenu, CommandReverseOrder, MF_BYCOMMAND), L"Re&verse Order");
    EXPECT_EQ(GetMenuItemText(trackMenu, CommandShuffleTracks, MF_BYCOMMAND), L"Sh&uffle");
    std::vector<std::wstring> sortItems;
    // For example, Artist has already taken A, so Album gets l; Title has taken T, so Track Number
    // gets r.
    for (int item = 0; item < GetMenuItemCount(sortBy); ++item) {
        sortItems.push_back(GetMenuItemText(sortBy, static_cast<UINT>(item), MF_BYPOSITION));
    }
    // Each column takes its first letter that no column above it took.
    EXPECT_EQ(sortItems,
              (std::vector<std::wstring>{L"&Title", L"&Artist", L"A&lbum", L"&Duration", L"T&rack Number"}))
        << "the columns on show";

    // A Sort By command is CommandSortByColumnBase plus the column's id. Duration ascending orders
    // Mix as 50, 100, 200, 300, 400 seconds.
    SendMessageW(GetMainWindow(), WM_COMMAND,
                 MAKEWPARAM(CommandSortByColumnBase + static_cast<UINT>(TrackColumnId::Duration), 0), 0);
    EXPECT_EQ(GetListRows(GetTrackListView()),
              (std::vector<std::wstring>{L"Echo", L"alpha", L"bravo", L"Charlie", L"Delta"}));
    // The menu is initialised again so the check mark reflects the sort just applied.
    SendMessageW(GetMainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(trackMenu), 3);
    EXPECT_TRUE(IsMenuItemChecked(sortBy, CommandSortByColumnBase + static_cast<UINT>(TrackColumnId::Duration),
                                  MF_BYCOMMAND));

    // Reverse flips the rows as they stand and is an undo step of its own.
    SendMessageW(GetMainWindow(), WM_COMMAND, MAKEWPARAM(CommandReverseOrder, 0), 0);
    EXPECT_EQ(GetListRows(GetTrackListView()),
              (std::vector<std::wstring>{L"Delta", L"Charlie", L"bravo", L"alpha", L"Echo"}));
    EXPECT_EQ(UndoMenuText(), L"&Undo Reverse Order\tCtrl+Z");
    // The arrow is cleared even though the rows now run by descending duration.
    EXPECT_EQ(GetColumnSortArrow(GetTrackListView(), GetVisibleTrackColumn(TrackColumnId::Duration)), 0);

    const std::vector<std::wstring> beforeShuffle = GetListRows(GetTrackListView());
    SendMessageW(GetMainWindow(), WM_COMMAND, MAKEWPARAM(CommandShuffleTracks, 0), 0);
    std::vector<std::wstring> shuffled = GetListRows(GetTrackListView());
    EXPECT_NE(shuffled, beforeShuffle);
    // Comparing sorted copies checks that the shuffle kept the same five tracks.
    std::sort(shuffled.begin(), shuffled.end());
    std::vector<std::wstring> all = StartOrder;
    std::sort(all.begin(), all.end());
    EXPECT_EQ(shuffled, all);
    EXPECT_EQ(UndoMenuText(), L"&Undo Shuffle\tCtrl+Z");
    // Sort, reverse and shuffle each pushed exactly one step.
    EXPECT_EQ(libraryHistory.undoSteps.size(), 3u);

    // Without a selected playlist there is nothing to order.
    currentLibrary.selectedPlaylistIndex = -1;
    // The selection index is changed directly, so the panes are refreshed to show no playlist
    // before the menu is initialised again.
    RefreshPanes(GetMainWindowParts());
    SendMessageW(GetMainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(trackMenu), 3);
    EXPECT_FALSE(IsMenuItemEnabled(trackMenu, CommandReverseOrder, MF_BYCOMMAND));
    EXPECT_FALSE(IsMenuItemEnabled(trackMenu, CommandShuffleTracks, MF_BYCOMMAND));
    // Sort By is a popup item with no command id, so its enabled state is checked by position.
    EXPECT_FALSE(IsMenuItemEnabled(trackMenu, static_cast<UINT>(count - 3), MF_BYPOSITION));
}

TEST_F(MainWindowTest, TheTrackContextMenuOffersTheOrders) {
    StartWith(MakeSortLibrary());
    // (-1, -1) is the position a keyboard-opened context menu carries, leaving placement to the
    // window.
    const OpenMenuReading menu = ShowContextMenu(GetTrackListView(), MAKELPARAM(-1, -1));
    ASSERT_TRUE(menu.found);
    ASSERT_GE(menu.texts.size(), 3u);
    const std::vector<std::wstring> last(menu.texts.end() - 3, menu.texts.end());
    EXPECT_EQ(last, (std::vector<std::wstring>{L"Sort &By", L"Re&verse Order", L"Sh&uffle"}));
    // The last item, Shuffle, is enabled while Mix is selected.
    EXPECT_TRUE(menu.enabled.back());
}

TEST_F(MainWindowTest, TypingTheFirstLettersJumpsToARowInEitherList) {
    AppState library = MakeSortLibrary();
    // Expanding "Shelf" gives Rock a row, so typing R can reach it.
    library.playlistGroups[1].expanded = true;
    StartWith(library);
    // Tracks, by the first column (Title): the list asks the window with LVN_ODFINDITEM.
    ASSERT_TRUE(FocusForRealKeys(GetTrackListView()));
    // D matches Delta, row 4 in the starting order.
    PressRealKey('D');
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), std::vector<int>{4});
    Sleep(TypingPauseMs);  // letters typed at once would be one name, "db"
    PressRealKey('B');
    // The list's own search runs the same LVN_ODFINDITEM path that is sent by hand below.
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), std::vector<int>{3}) << "bravo, whatever its case";

    // The notification goes straight to the window's handler, which returns the matching row, or
    // -1 when none matches.
    NMLVFINDITEMW find{};
    find.hdr.hwndFrom = GetTrackListView();
    find.hdr.code = LVN_ODFINDITEMW;
    find.iStart = 2;
    find.lvfi.flags = LVFI_PARTIAL | LVFI_STRING | LVFI_WRAP;
    const struct {
        int start;
        const wchar_t* text;
        LRESULT row;
    } cases[] = {{0, L"ch", 0}, {1, L"ch", 0}, {0, L"ECHO", 2}, {0, L"zz", -1}};
    // "ch" from row 0 finds Charlie at once. From row 1 nothing matches up to the end, so
    // LVFI_WRAP carries the search round to row 0. "ECHO" finds row 2 with case ignored, and "zz"
    // gives -1.
    for (const auto& c : cases) {
        find.iStart = c.start;
        find.lvfi.psz = c.text;
        EXPECT_EQ(SendMessageW(GetMainWindow(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&find)), c.row)
            << testing::PrintToString(std::wstring(c.text));
    }

    // Playlists and groups by their names, not the markers and indentation of their rows.
    ASSERT_TRUE(FocusForRealKeys(GetPlaylistListView()));
    // R selects Rock, index 1, and the track pane follows it to show Stone.
    PressRealKey('R');
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 1) << "Rock";
    EXPECT_EQ(GetListRows(GetTrackListView()), std::vector<std::wstring>{L"Stone"});
    Sleep(TypingPauseMs);
    // After the pause J starts a new name and lands on Jazz at index 2.
    PressRealKey('J');
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 2) << "Jazz";
}

TEST_F(MainWindowTest, TabAndShiftTabMoveBetweenThePanes) {
    StartWith(MakeSortLibrary());
    // Focus is placed on the playlists so that the Tab cycle starts from a known pane.
    ASSERT_TRUE(FocusForRealKeys(GetPlaylistListView()));
    // The filter box stands between the playlists and the tracks, above the tracks.
    PressRealKey(VK_TAB);
    EXPECT_EQ(GetFocus(), GetTrackPane().filterBox);
    PressRealKey(VK_TAB);
    EXPECT_EQ(GetFocus(), GetTrackListView());
    // Tab from the track list wraps round to the playlists.
    PressRealKey(VK_TAB);
    EXPECT_EQ(GetFocus(), GetPlaylistListView());
    // Shift+Tab walks the same cycle backwards.
    PressRealKey(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(GetFocus(), GetTrackListView());
    PressRealKey(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(GetFocus(), GetTrackPane().filterBox);
    PressRealKey(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(GetFocus(), GetPlaylistListView());
}

TEST_F(MainWindowTest, ATitleFromTheFileNameIsShownInItalics) {
    AppState library = MakeSortLibrary();
    // With no title and no extinfText, the title comes from the file name without its extension.
    Track untagged;
    untagged.path = MakeExistingFile(L"Untagged Song.flac");
    Track imported = untagged;
    // The copy has the same path but carries extinfText, which takes the file name's place as the
    // title.
    imported.extinfText = L"From the playlist";
    library.playlists[0].tracks = TrackList({MakeTrack(L"Tagged", 60), untagged, imported});
    StartWith(library);
    EXPECT_EQ(GetListRows(GetTrackListView()),
              (std::vector<std::wstring>{L"Tagged", L"Untagged Song", L"From the playlist"}));

    // The window draws each row as the list asks: only the file name's title turns italic, and the
    // next cell of its row is plain again.
    HDC context = CreateCompatibleDC(nullptr);
    // A hand-built custom-draw notification walks the window through the stages a list view would
    // send.
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.hdr.hwndFrom = GetTrackListView();
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.hdc = context;
    const auto send = [&draw](DWORD stage, DWORD_PTR row, int column) {
        draw.nmcd.dwDrawStage = stage;
        draw.nmcd.dwItemSpec = row;
        draw.iSubItem = column;
        return SendMessageW(GetMainWindow(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&draw));
    };
    // Reads the font selected into the context after each answer, which is how CDRF_NEWFONT takes
    // effect.
    const auto italic = [context] {
        LOGFONTW font{};
        GetObjectW(GetCurrentObject(context, OBJ_FONT), sizeof(font), &font);
        return font.lfItalic != 0;
    };
    // Answering the prepaint stage with CDRF_NOTIFYITEMDRAW asks for a notification for each row.
    EXPECT_EQ(send(CDDS_PREPAINT, 0, 0), CDRF_NOTIFYITEMDRAW);
    EXPECT_EQ(send(CDDS_ITEMPREPAINT, 0, 0), CDRF_DODEFAULT) << "a tagged title";
    EXPECT_EQ(send(CDDS_ITEMPREPAINT, 2, 0), CDRF_DODEFAULT) << "a title from the playlist file";
    // Only the row with a file-name title asks for cell-level notifications; the others draw by
    // default.
    EXPECT_EQ(send(CDDS_ITEMPREPAINT, 1, 0), CDRF_NOTIFYSUBITEMDRAW);
    EXPECT_EQ(send(CDDS_ITEMPREPAINT | CDDS_SUBITEM, 1, GetVisibleTrackColumn(TrackColumnId::Title)), CDRF_NEWFONT);
    EXPECT_TRUE(italic());
    // The artist cell also returns CDRF_NEWFONT, selecting a plain font so the italic does not
    // carry into the rest of the row.
    EXPECT_EQ(send(CDDS_ITEMPREPAINT | CDDS_SUBITEM, 1, GetVisibleTrackColumn(TrackColumnId::Artist)), CDRF_NEWFONT);
    EXPECT_FALSE(italic());
    // Frees the memory context made for the draw calls.
    DeleteDC(context);
}

TEST_F(MainWindowTest, NumberColumnsAreRightAlignedEvenWhenFirst) {
    AppState library = MakeSortLibrary();
    for (TrackColumnConfig& column : library.trackColumns) {
        // Every column is shown, so each number column's alignment is checked.
        column.visible = true;
    }
    // Duration first: a list view's column 0 is left-aligned unless the window sees to it.
    std::swap(library.trackColumns[0], library.trackColumns[3]);
    StartWith(library);
    const std::vector<TrackColumnId>& columns = GetVisibleTrackColumnIds();
    ASSERT_EQ(columns.front(), TrackColumnId::Duration);
    for (std::size_t column = 0; column < columns.size(); ++column) {
        LVCOLUMNW format{};
        format.mask = LVCF_FMT;
        ASSERT_TRUE(SendMessageW(GetTrackListView(), LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&format)));
        // These ids are the columns that hold numbers, so they must be right-aligned wherever they
        // sit.
        const bool number = columns[column] == TrackColumnId::Duration || columns[column] == TrackColumnId::TrackNumber ||
                            columns[column] == TrackColumnId::Year || columns[column] == TrackColumnId::DiscNumber ||
                            columns[column] == TrackColumnId::Bitrate || columns[column] == TrackColumnId::SampleRate ||
                            columns[column] == TrackColumnId::FileSize;
        // Only the justification bits of the format are compared.
        EXPECT_EQ(format.fmt & LVCFMT_JUSTIFYMASK, number ? LVCFMT_RIGHT : LVCFMT_LEFT) << "column " << column;
    }
    EXPECT_EQ(GetColumnHeadings(GetTrackListView()).front(), L"Duration");
    // Row 0 is Charlie, whose 300 seconds show as 05:00 in position 0. The swap put Title at
    // position 3.
    EXPECT_EQ(GetListItemText(GetTrackListView(), 0, 0), L"05:00") << "the cells follow their columns";
    EXPECT_EQ(GetListItemText(GetTrackListView(), 0, 3), L"Charlie");
}

}  // namespace
