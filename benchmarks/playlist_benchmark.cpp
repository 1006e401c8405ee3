// Times LoadPlaylist on a generated 100,000-entry M3U8 file, and SaveM3U8 of 100,000 tagged
// tracks with the default custom format. Beside each, the plain platform calls on the same
// bytes (read and decode; encode and write): the floor any import or export stands on. The stages
// of both are timed too: the import on variants of the file that skip one stage each, the export's
// title evaluation on its own.

#include "playlist/extinf_format.h"
#include "playlist/playlist.h"
#include "benchmark_timing.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace {

// The same count serves as the import's entries and the export's tracks. main rejects an import
// that yields any other number.
constexpr int EntryCount = 100000;

// The same list with its paths already percent-decoded, or with every line a comment.
enum class Variant { AsWritten, Decoded, CommentsOnly };

// Each entry adds an #EXTINF line and a relative path line, both ending in CRLF. For i = 3 these
// are "#EXTINF:123,Artist 3 - Song 3" and "..\Music\The
// National\Album%203\3%20-%20Track%20Title.flac".
std::string MakePlaylistBytes(Variant variant = Variant::AsWritten) {
    static const char* const artists[] = {"Nils Frahm", "Caf%C3%A9 Tacvba", "Ry%C5%8Dji Ikeda", "The National",
                                          "Sigur R%C3%B3s"};
    std::string bytes = "#EXTM3U\r\n";
    // Reserves about 110 bytes per entry so the 100,000 appends do not keep regrowing the string.
    bytes.reserve(static_cast<size_t>(EntryCount) * 110);
    for (int i = 0; i < EntryCount; ++i) {
        const std::string artist = artists[i % 5];
        const std::string number = std::to_string(i);
        bytes += "#EXTINF:" + std::to_string(120 + i % 300) + ",Artist " + std::to_string(i % 977) + " - Song " +
                 number + "\r\n";
        std::string path = "..\\Music\\" + artist + "\\Album%20" + std::to_string(i % 1000) + "\\" + number +
                           "%20-%20Track%20Title.flac";
        if (variant != Variant::AsWritten) {
            std::string decoded;
            for (size_t index = 0; index < path.size(); ++index) {
                // Each '%' and the two hex digits after it become one byte. This relies on every
                // '%' in these paths being followed by two hex digits.
                if (path[index] == '%') {
                    decoded += static_cast<char>(std::stoi(path.substr(index + 1, 2), nullptr, 16));
                    index += 2;
                } else {
                    decoded += path[index];
                }
            }
            // CommentsOnly puts '#' before the decoded path, so every path line becomes a comment
            // while the #EXTINF lines stay.
            path = variant == Variant::CommentsOnly ? "#" + decoded : decoded;
        }
        bytes += path + "\r\n";
    }
    return bytes;
}

Playlist MakeTaggedPlaylist() {
    static const wchar_t* const artists[] = {L"Nils Frahm", L"Caf\u00E9 Tacvba", L"Ry\u014Dji Ikeda", L"The National",
                                             L"Sigur R\u00F3s"};
    Playlist playlist;
    playlist.tracks.reserve(EntryCount);
    for (int i = 0; i < EntryCount; ++i) {
        Track track;
        const std::wstring number = std::to_wstring(i);
        track.artist = artists[i % 5];
        track.title = L"Song Title " + number;
        track.album = L"Album " + std::to_wstring(i % 1000);
        // Every third track gets a comment, so the format meets both filled and empty values.
        track.comment = i % 3 == 0 ? L"Live recording" : L"";
        track.durationSeconds = 120 + i % 300;
        track.path = L"D:\\Music\\" + track.artist + L"\\" + track.album + L"\\" + number + L" - Track Title.flac";
        playlist.tracks.push_back(std::move(track));
    }
    return playlist;
}

// This is the export floor. The first WideCharToMultiByte call only sizes the UTF-8 buffer and the
// second fills it. The bytes go out in one WriteFile, and FlushFileBuffers makes the figure
// include pushing them to the disk.
std::string EncodeAndWrite(const std::wstring& text, const std::filesystem::path& file) {
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr,
                        nullptr);
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    FlushFileBuffers(handle);
    CloseHandle(handle);
    return bytes;
}

}  // namespace

