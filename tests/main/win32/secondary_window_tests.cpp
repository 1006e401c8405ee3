/*
 * Tests the shared secondary-window helpers on real windows: a probe class with its own window
 * procedure is opened over a plain owner window by ShowModalWindow and driven from inside that
 * window's modal loop. RunProbe copies a script into the global steps queue, and a thread timer
 * plays one step per tick through PlayNextStep. When the steps run out and a probe is still open,
 * it is destroyed and leftOpen is set, so RunProbe returns once the window is gone. Each
 * ProbeState counts itself in liveStates, and TearDown checks that count is zero after the owner
 * is destroyed. SetUp must run first: it registers both classes, creates the owner and clears the
 * queue and flag.
 */
#include "main/win32/handle_owners.h"
#include "main/win32/list_view.h"
#include "main/win32/secondary_window.h"

#include <gtest/gtest.h>
#include <commctrl.h>
#include <windows.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The shared helpers of the secondary windows on real windows of a class of the test's own: the
// list rebuild guard, opening once, Enter and Esc, the remembered focus, the owner handed back
// before the window goes, and the scrolling of a layout larger than the window.

namespace {

// Both classes are registered in SetUp and unregistered in TearDown; ProbeWindow,
// CountProbeWindows and FindWindowState find probes by this class name.
constexpr wchar_t ProbeWindowClassName[] = L"VelmoraTestProbeSecondaryWindow";
constexpr wchar_t OwnerWindowClassName[] = L"VelmoraTestProbeOwnerWindow";
// The WM_COMMAND handler records clicks only from IDs at or above ProbeEditId, so these four count
// and the optional static, whose ID is 0, never does.
constexpr int ProbeEditId = 101;
constexpr int ProbeOtherButtonId = 102;
constexpr int ProbeOkButtonId = 103;
constexpr int ProbeListId = 104;

// The probe window's own state; the counter shows that every state is deleted with its window.
struct ProbeState {
    // The constructor and destructor keep liveStates equal to the number of states alive, which is
    // how the tests see that an unused or failed state was deleted.
    ProbeState() { ++liveStates; }
    ~ProbeState() { --liveStates; }
    ProbeState(const ProbeState&) = delete;
    ProbeState& operator=(const ProbeState&) = delete;

    // Shared by every ProbeState and never reset; each test relies on it being back at zero when
    // its windows are gone.
    static inline int liveStates = 0;

