// A large library as a user keeps it: 100,000 tracks in 200 playlists. The real velmora.exe is
// started on it and timed to its shown window and to its first idle moment, its memory is read, and
// it is closed with a save; then the main window is run in this process to time switching playlists
// (with the track list's repainting beside that of a bare list view) and the autosave's pause of the
// user interface, taken apart into capturing, encoding and writing, beside writing the same bytes.
// The user's own state file is put aside for the run and put back afterwards.

#include "app_state/app_state.h"
#include "app_state/state_file.h"
#include "benchmark_library.h"
#include "benchmark_main_window.h"
#include "benchmark_session.h"
#include "benchmark_timing.h"
#include "main/main_window/main_window.h"
#include "main/session/app_session.h"
#include "main/panes/playlist_pane.h"
#include "main/session/session.h"
#include "main/app/startup.h"
#include "main/win32/ui_seam.h"

#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace benchmark_session;

// 200 playlists of 500 tracks each give the 100,000 tracks that every printed name ending in
// "_100k" refers to.
constexpr int PlaylistCount = 200;
constexpr int TracksPerPlaylist = 500;
// MeasurePlaylistSwitch requires exactly this many visible playlist rows, not counting the
// playlist selected when it starts.
constexpr int SwitchCount = 40;
// 120,000 ms, or two minutes, bounds each wait on velmora.exe: for its window, for its input idle
// and for its exit.
constexpr DWORD ProcessTimeoutMs = 120000;

// Divides by 1,048,576: for example, 52,428,800 bytes prints as 50.0 MiB. The flush makes each
// line appear at once, even if a later step fails.
void PrintMiB(const char* name, SIZE_T bytes) {
    std::printf("bench %s %.1f MiB\n", name, static_cast<double>(bytes) / (1024.0 * 1024.0));
    std::fflush(stdout);
}

// The vector is taken by value, so sorting leaves the caller's order alone. The element at size/2
// is returned without averaging: for 40 switch times that is the 21st smallest, the upper of the
// two middle values. The vector must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The program must sit in the same folder as this benchmark's executable, since its path is built
// from this process's own module path.
std::filesystem::path VelmoraProgram() {
    wchar_t path[MAX_PATH]{};
    Require(GetModuleFileNameW(nullptr, path, MAX_PATH) != 0, "GetModuleFileNameW failed");
    return std::filesystem::path(path).parent_path() / L"velmora.exe";
}

// Passed to the EnumWindows callback through its LPARAM. The window stays null until a match is
// found.
struct WindowSearch {
    DWORD processId = 0;
    HWND window = nullptr;
};

// Returning FALSE stops the enumeration at the first top-level window that belongs to the process,
// has the main window's class and is visible. Returning TRUE moves on to the next window.
BOOL CALLBACK FindShownMainWindow(HWND window, LPARAM lParam) {
    auto& search = *reinterpret_cast<WindowSearch*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[64]{};
    GetClassNameW(window, className, 64);
    if (owner == search.processId && std::wstring(className) == WindowClassName && IsWindowVisible(window)) {
        search.window = window;
        return FALSE;
    }
    return TRUE;
}

// Throws through Require if the file is missing. RunVelmoraOnce compares the time taken before the
// move with the time taken after the close, to prove that the close wrote the file.
FILETIME LastWriteTime(const std::filesystem::path& file) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    Require(GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) != 0, "the state file is missing");
    return data.ftLastWriteTime;
}

// Times are in seconds from SecondsSince. The memory counters are read once, after the idle wait.
struct ProcessRun {
    double toShownWindow = 0;
    double toIdle = 0;
    double closeWithSave = 0;
    PROCESS_MEMORY_COUNTERS memory{};
};

