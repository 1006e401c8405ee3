/*
 * Builds and runs the modal export window in one of two forms: one playlist into a file the user
 * has already chosen, or the playlists of one group or of every group into a folder.
 * ShowExportWindow hands a fresh ExportWindowState to ShowModalWindow. OnCreate makes the
 * controls, lays them out, fills the combo boxes and calls RefreshExport, which rebuilds
 * state.shown from the window's current choices and shows its preview and problems. Each change of
 * scope, profile or folder text refreshes it again. AcceptExport asks its questions, moves shown
 * into the caller's ExportChoice and closes the window, and the two public entry points then save
 * the accepted bytes.
 */
#include "main/windows/export_window.h"

#include "app_state/app_state.h"
#include "library/library.h"
#include "main/panes/playlist_export.h"
#include "main/session/app_session.h"
#include "main/session/session.h"
#include "main/win32/dpi.h"
#include "main/win32/handle_owners.h"
#include "main/win32/secondary_window.h"
#include "main/win32/system_error.h"
#include "main/win32/ui_seam.h"
#include "ui_text/ui_text.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sizes at 96 DPI. LayoutExportWindow scales them and widens them for the texts, and
// GetWindowHeight adds them unscaled to estimate the window's first height.
constexpr int WindowWidth = 660;
constexpr int Margin = 16;
constexpr int LabelWidth = 100;
constexpr int FieldX = 120;
constexpr int FieldWidth = 508;
constexpr int RowHeight = 25;
constexpr int RowStep = 32;
constexpr int BrowseWidth = 90;
constexpr int ComboListHeight = 220;
constexpr int PreviewHeight = 170;
constexpr int ProblemListHeight = 130;
constexpr int ButtonWidth = 90;
constexpr int ButtonHeight = 28;
// The window's frame and caption around its client area.
constexpr int FrameHeight = 40;
constexpr int ButtonGap = 8;

// The labels, which only the layout looks for.
constexpr int ScopeLabelId = 6010;
constexpr int FolderLabelId = 6011;
constexpr int FileLabelId = 6012;
constexpr int ProfileLabelId = 6013;
constexpr int PreviewLabelId = 6014;
constexpr int ProblemsLabelId = 6015;

