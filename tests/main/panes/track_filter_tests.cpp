#include "main_window_fixture.h"

#include "main/app/startup.h"
#include "main/panes/playlist_pane.h"
#include "main/panes/track_filter.h"
#include "main/panes/track_pane.h"

#include <commctrl.h>

#include <string>
#include <vector>

// The filter box over the track list and New Playlist from Selection: typing shows only the rows
// that match, every command on selected rows reaches the tracks those rows show, Esc shows every
// row again, and a new playlist takes the selected tracks as one step.

namespace {

constexpr int AddAgainButton = 1001;

HWND FilterBox() {
    return GetTrackPane().filterBox;
}

// Typing into the box, as the edit control tells its parent after a change.
void SetFilterText(const std::wstring& text) {
    SetWindowTextW(FilterBox(), text.c_str());
    SendMessageW(GetMainWindow(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(FilterBox()), EN_CHANGE),
                 reinterpret_cast<LPARAM>(FilterBox()));
    PumpMessages();
}

// Keys into the box through the program's message loop, character by character.
void TypeIntoFilter(const std::wstring& text) {
    SetFocus(FilterBox());
    for (wchar_t character : text) {
        PostMessageW(FilterBox(), WM_CHAR, character, 1);
    }
    RunMessageLoopUntilIdle();
}

void PressKeyInLoop(HWND window, UINT key) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
    RunMessageLoopUntilIdle();
}

