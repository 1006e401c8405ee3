#pragma once

// The one door through which the program asks the user something in a window it does not own:
// message boxes and the Open and Save dialogs. Production fills it with the Win32 calls; tests
// replace the entries to record what was asked and to answer.

#include <windows.h>
#include <commdlg.h>

#include <string>

struct UiSeam {
    int (*showMessageBox)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style);
    BOOL (*getOpenFileName)(OPENFILENAMEW* dialog);
    BOOL (*getSaveFileName)(OPENFILENAMEW* dialog);
    DWORD (*getCommonDialogError)();
};

// The Win32 calls themselves.
UiSeam MakeWin32UiSeam();

extern UiSeam uiSeam;

int ShowMessageBox(HWND owner, const std::wstring& text, const wchar_t* caption, UINT style);
