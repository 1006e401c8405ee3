/*
 * Runs the Find Tracks window: a query field above a list of matching tracks, with their count and
 * a Show button. At creation it builds a search index of currentLibrary and records each
 * playlist's track storage and size; a timer and the Show action compare these with the library
 * and rebuild index and results when they differ. Each change to the query runs FindTracks on the
 * index again; the list is owner-data, so its cells are asked for on demand and filled from the
 * found locations. Show, Enter or a double-click closes the window and then shows the track in the
 * main window; arrow and page keys typed in the query move the list's selection.
 */
#include "main/windows/find_window.h"

#include "main/panes/main_window_state.h"
#include "main/panes/playlist_pane.h"
#include "main/panes/track_text.h"
#include "main/session/session.h"
#include "main/win32/dpi.h"
#include "main/win32/list_view.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace {

// Sizes at 96 dots per inch, scaled to the window's.
constexpr int WindowWidth = 680;
constexpr int WindowHeight = 440;
constexpr int Margin = 12;
constexpr int Gap = 6;
// Added to the text line height to get the query field's height.
constexpr int EditPadding = 8;
constexpr int MinimumButtonWidth = 90;
constexpr int ButtonHeight = 28;
constexpr int MinimumResultsHeight = 80;

// Null when either index no longer points into the library.
const Track* FindTrack(const TrackLocation& location) {
    if (!IsValidPlaylistIndex(currentLibrary, location.playlistIndex)) {
        return nullptr;
    }
    const TrackList& tracks = currentLibrary.playlists[static_cast<std::size_t>(location.playlistIndex)].tracks;
    if (location.trackIndex < 0 || static_cast<std::size_t>(location.trackIndex) >= tracks.size()) {
        return nullptr;
    }
    return &tracks[static_cast<std::size_t>(location.trackIndex)];
}

// The results' columns: three of the track's and its playlist's name.
constexpr TrackColumnId ResultTrackColumns[] = {TrackColumnId::Title, TrackColumnId::Artist, TrackColumnId::Album};
// Three track columns and the playlist's name, which is subitem 3.
constexpr int ResultColumnCount = 4;

void FillResultCell(const FindTracksWindowState& state, NMLVDISPINFOW& request) {
    LVITEMW& item = request.item;
    // Nothing to fill unless text is asked for and there is a buffer.
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) {
        return;
    }
    // The cell starts empty, so every early return below leaves an empty string.
    item.pszText[0] = L'\0';
    if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= state.found.size()) {
        return;
    }
    const TrackLocation& location = state.found[static_cast<std::size_t>(item.iItem)];
    const Track* track = FindTrack(location);
    if (track == nullptr) {
        return;
    }
    std::wstring text;
    // Subitems 0 to 2 index ResultTrackColumns.
    if (item.iSubItem >= 0 && item.iSubItem < ResultColumnCount - 1) {
        text = GetTrackColumnDisplayText(*track, ResultTrackColumns[item.iSubItem]);
    } else if (item.iSubItem == ResultColumnCount - 1) {
        text = currentLibrary.playlists[static_cast<std::size_t>(location.playlistIndex)].name;
    }
    // Truncated to leave room for the terminator: with a 260-character buffer, a 300-character
    // text copies 259.
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
    text.copy(item.pszText, length);
    item.pszText[length] = L'\0';
}

// The only timer the window sets; WM_TIMER checks this id.
constexpr UINT_PTR RefreshTimerId = 1;

// A playlist's tracks change only by a new storage or a new length, so these tell whether the
// index still stands.
void RecordIndexedLibrary(FindTracksWindowState& state) {
    // One entry per playlist, in the library's order, which IsIndexCurrent compares by position.
    state.indexedLists.clear();
    state.indexedSizes.clear();
    for (const Playlist& playlist : currentLibrary.playlists) {
        state.indexedLists.push_back(playlist.tracks.GetStorageIdentity());
        state.indexedSizes.push_back(playlist.tracks.size());
    }
}

bool IsIndexCurrent(const FindTracksWindowState& state) {
    // A playlist added or removed makes the index stale.
    if (state.indexedLists.size() != currentLibrary.playlists.size()) {
        return false;
    }
    for (std::size_t index = 0; index < currentLibrary.playlists.size(); ++index) {
        const TrackList& tracks = currentLibrary.playlists[index].tracks;
        if (tracks.GetStorageIdentity() != state.indexedLists[index] || tracks.size() != state.indexedSizes[index]) {
            return false;
        }
    }
    return true;
}

