// Times LoadPlaylist on a generated 100,000-entry M3U8 file. Beside it, the time to read
// and decode the same bytes with the plain platform calls: the floor any import stands on.

#include "playlist/playlist.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr int EntryCount = 100000;
constexpr int Repetitions = 5;

std::string MakePlaylistBytes() {
    static const char* const artists[] = {"Nils Frahm", "Caf%C3%A9 Tacvba", "Ry%C5%8Dji Ikeda", "The National",
                                          "Sigur R%C3%B3s"};
    std::string bytes = "#EXTM3U\r\n";
    bytes.reserve(static_cast<size_t>(EntryCount) * 110);
    for (int i = 0; i < EntryCount; ++i) {
        const std::string artist = artists[i % 5];
        const std::string number = std::to_string(i);
        bytes += "#EXTINF:" + std::to_string(120 + i % 300) + ",Artist " + std::to_string(i % 977) + " - Song " +
                 number + "\r\n";
        bytes += "..\\Music\\" + artist + "\\Album%20" + std::to_string(i % 1000) + "\\" + number +
                 "%20-%20Track%20Title.flac\r\n";
    }
    return bytes;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best of several runs: the least disturbed one. What work returns is freed outside the timing.
template <typename Work>
double BestSeconds(Work work) {
    double best = 1e9;
    for (int i = 0; i < Repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto result = work();
        best = std::min(best, SecondsSince(start));
    }
    return best;
}

}  // namespace

int main() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"velmora-benchmark";
    std::filesystem::create_directories(folder / L"Lists");
    const std::filesystem::path file = folder / L"Lists" / L"Large.m3u8";
    const std::string bytes = MakePlaylistBytes();
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    size_t trackCount = 0;
    const double loadSeconds = BestSeconds([&] {
        Playlist playlist = LoadPlaylist(file.wstring());
        trackCount = playlist.tracks.size();
        return playlist;
    });
    if (trackCount != EntryCount) {
        std::fprintf(stderr, "expected %d tracks, got %zu\n", EntryCount, trackCount);
        return 1;
    }
    const double floorSeconds = BestSeconds([&] {
        std::ifstream stream(file, std::ios::binary);
        std::string read((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, read.data(),
                                               static_cast<int>(read.size()), nullptr, 0);
        std::wstring text(static_cast<size_t>(length), L'\0');
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, read.data(), static_cast<int>(read.size()), text.data(),
                            length);
        return text;
    });

    std::printf("bench playlist_import_file_size %.1f MiB\n", static_cast<double>(bytes.size()) / (1024.0 * 1024.0));
    std::printf("bench playlist_import_100k_seconds %.3f s\n", loadSeconds);
    std::printf("bench playlist_import_entries_per_second %.0f entries/s\n", EntryCount / loadSeconds);
    std::printf("bench playlist_read_and_decode_floor_seconds %.3f s\n", floorSeconds);
    std::filesystem::remove_all(folder);
    return 0;
}