// The 96-DPI places scaled: the fields start after the widest label, the buttons are as wide as
// their texts need, and the window grows to hold it all. On a screen too small for that the fields
// get narrower and the lists lower, down to their least sizes, and the rest scrolls.
void LayoutExportWindow(HWND window, bool exportsAll) {
    const auto scale = [window](int value) { return ScaleForWindow(window, value); };
    const int margin = scale(Margin);
    const int labelWidth =
        GetWidestTextNeed(window, {ScopeLabelId, FolderLabelId, FileLabelId, ProfileLabelId}, scale(LabelWidth));
    // The gap between the label column and the fields keeps its 96-DPI width of 120 - 16 - 100 = 4
    // pixels, scaled, after whatever width the widest label needs.
    const int fieldX = margin + labelWidth + scale(FieldX - Margin - LabelWidth);
    int right = fieldX + scale(FieldWidth);
    const int lineHeight = GetTextLineHeight(window);
    // A row is at least one text line plus 8 pixels high, so large fonts still fit: with a
    // 16-pixel line at 96 DPI it is max(25, 24) = 25, and rowStep adds the 7-pixel gap to that.
    const int rowHeight = std::max(scale(RowHeight), lineHeight + scale(8));
    const int rowStep = rowHeight + scale(RowStep - RowHeight);
    const int labelHeight = std::max(scale(20), lineHeight + scale(2));
    const int browseWidth = GetWidestTextNeed(window, {ExportBrowseButtonId}, scale(BrowseWidth));
    const int buttonWidth = GetWidestTextNeed(window, {ExportButtonId, ExportCancelButtonId}, scale(ButtonWidth));
    const int buttonHeight = std::max(scale(ButtonHeight), lineHeight + scale(10));
    // On a screen too low for the whole window the preview and the problem list give up height.
    int previewHeight = scale(PreviewHeight);
    int problemListHeight = scale(ProblemListHeight);
    // The scope row is added only when exporting into a folder. The sum below must match the y
    // steps taken further down, label gaps and extra spacings included.
    const int rows = exportsAll ? 3 : 2;
    const int height = margin + rows * rowStep + scale(8) + 2 * (labelHeight + scale(2)) + previewHeight +
                       scale(10) + problemListHeight + scale(14) + buttonHeight + margin;
    // The window asks for the full size and then measures what it really got, because the client
    // area can come back lower than height.
    GrowClientArea(window, right + margin, height);
    RECT client{};
    GetClientRect(window, &client);
    if (const int shortfall = height - static_cast<int>(client.bottom); shortfall > 0) {
        // The shortfall is shared in proportion to the two heights, with two text lines as the
        // floor. For example, a shortfall of 60 at 96 DPI gives the preview 60 * 170 / 300 = 34 of
        // it (170 becomes 136) and the problem list the other 26 (130 becomes 104).
        const int previewShare = shortfall * previewHeight / (previewHeight + problemListHeight);
        previewHeight = std::max(2 * lineHeight, previewHeight - previewShare);
        problemListHeight = std::max(2 * lineHeight, problemListHeight - (shortfall - previewShare));
    }
    // The folder field keeps room for a short path beside Browse, the button row for its buttons.
    const int narrowestRight = std::max(fieldX + browseWidth + scale(ButtonGap) + scale(120),
                                        margin + 2 * buttonWidth + scale(ButtonGap));
    // The right edge follows the client width but never falls below narrowestRight, so on a narrow
    // client area the controls run past its edge instead of overlapping.
    right = std::max(narrowestRight, std::min(right, static_cast<int>(client.right) - margin));
    // The minimum size uses the list heights actually chosen, so it is the full height less
    // whatever the two lists gave up.
    SetMinimumLayoutSize(window, right + margin,
                         height - scale(PreviewHeight) - scale(ProblemListHeight) + previewHeight + problemListHeight);
    int y = margin;
    if (exportsAll) {
        PlaceLabelOnRow(window, ScopeLabelId, margin, y, rowHeight, labelWidth);
        PlaceDropDownListOnRow(window, ExportScopeComboId, fieldX, y, rowHeight, right - fieldX,
                               scale(ComboListHeight));
        y += rowStep;
        PlaceLabelOnRow(window, FolderLabelId, margin, y, rowHeight, labelWidth);
        PlaceSingleLineEditOnRow(window, ExportFolderEditId, fieldX, y, rowHeight,
                                 right - fieldX - browseWidth - scale(ButtonGap));
        PlaceControl(window, ExportBrowseButtonId, right - browseWidth, y, browseWidth, rowHeight);
    } else {
        PlaceLabelOnRow(window, FileLabelId, margin, y, rowHeight, labelWidth);
        PlaceLabelOnRow(window, ExportFileTextId, fieldX, y, rowHeight, right - fieldX);
    }
    y += rowStep;
    PlaceLabelOnRow(window, ProfileLabelId, margin, y, rowHeight, labelWidth);
    PlaceDropDownListOnRow(window, ExportProfileComboId, fieldX, y, rowHeight, right - fieldX, scale(ComboListHeight));
    // The extra 8 pixels here match the scale(8) added into height above.
    y += rowStep + scale(8);
    PlaceControl(window, PreviewLabelId, margin, y, right - margin, labelHeight);
    y += labelHeight + scale(2);
    PlaceControl(window, ExportPreviewTextId, margin, y, right - margin, previewHeight);
    y += previewHeight + scale(10);
    PlaceControl(window, ProblemsLabelId, margin, y, right - margin, labelHeight);
    y += labelHeight + scale(2);
    PlaceControl(window, ExportProblemListId, margin, y, right - margin, problemListHeight);
    y += problemListHeight + scale(14);
    PlaceControl(window, ExportButtonId, right - 2 * buttonWidth - scale(ButtonGap), y, buttonWidth, buttonHeight);
    PlaceControl(window, ExportCancelButtonId, right - buttonWidth, y, buttonWidth, buttonHeight);
}

// Default options, used for the plain row 0 and when no profile was last used.
const ExportOptions PlainExportOptions{};

// The profile chosen in the window: row 0 is the plain export, the others the profiles in order.
const ExportProfile* GetChosenProfile(const ExportWindowState& state) {
    // CB_GETCURSEL returns CB_ERR (-1) when nothing is selected, so row <= 0 covers both the plain
    // export and no selection. A row past the profile list also gives the plain export.
    const auto row = static_cast<int>(SendMessageW(state.profileCombo, CB_GETCURSEL, 0, 0));
    if (row <= 0 || static_cast<std::size_t>(row) > currentLibrary.exportProfiles.size()) {
        return nullptr;
    }
    return &currentLibrary.exportProfiles[static_cast<std::size_t>(row - 1)];
}