    // Holds the settings the tests give the shared helpers: defaultButtonId, firstFocus,
    // cancelCommandId and userCanClose.
    SecondaryWindowFrame frame;
    bool failCreation = false;  // a required control of a class nobody registered
    // Points at the fixture's vector; while null, clicks are not recorded.
    std::vector<int>* commands = nullptr;
    // Written in WM_DESTROY with whether the owner was already enabled at that moment.
    bool* ownerEnabledAtDestroy = nullptr;
    // Set and restored by ListNotificationGuard; while true, LVN_ITEMCHANGED is not counted.
    bool ignoringList = false;
    // Counts LVN_ITEMCHANGED notifications received outside a guard; null turns counting off.
    int* listChanges = nullptr;
    // The least size of the probe's layout, which puts the edit box at its top-left corner and OK
    // at its bottom-right corner; zero leaves the controls where they were created.
    SIZE layoutMinimum{};
};

// Where the probe's layout puts OK.
RECT GetProbeOkPlace(SIZE area) {
    // OK is 80 by 24 and stands 10 pixels from the right and bottom edges; for an area of 320 x
    // 240 it is {230, 206, 310, 230}.
    return RECT{area.cx - 90, area.cy - 34, area.cx - 10, area.cy - 10};
}

// Receives the ProbeState of the window through DispatchSecondaryWindowMessage and handles the
// messages the tests watch; everything else goes to DefWindowProcW.
LRESULT HandleProbeMessage(ProbeState& state, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        // The static's trailing false and its text mark it as the one control that is not
        // required, unlike the added control of failCreation.
        std::vector<ControlDescription> controls = {
            {L"Edit", L"", WS_TABSTOP, WS_EX_CLIENTEDGE, ProbeEditId, {10, 10, 200, 24}},
            {L"Button", L"Other", WS_TABSTOP, 0, ProbeOtherButtonId, {10, 40, 80, 24}},
            {L"Button", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, ProbeOkButtonId, {100, 40, 80, 24}},
            {WC_LISTVIEWW, L"", LVS_REPORT, 0, ProbeListId, {10, 70, 200, 100}},
            {L"Static", L"optional", 0, 0, 0, {220, 10, 60, 20}, false},
        };
        // CreateControls then fails on the unregistered class, WM_CREATE returns -1 and the
        // platform does not create the window, so ShowModalWindow gets no window to run a loop
        // for.
        if (state.failCreation) {
            controls.push_back({L"VelmoraNoSuchControlClass", L"", 0, 0, 0});
        }
        return CreateControls(window, controls) ? 0 : -1;
    }
    // With layoutMinimum zero nothing moves; otherwise only the edit box and OK are placed, at the
    // layout's top-left and bottom-right corners.
    case WM_SIZE:
        if (state.layoutMinimum.cx > 0) {
            // The returned area is what OK is placed against; the scrolling test expects it to be,
            // in each direction, the larger of the client size and the minimum.
            const SIZE area = SetMinimumLayoutSize(window, state.layoutMinimum.cx, state.layoutMinimum.cy);
            PlaceControl(window, ProbeEditId, 10, 10, 200, 24);
            const RECT ok = GetProbeOkPlace(area);
            PlaceControl(window, ProbeOkButtonId, ok.left, ok.top, ok.right - ok.left, ok.bottom - ok.top);
        }
        return 0;
    case WM_COMMAND:
        // Button clicks only: the edit box reports its focus changes by WM_COMMAND too.
        if (state.commands != nullptr && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) >= ProbeEditId) {
            state.commands->push_back(LOWORD(wParam));
        }
        return 0;
    case WM_NOTIFY:
        // Only item changes are counted, and only when no guard is active and a counter is
        // attached.
        if (reinterpret_cast<const NMHDR*>(lParam)->code == LVN_ITEMCHANGED && !state.ignoringList &&
            state.listChanges != nullptr) {
            ++*state.listChanges;
        }
        return 0;
    case WM_DESTROY:
        // Reading the owner's state here shows whether it was enabled before the window was
        // destroyed, not after.
        if (state.ownerEnabledAtDestroy != nullptr) {
            *state.ownerEnabledAtDestroy = IsWindowEnabled(GetWindow(window, GW_OWNER)) != FALSE;
        }
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Hands each message to HandleProbeMessage with the window's ProbeState; the class registered in
// SetUp uses this procedure.
LRESULT CALLBACK ProbeWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchSecondaryWindowMessage<ProbeState>(window, message, wParam, lParam, HandleProbeMessage);
}

// Used as frame.firstFocus; the tests expect the keyboard to start at the edit box.
HWND GetProbeFirstFocus(HWND window) {
    return GetDlgItem(window, ProbeEditId);
}

// 320 x 240 is the outer size with a modal frame and caption, so the client area is somewhat
// smaller, as the scrolling test's cases assume.
SecondaryWindowDescription ProbeSpec() {
    return {ProbeWindowClassName, L"Probe", WS_EX_DLGMODALFRAME, WS_CAPTION | WS_SYSMENU, 320, 240};
}

// Steps played one per timer tick inside the modal loop; a window still open after the last one
// is destroyed and reported, so a failing test cannot hang.
std::deque<std::function<void()>> steps;
// Set by PlayNextStep when it had to destroy a probe left open after the last step; RunProbe
// reports it as a failure.
bool leftOpen = false;

// The step is moved out and popped before it runs, so a step that pumps messages, and so lets the
// timer fire again, does not find itself still at the front and run twice.
void CALLBACK PlayNextStep(HWND, UINT, UINT_PTR, DWORD) {
    if (!steps.empty()) {
        auto step = std::move(steps.front());
        steps.pop_front();
        step();
        return;
    }
    // Destroying the probe ends its modal loop, so ShowModalWindow in RunProbe returns even when a
    // script forgot to close it.
    if (HWND open = FindThreadWindow(ProbeWindowClassName); open != nullptr) {
        leftOpen = true;
        DestroyWindow(open);
    }
}

HWND ProbeWindow() {
    return FindThreadWindow(ProbeWindowClassName);
}

