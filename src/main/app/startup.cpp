#include "main/app/startup.h"

#include "main/main_window/commands.h"
#include "main/main_window/main_window.h"
#include "main/panes/main_window_state.h"
#include "main/panes/metadata_job.h"
#include "main/panes/playlist_pane.h"
#include "main/panes/track_commands.h"
#include "main/session/app_session.h"
#include "main/session/session.h"
#include "main/win32/dpi.h"
#include "main/win32/ui_seam.h"
#include "main/windows/export_profile_windows.h"
#include "main/windows/export_window.h"
#include "main/windows/missing_files_window.h"
#include "main/windows/extinf_format_window.h"
#include "main/windows/find_window.h"
#include "main/windows/organizer_window.h"
#include "main/windows/send_to_windows.h"
#include "main/windows/track_columns_window.h"

#include <commctrl.h>
#include <ole2.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// OLE for the whole run; without it tracks cannot be dragged out, and nothing else changes.
class OleApartment {
public:
    OleApartment() : initialized(SUCCEEDED(OleInitialize(nullptr))) {}
    ~OleApartment() {
        if (initialized) {
            OleUninitialize();
        }
    }
    OleApartment(const OleApartment&) = delete;
    OleApartment& operator=(const OleApartment&) = delete;

    bool IsAvailable() const { return initialized; }

private:
    bool initialized;
};

struct WindowClass {
    const wchar_t* name;
    WNDPROC procedure;
    int background;
};

const WindowClass WindowClasses[] = {
    {WindowClassName, WindowProcedure, COLOR_WINDOW},
    {OrganizerWindowClassName, PlaylistOrganizerWindowProcedure, COLOR_BTNFACE},
    {SendToSettingsWindowClassName, SendToSettingsWindowProcedure, COLOR_BTNFACE},
    {SendToEditorWindowClassName, SendToEditorWindowProcedure, COLOR_BTNFACE},
    {TrackColumnsWindowClassName, TrackColumnsWindowProcedure, COLOR_BTNFACE},
    {ExtinfFormatWindowClassName, ExtinfFormatWindowProcedure, COLOR_BTNFACE},
    {CustomExtinfEditorWindowClassName, CustomExtinfEditorWindowProcedure, COLOR_BTNFACE},
    {MetadataProgressWindowClassName, MetadataProgressWindowProcedure, COLOR_BTNFACE},
    {ExportWindowClassName, ExportWindowProcedure, COLOR_BTNFACE},
    {ExportProfilesWindowClassName, ExportProfilesWindowProcedure, COLOR_BTNFACE},
    {ExportProfileEditorWindowClassName, ExportProfileEditorWindowProcedure, COLOR_BTNFACE},
    {FindWindowClassName, FindWindowProcedure, COLOR_BTNFACE},
    {MissingFilesWindowClassName, MissingFilesWindowProcedure, COLOR_BTNFACE},
};

HICON LoadProgramIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
    auto icon =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(ProgramIconResourceId), IMAGE_ICON,
                                      GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), LR_SHARED));
    return icon != nullptr ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

void ShowStartupFailure(UiText text) {
    ShowMessageBox(nullptr, T(text), WindowTitle, MB_ICONERROR);
}

void LoadSession() {
    AppState state;
    std::string reason;
    std::vector<DroppedStateMember> dropped;
    switch (LoadAppState(state, &reason, &dropped)) {
    case AppStateLoadResult::Loaded:
        ApplyLoadedAppState(std::move(state));
        if (!dropped.empty()) {
            // The next save writes the library without them, so the file as it was is kept first.
            const std::filesystem::path keptCopy = KeepUnreadableStateFile(GetAppStateFilePath());
            ShowMessageBox(nullptr, FormatStateMembersDroppedMessage(dropped, keptCopy), WindowTitle,
                           MB_ICONWARNING);
        }
        break;
    case AppStateLoadResult::Failed: {
        const std::filesystem::path stateFilePath = GetAppStateFilePath();
        std::error_code error;
        if (!stateFilePath.empty() && std::filesystem::is_directory(stateFilePath, error)) {
            // No save can replace a folder, so the user has to be told to move it.
            ResetToDefaultAppState();
            ShowMessageBox(nullptr, FormatStateFolderInTheWayMessage(stateFilePath), WindowTitle, MB_ICONWARNING);
            break;
        }
        // Kept aside before anything can save over it: one damaged byte must not cost the library.
        const std::filesystem::path keptCopy = KeepUnreadableStateFile(stateFilePath);
        ResetToDefaultAppState();
        ShowMessageBox(nullptr, FormatStateLoadFailedMessage(reason, keptCopy), WindowTitle, MB_ICONWARNING);
        break;
    }
    case AppStateLoadResult::NotFound:
        break;
    }
}

// The default window procedure opens the menu bar when Alt comes up with no other key having reached
// it since Alt went down (under Wine, since Alt last repeated). A key the loop takes with Alt held
// (Alt+Up, Alt+Down, Alt+Enter) never reaches it. This holds the last such key until Alt comes up;
// message 0 when there is none.
MSG takenAltChord{};

bool IsAltKeyMessage(const MSG& message) {
    const bool keyMessage = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN ||
                            message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
    return keyMessage && (message.wParam == VK_MENU || message.wParam == VK_LMENU || message.wParam == VK_RMENU);
}

