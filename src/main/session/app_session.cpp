#include "main/session/app_session.h"

#include "main/session/session.h"
#include "main/win32/secondary_window.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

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

}  // namespace

void MarkAppStateDirty() {
    if (appStateTrackingEnabled) {
        appStateDirty = true;
    }
}

namespace {

// While a save writes the library, the placement it holds is the main window's own rectangle
// when the window shows one; a minimized window keeps the last remembered placement. The
// library's own values come back afterwards, even when a save throws.
class LivePlacement {
public:
    LivePlacement(Library& library, HWND mainWindow) : library_(library), saved_(library) {
        RECT rectangle{};
        if (mainWindow != nullptr && !IsIconic(mainWindow) && GetWindowRect(mainWindow, &rectangle)) {
            library_.windowX = rectangle.left;
            library_.windowY = rectangle.top;
            library_.hasWindowPosition = true;
            library_.windowWidth = rectangle.right - rectangle.left;
            library_.windowHeight = rectangle.bottom - rectangle.top;
        }
    }
    ~LivePlacement() {
        library_.windowX = saved_.windowX;
        library_.windowY = saved_.windowY;
        library_.hasWindowPosition = saved_.hasWindowPosition;
        library_.windowWidth = saved_.windowWidth;
        library_.windowHeight = saved_.windowHeight;
    }
    LivePlacement(const LivePlacement&) = delete;
    LivePlacement& operator=(const LivePlacement&) = delete;

private:
    struct Placement {
        explicit Placement(const Library& library)
            : windowX(library.windowX), windowY(library.windowY), hasWindowPosition(library.hasWindowPosition),
              windowWidth(library.windowWidth), windowHeight(library.windowHeight) {}
        int windowX;
        int windowY;
        bool hasWindowPosition;
        int windowWidth;
        int windowHeight;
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

bool WriteCurrentAppState() {
    // The library is written as it is: copying a large library would cost more than writing it.
    const LivePlacement placement(currentLibrary, StoreMainWindowLayout());
    if (!SaveAppState(currentLibrary)) {
        return false;
    }
    appStateDirty = false;
    return true;
}

bool SaveCurrentAppState() {
    return !appStateDirty || WriteCurrentAppState();
}

void ApplyLoadedAppState(AppState state) {
    currentLibrary = MakeLibraryFromState(std::move(state));
    activeLanguage = currentLibrary.language;
}

void ResetToDefaultAppState() {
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

std::wstring FormatStateLoadFailedMessage(const std::filesystem::path& keptCopy) {
    std::wstring text = T(UiText::StateLoadFailed);
    if (keptCopy.empty()) {
        text += T(UiText::UnreadableStateNotKept);
    } else {
        text += T(UiText::UnreadableStateKeptPrefix);
        text += keptCopy.wstring();
        text += T(UiText::UnreadableStateKeptSuffix);
    }
    return text;
}