// One start of velmora.exe on the library, up to its idle main window, then a move of the window
// (which the program must save) and a close.
ProcessRun RunVelmoraOnce(const std::filesystem::path& stateFile) {
    // The path is quoted so a folder name with spaces stays one argument. CreateProcessW may write
    // into its command-line buffer, so a non-const string is passed through data().
    const std::filesystem::path program = VelmoraProgram();
    std::wstring commandLine = L"\"" + program.native() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ProcessRun run;
    // The clock starts before CreateProcessW, so every time includes creating the process.
    const auto start = std::chrono::steady_clock::now();
    Require(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &process) != 0,
            "velmora.exe could not be started");
    // Only the process handle is used later, so the thread handle is closed at once.
    CloseHandle(process.hThread);

    WindowSearch search{process.dwProcessId, nullptr};
    // Polls: each pass enumerates windows, then waits at most 1 ms on the process handle. If the
    // process has exited, or the time limit has passed, it is terminated and the run throws.
    while (search.window == nullptr) {
        EnumWindows(FindShownMainWindow, reinterpret_cast<LPARAM>(&search));
        if (search.window != nullptr) {
            break;
        }
        if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0 ||
            SecondsSince(start) * 1000 > ProcessTimeoutMs) {
            TerminateProcess(process.hProcess, 1);
            CloseHandle(process.hProcess);
            throw BenchmarkFailure("velmora.exe showed no main window");
        }
    }
    // The time to the shown window is only as fine as one polling pass, which is the enumeration
    // plus up to 1 ms.
    run.toShownWindow = SecondsSince(start);
    WaitForInputIdle(process.hProcess, ProcessTimeoutMs);
    // Measured from the same start, so it includes the time to the shown window.
    run.toIdle = SecondsSince(start);
    // The cb field must hold the structure's size before GetProcessMemoryInfo is called.
    run.memory.cb = sizeof(run.memory);
    Require(GetProcessMemoryInfo(process.hProcess, &run.memory, sizeof(run.memory)) != 0,
            "GetProcessMemoryInfo failed");

    // Taken before the move, so any write caused by the move or by the close shows up as a
    // different time.
    const FILETIME before = LastWriteTime(stateFile);
    RECT rectangle{};
    GetWindowRect(search.window, &rectangle);
    // Shifts the window 8 pixels right and down, keeping its size and z-order and without
    // activating it.
    SetWindowPos(search.window, nullptr, rectangle.left + 8, rectangle.top + 8, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The close time runs from posting WM_CLOSE to the process's exit, so it includes the save.
    const auto closeStart = std::chrono::steady_clock::now();
    PostMessageW(search.window, WM_CLOSE, 0, 0);
    const DWORD waited = WaitForSingleObject(process.hProcess, ProcessTimeoutMs);
    run.closeWithSave = SecondsSince(closeStart);
    // Starts at 1, so a failed GetExitCodeProcess counts as an unclean close. The handle is closed
    // before Require, so a throw does not leak it.
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    Require(waited == WAIT_OBJECT_0 && exitCode == 0, "velmora.exe did not close cleanly");
    const FILETIME after = LastWriteTime(stateFile);
    // CompareFileTime returns nonzero when the two times differ.
    Require(CompareFileTime(&before, &after) != 0, "closing after a move did not save the state file");
    return run;
}

// The times start at 1e9 seconds, so the first run sets them, and each keeps its minimum over the
// runs. The memory figures keep their maximum. PagefileUsage is reported as private bytes.
void MeasureProcess(const std::filesystem::path& stateFile) {
    double shown = 1e9;
    double idle = 1e9;
    double close = 1e9;
    SIZE_T workingSet = 0;
    SIZE_T peakWorkingSet = 0;
    SIZE_T privateBytes = 0;
    // A failed run throws out of this loop, and nothing is printed.
    for (int i = 0; i < Repetitions; ++i) {
        const ProcessRun run = RunVelmoraOnce(stateFile);
        shown = std::min(shown, run.toShownWindow);
        idle = std::min(idle, run.toIdle);
        close = std::min(close, run.closeWithSave);
        workingSet = std::max(workingSet, run.memory.WorkingSetSize);
        peakWorkingSet = std::max(peakWorkingSet, run.memory.PeakWorkingSetSize);
        privateBytes = std::max(privateBytes, run.memory.PagefileUsage);
    }
    PrintMilliseconds("library_startup_to_shown_window_100k", shown);
    PrintMilliseconds("library_startup_to_idle_100k", idle);
    PrintMilliseconds("library_close_with_save_100k", close);
    PrintMiB("library_working_set_100k", workingSet);
    PrintMiB("library_peak_working_set_100k", peakWorkingSet);
    PrintMiB("library_private_bytes_100k", privateBytes);
}

