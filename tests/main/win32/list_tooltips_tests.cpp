#include "main/win32/list_tooltips.h"

#include "main_window_fixture.h"

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

// The tooltips of both lists as the user meets them: a cell its column cuts off shows its whole
// text next to the cursor, and the tooltip goes away when the cursor leaves the cell, a button
// is pressed or the list is rebuilt.

namespace {

// Where the tooltip's text area starts, seen from the cursor.
constexpr int TooltipOffsetX = 16;
constexpr int TooltipOffsetY = 20;

const std::wstring LongTitle = L"An Evening Walk Through The Old Harbour";
const std::wstring OtherTitle = L"Lanterns Over The Frozen River At Dawn";
const std::wstring LongArtist = L"The Northern Lighthouse Keepers";
const std::wstring OtherArtist = L"Orchestra Of The Quiet Valley";

Track MakeTrackBy(const std::wstring& title, const std::wstring& artist) {
    Track track = MakeTrack(title, 200);
    track.artist = artist;
    return track;
}

// Columns Title, Artist, Album, Duration. Rows 1 and 2 share an artist; row 3 has none.
AppState MakeLibrary() {
    AppState state;
    state.playlists = {
        MakePlaylist(L"Long", 0,
                     {MakeTrackBy(LongTitle, LongArtist), MakeTrackBy(OtherTitle, OtherArtist),
                      MakeTrackBy(LongTitle, OtherArtist), MakeTrackBy(OtherTitle, L"")}),
        MakePlaylist(L"Other", 0, {MakeTrackBy(LongTitle, LongArtist)}),
    };
    state.selectedPlaylistIndex = 0;
    return state;
}

// Measured as the list draws it: with the list's own font.
int TextWidth(HWND list, const std::wstring& text) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
    EXPECT_NE(font, nullptr);
    HDC context = GetDC(list);
    HGDIOBJ previous = SelectObject(context, font);
    SIZE size{};
    GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(context, previous);
    ReleaseDC(list, context);
    return size.cx;
}

RECT CellBounds(HWND list, int row, int column) {
    RECT cell{};
    cell.top = column;
    cell.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    return cell;
}

// A point a little inside the cell's left edge, halfway down the row.
POINT PointInCell(HWND list, int row, int column) {
    const RECT cell = CellBounds(list, row, column);
    return POINT{cell.left + 5, (cell.top + cell.bottom) / 2};
}

POINT ToScreen(HWND list, POINT client) {
    ClientToScreen(list, &client);
    return client;
}

// The cursor really goes there (so the list's leave tracking sees it inside), then the list gets
// the move, as from the mouse.
void MoveMouse(HWND list, POINT client) {
    const POINT screen = ToScreen(list, client);
    SetCursorPos(screen.x, screen.y);
    SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    PumpMessages();
}

bool TooltipShown(const ListTooltipState& state) {
    return state.tooltip != nullptr && IsWindowVisible(state.tooltip) != FALSE;
}

// A button held down on a list. The list holds on to a press until the button comes up, and a
// right click ends in a context menu request that hides the tooltip anyway, so what the user sees
// is read while the button is still down: a timer reads it, then lets the button up.
struct HeldButton {
    HWND list = nullptr;
    UINT up = 0;
    LPARAM position = 0;
    const ListTooltipState* state = nullptr;
    bool released = false;
    bool tooltipShownWhileDown = false;
};
HeldButton heldButton;

void CALLBACK ReleaseHeldButton(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (heldButton.released) {
        return;
    }
    heldButton.tooltipShownWhileDown = TooltipShown(*heldButton.state);
    heldButton.released = true;
    PostMessageW(heldButton.list, heldButton.up, 0, heldButton.position);
}

// A right click on the track list opens its context menu; nobody is there to close it.
void CALLBACK CloseAnyMenu(HWND, UINT, UINT_PTR, DWORD) {
    EndMenu();
}

// Presses and releases a button at a point of the list; whether the tooltip showed in between.
bool PressButton(HWND list, UINT down, UINT up, WPARAM keys, POINT client, const ListTooltipState& state) {
    const LPARAM position = MAKELPARAM(client.x, client.y);
    heldButton = HeldButton{list, up, position, &state, false, true};
    SetTimer(nullptr, 0, 10, ReleaseHeldButton);
    const UINT_PTR menuCloser = SetTimer(nullptr, 0, 50, CloseAnyMenu);
    SendMessageW(list, down, keys, position);
    for (const DWORD start = GetTickCount(); !heldButton.released && GetTickCount() - start < 5000;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        PumpMessages();
    }
    EXPECT_TRUE(heldButton.released);
    PumpMessages();
    KillTimer(nullptr, menuCloser);
    return heldButton.tooltipShownWhileDown;
}

