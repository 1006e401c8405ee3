#include "main/panes/track_pane.h"

#include "library/track_find.h"
#include "library/track_sort.h"
#include "main/panes/missing_check.h"
#include "main/panes/send_to_rules.h"
#include "main/panes/track_rows.h"
#include "main/panes/track_sorting.h"
#include "main/panes/track_text.h"
#include "main/win32/dpi.h"
#include "main/win32/list_tooltips.h"
#include "main/win32/handle_owners.h"
#include "main/win32/list_view.h"
#include "main/win32/secondary_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <functional>

namespace {

constexpr int MaximumShellOperationTracks = 10;
// Room around a heading's text: the header's margins and the arrow of a sorted column, at 96 DPI.
constexpr int HeadingTextAllowance = 28;
// Above this many rows a selection is set with the list's repainting suspended.
constexpr std::size_t QuietSelectionRowCount = 32;

int GetTrackListItemCount(HWND listView) {
    return static_cast<int>(SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0));
}

void SetTrackRowState(HWND listView, int row, UINT state, UINT mask) {
    LVITEMW item{};
    item.stateMask = mask;
    item.state = state;
    SendMessageW(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// An owner-data list keeps its selection and focus when its count changes; a rebuilt list has none.
// Emptying the list drops both at once, where clearing them visits every row; a list that keeps
// them even then has them cleared row by row.
void ShowTrackRows(HWND listView, int rowCount) {
    SendMessageW(listView, LVM_SETSELECTIONMARK, 0, -1);
    SendMessageW(listView, LVM_SETITEMCOUNT, 0, 0);
    if (SendMessageW(listView, LVM_GETSELECTEDCOUNT, 0, 0) != 0 ||
        SendMessageW(listView, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED, 0)) >= 0) {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    }
    SendMessageW(listView, LVM_SETITEMCOUNT, static_cast<WPARAM>(rowCount), 0);
    if (rowCount > 0) {
        SendMessageW(listView, LVM_ENSUREVISIBLE, 0, FALSE);
    }
    InvalidateRect(listView, nullptr, TRUE);
}

// The status line. knownSelection, when given, is the list's whole selection in ascending order,
// which spares walking the list for it.
void ShowStatusSummary(const MainWindowState& state, const std::vector<int>* knownSelection) {
    HWND statusText = state.statusLine.text;
    HWND trackListView = state.trackPane.list;
    if (statusText == nullptr) {
        return;
    }
    DurationSummary selected;
    DurationSummary whole;
    std::wstring text;
    if (const Playlist* playlist = GetSelectedPlaylist()) {
        whole = SummarizeTracks(*playlist, nullptr);
        // Walking the selection costs a message per row; with none or all of them selected the
        // sums are known without it.
        const auto selectedCount =
            trackListView != nullptr ? SendMessageW(trackListView, LVM_GETSELECTEDCOUNT, 0, 0) : 0;
        if (selectedCount > 0 && static_cast<std::size_t>(selectedCount) == playlist->tracks.size() &&
            GetTrackListItemCount(trackListView) == selectedCount) {
            selected = whole;
        } else if (selectedCount > 0 && knownSelection != nullptr) {
            selected = SummarizeTracks(*playlist, knownSelection);
        } else if (selectedCount > 0) {
            const std::vector<int> tracks = GetSelectedTrackIndices(state.trackPane);
            selected = SummarizeTracks(*playlist, &tracks);
        }
        if (state.trackPane.isFiltered) {
            text = FillCountPlaceholder(
                FillCountPlaceholder(T(UiText::FilterShownStatus), L"{shown}", state.trackPane.shownTracks.size()),
                L"{total}", playlist->tracks.size());
        }
    }
    text += T(UiText::SelectedStatus);
    text += FormatDurationSummary(selected);
    text += L" | ";
    text += T(UiText::PlaylistStatus);
    text += FormatDurationSummary(whole);
    if (GetSelectedPlaylist() != nullptr && state.missingFiles.shownMissingCount > 0) {
        text += T(UiText::MissingStatusPrefix);
        text += std::to_wstring(state.missingFiles.shownMissingCount);
        text += T(UiText::MissingStatusSuffix);
    }
    text += L"  ";
    SetWindowTextW(statusText, text.c_str());
    AlignStatusLineText(state.statusLine);
    if (HWND tip = state.statusLine.unknownLengthTip; tip != nullptr) {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.hwnd = GetParent(statusText);
        tool.uId = reinterpret_cast<UINT_PTR>(statusText);
        const bool someUnknown = selected.hasUnknownDuration || whole.hasUnknownDuration;
        tool.lpszText = const_cast<wchar_t*>(someUnknown ? T(UiText::UnknownLengthsTip) : L"");
        SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

const Track* FindShownTrack(const TrackPane& pane, int row) {
    const Playlist* playlist = GetSelectedPlaylist();
    const int track = GetTrackIndexOfRow(pane, row);
    return playlist != nullptr && track >= 0 ? &playlist->tracks[static_cast<std::size_t>(track)] : nullptr;
}

HFONT GetListFont(HWND listView) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(listView, WM_GETFONT, 0, 0));
    return font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The list's font in italics, made again when the list's font changes.
HFONT GetItalicFont(TrackPane& pane) {
    const HFONT base = GetListFont(pane.list);
    if (pane.italicFont.Get() == nullptr || pane.italicFontBase != base) {
        LOGFONTW description{};
        if (GetObjectW(base, sizeof(description), &description) == 0) {
            return base;
        }
        description.lfItalic = TRUE;
        pane.italicFont.Reset(CreateFontIndirectW(&description));
        pane.italicFontBase = base;
    }
    return pane.italicFont.Get() != nullptr ? pane.italicFont.Get() : base;
}

// The width a column opens with in the list: its stored width, and for a column still at its
// default width at least what its heading needs in the list's font, which differs with the language and
// the DPI. A width the user chose stays as it is, however narrow.
int GetFirstTrackColumnWidth(const TrackPane& pane, const TrackColumnConfig& config) {
    const int stored = ScaleForDpi(config.width, pane.columnDpi);
    const std::vector<TrackColumnConfig> defaults = MakeDefaultTrackColumnConfigs();
    const auto entry = std::find_if(defaults.begin(), defaults.end(),
                                    [&config](const TrackColumnConfig& column) { return column.id == config.id; });
    if (entry == defaults.end() || entry->width != config.width) {
        return stored;
    }
    const int need = MeasureControlText(pane.list, GetTrackColumnName(config.id).c_str()).cx +
                     ScaleForDpi(HeadingTextAllowance, pane.columnDpi);
    return std::max(stored, need);
}

}  // namespace

TrackColumnConfig* FindTrackColumnConfig(TrackColumnId id) {
    for (TrackColumnConfig& config : currentLibrary.trackColumns) {
        if (config.id == id) {
            return &config;
        }
    }
    return nullptr;
}

bool IsTrackColumnVisible(TrackColumnId id) {
    const TrackColumnConfig* config = FindTrackColumnConfig(id);
    return config != nullptr && config->visible;
}

void RefreshTrackList(TrackPane& pane, const Playlist& playlist) {
    ResetListTooltip(pane.tooltip);
    const ListNotificationGuard rebuilding(pane.isRefreshing);
    UpdateShownTracks(pane, playlist, GetSelectedPlaylist() == &playlist ? currentLibrary.selectedPlaylistIndex : -1);
    const std::size_t shownCount = pane.isFiltered ? pane.shownTracks.size() : playlist.tracks.size();
    const int rowCount = pane.columns.empty() ? 0 : static_cast<int>(shownCount);
    ShowTrackRows(pane.list, rowCount);
    ShowTrackSortArrow(pane, &playlist);
}

void RefreshSelectedTrackList(MainWindowState& state) {
    if (state.trackPane.list != nullptr) {
        // Without a selected playlist the list shows an empty one. Both choices are lvalues, so the
        // selected playlist is passed as it is and not copied.
        static const Playlist noPlaylist;
        const Playlist* playlist = GetSelectedPlaylist();
        RefreshTrackList(state.trackPane, playlist != nullptr ? *playlist : noPlaylist);
    }
    CheckShownTrackFiles(state);
    RefreshStatusBar(state);
}

bool ChangesManyTrackRows(UINT message, WPARAM wParam) {
    switch (message) {
    case LVM_SETITEMSTATE:
        return static_cast<int>(wParam) == -1;
    case WM_KEYDOWN:
        return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    case WM_LBUTTONDOWN:
        return (wParam & MK_SHIFT) != 0;
    default:
        return false;
    }
}

void FillTrackListCell(const TrackPane& pane, NMLVDISPINFOW& request) {
    LVITEMW& item = request.item;
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) {
        return;
    }
    item.pszText[0] = L'\0';
    const Track* track = FindShownTrack(pane, item.iItem);
    if (track == nullptr || item.iSubItem < 0 || static_cast<std::size_t>(item.iSubItem) >= pane.columns.size()) {
        return;
    }
    const std::wstring text = GetTrackColumnDisplayText(*track, pane.columns[static_cast<std::size_t>(item.iSubItem)]);
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
    text.copy(item.pszText, length);
    item.pszText[length] = L'\0';
}

