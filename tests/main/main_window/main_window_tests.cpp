/*
 * Drives the real main window through its messages and checks its frame: how the splitter is
 * clamped and dragged, how saved geometry is kept and corrected onto the work area, the save
 * timer, the save at exit, the language switch, the About box and the menu bar. Most tests start
 * the window through the fixture, either with defaults or with a prepared AppState. They then send
 * window messages directly and read back the session globals: the current library, the dirty flag
 * and the scripted message boxes. They also read the state file. A save is made to fail by holding
 * the state file open without sharing.
 */
#include "main_window_fixture.h"

#include "main/session/app_session.h"
#include "main/main_window/main_window.h"
#include "main/panes/track_pane.h"
#include "main/app/startup.h"
#include "support/test_files.h"

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

// The main window's frame: layout and splitter, geometry, the language choice, the About box,
// and the save points of the timer and of closing.

namespace {

namespace fs = std::filesystem;

// A pop-up frame without a sizing border: Windows then lets it be smaller than the tracking
// minimum, which is how a test reaches client widths around 245 pixels.
void AllowAnySize() {
    SetWindowLongPtrW(GetMainWindow(), GWL_STYLE, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    // A new style takes effect on the frame only after SWP_FRAMECHANGED makes Windows recalculate
    // it; the zero size and position, together with NOMOVE and NOSIZE, leave the rectangle as it
    // was.
    SetWindowPos(GetMainWindow(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

// The client rectangle always starts at 0,0, so its right edge is the client width.
int ClientWidth() {
    RECT client{};
    GetClientRect(GetMainWindow(), &client);
    return client.right;
}

// Holds state.json open without sharing, so that replacing it fails.
HANDLE LockStateFile() {
    // Share mode 0 makes every other open fail while this handle lives, including the save that
    // replaces the file. OPEN_EXISTING means the file must already exist, so callers first make
    // sure a save has happened and then assert the handle is valid.
    return CreateFileW(StateFilePath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Presses at fromX and moves once to toX, leaving the button down so the caller can move on,
// release, or break off the drag. A y of 50 lies above the status line, where the splitter is.
void DragSplitter(int fromX, int toX) {
    SendMessageW(GetMainWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(fromX, 50));
    SendMessageW(GetMainWindow(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(toX, 50));
}

TEST_F(MainWindowTest, TheLayoutKeepsBothPanesAtLeast120PixelsWhileThereIsRoom) {
    Start();
    AllowAnySize();
    // Each case sets the wanted splitter, resizes, and expects the clamped value. Both panes need
    // 120 pixels and the bar takes 6, so 246 is the least width that fits both. At 500 the most is
    // 500 - 126 = 374. At 245 the split is (245 - 6) / 2 = 119, rounded down. At 5 even that would
    // be negative, so the splitter becomes 0.
    const struct {
        int clientWidth;
        int wantedSplitter;
        int splitter;
    } cases[] = {
        {245, 240, 119},  // too narrow for both minimums: split evenly
        {246, 240, 120},  // just wide enough: clamped into 120..120
        {246, 10, 120},
        {500, 10, 120},
        {500, 450, 374},
        {800, 300, 300},
        {5, 300, 0},
    };
    for (const auto& c : cases) {
        // Going through a width one larger first makes the next call a real size change, so the
        // layout runs again and picks up the splitter set in between.
        SetClientSize(c.clientWidth + 1, 400);
        currentLibrary.splitterX = c.wantedSplitter;
        SetClientSize(c.clientWidth, 400);
        ASSERT_EQ(ClientWidth(), c.clientWidth);
        EXPECT_EQ(currentLibrary.splitterX, c.splitter) << c.clientWidth;
        const RECT left = GetChildRect(GetPlaylistListView());
        const RECT right = GetChildRect(GetTrackListView());
        const RECT status = GetChildRect(GetStatusText());
        EXPECT_EQ(left.right - left.left, c.splitter) << c.clientWidth;
        // The track list starts past the 6-pixel bar but never beyond the client: at width 5 with
        // splitter 0 it starts at 5 and has no width.
        EXPECT_EQ(right.left, std::min(c.clientWidth, c.splitter + 6)) << c.clientWidth;
        EXPECT_EQ(right.right, c.clientWidth) << c.clientWidth;
        EXPECT_EQ(left.bottom, status.top);
        EXPECT_EQ(status.bottom - status.top, GetStatusHeight());
        // The playlist list's single column is 4 pixels narrower than its pane and never below
        // zero, so splitter 0 gives a 0-wide column.
        EXPECT_EQ(SendMessageW(GetPlaylistListView(), LVM_GETCOLUMNWIDTH, 0, 0), std::max(0, c.splitter - 4))
            << c.clientWidth;
    }
    // Back at 245 after the 0-pixel case, the even split ignores the splitter left by that case:
    // the track list again starts at 119 + 6 = 125 and is 245 - 125 = 120 wide.
    SetClientSize(245, 400);
    EXPECT_EQ(GetChildRect(GetTrackListView()).left, 125);
    EXPECT_EQ(GetChildRect(GetTrackListView()).right - GetChildRect(GetTrackListView()).left, 120);
}

TEST_F(MainWindowTest, TheSplitterIsDraggedWithinItsLimits) {
    Start();
    SetClientSize(800, 500);
    // Start leaves the splitter at 240, which an 800-pixel client keeps unchanged.
    ASSERT_EQ(currentLibrary.splitterX, 240);
    // Cleared so that the checks below see only what the drag itself marks.
    appStateDirty = false;
    // The grip is the 6-pixel bar from the splitter onward: x 240 to 245 hit it, while 239 and 246
    // miss.
    EXPECT_TRUE(IsPointOnSplitter(GetMainWindow(), POINT{240, 10}));
    EXPECT_TRUE(IsPointOnSplitter(GetMainWindow(), POINT{245, 10}));
    EXPECT_FALSE(IsPointOnSplitter(GetMainWindow(), POINT{246, 10}));
    EXPECT_FALSE(IsPointOnSplitter(GetMainWindow(), POINT{239, 10}));
    EXPECT_FALSE(IsPointOnSplitter(GetMainWindow(), POINT{242, 500 - GetStatusHeight()}))
        << "the status line is no splitter";

    // Far left stops at 120, far right at the width less 126; the playlist column follows live.
    DragSplitter(243, -500);
    EXPECT_TRUE(IsDraggingSplitter());
    EXPECT_EQ(GetCapture(), GetMainWindow());
    EXPECT_EQ(currentLibrary.splitterX, 120);
    SendMessageW(GetMainWindow(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2000, 50));
    // 800 - 126 = 674 is the largest splitter at this width.
    EXPECT_EQ(currentLibrary.splitterX, 674);
    SendMessageW(GetMainWindow(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(403, 50));
    // The cursor at 403, less the 3-pixel grip offset, puts the splitter at 400, and the column at
    // 400 - 4 = 396.
    EXPECT_EQ(currentLibrary.splitterX, 400) << "the grip point stays under the cursor";
    EXPECT_EQ(SendMessageW(GetPlaylistListView(), LVM_GETCOLUMNWIDTH, 0, 0), 396);
    EXPECT_FALSE(appStateDirty) << "not before the drag ends";
    // The release ends the drag and frees the capture. It marks the state dirty because the
    // splitter moved from 240 to 400.
    SendMessageW(GetMainWindow(), WM_LBUTTONUP, 0, MAKELPARAM(403, 50));
    EXPECT_FALSE(IsDraggingSplitter());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(appStateDirty);

    // Released where it started: no change to save.
    appStateDirty = false;
    // Grabbed at offset 1 from 400 and moved to 479, then back to 400 before the release. The end
    // equals the start, so nothing is marked.
    DragSplitter(401, 480);
    SendMessageW(GetMainWindow(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(401, 50));
    SendMessageW(GetMainWindow(), WM_LBUTTONUP, 0, MAKELPARAM(401, 50));
    EXPECT_FALSE(appStateDirty);

    // A click beside the splitter starts nothing.
    SendMessageW(GetMainWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 50));
    // x 100 is far left of the bar at 400, so the press is no grab.
    EXPECT_FALSE(IsDraggingSplitter());
}

TEST_F(MainWindowTest, LosingTheMouseMidDragEndsTheDrag) {
    Start();
    SetClientSize(800, 500);
    // Both WM_CANCELMODE and WM_CAPTURECHANGED end the drag where it stands and mark the change,
    // as a release would.
    for (UINT loss : {static_cast<UINT>(WM_CANCELMODE), static_cast<UINT>(WM_CAPTURECHANGED)}) {
        appStateDirty = false;
        // The second round starts from where the first ended, 50 pixels further right.
        const int start = currentLibrary.splitterX;
        DragSplitter(start + 1, start + 51);
        SendMessageW(GetMainWindow(), loss, 0, 0);
        EXPECT_FALSE(IsDraggingSplitter()) << loss;
        EXPECT_EQ(currentLibrary.splitterX, start + 50) << loss;
        EXPECT_TRUE(appStateDirty) << loss;
        // A WM_CAPTURECHANGED sent by hand does not take the capture away, so the test drops it
        // itself before the next round.
        if (GetCapture() == GetMainWindow()) {
            ReleaseCapture();
        }
        // A move without MK_LBUTTON after the drag has ended leaves the splitter alone.
        SendMessageW(GetMainWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 50));
        EXPECT_EQ(currentLibrary.splitterX, start + 50) << "no longer dragging";
    }
    // A drag that moves nothing, made only to check that WM_CANCELMODE gives the capture back.
    DragSplitter(currentLibrary.splitterX + 1, currentLibrary.splitterX + 1);
    SendMessageW(GetMainWindow(), WM_CANCELMODE, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr) << "cancelling releases the capture";
}

TEST_F(MainWindowTest, TheSplitterShowsTheSizingCursor) {
    Start();
    SetClientSize(800, 500);
    HCURSOR sizing = LoadCursorW(nullptr, IDC_SIZEWE);
    // Two pixels into the bar, converted to screen coordinates for SetCursorPos.
    POINT onSplitter{currentLibrary.splitterX + 2, 100};
    ClientToScreen(GetMainWindow(), &onSplitter);
    SetCursorPos(onSplitter.x, onSplitter.y);
    POINT actual{};
    GetCursorPos(&actual);
    // WM_SETCURSOR carries no position, so the window has to read where the cursor is. If the move
    // did not take, the check below cannot test the bar, so the test is skipped.
    if (actual.x != onSplitter.x || actual.y != onSplitter.y) {
        GTEST_SKIP() << "the display does not let the test place the cursor";
    }
    // Clearing the cursor first shows that the sizing cursor below is set by the handler.
    SetCursor(nullptr);
    // The low word of lParam is the hit-test code and the high word the mouse message; TRUE tells
    // Windows the handler chose the cursor itself.
    EXPECT_EQ(SendMessageW(GetMainWindow(), WM_SETCURSOR, reinterpret_cast<WPARAM>(GetMainWindow()),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(GetCursor(), sizing);
}

TEST_F(MainWindowTest, GeometryChangesCountOnlyOnceTheWindowIsShown) {
    AppState library;
    library.hasWindowPosition = true;
    library.windowX = 40;
    library.windowY = 30;
    library.windowWidth = 700;
    library.windowHeight = 500;
    StartWith(library);
    RECT window{};
    GetWindowRect(GetMainWindow(), &window);
    EXPECT_EQ(window.left, 40);
    EXPECT_EQ(window.top, 30);
    EXPECT_EQ(window.right - window.left, 700);
    // Opening at a remembered place that is already on screen changes nothing, so there is nothing
    // to save.
    EXPECT_FALSE(appStateDirty);

    // A move while shown is copied into the library and marked for saving; a resize is handled the
    // same way.
    SetWindowPos(GetMainWindow(), nullptr, 60, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(currentLibrary.windowX, 60);
    EXPECT_EQ(currentLibrary.windowY, 70);
    EXPECT_TRUE(appStateDirty);

    appStateDirty = false;
    SetWindowPos(GetMainWindow(), nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(currentLibrary.windowWidth, 640);
    EXPECT_EQ(currentLibrary.windowHeight, 480);
    EXPECT_TRUE(appStateDirty);

    MINMAXINFO limits{};
    // The tracking minimum of 360 by 240 keeps the frame from being dragged smaller, which is why
    // the layout test strips the sizing border.
    SendMessageW(GetMainWindow(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 360);
    EXPECT_EQ(limits.ptMinTrackSize.y, 240);
}

TEST_F(MainWindowTest, MinimizingKeepsTheRememberedGeometryAndTheSplitter) {
    Start();
    SetWindowPos(GetMainWindow(), nullptr, 50, 60, 800, 500, SWP_NOZORDER);
    currentLibrary.splitterX = 300;
    // Applies the 300-pixel splitter at the 800-pixel width before minimizing.
    LayoutChildren(GetMainWindow());
    // Minimizing shrinks the client to nothing; the library must keep the normal geometry, not the
    // iconic one.
    ShowWindow(GetMainWindow(), SW_MINIMIZE);
    PumpMessages();
    ASSERT_TRUE(IsIconic(GetMainWindow()));
    EXPECT_EQ(currentLibrary.windowWidth, 800);
    EXPECT_EQ(currentLibrary.windowHeight, 500);
    EXPECT_EQ(currentLibrary.windowX, 50);
    // The captured state reports the normal rectangle even though the window is minimized now.
    const AppState captured = CaptureCurrentAppState();
    EXPECT_EQ(captured.windowX, 50);
    EXPECT_EQ(captured.windowY, 60);
    EXPECT_EQ(captured.windowWidth, 800);
    EXPECT_EQ(captured.windowHeight, 500);
    EXPECT_TRUE(captured.hasWindowPosition);

    ShowWindow(GetMainWindow(), SW_RESTORE);
    PumpMessages();
    // The minimized client has no width, and the layout clamps the splitter to the client. The
    // restore must still find 300.
    EXPECT_EQ(currentLibrary.splitterX, 300) << "minimizing must not cost the user's splitter";

}

// Closed maximized, the window comes back maximized, and restoring it brings back the place it had
// before: the screen-sized rectangle is never taken for the normal one.
TEST_F(MainWindowTest, AWindowClosedMaximizedComesBackMaximizedOverItsNormalPlace) {
    AppState library;
    library.hasWindowPosition = true;
    library.windowX = 60;
    library.windowY = 50;
    library.windowWidth = 700;
    library.windowHeight = 500;
    StartWith(library);
    // Cleared so that the maximize is seen to mark a change.
    appStateDirty = false;
    ShowWindow(GetMainWindow(), SW_MAXIMIZE);
    PumpMessages();
    ASSERT_TRUE(IsZoomed(GetMainWindow()));
    EXPECT_TRUE(currentLibrary.windowMaximized);
    EXPECT_TRUE(appStateDirty);
    // The captured rectangle stays the normal 60,50,700,500, not the maximized one.
    const AppState captured = CaptureCurrentAppState();
    EXPECT_TRUE(captured.windowMaximized);
    EXPECT_EQ((std::vector<int>{captured.windowX, captured.windowY, captured.windowWidth, captured.windowHeight}),
              (std::vector<int>{60, 50, 700, 500}));

    // The session is torn down and the classes unregistered, so the second Start sees only what
    // closing left behind.
    Close();
    PumpMessages();
    UnregisterWindowClasses(GetModuleHandleW(nullptr));
    ResetSessionForTest();
    Start();
    ASSERT_TRUE(IsZoomed(GetMainWindow())) << "the window opens maximized";
    EXPECT_FALSE(appStateDirty) << "opening as it was closed changes nothing";
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement requires length to be set first.
    placement.length = sizeof(placement);
    ASSERT_TRUE(GetWindowPlacement(GetMainWindow(), &placement));
    // The normal rectangle under the maximized window is the remembered 700 by 500.
    EXPECT_EQ(placement.rcNormalPosition.right - placement.rcNormalPosition.left, 700);
    EXPECT_EQ(placement.rcNormalPosition.bottom - placement.rcNormalPosition.top, 500);

    ShowWindow(GetMainWindow(), SW_RESTORE);
    PumpMessages();
    RECT restored{};
    GetWindowRect(GetMainWindow(), &restored);
    // 60 + 700 = 760 and 50 + 500 = 550: the restore puts the window exactly where it was before
    // the maximize.
    EXPECT_EQ((std::vector<LONG>{restored.left, restored.top, restored.right, restored.bottom}),
              (std::vector<LONG>{60, 50, 760, 550}));
    EXPECT_FALSE(currentLibrary.windowMaximized);
    EXPECT_FALSE(CaptureCurrentAppState().windowMaximized);

    // Maximized and then minimized, it is still to come back maximized.
    ShowWindow(GetMainWindow(), SW_MAXIMIZE);
    ShowWindow(GetMainWindow(), SW_MINIMIZE);
    PumpMessages();
    ASSERT_TRUE(IsIconic(GetMainWindow()));
    const AppState minimized = CaptureCurrentAppState();
    EXPECT_TRUE(minimized.windowMaximized);
    EXPECT_EQ(minimized.windowWidth, 700);
}

TEST_F(MainWindowTest, ARememberedPositionIsBroughtBackOntoTheMonitor) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
    const RECT work = info.rcWork;
    // At least 120 pixels of width stay on the work area, the top never rises above it, and at
    // least 32 pixels of height stay above its bottom. At x 5000 the left edge becomes work.right
    // - 120; at -5000 a 900-wide window ends 120 pixels inside the left edge. An 80-wide window
    // fits whole, at work.right - 80. Coordinates near the int maximum get the same clamps as the
    // large ones.
    const struct {
        int x;
        int y;
        int width;
        int expectedX;
        int expectedY;
    } cases[] = {
        {100, 100, 900, 100, 100},
        {5000, 100, 900, static_cast<int>(work.right) - 120, 100},
        {-5000, 100, 900, static_cast<int>(work.left) - 900 + 120, 100},
        {100, -300, 900, 100, static_cast<int>(work.top)},
        {100, 9000, 900, 100, static_cast<int>(work.bottom) - 32},
        {5000, 100, 80, static_cast<int>(work.right) - 80, 100},  // narrower than 120: all of it stays
        {2147483000, 2147483000, 900, static_cast<int>(work.right) - 120, static_cast<int>(work.bottom) - 32},
    };
    for (const auto& c : cases) {
        // A fresh session for each case, so that the dirty flag starts false.
        ResetSessionForTest();
        currentLibrary.hasWindowPosition = true;
        currentLibrary.windowX = c.x;
        currentLibrary.windowY = c.y;
        currentLibrary.windowWidth = c.width;
        KeepSavedWindowPositionOnScreen();
        EXPECT_EQ(currentLibrary.windowX, c.expectedX) << c.x << "," << c.y;
        EXPECT_EQ(currentLibrary.windowY, c.expectedY) << c.x << "," << c.y;
        // Dirty exactly when a coordinate had to move.
        EXPECT_EQ(appStateDirty, c.x != c.expectedX || c.y != c.expectedY) << c.x << "," << c.y;
        // This correction moves the window and never resizes it.
        EXPECT_EQ(currentLibrary.windowWidth, c.width);
    }
    // After the reset no remembered position is flagged, so even an absurd x is left as it is.
    ResetSessionForTest();
    currentLibrary.windowX = 99999;
    KeepSavedWindowPositionOnScreen();
    EXPECT_EQ(currentLibrary.windowX, 99999) << "no remembered position: nothing to correct";
    EXPECT_FALSE(appStateDirty);
}

// A window remembered larger than the work area (saved on a larger screen) opens as large as the
// work area and inside it; the library takes the corrected place, to be saved.
TEST_F(MainWindowTest, ARememberedSizeLargerThanTheWorkAreaIsMadeToFitIt) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
    const RECT work = info.rcWork;
    const int workWidth = work.right - work.left;
    const int workHeight = work.bottom - work.top;
    // Each RECT holds left, top, width and height in its left, top, right and bottom fields.
    const struct {
        const char* name;
        RECT saved;  // left, top, width, height
        RECT expected;
    } cases[] = {
        {"wider and higher", {100, 100, workWidth + 400, workHeight + 300},
         {work.left, work.top, workWidth, workHeight}},
        {"higher only, low on the screen", {200, 500, 800, workHeight + 50}, {200, work.top, 800, workHeight}},
        {"wider only, off the left edge", {-3000, 50, workWidth + 1, 500}, {work.left, 50, workWidth, 500}},
    };
    // A height 50 over the work area shrinks to fit, and its top moves to work.top. A width one
    // pixel too wide shrinks to workWidth, and x moves from -3000 to work.left.
    for (const auto& c : cases) {
        AppState library;
        library.hasWindowPosition = true;
        library.windowX = c.saved.left;
        library.windowY = c.saved.top;
        library.windowWidth = c.saved.right;
        library.windowHeight = c.saved.bottom;
        StartWith(library);
        // The correction marks the state dirty so that it will be saved.
        EXPECT_TRUE(appStateDirty) << c.name;
        EXPECT_EQ(currentLibrary.windowX, c.expected.left) << c.name;
        EXPECT_EQ(currentLibrary.windowY, c.expected.top) << c.name;
        EXPECT_EQ(currentLibrary.windowWidth, c.expected.right) << c.name;
        EXPECT_EQ(currentLibrary.windowHeight, c.expected.bottom) << c.name;
        RECT frame{};
        GetWindowRect(GetMainWindow(), &frame);
        EXPECT_EQ(frame.left, c.expected.left) << c.name;
        EXPECT_EQ(frame.top, c.expected.top) << c.name;
        EXPECT_EQ(frame.right - frame.left, c.expected.right) << c.name;
        EXPECT_EQ(frame.bottom - frame.top, c.expected.bottom) << c.name;
        // A full teardown so that the next StartWith builds a new window: destroy it, run its
        // destroy messages, unregister the classes, reset the session and remove the state files.
        DestroyWindow(GetMainWindow());
        PumpMessages();
        UnregisterWindowClasses(GetModuleHandleW(nullptr));
        ResetSessionForTest();
        RemoveStateFiles();
    }
}

TEST_F(MainWindowTest, ACorrectedPositionIsSavedByTheNextTimerTick) {
    AppState library;
    library.hasWindowPosition = true;
    library.windowX = 30000;
    library.windowY = 40;
    StartWith(library);
    EXPECT_TRUE(appStateDirty);
    // 30000 lies beyond any screen, so StartWith corrects it; the tick then writes the corrected
    // x, which is the window's actual left edge.
    TickSaveTimer();
    EXPECT_FALSE(appStateDirty);
    AppState saved;
    ASSERT_EQ(LoadAppStateFromFile(StateFilePath(), saved), AppStateLoadResult::Loaded);
    EXPECT_LT(saved.windowX, 30000);
    RECT window{};
    GetWindowRect(GetMainWindow(), &window);
    EXPECT_EQ(saved.windowX, window.left);
}

TEST_F(MainWindowTest, TheTimerSavesOnlyAChangedSessionAndRetriesAfterAFailure) {
    Start();
    TickSaveTimer();
    // With nothing dirty the tick writes nothing, so not even a file appears.
    EXPECT_FALSE(fs::exists(StateFilePath())) << "nothing changed, nothing written";

    // Toggling this setting is the change the save tests use to mark the state dirty.
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExpandOnlyOneGroup, 0);
    // Only AppStateTimerId starts a save; a tick from any other timer id is ignored.
    SendMessageW(GetMainWindow(), WM_TIMER, AppStateTimerId + 1, 0);
    EXPECT_FALSE(fs::exists(StateFilePath())) << "another timer saves nothing";
    TickSaveTimer();
    EXPECT_FALSE(appStateDirty);
    const std::string first = ReadFileBytes(StateFilePath());

    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExpandOnlyOneGroup, 0);
    // A second change, whose save the lock makes fail.
    HANDLE lock = LockStateFile();
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    TickSaveTimer();
    EXPECT_TRUE(appStateDirty) << "a failed save keeps the changes for the next tick";
    EXPECT_TRUE(askedMessageBoxes.empty()) << "the timer saves silently";
    CloseHandle(lock);
    // The failed save left the file as the first save wrote it.
    EXPECT_EQ(ReadFileBytes(StateFilePath()), first);
    TickSaveTimer();
    EXPECT_FALSE(appStateDirty);
    // The next tick after unlocking writes the toggled setting.
    EXPECT_NE(ReadFileBytes(StateFilePath()), first);
}

TEST_F(MainWindowTest, SavingLeavesTheSessionsPlaylistsAsTheyWere) {
    AppState library;
    library.playlists.resize(2);
    library.playlists[0].name = L"Morning";
    library.playlists[1].name = L"Evening";
    for (int index = 0; index < 3; ++index) {
        Track track;
        track.path = L"C:\\Music\\" + std::to_wstring(index) + L".mp3";
        track.title = L"Song " + std::to_wstring(index);
        // Playlist 0 gets tracks 0 and 2, and playlist 1 gets track 1.
        library.playlists[index % 2].tracks.push_back(track);
    }
    StartWith(library);
    const std::vector<Playlist> before = currentLibrary.playlists;

    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExpandOnlyOneGroup, 0);
    TickSaveTimer();
    EXPECT_FALSE(appStateDirty);
    // Saving must leave the session's playlists as they were, in contents and order.
    EXPECT_EQ(currentLibrary.playlists, before);
    AppState saved;
    ASSERT_EQ(LoadAppStateFromFile(StateFilePath(), saved), AppStateLoadResult::Loaded);
    EXPECT_EQ(saved.playlists, before);

    // A save that fails gives them back too.
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExpandOnlyOneGroup, 0);
    HANDLE lock = LockStateFile();
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    TickSaveTimer();
    CloseHandle(lock);
    EXPECT_TRUE(appStateDirty);
    EXPECT_EQ(currentLibrary.playlists, before);
}

TEST_F(MainWindowTest, ExitWhenTheSaveFailsAsksAndCancelKeepsTheWindowUntilASaveSucceeds) {
    Start();
    // The first save creates the state file, which the lock needs because it opens only an
    // existing file. The second toggle leaves a change to save at exit.
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExpandOnlyOneGroup, 0);
    TickSaveTimer();
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExpandOnlyOneGroup, 0);
    HANDLE lock = LockStateFile();
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    HWND window = GetMainWindow();
    HWND tooltip = GetPlaylistTooltip();
    HFONT font = GetStatusFont();
    ASSERT_TRUE(IsWindow(tooltip));
    ASSERT_NE(font, nullptr);
    // The scripted answer to the save-failure box is Cancel.
    messageBoxAnswers = {IDCANCEL};
    // Exit tries to save and fails on the lock, then asks Retry or Cancel in a box owned by the
    // window. Cancel keeps the window and the unsaved change.
    SendMessageW(window, WM_COMMAND, CommandExit, 0);
    CloseHandle(lock);
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].owner, window);
    EXPECT_TRUE(askedMessageBoxes[0].text.starts_with(L"The application state could not be saved.\n\nReason: "))
        << testing::PrintToString(askedMessageBoxes[0].text);
    EXPECT_EQ(askedMessageBoxes[0].caption, L"Velmora");
    EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_ICONWARNING | MB_RETRYCANCEL));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(GetMainWindow(), window);
    EXPECT_TRUE(appStateDirty);

    // Once the file is free, Exit saves and closes without asking.
    SendMessageW(window, WM_COMMAND, CommandExit, 0);
    // With the lock closed the save goes through, so no further box is shown. The window goes with
    // its menus, tooltip and status font, and their handles are cleared.
    EXPECT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetMainWindow(), nullptr);
    EXPECT_EQ(GetFileMenu(), nullptr);
    EXPECT_EQ(GetPlaylistTooltip(), nullptr);
    EXPECT_EQ(GetStatusFont(), nullptr);
    // The window's own tooltip and font go with it.
    EXPECT_FALSE(IsWindow(tooltip));
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(GetObjectType(font), 0u);
    AppState saved;
    ASSERT_EQ(LoadAppStateFromFile(StateFilePath(), saved), AppStateLoadResult::Loaded);
    // The setting was toggled twice, so a saved false shows that the second change was written.
    EXPECT_FALSE(saved.expandOnlyOneGroup);
}

