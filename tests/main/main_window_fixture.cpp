/*
 * Drives the program's real main window from inside a test process, swapping its dialog and shell
 * calls in uiSeam for recorders that log each request and answer from queues the tests fill. The
 * accessors reach the window's parts through FindMainWindowState, and the readers query list
 * views, menus and header controls with the same messages those controls answer. Input arrives in
 * one of two ways: sent messages followed by PumpMessages, or real keystrokes handled by
 * HandleLoopMessage under a hook that watches for menus. Modal windows and pop-up menus are
 * handled by thread timers whose callbacks fire inside the nested loops, because the call that
 * opens them does not return until they close. MainWindowTest clears the state folder and the
 * session around each test, and Start must run before any helper that needs the window.
 */
#include "main_window_fixture.h"

#include "main/session/app_session.h"
#include "main/app/startup.h"
#include "main/win32/ui_seam.h"
#include "support/test_input.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstring>
#include <system_error>

// Shared with the tests through the header: the Answer functions below append to the asked lists
// and consume the answer queues front first, and ResetSessionForTest empties all five.
std::vector<AskedMessageBox> askedMessageBoxes;
std::deque<int> messageBoxAnswers;
std::vector<AskedTaskDialog> askedTaskDialogs;
std::deque<int> taskDialogAnswers;
std::deque<bool> taskDialogCheckBoxAnswers;

namespace {

// Copies the config's owner, title, text, default button and every button (id and label, in order)
// into a record before answering. The radio-button out-parameter is left untouched.
HRESULT AnswerTaskDialog(const TASKDIALOGCONFIG* config, int* button, int*, BOOL* verified) {
    AskedTaskDialog asked{config->hwndParent, config->pszWindowTitle, config->pszContent, {}, config->nDefaultButton,
                          {}, false};
    for (UINT index = 0; index < config->cButtons; ++index) {
        asked.buttons.emplace_back(config->pButtons[index].nButtonID, config->pButtons[index].pszButtonText);
    }
    if (config->pszVerificationText != nullptr) {
        asked.checkBoxText = config->pszVerificationText;
        asked.checkBoxChecked = (config->dwFlags & TDF_VERIFICATION_FLAG_CHECKED) != 0;
    }
    // The check box state is only reported when the caller asks for it. It defaults to the shown
    // state, so with no queued answer a box shown checked comes back checked.
    if (verified != nullptr) {
        *verified = asked.checkBoxChecked ? TRUE : FALSE;
        if (!taskDialogCheckBoxAnswers.empty()) {
            *verified = taskDialogCheckBoxAnswers.front() ? TRUE : FALSE;
            taskDialogCheckBoxAnswers.pop_front();
        }
    }
    askedTaskDialogs.push_back(std::move(asked));
    *button = IDCANCEL;
    if (!taskDialogAnswers.empty()) {
        *button = taskDialogAnswers.front();
        taskDialogAnswers.pop_front();
    }
    return S_OK;
}

// Logs the request before answering, so a test can inspect the box even when it queued no answer
// for it.
int AnswerMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) {
    askedMessageBoxes.push_back({owner, text, caption, style});
    if (messageBoxAnswers.empty()) {
        return IDOK;
    }
    const int answer = messageBoxAnswers.front();
    messageBoxAnswers.pop_front();
    return answer;
}

// A test that wants the shell asked answers these itself; no stray Explorer window otherwise.
HRESULT RefuseOpenFolder(PCIDLIST_ABSOLUTE, UINT, PCUITEMID_CHILD_ARRAY, DWORD) {
    ADD_FAILURE() << "unexpected request to open an Explorer window";
    return E_FAIL;
}

// Each refusal fails the test and returns the value the real call gives on failure, so the program
// takes its error path instead of opening anything.
BOOL RefuseShellExecute(SHELLEXECUTEINFOW*) {
    ADD_FAILURE() << "unexpected request to the shell";
    return FALSE;
}

PIDLIST_ABSOLUTE RefuseBrowseForFolder(BROWSEINFOW*) {
    ADD_FAILURE() << "unexpected folder dialog";
    return nullptr;
}

