#pragma once

// Tooltips that show the whole text of a list cell cut off by its column. The list's owner says
// what a cell holds; the tooltip knows nothing of what the list shows.

#include <windows.h>

#include <functional>
#include <string>

// The part of a cell's width its text cannot use.
inline constexpr int HorizontalCellPadding = 12;

// One cell as its list's owner describes it: the whole text the tooltip shows (empty: none), and
// the text as the cell draws it (with a group marker or an indentation), which is what must fit.
struct ListTooltipCell {
    std::wstring text;
    std::wstring shownText;
};

// The tracking tooltip of one list view: the cell it shows, if any, and what the list's owner
// gave it. The record must stay where it is while the list exists: the list's hook finds it there.
struct ListTooltipState {
    HWND listView = nullptr;
    HWND tooltip = nullptr;
    int row = -1;
    int column = -1;
    std::wstring text;

    // Set by the list's owner before InitializeListTooltip.
    std::function<ListTooltipCell(int row, int column)> describeCell;
    // Column 0's bounds span the whole row; true measures its text against column 0 alone.
    bool firstColumnIsNarrowerThanRow = false;
    // Messages after which the list would repaint row by row; the hook holds its drawing around
    // them and repaints once. Null for none.
    bool (*changesManyRows)(UINT message, WPARAM wParam) = nullptr;

    // The list's own window procedure, which the hook passes every message on to.
    WNDPROC previousProcedure = nullptr;
};

// Creates the tooltip of listView and hooks the list; false (and nothing created) on failure.
bool InitializeListTooltip(HWND parent, HWND listView, ListTooltipState& state);

// Installed in place of the list view's window procedure, which it passes every message on to.
LRESULT CALLBACK ListTooltipSubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// mousePosition in the list's client coordinates.
void UpdateListTooltip(ListTooltipState& state, POINT mousePosition);

void ResetListTooltip(ListTooltipState& state);

bool IsCellTextTruncated(HWND listView, const RECT& cellRect, const std::wstring& text);
