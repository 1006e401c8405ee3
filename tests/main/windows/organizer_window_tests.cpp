/*
 * Tests of the playlist organizer, driven from inside its own loop by a chain of one-shot thread
 * timers. RunOrganizer stores the steps in organizerRun, arms a step timer and a guard timer and
 * sends CommandOrganizePlaylists; RunNextOrganizerStep runs one step per tick and closes the
 * organizer after the last, and EndHangingOrganizer destroys it if it is still open after twenty
 * seconds. ShowContextMenu reads a pop-up menu from a timer, ReadOpenMenu, while the menu's own
 * loop runs, leaving the result in menuReading. Steps change groups and playlists by list
 * messages, queued keys and WM_COMMAND, and check currentLibrary, the organizer's lists and, once
 * it is closed, the main window's panes.
 */
#include "main_window_fixture.h"
#include "secondary_window_access.h"

#include "main/windows/organizer_window.h"
#include "main/panes/playlist_pane.h"
#include "support/test_files.h"

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// The playlist organizer as the user works it, opened from the main window's menu: each test's
// steps run one by one inside the organizer's own modal loop, then the organizer is closed.

namespace {

namespace fs = std::filesystem;

// Group ids, not positions. The first group, New, has id 0 and is not among the groups MakeLibrary
// adds; the tests find it first in playlistGroups once the library is loaded.
constexpr int EveningGroupId = 3;
constexpr int RoadGroupId = 7;
constexpr int EmptyGroupId = 9;

// New: A, C; Evening: B, D; Road: E, F; Quiet: nothing. Groups' playlists interleave in the vector.
AppState MakeLibrary() {
    AppState state;
    state.playlistGroups.push_back(PlaylistGroup{EveningGroupId, L"Evening", true});
    // Road starts collapsed, so the main window shows it without its playlists.
    state.playlistGroups.push_back(PlaylistGroup{RoadGroupId, L"Road", false});
    state.playlistGroups.push_back(PlaylistGroup{EmptyGroupId, L"Quiet", true});
    state.playlists = {
        MakePlaylist(L"A", 0, {MakeTrack(L"a1", 60)}),
        MakePlaylist(L"B", EveningGroupId),
        MakePlaylist(L"E", RoadGroupId, {MakeTrack(L"e1", 60)}),
        MakePlaylist(L"C", 0),
        MakePlaylist(L"D", EveningGroupId),
        MakePlaylist(L"F", RoadGroupId, {MakeTrack(L"f1", 60), MakeTrack(L"f2", 60)}),
    };
    // A, in New, is the main window's playlist, so the organizer opens on New.
    state.selectedPlaylistIndex = 0;
    return state;
}

std::vector<std::wstring> PlaylistNames() {
    std::vector<std::wstring> names;
    for (const Playlist& playlist : currentLibrary.playlists) {
        names.push_back(playlist.name);
    }
    return names;
}

std::vector<std::wstring> GroupNames() {
    std::vector<std::wstring> names;
    for (const PlaylistGroup& group : currentLibrary.playlistGroups) {
        names.push_back(group.name);
    }
    return names;
}

std::wstring SelectedPlaylistName() {
    const Playlist* playlist = GetSelectedPlaylist();
    return playlist != nullptr ? playlist->name : L"(none)";
}

// Steps run one at a time from a one-shot timer, so each returns to the organizer's loop before
// the next; a guard timer ends a run that hangs.
using Steps = std::vector<std::function<void()>>;

constexpr UINT StepDelayMs = 20;
constexpr UINT GuardDelayMs = 20000;

struct OrganizerRun {
    Steps steps;
    // Index of the step to run next; equal to the number of steps once all have run.
    std::size_t nextStep = 0;
    // Id of the pending step timer, or 0 when none is armed, so RunOrganizer can kill one left
    // pending.
    UINT_PTR stepTimer = 0;
    // Set by the guard timer when it had to end the organizer.
    bool timedOut = false;
};
// Timer callbacks get no context, so the run state lives at namespace level.
OrganizerRun organizerRun;

void CALLBACK RunNextOrganizerStep(HWND, UINT, UINT_PTR timer, DWORD) {
    // SetTimer timers repeat, so each callback kills its own timer and a new one is armed per
    // step.
    KillTimer(nullptr, timer);
    organizerRun.stepTimer = 0;
    // A step may have closed the organizer; then no further step runs and none is armed.
    if (OrganizerWindow() == nullptr) {
        return;
    }
    // After a fatal failure the steps left are skipped and the organizer is closed, so
    // RunOrganizer reports them as unrun.
    if (organizerRun.nextStep < organizerRun.steps.size() && !::testing::Test::HasFatalFailure()) {
        organizerRun.steps[organizerRun.nextStep++]();
        if (OrganizerWindow() != nullptr) {
            // Re-armed only while the organizer is open, since a step may have closed it.
            organizerRun.stepTimer = SetTimer(nullptr, 0, StepDelayMs, RunNextOrganizerStep);
        }
        return;
    }
    // All steps done: WM_CLOSE ends the organizer and its loop.
    SendMessageW(OrganizerWindow(), WM_CLOSE, 0, 0);
}

void CALLBACK EndHangingOrganizer(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    organizerRun.timedOut = true;
    // A menu a step left open runs its own loop; EndMenu ends it before the organizer is
    // destroyed.
    EndMenu();
    if (OrganizerWindow() != nullptr) {
        DestroyWindow(OrganizerWindow());
    }
}

// Reads the open pop-up menu (and the submenu of its first item) from inside its loop, then closes it.
struct MenuReading {
    // Set only when a menu was open as the timer fired; tests use it to tell that no menu
    // appeared.
    bool found = false;
    // texts and enabled are read by position and stay parallel, as do subTexts and subEnabled.
    std::vector<std::wstring> texts;
    std::vector<bool> enabled;
    std::vector<std::wstring> subTexts;
    std::vector<bool> subEnabled;
};
MenuReading menuReading;

void CALLBACK ReadOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    // "#32768" is the system class of pop-up menu windows, and MN_GETHMENU returns the menu such a
    // window shows.
    HWND menuWindow = FindWindowW(L"#32768", nullptr);
    auto menu = menuWindow != nullptr ? reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0)) : nullptr;
    if (menu != nullptr) {
        menuReading.found = true;
        for (int position = 0; position < GetMenuItemCount(menu); ++position) {
            menuReading.texts.push_back(GetMenuItemText(menu, static_cast<UINT>(position), MF_BYPOSITION));
            menuReading.enabled.push_back(IsMenuItemEnabled(menu, static_cast<UINT>(position), MF_BYPOSITION));
        }
        // GetSubMenu returns null when the first item has no submenu, leaving the sub lists empty.
        if (HMENU sub = GetSubMenu(menu, 0)) {
            for (int position = 0; position < GetMenuItemCount(sub); ++position) {
                menuReading.subTexts.push_back(GetMenuItemText(sub, static_cast<UINT>(position), MF_BYPOSITION));
                menuReading.subEnabled.push_back(IsMenuItemEnabled(sub, static_cast<UINT>(position), MF_BYPOSITION));
            }
        }
    }
    // EndMenu closes the menu, so the loop showing it ends and the WM_CONTEXTMENU call can return.
    EndMenu();
}