void UpdateResults(FindTracksWindowState& state) {
    // The whole result list is replaced from the query's current text.
    state.found = FindTracks(state.index, GetControlText(state.query));
    const int count = static_cast<int>(state.found.size());
    // The owner-data list learns only the row count here; texts come through LVN_GETDISPINFOW.
    SendMessageW(state.results, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
    if (count > 0) {
        // The first match is selected so Enter and Show have a row; with no match nothing is
        // selected and Show is disabled below.
        SelectOnlyListRows(state.results, {0});
    }
    // Repainted even when the count is unchanged, since the rows may be other tracks.
    InvalidateRect(state.results, nullptr, TRUE);
    std::wstring text = std::to_wstring(count);
    // The singular suffix only for exactly one match.
    text += T(count == 1 ? UiText::FindMatchSuffix : UiText::FindMatchesSuffix);
    SetWindowTextW(state.count, text.c_str());
    EnableWindow(state.showButton, count > 0 ? TRUE : FALSE);
}

// The library changed under the window: the query is run again over it, so that the results and
// their count never speak of tracks that went.
bool RefreshIfLibraryChanged(FindTracksWindowState& state) {
    if (IsIndexCurrent(state)) {
        return false;
    }
    // The index is rebuilt, recorded and the current query run again, in that order.
    state.index = BuildTrackSearchIndex(currentLibrary);
    RecordIndexedLibrary(state);
    UpdateResults(state);
    return true;
}

// The chosen track is shown once the window has gone, so that the main window has the keyboard.
void ShowChosenTrack(FindTracksWindowState& state) {
    if (RefreshIfLibraryChanged(state)) {
        return;  // the row chosen may be another track now: the user looks again
    }
    const int row = GetFirstSelectedListRow(state.results);
    // No selected row, or one beyond the results, does nothing.
    if (row < 0 || static_cast<std::size_t>(row) >= state.found.size()) {
        return;
    }
    // The location is copied before closing, so nothing after the close reads state.
    const TrackLocation location = state.found[static_cast<std::size_t>(row)];
    CloseSecondaryWindow(state.window);
    if (MainWindowState* main = FindMainWindowState(); main != nullptr) {
        // Nothing is shown when the main window is gone.
        ShowPlaylistTrack(*main, location.playlistIndex, location.trackIndex);
    }
}

// The label, the query and the button are as large as their texts need, the count beside the
// button and the results take the rest; the window grows to hold them at its screen's DPI.
void Layout(const FindTracksWindowState& state) {
    HWND window = state.window;
    // Layout does nothing until all five handles are stored, which OnCreate does just after
    // creating the controls.
    if (state.label == nullptr || state.query == nullptr || state.results == nullptr || state.count == nullptr ||
        state.showButton == nullptr) {
        return;
    }
    const auto scale = [window](int value) { return ScaleForWindow(window, value); };
    const int margin = scale(Margin);
    const int gap = scale(Gap);
    const int lineHeight = GetTextLineHeight(window);
    const int labelHeight = std::max(lineHeight, static_cast<int>(GetControlTextNeed(state.label).cy));
    const int editHeight = lineHeight + scale(EditPadding);
    const int buttonWidth = GetWidestTextNeed(window, {FindShowButtonId}, scale(MinimumButtonWidth));
    const int buttonHeight = std::max(scale(ButtonHeight), lineHeight + scale(10));
    const int countWidth = GetWidestTextNeed(window, {FindCountTextId});
    const int labelWidth = GetWidestTextNeed(window, {FindQueryLabelId});
    // The width needs the label alone or the count, a gap and the button on one row.
    const int minimumWidth = 2 * margin + std::max(labelWidth, countWidth + gap + buttonWidth);
    const int minimumHeight = margin + labelHeight + gap / 2 + editHeight + gap + scale(MinimumResultsHeight) + gap +
                              buttonHeight + margin;
    GrowClientArea(window, minimumWidth, minimumHeight);
    // The controls are placed in the size SetMinimumLayoutSize returns.
    const SIZE area = SetMinimumLayoutSize(window, minimumWidth, minimumHeight);
    const int width = std::max(0, static_cast<int>(area.cx) - 2 * margin);
    int y = margin;
    PlaceChild(state.label, margin, y, width, labelHeight);
    y += labelHeight + gap / 2;
    PlaceChild(state.query, margin, y, width, editHeight);
    y += editHeight + gap;
    // The button sits at the bottom but never above the results' top.
    const int buttonY = std::max(y, static_cast<int>(area.cy) - margin - buttonHeight);
    PlaceChild(state.results, margin, y, width, std::max(0, buttonY - gap - y));
    PlaceChild(state.showButton, std::max(margin, static_cast<int>(area.cx) - margin - buttonWidth), buttonY,
               buttonWidth, buttonHeight);
    // The count is centred beside the button and ends a gap before it.
    PlaceChild(state.count, margin, buttonY + (buttonHeight - labelHeight) / 2, std::max(0, width - buttonWidth - gap),
               labelHeight);
    // The title takes what the other columns leave.
    const int listWidth = std::max(0, width - GetSystemMetrics(SM_CXVSCROLL) - scale(8));
    // The fourth column takes the remainder: with listWidth 500 the widths are 175, 110, 110 and
    // 105.
    const int columnWidths[ResultColumnCount] = {listWidth * 35 / 100, listWidth * 22 / 100, listWidth * 22 / 100,
                                                 listWidth - listWidth * 79 / 100};
    for (int column = 0; column < ResultColumnCount; ++column) {
        SendMessageW(state.results, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), columnWidths[column]);
    }
}