// A fresh Alt press starts over. When Alt comes up after a taken key, the default window procedure
// first sees that key come up, so Alt does not count as pressed alone and the next arrow key stays
// with the list instead of opening the File menu.
void NoteAltKey(const MSG& message) {
    constexpr LPARAM WasDown = 0x40000000;
    constexpr LPARAM GoingUp = 0x80000000;
    const bool goingUp = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
    if (!goingUp) {
        if ((message.lParam & WasDown) == 0) {
            takenAltChord = MSG{};
        }
        return;
    }
    if (takenAltChord.message != 0) {
        DefWindowProcW(message.hwnd, WM_SYSKEYUP, takenAltChord.wParam, takenAltChord.lParam | WasDown | GoingUp);
        takenAltChord = MSG{};
    }
}

// A stored size is the user's, in screen pixels; the default one is written for 96 DPI, is scaled
// for the screen the window opens on and is kept within that screen's work area.
SIZE GetFirstWindowSize() {
    if (currentLibrary.hasWindowPosition || currentLibrary.windowWidth != DefaultWindowWidth ||
        currentLibrary.windowHeight != DefaultWindowHeight) {
        return SIZE{currentLibrary.windowWidth, currentLibrary.windowHeight};
    }
    const int dpi = GetWindowDpi(nullptr);
    SIZE size{ScaleForDpi(DefaultWindowWidth, dpi), ScaleForDpi(DefaultWindowHeight, dpi)};
    if (RECT work{}; SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
        size.cx = std::min<LONG>(size.cx, std::max<LONG>(DefaultWindowWidth, work.right - work.left));
        size.cy = std::min<LONG>(size.cy, std::max<LONG>(DefaultWindowHeight, work.bottom - work.top));
    }
    return size;
}

// A window closed maximized opens maximized, over the normal rectangle it was created with, unless
// whoever started the program asked for something other than a plain window.
int ChooseFirstShowCommand(int showCommand) {
    const bool plain = showCommand == SW_SHOWNORMAL || showCommand == SW_SHOWDEFAULT || showCommand == SW_SHOW;
    return currentLibrary.windowMaximized && plain ? SW_SHOWMAXIMIZED : showCommand;
}

}  // namespace

bool RegisterWindowClasses(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadProgramIcon(instance, SM_CXICON, SM_CYICON);
    windowClass.hIconSm = LoadProgramIcon(instance, SM_CXSMICON, SM_CYSMICON);
    for (const WindowClass& entry : WindowClasses) {
        windowClass.lpfnWndProc = entry.procedure;
        windowClass.lpszClassName = entry.name;
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(entry.background + 1));
        if (RegisterClassExW(&windowClass) == 0) {
            return false;
        }
    }
    return true;
}

void UnregisterWindowClasses(HINSTANCE instance) {
    for (const WindowClass& entry : WindowClasses) {
        UnregisterClassW(entry.name, instance);
    }
}

bool StartVelmora(HINSTANCE instance, int showCommand) {
    LoadSession();
    KeepSavedWindowPositionOnScreen();

    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    if (!InitCommonControlsEx(&controls)) {
        ShowStartupFailure(UiText::CommonControlsFailed);
        return false;
    }
    if (!RegisterWindowClasses(instance)) {
        ShowStartupFailure(UiText::WindowClassFailed);
        return false;
    }
    const int x = currentLibrary.hasWindowPosition ? currentLibrary.windowX : CW_USEDEFAULT;
    const int y = currentLibrary.hasWindowPosition ? currentLibrary.windowY : CW_USEDEFAULT;
    const SIZE size = GetFirstWindowSize();
    // Chosen first: the window's own WM_SIZE during creation records it as not maximized.
    const int firstShowCommand = ChooseFirstShowCommand(showCommand);
    HWND window = CreateWindowExW(0, WindowClassName, WindowTitle, WS_OVERLAPPEDWINDOW, x, y, size.cx, size.cy,
                                  nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        ShowStartupFailure(UiText::MainWindowFailed);
        return false;
    }
    ShowWindow(window, firstShowCommand);
    UpdateWindow(window);
    appStateTrackingEnabled = true;
    return true;
}

void HandleLoopMessage(MSG& message) {
    if (IsAltKeyMessage(message)) {
        NoteAltKey(message);
    }
    if (HandleAltArrowKey(message) || TranslateMainWindowShortcut(message)) {
        if (message.message == WM_SYSKEYDOWN) {
            takenAltChord = message;
        }
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int RunMessageLoop() {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        HandleLoopMessage(message);
    }
    return static_cast<int>(static_cast<DWORD>(message.wParam));
}

int RunVelmora(HINSTANCE instance, int showCommand) {
    OleApartment ole;
    oleDragDropAvailable = ole.IsAvailable();
    if (!StartVelmora(instance, showCommand)) {
        return 1;
    }
    return RunMessageLoop();
}

bool HandleAltArrowKey(const MSG& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) {
        return false;
    }
    if (message.wParam != VK_UP && message.wParam != VK_DOWN) {
        return false;
    }
    const bool altDown = (GetKeyState(VK_MENU) & 0x8000) != 0;
    const bool controlDown = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool shiftDown = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (!altDown || controlDown || shiftDown) {
        return false;
    }
    const int direction = message.wParam == VK_UP ? -1 : 1;
    HWND focus = GetFocus();
    MainWindowState* state = focus != nullptr ? FindMainWindowState() : nullptr;
    if (state == nullptr) {
        return false;
    }
    if (focus == state->playlistPane.list) {
        MoveSelectedPlaylist(state->playlistPane, direction);
        return true;
    }
    if (focus == state->trackPane.list) {
        MoveSelectedTracks(*state, direction);
        return true;
    }
    return false;
}