// What a right click (or the menu key, with (-1, -1)) on a list of the organizer shows.
MenuReading ShowContextMenu(HWND list, POINT screen) {
    // Clears the previous reading, since the timer fills this shared global.
    menuReading = {};
    // Armed before the send because the menu's loop runs inside it; 50 ms gives the menu time to
    // appear.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, ReadOpenMenu);
    // MAKELPARAM(-1, -1) gives the all-ones lParam that WM_CONTEXTMENU uses for a menu asked from
    // the keyboard.
    SendMessageW(OrganizerWindow(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(screen.x, screen.y));
    // If no menu appeared the timer has not fired yet; killing it keeps it from firing later,
    // during another step.
    KillTimer(nullptr, timer);
    PumpMessages();
    return menuReading;
}

// The command of a menu item, as choosing it delivers it.
void ChooseCommand(UINT command) {
    // A menu choice arrives as WM_COMMAND with the id in the low word and 0, the menu code, in the
    // high word; pumping then lets whatever the command posted run.
    SendMessageW(OrganizerWindow(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
    PumpMessages();
}

POINT RowCentreOnScreen(HWND list, int row) {
    RECT bounds{};
    // LVIR_LABEL asks for the label's part of the row, so the centre lies on the row's text.
    bounds.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    POINT point{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    ClientToScreen(list, &point);
    return point;
}

POINT BelowLastRowOnScreen(HWND list) {
    RECT client{};
    GetClientRect(list, &client);
    // Two pixels above the bottom of the client area, which is below the last row as long as the
    // rows do not fill the list.
    POINT point{client.right / 2, client.bottom - 2};
    ClientToScreen(list, &point);
    return point;
}

// An arrow key with modifiers, queued so that it passes through the organizer's own loop; the
// next step sees its effect.
void QueueArrowKey(HWND list, UINT key, bool alt, bool control, bool shift) {
    SetFocus(list);
    // Sets the modifier state the handler sees; TearDown and RunOrganizer clear it again.
    SetModifierKeys(alt, control, shift);
    // With Alt held a key comes as WM_SYSKEYDOWN, and its lParam has bit 29, the context code,
    // set: 0x20000001 is that bit plus a repeat count of 1.
    PostMessageW(list, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt ? 0x20000001 : 1);
}

int FocusedRow(HWND list) {
    // Searching from -1 with LVNI_FOCUSED gives the focused row, or -1 when there is none.
    return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED, 0)));
}

// Width of column 0, the only column of each organizer list.
int GetColumnWidth(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
}

// A rectangle that compares and prints.
struct Box {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;

    // RECT has no ==, so Box gives EXPECT_EQ one; PrintTo, found through argument-dependent
    // lookup, prints a failing box as its four edges.
    bool operator==(const Box&) const = default;
    friend void PrintTo(const Box& box, std::ostream* stream) {
        *stream << "{" << box.left << ", " << box.top << ", " << box.right << ", " << box.bottom << "}";
    }
};

Box BoxOf(const RECT& rectangle) {
    return Box{rectangle.left, rectangle.top, rectangle.right, rectangle.bottom};
}

class OrganizerTest : public MainWindowTest {
protected:
    void TearDown() override {
        // Modifiers are cleared before the base TearDown, so a failed test leaves no key held for
        // the next one.
        SetModifierKeys(false, false, false);
        MainWindowTest::TearDown();
    }

    // Opens the organizer with the main window's menu command, runs the steps inside its loop and
    // closes it; returns once the organizer is gone.
    void RunOrganizer(Steps steps) {
        // A fresh run each time, as organizerRun is shared by every test.
        organizerRun = OrganizerRun{};
        organizerRun.steps = std::move(steps);
        // Both timers are armed before the command, since the organizer's loop runs inside that
        // call and timers are how the steps get to run there.
        organizerRun.stepTimer = SetTimer(nullptr, 0, StepDelayMs, RunNextOrganizerStep);
        const UINT_PTR guard = SetTimer(nullptr, 0, GuardDelayMs, EndHangingOrganizer);
        SendMessageW(GetMainWindow(), WM_COMMAND, CommandOrganizePlaylists, 0);
        // The guard is killed once the organizer is gone, so it cannot fire during a later test.
        KillTimer(nullptr, guard);
        // A step timer is left pending when the organizer went some other way, such as by the
        // guard.
        if (organizerRun.stepTimer != 0) {
            KillTimer(nullptr, organizerRun.stepTimer);
        }
        SetModifierKeys(false, false, false);
        EXPECT_FALSE(organizerRun.timedOut) << "the organizer did not close";
        EXPECT_EQ(organizerRun.nextStep, organizerRun.steps.size()) << "steps left unrun";
        EXPECT_EQ(OrganizerWindow(), nullptr);
        // Runs what the organizer's closing left queued before the test checks the main window.
        PumpMessages();
    }
};

TEST_F(OrganizerTest, OpensOnTheGroupOfTheMainWindowsPlaylistWithItsControls) {
    AppState library = MakeLibrary();
    library.selectedPlaylistIndex = 5;  // F, of the third group
    StartWith(library);
    RunOrganizer({[&] {
        // The organizer has this title and a size of 800 by 500, modal over the main window.
        ExpectModalOverMainWindow(OrganizerWindow(), L"Playlist Organizer", 800, 500);
        const LONG_PTR extended = GetWindowLongPtrW(OrganizerWindow(), GWL_EXSTYLE);
        // WS_EX_CONTROLPARENT lets dialog navigation enter the child controls, and
        // WS_EX_DLGMODALFRAME gives the dialog frame; both must be set.
        EXPECT_EQ(extended & (WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME), WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME);
        EXPECT_EQ(GetWindowLongPtrW(OrganizerWindow(), GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);

        // Control ids: 2201 and 2202 are the column labels, 2001 to 2004 the two lists and the two
        // buttons.
        EXPECT_EQ(GetWindowTextOf(GetDlgItem(OrganizerWindow(), 2201)), L"Groups");
        EXPECT_EQ(GetWindowTextOf(GetDlgItem(OrganizerWindow(), 2202)), L"Playlists");
        EXPECT_EQ(GetDlgItem(OrganizerWindow(), 2001), OrganizerGroupList());
        EXPECT_EQ(GetDlgItem(OrganizerWindow(), 2002), OrganizerPlaylistList());
        EXPECT_EQ(GetDlgItem(OrganizerWindow(), 2003), OrganizerNewGroupButton());
        EXPECT_EQ(GetDlgItem(OrganizerWindow(), 2004), OrganizerCloseButton());
        EXPECT_EQ(GetWindowTextOf(OrganizerNewGroupButton()), L"&New Group");
        EXPECT_EQ(GetWindowTextOf(OrganizerCloseButton()), L"&Close");
        // Close is the default push button.
        EXPECT_EQ(GetWindowLongPtrW(OrganizerCloseButton(), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
        EXPECT_EQ(GetColumnHeadings(OrganizerGroupList()), std::vector<std::wstring>{L"Group"});
        EXPECT_EQ(GetColumnHeadings(OrganizerPlaylistList()), std::vector<std::wstring>{L"Playlist"});
        // Only one group can be selected at a time; several playlists can.
        EXPECT_NE(GetWindowLongPtrW(OrganizerGroupList(), GWL_STYLE) & LVS_SINGLESEL, 0);
        EXPECT_EQ(GetWindowLongPtrW(OrganizerPlaylistList(), GWL_STYLE) & LVS_SINGLESEL, 0);

        EXPECT_EQ(GetListRows(OrganizerGroupList()),
                  (std::vector<std::wstring>{L"New", L"Evening", L"Road", L"Quiet"}));
        // Row 2 is Road, the group of F.
        EXPECT_EQ(GetSelectedRows(OrganizerGroupList()), std::vector<int>{2});
        EXPECT_EQ(OrganizerSelectedGroupIndex(), 2);
        EXPECT_EQ(GetListRows(OrganizerPlaylistList()), (std::vector<std::wstring>{L"E", L"F"}));
        // Visible rows map to indices in currentLibrary.playlists: E is 2 and F is 5.
        EXPECT_EQ(OrganizerVisiblePlaylistIndices(), (std::vector<int>{2, 5}));
        // The main window's F is not preselected in the organizer's playlist list.
        EXPECT_TRUE(GetSelectedRows(OrganizerPlaylistList()).empty());
    }});

    EXPECT_TRUE(IsWindowEnabled(GetMainWindow()));
    EXPECT_EQ(OrganizerGroupList(), nullptr);
    EXPECT_EQ(OrganizerPlaylistList(), nullptr);
    EXPECT_EQ(OrganizerNewGroupButton(), nullptr);
    EXPECT_EQ(OrganizerCloseButton(), nullptr);
}

TEST_F(OrganizerTest, ChoosingAGroupShowsItsPlaylistsInTheirOrder) {
    StartWith(MakeLibrary());
    RunOrganizer({[] {
        EXPECT_EQ(OrganizerSelectedGroupIndex(), 0) << "the main window's playlist is in the first group";
        EXPECT_EQ(GetListRows(OrganizerPlaylistList()), (std::vector<std::wstring>{L"A", L"C"}));
        const struct {
            int row;
            std::vector<std::wstring> playlists;
        } cases[] = {{1, {L"B", L"D"}}, {3, {}}, {2, {L"E", L"F"}}, {0, {L"A", L"C"}}};
        // Each case chooses a group row and expects its playlists; Quiet, row 3, has none, and the
        // last case goes back to New.
        for (const auto& c : cases) {
            SelectListRow(OrganizerGroupList(), c.row);
            EXPECT_EQ(OrganizerSelectedGroupIndex(), c.row);
            EXPECT_EQ(GetListRows(OrganizerPlaylistList()), c.playlists) << c.row;
        }
        // A click on a playlist row selects it; a Ctrl+click adds the next one.
        SelectListRow(OrganizerGroupList(), 2);
        // Road's rows are E and F; the click selects F alone.
        ClickListRow(OrganizerPlaylistList(), 1);
        EXPECT_EQ(GetSelectedRows(OrganizerPlaylistList()), std::vector<int>{1});
        SelectListRows(OrganizerPlaylistList(), {0, 1});
        EXPECT_EQ(GetSelectedRows(OrganizerPlaylistList()), (std::vector<int>{0, 1}));
    }});
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 0) << "browsing changes nothing in the main window";
    // Browsing only changes the organizer's own lists, so nothing waits to be saved.
    EXPECT_FALSE(appStateDirty);
}

TEST_F(OrganizerTest, ClosesWithTheCloseButtonOrEscape) {
    Start();
    // The Close button, and IDCANCEL, the command that Escape gives in a dialog.
    for (const auto& close : std::vector<std::function<void()>>{
             [] { SendMessageW(OrganizerCloseButton(), BM_CLICK, 0, 0); },
             [] { SendMessageW(OrganizerWindow(), WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0); },
         }) {
        bool closedByStep = false;
        RunOrganizer({[&] {
            close();
            // Read right after the close, so it shows that the step closed the organizer and not
            // the WM_CLOSE that RunNextOrganizerStep sends after the last step.
            closedByStep = OrganizerWindow() == nullptr;
        }});
        EXPECT_TRUE(closedByStep);
        EXPECT_TRUE(IsWindowEnabled(GetMainWindow()));
    }
}

TEST_F(OrganizerTest, TheLayoutFollowsTheClientSize) {
    Start();
    const struct {
        int width;
        int height;
    } sizes[] = {{784, 462}, {1000, 600}, {400, 300}, {150, 60}, {0, 0}};
    // Sizes from above the organizer's opening size down to zero, so the clamps below are reached.
    RunOrganizer({[&] {
        for (const auto& size : sizes) {
            ResizeClientArea(OrganizerWindow(), size.width, size.height);
            PumpMessages();
            RECT client{};
            GetClientRect(OrganizerWindow(), &client);
            // The window may refuse a size, so only a client area that took the asked size is
            // checked.
            if (client.right != size.width || client.bottom != size.height) {
                continue;  // smaller than the frame allows
            }
            const int w = size.width;
            const int h = size.height;
            // The group side takes a third of the width less the 34 of margins and gap, but at
            // least 160: at 784 wide that is (784 - 34) / 3 = 250; at 400 wide it is 122, so 160.
            const int left = std::max(160, (w - 34) / 3);
            // The playlist side gets the rest, never below 0: 784 - 250 - 34 = 500, and 400 - 160
            // - 34 = 206.
            const int right = std::max(0, w - left - 34);
            // The lists start at 32 and end 54 above the bottom, 12 above the buttons: at 462 high
            // they are 376 tall.
            const int listHeight = std::max(0, h - 86);
            const std::string where = std::to_string(w) + "x" + std::to_string(h);
            // Each label is 20 high above its list; the playlist side starts 10 to the right of
            // the group side.
            EXPECT_EQ(BoxOf(GetChildRect(GetDlgItem(OrganizerWindow(), 2201))), (Box{12, 12, 12 + left, 32})) << where;
            EXPECT_EQ(BoxOf(GetChildRect(GetDlgItem(OrganizerWindow(), 2202))),
                      (Box{left + 22, 12, left + 22 + right, 32}))
                << where;
            EXPECT_EQ(BoxOf(GetChildRect(OrganizerGroupList())), (Box{12, 32, 12 + left, 32 + listHeight})) << where;
            EXPECT_EQ(BoxOf(GetChildRect(OrganizerPlaylistList())),
                      (Box{left + 22, 32, left + 22 + right, 32 + listHeight}))
                << where;
            // Both buttons are 30 high and 12 from the bottom; New Group is 110 wide at the left,
            // Close 90 wide at the right.
            EXPECT_EQ(BoxOf(GetChildRect(OrganizerNewGroupButton())), (Box{12, h - 42, 122, h - 12})) << where;
            EXPECT_EQ(BoxOf(GetChildRect(OrganizerCloseButton())), (Box{w - 102, h - 42, w - 12, h - 12})) << where;
            // Each list's one column is 4 narrower than the list, except that the playlist column
            // cannot go below 0.
            EXPECT_EQ(GetColumnWidth(OrganizerGroupList()), left - 4) << where;
            EXPECT_EQ(GetColumnWidth(OrganizerPlaylistList()), std::max(0, right - 4)) << where;
        }
    }});
}

TEST_F(OrganizerTest, OpeningSavesTheStateEvenWhenNothingChanged) {
    StartWith(MakeLibrary());
    // The main window's selection changes in memory only; the file on disk is gone.
    SelectListRow(GetPlaylistListView(), FindVisibleRowForPlaylist(GetPlaylistPane(), 4));
    // The flag is cleared and the file deleted, so only a save made on opening can write the file
    // again, and the selection 4 it holds shows which state was saved.
    appStateDirty = false;
    ASSERT_TRUE(fs::remove(StateFilePath()));

    bool savedBeforeOpening = false;
    RunOrganizer({[&] { savedBeforeOpening = fs::exists(StateFilePath()); }});
    EXPECT_TRUE(savedBeforeOpening);
    EXPECT_TRUE(askedMessageBoxes.empty());
    AppState saved;
    // The file holds the selection made in memory before opening.
    ASSERT_EQ(LoadAppStateFromFile(StateFilePath(), saved), AppStateLoadResult::Loaded);
    EXPECT_EQ(saved.selectedPlaylistIndex, 4);
    EXPECT_EQ(saved.playlists.size(), 6u);

    // A change waiting for the timer is saved too, and the session is clean afterwards.
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExpandOnlyOneGroup, 0);
    // CommandExpandOnlyOneGroup leaves a change waiting to be saved.
    ASSERT_TRUE(appStateDirty);
    bool cleanWhileOpen = false;
    RunOrganizer({[&] { cleanWhileOpen = !appStateDirty; }});
    EXPECT_TRUE(cleanWhileOpen);
    ASSERT_EQ(LoadAppStateFromFile(StateFilePath(), saved), AppStateLoadResult::Loaded);
    EXPECT_TRUE(saved.expandOnlyOneGroup);
}

TEST_F(OrganizerTest, AFailedSaveWarnsAndTheOrganizerStillOpens) {
    StartWith(MakeLibrary());
    // The file as it was before, to show that the failed save left it alone.
    const std::string before = ReadFileBytes(StateFilePath());
    // The temporary file cannot be written where a folder of its name stands.
    fs::create_directory(StateFilePath().native() + L".tmp");
    // A change is needed so that opening tries to save.
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExpandOnlyOneGroup, 0);
    ASSERT_TRUE(appStateDirty);

    bool opened = false;
    RunOrganizer({[&] {
        opened = OrganizerWindow() != nullptr;
        ASSERT_EQ(askedMessageBoxes.size(), 1u);
        // The organizer is not yet open when the save fails, so the warning belongs to the main
        // window.
        EXPECT_EQ(askedMessageBoxes[0].owner, GetMainWindow());
        EXPECT_EQ(askedMessageBoxes[0].text, L"The application state could not be saved.");
        EXPECT_EQ(askedMessageBoxes[0].caption, L"Velmora");
        EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_TRUE(appStateDirty) << "the unsaved changes still wait for a save";
    }});
    EXPECT_TRUE(opened);
    EXPECT_EQ(ReadFileBytes(StateFilePath()), before) << "the previous file is intact";
    EXPECT_TRUE(appStateDirty);
}

TEST_F(OrganizerTest, ANewGroupIsAddedLastSelectedAndRenamedInPlace) {
    StartWith(MakeLibrary());
    RunOrganizer({
        [] {
            // The click is followed by a pump so that the work it posted, such as opening the
            // rename, has run.
            SendMessageW(OrganizerNewGroupButton(), BM_CLICK, 0, 0);
            PumpMessages();
            ASSERT_EQ(currentLibrary.playlistGroups.size(), 5u);
            EXPECT_EQ(currentLibrary.playlistGroups[4].name, L"New Group");
            EXPECT_TRUE(currentLibrary.playlistGroups[4].expanded);
            // The new id is larger than any id in use, 9 here.
            EXPECT_GT(currentLibrary.playlistGroups[4].id, EmptyGroupId);
            EXPECT_TRUE(appStateDirty);
            EXPECT_EQ(OrganizerSelectedGroupIndex(), 4);
            EXPECT_EQ(GetSelectedRows(OrganizerGroupList()), std::vector<int>{4});
            EXPECT_TRUE(GetListRows(OrganizerPlaylistList()).empty());
            // LabelEditBox gives the edit control the list opened on the new row, or null when
            // none is open.
            HWND edit = LabelEditBox(OrganizerGroupList());
            ASSERT_NE(edit, nullptr) << "the new group's name is open for editing";
            EXPECT_EQ(GetWindowTextOf(edit), L"New Group");
            // The name typed over "New Group" is committed with Enter.
            TypeLabelAndPressEnter(OrganizerGroupList(), L"Jazz");
            EXPECT_EQ(currentLibrary.playlistGroups[4].name, L"Jazz");
            EXPECT_EQ(GetListRows(OrganizerGroupList())[4], L"Jazz");
        },
        [] {
            // The group context menu's command does the same; the next free name is taken.
            ChooseCommand(OrganizerCommandNewGroup);
            // With the earlier new group renamed to Jazz, "New Group" is free again.
            ASSERT_EQ(currentLibrary.playlistGroups.size(), 6u);
            EXPECT_EQ(currentLibrary.playlistGroups[5].name, L"New Group");
            // Committing "New Group" unchanged keeps that name taken, so the next new group is
            // "New Group 2".
            TypeLabelAndPressEnter(OrganizerGroupList(), L"New Group");
            ChooseCommand(OrganizerCommandNewGroup);
            ASSERT_EQ(currentLibrary.playlistGroups.size(), 7u);
            EXPECT_EQ(currentLibrary.playlistGroups[6].name, L"New Group 2");
            // Escape in the edit cancels the rename.
            SendMessageW(LabelEditBox(OrganizerGroupList()), WM_KEYDOWN, VK_ESCAPE, 1);
            PumpMessages();
            EXPECT_EQ(currentLibrary.playlistGroups[6].name, L"New Group 2")
                << "a cancelled rename keeps the generated name";
        },
    });
    // The main window shows the new groups once the organizer is closed.
    const std::vector<std::wstring> rows = GetListRows(GetPlaylistListView());
    // The main window lists groups and their playlists in one list; the last row is the new group,
    // empty and marked as an expanded group.
    EXPECT_EQ(rows.back(), L"\u25BC New Group 2");
}

TEST_F(OrganizerTest, ANewGroupIsCollapsedWhenOnlyOneGroupMayBeExpandedAndAnotherIs) {
    StartWith(MakeLibrary());
    const struct {
        bool onlyOne;
        bool anotherExpanded;
        bool expectedExpanded;
    } cases[] = {{true, true, false}, {true, false, true}, {false, true, true}, {false, false, true}};
    // RunOrganizer runs once per case, against the same library.
    for (const auto& c : cases) {
        // Cuts back to the four starting groups, dropping the group the previous case added, and
        // collapses them all so that only Evening's state varies.
        currentLibrary.playlistGroups.resize(4);
        for (PlaylistGroup& group : currentLibrary.playlistGroups) {
            group.expanded = false;
        }
        currentLibrary.playlistGroups[1].expanded = c.anotherExpanded;
        // Only the case with the option on and Evening expanded expects the new group to start
        // collapsed.
        currentLibrary.expandOnlyOneGroup = c.onlyOne;
        RunOrganizer({[] {
            SendMessageW(OrganizerNewGroupButton(), BM_CLICK, 0, 0);
            PumpMessages();
        }});
        ASSERT_EQ(currentLibrary.playlistGroups.size(), 5u);
        // The message prints the two flags run together, such as 10 for the first case.
        EXPECT_EQ(currentLibrary.playlistGroups[4].expanded, c.expectedExpanded) << c.onlyOne << c.anotherExpanded;
        EXPECT_EQ(currentLibrary.playlistGroups[1].expanded, c.anotherExpanded) << "other groups are left as they are";
    }
}

TEST_F(OrganizerTest, RenamingRefusesBlankDuplicateAndReservedNames) {
    StartWith(MakeLibrary());
    RunOrganizer({[] {
        // The first group's name cannot be edited at all.
        SetFocus(OrganizerGroupList());
        // F2 on New, row 0 and selected, opens no editor.
        PressKey(OrganizerGroupList(), VK_F2);
        EXPECT_EQ(LabelEditBox(OrganizerGroupList()), nullptr);
        // Asking the list directly for an edit of row 0 is refused too, as is the rename command
        // below.
        EXPECT_EQ(SendMessageW(OrganizerGroupList(), LVM_EDITLABELW, 0, 0), 0);
        ChooseCommand(OrganizerCommandRenameGroup);
        EXPECT_EQ(LabelEditBox(OrganizerGroupList()), nullptr);

        // Evening, row 1, can be renamed.
        SelectListRow(OrganizerGroupList(), 1);
        const struct {
            const wchar_t* typed;
            bool accepted;
        } cases[] = {
            {L"  \t", false}, {L"road", false},    {L"ROAD", false}, {L"new", false},     {L"New", false},
            {L"Quiet", false}, {L"EVENING", true}, {L"Dusk", true},  {L" Late ", true},
        };
        // The name Evening should have after each case, as each accepted name replaces it.
        std::wstring current = L"Evening";
        // Names compare without regard to case: road and ROAD clash with Road, new and New with
        // the first group; only Evening's own name in other case, EVENING, is accepted among them.
        for (const auto& c : cases) {
            askedMessageBoxes.clear();
            SetFocus(OrganizerGroupList());
            PressKey(OrganizerGroupList(), VK_F2);
            ASSERT_NE(LabelEditBox(OrganizerGroupList()), nullptr) << c.typed;
            TypeLabelAndPressEnter(OrganizerGroupList(), c.typed);
            if (c.accepted) {
                // Names are kept as typed, spaces included, so " Late " stays padded.
                current = c.typed;
                EXPECT_TRUE(askedMessageBoxes.empty()) << c.typed;
            } else {
                ASSERT_EQ(askedMessageBoxes.size(), 1u) << c.typed;
                EXPECT_EQ(askedMessageBoxes[0].owner, OrganizerWindow());
                EXPECT_EQ(askedMessageBoxes[0].text, L"Group names must be non-empty and unique.");
                EXPECT_EQ(askedMessageBoxes[0].caption, L"Playlist Organizer");
                EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_ICONINFORMATION));
            }
            EXPECT_EQ(currentLibrary.playlistGroups[1].name, current) << c.typed;
            EXPECT_EQ(GetListRows(OrganizerGroupList())[1], current) << c.typed;
        }
        // Only Evening's name changed, to the last accepted one.
        EXPECT_EQ(GroupNames(), (std::vector<std::wstring>{L"New", L" Late ", L"Road", L"Quiet"}));

        // An emptied name is refused too (Wine's list view reports it as a cancelled edit, so
        // whether a message explains it depends on the platform).
        ChooseCommand(OrganizerCommandRenameGroup);
        // An empty name is entered through the rename command on the selected group.
        TypeLabelAndPressEnter(OrganizerGroupList(), L"");
        EXPECT_EQ(currentLibrary.playlistGroups[1].name, L" Late ");
        EXPECT_EQ(GetListRows(OrganizerGroupList())[1], L" Late ");

        // Escape leaves the name without a question.
        askedMessageBoxes.clear();
        // The edit is emptied and then cancelled with Escape.
        ChooseCommand(OrganizerCommandRenameGroup);
        ASSERT_NE(LabelEditBox(OrganizerGroupList()), nullptr);
        SetWindowTextW(LabelEditBox(OrganizerGroupList()), L"");
        SendMessageW(LabelEditBox(OrganizerGroupList()), WM_KEYDOWN, VK_ESCAPE, 1);
        PumpMessages();
        EXPECT_TRUE(askedMessageBoxes.empty());
        EXPECT_EQ(currentLibrary.playlistGroups[1].name, L" Late ");
    }});
    EXPECT_TRUE(appStateDirty);
    // Row 3 of the main window is the group after New, A and C; its name's leading space follows
    // the mark and its separating space.
    EXPECT_EQ(GetListRows(GetPlaylistListView())[3], L"\u25BC  Late ");
}