LRESULT DrawTrackListCell(TrackPane& pane, NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
        // Only a row with a title from its file name needs its cells one by one.
        const Track* track = FindShownTrack(pane, static_cast<int>(draw.nmcd.dwItemSpec));
        return track != nullptr && IsTitleFromFileName(*track) ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
    }
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        // Every cell of such a row gets its font, or the italics would carry on into the next cells.
        const bool isTitle = draw.iSubItem >= 0 && static_cast<std::size_t>(draw.iSubItem) < pane.columns.size() &&
                             pane.columns[static_cast<std::size_t>(draw.iSubItem)] == TrackColumnId::Title;
        SelectObject(draw.nmcd.hdc, isTitle ? GetItalicFont(pane) : GetListFont(pane.list));
        return CDRF_NEWFONT;
    }
    default:
        return CDRF_DODEFAULT;
    }
}

int FindTrackListRow(const TrackPane& pane, const NMLVFINDITEMW& request) {
    const Playlist* playlist = GetSelectedPlaylist();
    // Typing asks with a prefix (LVFI_PARTIAL); a whole text found by its beginning is the same row.
    if (playlist == nullptr || pane.columns.empty() || (request.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 ||
        request.lvfi.psz == nullptr) {
        return -1;
    }
    const TrackColumnId column = pane.columns.front();
    const std::size_t rowCount = pane.isFiltered ? pane.shownTracks.size() : playlist->tracks.size();
    return FindRowStartingWith(rowCount, request.iStart, request.lvfi.psz, [&](std::size_t row) {
        const std::size_t track = pane.isFiltered ? static_cast<std::size_t>(pane.shownTracks[row]) : row;
        return GetTrackColumnDisplayText(playlist->tracks[track], column);
    });
}

ListTooltipCell DescribeTrackListCell(const TrackPane& pane, int row, int column) {
    const Track* track = FindShownTrack(pane, row);
    if (track == nullptr || column < 0 || static_cast<std::size_t>(column) >= pane.columns.size()) {
        return {};
    }
    std::wstring text = GetTrackColumnDisplayText(*track, pane.columns[static_cast<std::size_t>(column)]);
    return {text, text};
}

int FindRowOfTrack(const TrackPane& pane, int trackIndex) {
    const Playlist* playlist = GetSelectedPlaylist();
    if (playlist == nullptr || trackIndex < 0 || static_cast<std::size_t>(trackIndex) >= playlist->tracks.size()) {
        return -1;
    }
    if (!pane.isFiltered) {
        return trackIndex;
    }
    const auto found = std::lower_bound(pane.shownTracks.begin(), pane.shownTracks.end(), trackIndex);
    return found != pane.shownTracks.end() && *found == trackIndex ? static_cast<int>(found - pane.shownTracks.begin())
                                                                   : -1;
}

int GetTrackIndexBeforeRow(const TrackPane& pane, int row) {
    const Playlist* playlist = GetSelectedPlaylist();
    if (playlist == nullptr || row < 0) {
        return -1;
    }
    const int track = GetTrackIndexOfRow(pane, row);
    return track >= 0 ? track : static_cast<int>(playlist->tracks.size());
}

std::vector<int> GetSelectedTrackIndices(const TrackPane& pane) {
    std::vector<int> tracks = GetSelectedListRows(pane.list);
    if (pane.isFiltered) {
        for (int& row : tracks) {
            row = GetTrackIndexOfRow(pane, row);
        }
        std::erase(tracks, -1);
    }
    return tracks;
}

void RestoreTrackSelection(MainWindowState& state, const std::vector<int>& indices) {
    HWND trackListView = state.trackPane.list;
    if (trackListView == nullptr) {
        return;
    }
    const int count = GetTrackListItemCount(trackListView);
    std::vector<int> valid;
    valid.reserve(indices.size());
    for (int index : indices) {
        const int row = FindRowOfTrack(state.trackPane, index);
        if (row >= 0 && row < count) {
            valid.push_back(row);
        }
    }
    if (valid.empty()) {
        return;
    }
    // Row by row, a list that repaints and a status line brought up to date after every row would
    // make a large selection cost seconds: the rows are set quietly, the status line follows once,
    // and the list repaints once where it has scrolled to.
    const bool quiet = valid.size() > QuietSelectionRowCount;
    const bool wasRefreshing = state.trackPane.isRefreshing;
    {
        const ListNotificationGuard selecting(state.trackPane.isRefreshing);
        if (quiet) {
            SuspendListRedraw(trackListView);
        }
        for (int index : valid) {
            SetTrackRowState(trackListView, index, LVIS_SELECTED, LVIS_SELECTED);
        }
        // The focus is on one row only: the last, where giving it to each row in turn leaves it.
        SetTrackRowState(trackListView, valid.back(), LVIS_FOCUSED, LVIS_FOCUSED);
        SendMessageW(trackListView, LVM_ENSUREVISIBLE, static_cast<WPARAM>(valid.front()), FALSE);
        if (quiet) {
            ResumeListRedraw(trackListView);
        }
    }
    if (wasRefreshing) {
        return;
    }
    // When the list holds as many selected rows as were given, distinct and ascending, they are
    // its whole selection.
    const auto selectedCount = SendMessageW(trackListView, LVM_GETSELECTEDCOUNT, 0, 0);
    const bool ascending = std::adjacent_find(valid.begin(), valid.end(), std::greater_equal<int>()) == valid.end();
    // Rows ascend as their tracks do, so the given tracks are that selection too.
    const bool whole = ascending && static_cast<std::size_t>(selectedCount) == valid.size();
    std::vector<int> tracks;
    if (whole) {
        tracks.reserve(valid.size());
        for (int row : valid) {
            tracks.push_back(GetTrackIndexOfRow(state.trackPane, row));
        }
    }
    ShowStatusSummary(state, whole ? &tracks : nullptr);
}

void SaveCurrentTrackColumnWidths(const TrackPane& pane) {
    if (pane.list == nullptr) {
        return;
    }
    for (std::size_t column = 0; column < pane.columns.size(); ++column) {
        int width = static_cast<int>(SendMessageW(pane.list, LVM_GETCOLUMNWIDTH, column, 0));
        if (column + 1 == pane.columns.size() && width == pane.lastColumnFilledWidth) {
            width = pane.lastColumnOwnWidth;
        }
        // Widened only for its heading, the column still has its default width.
        if (column < pane.fittedColumnWidths.size() && pane.fittedColumnWidths[column] == width) {
            continue;
        }
        SetTrackColumnWidth(currentLibrary, pane.columns[column], UnscaleForDpi(width, pane.columnDpi));
    }
}

void FillTrackListWidth(TrackPane& pane) {
    if (pane.list == nullptr || pane.columns.empty()) {
        return;
    }
    const int last = static_cast<int>(pane.columns.size()) - 1;
    const int width = static_cast<int>(SendMessageW(pane.list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(last), 0));
    if (width != pane.lastColumnFilledWidth) {
        pane.lastColumnOwnWidth = width;  // the user's, or a new column's
    }
    int othersWidth = 0;
    for (int column = 0; column < last; ++column) {
        othersWidth += static_cast<int>(SendMessageW(pane.list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
    }
    RECT client{};
    GetClientRect(pane.list, &client);
    const int filled = std::max(pane.lastColumnOwnWidth, static_cast<int>(client.right) - othersWidth);
    if (filled != width) {
        SendMessageW(pane.list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(last), filled);
    }
    pane.lastColumnFilledWidth = filled;
}

void AlignStatusLineText(const StatusLine& status) {
    if (status.text == nullptr) {
        return;
    }
    const SIZE extent = GetControlTextNeed(status.text);
    RECT client{};
    GetClientRect(status.text, &client);
    const LONG_PTR style = GetWindowLongPtrW(status.text, GWL_STYLE);
    const LONG_PTR alignment = extent.cx <= client.right ? SS_RIGHT : (SS_LEFT | SS_ENDELLIPSIS);
    const LONG_PTR wanted = (style & ~static_cast<LONG_PTR>(SS_TYPEMASK | SS_ELLIPSISMASK)) | alignment;
    if (wanted != style) {
        SetWindowLongPtrW(status.text, GWL_STYLE, wanted);
        InvalidateRect(status.text, nullptr, TRUE);
    }
}

void RebuildTrackListColumns(MainWindowState& state) {
    TrackPane& pane = state.trackPane;
    if (pane.list == nullptr) {
        return;
    }
    SaveCurrentTrackColumnWidths(pane);
    const std::vector<int> selection = GetSelectedTrackIndices(pane);
    while (SendMessageW(pane.list, LVM_DELETECOLUMN, 0, 0)) {
    }
    pane.columns.clear();
    pane.fittedColumnWidths.clear();
    pane.columnDpi = GetWindowDpi(pane.list);
    // A list view draws its column 0 left-aligned whatever its format. A placeholder holds that
    // place while the columns go in behind it and then goes, so a number column put first by the
    // user is still aligned on the right.
    InsertColumn(pane.list, 0, L"", 0);
    for (const TrackColumnConfig& config : currentLibrary.trackColumns) {
        if (!config.visible) {
            continue;
        }
        pane.columns.push_back(config.id);
        const int width = GetFirstTrackColumnWidth(pane, config);
        pane.fittedColumnWidths.push_back(width != ScaleForDpi(config.width, pane.columnDpi) ? width : -1);
        InsertColumn(pane.list, static_cast<int>(pane.columns.size()), GetTrackColumnName(config.id), width,
                     IsNumberColumn(config.id) ? LVCFMT_RIGHT : LVCFMT_LEFT);
    }
    SendMessageW(pane.list, LVM_DELETECOLUMN, 0, 0);
    pane.lastColumnFilledWidth = -1;
    FillTrackListWidth(pane);
    RefreshSelectedTrackList(state);
    RestoreTrackSelection(state, selection);
}

void RefreshStatusBar(MainWindowState& state) {
    ShowStatusSummary(state, nullptr);
}

bool IsPointInTrackPane(const MainWindowState& state, POINT point) {
    if (state.trackPane.list == nullptr) {
        return false;
    }
    RECT pane{};
    if (!GetWindowRect(state.trackPane.list, &pane)) {
        return false;
    }
    MapWindowPoints(nullptr, state.window, reinterpret_cast<POINT*>(&pane), 2);
    return PtInRect(&pane, point) != FALSE;
}

std::vector<std::wstring> GetExistingTrackPaths(const std::vector<int>& trackIndices) {
    std::vector<std::wstring> paths;
    const Playlist* playlist = GetSelectedPlaylist();
    if (playlist == nullptr) {
        return paths;
    }
    for (int index : trackIndices) {
        if (index < 0 || static_cast<std::size_t>(index) >= playlist->tracks.size()) {
            continue;
        }
        const std::wstring& path = playlist->tracks[static_cast<std::size_t>(index)].path;
        if (IsUsableTrackFile(path)) {
            paths.push_back(path);
        }
    }
    return paths;
}

std::vector<std::wstring> GetSelectedExistingTrackPaths(const TrackPane& pane) {
    return GetExistingTrackPaths(GetSelectedTrackIndices(pane));
}

bool CanOperateSelectedTracks(HWND listView) {
    const auto count = SendMessageW(listView, LVM_GETSELECTEDCOUNT, 0, 0);
    return count >= 1 && count <= MaximumShellOperationTracks;
}

bool HasSelectedPlaylist() {
    return GetSelectedPlaylist() != nullptr;
}

bool HasSelectedTracks(const TrackPane& pane) {
    return pane.list != nullptr && SendMessageW(pane.list, LVM_GETSELECTEDCOUNT, 0, 0) != 0;
}
