// The undo history's memory at 100,000 tracks: a library of 200 playlists of 500 tracks, then 200
// steps that each change one of those playlists (a track deleted, a block of ten moved, tags read
// into five tracks, in turn), as the process's working set beside that of the library alone.

#include "benchmark_library.h"
#include "library/library.h"
#include "library/library_history.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int PlaylistCount = 200;
constexpr int TracksPerPlaylist = 500;
constexpr int StepCount = 200;

// The memory the process has written to: everything the library and the history hold is.
double UsedMiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)) || counters.WorkingSetSize == 0) {
        throw std::runtime_error("GetProcessMemoryInfo gave no working set");
    }
    return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

LibraryChange ChangeOnePlaylist(Library& library, int step) {
    const int playlist = step % PlaylistCount;
    switch (step % 3) {
    case 0:
        return DeleteTracks(library, playlist, {step % TracksPerPlaylist});
    case 1:
        return MoveTracks(library, playlist, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 1);
    default: {
        std::vector<int> rows{100, 101, 102, 103, 104};
        std::vector<Track> read;
        for (int row : rows) {
            Track track = library.playlists[static_cast<std::size_t>(playlist)].tracks[static_cast<std::size_t>(row)];
            track.artist += L" (read)";
            read.push_back(std::move(track));
        }
        return MergeReadMetadata(library, playlist, rows, read, std::vector<bool>(rows.size(), true));
    }
    }
}

void Run() {
    const double before = UsedMiB();
    Library library = MakeLibraryFromState(benchmark_library::MakeLibrary(PlaylistCount, TracksPerPlaylist));
    const double withLibrary = UsedMiB();
    LibraryHistory history;
    for (int step = 0; step < StepCount; ++step) {
        LibraryStep pending = BeginLibraryStep(library, LibraryStepKind::DeleteTracks, 1, {step % PlaylistCount, {}});
        const LibraryChange change = ChangeOnePlaylist(library, step);
        if (!KeepLibraryStep(history, std::move(pending), library, change)) {
            throw std::runtime_error("step " + std::to_string(step) + " was not kept");
        }
    }
    const double withHistory = UsedMiB();
    const double libraryMiB = withLibrary - before;
    const double historyMiB = withHistory - withLibrary;
    std::printf("bench history_library_alone_100k %.1f MiB\n", libraryMiB);
    std::printf("bench history_200_steps_100k %.1f MiB\n", historyMiB);
    std::printf("bench history_200_steps_ratio_to_library_100k %.3f x\n", (libraryMiB + historyMiB) / libraryMiB);
    std::printf("bench history_200_steps_estimate_100k %.1f MiB\n",
                static_cast<double>(history.bytes) / (1024.0 * 1024.0));
}

}  // namespace

int main() {
    try {
        Run();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "history_benchmark failed: %s\n", error.what());
        return 1;
    }
}