TEST_F(OrganizerTest, GroupsMoveWithAltArrowsButNeverAboveTheFirstGroup) {
    StartWith(MakeLibrary());
    RunOrganizer({
        [] { QueueArrowKey(OrganizerGroupList(), VK_DOWN, true, false, false); },
        [] {
            // The organizer opened on New, row 0, so the Alt+Down queued there was ignored.
            EXPECT_EQ(GroupNames(), (std::vector<std::wstring>{L"New", L"Evening", L"Road", L"Quiet"}))
                << "the first group stays first";
            EXPECT_FALSE(appStateDirty);
            // Evening, row 1, is selected, and Alt+Up would put it above New.
            SelectListRow(OrganizerGroupList(), 1);
            QueueArrowKey(OrganizerGroupList(), VK_UP, true, false, false);
        },
        [] {
            EXPECT_EQ(GroupNames(), (std::vector<std::wstring>{L"New", L"Evening", L"Road", L"Quiet"}))
                << "nothing moves above the first group";
            QueueArrowKey(OrganizerGroupList(), VK_DOWN, true, false, false);
        },
        [] {
            // Evening and Road swapped, and the selection moved with Evening to row 2.
            EXPECT_EQ(GroupNames(), (std::vector<std::wstring>{L"New", L"Road", L"Evening", L"Quiet"}));
            EXPECT_EQ(OrganizerSelectedGroupIndex(), 2);
            EXPECT_EQ(GetSelectedRows(OrganizerGroupList()), std::vector<int>{2});
            EXPECT_EQ(GetListRows(OrganizerGroupList()), GroupNames());
            // The playlist list still shows Evening's playlists.
            EXPECT_EQ(GetListRows(OrganizerPlaylistList()), (std::vector<std::wstring>{L"B", L"D"}));
            EXPECT_EQ(GetFocus(), OrganizerGroupList());
            EXPECT_TRUE(appStateDirty);
            // Alt with Ctrl, then Alt with Shift, each move nothing.
            QueueArrowKey(OrganizerGroupList(), VK_DOWN, true, true, false);
        },
        [] {
            EXPECT_EQ(GroupNames()[2], L"Evening") << "Ctrl+Alt+Down is no move";
            QueueArrowKey(OrganizerGroupList(), VK_DOWN, true, false, true);
        },
        [] {
            EXPECT_EQ(GroupNames()[2], L"Evening") << "Shift+Alt+Down is no move";
            SelectListRow(OrganizerGroupList(), 2);
            // Evening, now row 2, moves down twice; the first move takes it last, the second finds
            // nothing below.
            QueueArrowKey(OrganizerGroupList(), VK_DOWN, true, false, false);
        },
        [] {
            QueueArrowKey(OrganizerGroupList(), VK_DOWN, true, false, false);
        },
        [] {
            EXPECT_EQ(GroupNames(), (std::vector<std::wstring>{L"New", L"Road", L"Quiet", L"Evening"}))
                << "the last group stays last";
            // Evening, last, stays selected at row 3.
            EXPECT_EQ(GetSelectedRows(OrganizerGroupList()), std::vector<int>{3});
        },
    });
    // New is still first in the main window; Evening, moved last, ends the list with D.
    EXPECT_EQ(GetListRows(GetPlaylistListView())[0], L"\u25BC New");
    EXPECT_EQ(GetListRows(GetPlaylistListView()).back(), L"    D") << "the main window shows the new order";
}

