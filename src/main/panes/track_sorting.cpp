/*
 * Sorts, reverses and shuffles the selected playlist, each run through RunReorderStep as one named
 * library step, with the selected track indexes as its focus. After an applied step the state is
 * marked dirty, the list is rebuilt and the tracks the step reports are selected again. A sort
 * also records its column, its direction and the storage identity of the sorted track list in the
 * pane. ShowTrackSortArrow compares that identity with the shown playlist's to decide whether the
 * header arrow still holds, FillSortByMenu reads the same record to check an item, and
 * SortTracksByColumn reads it to choose the next direction.
 */
#include "main/panes/track_sorting.h"

#include "main/main_window/commands.h"
#include "main/panes/track_pane.h"
#include "main/panes/track_text.h"
#include "main/session/app_session.h"
#include "main/session/session.h"

#include <commctrl.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace {

// Each reorder is a step named by kind; the selected tracks stay selected where they went.
template <typename Reorder>
void RunReorderStep(MainWindowState& state, LibraryStepKind kind, Reorder reorder) {
    // Without a selected playlist the step is not run and nothing is refreshed.
    if (GetSelectedPlaylist() == nullptr) {
        return;
    }
    const int index = currentLibrary.selectedPlaylistIndex;
    // The selection is read before the step as track indexes, not rows, so a filtered list still
    // names the right tracks.
    const std::vector<int> rows = GetSelectedTrackIndices(state.trackPane);
    const LibraryChange change = RunLibraryStep(kind, 0, LibraryFocus{index, rows}, [&](Library& library) {
        return reorder(library, index, rows);
    });
    // A step that was not applied leaves the list and its selection as they were.
    if (change.applied) {
        MarkAppStateDirty();
        RefreshSelectedTrackList(state);
        RestoreTrackSelection(state, change.rowsToSelect);
    }
}

// Sets one header item's sort flags to format (HDF_SORTUP, HDF_SORTDOWN or 0) and keeps its other
// format bits; if HDM_GETITEMW fails, the item is left alone.
void SetHeaderSortFormat(HWND header, int column, int format) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    if (!SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item))) {
        return;
    }
    const int wanted = (item.fmt & ~(HDF_SORTUP | HDF_SORTDOWN)) | format;
    // HDM_SETITEMW is sent only when the flags actually change.
    if (wanted != item.fmt) {
        item.fmt = wanted;
        SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    }
}

// Only ASCII letters and digits count, so accented or full-width characters never become access
// keys.
bool IsAsciiLetterOrDigit(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9');
}

wchar_t ToUpperAscii(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// A column's name as a Sort By item, with an access key no item before it took (taken, upper-case):
// its first free letter or digit, or, for a name without one (Japanese), a free letter after it
// as "(&X)". The names come from the column catalogue, so there are never more than the letters.
std::wstring MarkSortByAccessKey(const std::wstring& name, std::wstring& taken) {
    // Keys compare upper-cased: after "Title" takes T, "Track #" skips its T and becomes "T&rack
    // #", taking R.
    for (std::size_t at = 0; at < name.size(); ++at) {
        if (IsAsciiLetterOrDigit(name[at]) && taken.find(ToUpperAscii(name[at])) == std::wstring::npos) {
            taken += ToUpperAscii(name[at]);
            return name.substr(0, at) + L'&' + name.substr(at);
        }
    }
    // A name with no free ASCII letter or digit gets the first free letter appended, such as
    // "(&A)"; digits are never tried here.
    for (wchar_t key = L'A'; key <= L'Z'; ++key) {
        if (taken.find(key) == std::wstring::npos) {
            taken += key;
            return name + L"(&" + key + L')';
        }
    }
    return name;
}

}  // namespace

