#include "main_window_fixture.h"
#include "secondary_window_access.h"

#include "main/session/app_session.h"
#include "main/windows/track_columns_window.h"
#include "main/panes/track_pane.h"

#include <commctrl.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The track columns window worked by a scripted user: each step runs on a timer tick inside the
// window's modal loop, and what it changes must show in the main window's track list at once.

namespace {

const auto CloseWindow = [] { Click(TrackColumnsCloseButton()); };

// A key pressed on a control, without running the queue: a step must not run the next step's tick.
void PressKeyOn(HWND control, UINT virtualKey) {
    SendMessageW(control, WM_KEYDOWN, virtualKey, 1);
    SendMessageW(control, WM_KEYUP, virtualKey, 0xC0000001);
}

// Sets a row's check box as a click on it does; the list reports the change to the window.
void SetColumnChecked(int row, bool checked) {
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    SendMessageW(TrackColumnsList(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

std::vector<bool> ColumnChecks() {
    std::vector<bool> checks;
    const int count = static_cast<int>(SendMessageW(TrackColumnsList(), LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        const auto state = static_cast<UINT>(
            SendMessageW(TrackColumnsList(), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
        checks.push_back((state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2));
    }
    return checks;
}

// Selects one row of the window's list the way a click does, or none for -1.
void SelectColumnRow(int row) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(TrackColumnsList(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    if (row >= 0) {
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(TrackColumnsList(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
}

// Up and down.
std::vector<bool> MoveButtonStates() {
    return {IsWindowEnabled(TrackColumnsUpButton()) != FALSE, IsWindowEnabled(TrackColumnsDownButton()) != FALSE};
}

int TrackListColumnWidth(int column) {
    return static_cast<int>(SendMessageW(GetTrackListView(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

std::vector<TrackColumnId> ConfigOrder() {
    std::vector<TrackColumnId> ids;
    for (const TrackColumnConfig& config : currentLibrary.trackColumns) {
        ids.push_back(config.id);
    }
    return ids;
}

void ExpectChildRect(HWND child, const RECT& expected, const char* name) {
    const RECT actual = GetChildRect(child);
    EXPECT_EQ(actual.left, expected.left) << name;
    EXPECT_EQ(actual.top, expected.top) << name;
    EXPECT_EQ(actual.right - actual.left, expected.right) << name << " width";
    EXPECT_EQ(actual.bottom - actual.top, expected.bottom) << name << " height";
}

const std::vector<std::wstring> DefaultHeadings{L"Title", L"Artist", L"Album", L"Duration"};

// A playlist to show, so that the track list has rows while its columns change.
AppState MakeLibrary() {
    AppState state;
    state.playlists = {
        MakePlaylist(L"Mix", 0, {MakeTrack(L"One", 61), MakeTrack(L"Two", 62), MakeTrack(L"Three", 63)})};
    state.selectedPlaylistIndex = 0;
    return state;
}

class TrackColumnsWindowTest : public MainWindowTest {
protected:
    void TearDown() override {
        MainWindowTest::TearDown();
        EXPECT_EQ(TrackColumnsWindow(), nullptr);
    }

    // Chooses Settings > Columns... and plays the steps, one per tick, while the window is open;
    // returns when it is closed again.
    void RunTrackColumnsWindow(std::vector<std::function<void()>> steps) {
        RunModalScript(CommandTrackColumns, std::move(steps), [] { return TrackColumnsWindow(); });
    }
};

TEST_F(TrackColumnsWindowTest, TheWindowListsEveryColumnInTheConfiguredOrderOverTheDisabledMainWindow) {
    AppState library = MakeLibrary();
    // Duration first, Album hidden, and Path shown last of the visible ones.
    std::swap(library.trackColumns[0], library.trackColumns[3]);
    library.trackColumns[2].visible = false;
    library.trackColumns[5].visible = true;
    StartWith(library);

    RunTrackColumnsWindow({
        [&] {
            ASSERT_NE(TrackColumnsWindow(), nullptr);
            ExpectModalOverMainWindow(TrackColumnsWindow(), L"Track Columns", 430, 510);

            EXPECT_EQ(
                GetListRows(TrackColumnsList()),
                (std::vector<std::wstring>{L"Duration", L"Artist", L"Album", L"Title", L"Comment", L"Path",
                                           L"Track Number", L"Year", L"Genre", L"Album Artist", L"Disc Number",
                                           L"Format", L"Bitrate", L"Sample Rate", L"File Size", L"Date Modified"}));
            EXPECT_EQ(ColumnChecks(), (std::vector<bool>{true, true, false, true, false, true, false, false, false,
                                                         false, false, false, false, false, false, false}));
            EXPECT_TRUE(GetSelectedRows(TrackColumnsList()).empty());
            EXPECT_EQ(MoveButtonStates(), (std::vector<bool>{false, false}));
            EXPECT_EQ(GetWindowTextOf(TrackColumnsUpButton()), L"\u2191");
            EXPECT_EQ(GetWindowTextOf(TrackColumnsDownButton()), L"\u2193");
            EXPECT_EQ(GetWindowTextOf(TrackColumnsCloseButton()), L"&Close");
            EXPECT_EQ(GetFocus(), TrackColumnsList()) << "the keyboard starts in the list";
            const auto listStyle = GetWindowLongPtrW(TrackColumnsList(), GWL_STYLE);
            EXPECT_NE(listStyle & LVS_NOCOLUMNHEADER, 0);
            EXPECT_NE(listStyle & LVS_SINGLESEL, 0);

            // Asked again while open, the window only comes to the front; a second one would block here.
            HWND open = TrackColumnsWindow();
            ShowTrackColumns(GetMainWindow());
            EXPECT_EQ(TrackColumnsWindow(), open);
        },
        CloseWindow,
    });
    EXPECT_EQ(TrackColumnsList(), nullptr);
    EXPECT_EQ(TrackColumnsUpButton(), nullptr);
    EXPECT_EQ(TrackColumnsDownButton(), nullptr);
    EXPECT_EQ(TrackColumnsCloseButton(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetMainWindow()));
    EXPECT_FALSE(appStateDirty) << "looking changes nothing";
}

TEST_F(TrackColumnsWindowTest, TheControlsFollowTheWindowSize) {
    StartWith(MakeLibrary());
    const struct {
        int width;
        int height;
        RECT list;  // left, top, width, height
        int listColumn;
        int buttonX;
        int closeY;
        bool scrolls;
    } cases[] = {
        {414, 471, {12, 12, 308, 447}, 304, 328, 431, false},
        {600, 300, {12, 12, 494, 276}, 490, 514, 260, false},
        // Too small for everything: the list keeps its least size (120 wide, as high as the three
        // buttons, 100) beside the buttons, laid out at 226 x 124, and the window scrolls them.
        {150, 60, {12, 12, 120, 100}, 116, 140, 84, true},
        {108, 30, {12, 12, 120, 100}, 116, 140, 84, true},
    };
    RunTrackColumnsWindow({
        [&] {
            for (const auto& c : cases) {
                ResizeClientArea(TrackColumnsWindow(), c.width, c.height);
                const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height);
                const LONG_PTR bars = GetWindowLongPtrW(TrackColumnsWindow(), GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL);
                EXPECT_EQ(bars, c.scrolls ? WS_HSCROLL | WS_VSCROLL : 0) << label;
                RECT client{};
                GetClientRect(TrackColumnsWindow(), &client);
                if (!c.scrolls && (client.right != c.width || client.bottom != c.height)) {
                    ADD_FAILURE() << "the window cannot take the client size " << c.width << "x" << c.height;
                    continue;
                }
                ExpectChildRect(TrackColumnsList(), c.list, ("list " + label).c_str());
                EXPECT_EQ(SendMessageW(TrackColumnsList(), LVM_GETCOLUMNWIDTH, 0, 0), c.listColumn) << label;
                ExpectChildRect(TrackColumnsUpButton(), {c.buttonX, 12, 74, 28}, ("up " + label).c_str());
                ExpectChildRect(TrackColumnsDownButton(), {c.buttonX, 48, 74, 28}, ("down " + label).c_str());
                ExpectChildRect(TrackColumnsCloseButton(), {c.buttonX, c.closeY, 74, 28}, ("close " + label).c_str());
            }
        },
        CloseWindow,
    });
}

TEST_F(TrackColumnsWindowTest, HidingAndShowingAColumnChangesTheTrackListAtOnceAndKeepsItsWidth) {
    StartWith(MakeLibrary());
    ASSERT_EQ(GetColumnHeadings(GetTrackListView()), DefaultHeadings);
    // The user has just widened Artist in the track list; nothing has stored that yet.
    SendMessageW(GetTrackListView(), LVM_SETCOLUMNWIDTH, 1, 222);

    RunTrackColumnsWindow({
        [] {
            appStateDirty = false;
            SetColumnChecked(1, false);
            EXPECT_EQ(GetColumnHeadings(GetTrackListView()),
                      (std::vector<std::wstring>{L"Title", L"Album", L"Duration"}));
            EXPECT_FALSE(FindTrackColumnConfig(TrackColumnId::Artist)->visible);
            EXPECT_EQ(FindTrackColumnConfig(TrackColumnId::Artist)->width, 222);
            EXPECT_EQ(GetListRows(GetTrackListView()), (std::vector<std::wstring>{L"One", L"Two", L"Three"}));
            EXPECT_TRUE(appStateDirty);
            EXPECT_EQ(ColumnChecks()[1], false);

            appStateDirty = false;
            SetColumnChecked(1, true);
            EXPECT_EQ(GetColumnHeadings(GetTrackListView()), DefaultHeadings)
                << "back at its place in the configured order";
            EXPECT_EQ(TrackListColumnWidth(1), 222);
            EXPECT_TRUE(appStateDirty);

            // A hidden column shown for the first time comes with its catalogue width.
            appStateDirty = false;
            SetColumnChecked(5, true);
            EXPECT_EQ(GetColumnHeadings(GetTrackListView()),
                      (std::vector<std::wstring>{L"Title", L"Artist", L"Album", L"Duration", L"Path"}));
            EXPECT_EQ(TrackListColumnWidth(4), 240);
            EXPECT_EQ(GetListItemText(GetTrackListView(), 1, 3), L"01:02");
            EXPECT_TRUE(appStateDirty);

            // The keyboard: Space on the focused row turns its check box over.
            SelectColumnRow(7);
            appStateDirty = false;
            PressKeyOn(TrackColumnsList(), VK_SPACE);
            EXPECT_TRUE(FindTrackColumnConfig(TrackColumnId::Year)->visible);
            EXPECT_EQ(GetColumnHeadings(GetTrackListView()).back(), L"Year");
            EXPECT_TRUE(appStateDirty);
        },
        CloseWindow,
    });
    EXPECT_TRUE(FindTrackColumnConfig(TrackColumnId::Path)->visible);
}

TEST_F(TrackColumnsWindowTest, TheTitleColumnCannotBeHidden) {
    StartWith(MakeLibrary());
    const struct {
        const char* name;
        int titleRow;
    } cases[] = {{"first", 0}, {"moved down", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        currentLibrary.trackColumns = MakeDefaultTrackColumnConfigs();
        std::swap(currentLibrary.trackColumns[0], currentLibrary.trackColumns[static_cast<std::size_t>(c.titleRow)]);
        RebuildTrackListColumns(GetMainWindowParts());
        const std::vector<std::wstring> headings = GetColumnHeadings(GetTrackListView());
        ASSERT_EQ(headings.size(), 4u);

        RunTrackColumnsWindow({
            [&] {
                appStateDirty = false;
                SetColumnChecked(c.titleRow, false);
                EXPECT_TRUE(ColumnChecks()[static_cast<std::size_t>(c.titleRow)]) << "checked again at once";
                EXPECT_TRUE(FindTrackColumnConfig(TrackColumnId::Title)->visible);
                EXPECT_EQ(GetColumnHeadings(GetTrackListView()), headings);
                EXPECT_FALSE(appStateDirty);

                // Space on it does no better.
                SelectColumnRow(c.titleRow);
                appStateDirty = false;
                PressKeyOn(TrackColumnsList(), VK_SPACE);
                EXPECT_TRUE(ColumnChecks()[static_cast<std::size_t>(c.titleRow)]);
                EXPECT_EQ(GetColumnHeadings(GetTrackListView()), headings);
                EXPECT_FALSE(appStateDirty);
            },
            CloseWindow,
        });
    }
}

TEST_F(TrackColumnsWindowTest, TheMoveButtonsFollowTheSelectedRow) {
    StartWith(MakeLibrary());
    const struct {
        int row;
        std::vector<bool> upAndDown;
    } cases[] = {
        {0, {false, true}},
        {7, {true, true}},
        {15, {true, false}},
        {-1, {false, false}},
    };
    RunTrackColumnsWindow({
        [&] {
            for (const auto& c : cases) {
                SelectColumnRow(c.row);
                EXPECT_EQ(MoveButtonStates(), c.upAndDown) << "row " << c.row;
            }
            // Sent anyway at the edge, a move changes nothing.
            SelectColumnRow(0);
            appStateDirty = false;
            SendMessageW(TrackColumnsWindow(), WM_COMMAND, MAKEWPARAM(TrackColumnsUpButtonId, BN_CLICKED),
                         reinterpret_cast<LPARAM>(TrackColumnsUpButton()));
            SelectColumnRow(15);
            SendMessageW(TrackColumnsWindow(), WM_COMMAND, MAKEWPARAM(TrackColumnsDownButtonId, BN_CLICKED),
                         reinterpret_cast<LPARAM>(TrackColumnsDownButton()));
            EXPECT_EQ(currentLibrary.trackColumns, MakeDefaultTrackColumnConfigs());
            EXPECT_FALSE(appStateDirty);
        },
        CloseWindow,
    });
}

TEST_F(TrackColumnsWindowTest, MovingAColumnReordersTheTrackListAtOnceAndKeepsTheWidths) {
    StartWith(MakeLibrary());
    // The user has just widened Title in the track list.
    SendMessageW(GetTrackListView(), LVM_SETCOLUMNWIDTH, 0, 300);

    RunTrackColumnsWindow({
        [] {
            SelectColumnRow(0);
            appStateDirty = false;
            Click(TrackColumnsDownButton());
            EXPECT_EQ(GetListRows(TrackColumnsList())[0], L"Artist");
            EXPECT_EQ(GetListRows(TrackColumnsList())[1], L"Title");
            EXPECT_EQ(GetSelectedRows(TrackColumnsList()), std::vector<int>{1}) << "the moved row stays selected";
            EXPECT_EQ(MoveButtonStates(), (std::vector<bool>{true, true}));
            EXPECT_EQ(GetColumnHeadings(GetTrackListView()),
                      (std::vector<std::wstring>{L"Artist", L"Title", L"Album", L"Duration"}));
            EXPECT_EQ(TrackListColumnWidth(1), 300);
            EXPECT_EQ(FindTrackColumnConfig(TrackColumnId::Title)->width, 300);
            EXPECT_EQ(GetListItemText(GetTrackListView(), 2, 1), L"Three");
            EXPECT_TRUE(appStateDirty);
        },
        [] {
            // Back up to the top, where up is no longer possible.
            Click(TrackColumnsUpButton());
            EXPECT_EQ(GetSelectedRows(TrackColumnsList()), std::vector<int>{0});
            EXPECT_EQ(MoveButtonStates(), (std::vector<bool>{false, true}));
            EXPECT_EQ(GetColumnHeadings(GetTrackListView()), DefaultHeadings);
            EXPECT_EQ(TrackListColumnWidth(0), 300);
        },
        [] {
            // A hidden column moved past a visible one: a new order, the same visible columns.
            SelectColumnRow(4);
            appStateDirty = false;
            Click(TrackColumnsUpButton());
            EXPECT_EQ(ConfigOrder()[3], TrackColumnId::Comment);
            EXPECT_EQ(ConfigOrder()[4], TrackColumnId::Duration);
            EXPECT_EQ(ColumnChecks()[3], false);
            EXPECT_EQ(ColumnChecks()[4], true);
            EXPECT_EQ(GetColumnHeadings(GetTrackListView()), DefaultHeadings);
            EXPECT_TRUE(appStateDirty);
        },
        [] {
            // Down to the bottom, where down is no longer possible.
            SelectColumnRow(14);
            Click(TrackColumnsDownButton());
            EXPECT_EQ(GetSelectedRows(TrackColumnsList()), std::vector<int>{15});
            EXPECT_EQ(MoveButtonStates(), (std::vector<bool>{true, false}));
            EXPECT_EQ(ConfigOrder().back(), TrackColumnId::FileSize);
        },
        CloseWindow,
    });
    const std::vector<TrackColumnId> order = ConfigOrder();
    EXPECT_EQ(std::vector<TrackColumnId>(order.begin(), order.begin() + 5),
              (std::vector<TrackColumnId>{TrackColumnId::Title, TrackColumnId::Artist, TrackColumnId::Album,
                                          TrackColumnId::Comment, TrackColumnId::Duration}));
    // What the window changed is what a save writes.
    EXPECT_EQ(CaptureCurrentAppState().trackColumns, currentLibrary.trackColumns);
}

TEST_F(TrackColumnsWindowTest, EscapeClosesTheWindow) {
    StartWith(MakeLibrary());
    RunTrackColumnsWindow({
        [] { PostMessageW(TrackColumnsList(), WM_KEYDOWN, VK_ESCAPE, 1); },
    });
    EXPECT_TRUE(IsWindowEnabled(GetMainWindow()));
}

}  // namespace
