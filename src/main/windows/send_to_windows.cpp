/*
 * Runs two secondary windows over the library's send-to applications: a settings window that lists
 * them with Add, Edit, Remove, move and Close buttons, and an editor for a single record. Both are
 * opened with ShowModalWindow. Their messages pass through DispatchSecondaryWindowMessage, which
 * hands each window's own state to HandleSettingsMessage or HandleEditorMessage. Every change is
 * made on currentLibrary through the library's add, replace, remove or move call; an applied
 * change marks the app state dirty and rebuilds the list. The settings window and the editor are
 * not held anywhere but are looked up by window class each time, so either may be closed between
 * steps and the code checks for null after every lookup.
 */
#include "main/windows/send_to_windows.h"

#include "app_state/app_state.h"
#include "main/session/app_session.h"
#include "main/win32/dpi.h"
#include "main/win32/list_view.h"
#include "main/win32/secondary_window.h"
#include "main/panes/send_to.h"
#include "main/session/session.h"
#include "main/win32/ui_seam.h"
#include "ui_text/ui_text.h"

#include <cderr.h>
#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Used by both windows. WS_EX_CONTROLPARENT lets Tab and the arrow keys move among the child
// controls, and WS_EX_DLGMODALFRAME gives the frame of a dialog.
constexpr DWORD SecondaryWindowExtendedStyle = WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;

// Sizes at 96 DPI, scaled for the window's; a button or label whose text needs more gets it.
constexpr int SettingsWindowWidth = 760;
constexpr int SettingsWindowHeight = 460;
constexpr int SettingsMargin = 12;
constexpr int SettingsButtonWidth = 90;
constexpr int SettingsButtonHeight = 30;
constexpr int SettingsButtonGap = 8;
constexpr int SettingsMoveButtonWidth = 48;
// The three column widths are the columns' first widths, and also the 160:330:200 ratio in which
// LayoutSendToSettings divides the list's width.
constexpr int NameColumnWidth = 160;
constexpr int ExecutableColumnWidth = 330;
constexpr int ArgumentsColumnWidth = 200;
constexpr int MinimumColumnWidth = 100;
// Room for the list's frame and vertical scroll bar, so the columns fit without a horizontal one.
constexpr int ColumnAreaAllowance = 29;

constexpr int EditorWindowWidth = 650;
constexpr int EditorWindowHeight = 260;
constexpr int EditorMargin = 14;
constexpr int EditorLabelWidth = 82;
constexpr int EditorRowHeight = 25;
constexpr int EditorRowGap = 12;
constexpr int EditorBrowseWidth = 88;
constexpr int EditorSmallGap = 6;  // between the executable field and Browse, and between OK and Cancel
// EditorFieldX is margin plus label width (14 + 82 = 96) at 96 DPI. LayoutSendToEditor uses only
// its difference from those two, here 0, as the gap between a label and its field.
constexpr int EditorFieldX = 96;
constexpr int EditorMinimumFieldWidth = 80;
constexpr int EditorMinimumExecutableWidth = 40;
constexpr int EditorOkWidth = 78;
constexpr int EditorCancelWidth = 82;
constexpr int EditorButtonHeight = 28;
constexpr int EditorPlaceholderGap = 4;  // between the Arguments box and the list of placeholders

// Long paths are allowed; the dialog gets room for the longest one Windows knows.
constexpr std::size_t BrowseBufferLength = 32768;

// The editor is opened after the double click has been handled, not from inside the list view's
// notification.
constexpr UINT MessageEditSelectedSendToApplication = WM_APP + 1;

// The count as an int, so it can be compared with list rows, where -1 means no row.
int GetSendToApplicationCount() {
    return static_cast<int>(currentLibrary.sendToApplications.size());
}

// A disabled control cannot keep the focus; it goes to the list so the keyboard still works.
void SetButtonEnabled(const SendToSettingsState& state, HWND button, bool enabled) {
    if (button == nullptr) {
        return;
    }
    if (!enabled && GetFocus() == button && state.list != nullptr) {
        SetFocus(state.list);
    }
    EnableWindow(button, enabled ? TRUE : FALSE);
}