// Clicks the playlist's row, as a user switching playlists does.
void ChoosePlaylistRow(int row) {
    // Sets both the selected and the focused state on one row of the playlist pane's list.
    // MeasurePlaylistSwitch then checks that the library's selected playlist followed.
    LVITEMW item{};
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(PlaylistList(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Lets the window paint what a switch changed. UpdateWindow paints at once what the queue would
// paint at its next idle moment.
void PaintMainWindow() {
    // RDW_UPDATENOW with RDW_ALLCHILDREN paints the pending invalid areas of the window and its
    // children before returning. PumpMessages then handles whatever is still queued.
    RedrawWindow(ShownWindow().window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
}

// Walks the playlists in index order and keeps each one that has a visible row, skipping the
// playlist already selected, since choosing it would switch nothing. Stops once it has SwitchCount
// rows.
void MeasurePlaylistSwitch() {
    std::vector<int> rows;
    for (int index = 0; index < static_cast<int>(currentLibrary.playlists.size()) && rows.size() < SwitchCount;
         ++index) {
        const int row = FindVisibleRowForPlaylist(ShownWindow().playlistPane, index);
        if (row >= 0 && index != currentLibrary.selectedPlaylistIndex) {
            rows.push_back(row);
        }
    }
    Require(rows.size() == SwitchCount, "too few playlists are shown in the playlist pane");
    std::vector<double> times;
    std::vector<double> switches;
    // Both spans run from one start: switches stops when the state message returns, and times
    // stops after painting, so each entry of times is at least the matching entry of switches.
    for (const int row : rows) {
        const auto start = std::chrono::steady_clock::now();
        ChoosePlaylistRow(row);
        switches.push_back(SecondsSince(start));
        PaintMainWindow();
        times.push_back(SecondsSince(start));
        // Maps the row back to its playlist index, then checks that the library selection and the
        // track list's row count match that playlist.
        const int index = GetPlaylistIndexFromVisibleRow(ShownWindow().playlistPane, row);
        Require(currentLibrary.selectedPlaylistIndex == index, "the click did not select the playlist");
        Require(static_cast<int>(SendMessageW(TrackListView(), LVM_GETITEMCOUNT, 0, 0)) ==
                    static_cast<int>(currentLibrary.playlists[static_cast<std::size_t>(index)].tracks.size()),
                "the track list does not show the chosen playlist");
    }
    PrintMilliseconds("library_playlist_switch_median_100k", Median(times));
    PrintMilliseconds("library_playlist_switch_worst_100k", *std::max_element(times.begin(), times.end()));
    PrintMilliseconds("library_playlist_switch_part_before_painting_median_100k", Median(switches));

}

// Writes bytes to a temporary file beside file and renames it into place, as a save does.
bool WriteBytes(const std::string& bytes, const std::filesystem::path& file, bool flush) {
    // The temporary file is the target name plus ".tmp". CREATE_ALWAYS truncates any temporary
    // file left by an earlier call.
    const std::wstring temporary = file.native() + L".tmp";
    const HANDLE handle =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    Require(handle != INVALID_HANDLE_VALUE, "the scratch file could not be created");
    DWORD written = 0;
    // The && chain flushes only after a complete write. With flush false, FlushFileBuffers is
    // skipped, so the write is timed without forcing it to disk.
    const bool wrote = WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0 &&
                       written == bytes.size() && (!flush || FlushFileBuffers(handle) != 0);
    CloseHandle(handle);
    // MOVEFILE_REPLACE_EXISTING overwrites the target, and MOVEFILE_WRITE_THROUGH returns only
    // once the move has been flushed. The function returns true only to give BestSeconds a value;
    // every failure throws.
    Require(
        wrote && MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0,
        "the scratch file could not be written");
    return true;
}

// The cells of the bare list view below, read from the track list before either is timed, so that
// painting the bare list only copies them.
std::vector<std::vector<std::wstring>> bareListCells;
// Holds the Static control's own window procedure, as returned by SetWindowLongPtrW. Every message
// except the display-info request is forwarded to it.
WNDPROC bareFrameDefaultProcedure = nullptr;

// The bare list is owner-data, so it asks its parent for each cell's text through
// LVN_GETDISPINFOW. The bounds checks leave the buffer untouched for a row or column out of range,
// and lstrcpynW cuts the text to cchTextMax, terminator included.
LRESULT CALLBACK BareFrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == LVN_GETDISPINFOW) {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(lParam)->item;
        if ((item.mask & LVIF_TEXT) != 0 && item.iItem >= 0 && item.iItem < static_cast<int>(bareListCells.size())) {
            const auto& row = bareListCells[static_cast<std::size_t>(item.iItem)];
            if (item.iSubItem >= 0 && item.iSubItem < static_cast<int>(row.size())) {
                lstrcpynW(item.pszText, row[static_cast<std::size_t>(item.iSubItem)].c_str(), item.cchTextMax);
            }
        }
        return 0;
    }
    return CallWindowProcW(bareFrameDefaultProcedure, window, message, wParam, lParam);
}

// Repainting the whole track list, beside a list view of Wine's own with the same size, font,
// columns, styles and texts and nothing of Velmora's behind it: the least any program pays.
void MeasureTrackListPainting(HINSTANCE instance) {
    // The column count is read from the header control, because the list view has no message that
    // returns it.
    const HWND header = reinterpret_cast<HWND>(SendMessageW(TrackListView(), LVM_GETHEADER, 0, 0));
    const int columnCount = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    const int rowCount = static_cast<int>(SendMessageW(TrackListView(), LVM_GETITEMCOUNT, 0, 0));
    // Reads every cell before any timing, one message per cell. For the 500-track playlist last
    // switched to, that is 500 times the column count. Texts longer than the 512-character buffer
    // are cut.
    bareListCells.assign(static_cast<std::size_t>(rowCount), {});
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < columnCount; ++column) {
            wchar_t text[512]{};
            LVITEMW item{};
            item.iSubItem = column;
            item.pszText = text;
            item.cchTextMax = 512;
            SendMessageW(TrackListView(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
            bareListCells[static_cast<std::size_t>(row)].push_back(text);
        }
    }

    RECT listRectangle{};
    GetWindowRect(TrackListView(), &listRectangle);
    const int width = listRectangle.right - listRectangle.left;
    const int height = listRectangle.bottom - listRectangle.top;
    // The popup is placed at the track list's screen rectangle and given its size, so the bare
    // list shows as many rows as the track list.
    HWND frame = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, listRectangle.left, listRectangle.top, width,
                                 height, nullptr, nullptr, instance, nullptr);
    Require(frame != nullptr, "the window for the bare list view could not be created");
    // Subclassed before the list is created, so the list's first notifications already reach
    // BareFrameProcedure.
    bareFrameDefaultProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BareFrameProcedure)));
    HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                                WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA, 0, 0, width,
                                height, frame, nullptr, instance, nullptr);
    Require(list != nullptr, "the bare list view could not be created");
    SendMessageW(list, WM_SETFONT, SendMessageW(TrackListView(), WM_GETFONT, 0, 0), FALSE);
    // A mask of 0 sets every extended style bit, so the copy matches the track list's styles
    // exactly.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 SendMessageW(TrackListView(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    // LVM_GETCOLUMNW fills in the width, format and text, and the same structure is passed
    // unchanged to LVM_INSERTCOLUMNW.
    for (int column = 0; column < columnCount; ++column) {
        wchar_t text[256]{};
        LVCOLUMNW copied{};
        copied.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_FMT;
        copied.pszText = text;
        copied.cchTextMax = 256;
        SendMessageW(TrackListView(), LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&copied));
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&copied));
    }
    SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(rowCount), 0);
    PumpMessages();

    // Builds one closure per window: invalidate everything with erase, then UpdateWindow to paint
    // at once, so each timed call is one full repaint.
    const auto repaint = [](HWND window) {
        return [window] {
            InvalidateRect(window, nullptr, TRUE);
            return UpdateWindow(window);
        };
    };
    const double trackList = BestSeconds(repaint(TrackListView()));
    const double bareList = BestSeconds(repaint(list));
    // Destroying the frame also destroys its child list.
    DestroyWindow(frame);
    PumpMessages();
    PrintMilliseconds("library_track_list_repaint", trackList);
    PrintMilliseconds("library_track_list_repaint_bare_list_floor", bareList);
}

