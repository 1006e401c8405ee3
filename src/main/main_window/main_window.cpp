#include "main/main_window/main_window.h"

#include "main/main_window/commands.h"

#include "main/session/app_session.h"
#include "main/win32/list_tooltips.h"
#include "main/win32/list_view.h"
#include "main/panes/playlist_pane.h"
#include "main/panes/send_to.h"
#include "main/session/session.h"
#include "main/panes/shell_commands.h"
#include "main/panes/track_import.h"
#include "main/panes/track_pane.h"
#include "main/win32/ui_seam.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstddef>

namespace {

constexpr int StatusFontPoints = 11;
constexpr int StatusTextMargin = 10;
constexpr int PlaylistColumnMargin = 4;
constexpr int DefaultScreenDpi = 96;

// Set once WM_CREATE has succeeded. A window whose creation failed is destroyed at once, and its
// WM_DESTROY must not end the message loop: the start-up failure box still has to be answered.
bool mainWindowCreated = false;

int GetClientHeight(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client.bottom;
}

HWND CreateListView(HWND window, HINSTANCE instance, DWORD style) {
    return CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, 0, 0, 0, 0,
                           window, nullptr, instance, nullptr);
}

LRESULT OnCreate(HWND window, const CREATESTRUCTW& creation) {
    if (!CreateMainMenuBar(window)) {
        return -1;
    }
    playlistListView =
        CreateListView(window, creation.hInstance, LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS);
    // Owner data: the list asks for cell texts as it draws, so 100,000 tracks show at once.
    trackListView = CreateListView(window, creation.hInstance, LVS_SHOWSELALWAYS | LVS_OWNERDATA);
    statusText = CreateWindowExW(WS_EX_STATICEDGE, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE,
                                 0, 0, 0, 0, window, nullptr, creation.hInstance, nullptr);
    if (playlistListView == nullptr || trackListView == nullptr || statusText == nullptr) {
        return -1;
    }
    if (!InitializeListTooltip(window, playlistListView, playlistTooltipState, PlaylistTooltipSubclassId) ||
        !InitializeListTooltip(window, trackListView, trackTooltipState, TrackTooltipSubclassId)) {
        return -1;
    }
    playlistTooltip = playlistTooltipState.tooltip;
    trackTooltip = trackTooltipState.tooltip;
    InitializeStatusFont();
    for (HWND list : {playlistListView, trackListView}) {
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    }
    InsertColumn(playlistListView, 0, T(UiText::PlaylistHeader), currentLibrary.splitterX);
    RefreshPlaylistList(playlistListView);
    RebuildTrackListColumns();
    DragAcceptFiles(window, TRUE);
    SetTimer(window, AppStateTimerId, AppStateTimerIntervalMs, nullptr);
    mainWindowCreated = true;
    return 0;
}

