/*
 * Helpers that drive the real velmora.exe the way a user would, and the fixture each test derives
 * from. FindParts and ReadMessageBox tell a window's controls apart by class, id and position.
 * Menus are driven by posted key messages, while ClickAt and PressKey go through SendInput so the
 * keyboard state changes too. EndToEnd refuses to run without the prefix variable and clears the
 * state folder before and after each test, so every test starts from a library that was never
 * used. ClickAt and MakeExistingFile keep static state across every test in the program.
 */
#include "end_to_end_fixture.h"

#include "app_state/app_state.h"
#include "support/test_files.h"
#include "support/test_input.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace fs = std::filesystem;

std::wstring MakeExistingFile(const std::wstring& name) {
    // One folder for the whole test program, so the same name always gives the same path; that is
    // why two NamedTrack(L"a") calls compare equal in the saved library.
    static const TemporaryFolder folder;
    const std::wstring path = folder.File(name);
    // Writes one byte so the file exists on disk.
    WriteFileBytes(path, "x");
    return path;
}

std::vector<std::string> ToUtf8All(const std::vector<std::wstring>& texts) {
    std::vector<std::string> narrow;
    for (const auto& text : texts) {
        narrow.push_back(ToUtf8(text));
    }
    return narrow;
}

MainWindow FindParts(HWND window) {
    MainWindow parts;
    parts.window = window;
    std::vector<HWND> listViews;
    for (const HWND child : ChildWindows(window)) {
        const std::wstring className = ClassNameOf(child);
        // Every list view is collected; the last branch keeps whichever Static lies lowest. For
        // example, with Statics at tops 10 and 400, the one at 400 becomes status.
        if (className == WC_LISTVIEWW) {
            listViews.push_back(child);
        } else if (className == L"Static" &&
                   (parts.status == nullptr || ScreenRectOf(child).top > ScreenRectOf(parts.status).top)) {
            parts.status = child;
        }
    }
    // With any other count, playlists and tracks stay null, which callers assert on.
    if (listViews.size() == 2) {
        // Left to right: the left list is the playlist pane, the right one holds the tracks.
        std::sort(listViews.begin(), listViews.end(),
                  [](HWND a, HWND b) { return ScreenRectOf(a).left < ScreenRectOf(b).left; });
        parts.playlists = listViews[0];
        parts.tracks = listViews[1];
    }
    return parts;
}

MessageBoxView ReadMessageBox(HWND box) {
    MessageBoxView view;
    view.caption = ToUtf8(TextOf(box));
    for (const HWND child : ChildWindows(box)) {
        const std::wstring className = ClassNameOf(child);
        if (className == L"Static" && GetDlgCtrlID(child) == MessageBoxTextId) {
            view.text = ToUtf8(TextOf(child));
        } else if (className == L"Button" && IsWindowVisible(child)) {
            // Hidden buttons are skipped, so buttons holds only what the user can press.
            view.buttons.push_back(child);
        }
    }
    return view;
}

void PressOk(HWND box) {
    const HWND ok = GetDlgItem(box, IDOK);
    ASSERT_NE(ok, nullptr);
    // Posts the same WM_COMMAND a click on OK sends, then waits for the box to be destroyed.
    ASSERT_TRUE(PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok)));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }, SettleTimeout)) << "the message box stays open";
}

void ChooseMenuItemWithKeys(HWND window, int menuPosition, const std::vector<WPARAM>& keysInMenu) {
    // Builds the key sequence. For example, menuPosition 2 with itemIndex 3 gives Right, Right,
    // Down, Down, Down, Down, Return: the first Down opens the menu on item 0.
    std::vector<WPARAM> keys(static_cast<std::size_t>(menuPosition), VK_RIGHT);
    keys.push_back(VK_DOWN);
    keys.insert(keys.end(), keysInMenu.begin(), keysInMenu.end());
    keys.push_back(VK_RETURN);
    // SC_KEYMENU with no character opens the bar at its first menu, as pressing Alt alone would.
    PostMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
    for (const WPARAM key : keys) {
        PostMessageW(window, WM_KEYDOWN, key, 1);
        // The lParam has repeat count 1 with the previous-state and transition bits set, as a real
        // key release carries.
        PostMessageW(window, WM_KEYUP, key, 0xC0000001);
    }
}

void ChooseMenuItem(HWND window, int menuPosition, int itemIndex) {
    ChooseMenuItemWithKeys(window, menuPosition, std::vector<WPARAM>(static_cast<std::size_t>(itemIndex), VK_DOWN));
}

void ChooseLastItemOfMenu(HWND window, int menuPosition) { ChooseMenuItemWithKeys(window, menuPosition, {VK_UP}); }

void ClickButton(HWND window, int buttonId) {
    const HWND button = GetDlgItem(window, buttonId);
    ASSERT_NE(button, nullptr) << "no button " << buttonId << " in " << ToUtf8(TextOf(window));
    ASSERT_TRUE(PostMessageW(button, BM_CLICK, 0, 0));
}

HWND WaitForModal(const ChildProcess& process, const wchar_t* className, const wchar_t* title, HWND owner) {
    const HWND window = process.WaitForVisibleWindow(className, title, SettleTimeout);
    EXPECT_NE(window, nullptr) << "no window \"" << ToUtf8(title) << "\"; " << process.Describe();
    if (window != nullptr) {
        EXPECT_TRUE(WaitFor([&] { return !IsWindowEnabled(owner); }, SettleTimeout))
            << "\"" << ToUtf8(title) << "\" leaves its owner enabled";
    }
    return window;
}

