// Times SaveAppStateToFile and LoadAppStateFromFile on a generated library of 200 playlists of
// 500 tagged tracks each, and sets the load beside RapidJSON and nlohmann/json parsing the same
// bytes from memory, and beside the floor of reading and decoding the file; the save beside the
// floor of encoding, writing and flushing the same bytes. Each stage of both is timed on its own.
// The load is timed again on a library three times as large, 300,000 tracks in a file beyond
// 128 MiB. The peak memory of one load of each and of one save is measured in a child process of
// this program, so nothing from the earlier phases counts.

#include "app_state/app_state.h"
#include "app_state/json_reader.h"
#include "app_state/state_file.h"
#include "benchmark_library.h"
#include "benchmark_timing.h"

#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int PlaylistCount = 200;
constexpr int LargePlaylistCount = 600;
constexpr int TracksPerPlaylist = 500;
constexpr wchar_t MeasureLoadPeakArgument[] = L"--measure-load-peak";
constexpr wchar_t MeasureLargeLoadPeakArgument[] = L"--measure-300k-load-peak";
constexpr wchar_t MeasureSavePeakArgument[] = L"--measure-save-peak";

double ToMiB(std::uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// The whole file in one string, as the platform reads it; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& file) {
    std::string bytes;
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return bytes;
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(handle, &size)) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        std::size_t offset = 0;
        while (offset < bytes.size()) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - offset, 1u << 24));
            DWORD read = 0;
            if (!ReadFile(handle, bytes.data() + offset, chunk, &read, nullptr) || read == 0) {
                break;
            }
            offset += read;
        }
        bytes.resize(offset);
    }
    CloseHandle(handle);
    return bytes;
}

std::wstring DecodeUtf8(const std::string& bytes) {
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        length);
    return text;
}

// What any save of the same text costs at least: the platform's encoding, one write and a flush.
std::string EncodeWriteAndFlush(const std::wstring& text, const std::filesystem::path& file) {
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), bytes.data(),
                        length, nullptr, nullptr);
    const HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    FlushFileBuffers(handle);
    CloseHandle(handle);
    return bytes;
}

// The stages of a load (read, UTF-8 check, parse into the record) and of a save (build the bytes,
// write and flush), each the best of its runs, so a slow one shows where the time goes.
void PrintStages(const std::filesystem::path& file, const std::filesystem::path& scratchFile) {
    const double readSeconds = BestSeconds([&] { return ReadWholeFile(file); });
    const std::string bytes = ReadWholeFile(file);
    bool valid = true;
    const double checkSeconds = BestSeconds([&] {
        valid = IsStrictUtf8(bytes) && valid;
        return 0;
    });
    AppState state;
    const double parseSeconds = BestSeconds([&] {
        state = DeserializeUtf8State(bytes);
        return 0;
    });
    std::string built;
    const double buildSeconds = BestSeconds([&] {
        built = SerializeUtf8State(state);
        return 0;
    });
    const double writeSeconds = BestSeconds([&] {
        const HANDLE handle =
            CreateFileW(scratchFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(handle, built.data(), static_cast<DWORD>(built.size()), &written, nullptr);
        FlushFileBuffers(handle);
        CloseHandle(handle);
        return 0;
    });
    if (!valid || built != bytes) {
        std::fprintf(stderr, "the staged load and save do not reproduce the file\n");
    }
    std::printf("bench state_load_stage_read_seconds %.3f s\n", readSeconds);
    std::printf("bench state_load_stage_utf8_check_seconds %.3f s\n", checkSeconds);
    std::printf("bench state_load_stage_parse_seconds %.3f s\n", parseSeconds);
    std::printf("bench state_save_stage_build_bytes_seconds %.3f s\n", buildSeconds);
    std::printf("bench state_save_stage_write_and_flush_seconds %.3f s\n", writeSeconds);
}

// One generated library's file size and its best save and load.
struct LibraryFigures {
    std::uintmax_t fileSize = 0;
    double saveSeconds = 0;
    double loadSeconds = 0;
};

// Saves a generated library of playlistCount playlists to file and loads it back, each timed; the
// first load must give the library back. Empty on success, else what went wrong.
std::string MeasureLibrary(int playlistCount, const std::filesystem::path& file, LibraryFigures& figures) {
    const AppState library = benchmark_library::MakeLibrary(playlistCount, TracksPerPlaylist);
    bool saved = true;
    figures.saveSeconds = BestSeconds([&] {
        saved = SaveAppStateToFile(library, file) && saved;
        return 0;
    });
    if (!saved) {
        return "SaveAppStateToFile failed";
    }
    figures.fileSize = std::filesystem::file_size(file);
    figures.loadSeconds = 1e9;
    for (int i = 0; i < Repetitions; ++i) {
        AppState loaded;
        std::string failureReason;
        const auto start = std::chrono::steady_clock::now();
        const AppStateLoadResult result = LoadAppStateFromFile(file, loaded, &failureReason);
        figures.loadSeconds = std::min(figures.loadSeconds, SecondsSince(start));
        if (i == 0 && result != AppStateLoadResult::Loaded) {
            return "LoadAppStateFromFile did not load the saved state: " + failureReason;
        }
        if (i == 0 && !(loaded == library)) {
            return "the loaded state differs from the saved one";
        }
    }
    return {};
}

PROCESS_MEMORY_COUNTERS GetMemoryCounters() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters;
}

