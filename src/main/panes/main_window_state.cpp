/*
 * Looks up the main window's record, either from a given window or from this thread's window of
 * the main class.
 */
#include "main/panes/main_window_state.h"

#include "main/session/session.h"
#include "main/win32/secondary_window.h"

MainWindowState* GetMainWindowState(HWND window) {
    return GetWindowState<MainWindowState>(window);
}

MainWindowState* FindMainWindowState() {
    return GetMainWindowState(FindThreadWindow(WindowClassName));
}
