#pragma once

// The one door through which the program asks the user something in a window it does not own:
// message boxes, the Open and Save dialogs, and the shell's Explorer and Properties windows.
// Production fills it with the Win32 calls; tests replace the entries to record what was asked
// and to answer.

#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

struct UiSeam {
    int (*showMessageBox)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style);
    BOOL (*getOpenFileName)(OPENFILENAMEW* dialog);
    BOOL (*getSaveFileName)(OPENFILENAMEW* dialog);
    DWORD (*getCommonDialogError)();
    HRESULT (*openFolderAndSelectItems)(PCIDLIST_ABSOLUTE folder, UINT count, PCUITEMID_CHILD_ARRAY items,
                                        DWORD flags);
    BOOL (*shellExecuteEx)(SHELLEXECUTEINFOW* request);
};

// The Win32 calls themselves.
UiSeam MakeWin32UiSeam();

extern UiSeam uiSeam;

int ShowMessageBox(HWND owner, const std::wstring& text, const wchar_t* caption, UINT style);
