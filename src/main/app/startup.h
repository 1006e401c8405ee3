#pragma once

// Start-up, the window classes and the message loop.

#include <windows.h>

// Everything wWinMain does; the process exit code.
int RunVelmora(HINSTANCE instance, int showCommand);

// Start-up up to a shown main window with tracking switched on: the state file is loaded (or the
// session reset with a warning), controls and classes are set up and the window is created.
// False after a start-up failure, which has been reported.
bool StartVelmora(HINSTANCE instance, int showCommand);

bool RegisterWindowClasses(HINSTANCE instance);
void UnregisterWindowClasses(HINSTANCE instance);

// Runs until WM_QUIT; its exit code.
int RunMessageLoop();

// What the message loop does with one message: Alt+Up and Alt+Down, then the main window's
// shortcut keys, then translation and dispatch.
void HandleLoopMessage(MSG& message);

// Alt+Up and Alt+Down move the selected playlist or tracks; true when the key was consumed.
bool HandleAltArrowKey(const MSG& message);