// Texts longer than 255 characters are cut to fit the buffer.
std::wstring ReadMenuString(HMENU menu, UINT item, UINT flags) {
    wchar_t buffer[256]{};
    GetMenuStringW(menu, item, buffer, 256, flags);
    return buffer;
}

}  // namespace

// MakeWin32UiSeam must come before the overrides, because assigning it replaces every member of
// uiSeam; done the other way, the real dialogs would come back. The answer queues are cleared so
// answers left over from a previous test are never used.
void ResetSessionForTest() {
    ResetToDefaultAppState();
    appStateDirty = false;
    appStateTrackingEnabled = false;
    askedMessageBoxes.clear();
    messageBoxAnswers.clear();
    uiSeam = MakeWin32UiSeam();
    uiSeam.showMessageBox = AnswerMessageBox;
    askedTaskDialogs.clear();
    taskDialogAnswers.clear();
    taskDialogCheckBoxAnswers.clear();
    uiSeam.showTaskDialog = AnswerTaskDialog;
    lastAudioFolder.clear();
    lastPlaylistFolder.clear();
    uiSeam.openFolderAndSelectItems = RefuseOpenFolder;
    uiSeam.shellExecuteEx = RefuseShellExecute;
    uiSeam.browseForFolder = RefuseBrowseForFolder;
    oleDragDropAvailable = false;
}

HWND GetMainWindow() {
    return GetMainWindowParts().window;
}

// With no main window open, every call returns the same static record, so anything written through
// it is still there on the next call.
MainWindowState& GetMainWindowParts() {
    static MainWindowState noWindow;
    MainWindowState* state = FindMainWindowState();
    return state != nullptr ? *state : noWindow;
}

PlaylistPane& GetPlaylistPane() {
    return GetMainWindowParts().playlistPane;
}

TrackPane& GetTrackPane() {
    return GetMainWindowParts().trackPane;
}

HWND GetPlaylistListView() {
    return GetPlaylistPane().list;
}

HWND GetTrackListView() {
    return GetTrackPane().list;
}

HWND GetStatusText() {
    return GetMainWindowParts().statusLine.text;
}

int GetStatusHeight() {
    return GetMainWindowParts().statusLine.height;
}

HFONT GetStatusFont() {
    return GetMainWindowParts().statusLine.font.Get();
}

ListTooltipState& GetPlaylistTooltipState() {
    return GetPlaylistPane().tooltip;
}

ListTooltipState& GetTrackTooltipState() {
    return GetTrackPane().tooltip;
}

HWND GetPlaylistTooltip() {
    return GetPlaylistTooltipState().tooltip;
}

HMENU GetFileMenu() {
    return GetMainWindowParts().menus.file;
}

HMENU GetEditMenu() {
    return GetMainWindowParts().menus.edit;
}

HMENU GetPlaylistMenu() {
    return GetMainWindowParts().menus.playlist;
}

HMENU GetTrackMenu() {
    return GetMainWindowParts().menus.track;
}

HMENU GetTrackSendToMenu() {
    return GetMainWindowParts().menus.trackSendTo;
}

HMENU GetSettingsMenu() {
    return GetMainWindowParts().menus.settings;
}

HMENU GetHelpMenu() {
    return GetMainWindowParts().menus.help;
}

HMENU GetLanguageMenu() {
    return GetMainWindowParts().menus.language;
}

bool IsDraggingSplitter() {
    return GetMainWindowParts().splitter.isDragging;
}

const std::vector<PlaylistListRow>& GetVisiblePlaylistRows() {
    return GetPlaylistPane().rows;
}

const std::vector<TrackColumnId>& GetVisibleTrackColumnIds() {
    return GetTrackPane().columns;
}

// The timer message is sent synchronously with the save timer's id. The wait afterwards lets a
// test read the state file knowing that the write the tick started has finished.
void TickSaveTimer() {
    SendMessageW(GetMainWindow(), WM_TIMER, AppStateTimerId, 0);
    WaitForBackgroundSave();
}

// A quit is dropped rather than dispatched, so the pump goes on draining whatever else is queued.
void PumpMessages() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::filesystem::path StateFilePath() {
    return GetAppStateFilePath();
}

std::filesystem::path StateFolder() {
    return StateFilePath().parent_path();
}

