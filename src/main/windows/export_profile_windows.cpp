/*
 * Runs two modal secondary windows over the current library's export profiles: a list with Add,
 * Edit, Remove and Close, and an editor for one profile's name and options. The list reads
 * currentLibrary.exportProfiles again on each refresh. Changes never touch a profile in place:
 * they copy the whole vector, change the copy, and hand it to StoreExportProfiles. That marks the
 * app state dirty when the library changed and refreshes the list if it is open. The editor knows
 * its profile only by index, -1 for a new one, and writes back only when OK passes ReadProfile's
 * checks. The replacement text it shows is made by FormatExportReplacements and read back by
 * ParseExportReplacements.
 */
#include "main/windows/export_profile_windows.h"

#include "app_state/app_state.h"
#include "library/library.h"
#include "main/session/app_session.h"
#include "main/session/session.h"
#include "main/win32/dpi.h"
#include "main/win32/secondary_window.h"
#include "main/win32/ui_seam.h"
#include "ui_text/ui_text.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// WS_EX_CONTROLPARENT lets Tab move into the child controls; WS_EX_DLGMODALFRAME gives the window
// a dialog border.
constexpr DWORD SecondaryWindowExtendedStyle = WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;

// Sizes in design units; every use passes them through ScaleForWindow first.
constexpr int ListWindowWidth = 440;
constexpr int ListWindowHeight = 340;
constexpr int ListMargin = 12;
constexpr int ListButtonWidth = 90;
constexpr int ListButtonHeight = 28;
constexpr int ListButtonGap = 8;

// EditorFieldX minus the margin and the label width is the gap between a label and its field: 120
// - 16 - 100 = 4.
constexpr int EditorWindowWidth = 600;
constexpr int EditorWindowHeight = 470;
constexpr int EditorMargin = 16;
constexpr int EditorLabelWidth = 100;
constexpr int EditorFieldX = 120;
constexpr int EditorFieldWidth = 448;
constexpr int EditorChoiceWidth = 200;
// The design position of the second choice column; the layout moves it right when the first
// choices are wider.
constexpr int EditorSecondChoiceX = 330;
constexpr int EditorSecondChoiceWidth = 238;
constexpr int EditorRowHeight = 25;
constexpr int EditorButtonWidth = 82;
constexpr int EditorButtonHeight = 28;

// The longest name the editor takes; a name is a menu-sized label.
constexpr int MaximumProfileNameLength = 200;
constexpr int ChoiceGap = 10;  // between the first and the second choice of a row

// The editor's labels, which only the layout looks for.
constexpr int NameLabelId = 6213;
constexpr int PathsLabelId = 6214;
constexpr int ReplacementsLabelId = 6215;
constexpr int SeparatorLabelId = 6216;
constexpr int EncodingLabelId = 6217;
constexpr int LineEndsLabelId = 6218;

// The list above a row of buttons as wide as their texts need, at the window's DPI.
void LayoutProfilesWindow(HWND window) {
    const auto scale = [window](int value) { return ScaleForWindow(window, value); };
    const int margin = scale(ListMargin);
    const int gap = scale(ListButtonGap);
    // One width serves all four buttons, so the row stays even.
    const int buttonWidth =
        GetWidestTextNeed(window, {ExportProfileAddId, ExportProfileEditId, ExportProfileRemoveId, ExportProfileCloseId},
                          scale(ListButtonWidth));
    // Buttons grow past their design height when the font's line height plus 10 scaled units is
    // taller.
    const int buttonHeight = std::max(scale(ListButtonHeight), GetTextLineHeight(window) + scale(10));
    // Room for four buttons and four gaps; at scale 1 with the design sizes this is 24 + 360 + 32
    // = 416.
    const int minimumWidth = 2 * margin + 4 * buttonWidth + 4 * gap;
    // Leaves at least 120 scaled units of list above the buttons.
    const int minimumHeight = 2 * margin + buttonHeight + scale(120);
    GrowClientArea(window, minimumWidth, minimumHeight);
    // The positions below count from area, the size SetMinimumLayoutSize returns, so the buttons
    // follow its bottom and Close follows its right edge.
    const SIZE area = SetMinimumLayoutSize(window, minimumWidth, minimumHeight);
    const int buttonY = area.cy - margin - buttonHeight;
    const int listWidth = area.cx - 2 * margin;
    // The list fills the space from the top margin down to one margin above the buttons.
    PlaceControl(window, ExportProfileListId, margin, margin, listWidth, buttonY - 2 * margin);
    int x = margin;
    for (const int id : {ExportProfileAddId, ExportProfileEditId, ExportProfileRemoveId}) {
        PlaceControl(window, id, x, buttonY, buttonWidth, buttonHeight);
        x += buttonWidth + gap;
    }
    // Close is flush with the list's right edge, set apart from the other three buttons.
    PlaceControl(window, ExportProfileCloseId, margin + listWidth - buttonWidth, buttonY, buttonWidth, buttonHeight);
}

