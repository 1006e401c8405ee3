#include "main/main_window/main_window.h"

#include "main/main_window/commands.h"
#include "main/panes/main_window_state.h"
#include "main/panes/missing_check.h"
#include "main/panes/playlist_pane.h"
#include "main/panes/send_to.h"
#include "main/panes/shell_commands.h"
#include "main/panes/track_drag.h"
#include "main/panes/track_filter.h"
#include "main/panes/track_import.h"
#include "main/panes/track_pane.h"
#include "main/panes/track_sorting.h"
#include "main/session/app_session.h"
#include "main/session/session.h"
#include "main/win32/dpi.h"
#include "main/win32/handle_owners.h"
#include "main/win32/list_tooltips.h"
#include "main/win32/list_view.h"
#include "main/win32/ui_seam.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstddef>
#include <memory>

namespace {

// The status line's text is larger than the rest: 11 points where the message font has 8.
constexpr int StatusFontPercent = 11 * 100 / 8;
// Layout numbers at 96 DPI.
constexpr int StatusTextMargin = 10;
constexpr int PlaylistColumnMargin = 4;
// Room in the filter box above and below its line of text.
constexpr int FilterBoxPadding = 8;

// Work that must not run inside a list-view notification is posted back to the main window.
constexpr UINT MessageRefreshPlaylistList = WM_APP + 1;
constexpr UINT MessagePreparePlaylistLabelEdit = WM_APP + 2;  // wParam: playlist index
constexpr UINT MessageTogglePlaylistGroup = WM_APP + 3;       // wParam: group index

// The window's own record, which only the window procedure creates and deletes.
MainWindowState& StateOf(HWND window) {
    return *reinterpret_cast<MainWindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

int GetClientHeight(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client.bottom;
}

HWND CreateListView(HWND window, HINSTANCE instance, DWORD style) {
    return CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, 0, 0, 0, 0,
                           window, nullptr, instance, nullptr);
}

// The lists take the message font and the status line its larger size, both made for the window's
// DPI; the status line's height follows its font.
void InitializeFonts(MainWindowState& state) {
    const int dpi = GetWindowDpi(state.window);
    state.font.Reset(CreateMessageFont(dpi));
    auto stockFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HFONT listFont = state.font.Get() != nullptr ? state.font.Get() : stockFont;
    for (HWND list : {state.playlistPane.list, state.trackPane.list, state.trackPane.filterBox}) {
        SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(listFont), TRUE);
    }
    StatusLine& status = state.statusLine;
    status.font.Reset(CreateMessageFont(dpi, StatusFontPercent));
    HFONT font = status.font.Get() != nullptr ? status.font.Get() : stockFont;
    SendMessageW(status.text, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (const WindowDeviceContext context(status.text); context.Get() != nullptr) {
        const SelectedGdiObject selected(context.Get(), font);
        TEXTMETRICW metrics{};
        if (GetTextMetricsW(context.Get(), &metrics)) {
            status.height = metrics.tmHeight + ScaleForDpi(StatusTextMargin, dpi);
        }
    }
}

// The filter box's height: a line of its font and room around it.
int GetFilterBoxHeight(const MainWindowState& state, int dpi) {
    return state.trackPane.filterBox != nullptr
               ? GetTextLineHeight(state.trackPane.filterBox) + ScaleForDpi(FilterBoxPadding, dpi)
               : 0;
}

// Both panes at their narrowest beside the splitter, some rows of each under the headers (the
// tracks' under the filter box too), and the status line; never smaller than what the state file accepts. The frame is measured as it stands,
// so that a menu bar wrapped onto a second line counts.
POINT GetMinimumWindowSize(HWND window) {
    const MainWindowState* state = GetMainWindowState(window);
    const int statusHeight = state != nullptr ? state->statusLine.height : 0;
    const int dpi = GetWindowDpi(window);
    const int filterHeight = state != nullptr ? GetFilterBoxHeight(*state, dpi) : 0;
    RECT frame{0, 0, ScaleForDpi(2 * MinimumPaneWidth + SplitterWidth, dpi),
               ScaleForDpi(MinimumPaneHeight, dpi) + filterHeight + statusHeight};
    RECT outer{};
    RECT client{};
    if (!IsIconic(window) && GetWindowRect(window, &outer) && GetClientRect(window, &client) && client.bottom > 0) {
        frame.right += (outer.right - outer.left) - client.right;
        frame.bottom += (outer.bottom - outer.top) - client.bottom;
    } else {
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), GetMenu(window) != nullptr,
                           static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    }
    return POINT{std::max<LONG>(ScaleForDpi(MinimumWindowWidth, dpi), frame.right - frame.left),
                 std::max<LONG>(ScaleForDpi(MinimumWindowHeight, dpi), frame.bottom - frame.top)};
}

