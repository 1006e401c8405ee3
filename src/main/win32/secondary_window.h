#pragma once

// What every secondary window shares: it opens once, centred on its owner, keeps the owner
// disabled while its own modal loop runs, keeps its focused control across deactivation, answers
// Enter and Esc as a dialog box does, and hands the owner back before it is destroyed. It speaks
// in the system's message font made for its screen's DPI, and when it moves to a screen of another
// DPI it takes the suggested rectangle, makes its font again and lays itself out again (WM_SIZE).
// It stays inside the work area of its monitor: where its layout needs more room than that, its
// controls scroll (scroll bars, the mouse wheel, and the keyboard's focus moving to a control out
// of sight).
// The window's own state is a record that the window owns, reached through GWLP_USERDATA.

#include "main/win32/control_text.h"
#include "main/win32/handle_owners.h"

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A top-level window of a registered class, owned by owner and centred on owner's window
// rectangle, no larger than the work area of owner's monitor and inside it; null when creation
// fails. creationParameter reaches WM_NCCREATE and WM_CREATE.
HWND CreateCenteredWindow(HWND owner, const wchar_t* className, const std::wstring& title, DWORD extendedStyle,
                          DWORD style, int width, int height, void* creationParameter = nullptr);

// How a modal loop ended: by the window's going, or by a quit that the caller passes on.
struct ModalLoopEnd {
    bool quitReceived = false;
    int quitCode = 0;
};

// Runs the thread's messages until window is gone or a quit arrives. Each message goes to filter
// first (when given; true means it was handled), then to IsDialogMessageW, then is dispatched.
ModalLoopEnd RunModalLoop(HWND window, bool (*filter)(const MSG& message) = nullptr);

// Disables owner, shows window and runs its loop until the window is gone. A quit ends the loop
// and is posted again, so the main loop ends too.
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

// A visible child control with its id, in its parent's font (WM_GETFONT); null when creation fails.
HWND CreateChildControl(HWND parent, const wchar_t* className, const std::wstring& text, DWORD extendedStyle,
                        DWORD style, int id, const ChildPlacement& placement = {});

// The size a secondary window's layout works in: its client area, but at least minimumWidth by
// minimumHeight, the least room its controls need. Where the client area is smaller, the window
// shows scroll bars over that size and its controls are placed where the bars have moved them.
SIZE SetMinimumLayoutSize(HWND window, int minimumWidth, int minimumHeight);

// Moves child to x, y of its parent's layout area, which starts at the client area's corner and
// moves with the parent's scroll bars.
void PlaceChild(HWND child, int x, int y, int width, int height);

// Moves window's child control id, when there is one, to x, y of window's layout area (PlaceChild).
void PlaceControl(HWND window, int id, int x, int y, int width, int height);

// Where one line of window's text starts when it is centred on the row at rowTop, rowHeight high,
// as a button's or a radio button's text is.
int GetRowTextTop(HWND window, int rowTop, int rowHeight);

// Places a one-line label, or a single-line edit box just high enough for its text, so that its
// text stands level with the centred text of the other controls on the row.
void PlaceLabelOnRow(HWND window, int id, int x, int rowTop, int rowHeight, int width);
void PlaceSingleLineEditOnRow(HWND window, int id, int x, int rowTop, int rowHeight, int width);
// Places a drop-down list centred on the row; listHeight is its height when it is open.
void PlaceDropDownListOnRow(HWND window, int id, int x, int rowTop, int rowHeight, int width, int listHeight);

// One row of a window's control table. The constructor only lets a table row leave out its
// placement (all zero: the layout places it) and requirement.
struct ControlDescription {
    ControlDescription(const wchar_t* className, std::wstring text, DWORD style, DWORD extendedStyle, int id,
                ChildPlacement placement = {}, bool required = true)
        : className(className), text(std::move(text)), style(style), extendedStyle(extendedStyle), id(id),
          placement(placement), required(required) {}

    const wchar_t* className;
    std::wstring text;
    DWORD style;  // besides WS_CHILD | WS_VISIBLE
    DWORD extendedStyle;
    int id;
    ChildPlacement placement;
    bool required;  // the window cannot work without it
};

// Creates the controls in table order, which is also their Tab order; false when a required one
// could not be created (the caller then fails WM_CREATE).
bool CreateControls(HWND parent, const std::vector<ControlDescription>& controls);