// Rows of a label and its field or choices; the fields start after the widest label, each choice
// is as wide as its text needs, and the window grows to hold them.
void LayoutProfileEditor(HWND window) {
    const auto scale = [window](int value) { return ScaleForWindow(window, value); };
    const int margin = scale(EditorMargin);
    const int lineHeight = GetTextLineHeight(window);
    // Rows take the design height or the font's line height plus 8, whichever is taller, so large
    // fonts are not clipped.
    const int rowHeight = std::max(scale(EditorRowHeight), lineHeight + scale(8));
    const int labelHeight = std::max(scale(22), lineHeight + scale(2));
    // The replacements label is left out because it has its own row across the window and sits
    // beside no field.
    const int labelWidth = GetWidestTextNeed(
        window, {NameLabelId, PathsLabelId, SeparatorLabelId, EncodingLabelId, LineEndsLabelId}, scale(EditorLabelWidth));
    // fieldX keeps the design gap after the widest label; with the design label width at scale 1
    // this is 16 + 100 + 4 = 120.
    const int fieldX = margin + labelWidth + scale(EditorFieldX - EditorMargin - EditorLabelWidth);
    const int firstChoiceWidth = GetWidestTextNeed(
        window, {ProfileAbsoluteRadioId, ProfileBackslashRadioId, ProfileCrLfRadioId}, scale(EditorChoiceWidth));
    // The second choice starts after the widest first choice plus a gap, or at its design offset
    // from fieldX, whichever is further right; at scale 1 with design widths this is max(120 + 200
    // + 10, 330 + 120 - 120) = 330.
    const int secondChoiceX =
        std::max(fieldX + firstChoiceWidth + scale(ChoiceGap), scale(EditorSecondChoiceX) + fieldX - scale(EditorFieldX));
    const int secondChoiceWidth = GetWidestTextNeed(window, {ProfileRelativeRadioId, ProfileSlashRadioId, ProfileLfRadioId},
                                                    scale(EditorSecondChoiceWidth));
    // right is the farthest point any row needs: the design field, the second choice column, the
    // replacements label, or the check box text.
    const int right = std::max({fieldX + scale(EditorFieldWidth), secondChoiceX + secondChoiceWidth,
                                margin + GetWidestTextNeed(window, {ReplacementsLabelId}),
                                fieldX + GetWidestTextNeed(window, {ProfileExtinfCheckId})});
    const int buttonWidth = GetWidestTextNeed(window, {ProfileOkId, ProfileCancelId}, scale(EditorButtonWidth));
    const int buttonHeight = std::max(scale(EditorButtonHeight), lineHeight + scale(10));
    const int rowStep = rowHeight + scale(11);
    const int labelOffset = scale(3);
    const int replacementsHeight = scale(110);
    // The total of the stack placed below: six row steps (name, paths, separator, encoding, line
    // ends, check box), the replacements label and box with their spacing, the gap before the
    // buttons, the buttons and the bottom margin.
    const int height = margin + 6 * rowStep + labelOffset + labelHeight + scale(3) + replacementsHeight + scale(8) +
                       scale(8) + buttonHeight + margin;
    GrowClientArea(window, right + margin, height);
    SetMinimumLayoutSize(window, right + margin, height);
    // Rows run down from the margin in fixed steps, and widths come from right rather than from
    // the window's current size.
    int y = margin;
    PlaceLabelOnRow(window, NameLabelId, margin, y, rowHeight, labelWidth);
    PlaceSingleLineEditOnRow(window, ProfileNameEditId, fieldX, y, rowHeight, right - fieldX);
    y += rowStep;
    PlaceLabelOnRow(window, PathsLabelId, margin, y, rowHeight, labelWidth);
    PlaceControl(window, ProfileAbsoluteRadioId, fieldX, y, firstChoiceWidth, rowHeight);
    PlaceControl(window, ProfileRelativeRadioId, secondChoiceX, y, secondChoiceWidth, rowHeight);
    y += rowStep;
    // The replacements label takes a line of its own that spans to right, and the multi-line box
    // sits under it at the same width.
    PlaceControl(window, ReplacementsLabelId, margin, y + labelOffset, right - margin, labelHeight);
    y += labelOffset + labelHeight + scale(3);
    PlaceControl(window, ProfileReplacementsEditId, margin, y, right - margin, replacementsHeight);
    y += replacementsHeight + scale(8);
    PlaceLabelOnRow(window, SeparatorLabelId, margin, y, rowHeight, labelWidth);
    PlaceControl(window, ProfileBackslashRadioId, fieldX, y, firstChoiceWidth, rowHeight);
    PlaceControl(window, ProfileSlashRadioId, secondChoiceX, y, secondChoiceWidth, rowHeight);
    y += rowStep;
    PlaceLabelOnRow(window, EncodingLabelId, margin, y, rowHeight, labelWidth);
    // The encoding list is as wide as the field but no wider than 300 scaled units.
    PlaceDropDownListOnRow(window, ProfileEncodingComboId, fieldX, y, rowHeight, std::min(right - fieldX, scale(300)),
                           scale(160));
    y += rowStep;
    PlaceLabelOnRow(window, LineEndsLabelId, margin, y, rowHeight, labelWidth);
    PlaceControl(window, ProfileCrLfRadioId, fieldX, y, firstChoiceWidth, rowHeight);
    PlaceControl(window, ProfileLfRadioId, secondChoiceX, y, secondChoiceWidth, rowHeight);
    y += rowStep;
    PlaceControl(window, ProfileExtinfCheckId, fieldX, y, right - fieldX, rowHeight);
    y += rowStep + scale(8);
    // OK and Cancel end at right, with OK one button width plus 8 scaled units to the left of
    // Cancel.
    PlaceControl(window, ProfileOkId, right - 2 * buttonWidth - scale(8), y, buttonWidth, buttonHeight);
    PlaceControl(window, ProfileCancelId, right - buttonWidth, y, buttonWidth, buttonHeight);
}