// The error_code overloads keep a missing or locked folder from throwing. remove_all also removes
// subfolders, and every entry is removed while the folder itself is kept.
void RemoveStateFiles() {
    std::error_code error;
    if (!std::filesystem::exists(StateFolder(), error)) {
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(StateFolder(), error)) {
        std::filesystem::remove_all(entry.path(), error);
    }
}

// The duration text is produced by FormatDuration, so it matches what the program itself would
// show for durationSeconds.
Track MakeTrack(const std::wstring& title, int durationSeconds, const std::wstring& path) {
    Track track;
    track.title = title;
    track.durationSeconds = durationSeconds;
    track.duration = FormatDuration(durationSeconds);
    track.path = path;
    return track;
}

Playlist MakePlaylist(const std::wstring& name, int groupId, std::vector<Track> tracks) {
    Playlist playlist;
    playlist.name = name;
    playlist.groupId = groupId;
    playlist.tracks = std::move(tracks);
    return playlist;
}

std::wstring GetListItemText(HWND listView, int row, int column) {
    wchar_t buffer[1024]{};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 1024;
    // Text longer than 1023 characters is cut to the buffer; a row or column that does not exist
    // reads as the zeroed buffer's empty string.
    SendMessageW(listView, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

std::vector<std::wstring> GetListRows(HWND listView, int column) {
    std::vector<std::wstring> rows;
    const int count = static_cast<int>(SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        rows.push_back(GetListItemText(listView, row, column));
    }
    return rows;
}

std::vector<int> GetSelectedRows(HWND listView) {
    std::vector<int> rows;
    // A message to no window answers 0, which would read as row 0 for ever.
    if (listView == nullptr || !IsWindow(listView)) {
        return rows;
    }
    // Starting from -1 makes LVM_GETNEXTITEM search from the first item; each later call searches
    // after the row just found, and -1 ends the loop. Example: with rows 2 and 5 selected, the
    // calls return 2, then 5, then -1.
    for (int row = -1;;) {
        row = static_cast<int>(
            SendMessageW(listView, LVM_GETNEXTITEM, static_cast<WPARAM>(row), MAKELPARAM(LVNI_SELECTED, 0)));
        if (row < 0) {
            return rows;
        }
        rows.push_back(row);
    }
}

std::wstring GetWindowTextOf(HWND window) {
    wchar_t buffer[1024]{};
    GetWindowTextW(window, buffer, 1024);
    return buffer;
}

std::wstring GetMenuItemText(HMENU menu, UINT item, UINT flags) {
    return ReadMenuString(menu, item, flags);
}

bool IsMenuItemEnabled(HMENU menu, UINT item, UINT flags) {
    const UINT state = GetMenuState(menu, item, flags);
    // GetMenuState returns -1 for an item that does not exist, and that case counts as neither
    // enabled nor checked.
    return state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

bool IsMenuItemChecked(HMENU menu, UINT item, UINT flags) {
    const UINT state = GetMenuState(menu, item, flags);
    return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0;
}

RECT GetChildRect(HWND child) {
    RECT rectangle{};
    GetWindowRect(child, &rectangle);
    // Treats the RECT as two POINTs and maps both from screen coordinates to the parent's client
    // coordinates.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rectangle), 2);
    return rectangle;
}

void SelectListRow(HWND listView, int row) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Index -1 applies the change to every item; with state zero it clears selection and focus
    // everywhere before the one row is set.
    SendMessageW(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    // Runs whatever the selection change left queued for the main window.
    PumpMessages();
}

void SelectListRows(HWND listView, const std::vector<int>& rows) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    // After the clear, only the selection bit is set on each row, so focus lands on the last row
    // alone. Passing -1 selects every item and gives the focus to none.
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    for (int row : rows) {
        SendMessageW(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
    if (!rows.empty() && rows.back() >= 0) {
        item.stateMask = LVIS_FOCUSED;
        item.state = LVIS_FOCUSED;
        SendMessageW(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(rows.back()), reinterpret_cast<LPARAM>(&item));
    }
    PumpMessages();
}

void ClickListRow(HWND listView, int row) {
    RECT bounds{};
    // For LVM_GETITEMRECT, left carries in which part of the item is wanted; here it is the
    // label's rectangle.
    bounds.left = LVIR_LABEL;
    SendMessageW(listView, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    // Client coordinates of the label's centre. Example: a label spanning 10..110 by 20..36 is
    // clicked at (60, 28).
    const LPARAM position = MAKELPARAM((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    // The list view waits for the button to come up before it reports the click.
    PostMessageW(listView, WM_LBUTTONUP, 0, position);
    SendMessageW(listView, WM_LBUTTONDOWN, MK_LBUTTON, position);
    PumpMessages();
}

namespace {

// Written by ReadOpenMenu from inside the menu's loop and returned by ShowContextMenu once that
// loop has ended.
OpenMenuReading openMenuReading;

void ReadMenuItems(HMENU menu, std::vector<std::wstring>& texts, std::vector<bool>& enabled) {
    // Each item is read by position, so separators appear as empty texts; a null menu adds
    // nothing.
    for (int position = 0; menu != nullptr && position < GetMenuItemCount(menu); ++position) {
        texts.push_back(GetMenuItemText(menu, static_cast<UINT>(position), MF_BYPOSITION));
        enabled.push_back(IsMenuItemEnabled(menu, static_cast<UINT>(position), MF_BYPOSITION));
    }
}

// Fires inside the pop-up menu's modal loop. The timer is killed first so it reads only once, and
// EndMenu then closes the menu without a choice, which lets the WM_CONTEXTMENU call return.
void CALLBACK ReadOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND menuWindow = FindWindowW(L"#32768", nullptr);
    if (menuWindow != nullptr) {
        auto menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
        if (menu != nullptr) {
            openMenuReading.found = true;
            ReadMenuItems(menu, openMenuReading.texts, openMenuReading.enabled);
            // Only the first item that has a submenu is read, after which the search stops.
            for (int position = 0; position < GetMenuItemCount(menu); ++position) {
                if (HMENU submenu = GetSubMenu(menu, position)) {
                    ReadMenuItems(submenu, openMenuReading.submenuTexts, openMenuReading.submenuEnabled);
                    break;
                }
            }
        }
    }
    EndMenu();
}

}  // namespace

OpenMenuReading ShowContextMenu(HWND listView, LPARAM position) {
    openMenuReading = {};
    // The timer has to exist before the message is sent: the send does not return until the menu
    // closes, and the tick is dispatched by the menu's own loop 50 ms in.
    SetTimer(nullptr, 0, 50, ReadOpenMenu);
    SendMessageW(GetMainWindow(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(listView), position);
    PumpMessages();
    return openMenuReading;
}

void PressKey(HWND window, UINT virtualKey) {
    // The lParam values are a repeat count of 1, and for the release the previous-state and
    // transition bits set, as a real key-up carries them.
    SendMessageW(window, WM_KEYDOWN, virtualKey, 1);
    SendMessageW(window, WM_KEYUP, virtualKey, 0xC0000001);
    PumpMessages();
}

void SetModifierKeys(bool alt, bool control, bool shift) {
    BYTE keys[256]{};
    GetKeyboardState(keys);
    // 0x80 is the high bit that key-state queries read as down. Both the generic and the left-hand
    // codes are set so either kind of check sees the same modifier.
    const auto set = [&keys](int key, bool down) { keys[key] = down ? 0x80 : 0; };
    set(VK_MENU, alt);
    set(VK_LMENU, alt);
    set(VK_CONTROL, control);
    set(VK_LCONTROL, control);
    set(VK_SHIFT, shift);
    set(VK_LSHIFT, shift);
    SetKeyboardState(keys);
}

bool FocusForRealKeys(HWND control) {
    // Makes up to 100 attempts, each followed by running the loop until idle so the activation
    // messages are handled before the next check.
    for (int attempt = 0; attempt < 100 && GetForegroundWindow() != GetMainWindow(); ++attempt) {
        SetForegroundWindow(GetMainWindow());
        RunMessageLoopUntilIdle();
    }
    SetFocus(control);
    // Reports whether the system actually granted the foreground and the focus, so a test can
    // decide what to do when it cannot.
    return GetForegroundWindow() == GetMainWindow() && GetFocus() == control;
}

void RunMessageLoopUntilIdle() {
    constexpr DWORD QuietMs = 50;
    constexpr int MaximumRounds = 200;
    // Each round either handles one message or waits up to 50 ms for input, and a quiet 50 ms ends
    // the run. The round cap bounds the run even when messages keep coming: at most 200 handled
    // messages or 200 waits.
    for (int round = 0; round < MaximumRounds; ++round) {
        MSG message{};
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // A quit is removed from the queue but not handled, so it cannot end the program's
            // loop logic while a test is running.
            if (message.message != WM_QUIT) {
                HandleLoopMessage(message);
            }
            continue;
        }
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, QuietMs, QS_ALLINPUT) == WAIT_TIMEOUT) {
            return;
        }
    }
}

namespace {

// Whether the menu bar or a menu took the keyboard since the last real key was sent.
bool menuLoopEntered = false;

LRESULT CALLBACK WatchForMenuLoop(int code, WPARAM wParam, LPARAM lParam) {
    // A WH_CALLWNDPROC hook sees messages sent to windows on this thread; the message is always
    // passed on unchanged.
    if (code == HC_ACTION && reinterpret_cast<const CWPSTRUCT*>(lParam)->message == WM_ENTERMENULOOP) {
        menuLoopEntered = true;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A menu holding the keyboard would keep the test in its loop: it is closed, and the test fails.
void CALLBACK CloseMenuLoop(HWND, UINT, UINT_PTR, DWORD) {
    // Ticks every 100 ms; ending the menu lets the message loop go idle, while the flag stays set
    // so that PlayRealKeys fails the test.
    if (menuLoopEntered) {
        EndMenu();
    }
}

}  // namespace

void PlayRealKeys(const std::vector<RealKey>& keys) {
    menuLoopEntered = false;
    // The flag is cleared and the hook and timer are installed before any key is sent, so a menu
    // opened by the very first key is still caught.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, WatchForMenuLoop, nullptr, GetCurrentThreadId());
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, CloseMenuLoop);
    bool sent = true;
    for (const RealKey& key : keys) {
        // SendKey is evaluated before && so every key is sent even after one fails; written the
        // other way round, a failure would skip the remaining presses and releases.
        sent = SendKey(key.key, key.up ? KEYEVENTF_KEYUP : 0) && sent;
    }
    EXPECT_TRUE(sent) << "the system refused the keys";
    RunMessageLoopUntilIdle();
    // The timer and hook are removed only after the loop has gone idle, so menus opened late in
    // handling are still watched.
    KillTimer(nullptr, timer);
    UnhookWindowsHookEx(hook);
    EXPECT_FALSE(menuLoopEntered) << "the keys put a menu in charge of the keyboard";
}

// Modifiers go down in order and come up in reverse. Example: key 'A' with {VK_CONTROL, VK_SHIFT}
// plays Ctrl down, Shift down, A down, A up, Shift up, Ctrl up.
void PressRealKey(WORD key, const std::vector<WORD>& modifiers) {
    std::vector<RealKey> keys;
    for (WORD modifier : modifiers) {
        keys.push_back({modifier, false});
    }
    keys.push_back({key, false});
    keys.push_back({key, true});
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) {
        keys.push_back({*modifier, true});
    }
    PlayRealKeys(keys);
}

void MainWindowTest::SetUp() {
    // The state folder is emptied before the session is reset, so Start reads only the state a
    // test writes itself.
    RemoveStateFiles();
    ResetSessionForTest();
    SetModifierKeys(false, false, false);
}

void MainWindowTest::TearDown() {
    // Destroying the window and pumping lets its teardown messages run before the classes are
    // unregistered, so the next test's Start can register them again.
    if (GetMainWindow() != nullptr) {
        DestroyWindow(GetMainWindow());
    }
    PumpMessages();
    UnregisterWindowClasses(GetModuleHandleW(nullptr));
    // The keyboard state belongs to the thread and outlives the test, so the modifiers are
    // released again here.
    SetModifierKeys(false, false, false);
    ResetSessionForTest();
    RemoveStateFiles();
}

void MainWindowTest::Start(const AppState* state) {
    if (state != nullptr) {
        // A fatal assertion returns from Start only, not from the test; the test keeps running
        // unless it checks for a fatal failure.
        ASSERT_TRUE(SaveAppStateToFile(*state, StateFilePath()));
    }
    ASSERT_TRUE(StartVelmora(GetModuleHandleW(nullptr), SW_SHOWNORMAL));
    ASSERT_NE(GetMainWindow(), nullptr);
    PumpMessages();
}

void MainWindowTest::Close() {
    SendMessageW(GetMainWindow(), WM_CLOSE, 0, 0);
    PumpMessages();
}

void MainWindowTest::SetClientSize(int width, int height) {
    ResizeClientArea(GetMainWindow(), width, height);
    PumpMessages();
}

namespace {

// State for RunModalScript, read by PlayNextScriptStep from inside the modal loops.
// scriptTopWindow is set before the timer starts, so it is never null when a tick arrives.
std::deque<std::function<void()>> scriptSteps;
// The window on top when each running step began, innermost last.
std::vector<HWND> windowsAtStepStart;
HWND (*scriptTopWindow)() = nullptr;
bool scriptLeftWindowOpen = false;

void CALLBACK PlayNextScriptStep(HWND, UINT, UINT_PTR, DWORD) {
    const HWND top = scriptTopWindow();
    // A running step's own window delivers this tick: the next step waits for the window that
    // step opens.
    if (!windowsAtStepStart.empty() && (top == nullptr || top == windowsAtStepStart.back())) {
        return;
    }
    if (!scriptSteps.empty()) {
        // The step is removed before it runs, so ticks delivered by loops the step itself opens
        // move on to the next step instead of repeating this one.
        std::function<void()> step = std::move(scriptSteps.front());
        scriptSteps.pop_front();
        windowsAtStepStart.push_back(top);
        step();
        windowsAtStepStart.pop_back();
        return;
    }
    // Closing the leftover window ends its loop, so RunModalScript returns rather than hanging,
    // and the flag reports it.
    if (top != nullptr) {
        scriptLeftWindowOpen = true;
        DestroyWindow(top);
    }
}

}  // namespace

void Click(HWND button) {
    ASSERT_NE(button, nullptr);
    // A disabled button would ignore BM_CLICK, so the helper reports the failure instead of
    // letting the step seem to succeed.
    if (!IsWindowEnabled(button)) {
        ADD_FAILURE() << "the button " << ::testing::PrintToString(GetWindowTextOf(button)) << " is disabled";
        return;
    }
    SendMessageW(button, BM_CLICK, 0, 0);
}

void ExpectModalOverMainWindow(HWND window, const std::wstring& title, int width, int height) {
    EXPECT_EQ(GetWindowTextOf(window), title);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetWindow(window, GW_OWNER), GetMainWindow());
    EXPECT_FALSE(IsWindowEnabled(GetMainWindow()));
    RECT mainRect{};
    GetWindowRect(GetMainWindow(), &mainRect);
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.right - rect.left, width);
    EXPECT_EQ(rect.bottom - rect.top, height);
    // Centring uses truncating division. Example: a main window 800 wide at left 100 with a
    // 400-wide window expects left 100 + (800 - 400) / 2 = 300.
    EXPECT_EQ(rect.left, mainRect.left + (mainRect.right - mainRect.left - width) / 2);
    EXPECT_EQ(rect.top, mainRect.top + (mainRect.bottom - mainRect.top - height) / 2);
}

void RunModalScript(UINT command, std::vector<std::function<void()>> steps, HWND (*topWindow)()) {
    scriptSteps.assign(steps.begin(), steps.end());
    windowsAtStepStart.clear();
    scriptTopWindow = topWindow;
    scriptLeftWindowOpen = false;
    // The timer must be running before the command is sent, because the send returns only once the
    // command's modal loop has ended; each tick is dispatched inside that loop.
    const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, PlayNextScriptStep);
    ASSERT_NE(timer, 0u);
    SendMessageW(GetMainWindow(), WM_COMMAND, command, 0);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(scriptSteps.empty()) << scriptSteps.size() << " steps were left when the window closed";
    EXPECT_FALSE(scriptLeftWindowOpen) << "a window was still open after the last step";
    scriptSteps.clear();
}

std::vector<std::wstring> GetColumnHeadings(HWND listView) {
    std::vector<std::wstring> headings;
    HWND header = reinterpret_cast<HWND>(SendMessageW(listView, LVM_GETHEADER, 0, 0));
    // The header's item count gives the number of columns; headings longer than 127 characters are
    // cut.
    const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int column = 0; column < count; ++column) {
        wchar_t buffer[128]{};
        LVCOLUMNW info{};
        info.mask = LVCF_TEXT;
        info.pszText = buffer;
        info.cchTextMax = 128;
        SendMessageW(listView, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info));
        headings.push_back(buffer);
    }
    return headings;
}

