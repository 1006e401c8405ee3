#pragma once

// The handles of the secondary windows open on the test's thread, read from each window's own
// state; null (or -1) while the window is closed.

#include <windows.h>

HWND SendToSettingsWindow();
HWND SendToList();
HWND SendToAddButton();
HWND SendToEditButton();
HWND SendToRemoveButton();
HWND SendToCloseButton();
HWND SendToMoveUpButton();
HWND SendToMoveDownButton();
// The application the editor last worked on, kept by the applications window.
int SendToEditorIndex();
HWND SendToEditorWindow();
HWND SendToEditorName();
HWND SendToEditorExecutable();
HWND SendToEditorArguments();

HWND TrackColumnsWindow();
HWND TrackColumnsList();
HWND TrackColumnsUpButton();
HWND TrackColumnsDownButton();
HWND TrackColumnsCloseButton();

HWND ExtinfFormatWindow();
HWND ExtinfCustomText();
HWND ExtinfEditButton();
HWND ExtinfPreviewText();
HWND CustomExtinfEditorWindow();
HWND CustomExtinfEdit();

HWND MetadataProgressWindow();
HWND MetadataProgressCount();
