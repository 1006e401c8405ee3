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
    // The library folded when the window opens, and again when the library changed under it (a
    // drop or a worker's result can change it while the window is open).
    TrackSearchIndex index;
    std::vector<const void*> indexedLists;  // each playlist's track storage when it was folded
    std::vector<std::size_t> indexedSizes;
    std::vector<TrackLocation> found;  // row i of the results is found[i]
};

// How often the open window looks whether the library changed under it, in milliseconds.
inline constexpr UINT FindRefreshMilliseconds = 250;

// The state of the window open on this thread, or null.
FindTracksWindowState* FindFindWindow();

// Opens the window over owner and returns when it is closed; an open one only comes to the front.
void ShowFindWindow(HWND owner);
LRESULT CALLBACK FindWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