TEST_F(OrganizerTest, TheGroupMenuOffersDeleteOnlyForEmptyGroupsOtherThanTheFirst) {
    StartWith(MakeLibrary());
    RunOrganizer({[] {
        // The group menu always has these three items; only their enabled states change.
        const std::vector<std::wstring> texts{L"&New Group", L"&Rename Group", L"&Delete Group"};
        const struct {
            int row;
            bool renamable;
            bool deletable;
        } cases[] = {{0, false, false}, {1, true, false}, {3, true, true}, {2, true, false}};
        // New, row 0, can be neither renamed nor deleted; Evening and Road hold playlists, so only
        // Quiet, row 3, can be deleted.
        for (const auto& c : cases) {
            MenuReading menu = ShowContextMenu(OrganizerGroupList(), RowCentreOnScreen(OrganizerGroupList(), c.row));
            ASSERT_TRUE(menu.found) << c.row;
            EXPECT_EQ(menu.texts, texts);
            EXPECT_EQ(menu.enabled, (std::vector<bool>{true, c.renamable, c.deletable})) << c.row;
            EXPECT_EQ(OrganizerSelectedGroupIndex(), c.row) << "a right click selects the group";
            EXPECT_EQ(GetSelectedRows(OrganizerGroupList()), std::vector<int>{c.row});
            // The group the menu was opened on is remembered by id, which the menu commands then
            // act on.
            EXPECT_EQ(OrganizerContextGroupId(), currentLibrary.playlistGroups[static_cast<std::size_t>(c.row)].id);
        }
        // Below the rows only a new group can be made; from the keyboard the selected group counts.
        MenuReading outside = ShowContextMenu(OrganizerGroupList(), BelowLastRowOnScreen(OrganizerGroupList()));
        ASSERT_TRUE(outside.found);
        EXPECT_EQ(outside.enabled, (std::vector<bool>{true, false, false}));
        // -1: no group, so rename and delete are disabled.
        EXPECT_EQ(OrganizerContextGroupId(), -1);
        SelectListRow(OrganizerGroupList(), 3);
        // Without a point, the selected Quiet is the menu's group.
        MenuReading keyboard = ShowContextMenu(OrganizerGroupList(), POINT{-1, -1});
        ASSERT_TRUE(keyboard.found);
        EXPECT_EQ(keyboard.enabled, (std::vector<bool>{true, true, true}));
        EXPECT_EQ(OrganizerContextGroupId(), EmptyGroupId);
    }});
}