const ExportOptions& GetChosenOptions(const ExportWindowState& state) {
    const ExportProfile* profile = GetChosenProfile(state);
    return profile != nullptr ? profile->options : PlainExportOptions;
}

// The playlists of the chosen group, or of every group, in the order the playlist pane shows them.
std::vector<int> GetScopePlaylistIndices(const ExportWindowState& state) {
    // Row 0 means every group. Row n matches scopeGroupIds[n - 1], which FillScopeCombo filled in
    // row order. A row past that list skips every group and yields no playlists.
    const auto row = static_cast<int>(SendMessageW(state.scopeCombo, CB_GETCURSEL, 0, 0));
    std::vector<int> indices;
    for (const PlaylistGroup& group : currentLibrary.playlistGroups) {
        if (row > 0 && (static_cast<std::size_t>(row) > state.scopeGroupIds.size() ||
                        group.id != state.scopeGroupIds[static_cast<std::size_t>(row - 1)])) {
            continue;
        }
        const std::vector<int> ofGroup = GetGroupPlaylistIndices(currentLibrary, group.id);
        indices.insert(indices.end(), ofGroup.begin(), ofGroup.end());
    }
    return indices;
}

// A typed folder as a full path; empty for a blank one.
std::wstring GetFullFolderPath(const std::wstring& typed) {
    // Trims spaces and tabs at both ends before making the path full, so "  C:\Out\t" is passed on
    // as "C:\Out".
    const std::size_t first = typed.find_first_not_of(L" \t");
    if (first == std::wstring::npos) {
        return {};
    }
    return GetFullFilePath(typed.substr(first, typed.find_last_not_of(L" \t") - first + 1));
}

