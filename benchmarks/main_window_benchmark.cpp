// Times the real main window, shown on the display, with one playlist of 100,000 tracks: refreshing
// the track list, selecting every row as select-all does (with the status line that follows),
// start-up from a state file at the real path beside loading that file alone, and the track
// commands (moving a block, deleting scattered rows, adding files through the Open command). Each
// refresh and selection is then taken apart into the calls it makes, so a slow figure says where its
// time goes. The user's own state file is put aside for the run and put back afterwards.

#include "app_state/app_state.h"
#include "benchmark_audio_files.h"
#include "benchmark_library.h"
#include "benchmark_main_window.h"
#include "benchmark_session.h"
#include "benchmark_timing.h"
#include "main/session/app_session.h"
#include "main/panes/playlist_pane.h"
#include "main/session/session.h"
#include "main/app/startup.h"
#include "main/panes/track_commands.h"
#include "main/panes/track_import.h"
#include "main/panes/track_pane.h"
#include "main/panes/track_text.h"
#include "main/panes/undo_commands.h"
#include "main/win32/list_view.h"
#include "main/win32/secondary_window.h"
#include "main/win32/ui_seam.h"

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

using namespace benchmark_session;

constexpr int TrackCount = 100000;
// An expanded group, so the playlist is also selected in the playlist pane.
constexpr int ShownGroupId = 1;

// The best time of work over the runs, with prepare run untimed before each.
template <typename Prepare, typename Work>
double BestSecondsAfter(Prepare prepare, Work work) {
    double best = 1e9;
    for (int i = 0; i < Repetitions; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        [[maybe_unused]] const auto result = work();
        best = std::min(best, SecondsSince(start));
    }
    return best;
}

int GetTrackRowCount() {
    return static_cast<int>(SendMessageW(TrackListView(), LVM_GETITEMCOUNT, 0, 0));
}

int GetSelectedTrackRowCount() {
    return static_cast<int>(SendMessageW(TrackListView(), LVM_GETSELECTEDCOUNT, 0, 0));
}

std::wstring GetStatusText() {
    wchar_t buffer[1024]{};
    GetWindowTextW(ShownWindow().statusLine.text, buffer, 1024);
    return buffer;
}