TEST_F(MainWindowTest, ClosingEndsTheMessageLoopWithExitCodeZero) {
    Start();
    // Posted rather than sent, so that the message loop receives it and returns the quit code once
    // the window is destroyed.
    PostMessageW(GetMainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_EQ(GetMainWindow(), nullptr);
}

// The headings as the header control shows them.
std::vector<std::wstring> GetHeaderTexts(HWND listView) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(listView, LVM_GETHEADER, 0, 0));
    std::vector<std::wstring> texts;
    // Each heading is read into a 128-character buffer, so a longer heading comes back cut short.
    const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
        wchar_t buffer[128]{};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = buffer;
        item.cchTextMax = 128;
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        texts.emplace_back(buffer);
    }
    return texts;
}

// A language chosen in the menu is spoken at once: the menu bar and its menus (with their checks and
// enabled items), the context menus, the headings and the status line, and back again. It is saved
// at once, and it is no step to undo.
TEST_F(MainWindowTest, ChoosingTheOtherLanguageRelabelsTheWindowAtOnceAndSavesIt) {
    AppState library;
    library.playlists = {MakePlaylist(L"Mix", 0, {MakeTrack(L"a", 60, L"C:\\a.mp3"), MakeTrack(L"b", 61, L"C:\\b.mp3")})};
    library.selectedPlaylistIndex = 0;
    library.expandOnlyOneGroup = true;
    // Only Title, Artist and Duration are shown, so these three are the track headings, in this
    // order.
    for (TrackColumnConfig& column : library.trackColumns) {
        column.visible = column.id == TrackColumnId::Title || column.id == TrackColumnId::Artist ||
                         column.id == TrackColumnId::Duration;
    }
    StartWith(library);
    // A selected track is what enables Get Metadata in the Track menu.
    SelectListRow(GetTrackListView(), 0);
    // The English bar is kept so that the test can check it was destroyed after the switch.
    const HMENU englishBar = GetMenu(GetMainWindow());

    const UiText barTexts[] = {UiText::FileMenu,  UiText::EditMenu,     UiText::PlaylistMenu,
                               UiText::TrackMenu, UiText::SettingsMenu, UiText::HelpMenu};
    const struct {
        UINT command;
        AppLanguage language;
        const wchar_t* importItem;
        std::vector<std::wstring> trackHeadings;
        const wchar_t* playlistHeading;
        const wchar_t* statusStart;
        const wchar_t* getMetadataItem;
    } choices[] = {
        {CommandLanguageJapanese, AppLanguage::Japanese, L"プレイリストをインポート(&I)...\tCtrl+I",
         {L"タイトル", L"アーティスト", L"長さ"}, L"プレイリスト", L"選択: ", L"メタデータを取得(&G)\tCtrl+M"},
        {CommandLanguageEnglish, AppLanguage::English, L"&Import Playlist...\tCtrl+I",
         {L"Title", L"Artist", L"Duration"}, L"Playlist", L"Selected: ", L"&Get Metadata\tCtrl+M"},
    };
    // Japanese first, then back to English: each switch relabels everything the window shows.
    for (const auto& choice : choices) {
        SCOPED_TRACE(static_cast<int>(choice.language));
        SendMessageW(GetMainWindow(), WM_COMMAND, choice.command, 0);
        EXPECT_EQ(activeLanguage, choice.language);
        EXPECT_EQ(currentLibrary.language, choice.language);
        EXPECT_TRUE(askedMessageBoxes.empty()) << "nothing to say: the window shows it";

        HMENU bar = GetMenu(GetMainWindow());
        ASSERT_EQ(GetMenuItemCount(bar), static_cast<int>(std::size(barTexts)));
        for (std::size_t position = 0; position < std::size(barTexts); ++position) {
            EXPECT_EQ(GetMenuItemText(bar, static_cast<UINT>(position), MF_BYPOSITION),
                      GetUiText(barTexts[position], choice.language));
        }
        EXPECT_EQ(GetMenuItemText(GetFileMenu(), CommandImportPlaylist, MF_BYCOMMAND), choice.importItem);
        EXPECT_EQ(GetMenuItemText(GetSettingsMenu(), 0, MF_BYPOSITION), GetUiText(UiText::LanguageMenu, choice.language));
        EXPECT_EQ(IsMenuItemChecked(GetLanguageMenu(), CommandLanguageJapanese, MF_BYCOMMAND),
                  choice.language == AppLanguage::Japanese);
        EXPECT_EQ(IsMenuItemChecked(GetLanguageMenu(), CommandLanguageEnglish, MF_BYCOMMAND),
                  choice.language == AppLanguage::English);
        // The rebuilt menus keep the current checks and enabled states: the expand option stays
        // checked, and the selection still enables its items.
        EXPECT_TRUE(IsMenuItemChecked(GetSettingsMenu(), CommandExpandOnlyOneGroup, MF_BYCOMMAND));
        EXPECT_TRUE(IsMenuItemEnabled(GetTrackMenu(), CommandGetTrackMetadata, MF_BYCOMMAND)) << "a track is selected";
        EXPECT_TRUE(IsMenuItemEnabled(GetPlaylistMenu(), CommandDeletePlaylist, MF_BYCOMMAND));
        EXPECT_FALSE(IsMenuItemEnabled(GetEditMenu(), CommandUndo, MF_BYCOMMAND)) << "no step was taken";
        EXPECT_EQ(GetHeaderTexts(GetTrackListView()), choice.trackHeadings);
        EXPECT_EQ(GetHeaderTexts(GetPlaylistListView()), std::vector<std::wstring>{choice.playlistHeading});
        // rfind at position 0 checks that the status line starts with the prefix.
        EXPECT_EQ(GetWindowTextOf(GetStatusText()).rfind(choice.statusStart, 0), 0u);
        EXPECT_EQ(GetWindowTextOf(GetMainWindow()), L"Velmora");
        // -1,-1 is the position of a context menu opened from the keyboard.
        const OpenMenuReading menu = ShowContextMenu(GetTrackListView(), MAKELPARAM(-1, -1));
        ASSERT_TRUE(menu.found);
        EXPECT_NE(std::find(menu.texts.begin(), menu.texts.end(), choice.getMetadataItem), menu.texts.end());

        // Saved at once, as a setting: no step to undo.
        EXPECT_FALSE(appStateDirty);
        EXPECT_FALSE(CanUndoLibraryStep(libraryHistory));
        AppState saved;
        ASSERT_EQ(LoadAppStateFromFile(StateFilePath(), saved), AppStateLoadResult::Loaded);
        EXPECT_EQ(saved.language, choice.language);
    }
    // Each switch builds a new menu bar, and the old one is destroyed with its submenus.
    EXPECT_FALSE(IsMenu(englishBar)) << "the old bar is gone with its menus";
    HACCEL shortcuts = GetMainWindowParts().menus.shortcuts.Get();
    ASSERT_NE(shortcuts, nullptr);
    // CopyAcceleratorTableW with no buffer returns the number of entries in the table.
    EXPECT_EQ(CopyAcceleratorTableW(shortcuts, nullptr, 0), static_cast<int>(GetMainWindowAccelerators().size()))
        << "the shortcuts came with the new bar";

    // The same choice again: no save.
    const std::string bytes = ReadFileBytes(StateFilePath());
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandLanguageEnglish, 0);
    EXPECT_TRUE(askedMessageBoxes.empty());
    EXPECT_EQ(ReadFileBytes(StateFilePath()), bytes);
}

