#pragma once

// The Send To applications window and its editor: the user registers, edits, removes and orders
// the applications the Send To menus offer. Both windows are modal to their owner.

#include "main/win32/secondary_window.h"

#include <windows.h>

// Controls of the applications window.
inline constexpr int SendToListId = 3001;
inline constexpr int SendToAddButtonId = 3002;
inline constexpr int SendToEditButtonId = 3003;
inline constexpr int SendToRemoveButtonId = 3004;
inline constexpr int SendToCloseButtonId = 3005;
inline constexpr int SendToMoveUpButtonId = 3006;
inline constexpr int SendToMoveDownButtonId = 3007;

// Controls of the editor.
inline constexpr int SendToEditorNameId = 3101;
inline constexpr int SendToEditorExecutableId = 3102;
inline constexpr int SendToEditorBrowseId = 3103;
inline constexpr int SendToEditorArgumentsId = 3104;
inline constexpr int SendToEditorOkId = 3105;
inline constexpr int SendToEditorCancelId = 3106;
inline constexpr int SendToEditorNameLabelId = 3201;
inline constexpr int SendToEditorExecutableLabelId = 3202;
inline constexpr int SendToEditorArgumentsLabelId = 3203;
// The placeholders the arguments may hold, one line each under the Arguments box.
inline constexpr int SendToEditorPlaceholdersHeadingId = 3204;
inline constexpr int SendToEditorFilesPlaceholderId = 3205;
inline constexpr int SendToEditorFolderPlaceholderId = 3206;

// The open applications window's own state.
struct SendToSettingsState {
    SecondaryWindowFrame frame;
    HWND window = nullptr;
    HWND list = nullptr;
    HWND addButton = nullptr;
    HWND editButton = nullptr;
    HWND removeButton = nullptr;
    HWND closeButton = nullptr;
    HWND moveUpButton = nullptr;
    HWND moveDownButton = nullptr;
    // The application the editor last worked on, -1 for a new one; kept after the editor closes.
    int editorIndex = -1;
};

// The open editor's own state.
struct SendToEditorState {
    SecondaryWindowFrame frame;
    HWND window = nullptr;
    HWND name = nullptr;
    HWND executable = nullptr;
    HWND arguments = nullptr;
    int applicationIndex = -1;  // -1 for a new application
};

// The state of the window open on this thread, or null.
SendToSettingsState* FindSendToSettingsWindow();
SendToEditorState* FindSendToEditor();

// Opens the list of applications over owner; returns when it is closed.
void ShowSendToApplications(HWND owner);
LRESULT CALLBACK SendToSettingsWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// -1 adds an application, otherwise edits the one at that index; returns when the editor is closed.
// Does nothing for an index out of range, or for -1 when the list is full.
void ShowSendToApplicationEditor(int applicationIndex);
LRESULT CALLBACK SendToEditorWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Places the controls in the client area at the window's DPI; growToFit first enlarges a window too
// small for its buttons' and labels' texts.
void LayoutSendToSettings(HWND window, bool growToFit = false);
void LayoutSendToEditor(HWND window, bool growToFit = false);

// The selected row of the list, -1 when none is selected or the list is not open.
int GetSelectedSendToApplicationIndex();
void UpdateSendToSettingsButtons();
// Rebuilds the list from sendToApplications; rowToSelect -1 selects nothing.
void RefreshSendToApplicationsList(int rowToSelect);
// Asks owner's user first.
void RemoveSelectedSendToApplication(HWND owner);
// direction -1 moves the selected application up, +1 down.
void MoveSelectedSendToApplication(int direction);
void BrowseForSendToExecutable(HWND owner);
