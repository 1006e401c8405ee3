// A paste of 10,000 and of 100,000 files from another program into a playlist of 10,000 tracks: the
// CF_HDROP block read, the files read (missing ones, so the figure is the paste's own work, not the
// disk's), the duplicate check and the insertion. The time per file is the same at both sizes.
// Beside them: reading the block alone, the floor of any paste, and the same list read with
// DragQueryFileW, whose every call walks the list from its start.

#include "benchmark_library.h"
#include "benchmark_timing.h"
#include "drag_drop/drag_drop.h"
#include "library/library.h"
#include "library/track_editing.h"
#include "main/panes/folder_import.h"
#include "main/panes/track_import.h"
#include "playlist/audio_file_paths.h"

#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int PlaylistTracks = 10000;
constexpr std::size_t QueriedFiles = 10000;

// Paths as Explorer lists a large selection: folders of 500, names of a few words.
std::vector<std::wstring> MakeMissingPaths(std::size_t count) {
    std::vector<std::wstring> paths;
    paths.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        paths.push_back(L"C:\\Velmora Paste Bench\\Album " + std::to_wstring(index / 500) + L"\\" +
                        std::to_wstring(index % 500) + L" Song of the paste.mp3");
    }
    return paths;
}

// One playlist of 10,000 tracks, as a large library's playlists hold them.
Library MakePlaylistLibrary() {
    return MakeLibraryFromState(benchmark_library::MakeLibrary(1, PlaylistTracks));
}

void DrainPostedReports() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// The paste's steps without the window: the list read from the block, the audio files among it
// read by the worker's body, the duplicate check and the new tracks added as one change.
std::pair<Library, std::vector<bool>> PasteFiles(const Library& library, HGLOBAL block) {
    const std::optional<std::vector<std::wstring>> paths = GetDroppedPaths(static_cast<HDROP>(block));
    FileReadJob job;
    for (const std::wstring& path : *paths) {
        if (IsSupportedAudioPath(path)) {
            job.paths.push_back(path);
        }
    }
    FileReadWorkerThread(&job);
    DrainPostedReports();
    Library pasted = library;
    std::vector<bool> present = FindTracksAlreadyPresent(pasted.playlists[0].tracks, job.tracks);
    AddTracks(pasted, 0, std::move(job.tracks));
    return {std::move(pasted), std::move(present)};
}

void PrintFigure(const char* name, double value, const char* unit) {
    std::printf("bench %s %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

}  // namespace

int main() {
    const Library library = MakePlaylistLibrary();
    for (const std::size_t count : {std::size_t{10000}, std::size_t{100000}}) {
        HGLOBAL block = CreateFileDropBlock(MakeMissingPaths(count));
        if (block == nullptr) {
            std::fprintf(stderr, "the file list could not be made\n");
            return 1;
        }
        const std::string size = std::to_string(count);
        const double paste = BestSeconds([&] { return PasteFiles(library, block); });
        const double reading = BestSeconds([&] { return GetDroppedPaths(static_cast<HDROP>(block)); });
        PrintFigure(("paste_" + size + "_files").c_str(), paste * 1000.0, "ms");
        PrintFigure(("paste_" + size + "_files_per_file").c_str(), paste * 1e6 / static_cast<double>(count), "us");
        PrintFigure(("paste_" + size + "_files_reading_list_only_per_file").c_str(),
                    reading * 1e6 / static_cast<double>(count), "us");
        if (count == QueriedFiles) {
            // Once: at 10,000 files this alone takes seconds.
            const auto start = std::chrono::steady_clock::now();
            std::vector<std::wstring> queried;
            const auto drop = static_cast<HDROP>(block);
            const UINT files = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT index = 0; index < files; ++index) {
                std::wstring path(DragQueryFileW(drop, index, nullptr, 0) + 1, L'\0');
                path.resize(DragQueryFileW(drop, index, path.data(), static_cast<UINT>(path.size())));
                queried.push_back(std::move(path));
            }
            PrintFigure(("paste_" + size + "_files_drag_query_file_per_file").c_str(),
                        SecondsSince(start) * 1e6 / static_cast<double>(count), "us");
        }
        GlobalFree(block);
    }
    return 0;
}
