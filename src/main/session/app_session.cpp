#include "main/session/app_session.h"

#include "main/session/session.h"
#include "main/win32/dpi.h"
#include "main/win32/handle_owners.h"
#include "main/win32/secondary_window.h"
#include "main/win32/system_error.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int MaximumUnreadableCopies = 10000;

int SaturatedSum(int value, int addend) {
    const std::int64_t sum = static_cast<std::int64_t>(value) + addend;
    return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// Clamps into [low, high]; when the range is empty (a work area smaller than the visible part),
// the low end wins, which keeps the window's left or top edge on the work area.
int ClampIntoRange(int value, std::int64_t low, std::int64_t high) {
    std::int64_t result = std::min<std::int64_t>(value, high);
    result = std::max(result, low);
    return static_cast<int>(std::clamp<std::int64_t>(result, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

// The reasons of the state file module are fixed English sentences, so plain ASCII.
std::wstring WidenAscii(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

KernelHandle OpenForReading(const std::filesystem::path& path) {
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    return KernelHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// Whether two files hold the same bytes, compared a piece at a time: a damaged state file may be as
// large as the state file gets.
bool HaveSameBytes(const std::filesystem::path& first, const std::filesystem::path& second) {
    WIN32_FILE_ATTRIBUTE_DATA firstData{};
    WIN32_FILE_ATTRIBUTE_DATA secondData{};
    if (!GetFileAttributesExW(first.c_str(), GetFileExInfoStandard, &firstData) ||
        !GetFileAttributesExW(second.c_str(), GetFileExInfoStandard, &secondData) ||
        ((firstData.dwFileAttributes | secondData.dwFileAttributes) & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        firstData.nFileSizeHigh != secondData.nFileSizeHigh || firstData.nFileSizeLow != secondData.nFileSizeLow) {
        return false;
    }
    const KernelHandle firstFile = OpenForReading(first);
    const KernelHandle secondFile = OpenForReading(second);
    if (firstFile.Get() == nullptr || secondFile.Get() == nullptr) {
        return false;
    }
    constexpr DWORD PieceSize = 1u << 20;
    std::vector<char> firstPiece(PieceSize);
    std::vector<char> secondPiece(PieceSize);
    for (;;) {
        DWORD firstRead = 0;
        DWORD secondRead = 0;
        if (!ReadFile(firstFile.Get(), firstPiece.data(), PieceSize, &firstRead, nullptr) ||
            !ReadFile(secondFile.Get(), secondPiece.data(), PieceSize, &secondRead, nullptr) ||
            firstRead != secondRead || std::memcmp(firstPiece.data(), secondPiece.data(), firstRead) != 0) {
            return false;
        }
        if (firstRead == 0) {
            return true;
        }
    }
}

}  // namespace

void MarkAppStateDirty() {
    if (appStateTrackingEnabled) {
        appStateDirty = true;
        ++appStateChangeCount;
    }
}

void ShowWhetherSaved(HWND mainWindow, bool saved) {
    if (mainWindow == nullptr) {
        return;
    }
    std::wstring title = WindowTitle;
    if (!saved) {
        title += T(UiText::NotSavedTitleSuffix);
    }
    SetWindowTextW(mainWindow, title.c_str());
}

namespace {

// The rectangle a maximized window goes back to, in screen coordinates. GetWindowPlacement gives it
// in workspace coordinates, which start at the corner of the work area rather than of the monitor.
bool GetNormalWindowRect(HWND window, RECT& rectangle) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (!GetWindowPlacement(window, &placement)) {
        return false;
    }
    rectangle = placement.rcNormalPosition;
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(MonitorFromRect(&rectangle, MONITOR_DEFAULTTOPRIMARY), &info)) {
        OffsetRect(&rectangle, info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top);
    }
    return true;
}

// While a save writes the library, the placement it holds is the main window's own rectangle
// when the window shows one, its normal rectangle when it is maximized; a minimized window keeps
// the last remembered placement. The library's own values come back afterwards, even when a save
// throws.
class LivePlacement {
public:
    LivePlacement(Library& library, HWND mainWindow) : library_(library), saved_(library) {
        if (mainWindow == nullptr || IsIconic(mainWindow)) {
            return;
        }
        const bool maximized = IsZoomed(mainWindow) != FALSE;
        RECT rectangle{};
        if (maximized ? GetNormalWindowRect(mainWindow, rectangle) : GetWindowRect(mainWindow, &rectangle) != FALSE) {
            library_.windowX = rectangle.left;
            library_.windowY = rectangle.top;
            library_.hasWindowPosition = true;
            library_.windowWidth = rectangle.right - rectangle.left;
            library_.windowHeight = rectangle.bottom - rectangle.top;
            library_.windowMaximized = maximized;
        }
    }
    ~LivePlacement() {
        library_.windowX = saved_.windowX;
        library_.windowY = saved_.windowY;
        library_.hasWindowPosition = saved_.hasWindowPosition;
        library_.windowWidth = saved_.windowWidth;
        library_.windowHeight = saved_.windowHeight;
        library_.windowMaximized = saved_.windowMaximized;
    }
    LivePlacement(const LivePlacement&) = delete;
    LivePlacement& operator=(const LivePlacement&) = delete;

private:
    struct Placement {
        explicit Placement(const Library& library)
            : windowX(library.windowX), windowY(library.windowY), hasWindowPosition(library.hasWindowPosition),
              windowWidth(library.windowWidth), windowHeight(library.windowHeight),
              windowMaximized(library.windowMaximized) {}
        int windowX;
        int windowY;
        bool hasWindowPosition;
        int windowWidth;
        int windowHeight;
        bool windowMaximized;
    };
    Library& library_;
    Placement saved_;
};

// The main window of this thread, after it has written its layout into the library; null when
// there is none.
HWND StoreMainWindowLayout() {
    HWND mainWindow = FindThreadWindow(WindowClassName);
    if (mainWindow != nullptr) {
        SendMessageW(mainWindow, MessageStoreWindowLayout, 0, 0);
    }
    return mainWindow;
}

}  // namespace

AppState CaptureCurrentAppState() {
    const LivePlacement placement(currentLibrary, StoreMainWindowLayout());
    return currentLibrary;
}

bool WriteCurrentAppState(AppStateSaveFailure* failure) {
    // Writes never overlap: one in progress ends first.
    WaitForBackgroundSave();
    HWND mainWindow = StoreMainWindowLayout();
    bool saved = false;
    {
        // The library is written as it is: copying a large library would cost more than writing it.
        const LivePlacement placement(currentLibrary, mainWindow);
        saved = SaveAppState(currentLibrary, failure);
    }
    // A session without changes is on disk already, whatever became of this save.
    ShowWhetherSaved(mainWindow, saved || !appStateDirty);
    if (saved) {
        appStateDirty = false;
    }
    return saved;
}

bool SaveCurrentAppState() {
    WaitForBackgroundSave();
    return !appStateDirty || WriteCurrentAppState();
}

void ApplyLoadedAppState(AppState state) {
    WaitForBackgroundSave();
    ClearLibraryHistory(libraryHistory);
    currentLibrary = MakeLibraryFromState(std::move(state));
    activeLanguage = currentLibrary.language;
}

void ResetToDefaultAppState() {
    WaitForBackgroundSave();
    ClearLibraryHistory(libraryHistory);
    currentLibrary = MakeFirstRunLibrary();
    activeLanguage = currentLibrary.language;
    appStateDirty = false;
}

void KeepSavedWindowPositionOnScreen() {
    const Library& library = currentLibrary;
    if (!library.hasWindowPosition) {
        return;
    }
    const RECT saved{library.windowX, library.windowY, SaturatedSum(library.windowX, library.windowWidth),
                     SaturatedSum(library.windowY, library.windowHeight)};
    HMONITOR monitor = MonitorFromRect(&saved, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) {
        ForgetWindowPosition(currentLibrary);
        return;
    }
    const RECT& work = info.rcWork;
    // A window saved on a larger screen (or at a higher DPI) is made as large as this screen's work
    // area and put inside it; one that fits may stand partly off the screen where the user put it.
    if (library.windowWidth > work.right - work.left || library.windowHeight > work.bottom - work.top) {
        const RECT fitted = FitRectToWorkArea(saved, monitor);
        const bool resized =
            ChangesLibrary(RecordWindowSize(currentLibrary, fitted.right - fitted.left, fitted.bottom - fitted.top));
        const bool moved = ChangesLibrary(RecordWindowPosition(currentLibrary, fitted.left, fitted.top));
        if (resized || moved) {
            appStateDirty = true;
        }
        return;
    }
    const int visibleWidth = std::min(library.windowWidth, MinimumVisibleTitleWidth);
    const int x = ClampIntoRange(library.windowX,
                                 static_cast<std::int64_t>(work.left) - library.windowWidth + visibleWidth,
                                 static_cast<std::int64_t>(work.right) - visibleWidth);
    const int y = ClampIntoRange(library.windowY, work.top,
                                 static_cast<std::int64_t>(work.bottom) - VisibleTitleHeight);
    if (ChangesLibrary(RecordWindowPosition(currentLibrary, x, y))) {
        // Tracking is not on yet at start-up, so MarkAppStateDirty would not record the move.
        appStateDirty = true;
    }
}

std::filesystem::path KeepUnreadableStateFile(const std::filesystem::path& stateFilePath) {
    if (stateFilePath.empty()) {
        return {};
    }
    const std::filesystem::path folder = stateFilePath.parent_path();
    for (int number = 1; number <= MaximumUnreadableCopies; ++number) {
        const std::filesystem::path copy = folder / (L"state-unreadable-" + std::to_wstring(number) + L".json");
        if (GetFileAttributesW(copy.c_str()) != INVALID_FILE_ATTRIBUTES) {
            // The same damaged file at every start would otherwise fill the disk with copies of it.
            if (HaveSameBytes(stateFilePath, copy)) {
                return copy;
            }
            continue;
        }
        // Refusing to overwrite keeps an earlier copy even if one appears between the test and the copy.
        if (CopyFileW(stateFilePath.c_str(), copy.c_str(), TRUE)) {
            return copy;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) {
            return {};
        }
    }
    return {};
}

std::wstring FormatStateLoadFailedMessage(const std::string& reason, const std::filesystem::path& keptCopy) {
    std::wstring text = T(UiText::StateLoadFailed);
    if (!reason.empty()) {
        text += T(UiText::FailureReasonPrefix);
        text += WidenAscii(reason);
    }
    if (keptCopy.empty()) {
        text += T(UiText::UnreadableStateNotKept);
    } else {
        text += T(UiText::UnreadableStateKeptPrefix);
        text += keptCopy.wstring();
        text += T(UiText::UnreadableStateKeptSuffix);
    }
    return text;
}

std::wstring FormatStateMembersDroppedMessage(const std::vector<DroppedStateMember>& dropped,
                                              const std::filesystem::path& keptCopy) {
    std::wstring text = T(UiText::StateMembersDropped);
    for (std::size_t index = 0; index < dropped.size(); ++index) {
        if (index > 0) {
            text += L'\n';
        }
        text += WidenAscii(dropped[index].name + ": " + dropped[index].reason);
    }
    if (keptCopy.empty()) {
        text += T(UiText::DroppedStateCopyNotKept);
    } else {
        text += T(UiText::DroppedStateCopyKeptPrefix);
        text += keptCopy.wstring();
    }
    return text;
}

std::wstring FormatStateFolderInTheWayMessage(const std::filesystem::path& stateFilePath) {
    std::wstring text = T(UiText::StateFolderInTheWayPrefix);
    text += stateFilePath.wstring();
    text += T(UiText::StateFolderInTheWaySuffix);
    return text;
}

std::wstring FormatStateSaveFailedMessage(const AppStateSaveFailure& failure) {
    std::wstring text = T(UiText::StateSaveFailed);
    if (!failure.reason.empty()) {
        text += T(UiText::FailureReasonPrefix);
        text += WidenAscii(failure.reason);
    }
    if (failure.systemError != 0) {
        // The system's own words (a full disk, a file in use) in the system's language.
        std::wstring detail = GetWindowsErrorMessage(failure.systemError);
        if (detail.empty()) {
            detail = T(UiText::WindowsErrorPrefix) + std::to_wstring(failure.systemError) + L".";
        }
        text += L"\n";
        text += detail;
    }
    text += T(UiText::StateSaveRetryOrCancel);
    return text;
}

namespace {

// One write: filled by the user-interface thread before the writer starts, its result by the writer
// before it ends. The thread's start and join order every access, so nothing here is locked.
struct BackgroundWrite {
    AppState snapshot;
    std::uint64_t changeCount = 0;  // appStateChangeCount when the snapshot was taken
    HWND mainWindow = nullptr;
    bool saved = false;
    double seconds = 0;
    std::thread writer;
    std::atomic<bool> finished{false};
};

// Only the user-interface thread starts, collects and waits for writes.
std::unique_ptr<BackgroundWrite> runningWrite;
double lastWriteSeconds = 0;

void WriteSnapshot(BackgroundWrite& write) {
    const auto start = std::chrono::steady_clock::now();
    write.saved = SaveAppState(write.snapshot);
    write.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The snapshot's tracks are shared with the library: they are let go here, on this thread, so
    // the user-interface thread does not pay for freeing what only the snapshot still held.
    write.snapshot = AppState{};
    write.finished = true;
    if (write.mainWindow != nullptr) {
        PostMessageW(write.mainWindow, MessageBackgroundSaveDone, 0, 0);
    }
}

void FinishWrite(std::unique_ptr<BackgroundWrite> write) {
    write->writer.join();
    lastWriteSeconds = write->seconds;
    if (write->saved && write->changeCount == appStateChangeCount) {
        appStateDirty = false;
    }
    // A failed write is retried at the next tick; until a save succeeds the caption says so.
    ShowWhetherSaved(write->mainWindow, write->saved || !appStateDirty);
}

}  // namespace

bool StartBackgroundSave() {
    if (runningWrite != nullptr || !appStateDirty) {
        return false;
    }
    auto write = std::make_unique<BackgroundWrite>();
    write->snapshot = CaptureCurrentAppState();
    write->changeCount = appStateChangeCount;
    write->mainWindow = FindThreadWindow(WindowClassName);
    try {
        write->writer = std::thread(WriteSnapshot, std::ref(*write));
    } catch (const std::system_error&) {
        // No thread to be had: this save is done here, as the timer always did.
        return WriteCurrentAppState();
    }
    runningWrite = std::move(write);
    return true;
}

bool IsBackgroundSaveRunning() {
    return runningWrite != nullptr;
}

void CollectBackgroundSave() {
    if (runningWrite != nullptr && runningWrite->finished) {
        FinishWrite(std::move(runningWrite));
    }
}

void WaitForBackgroundSave() {
    if (runningWrite != nullptr) {
        FinishWrite(std::move(runningWrite));
    }
}

double GetLastBackgroundWriteSeconds() {
    return lastWriteSeconds;
}
