// Times loading a state file that holds 4,000 and then 40,000 export profiles, each name checked
// against the names kept before it. The ratio shows how the load grows with the profiles: ten times
// the profiles should take about ten times as long. Beside it, the same file with the profiles under
// a member the reader passes over: the floor of reading and parsing those bytes at all.

#include "app_state/app_state.h"
#include "benchmark_timing.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace {

// An empty library with count profiles, each with one replacement; every tenth name repeats an
// earlier one in another case, so that some are dropped as they would be from a hand-edited file.
AppState MakeLibraryWithProfiles(int count) {
    AppState state;
    state.exportProfiles.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        ExportProfile profile;
        profile.name = L"Phone " + std::to_wstring(index % 10 == 9 ? index - 1 : index);
        if (index % 10 == 9) {
            profile.name[0] = L'p';
        }
        profile.options.replacements = {{L"C:\\Music\\" + std::to_wstring(index) + L"\\", L"/storage/Music/"}};
        state.exportProfiles.push_back(std::move(profile));
    }
    state.lastExportProfileName = L"Phone 0";
    return state;
}

// The best load of file; negative when it does not load with expected profiles.
double MeasureLoad(const std::filesystem::path& file, std::size_t expected) {
    bool loaded = true;
    const double seconds = BestSeconds([&] {
        AppState state;
        loaded = LoadAppStateFromFile(file, state) == AppStateLoadResult::Loaded &&
                 state.exportProfiles.size() == expected && loaded;
        return 0;
    });
    return loaded ? seconds : -1;
}

// The same file with the profiles under a member the reader skips.
bool WriteSkippedCopy(const std::filesystem::path& file, const std::filesystem::path& copy) {
    AppState state;
    if (LoadAppStateFromFile(file, state) != AppStateLoadResult::Loaded || !SaveAppStateToFile(state, copy)) {
        return false;
    }
    std::FILE* in = _wfopen(copy.c_str(), L"rb");
    if (in == nullptr) {
        return false;
    }
    std::string bytes;
    char buffer[1 << 16];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof(buffer), in)) > 0;) {
        bytes.append(buffer, read);
    }
    std::fclose(in);
    const std::size_t member = bytes.find("\"exportProfiles\"");
    if (member == std::string::npos) {
        return false;
    }
    bytes.replace(member, 16, "\"exportProfileZ\"");
    std::FILE* out = _wfopen(copy.c_str(), L"wb");
    if (out == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

}  // namespace

int main() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"velmora-profiles-benchmark";
    std::filesystem::create_directories(folder);
    const auto fail = [&folder](const char* message) {
        std::fprintf(stderr, "%s\n", message);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return 1;
    };
    double seconds[2] = {};
    const int counts[2] = {4000, 40000};
    for (int which = 0; which < 2; ++which) {
        const std::filesystem::path file = folder / (L"state-" + std::to_wstring(counts[which]) + L".json");
        if (!SaveAppStateToFile(MakeLibraryWithProfiles(counts[which]), file)) {
            return fail("the library with profiles could not be saved");
        }
        // A tenth of the names repeat an earlier one and are dropped.
        seconds[which] = MeasureLoad(file, static_cast<std::size_t>(counts[which] - counts[which] / 10));
        if (seconds[which] < 0) {
            return fail("the library with profiles did not load as saved");
        }
    }
    std::printf("bench state_load_4k_profiles_seconds %.4f s\n", seconds[0]);
    std::printf("bench state_load_40k_profiles_seconds %.4f s\n", seconds[1]);
    std::printf("bench state_load_40k_to_4k_profiles_ratio %.1f x\n", seconds[1] / seconds[0]);

    const std::filesystem::path skipped = folder / L"skipped-40000.json";
    if (!WriteSkippedCopy(folder / L"state-40000.json", skipped)) {
        return fail("the copy with skipped profiles could not be written");
    }
    const double floorSeconds = MeasureLoad(skipped, 0);
    if (floorSeconds < 0) {
        return fail("the copy with skipped profiles did not load");
    }
    std::printf("bench state_skip_40k_profiles_floor_seconds %.4f s\n", floorSeconds);
    std::printf("bench state_load_40k_profiles_to_floor_ratio %.1f x\n", seconds[1] / floorSeconds);
    std::filesystem::remove_all(folder);
    return 0;
}