void ChooseCommand(UINT command) {
    SendMessageW(GetMainWindow(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
    PumpMessages();
}

void PressTrackListKey(WORD key, bool control) {
    SetFocus(GetTrackListView());
    SetModifierKeys(false, control, false);
    PressKey(GetTrackListView(), key);
    SetModifierKeys(false, false, false);
}

// Streams, which are never looked up on disk, so no row gains the missing file's mark meanwhile.
// A drag of the selected rows onto the upper half of another row, as the list and the mouse report it.
void DragSelectedRowsBefore(int fromRow, int toRow) {
    NMLISTVIEW notification{};
    notification.hdr.hwndFrom = GetTrackListView();
    notification.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(GetTrackListView()));
    notification.hdr.code = LVN_BEGINDRAG;
    notification.iItem = fromRow;
    SendMessageW(GetMainWindow(), WM_NOTIFY, notification.hdr.idFrom, reinterpret_cast<LPARAM>(&notification));
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    SendMessageW(GetTrackListView(), LVM_GETITEMRECT, static_cast<WPARAM>(toRow), reinterpret_cast<LPARAM>(&bounds));
    POINT point{bounds.left + 20, bounds.top + 2};
    MapWindowPoints(GetTrackListView(), GetMainWindow(), &point, 1);
    SendMessageW(GetMainWindow(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    SendMessageW(GetMainWindow(), WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    PumpMessages();
}

Track TaggedTrack(const std::wstring& title, const std::wstring& artist, const std::wstring& file) {
    Track track = MakeTrack(title, 100, L"https://music.example/" + file + L".mp3");
    track.artist = artist;
    return track;
}

// Mix: seven tracks whose titles and artists spell one word in several ways; Other: one track.
AppState MakeFilterLibrary() {
    AppState state;
    state.playlistGroups = {{0, L"New", true}};
    state.playlists = {
        MakePlaylist(L"Mix", 0,
                     {TaggedTrack(L"Blue Moon", L"Ella", L"a"), TaggedTrack(L"Green", L"Basie", L"b"),
                      TaggedTrack(L"ＢＬＵＥ ｓｋｙ", L"Nat", L"c"), TaggedTrack(L"がくえん", L"Mika", L"d"),
                      TaggedTrack(L"Red", L"blue note", L"e"), TaggedTrack(L"ｶﾞｸｴﾝ祭", L"Yui", L"f"),
                      TaggedTrack(L"Quiet", L"Sam", L"blue-only-in-path")}),
        MakePlaylist(L"Other", 0, {TaggedTrack(L"Blue Train", L"Coltrane", L"g")}),
    };
    state.selectedPlaylistIndex = 0;
    return state;
}

std::vector<std::wstring> Titles(int playlistIndex) {
    std::vector<std::wstring> titles;
    for (const Track& track : currentLibrary.playlists[static_cast<std::size_t>(playlistIndex)].tracks) {
        titles.push_back(track.title);
    }
    return titles;
}

std::vector<std::wstring> SelectedTitles() {
    std::vector<std::wstring> titles;
    for (int row : GetSelectedRows(GetTrackListView())) {
        titles.push_back(GetListItemText(GetTrackListView(), row, 0));
    }
    return titles;
}

}  // namespace

TEST_F(MainWindowTest, TheFilterShowsTheRowsWhoseShownTextsMatchAsFindMatches) {
    StartWith(MakeFilterLibrary());
    ASSERT_NE(FilterBox(), nullptr);
    const RECT box = GetChildRect(FilterBox());
    const RECT list = GetChildRect(GetTrackListView());
    EXPECT_EQ(box.left, list.left);
    EXPECT_EQ(box.right, list.right);
    EXPECT_LE(box.bottom, list.top) << "the box stands above the list";

    struct Case {
        const wchar_t* query;
        std::vector<std::wstring> rows;
    };
    const std::vector<std::wstring> every = {L"Blue Moon", L"Green", L"ＢＬＵＥ ｓｋｙ", L"がくえん",
                                             L"Red",       L"ｶﾞｸｴﾝ祭", L"Quiet"};
    const Case cases[] = {
        // Case and width; an artist's text counts, a path the list does not show does not.
        {L"blue", {L"Blue Moon", L"ＢＬＵＥ ｓｋｙ", L"Red"}},
        {L"ＢＬＵＥ", {L"Blue Moon", L"ＢＬＵＥ ｓｋｙ", L"Red"}},
        {L"E S", {L"ＢＬＵＥ ｓｋｙ"}},
        // Hiragana, katakana and half-width katakana with its voiced mark.
        {L"がく", {L"がくえん", L"ｶﾞｸｴﾝ祭"}},
        {L"ガクエン", {L"がくえん", L"ｶﾞｸｴﾝ祭"}},
        {L"ｶﾞｸ", {L"がくえん", L"ｶﾞｸｴﾝ祭"}},
        // The length column is shown text too.
        {L"01:40", every},
        {L"nothing here", {}},
        {L"   ", every},
        {L"", every},
    };
    for (const Case& c : cases) {
        SetFilterText(c.query);
        EXPECT_EQ(GetListRows(GetTrackListView()), c.rows) << ::testing::PrintToString(std::wstring(c.query));
    }

    // Real typing, through the loop, one character at a time; the status line counts the rows shown.
    TypeIntoFilter(L"BLU");
    EXPECT_EQ(GetListRows(GetTrackListView()), (std::vector<std::wstring>{L"Blue Moon", L"ＢＬＵＥ ｓｋｙ", L"Red"}));
    EXPECT_EQ(GetListItemText(GetTrackListView(), 2, 1), L"blue note") << "the row's other cells are its track's";
    EXPECT_EQ(GetWindowTextOf(GetStatusText()).rfind(L"Shown: 3 of 7 | Selected: ", 0), 0u)
        << ::testing::PrintToString(GetWindowTextOf(GetStatusText()));
    EXPECT_EQ(currentLibrary.playlists[0].tracks.size(), 7u) << "filtering changes no playlist";
}

TEST_F(MainWindowTest, CommandsOnFilteredRowsActOnTheirTracksAndUndoShowsTheFilteredRowsAgain) {
    StartWith(MakeFilterLibrary());
    SetFilterText(L"blue");
    ASSERT_EQ(GetListRows(GetTrackListView()), (std::vector<std::wstring>{L"Blue Moon", L"ＢＬＵＥ ｓｋｙ", L"Red"}));

    // Delete: the first and the third shown row are tracks 0 and 4.
    SelectListRows(GetTrackListView(), {0, 2});
    PressTrackListKey(VK_DELETE, false);
    EXPECT_EQ(Titles(0), (std::vector<std::wstring>{L"Green", L"ＢＬＵＥ ｓｋｙ", L"がくえん", L"ｶﾞｸｴﾝ祭", L"Quiet"}));
    EXPECT_EQ(GetListRows(GetTrackListView()), std::vector<std::wstring>{L"ＢＬＵＥ ｓｋｙ"});
    EXPECT_EQ(SelectedTitles(), std::vector<std::wstring>{L"ＢＬＵＥ ｓｋｙ"}) << "the next shown row is selected";
    EXPECT_EQ(GetWindowTextOf(GetStatusText()).rfind(L"Shown: 1 of 5 | ", 0), 0u);

    ChooseCommand(CommandUndo);
    EXPECT_EQ(Titles(0).size(), 7u);
    EXPECT_EQ(GetListRows(GetTrackListView()), (std::vector<std::wstring>{L"Blue Moon", L"ＢＬＵＥ ｓｋｙ", L"Red"}))
        << "the rows are worked out again for the restored tracks";
    EXPECT_EQ(SelectedTitles(), (std::vector<std::wstring>{L"Blue Moon", L"Red"}));
    EXPECT_EQ(GetWindowTextOf(FilterBox()), L"blue");

    // Copy a shown row, then paste after another shown row: the copy lands after that row's track.
    SelectListRows(GetTrackListView(), {1});
    PressTrackListKey('C', true);
    SelectListRows(GetTrackListView(), {2});
    taskDialogAnswers.push_back(AddAgainButton);  // the track is in the playlist already
    PressTrackListKey('V', true);
    EXPECT_EQ(Titles(0), (std::vector<std::wstring>{L"Blue Moon", L"Green", L"ＢＬＵＥ ｓｋｙ", L"がくえん", L"Red",
                                                     L"ＢＬＵＥ ｓｋｙ", L"ｶﾞｸｴﾝ祭", L"Quiet"}));
    EXPECT_EQ(GetListRows(GetTrackListView()),
              (std::vector<std::wstring>{L"Blue Moon", L"ＢＬＵＥ ｓｋｙ", L"Red", L"ＢＬＵＥ ｓｋｙ"}));
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), std::vector<int>{3}) << "the pasted track is selected";
    ChooseCommand(CommandUndo);
    EXPECT_EQ(Titles(0).size(), 7u);
    EXPECT_EQ(GetListRows(GetTrackListView()).size(), 3u);

    // A drag within the list puts the dragged track before the track of the row it is dropped on.
    SelectListRows(GetTrackListView(), {2});
    DragSelectedRowsBefore(2, 0);
    EXPECT_EQ(Titles(0), (std::vector<std::wstring>{L"Red", L"Blue Moon", L"Green", L"ＢＬＵＥ ｓｋｙ", L"がくえん",
                                                     L"ｶﾞｸｴﾝ祭", L"Quiet"}));
    EXPECT_EQ(GetListRows(GetTrackListView()), (std::vector<std::wstring>{L"Red", L"Blue Moon", L"ＢＬＵＥ ｓｋｙ"}));
    EXPECT_EQ(SelectedTitles(), std::vector<std::wstring>{L"Red"});
    ChooseCommand(CommandUndo);
    EXPECT_EQ(Titles(0).front(), L"Blue Moon");

    // Sorting by Artist sorts the whole playlist; the filtered rows follow its new order, and the
    // selected track stays selected wherever it went.
    SelectListRows(GetTrackListView(), {0});
    ChooseCommand(CommandSortByColumnBase + static_cast<UINT>(TrackColumnId::Artist));
    std::vector<std::wstring> shownInOrder;
    for (const std::wstring& title : Titles(0)) {
        if (title == L"Blue Moon" || title == L"ＢＬＵＥ ｓｋｙ" || title == L"Red") {
            shownInOrder.push_back(title);
        }
    }
    EXPECT_EQ(shownInOrder, (std::vector<std::wstring>{L"Red", L"Blue Moon", L"ＢＬＵＥ ｓｋｙ"}))
        << "by artist: blue note, Ella, Nat";
    EXPECT_EQ(GetListRows(GetTrackListView()), shownInOrder);
    EXPECT_EQ(SelectedTitles(), std::vector<std::wstring>{L"Blue Moon"});
}

TEST_F(MainWindowTest, EscInTheFilterBoxShowsEveryRowAndAnotherPlaylistClearsTheFilter) {
    StartWith(MakeFilterLibrary());
    // F3 puts the keyboard in the box, from the list as from anywhere in the window.
    ASSERT_TRUE(FocusForRealKeys(GetTrackListView()));
    PressRealKey(VK_F3);
    EXPECT_EQ(GetFocus(), FilterBox());
    TypeIntoFilter(L"がく");
    ASSERT_EQ(GetListRows(GetTrackListView()), (std::vector<std::wstring>{L"がくえん", L"ｶﾞｸｴﾝ祭"}));
    SelectListRows(GetTrackListView(), {1});
    SetFocus(FilterBox());

    PressKeyInLoop(FilterBox(), VK_ESCAPE);
    EXPECT_EQ(GetWindowTextOf(FilterBox()), L"");
    EXPECT_EQ(GetListRows(GetTrackListView()).size(), 7u);
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), std::vector<int>{5}) << "the selected track stays selected";
    EXPECT_EQ(GetWindowTextOf(GetStatusText()).rfind(L"Selected: ", 0), 0u);
    EXPECT_EQ(GetFocus(), FilterBox());

    // Down goes from the box to the list; Ctrl+F still opens Find from the box (not run here).
    SetFilterText(L"blue");
    PressKeyInLoop(FilterBox(), VK_DOWN);
    EXPECT_EQ(GetFocus(), GetTrackListView());

    // Find's Show in Playlist of a track the filter hides shows every row again, the track selected.
    ShowPlaylistTrack(GetMainWindowParts(), 0, 3);
    EXPECT_EQ(GetWindowTextOf(FilterBox()), L"");
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), std::vector<int>{3});
    SetFilterText(L"blue");

    // Another playlist shown: its rows all show and the box is empty, as Explorer's search box
    // empties on navigation.
    SelectListRow(GetPlaylistListView(), 2);
    ASSERT_EQ(currentLibrary.selectedPlaylistIndex, 1);
    EXPECT_EQ(GetWindowTextOf(FilterBox()), L"");
    EXPECT_EQ(GetListRows(GetTrackListView()), std::vector<std::wstring>{L"Blue Train"});
}