// The state of every row at once, as select-all and the refresh's deselection set it.
void SetAllTrackRowStates(UINT state, UINT mask) {
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    SendMessageW(TrackListView(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
}

// Runs work with the track list's notifications ignored, as the program does while it rebuilds the list.
template <typename Work>
auto WithoutTrackListNotifications(Work work) {
    const ListNotificationGuard ignoring(ShownWindow().trackPane.isRefreshing);
    return work();
}

// Every row selected at the least cost, for setting up a measurement: without repainting row by row
// and without the status line, which the measured work then brings up to date.
void SelectAllQuietly() {
    SendMessageW(TrackListView(), WM_SETREDRAW, FALSE, 0);
    WithoutTrackListNotifications([] {
        SetAllTrackRowStates(LVIS_SELECTED, LVIS_SELECTED);
        return 0;
    });
    SendMessageW(TrackListView(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(TrackListView(), nullptr, TRUE);
}

const Playlist& RequireShownPlaylist() {
    Require(shownWindow != nullptr && TrackListView() != nullptr && shownWindow->statusLine.text != nullptr,
            "the main window is not shown");
    const Playlist* playlist = GetSelectedPlaylist();
    Require(playlist != nullptr && playlist->tracks.size() == TrackCount,
            "the selected playlist does not hold the 100,000 tracks of the state file");
    Require(GetTrackRowCount() == TrackCount, "the track list does not show 100,000 rows");
    return *playlist;
}

void StartMainWindow(HINSTANCE instance) {
    Require(StartVelmora(instance, SW_SHOWNORMAL), "StartVelmora failed");
    NoteShownWindow();
}

// Start-up beside the load it begins with, in turns, so both see the same machine.
void MeasureStartup(HINSTANCE instance) {
    double bestStartup = 1e9;
    double bestLoad = 1e9;
    for (int i = 0; i < Repetitions; ++i) {
        {
            AppState state;
            const auto start = std::chrono::steady_clock::now();
            const AppStateLoadResult result = LoadAppState(state);
            bestLoad = std::min(bestLoad, SecondsSince(start));
            Require(result == AppStateLoadResult::Loaded, "LoadAppState did not load the state file");
        }
        ResetSession();
        const auto start = std::chrono::steady_clock::now();
        StartMainWindow(instance);
        bestStartup = std::min(bestStartup, SecondsSince(start));
        RequireShownPlaylist();
        CloseMainWindow(instance);
    }
    PrintMilliseconds("main_startup_100k", bestStartup);
    PrintMilliseconds("main_startup_bare_load_100k", bestLoad);
    std::printf("bench main_startup_to_load_ratio %.2f x\n", bestStartup / bestLoad);
    std::fflush(stdout);
}

void MeasureRefresh() {
    const double refresh = BestSecondsAfter(PumpMessages, [] {
        RefreshSelectedTrackList(ShownWindow());
        return 0;
    });
    RequireShownPlaylist();
    Require(GetStatusText().rfind(L"Selected: 0 tracks / ", 0) == 0,
            "after the refresh the status line reads \"" + Narrow(GetStatusText()) + "\"");
    PrintMilliseconds("main_refresh_track_list_100k", refresh);

    // The status line alone, with nothing selected.
    const double status = BestSecondsAfter(PumpMessages, [] {
        RefreshStatusBar(ShownWindow());
        return 0;
    });
    PrintMilliseconds("main_status_line_none_selected_100k", status);

    // Switching playlists with every row selected: the refresh must first clear 100,000 selections.
    const double afterSelectAll = BestSecondsAfter(
        [] {
            SelectAllQuietly();
            PumpMessages();
            Require(GetSelectedTrackRowCount() == TrackCount, "select-all did not select 100,000 rows");
        },
        [] {
            RefreshSelectedTrackList(ShownWindow());
            return 0;
        });
    Require(GetSelectedTrackRowCount() == 0, "the refresh left rows selected");
    Require(GetStatusText().rfind(L"Selected: 0 tracks / ", 0) == 0,
            "after the refresh the status line reads \"" + Narrow(GetStatusText()) + "\"");
    PrintMilliseconds("main_refresh_track_list_100k_after_select_all", afterSelectAll);
}

void MeasureSelectAll(const Playlist& playlist) {
    const std::wstring expectedSelected =
        std::wstring(T(UiText::SelectedStatus)) + FormatDurationSummary(SummarizeTracks(playlist, nullptr));
    Require(expectedSelected.rfind(L"Selected: 100000 tracks / ", 0) == 0,
            "the summary of the playlist reads \"" + Narrow(expectedSelected) + "\"");
    const auto deselectAll = [] {
        // Untimed; repainting is held back only to keep it short, the window is still notified.
        SendMessageW(TrackListView(), WM_SETREDRAW, FALSE, 0);
        SetAllTrackRowStates(0, LVIS_SELECTED);
        SendMessageW(TrackListView(), WM_SETREDRAW, TRUE, 0);
        InvalidateRect(TrackListView(), nullptr, TRUE);
        PumpMessages();
        Require(GetSelectedTrackRowCount() == 0, "deselecting every row left some selected");
        Require(GetStatusText().rfind(L"Selected: 0 tracks / ", 0) == 0,
                "after deselecting every row the status line reads \"" + Narrow(GetStatusText()) + "\"");
    };
    const auto selectAll = [] {
        SetAllTrackRowStates(LVIS_SELECTED, LVIS_SELECTED);
        return 0;
    };
    const auto requireAllSelected = [&expectedSelected] {
        Require(GetSelectedTrackRowCount() == TrackCount, "select-all did not select 100,000 rows");
        const std::wstring status = GetStatusText();
        Require(status.rfind(expectedSelected + L" | ", 0) == 0,
                "after select-all the status line reads \"" + Narrow(status) + "\", not \"" +
                    Narrow(expectedSelected) + " | ...\"");
    };

    double best = 1e9;
    for (int i = 0; i < Repetitions; ++i) {
        deselectAll();
        const auto start = std::chrono::steady_clock::now();
        selectAll();
        best = std::min(best, SecondsSince(start));
        requireAllSelected();
        PumpMessages();
    }
    PrintMilliseconds("main_select_all_100k", best);

    // The way a user selects every track: the first row, then Shift+End. The list takes the range
    // in one step and reports it with one notification.
    const auto selectFirstRow = [&deselectAll] {
        deselectAll();
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(TrackListView(), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
        SendMessageW(TrackListView(), LVM_SETSELECTIONMARK, 0, 0);
        PumpMessages();
        SetFocus(TrackListView());
    };
    const auto pressShiftEnd = [] {
        BYTE keys[256]{};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
        SendMessageW(TrackListView(), WM_KEYDOWN, VK_END, 1);
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
        return 0;
    };
    const double range = BestSecondsAfter(selectFirstRow, pressShiftEnd);
    requireAllSelected();
    PrintMilliseconds("main_select_range_100k", range);

    // The list's own part: the same selection with its notifications ignored, so no status line.
    const double listOnly =
        BestSecondsAfter(deselectAll, [&selectAll] { return WithoutTrackListNotifications(selectAll); });
    selectAll();
    requireAllSelected();
    PrintMilliseconds("main_select_all_100k_list_only", listOnly);

    // The status line's part, with every row selected, and the calls it is made of.
    const double status = BestSecondsAfter(PumpMessages, [] {
        RefreshStatusBar(ShownWindow());
        return 0;
    });
    requireAllSelected();
    const double selectedIndices =
        BestSecondsAfter(PumpMessages, [] { return GetSelectedTrackIndices(ShownWindow().trackPane); });
    const std::vector<int> rows = GetSelectedTrackIndices(ShownWindow().trackPane);
    Require(rows.size() == TrackCount, "GetSelectedTrackIndices did not return 100,000 rows");
    const double summarizeSelected = BestSeconds([&] { return SummarizeTracks(playlist, &rows); });
    const double summarizeWhole = BestSeconds([&] { return SummarizeTracks(playlist, nullptr); });
    const std::wstring text = GetStatusText();
    const double setText =
        BestSecondsAfter(PumpMessages, [&text] { return SetWindowTextW(ShownWindow().statusLine.text, text.c_str()); });
    PrintMilliseconds("main_status_line_all_selected_100k", status);
    PrintMilliseconds("main_get_selected_track_indices_100k", selectedIndices);
    PrintMilliseconds("main_summarize_selected_100k", summarizeSelected);
    PrintMilliseconds("main_summarize_playlist_100k", summarizeWhole);
    PrintMilliseconds("main_set_status_text", setText);
}

// The microseconds one message to listView takes, here one the list answers from a stored count.
double MicrosecondsPerMessage(HWND listView) {
    constexpr int MessageCount = 10000;
    const double seconds = BestSeconds([listView] {
        for (int i = 0; i < MessageCount; ++i) {
            SendMessageW(listView, LVM_GETSELECTEDCOUNT, 0, 0);
        }
        return 0;
    });
    return seconds * 1e6 / MessageCount;
}

// The same kind of list as the track list, alone in a window of its own: owner data, report view,
// 100,000 rows, nothing attached to it. Selecting every row here with repainting suspended is the
// least that LVM_SETITEMSTATE on all rows costs in this comctl32, whatever the program around it does;
// its message cost is the least any message to a list view costs.
void MeasureBareListView(HINSTANCE instance) {
    HWND frame = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, DefaultWindowWidth,
                                 DefaultWindowHeight, nullptr, nullptr, instance, nullptr);
    Require(frame != nullptr, "the window for the bare list view could not be created");
    RECT client{};
    GetClientRect(frame, &client);
    HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                                WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA, 0, 0,
                                client.right, client.bottom, frame, nullptr, instance, nullptr);
    if (list == nullptr) {
        DestroyWindow(frame);
        Require(false, "the bare list view could not be created");
    }
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = 200;
    column.pszText = const_cast<wchar_t*>(L"Title");
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    SendMessageW(list, LVM_SETITEMCOUNT, TrackCount, 0);
    PumpMessages();

    LVITEMW all{};
    all.state = LVIS_SELECTED;
    all.stateMask = LVIS_SELECTED;
    const double selectAll = BestSecondsAfter(
        [list] {
            // An owner-data list drops the selection of rows it no longer has.
            SendMessageW(list, LVM_SETITEMCOUNT, 0, 0);
            SendMessageW(list, LVM_SETITEMCOUNT, TrackCount, 0);
            PumpMessages();
        },
        [list, &all] {
            SendMessageW(list, WM_SETREDRAW, FALSE, 0);
            SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&all));
            return SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        });
    const bool allSelected = SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) == TrackCount;
    const double bareMessage = MicrosecondsPerMessage(list);
    DestroyWindow(frame);
    PumpMessages();
    Require(allSelected, "select-all on the bare list view did not select 100,000 rows");

    PrintMilliseconds("main_select_all_100k_bare_list_floor", selectAll);
    std::printf("bench main_track_list_message_cost %.2f us\n", MicrosecondsPerMessage(TrackListView()));
    std::printf("bench main_bare_list_message_cost %.2f us\n", bareMessage);
    std::fflush(stdout);
}

