#include "main/win32/ui_seam.h"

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

HRESULT CallOpenFolderAndSelectItems(PCIDLIST_ABSOLUTE folder, UINT count, PCUITEMID_CHILD_ARRAY items, DWORD flags) {
    return SHOpenFolderAndSelectItems(folder, count, items, flags);
}

BOOL CallShellExecuteEx(SHELLEXECUTEINFOW* request) {
    return ShellExecuteExW(request);
}

}  // namespace

UiSeam MakeWin32UiSeam() {
    return UiSeam{CallMessageBox,        CallGetOpenFileName,          CallGetSaveFileName,
                  CallCommonDialogError, CallOpenFolderAndSelectItems, CallShellExecuteEx};
}

UiSeam uiSeam = MakeWin32UiSeam();

int ShowMessageBox(HWND owner, const std::wstring& text, const wchar_t* caption, UINT style) {
    return uiSeam.showMessageBox(owner, text.c_str(), caption, style);
}

OPENFILENAMEW MakeFileDialogRequest(HWND owner, const wchar_t* filter, std::vector<wchar_t>& buffer,
                                    const wchar_t* title, const wchar_t* defaultExtension, DWORD flags) {
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrTitle = title;
    dialog.lpstrDefExt = defaultExtension;
    dialog.Flags = flags;
    return dialog;
}