// The timer's save as the user waits through it, then its parts one by one.
void MeasureAutosave(const std::filesystem::path& stateFile) {
    // The tick hands a snapshot to the writer thread; the write it starts is timed on that thread.
    std::vector<double> pauses;
    std::vector<double> writes;
    std::vector<double> ratios;
    // Each pass marks the state changed, so the tick has something to save. WM_TIMER is sent
    // directly, so the pause is only the UI thread's time in the tick. The ratio divides that
    // pause by the writer thread's time: a 2 ms pause against a 40 ms write gives 0.050 x.
    for (int i = 0; i < Repetitions; ++i) {
        MarkAppStateDirty();
        Require(appStateDirty, "the state could not be marked changed");
        const auto start = std::chrono::steady_clock::now();
        SendMessageW(ShownWindow().window, WM_TIMER, AppStateTimerId, 0);
        pauses.push_back(SecondsSince(start));
        Require(IsBackgroundSaveRunning(), "the timer started no write");
        WaitForBackgroundSave();
        Require(!appStateDirty, "the timer did not save the state");
        writes.push_back(GetLastBackgroundWriteSeconds());
        ratios.push_back(pauses.back() / writes.back());
    }
    PrintMilliseconds("library_autosave_pause_100k", *std::min_element(pauses.begin(), pauses.end()));
    PrintMilliseconds("library_autosave_pause_worst_100k", *std::max_element(pauses.begin(), pauses.end()));
    PrintMilliseconds("library_autosave_background_write_100k", *std::min_element(writes.begin(), writes.end()));
    std::printf("bench library_autosave_pause_ratio_to_write_100k %.3f x\n", Median(ratios));
    std::printf("bench library_autosave_pause_ratio_to_write_worst_100k %.3f x\n",
                *std::max_element(ratios.begin(), ratios.end()));

    // The capture is timed on its own. The state is then captured once more, so that encoding,
    // saving and the raw writes all work on the same state.
    const double capture = BestSeconds([] { return CaptureCurrentAppState(); });
    const AppState state = CaptureCurrentAppState();
    // Encoded as a save does it, a piece at a time, with the pieces dropped instead of written.
    const double encode = BestSeconds([&state] {
        // The sink accepts and drops each piece, so only the encoding is timed.
        WriteUtf8State(state, [](std::string_view) { return true; });
        return 0;
    });
    const double save = BestSeconds([&state, &stateFile] { return SaveAppStateToFile(state, stateFile); });
    const std::string bytes = SerializeUtf8State(state);
    // The scratch file sits beside the state file, so it is on the same volume, and it is deleted
    // once the floors are timed.
    const std::filesystem::path scratch = stateFile.native() + L".write-floor";
    const double writeFloor = BestSeconds([&bytes, &scratch] { return WriteBytes(bytes, scratch, true); });
    // The gap between the flushed and the unflushed floor is the cost of forcing the bytes to
    // disk.
    const double writeFloorUnflushed = BestSeconds([&bytes, &scratch] { return WriteBytes(bytes, scratch, false); });
    DeleteFileW(scratch.c_str());
    PrintMilliseconds("library_autosave_part_capture_100k", capture);
    PrintMilliseconds("library_autosave_part_encode_100k", encode);
    PrintMilliseconds("library_autosave_part_encode_write_replace_100k", save);
    // The same bytes written as one block and renamed into place: what any save of this file costs.
    PrintMilliseconds("library_autosave_write_floor_100k", writeFloor);
    PrintMilliseconds("library_autosave_write_floor_without_flush_100k", writeFloorUnflushed);
}