// Rows of the track list selected exactly as given, the rest not, without timing the list's own
// notifications for each row.
void SelectTrackRowsQuietly(const std::vector<int>& rows) {
    SendMessageW(TrackListView(), WM_SETREDRAW, FALSE, 0);
    SetAllTrackRowStates(0, LVIS_SELECTED);
    RestoreTrackSelection(ShownWindow(), rows);
    SendMessageW(TrackListView(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(TrackListView(), nullptr, TRUE);
    PumpMessages();
    Require(GetSelectedTrackRowCount() == static_cast<int>(rows.size()), "the rows to work on could not be selected");
}

// The playlist back to its 100,000 tracks and the list showing them, before each timed command.
// Puts back the one playlist, selected in its group, after a deletion took it.
void ResetShownPlaylist(const TrackList& tracks) {
    Playlist playlist;
    playlist.name = L"Playlist 1";
    playlist.groupId = ShownGroupId;
    playlist.tracks = tracks;
    currentLibrary.playlists = {std::move(playlist)};
    currentLibrary.selectedPlaylistIndex = 0;
    RefreshPanes(ShownWindow());
    PumpMessages();
}

void RestorePlaylist(const TrackList& tracks) {
    Playlist* playlist = GetSelectedPlaylist();
    Require(playlist != nullptr, "no playlist is selected");
    playlist->tracks = tracks;
    RefreshSelectedTrackList(ShownWindow());
    PumpMessages();
}

constexpr int AddedFileCount = 1000;

// What the Open dialog hands back for the chosen files: the folder, each name, then an empty string.
std::vector<wchar_t> openDialogSelection;

BOOL AnswerOpenDialog(OPENFILENAMEW* dialog) {
    if (openDialogSelection.size() > dialog->nMaxFile) {
        return FALSE;
    }
    std::memcpy(dialog->lpstrFile, openDialogSelection.data(), openDialogSelection.size() * sizeof(wchar_t));
    return TRUE;
}

DWORD AnswerNoDialogError() { return 0; }

// Copies of the audio fixtures in a folder of their own, and the dialog's answer naming them all.
std::filesystem::path PrepareAudioFiles() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"velmora-track-command-benchmark";
    std::error_code error;
    const std::vector<std::wstring> names = benchmark_audio_files::CopyAudioFixtures(folder, AddedFileCount, error);
    Require(!error, "the audio fixtures could not be copied: " + error.message());
    std::wstring selection = folder.wstring();
    selection.push_back(L'\0');
    for (const std::wstring& name : names) {
        selection += name;
        selection.push_back(L'\0');
    }
    selection.push_back(L'\0');
    openDialogSelection.assign(selection.begin(), selection.end());
    return folder;
}

void MeasureTrackCommands() {
    constexpr int BlockSize = 1000;
    constexpr int BlockStart = TrackCount / 2;
    constexpr int DeleteStep = TrackCount / 1000;
    const TrackList original = RequireShownPlaylist().tracks;

    // A block of 1,000 selected tracks in the middle, one row down.
    std::vector<int> block;
    for (int row = BlockStart; row < BlockStart + BlockSize; ++row) {
        block.push_back(row);
    }
    const double move = BestSecondsAfter(
        [&] {
            RestorePlaylist(original);
            SelectTrackRowsQuietly(block);
        },
        [] { return MoveSelectedTracks(ShownWindow(), 1); });
    {
        const Playlist& playlist = *GetSelectedPlaylist();
        Require(playlist.tracks[BlockStart].path == original[BlockStart + BlockSize].path &&
                    playlist.tracks[BlockStart + 1].path == original[BlockStart].path,
                "the block did not move one row down");
        Require(GetSelectedTrackRowCount() == BlockSize &&
                    GetSelectedTrackIndices(ShownWindow().trackPane).front() == BlockStart + 1,
                "the moved block is not selected where it went");
        const auto top = static_cast<int>(SendMessageW(TrackListView(), LVM_GETTOPINDEX, 0, 0));
        const auto perPage = static_cast<int>(SendMessageW(TrackListView(), LVM_GETCOUNTPERPAGE, 0, 0));
        Require(top <= BlockStart + 1 && BlockStart + 1 < top + perPage, "the moved block is not scrolled into view");
    }
    PrintMilliseconds("track_move_block_1000_of_100k", move);

    // 1,000 selected tracks spread evenly over the playlist.
    std::vector<int> scattered;
    for (int row = DeleteStep / 2; row < TrackCount; row += DeleteStep) {
        scattered.push_back(row);
    }
    const double remove = BestSecondsAfter(
        [&] {
            RestorePlaylist(original);
            SelectTrackRowsQuietly(scattered);
        },
        [] {
            DeleteSelectedTracks(ShownWindow());
            return 0;
        });
    Require(GetSelectedPlaylist()->tracks.size() == TrackCount - scattered.size() &&
                GetTrackRowCount() == TrackCount - static_cast<int>(scattered.size()),
            "deleting did not remove the 1,000 selected tracks");
    PrintMilliseconds("track_delete_scattered_1000_of_100k", remove);

    // 1,000 audio files chosen in the Open dialog, added to the 100,000 with their tags read.
    const std::filesystem::path folder = PrepareAudioFiles();
    uiSeam.getOpenFileName = AnswerOpenDialog;
    uiSeam.getCommonDialogError = AnswerNoDialogError;
    const double add = BestSecondsAfter([&] { RestorePlaylist(original); },
                                        [] {
                                            OpenAudioFiles(ShownWindow());
                                            return 0;
                                        });
    const std::size_t added = GetSelectedPlaylist()->tracks.size() - original.size();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    Require(added == AddedFileCount && GetTrackRowCount() == TrackCount + AddedFileCount,
            "the Open command added " + std::to_string(added) + " tracks, not 1,000");
    PrintMilliseconds("track_open_add_1000_files_to_100k", add);
    RestorePlaylist(original);
}

void PrintRatio(const char* name, double value) {
    std::printf("bench %s %.2f x\n", name, value);
    std::fflush(stdout);
}

int AnswerYes(HWND, const wchar_t*, const wchar_t*, UINT) {
    return IDYES;
}

// Undo and redo of the two largest everyday mistakes at 100,000 tracks: 1,000 tracks deleted, and
// the whole playlist deleted; each beside the deletion itself, timed the same way.
void MeasureUndo() {
    constexpr int DeleteStep = TrackCount / 1000;
    const TrackList original = RequireShownPlaylist().tracks;
    std::vector<int> scattered;
    for (int row = DeleteStep / 2; row < TrackCount; row += DeleteStep) {
        scattered.push_back(row);
    }
    const auto deleteTracks = [&] {
        RestorePlaylist(original);
        ClearLibraryHistory(libraryHistory);
        SelectTrackRowsQuietly(scattered);
        DeleteSelectedTracks(ShownWindow());
    };
    const auto undo = [] {
        UndoLastLibraryStep(ShownWindow());
        return 0;
    };
    const auto redo = [] {
        RedoLastLibraryStep(ShownWindow());
        return 0;
    };
    const double deleteTime = BestSecondsAfter([&] {
        RestorePlaylist(original);
        ClearLibraryHistory(libraryHistory);
        SelectTrackRowsQuietly(scattered);
    }, [] {
        DeleteSelectedTracks(ShownWindow());
        return 0;
    });
    const double undoTime = BestSecondsAfter(deleteTracks, undo);
    Require(GetTrackRowCount() == TrackCount && GetSelectedTrackRowCount() == static_cast<int>(scattered.size()),
            "the undo did not bring back the 1,000 tracks selected");
    const double redoTime = BestSecondsAfter(
        [&] {
            deleteTracks();
            UndoLastLibraryStep(ShownWindow());
        },
        redo);
    Require(GetTrackRowCount() == TrackCount - static_cast<int>(scattered.size()),
            "the redo did not delete the 1,000 tracks again");
    PrintMilliseconds("track_delete_1000_of_100k_again", deleteTime);
    PrintMilliseconds("track_undo_delete_1000_of_100k", undoTime);
    PrintRatio("track_undo_delete_1000_of_100k_ratio_to_delete", undoTime / deleteTime);
    PrintMilliseconds("track_redo_delete_1000_of_100k", redoTime);
    PrintRatio("track_redo_delete_1000_of_100k_ratio_to_delete", redoTime / deleteTime);

    // The playlist of 100,000 tracks, deleted from the playlist pane after its question.
    uiSeam.showMessageBox = AnswerYes;
    const auto restore = [&] {
        ClearLibraryHistory(libraryHistory);
        if (GetSelectedPlaylist() == nullptr) {
            ResetShownPlaylist(original);
        }
        RestorePlaylist(original);
    };
    const auto deletePlaylist = [] {
        DeleteSelectedPlaylist(ShownWindow());
        return 0;
    };
    const double playlistDeleteTime = BestSecondsAfter(restore, deletePlaylist);
    Require(currentLibrary.playlists.empty() && GetTrackRowCount() == 0, "the playlist was not deleted");
    const double playlistUndoTime = BestSecondsAfter(
        [&] {
            restore();
            DeleteSelectedPlaylist(ShownWindow());
        },
        undo);
    Require(currentLibrary.playlists.size() == 1 && GetTrackRowCount() == TrackCount,
            "the undo did not bring back the playlist with its tracks");
    const double playlistRedoTime = BestSecondsAfter(
        [&] {
            restore();
            DeleteSelectedPlaylist(ShownWindow());
            UndoLastLibraryStep(ShownWindow());
        },
        redo);
    Require(currentLibrary.playlists.empty(), "the redo did not delete the playlist again");
    uiSeam.showMessageBox = AnswerMessageBox;
    PrintMilliseconds("playlist_delete_100k", playlistDeleteTime);
    PrintMilliseconds("playlist_undo_delete_100k", playlistUndoTime);
    PrintRatio("playlist_undo_delete_100k_ratio_to_delete", playlistUndoTime / playlistDeleteTime);
    PrintMilliseconds("playlist_redo_delete_100k", playlistRedoTime);
    PrintRatio("playlist_redo_delete_100k_ratio_to_delete", playlistRedoTime / playlistDeleteTime);
    UndoLastLibraryStep(ShownWindow());
    ClearLibraryHistory(libraryHistory);
}

void Run(HINSTANCE instance) {
    const std::filesystem::path stateFile = GetAppStateFilePath();
    Require(!stateFile.empty(), "GetAppStateFilePath found no folder for the state file");
    StateFileGuard guard(stateFile);
    {
        AppState library = benchmark_library::MakeLibrary(1, TrackCount);
        library.playlists[0].groupId = ShownGroupId;
        Require(SaveAppStateToFile(library, stateFile), "SaveAppStateToFile failed");
    }
    ResetSession();

    MeasureStartup(instance);

    StartMainWindow(instance);
    PumpMessages();
    const Playlist& playlist = RequireShownPlaylist();
    MeasureRefresh();
    MeasureSelectAll(playlist);
    MeasureBareListView(instance);
    MeasureTrackCommands();
    MeasureUndo();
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
        std::fprintf(stderr, "main_window_benchmark failed: %s\n", error.what());
        return 1;
    }
}