std::wstring TooltipText(const ListTooltipState& state) {
    wchar_t buffer[INFOTIPSIZE]{};
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = GetMainWindow();
    info.uId = reinterpret_cast<UINT_PTR>(state.listView);
    info.lpszText = buffer;
    SendMessageW(state.tooltip, TTM_GETTEXTW, INFOTIPSIZE, reinterpret_cast<LPARAM>(&info));
    return buffer;
}

// The top-left corner of the tooltip's text area on the screen. The tooltip control adds a
// one-pixel border around the rectangle it is told to take, so its window starts one pixel earlier.
POINT TooltipCorner(const ListTooltipState& state) {
    POINT corner{0, 0};
    ClientToScreen(state.tooltip, &corner);
    return corner;
}

POINT ExpectedCorner(HWND list, POINT cursor) {
    const POINT screen = ToScreen(list, cursor);
    return POINT{screen.x + TooltipOffsetX, screen.y + TooltipOffsetY};
}

void ExpectHidden(const ListTooltipState& state) {
    EXPECT_FALSE(TooltipShown(state));
    EXPECT_EQ(state.row, -1);
    EXPECT_EQ(state.column, -1);
    EXPECT_EQ(state.text, L"");
}

void ExpectShownAt(const ListTooltipState& state, const std::wstring& text, POINT corner) {
    EXPECT_TRUE(TooltipShown(state));
    EXPECT_EQ(TooltipText(state), text);
    EXPECT_EQ(state.text, text);
    const POINT shown = TooltipCorner(state);
    EXPECT_EQ(shown.x, corner.x);
    EXPECT_EQ(shown.y, corner.y);
}

void SetColumnWidth(HWND list, int column, int width) {
    SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), width);
    ASSERT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0), width);
}

class ListTooltipTest : public MainWindowTest {
protected:
    // A window that opens under the cursor gets a mouse move from it, which could show a tooltip
    // before the test moves; the cursor waits in the screen's far corner, away from the window.
    void SetUp() override {
        MainWindowTest::SetUp();
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    }

    void StartLibrary() {
        StartWith(MakeLibrary());
        SetClientSize(900, 600);
        ASSERT_EQ(GetListRows(GetTrackListView(), 1),
                  (std::vector<std::wstring>{LongArtist, OtherArtist, OtherArtist, L""}));
    }
};

TEST_F(ListTooltipTest, ATrackCellShowsItsWholeTextOnlyWhenItsColumnCutsItOff) {
    StartLibrary();
    const struct {
        int column;
        const std::wstring& text;
        int spareWidth;
        bool shown;
    } cases[] = {
        {0, LongTitle, 12, false},  {0, LongTitle, 11, true},
        {1, LongArtist, 12, false}, {1, LongArtist, 11, true}, {1, LongArtist, -60, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "column " << c.column << ", spare width " << c.spareWidth);
        SendMessageW(GetTrackListView(), WM_MOUSELEAVE, 0, 0);
        SetColumnWidth(GetTrackListView(), c.column, TextWidth(GetTrackListView(), c.text) + c.spareWidth);
        // Column 0's bounds span the whole row, which has room for the text; only the column counts.
        const RECT row = CellBounds(GetTrackListView(), 0, 0);
        ASSERT_GE(row.right - row.left, TextWidth(GetTrackListView(), c.text) + HorizontalCellPadding);
        const POINT cursor = PointInCell(GetTrackListView(), 0, c.column);
        MoveMouse(GetTrackListView(), cursor);
        if (c.shown) {
            ExpectShownAt(GetTrackTooltipState(), c.text, ExpectedCorner(GetTrackListView(), cursor));
            EXPECT_EQ(GetTrackTooltipState().row, 0);
            EXPECT_EQ(GetTrackTooltipState().column, c.column);
        } else {
            ExpectHidden(GetTrackTooltipState());
        }
    }
}