// Add stays enabled while fewer than MaximumSendToApplications records exist. Edit and Remove need
// a selected row inside the records. Up needs a row above the selection and Down a row below it.
// For example, with 3 records and row 2 selected, Up is on and Down is off; with no row selected,
// only Add and Close stay usable.
void UpdateButtons(const SendToSettingsState& state) {
    const int count = GetSendToApplicationCount();
    const int selected = GetFirstSelectedListRow(state.list);
    const bool hasSelection = selected >= 0 && selected < count;
    SetButtonEnabled(state, state.addButton, currentLibrary.sendToApplications.size() < MaximumSendToApplications);
    SetButtonEnabled(state, state.editButton, hasSelection);
    SetButtonEnabled(state, state.removeButton, hasSelection);
    SetButtonEnabled(state, state.moveUpButton, hasSelection && selected > 0);
    SetButtonEnabled(state, state.moveDownButton, hasSelection && selected + 1 < count);
}

// Rebuilds every row from currentLibrary in library order. Row i is therefore record i, and every
// selected row is used directly as an index into sendToApplications.
void RefreshList(const SendToSettingsState& state, int rowToSelect) {
    if (state.list == nullptr) {
        return;
    }
    // Redrawing stays off while rows are removed and inserted, and comes back on at the end, after
    // the selection is set.
    SuspendListRedraw(state.list);
    SendMessageW(state.list, LVM_DELETEALLITEMS, 0, 0);
    for (int index = 0; index < GetSendToApplicationCount(); ++index) {
        const SendToApplication& application = currentLibrary.sendToApplications[static_cast<std::size_t>(index)];
        const int row = InsertListItem(state.list, index, application.name);
        // The name is in column 0; the executable and arguments go into sub-items 1 and 2,
        // matching the order of the columns made in OnSettingsCreate. They are set only when the
        // row was inserted.
        if (row >= 0) {
            SetListItemText(state.list, row, 1, application.executablePath);
            SetListItemText(state.list, row, 2, application.arguments);
        }
    }
    SelectOnlyListRows(state.list, {rowToSelect});
    ResumeListRedraw(state.list);
    // The buttons follow the new count and selection even when no selection change is reported.
    UpdateButtons(state);
}

// The keyboard starts in the list.
HWND GetSettingsFirstFocus(HWND window) {
    return GetDlgItem(window, SendToListId);
}

HWND GetEditorFirstFocus(HWND window) {
    return GetDlgItem(window, SendToEditorNameId);
}