// The private bytes before work, their peak while it runs and what stays after it. Wine reports the
// current private bytes as their peak, so they are also sampled while the work runs.
struct MemoryFigures {
    std::uint64_t before = 0;
    std::uint64_t peak = 0;
    std::uint64_t after = 0;
    std::uint64_t peakWorkingSet = 0;
};

template <typename Work>
MemoryFigures MeasureMemory(Work work) {
    const PROCESS_MEMORY_COUNTERS before = GetMemoryCounters();
    std::atomic<bool> working = true;
    SIZE_T sampledPeak = before.PagefileUsage;
    std::thread sampler([&] {
        while (working.load()) {
            sampledPeak = std::max(sampledPeak, GetMemoryCounters().PagefileUsage);
            Sleep(1);
        }
    });
    work();
    working = false;
    sampler.join();
    const PROCESS_MEMORY_COUNTERS after = GetMemoryCounters();
    return {before.PagefileUsage, std::max(after.PeakPagefileUsage, sampledPeak), after.PagefileUsage,
            after.PeakWorkingSetSize};
}

// The child's side: one load in an otherwise idle process, its figures named from name.
int MeasureLoadPeak(const std::filesystem::path& file, const char* name) {
    AppState state;
    AppStateLoadResult result = AppStateLoadResult::Failed;
    const MemoryFigures memory = MeasureMemory([&] { result = LoadAppStateFromFile(file, state); });
    if (result != AppStateLoadResult::Loaded) {
        std::fprintf(stderr, "the measured load did not load the state file\n");
        return 1;
    }
    std::printf("bench %s_baseline_memory %.1f MiB\n", name, ToMiB(memory.before));
    std::printf("bench %s_peak_memory %.1f MiB\n", name, ToMiB(memory.peak));
    std::printf("bench %s_retained_memory %.1f MiB\n", name, ToMiB(memory.after));
    std::printf("bench %s_peak_working_set %.1f MiB\n", name, ToMiB(memory.peakWorkingSet));
    std::printf("bench %s_peak_to_kept_ratio %.2f x\n", name,
                static_cast<double>(memory.peak - memory.before) / static_cast<double>(memory.after - memory.before));
    std::fflush(stdout);
    return 0;
}

// The other child: one save of the generated library, which the baseline includes.
int MeasureSavePeak(const std::filesystem::path& file) {
    const AppState library = benchmark_library::MakeLibrary(PlaylistCount, TracksPerPlaylist);
    bool saved = false;
    const MemoryFigures memory = MeasureMemory([&] { saved = SaveAppStateToFile(library, file); });
    if (!saved) {
        std::fprintf(stderr, "the measured save did not save the state file\n");
        return 1;
    }
    std::printf("bench state_save_baseline_memory %.1f MiB\n", ToMiB(memory.before));
    std::printf("bench state_save_peak_memory %.1f MiB\n", ToMiB(memory.peak));
    std::printf("bench state_save_retained_memory %.1f MiB\n", ToMiB(memory.after));
    std::printf("bench state_save_peak_above_baseline %.1f MiB\n", ToMiB(memory.peak - memory.before));
    std::fflush(stdout);
    return 0;
}

// A copy of a standard handle the child may inherit; the original may not be inheritable.
HANDLE DuplicateInheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    return copy;
}

// Runs this program again to measure one load or save; the child prints its figures to the same output.
bool RunPeakChild(const wchar_t* argument, const std::filesystem::path& file) {
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0) {
            return false;
        }
        if (length < program.size()) {
            program.resize(length);
            break;
        }
        program.resize(program.size() * 2);
    }
    std::wstring commandLine = L"\"" + program + L"\" " + argument + L" \"" + file.native() + L"\"";
    std::fflush(stdout);
    std::fflush(stderr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = DuplicateInheritable(GetStdHandle(STD_OUTPUT_HANDLE));
    startup.hStdError = DuplicateInheritable(GetStdHandle(STD_ERROR_HANDLE));
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    for (HANDLE handle : {startup.hStdOutput, startup.hStdError}) {
        if (handle != nullptr) {
            CloseHandle(handle);
        }
    }
    if (!started) {
        return false;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode == 0;
}

// The path after the child's argument, or empty when this is not that child.
std::filesystem::path FindMeasuredFile(const wchar_t* argument) {
    int count = 0;
    LPWSTR* const arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) {
        return {};
    }
    std::filesystem::path file;
    if (count == 3 && std::wstring(arguments[1]) == argument) {
        file = arguments[2];
    }
    LocalFree(arguments);
    return file;
}

}  // namespace