// Each list's tooltip asks its pane what a cell holds.
bool InitializeTooltips(MainWindowState& state) {
    PlaylistPane& playlists = state.playlistPane;
    playlists.tooltip.describeCell = [&playlists](int row, int column) {
        return DescribePlaylistListCell(playlists, row, column);
    };
    TrackPane& tracks = state.trackPane;
    tracks.tooltip.describeCell = [&tracks](int row, int column) { return DescribeTrackListCell(tracks, row, column); };
    tracks.tooltip.firstColumnIsNarrowerThanRow = true;
    tracks.tooltip.changesManyRows = ChangesManyTrackRows;
    return InitializeListTooltip(state.window, playlists.list, playlists.tooltip) &&
           InitializeListTooltip(state.window, tracks.list, tracks.tooltip);
}

// The status line's tooltip covers the whole line, which takes the mouse for it (SS_NOTIFY).
bool InitializeStatusTooltip(StatusLine& status, HWND window) {
    status.unknownLengthTip =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, nullptr, nullptr);
    if (status.unknownLengthTip == nullptr) {
        return false;
    }
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(status.text);
    tool.lpszText = const_cast<wchar_t*>(L"");
    return SendMessageW(status.unknownLengthTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != FALSE;
}

LRESULT OnCreate(MainWindowState& state, const CREATESTRUCTW& creation) {
    HWND window = state.window;
    if (!CreateMainMenuBar(state)) {
        return -1;
    }
    HWND playlistListView =
        CreateListView(window, creation.hInstance, LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS);
    // Owner data: the list asks for cell texts as it draws, so 100,000 tracks show at once.
    HWND trackListView = CreateListView(window, creation.hInstance, LVS_SHOWSELALWAYS | LVS_OWNERDATA);
    state.playlistPane.list = playlistListView;
    state.trackPane.list = trackListView;
    state.trackPane.filterBox = CreateTrackFilterBox(window, creation.hInstance);
    state.statusLine.text = CreateWindowExW(WS_EX_STATICEDGE, L"Static", L"",
                                            WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE | SS_NOTIFY, 0, 0, 0, 0, window,
                                            nullptr, creation.hInstance, nullptr);
    if (playlistListView == nullptr || trackListView == nullptr || state.trackPane.filterBox == nullptr ||
        state.statusLine.text == nullptr) {
        return -1;
    }
    if (!InitializeTooltips(state) || !InitializeStatusTooltip(state.statusLine, window)) {
        return -1;
    }
    InitializeFonts(state);
    for (HWND list : {playlistListView, trackListView}) {
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    }
    InsertColumn(playlistListView, 0, T(UiText::PlaylistHeader),
                 ScaleForDpi(currentLibrary.splitterX, GetWindowDpi(window)));
    InstallPlaylistTypeAhead(state.playlistPane);
    RefreshPlaylistList(state.playlistPane);
    RebuildTrackListColumns(state);
    DragAcceptFiles(window, TRUE);
    SetTimer(window, AppStateTimerId, AppStateTimerIntervalMs, nullptr);
    state.created = true;
    return 0;
}

LRESULT OnCommand(MainWindowState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    if (lParam != 0 && reinterpret_cast<HWND>(lParam) == state.trackPane.filterBox) {
        if (HIWORD(wParam) == EN_CHANGE) {
            OnTrackFilterTextChanged(state);
        }
        return 0;
    }
    if (RunMainWindowCommand(state, wParam)) {
        return 0;
    }
    return DefWindowProcW(state.window, message, wParam, lParam);
}