TEST_F(MainWindowTest, AFailedLanguageSaveIsReportedAndRetriedLater) {
    AppState library;
    library.language = AppLanguage::Japanese;
    StartWith(library);
    // The lock relies on StartWith having left a state file, since the lock opens only an existing
    // one.
    HANDLE lock = LockStateFile();
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandLanguageEnglish, 0);
    CloseHandle(lock);
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    // The failure is reported in English, the language just chosen, not in the Japanese it started
    // in.
    EXPECT_EQ(askedMessageBoxes[0].text, L"The language setting could not be saved.") << "told in the language chosen";
    // The title gains the not-saved suffix, which is also in the chosen language.
    EXPECT_EQ(GetWindowTextOf(GetMainWindow()), std::wstring(L"Velmora") + GetUiText(UiText::NotSavedTitleSuffix, AppLanguage::English));
    EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(askedMessageBoxes[0].caption, L"Velmora");
    EXPECT_TRUE(appStateDirty);
    // The tick retries the failed save, and it now succeeds because the lock is closed.
    TickSaveTimer();
    AppState saved;
    ASSERT_EQ(LoadAppStateFromFile(StateFilePath(), saved), AppStateLoadResult::Loaded);
    EXPECT_EQ(saved.language, AppLanguage::English);
}

TEST_F(MainWindowTest, TheAboutBoxNamesTheVersion) {
    Start();
    // The About command shows its text in a scripted message box owned by the main window.
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandAbout, 0);
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].text, L"Velmora\n\nVersion 1.03\n\nA playlist management application for Windows.");
    EXPECT_EQ(askedMessageBoxes[0].caption, L"About Velmora");
    EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(askedMessageBoxes[0].owner, GetMainWindow());
}

