#pragma once

// Starting velmora.exe as a real process and reading its windows from this one, the way a user's
// screen reader or automation tool would: only through messages and window properties that work
// across process boundaries.

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

// Wine takes seconds to start a process in a fresh prefix, so waits are generous but bounded.
inline constexpr std::chrono::milliseconds StartTimeout = 30s;
inline constexpr std::chrono::milliseconds SettleTimeout = 10s;
inline constexpr std::chrono::milliseconds ExitTimeout = 20s;

// Polls probe every 50 ms until it gives a value that converts to true or timeout passes; returns its last
// value either way, so a failed wait can show what was seen.
template <typename Probe>
auto WaitFor(Probe probe, std::chrono::milliseconds timeout) -> decltype(probe()) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto value = probe();
        if (value || std::chrono::steady_clock::now() >= deadline) {
            return value;
        }
        std::this_thread::sleep_for(50ms);
    }
}

// A program started for one test. A test that fails half way must not leave it running (it would hold
// the state file and keep ctest waiting), so the destructor ends it by force if it still runs.
class ChildProcess {
public:
    explicit ChildProcess(const std::filesystem::path& program);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return process_.hProcess != nullptr; }
    DWORD StartError() const { return startError_; }
    DWORD Id() const { return process_.dwProcessId; }
    HANDLE Handle() const { return process_.hProcess; }
    // The exit code, or nothing when the process still runs after timeout.
    std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout) const;
    // The first visible top-level window of this process with this class and, unless title is null, this
    // exact title; null when none appears within timeout or the process ends first.
    HWND WaitForVisibleWindow(const wchar_t* className, const wchar_t* title,
                              std::chrono::milliseconds timeout) const;
    // What a failed wait saw: the exit code of an ended process, or the windows of a running one.
    std::string Describe() const;

private:
    PROCESS_INFORMATION process_{};
    DWORD startError_ = ERROR_SUCCESS;
};

// gtest shows std::wstring as escapes only; failures read better in UTF-8.
std::string ToUtf8(const std::wstring& text);
std::wstring ClassNameOf(HWND window);
// The text through WM_GETTEXT, which the system copies across processes; empty when the window is gone
// or does not answer within a few seconds.
std::wstring TextOf(HWND window);
RECT ScreenRectOf(HWND window);

// The top-level windows of one process, hidden ones included.
std::vector<HWND> TopLevelWindows(DWORD processId);
// The first top-level window of processId with this class and, unless title is null, this exact title.
HWND FindTopLevelWindow(DWORD processId, const wchar_t* className, const wchar_t* title);
// The direct children of window, in z-order.
std::vector<HWND> ChildWindows(HWND window);

struct ListViewColumn {
    std::wstring title;
    int width = 0;
};

// List-view messages carry pointers, which only mean something inside the list view's own process: the
// structures are placed there with VirtualAllocEx and read back with ReadProcessMemory.
// The text of every row in the column at subItem (0: the first column).
std::vector<std::wstring> ListViewItemTexts(HANDLE process, HWND listView, int subItem = 0);
// The columns in the order they are shown.
std::vector<ListViewColumn> ListViewColumns(HANDLE process, HWND listView);
int ListViewItemCount(HWND listView);
// The selected rows in ascending order.
std::vector<int> ListViewSelectedRows(HWND listView);
// Whether the row's check box is ticked (lists with LVS_EX_CHECKBOXES).
bool ListViewItemChecked(HWND listView, int row);
// The screen rectangle of a row's label in the first column (right of any check box); empty when the list
// does not answer.
RECT ListViewItemScreenRect(HANDLE process, HWND listView, int row);

struct TreeViewItem {
    HTREEITEM handle = nullptr;
    std::wstring text;
};

// The items under parent (TVI_ROOT: the top ones) that the tree holds now, in order; a folder tree fills
// an item's children only once it is expanded.
std::vector<TreeViewItem> TreeViewChildren(HANDLE process, HWND treeView, HTREEITEM parent);
HTREEITEM TreeViewSelection(HWND treeView);
bool TreeViewItemExpanded(HWND treeView, HTREEITEM item);
// The screen rectangle of an item's label; empty when the tree does not answer.
RECT TreeViewItemScreenRect(HANDLE process, HWND treeView, HTREEITEM item);