// The editor is opened after the double click has been handled, not from inside the list box's
// notification.
constexpr UINT MessageEditSelectedProfile = WM_APP + 1;

// Separates the start of a path from its replacement on each line of the replacements box; it is
// written with one space on each side.
constexpr std::wstring_view ReplacementArrow = L"=>";

// Trims only spaces and tabs, at both ends.
std::wstring_view TrimBlanks(std::wstring_view text) {
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// A list row is also the profile's index, because RefreshList adds the profiles in order to a list
// box without LBS_SORT. LB_ERR (-1) for no selection, or a row past the profiles, gives -1.
int GetSelectedProfileIndex(const ExportProfilesWindowState& state) {
    const auto row = static_cast<int>(SendMessageW(state.list, LB_GETCURSEL, 0, 0));
    return row >= 0 && static_cast<std::size_t>(row) < currentLibrary.exportProfiles.size() ? row : -1;
}

void UpdateButtons(const ExportProfilesWindowState& state) {
    const bool hasSelection = GetSelectedProfileIndex(state) >= 0;
    for (HWND button : {state.editButton, state.removeButton}) {
        // A disabled button cannot keep the keyboard; it goes to the list.
        if (!hasSelection && GetFocus() == button) {
            SetFocus(state.list);
        }
        EnableWindow(button, hasSelection ? TRUE : FALSE);
    }
}

void RefreshList(const ExportProfilesWindowState& state, int rowToSelect) {
    // The list is rebuilt from scratch on every change; a rowToSelect of -1 clears the selection,
    // and the buttons follow whatever ends up selected.
    SendMessageW(state.list, LB_RESETCONTENT, 0, 0);
    for (const ExportProfile& profile : currentLibrary.exportProfiles) {
        SendMessageW(state.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(profile.name.c_str()));
    }
    SendMessageW(state.list, LB_SETCURSEL, static_cast<WPARAM>(rowToSelect), 0);
    UpdateButtons(state);
}

void RefreshProfilesWindow(int rowToSelect) {
    // The list is refreshed only while its window is open; the store has happened either way.
    if (const ExportProfilesWindowState* state = FindExportProfilesWindow(); state != nullptr) {
        RefreshList(*state, rowToSelect);
    }
}

void StoreExportProfiles(std::vector<ExportProfile> profiles, int rowToSelect) {
    // The dirty flag is set only when ChangesLibrary reports that the new profiles changed the
    // library.
    if (ChangesLibrary(SetExportProfiles(currentLibrary, std::move(profiles)))) {
        MarkAppStateDirty();
    }
    RefreshProfilesWindow(rowToSelect);
}

void RemoveSelectedProfile(const ExportProfilesWindowState& state) {
    const int index = GetSelectedProfileIndex(state);
    if (index < 0) {
        return;
    }
    // Copied, not referenced, because the message box below runs a message loop during which the
    // profiles may be replaced.
    const ExportProfile profile = currentLibrary.exportProfiles[static_cast<std::size_t>(index)];
    const std::wstring question =
        T(UiText::RemoveExportProfilePrefix) + profile.name + T(UiText::RemoveExportProfileSuffix);
    // No is the default, so Enter does not remove anything.
    if (ShowMessageBox(state.window, question, T(UiText::ExportProfilesWindowTitle),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        return;
    }
    std::vector<ExportProfile> profiles = currentLibrary.exportProfiles;
    // The answer is for the profile named in the question; anything else is left alone.
    if (static_cast<std::size_t>(index) >= profiles.size() || profiles[static_cast<std::size_t>(index)] != profile) {
        return;
    }
    // The same row stays selected, or the new last row; for example removing row 2 of 3 selects
    // row 1, and removing the only profile selects nothing.
    profiles.erase(profiles.begin() + index);
    const int count = static_cast<int>(profiles.size());
    StoreExportProfiles(std::move(profiles), count == 0 ? -1 : std::min(index, count - 1));
}

// Serves as the frame's first focus, so the list takes the keyboard when the window opens.
HWND GetListFirstFocus(HWND window) {
    return GetDlgItem(window, ExportProfileListId);
}

LRESULT OnListCreate(ExportProfilesWindowState& state, HWND window) {
    state.window = window;
    const auto button = [](UiText text, int id, DWORD style = 0) {
        return ControlDescription{L"Button", T(text), WS_TABSTOP | style, 0, id};
    };
    const bool created = CreateControls(
        window, {
                    {L"ListBox", L"", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE,
                     ExportProfileListId},
                    button(UiText::Add, ExportProfileAddId),
                    button(UiText::Edit, ExportProfileEditId),
                    button(UiText::Remove, ExportProfileRemoveId),
                    button(UiText::Close, ExportProfileCloseId, BS_DEFPUSHBUTTON),
                });
    // Returning -1 from WM_CREATE makes creating the window fail when any control could not be
    // made.
    if (!created) {
        return -1;
    }
    // The handles are cached before RefreshList runs, because it and UpdateButtons use them.
    state.list = GetDlgItem(window, ExportProfileListId);
    state.editButton = GetDlgItem(window, ExportProfileEditId);
    state.removeButton = GetDlgItem(window, ExportProfileRemoveId);
    LayoutProfilesWindow(window);
    // The first profile is selected when there are any, so Edit and Remove start out enabled.
    RefreshList(state, currentLibrary.exportProfiles.empty() ? -1 : 0);
    return 0;
}

void OnListCommand(const ExportProfilesWindowState& state, int id, int notification) {
    if (id == ExportProfileListId) {
        if (notification == LBN_SELCHANGE) {
            UpdateButtons(state);
        } else if (notification == LBN_DBLCLK) {
            // Picked up as MessageEditSelectedProfile in HandleListMessage, which reads the
            // selection again when the message arrives.
            PostMessageW(state.window, MessageEditSelectedProfile, 0, 0);
        }
        return;
    }
    switch (id) {
    // -1 asks the editor for a new profile.
    case ExportProfileAddId: ShowExportProfileEditor(state.window, -1); break;
    case ExportProfileEditId:
        if (const int index = GetSelectedProfileIndex(state); index >= 0) {
            ShowExportProfileEditor(state.window, index);
        }
        break;
    case ExportProfileRemoveId: RemoveSelectedProfile(state); break;
    case ExportProfileCloseId: CloseSecondaryWindow(state.window); break;
    default: break;
    }
}

LRESULT HandleListMessage(ExportProfilesWindowState& state, HWND window, UINT message, WPARAM wParam,
                          LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnListCreate(state, window);
    case WM_SIZE: LayoutProfilesWindow(window); return 0;
    // The control id is in the low word and the notification code in the high word.
    case WM_COMMAND: OnListCommand(state, LOWORD(wParam), HIWORD(wParam)); return 0;
    case MessageEditSelectedProfile:
        if (const int index = GetSelectedProfileIndex(state); index >= 0) {
            ShowExportProfileEditor(window, index);
        }
        return 0;
    case WM_DESTROY: return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

HWND GetEditorFirstFocus(HWND window) {
    return GetDlgItem(window, ProfileNameEditId);
}

// The editor's controls show options.
void ShowOptions(const ExportProfileEditorState& state, const ExportOptions& options) {
    const HWND window = state.window;
    // Each radio pair is checked from its option, and any value other than the second shows the
    // first; for example a path style other than Relative shows Absolute.
    CheckRadioButton(window, ProfileAbsoluteRadioId, ProfileRelativeRadioId,
                     options.paths == ExportPathStyle::Relative ? ProfileRelativeRadioId : ProfileAbsoluteRadioId);
    SetWindowTextW(state.replacements, FormatExportReplacements(options.replacements).c_str());
    CheckRadioButton(window, ProfileBackslashRadioId, ProfileSlashRadioId,
                     options.separator == ExportSeparator::Slash ? ProfileSlashRadioId : ProfileBackslashRadioId);
    // The enum value is used as the row, matching the order in which OnEditorCreate adds the
    // encodings and the cast ReadProfile makes.
    SendMessageW(state.encoding, CB_SETCURSEL, static_cast<WPARAM>(options.encoding), 0);
    CheckRadioButton(window, ProfileCrLfRadioId, ProfileLfRadioId,
                     options.lineEnds == ExportLineEnds::Lf ? ProfileLfRadioId : ProfileCrLfRadioId);
    CheckDlgButton(window, ProfileExtinfCheckId, options.extinf ? BST_CHECKED : BST_UNCHECKED);
}

LRESULT OnEditorCreate(ExportProfileEditorState& state, HWND window) {
    state.window = window;
    // "Name" is a column heading elsewhere; as a label it takes a colon, as the other labels have.
    const auto label = [](UiText text, int id, const wchar_t* suffix = L"") {
        // SS_NOPREFIX shows an & in a label as itself rather than as an underline.
        return ControlDescription{L"Static", std::wstring(T(text)) + suffix, SS_NOPREFIX, 0, id, {}, false};
    };
    const auto choice = [](UiText text, int id, DWORD style) {
        return ControlDescription{L"Button", T(text), BS_AUTORADIOBUTTON | style, 0, id};
    };
    // Labels first; then the fields in Tab order, each choice a group of its own for the arrow keys.
    const bool created = CreateControls(
        window,
        {
            label(UiText::Name, NameLabelId, L":"),
            label(UiText::ExportPathsLabel, PathsLabelId),
            label(UiText::ReplacementsLabel, ReplacementsLabelId),
            label(UiText::SeparatorLabel, SeparatorLabelId),
            label(UiText::EncodingLabel, EncodingLabelId),
            label(UiText::LineEndsLabel, LineEndsLabelId),
            {L"Edit", L"", WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, ProfileNameEditId},
            choice(UiText::AbsolutePaths, ProfileAbsoluteRadioId, WS_GROUP | WS_TABSTOP),
            choice(UiText::RelativePaths, ProfileRelativeRadioId, 0),
            {L"Edit", L"",
             WS_GROUP | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_HSCROLL |
                 WS_VSCROLL,
             WS_EX_CLIENTEDGE, ProfileReplacementsEditId},
            choice(UiText::BackslashSeparator, ProfileBackslashRadioId, WS_GROUP | WS_TABSTOP),
            choice(UiText::SlashSeparator, ProfileSlashRadioId, 0),
            {L"ComboBox", L"", WS_GROUP | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, ProfileEncodingComboId},
            choice(UiText::CrLfLineEnds, ProfileCrLfRadioId, WS_GROUP | WS_TABSTOP),
            choice(UiText::LfLineEnds, ProfileLfRadioId, 0),
            {L"Button", T(UiText::ExtinfLinesOption), BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 0,
             ProfileExtinfCheckId},
            {L"Button", T(UiText::Ok), WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, ProfileOkId},
            {L"Button", T(UiText::Cancel), WS_TABSTOP, 0, ProfileCancelId},
        });
    if (!created) {
        return -1;
    }
    state.name = GetDlgItem(window, ProfileNameEditId);
    state.replacements = GetDlgItem(window, ProfileReplacementsEditId);
    state.encoding = GetDlgItem(window, ProfileEncodingComboId);
    // EM_LIMITTEXT stops typing at MaximumProfileNameLength characters.
    SendMessageW(state.name, EM_LIMITTEXT, MaximumProfileNameLength, 0);
    LayoutProfileEditor(window);
    for (const UiText text : {UiText::Utf8Encoding, UiText::Utf8BomEncoding, UiText::CodePageEncoding}) {
        SendMessageW(state.encoding, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(T(text)));
    }
    // An index out of range, including -1 for Add, starts from a default ExportProfile.
    const bool editsOne = state.profileIndex >= 0 &&
                          static_cast<std::size_t>(state.profileIndex) < currentLibrary.exportProfiles.size();
    const ExportProfile profile =
        editsOne ? currentLibrary.exportProfiles[static_cast<std::size_t>(state.profileIndex)] : ExportProfile{};
    SetWindowTextW(state.name, profile.name.c_str());
    ShowOptions(state, profile.options);
    return 0;
}

// What the editor's controls say; false, after telling the user why, when they say nothing usable.
bool ReadProfile(const ExportProfileEditorState& state, ExportProfile& profile) {
    const HWND window = state.window;
    profile.name = GetControlText(state.name);
    if (!IsExportProfileNameAvailable(currentLibrary.exportProfiles, profile.name, state.profileIndex)) {
        // The handle is copied before the message box, which pumps messages; IsWindow then
        // confirms the control still exists before focus goes back to it.
        const HWND name = state.name;
        ShowMessageBox(window, T(UiText::ExportProfileNameTaken), T(UiText::ExportProfilesWindowTitle),
                       MB_ICONINFORMATION);
        if (IsWindow(name)) {
            SetFocus(name);
        }
        return false;
    }
    std::wstring badLine;
    // Parsed straight into profile.options.replacements; on failure badLine holds the offending
    // line, which is appended to the message.
    if (!ParseExportReplacements(GetControlText(state.replacements), profile.options.replacements, badLine)) {
        const HWND replacements = state.replacements;
        ShowMessageBox(window, T(UiText::ReplacementLineInvalid) + badLine, T(UiText::ExportProfilesWindowTitle),
                       MB_ICONINFORMATION);
        if (IsWindow(replacements)) {
            SetFocus(replacements);
        }
        return false;
    }
    ExportOptions& options = profile.options;
    // Only the second radio of each pair is read; when it is unchecked the first value is used,
    // matching how ShowOptions shows values.
    options.paths = IsDlgButtonChecked(window, ProfileRelativeRadioId) == BST_CHECKED ? ExportPathStyle::Relative
                                                                                      : ExportPathStyle::Absolute;
    options.separator = IsDlgButtonChecked(window, ProfileSlashRadioId) == BST_CHECKED ? ExportSeparator::Slash
                                                                                       : ExportSeparator::Backslash;
    // CB_ERR (-1) for no row, row 0, and anything past SystemCodePage all give Utf8.
    const auto encoding = static_cast<int>(SendMessageW(state.encoding, CB_GETCURSEL, 0, 0));
    options.encoding = encoding > 0 && encoding <= static_cast<int>(ExportEncoding::SystemCodePage)
                           ? static_cast<ExportEncoding>(encoding)
                           : ExportEncoding::Utf8;
    options.lineEnds =
        IsDlgButtonChecked(window, ProfileLfRadioId) == BST_CHECKED ? ExportLineEnds::Lf : ExportLineEnds::CrLf;
    options.extinf = IsDlgButtonChecked(window, ProfileExtinfCheckId) == BST_CHECKED;
    return true;
}

void AcceptProfile(HWND window) {
    const ExportProfileEditorState* state = GetWindowState<ExportProfileEditorState>(window);
    if (state == nullptr) {
        return;
    }
    const int index = state->profileIndex;
    ExportProfile profile;
    // The checks may show a message; the editor is looked up again after it.
    if (!ReadProfile(*state, profile)) {
        return;
    }
    std::vector<ExportProfile> profiles = currentLibrary.exportProfiles;
    // A new profile, or an index that no longer exists, goes to the end and that row is selected;
    // an existing profile keeps its row.
    int row = index;
    if (index >= 0 && static_cast<std::size_t>(index) < profiles.size()) {
        profiles[static_cast<std::size_t>(index)] = std::move(profile);
    } else {
        profiles.push_back(std::move(profile));
        row = static_cast<int>(profiles.size()) - 1;
    }
    // The editor closes only after a successful store; a failed read returns early and leaves it
    // open with focus on the bad field.
    StoreExportProfiles(std::move(profiles), row);
    CloseSecondaryWindow(window);
}

LRESULT HandleEditorMessage(ExportProfileEditorState& state, HWND window, UINT message, WPARAM wParam,
                            LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnEditorCreate(state, window);
    case WM_SIZE: LayoutProfileEditor(window); return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        // OK closes the editor only when AcceptProfile stores the profile; Cancel closes it
        // without storing anything.
        case ProfileOkId: AcceptProfile(window); break;
        case ProfileCancelId: CloseSecondaryWindow(window); break;
        default: break;
        }
        return 0;
    case WM_DESTROY: return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

// Callers treat null as no such window being open.
ExportProfilesWindowState* FindExportProfilesWindow() {
    return FindWindowState<ExportProfilesWindowState>(ExportProfilesWindowClassName);
}

ExportProfileEditorState* FindExportProfileEditor() {
    return FindWindowState<ExportProfileEditorState>(ExportProfileEditorWindowClassName);
}

void ShowExportProfiles(HWND owner) {
    auto state = std::make_unique<ExportProfilesWindowState>();
    // Enter presses the focused button, else Close; Esc closes.
    state->frame.defaultButtonId = ExportProfileCloseId;
    state->frame.firstFocus = GetListFirstFocus;
    // Modal over owner and sized from design units scaled for the owner's DPI; the window takes
    // ownership of the state.
    ShowModalWindow(owner,
                    {ExportProfilesWindowClassName, T(UiText::ExportProfilesWindowTitle), SecondaryWindowExtendedStyle,
                     WS_CAPTION | WS_SYSMENU, ScaleForWindow(owner, ListWindowWidth),
                     ScaleForWindow(owner, ListWindowHeight)},
                    std::move(state));
}

LRESULT CALLBACK ExportProfilesWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchSecondaryWindowMessage<ExportProfilesWindowState>(window, message, wParam, lParam,
                                                                     HandleListMessage);
}

void ShowExportProfileEditor(HWND owner, int profileIndex) {
    // One editor at a time: a second request (a queued double click) opens none.
    if (FindExportProfileEditor() != nullptr || profileIndex < -1 ||
        (profileIndex >= 0 && static_cast<std::size_t>(profileIndex) >= currentLibrary.exportProfiles.size())) {
        // An index below -1 or past the last profile also opens nothing, so a stale row never
        // reaches the editor.
        return;
    }
    auto state = std::make_unique<ExportProfileEditorState>();
    state->profileIndex = profileIndex;
    // Enter presses the focused button, else OK (in the replacements it starts a line); Esc cancels.
    state->frame.defaultButtonId = ProfileOkId;
    state->frame.firstFocus = GetEditorFirstFocus;
    // -1 means Add, and any valid index means Edit.
    const UiText title = profileIndex < 0 ? UiText::AddExportProfileTitle : UiText::EditExportProfileTitle;
    ShowModalWindow(owner,
                    {ExportProfileEditorWindowClassName, T(title), SecondaryWindowExtendedStyle,
                     WS_CAPTION | WS_SYSMENU, ScaleForWindow(owner, EditorWindowWidth),
                     ScaleForWindow(owner, EditorWindowHeight)},
                    std::move(state));
}

LRESULT CALLBACK ExportProfileEditorWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchSecondaryWindowMessage<ExportProfileEditorState>(window, message, wParam, lParam,
                                                                    HandleEditorMessage);
}

// One line per replacement, joined by \r\n for the multi-line edit, with no line break after the
// last; for example from C:\Music to D:\Music gives "C:\Music => D:\Music".
std::wstring FormatExportReplacements(const std::vector<ExportRootReplacement>& replacements) {
    std::wstring text;
    for (const ExportRootReplacement& replacement : replacements) {
        if (!text.empty()) {
            text += L"\r\n";
        }
        text += replacement.from + L" " + std::wstring(ReplacementArrow) + L" " + replacement.to;
    }
    return text;
}

bool ParseExportReplacements(const std::wstring& text, std::vector<ExportRootReplacement>& replacements,
                             std::wstring& badLine) {
    // Lines are collected apart and moved into replacements only when every line passes, so a
    // failure leaves the caller's list unchanged.
    std::vector<ExportRootReplacement> parsed;
    std::size_t start = 0;
    // The <= reads a last line that has no line break; "a\nb" reads "a" and then "b", and a
    // trailing \n yields an empty last line that is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) {
            end = text.size();
        }
        std::wstring_view line = std::wstring_view(text).substr(start, end - start);
        // The edit separates lines with \r\n, so the \r is dropped here and never becomes part of
        // a path.
        if (!line.empty() && line.back() == L'\r') {
            line.remove_suffix(1);
        }
        start = end + 1;
        // Blank and tab-only lines are skipped rather than treated as errors.
        if (TrimBlanks(line).empty()) {
            continue;
        }
        // A Windows path cannot hold ">", so the first arrow ends the beginning of the path.
        const std::size_t arrow = line.find(ReplacementArrow);
        ExportRootReplacement replacement;
        // A line without the arrow keeps an empty from and to, and IsValidExportRootReplacement
        // judges it like any other.
        if (arrow != std::wstring_view::npos) {
            replacement.from = TrimBlanks(line.substr(0, arrow));
            // Both sides are trimmed, so "C:\A=>D:\B" and "C:\A  =>  D:\B" parse alike.
            replacement.to = TrimBlanks(line.substr(arrow + ReplacementArrow.size()));
        }
        if (!IsValidExportRootReplacement(replacement)) {
            // The reported line is trimmed and already has its \r removed.
            badLine = TrimBlanks(line);
            return false;
        }
        parsed.push_back(std::move(replacement));
    }
    replacements = std::move(parsed);
    return true;
}
