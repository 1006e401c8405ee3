/*
 * Tests for moving the selected tracks with Alt+Up and Alt+Down, deleting them with Delete or the
 * menu command, and the track list's context menu. The helpers build one playlist whose titles are
 * the row numbers, read titles back from the model, and turn row numbers into screen points. Each
 * table case overwrites playlist 0, refreshes the list, selects rows and clears appStateDirty
 * before acting. Every case then checks the model, the rows the list view shows, the selection and
 * the modified flags against each other.
 */
#include "main_window_fixture.h"

#include "main/app/startup.h"
#include "main/panes/track_commands.h"
#include "main/panes/track_pane.h"

#include <commctrl.h>

#include <string>
#include <vector>

// Moving and deleting the selected tracks, and the track list's context menu.

namespace {

// One playlist of tracks "0" to "count - 1".
AppState MakeNumberedLibrary(int count, std::vector<SendToApplication> applications = {}) {
    AppState state;
    std::vector<Track> tracks;
    for (int i = 0; i < count; ++i) {
        // Each title is its own index as decimal text, so Titles() can rebuild any expected order
        // from plain integers.
        tracks.push_back(MakeTrack(std::to_wstring(i), 60));
    }
    state.playlists = {MakePlaylist(L"Numbers", 0, std::move(tracks))};
    state.selectedPlaylistIndex = 0;
    state.sendToApplications = std::move(applications);
    return state;
}

std::vector<std::wstring> TrackTitles() {
    std::vector<std::wstring> titles;
    // Reads the model rather than the list view, so comparing it with GetListRows shows whether
    // the view was redrawn to match.
    for (const Track& track : currentLibrary.playlists[0].tracks) {
        titles.push_back(track.title);
    }
    return titles;
}

std::vector<std::wstring> Titles(const std::vector<int>& order) {
    std::vector<std::wstring> titles;
    // Maps indices to the titles they should show, for example {0, 2} gives L"0" and L"2".
    for (int i : order) {
        titles.push_back(std::to_wstring(i));
    }
    return titles;
}

// Alt+Up or Alt+Down while the track list has the focus, as the message loop gets it.
bool PressAltArrow(UINT key) {
    // Focus must be on the track list first, because the message is addressed to it as if the
    // message loop had received it there.
    SetFocus(GetTrackListView());
    SetModifierKeys(true, false, false);
    // WM_SYSKEYDOWN is the message Windows sends for a key pressed with Alt held; the lParam is
    // left at zero.
    MSG message{GetTrackListView(), WM_SYSKEYDOWN, key, 0, 0, {}};
    const bool consumed = HandleAltArrowKey(message);
    // The modifier state is set only around the handler call and cleared before the pump, so
    // queued messages and later cases see no key held.
    SetModifierKeys(false, false, false);
    // Lets queued updates such as repaints and the status text run before the caller checks
    // anything.
    PumpMessages();
    return consumed;
}

POINT TrackRowOnScreen(int row) {
    RECT bounds{};
    // For LVM_GETITEMRECT the rect's left field carries the requested portion on input; LVIR_LABEL
    // asks for the label area.
    bounds.left = LVIR_LABEL;
    SendMessageW(GetTrackListView(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    // The centre of the label is converted to screen coordinates, because a context menu's
    // position arrives in screen coordinates.
    POINT point{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    ClientToScreen(GetTrackListView(), &point);
    return point;
}

TEST_F(MainWindowTest, AltArrowsMoveAContiguousBlockOneRowAndKeepItSelected) {
    StartWith(MakeNumberedLibrary(10));
    struct Case {
        const char* label;
        std::vector<int> selected;
        UINT key;
        bool moves;
        std::vector<int> order;
        std::vector<int> selectedAfter;
    };
    // Moving rows 2 to 4 up lets row 1 drop below them, giving 0,2,3,4,1 and leaving rows 1 to 3
    // selected; an edge, a gap or an empty selection moves nothing.
    const Case cases[] = {
        {"rows 2-4 up", {2, 3, 4}, VK_UP, true, {0, 2, 3, 4, 1, 5, 6, 7, 8, 9}, {1, 2, 3}},
        {"rows 7-8 down", {7, 8}, VK_DOWN, true, {0, 1, 2, 3, 4, 5, 6, 9, 7, 8}, {8, 9}},
        {"at the top", {0, 1}, VK_UP, false, {}, {0, 1}},
        {"at the bottom", {9}, VK_DOWN, false, {}, {9}},
        {"with a gap up", {2, 4}, VK_UP, false, {}, {2, 4}},
        {"with a gap down", {2, 4}, VK_DOWN, false, {}, {2, 4}},
        {"nothing selected", {}, VK_DOWN, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from the numbered order, saved and clean.
        currentLibrary.playlists[0] = MakeNumberedLibrary(10).playlists[0];
        RefreshSelectedTrackList(GetMainWindowParts());
        SelectListRows(GetTrackListView(), c.selected);
        // Cleared so that only this key press can set it.
        appStateDirty = false;

        // Even a refused move is expected to consume the key.
        EXPECT_TRUE(PressAltArrow(c.key)) << "the key never reaches the list";
        EXPECT_EQ(TrackTitles(), c.moves ? Titles(c.order) : Titles({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        EXPECT_EQ(GetSelectedRows(GetTrackListView()), c.selectedAfter);
        EXPECT_EQ(appStateDirty, c.moves);
        EXPECT_EQ(currentLibrary.playlists[0].isModified, c.moves);
        EXPECT_EQ(GetListRows(GetTrackListView()), TrackTitles()) << "the list shows the new order";
    }
    // The status line still counts the moved block.
    SelectListRows(GetTrackListView(), {2, 3, 4});
    ASSERT_TRUE(PressAltArrow(VK_UP));
    EXPECT_NE(GetWindowTextOf(GetStatusText()).find(L"3"), std::wstring::npos) << GetWindowTextOf(GetStatusText());
    EXPECT_EQ(GetFocus(), GetTrackListView());
}

TEST_F(MainWindowTest, DeletingTracksSelectsTheRowThatTookTheirPlace) {
    struct Case {
        const char* label;
        int count;
        std::vector<int> selected;
        std::vector<int> remaining;
        std::vector<int> selectedAfter;
    };
    // The expected selection is the index of the first deleted row in the shorter list, clamped to
    // its last row: deleting 4 and 5 of 6 leaves four rows, so row 3 is selected; deleting every
    // row leaves no selection.
    const Case cases[] = {
        {"rows 3 and 5 of 6", 6, {3, 5}, {0, 1, 2, 4}, {3}},
        {"the last rows", 6, {4, 5}, {0, 1, 2, 3}, {3}},
        {"scattered", 8, {0, 2, 7}, {1, 3, 4, 5, 6}, {0}},
        {"every row", 3, {0, 1, 2}, {}, {}},
    };
    // The window starts once, and each case replaces the playlist and refreshes the list.
    StartWith(MakeNumberedLibrary(3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        currentLibrary.playlists[0] = MakeNumberedLibrary(c.count).playlists[0];
        RefreshSelectedTrackList(GetMainWindowParts());
        SelectListRows(GetTrackListView(), c.selected);
        appStateDirty = false;
        PressKey(GetTrackListView(), VK_DELETE);
        // Deletion is expected to go ahead without asking for confirmation.
        EXPECT_TRUE(askedMessageBoxes.empty()) << "no question";
        EXPECT_EQ(TrackTitles(), Titles(c.remaining));
        EXPECT_EQ(GetListRows(GetTrackListView()), Titles(c.remaining));
        EXPECT_EQ(GetSelectedRows(GetTrackListView()), c.selectedAfter);
        EXPECT_TRUE(currentLibrary.playlists[0].isModified);
        EXPECT_TRUE(appStateDirty);
    }
    // The menu command does the same; without a selection it does nothing.
    currentLibrary.playlists[0] = MakeNumberedLibrary(3).playlists[0];
    RefreshSelectedTrackList(GetMainWindowParts());
    // The test expects all three tracks to remain after this command, so no row is selected after
    // the refresh.
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandDeleteTracks, 0);
    EXPECT_EQ(TrackTitles(), Titles({0, 1, 2}));
    SelectListRows(GetTrackListView(), {1});
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandDeleteTracks, 0);
    EXPECT_EQ(TrackTitles(), Titles({0, 2}));
}

TEST_F(MainWindowTest, TheTrackMenuFollowsTheSelectionAndItsSize) {
    const std::wstring program = L"C:\\Program Files\\Player\\player.exe";
    // One application receives the files and the other receives a folder, which makes the two
    // submenu entries' enabled states differ.
    StartWith(MakeNumberedLibrary(12, {{L"Player", program, L"%files%"}, {L"Folder", program, L"%folder%"}}));
    SelectListRows(GetTrackListView(), {1, 2, 3});

    // A right click on a selected row keeps the selection.
    OpenMenuReading menu =
        ShowContextMenu(GetTrackListView(), MAKELPARAM(TrackRowOnScreen(2).x, TrackRowOnScreen(2).y));
    ASSERT_TRUE(menu.found);
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(menu.texts,
              (std::vector<std::wstring>{L"Cu&t\tCtrl+X", L"&Copy\tCtrl+C", L"&Paste\tCtrl+V", L"",
                                         L"&Get Metadata\tCtrl+M", L"&Open in Explorer", L"P&roperties\tAlt+Enter",
                                         L"&Send to", L"&Add to Playlist",
                                         L"&New Playlist from Selection\tCtrl+Shift+N", L"", L"&Delete\tDel", L"",
                                         L"Sort &By", L"Re&verse Order", L"Sh&uffle"}));
    EXPECT_EQ(menu.enabled, (std::vector<bool>{true, true, true, false, true, true, true, true, true, true, false,
                                               true, false, true, true, true}))
        << "the separators are never enabled";
    EXPECT_EQ(menu.submenuTexts, (std::vector<std::wstring>{L"Player", L"Folder"}));
    // With three rows selected, the folder entry is gray.
    EXPECT_EQ(menu.submenuEnabled, (std::vector<bool>{true, false})) << "a folder application takes one track";

    // On a row outside it: that row alone, and now the folder application can take it.
    menu = ShowContextMenu(GetTrackListView(), MAKELPARAM(TrackRowOnScreen(6).x, TrackRowOnScreen(6).y));
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), std::vector<int>{6});
    EXPECT_EQ(menu.submenuEnabled, (std::vector<bool>{true, true}));
    EXPECT_EQ(GetFocus(), GetTrackListView());

    // Eleven rows: too many for the shell, fine for the rest.
    SelectListRows(GetTrackListView(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // MAKELPARAM(-1, -1) marks a context menu opened from the keyboard, which has no click
    // position.
    menu = ShowContextMenu(GetTrackListView(), MAKELPARAM(-1, -1));
    EXPECT_EQ(GetSelectedRows(GetTrackListView()).size(), 11u) << "a keyboard menu changes no selection";
    // With eleven rows, only Open in Explorer and Properties, entries 5 and 6, turn gray.
    EXPECT_EQ(menu.enabled, (std::vector<bool>{true, true, true, false, true, false, false, true, true, true, false,
                                               true, false, true, true, true}));

    // Nothing selected: all gray, the Send To submenu too, but the orders of the whole playlist.
    SelectListRows(GetTrackListView(), {});
    menu = ShowContextMenu(GetTrackListView(), MAKELPARAM(-1, -1));
    // The enabled entries are Paste and the three whole-playlist orders at the end.
    EXPECT_EQ(menu.enabled, (std::vector<bool>{false, false, true, false, false, false, false, false, false, false,
                                               false, false, false, true, true, true}))
        << "only Paste and the orders of the whole playlist";
    EXPECT_EQ(menu.submenuEnabled, (std::vector<bool>{false, false}));
}

}  // namespace