TEST_F(OrganizerTest, DeletingAGroupAsksAndThenSelectsTheGroupInItsPlace) {
    AppState library = MakeLibrary();
    library.playlistGroups.insert(library.playlistGroups.begin() + 2, PlaylistGroup{11, L"Spare", true});
    // Spare, id 11, is empty.
    StartWith(library);  // New, Evening, Spare, Road, Quiet
    RunOrganizer({[] {
        // A group holding playlists is never deleted, whatever is asked.
        SelectListRow(OrganizerGroupList(), 1);
        // The context group is set directly, first to Evening, which holds B and D, then to New's
        // id 0; neither gets a question.
        SetOrganizerContextGroupId(EveningGroupId);
        ChooseCommand(OrganizerCommandDeleteGroup);
        EXPECT_TRUE(askedMessageBoxes.empty());
        SetOrganizerContextGroupId(0);
        ChooseCommand(OrganizerCommandDeleteGroup);
        EXPECT_TRUE(askedMessageBoxes.empty());
        EXPECT_EQ(currentLibrary.playlistGroups.size(), 5u);

        // No keeps the group.
        ShowContextMenu(OrganizerGroupList(), RowCentreOnScreen(OrganizerGroupList(), 2));
        // The right click on row 2 made Spare the context group.
        messageBoxAnswers = {IDNO};
        ChooseCommand(OrganizerCommandDeleteGroup);
        ASSERT_EQ(askedMessageBoxes.size(), 1u);
        EXPECT_EQ(askedMessageBoxes[0].owner, OrganizerWindow());
        EXPECT_EQ(askedMessageBoxes[0].text, L"Delete group \"Spare\"?");
        EXPECT_EQ(askedMessageBoxes[0].caption, L"Playlist Organizer");
        // MB_DEFBUTTON2 makes No the default answer.
        EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        EXPECT_EQ(currentLibrary.playlistGroups.size(), 5u);
        EXPECT_FALSE(appStateDirty);

        // Yes deletes it; the group that followed takes its place in the selection.
        messageBoxAnswers = {IDYES};
        ChooseCommand(OrganizerCommandDeleteGroup);
        EXPECT_EQ(GroupNames(), (std::vector<std::wstring>{L"New", L"Evening", L"Road", L"Quiet"}));
        // Road followed Spare, so it now stands on row 2 and its playlists are shown.
        EXPECT_EQ(OrganizerSelectedGroupIndex(), 2);
        EXPECT_EQ(GetSelectedRows(OrganizerGroupList()), std::vector<int>{2});
        EXPECT_EQ(GetListRows(OrganizerPlaylistList()), (std::vector<std::wstring>{L"E", L"F"}));
        EXPECT_EQ(GetFocus(), OrganizerGroupList());
        EXPECT_TRUE(appStateDirty);

        // Deleting the last group selects the new last one; the Delete key asks the same question.
        SelectListRow(OrganizerGroupList(), 3);
        messageBoxAnswers = {IDYES};
        askedMessageBoxes.clear();
        // The Delete key asks about the selected group, Quiet.
        PressKey(OrganizerGroupList(), VK_DELETE);
        ASSERT_EQ(askedMessageBoxes.size(), 1u);
        EXPECT_EQ(askedMessageBoxes[0].text, L"Delete group \"Quiet\"?");
        EXPECT_EQ(GroupNames(), (std::vector<std::wstring>{L"New", L"Evening", L"Road"}));
        // Quiet was last at row 3; Road, the new last, is selected at row 2.
        EXPECT_EQ(OrganizerSelectedGroupIndex(), 2);
        EXPECT_EQ(GetSelectedRows(OrganizerGroupList()), std::vector<int>{2});
    }});
    // Road, marked as a collapsed group as at the start, is now the last group.
    EXPECT_EQ(GetListRows(GetPlaylistListView()).back(), L"\u25B6 Road");
}

