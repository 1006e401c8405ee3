// The undo history's memory over repeated rounds of Reverse, Select All, Copy, Delete, Paste on a
// playlist of 100,000 tracks, each a step as the windows make it: every Paste makes new tracks and
// the Delete hands the old ones to the history, so the history must let the oldest rounds go. The
// process's private bytes after round 1 and after round 10, beside the library alone.

#include "benchmark_library.h"
#include "library/library.h"
#include "library/library_history.h"
#include "library/track_editing.h"
#include "library/track_sort.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <exception>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int TrackCount = 100000;
constexpr int RoundCount = 10;

// The memory the process has committed for itself (its commit charge, which Wine reports where it
// leaves the private bytes at 0): freed heap blocks the heap keeps count too, so a history that
// let go of old rounds shows as a plateau, not as a fall.
double PrivateMiB() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof(counters))) {
        throw std::runtime_error("GetProcessMemoryInfo failed");
    }
    const SIZE_T bytes = counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
    if (bytes == 0) {
        throw std::runtime_error("GetProcessMemoryInfo gave neither private bytes nor a commit charge");
    }
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

double WorkingSetMiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)) || counters.WorkingSetSize == 0) {
        throw std::runtime_error("GetProcessMemoryInfo gave no working set");
    }
    return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

void Keep(LibraryHistory& history, LibraryStep step, const Library& library, const LibraryChange& change) {
    if (!KeepLibraryStep(history, std::move(step), library, change)) {
        throw std::runtime_error("a step was not kept");
    }
}

void RunRound(LibraryHistory& history, Library& library) {
    LibraryStep reverse = BeginLibraryStep(library, LibraryStepKind::ReverseTracks, 0, {0, {}});
    const LibraryChange reversed = ReverseTracks(library, 0, {});
    Keep(history, std::move(reverse), library, reversed);

    // Copy puts the tracks on the clipboard in its own format, and Paste reads them back as new tracks.
    const TrackList& tracks = library.playlists[0].tracks;
    std::vector<int> all(tracks.size());
    std::iota(all.begin(), all.end(), 0);
    const std::string clipboard = EncodeTracksForClipboard(tracks, all);
    LibraryStep remove = BeginLibraryStep(library, LibraryStepKind::DeleteTracks, static_cast<int>(all.size()), {0, all});
    const LibraryChange removed = DeleteTracks(library, 0, all);
    Keep(history, std::move(remove), library, removed);

    std::optional<std::vector<Track>> copied = DecodeClipboardTracks(clipboard);
    if (!copied || copied->size() != all.size()) {
        throw std::runtime_error("the copied tracks did not come back from the clipboard's format");
    }
    LibraryStep paste = BeginLibraryStep(library, LibraryStepKind::PasteTracks, static_cast<int>(copied->size()), {0, {}});
    const LibraryChange pasted = InsertTracks(library, 0, 0, std::move(*copied));
    Keep(history, std::move(paste), library, pasted);
}

void Run() {
    const double before = PrivateMiB();
    Library library = MakeLibraryFromState(benchmark_library::MakeLibrary(1, TrackCount));
    if (library.playlists.size() != 1 || library.playlists[0].tracks.size() != static_cast<std::size_t>(TrackCount)) {
        throw std::runtime_error("the generated library is not one playlist of 100,000 tracks");
    }
    const double libraryAlone = PrivateMiB() - before;
    LibraryHistory history;
    double afterFirst = 0;
    double workingSetFirst = 0;
    for (int round = 1; round <= RoundCount; ++round) {
        RunRound(history, library);
        if (round == 1) {
            afterFirst = PrivateMiB() - before;
            workingSetFirst = WorkingSetMiB();
        }
    }
    const double afterLast = PrivateMiB() - before;
    const double workingSetLast = WorkingSetMiB();
    std::printf("bench history_rounds_library_alone_100k %.1f MiB\n", libraryAlone);
    std::printf("bench history_rounds_private_after_1_100k %.1f MiB\n", afterFirst);
    std::printf("bench history_rounds_private_after_10_100k %.1f MiB\n", afterLast);
    std::printf("bench history_rounds_private_ratio_10_to_1_100k %.3f x\n", afterLast / afterFirst);
    std::printf("bench history_rounds_working_set_after_1_100k %.1f MiB\n", workingSetFirst);
    std::printf("bench history_rounds_working_set_after_10_100k %.1f MiB\n", workingSetLast);
    std::printf("bench history_rounds_estimate_after_10_100k %.1f MiB\n",
                static_cast<double>(history.bytes) / (1024.0 * 1024.0));
    std::printf("bench history_rounds_undo_steps_after_10_100k %zu steps\n", history.undoSteps.size());
}

}  // namespace

int main() {
    try {
        Run();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "history_cycles_benchmark failed: %s\n", error.what());
        return 1;
    }
}
