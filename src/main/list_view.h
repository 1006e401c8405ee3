#pragma once

// Small list-view calls shared by every window of the program.

#include <windows.h>

#include <string>

// A left-aligned report column; the list view's result (the new column's index, or -1).
int InsertColumn(HWND listView, int index, const std::wstring& heading, int width);

// An item with text only; the new item's index, or -1.
int InsertListItem(HWND listView, int index, const std::wstring& text);

void SetListItemText(HWND listView, int row, int column, const std::wstring& text);

// A list rebuilt whole is not drawn row by row: suspend drawing before, resume (one repaint) after.
void SuspendListRedraw(HWND listView);
void ResumeListRedraw(HWND listView);