std::wstring GetFileName(const std::wstring& path) {
    // Splits at the last backslash or slash. A path with neither is returned whole.
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// Builds what Export would write now, with the window's choices.
void BuildShownExport(ExportWindowState& state) {
    // Reset first, so no files from an earlier choice survive a choice that now builds none.
    ExportChoice& shown = state.shown;
    shown = ExportChoice{};
    const ExportOptions& options = GetChosenOptions(state);
    // The system ANSI code page goes to the builders, and RefreshExport decodes the preview with
    // the same one.
    const unsigned codePage = GetACP();
    if (state.exportsAll) {
        shown.folder = GetFullFolderPath(GetControlText(state.folderEdit));
        shown.playlistIndices = GetScopePlaylistIndices(state);
        // With a blank folder, playlistIndices is still filled but files stays empty.
        // RefreshExport can then tell "no playlists" apart from "choose a folder", and Export
        // stays disabled.
        if (shown.folder.empty()) {
            return;
        }
        // RefreshExport reads each built file's playlistIndex as a position in
        // shown.playlistIndices, so the playlists are passed in that order.
        std::vector<const Playlist*> playlists;
        for (const int index : shown.playlistIndices) {
            playlists.push_back(&currentLibrary.playlists[static_cast<std::size_t>(index)]);
        }
        shown.files = BuildFolderExport(playlists, shown.folder, options, currentLibrary.extinfFormatPreset,
                                        currentLibrary.customExtinfFormat, codePage);
    } else if (IsValidPlaylistIndex(currentLibrary, state.playlistIndex)) {
        shown.playlistIndices = {state.playlistIndex};
        FolderExportFile file;
        file.filePath = state.filePath;
        file.content = BuildPlaylistExport(currentLibrary.playlists[static_cast<std::size_t>(state.playlistIndex)],
                                           state.filePath, options, currentLibrary.extinfFormatPreset,
                                           currentLibrary.customExtinfFormat, codePage);
        shown.files.push_back(std::move(file));
    }
}

// The folders the replacements begin with, as a problem names them: all of a few, the first three
// and a count of the rest of many; the text that follows them, which ends in the written path's place.
std::wstring FormatReplacedFolders(const ExportOptions& options) {
    // Four or fewer folders are all named. Five or more name the first three plus a count: six
    // valid replacements give three names and "3" more. Replacements that
    // IsValidExportRootReplacement rejects are not counted.
    constexpr std::size_t NamedInFull = 4;
    std::vector<std::wstring> folders;
    for (const ExportRootReplacement& replacement : options.replacements) {
        if (IsValidExportRootReplacement(replacement)) {
            folders.push_back(MakeVisibleText(replacement.from));
        }
    }
    const std::size_t named = folders.size() <= NamedInFull ? folders.size() : NamedInFull - 1;
    std::wstring text;
    for (std::size_t index = 0; index < named; ++index) {
        text += (index == 0 ? L"" : T(UiText::ExportProblemFolderOr)) + folders[index];
    }
    if (named < folders.size()) {
        text += T(UiText::ExportProblemMoreFoldersPrefix) + std::to_wstring(folders.size() - named) +
                T(UiText::ExportProblemMoreFoldersSuffix);
    }
    // With exactly one folder the one-folder suffix is used, and otherwise the any-of suffix,
    // including when no replacement is valid.
    return text + T(folders.size() == 1 ? UiText::ExportProblemNotUnderOneSuffix : UiText::ExportProblemNotUnderAnySuffix);
}

void AddProblemLine(HWND list, const std::wstring& text) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Long paths in the problem list can be scrolled to; lines that fit leave no scroll bar. The
// lines are measured in the list's own font, so a change of DPI measures them again.
void FitProblemListExtent(HWND list) {
    if (list == nullptr) {
        return;
    }
    // Each line is measured with the list's own font selected into a device context for the list.
    // If that context cannot be had, the extent is left as it was.
    const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    const WindowDeviceContext context(list);
    if (context.Get() == nullptr) {
        return;
    }
    const SelectedGdiObject selected(context.Get(), reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    int widest = 0;
    std::wstring line;
    for (int row = 0; row < count; ++row) {
        // The buffer is sized from LB_GETTEXTLEN. An LB_ERR result is clamped to 0.
        line.resize(static_cast<std::size_t>(std::max(0, static_cast<int>(SendMessageW(list, LB_GETTEXTLEN, row, 0)))));
        SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(line.data()));
        SIZE extent{};
        GetTextExtentPoint32W(context.Get(), line.c_str(), static_cast<int>(line.size()), &extent);
        widest = std::max(widest, static_cast<int>(extent.cx));
    }
    RECT client{};
    GetClientRect(list, &client);
    // The list box draws its lines a few pixels in from its left edge.
    const int need = widest > 0 ? widest + ScaleForWindow(list, 6) : 0;
    // An extent of 0 removes the horizontal scroll bar when the widest line plus the 6-pixel inset
    // fits the client width.
    SendMessageW(list, LB_SETHORIZONTALEXTENT, need > client.right ? need : 0, 0);
}

// Shows the first lines and the problems of what Export would write now.
void RefreshExport(ExportWindowState& state) {
    std::wstring failure;
    try {
        // A throw leaves no files, so there is no preview, Export is disabled and the failure text
        // is listed.
        BuildShownExport(state);
    } catch (const std::exception&) {
        // Only a playlist too large for one file gets here.
        state.shown.files.clear();
        failure = T(UiText::ExportFailed);
    }
    const ExportChoice& shown = state.shown;
    // Only the first file is previewed, decoded with the chosen profile's encoding.
    const std::wstring preview =
        shown.files.empty() ? std::wstring()
                            : GetExportPreviewText(shown.files.front().content.bytes, GetChosenOptions(state).encoding,
                                                   GetACP(), ExportPreviewLineCount);
    SetWindowTextW(state.previewText, preview.c_str());

    // Redrawing is turned off while the list is emptied and refilled, then turned back on and the
    // list invalidated once at the end.
    SendMessageW(state.problemList, WM_SETREDRAW, FALSE, 0);
    SendMessageW(state.problemList, LB_RESETCONTENT, 0, 0);
    // problemCount counts every problem, even those past the listed maximum. AcceptExport asks
    // about this full count.
    state.problemCount = 0;
    for (const FolderExportFile& file : shown.files) {
        const Playlist& playlist =
            currentLibrary.playlists[static_cast<std::size_t>(shown.playlistIndices[file.playlistIndex])];
        for (const ExportProblem& problem : file.content.problems) {
            if (++state.problemCount <= MaximumListedExportProblems) {
                AddProblemLine(state.problemList,
                               FormatExportProblem(playlist, problem,
                                                   state.exportsAll ? GetFileName(file.filePath) : std::wstring(),
                                                   GetChosenOptions(state)));
            }
        }
    }
    if (state.problemCount > MaximumListedExportProblems) {
        AddProblemLine(state.problemList, T(UiText::MoreExportProblemsPrefix) +
                                              std::to_wstring(state.problemCount - MaximumListedExportProblems) +
                                              T(UiText::MoreExportProblemsSuffix));
    }
    // At most one status line is added, in this order of precedence: the build failure, no
    // playlists in scope, a blank folder, then "no problems" when none were found.
    if (!failure.empty()) {
        AddProblemLine(state.problemList, failure);
    } else if (state.exportsAll && shown.playlistIndices.empty()) {
        AddProblemLine(state.problemList, T(UiText::NoPlaylistsToExport));
    } else if (state.exportsAll && shown.folder.empty()) {
        AddProblemLine(state.problemList, T(UiText::ChooseExportFolder));
    } else if (state.problemCount == 0) {
        AddProblemLine(state.problemList, T(UiText::NoExportProblems));
    }
    // Measured after every line is in, while redraw is still off.
    FitProblemListExtent(state.problemList);
    SendMessageW(state.problemList, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(state.problemList, nullptr, TRUE);
    EnableWindow(state.exportButton, shown.files.empty() ? FALSE : TRUE);
}

HWND GetFirstFocus(HWND window) {
    const ExportWindowState* state = GetWindowState<ExportWindowState>(window);
    if (state == nullptr) {
        return nullptr;
    }
    // A folder export with an empty folder field starts in that field. Otherwise focus starts in
    // the profile combo box.
    return state->exportsAll && GetWindowTextLengthW(state->folderEdit) == 0 ? state->folderEdit : state->profileCombo;
}

void FillProfileCombo(const ExportWindowState& state) {
    // Row 0 is the plain export. The last used profile is chosen by name; if no name matches, row
    // 0 stays chosen, and if several match, the last one wins.
    SendMessageW(state.profileCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(T(UiText::PlainExportProfile)));
    int chosen = 0;
    for (std::size_t index = 0; index < currentLibrary.exportProfiles.size(); ++index) {
        const std::wstring& name = currentLibrary.exportProfiles[index].name;
        SendMessageW(state.profileCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (name == currentLibrary.lastExportProfileName) {
            chosen = static_cast<int>(index) + 1;
        }
    }
    SendMessageW(state.profileCombo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

void FillScopeCombo(ExportWindowState& state) {
    // Row 0 is every group. Rows from 1 on line up with scopeGroupIds, which
    // GetScopePlaylistIndices depends on.
    SendMessageW(state.scopeCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(T(UiText::ExportAllChoice)));
    for (const PlaylistGroup& group : currentLibrary.playlistGroups) {
        SendMessageW(state.scopeCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(group.name.c_str()));
        state.scopeGroupIds.push_back(group.id);
    }
    SendMessageW(state.scopeCombo, CB_SETCURSEL, 0, 0);
}

LRESULT OnCreate(ExportWindowState& state, HWND window) {
    state.window = window;
    const auto label = [](UiText text, int id) {
        return ControlDescription{L"Static", T(text), SS_NOPREFIX, 0, id, {}, false};
    };
    // A drop-down list: only its rows can be chosen, and nothing can be typed.
    const DWORD comboStyle = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    std::vector<ControlDescription> controls;
    if (state.exportsAll) {
        controls.push_back(label(UiText::ExportPlaylistsLabel, ScopeLabelId));
        controls.push_back({L"ComboBox", L"", comboStyle, 0, ExportScopeComboId});
        controls.push_back(label(UiText::ExportFolderLabel, FolderLabelId));
        controls.push_back({L"Edit", state.proposedFolder, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                            ExportFolderEditId});
        controls.push_back({L"Button", T(UiText::Browse), WS_TABSTOP, 0, ExportBrowseButtonId});
    } else {
        controls.push_back(label(UiText::ExportFileLabel, FileLabelId));
        // No prefix: an "&" in a file name is shown, not taken for a mnemonic.
        controls.push_back({L"Static", state.filePath, SS_NOPREFIX | SS_PATHELLIPSIS, 0, ExportFileTextId});
    }
    controls.push_back(label(UiText::ExportProfileLabel, ProfileLabelId));
    controls.push_back({L"ComboBox", L"", comboStyle, 0, ExportProfileComboId});
    controls.push_back(label(UiText::ExportPreviewLabel, PreviewLabelId));
    const DWORD previewStyle = WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | WS_HSCROLL | WS_VSCROLL;
    controls.push_back({L"Edit", L"", previewStyle, WS_EX_CLIENTEDGE, ExportPreviewTextId});
    controls.push_back(label(UiText::ExportProblemsLabel, ProblemsLabelId));
    controls.push_back({L"ListBox", L"", WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOSEL,
                        WS_EX_CLIENTEDGE, ExportProblemListId});
    controls.push_back({L"Button", T(UiText::ExportButton), WS_TABSTOP | BS_DEFPUSHBUTTON, 0, ExportButtonId});
    controls.push_back({L"Button", T(UiText::Cancel), WS_TABSTOP, 0, ExportCancelButtonId});
    // Returning -1 from WM_CREATE makes window creation fail.
    if (!CreateControls(window, controls)) {
        return -1;
    }
    // Controls not made in this form, such as the scope combo box of a single export, come back
    // null. The code uses them only when exportsAll is set.
    state.scopeCombo = GetDlgItem(window, ExportScopeComboId);
    state.folderEdit = GetDlgItem(window, ExportFolderEditId);
    state.fileText = GetDlgItem(window, ExportFileTextId);
    state.profileCombo = GetDlgItem(window, ExportProfileComboId);
    state.previewText = GetDlgItem(window, ExportPreviewTextId);
    state.problemList = GetDlgItem(window, ExportProblemListId);
    // Once exportButton is set, OnCommand starts handling notifications; until then it ignores
    // them.
    state.exportButton = GetDlgItem(window, ExportButtonId);
    // Laid out before the first refresh, so FitProblemListExtent compares against the placed list
    // width.
    LayoutExportWindow(window, state.exportsAll);
    if (state.exportsAll) {
        FillScopeCombo(state);
    }
    FillProfileCombo(state);
    RefreshExport(state);
    return 0;
}

// Counts target paths that already exist as files. A folder with that name is not counted.
std::size_t CountExistingFiles(const std::vector<FolderExportFile>& files) {
    std::size_t count = 0;
    for (const FolderExportFile& file : files) {
        const DWORD attributes = GetFileAttributesW(file.filePath.c_str());
        count += attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? 1 : 0;
    }
    return count;
}

// The count text is chosen for the number through GetUiCountText. MB_DEFBUTTON2 makes No the
// default button, so pressing Enter declines.
bool ConfirmCount(HWND window, UiText prefix, std::size_t count, UiText suffix) {
    const std::wstring question = T(prefix) + std::to_wstring(count) + GetUiCountText(suffix, count, activeLanguage);
    return ShowMessageBox(window, question, WindowTitle, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// Nothing is written with a problem unless the user says so; the choice goes to the caller.
void AcceptExport(HWND window) {
    ExportWindowState* state = GetWindowState<ExportWindowState>(window);
    // With nothing built there is nothing to write; the Export button is disabled in that case
    // anyway.
    if (state == nullptr || state->shown.files.empty()) {
        return;
    }
    // A folder not there yet is asked about once, and made only once every question is answered.
    const std::wstring& folder = state->shown.folder;
    // Only a folder export can make a folder. An existing folder must be writable before any
    // question is asked.
    const bool makesFolder = state->exportsAll && !DoesFolderExist(folder);
    if (makesFolder) {
        const std::wstring question = T(UiText::CreateExportFolderPrefix) + folder + T(UiText::CreateExportFolderSuffix);
        if (ShowMessageBox(window, question, WindowTitle, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            return;
        }
    } else if (state->exportsAll && !CanWriteToFolder(folder)) {
        ShowMessageBox(window, T(UiText::ExportFolderNotWritable) + folder, WindowTitle, MB_ICONERROR);
        return;
    }
    // The problems question comes after the folder question and before the folder is made, so
    // declining it leaves nothing on disk.
    if (state->problemCount > 0 &&
        !ConfirmCount(window, UiText::ConfirmExportProblemsPrefix, state->problemCount,
                      UiText::ConfirmExportProblemsSuffix)) {
        return;
    }
    // A folder just made holds no files, so the replace question is asked only when the folder
    // already existed. A single export takes no count here.
    if (makesFolder) {
        std::uint32_t systemError = 0;
        if (!CreateFolderWithParents(folder, systemError)) {
            ShowMessageBox(window, T(UiText::ExportFolderNotCreated) + folder + L"\n\n" + GetWindowsErrorMessage(systemError),
                           WindowTitle, MB_ICONERROR);
            return;
        }
    } else if (const std::size_t existing = state->exportsAll ? CountExistingFiles(state->shown.files) : 0;
               existing > 0 &&
               !ConfirmCount(window, UiText::ConfirmReplaceFilesPrefix, existing, UiText::ConfirmReplaceFilesSuffix)) {
        return;
    }
    // The window is still there: the questions are its own and it closes only here.
    const ExportProfile* profile = GetChosenProfile(*state);
    if (ChangesLibrary(SetLastExportProfile(currentLibrary, profile != nullptr ? profile->name : std::wstring()))) {
        MarkAppStateDirty();
    }
    // The built files move to the caller's choice, so nothing is built twice. shown is not used
    // again, because the window closes right after.
    if (state->choice != nullptr) {
        *state->choice = std::move(state->shown);
        state->choice->accepted = true;
    }
    CloseSecondaryWindow(window);
}

void BrowseForExportFolder(const ExportWindowState& state) {
    // The dialog starts from the typed folder, trimmed and made full. The edit handle is taken
    // before the dialog and checked with IsWindow afterwards, because it could be gone by the time
    // the dialog returns.
    std::wstring folder = GetFullFolderPath(GetControlText(state.folderEdit));
    const HWND edit = state.folderEdit;
    if (AskForFolder(state.window, T(UiText::ChooseExportFolder), folder) && IsWindow(edit)) {
        // The edit box tells the window of the change, which shows the export again.
        SetWindowTextW(edit, folder.c_str());
    }
}

void OnCommand(ExportWindowState& state, int id, int notification) {
    // Controls tell of changes while the window is still making them; it shows the export once made.
    if (state.exportButton == nullptr) {
        return;
    }
    switch (id) {
    case ExportScopeComboId:
    case ExportProfileComboId:
        if (notification == CBN_SELCHANGE) {
            RefreshExport(state);
        }
        break;
    case ExportFolderEditId:
        if (notification == EN_CHANGE) {
            RefreshExport(state);
        }
        break;
    // Browse, Export and Cancel act on the click itself, whatever the notification.
    case ExportBrowseButtonId: BrowseForExportFolder(state); break;
    case ExportButtonId: AcceptExport(state.window); break;
    case ExportCancelButtonId: CloseSecondaryWindow(state.window); break;
    default: break;
    }
}

LRESULT HandleMessage(ExportWindowState& state, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate(state, window);
    // A new size can change the list's width, so the lines are measured against it again after the
    // layout.
    case WM_SIZE:
        LayoutExportWindow(window, state.exportsAll);
        FitProblemListExtent(state.problemList);
        return 0;
    case WM_COMMAND: OnCommand(state, LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_DESTROY: return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// An unscaled estimate with each label taken as 22 pixels, plus the frame. For a folder export it
// is 16 + 96 + 8 + 22 + 170 + 10 + 22 + 130 + 14 + 28 + 16 + 40 = 572, which the caller scales;
// LayoutExportWindow then grows the window as the texts need.
int GetWindowHeight(bool exportsAll) {
    const int rows = exportsAll ? 3 : 2;
    return Margin + rows * RowStep + 8 + 22 + PreviewHeight + 10 + 22 + ProblemListHeight + 14 + ButtonHeight + Margin +
           FrameHeight;
}

// AcceptExport fills choice through state->choice. It stays default, with accepted unset, when the
// window is cancelled or closed.
ExportChoice ShowExportWindow(HWND owner, std::unique_ptr<ExportWindowState> state, UiText title) {
    ExportChoice choice;
    state->choice = &choice;
    state->frame.defaultButtonId = ExportButtonId;
    state->frame.firstFocus = GetFirstFocus;
    const bool exportsAll = state->exportsAll;
    ShowModalWindow(owner,
                    {ExportWindowClassName, T(title), WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT,
                     WS_CAPTION | WS_SYSMENU, ScaleForWindow(owner, WindowWidth),
                     ScaleForWindow(owner, GetWindowHeight(exportsAll))},
                    std::move(state));
    return choice;
}

std::wstring GetFolderOfFile(const std::wstring& path) {
    // A path with no separator gives an empty folder, which leaves the folder field blank and puts
    // first focus in it.
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

}  // namespace

ExportWindowState* FindExportWindow() {
    return FindWindowState<ExportWindowState>(ExportWindowClassName);
}

LRESULT CALLBACK ExportWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchSecondaryWindowMessage<ExportWindowState>(window, message, wParam, lParam, HandleMessage);
}

// With no profiles or no selected playlist there is nothing to choose between, so the plain export
// path is taken instead.
void ExportSelectedPlaylistWithProfile(HWND owner) {
    const Playlist* playlist = GetSelectedPlaylist();
    if (currentLibrary.exportProfiles.empty() || playlist == nullptr) {
        ExportSelectedPlaylist(owner);
        return;
    }
    // The index is taken before the file dialog, and the window later checks it with
    // IsValidPlaylistIndex.
    const int playlistIndex = currentLibrary.selectedPlaylistIndex;
    const ExportProfile* last = FindExportProfile(currentLibrary.exportProfiles, currentLibrary.lastExportProfileName);
    std::wstring chosen;
    // The file dialog proposes the extension of the last used profile, or of the plain options
    // when no profile matches that name.
    const wchar_t* extension = GetExportFileExtension(last != nullptr ? last->options : PlainExportOptions);
    if (!AskForExportFile(owner, *playlist, extension, chosen)) {
        return;
    }
    auto state = std::make_unique<ExportWindowState>();
    state->playlistIndex = playlistIndex;
    state->filePath = chosen;
    const ExportChoice choice = ShowExportWindow(owner, std::move(state), UiText::ExportWindowTitle);
    if (choice.accepted && !choice.files.empty()) {
        // Only the first file's bytes are saved, to the path chosen in the file dialog.
        SaveExportedPlaylist(owner, playlistIndex, chosen, choice.files.front().content.bytes);
    }
}

void ExportAllPlaylists(HWND owner) {
    if (currentLibrary.playlists.empty()) {
        ShowMessageBox(owner, T(UiText::NoPlaylistsToExport), WindowTitle, MB_ICONINFORMATION);
        return;
    }
    auto state = std::make_unique<ExportWindowState>();
    state->exportsAll = true;
    // The folder of the selected playlist's own file is proposed. With no selection the field
    // starts empty.
    if (const Playlist* selected = GetSelectedPlaylist(); selected != nullptr) {
        state->proposedFolder = GetFolderOfFile(selected->filePath);
    }
    const ExportChoice choice = ShowExportWindow(owner, std::move(state), UiText::ExportAllWindowTitle);
    if (choice.accepted) {
        SaveExportedPlaylists(owner, choice.folder, choice.playlistIndices, choice.files);
    }
}

std::wstring FormatExportProblem(const Playlist& playlist, const ExportProblem& problem, const std::wstring& fileName,
                                 const ExportOptions& options) {
    std::wstring text = fileName.empty() ? std::wstring() : fileName + T(UiText::ExportProblemFileSeparator);
    // A track index outside the playlist marks a problem of the whole file, reported as the
    // code-page problem of an M3U8 file.
    if (problem.trackIndex < 0 || static_cast<std::size_t>(problem.trackIndex) >= playlist.tracks.size()) {
        return text + T(UiText::ExportProblemCodePageInM3U8);
    }
    text += T(UiText::ExportProblemTrackPrefix);
    // Tracks are numbered from 1 in the text.
    text += std::to_wstring(problem.trackIndex + 1);
    const std::wstring& path = playlist.tracks[static_cast<std::size_t>(problem.trackIndex)].path;
    switch (problem.kind) {
    case ExportProblemKind::NotRelative: return text + T(UiText::ExportProblemNotRelative) + MakeVisibleText(path);
    case ExportProblemKind::ControlCharacter:
        return text + T(UiText::ExportProblemControlCharacter) + MakeVisibleText(path);
    case ExportProblemKind::ControlCharacterInReplacement:
        return text + T(UiText::ExportProblemControlCharacterInReplacement) + MakeVisibleText(problem.detail);
    case ExportProblemKind::EmptyPath: return text + T(UiText::ExportProblemEmptyPath);
    case ExportProblemKind::NotUnderReplacedFolder:
        // The problem's detail is appended after the folders text, which ends where the written
        // path goes.
        return text + T(UiText::ExportProblemNotUnderPrefix) + FormatReplacedFolders(options) + problem.detail;
    // The default case covers unencodable paths and any kind not named above.
    default: return text + T(UiText::ExportProblemNotEncodable) + MakeVisibleText(path);
    }
}
