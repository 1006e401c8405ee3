/*
 * Runs two modal secondary windows: the EXTINF format window and its editor for the custom format.
 * The format window shows a radio button for each preset, the custom format as read-only text and
 * the EXTINF text of one track of the selected playlist. Choosing a radio button stores that
 * preset in currentLibrary, marks the app state dirty when it changed and refreshes every control.
 * Edit... opens the editor over it; OK validates the text, stores it, refreshes the format window
 * beneath through UpdateExtinfFormatControls and closes. Both windows lay out 96-DPI places scaled
 * and grown to their texts, again on each WM_SIZE, and reach their handlers through
 * DispatchSecondaryWindowMessage with their own state.
 */
#include "main/windows/extinf_format_window.h"

#include "main/session/app_session.h"
#include "main/panes/main_window_state.h"
#include "main/win32/dpi.h"
#include "main/win32/list_view.h"
#include "main/win32/secondary_window.h"
#include "main/session/session.h"
#include "main/win32/ui_seam.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sizes and places at 96 DPI; a text that needs more room gets it, and the window grows with it.
constexpr int FormatWindowWidth = 570;
constexpr int FormatWindowHeight = 390;
constexpr int FormatMargin = 16;
constexpr int FormatContentWidth = 520;
// RadioX indents the radio buttons past the margin that the labels start at.
constexpr int RadioX = 30;
constexpr int EditorWindowWidth = 620;
constexpr int EditorWindowHeight = 205;
constexpr int EditorMargin = 14;
// The right edge of the editor's contents at 96 DPI; LayoutEditor moves it further right only when
// a text or the two buttons need more.
constexpr int EditorContentRight = 589;
constexpr int ButtonGap = 10;

// The labels, which only the layout looks for.
constexpr int PresetLabelId = 5009;
constexpr int CustomLabelId = 5010;
constexpr int PreviewLabelId = 5011;
constexpr int FormatLabelId = 5104;
constexpr int FieldsHelpOneId = 5105;
constexpr int FieldsHelpTwoId = 5106;

// A control's height at 96 DPI, scaled, and never lower than its text needs.
int GetControlHeight(HWND window, int id, int height) {
    // With no such control only the scaled height counts.
    HWND control = GetDlgItem(window, id);
    const int need = control != nullptr ? static_cast<int>(GetControlTextNeed(control).cy) : 0;
    return std::max(ScaleForWindow(window, height), need);
}

// Relies on the four radio ids being consecutive, 5001 to 5004.
bool IsPresetRadioId(int id) {
    return id >= ExtinfArtistTitleRadioId && id <= ExtinfCustomRadioId;
}

// The radio button shown for the session's preset; a value outside the four reads as Artist - Title.
int GetCheckedPresetRadioId() {
    // For example, preset value 2 gives 5003, the Artist - Title - Album button; a value of 7
    // would give 5008, outside the range, so 5001 is checked instead.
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
    // A row out of range, or no selected row, falls back to the first track.
    return &playlist->tracks.front();
}

