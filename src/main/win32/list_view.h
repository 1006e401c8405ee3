#pragma once

// Small list-view calls shared by every window of the program.

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

// A report column, left-aligned unless format says otherwise (LVCFMT_RIGHT); the list view's result
// (the new column's index, or -1).
int InsertColumn(HWND listView, int index, const std::wstring& heading, int width, int format = LVCFMT_LEFT);

// An item with text only; the new item's index, or -1.
int InsertListItem(HWND listView, int index, const std::wstring& text);

void SetListItemText(HWND listView, int row, int column, const std::wstring& text);

// A list rebuilt whole is not drawn row by row: suspend drawing before, resume (one repaint) after.
void SuspendListRedraw(HWND listView);
void ResumeListRedraw(HWND listView);

// Ends a label edit still open (a menu command leaves it so) without its text. Called by a rebuild,
// with the list's notifications ignored: the edited row may belong to another item afterwards.
void CancelListLabelEdit(HWND listView);

// The signed point a mouse message or WM_CONTEXTMENU carries in lParam.
POINT PointFromLParam(LPARAM lParam);

// WM_CONTEXTMENU's point for a menu asked for from the keyboard.
bool IsKeyboardMenuPoint(POINT point);

// The lower-left corner of a row on the screen, where a menu asked for from the keyboard opens;
// false when the row has no rectangle.
bool GetRowMenuPoint(HWND listView, int row, POINT& point);

// Where a keyboard menu opens when no row can give its place: just inside the list's corner.
POINT GetListCornerMenuPoint(HWND listView);

// The row under a screen point, or -1.
int HitTestListRow(HWND listView, POINT screen);

// The selected rows, ascending; empty for a null list.
std::vector<int> GetSelectedListRows(HWND listView);

// The first selected row, or -1 (also for a null list).
int GetFirstSelectedListRow(HWND listView);

// Selects exactly the rows that exist among rows; the first of them gets the focus and is scrolled
// into view. An empty rows clears the selection.
void SelectOnlyListRows(HWND listView, const std::vector<int>& rows);

// Held by a list's owner while the program itself changes the list, so that the owner's
// notification handler can tell those changes from the user's: the flag is set for the guard's
// lifetime and then restored, so guards nest.
class ListNotificationGuard {
public:
    explicit ListNotificationGuard(bool& ignoring) : ignoring_(ignoring), previous_(ignoring) { ignoring_ = true; }
    ~ListNotificationGuard() { ignoring_ = previous_; }
    ListNotificationGuard(const ListNotificationGuard&) = delete;
    ListNotificationGuard& operator=(const ListNotificationGuard&) = delete;

private:
    bool& ignoring_;
    bool previous_;
};
