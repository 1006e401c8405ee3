#include "main/windows/send_to_windows.h"

#include "app_state/app_state.h"
#include "main/session/app_session.h"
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
#include <string>
#include <utility>
#include <vector>

HWND sendToSettingsWindow = nullptr;
HWND sendToList = nullptr;
HWND sendToAddButton = nullptr;
HWND sendToEditButton = nullptr;
HWND sendToRemoveButton = nullptr;
HWND sendToCloseButton = nullptr;
HWND sendToMoveUpButton = nullptr;
HWND sendToMoveDownButton = nullptr;
HWND sendToEditorWindow = nullptr;
HWND sendToEditorName = nullptr;
HWND sendToEditorExecutable = nullptr;
HWND sendToEditorArguments = nullptr;
int sendToEditorIndex = -1;

namespace {

constexpr DWORD SecondaryWindowExtendedStyle = WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;

constexpr int SettingsWindowWidth = 760;
constexpr int SettingsWindowHeight = 460;
constexpr int SettingsMargin = 12;
constexpr int SettingsButtonWidth = 90;
constexpr int SettingsButtonHeight = 30;
constexpr int SettingsButtonGap = 8;
constexpr int SettingsMoveButtonWidth = 48;
constexpr int NameColumnWidth = 220;
constexpr int ExecutableColumnWidth = 480;
constexpr int MinimumColumnWidth = 100;
// Room for the list's frame and vertical scroll bar, so the columns fit without a horizontal one.
constexpr int ColumnAreaAllowance = 29;

constexpr int EditorWindowWidth = 650;
constexpr int EditorWindowHeight = 210;
constexpr int EditorMargin = 14;
constexpr int EditorLabelWidth = 82;
constexpr int EditorRowHeight = 25;
constexpr int EditorRowGap = 12;
constexpr int EditorBrowseWidth = 88;
constexpr int EditorSmallGap = 6;  // between the executable field and Browse, and between OK and Cancel
constexpr int EditorFieldX = 96;
constexpr int EditorMinimumFieldWidth = 80;
constexpr int EditorMinimumExecutableWidth = 40;
constexpr int EditorOkWidth = 78;
constexpr int EditorCancelWidth = 82;
constexpr int EditorButtonHeight = 28;

// Long paths are allowed; the dialog gets room for the longest one Windows knows.
constexpr std::size_t BrowseBufferLength = 32768;

// The editor is opened after the double click has been handled, not from inside the list view's
// notification.
constexpr UINT MessageEditSelectedSendToApplication = WM_APP + 1;

// The control that had the keyboard focus when the window was last deactivated.
HWND settingsFocus = nullptr;
HWND editorFocus = nullptr;

void PlaceControl(HWND window, int id, int x, int y, int width, int height) {
    if (HWND control = GetDlgItem(window, id); control != nullptr) {
        MoveWindow(control, x, y, width, height, TRUE);
    }
}

int GetSendToApplicationCount() {
    return static_cast<int>(currentLibrary.sendToApplications.size());
}

// A disabled control cannot keep the focus; it goes to the list so the keyboard still works.
void SetButtonEnabled(HWND button, bool enabled) {
    if (button == nullptr) {
        return;
    }
    if (!enabled && GetFocus() == button && sendToList != nullptr) {
        SetFocus(sendToList);
    }
    EnableWindow(button, enabled ? TRUE : FALSE);
}

// Enter presses the focused push button, as in a dialog box, and otherwise the default button.
LRESULT GetDefaultButtonId(HWND window, int defaultId) {
    HWND focus = GetFocus();
    if (focus != nullptr && GetParent(focus) == window && IsWindowEnabled(focus) &&
        (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0) {
        return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
    }
    return MAKELRESULT(defaultId, DC_HASDEFID);
}

// The window keeps its focused control across deactivation, like a dialog box.
void RememberFocus(HWND window, WPARAM activation, HWND& remembered) {
    if (LOWORD(activation) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window, focus)) {
            remembered = focus;
        }
    }
}

void RestoreFocus(HWND window, HWND remembered, HWND fallback) {
    if (remembered != nullptr && IsChild(window, remembered) && IsWindowEnabled(remembered)) {
        SetFocus(remembered);
    } else if (fallback != nullptr) {
        SetFocus(fallback);
    }
}

void ResetSettingsHandles() {
    sendToSettingsWindow = nullptr;
    sendToList = nullptr;
    sendToAddButton = nullptr;
    sendToEditButton = nullptr;
    sendToRemoveButton = nullptr;
    sendToCloseButton = nullptr;
    sendToMoveUpButton = nullptr;
    sendToMoveDownButton = nullptr;
    settingsFocus = nullptr;
}