// Counts the probe-class top-level windows of this thread; the lambda has no captures, so it
// converts to the callback pointer and reaches count through lParam.
int CountProbeWindows() {
    int count = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM lParam) -> BOOL {
            // Names of 128 or more characters would be cut, but the probe's class name is far
            // shorter.
            wchar_t name[128]{};
            GetClassNameW(window, name, 128);
            if (std::wstring(name) == ProbeWindowClassName) {
                ++*reinterpret_cast<int*>(lParam);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

// Drains whatever the test left queued, so no posted message reaches the next test's windows.
void PumpQueued() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

class SecondaryWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The probe's report list is a list view control, which needs the common controls
        // initialised; ICC_WIN95_CLASSES includes it.
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        // The owner class uses DefWindowProcW directly, so owners, the stranger window and the
        // centred windows do nothing of their own.
        for (const auto& [name, procedure] :
             {std::pair<const wchar_t*, WNDPROC>{ProbeWindowClassName, ProbeWindowProcedure},
              std::pair<const wchar_t*, WNDPROC>{OwnerWindowClassName, DefWindowProcW}}) {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof(windowClass);
            windowClass.lpfnWndProc = procedure;
            windowClass.hInstance = instance;
            // A system colour index plus one is the platform's way to name a system colour brush
            // in a window class.
            windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            windowClass.lpszClassName = name;
            RegisterClassExW(&windowClass);
        }
        owner_ = CreateWindowExW(0, OwnerWindowClassName, L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600,
                                 400, nullptr, nullptr, instance, nullptr);
        ASSERT_NE(owner_, nullptr);
        // Tests compare the foreground window with the owner, so the owner starts in front.
        SetForegroundWindow(owner_);
        steps.clear();
        leftOpen = false;
    }

    void TearDown() override {
        // Destroying the owner also destroys any window it still owns, so a probe a test left open
        // is gone, with its state, before liveStates is checked.
        DestroyWindow(owner_);
        // Pumping before the classes are unregistered lets posted messages reach their windows
        // while the procedures are still registered.
        PumpQueued();
        UnregisterClassW(ProbeWindowClassName, GetModuleHandleW(nullptr));
        UnregisterClassW(OwnerWindowClassName, GetModuleHandleW(nullptr));
        EXPECT_EQ(ProbeState::liveStates, 0) << "a window's state outlived it";
    }

    // Opens the probe over the owner and plays script inside its loop; returns when it is gone.
    void RunProbe(std::unique_ptr<ProbeState> state, std::vector<std::function<void()>> script) {
        // Steps are copied into the global queue, since the timer callback has no other way to
        // reach them.
        steps.assign(script.begin(), script.end());
        // A thread timer with no window and a callback is dispatched by whatever message loop
        // runs, here the probe's modal loop; USER_TIMER_MINIMUM makes the ticks as close as the
        // platform allows.
        const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, PlayNextStep);
        // Blocks in the modal loop until the probe is gone; when creation fails it returns without
        // a loop.
        ShowModalWindow(owner_, ProbeSpec(), std::move(state));
        KillTimer(nullptr, timer);
        // A window that closed early leaves steps unplayed, which fails here.
        EXPECT_TRUE(steps.empty()) << steps.size() << " steps were left when the window closed";
        EXPECT_FALSE(leftOpen) << "the window was still open after the last step";
    }

    // Each state points back at the fixture's members, so results collected inside the loop are
    // read after RunProbe returns.
    std::unique_ptr<ProbeState> MakeState() {
        auto state = std::make_unique<ProbeState>();
        state->frame.defaultButtonId = ProbeOkButtonId;
        state->frame.firstFocus = GetProbeFirstFocus;
        state->commands = &commands_;
        state->ownerEnabledAtDestroy = &ownerEnabledAtDestroy_;
        return state;
    }

    HWND owner_ = nullptr;
    std::vector<int> commands_;
    bool ownerEnabledAtDestroy_ = false;
};

