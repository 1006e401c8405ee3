#pragma once

// Tooltips that show the whole text of a list cell cut off by its column.

#include "main/session/session.h"

#include <windows.h>

#include <string>

inline constexpr UINT_PTR PlaylistTooltipSubclassId = 1;
inline constexpr UINT_PTR TrackTooltipSubclassId = 2;

// The part of a cell's width its text cannot use.
inline constexpr int HorizontalCellPadding = 12;

bool InitializeListTooltip(HWND parent, HWND listView, ListTooltipState& state, UINT_PTR subclassId);

// Installed in place of the list view's window procedure, which it passes every message on to.
LRESULT CALLBACK ListTooltipSubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// mousePosition in the list's client coordinates.
void UpdateListTooltip(ListTooltipState& state, POINT mousePosition);

void ResetListTooltip(ListTooltipState& state);

std::wstring GetTooltipCellText(HWND listView, int row, int column);

// The text as the cell shows it (with a group marker or a playlist's indentation), for measuring.
std::wstring GetTooltipMeasurementText(HWND listView, int row, int column, const std::wstring& tooltipText);

bool IsCellTextTruncated(HWND listView, const RECT& cellRect, const std::wstring& text);
