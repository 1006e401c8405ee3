#pragma once

// What every secondary window shares: it opens centred on its owner, keeps the owner disabled
// while its own modal loop runs, and hands the owner back when it is destroyed.

#include <windows.h>

#include <string>

// A top-level window of a registered class, owned by owner and centred on owner's window
// rectangle; null when creation fails.
HWND CreateCenteredWindow(HWND owner, const wchar_t* className, const std::wstring& title, DWORD extendedStyle,
                          DWORD style, int width, int height);

// Disables owner, shows window and runs its loop until the window is gone. Each message goes to
// filter first (when given; true means it was handled), then to IsDialogMessageW, then is
// dispatched. A quit ends the loop and is posted again, so the main loop ends too.
void RunModalWindowLoop(HWND owner, HWND window, bool (*filter)(const MSG& message) = nullptr);

// For WM_DESTROY: re-enables owner, when it still exists, and brings it to the foreground.
void ReturnToOwnerWindow(HWND owner);

// Closes a secondary window: its owner is enabled first, so that the owner, and not another
// program, is activated when the window goes.
void CloseSecondaryWindow(HWND window);

// Where a child control stands in its parent's client area; all zero leaves it to the layout.
struct ChildPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A visible child control with its id; null when creation fails.
HWND CreateChildControl(HWND parent, const wchar_t* className, const std::wstring& text, DWORD extendedStyle,
                        DWORD style, int id, const ChildPlacement& placement = {});

// The whole text of a control, untrimmed.
std::wstring GetControlText(HWND control);