int main() {
    if (const std::filesystem::path measured = FindMeasuredFile(MeasureLoadPeakArgument); !measured.empty()) {
        return MeasureLoadPeak(measured, "state_load");
    }
    if (const std::filesystem::path measured = FindMeasuredFile(MeasureLargeLoadPeakArgument); !measured.empty()) {
        return MeasureLoadPeak(measured, "state_load_300k");
    }
    if (const std::filesystem::path measured = FindMeasuredFile(MeasureSavePeakArgument); !measured.empty()) {
        return MeasureSavePeak(measured);
    }

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"velmora-state-benchmark";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / L"state.json";
    // Leaves no 70 MiB file behind in the temporary folder on the way out.
    const auto fail = [&folder](const char* message, const std::string& detail = {}) {
        std::fprintf(stderr, "%s%s\n", message, detail.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return 1;
    };

    LibraryFigures figures;
    if (const std::string failure = MeasureLibrary(PlaylistCount, file, figures); !failure.empty()) {
        return fail(failure.c_str());
    }
    const std::uintmax_t fileSize = figures.fileSize;
    const double saveSeconds = figures.saveSeconds;
    const double loadSeconds = figures.loadSeconds;
    std::printf("bench state_file_size %.1f MiB\n", ToMiB(fileSize));
    std::printf("bench state_save_100k_seconds %.3f s\n", saveSeconds);
    std::printf("bench state_load_100k_seconds %.3f s\n", loadSeconds);

    // Three times the library: a file past 128 MiB, which an older limit refused to load again.
    const std::filesystem::path largeFile = folder / L"state-300k.json";
    LibraryFigures large;
    if (const std::string failure = MeasureLibrary(LargePlaylistCount, largeFile, large); !failure.empty()) {
        return fail("300,000 tracks: ", failure);
    }
    std::printf("bench state_file_size_300k %.1f MiB\n", ToMiB(large.fileSize));
    std::printf("bench state_save_300k_seconds %.3f s\n", large.saveSeconds);
    std::printf("bench state_load_300k_seconds %.3f s\n", large.loadSeconds);
    std::printf("bench state_load_300k_to_100k_ratio %.2f x\n", large.loadSeconds / loadSeconds);

    const double floorSeconds = BestSeconds([&] { return DecodeUtf8(ReadWholeFile(file)); });
    const std::filesystem::path floorFile = folder / L"floor.json";
    double saveFloorSeconds = 0;
    {
        const std::wstring text = DecodeUtf8(ReadWholeFile(file));
        saveFloorSeconds = BestSeconds([&] { return EncodeWriteAndFlush(text, floorFile); });
    }
    std::printf("bench state_save_floor_seconds %.3f s\n", saveFloorSeconds);
    std::printf("bench state_save_to_floor_ratio %.2f x\n", saveSeconds / saveFloorSeconds);
    std::printf("bench state_load_to_floor_ratio %.2f x\n", loadSeconds / floorSeconds);
    PrintStages(file, floorFile);

    double rapidjsonSeconds = 0;
    double nlohmannSeconds = 0;
    {
        const std::string bytes = ReadWholeFile(file);
        if (bytes.size() != fileSize) {
            return fail("could not read the state file back");
        }
        bool rapidjsonParsed = true;
        rapidjsonSeconds = BestSeconds([&] {
            rapidjson::Document document;
            document.Parse(bytes.c_str());
            rapidjsonParsed = rapidjsonParsed && !document.HasParseError() && document.IsObject();
            return document;
        });
        bool nlohmannParsed = true;
        nlohmannSeconds = BestSeconds([&] {
            nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
            nlohmannParsed = nlohmannParsed && document.is_object();
            return document;
        });
        if (!rapidjsonParsed || !nlohmannParsed) {
            return fail("a reference parser rejected the state file");
        }
    }
    std::printf("bench state_rapidjson_parse_seconds %.3f s\n", rapidjsonSeconds);
    std::printf("bench state_nlohmann_parse_seconds %.3f s\n", nlohmannSeconds);
    std::printf("bench state_load_to_rapidjson_ratio %.2f x\n", loadSeconds / rapidjsonSeconds);
    std::printf("bench state_load_to_nlohmann_ratio %.2f x\n", loadSeconds / nlohmannSeconds);
    std::printf("bench state_read_and_decode_floor_seconds %.3f s\n", floorSeconds);

    if (!RunPeakChild(MeasureLoadPeakArgument, file)) {
        return fail("the load peak measurement failed");
    }
    if (!RunPeakChild(MeasureLargeLoadPeakArgument, largeFile)) {
        return fail("the 300,000-track load peak measurement failed");
    }
    if (!RunPeakChild(MeasureSavePeakArgument, folder / L"measured-save.json")) {
        return fail("the save peak measurement failed");
    }
    std::filesystem::remove_all(folder);
    return 0;
}