// A command chosen while a group's name is still open for editing rebuilds the group list; the typed
// name must not go to whichever group then stands on the edited row.
TEST_F(OrganizerTest, ARenameLeftOpenWhenTheGroupListIsRebuiltRenamesNoOtherGroup) {
    AppState library = MakeLibrary();
    library.playlistGroups.insert(library.playlistGroups.begin() + 2, PlaylistGroup{11, L"Spare", true});
    StartWith(library);  // New, Evening, Spare, Road, Quiet
    RunOrganizer({[] {
        SelectListRow(OrganizerGroupList(), 2);
        SetFocus(OrganizerGroupList());
        // Opens the editor on Spare's row, 2, directly; a nonzero return is the edit control.
        ASSERT_NE(SendMessageW(OrganizerGroupList(), LVM_EDITLABELW, 2, 0), 0);
        ASSERT_NE(LabelEditBox(OrganizerGroupList()), nullptr);
        SetWindowTextW(LabelEditBox(OrganizerGroupList()), L"Typed");
        // Spare goes; Road moves up onto the edited row.
        SetOrganizerContextGroupId(11);
        messageBoxAnswers = {IDYES};
        // The deletion rebuilds the group list while "Typed" sits in the open editor.
        ChooseCommand(OrganizerCommandDeleteGroup);
        EXPECT_EQ(LabelEditBox(OrganizerGroupList()), nullptr) << "the rebuilt list has no edit open";
        // Whatever is still open ends as the user leaves it.
        SetFocus(OrganizerPlaylistList());
        PumpMessages();
        // The typed name went to no group: Road, now on row 2, keeps its name.
        EXPECT_EQ(GroupNames(), (std::vector<std::wstring>{L"New", L"Evening", L"Road", L"Quiet"}));
        EXPECT_EQ(GetListRows(OrganizerGroupList()), GroupNames());
    }});
}

