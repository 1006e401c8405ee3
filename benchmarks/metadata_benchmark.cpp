// Times UpdateTrackMetadata with every field requested on 1,000 small audio files (copies of the
// test fixtures, all five types), after one untimed pass so the file cache is warm. Beside it, the
// floor: opening each file and reading its first 64 KiB, about what any tag reader must touch.

#include "playlist/playlist.h"
#include "benchmark_audio_files.h"
#include "benchmark_timing.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int FileCount = 1000;
constexpr DWORD FloorReadSize = 64 * 1024;

// All fifteen flags set.
constexpr MetadataRequest EveryField{true, true, true, true, true, true, true, true,
                                     true, true, true, true, true, true, true};

// Number of files read; a fresh track always changes when its file can be read.
int ReadEveryField(const std::vector<std::wstring>& paths) {
    const MetadataRequest& request = EveryField;
    int read = 0;
    for (const std::wstring& path : paths) {
        Track track;
        track.path = path;
        read += UpdateTrackMetadata(track, request) ? 1 : 0;
    }
    return read;
}

// Number of files opened and read.
int OpenAndReadFirstBlock(const std::vector<std::wstring>& paths) {
    std::vector<char> buffer(FloorReadSize);
    int read = 0;
    for (const std::wstring& path : paths) {
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            continue;
        }
        DWORD bytes = 0;
        if (ReadFile(file, buffer.data(), FloorReadSize, &bytes, nullptr) && bytes > 0) {
            ++read;
        }
        CloseHandle(file);
    }
    return read;
}

// Best of several runs: the least disturbed one. Every run must have handled every file.
template <typename Work>
double BestSeconds(Work work, bool& complete) {
    double best = 1e9;
    complete = true;
    for (int i = 0; i < Repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const int handled = work();
        best = std::min(best, SecondsSince(start));
        complete = complete && handled == FileCount;
    }
    return best;
}

}  // namespace

int main() {
    const fs::path folder = fs::temp_directory_path() / L"velmora-metadata-benchmark";
    std::error_code error;
    const std::vector<std::wstring> names = benchmark_audio_files::CopyAudioFixtures(folder, FileCount, error);
    if (error) {
        std::fprintf(stderr, "cannot copy the audio fixtures: %s\n", error.message().c_str());
        return 1;
    }
    std::vector<std::wstring> paths;
    paths.reserve(names.size());
    for (const std::wstring& name : names) {
        paths.push_back((folder / name).wstring());
    }

    ReadEveryField(paths);  // warms the cache
    bool readAll = false;
    bool openedAll = false;
    const double metadataSeconds = BestSeconds([&] { return ReadEveryField(paths); }, readAll);
    const double floorSeconds = BestSeconds([&] { return OpenAndReadFirstBlock(paths); }, openedAll);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    if (!readAll || !openedAll) {
        std::fprintf(stderr, "not every file could be read\n");
        return 1;
    }

    std::printf("bench metadata_1000_files_seconds %.3f s\n", metadataSeconds);
    std::printf("bench metadata_files_per_second %.0f files/s\n", FileCount / metadataSeconds);
    std::printf("bench metadata_open_and_read_64k_floor_seconds %.3f s\n", floorSeconds);
    std::printf("bench metadata_to_floor_ratio %.1f x\n", metadataSeconds / floorSeconds);
    return 0;
}