// The direction flips only when the record was made for this very track list, on this column,
// ascending. Clicking Artist three times gives ascending, then descending, then ascending again.
void SortTracksByColumn(MainWindowState& state, TrackColumnId column) {
    TrackPane& pane = state.trackPane;
    const Playlist* playlist = GetSelectedPlaylist();
    if (playlist == nullptr) {
        return;
    }
    const bool sortedUp = pane.sortedTracks != nullptr && pane.sortedTracks == playlist->tracks.GetStorageIdentity() &&
                          pane.sortColumn == column && pane.sortDirection == TrackSortDirection::Ascending;
    const TrackSortDirection direction = sortedUp ? TrackSortDirection::Descending : TrackSortDirection::Ascending;
    RunReorderStep(state, LibraryStepKind::SortTracks, [&](Library& library, int index, const std::vector<int>& rows) {
        return SortTracks(library, index, column, direction, rows);
    });
    // Also when nothing moved: the tracks are in that order, and the arrow says so.
    if (const Playlist* sorted = GetSelectedPlaylist(); sorted != nullptr) {
        pane.sortColumn = column;
        pane.sortDirection = direction;
        // The identity is taken after the step, because that is the list ShowTrackSortArrow will
        // compare against.
        pane.sortedTracks = sorted->tracks.GetStorageIdentity();
        ShowTrackSortArrow(pane, sorted);
    }
}

// column is a position in the list's columns; a position outside them does nothing.
void SortTracksByListColumn(MainWindowState& state, int column) {
    const std::vector<TrackColumnId>& columns = state.trackPane.columns;
    if (column >= 0 && static_cast<std::size_t>(column) < columns.size()) {
        SortTracksByColumn(state, columns[static_cast<std::size_t>(column)]);
    }
}

void ReverseSelectedPlaylist(MainWindowState& state) {
    RunReorderStep(state, LibraryStepKind::ReverseTracks, ReverseTracks);
}

void ShuffleSelectedPlaylist(MainWindowState& state) {
    // The steady clock's tick count seeds each shuffle, so repeated shuffles give different
    // orders; the lambda captures the seed by value.
    const auto seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    RunReorderStep(state, LibraryStepKind::ShuffleTracks, [seed](Library& library, int index, const std::vector<int>& rows) {
        return ShuffleTracks(library, index, seed, rows);
    });
}

void ShowTrackSortArrow(TrackPane& pane, const Playlist* shown) {
    if (pane.list == nullptr) {
        return;
    }
    // The record is dropped once the shown list is not the one that was sorted, so the arrow stays
    // off until the next sort.
    if (shown == nullptr || pane.sortedTracks != shown->tracks.GetStorageIdentity()) {
        pane.sortedTracks = nullptr;
    }
    HWND header = reinterpret_cast<HWND>(SendMessageW(pane.list, LVM_GETHEADER, 0, 0));
    if (header == nullptr) {
        return;
    }
    const int arrow = pane.sortDirection == TrackSortDirection::Ascending ? HDF_SORTUP : HDF_SORTDOWN;
    // Every column is written, arrow or 0, which clears an arrow left on a column that is no
    // longer the sorted one.
    for (std::size_t column = 0; column < pane.columns.size(); ++column) {
        const bool sorted = pane.sortedTracks != nullptr && pane.columns[column] == pane.sortColumn;
        SetHeaderSortFormat(header, static_cast<int>(column), sorted ? arrow : 0);
    }
}

void FillSortByMenu(HMENU menu, const TrackPane& pane) {
    // The submenu is emptied first because it is refilled from the current columns each time.
    while (GetMenuItemCount(menu) > 0) {
        DeleteMenu(menu, 0, MF_BYPOSITION);
    }
    std::wstring taken;
    for (TrackColumnId column : pane.columns) {
        const bool sorted = pane.sortedTracks != nullptr && pane.sortColumn == column;
        // Command ids are the base plus the column id's value, not its position, so the handler
        // can recover the column even after the columns are reordered.
        AppendMenuW(menu, MF_STRING | (sorted ? MF_CHECKED : MF_UNCHECKED),
                    CommandSortByColumnBase + static_cast<UINT>(column),
                    MarkSortByAccessKey(GetTrackColumnName(column), taken).c_str());
    }
}
