#pragma once

// Handing the selected tracks' files to the shell: an Explorer window with the file selected, the
// Properties sheet. Both say nothing when a file cannot be shown.

#include "main/panes/main_window_state.h"

#include <windows.h>

#include <string>

// True when the shell accepted the request.
bool OpenFileInExplorer(const std::wstring& path);
bool ShowFileProperties(HWND owner, const std::wstring& path);

// One request per selected track, for 1 to 10 selected tracks.
void OpenSelectedTracksInExplorer(const MainWindowState& state);
void ShowSelectedTrackProperties(const MainWindowState& state);