// The second ShowModalWindow is called from inside the first window's loop, with its own fresh
// state.
TEST_F(SecondaryWindowTest, OpensOnceAndASecondRequestFocusesTheOpenWindow) {
    HWND first = nullptr;
    RunProbe(MakeState(), {
                              [&] {
                                  first = ProbeWindow();
                                  ASSERT_NE(first, nullptr);
                                  EXPECT_FALSE(IsWindowEnabled(owner_)) << "the owner is disabled while it is open";
                                  // Both lookups, by handle and by class name, must reach the same
                                  // state.
                                  EXPECT_EQ(GetWindowState<ProbeState>(first),
                                            FindWindowState<ProbeState>(ProbeWindowClassName));
                                  // Moving the owner to the front first shows that the second
                                  // request brings the open probe forward again.
                                  SetForegroundWindow(owner_);
                                  // The second request returns at once, without a loop of its own.
                                  ShowModalWindow(owner_, ProbeSpec(), MakeState());
                                  EXPECT_EQ(CountProbeWindows(), 1);
                                  // One live state means the state passed with the second request
                                  // was deleted at once rather than attached anywhere.
                                  EXPECT_EQ(ProbeState::liveStates, 1) << "the unused state was not deleted";
                                  EXPECT_EQ(GetForegroundWindow(), first);
                              },
                              [&] { SendMessageW(first, WM_CLOSE, 0, 0); },
                          });
    EXPECT_EQ(ProbeWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

// Enter presses the focused push button, else the default one; Esc closes, or gives the window's
// own cancel command when it has one.
TEST_F(SecondaryWindowTest, EnterPressesTheFocusedOrDefaultButtonAndEscClosesOrCancels) {
    // The steps run in order: Enter on the edit box, which is no push button, presses OK as the
    // default button; Enter on the focused Other presses Other; Esc closes.
    RunProbe(MakeState(), {
                              [&] {
                                  HWND edit = GetDlgItem(ProbeWindow(), ProbeEditId);
                                  EXPECT_EQ(GetFocus(), edit) << "the keyboard starts at the first focus";
                                  PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
                              },
                              [&] {
                                  HWND other = GetDlgItem(ProbeWindow(), ProbeOtherButtonId);
                                  SetFocus(other);
                                  PostMessageW(other, WM_KEYDOWN, VK_RETURN, 1);
                              },
                              [&] { PostMessageW(GetDlgItem(ProbeWindow(), ProbeEditId), WM_KEYDOWN, VK_ESCAPE, 1); },
                          });
    // OK comes first and Other second, so each Enter pressed the expected button exactly once.
    EXPECT_EQ(commands_, (std::vector<int>{ProbeOkButtonId, ProbeOtherButtonId}));
    EXPECT_EQ(ProbeWindow(), nullptr) << "Esc closes";

    commands_.clear();
    // With cancelCommandId set, Esc sends that command instead of closing, so the second step has
    // to destroy the window itself.
    auto cancelling = MakeState();
    cancelling->frame.cancelCommandId = ProbeOtherButtonId;
    RunProbe(std::move(cancelling), {
                                        [&] {
                                            PostMessageW(GetDlgItem(ProbeWindow(), ProbeEditId), WM_KEYDOWN, VK_ESCAPE,
                                                         1);
                                        },
                                        [&] {
                                            EXPECT_EQ(commands_, std::vector<int>{ProbeOtherButtonId});
                                            EXPECT_NE(ProbeWindow(), nullptr) << "Esc gave the command instead";
                                            DestroyWindow(ProbeWindow());
                                        },
                                    });
}

// Regression: a secondary window that was destroyed while its owner was still disabled let
// Windows activate another program's window instead of the owner.
TEST_F(SecondaryWindowTest, TheOwnerIsEnabledBeforeTheWindowIsDestroyed) {
    // The three ways a window is closed, each checked on a fresh probe against the owner's state
    // at WM_DESTROY.
    const std::vector<std::pair<const char*, std::function<void(HWND)>>> closings = {
        {"close box", [](HWND window) { SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"Esc", [](HWND window) { PostMessageW(GetDlgItem(window, ProbeEditId), WM_KEYDOWN, VK_ESCAPE, 1); }},
        {"CloseSecondaryWindow", [](HWND window) { CloseSecondaryWindow(window); }},
    };
    for (const auto& [name, close] : closings) {
        ownerEnabledAtDestroy_ = false;
        // close is captured through an init-capture because C++17 lambdas cannot capture a
        // structured binding.
        RunProbe(MakeState(), {[&close = close] { close(ProbeWindow()); }});
        EXPECT_TRUE(ownerEnabledAtDestroy_) << name;
        EXPECT_EQ(ProbeWindow(), nullptr) << name;
        EXPECT_TRUE(IsWindowEnabled(owner_)) << name;
        // Activation must come back to the owner rather than to some other top-level window.
        EXPECT_EQ(GetForegroundWindow(), owner_) << name;
    }
}

// With userCanClose false, WM_CLOSE, the close command and Esc all leave the window open; only
// CloseSecondaryWindow closes it.
TEST_F(SecondaryWindowTest, AWindowOnlyTheProgramClosesRefusesTheUser) {
    auto state = MakeState();
    state->frame.userCanClose = false;
    RunProbe(std::move(state), {
                                   [&] {
                                       SendMessageW(ProbeWindow(), WM_CLOSE, 0, 0);
                                       SendMessageW(ProbeWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
                                       PostMessageW(GetDlgItem(ProbeWindow(), ProbeEditId), WM_KEYDOWN, VK_ESCAPE, 1);
                                   },
                                   [&] {
                                       ASSERT_NE(ProbeWindow(), nullptr) << "the user closed it";
                                       CloseSecondaryWindow(ProbeWindow());
                                   },
                               });
    // Even the program's own close enables the owner before the window is destroyed.
    EXPECT_TRUE(ownerEnabledAtDestroy_);
}

// The focus is moved off the first control, the window is deactivated by another top-level window,
// then activated again; the focus must return to Other, not to firstFocus.
TEST_F(SecondaryWindowTest, TheFocusedControlComesBackWhenTheWindowIsActivatedAgain) {
    HWND other = nullptr;
    HWND stranger = nullptr;
    RunProbe(MakeState(), {
                              [&] {
                                  other = GetDlgItem(ProbeWindow(), ProbeOtherButtonId);
                                  SetFocus(other);
                                  // An unowned window of the plain class takes activation away
                                  // from the probe.
                                  stranger = CreateWindowExW(0, OwnerWindowClassName, L"Stranger",
                                                             WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                                             nullptr, GetModuleHandleW(nullptr), nullptr);
                                  SetForegroundWindow(stranger);
                              },
                              [&] {
                                  EXPECT_NE(GetFocus(), other);
                                  SetForegroundWindow(ProbeWindow());
                              },
                              [&] {
                                  // Checked one tick later, after the activation messages have
                                  // been handled.
                                  EXPECT_EQ(GetFocus(), other) << "the focus went back to the first control";
                                  // The stranger is destroyed before the probe closes, so
                                  // activation can go back to the owner.
                                  DestroyWindow(stranger);
                              },
                              [&] { CloseSecondaryWindow(ProbeWindow()); },
                          });
}

// No steps are needed: creation fails, so there is no loop for the timer to run in.
TEST_F(SecondaryWindowTest, AFailedRequiredControlLeavesTheWindowUnopened) {
    auto state = MakeState();
    state->failCreation = true;
    RunProbe(std::move(state), {});
    EXPECT_EQ(ProbeWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner_)) << "the owner was left disabled";
    EXPECT_EQ(ProbeState::liveStates, 0);
    EXPECT_TRUE(commands_.empty());
}

// The list rebuilt under the guard reports nothing to its owner, also when guards nest; the
// user's change afterwards is reported again.
TEST_F(SecondaryWindowTest, TheRebuildGuardSilencesTheListUntilTheOutermostGuardEnds) {
    // Rows are inserted and selected under nested guards; no change may be counted until the outer
    // guard ends, and a selection after that must be counted.
    int changes = 0;
    auto state = MakeState();
    state->listChanges = &changes;
    RunProbe(std::move(state), {
                                   [&] {
                                       ProbeState& probe = *FindWindowState<ProbeState>(ProbeWindowClassName);
                                       HWND list = GetDlgItem(ProbeWindow(), ProbeListId);
                                       InsertColumn(list, 0, L"Name", 100);
                                       {
                                           // The outer guard sets ignoringList; the inner one must
                                           // leave it set when it ends, as the check after its
                                           // scope shows.
                                           const ListNotificationGuard outer(probe.ignoringList);
                                           for (int row = 0; row < 4; ++row) {
                                               InsertListItem(list, row, L"Row " + std::to_wstring(row));
                                           }
                                           {
                                               const ListNotificationGuard inner(probe.ignoringList);
                                               SelectOnlyListRows(list, {1});
                                           }
                                           EXPECT_TRUE(probe.ignoringList) << "the inner guard ended the outer one";
                                           // Still under the outer guard, so this change is not
                                           // counted either.
                                           SelectOnlyListRows(list, {2});
                                       }
                                       EXPECT_FALSE(probe.ignoringList);
                                       EXPECT_EQ(changes, 0);
                                       // With the guard gone, this selection change must reach the
                                       // handler.
                                       SelectOnlyListRows(list, {3});
                                       EXPECT_GT(changes, 0) << "the user's change after the rebuild was lost";
                                       EXPECT_EQ(GetSelectedListRows(list), std::vector<int>{3});
                                   },
                                   [&] { CloseSecondaryWindow(ProbeWindow()); },
                               });
}

// Selecting only some rows on a real multi-selection list: rows that do not exist are skipped,
// the first existing one has the focus.
TEST_F(SecondaryWindowTest, SelectOnlyListRowsLeavesExactlyTheExistingRowsSelected) {
    // Made directly as a child of the owner, without a probe; without LVS_SINGLESEL the list
    // allows several selected rows.
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0,
                                300, 200, owner_, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(list, nullptr);
    InsertColumn(list, 0, L"Name", 100);
    for (int row = 0; row < 5; ++row) {
        InsertListItem(list, row, L"Row " + std::to_wstring(row));
    }
    struct Case {
        std::vector<int> rows;
        std::vector<int> selected;
        int focused;
    };
    // Each case gives the rows asked for, the rows expected selected in ascending order and the
    // row expected to have the focus; {4, 0, 2} selects 0, 2 and 4 with the focus on 4, the first
    // one asked for, and {-1, 7, 3} keeps only 3.
    const Case cases[] = {
        {{2}, {2}, 2},
        {{4, 0, 2}, {0, 2, 4}, 4},
        {{-1, 7, 3}, {3}, 3},
        {{}, {}, -1},
        {{-1}, {}, -1},
    };
    // Everything starts selected, so each case also shows that rows it leaves out are cleared.
    SelectOnlyListRows(list, {0, 1, 2, 3, 4});
    for (const Case& c : cases) {
        SelectOnlyListRows(list, c.rows);
        EXPECT_EQ(GetSelectedListRows(list), c.selected) << ::testing::PrintToString(c.rows);
        EXPECT_EQ(GetFirstSelectedListRow(list), c.selected.empty() ? -1 : c.selected.front());
        // LVM_GETNEXTITEM from -1 with LVNI_FOCUSED returns the focused row, or -1 when none has
        // the focus.
        EXPECT_EQ(static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)),
                  c.focused)
            << ::testing::PrintToString(c.rows);
    }
    // A null list gives an empty selection and -1 rather than failing.
    EXPECT_TRUE(GetSelectedListRows(nullptr).empty());
    EXPECT_EQ(GetFirstSelectedListRow(nullptr), -1);
    DestroyWindow(list);
}

// A secondary window opens centred on its owner, but never partly off the owner's work area:
// near an edge it is pushed inside, and one larger than the work area is made as large as the
// work area (its layout scrolls the rest).
TEST_F(SecondaryWindowTest, OpensCentredOnItsOwnerAndInsideTheWorkArea) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    // The work area of the monitor nearest the owner excludes taskbars, and it bounds every case.
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(owner_, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT work = monitor.rcWork;
    const int workWidth = work.right - work.left;
    const int workHeight = work.bottom - work.top;
    struct Case {
        const char* name;
        RECT owner;
        int width;
        int height;
        POINT expectedTopLeft;
    };
    // Worked first case: the 600 x 400 owner at (+100, +100) has its centre at (+400, +300), so a
    // 320 x 240 window starts at (+240, +180). Near the top-left corner the centre would put the
    // window at (-60, -45), so it is pushed to the corner; near the bottom-right it is pushed to
    // right - 320, bottom - 240; one larger than the work area is cut to its size and put at its
    // top-left.
    const Case cases[] = {
        {"room around the owner", {work.left + 100, work.top + 100, work.left + 700, work.top + 500}, 320, 240,
         {work.left + 240, work.top + 180}},
        {"owner at the top-left corner", {work.left, work.top, work.left + 200, work.top + 150}, 320, 240,
         {work.left, work.top}},
        {"owner at the bottom-right corner", {work.right - 200, work.bottom - 150, work.right, work.bottom}, 320,
         240, {work.right - 320, work.bottom - 240}},
        {"larger than the work area", {work.left + 50, work.top + 50, work.left + 250, work.top + 200},
         workWidth + 100, workHeight + 80, {work.left, work.top}},
    };
    for (const Case& c : cases) {
        SetWindowPos(owner_, nullptr, c.owner.left, c.owner.top, c.owner.right - c.owner.left,
                     c.owner.bottom - c.owner.top, SWP_NOZORDER | SWP_NOACTIVATE);
        RECT ownerRect{};
        GetWindowRect(owner_, &ownerRect);
        // The owner's own position is asserted, since a refused move would make the expected
        // points wrong.
        ASSERT_EQ(ownerRect.left, c.owner.left) << c.name << ": the owner did not move there";
        ASSERT_EQ(ownerRect.top, c.owner.top) << c.name;
        // The plain class is used, so the checks see only where CreateCenteredWindow put the
        // frame.
        HWND window = CreateCenteredWindow(owner_, OwnerWindowClassName, L"Placed", 0, WS_OVERLAPPEDWINDOW,
                                           c.width, c.height);
        ASSERT_NE(window, nullptr) << c.name;
        RECT frame{};
        GetWindowRect(window, &frame);
        DestroyWindow(window);
        EXPECT_EQ(frame.left, c.expectedTopLeft.x) << c.name;
        EXPECT_EQ(frame.top, c.expectedTopLeft.y) << c.name;
        EXPECT_GE(frame.left, work.left) << c.name;
        EXPECT_GE(frame.top, work.top) << c.name;
        EXPECT_LE(frame.right, work.right) << c.name;
        EXPECT_LE(frame.bottom, work.bottom) << c.name;
        // The size is the one asked for, cut to the work area only when larger.
        EXPECT_EQ(frame.right - frame.left, std::min(c.width, workWidth)) << c.name;
        EXPECT_EQ(frame.bottom - frame.top, std::min(c.height, workHeight)) << c.name;
    }
}

// GetWindowRect gives screen coordinates; mapping both corners, two points, gives the child's
// place in its parent's client area.
RECT GetRectInParent(HWND child) {
    RECT rectangle{};
    GetWindowRect(child, &rectangle);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rectangle), 2);
    return rectangle;
}