TEST_F(ListTooltipTest, TheTooltipStaysPutInItsCellAndFollowsToTheNextCutCell) {
    StartLibrary();
    SetColumnWidth(GetTrackListView(), 0, 60);
    SetColumnWidth(GetTrackListView(), 1, 60);

    const POINT first = PointInCell(GetTrackListView(), 0, 1);
    MoveMouse(GetTrackListView(), first);
    ExpectShownAt(GetTrackTooltipState(), LongArtist, ExpectedCorner(GetTrackListView(), first));

    // Small moves within the cell leave it where it first appeared.
    MoveMouse(GetTrackListView(), POINT{first.x + 6, first.y + 2});
    ExpectShownAt(GetTrackTooltipState(), LongArtist, ExpectedCorner(GetTrackListView(), first));
    MoveMouse(GetTrackListView(), POINT{first.x + 30, first.y - 2});
    ExpectShownAt(GetTrackTooltipState(), LongArtist, ExpectedCorner(GetTrackListView(), first));

    // Each new cell brings the tooltip to the cursor, even with the same text as the last one.
    const struct {
        int row;
        int column;
        const std::wstring& text;
    } cells[] = {{1, 1, OtherArtist}, {2, 1, OtherArtist}, {2, 0, LongTitle}, {1, 0, OtherTitle}};
    for (const auto& cell : cells) {
        SCOPED_TRACE(::testing::Message() << "row " << cell.row << ", column " << cell.column);
        const POINT cursor = PointInCell(GetTrackListView(), cell.row, cell.column);
        MoveMouse(GetTrackListView(), cursor);
        ExpectShownAt(GetTrackTooltipState(), cell.text, ExpectedCorner(GetTrackListView(), cursor));
        EXPECT_EQ(GetTrackTooltipState().row, cell.row);
        EXPECT_EQ(GetTrackTooltipState().column, cell.column);
    }
}

