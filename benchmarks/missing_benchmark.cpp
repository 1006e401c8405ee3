// Missing files at 100,000 tracks: the existence check beside a bare GetFileAttributesExW loop over
// the same paths, the user-interface thread's longest wait for a posted message while the check
// runs on its worker, listing a 100,000-file tree beside a bare FindFirstFileExW walk, and matching
// 10,000 missing entries against 100,000 candidates.

#include "benchmark_timing.h"
#include "library/missing_tracks.h"
#include "main/panes/main_window_state.h"
#include "main/panes/missing_check.h"
#include "main/panes/track_pane.h"
#include "main/session/session.h"
#include "playlist/audio_file_paths.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// At 1,000 folders of 100 names each there are 100,000 paths, but with one name in ten left unmade
// only 90,000 files exist on disk, which is the count the listing figures carry in their names.
constexpr int FolderCount = 1000;
constexpr int FilesPerFolder = 100;
// The probe has to differ from the two missing-check messages, because the same window procedure
// tells all three apart by value.
constexpr UINT MessageProbe = WM_APP + 30;

// Prints one "bench name value unit" line with three decimals, so 12.3456 ms prints as 12.346.
void PrintFigure(const char* name, double value, const char* unit) {
    std::printf("bench %s %.3f %s\n", name, value, unit);
}

// 100,000 empty ".mp3" files in 1,000 folders; their paths, every tenth one named but not made.
std::vector<std::wstring> MakeTree(const std::filesystem::path& root) {
    std::vector<std::wstring> paths;
    for (int folder = 0; folder < FolderCount; ++folder) {
        const std::filesystem::path path = root / (L"Album " + std::to_wstring(folder));
        std::filesystem::create_directories(path);
        for (int file = 0; file < FilesPerFolder; ++file) {
            const std::wstring name = (path / (std::to_wstring(file) + L" Song.mp3")).wstring();
            // The test skips names 9, 19, … 99 in each folder, which is 10 of every 100 and 10,000
            // missing in all.
            if (file % 10 != 9) {
                // CREATE_ALWAYS makes an empty file, and the handle is closed at once because only
                // the file's existence matters here.
                const HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                  FILE_ATTRIBUTE_NORMAL, nullptr);
                CloseHandle(handle);
            }
            // Every name is pushed whether it was made or not, so the list holds all 100,000 paths
            // in creation order.
            paths.push_back(name);
        }
    }
    return paths;
}

// This is the floor for the existence check: one GetFileAttributesExW per path, counting only
// paths that exist and are not folders. On this tree it returns 90,000.
std::size_t CountBareExisting(const std::vector<std::wstring>& paths) {
    std::size_t existing = 0;
    WIN32_FILE_ATTRIBUTE_DATA data;
    for (const std::wstring& path : paths) {
        if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
            (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            ++existing;
        }
    }
    return existing;
}

// Lists every file under folder recursively and appends full paths joined with a backslash. A
// folder that cannot be opened adds nothing. FindExInfoBasic skips the short names, and
// FIND_FIRST_EX_LARGE_FETCH asks for larger directory reads.
void WalkBare(const std::wstring& folder, std::vector<std::wstring>& paths) {
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const wchar_t* name = data.cFileName;
        // Skips "." and "..". Without this the walk would recurse into the folder itself and its
        // parent without end.
        if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0))) {
            continue;
        }
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            WalkBare(folder + L"\\" + name, paths);
        } else {
            paths.push_back(folder + L"\\" + name);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// The main window's part the check needs: a window to post to, taking answers as the main window does.
MainWindowState* checkState = nullptr;
// Holds the longest time, in seconds, between a probe being posted and being handled. The window
// procedure only raises it, so RunWindowCheck resets it before it starts the check.
double longestProbeWait = 0;

LRESULT CALLBACK CheckWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case MessageMissingCheckAnswers:
        // lParam carries a MissingCheckBatch pointer, and the status bar is redrawn only when
        // TakeMissingCheckAnswers reports true.
        if (TakeMissingCheckAnswers(*checkState, reinterpret_cast<MissingCheckBatch*>(lParam))) {
            RefreshStatusBar(*checkState);
        }
        return 0;
    case MessageMissingCheckDone:
        if (FinishMissingCheck(*checkState, static_cast<std::uint64_t>(wParam))) {
            RefreshStatusBar(*checkState);
        }
        return 0;
    case MessageProbe: {
        // The probe's lParam holds the steady_clock tick count taken when it was posted.
        // Rebuilding a time_point from it lets SecondsSince measure the wait.
        const auto sent = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(lParam));
        longestProbeWait = std::max(longestProbeWait, SecondsSince(sent));
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The check as the track list starts it, on its worker, while the thread posts itself a probe every
// 5 ms and takes it as the message loop would; the longest wait is what a user's click would wait.
double RunWindowCheck(const std::vector<std::wstring>& paths, double& longestWait) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = CheckWindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VelmoraMissingBenchmark";
    RegisterClassW(&windowClass);
    MainWindowState state;
    // HWND_MESSAGE makes a message-only window. It is never shown, but posted messages still reach
    // CheckWindowProcedure through it.
    state.window = CreateWindowW(windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 windowClass.hInstance, nullptr);
    // The window procedure reaches the state only through checkState, so it must be set before any
    // of the check's messages can be dispatched.
    checkState = &state;
    Playlist playlist;
    playlist.name = L"All";
    for (const std::wstring& path : paths) {
        Track track;
        track.path = path;
        playlist.tracks.push_back(std::move(track));
    }
    // currentLibrary becomes a single playlist holding all 100,000 paths, selected at index 0.
    currentLibrary.playlists = {std::move(playlist)};
    currentLibrary.selectedPlaylistIndex = 0;
    longestProbeWait = 0;
    const auto start = std::chrono::steady_clock::now();
    CheckShownTrackFiles(state);
    auto nextProbe = start;
    // Loops until the check's worker thread is no longer joinable. Messages keep being dispatched
    // meanwhile, because the check's answers and its done message arrive as posted messages.
    while (state.missingFiles.worker.joinable()) {
        if (std::chrono::steady_clock::now() >= nextProbe) {
            PostMessageW(state.window, MessageProbe, 0,
                         static_cast<LPARAM>(std::chrono::steady_clock::now().time_since_epoch().count()));
            // nextProbe advances from start rather than from now, so probes keep a fixed 5 ms
            // schedule. After a stall, probes that came due are posted one per pass.
            nextProbe += std::chrono::milliseconds(5);
        }
        MSG message;
        // Drains the queue before waiting, so a probe's measured wait is the time it sat behind
        // other work on this thread.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
        // Sleeps at most 1 ms or until a message arrives, so the loop neither spins nor delays a
        // due probe by much.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    const double seconds = SecondsSince(start);
    longestWait = longestProbeWait;
    std::printf("# %zu missing of %zu\n", state.missingFiles.shownMissingCount, paths.size());
    DestroyWindow(state.window);
    return seconds;
}

}  // namespace