bool IsWhollyInClientArea(HWND child) {
    RECT client{};
    GetClientRect(GetParent(child), &client);
    const RECT place = GetRectInParent(child);
    return place.left >= 0 && place.top >= 0 && place.right <= client.right && place.bottom <= client.bottom;
}

// Returns 0 when GetScrollInfo fails.
int GetScrollPosition(HWND window, int bar) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    return GetScrollInfo(window, bar, &info) ? info.nPos : 0;
}

// A layout larger than the window's client area scrolls: bars show only in the directions where
// it does not fit, the bars, the wheel and the keyboard's focus move the controls, and once the
// window is large enough the bars go and the controls stand where the layout puts them.
TEST_F(SecondaryWindowTest, ALayoutLargerThanTheWindowScrollsItsControls) {
    struct Case {
        const char* name;
        // Each case sets the layout's least size and whether a vertical and a horizontal bar are
        // expected; 700 is taller and 900 wider than the client area, while 200 x 150 fits.
        SIZE minimum;  // the probe's client area is a little under 320 x 240
        bool vertical;
        bool horizontal;
    };
    const Case cases[] = {
        {"fits", {200, 150}, false, false},
        {"too high", {250, 700}, true, false},
        {"too wide", {900, 150}, false, true},
        {"too wide and too high", {900, 700}, true, true},
    };
    for (const Case& c : cases) {
        auto state = MakeState();
        state->layoutMinimum = c.minimum;
        HWND window = nullptr;
        HWND edit = nullptr;
        HWND ok = nullptr;
        RunProbe(std::move(state),
                 {[&] {
                      window = ProbeWindow();
                      edit = GetDlgItem(window, ProbeEditId);
                      ok = GetDlgItem(window, ProbeOkButtonId);
                      const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
                      EXPECT_EQ((style & WS_VSCROLL) != 0, c.vertical) << c.name;
                      EXPECT_EQ((style & WS_HSCROLL) != 0, c.horizontal) << c.name;
                      RECT client{};
                      GetClientRect(window, &client);
                      // The layout area is the larger of client size and minimum in each
                      // direction; for 900 x 150 it is 900 wide and as high as the client area.
                      const SIZE area{std::max(client.right, c.minimum.cx), std::max(client.bottom, c.minimum.cy)};
                      RECT expected = GetProbeOkPlace(area);
                      RECT place = GetRectInParent(ok);
                      EXPECT_TRUE(EqualRect(&place, &expected)) << c.name << ": OK stands where the layout put it";
                      // OK, in the bottom-right corner of the layout, is wholly visible only when
                      // no bar was needed.
                      EXPECT_EQ(IsWhollyInClientArea(ok), !c.vertical && !c.horizontal) << c.name;

                      // Scrolled to the end, OK shows, moved by as much as the layout scrolled.
                      SendMessageW(window, WM_VSCROLL, SB_BOTTOM, 0);
                      SendMessageW(window, WM_HSCROLL, SB_RIGHT, 0);
                      EXPECT_TRUE(IsWhollyInClientArea(ok)) << c.name;
                      // Each position is above zero only in a direction that scrolls.
                      const int down = GetScrollPosition(window, SB_VERT);
                      const int across = GetScrollPosition(window, SB_HORZ);
                      EXPECT_EQ(down > 0, c.vertical) << c.name;
                      EXPECT_EQ(across > 0, c.horizontal) << c.name;
                      // Scrolling by (across, down) moves every control up and left by the same
                      // amounts.
                      OffsetRect(&expected, -across, -down);
                      place = GetRectInParent(ok);
                      EXPECT_TRUE(EqualRect(&place, &expected)) << c.name << ": OK moved with the layout";
                      // Where the layout scrolls, the edit box at (10, 10) has left the view.
                      EXPECT_FALSE(IsWhollyInClientArea(edit) && (c.vertical || c.horizontal)) << c.name;

                      // The wheel turned towards the user's top scrolls up.
                      SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
                      EXPECT_EQ(GetScrollPosition(window, SB_VERT) < down, c.vertical) << c.name;
                      // OK moves down by exactly the distance the wheel scrolled back.
                      EXPECT_EQ(GetRectInParent(ok).top - place.top, down - GetScrollPosition(window, SB_VERT))
                          << c.name;

                      // A control the keyboard reaches out of sight comes into view; the edit box
                      // has had the focus since the window opened, so it goes to OK first.
                      SetFocus(ok);
                  },
                  [&] {
                      // Setting the focus on OK in the previous step scrolled it into view.
                      EXPECT_TRUE(IsWhollyInClientArea(ok)) << c.name;
                      // Scrolling back to the far end hides the edit box again, so focusing it
                      // must bring it back.
                      SendMessageW(window, WM_VSCROLL, SB_BOTTOM, 0);
                      SendMessageW(window, WM_HSCROLL, SB_RIGHT, 0);
                      SetFocus(edit);
                  },
                  [&] {
                      EXPECT_TRUE(IsWhollyInClientArea(edit)) << c.name;
                      SetFocus(ok);
                  },
                  [&] {
                      EXPECT_TRUE(IsWhollyInClientArea(ok)) << c.name;
                      // Large enough, the window needs no bars and the layout stands at the corner.
                      SetWindowPos(window, nullptr, 0, 0, c.minimum.cx + 100, c.minimum.cy + 100,
                                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                      EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0) << c.name;
                      const RECT edge = GetRectInParent(edit);
                      // With the bars gone the scroll offset is gone too, so the edit box stands
                      // at the layout's (10, 10).
                      EXPECT_EQ(edge.left, 10) << c.name;
                      EXPECT_EQ(edge.top, 10) << c.name;
                      SendMessageW(window, WM_CLOSE, 0, 0);
                  }});
    }
}