void ResetEditorHandles() {
    sendToEditorWindow = nullptr;
    sendToEditorName = nullptr;
    sendToEditorExecutable = nullptr;
    sendToEditorArguments = nullptr;
    editorFocus = nullptr;
}

LRESULT OnSettingsCreate(HWND window) {
    sendToSettingsWindow = window;
    sendToList = CreateChildControl(window, WC_LISTVIEWW, L"", WS_EX_CLIENTEDGE,
                             WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, SendToListId);
    sendToAddButton = CreateChildControl(window, L"Button", T(UiText::Add), 0, WS_TABSTOP, SendToAddButtonId);
    sendToEditButton = CreateChildControl(window, L"Button", T(UiText::Edit), 0, WS_TABSTOP, SendToEditButtonId);
    sendToRemoveButton = CreateChildControl(window, L"Button", T(UiText::Remove), 0, WS_TABSTOP, SendToRemoveButtonId);
    sendToMoveUpButton = CreateChildControl(window, L"Button", L"\u2191", 0, WS_TABSTOP, SendToMoveUpButtonId);
    sendToMoveDownButton = CreateChildControl(window, L"Button", L"\u2193", 0, WS_TABSTOP, SendToMoveDownButtonId);
    sendToCloseButton =
        CreateChildControl(window, L"Button", T(UiText::Close), 0, WS_TABSTOP | BS_DEFPUSHBUTTON, SendToCloseButtonId);
    for (HWND control : {sendToList, sendToAddButton, sendToEditButton, sendToRemoveButton, sendToMoveUpButton,
                         sendToMoveDownButton, sendToCloseButton}) {
        if (control == nullptr) {
            return -1;
        }
    }
    SendMessageW(sendToList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    InsertColumn(sendToList, 0, T(UiText::Name), NameColumnWidth);
    InsertColumn(sendToList, 1, T(UiText::Executable), ExecutableColumnWidth);
    LayoutSendToSettings(window);
    RefreshSendToApplicationsList(-1);
    return 0;
}

void OnSettingsCommand(HWND window, WPARAM wParam) {
    if (HIWORD(wParam) != BN_CLICKED) {
        return;
    }
    switch (LOWORD(wParam)) {
    case SendToAddButtonId:
        ShowSendToApplicationEditor(-1);
        break;
    case SendToEditButtonId:
        // Without a selection there is nothing to edit; Edit is disabled then anyway.
        if (const int index = GetSelectedSendToApplicationIndex(); index >= 0) {
            ShowSendToApplicationEditor(index);
        }
        break;
    case SendToRemoveButtonId:
        RemoveSelectedSendToApplication(window);
        break;
    case SendToMoveUpButtonId:
        MoveSelectedSendToApplication(-1);
        break;
    case SendToMoveDownButtonId:
        MoveSelectedSendToApplication(1);
        break;
    case SendToCloseButtonId:
    case IDCANCEL:  // Esc
        SendMessageW(window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void OnSettingsNotify(HWND window, const NMHDR& header) {
    if (header.hwndFrom != sendToList || sendToList == nullptr) {
        return;
    }
    if (header.code == LVN_ITEMCHANGED) {
        UpdateSendToSettingsButtons();
    } else if (header.code == NM_DBLCLK) {
        PostMessageW(window, MessageEditSelectedSendToApplication, 0, 0);
    }
}

LRESULT OnEditorCreate(HWND window) {
    sendToEditorWindow = window;
    const DWORD fieldStyle = WS_TABSTOP | ES_AUTOHSCROLL;
    const auto label = [window](UiText text, int id) {
        return CreateChildControl(window, L"Static", std::wstring(T(text)) + L":", 0, 0, id);
    };
    const auto field = [window, fieldStyle](int id) {
        return CreateChildControl(window, L"Edit", L"", WS_EX_CLIENTEDGE, fieldStyle, id);
    };
    const HWND labels[] = {
        label(UiText::Name, SendToEditorNameLabelId),
        label(UiText::Executable, SendToEditorExecutableLabelId),
        label(UiText::Arguments, SendToEditorArgumentsLabelId),
    };
    sendToEditorName = field(SendToEditorNameId);
    sendToEditorExecutable = field(SendToEditorExecutableId);
    sendToEditorArguments = field(SendToEditorArgumentsId);
    const HWND buttons[] = {
        CreateChildControl(window, L"Button", T(UiText::Browse), 0, WS_TABSTOP, SendToEditorBrowseId),
        CreateChildControl(window, L"Button", T(UiText::Ok), 0, WS_TABSTOP | BS_DEFPUSHBUTTON, SendToEditorOkId),
        CreateChildControl(window, L"Button", T(UiText::Cancel), 0, WS_TABSTOP, SendToEditorCancelId),
    };
    for (HWND control : {labels[0], labels[1], labels[2], sendToEditorName, sendToEditorExecutable,
                         sendToEditorArguments, buttons[0], buttons[1], buttons[2]}) {
        if (control == nullptr) {
            return -1;
        }
    }
    if (sendToEditorIndex >= 0 && sendToEditorIndex < GetSendToApplicationCount()) {
        const SendToApplication& application = currentLibrary.sendToApplications[static_cast<std::size_t>(sendToEditorIndex)];
        SetWindowTextW(sendToEditorName, application.name.c_str());
        SetWindowTextW(sendToEditorExecutable, application.executablePath.c_str());
        SetWindowTextW(sendToEditorArguments, application.arguments.c_str());
    }
    LayoutSendToEditor(window);
    return 0;
}

// Stores the editor's record when it passes the checks; otherwise the editor stays open with the
// user's input and the check's message.
void AcceptSendToEditor(HWND window) {
    SendToApplication application;
    application.name = GetControlText(sendToEditorName);
    application.executablePath = GetControlText(sendToEditorExecutable);
    application.arguments = GetControlText(sendToEditorArguments);
    if (!ValidateSendToApplication(window, application, sendToEditorIndex)) {
        return;
    }
    int row = -1;
    if (sendToEditorIndex < 0) {
        if (AddSendToApplication(currentLibrary, std::move(application)).applied) {
            row = GetSendToApplicationCount() - 1;
        }
    } else if (ReplaceSendToApplication(currentLibrary, sendToEditorIndex, std::move(application)).applied) {
        row = sendToEditorIndex;
    }
    if (row >= 0) {
        MarkAppStateDirty();
        RefreshSendToApplicationsList(row);
    }
    CloseSecondaryWindow(window);
}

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
    case IDCANCEL:  // Esc
        CloseSecondaryWindow(window);
        break;
    default:
        break;
    }
}

// Fills buffer with the dialog's choice; false on cancel or failure.
bool AskForExecutable(HWND owner, std::vector<wchar_t>& buffer) {
    OPENFILENAMEW dialog =
        MakeFileDialogRequest(owner, T(UiText::ApplicationsFilter), buffer, T(UiText::SelectExecutableTitle), L"exe",
                              OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
    return uiSeam.getOpenFileName(&dialog) != FALSE;
}

}  // namespace

void ShowSendToApplications(HWND owner) {
    if (sendToSettingsWindow != nullptr) {
        SetForegroundWindow(sendToSettingsWindow);
        return;
    }
    HWND window = CreateCenteredWindow(owner, SendToSettingsWindowClassName, T(UiText::SendToWindowTitle),
                                       SecondaryWindowExtendedStyle, WS_OVERLAPPEDWINDOW, SettingsWindowWidth,
                                       SettingsWindowHeight);
    if (window == nullptr) {
        return;
    }
    RunModalWindowLoop(owner, window);
}

LRESULT CALLBACK SendToSettingsWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnSettingsCreate(window);
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
            LayoutSendToSettings(window);
        }
        return 0;
    case WM_COMMAND:
        OnSettingsCommand(window, wParam);
        return 0;
    case WM_NOTIFY:
        OnSettingsNotify(window, *reinterpret_cast<const NMHDR*>(lParam));
        return 0;
    case MessageEditSelectedSendToApplication:
        ShowSendToApplicationEditor(GetSelectedSendToApplicationIndex());
        return 0;
    case DM_GETDEFID:
        return GetDefaultButtonId(window, SendToCloseButtonId);
    case WM_ACTIVATE:
        RememberFocus(window, wParam, settingsFocus);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETFOCUS:
        RestoreFocus(window, settingsFocus, sendToList);
        return 0;
    case WM_CLOSE:
        CloseSecondaryWindow(window);
        return 0;
    case WM_DESTROY:
        ResetSettingsHandles();
        ReturnToOwnerWindow(GetWindow(window, GW_OWNER));
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void ShowSendToApplicationEditor(int applicationIndex) {
    // One editor at a time: a second request (a queued double click) waits for none.
    if (sendToEditorWindow != nullptr) {
        return;
    }
    if (applicationIndex < -1 || applicationIndex >= GetSendToApplicationCount()) {
        return;
    }
    if (applicationIndex == -1 && currentLibrary.sendToApplications.size() >= MaximumSendToApplications) {
        return;
    }
    sendToEditorIndex = applicationIndex;
    const UiText title = applicationIndex < 0 ? UiText::AddSendToApplication : UiText::EditSendToApplication;
    HWND owner = sendToSettingsWindow;
    HWND window = CreateCenteredWindow(owner, SendToEditorWindowClassName, T(title), SecondaryWindowExtendedStyle,
                                       WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, EditorWindowWidth, EditorWindowHeight);
    if (window == nullptr) {
        return;
    }
    RunModalWindowLoop(owner, window);
}

LRESULT CALLBACK SendToEditorWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnEditorCreate(window);
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
            LayoutSendToEditor(window);
        }
        return 0;
    case WM_COMMAND:
        OnEditorCommand(window, wParam);
        return 0;
    case DM_GETDEFID:
        return GetDefaultButtonId(window, SendToEditorOkId);
    case WM_ACTIVATE:
        RememberFocus(window, wParam, editorFocus);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETFOCUS:
        RestoreFocus(window, editorFocus, sendToEditorName);
        return 0;
    case WM_CLOSE:
        CloseSecondaryWindow(window);
        return 0;
    case WM_DESTROY:
        ResetEditorHandles();
        ReturnToOwnerWindow(GetWindow(window, GW_OWNER));
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void LayoutSendToSettings(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    const int buttonY = height - SettingsMargin - SettingsButtonHeight;
    PlaceControl(window, SendToListId, SettingsMargin, SettingsMargin, width - 2 * SettingsMargin,
                 std::max(0, height - 2 * SettingsMargin - SettingsButtonHeight - SettingsButtonGap));
    int x = SettingsMargin;
    for (int id : {SendToAddButtonId, SendToEditButtonId, SendToRemoveButtonId}) {
        PlaceControl(window, id, x, buttonY, SettingsButtonWidth, SettingsButtonHeight);
        x += SettingsButtonWidth + SettingsButtonGap;
    }
    const int closeX = width - SettingsMargin - SettingsButtonWidth;
    const int moveDownX = closeX - SettingsButtonGap - SettingsMoveButtonWidth;
    const int moveUpX = moveDownX - SettingsButtonGap - SettingsMoveButtonWidth;
    PlaceControl(window, SendToMoveUpButtonId, moveUpX, buttonY, SettingsMoveButtonWidth, SettingsButtonHeight);
    PlaceControl(window, SendToMoveDownButtonId, moveDownX, buttonY, SettingsMoveButtonWidth, SettingsButtonHeight);
    PlaceControl(window, SendToCloseButtonId, closeX, buttonY, SettingsButtonWidth, SettingsButtonHeight);
    if (HWND list = GetDlgItem(window, SendToListId); list != nullptr) {
        SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, std::max(MinimumColumnWidth, width / 3));
        SendMessageW(list, LVM_SETCOLUMNWIDTH, 1,
                     std::max(MinimumColumnWidth, width - width / 3 - ColumnAreaAllowance));
    }
}