void Run(HINSTANCE instance) {
    const std::filesystem::path stateFile = GetAppStateFilePath();
    Require(!stateFile.empty(), "GetAppStateFilePath found no folder for the state file");
    StateFileGuard guard(stateFile);
    {
        const AppState library = benchmark_library::MakeLibrary(PlaylistCount, TracksPerPlaylist);
        Require(SaveAppStateToFile(library, stateFile), "SaveAppStateToFile failed");
    }

    MeasureProcess(stateFile);

    // The default state is reset before StartVelmora. The check that follows confirms that the 200
    // playlists were loaded from the file just saved.
    ResetToDefaultAppState();
    // Points message boxes at AnswerMessageBox, so none of them waits for a user.
    uiSeam.showMessageBox = AnswerMessageBox;
    Require(StartVelmora(instance, SW_SHOWNORMAL), "StartVelmora failed");
    NoteShownWindow();
    PumpMessages();
    Require(currentLibrary.playlists.size() == PlaylistCount, "the library was not loaded");
    // The order matters: MeasureTrackListPainting reads the track list of the playlist last chosen
    // by the switches.
    MeasurePlaylistSwitch();
    MeasureTrackListPainting(instance);
    MeasureAutosave(stateFile);
    DestroyWindow(ShownWindow().window);
    // Cleared after destroying the window, so nothing later reaches the destroyed window through
    // ShownWindow.
    shownWindow = nullptr;
    PumpMessages();

    RequireNoMessageBoxes();
}

}  // namespace

// Any std::exception, including a failed Require, is printed to stderr and gives exit code 1. A
// complete run gives 0.
int main() {
    try {
        Run(GetModuleHandleW(nullptr));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "library_benchmark failed: %s\n", error.what());
        return 1;
    }
}
