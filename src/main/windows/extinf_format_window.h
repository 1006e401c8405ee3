#pragma once

// The EXTINF format window, where the title format of exported playlists is chosen among the
// presets or Custom with a live preview, and its editor of the custom format.

#include "main/win32/secondary_window.h"

#include <windows.h>

// The radio button of a preset is ExtinfArtistTitleRadioId + the preset's value.
inline constexpr int ExtinfArtistTitleRadioId = 5001;
inline constexpr int ExtinfTitleRadioId = 5002;
inline constexpr int ExtinfArtistTitleAlbumRadioId = 5003;
inline constexpr int ExtinfCustomRadioId = 5004;
inline constexpr int ExtinfCustomTextId = 5005;
inline constexpr int ExtinfEditButtonId = 5006;
inline constexpr int ExtinfPreviewTextId = 5007;
inline constexpr int ExtinfCloseButtonId = 5008;
inline constexpr int CustomExtinfEditId = 5101;
inline constexpr int CustomExtinfOkId = 5102;
inline constexpr int CustomExtinfCancelId = 5103;

// The longest custom format the editor takes.
inline constexpr int MaximumCustomExtinfFormatLength = 2048;

// The open EXTINF format window's own state.
struct ExtinfFormatWindowState {
    SecondaryWindowFrame frame;
    HWND window = nullptr;
    HWND customText = nullptr;
    HWND editButton = nullptr;
    HWND previewText = nullptr;
};

// The open custom editor's own state.
struct CustomExtinfEditorState {
    SecondaryWindowFrame frame;
    HWND window = nullptr;
    HWND edit = nullptr;
};

// The state of the window open on this thread, or null.
ExtinfFormatWindowState* FindExtinfFormatWindow();
CustomExtinfEditorState* FindCustomExtinfEditor();

// Opens the window over owner and returns when it is closed; an open one only comes to the front.
void ShowExtinfFormatSettings(HWND owner);
LRESULT CALLBACK ExtinfFormatWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the session's preset, custom format and the preview of one track of the selected playlist.
void UpdateExtinfFormatControls();

// Opens the custom format editor over owner and returns when it is closed.
void ShowCustomExtinfEditor(HWND owner);
LRESULT CALLBACK CustomExtinfEditorWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