TEST_F(MainWindowTest, TheMenuBarHoldsEveryCommandInOrder) {
    Start();
    HMENU bar = GetMenu(GetMainWindow());
    ASSERT_EQ(GetMenuItemCount(bar), 6);
    const struct {
        HMENU menu;
        std::vector<std::wstring> texts;
        std::vector<UINT> ids;
    } menus[] = {
        {GetFileMenu(),
         {L"&Open Audio Files...\tCtrl+O", L"Add &Folder...", L"&Import Playlist...\tCtrl+I",
          L"&Export M3U8...\tCtrl+E", L"Export &All Playlists...", L"", L"E&xit"},
         {1009, 1124, 1010, 1004, 1025, 0, 1011}},
        {GetEditMenu(),
         {L"&Undo\tCtrl+Z", L"&Redo\tCtrl+Y", L"", L"Cu&t\tCtrl+X", L"&Copy\tCtrl+C", L"&Paste\tCtrl+V", L"",
          L"&Find...\tCtrl+F", L"F&ilter Tracks\tF3"},
         {1022, 1023, 0, 1120, 1121, 1122, 0, 1158, 1103}},
        {GetPlaylistMenu(),
         {L"&New Playlist\tCtrl+N", L"&Rename Playlist\tF2", L"&Delete Playlist\tDel", L"Remove D&uplicates", L"",
          L"&Check for Missing Files\tF5", L"Find &Missing Files...", L"", L"&Organize Playlists..."},
         {1001, 1002, 1003, 1123, 0, 1100, 1101, 0, 1012}},
        {GetTrackMenu(),
         {L"&Get Metadata\tCtrl+M", L"&Open in Explorer", L"P&roperties\tAlt+Enter", L"&Send to", L"&Add to Playlist",
          L"&New Playlist from Selection\tCtrl+Shift+N", L"", L"&Delete\tDel", L"", L"Sort &By", L"Re&verse Order",
          L"Sh&uffle"},
         {1005, 1007, 1008, static_cast<UINT>(-1), static_cast<UINT>(-1), 1102, 0, 1006, 0, static_cast<UINT>(-1),
          1156, 1157}},
        {GetSettingsMenu(),
         {L"&Language", L"&Send To Applications...", L"&Columns...", L"&EXTINF Format...", L"Export &Profiles...",
          L"Expand Only One &Group"},
         {static_cast<UINT>(-1), 1013, 1014, 1015, 1026, 1020}},
        {GetHelpMenu(), {L"&Online Manual...", L"&About Velmora..."}, {1019, 1016}},
        {GetLanguageMenu(), {L"&English", L"日本語(&J)"}, {1017, 1018}},
    };
    const HMENU popups[] = {GetFileMenu(),     GetEditMenu(), GetPlaylistMenu(), GetTrackMenu(),
                            GetSettingsMenu(), GetHelpMenu()};
    for (int position = 0; position < 6; ++position) {
        // The six popups sit on the bar in the order File, Edit, Playlist, Track, Settings and
        // Help.
        EXPECT_EQ(GetSubMenu(bar, position), popups[position]);
    }
    // Send to and Add to Playlist are submenus at positions 3 and 4 of the Track menu, and
    // Language is at position 0 of Settings.
    EXPECT_EQ(GetSubMenu(GetTrackMenu(), 3), GetTrackSendToMenu());
    EXPECT_EQ(GetSubMenu(GetTrackMenu(), 4), GetMainWindowParts().menus.trackAddToPlaylist);
    EXPECT_EQ(GetSubMenu(GetSettingsMenu(), 0), GetLanguageMenu());
    for (const auto& m : menus) {
        ASSERT_EQ(GetMenuItemCount(m.menu), static_cast<int>(m.texts.size()));
        for (std::size_t position = 0; position < m.texts.size(); ++position) {
            EXPECT_EQ(GetMenuItemText(m.menu, static_cast<UINT>(position), MF_BYPOSITION), m.texts[position]);
            EXPECT_EQ(GetMenuItemID(m.menu, static_cast<int>(position)), m.ids[position]) << m.texts[position];
        }
    }
    // A default start speaks English and leaves the expand option off.
    EXPECT_TRUE(IsMenuItemChecked(GetLanguageMenu(), CommandLanguageEnglish, MF_BYCOMMAND));
    EXPECT_FALSE(IsMenuItemChecked(GetSettingsMenu(), CommandExpandOnlyOneGroup, MF_BYCOMMAND));
}

TEST_F(MainWindowTest, OnlyTheTrackListTakesDroppedFiles) {
    Start();
    SetClientSize(800, 500);
    const RECT tracks = GetChildRect(GetTrackListView());
    // Like a RECT, the pane includes its left and top edges and excludes its right and bottom
    // ones.
    EXPECT_TRUE(IsPointInTrackPane(GetMainWindowParts(), POINT{tracks.left, tracks.top}));
    EXPECT_TRUE(IsPointInTrackPane(GetMainWindowParts(), POINT{tracks.right - 1, tracks.bottom - 1}));
    EXPECT_FALSE(IsPointInTrackPane(GetMainWindowParts(), POINT{tracks.right, tracks.top}));
    // 10,10 lies in the playlist pane, left of the splitter at 240.
    EXPECT_FALSE(IsPointInTrackPane(GetMainWindowParts(), POINT{10, 10}));
    // Two pixels below the track list lies the status line, which takes no drops.
    EXPECT_FALSE(IsPointInTrackPane(GetMainWindowParts(), POINT{tracks.left, tracks.bottom + 2}));
}

}  // namespace