int main() {
    wchar_t temporary[MAX_PATH];
    GetTempPathW(MAX_PATH, temporary);
    const std::filesystem::path root = std::filesystem::path(temporary) / L"velmora-missing-benchmark";
    std::error_code ignored;
    // Clears any tree left behind so MakeTree starts from an empty folder.
    std::filesystem::remove_all(root, ignored);
    const std::vector<std::wstring> paths = MakeTree(root);

    // The playlist is built once outside the timing, so only FindMissingTracks is measured.
    const std::vector<Playlist> playlists = [&paths] {
        Playlist playlist;
        for (const std::wstring& path : paths) {
            Track track;
            track.path = path;
            playlist.tracks.push_back(std::move(track));
        }
        return std::vector<Playlist>{playlist};
    }();
    const double bare = BestSeconds([&paths] { return CountBareExisting(paths); });
    const double check = BestSeconds([&playlists] { return FindMissingTracks(playlists, {}, DoesTrackFileExist); });
    PrintFigure("missing_check_bare_attributes_100000", bare * 1000, "ms");
    PrintFigure("missing_check_100000", check * 1000, "ms");
    PrintFigure("missing_check_ratio", check / bare, "x");

    double longestWait = 0;
    const double windowCheck = RunWindowCheck(paths, longestWait);
    PrintFigure("missing_check_on_worker_100000", windowCheck * 1000, "ms");
    PrintFigure("missing_check_longest_ui_wait", longestWait * 1000, "ms");

    const std::wstring rootText = root.wstring();
    const double bareWalk = BestSeconds([&rootText] {
        std::vector<std::wstring> found;
        WalkBare(rootText, found);
        return found;
    });
    // Only files that exist are listed, so both walks should find 90,000.
    const double listing = BestSeconds([&rootText] { return ListAudioFilesUnderFolder(rootText); });
    PrintFigure("list_tree_bare_findfirstfileex_90000", bareWalk * 1000, "ms");
    PrintFigure("list_tree_audio_files_90000", listing * 1000, "ms");
    PrintFigure("list_tree_ratio", listing / bareWalk, "x");

    // 100,000 candidates on another disk, 10,000 missing entries, every twentieth name in two places.
    std::vector<std::wstring> candidates;
    for (int index = 0; index < 100000; ++index) {
        candidates.push_back(L"E:\\Music\\Artist " + std::to_wstring(index / 1000) + L"\\Album " +
                             std::to_wstring(index / 100) + L"\\" + std::to_wstring(index) + L" Song.flac");
        if (index % 20 == 0) {
            candidates.push_back(L"E:\\Copies\\Album " + std::to_wstring(index / 100) + L"\\" + std::to_wstring(index) +
                                 L" Song.flac");
        }
    }
    // The copies push the list to 105,000 entries, and resizing keeps the first 100,000. Each run
    // of 20 indices adds 21 entries, so the kept entries reach index 95,237, which still covers
    // every missing name up to 89,991.
    candidates.resize(100000);
    std::vector<MissingTrack> missing;
    for (int index = 0; index < 10000; ++index) {
        MissingTrack entry;
        // The names are 0, 9, 18, … 89,991 on D:, so only a name can pair them with the E:
        // candidates. When index is a multiple of 20, so is index × 9. For example, index 20 gives
        // "180 Song.flac", found under both E:\Music\Artist 0\Album 1 and E:\Copies\Album 1, and
        // 500 entries are matched this way.
        entry.path = L"D:\\Music\\Artist " + std::to_wstring(index * 9 / 1000) + L"\\Album " +
                     std::to_wstring(index * 9 / 100) + L"\\" + std::to_wstring(index * 9) + L" Song.flac";
        missing.push_back(std::move(entry));
    }
    const double matching = BestSeconds([&candidates, &missing] {
        // The index is built inside the timed lambda, so the figure covers both building it and
        // matching.
        const CandidateFiles index = IndexCandidateFiles(candidates);
        return MatchMissingTracksByName(missing, index);
    });
    PrintFigure("match_10000_missing_100000_candidates", matching * 1000, "ms");

    std::filesystem::remove_all(root, ignored);
    return 0;
}
