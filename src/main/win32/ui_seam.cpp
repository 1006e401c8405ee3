/*
 * Fills UiSeam with thin wrappers over the Win32 dialog and shell calls, and holds the global
 * uiSeam that every helper below calls through. AskBetweenTwoChoices and AskToConfirm each build a
 * task dialog config with MakeQuestionConfig and show it through ShowQuestion. ShowQuestion
 * attaches the optional check box and reads it back. When the task dialog call fails, each falls
 * back to a message box asking the same question. CallShowTaskDialog activates the executable's
 * common controls manifest only around its call. AskForFolder drives the shell folder dialog, and
 * MakeFileDialogRequest prepares an Open or Save request around a caller's buffer.
 */
#include "main/win32/ui_seam.h"

#include <string>
#include <vector>

namespace {

// Each Call wrapper forwards its arguments unchanged to one Win32 function, so that its address
// fits the matching UiSeam entry.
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

PIDLIST_ABSOLUTE CallBrowseForFolder(BROWSEINFOW* request) {
    return SHBrowseForFolderW(request);
}

// The dialog starts at the folder given: the callback's first message selects it.
int CALLBACK SelectStartFolder(HWND dialog, UINT message, LPARAM, LPARAM data) {
    // data is the request's lParam: a pointer to the start folder's text, or 0 when AskForFolder
    // had no folder, in which case the dialog keeps its own starting selection.
    if (message == BFFM_INITIALIZED && data != 0) {
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
    }
    return 0;
}

using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The task dialog lives only in version 6 of the common controls, which the program's manifest
// does not ask for (it would restyle every control). The executable carries a second manifest
// that does, activated only around this call; without it the controls already loaded may still
// have the dialog.
HRESULT CallShowTaskDialog(const TASKDIALOGCONFIG* config, int* button, int* radioButton, BOOL* verified) {
    // The context comes from this module's manifest resource numbered
    // CommonControlsManifestResource; if creating or activating it fails, the call still goes
    // ahead under the current context.
    ACTCTXW request{};
    request.cbSize = sizeof(request);
    request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.hModule = GetModuleHandleW(nullptr);
    request.lpResourceName = MAKEINTRESOURCEW(CommonControlsManifestResource);
    HANDLE context = CreateActCtxW(&request);
    ULONG_PTR cookie = 0;
    // activated records whether there is anything to deactivate, so the cleanup below undoes only
    // the steps that succeeded.
    const bool activated = context != INVALID_HANDLE_VALUE && ActivateActCtx(context, &cookie) != FALSE;
    // Stays E_NOTIMPL when comctl32 cannot be loaded or exports no TaskDialogIndirect, which sends
    // the question helpers to their message box.
    HRESULT result = E_NOTIMPL;
    // Stays loaded for the rest of the run, with the window classes it registered.
    if (HMODULE controls = LoadLibraryW(L"comctl32.dll"); controls != nullptr) {
        // The function is found by name at run time, so a missing export gives a null pointer here
        // rather than a failure to load the program.
        const auto showTaskDialog =
            reinterpret_cast<TaskDialogFunction>(reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")));
        if (showTaskDialog != nullptr) {
            result = showTaskDialog(config, button, radioButton, verified);
        }
    }
    if (activated) {
        // Deactivated with the cookie from ActivateActCtx before the context is released, which
        // reverses the order of setup.
        DeactivateActCtx(0, cookie);
    }
    if (context != INVALID_HANDLE_VALUE) {
        ReleaseActCtx(context);
    }
    return result;
}

// A question over owner that Esc cancels; question must outlive the config.
TASKDIALOGCONFIG MakeQuestionConfig(HWND owner, const wchar_t* caption, const std::wstring& question) {
    // TDF_ALLOW_DIALOG_CANCELLATION lets Esc and the close box end the dialog with IDCANCEL; the
    // position flag centres it over owner instead of the screen.
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = caption;
    config.pszContent = question.c_str();
    return config;
}

// Shows config with the check box, when there is one, and reads the box back.
HRESULT ShowQuestion(TASKDIALOGCONFIG& config, int& button, QuestionCheckBox* checkBox) {
    // A box needs both the struct and its text; a QuestionCheckBox with null text counts as none,
    // and its checked state is left as it was.
    const bool hasBox = checkBox != nullptr && checkBox->text != nullptr;
    if (hasBox) {
        config.pszVerificationText = checkBox->text;
        if (checkBox->checked) {
            config.dwFlags |= TDF_VERIFICATION_FLAG_CHECKED;
        }
    }
    // verified starts at the given state and is passed only when there is a box, so the dialog has
    // something to write back; after a failure checkBox keeps its value.
    BOOL verified = hasBox && checkBox->checked ? TRUE : FALSE;
    const HRESULT result = uiSeam.showTaskDialog(&config, &button, nullptr, hasBox ? &verified : nullptr);
    if (SUCCEEDED(result) && hasBox) {
        checkBox->checked = verified != FALSE;
    }
    return result;
}

}  // namespace

UiSeam MakeWin32UiSeam() {
    // The entries must follow UiSeam's member order, because aggregate initialization assigns them
    // by position.
    return UiSeam{CallMessageBox,        CallGetOpenFileName,          CallGetSaveFileName,
                  CallCommonDialogError, CallOpenFolderAndSelectItems, CallShellExecuteEx,
                  CallBrowseForFolder, CallShowTaskDialog};
}

// Set up with the real calls at static initialization; replacing an entry redirects every helper
// here that calls through it.
UiSeam uiSeam = MakeWin32UiSeam();

int ShowMessageBox(HWND owner, const std::wstring& text, const wchar_t* caption, UINT style) {
    return uiSeam.showMessageBox(owner, text.c_str(), caption, style);
}

int AskBetweenTwoChoices(HWND owner, const wchar_t* caption, const std::wstring& question,
                         const std::wstring& explanation, const TASKDIALOG_BUTTON (&choices)[2],
                         const wchar_t* cancelText, int defaultButton, QuestionCheckBox* checkBox) {
    // Cancel carries IDCANCEL, the same id that Esc produces and that the fallback returns, so
    // callers test for one value.
    const TASKDIALOG_BUTTON buttons[] = {choices[0], choices[1], {IDCANCEL, cancelText}};
    TASKDIALOGCONFIG config = MakeQuestionConfig(owner, caption, question);
    config.cButtons = 3;
    config.pButtons = buttons;
    config.nDefaultButton = defaultButton;
    // Read only when the dialog succeeded.
    int button = IDCANCEL;
    if (SUCCEEDED(ShowQuestion(config, button, checkBox))) {
        return button;
    }
    // The message box defaults to No only when defaultButton is the second choice's id; for
    // example choices {10, 11} with defaultButton 11 give MB_DEFBUTTON2, and any other value gives
    // MB_DEFBUTTON1.
    const UINT defaultStyle = defaultButton == choices[1].nButtonID ? MB_DEFBUTTON2 : MB_DEFBUTTON1;
    const int answer =
        ShowMessageBox(owner, question + explanation, caption, MB_ICONQUESTION | MB_YESNOCANCEL | defaultStyle);
    // Yes maps to the first choice's id and No to the second's; anything else, including a box
    // that returns 0 on failure, becomes IDCANCEL.
    return answer == IDYES ? choices[0].nButtonID : answer == IDNO ? choices[1].nButtonID : IDCANCEL;
}

bool AskToConfirm(HWND owner, const wchar_t* caption, const std::wstring& question, const TASKDIALOG_BUTTON& choice,
                  const wchar_t* cancelText, QuestionCheckBox* checkBox) {
    const TASKDIALOG_BUTTON buttons[] = {choice, {IDCANCEL, cancelText}};
    TASKDIALOGCONFIG config = MakeQuestionConfig(owner, caption, question);
    config.cButtons = 2;
    config.pButtons = buttons;
    // The single choice is the default, so Enter confirms.
    config.nDefaultButton = choice.nButtonID;
    int button = IDCANCEL;
    if (SUCCEEDED(ShowQuestion(config, button, checkBox))) {
        // Esc and the Cancel button both give IDCANCEL, so only the choice's own button yields
        // true.
        return button == choice.nButtonID;
    }
    // The fallback has no check box, so checkBox keeps its given state.
    return ShowMessageBox(owner, question, caption, MB_ICONQUESTION | MB_OKCANCEL) == IDOK;
}

bool AskForFolder(HWND owner, const wchar_t* title, std::wstring& folder) {
    BROWSEINFOW request{};
    request.hwndOwner = owner;
    request.lpszTitle = title;
    request.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX;
    request.lpfn = SelectStartFolder;
    // The start folder goes to SelectStartFolder as a pointer into folder, which outlives the
    // modal call; an empty folder passes 0.
    request.lParam = folder.empty() ? 0 : reinterpret_cast<LPARAM>(folder.c_str());
    const PIDLIST_ABSOLUTE chosen = uiSeam.browseForFolder(&request);
    if (chosen == nullptr) {
        return false;
    }
    // 32768 characters holds the longest path Windows allows, 32767 characters plus the
    // terminator.
    std::vector<wchar_t> path(32768, L'\0');
    const bool named =
        SHGetPathFromIDListEx(chosen, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT) != FALSE;
    // The item list is freed whether or not it has a file-system path; when it has none, folder
    // stays unchanged and false is returned, as for Cancel.
    CoTaskMemFree(chosen);
    if (named) {
        folder = path.data();
    }
    return named;
}

OPENFILENAMEW MakeFileDialogRequest(HWND owner, const wchar_t* filter, std::vector<wchar_t>& buffer,
                                    const wchar_t* title, const wchar_t* defaultExtension, DWORD flags) {
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    // The pointer and the length in characters are taken now, so buffer must not be resized while
    // the request is in use.
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrTitle = title;
    dialog.lpstrDefExt = defaultExtension;
    dialog.Flags = flags;
    return dialog;
}
