#include "main_window_fixture.h"

#include "main/app/startup.h"
#include "main/win32/ui_seam.h"

#include <commctrl.h>

#include <string>
#include <vector>

// Start-up failures as the user meets them: the real message box, not the seam.

namespace {

int refusedListViews = 0;

// Refuses every list view, so the main window's WM_CREATE fails halfway, as it would on a system
// out of window handles.
LRESULT CALLBACK RefuseListViews(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        const wchar_t* className = reinterpret_cast<const CBT_CREATEWNDW*>(lParam)->lpcs->lpszClass;
        if (!IS_INTRESOURCE(className) && CompareStringOrdinal(className, -1, WC_LISTVIEWW, -1, TRUE) == CSTR_EQUAL) {
            ++refusedListViews;
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Windows destroys a window whose WM_CREATE failed, so it gets WM_DESTROY before CreateWindowExW
// returns; Wine 8 frees it without that message (nor does it report the failed result to this hook).
// The test sends it where Windows would: after the WM_CREATE in which a list view was refused.
LRESULT CALLBACK DestroyWhenCreationFails(int code, WPARAM wParam, LPARAM lParam) {
    const auto& call = *reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call.message == WM_CREATE && refusedListViews > 0) {
        wchar_t className[32]{};
        GetClassNameW(call.hwnd, className, 32);
        if (std::wstring(className) == WindowClassName) {
            SendMessageW(call.hwnd, WM_DESTROY, 0, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// What the user saw of the message box: its texts, and for how many ticks it stayed open.
struct SeenBox {
    HWND window = nullptr;
    std::wstring caption;
    std::vector<std::wstring> texts;
    int ticksOpen = 0;
};
SeenBox seenBox;

// Ticks this long with the box open count as "it waits for the user"; then the user answers.
constexpr int TicksBeforeAnswering = 6;

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    wchar_t className[16]{};
    GetClassNameW(window, className, 16);
    if (std::wstring(className) == L"#32770" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK ReadStaticText(HWND child, LPARAM texts) {
    wchar_t className[16]{};
    GetClassNameW(child, className, 16);
    if (std::wstring(className) == L"Static" && GetWindowTextLengthW(child) > 0) {
        reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(GetWindowTextOf(child));
    }
    return TRUE;
}

void CALLBACK WatchForTheBox(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&box));
    if (box == nullptr) {
        return;
    }
    if (seenBox.window != box) {
        seenBox = SeenBox{box, GetWindowTextOf(box), {}, 0};
        EnumChildWindows(box, ReadStaticText, reinterpret_cast<LPARAM>(&seenBox.texts));
    }
    if (++seenBox.ticksOpen == TicksBeforeAnswering) {
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    }
}

// The window that failed to be created used to post the quit message as it was destroyed, so the
// box that should tell the user closed before anyone could read it.
TEST_F(MainWindowTest, AMainWindowThatCannotBeCreatedIsReportedInABoxThatWaitsForTheUser) {
    uiSeam = MakeWin32UiSeam();
    seenBox = SeenBox{};
    refusedListViews = 0;
    HHOOK hook = SetWindowsHookExW(WH_CBT, RefuseListViews, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, WatchForTheBox);
    HHOOK destroyer = SetWindowsHookExW(WH_CALLWNDPROCRET, DestroyWhenCreationFails, nullptr, GetCurrentThreadId());
    ASSERT_NE(destroyer, nullptr);
    const bool started = StartVelmora(GetModuleHandleW(nullptr), SW_SHOWNORMAL);
    KillTimer(nullptr, timer);
    UnhookWindowsHookEx(hook);
    UnhookWindowsHookEx(destroyer);

    EXPECT_FALSE(started);
    EXPECT_GT(refusedListViews, 0);
    ASSERT_NE(seenBox.window, nullptr) << "no message box stayed open long enough to be seen";
    EXPECT_EQ(seenBox.caption, L"Velmora");
    EXPECT_EQ(seenBox.texts, std::vector<std::wstring>{L"The main window could not be created."});
    EXPECT_EQ(seenBox.ticksOpen, TicksBeforeAnswering) << "the box stayed until the user answered";
    EXPECT_FALSE(IsWindow(seenBox.window));
    EXPECT_EQ(GetMainWindow(), nullptr);
    EXPECT_EQ(FindWindowW(WindowClassName, nullptr), nullptr);
    MSG quit{};
    EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        << "a loop that never ran is told to quit";
}

}  // namespace
