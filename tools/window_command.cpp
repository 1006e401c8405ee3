// Opens and closes the secondary windows of a running velmora.exe from outside, for the scripts
// that take pictures of them:
//
//   velmora-window-command list           the names of the windows, one a line
//   velmora-window-command open NAME      opens the window and prints its caption (UTF-8) once shown
//   velmora-window-command close          closes every open secondary window, the innermost first
//
// A window opens as the user would open it: its command posted to the main window, or its button
// clicked in the window it opens from, which is opened first.

#include "main/main_window/commands.h"
#include "main/session/session.h"
#include "main/windows/export_profile_windows.h"
#include "main/windows/extinf_format_window.h"
#include "main/windows/send_to_windows.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct WindowOpening {
    const wchar_t* name;
    const wchar_t* className;
    UINT command;          // posted to the main window; 0 when a button opens the window
    const wchar_t* from;   // the window whose button opens it
    int buttonId;
};

// Each window that opens from another comes after it.
constexpr WindowOpening Windows[] = {
    {L"organizer", OrganizerWindowClassName, CommandOrganizePlaylists, nullptr, 0},
    {L"track-columns", TrackColumnsWindowClassName, CommandTrackColumns, nullptr, 0},
    {L"send-to", SendToSettingsWindowClassName, CommandSendToApplications, nullptr, 0},
    {L"send-to-editor", SendToEditorWindowClassName, 0, L"send-to", SendToAddButtonId},
    {L"export", ExportWindowClassName, CommandExportAllPlaylists, nullptr, 0},
    {L"export-profiles", ExportProfilesWindowClassName, CommandExportProfiles, nullptr, 0},
    {L"export-profile-editor", ExportProfileEditorWindowClassName, 0, L"export-profiles", ExportProfileAddId},
    {L"extinf-format", ExtinfFormatWindowClassName, CommandExtinfFormat, nullptr, 0},
    {L"custom-extinf-editor", CustomExtinfEditorWindowClassName, 0, L"extinf-format", ExtinfEditButtonId},
    {L"find", FindWindowClassName, CommandFindTracks, nullptr, 0},
    {L"missing-files", MissingFilesWindowClassName, CommandFindMissingFiles, nullptr, 0},
};

const WindowOpening* FindOpening(const std::wstring& name) {
    for (const WindowOpening& opening : Windows) {
        if (name == opening.name) {
            return &opening;
        }
    }
    return nullptr;
}

HWND FindShownWindow(const wchar_t* className) {
    HWND window = FindWindowW(className, nullptr);
    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

// Waits up to a minute for a shown window of className.
HWND WaitForWindow(const wchar_t* className) {
    for (int attempt = 0; attempt < 600; ++attempt) {
        if (HWND window = FindShownWindow(className); window != nullptr) {
            return window;
        }
        Sleep(100);
    }
    return nullptr;
}

void PrintUtf8Line(const std::wstring& text) {
    std::string bytes(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.back() = '\n';
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

HWND OpenWindow(const WindowOpening& opening) {
    if (opening.command != 0) {
        HWND mainWindow = WaitForWindow(WindowClassName);
        if (mainWindow == nullptr || !PostMessageW(mainWindow, WM_COMMAND, MAKEWPARAM(opening.command, 0), 0)) {
            return nullptr;
        }
    } else {
        const WindowOpening* from = FindOpening(opening.from);
        HWND parent = FindShownWindow(from->className);
        if (parent == nullptr) {
            parent = OpenWindow(*from);
        }
        HWND button = parent != nullptr ? GetDlgItem(parent, opening.buttonId) : nullptr;
        if (button == nullptr ||
            !PostMessageW(parent, WM_COMMAND, MAKEWPARAM(opening.buttonId, BN_CLICKED), reinterpret_cast<LPARAM>(button))) {
            return nullptr;
        }
    }
    return WaitForWindow(opening.className);
}

bool CloseWindows() {
    for (auto opening = std::rbegin(Windows); opening != std::rend(Windows); ++opening) {
        HWND window = FindWindowW(opening->className, nullptr);
        if (window == nullptr) {
            continue;
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
        int attempt = 0;
        while (IsWindow(window) && attempt++ < 200) {
            Sleep(100);
        }
        if (IsWindow(window)) {
            return false;
        }
    }
    return true;
}

int Fail(const wchar_t* message) {
    std::fwprintf(stderr, L"velmora-window-command: %ls\n", message);
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring action = argc > 1 ? argv[1] : L"";
    if (action == L"list" && argc == 2) {
        for (const WindowOpening& opening : Windows) {
            PrintUtf8Line(opening.name);
        }
        return 0;
    }
    if (action == L"open" && argc == 3) {
        const WindowOpening* opening = FindOpening(argv[2]);
        if (opening == nullptr) {
            return Fail(L"no window has that name");
        }
        HWND window = OpenWindow(*opening);
        if (window == nullptr) {
            return Fail(L"the window did not open");
        }
        std::wstring caption(GetWindowTextLengthW(window) + 1, L'\0');
        caption.resize(GetWindowTextW(window, caption.data(), static_cast<int>(caption.size())));
        PrintUtf8Line(caption);
        return 0;
    }
    if (action == L"close" && argc == 2) {
        return CloseWindows() ? 0 : Fail(L"a window did not close");
    }
    return Fail(L"usage: velmora-window-command list | open NAME | close");
}