TEST_F(ListTooltipTest, ButtonsLeavingTheListAndCellsThatFitHideTheTooltip) {
    StartLibrary();
    // So narrow that every artist but the empty one is cut off.
    SetColumnWidth(GetTrackListView(), 1, 10);
    const POINT cut = PointInCell(GetTrackListView(), 0, 1);
    RECT lastRow{};
    lastRow.left = LVIR_BOUNDS;
    SendMessageW(GetTrackListView(), LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&lastRow));
    // The Duration cell fits its column.
    ASSERT_EQ(GetListItemText(GetTrackListView(), 0, 3), L"03:20");
    const auto pressOnCut = [&cut](UINT down, UINT up, WPARAM keys) {
        EXPECT_FALSE(PressButton(GetTrackListView(), down, up, keys, cut, GetTrackTooltipState()))
            << "while the button is down";
    };

    const struct {
        const char* action;
        std::function<void()> act;
    } cases[] = {
        {"left button", [&] { pressOnCut(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON); }},
        {"right button", [&] { pressOnCut(WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON); }},
        {"middle button", [&] { pressOnCut(WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON); }},
        {"leaving the list",
         [&] {
             SendMessageW(GetTrackListView(), WM_MOUSELEAVE, 0, 0);
             PumpMessages();
         }},
        {"a cell that fits", [&] { MoveMouse(GetTrackListView(), PointInCell(GetTrackListView(), 0, 3)); }},
        {"below the rows", [&] { MoveMouse(GetTrackListView(), POINT{cut.x, lastRow.bottom + 20}); }},
        {"an empty cell", [&] { MoveMouse(GetTrackListView(), PointInCell(GetTrackListView(), 3, 1)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        MoveMouse(GetTrackListView(), cut);
        ASSERT_TRUE(TooltipShown(GetTrackTooltipState()));
        c.act();
        ExpectHidden(GetTrackTooltipState());
    }

    // Nor does an empty cell show one when nothing was shown before.
    MoveMouse(GetTrackListView(), PointInCell(GetTrackListView(), 3, 1));
    ExpectHidden(GetTrackTooltipState());
}

TEST_F(ListTooltipTest, PlaylistRowsAreMeasuredAsShownAndTheTooltipShowsTheBareName) {
    AppState library;
    library.playlistGroups = {PlaylistGroup{3, L"Evening Classics", true}, PlaylistGroup{7, L"Road Trip Songs", false}};
    library.playlists = {MakePlaylist(L"Saturday Night Mix", 0), MakePlaylist(L"Quiet Piano Pieces", 3),
                         MakePlaylist(L"Highway", 7)};
    library.selectedPlaylistIndex = 0;
    StartWith(library);
    SetClientSize(900, 600);

    const struct {
        int row;
        const wchar_t* bare;
        const wchar_t* shown;
    } rows[] = {
        {1, L"Saturday Night Mix", L"    Saturday Night Mix"},
        {2, L"Evening Classics", L"\u25BC Evening Classics"},
        {3, L"Quiet Piano Pieces", L"    Quiet Piano Pieces"},
        {4, L"Road Trip Songs", L"\u25B6 Road Trip Songs"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << "row " << r.row);
        ASSERT_EQ(GetListItemText(GetPlaylistListView(), r.row, 0), r.shown);
        const POINT cursor = PointInCell(GetPlaylistListView(), r.row, 0);

        // Wide enough for the bare name, not for the indentation or marker in front of it.
        SendMessageW(GetPlaylistListView(), WM_MOUSELEAVE, 0, 0);
        SetColumnWidth(GetPlaylistListView(), 0, TextWidth(GetPlaylistListView(), r.bare) + HorizontalCellPadding);
        MoveMouse(GetPlaylistListView(), cursor);
        ExpectShownAt(GetPlaylistTooltipState(), r.bare, ExpectedCorner(GetPlaylistListView(), cursor));
        EXPECT_EQ(GetPlaylistTooltipState().row, r.row);

        // Wide enough for the row as shown: nothing is cut off.
        SetColumnWidth(GetPlaylistListView(), 0, TextWidth(GetPlaylistListView(), r.shown) + HorizontalCellPadding);
        MoveMouse(GetPlaylistListView(), cursor);
        ExpectHidden(GetPlaylistTooltipState());
    }
}

TEST_F(ListTooltipTest, RebuildingAListOrOpeningAContextMenuHidesTheTooltip) {
    StartLibrary();
    SetColumnWidth(GetTrackListView(), 1, 60);
    SetColumnWidth(GetPlaylistListView(), 0, 20);
    ASSERT_EQ(GetListRows(GetPlaylistListView()),
              (std::vector<std::wstring>{L"\u25BC New", L"    Long", L"    Other"}));

    // A right click on the status line reaches the main window as a context menu request.
    RECT status{};
    GetWindowRect(GetStatusText(), &status);
    const auto contextMenuOnStatusLine = [&status] {
        SendMessageW(GetMainWindow(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetStatusText()),
                     MAKELPARAM((status.left + status.right) / 2, (status.top + status.bottom) / 2));
        PumpMessages();
    };
    const struct {
        const char* action;
        HWND list;
        ListTooltipState& state;
        int row;
        int column;
        std::function<void()> act;
    } cases[] = {
        {"another playlist chosen", GetTrackListView(), GetTrackTooltipState(), 0, 1,
         [] {
             SelectListRow(GetPlaylistListView(), 2);
             ASSERT_EQ(GetListRows(GetTrackListView()), std::vector<std::wstring>{LongTitle});
         }},
        // The selected playlist, Other, is renamed in place; the list is then rebuilt.
        {"a playlist renamed", GetPlaylistListView(), GetPlaylistTooltipState(), 1, 0,
         [] {
             SendMessageW(GetMainWindow(), WM_COMMAND, CommandRenamePlaylist, 0);
             PumpMessages();
             HWND edit = reinterpret_cast<HWND>(SendMessageW(GetPlaylistListView(), LVM_GETEDITCONTROL, 0, 0));
             ASSERT_NE(edit, nullptr);
             SetWindowTextW(edit, L"Renamed");
             SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
             PumpMessages();
             ASSERT_EQ(GetListRows(GetPlaylistListView()),
                       (std::vector<std::wstring>{L"\u25BC New", L"    Long", L"    Renamed"}));
         }},
        {"context menu while the track list shows one", GetTrackListView(), GetTrackTooltipState(), 0, 1,
         contextMenuOnStatusLine},
        {"context menu while the playlist list shows one", GetPlaylistListView(), GetPlaylistTooltipState(), 1, 0,
         contextMenuOnStatusLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        const POINT cursor = PointInCell(c.list, c.row, c.column);
        MoveMouse(c.list, cursor);
        ASSERT_TRUE(TooltipShown(c.state));
        c.act();
        ExpectHidden(c.state);

        // The list forgot the cell, so the same cell shows the tooltip again.
        MoveMouse(c.list, cursor);
        EXPECT_TRUE(TooltipShown(c.state));
    }
}

}  // namespace
