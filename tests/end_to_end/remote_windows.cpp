/*
 * Lets a test inspect and drive the windows of a program it starts as a child process.
 * ChildProcess owns the child's process handle, waits for it to exit or for a visible window to
 * appear, and kills a child that is still running when it is destroyed. The free functions find
 * that process's top-level and child windows and read their text. They also read list view and
 * tree view contents. Those messages carry pointers, which must point into the control's own
 * process. So each reader allocates a RemoteMemory block in the child, writes a request struct at
 * offset 0 with a text buffer right after it, sends the message, then reads the struct and the
 * text back. Every message goes through SendWithTimeout, so a hung child gives empty results
 * instead of a hung test.
 */
#include "remote_windows.h"

#include <commctrl.h>

#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// A message that goes unanswered this long means the other program hangs; the test must not hang with it.
constexpr UINT SendTimeoutMilliseconds = 5000;

// A real answer of 0 and a failed or timed-out send both return 0. SMTO_ABORTIFHUNG also gives up
// early on a window the system already thinks is hung. Callers therefore treat 0 as "nothing
// there".
LRESULT SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, SendTimeoutMilliseconds,
                            &result) == 0) {
        return 0;
    }
    return static_cast<LRESULT>(result);
}

// Memory inside another process, freed with this value.
class RemoteMemory {
public:
    // If VirtualAllocEx fails, address_ stays null. Callers must check Valid before Write, Read or
    // At. Copying is deleted so the block is released exactly once.
    RemoteMemory(HANDLE process, std::size_t size)
        : process_(process),
          address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
    ~RemoteMemory() {
        if (address_ != nullptr) {
            // MEM_RELEASE needs size 0 and frees the whole allocation at once.
            VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        }
    }
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;

    bool Valid() const { return address_ != nullptr; }
    // The remote address of byte offset.
    void* At(std::size_t offset) const { return static_cast<char*>(address_) + offset; }
    bool Write(std::size_t offset, const void* data, std::size_t size) const {
        return WriteProcessMemory(process_, At(offset), data, size, nullptr) != FALSE;
    }
    bool Read(std::size_t offset, void* data, std::size_t size) const {
        return ReadProcessMemory(process_, At(offset), data, size, nullptr) != FALSE;
    }

private:
    HANDLE process_;
    void* address_;
};

// Counted in wchar_t, not bytes; the control cuts longer texts to fit cchTextMax.
constexpr int RemoteTextCapacity = 1024;

struct WindowSearch {
    DWORD processId;
    std::vector<HWND> windows;
};

// The callback returns TRUE to keep enumerating, so it collects every top-level window of the
// process, hidden ones included.
BOOL CALLBACK CollectProcessWindow(HWND window, LPARAM parameter) {
    auto& search = *reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.processId) {
        search.windows.push_back(window);
    }
    return TRUE;
}

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // The path is quoted so that spaces in it keep it one argument. CreateProcessW may write into
    // this buffer, so it gets a mutable std::wstring rather than a literal.
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process_)) {
        startError_ = GetLastError();
        // The zeroed handles make the destructor and WaitForExit treat the object as having no
        // process.
        process_ = {};
        return;
    }
    // Only the process handle is used later; the thread handle is closed at once.
    CloseHandle(process_.hThread);
    process_.hThread = nullptr;
}

ChildProcess::~ChildProcess() {
    if (process_.hProcess == nullptr) {
        return;
    }
    // A child still running, for example after a failed ASSERT returned early, is ended with exit
    // code 1. The wait of up to 10 seconds means the process is normally gone before its handle is
    // closed.
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 1);
        WaitForSingleObject(process_.hProcess, 10000);
    }
    CloseHandle(process_.hProcess);
}

// Returns nullopt when there is no process or it has not ended within timeout. A timeout of 0ms
// just polls.
std::optional<DWORD> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) const {
    if (process_.hProcess == nullptr ||
        WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process_.hProcess, &exitCode);
    return exitCode;
}

// The loop also stops when the process ends, so a crashed child returns null at once rather than
// after the whole timeout. A matching window that is still hidden counts as not found.
HWND ChildProcess::WaitForVisibleWindow(const wchar_t* className, const wchar_t* title,
                                        std::chrono::milliseconds timeout) const {
    HWND window = nullptr;
    WaitFor(
        [&] {
            window = FindTopLevelWindow(Id(), className, title);
            if (window != nullptr && !IsWindowVisible(window)) {
                window = nullptr;
            }
            return window != nullptr || WaitForExit(0ms).has_value();
        },
        timeout);
    return window;
}

// Text for assertion messages: the exit code if the child has ended, otherwise each top-level
// window's class, title and visibility.
std::string ChildProcess::Describe() const {
    if (const auto exitCode = WaitForExit(0ms)) {
        return "the process ended with exit code " + std::to_string(*exitCode);
    }
    std::wstring windows;
    for (const HWND window : TopLevelWindows(Id())) {
        windows += L" " + ClassNameOf(window) + L" \"" + TextOf(window) + L"\"" +
                   (IsWindowVisible(window) ? L" (visible)" : L" (hidden)") + L";";
    }
    return "the process runs with these windows:" + (windows.empty() ? std::string(" none") : ToUtf8(windows));
}