TEST_F(OrganizerTest, DeletingPlaylistsAsksOnceAndTheMainSelectionFollowsOrClears) {
    AppState library = MakeLibrary();
    library.selectedPlaylistIndex = 5;  // F
    StartWith(library);
    RunOrganizer({[] {
        // New's rows are A and C.
        SelectListRow(OrganizerGroupList(), 0);
        SelectListRows(OrganizerPlaylistList(), {1});
        messageBoxAnswers = {IDNO};
        ChooseCommand(OrganizerCommandDeletePlaylists);
        ASSERT_EQ(askedMessageBoxes.size(), 1u);
        EXPECT_EQ(askedMessageBoxes[0].owner, OrganizerWindow());
        EXPECT_EQ(askedMessageBoxes[0].text, L"Delete playlist \"C\"?\n\nAudio files will not be deleted.");
        EXPECT_EQ(askedMessageBoxes[0].caption, L"Playlist Organizer");
        // A warning icon, with No as the default.
        EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
        EXPECT_EQ(currentLibrary.playlists.size(), 6u);

        // One question for both; the main window's F moves up two places.
        SelectListRows(OrganizerPlaylistList(), {0, 1});
        messageBoxAnswers = {IDYES};
        askedMessageBoxes.clear();
        ChooseCommand(OrganizerCommandDeletePlaylists);
        ASSERT_EQ(askedMessageBoxes.size(), 1u);
        EXPECT_EQ(askedMessageBoxes[0].text, L"Delete 2 playlists?\n\nAudio files will not be deleted.");
        // A and C are gone; the rest keep their order.
        EXPECT_EQ(PlaylistNames(), (std::vector<std::wstring>{L"B", L"E", L"D", L"F"}));
        // F was at 5; with two playlists before it removed it is at 3.
        EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 3);
        EXPECT_EQ(SelectedPlaylistName(), L"F");
        // New has no playlists left.
        EXPECT_TRUE(GetListRows(OrganizerPlaylistList()).empty());
        EXPECT_EQ(GetFocus(), OrganizerPlaylistList());
        EXPECT_TRUE(appStateDirty);

        // Deleting the main window's playlist leaves it without a selection.
        SelectListRow(OrganizerGroupList(), 2);
        // Road's rows are E and F; row 1 is F, the main window's playlist.
        SelectListRows(OrganizerPlaylistList(), {1});
        messageBoxAnswers = {IDYES};
        askedMessageBoxes.clear();
        PressKey(OrganizerPlaylistList(), VK_DELETE);
        ASSERT_EQ(askedMessageBoxes.size(), 1u);
        EXPECT_EQ(askedMessageBoxes[0].text, L"Delete playlist \"F\"?\n\nAudio files will not be deleted.");
        EXPECT_EQ(PlaylistNames(), (std::vector<std::wstring>{L"B", L"E", L"D"}));
        // -1: the main window has no playlist selected.
        EXPECT_EQ(currentLibrary.selectedPlaylistIndex, -1);
        EXPECT_EQ(GetListRows(OrganizerPlaylistList()), std::vector<std::wstring>{L"E"});

        // With nothing selected nothing is asked.
        SelectListRows(OrganizerPlaylistList(), {});
        askedMessageBoxes.clear();
        ChooseCommand(OrganizerCommandDeletePlaylists);
        EXPECT_TRUE(askedMessageBoxes.empty());
    }});
    // The main window's pane has no selected row and, with no playlist, no tracks.
    EXPECT_TRUE(GetSelectedRows(GetPlaylistListView()).empty());
    EXPECT_TRUE(GetListRows(GetTrackListView()).empty());
}

TEST_F(OrganizerTest, ThePlaylistMenuListsEveryGroupAndGreysTheShownOne) {
    StartWith(MakeLibrary());
    RunOrganizer({[] {
        // Evening's rows are B and D, none selected.
        SelectListRow(OrganizerGroupList(), 1);
        // Nowhere to act: below the rows and, from the keyboard, without a selection.
        EXPECT_FALSE(ShowContextMenu(OrganizerPlaylistList(), BelowLastRowOnScreen(OrganizerPlaylistList())).found);
        // found is false in both cases: no menu was shown at all.
        EXPECT_FALSE(ShowContextMenu(OrganizerPlaylistList(), POINT{-1, -1}).found);

        MenuReading menu = ShowContextMenu(OrganizerPlaylistList(), RowCentreOnScreen(OrganizerPlaylistList(), 1));
        ASSERT_TRUE(menu.found);
        // Move to, an item with empty text between, then Delete Playlist.
        EXPECT_EQ(menu.texts, (std::vector<std::wstring>{L"&Move to", L"", L"&Delete Playlist"}));
        EXPECT_EQ(menu.subTexts, (std::vector<std::wstring>{L"New", L"Evening", L"Road", L"Quiet"}));
        // Each group in order, with Evening, the shown group, greyed.
        EXPECT_EQ(menu.subEnabled, (std::vector<bool>{true, false, true, true}));
        // Submenu positions map to these group ids; a move command's offset indexes this list.
        EXPECT_EQ(OrganizerMoveMenuGroupIds(), (std::vector<int>{0, EveningGroupId, RoadGroupId, EmptyGroupId}));
        EXPECT_EQ(GetSelectedRows(OrganizerPlaylistList()), std::vector<int>{1}) << "the clicked row is selected";
        EXPECT_EQ(GetFocus(), OrganizerPlaylistList());

        // A right click on a selected row keeps the whole selection.
        SelectListRows(OrganizerPlaylistList(), {0, 1});
        ASSERT_TRUE(ShowContextMenu(OrganizerPlaylistList(), RowCentreOnScreen(OrganizerPlaylistList(), 0)).found);
        EXPECT_EQ(GetSelectedRows(OrganizerPlaylistList()), (std::vector<int>{0, 1}));
        // From the keyboard the menu acts on the selection and has the same items.
        EXPECT_EQ(ShowContextMenu(OrganizerPlaylistList(), POINT{-1, -1}).texts.back(), L"&Delete Playlist");
    }});
}

TEST_F(OrganizerTest, MovedPlaylistsGoRightAfterTheTargetGroupsLastOneInTheirOrder) {
    AppState library = MakeLibrary();
    library.selectedPlaylistIndex = 4;  // D
    StartWith(library);
    RunOrganizer({[] {
        // Evening's B and D go to New, whose playlists A and C lie before them.
        SelectListRow(OrganizerGroupList(), 1);
        // Evening's B and D.
        SelectListRows(OrganizerPlaylistList(), {0, 1});
        // Showing the menu fills the move list that the move command below is read against.
        ShowContextMenu(OrganizerPlaylistList(), RowCentreOnScreen(OrganizerPlaylistList(), 0));
        // Offset 0 is New, id 0.
        ChooseCommand(OrganizerMoveToGroupCommandBase + 0);
        // Before: A, B, E, C, D, F. B and D are placed after C, New's last playlist, keeping their
        // order.
        EXPECT_EQ(PlaylistNames(), (std::vector<std::wstring>{L"A", L"E", L"C", L"B", L"D", L"F"}));
        EXPECT_EQ(currentLibrary.playlists[3].groupId, 0);
        EXPECT_EQ(currentLibrary.playlists[4].groupId, 0);
        EXPECT_EQ(SelectedPlaylistName(), L"D") << "the main window's playlist is followed";
        // D was at 4 before the move and is at 4 after it.
        EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 4);
        EXPECT_TRUE(GetListRows(OrganizerPlaylistList()).empty()) << "they left the shown group";
        EXPECT_EQ(OrganizerSelectedGroupIndex(), 1) << "the shown group stays";
        EXPECT_EQ(GetFocus(), OrganizerPlaylistList());
        EXPECT_TRUE(appStateDirty);

        // To an empty group: at the end of all playlists.
        SelectListRow(OrganizerGroupList(), 0);
        // New now shows four playlists, in vector order.
        EXPECT_EQ(GetListRows(OrganizerPlaylistList()), (std::vector<std::wstring>{L"A", L"C", L"B", L"D"}));
        SelectListRows(OrganizerPlaylistList(), {0});
        ShowContextMenu(OrganizerPlaylistList(), RowCentreOnScreen(OrganizerPlaylistList(), 0));
        // Offset 3 is Quiet, which has no playlists, so A goes last in the vector.
        ChooseCommand(OrganizerMoveToGroupCommandBase + 3);
        EXPECT_EQ(PlaylistNames(), (std::vector<std::wstring>{L"E", L"C", L"B", L"D", L"F", L"A"}));
        EXPECT_EQ(currentLibrary.playlists[5].groupId, EmptyGroupId);
        // D, at 4 before, is now at 3, as A left the front.
        EXPECT_EQ(SelectedPlaylistName(), L"D") << "followed though it stayed";

        // The shown group's own item, or a command past the menu's items, moves nothing.
        SelectListRows(OrganizerPlaylistList(), {0});
        ShowContextMenu(OrganizerPlaylistList(), RowCentreOnScreen(OrganizerPlaylistList(), 0));
        // Offset 0 is New, the shown group; offset 4 is past the four groups.
        ChooseCommand(OrganizerMoveToGroupCommandBase + 0);
        ChooseCommand(OrganizerMoveToGroupCommandBase + 4);
        EXPECT_EQ(PlaylistNames(), (std::vector<std::wstring>{L"E", L"C", L"B", L"D", L"F", L"A"}));
    }});
    // The main window shows the moved playlists and keeps D selected.
    EXPECT_EQ(GetListRows(GetPlaylistListView()),
              (std::vector<std::wstring>{L"\u25BC New", L"    C", L"    B", L"    D", L"\u25BC Evening",
                                         L"\u25B6 Road", L"\u25BC Quiet", L"    A"}));
    // Main window rows: New, C, B, D, so D is row 3.
    EXPECT_EQ(GetSelectedRows(GetPlaylistListView()), std::vector<int>{3});
}