TEST_F(MainWindowTest, NewPlaylistFromSelectionHoldsTheSelectedTracksInOrderAsOneStep) {
    struct Case {
        const char* way;
        const wchar_t* filter;
        std::vector<int> rows;
        std::vector<std::wstring> titles;
    };
    const Case cases[] = {
        {"Track menu", L"", {4, 0, 2}, {L"Blue Moon", L"ＢＬＵＥ ｓｋｙ", L"Red"}},
        {"Ctrl+Shift+N", L"", {1, 6}, {L"Green", L"Quiet"}},
        {"Add to Playlist > New Playlist...", L"ｶﾞｸ", {0, 1}, {L"がくえん", L"ｶﾞｸｴﾝ祭"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        StartWith(MakeFilterLibrary());
        SendMessageW(GetMainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetTrackMenu()), 3);
        EXPECT_FALSE(IsMenuItemEnabled(GetTrackMenu(), CommandNewPlaylistFromSelection, MF_BYCOMMAND))
            << "no track selected";
        SetFilterText(c.filter);
        SelectListRows(GetTrackListView(), c.rows);
        SendMessageW(GetMainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetTrackMenu()), 3);
        EXPECT_TRUE(IsMenuItemEnabled(GetTrackMenu(), CommandNewPlaylistFromSelection, MF_BYCOMMAND));
        if (std::string(c.way) == "Ctrl+Shift+N") {
            ASSERT_TRUE(FocusForRealKeys(GetTrackListView()));
            PressRealKey('N', {VK_CONTROL, VK_SHIFT});
        } else if (std::string(c.way) == "Track menu") {
            ChooseCommand(CommandNewPlaylistFromSelection);
        } else {
            HMENU addTo = GetMainWindowParts().menus.trackAddToPlaylist;
            ChooseCommand(GetMenuItemID(addTo, 0));
        }
        ASSERT_EQ(currentLibrary.playlists.size(), 3u);
        EXPECT_EQ(currentLibrary.playlists[2].name, L"New Playlist");
        EXPECT_EQ(Titles(2), c.titles);
        EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 2);
        EXPECT_EQ(GetListRows(GetTrackListView()), c.titles) << "the new playlist shows unfiltered";
        EXPECT_EQ(Titles(0).size(), 7u) << "the tracks stay where they were";
        ASSERT_NE(LabelEditBox(GetPlaylistListView()), nullptr) << "the name is open for editing";
        SendMessageW(LabelEditBox(GetPlaylistListView()), WM_KEYDOWN, VK_ESCAPE, 1);
        PumpMessages();
        EXPECT_EQ(currentLibrary.playlists[2].name, L"New Playlist") << "Esc keeps the name it was given";
        EXPECT_EQ(GetCommandMenuText(CommandUndo), L"&Undo New Playlist\tCtrl+Z");

        ChooseCommand(CommandUndo);
        EXPECT_EQ(currentLibrary.playlists.size(), 2u);
        EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 0);
        EXPECT_EQ(SelectedTitles().size(), c.titles.size());
        // The next way starts from the same library, as at the program's start.
        Close();
        UnregisterWindowClasses(GetModuleHandleW(nullptr));
        ResetSessionForTest();
        RemoveStateFiles();
    }
}

