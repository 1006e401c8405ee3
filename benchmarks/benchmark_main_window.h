#pragma once

// The benchmarks' way to the shown main window's parts: its record, which the program keeps with
// the window, looked up once when the window has opened so that no measurement includes the lookup.

#include "benchmark_session.h"
#include "main/app/startup.h"
#include "main/panes/main_window_state.h"
#include "main/session/app_session.h"
#include "main/session/session.h"
#include "main/win32/secondary_window.h"
#include "main/win32/ui_seam.h"

namespace benchmark_session {

inline MainWindowState* shownWindow = nullptr;

// After StartVelmora: the window's record, or a failure.
inline void NoteShownWindow() {
    shownWindow = FindMainWindowState();
    Require(shownWindow != nullptr && IsWindowVisible(shownWindow->window),
            "StartVelmora did not show the main window");
}

inline MainWindowState& ShownWindow() {
    Require(shownWindow != nullptr, "the main window is not shown");
    return *shownWindow;
}

inline HWND PlaylistList() {
    return ShownWindow().playlistPane.list;
}

inline HWND TrackListView() {
    return ShownWindow().trackPane.list;
}

// Back to a first start. Destroying the main window has cleared its handles and view state already.
inline void ResetSession() {
    ResetToDefaultAppState();
    appStateTrackingEnabled = false;
    uiSeam.showMessageBox = AnswerMessageBox;
}

inline void CloseMainWindow(HINSTANCE instance) {
    PumpMessages();
    if (HWND window = FindThreadWindow(WindowClassName)) {
        DestroyWindow(window);
    }
    shownWindow = nullptr;
    PumpMessages();
    UnregisterWindowClasses(instance);
    ResetSession();
}

}  // namespace benchmark_session