TEST_F(OrganizerTest, PlaylistsMoveUpAndDownWithinTheirGroupOnly) {
    // Five playlists of Evening (1 to 5) between playlists of other groups.
    AppState library = MakeLibrary();
    // Evening's five playlists sit at vector positions 0, 2, 3, 5 and 6; moves reorder them only
    // within those positions.
    library.playlists = {
        MakePlaylist(L"1", EveningGroupId),
        MakePlaylist(L"x", 0),
        MakePlaylist(L"2", EveningGroupId, {MakeTrack(L"two", 60)}),
        MakePlaylist(L"3", EveningGroupId),
        MakePlaylist(L"y", RoadGroupId),
        MakePlaylist(L"4", EveningGroupId),
        MakePlaylist(L"5", EveningGroupId),
    };
    library.selectedPlaylistIndex = 2;  // "2"
    StartWith(library);
    RunOrganizer({
        [] {
            SelectListRow(OrganizerGroupList(), 1);
            ASSERT_EQ(GetListRows(OrganizerPlaylistList()),
                      (std::vector<std::wstring>{L"1", L"2", L"3", L"4", L"5"}));
            // Rows 2 and 3, playlists 3 and 4, a block that moves up one.
            SelectListRows(OrganizerPlaylistList(), {2, 3});
            QueueArrowKey(OrganizerPlaylistList(), VK_UP, true, false, false);
        },
        [] {
            // The block moved above 2, which took the place after it.
            EXPECT_EQ(GetListRows(OrganizerPlaylistList()),
                      (std::vector<std::wstring>{L"1", L"3", L"4", L"2", L"5"}));
            EXPECT_EQ(GetSelectedRows(OrganizerPlaylistList()), (std::vector<int>{1, 2}));
            EXPECT_EQ(FocusedRow(OrganizerPlaylistList()), 2) << "the focus is on the block's last row";
            EXPECT_EQ(PlaylistNames(), (std::vector<std::wstring>{L"1", L"x", L"3", L"4", L"y", L"2", L"5"}))
                << "other groups' playlists keep their places";
            // "2" went from vector position 2 to 5, and the main window's index went with it.
            EXPECT_EQ(SelectedPlaylistName(), L"2") << "the displaced playlist is followed";
            EXPECT_EQ(GetFocus(), OrganizerPlaylistList());
            EXPECT_TRUE(appStateDirty);
            // Down moves the same block back.
            QueueArrowKey(OrganizerPlaylistList(), VK_DOWN, true, false, false);
        },
        [] {
            EXPECT_EQ(GetListRows(OrganizerPlaylistList()),
                      (std::vector<std::wstring>{L"1", L"2", L"3", L"4", L"5"}));
            EXPECT_EQ(GetSelectedRows(OrganizerPlaylistList()), (std::vector<int>{2, 3}));
            EXPECT_EQ(FocusedRow(OrganizerPlaylistList()), 3);
            EXPECT_EQ(SelectedPlaylistName(), L"2");
            // The main window's playlist inside the block moves with it.
            SelectListRows(OrganizerPlaylistList(), {1});
            // "2" alone moves down one, past 3.
            QueueArrowKey(OrganizerPlaylistList(), VK_DOWN, true, false, false);
        },
        [] {
            EXPECT_EQ(GetListRows(OrganizerPlaylistList()),
                      (std::vector<std::wstring>{L"1", L"3", L"2", L"4", L"5"}));
            EXPECT_EQ(SelectedPlaylistName(), L"2");
            // "2" is at vector position 3 now: 1, x, 3, 2, y, 4, 5.
            EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 3);
            // A selection with a gap does not move; nor does the top row up or the bottom row down.
            SelectListRows(OrganizerPlaylistList(), {0, 2});
            // Rows 0 and 2 are not next to each other, so nothing moves.
            QueueArrowKey(OrganizerPlaylistList(), VK_DOWN, true, false, false);
        },
        [] {
            SelectListRows(OrganizerPlaylistList(), {0});
            // Row 0 has nothing above it.
            QueueArrowKey(OrganizerPlaylistList(), VK_UP, true, false, false);
        },
        [] {
            SelectListRows(OrganizerPlaylistList(), {3, 4});
            // Rows 3 and 4 end the group, so nothing moves down.
            QueueArrowKey(OrganizerPlaylistList(), VK_DOWN, true, false, false);
        },
        [] {
            // Ctrl or Shift with Alt is not a move.
            SelectListRows(OrganizerPlaylistList(), {1});
            QueueArrowKey(OrganizerPlaylistList(), VK_UP, true, true, false);
        },
        [] {
            EXPECT_EQ(GetListRows(OrganizerPlaylistList())[0], L"1") << "Ctrl+Alt+Up is no move";
            // Shift with Alt is tried next.
            SelectListRows(OrganizerPlaylistList(), {1});
            QueueArrowKey(OrganizerPlaylistList(), VK_UP, true, false, true);
        },
        [] {
            // None of the five attempts since the last move changed the order.
            EXPECT_EQ(GetListRows(OrganizerPlaylistList()),
                      (std::vector<std::wstring>{L"1", L"3", L"2", L"4", L"5"}));
            EXPECT_EQ(PlaylistNames(), (std::vector<std::wstring>{L"1", L"x", L"3", L"2", L"y", L"4", L"5"}));
        },
    });
    // The main window's pane shows the new order with "2" still selected, and its tracks.
    EXPECT_EQ(GetListRows(GetPlaylistListView()),
              (std::vector<std::wstring>{L"\u25BC New", L"    x", L"\u25BC Evening", L"    1", L"    3", L"    2",
                                         L"    4", L"    5", L"\u25B6 Road", L"\u25BC Quiet"}));
    // Pane rows: New, x, Evening, 1, 3, 2, so "2" is row 5.
    EXPECT_EQ(GetSelectedRows(GetPlaylistListView()), std::vector<int>{5});
    // "2" is the only Evening playlist with a track.
    EXPECT_EQ(GetListRows(GetTrackListView()), std::vector<std::wstring>{L"two"});
}

}  // namespace