TEST_F(MainWindowTest, ANewPlaylistFromSelectionIsRenamedAsANewPlaylistIs) {
    StartWith(MakeFilterLibrary());
    SelectListRows(GetTrackListView(), {3});
    ChooseCommand(CommandNewPlaylistFromSelection);
    ASSERT_NE(LabelEditBox(GetPlaylistListView()), nullptr);
    TypeLabelAndPressEnter(GetPlaylistListView(), L"School");
    PumpMessages();
    EXPECT_EQ(currentLibrary.playlists[2].name, L"School");
    EXPECT_EQ(Titles(2), std::vector<std::wstring>{L"がくえん"});
    ChooseCommand(CommandUndo);
    EXPECT_EQ(currentLibrary.playlists[2].name, L"New Playlist");
    ChooseCommand(CommandUndo);
    EXPECT_EQ(currentLibrary.playlists.size(), 2u);
}

TEST_F(MainWindowTest, OverALongPlaylistTheFilterWaitsForAPauseInTheTyping) {
    StartWith(MakeFilterLibrary());
    std::vector<Track> tracks(currentLibrary.playlists[0].tracks.begin(), currentLibrary.playlists[0].tracks.end());
    tracks.resize(FilterAtOnceTrackCount + 1, TaggedTrack(L"Filler", L"Nobody", L"z"));
    currentLibrary.playlists[0].tracks = TrackList(std::move(tracks));
    RefreshPanes(GetMainWindowParts());
    const auto rowCount = [] { return SendMessageW(GetTrackListView(), LVM_GETITEMCOUNT, 0, 0); };
    ASSERT_EQ(rowCount(), static_cast<LRESULT>(FilterAtOnceTrackCount + 1));

    SetFilterText(L"blu");
    SetFilterText(L"blue");
    EXPECT_EQ(rowCount(), static_cast<LRESULT>(FilterAtOnceTrackCount + 1)) << "each key does not wait for a scan";
    Sleep(FilterDelayMilliseconds + 100);
    PumpMessages();
    EXPECT_EQ(GetListRows(GetTrackListView()), (std::vector<std::wstring>{L"Blue Moon", L"ＢＬＵＥ ｓｋｙ", L"Red"}));

    // Esc does not wait.
    SetFocus(FilterBox());
    PressKeyInLoop(FilterBox(), VK_ESCAPE);
    EXPECT_EQ(rowCount(), static_cast<LRESULT>(FilterAtOnceTrackCount + 1));
}
