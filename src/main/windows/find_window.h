#pragma once

// The find window: what the user types is looked for in every playlist at each keystroke, in
// titles, artists, albums and paths; each track found is listed with its playlist. Enter or a
// double click closes the window and shows that track selected in its playlist.

#include "library/track_find.h"
#include "main/win32/secondary_window.h"

#include <windows.h>

#include <vector>

inline constexpr int FindQueryLabelId = 4101;
inline constexpr int FindQueryEditId = 4102;
inline constexpr int FindResultsListId = 4103;
inline constexpr int FindCountTextId = 4104;
inline constexpr int FindShowButtonId = 4105;

struct FindTracksWindowState {
    SecondaryWindowFrame frame;
    HWND window = nullptr;
    HWND label = nullptr;
    HWND query = nullptr;
    HWND results = nullptr;
    HWND count = nullptr;
    HWND showButton = nullptr;
    // The library folded once when the window opens; the library cannot change while it is open.
    TrackSearchIndex index;
    std::vector<TrackLocation> found;  // row i of the results is found[i]
};

// The state of the window open on this thread, or null.
FindTracksWindowState* FindFindWindow();

// Opens the window over owner and returns when it is closed; an open one only comes to the front.
void ShowFindWindow(HWND owner);
LRESULT CALLBACK FindWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