std::string ToUtf8(const std::wstring& text) {
    // The first call only measures the UTF-8 length and the second fills the string. An empty or
    // unconvertible input gives length 0 and an empty string.
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr,
                        nullptr);
    return bytes;
}

std::wstring ClassNameOf(HWND window) {
    wchar_t name[256] = {};
    const int length = GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return std::wstring(name, static_cast<std::size_t>(length > 0 ? length : 0));
}

std::wstring TextOf(HWND window) {
    // The length is asked for first, and one extra character is allocated for the terminator
    // WM_GETTEXT writes. The string is then cut to what was actually copied, which can be shorter
    // if the text changed between the two messages.
    const auto length = SendWithTimeout(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied =
        SendWithTimeout(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

RECT ScreenRectOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

std::vector<HWND> TopLevelWindows(DWORD processId) {
    WindowSearch search{processId, {}};
    EnumWindows(CollectProcessWindow, reinterpret_cast<LPARAM>(&search));
    return std::move(search.windows);
}

HWND FindTopLevelWindow(DWORD processId, const wchar_t* className, const wchar_t* title) {
    for (const HWND window : TopLevelWindows(processId)) {
        if (ClassNameOf(window) == className && (title == nullptr || TextOf(window) == title)) {
            return window;
        }
    }
    return nullptr;
}

std::vector<HWND> ChildWindows(HWND window) {
    std::vector<HWND> children;
    // Only direct children, in z-order; their own children are not included.
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

int ListViewItemCount(HWND listView) {
    return static_cast<int>(SendWithTimeout(listView, LVM_GETITEMCOUNT, 0, 0));
}

std::vector<int> ListViewSelectedRows(HWND listView) {
    std::vector<int> rows;
    const int count = ListViewItemCount(listView);
    // A wParam of -1 starts the search at the top, and each later call searches after row. The
    // loop ends on -1, on an out-of-range row, or once count rows are collected. That last bound
    // stops a timed-out send, which keeps returning row 0, from looping forever.
    for (int row = static_cast<int>(SendWithTimeout(listView, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
         row >= 0 && row < count && static_cast<int>(rows.size()) < count;
         row = static_cast<int>(SendWithTimeout(listView, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED))) {
        rows.push_back(row);
    }
    return rows;
}

bool ListViewItemChecked(HWND listView, int row) {
    // State image 2 is the ticked box, 1 the empty one.
    const auto state = SendWithTimeout(listView, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK);
    // The state image index sits in bits 12 to 15. For example, a state of 0x2000 shifted right by
    // 12 gives 2, so the box is ticked.
    return ((static_cast<UINT>(state) & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

RECT ListViewItemScreenRect(HANDLE process, HWND listView, int row) {
    RECT rect{};
    RemoteMemory remote(process, sizeof(RECT));
    // LVM_GETITEMRECT reads which rectangle to return from rect.left on input, so LVIR_LABEL goes
    // into the remote copy before the send.
    rect.left = LVIR_LABEL;
    if (!remote.Valid() || !remote.Write(0, &rect, sizeof(rect)) ||
        SendWithTimeout(listView, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote.At(0))) == 0 ||
        !remote.Read(0, &rect, sizeof(rect))) {
        return RECT{};
    }
    // A null destination maps to screen coordinates. The count of 2 converts both corners of the
    // RECT, which is laid out as two POINTs.
    MapWindowPoints(listView, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::vector<std::wstring> ListViewItemTexts(HANDLE process, HWND listView, int subItem) {
    std::vector<std::wstring> texts;
    constexpr std::size_t TextOffset = sizeof(LVITEMW);
    // The LVITEMW sits at offset 0 and the text buffer at sizeof(LVITEMW), so pszText holds an
    // address inside the child.
    RemoteMemory remote(process, TextOffset + RemoteTextCapacity * sizeof(wchar_t));
    if (!remote.Valid()) {
        return texts;
    }
    const int count = ListViewItemCount(listView);
    for (int index = 0; index < count; ++index) {
        LVITEMW item{};
        item.iSubItem = subItem;
        item.pszText = static_cast<wchar_t*>(remote.At(TextOffset));
        item.cchTextMax = RemoteTextCapacity;
        wchar_t text[RemoteTextCapacity] = {};
        // The request is rewritten for every row because the control may change the remote struct
        // while answering.
        remote.Write(0, &item, sizeof(item));
        const auto length =
            SendWithTimeout(listView, LVM_GETITEMTEXTW, static_cast<WPARAM>(index),
                            reinterpret_cast<LPARAM>(remote.At(0)));
        remote.Read(TextOffset, text, sizeof(text));
        // The returned character count bounds the string. A failed send gives an empty text for
        // that row, keeping one entry per row.
        texts.emplace_back(text, static_cast<std::size_t>(length > 0 ? length : 0));
    }
    return texts;
}

// Columns come back in display order, from LVM_GETCOLUMNORDERARRAY. The block holds the LVCOLUMNW,
// then 1024 wide characters, then count ints. With 5 columns that is sizeof(LVCOLUMNW) + 2048 + 20
// bytes. A hidden column reports width 0.
std::vector<ListViewColumn> ListViewColumns(HANDLE process, HWND listView) {
    std::vector<ListViewColumn> columns;
    const auto header = reinterpret_cast<HWND>(SendWithTimeout(listView, LVM_GETHEADER, 0, 0));
    const int count = header == nullptr ? 0 : static_cast<int>(SendWithTimeout(header, HDM_GETITEMCOUNT, 0, 0));
    if (count <= 0) {
        return columns;
    }
    constexpr std::size_t TextOffset = sizeof(LVCOLUMNW);
    const std::size_t orderOffset = TextOffset + RemoteTextCapacity * sizeof(wchar_t);
    RemoteMemory remote(process, orderOffset + static_cast<std::size_t>(count) * sizeof(int));
    if (!remote.Valid()) {
        return columns;
    }
    std::vector<int> order(static_cast<std::size_t>(count));
    if (SendWithTimeout(listView, LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(count),
                        reinterpret_cast<LPARAM>(remote.At(orderOffset))) == 0) {
        return columns;
    }
    remote.Read(orderOffset, order.data(), order.size() * sizeof(int));
    for (const int index : order) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = static_cast<wchar_t*>(remote.At(TextOffset));
        column.cchTextMax = RemoteTextCapacity;
        remote.Write(0, &column, sizeof(column));
        if (SendWithTimeout(listView, LVM_GETCOLUMNW, static_cast<WPARAM>(index),
                            reinterpret_cast<LPARAM>(remote.At(0))) == 0) {
            // At the first column that cannot be read, only the columns read so far are returned.
            break;
        }
        wchar_t text[RemoteTextCapacity] = {};
        // The struct is read back for cx, the width the control filled in.
        remote.Read(0, &column, sizeof(column));
        remote.Read(TextOffset, text, sizeof(text));
        columns.push_back({text, column.cx});
    }
    return columns;
}

std::vector<TreeViewItem> TreeViewChildren(HANDLE process, HWND treeView, HTREEITEM parent) {
    std::vector<TreeViewItem> items;
    constexpr std::size_t TextOffset = sizeof(TVITEMW);
    RemoteMemory remote(process, TextOffset + RemoteTextCapacity * sizeof(wchar_t));
    if (!remote.Valid()) {
        return items;
    }
    // TVGN_ROOT lists the top-level items and ignores the item passed in. Otherwise TVGN_CHILD
    // gives the first child, and TVGN_NEXT walks its siblings until null.
    const WPARAM first = parent == TVI_ROOT ? TVGN_ROOT : TVGN_CHILD;
    for (auto item = reinterpret_cast<HTREEITEM>(
             SendWithTimeout(treeView, TVM_GETNEXTITEM, first, reinterpret_cast<LPARAM>(parent)));
         item != nullptr; item = reinterpret_cast<HTREEITEM>(SendWithTimeout(treeView, TVM_GETNEXTITEM, TVGN_NEXT,
                                                                             reinterpret_cast<LPARAM>(item)))) {
        TVITEMW request{};
        request.mask = TVIF_TEXT | TVIF_HANDLE;
        request.hItem = item;
        request.pszText = static_cast<wchar_t*>(remote.At(TextOffset));
        request.cchTextMax = RemoteTextCapacity;
        wchar_t text[RemoteTextCapacity] = {};
        remote.Write(0, &request, sizeof(request));
        if (SendWithTimeout(treeView, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.At(0))) == 0) {
            break;
        }
        remote.Read(TextOffset, text, sizeof(text));
        // Forces a terminator even when a text filled the whole buffer.
        text[RemoteTextCapacity - 1] = L'\0';
        items.push_back({item, text});
    }
    return items;
}

HTREEITEM TreeViewSelection(HWND treeView) {
    // The caret item is the selected one; the result is null when nothing is selected or the send
    // fails.
    return reinterpret_cast<HTREEITEM>(SendWithTimeout(treeView, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

bool TreeViewItemExpanded(HWND treeView, HTREEITEM item) {
    return (SendWithTimeout(treeView, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) &
            TVIS_EXPANDED) != 0;
}

RECT TreeViewItemScreenRect(HANDLE process, HWND treeView, HTREEITEM item) {
    // The message takes the item in the rectangle it fills.
    RECT rect{};
    // TVM_GETITEMRECT takes the item handle in the first bytes of the rectangle it fills. The TRUE
    // passed with it asks for the text label's bounds only.
    std::memcpy(&rect, &item, sizeof(item));
    RemoteMemory remote(process, sizeof(RECT));
    if (!remote.Valid() || !remote.Write(0, &rect, sizeof(rect)) ||
        SendWithTimeout(treeView, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(remote.At(0))) == 0 ||
        !remote.Read(0, &rect, sizeof(rect))) {
        return RECT{};
    }
    MapWindowPoints(treeView, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}