// Creates the controls, keeps their handles in state, sets up the columns, sizes the window and
// fills the list with nothing selected.
LRESULT OnSettingsCreate(SendToSettingsState& state, HWND window) {
    state.window = window;
    const bool created = CreateControls(
        window, {
                    {WC_LISTVIEWW, L"", WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE,
                     SendToListId},
                    {L"Button", T(UiText::Add), WS_TABSTOP, 0, SendToAddButtonId},
                    {L"Button", T(UiText::Edit), WS_TABSTOP, 0, SendToEditButtonId},
                    {L"Button", T(UiText::Remove), WS_TABSTOP, 0, SendToRemoveButtonId},
                    {L"Button", L"\u2191", WS_TABSTOP, 0, SendToMoveUpButtonId},
                    {L"Button", L"\u2193", WS_TABSTOP, 0, SendToMoveDownButtonId},
                    {L"Button", T(UiText::Close), WS_TABSTOP | BS_DEFPUSHBUTTON, 0, SendToCloseButtonId},
                });
    // Returning -1 from WM_CREATE makes the window's creation fail, so the window never runs with
    // missing controls.
    if (!created) {
        return -1;
    }
    state.list = GetDlgItem(window, SendToListId);
    state.addButton = GetDlgItem(window, SendToAddButtonId);
    state.editButton = GetDlgItem(window, SendToEditButtonId);
    state.removeButton = GetDlgItem(window, SendToRemoveButtonId);
    state.moveUpButton = GetDlgItem(window, SendToMoveUpButtonId);
    state.moveDownButton = GetDlgItem(window, SendToMoveDownButtonId);
    state.closeButton = GetDlgItem(window, SendToCloseButtonId);
    // Full-row select lets a click anywhere on a row select it; double buffering keeps the list
    // from flickering while it is rebuilt.
    SendMessageW(state.list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    InsertColumn(state.list, 0, T(UiText::Name), NameColumnWidth);
    InsertColumn(state.list, 1, T(UiText::Executable), ExecutableColumnWidth);
    InsertColumn(state.list, 2, T(UiText::Arguments), ArgumentsColumnWidth);
    // The window opens large enough for its buttons; the user may make it smaller.
    LayoutSendToSettings(window, true);
    // With no row selected, only Add and Close start enabled.
    RefreshList(state, -1);
    return 0;
}

// Only button clicks count; other notifications from the buttons are ignored.
void OnSettingsCommand(const SendToSettingsState& state, WPARAM wParam) {
    if (HIWORD(wParam) != BN_CLICKED) {
        return;
    }
    switch (LOWORD(wParam)) {
    case SendToAddButtonId:
        ShowSendToApplicationEditor(-1);
        break;
    case SendToEditButtonId:
        // Without a selection there is nothing to edit; Edit is disabled then anyway.
        if (const int index = GetFirstSelectedListRow(state.list); index >= 0) {
            ShowSendToApplicationEditor(index);
        }
        break;
    // The settings window owns the confirmation box that Remove shows.
    case SendToRemoveButtonId:
        RemoveSelectedSendToApplication(state.window);
        break;
    case SendToMoveUpButtonId:
        MoveSelectedSendToApplication(-1);
        break;
    case SendToMoveDownButtonId:
        MoveSelectedSendToApplication(1);
        break;
    // Close goes through WM_CLOSE, so it ends the window the same way Esc and the caption's close
    // box do.
    case SendToCloseButtonId:
        SendMessageW(state.window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void OnSettingsNotify(const SendToSettingsState& state, const NMHDR& header) {
    // Only the list's notifications are handled, and only once its handle is known.
    if (header.hwndFrom != state.list || state.list == nullptr) {
        return;
    }
    // Any item change, including a selection change made by the program in RefreshList, brings the
    // buttons up to date.
    if (header.code == LVN_ITEMCHANGED) {
        UpdateButtons(state);
    } else if (header.code == NM_DBLCLK) {
        PostMessageW(state.window, MessageEditSelectedSendToApplication, 0, 0);
    }
}

LRESULT HandleSettingsMessage(SendToSettingsState& state, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnSettingsCreate(state, window);
    case WM_SIZE:
        // A minimized window has no client area to lay out, so its size is ignored until it is
        // restored.
        if (wParam != SIZE_MINIMIZED) {
            LayoutSendToSettings(window);
        }
        return 0;
    case WM_COMMAND:
        OnSettingsCommand(state, wParam);
        return 0;
    case WM_NOTIFY:
        OnSettingsNotify(state, *reinterpret_cast<const NMHDR*>(lParam));
        return 0;
    case MessageEditSelectedSendToApplication:
        // The posted double click edits whatever row is selected when the message arrives. An
        // index of -1 asks ShowSendToApplicationEditor for a new record.
        ShowSendToApplicationEditor(GetFirstSelectedListRow(state.list));
        return 0;
    case WM_DESTROY:
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Creates the editor's controls and, when the editor is for an existing record, fills the fields
// from it.
LRESULT OnEditorCreate(SendToEditorState& state, HWND window) {
    state.window = window;
    const DWORD fieldStyle = WS_TABSTOP | ES_AUTOHSCROLL;
    // Each label is its text followed by a colon.
    const auto label = [](UiText text, int id) {
        return ControlDescription{L"Static", std::wstring(T(text)) + L":", 0, 0, id};
    };
    const auto field = [fieldStyle](int id) {
        return ControlDescription{L"Edit", L"", fieldStyle, WS_EX_CLIENTEDGE, id};
    };
    // The placeholders' names hold "%", which a static control would show as it is anyway; no
    // prefix keeps an "&" from becoming an access key.
    const auto help = [](UiText text, int id) {
        // The help lines have no WS_TABSTOP, so Tab passes over them.
        return ControlDescription{L"Static", T(text), SS_NOPREFIX, 0, id, {}, false};
    };
    // Creation order is the Tab order: the three fields, then the buttons.
    const bool created = CreateControls(window, {
                                                    label(UiText::Name, SendToEditorNameLabelId),
                                                    label(UiText::Executable, SendToEditorExecutableLabelId),
                                                    label(UiText::Arguments, SendToEditorArgumentsLabelId),
                                                    help(UiText::SendToPlaceholdersHeading,
                                                         SendToEditorPlaceholdersHeadingId),
                                                    help(UiText::SendToFilesPlaceholderHelp,
                                                         SendToEditorFilesPlaceholderId),
                                                    help(UiText::SendToFolderPlaceholderHelp,
                                                         SendToEditorFolderPlaceholderId),
                                                    field(SendToEditorNameId),
                                                    field(SendToEditorExecutableId),
                                                    field(SendToEditorArgumentsId),
                                                    {L"Button", T(UiText::Browse), WS_TABSTOP, 0, SendToEditorBrowseId},
                                                    {L"Button", T(UiText::Ok), WS_TABSTOP | BS_DEFPUSHBUTTON, 0,
                                                     SendToEditorOkId},
                                                    {L"Button", T(UiText::Cancel), WS_TABSTOP, 0, SendToEditorCancelId},
                                                });
    if (!created) {
        return -1;
    }
    state.name = GetDlgItem(window, SendToEditorNameId);
    state.executable = GetDlgItem(window, SendToEditorExecutableId);
    state.arguments = GetDlgItem(window, SendToEditorArgumentsId);
    // Only an index that names an existing record fills the fields; a new record, index -1, starts
    // with empty fields.
    if (state.applicationIndex >= 0 && state.applicationIndex < GetSendToApplicationCount()) {
        const SendToApplication& application =
            currentLibrary.sendToApplications[static_cast<std::size_t>(state.applicationIndex)];
        SetWindowTextW(state.name, application.name.c_str());
        SetWindowTextW(state.executable, application.executablePath.c_str());
        SetWindowTextW(state.arguments, application.arguments.c_str());
    }
    // The editor opens large enough for its labels and buttons; the user may make it smaller.
    LayoutSendToEditor(window, true);
    return 0;
}

// Stores the editor's record when it passes the checks; otherwise the editor stays open with the
// user's input and the check's message.
void AcceptSendToEditor(HWND window) {
    // The state is reached through the editor's own window handle.
    const SendToEditorState* editor = GetWindowState<SendToEditorState>(window);
    if (editor == nullptr) {
        return;
    }
    // The index is copied because the checks below may show a message box, and the state is not
    // read again after them.
    const int index = editor->applicationIndex;
    SendToApplication application;
    application.name = GetControlText(editor->name);
    application.executablePath = GetControlText(editor->executable);
    application.arguments = GetControlText(editor->arguments);
    // The checks may show a message; the windows are looked up again after it.
    if (!ValidateSendToApplication(window, application, index)) {
        return;
    }
    // The row stays -1 when the library call reports that nothing was applied. The app state is
    // then not marked dirty and the list is not rebuilt, but the editor still closes.
    int row = -1;
    if (index < 0) {
        if (AddSendToApplication(currentLibrary, std::move(application)).applied) {
            // A new record is appended, so its row is the last one: with 2 records, an add gives
            // count 3 and selects row 2.
            row = GetSendToApplicationCount() - 1;
        }
    } else if (ReplaceSendToApplication(currentLibrary, index, std::move(application)).applied) {
        row = index;
    }
    if (row >= 0) {
        MarkAppStateDirty();
        RefreshSendToApplicationsList(row);
    }
    CloseSecondaryWindow(window);
}

// Browse, OK and Cancel are the only commands. Esc and Enter reach them through the frame's button
// ids set in ShowSendToApplicationEditor.
void OnEditorCommand(HWND window, WPARAM wParam) {
    if (HIWORD(wParam) != BN_CLICKED) {
        return;
    }
    switch (LOWORD(wParam)) {
    case SendToEditorBrowseId:
        BrowseForSendToExecutable(window);
        break;
    case SendToEditorOkId:
        AcceptSendToEditor(window);
        break;
    case SendToEditorCancelId:
        // Cancel closes the editor without reading the fields, so the library is left as it was.
        CloseSecondaryWindow(window);
        break;
    default:
        break;
    }
}

LRESULT HandleEditorMessage(SendToEditorState& state, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnEditorCreate(state, window);
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
            LayoutSendToEditor(window);
        }
        return 0;
    case WM_COMMAND:
        OnEditorCommand(window, wParam);
        return 0;
    case WM_DESTROY:
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Fills buffer with the dialog's choice; false on cancel or failure.
bool AskForExecutable(HWND owner, std::vector<wchar_t>& buffer) {
    // The buffer holds the starting file name on entry and receives the chosen path. The flags
    // accept only an existing file in an existing folder, and hide the read-only check box.
    OPENFILENAMEW dialog =
        MakeFileDialogRequest(owner, T(UiText::ApplicationsFilter), buffer, T(UiText::SelectExecutableTitle), L"exe",
                              OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
    return uiSeam.getOpenFileName(&dialog) != FALSE;
}

}  // namespace

// Returns the state of the open settings window, found by its window class, or null when none is
// open.
SendToSettingsState* FindSendToSettingsWindow() {
    return FindWindowState<SendToSettingsState>(SendToSettingsWindowClassName);
}

// Returns the open editor's state in the same way, or null.
SendToEditorState* FindSendToEditor() {
    return FindWindowState<SendToEditorState>(SendToEditorWindowClassName);
}

// The window is sized for the owner's DPI, since the window that will hold the new one's DPI does
// not exist yet.
void ShowSendToApplications(HWND owner) {
    auto state = std::make_unique<SendToSettingsState>();
    // Enter presses the focused button, else Close; Esc closes.
    state->frame.defaultButtonId = SendToCloseButtonId;
    state->frame.firstFocus = GetSettingsFirstFocus;
    ShowModalWindow(owner,
                    {SendToSettingsWindowClassName, T(UiText::SendToWindowTitle), SecondaryWindowExtendedStyle,
                     WS_OVERLAPPEDWINDOW, ScaleForWindow(owner, SettingsWindowWidth),
                     ScaleForWindow(owner, SettingsWindowHeight)},
                    std::move(state));
}

LRESULT CALLBACK SendToSettingsWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchSecondaryWindowMessage<SendToSettingsState>(window, message, wParam, lParam,
                                                               HandleSettingsMessage);
}

// The index is -1 for a new record, or the index of the record to edit.
void ShowSendToApplicationEditor(int applicationIndex) {
    // One editor at a time: a second request (a queued double click) opens none.
    if (FindSendToEditor() != nullptr) {
        return;
    }
    // Any other index is ignored, for example a stale row after the list has shrunk.
    if (applicationIndex < -1 || applicationIndex >= GetSendToApplicationCount()) {
        return;
    }
    // This matches the disabled Add button, so the limit also holds for a double click or a second
    // request to add.
    if (applicationIndex == -1 && currentLibrary.sendToApplications.size() >= MaximumSendToApplications) {
        return;
    }
    SendToSettingsState* settings = FindSendToSettingsWindow();
    if (settings != nullptr) {
        // The settings window keeps a note of which record the editor was opened for.
        settings->editorIndex = applicationIndex;
    }
    auto state = std::make_unique<SendToEditorState>();
    state->applicationIndex = applicationIndex;
    // Enter presses the focused button, else OK; Esc cancels.
    state->frame.defaultButtonId = SendToEditorOkId;
    state->frame.firstFocus = GetEditorFirstFocus;
    const UiText title = applicationIndex < 0 ? UiText::AddSendToApplication : UiText::EditSendToApplication;
    // The settings window, when open, owns the editor and gives it its DPI; otherwise the editor
    // has no owner.
    ShowModalWindow(settings != nullptr ? settings->window : nullptr,
                    {SendToEditorWindowClassName, T(title), SecondaryWindowExtendedStyle,
                     WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                     ScaleForWindow(settings != nullptr ? settings->window : nullptr, EditorWindowWidth),
                     ScaleForWindow(settings != nullptr ? settings->window : nullptr, EditorWindowHeight)},
                    std::move(state));
}

LRESULT CALLBACK SendToEditorWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchSecondaryWindowMessage<SendToEditorState>(window, message, wParam, lParam, HandleEditorMessage);
}

// Places the list above a row of buttons. Add, Edit and Remove sit at the left; the two move
// buttons and Close sit at the right. The list's three columns are then fitted to its width.
void LayoutSendToSettings(HWND window, bool growToFit) {
    const auto scale = [window](int value) { return ScaleForWindow(window, value); };
    const int margin = scale(SettingsMargin);
    const int gap = scale(SettingsButtonGap);
    const int buttonWidth = GetWidestTextNeed(
        window, {SendToAddButtonId, SendToEditButtonId, SendToRemoveButtonId, SendToCloseButtonId},
        scale(SettingsButtonWidth));
    const int moveWidth =
        GetWidestTextNeed(window, {SendToMoveUpButtonId, SendToMoveDownButtonId}, scale(SettingsMoveButtonWidth));
    const int buttonHeight = std::max(scale(SettingsButtonHeight), GetTextLineHeight(window) + scale(10));
    // The width holds four wide buttons, two move buttons and six gaps; one gap more than the five
    // between neighbours keeps Remove apart from the up arrow. At 96 DPI with the default widths
    // this is 24 + 360 + 96 + 48 = 528, and the minimum height is 24 + 30 + 8 + 80 = 142.
    const int minimumWidth = 2 * margin + 4 * buttonWidth + 2 * moveWidth + 6 * gap;
    const int minimumHeight = 2 * margin + buttonHeight + gap + scale(80);
    if (growToFit) {
        GrowClientArea(window, minimumWidth, minimumHeight);
    }
    // All controls below are placed inside the size this call returns, so a window smaller than
    // the minimum lays out as if it had the minimum size.
    const SIZE area = SetMinimumLayoutSize(window, minimumWidth, minimumHeight);
    const int width = area.cx;
    const int height = area.cy;
    const int buttonY = height - margin - buttonHeight;
    PlaceControl(window, SendToListId, margin, margin, width - 2 * margin,
                 std::max(0, height - 2 * margin - buttonHeight - gap));
    int x = margin;
    for (int id : {SendToAddButtonId, SendToEditButtonId, SendToRemoveButtonId}) {
        PlaceControl(window, id, x, buttonY, buttonWidth, buttonHeight);
        x += buttonWidth + gap;
    }
    // These positions are counted leftwards from the right edge: Close first, then the down arrow,
    // then the up arrow.
    const int closeX = width - margin - buttonWidth;
    const int moveDownX = closeX - gap - moveWidth;
    const int moveUpX = moveDownX - gap - moveWidth;
    PlaceControl(window, SendToMoveUpButtonId, moveUpX, buttonY, moveWidth, buttonHeight);
    PlaceControl(window, SendToMoveDownButtonId, moveDownX, buttonY, moveWidth, buttonHeight);
    PlaceControl(window, SendToCloseButtonId, closeX, buttonY, buttonWidth, buttonHeight);
    if (HWND list = GetDlgItem(window, SendToListId); list != nullptr) {
        // The executable's path takes the most room, the arguments what is left after the name.
        const int minimum = scale(MinimumColumnWidth);
        // For example, a list area that leaves columnArea 707 gives the name column 707*160/690 =
        // 163 and the executable column 707*330/690 = 338. The arguments column gets the remaining
        // 206. No column is narrower than the scaled minimum of 100.
        const int columnArea = width - 2 * margin - scale(ColumnAreaAllowance);
        const int nameWidth = std::max(minimum, columnArea * NameColumnWidth / (NameColumnWidth + ExecutableColumnWidth +
                                                                             ArgumentsColumnWidth));
        const int executableWidth = std::max(
            minimum, columnArea * ExecutableColumnWidth / (NameColumnWidth + ExecutableColumnWidth + ArgumentsColumnWidth));
        SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, nameWidth);
        SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, executableWidth);
        SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, std::max(minimum, columnArea - nameWidth - executableWidth));
    }
}

