#include "main/windows/extinf_format_window.h"

#include "main/session/app_session.h"
#include "main/panes/main_window_state.h"
#include "main/win32/list_view.h"
#include "main/win32/secondary_window.h"
#include "main/session/session.h"
#include "main/win32/ui_seam.h"

#include <commctrl.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int FormatWindowWidth = 570;
constexpr int FormatWindowHeight = 390;
constexpr int EditorWindowWidth = 620;
constexpr int EditorWindowHeight = 205;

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
    const MainWindowState* mainState = FindMainWindowState();
    const int row = GetFirstSelectedListRow(mainState != nullptr ? mainState->trackPane.list : nullptr);
    if (row >= 0 && static_cast<std::size_t>(row) < playlist->tracks.size()) {
        return &playlist->tracks[static_cast<std::size_t>(row)];
    }
    return &playlist->tracks.front();
}

void UpdateControls(const ExtinfFormatWindowState& state) {
    CheckRadioButton(state.window, ExtinfArtistTitleRadioId, ExtinfCustomRadioId, GetCheckedPresetRadioId());
    SetWindowTextW(state.customText, currentLibrary.customExtinfFormat.c_str());
    EnableWindow(state.editButton, currentLibrary.extinfFormatPreset == ExtinfFormatPreset::Custom ? TRUE : FALSE);
    const Track* track = FindPreviewTrack();
    const std::wstring preview =
        track != nullptr ? BuildExtinfText(*track, currentLibrary.extinfFormatPreset, currentLibrary.customExtinfFormat)
                         : std::wstring();
    SetWindowTextW(state.previewText, preview.c_str());
}

// As in a dialog, the keyboard starts at the chosen preset.
HWND GetFormatWindowFirstFocus(HWND window) {
    return GetDlgItem(window, GetCheckedPresetRadioId());
}

LRESULT OnFormatWindowCreate(ExtinfFormatWindowState& state, HWND window) {
    state.window = window;
    std::vector<ControlDescription> controls = {{L"Static", T(UiText::Preset), 0, 0, 0, {16, 16, 90, 22}, false}};
    const UiText presetTexts[] = {UiText::ArtistTitlePreset, UiText::TitlePreset, UiText::ArtistTitleAlbumPreset,
                                  UiText::Custom};
    for (int i = 0; i < 4; ++i) {
        // The first radio button opens the group that the arrow keys move through.
        const DWORD style = BS_AUTORADIOBUTTON | WS_TABSTOP | (i == 0 ? WS_GROUP : 0);
        controls.push_back(
            {L"Button", T(presetTexts[i]), style, 0, ExtinfArtistTitleRadioId + i, {30, 43 + 27 * i, 500, 24}, false});
    }
    controls.insert(
        controls.end(),
        {
            {L"Static", std::wstring(T(UiText::Custom)) + L":", 0, 0, 0, {16, 164, 80, 22}, false},
            {L"Edit", L"", ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, ExtinfCustomTextId, {16, 188, 430, 25}},
            {L"Button", std::wstring(T(UiText::Edit)) + L"...", WS_TABSTOP, 0, ExtinfEditButtonId, {456, 187, 80, 27}},
            {L"Static", T(UiText::Preview), 0, 0, 0, {16, 235, 80, 22}, false},
            // No prefix: an "&" in a title is shown, not taken for a mnemonic.
            {L"Static", L"", SS_CENTERIMAGE | SS_NOPREFIX, WS_EX_CLIENTEDGE, ExtinfPreviewTextId, {16, 259, 520, 32}},
            {L"Button", T(UiText::Close), WS_TABSTOP | BS_DEFPUSHBUTTON, 0, ExtinfCloseButtonId, {456, 310, 80, 28},
             false},
        });
    if (!CreateControls(window, controls)) {
        return -1;
    }
    state.customText = GetDlgItem(window, ExtinfCustomTextId);
    state.editButton = GetDlgItem(window, ExtinfEditButtonId);
    state.previewText = GetDlgItem(window, ExtinfPreviewTextId);
    UpdateControls(state);
    return 0;
}

void ChooseExtinfFormatPreset(const ExtinfFormatWindowState& state, int radioId) {
    const auto preset = static_cast<ExtinfFormatPreset>(radioId - ExtinfArtistTitleRadioId);
    if (ChangesLibrary(SetExtinfFormatPreset(currentLibrary, preset))) {
        MarkAppStateDirty();
    }
    UpdateControls(state);
}

void OnFormatWindowCommand(const ExtinfFormatWindowState& state, int id, int notification) {
    if (IsPresetRadioId(id)) {
        if (notification == BN_CLICKED) {
            ChooseExtinfFormatPreset(state, id);
        }
        return;
    }
    switch (id) {
    case ExtinfEditButtonId: ShowCustomExtinfEditor(state.window); break;
    case ExtinfCloseButtonId: CloseSecondaryWindow(state.window); break;
    default: break;
    }
}

