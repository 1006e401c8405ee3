#pragma once

// The export profiles window and its editor: the user makes, edits and removes the named sets of
// export options ("Phone", "Server") the export window offers. Both windows are modal to their owner;
// a profile is a setting, stored at once, never a step to undo.

#include "main/win32/secondary_window.h"
#include "playlist/playlist.h"

#include <windows.h>

#include <string>
#include <vector>

// Controls of the profiles window.
inline constexpr int ExportProfileListId = 6101;
inline constexpr int ExportProfileAddId = 6102;
inline constexpr int ExportProfileEditId = 6103;
inline constexpr int ExportProfileRemoveId = 6104;
inline constexpr int ExportProfileCloseId = 6105;

// Controls of the editor.
inline constexpr int ProfileNameEditId = 6201;
inline constexpr int ProfileAbsoluteRadioId = 6202;
inline constexpr int ProfileRelativeRadioId = 6203;
inline constexpr int ProfileReplacementsEditId = 6204;
inline constexpr int ProfileBackslashRadioId = 6205;
inline constexpr int ProfileSlashRadioId = 6206;
inline constexpr int ProfileEncodingComboId = 6207;  // rows in the order of ExportEncoding
inline constexpr int ProfileCrLfRadioId = 6208;
inline constexpr int ProfileLfRadioId = 6209;
inline constexpr int ProfileExtinfCheckId = 6210;
inline constexpr int ProfileOkId = 6211;
inline constexpr int ProfileCancelId = 6212;

// The open profiles window's own state.
struct ExportProfilesWindowState {
    SecondaryWindowFrame frame;
    HWND window = nullptr;
    HWND list = nullptr;
    HWND editButton = nullptr;
    HWND removeButton = nullptr;
};

// The open editor's own state.
struct ExportProfileEditorState {
    SecondaryWindowFrame frame;
    HWND window = nullptr;
    HWND name = nullptr;
    HWND replacements = nullptr;
    HWND encoding = nullptr;
    int profileIndex = -1;  // -1 for a new profile
};

ExportProfilesWindowState* FindExportProfilesWindow();
ExportProfileEditorState* FindExportProfileEditor();

// Opens the list of profiles over owner; returns when it is closed.
void ShowExportProfiles(HWND owner);
LRESULT CALLBACK ExportProfilesWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// -1 makes a new profile, otherwise edits the one at that index; returns when the editor is closed.
void ShowExportProfileEditor(HWND owner, int profileIndex);
LRESULT CALLBACK ExportProfileEditorWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The editor's text of root replacements: one "FROM => TO" per line, CR LF between lines.
std::wstring FormatExportReplacements(const std::vector<ExportRootReplacement>& replacements);

// Reads that text back: blank lines are passed over, blanks around either side dropped. False, with
// badLine the first line that has no "=>" or an empty side, when a line is not a replacement.
bool ParseExportReplacements(const std::wstring& text, std::vector<ExportRootReplacement>& replacements,
                             std::wstring& badLine);