void ExpectClosed(HWND window, HWND owner, const char* what) {
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(window); }, SettleTimeout)) << what << " stays open";
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(owner) != FALSE; }, SettleTimeout))
        << what << " left its owner disabled";
}

bool ClickAt(POINT screenPoint) {
    // A second click this close to the last one, this soon, would be a double click; a user clicking
    // twice on purpose lets the double-click time pass first.
    static POINT lastPoint{};
    static auto lastTime = std::chrono::steady_clock::time_point{};
    const auto doubleClickTime = std::chrono::milliseconds(GetDoubleClickTime());
    // On the first call lastTime is the clock's epoch, so the sleep below returns at once.
    if (std::abs(screenPoint.x - lastPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
        std::abs(screenPoint.y - lastPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK)) {
        std::this_thread::sleep_until(lastTime + doubleClickTime + 50ms);
    }
    const bool moved = SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, screenPoint);
    const bool pressed = SendMouse(MOUSEEVENTF_LEFTDOWN);
    const bool released = SendMouse(MOUSEEVENTF_LEFTUP);
    lastPoint = screenPoint;
    lastTime = std::chrono::steady_clock::now();
    return moved && pressed && released;
}

bool PressKey(WORD key, const std::vector<WORD>& modifiers) {
    bool sent = true;
    for (const WORD modifier : modifiers) {
        // SendKey is called before sent is tested, so one failure does not skip the rest and every
        // modifier pressed is still released.
        sent = SendKey(modifier, 0) && sent;
    }
    sent = SendKey(key, 0) && sent;
    sent = SendKey(key, KEYEVENTF_KEYUP) && sent;
    // Modifiers are released in reverse order of pressing; for example, with Ctrl then Shift,
    // Shift is released first.
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) {
        sent = SendKey(*modifier, KEYEVENTF_KEYUP) && sent;
    }
    return sent;
}

void TypeInto(HWND edit, const std::wstring& text) {
    // Selects all text, so the backspace that follows clears it before the new characters arrive.
    SendMessageTimeoutW(edit, EM_SETSEL, 0, -1, SMTO_ABORTIFHUNG, 5000, nullptr);
    PostMessageW(edit, WM_CHAR, VK_BACK, 1);
    for (const wchar_t character : text) {
        PostMessageW(edit, WM_CHAR, character, 1);
    }
    EXPECT_TRUE(WaitFor([&] { return TextOf(edit) == text; }, SettleTimeout))
        << "the box shows \"" << ToUtf8(TextOf(edit)) << "\", not \"" << ToUtf8(text) << "\"";
}

void PressEnterIn(HWND control) {
    PostMessageW(control, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(control, WM_KEYUP, VK_RETURN, 0xC0000001);
}

void EndToEnd::SetUp() {
    // Outside a prefix of its own this program would delete a real user's library.
    const char* prefix = std::getenv("VELMORA_END_TO_END_PREFIX");
    ASSERT_TRUE(prefix != nullptr && *prefix != '\0')
        << "Run through tests/end_to_end/run_end_to_end.sh: these tests delete %LOCALAPPDATA%\\Velmora.";
    statePath_ = GetAppStateFilePath();
    ASSERT_FALSE(statePath_.empty());
    // Cleared at the start too, so a library left behind by a crashed run cannot leak into this
    // test.
    ClearStateFolder();
}

void EndToEnd::TearDown() { ClearStateFolder(); }

fs::path EndToEnd::VelmoraProgram() { return ExecutableFolder() / L"velmora.exe"; }

MainWindow EndToEnd::WaitForMainWindow(const ChildProcess& process) {
    const HWND window = process.WaitForVisibleWindow(L"VelmoraWindow", L"Velmora", StartTimeout);
    EXPECT_NE(window, nullptr) << "no main window; " << process.Describe();
    // An all-null MainWindow on timeout, so callers fail on their own null checks instead of
    // crashing.
    return window == nullptr ? MainWindow{} : FindParts(window);
}

std::string EndToEnd::WaitForText(HWND window, const std::string& expected) {
    std::string seen;
    WaitFor(
        [&] {
            seen = ToUtf8(TextOf(window));
            return seen == expected;
        },
        SettleTimeout);
    return seen;
}

void EndToEnd::CloseAndExpectCleanExit(const ChildProcess& process, HWND window) {
    ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    const auto exitCode = process.WaitForExit(ExitTimeout);
    // No value means the process did not exit within ExitTimeout.
    ASSERT_TRUE(exitCode.has_value()) << "still running after WM_CLOSE; " << process.Describe();
    EXPECT_EQ(*exitCode, 0u);
}

void EndToEnd::ClearStateFolder() const {
    // Errors are dropped, for example when the folder does not exist yet.
    std::error_code ignored;
    fs::remove_all(StateFolder(), ignored);
}

bool WaitForForeground(HWND window) {
    return WaitFor(
        [&] {
            // Asks again on every poll, since one request may not bring the window to the front.
            if (GetForegroundWindow() != window) {
                SetForegroundWindow(window);
            }
            return GetForegroundWindow() == window;
        },
        SettleTimeout);
}
