#pragma once

// Copies of the committed audio fixtures, for the benchmarks that read or add real files.

#include <windows.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace benchmark_audio_files {

// Real audio only, all five types: the fixtures that only look like audio are not what a library holds.
inline constexpr const wchar_t* FixtureNames[] = {
    L"tagged.mp3",   L"tagged.flac",   L"tagged.wav",   L"tagged-id3.wav", L"tagged.m4a",   L"tagged.ogg",
    L"untagged.mp3", L"untagged.flac", L"untagged.wav", L"untagged.m4a",   L"untagged.ogg", L"zero-track-year.flac",
};

inline std::filesystem::path GetExecutableFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
}

// count files named "<i> <fixture name>" in folder, made afresh, the fixtures taken in turn. The
// names, in order; empty, with error set and the folder gone, when a copy fails.
inline std::vector<std::wstring> CopyAudioFixtures(const std::filesystem::path& folder, int count,
                                                   std::error_code& error) {
    const std::filesystem::path fixtures = GetExecutableFolder() / L"fixtures" / L"audio";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::vector<std::wstring> names;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return names;
    }
    for (int i = 0; i < count; ++i) {
        const wchar_t* fixture = FixtureNames[static_cast<std::size_t>(i) % std::size(FixtureNames)];
        std::wstring name = std::to_wstring(i) + L" " + fixture;
        if (!std::filesystem::copy_file(fixtures / fixture, folder / name, error)) {
            std::filesystem::remove_all(folder, ignored);
            return {};
        }
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace benchmark_audio_files