// Three label-and-field rows, with Browse at the end of the executable row. The placeholder help
// lines sit under them, and OK and Cancel are at the bottom right.
void LayoutSendToEditor(HWND window, bool growToFit) {
    const auto scale = [window](int value) { return ScaleForWindow(window, value); };
    const int margin = scale(EditorMargin);
    const int smallGap = scale(EditorSmallGap);
    // The fields start after the widest label.
    const int labelWidth =
        GetWidestTextNeed(window, {SendToEditorNameLabelId, SendToEditorExecutableLabelId, SendToEditorArgumentsLabelId},
                          scale(EditorLabelWidth));
    const int fieldX = margin + labelWidth + scale(EditorFieldX - EditorMargin - EditorLabelWidth);
    const int browseWidth = GetWidestTextNeed(window, {SendToEditorBrowseId}, scale(EditorBrowseWidth));
    const int okWidth = GetWidestTextNeed(window, {SendToEditorOkId}, scale(EditorOkWidth));
    const int cancelWidth = GetWidestTextNeed(window, {SendToEditorCancelId}, scale(EditorCancelWidth));
    const int rowHeight = std::max(scale(EditorRowHeight), GetTextLineHeight(window) + scale(8));
    const int rowGap = scale(EditorRowGap);
    const int buttonHeight = std::max(scale(EditorButtonHeight), GetTextLineHeight(window) + scale(10));
    // The placeholders stand under the Arguments box, where the fields start, one line each.
    const int helpIds[] = {SendToEditorPlaceholdersHeadingId, SendToEditorFilesPlaceholderId,
                           SendToEditorFolderPlaceholderId};
    const int helpLineHeight = GetTextLineHeight(window);
    const int helpHeight = scale(EditorPlaceholderGap) + static_cast<int>(std::size(helpIds)) * helpLineHeight;
    const int helpWidth = GetWidestTextNeed(window, {SendToEditorPlaceholdersHeadingId, SendToEditorFilesPlaceholderId,
                                                     SendToEditorFolderPlaceholderId});
    // The width is the widest of three needs: a field of at least 80 plus Browse, the help text,
    // and the two buttons between margins. The right margin is then added. At 96 DPI with default
    // widths, fieldX is 96, so the first need is 96 + 80 + 88 + 6 = 270.
    const int minimumWidth = std::max({fieldX + scale(EditorMinimumFieldWidth) + browseWidth + smallGap,
                                       fieldX + helpWidth, 2 * margin + okWidth + smallGap + cancelWidth}) +
                             margin;
    // The height is three rows with their gaps, the help lines, the gap above the buttons, the
    // buttons and both margins.
    const int minimumHeight = margin + 3 * rowHeight + helpHeight + 3 * rowGap + buttonHeight + margin;
    if (growToFit) {
        GrowClientArea(window, minimumWidth, minimumHeight);
    }
    const SIZE area = SetMinimumLayoutSize(window, minimumWidth, minimumHeight);
    const int width = area.cx;
    // The fields stretch to the right margin, but never below the minimum field width.
    const int fieldWidth = std::max(scale(EditorMinimumFieldWidth), width - fieldX - margin);
    const int rows[] = {margin, margin + rowHeight + rowGap, margin + 2 * (rowHeight + rowGap)};
    PlaceLabelOnRow(window, SendToEditorNameLabelId, margin, rows[0], rowHeight, labelWidth);
    PlaceSingleLineEditOnRow(window, SendToEditorNameId, fieldX, rows[0], rowHeight, fieldWidth);
    PlaceLabelOnRow(window, SendToEditorExecutableLabelId, margin, rows[1], rowHeight, labelWidth);
    // Browse ends where the other fields end.
    PlaceSingleLineEditOnRow(window, SendToEditorExecutableId, fieldX, rows[1], rowHeight,
                             std::max(scale(EditorMinimumExecutableWidth), fieldWidth - browseWidth - smallGap));
    // The executable field is narrowed by Browse and a small gap, down to a minimum of 40.
    // Browse's right edge then lines up with the other fields' right edge.
    PlaceControl(window, SendToEditorBrowseId, fieldX + fieldWidth - browseWidth, rows[1], browseWidth, rowHeight);
    PlaceLabelOnRow(window, SendToEditorArgumentsLabelId, margin, rows[2], rowHeight, labelWidth);
    PlaceSingleLineEditOnRow(window, SendToEditorArgumentsId, fieldX, rows[2], rowHeight, fieldWidth);
    int helpY = rows[2] + rowHeight + scale(EditorPlaceholderGap);
    for (int id : helpIds) {
        PlaceControl(window, id, fieldX, helpY, std::max(0, width - fieldX - margin), helpLineHeight);
        helpY += helpLineHeight;
    }
    // The buttons follow the bottom of the laid-out area, with Cancel at the right margin and OK a
    // small gap to its left.
    const int buttonY = area.cy - margin - buttonHeight;
    const int cancelX = width - margin - cancelWidth;
    PlaceControl(window, SendToEditorOkId, cancelX - smallGap - okWidth, buttonY, okWidth, buttonHeight);
    PlaceControl(window, SendToEditorCancelId, cancelX, buttonY, cancelWidth, buttonHeight);
}