HWND LabelEditBox(HWND listView) {
    return reinterpret_cast<HWND>(SendMessageW(listView, LVM_GETEDITCONTROL, 0, 0));
}

void TypeLabelAndPressEnter(HWND listView, const std::wstring& name) {
    HWND edit = LabelEditBox(listView);
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, name.c_str());
    // Enter sent to the edit box is what makes the list view end the label edit and notify its
    // parent.
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    PumpMessages();
}

void ResizeClientArea(HWND window, int width, int height) {
    RECT outer{};
    RECT client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    // GetClientRect's origin is 0, so right and bottom are the client size, and the frame size is
    // the outer size minus that. Example: outer width 816 with a client width of 800 gives 640 +
    // 816 - 800 = 656 for a 640 client width.
    SetWindowPos(window, nullptr, 0, 0, width + (outer.right - outer.left) - client.right,
                 height + (outer.bottom - outer.top) - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
}

HGLOBAL MakeFileDropBlock(const std::vector<std::wstring>& paths, POINT point) {
    // Starts at 1 for the terminator that ends the list. Example: paths "a" and "bc" need 1 + 2 +
    // 3 = 6 characters, laid out "a\0bc\0\0".
    std::size_t characters = 1;
    for (const std::wstring& path : paths) {
        characters += path.size() + 1;
    }
    // GMEM_ZEROINIT supplies the final terminator, so the copy loop writes only each path and its
    // own null.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + characters * sizeof(wchar_t));
    auto* header = static_cast<DROPFILES*>(GlobalLock(block));
    // pFiles is the byte offset from the header to the first path, which here follows the header
    // directly.
    header->pFiles = sizeof(DROPFILES);
    header->pt = point;
    header->fNC = FALSE;
    header->fWide = TRUE;
    auto* text = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(header) + sizeof(DROPFILES));
    for (const std::wstring& path : paths) {
        std::memcpy(text, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
        text += path.size() + 1;
    }
    GlobalUnlock(block);
    return block;
}

void DropFiles(const std::vector<std::wstring>& paths, POINT point) {
    // The window frees the drop with DragFinish.
    SendMessageW(GetMainWindow(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeFileDropBlock(paths, point)), 0);
    PumpMessages();
}

void PutExplorerFilesOnClipboard(const std::vector<std::wstring>& paths) {
    HGLOBAL block = MakeFileDropBlock(paths, POINT{});
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Once the clipboard has accepted the block, the helper no longer frees it.
    SetClipboardData(CF_HDROP, block);  // the clipboard owns it from here
    CloseClipboard();
}

int GetVisibleTrackColumn(TrackColumnId id) {
    const std::vector<TrackColumnId>& columns = GetVisibleTrackColumnIds();
    for (std::size_t column = 0; column < columns.size(); ++column) {
        // The index is the position among shown columns, matching the list view's column
        // numbering.
        if (columns[column] == id) {
            return static_cast<int>(column);
        }
    }
    return -1;
}

void ClickColumnHeader(HWND listView, int column) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(listView, LVM_GETHEADER, 0, 0));
    RECT item{};
    // An out-of-range column makes HDM_GETITEMRECT fail, and the helper stops there.
    ASSERT_TRUE(SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)));
    const LPARAM point = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    // The move comes before the press and release, as a real pointer's would, so the header sees
    // the pointer over the item first.
    SendMessageW(header, WM_MOUSEMOVE, 0, point);
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(header, WM_LBUTTONUP, 0, point);
    PumpMessages();
}

int GetColumnSortArrow(HWND listView, int column) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(listView, LVM_GETHEADER, 0, 0));
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    // Keeps only the two sort bits of the heading's format.
    return item.fmt & (HDF_SORTUP | HDF_SORTDOWN);
}
