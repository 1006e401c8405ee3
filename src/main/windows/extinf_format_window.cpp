#include "main/windows/extinf_format_window.h"

#include "main/session/app_session.h"
#include "main/panes/playlist_pane.h"
#include "main/win32/secondary_window.h"
#include "main/session/session.h"
#include "main/win32/ui_seam.h"

#include <commctrl.h>

#include <cstddef>
#include <string>

HWND extinfFormatWindow = nullptr;
HWND extinfCustomText = nullptr;
HWND extinfEditButton = nullptr;
HWND extinfPreviewText = nullptr;
HWND customExtinfEditorWindow = nullptr;
HWND customExtinfEdit = nullptr;

namespace {

constexpr int FormatWindowWidth = 570;
constexpr int FormatWindowHeight = 390;
constexpr int EditorWindowWidth = 620;
constexpr int EditorWindowHeight = 205;

// A caption, or any child the window can do without.
void CreateStatic(HWND window, const std::wstring& text, const ChildPlacement& placement) {
    CreateChildControl(window, L"Static", text, 0, 0, 0, placement);
}

bool IsPresetRadioId(int id) {
    return id >= ExtinfArtistTitleRadioId && id <= ExtinfCustomRadioId;
}

// The radio button shown for the session's preset; a value outside the four reads as Artist - Title.
int GetCheckedPresetRadioId() {
    const int id = ExtinfArtistTitleRadioId + static_cast<int>(currentLibrary.extinfFormatPreset);
    return IsPresetRadioId(id) ? id : ExtinfArtistTitleRadioId;
}

// The track of the first selected row, else the playlist's first track; null without tracks.
const Track* FindPreviewTrack() {
    const Playlist* playlist = GetSelectedPlaylist();
    if (playlist == nullptr || playlist->tracks.empty()) {
        return nullptr;
    }
    // Only the first selected row counts; walking a selection of 100,000 rows would cost as many messages.
    const int row = trackListView != nullptr ? static_cast<int>(SendMessageW(trackListView, LVM_GETNEXTITEM,
                                                                             static_cast<WPARAM>(-1),
                                                                             MAKELPARAM(LVNI_SELECTED, 0)))
                                             : -1;
    if (row >= 0 && static_cast<std::size_t>(row) < playlist->tracks.size()) {
        return &playlist->tracks[static_cast<std::size_t>(row)];
    }
    return &playlist->tracks.front();
}

LRESULT OnFormatWindowCreate(HWND window) {
    extinfFormatWindow = window;
    CreateStatic(window, T(UiText::Preset), {16, 16, 90, 22});
    const UiText presetTexts[] = {UiText::ArtistTitlePreset, UiText::TitlePreset, UiText::ArtistTitleAlbumPreset,
                                  UiText::Custom};
    for (int i = 0; i < 4; ++i) {
        // The first radio button opens the group that the arrow keys move through.
        const DWORD style = BS_AUTORADIOBUTTON | WS_TABSTOP | (i == 0 ? WS_GROUP : 0);
        CreateChildControl(window, L"Button", T(presetTexts[i]), 0, style, ExtinfArtistTitleRadioId + i,
                    {30, 43 + 27 * i, 500, 24});
    }
    CreateStatic(window, std::wstring(T(UiText::Custom)) + L":", {16, 164, 80, 22});
    extinfCustomText = CreateChildControl(window, L"Edit", L"", WS_EX_CLIENTEDGE, ES_READONLY | ES_AUTOHSCROLL,
                                   ExtinfCustomTextId, {16, 188, 430, 25});
    extinfEditButton = CreateChildControl(window, L"Button", std::wstring(T(UiText::Edit)) + L"...", 0, WS_TABSTOP,
                                   ExtinfEditButtonId, {456, 187, 80, 27});
    CreateStatic(window, T(UiText::Preview), {16, 235, 80, 22});
    // No prefix: an "&" in a title is shown, not taken for a mnemonic.
    extinfPreviewText = CreateChildControl(window, L"Static", L"", WS_EX_CLIENTEDGE, SS_CENTERIMAGE | SS_NOPREFIX,
                                    ExtinfPreviewTextId, {16, 259, 520, 32});
    CreateChildControl(window, L"Button", T(UiText::Close), 0, WS_TABSTOP | BS_DEFPUSHBUTTON, ExtinfCloseButtonId,
                {456, 310, 80, 28});
    if (extinfCustomText == nullptr || extinfEditButton == nullptr || extinfPreviewText == nullptr) {
        return -1;
    }
    UpdateExtinfFormatControls();
    return 0;
}

void ChooseExtinfFormatPreset(int radioId) {
    const auto preset = static_cast<ExtinfFormatPreset>(radioId - ExtinfArtistTitleRadioId);
    if (ChangesLibrary(SetExtinfFormatPreset(currentLibrary, preset))) {
        MarkAppStateDirty();
    }
    UpdateExtinfFormatControls();
}

void OnFormatWindowCommand(HWND window, int id, int notification) {
    if (IsPresetRadioId(id)) {
        if (notification == BN_CLICKED) {
            ChooseExtinfFormatPreset(id);
        }
        return;
    }
    switch (id) {
    case ExtinfEditButtonId: ShowCustomExtinfEditor(window); break;
    // Enter presses the default button, Close; Escape closes as in any dialog.
    case ExtinfCloseButtonId:
    case IDOK:
    case IDCANCEL: CloseSecondaryWindow(window); break;
    default: break;
    }
}

void OnFormatWindowDestroy(HWND window) {
    const HWND owner = GetWindow(window, GW_OWNER);
    extinfFormatWindow = nullptr;
    extinfCustomText = nullptr;
    extinfEditButton = nullptr;
    extinfPreviewText = nullptr;
    ReturnToOwnerWindow(owner);
}

LRESULT OnEditorCreate(HWND window) {
    customExtinfEditorWindow = window;
    CreateStatic(window, std::wstring(T(UiText::FormatColumn)) + L":", {14, 16, 70, 22});
    customExtinfEdit = CreateChildControl(window, L"Edit", currentLibrary.customExtinfFormat, WS_EX_CLIENTEDGE,
                                          WS_TABSTOP | ES_AUTOHSCROLL, CustomExtinfEditId, {84, 13, 505, 25});
    CreateStatic(window, T(UiText::FieldsHelpOne), {14, 51, 575, 22});
    CreateStatic(window, T(UiText::FieldsHelpTwo), {55, 74, 534, 22});
    CreateChildControl(window, L"Button", T(UiText::Ok), 0, WS_TABSTOP | BS_DEFPUSHBUTTON, CustomExtinfOkId,
                {427, 118, 76, 28});
    CreateChildControl(window, L"Button", T(UiText::Cancel), 0, WS_TABSTOP, CustomExtinfCancelId,
                {513, 118, 76, 28});
    if (customExtinfEdit == nullptr) {
        return -1;
    }
    SendMessageW(customExtinfEdit, EM_LIMITTEXT, MaximumCustomExtinfFormatLength, 0);
    SendMessageW(customExtinfEdit, EM_SETSEL, 0, -1);
    SetFocus(customExtinfEdit);
    return 0;
}

// Only a format the validator accepts is stored; a refused one stays in the field to be corrected.
void AcceptCustomExtinfFormat(HWND window) {
    const std::wstring text = GetControlText(customExtinfEdit);
    std::wstring error;
    if (!ValidateExtinfFormat(text, &error)) {
        ShowMessageBox(window, T(UiText::InvalidExtinfFormat), T(UiText::CustomExtinfWindowTitle), MB_ICONINFORMATION);
        if (customExtinfEdit != nullptr) {
            SetFocus(customExtinfEdit);
        }
        return;
    }
    if (ChangesLibrary(SetCustomExtinfFormat(currentLibrary, text))) {
        MarkAppStateDirty();
    }
    UpdateExtinfFormatControls();
    CloseSecondaryWindow(window);
}

void OnEditorCommand(HWND window, int id) {
    switch (id) {
    // Enter in the field presses OK, the default button; Escape cancels.
    case CustomExtinfOkId:
    case IDOK: AcceptCustomExtinfFormat(window); break;
    case CustomExtinfCancelId:
    case IDCANCEL: CloseSecondaryWindow(window); break;
    default: break;
    }
}

void OnEditorDestroy(HWND window) {
    const HWND owner = GetWindow(window, GW_OWNER);
    customExtinfEditorWindow = nullptr;
    customExtinfEdit = nullptr;
    ReturnToOwnerWindow(owner);
}

}  // namespace