void LayoutSendToEditor(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right;
    const int fieldWidth = std::max(EditorMinimumFieldWidth, width - EditorFieldX - EditorMargin);
    const int rows[] = {EditorMargin, EditorMargin + EditorRowHeight + EditorRowGap,
                        EditorMargin + 2 * (EditorRowHeight + EditorRowGap)};
    PlaceControl(window, SendToEditorNameLabelId, EditorMargin, rows[0], EditorLabelWidth, EditorRowHeight);
    PlaceControl(window, SendToEditorNameId, EditorFieldX, rows[0], fieldWidth, EditorRowHeight);
    PlaceControl(window, SendToEditorExecutableLabelId, EditorMargin, rows[1], EditorLabelWidth, EditorRowHeight);
    // Browse ends where the other fields end.
    PlaceControl(window, SendToEditorExecutableId, EditorFieldX, rows[1],
                 std::max(EditorMinimumExecutableWidth, fieldWidth - EditorBrowseWidth - EditorSmallGap),
                 EditorRowHeight);
    PlaceControl(window, SendToEditorBrowseId, EditorFieldX + fieldWidth - EditorBrowseWidth, rows[1],
                 EditorBrowseWidth, EditorRowHeight);
    PlaceControl(window, SendToEditorArgumentsLabelId, EditorMargin, rows[2], EditorLabelWidth, EditorRowHeight);
    PlaceControl(window, SendToEditorArgumentsId, EditorFieldX, rows[2], fieldWidth, EditorRowHeight);
    const int buttonY = client.bottom - EditorMargin - EditorButtonHeight;
    const int cancelX = width - EditorMargin - EditorCancelWidth;
    PlaceControl(window, SendToEditorOkId, cancelX - EditorSmallGap - EditorOkWidth, buttonY, EditorOkWidth,
                 EditorButtonHeight);
    PlaceControl(window, SendToEditorCancelId, cancelX, buttonY, EditorCancelWidth, EditorButtonHeight);
}