// The owners give back what they hold: the font selected for measuring leaves the context, and
// the menu and font are destroyed with their owner.
TEST_F(SecondaryWindowTest, HandleOwnersGiveBackWhatTheyHold) {
    // Creates a 20-pixel font, selects it into a window's device context and checks each owner
    // gives back what it holds when its scope ends, is moved or releases.
    LOGFONTW description{};
    description.lfHeight = -20;
    FontOwner font(CreateFontIndirectW(&description));
    ASSERT_NE(font.Get(), nullptr);
    HGDIOBJ original = nullptr;
    {
        const WindowDeviceContext context(owner_);
        ASSERT_NE(context.Get(), nullptr);
        original = GetCurrentObject(context.Get(), OBJ_FONT);
        {
            // While selected the font is the context's current one; when this scope ends the
            // previous font must be back.
            const SelectedGdiObject selected(context.Get(), font.Get());
            EXPECT_TRUE(selected.IsSelected());
            EXPECT_EQ(GetCurrentObject(context.Get(), OBJ_FONT), font.Get());
        }
        EXPECT_EQ(GetCurrentObject(context.Get(), OBJ_FONT), original);
    }
    const HFONT fontHandle = font.Get();
    // A moved-from owner holds nothing, so only moved deletes the font.
    FontOwner moved = std::move(font);
    EXPECT_EQ(font.Get(), nullptr);
    moved.Reset();
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(GetObjectType(fontHandle), 0u) << "the font was not deleted";

    HMENU menuHandle = nullptr;
    {
        MenuOwner menu(CreatePopupMenu());
        menuHandle = menu.Get();
        EXPECT_TRUE(IsMenu(menuHandle));
    }
    // The menu owner destroyed the menu when its scope ended.
    EXPECT_FALSE(IsMenu(menuHandle)) << "the menu was not destroyed";
    MenuOwner kept(CreatePopupMenu());
    // Release gives the menu up, so it must be destroyed by hand.
    HMENU released = kept.Release();
    EXPECT_EQ(kept.Get(), nullptr);
    EXPECT_TRUE(IsMenu(released));
    DestroyMenu(released);

    ItemListOwner items;
    wchar_t folder[MAX_PATH]{};
    GetWindowsDirectoryW(folder, MAX_PATH);
    // Receive gives SHParseDisplayName a place to write the Windows folder's item list, which the
    // owner then holds.
    ASSERT_TRUE(SUCCEEDED(SHParseDisplayName(folder, nullptr, items.Receive(), 0, nullptr)));
    EXPECT_NE(items.Get(), nullptr);
}

}  // namespace
