/*
 * Builds the production seam from thin wrappers over the Win32 message box and common dialog
 * calls, and routes ShowMessageBox through the global seam, so a test that replaces
 * uiSeam.showMessageBox sees each box shown here.
 */
#include "main/ui_seam.h"

namespace {

int CallMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) {
    return MessageBoxW(owner, text, caption, style);
}

BOOL CallGetOpenFileName(OPENFILENAMEW* dialog) {
    return GetOpenFileNameW(dialog);
}

BOOL CallGetSaveFileName(OPENFILENAMEW* dialog) {
    return GetSaveFileNameW(dialog);
}

DWORD CallCommonDialogError() {
    return CommDlgExtendedError();
}

}  // namespace

UiSeam MakeWin32UiSeam() {
    return UiSeam{CallMessageBox, CallGetOpenFileName, CallGetSaveFileName, CallCommonDialogError};
}

UiSeam uiSeam = MakeWin32UiSeam();

int ShowMessageBox(HWND owner, const std::wstring& text, const wchar_t* caption, UINT style) {
    // The pointer from c_str stays valid until this call returns.
    return uiSeam.showMessageBox(owner, text.c_str(), caption, style);
}
