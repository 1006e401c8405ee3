#pragma once

// Sending tracks to a registered application: checking a record before it is stored, and starting
// the program once with a command line built from its argument template.

#include "app_state/app_state.h"
#include "main/panes/main_window_state.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The longest command line CreateProcessW takes, in UTF-16 units with its terminating null.
inline constexpr std::size_t MaximumWindowsCommandLineLength = 32767;

// ignoreIndex is the application being edited, -1 for a new one. Shows the first problem found.
bool ValidateSendToApplication(HWND owner, const SendToApplication& application, int ignoreIndex);

void ShowSendToFailure(HWND owner, const SendToApplication& application, const std::wstring& detail);

// True when the process was started. Paths that are not files, or that do not suit the
// application's template, start nothing and show nothing.
bool SendTrackPathsToApplication(HWND owner, const std::vector<std::wstring>& paths, int applicationIndex);

// trackIndices are rows of the selected playlist; tracks whose files are missing are left out.
bool SendTracksToApplication(HWND owner, const std::vector<int>& trackIndices, int applicationIndex);
bool SendSelectedTracksToApplication(const MainWindowState& state, int applicationIndex);