void ShowExtinfFormatSettings(HWND owner) {
    if (extinfFormatWindow != nullptr) {
        SetForegroundWindow(extinfFormatWindow);
        return;
    }
    HWND window = CreateCenteredWindow(owner, ExtinfFormatWindowClassName, T(UiText::ExtinfWindowTitle),
                                       WS_EX_DLGMODALFRAME, WS_CAPTION | WS_SYSMENU, FormatWindowWidth,
                                       FormatWindowHeight);
    if (window == nullptr) {
        return;
    }
    RunModalWindowLoop(owner, window);
}

LRESULT CALLBACK ExtinfFormatWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnFormatWindowCreate(window);
    case WM_SETFOCUS: {
        // As in a dialog, the keyboard starts at the chosen preset.
        HWND radio = GetDlgItem(window, GetCheckedPresetRadioId());
        if (radio != nullptr) {
            SetFocus(radio);
        }
        return 0;
    }
    case WM_COMMAND: OnFormatWindowCommand(window, LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_CLOSE: CloseSecondaryWindow(window); return 0;
    case WM_DESTROY: OnFormatWindowDestroy(window); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

void UpdateExtinfFormatControls() {
    if (extinfFormatWindow == nullptr) {
        return;
    }
    CheckRadioButton(extinfFormatWindow, ExtinfArtistTitleRadioId, ExtinfCustomRadioId, GetCheckedPresetRadioId());
    SetWindowTextW(extinfCustomText, currentLibrary.customExtinfFormat.c_str());
    EnableWindow(extinfEditButton, currentLibrary.extinfFormatPreset == ExtinfFormatPreset::Custom ? TRUE : FALSE);
    const Track* track = FindPreviewTrack();
    const std::wstring preview =
        track != nullptr ? BuildExtinfText(*track, currentLibrary.extinfFormatPreset, currentLibrary.customExtinfFormat) : std::wstring();
    SetWindowTextW(extinfPreviewText, preview.c_str());
}

void ShowCustomExtinfEditor(HWND owner) {
    if (customExtinfEditorWindow != nullptr) {
        SetForegroundWindow(customExtinfEditorWindow);
        return;
    }
    HWND window = CreateCenteredWindow(owner, CustomExtinfEditorWindowClassName, T(UiText::CustomExtinfWindowTitle),
                                       WS_EX_DLGMODALFRAME, WS_CAPTION | WS_SYSMENU, EditorWindowWidth,
                                       EditorWindowHeight);
    if (window == nullptr) {
        return;
    }
    RunModalWindowLoop(owner, window);
}

LRESULT CALLBACK CustomExtinfEditorWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnEditorCreate(window);
    case WM_SETFOCUS:
        // Activating the window hands the keyboard to the format field, not to the frame.
        if (customExtinfEdit != nullptr) {
            SetFocus(customExtinfEdit);
        }
        return 0;
    case WM_COMMAND: OnEditorCommand(window, LOWORD(wParam)); return 0;
    case WM_CLOSE: CloseSecondaryWindow(window); return 0;
    case WM_DESTROY: OnEditorDestroy(window); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}