void UpdateControls(const ExtinfFormatWindowState& state) {
    // CheckRadioButton checks the one id and clears the others in the range.
    CheckRadioButton(state.window, ExtinfArtistTitleRadioId, ExtinfCustomRadioId, GetCheckedPresetRadioId());
    SetWindowTextW(state.customText, currentLibrary.customExtinfFormat.c_str());
    // The Edit... button works only while Custom is the preset, though the custom text is always
    // shown.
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

// The 96-DPI places scaled; the labels, the radio buttons and the buttons as wide as their texts
// need, and the window as large as its contents.
void LayoutFormatWindow(HWND window) {
    const auto scale = [window](int value) { return ScaleForWindow(window, value); };
    const int margin = scale(FormatMargin);
    const int radioX = scale(RadioX);
    // Each width is what the text needs, with the scaled value passed as the least it may be.
    const int editButtonWidth = GetWidestTextNeed(window, {ExtinfEditButtonId}, scale(80));
    const int closeWidth = GetWidestTextNeed(window, {ExtinfCloseButtonId}, scale(80));
    const auto radioIds = {ExtinfArtistTitleRadioId, ExtinfTitleRadioId, ExtinfArtistTitleAlbumRadioId,
                           ExtinfCustomRadioId};
    int radioWidth = GetWidestTextNeed(window, radioIds, scale(500));
    const int labelWidth = GetWidestTextNeed(window, {PresetLabelId, CustomLabelId, PreviewLabelId}, scale(90));
    // The custom row needs the Edit button, a gap and at least 120 for the field: with an 80-wide
    // button at 96 DPI, 80 + 10 + 120 = 210.
    const int narrowestContent = std::max(labelWidth, editButtonWidth + scale(ButtonGap) + scale(120));
    // The radio row is measured from the margin: a 560-wide radio text at 96 DPI needs 30 - 16 +
    // 560 = 574, more than 520, so the contents widen to 574.
    int contentWidth = std::max({scale(FormatContentWidth), radioX - margin + radioWidth, narrowestContent});
    const int closeHeight = GetControlHeight(window, ExtinfCloseButtonId, 28);
    const int closeY = scale(310);
    GrowClientArea(window, 2 * margin + contentWidth, closeY + closeHeight + margin);
    // On a screen too narrow for that, the radio buttons and the fields are as wide as their texts
    // need and the window has room for.
    RECT client{};
    GetClientRect(window, &client);
    // room is the client width less both margins after growing; when the screen kept the window
    // narrower, the widths are measured again without the 500 floor.
    if (const int room = static_cast<int>(client.right) - 2 * margin; contentWidth > room) {
        radioWidth = GetWidestTextNeed(window, radioIds);
        // The contents never get narrower than the room, so the fields still reach the right
        // margin.
        contentWidth = std::max({radioX - margin + radioWidth, narrowestContent, room});
    }
    const int right = margin + contentWidth;
    SetMinimumLayoutSize(window, right + margin, closeY + closeHeight + margin);

    PlaceControl(window, PresetLabelId, margin, scale(16), labelWidth, GetControlHeight(window, PresetLabelId, 22));
    for (int i = 0; i < 4; ++i) {
        const int id = ExtinfArtistTitleRadioId + i;
        // Rows 27 apart from 43: at 96 DPI the radio buttons sit at 43, 70, 97 and 124.
        PlaceControl(window, id, radioX, scale(43 + 27 * i), radioWidth, GetControlHeight(window, id, 24));
    }
    PlaceControl(window, CustomLabelId, margin, scale(164), labelWidth, GetControlHeight(window, CustomLabelId, 22));
    const int editButtonX = right - editButtonWidth;
    const int editButtonHeight = GetControlHeight(window, ExtinfEditButtonId, 27);
    // The field's row has the Edit button's height, and its width ends one gap left of the button.
    PlaceSingleLineEditOnRow(window, ExtinfCustomTextId, margin, scale(187), editButtonHeight,
                             editButtonX - scale(ButtonGap) - margin);
    PlaceControl(window, ExtinfEditButtonId, editButtonX, scale(187), editButtonWidth, editButtonHeight);
    PlaceControl(window, PreviewLabelId, margin, scale(235), labelWidth,
                 GetControlHeight(window, PreviewLabelId, 22));
    // The preview is a read-only field as the custom format is, so its text starts as far inside.
    RECT customField{};
    // The custom field must already be placed, since its height is read back here for the preview.
    GetWindowRect(GetDlgItem(window, ExtinfCustomTextId), &customField);
    PlaceControl(window, ExtinfPreviewTextId, margin, scale(259), contentWidth, customField.bottom - customField.top);
    PlaceControl(window, ExtinfCloseButtonId, right - closeWidth, closeY, closeWidth, closeHeight);
}

LRESULT OnFormatWindowCreate(ExtinfFormatWindowState& state, HWND window) {
    state.window = window;
    std::vector<ControlDescription> controls = {{L"Static", T(UiText::Preset), 0, 0, PresetLabelId, {}, false}};
    const UiText presetTexts[] = {UiText::ArtistTitlePreset, UiText::TitlePreset, UiText::ArtistTitleAlbumPreset,
                                  UiText::Custom};
    // The buttons are created in the order of their ids, so ExtinfArtistTitleRadioId + i is the
    // button of preset i.
    for (int i = 0; i < 4; ++i) {
        // The first radio button opens the group that the arrow keys move through.
        const DWORD style = BS_AUTORADIOBUTTON | WS_TABSTOP | (i == 0 ? WS_GROUP : 0);
        controls.push_back({L"Button", T(presetTexts[i]), style, 0, ExtinfArtistTitleRadioId + i, {}, false});
    }
    controls.insert(
        controls.end(),
        {
            // The label names the choice without taking its access key.
            {L"Static", RemoveAccessKey(T(UiText::Custom)) + L":", 0, 0, CustomLabelId, {}, false},
            {L"Edit", L"", ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, ExtinfCustomTextId},
            {L"Button", std::wstring(T(UiText::Edit)) + L"...", WS_TABSTOP, 0, ExtinfEditButtonId},
            {L"Static", T(UiText::Preview), 0, 0, PreviewLabelId, {}, false},
            // An edit box shows an "&" in a title as it is, not as a mnemonic.
            {L"Edit", L"", ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, ExtinfPreviewTextId},
            {L"Button", T(UiText::Close), WS_TABSTOP | BS_DEFPUSHBUTTON, 0, ExtinfCloseButtonId, {}, false},
        });
    // Returning -1 from WM_CREATE makes the window's creation fail.
    if (!CreateControls(window, controls)) {
        return -1;
    }
    state.customText = GetDlgItem(window, ExtinfCustomTextId);
    state.editButton = GetDlgItem(window, ExtinfEditButtonId);
    state.previewText = GetDlgItem(window, ExtinfPreviewTextId);
    LayoutFormatWindow(window);
    // The texts are filled only after layout, from the session's current values.
    UpdateControls(state);
    return 0;
}

void ChooseExtinfFormatPreset(const ExtinfFormatWindowState& state, int radioId) {
    // The radio id's offset is the preset's value: 5004 - 5001 = 3, Custom.
    const auto preset = static_cast<ExtinfFormatPreset>(radioId - ExtinfArtistTitleRadioId);
    // Only a choice that changes the library marks the app state dirty.
    if (ChangesLibrary(SetExtinfFormatPreset(currentLibrary, preset))) {
        MarkAppStateDirty();
    }
    // Refreshed even when nothing changed, so the Edit button and preview always follow the
    // checked button.
    UpdateControls(state);
}

void OnFormatWindowCommand(const ExtinfFormatWindowState& state, int id, int notification) {
    if (IsPresetRadioId(id)) {
        // Other notifications from a radio button are ignored.
        if (notification == BN_CLICKED) {
            ChooseExtinfFormatPreset(state, id);
        }
        return;
    }
    switch (id) {
    // The editor is modal over this window and returns when closed; its OK refreshes this window
    // itself.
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
    // Every resize places the controls again, which also keeps the minimum layout size set.
    case WM_SIZE: LayoutFormatWindow(window); return 0;
    case WM_DESTROY: return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Activating the editor hands the keyboard to the format field, not to the frame.
HWND GetEditorFirstFocus(HWND window) {
    return GetDlgItem(window, CustomExtinfEditId);
}

// The second line of the field help starts under the first field name, after "Fields: ".
int GetFieldsHelpIndent(HWND window) {
    HWND help = GetDlgItem(window, FieldsHelpOneId);
    const std::wstring text = help != nullptr ? GetControlText(help) : std::wstring();
    // Only the text before the first '{' is measured; without a '{', find returns npos and the
    // whole text is measured.
    return static_cast<int>(MeasureControlText(help, text.substr(0, text.find(L'{')).c_str()).cx);
}

void LayoutEditor(HWND window) {
    const auto scale = [window](int value) { return ScaleForWindow(window, value); };
    const int margin = scale(EditorMargin);
    const int labelWidth = GetWidestTextNeed(window, {FormatLabelId}, scale(70));
    const int helpIndent = GetFieldsHelpIndent(window);
    const int buttonWidth = GetWidestTextNeed(window, {CustomExtinfOkId, CustomExtinfCancelId}, scale(76));
    // The right edge is the widest of the 96-DPI edge, the first help line, the second help line
    // after its indent, and OK and Cancel with a gap between.
    const int right = std::max({scale(EditorContentRight), margin + GetWidestTextNeed(window, {FieldsHelpOneId}),
                                margin + helpIndent + GetWidestTextNeed(window, {FieldsHelpTwoId}),
                                margin + 2 * buttonWidth + scale(ButtonGap)});
    const int buttonHeight = GetControlHeight(window, CustomExtinfOkId, 28);
    const int buttonY = scale(118);
    GrowClientArea(window, right + margin, buttonY + buttonHeight + margin);
    SetMinimumLayoutSize(window, right + margin, buttonY + buttonHeight + margin);

    PlaceControl(window, FormatLabelId, margin, scale(16), labelWidth, GetControlHeight(window, FormatLabelId, 22));
    // The format field starts right after its label and runs to the right edge.
    PlaceControl(window, CustomExtinfEditId, margin + labelWidth, scale(13), right - margin - labelWidth, scale(25));
    PlaceControl(window, FieldsHelpOneId, margin, scale(51), right - margin,
                 GetControlHeight(window, FieldsHelpOneId, 22));
    PlaceControl(window, FieldsHelpTwoId, margin + helpIndent, scale(74), right - margin - helpIndent,
                 GetControlHeight(window, FieldsHelpTwoId, 22));
    PlaceControl(window, CustomExtinfCancelId, right - buttonWidth, buttonY, buttonWidth, buttonHeight);
    // OK sits one gap left of Cancel, both aligned to the right edge.
    PlaceControl(window, CustomExtinfOkId, right - 2 * buttonWidth - scale(ButtonGap), buttonY, buttonWidth,
                 buttonHeight);
}

LRESULT OnEditorCreate(CustomExtinfEditorState& state, HWND window) {
    state.window = window;
    const bool created = CreateControls(
        window,
        {
            {L"Static", std::wstring(T(UiText::FormatColumn)) + L":", 0, 0, FormatLabelId, {}, false},
            {L"Edit", currentLibrary.customExtinfFormat, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
             CustomExtinfEditId},
            {L"Static", T(UiText::FieldsHelpOne), SS_NOPREFIX, 0, FieldsHelpOneId, {}, false},
            {L"Static", T(UiText::FieldsHelpTwo), SS_NOPREFIX, 0, FieldsHelpTwoId, {}, false},
            {L"Button", T(UiText::Ok), WS_TABSTOP | BS_DEFPUSHBUTTON, 0, CustomExtinfOkId, {}, false},
            {L"Button", T(UiText::Cancel), WS_TABSTOP, 0, CustomExtinfCancelId, {}, false},
        });
    if (!created) {
        return -1;
    }
    LayoutEditor(window);
    state.edit = GetDlgItem(window, CustomExtinfEditId);
    // The field takes no more than 2048 characters as typed.
    SendMessageW(state.edit, EM_LIMITTEXT, MaximumCustomExtinfFormatLength, 0);
    // All the text is selected, so typing replaces the current format.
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
    // Reached only for a valid format; the app state is dirty only when the stored format changed.
    if (ChangesLibrary(SetCustomExtinfFormat(currentLibrary, text))) {
        MarkAppStateDirty();
    }
    // Refreshes the format window beneath, when open, before the editor closes.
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
        // Cancel closes without storing; the field's text is dropped.
        case CustomExtinfCancelId: CloseSecondaryWindow(window); break;
        default: break;
        }
        return 0;
    case WM_SIZE: LayoutEditor(window); return 0;
    case WM_DESTROY: return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

ExtinfFormatWindowState* FindExtinfFormatWindow() {
    // The state is found by the window class name.
    return FindWindowState<ExtinfFormatWindowState>(ExtinfFormatWindowClassName);
}

CustomExtinfEditorState* FindCustomExtinfEditor() {
    return FindWindowState<CustomExtinfEditorState>(CustomExtinfEditorWindowClassName);
}

void ShowExtinfFormatSettings(HWND owner) {
    // The state is handed to ShowModalWindow, which keeps it for the window.
    auto state = std::make_unique<ExtinfFormatWindowState>();
    // Enter presses the default button, Close; Esc closes as in any dialog.
    state->frame.defaultButtonId = ExtinfCloseButtonId;
    state->frame.firstFocus = GetFormatWindowFirstFocus;
    ShowModalWindow(owner,
                    {ExtinfFormatWindowClassName, T(UiText::ExtinfWindowTitle), WS_EX_DLGMODALFRAME,
                     WS_CAPTION | WS_SYSMENU, ScaleForWindow(owner, FormatWindowWidth),
                     ScaleForWindow(owner, FormatWindowHeight)},
                    std::move(state));
}

LRESULT CALLBACK ExtinfFormatWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchSecondaryWindowMessage<ExtinfFormatWindowState>(window, message, wParam, lParam,
                                                                   HandleFormatWindowMessage);
}

void UpdateExtinfFormatControls() {
    // Nothing happens when the window is not open.
    if (const ExtinfFormatWindowState* state = FindExtinfFormatWindow(); state != nullptr) {
        UpdateControls(*state);
    }
}

void ShowCustomExtinfEditor(HWND owner) {
    auto state = std::make_unique<CustomExtinfEditorState>();
    // Enter in the field presses OK, the default button; Esc cancels.
    state->frame.defaultButtonId = CustomExtinfOkId;
    // The field gets the keyboard on activation, not the frame.
    state->frame.firstFocus = GetEditorFirstFocus;
    ShowModalWindow(owner,
                    {CustomExtinfEditorWindowClassName, T(UiText::CustomExtinfWindowTitle), WS_EX_DLGMODALFRAME,
                     WS_CAPTION | WS_SYSMENU, ScaleForWindow(owner, EditorWindowWidth),
                     ScaleForWindow(owner, EditorWindowHeight)},
                    std::move(state));
}

LRESULT CALLBACK CustomExtinfEditorWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchSecondaryWindowMessage<CustomExtinfEditorState>(window, message, wParam, lParam,
                                                                   HandleEditorMessage);
}