// The open top-level window of className that this thread owns, or null.
HWND FindThreadWindow(const wchar_t* className);

// What the base keeps for every secondary window; each window's state record holds one as its
// member frame.
struct SecondaryWindowFrame {
    HWND rememberedFocus = nullptr;  // the focused control when the window was last deactivated
    // Where the keyboard goes when nothing is remembered; null leaves it to the window.
    HWND (*firstFocus)(HWND window) = nullptr;
    // Enter presses the focused push button, else this one; 0 gives Enter no button.
    int defaultButtonId = 0;
    // Esc acts as this command; 0 closes the window.
    int cancelCommandId = 0;
    // False for a window only the program closes: WM_CLOSE, the close box and Esc are refused.
    bool userCanClose = true;
    // The message font at the window's DPI, which its controls take when they are created.
    FontOwner font;
};

// For WM_CREATE, before the window creates its controls: makes frame's font for window's DPI.
void PrepareSecondaryWindowFont(SecondaryWindowFrame& frame, HWND window);

// Handles what every secondary window handles the same way; true when message was handled, with
// its result. WM_DESTROY is left to the caller, which hands the owner back after the window's own
// handling.
bool HandleSecondaryWindowMessage(SecondaryWindowFrame& frame, HWND window, UINT message, WPARAM wParam,
                                  LPARAM lParam, LRESULT& result);

// The state record of a window opened with CreateSecondaryWindow, or null.
template <typename State>
State* GetWindowState(HWND window) {
    return window != nullptr ? reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA)) : nullptr;
}

// The state record of the open window of className on this thread, or null.
template <typename State>
State* FindWindowState(const wchar_t* className) {
    return GetWindowState<State>(FindThreadWindow(className));
}

// How a secondary window looks when it opens.
struct SecondaryWindowDescription {
    const wchar_t* className = nullptr;
    std::wstring title;
    DWORD extendedStyle = 0;
    DWORD style = 0;
    int width = 0;
    int height = 0;
};

// Creates the window with state as its own record (the window deletes it when it is destroyed,
// also when its creation fails); null when creation fails.
template <typename State>
HWND CreateSecondaryWindow(HWND owner, const SecondaryWindowDescription& description, std::unique_ptr<State> state) {
    return CreateCenteredWindow(owner, description.className, description.title, description.extendedStyle,
                                description.style, description.width, description.height, &state);
}

// Opens the window once: while one of its class is open on this thread, that one comes to the
// front instead. Returns when the window is gone. filter sees the loop's messages first, as in
// RunModalLoop.
template <typename State>
void ShowModalWindow(HWND owner, const SecondaryWindowDescription& description, std::unique_ptr<State> state,
                     bool (*filter)(const MSG& message) = nullptr) {
    if (HWND open = FindThreadWindow(description.className); open != nullptr) {
        SetForegroundWindow(open);
        return;
    }
    if (HWND window = CreateSecondaryWindow(owner, description, std::move(state)); window != nullptr) {
        RunModalWindowLoop(owner, window, filter);
    }
}

// The window procedure of a secondary window whose state is State (with a member frame): it takes
// the state over at WM_NCCREATE, deletes it at WM_NCDESTROY, gives the base its messages first and
// the rest to handler. Messages before WM_NCCREATE, or of a window created without a state, go to
// DefWindowProcW.
template <typename State>
LRESULT DispatchSecondaryWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       LRESULT (*handler)(State& state, HWND window, UINT message, WPARAM wParam,
                                                          LPARAM lParam)) {
    if (message == WM_NCCREATE) {
        const auto& creation = *reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (auto* owned = static_cast<std::unique_ptr<State>*>(creation.lpCreateParams); owned != nullptr) {
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owned->release()));
        }
    }
    State* state = GetWindowState<State>(window);
    if (state == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete state;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_CREATE) {
        PrepareSecondaryWindowFont(state->frame, window);
    }
    if (message == WM_DESTROY) {
        const HWND owner = GetWindow(window, GW_OWNER);
        handler(*state, window, message, wParam, lParam);
        ReturnToOwnerWindow(owner);
        return 0;
    }
    LRESULT result = 0;
    if (HandleSecondaryWindowMessage(state->frame, window, message, wParam, lParam, result)) {
        return result;
    }
    return handler(*state, window, message, wParam, lParam);
}
