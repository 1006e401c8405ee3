// Times the export with options beside the plain export in the same run: 100,000 tagged tracks written
// with relative paths, a root replacement and "/" separators, against the same playlist written as
// SaveM3U8 writes it; and an Export All of 200 playlists of 500 tracks into one folder, against
// writing the very same bytes as 200 files the same way (each replaced in one step). Each pair is run
// by turns and the best of each taken; the bytes alone are timed too, without the disk. Last, the
// names of an Export All of 1,000 and 10,000 playlists all called "Mix", beside 10,000 different names.

#include "playlist/playlist.h"
#include "benchmark_timing.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int TrackCount = 100000;
constexpr int FolderPlaylistCount = 200;
constexpr int FolderTracksEach = 500;

Track MakeTrack(int i) {
    static const wchar_t* const artists[] = {L"Nils Frahm", L"Caf\u00E9 Tacvba", L"Ry\u014Dji Ikeda", L"The National",
                                             L"Sigur R\u00F3s"};
    Track track;
    const std::wstring number = std::to_wstring(i);
    track.artist = artists[i % 5];
    track.title = L"Song Title " + number;
    track.album = L"Album " + std::to_wstring(i % 1000);
    track.durationSeconds = 120 + i % 300;
    track.path = L"D:\\Music\\" + track.artist + L"\\" + track.album + L"\\" + number + L" - Track Title.flac";
    return track;
}

Playlist MakePlaylist(const std::wstring& name, int first, int count) {
    Playlist playlist;
    playlist.name = name;
    playlist.tracks.reserve(static_cast<std::size_t>(count));
    for (int i = first; i < first + count; ++i) {
        playlist.tracks.push_back(MakeTrack(i));
    }
    return playlist;
}

// The best times of two pieces of work run by turns, so that both meet the same moments of a busy
// disk: a figure and the one it is compared with are taken side by side.
template <typename First, typename Second>
std::pair<double, double> BestSecondsSideBySide(First first, Second second) {
    std::pair<double, double> best{1e9, 1e9};
    for (int i = 0; i < 2 * Repetitions; ++i) {
        auto start = std::chrono::steady_clock::now();
        first();
        best.first = std::min(best.first, SecondsSince(start));
        start = std::chrono::steady_clock::now();
        second();
        best.second = std::min(best.second, SecondsSince(start));
    }
    return best;
}

}  // namespace