int GetSelectedSendToApplicationIndex() {
    if (sendToList == nullptr) {
        return -1;
    }
    return static_cast<int>(
        SendMessageW(sendToList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
}

void UpdateSendToSettingsButtons() {
    if (sendToSettingsWindow == nullptr) {
        return;
    }
    const int count = GetSendToApplicationCount();
    const int selected = GetSelectedSendToApplicationIndex();
    const bool hasSelection = selected >= 0 && selected < count;
    SetButtonEnabled(sendToAddButton, currentLibrary.sendToApplications.size() < MaximumSendToApplications);
    SetButtonEnabled(sendToEditButton, hasSelection);
    SetButtonEnabled(sendToRemoveButton, hasSelection);
    SetButtonEnabled(sendToMoveUpButton, hasSelection && selected > 0);
    SetButtonEnabled(sendToMoveDownButton, hasSelection && selected + 1 < count);
}

void RefreshSendToApplicationsList(int rowToSelect) {
    if (sendToList == nullptr) {
        return;
    }
    SuspendListRedraw(sendToList);
    SendMessageW(sendToList, LVM_DELETEALLITEMS, 0, 0);
    for (int index = 0; index < GetSendToApplicationCount(); ++index) {
        const SendToApplication& application = currentLibrary.sendToApplications[static_cast<std::size_t>(index)];
        const int row = InsertListItem(sendToList, index, application.name);
        if (row >= 0) {
            SetListItemText(sendToList, row, 1, application.executablePath);
        }
    }
    const int rowCount = static_cast<int>(SendMessageW(sendToList, LVM_GETITEMCOUNT, 0, 0));
    if (rowToSelect >= 0 && rowToSelect < rowCount) {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(sendToList, LVM_SETITEMSTATE, static_cast<WPARAM>(rowToSelect), reinterpret_cast<LPARAM>(&item));
        SendMessageW(sendToList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(rowToSelect), FALSE);
    }
    ResumeListRedraw(sendToList);
    UpdateSendToSettingsButtons();
}

void RemoveSelectedSendToApplication(HWND owner) {
    const int index = GetSelectedSendToApplicationIndex();
    if (index < 0 || index >= GetSendToApplicationCount()) {
        return;
    }
    const SendToApplication application = currentLibrary.sendToApplications[static_cast<std::size_t>(index)];
    const std::wstring question =
        std::wstring(T(UiText::RemoveSendToPrefix)) + application.name + T(UiText::RemoveSendToSuffix);
    if (ShowMessageBox(owner, question, T(UiText::SendToWindowTitle), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
        IDYES) {
        return;
    }
    // The answer is for the application named in the question; anything else is left alone.
    if (index >= GetSendToApplicationCount() || currentLibrary.sendToApplications[static_cast<std::size_t>(index)] != application) {
        return;
    }
    RemoveSendToApplication(currentLibrary, index);
    MarkAppStateDirty();
    const int count = GetSendToApplicationCount();
    RefreshSendToApplicationsList(count == 0 ? -1 : std::min(index, count - 1));
}

void MoveSelectedSendToApplication(int direction) {
    if (direction != -1 && direction != 1) {
        return;
    }
    const int index = GetSelectedSendToApplicationIndex();
    const int destination = index + direction;
    if (index < 0 || index >= GetSendToApplicationCount() || destination < 0 ||
        destination >= GetSendToApplicationCount()) {
        return;
    }
    MoveSendToApplication(currentLibrary, index, direction);
    MarkAppStateDirty();
    RefreshSendToApplicationsList(destination);
}

void BrowseForSendToExecutable(HWND owner) {
    if (sendToEditorExecutable == nullptr) {
        return;
    }
    std::vector<wchar_t> buffer(BrowseBufferLength, L'\0');
    const std::wstring current = GetControlText(sendToEditorExecutable);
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
    if (sendToEditorExecutable != nullptr) {
        SetWindowTextW(sendToEditorExecutable, buffer.data());
    }
}
