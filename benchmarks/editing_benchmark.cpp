// Editing at 100,000 tracks: a paste of 10,000 tracks (the clipboard block decoded, the duplicate
// check and the insertion) and a drag move of 1,000 tracks; and Add Folder of a 10,000-file tree
// beside listing that tree and reading the same files' tags by hand.

#include "benchmark_audio_files.h"
#include "benchmark_library.h"
#include "benchmark_timing.h"
#include "library/library.h"
#include "library/track_editing.h"
#include "main/panes/folder_import.h"
#include "playlist/audio_file_paths.h"
#include "playlist/playlist.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

constexpr int LibraryTracks = 100000;
constexpr int PastedTracks = 10000;
constexpr int DraggedTracks = 1000;
constexpr int FolderFiles = 10000;
constexpr int FilesPerFolder = 500;

// One playlist of 100,000 tracks, as a large library's playlists hold them.
Library MakeLargePlaylistLibrary() {
    const AppState state = benchmark_library::MakeLibrary(1, LibraryTracks);
    return MakeLibraryFromState(state);
}

// A tree of FolderFiles audio files, FilesPerFolder to a folder; its root.
std::filesystem::path MakeAudioTree(const std::filesystem::path& root) {
    std::error_code error;
    std::filesystem::remove_all(root, error);
    for (int folder = 0; folder * FilesPerFolder < FolderFiles; ++folder) {
        benchmark_audio_files::CopyAudioFixtures(root / (L"Album " + std::to_wstring(folder + 1)), FilesPerFolder,
                                                 error);
        if (error) {
            std::fprintf(stderr, "copying the audio fixtures failed\n");
            std::exit(1);
        }
    }
    return root;
}

volatile std::uint64_t readSum = 0;

}  // namespace

int main() {
    const Library library = MakeLargePlaylistLibrary();
    const TrackList& tracks = library.playlists[0].tracks;

    // What a copy of 10,000 tracks put on the clipboard; the paste decodes it, checks for tracks
    // already in the playlist and inserts the rest after row 50,000.
    std::vector<Track> copied;
    for (int index = 0; index < PastedTracks; ++index) {
        Track track = tracks[static_cast<std::size_t>(index * 7)];
        track.path += L".copy";
        copied.push_back(std::move(track));
    }
    const std::string block = EncodeTracksForClipboard(copied);
    const auto paste = [&](const std::string& pastedBlock) {
        return [&] {
            Library pasted = library;
            std::vector<Track> decoded = *DecodeClipboardTracks(pastedBlock);
            const std::vector<bool> present = FindTracksAlreadyPresent(pasted.playlists[0].tracks, decoded);
            InsertTracks(pasted, 0, LibraryTracks / 2, std::move(decoded));
            return std::make_pair(std::move(pasted), present);
        };
    };
    PrintMilliseconds("paste_10000_into_100000", BestSeconds(paste(block)));
    PrintMilliseconds("paste_10000_into_100000_decoding_only", BestSeconds([&] { return *DecodeClipboardTracks(block); }));
    PrintMilliseconds("paste_10000_into_100000_duplicate_check_only",
                      BestSeconds([&] { return FindTracksAlreadyPresent(tracks, copied); }));
    // The floor for any duplicate check: reading every path of the playlist and the paste once.
    PrintMilliseconds("paste_10000_into_100000_reading_paths_only", BestSeconds([&] {
                          std::uint64_t sum = 0;
                          for (const Track& track : tracks) {
                              sum = std::accumulate(track.path.begin(), track.path.end(), sum);
                          }
                          for (const Track& track : copied) {
                              sum = std::accumulate(track.path.begin(), track.path.end(), sum);
                          }
                          readSum = sum;  // kept, so the reading is not optimized away
                          return sum;
                      }));
    PrintMilliseconds("paste_10000_into_100000_insertion_only", BestSeconds([&] {
                          Library pasted = library;
                          InsertTracks(pasted, 0, LibraryTracks / 2, copied);
                          return pasted;
                      }));

    // The same paste of tracks the playlist already holds, as a paste back into their own playlist
    // is; the library's playlist holds many of them several times over. All are inserted, as Add
    // Again does.
    std::vector<Track> present;
    for (int index = 0; index < PastedTracks; ++index) {
        present.push_back(tracks[static_cast<std::size_t>(index * 7)]);
    }
    const std::string presentBlock = EncodeTracksForClipboard(present);
    PrintMilliseconds("paste_10000_already_in_100000", BestSeconds(paste(presentBlock)));
    PrintMilliseconds("paste_10000_already_in_100000_duplicate_check_only",
                      BestSeconds([&] { return FindTracksAlreadyPresent(tracks, present); }));

    // A drag of 1,000 scattered rows to near the top.
    std::vector<int> rows;
    for (int index = 0; index < DraggedTracks; ++index) {
        rows.push_back(index * (LibraryTracks / DraggedTracks) + 3);
    }
    PrintMilliseconds("drag_move_1000_in_100000", BestSeconds([&] {
                          Library moved = library;
                          MoveTracksToRow(moved, 0, rows, 10);
                          return moved;
                      }));

    // Add Folder beside its parts done by hand: listing the tree, then reading every file's tags.
    wchar_t temporary[MAX_PATH]{};
    GetTempPathW(MAX_PATH, temporary);
    const std::filesystem::path root = MakeAudioTree(std::filesystem::path(temporary) / L"velmora-add-folder-bench");
    const double byHand = BestSeconds([&] {
        const AudioFolderListing listing = ListAudioFilesUnderFolder(root.wstring());
        std::vector<Track> read;
        read.reserve(listing.paths.size());
        for (const std::wstring& path : listing.paths) {
            read.push_back(CreateTrackFromFile(path));
        }
        return read;
    });
    const double addFolder = BestSeconds([&] {
        FolderImportJob job;
        job.folder = root.wstring();
        FolderImportWorkerThread(&job);
        Library added = library;
        const std::vector<bool> present = FindTracksAlreadyPresent(added.playlists[0].tracks, job.tracks);
        AddTracks(added, 0, std::move(job.tracks));
        return std::make_pair(std::move(added), present);
    });
    PrintMilliseconds("list_and_read_10000_files", byHand);
    PrintMilliseconds("add_folder_10000_files", addFolder);
    std::printf("bench add_folder_over_list_and_read %.2f x\n", addFolder / byHand);
    std::error_code error;
    std::filesystem::remove_all(root, error);
    return 0;
}