int main() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"velmora-export-benchmark";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / L"Lists");
    std::filesystem::create_directories(folder / L"All");
    std::filesystem::create_directories(folder / L"Same");
    const unsigned codePage = GetACP();

    // A phone's copy of the music beside the playlists: every path is replaced, then made relative.
    ExportOptions phone;
    phone.paths = ExportPathStyle::Relative;
    phone.separator = ExportSeparator::Slash;
    phone.replacements = {{L"D:\\Music\\", (folder / L"Music").wstring() + L"\\"}};

    const Playlist large = MakePlaylist(L"Large", 0, TrackCount);
    const std::wstring file = (folder / L"Lists" / L"Large.m3u8").wstring();
    std::size_t plainSize = 0;
    std::size_t phoneProblems = 0;
    const auto [plainSeconds, phoneSeconds] = BestSecondsSideBySide(
        [&] {
            const PlaylistExport exported =
                BuildPlaylistExport(large, file, ExportOptions{}, ExtinfFormatPreset::ArtistTitle, L"", codePage);
            WritePlaylistFile(file, exported.bytes);
            plainSize = exported.bytes.size();
        },
        [&] {
            const PlaylistExport exported =
                BuildPlaylistExport(large, file, phone, ExtinfFormatPreset::ArtistTitle, L"", codePage);
            WritePlaylistFile(file, exported.bytes);
            phoneProblems = exported.problems.size();
        });
    if (phoneProblems != 0) {
        std::fprintf(stderr, "the phone export found %zu problems\n", phoneProblems);
        return 1;
    }
    // The bytes alone, without the file: what the options themselves cost.
    const auto [plainBuildSeconds, phoneBuildSeconds] = BestSecondsSideBySide(
        [&] { BuildPlaylistExport(large, file, ExportOptions{}, ExtinfFormatPreset::ArtistTitle, L"", codePage); },
        [&] { BuildPlaylistExport(large, file, phone, ExtinfFormatPreset::ArtistTitle, L"", codePage); });
    std::printf("bench export_plain_100k_seconds %.3f s\n", plainSeconds);
    std::printf("bench export_relative_replaced_slash_100k_seconds %.3f s\n", phoneSeconds);
    std::printf("bench export_relative_replaced_slash_to_plain_ratio %.2f x\n", phoneSeconds / plainSeconds);
    std::printf("bench export_plain_file_size %.1f MiB\n", static_cast<double>(plainSize) / (1024.0 * 1024.0));
    std::printf("bench export_stage_plain_bytes_100k_seconds %.3f s\n", plainBuildSeconds);
    std::printf("bench export_stage_relative_replaced_slash_bytes_100k_seconds %.3f s\n", phoneBuildSeconds);

    std::vector<Playlist> library;
    std::vector<const Playlist*> playlists;
    library.reserve(FolderPlaylistCount);
    for (int index = 0; index < FolderPlaylistCount; ++index) {
        // Every fourth is called "Mix", so names are made unique as well.
        library.push_back(MakePlaylist(index % 4 == 3 ? std::wstring(L"Mix") : L"Mix " + std::to_wstring(index),
                                       index * FolderTracksEach, FolderTracksEach));
    }
    for (const Playlist& playlist : library) {
        playlists.push_back(&playlist);
    }
    const std::wstring allFolder = (folder / L"All").wstring();
    // The bytes of the files, for writing them again as they are.
    std::vector<std::string> written;
    for (const FolderExportFile& exported :
         BuildFolderExport(playlists, allFolder, phone, ExtinfFormatPreset::ArtistTitle, L"", codePage)) {
        written.push_back(exported.content.bytes);
    }
    const std::wstring sameFolder = (folder / L"Same").wstring();
    const auto [allSeconds, sameSeconds] = BestSecondsSideBySide(
        [&] {
            for (const FolderExportFile& exported :
                 BuildFolderExport(playlists, allFolder, phone, ExtinfFormatPreset::ArtistTitle, L"", codePage)) {
                WritePlaylistFile(exported.filePath, exported.content.bytes);
            }
        },
        [&] {
            for (std::size_t index = 0; index < written.size(); ++index) {
                WritePlaylistFile(sameFolder + L"\\" + std::to_wstring(index) + L".m3u8", written[index]);
            }
        });
    std::printf("bench export_all_200x500_seconds %.3f s\n", allSeconds);
    std::printf("bench export_all_write_same_bytes_200_files_seconds %.3f s\n", sameSeconds);
    std::printf("bench export_all_to_same_bytes_ratio %.2f x\n", allSeconds / sameSeconds);

    // Naming the files of an Export All where every playlist has the same name: ten times the names
    // should take about ten times as long, beside as many different names, which need no numbers.
    const auto nameSeconds = [](const std::vector<std::wstring>& names) {
        return BestSeconds([&] { return MakeUniqueExportFileNames(names, L".m3u8"); });
    };
    const std::vector<std::wstring> sameThousand(1000, L"Mix");
    const std::vector<std::wstring> sameTenThousand(10000, L"Mix");
    std::vector<std::wstring> differentTenThousand;
    for (int index = 0; index < 10000; ++index) {
        differentTenThousand.push_back(L"Mix " + std::to_wstring(index));
    }
    const double sameThousandSeconds = nameSeconds(sameThousand);
    const double sameTenThousandSeconds = nameSeconds(sameTenThousand);
    const double differentSeconds = nameSeconds(differentTenThousand);
    std::printf("bench export_all_naming_1000_same_seconds %.4f s\n", sameThousandSeconds);
    std::printf("bench export_all_naming_10000_same_seconds %.4f s\n", sameTenThousandSeconds);
    std::printf("bench export_all_naming_10000_to_1000_same_ratio %.1f x\n",
                sameTenThousandSeconds / sameThousandSeconds);
    std::printf("bench export_all_naming_10000_different_seconds %.4f s\n", differentSeconds);
    std::filesystem::remove_all(folder);
    return 0;
}