int main() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"velmora-benchmark";
    std::filesystem::create_directories(folder / L"Lists");
    const std::filesystem::path file = folder / L"Lists" / L"Large.m3u8";
    const std::string bytes = MakePlaylistBytes();
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    size_t trackCount = 0;
    // trackCount is captured so the count can be checked once the timing is done.
    const double loadSeconds = BestSeconds([&] {
        Playlist playlist = LoadPlaylist(file.wstring());
        trackCount = playlist.tracks.size();
        return playlist;
    });
    // Stops before printing if the import did not read every entry, since the figures would then
    // mean nothing.
    if (trackCount != EntryCount) {
        std::fprintf(stderr, "expected %d tracks, got %zu\n", EntryCount, trackCount);
        return 1;
    }
    const double floorSeconds = BestSeconds([&] {
        std::ifstream stream(file, std::ios::binary);
        std::string read((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        // With MB_ERR_INVALID_CHARS, invalid UTF-8 makes the call fail and return 0, so the decode
        // checks the bytes as a strict import would.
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
    std::printf("bench playlist_import_to_floor_ratio %.2f x\n", loadSeconds / floorSeconds);
    for (const auto& [variant, name] : {std::pair{Variant::Decoded, "without_percent_escapes"},
                                        std::pair{Variant::CommentsOnly, "comments_only"}}) {
        // Both variants reuse one file, and each overwrites the other's bytes before it is timed.
        const std::filesystem::path variantFile = folder / L"Lists" / L"Variant.m3u8";
        const std::string variantBytes = MakePlaylistBytes(variant);
        std::ofstream(variantFile, std::ios::binary)
            .write(variantBytes.data(), static_cast<std::streamsize>(variantBytes.size()));
        const double seconds = BestSeconds([&] { return LoadPlaylist(variantFile.wstring()); });
        std::printf("bench playlist_import_stage_%s_seconds %.3f s\n", name, seconds);
    }

    const Playlist tagged = MakeTaggedPlaylist();
    const std::filesystem::path exportFile = folder / L"Export.m3u8";
    const double exportSeconds = BestSeconds([&] {
        SaveM3U8(tagged, exportFile.wstring(), ExtinfFormatPreset::Custom, DefaultCustomExtinfFormat);
        return 0;
    });
    // The exported file is read back so the floor encodes and writes exactly the text the export
    // produced.
    const std::string exported = [&] {
        std::ifstream stream(exportFile, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    }();
    // UTF-16 never needs more units than the UTF-8 input has bytes, so exported.size() is enough.
    // The string is then cut to the count the call returns.
    std::wstring exportedText(exported.size(), L'\0');
    exportedText.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, exported.data(),
                                                                static_cast<int>(exported.size()), exportedText.data(),
                                                                static_cast<int>(exportedText.size()))));
    const double writeFloorSeconds =
        BestSeconds([&] { return EncodeAndWrite(exportedText, folder / L"Floor.m3u8"); });
    std::printf("bench playlist_export_file_size %.1f MiB\n", static_cast<double>(exported.size()) / (1024.0 * 1024.0));
    std::printf("bench playlist_export_100k_seconds %.3f s\n", exportSeconds);
    std::printf("bench playlist_encode_and_write_floor_seconds %.3f s\n", writeFloorSeconds);
    std::printf("bench playlist_export_to_floor_ratio %.2f x\n", exportSeconds / writeFloorSeconds);
    // The format is parsed once outside the timing, so the stage below measures only evaluation.
    const ParsedExtinfFormat format = ParseChosenExtinfFormat(ExtinfFormatPreset::Custom, DefaultCustomExtinfFormat);
    // As the export takes them: the values of each title, unjoined.
    const double titleSeconds = BestSeconds([&] {
        size_t length = 0;
        // One scratch is reused across all 100,000 tracks, as the export takes them, and the
        // summed length gives the loop a result.
        ExtinfTextScratch scratch;
        for (const Track& track : tagged.tracks) {
            for (const std::wstring_view value : GetExtinfTextPieces(track, format, scratch).values) {
                length += value.size();
            }
        }
        return length;
    });
    std::printf("bench playlist_export_stage_title_evaluation_seconds %.3f s\n", titleSeconds);
    std::filesystem::remove_all(folder);
    return 0;
}