// Returns the selected row of the settings list, or -1 when the settings window is not open.
int GetSelectedSendToApplicationIndex() {
    const SendToSettingsState* state = FindSendToSettingsWindow();
    return state != nullptr ? GetFirstSelectedListRow(state->list) : -1;
}

// Does nothing when the settings window is closed.
void UpdateSendToSettingsButtons() {
    if (const SendToSettingsState* state = FindSendToSettingsWindow(); state != nullptr) {
        UpdateButtons(*state);
    }
}

// Rebuilds the settings list only while that window is open; the library itself is changed by the
// callers.
void RefreshSendToApplicationsList(int rowToSelect) {
    if (const SendToSettingsState* state = FindSendToSettingsWindow(); state != nullptr) {
        RefreshList(*state, rowToSelect);
    }
}

// Asks before removing. No is the default button, so Enter alone removes nothing.
void RemoveSelectedSendToApplication(HWND owner) {
    const int index = GetSelectedSendToApplicationIndex();
    if (index < 0 || index >= GetSendToApplicationCount()) {
        return;
    }
    // A copy, not a reference, so the comparison after the question checks the record as it was
    // when the question was asked.
    const SendToApplication application = currentLibrary.sendToApplications[static_cast<std::size_t>(index)];
    const std::wstring question =
        std::wstring(T(UiText::RemoveSendToPrefix)) + application.name + T(UiText::RemoveSendToSuffix);
    if (ShowMessageBox(owner, question, T(UiText::SendToWindowTitle), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
        IDYES) {
        return;
    }
    // The answer is for the application named in the question; anything else is left alone.
    if (index >= GetSendToApplicationCount() ||
        currentLibrary.sendToApplications[static_cast<std::size_t>(index)] != application) {
        return;
    }
    RemoveSendToApplication(currentLibrary, index);
    MarkAppStateDirty();
    const int count = GetSendToApplicationCount();
    // The selection stays on the same row, or moves to the new last row when the last one went.
    // Removing row 2 of 3 selects row 1; removing the only record selects nothing.
    RefreshSendToApplicationsList(count == 0 ? -1 : std::min(index, count - 1));
}

void MoveSelectedSendToApplication(int direction) {
    // Only one step up or down is allowed.
    if (direction != -1 && direction != 1) {
        return;
    }
    const int index = GetSelectedSendToApplicationIndex();
    const int destination = index + direction;
    // A move past either end is refused, for example row 0 with direction -1, which gives
    // destination -1.
    if (index < 0 || index >= GetSendToApplicationCount() || destination < 0 ||
        destination >= GetSendToApplicationCount()) {
        return;
    }
    MoveSendToApplication(currentLibrary, index, direction);
    MarkAppStateDirty();
    // The selection follows the moved record to its new row.
    RefreshSendToApplicationsList(destination);
}

// Fills the editor's executable field from the open-file dialog, starting from the field's current
// text.
void BrowseForSendToExecutable(HWND owner) {
    const SendToEditorState* editor = FindSendToEditor();
    if (editor == nullptr || editor->executable == nullptr) {
        return;
    }
    std::vector<wchar_t> buffer(BrowseBufferLength, L'\0');
    const std::wstring current = GetControlText(editor->executable);
    // The field's text is used only if it fits with at least one terminating zero left after it; a
    // longer text starts the dialog empty.
    if (current.size() < BrowseBufferLength) {
        std::copy(current.begin(), current.end(), buffer.begin());
    }
    if (!AskForExecutable(owner, buffer)) {
        // The dialog refuses to open on a typed text that is no file name at all; the user still
        // gets to choose, starting from nothing.
        if (buffer[0] == L'\0' || uiSeam.getCommonDialogError() != FNERR_INVALIDFILENAME) {
            return;
        }
        std::fill(buffer.begin(), buffer.end(), L'\0');
        if (!AskForExecutable(owner, buffer)) {
            return;
        }
    }
    // The editor may have gone while the dialog was open.
    if (editor = FindSendToEditor(); editor != nullptr && editor->executable != nullptr) {
        SetWindowTextW(editor->executable, buffer.data());
    }
}