LRESULT OnCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (RunMainWindowCommand(window, wParam)) {
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool SelectionBitChanged(UINT oldState, UINT newState) {
    return ((oldState ^ newState) & LVIS_SELECTED) != 0;
}

// A double-clicked track goes to the first Send To application.
void SendDoubleClickedTrack(HWND window, const NMITEMACTIVATE& activation) {
    if (currentLibrary.sendToApplications.empty()) {
        return;
    }
    LVHITTESTINFO hit{};
    hit.pt = activation.ptAction;
    SendMessageW(trackListView, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (hit.iItem >= 0) {
        SendTracksToApplication(window, {hit.iItem}, 0);
    }
}

LRESULT OnTrackListNotify(HWND window, const NMHDR& header) {
    switch (header.code) {
    case LVN_GETDISPINFOW:
        FillTrackListCell(*reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
        return 0;
    case LVN_ITEMCHANGED: {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if (!isRefreshingTrackList && (change.uChanged & LVIF_STATE) != 0 &&
            SelectionBitChanged(change.uOldState, change.uNewState)) {
            RefreshStatusBar();
        }
        return 0;
    }
    case LVN_ODSTATECHANGED: {
        // Range selections (Shift+click, Ctrl+A) of an owner-data list arrive as one notification.
        const auto& change = reinterpret_cast<const NMLVODSTATECHANGE&>(header);
        if (!isRefreshingTrackList && SelectionBitChanged(change.uOldState, change.uNewState)) {
            RefreshStatusBar();
        }
        return 0;
    }
    case NM_DBLCLK:
        SendDoubleClickedTrack(window, reinterpret_cast<const NMITEMACTIVATE&>(header));
        return 0;
    case LVN_BEGINDRAG:
        StartSelectedTrackDrag(reinterpret_cast<const NMLISTVIEW&>(header).iItem);
        return 0;
    case LVN_KEYDOWN:
        RunListKey(window, ShortcutPlace::TrackList, reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey);
        return 0;
    default:
        return 0;
    }
}

LRESULT OnPlaylistListNotify(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
    switch (header.code) {
    case LVN_ITEMCHANGED: {
        if (isRefreshingPlaylistList) {
            return 0;
        }
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        const int playlistIndex = GetPlaylistIndexFromVisibleRow(change.iItem);
        const bool becameSelected = (change.uChanged & LVIF_STATE) != 0 && (change.uNewState & LVIS_SELECTED) != 0 &&
                                    (change.uOldState & LVIS_SELECTED) == 0;
        if (becameSelected && playlistIndex >= 0) {
            if (ChangesLibrary(SelectPlaylist(currentLibrary, playlistIndex))) {
                MarkAppStateDirty();
            }
            RefreshSelectedTrackList();
        }
        return 0;
    }
    case LVN_BEGINLABELEDITW: {
        const auto& edit = reinterpret_cast<const NMLVDISPINFOW&>(header);
        const int playlistIndex = GetPlaylistIndexFromVisibleRow(edit.item.iItem);
        if (playlistIndex < 0) {
            return 1;
        }
        PostMessageW(window, MessagePreparePlaylistLabelEdit, static_cast<WPARAM>(playlistIndex), 0);
        return 0;
    }
    case LVN_ENDLABELEDITW: {
        const auto& edit = reinterpret_cast<const NMLVDISPINFOW&>(header);
        const int playlistIndex = GetPlaylistIndexFromVisibleRow(edit.item.iItem);
        if (!isRefreshingPlaylistList && playlistIndex >= 0 && edit.item.pszText != nullptr &&
            HasVisibleName(edit.item.pszText)) {
            RenamePlaylist(currentLibrary, playlistIndex, edit.item.pszText);
            // A click on another playlist can select it before the edit ends: the renamed one is
            // selected again, and the track list shows it.
            if (SelectPlaylist(currentLibrary, playlistIndex).selection) {
                RefreshSelectedTrackList();
            }
            MarkAppStateDirty();
            PostMessageW(window, MessageRefreshPlaylistList, 0, 0);
        }
        // The list never keeps the typed text: the posted rebuild shows the name with its indentation.
        return 0;
    }
    case NM_CLICK: {
        const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
        const int groupIndex = GetGroupIndexFromVisibleRow(click.iItem);
        if (groupIndex >= 0) {
            PostMessageW(window, MessageTogglePlaylistGroup, static_cast<WPARAM>(groupIndex), 0);
        }
        return 0;
    }
    case LVN_KEYDOWN: {
        const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
        const int focusedRow = static_cast<int>(SendMessageW(playlistListView, LVM_GETNEXTITEM,
                                                             static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED, 0)));
        // On a group row the playlist keys do nothing: the selected playlist is not the row in view.
        if (GetPlaylistIndexFromVisibleRow(focusedRow) >= 0) {
            RunListKey(window, ShortcutPlace::PlaylistList, key.wVKey);
        }
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT OnNotify(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
    // Only a divider drag needs the header; cell requests, which come for every cell drawn, do not.
    const bool endsDividerDrag = header.code == HDN_ENDTRACKW || header.code == HDN_ENDTRACKA;
    if (endsDividerDrag && trackListView != nullptr &&
        header.hwndFrom == reinterpret_cast<HWND>(SendMessageW(trackListView, LVM_GETHEADER, 0, 0))) {
        SaveCurrentTrackColumnWidths();
        MarkAppStateDirty();
        return 0;
    }
    if (header.hwndFrom == trackListView) {
        return OnTrackListNotify(window, header);
    }
    if (header.hwndFrom == playlistListView) {
        // Playlists cannot be dragged.
        if (header.code == LVN_BEGINDRAG) {
            return 0;
        }
        return OnPlaylistListNotify(window, message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void PreparePlaylistLabelEdit(WPARAM playlistIndex) {
    HWND edit = reinterpret_cast<HWND>(SendMessageW(playlistListView, LVM_GETEDITCONTROL, 0, 0));
    if (edit == nullptr || playlistIndex >= currentLibrary.playlists.size()) {
        return;
    }
    SetWindowTextW(edit, currentLibrary.playlists[playlistIndex].name.c_str());
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

void TogglePlaylistGroup(WPARAM groupIndex) {
    if (groupIndex >= currentLibrary.playlistGroups.size()) {
        return;
    }
    ToggleGroupExpanded(currentLibrary, static_cast<int>(groupIndex));
    MarkAppStateDirty();
    RefreshPlaylistList(playlistListView);
}

void OnPaint(HWND window) {
    PAINTSTRUCT paint{};
    HDC context = BeginPaint(window, &paint);
    if (context != nullptr) {
        const int splitterX = currentLibrary.splitterX;
        const RECT splitter{splitterX, 0, splitterX + SplitterWidth, std::max(0, GetClientHeight(window) - statusHeight)};
        FillRect(context, &splitter, GetSysColorBrush(COLOR_BTNFACE));
        EndPaint(window, &paint);
    }
}

bool OnSetCursor(HWND window, LPARAM lParam) {
    if (LOWORD(lParam) != HTCLIENT) {
        return false;
    }
    POINT cursor{};
    if (!GetCursorPos(&cursor) || !ScreenToClient(window, &cursor) || !IsPointOnSplitter(window, cursor)) {
        return false;
    }
    SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
    return true;
}

void EndSplitterDrag() {
    if (isDraggingSplitter && currentLibrary.splitterX != splitterXAtDragStart) {
        MarkAppStateDirty();
    }
    isDraggingSplitter = false;
}

void OnMove(HWND window) {
    if (IsIconic(window)) {
        return;
    }
    RECT rectangle{};
    if (!GetWindowRect(window, &rectangle)) {
        return;
    }
    if (ChangesLibrary(RecordWindowPosition(currentLibrary, rectangle.left, rectangle.top))) {
        MarkAppStateDirty();
    }
}

void OnSize(HWND window, WPARAM sizeType) {
    // A minimized window has an empty client area; laying that out would lose the user's splitter.
    if (sizeType == SIZE_MINIMIZED) {
        return;
    }
    LayoutChildren(window);
    RECT rectangle{};
    if (!GetWindowRect(window, &rectangle)) {
        return;
    }
    const int width = rectangle.right - rectangle.left;
    const int height = rectangle.bottom - rectangle.top;
    if (width >= MinimumWindowWidth && height >= MinimumWindowHeight &&
        ChangesLibrary(RecordWindowSize(currentLibrary, width, height))) {
        MarkAppStateDirty();
    }
}

// Closing never drops unsaved changes: when the save fails, the user retries once the disk has room
// or the program holding the file lets go, or cancels and keeps the window with everything in it.
void OnClose(HWND window) {
    while (appStateDirty) {
        AppStateSaveFailure failure;
        if (WriteCurrentAppState(&failure)) {
            break;
        }
        if (ShowMessageBox(window, FormatStateSaveFailedMessage(failure), WindowTitle,
                           MB_ICONWARNING | MB_RETRYCANCEL) != IDRETRY) {
            return;
        }
    }
    DestroyWindow(window);
}

void OnDestroy(HWND window) {
    KillTimer(window, AppStateTimerId);
    for (HWND* tooltip : {&playlistTooltip, &trackTooltip}) {
        if (*tooltip != nullptr) {
            DestroyWindow(*tooltip);
            *tooltip = nullptr;
        }
    }
    playlistTooltipState = ListTooltipState{};
    trackTooltipState = ListTooltipState{};
    if (statusFont != nullptr) {
        DeleteObject(statusFont);
        statusFont = nullptr;
    }
    mainWindow = nullptr;
    playlistListView = nullptr;
    trackListView = nullptr;
    statusText = nullptr;
    ForgetMainMenus();
    if (mainWindowCreated) {
        mainWindowCreated = false;
        PostQuitMessage(0);
    }
}

}  // namespace

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnCreate(window, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_COMMAND:
        return OnCommand(window, message, wParam, lParam);
    case WM_NOTIFY:
        return OnNotify(window, message, wParam, lParam);
    case MessageRefreshPlaylistList:
        RefreshPlaylistList(playlistListView);
        return 0;
    case MessagePreparePlaylistLabelEdit:
        PreparePlaylistLabelEdit(wParam);
        return 0;
    case MessageTogglePlaylistGroup:
        TogglePlaylistGroup(wParam);
        return 0;
    case WM_CONTEXTMENU:
        ResetListTooltip(playlistTooltipState);
        ResetListTooltip(trackTooltipState);
        if (reinterpret_cast<HWND>(wParam) == playlistListView) {
            ShowPlaylistContextMenu(window, lParam);
            return 0;
        }
        if (reinterpret_cast<HWND>(wParam) == trackListView) {
            ShowTrackContextMenu(window, lParam);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_INITMENUPOPUP:
        if (reinterpret_cast<HMENU>(wParam) != trackSendToMenu) {
            UpdateMainMenuState();
        }
        return 0;
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_SETCURSOR:
        if (OnSetCursor(window, lParam)) {
            return TRUE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_LBUTTONDOWN: {
        const POINT point = PointFromLParam(lParam);
        if (IsPointOnSplitter(window, point)) {
            isDraggingSplitter = true;
            splitterXAtDragStart = currentLibrary.splitterX;
            splitterDragOffset = point.x - currentLibrary.splitterX;
            SetCapture(window);
            SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (isDraggingSplitter) {
            SetSplitterPosition(currentLibrary, PointFromLParam(lParam).x - splitterDragOffset);
            LayoutChildren(window);
        }
        return 0;
    case WM_LBUTTONUP:
        if (isDraggingSplitter) {
            // Releasing the capture sends WM_CAPTURECHANGED, which must find the drag already over.
            EndSplitterDrag();
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        EndSplitterDrag();
        return 0;
    case WM_CANCELMODE:
        EndSplitterDrag();
        if (GetCapture() == window) {
            ReleaseCapture();
        }
        return 0;
    case WM_GETMINMAXINFO: {
        auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
        limits.ptMinTrackSize = POINT{MinimumWindowWidth, MinimumWindowHeight};
        return 0;
    }
    case WM_MOVE:
        OnMove(window);
        return 0;
    case WM_SIZE:
        OnSize(window, wParam);
        return 0;
    case WM_TIMER:
        if (wParam == AppStateTimerId && appStateDirty) {
            SaveCurrentAppState();
        }
        return 0;
    case WM_DROPFILES:
        HandleDroppedFiles(window, reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_CLOSE:
        OnClose(window);
        return 0;
    case WM_DESTROY:
        OnDestroy(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void LayoutChildren(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    const int paneHeight = std::max(0, height - statusHeight);
    if (width >= 2 * MinimumPaneWidth + SplitterWidth) {
        SetSplitterPosition(currentLibrary, std::clamp(currentLibrary.splitterX, MinimumPaneWidth,
                                                       width - MinimumPaneWidth - SplitterWidth));
    } else {
        SetSplitterPosition(currentLibrary, std::max(0, (width - SplitterWidth) / 2));
    }
    const int rightX = std::min(width, currentLibrary.splitterX + SplitterWidth);
    const int rightWidth = std::max(0, width - rightX);
    MoveWindow(playlistListView, 0, 0, currentLibrary.splitterX, paneHeight, TRUE);
    MoveWindow(trackListView, rightX, 0, rightWidth, paneHeight, TRUE);
    MoveWindow(statusText, 0, paneHeight, width, statusHeight, TRUE);
    SendMessageW(playlistListView, LVM_SETCOLUMNWIDTH, 0, std::max(0, currentLibrary.splitterX - PlaylistColumnMargin));
    InvalidateRect(window, nullptr, FALSE);
}

void InitializeStatusFont() {
    auto stockFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HDC context = GetDC(statusText);
    int resolution = context != nullptr ? GetDeviceCaps(context, LOGPIXELSY) : DefaultScreenDpi;
    if (resolution < 1) {
        resolution = DefaultScreenDpi;
    }
    LOGFONTW description{};
    if (GetObjectW(stockFont, sizeof(description), &description) != 0) {
        description.lfHeight = -MulDiv(StatusFontPoints, resolution, 72);
        statusFont = CreateFontIndirectW(&description);
    }
    HFONT font = statusFont != nullptr ? statusFont : stockFont;
    SendMessageW(statusText, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (context != nullptr) {
        HGDIOBJ previous = SelectObject(context, font);
        TEXTMETRICW metrics{};
        if (GetTextMetricsW(context, &metrics)) {
            statusHeight = metrics.tmHeight + StatusTextMargin;
        }
        SelectObject(context, previous);
        ReleaseDC(statusText, context);
    }
}

bool IsPointOnSplitter(HWND window, POINT point) {
    const int splitterX = currentLibrary.splitterX;
    return point.x >= splitterX && point.x <= splitterX + SplitterWidth - 1 && point.y >= 0 &&
           point.y < GetClientHeight(window) - statusHeight;
}

bool IsPointInTrackPane(HWND window, POINT point) {
    if (trackListView == nullptr) {
        return false;
    }
    RECT pane{};
    if (!GetWindowRect(trackListView, &pane)) {
        return false;
    }
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&pane), 2);
    return PtInRect(&pane, point) != FALSE;
}

void ShowPopupMenuForCommand(HWND owner, HMENU menu, POINT position) {
    SetForegroundWindow(owner);
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, position.x, position.y, 0, owner, nullptr));
    DestroyMenu(menu);
    if (command != 0) {
        SendMessageW(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    }
}

void OpenOnlineManual(HWND owner) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(owner, L"open", OnlineManualUrl, nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32) {
        ShowMessageBox(owner, T(UiText::OnlineManualOpenFailed), WindowTitle, MB_ICONERROR);
    }
}
