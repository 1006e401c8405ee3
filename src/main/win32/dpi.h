#pragma once

// Pixel numbers and fonts for the screen a window is on. Layout numbers are written for 96 DPI
// and scaled to the window's DPI; every window and control uses the system's message font made
// for that DPI.

#include <windows.h>

#include <initializer_list>

// The DPI every layout number in the program is written for.
inline constexpr int BaseDpi = 96;

// The DPI of window's top-level window: the one its last WM_DPICHANGED gave, else what Windows
// reports for it (the system's DPI where Windows cannot say per window).
int GetWindowDpi(HWND window);

// For WM_DPICHANGED: the DPI the window now has, which GetWindowDpi reports from then on.
void RecordWindowDpi(HWND window, int dpi);

// value, written for 96 DPI, at dpi.
int ScaleForDpi(int value, int dpi);

// value, in pixels at dpi, in 96-DPI units: what the state file keeps.
int UnscaleForDpi(int value, int dpi);

// The system's message font at dpi, its height scaled by percent (100: as the system has it);
// null when it cannot be made. The caller deletes it.
HFONT CreateMessageFont(int dpi, int percent = 100);

// Gives window's direct children font, redrawing them.
void SetChildrenFont(HWND window, HFONT font);

// The width and height text takes in control's font, with its access-key marks ("&") taken out
// unless the control shows them (SS_NOPREFIX).
SIZE MeasureControlText(HWND control, const wchar_t* text);

// The width and height control needs to show its whole text on one line: a push button's text with
// its margins, a check box's or radio button's with its box, a static text's as it is.
SIZE GetControlTextNeed(HWND control);

// value, written for 96 DPI, at window's DPI.
int ScaleForWindow(HWND window, int value);

// The widest one-line need (GetControlTextNeed) of window's controls with these ids, and at least
// minimum pixels.
int GetWidestTextNeed(HWND window, std::initializer_list<int> ids, int minimum = 0);

// The height of a line of text in window's font (WM_GETFONT).
int GetTextLineHeight(HWND window);

// Enlarges window until its client area is at least width by height, as far as the work area of
// its monitor allows; it keeps its top-left corner unless growing would take it past that area's
// right or bottom edge.
void GrowClientArea(HWND window, int width, int height);

// rectangle moved into the work area of monitor, and made smaller where it is larger than that
// area; rectangle as it is when the monitor cannot be asked.
RECT FitRectToWorkArea(const RECT& rectangle, HMONITOR monitor);