bool SelectionBitChanged(UINT oldState, UINT newState) {
    return ((oldState ^ newState) & LVIS_SELECTED) != 0;
}

// A double-clicked track goes to the first Send To application.
void SendDoubleClickedTrack(const MainWindowState& state, const NMITEMACTIVATE& activation) {
    if (currentLibrary.sendToApplications.empty()) {
        return;
    }
    LVHITTESTINFO hit{};
    hit.pt = activation.ptAction;
    SendMessageW(state.trackPane.list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    const int track = GetTrackIndexOfRow(state.trackPane, hit.iItem);
    if (track >= 0) {
        SendTracksToApplication(state.window, {track}, 0);
    }
}

LRESULT OnTrackListNotify(MainWindowState& state, const NMHDR& header) {
    switch (header.code) {
    case LVN_GETDISPINFOW:
        FillTrackListCell(state.trackPane, *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
        MarkMissingTrackCell(state, *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
        return 0;
    case NM_CUSTOMDRAW: {
        // A missing file's row is grey, a title from the file name in italics; a row may be both.
        auto& draw = *reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header));
        const LRESULT missingRow = DrawTrackListRow(state, draw);
        return missingRow | DrawTrackListCell(state.trackPane, draw);
    }
    case LVN_ITEMCHANGED: {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if (!state.trackPane.isRefreshing && (change.uChanged & LVIF_STATE) != 0 &&
            SelectionBitChanged(change.uOldState, change.uNewState)) {
            RefreshStatusBar(state);
        }
        return 0;
    }
    case LVN_ODSTATECHANGED: {
        // Range selections (Shift+click, Ctrl+A) of an owner-data list arrive as one notification.
        const auto& change = reinterpret_cast<const NMLVODSTATECHANGE&>(header);
        if (!state.trackPane.isRefreshing && SelectionBitChanged(change.uOldState, change.uNewState)) {
            RefreshStatusBar(state);
        }
        return 0;
    }
    case NM_DBLCLK:
        SendDoubleClickedTrack(state, reinterpret_cast<const NMITEMACTIVATE&>(header));
        return 0;
    case LVN_BEGINDRAG:
        BeginTrackDrag(state, reinterpret_cast<const NMLISTVIEW&>(header).iItem);
        return 0;
    case LVN_KEYDOWN:
        if (state.trackDrag.isDragging && reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == VK_ESCAPE) {
            CancelTrackDrag(state);
            return 0;
        }
        RunListKey(state, ShortcutPlace::TrackList, reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey);
        return 0;
    case LVN_COLUMNCLICK:
        SortTracksByListColumn(state, reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
        return 0;
    case LVN_ODFINDITEMW:
        return FindTrackListRow(state.trackPane, reinterpret_cast<const NMLVFINDITEMW&>(header));
    default:
        return 0;
    }
}

LRESULT OnPlaylistListNotify(MainWindowState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = state.window;
    const PlaylistPane& pane = state.playlistPane;
    const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
    switch (header.code) {
    case LVN_ITEMCHANGED: {
        if (pane.isRefreshing) {
            return 0;
        }
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        const int playlistIndex = GetPlaylistIndexFromVisibleRow(pane, change.iItem);
        const bool becameSelected = (change.uChanged & LVIF_STATE) != 0 && (change.uNewState & LVIS_SELECTED) != 0 &&
                                    (change.uOldState & LVIS_SELECTED) == 0;
        if (becameSelected && playlistIndex >= 0) {
            if (ChangesLibrary(SelectPlaylist(currentLibrary, playlistIndex))) {
                MarkAppStateDirty();
            }
            RefreshSelectedTrackList(state);
        }
        return 0;
    }
    case LVN_BEGINLABELEDITW: {
        const auto& edit = reinterpret_cast<const NMLVDISPINFOW&>(header);
        const int playlistIndex = GetPlaylistIndexFromVisibleRow(pane, edit.item.iItem);
        if (playlistIndex < 0) {
            return 1;
        }
        PostMessageW(window, MessagePreparePlaylistLabelEdit, static_cast<WPARAM>(playlistIndex), 0);
        return 0;
    }
    case LVN_ENDLABELEDITW: {
        const auto& edit = reinterpret_cast<const NMLVDISPINFOW&>(header);
        const int playlistIndex = GetPlaylistIndexFromVisibleRow(pane, edit.item.iItem);
        if (!pane.isRefreshing && playlistIndex >= 0 && edit.item.pszText != nullptr &&
            HasVisibleName(edit.item.pszText)) {
            const std::wstring name = edit.item.pszText;
            RunLibraryStep(LibraryStepKind::RenamePlaylist, 1, LibraryFocus{playlistIndex, {}},
                           [&](Library& library) { return RenamePlaylist(library, playlistIndex, name); });
            // A click on another playlist can select it before the edit ends: the renamed one is
            // selected again, and the track list shows it.
            if (SelectPlaylist(currentLibrary, playlistIndex).selection) {
                RefreshSelectedTrackList(state);
            }
            MarkAppStateDirty();
            PostMessageW(window, MessageRefreshPlaylistList, 0, 0);
        }
        // The list never keeps the typed text: the posted rebuild shows the name with its indentation.
        return 0;
    }
    case NM_CLICK: {
        // A list may report a release as a click while a playlist is dragged; dropping a playlist on
        // a group's row must not also open or close the group.
        const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
        const int groupIndex = GetGroupIndexFromVisibleRow(pane, click.iItem);
        if (groupIndex >= 0 && !state.playlistDrag.isDragging) {
            PostMessageW(window, MessageTogglePlaylistGroup, static_cast<WPARAM>(groupIndex), 0);
        }
        return 0;
    }
    case LVN_KEYDOWN: {
        const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
        if (state.playlistDrag.isDragging && key.wVKey == VK_ESCAPE) {
            CancelPlaylistDrag(state);
            return 0;
        }
        const int focusedRow = static_cast<int>(
            SendMessageW(pane.list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED, 0)));
        // On a group row the playlist keys do nothing: the selected playlist is not the row in view.
        if (GetPlaylistIndexFromVisibleRow(pane, focusedRow) >= 0) {
            RunListKey(state, ShortcutPlace::PlaylistList, key.wVKey);
        }
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT OnNotify(MainWindowState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
    HWND trackListView = state.trackPane.list;
    // Only a divider drag needs the header; cell requests, which come for every cell drawn, do not.
    const bool endsDividerDrag = header.code == HDN_ENDTRACKW || header.code == HDN_ENDTRACKA;
    if (endsDividerDrag && trackListView != nullptr &&
        header.hwndFrom == reinterpret_cast<HWND>(SendMessageW(trackListView, LVM_GETHEADER, 0, 0))) {
        SaveCurrentTrackColumnWidths(state.trackPane);
        MarkAppStateDirty();
        return 0;
    }
    if (header.hwndFrom == trackListView) {
        return OnTrackListNotify(state, header);
    }
    if (header.hwndFrom == state.playlistPane.list) {
        if (header.code == LVN_BEGINDRAG) {
            BeginPlaylistDrag(state, reinterpret_cast<const NMLISTVIEW&>(header).iItem);
            return 0;
        }
        return OnPlaylistListNotify(state, message, wParam, lParam);
    }
    return DefWindowProcW(state.window, message, wParam, lParam);
}

void PreparePlaylistLabelEdit(const PlaylistPane& pane, WPARAM playlistIndex) {
    HWND edit = reinterpret_cast<HWND>(SendMessageW(pane.list, LVM_GETEDITCONTROL, 0, 0));
    if (edit == nullptr || playlistIndex >= currentLibrary.playlists.size()) {
        return;
    }
    SetWindowTextW(edit, currentLibrary.playlists[playlistIndex].name.c_str());
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

void TogglePlaylistGroup(PlaylistPane& pane, WPARAM groupIndex) {
    if (groupIndex >= currentLibrary.playlistGroups.size()) {
        return;
    }
    ToggleGroupExpanded(currentLibrary, static_cast<int>(groupIndex));
    MarkAppStateDirty();
    RefreshPlaylistList(pane);
}

void OnPaint(const MainWindowState& state) {
    const PaintDeviceContext context(state.window);
    if (context.Get() != nullptr) {
        const int splitterX = state.splitter.x;
        const RECT splitter{splitterX, 0, splitterX + ScaleForDpi(SplitterWidth, GetWindowDpi(state.window)),
                            std::max(0, GetClientHeight(state.window) - state.statusLine.height)};
        FillRect(context.Get(), &splitter, GetSysColorBrush(COLOR_BTNFACE));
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

void StartSplitterDrag(MainWindowState& state, LPARAM lParam) {
    const POINT point = PointFromLParam(lParam);
    if (!IsPointOnSplitter(state.window, point)) {
        return;
    }
    state.splitter.isDragging = true;
    state.splitter.xAtStart = currentLibrary.splitterX;
    state.splitter.offset = point.x - state.splitter.x;
    SetCapture(state.window);
    SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
}

void EndSplitterDrag(SplitterDrag& drag) {
    if (drag.isDragging && currentLibrary.splitterX != drag.xAtStart) {
        MarkAppStateDirty();
    }
    drag.isDragging = false;
}

// A minimized or maximized window's rectangle is no place to come back to: the normal one stays recorded.
void OnMove(HWND window) {
    if (IsIconic(window) || IsZoomed(window)) {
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
    if (ChangesLibrary(RecordWindowMaximized(currentLibrary, sizeType == SIZE_MAXIMIZED))) {
        MarkAppStateDirty();
    }
    RECT rectangle{};
    if (sizeType == SIZE_MAXIMIZED || !GetWindowRect(window, &rectangle)) {
        return;
    }
    const int width = rectangle.right - rectangle.left;
    const int height = rectangle.bottom - rectangle.top;
    if (width >= MinimumWindowWidth && height >= MinimumWindowHeight &&
        ChangesLibrary(RecordWindowSize(currentLibrary, width, height))) {
        MarkAppStateDirty();
    }
}

// The window moved to a screen of another DPI: its fonts, column widths and layout are made again
// for it, in the rectangle Windows suggests.
void OnDpiChanged(MainWindowState& state, int dpi, const RECT& suggested) {
    RecordWindowDpi(state.window, dpi);
    InitializeFonts(state);
    RebuildTrackListColumns(state);
    // The suggested rectangle keeps the window's size in inches, which may not fit the new screen.
    const RECT fitted = FitRectToWorkArea(suggested, MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST));
    SetWindowPos(state.window, nullptr, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    LayoutChildren(state.window);
}

// Closing never drops unsaved changes: when the save fails, the user retries once the disk has room
// or the program holding the file lets go, or cancels and keeps the window with everything in it.
void OnClose(HWND window) {
    // A write in progress ends first; what it did not take is saved here.
    WaitForBackgroundSave();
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

void OnDestroy(MainWindowState& state) {
    KillTimer(state.window, AppStateTimerId);
    KillTimer(state.window, FilterTimerId);
    StopMissingCheck(state);
    WaitForBackgroundSave();
    // The tooltips are top-level windows of their own; the lists and the status line go with the window.
    for (ListTooltipState* tooltip : {&state.playlistPane.tooltip, &state.trackPane.tooltip}) {
        if (tooltip->tooltip != nullptr) {
            DestroyWindow(tooltip->tooltip);
            tooltip->tooltip = nullptr;
        }
    }
    if (state.statusLine.unknownLengthTip != nullptr) {
        DestroyWindow(state.statusLine.unknownLengthTip);
        state.statusLine.unknownLengthTip = nullptr;
    }
    if (state.created) {
        state.created = false;
        PostQuitMessage(0);
    }
}

// The record is the window's from WM_NCCREATE, the first message that can carry it, to
// WM_NCDESTROY, the last; messages before WM_NCCREATE get the default handling.
void AttachState(HWND window) {
    auto state = std::make_unique<MainWindowState>();
    state->window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.release()));
}

void DetachState(HWND window) {
    delete reinterpret_cast<MainWindowState*>(SetWindowLongPtrW(window, GWLP_USERDATA, 0));
}

LRESULT HandleMessage(MainWindowState& state, UINT message, WPARAM wParam, LPARAM lParam);

// Shows every text of the main window in the language now active: the menus and shortcuts, the
// headings, the filter box's banner, the status line and the caption. The secondary windows are
// modal, so none is open while the main window takes a command.
void RelabelMainWindow(MainWindowState& state) {
    RebuildMainMenuBar(state);
    LVCOLUMNW heading{};
    heading.mask = LVCF_TEXT;
    heading.pszText = const_cast<wchar_t*>(T(UiText::PlaylistHeader));
    SendMessageW(state.playlistPane.list, LVM_SETCOLUMNW, 0, reinterpret_cast<LPARAM>(&heading));
    RefreshPlaylistList(state.playlistPane);
    // The headings again, with the widths fitted to them.
    RebuildTrackListColumns(state);
    SetTrackFilterCueBanner(state.trackPane.filterBox);
    RefreshStatusBar(state);
    wchar_t caption[64]{};
    GetWindowTextW(state.window, caption, 64);
    ShowWhetherSaved(state.window, std::wstring(caption) == WindowTitle);
    // The bar may take another height in the other language.
    LayoutChildren(state.window);
}

}  // namespace

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        AttachState(window);
    }
    if (GetWindowLongPtrW(window, GWLP_USERDATA) == 0) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        DetachState(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return HandleMessage(StateOf(window), message, wParam, lParam);
}

namespace {

LRESULT HandleMessage(MainWindowState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = state.window;
    switch (message) {
    case WM_CREATE:
        return OnCreate(state, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_COMMAND:
        return OnCommand(state, message, wParam, lParam);
    case WM_NOTIFY:
        return OnNotify(state, message, wParam, lParam);
    case MessageRefreshPlaylistList:
        RefreshPlaylistList(state.playlistPane);
        return 0;
    case MessagePreparePlaylistLabelEdit:
        PreparePlaylistLabelEdit(state.playlistPane, wParam);
        return 0;
    case MessageTogglePlaylistGroup:
        TogglePlaylistGroup(state.playlistPane, wParam);
        return 0;
    case MessageStoreWindowLayout:
        SaveCurrentTrackColumnWidths(state.trackPane);
        return 0;
    case MessageLanguageChanged:
        RelabelMainWindow(state);
        return 0;
    case WM_CONTEXTMENU:
        ResetListTooltip(state.playlistPane.tooltip);
        ResetListTooltip(state.trackPane.tooltip);
        if (reinterpret_cast<HWND>(wParam) == state.playlistPane.list) {
            ShowPlaylistContextMenu(state, lParam);
            return 0;
        }
        if (reinterpret_cast<HWND>(wParam) == state.trackPane.list) {
            ShowTrackContextMenu(state, lParam);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_INITMENUPOPUP:
        if (reinterpret_cast<HMENU>(wParam) != state.menus.trackSendTo &&
            reinterpret_cast<HMENU>(wParam) != state.menus.trackSortBy &&
            !IsAddToPlaylistMenu(state, reinterpret_cast<HMENU>(wParam))) {
            UpdateMainMenuState(state);
        }
        return 0;
    case WM_PAINT:
        OnPaint(state);
        return 0;
    case WM_SETCURSOR:
        if (OnSetCursor(window, lParam)) {
            return TRUE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
        StartSplitterDrag(state, lParam);
        return 0;
    case WM_MOUSEMOVE:
        if (state.splitter.isDragging) {
            SetSplitterPosition(currentLibrary, UnscaleForDpi(PointFromLParam(lParam).x - state.splitter.offset,
                                                              GetWindowDpi(window)));
            LayoutChildren(window);
        }
        // A move without the button is no part of a drag (the system's own, after a capture change).
        if ((wParam & MK_LBUTTON) != 0) {
            ContinueTrackDrag(state, PointFromLParam(lParam));
            ContinuePlaylistDrag(state, PointFromLParam(lParam));
        }
        return 0;
    case WM_LBUTTONUP:
        if (state.splitter.isDragging) {
            // Releasing the capture sends WM_CAPTURECHANGED, which must find the drag already over.
            EndSplitterDrag(state.splitter);
            ReleaseCapture();
        }
        FinishTrackDrag(state, PointFromLParam(lParam), (wParam & MK_SHIFT) != 0);
        FinishPlaylistDrag(state, PointFromLParam(lParam));
        return 0;
    case WM_CAPTURECHANGED:
        EndSplitterDrag(state.splitter);
        CancelTrackDrag(state);
        CancelPlaylistDrag(state);
        return 0;
    case WM_CANCELMODE:
        EndSplitterDrag(state.splitter);
        CancelTrackDrag(state);
        CancelPlaylistDrag(state);
        if (GetCapture() == window) {
            ReleaseCapture();
        }
        return 0;
    case WM_GETMINMAXINFO: {
        auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
        limits.ptMinTrackSize = GetMinimumWindowSize(window);
        return 0;
    }
    case WM_MOVE:
        OnMove(window);
        return 0;
    case WM_SIZE:
        OnSize(window, wParam);
        return 0;
    case WM_DPICHANGED:
        OnDpiChanged(state, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_TIMER:
        if (wParam == AppStateTimerId && appStateDirty) {
            // A write still running is left alone: the next tick takes what came after it.
            StartBackgroundSave();
        } else if (wParam == FilterTimerId) {
            OnTrackFilterTimer(state);
        }
        return 0;
    case MessageBackgroundSaveDone:
        CollectBackgroundSave();
        return 0;
    case MessageMissingCheckAnswers:
        if (TakeMissingCheckAnswers(state, reinterpret_cast<MissingCheckBatch*>(lParam))) {
            RefreshStatusBar(state);
        }
        return 0;
    case MessageMissingCheckDone:
        if (FinishMissingCheck(state, static_cast<std::uint64_t>(wParam))) {
            RefreshStatusBar(state);
        }
        return 0;
    case WM_DROPFILES:
        HandleDroppedFiles(state, reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_CLOSE:
        OnClose(window);
        return 0;
    case WM_DESTROY:
        OnDestroy(state);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

void LayoutChildren(HWND window) {
    MainWindowState& state = StateOf(window);
    const int statusHeight = state.statusLine.height;
    const int dpi = GetWindowDpi(window);
    const int splitterWidth = ScaleForDpi(SplitterWidth, dpi);
    const int minimumPaneWidth = ScaleForDpi(MinimumPaneWidth, dpi);
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    const int paneHeight = std::max(0, height - statusHeight);
    // The library keeps the splitter in 96-DPI units; it changes only when the window holds it back.
    const int wantedX = ScaleForDpi(currentLibrary.splitterX, dpi);
    const int splitterX = width >= 2 * minimumPaneWidth + splitterWidth
                              ? std::clamp(wantedX, minimumPaneWidth, width - minimumPaneWidth - splitterWidth)
                              : std::max(0, (width - splitterWidth) / 2);
    if (splitterX != wantedX) {
        SetSplitterPosition(currentLibrary, UnscaleForDpi(splitterX, dpi));
    }
    state.splitter.x = splitterX;
    const int rightX = std::min(width, splitterX + splitterWidth);
    const int rightWidth = std::max(0, width - rightX);
    MoveWindow(state.playlistPane.list, 0, 0, splitterX, paneHeight, TRUE);
    const int filterHeight = std::min(paneHeight, GetFilterBoxHeight(state, dpi));
    MoveWindow(state.trackPane.filterBox, rightX, 0, rightWidth, filterHeight, TRUE);
    MoveWindow(state.trackPane.list, rightX, filterHeight, rightWidth, paneHeight - filterHeight, TRUE);
    MoveWindow(state.statusLine.text, 0, paneHeight, width, statusHeight, TRUE);
    AlignStatusLineText(state.statusLine);
    SendMessageW(state.playlistPane.list, LVM_SETCOLUMNWIDTH, 0,
                 std::max(0, splitterX - ScaleForDpi(PlaylistColumnMargin, dpi)));
    FillTrackListWidth(state.trackPane);
    InvalidateRect(window, nullptr, FALSE);
}

bool IsPointOnSplitter(HWND window, POINT point) {
    const int splitterX = StateOf(window).splitter.x;
    return point.x >= splitterX && point.x <= splitterX + ScaleForDpi(SplitterWidth, GetWindowDpi(window)) - 1 &&
           point.y >= 0 &&
           point.y < GetClientHeight(window) - StateOf(window).statusLine.height;
}