HWND GetFirstFocus(HWND window) {
    return GetDlgItem(window, FindQueryEditId);
}

LRESULT OnCreate(FindTracksWindowState& state, HWND window) {
    state.window = window;
    const bool created = CreateControls(
        window, {
                    {L"Static", T(UiText::FindLabel), SS_LEFT, 0, FindQueryLabelId},
                    {L"Edit", L"", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, FindQueryEditId},
                    {WC_LISTVIEWW, L"",
                     LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP, WS_EX_CLIENTEDGE,
                     FindResultsListId},
                    {L"Static", L"", SS_LEFT | SS_NOPREFIX, 0, FindCountTextId},
                    {L"Button", T(UiText::ShowInPlaylistButton), BS_DEFPUSHBUTTON | WS_TABSTOP, 0, FindShowButtonId},
                });
    if (!created) {
        return -1;
    }
    state.label = GetDlgItem(window, FindQueryLabelId);
    state.query = GetDlgItem(window, FindQueryEditId);
    state.results = GetDlgItem(window, FindResultsListId);
    state.count = GetDlgItem(window, FindCountTextId);
    state.showButton = GetDlgItem(window, FindShowButtonId);
    // Full-row selection lets a click anywhere on a row choose it.
    SendMessageW(state.results, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    const UiText headings[ResultColumnCount] = {UiText::TitleColumn, UiText::ArtistColumn, UiText::AlbumColumn,
                                                UiText::PlaylistHeader};
    for (int column = 0; column < ResultColumnCount; ++column) {
        // Each column starts at 100 at 96 DPI; Layout sets the real widths.
        InsertColumn(state.results, column, T(headings[column]), ScaleForWindow(window, 100));
    }
    state.index = BuildTrackSearchIndex(currentLibrary);
    RecordIndexedLibrary(state);
    // The results, and with them the count text, are filled before Layout measures the count's
    // width.
    UpdateResults(state);
    Layout(state);
    // The library is checked again every FindRefreshMilliseconds while the window is open;
    // WM_DESTROY stops the timer.
    SetTimer(window, RefreshTimerId, FindRefreshMilliseconds, nullptr);
    return 0;
}

void OnNotify(FindTracksWindowState& state, const NMHDR& header) {
    if (header.hwndFrom != state.results) {
        return;
    }
    if (header.code == LVN_GETDISPINFOW) {
        // The const is cast away because the list view expects the text written into its request.
        FillResultCell(state, *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
    } else if (header.code == NM_DBLCLK && reinterpret_cast<const NMITEMACTIVATE&>(header).iItem >= 0) {
        ShowChosenTrack(state);
    }
}

void OnCommand(FindTracksWindowState& state, WPARAM wParam) {
    const int id = LOWORD(wParam);
    // Every change to the query runs the search again.
    if (id == FindQueryEditId && HIWORD(wParam) == EN_CHANGE) {
        UpdateResults(state);
    } else if (id == FindShowButtonId) {
        ShowChosenTrack(state);
    }
}

LRESULT HandleMessage(FindTracksWindowState& state, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate(state, window);
    case WM_SIZE: Layout(state); return 0;
    case WM_NOTIFY: OnNotify(state, *reinterpret_cast<const NMHDR*>(lParam)); return 0;
    case WM_COMMAND: OnCommand(state, wParam); return 0;
    case WM_TIMER:
        if (wParam == RefreshTimerId) {
            // Checks the library and refreshes only when it changed.
            RefreshIfLibraryChanged(state);
        }
        return 0;
    case WM_DESTROY: KillTimer(window, RefreshTimerId); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The arrow and page keys in the query box move through the results, so that typing, choosing
// and Enter need no Tab.
bool ForwardResultKeys(const MSG& message) {
    if (message.message != WM_KEYDOWN) {
        return false;
    }
    const FindTracksWindowState* state = FindFindWindow();
    // Only keys typed in the query field are forwarded.
    if (state == nullptr || message.hwnd != state->query) {
        return false;
    }
    switch (message.wParam) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        // The list gets the key as if it had the keyboard, and true tells the caller the key was
        // taken.
        SendMessageW(state->results, WM_KEYDOWN, message.wParam, message.lParam);
        return true;
    default:
        return false;
    }
}

}  // namespace

FindTracksWindowState* FindFindWindow() {
    return FindWindowState<FindTracksWindowState>(FindWindowClassName);
}

void ShowFindWindow(HWND owner) {
    auto state = std::make_unique<FindTracksWindowState>();
    // Enter presses Show.
    state->frame.defaultButtonId = FindShowButtonId;
    state->frame.firstFocus = GetFirstFocus;
    ShowModalWindow(owner,
                    {FindWindowClassName, T(UiText::FindWindowTitle), WS_EX_DLGMODALFRAME,
                     WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, ScaleForWindow(owner, WindowWidth),
                     ScaleForWindow(owner, WindowHeight)},
                    std::move(state), ForwardResultKeys);
}

LRESULT CALLBACK FindWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchSecondaryWindowMessage<FindTracksWindowState>(window, message, wParam, lParam, HandleMessage);
}
