#pragma once

// The one door through which the program asks the user something in a window it does not own:
// message boxes, the Open and Save dialogs, and the shell's Explorer and Properties windows.
// Production fills it with the Win32 calls; tests replace the entries to record what was asked
// and to answer.

#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
#include <commctrl.h>

#include <string>
#include <vector>

struct UiSeam {
    int (*showMessageBox)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style);
    BOOL (*getOpenFileName)(OPENFILENAMEW* dialog);
    BOOL (*getSaveFileName)(OPENFILENAMEW* dialog);
    DWORD (*getCommonDialogError)();
    HRESULT (*openFolderAndSelectItems)(PCIDLIST_ABSOLUTE folder, UINT count, PCUITEMID_CHILD_ARRAY items,
                                        DWORD flags);
    BOOL (*shellExecuteEx)(SHELLEXECUTEINFOW* request);
    // The shell's folder dialog; the caller frees the result with CoTaskMemFree.
    PIDLIST_ABSOLUTE (*browseForFolder)(BROWSEINFOW* request);
    // A question whose buttons say what they do. Fails (E_NOTIMPL) where the system's controls
    // have no task dialog; the caller then asks with a message box.
    HRESULT (*showTaskDialog)(const TASKDIALOGCONFIG* config, int* button, int* radioButton, BOOL* verified);
};

// The Win32 calls themselves.
UiSeam MakeWin32UiSeam();

extern UiSeam uiSeam;

int ShowMessageBox(HWND owner, const std::wstring& text, const wchar_t* caption, UINT style);

// A check box under a question's buttons (the task dialog's verification box): its text, and its
// state, given before the question and read back after whatever answer. Where the system has no
// task dialog there is no box, and the state stays as given.
struct QuestionCheckBox {
    const wchar_t* text = nullptr;
    bool checked = false;
};

// A question with two choices and Cancel: a task dialog whose buttons say what they do (choices, then
// Cancel named cancelText), defaultButton the one Enter presses, and the check box when there is one.
// Where the system has no task dialog, a message box asks instead with Yes for the first choice, No
// for the second and Cancel, its text followed by explanation. Returns the id of the chosen button,
// or IDCANCEL.
int AskBetweenTwoChoices(HWND owner, const wchar_t* caption, const std::wstring& question,
                         const std::wstring& explanation, const TASKDIALOG_BUTTON (&choices)[2],
                         const wchar_t* cancelText, int defaultButton, QuestionCheckBox* checkBox = nullptr);

// A question with one choice and Cancel: a task dialog with the button choice (the default) and
// Cancel named cancelText, and the check box when there is one. Where the system has no task dialog,
// a message box with OK and Cancel asks instead. True when the choice was made.
bool AskToConfirm(HWND owner, const wchar_t* caption, const std::wstring& question, const TASKDIALOG_BUTTON& choice,
                  const wchar_t* cancelText, QuestionCheckBox* checkBox = nullptr);

// An Open or Save dialog's request. The chosen path comes back in buffer, which may hold a
// proposal and must outlive the request; defaultExtension may be null.
// Asks for a folder with the shell's folder dialog, starting at folder; true and folder replaced
// by the choice, or false when the user cancels.
bool AskForFolder(HWND owner, const wchar_t* title, std::wstring& folder);

OPENFILENAMEW MakeFileDialogRequest(HWND owner, const wchar_t* filter, std::vector<wchar_t>& buffer,
                                    const wchar_t* title, const wchar_t* defaultExtension, DWORD flags);

// The executable's RT_MANIFEST resource that asks for version 6 of the common controls, for the
// task dialog alone.
inline constexpr int CommonControlsManifestResource = 2;
