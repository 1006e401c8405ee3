#pragma once

// Checks of what a window shows: every static text, button, check box and radio button holds its
// whole text in its own font, every control lies inside the window's client area, no two controls
// overlap, and every control speaks in the system's message font at the window's DPI. The text is
// measured here with GDI, independently of how the program sizes its controls.

#include <windows.h>

#include <string>

// The DPI the test program's screen has: VELMORA_TEST_DPI when the test runs in a process started
// at another DPI (LogPixels), else 96.
int GetExpectedScreenDpi();

// Each problem is one test failure naming where (the window and language) and the control's text.
// dpi is the window's; 0 stands for the screen's.
void ExpectEveryTextFits(HWND window, const std::string& where, int dpi = 0);
// A one-line label's text stands level with the text of each control to its right on its row (a
// button, a single-line edit box, a drop-down list), within two pixels at 96 DPI.
void ExpectLabelsLevelWithTheirRows(HWND window, const std::string& where, int dpi = 0);
void ExpectMessageFont(HWND control, int dpi, const std::string& where);
void ExpectMessageFontEverywhere(HWND window, int dpi, const std::string& where);