LRESULT HandleFormatWindowMessage(ExtinfFormatWindowState& state, HWND window, UINT message, WPARAM wParam,
                                  LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnFormatWindowCreate(state, window);
    case WM_COMMAND: OnFormatWindowCommand(state, LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_DESTROY: return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Activating the editor hands the keyboard to the format field, not to the frame.
HWND GetEditorFirstFocus(HWND window) {
    return GetDlgItem(window, CustomExtinfEditId);
}

LRESULT OnEditorCreate(CustomExtinfEditorState& state, HWND window) {
    state.window = window;
    const bool created = CreateControls(
        window,
        {
            {L"Static", std::wstring(T(UiText::FormatColumn)) + L":", 0, 0, 0, {14, 16, 70, 22}, false},
            {L"Edit",
             currentLibrary.customExtinfFormat,
             WS_TABSTOP | ES_AUTOHSCROLL,
             WS_EX_CLIENTEDGE,
             CustomExtinfEditId,
             {84, 13, 505, 25}},
            {L"Static", T(UiText::FieldsHelpOne), 0, 0, 0, {14, 51, 575, 22}, false},
            {L"Static", T(UiText::FieldsHelpTwo), 0, 0, 0, {55, 74, 534, 22}, false},
            {L"Button", T(UiText::Ok), WS_TABSTOP | BS_DEFPUSHBUTTON, 0, CustomExtinfOkId, {427, 118, 76, 28}, false},
            {L"Button", T(UiText::Cancel), WS_TABSTOP, 0, CustomExtinfCancelId, {513, 118, 76, 28}, false},
        });
    if (!created) {
        return -1;
    }
    state.edit = GetDlgItem(window, CustomExtinfEditId);
    SendMessageW(state.edit, EM_LIMITTEXT, MaximumCustomExtinfFormatLength, 0);
    SendMessageW(state.edit, EM_SETSEL, 0, -1);
    SetFocus(state.edit);
    return 0;
}

// Only a format the validator accepts is stored; a refused one stays in the field to be corrected.
void AcceptCustomExtinfFormat(const CustomExtinfEditorState& state) {
    const std::wstring text = GetControlText(state.edit);
    std::wstring error;
    if (!ValidateExtinfFormat(text, &error)) {
        // The editor, and state with it, may be gone once the message has been answered.
        const HWND edit = state.edit;
        ShowMessageBox(state.window, T(UiText::InvalidExtinfFormat), T(UiText::CustomExtinfWindowTitle),
                       MB_ICONINFORMATION);
        if (IsWindow(edit)) {
            SetFocus(edit);
        }
        return;
    }
    if (ChangesLibrary(SetCustomExtinfFormat(currentLibrary, text))) {
        MarkAppStateDirty();
    }
    UpdateExtinfFormatControls();
    CloseSecondaryWindow(state.window);
}

LRESULT HandleEditorMessage(CustomExtinfEditorState& state, HWND window, UINT message, WPARAM wParam,
                            LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnEditorCreate(state, window);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case CustomExtinfOkId: AcceptCustomExtinfFormat(state); break;
        case CustomExtinfCancelId: CloseSecondaryWindow(window); break;
        default: break;
        }
        return 0;
    case WM_DESTROY: return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

ExtinfFormatWindowState* FindExtinfFormatWindow() {
    return FindWindowState<ExtinfFormatWindowState>(ExtinfFormatWindowClassName);
}

CustomExtinfEditorState* FindCustomExtinfEditor() {
    return FindWindowState<CustomExtinfEditorState>(CustomExtinfEditorWindowClassName);
}

void ShowExtinfFormatSettings(HWND owner) {
    auto state = std::make_unique<ExtinfFormatWindowState>();
    // Enter presses the default button, Close; Esc closes as in any dialog.
    state->frame.defaultButtonId = ExtinfCloseButtonId;
    state->frame.firstFocus = GetFormatWindowFirstFocus;
    ShowModalWindow(owner,
                    {ExtinfFormatWindowClassName, T(UiText::ExtinfWindowTitle), WS_EX_DLGMODALFRAME,
                     WS_CAPTION | WS_SYSMENU, FormatWindowWidth, FormatWindowHeight},
                    std::move(state));
}

LRESULT CALLBACK ExtinfFormatWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchSecondaryWindowMessage<ExtinfFormatWindowState>(window, message, wParam, lParam,
                                                                   HandleFormatWindowMessage);
}

void UpdateExtinfFormatControls() {
    if (const ExtinfFormatWindowState* state = FindExtinfFormatWindow(); state != nullptr) {
        UpdateControls(*state);
    }
}

void ShowCustomExtinfEditor(HWND owner) {
    auto state = std::make_unique<CustomExtinfEditorState>();
    // Enter in the field presses OK, the default button; Esc cancels.
    state->frame.defaultButtonId = CustomExtinfOkId;
    state->frame.firstFocus = GetEditorFirstFocus;
    ShowModalWindow(owner,
                    {CustomExtinfEditorWindowClassName, T(UiText::CustomExtinfWindowTitle), WS_EX_DLGMODALFRAME,
                     WS_CAPTION | WS_SYSMENU, EditorWindowWidth, EditorWindowHeight},
                    std::move(state));
}

LRESULT CALLBACK CustomExtinfEditorWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchSecondaryWindowMessage<CustomExtinfEditorState>(window, message, wParam, lParam,
                                                                   HandleEditorMessage);
}
