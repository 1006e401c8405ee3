// The track list's filter box on the real main window with one playlist of 1,000,000 tracks: the
// first keystroke (which folds the shown texts of every track once), a keystroke after it, and Esc,
// each the whole handling of the box's change once the typing has paused (the rows worked out, the list and the status line
// brought up to date). Beside a keystroke stands the bare scan of the same folded texts for the
// same query, the least any filter over them can cost, and beside the first keystroke the fold of
// the texts alone. The user's own state file is put aside for the run and put back afterwards.

#include "app_state/app_state.h"
#include "benchmark_library.h"
#include "benchmark_main_window.h"
#include "benchmark_session.h"
#include "benchmark_timing.h"
#include "library/track_find.h"
#include "main/app/startup.h"
#include "main/panes/playlist_pane.h"
#include "main/panes/track_filter.h"
#include "main/panes/track_text.h"
#include "main/session/app_session.h"
#include "main/session/session.h"
#include "main/win32/secondary_window.h"
#include "main/win32/ui_seam.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace benchmark_session;

constexpr int TrackCount = 1000000;

int GetTrackRowCount() {
    return static_cast<int>(SendMessageW(TrackListView(), LVM_GETITEMCOUNT, 0, 0));
}

// A keystroke as the box reports it: its text set, then the change it tells the main window of;
// over this many tracks the filter waits for a pause in the typing, and the pause's timer then
// applies it, which is what is timed (not the wait).
void TypeFilter(const std::wstring& text) {
    HWND box = ShownWindow().trackPane.filterBox;
    SetWindowTextW(box, text.c_str());
    SendMessageW(ShownWindow().window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), EN_CHANGE),
                 reinterpret_cast<LPARAM>(box));
    OnTrackFilterTimer(ShownWindow());
}

template <typename Prepare, typename Work>
double BestSecondsAfter(Prepare prepare, Work work) {
    double best = 1e9;
    for (int i = 0; i < Repetitions; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, SecondsSince(start));
    }
    return best;
}

void Run(HINSTANCE instance) {
    const std::filesystem::path stateFile = GetAppStateFilePath();
    Require(!stateFile.empty(), "GetAppStateFilePath found no folder for the state file");
    StateFileGuard guard(stateFile);
    ResetSession();
    Require(StartVelmora(instance, SW_SHOWNORMAL), "StartVelmora failed");
    NoteShownWindow();
    {
        AppState library = benchmark_library::MakeLibrary(1, TrackCount);
        library.playlists[0].groupId = 0;
        currentLibrary.playlists = std::move(library.playlists);
        currentLibrary.selectedPlaylistIndex = 0;
    }
    RefreshPanes(ShownWindow());
    PumpMessages();
    Require(GetTrackRowCount() == TrackCount, "the track list does not show 1,000,000 rows");
    TrackPane& pane = ShownWindow().trackPane;
    const Playlist& playlist = currentLibrary.playlists[0];

    // The first keystroke: the index is made again before each run.
    const double first = BestSecondsAfter(
        [&] {
            TypeFilter(L"");
            PumpMessages();
            pane.filterIndexedList = nullptr;
        },
        [] {
            TypeFilter(L"a");
            PumpMessages();
        });
    Require(pane.isFiltered && GetTrackRowCount() == static_cast<int>(pane.shownTracks.size()),
            "the list does not show the filtered rows");
    const std::vector<TrackColumnId> columns = pane.columns;
    const double fold = BestSeconds([&] {
        return BuildTrackListSearchIndex(playlist.tracks, 0, [&columns](const Track& track, std::wstring& texts) {
            for (TrackColumnId column : columns) {
                texts += GetTrackColumnDisplayText(track, column);
                texts += L'\n';
            }
        });
    });
    PrintMilliseconds("filter_first_keystroke_1m", first);
    PrintMilliseconds("filter_first_keystroke_1m_fold_texts_alone", fold);

    // Later keystrokes, the slowest of several queries, beside the bare scan of the same texts.
    const wchar_t* const queries[] = {L"a", L"mo", L"nils", L"live", L"\u30D2\u30AB\u30EB", L"zzzz"};
    double worst = 0;
    double worstScan = 0;
    for (const wchar_t* query : queries) {
        const double keystroke = BestSecondsAfter(
            [] {
                TypeFilter(L"q");
                PumpMessages();
            },
            [query] {
                TypeFilter(query);
                PumpMessages();
            });
        const double scan = BestSeconds([&] { return FindTracks(pane.filterIndex, query); });
        worst = std::max(worst, keystroke);
        worstScan = std::max(worstScan, scan);
    }
    PrintMilliseconds("filter_keystroke_1m_worst", worst);
    PrintMilliseconds("filter_keystroke_1m_bare_scan_worst", worstScan);

    const double clear = BestSecondsAfter(
        [] {
            TypeFilter(L"live");
            PumpMessages();
        },
        [] {
            ClearTrackFilter(ShownWindow());
            PumpMessages();
        });
    Require(GetTrackRowCount() == TrackCount, "Esc did not show every row again");
    PrintMilliseconds("filter_clear_1m", clear);

    CloseMainWindow(instance);
    RequireNoMessageBoxes();
}

}  // namespace

int main() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    try {
        Run(instance);
        return 0;
    } catch (const std::exception& error) {
        if (shownWindow != nullptr) {
            CloseMainWindow(instance);
        }
        std::fprintf(stderr, "filter_benchmark failed: %s\n", error.what());
        return 1;
    }
}
