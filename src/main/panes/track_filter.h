#pragma once

// The filter box over the track list: as the user types, the list shows only the tracks whose shown
// texts hold what was typed, matched as Find matches (case, width and kana ignored). Esc in the box
// empties it. The query belongs to the window alone: it is never saved, and showing another
// playlist empties the box, as navigating does in Explorer's search box.

#include "main/panes/main_window_state.h"

#include <windows.h>

#include <cstddef>

// The box, a child of the main window above the list, with its cue banner; null on failure.
HWND CreateTrackFilterBox(HWND window, HINSTANCE instance);
// Gives the box its cue banner in the language now active.
void SetTrackFilterCueBanner(HWND box);

// The box's text changed (EN_CHANGE). Over a playlist of up to FilterAtOnceTrackCount tracks the
// list shows the tracks that match it at once; over a longer one, where a keystroke's scan takes a
// noticeable time, once the typing has paused for FilterDelayMilliseconds, so that each key does
// not wait for the last one's scan.
inline constexpr std::size_t FilterAtOnceTrackCount = 100000;
inline constexpr UINT FilterDelayMilliseconds = 200;
inline constexpr UINT_PTR FilterTimerId = 2;
void OnTrackFilterTextChanged(MainWindowState& state);
// The main window's WM_TIMER for FilterTimerId: the pause came, the text is applied.
void OnTrackFilterTimer(MainWindowState& state);

// The list shows the tracks that match the box's text now.
void ApplyTrackFilterText(MainWindowState& state);

// Empties the box and shows every track again; false when nothing was filtered.
bool ClearTrackFilter(MainWindowState& state);

// A key the message loop got for the box: Esc empties it; Down, Page Down and Enter go to the
// list. True when the key was the box's to handle.
bool HandleTrackFilterKey(MainWindowState& state, const MSG& message);

// Puts the keyboard in the box with its text selected, as Explorer's search box takes it.
void FocusTrackFilterBox(const MainWindowState& state);
