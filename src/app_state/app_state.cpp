/*
 * Provides the sixteen track-list columns with their default visibility, width and stored names,
 * and keeps the export profile list usable. Profile names are compared two ways: FindExportProfile
 * needs the exact name, while the availability check and NormalizeExportProfiles ignore case. So
 * after normalizing, a last profile name "car" is cleared when only "Car" was kept.
 */
#include "app_state/app_state.h"

#include "playlist/audio_file_paths.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cwctype>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct CatalogueEntry {
    TrackColumnId id;
    bool visible;
    int width;
};

// The entries are in catalogue order, which is the default column order, and their ids run 0 to 15
// in that order.
constexpr std::array<CatalogueEntry, 16> TrackColumnCatalogue = {{
    {TrackColumnId::Title, true, 180},
    {TrackColumnId::Artist, true, 140},
    {TrackColumnId::Album, true, 160},
    {TrackColumnId::Duration, true, 85},
    {TrackColumnId::Comment, false, 180},
    {TrackColumnId::Path, false, 240},
    {TrackColumnId::TrackNumber, false, 90},
    {TrackColumnId::Year, false, 75},
    {TrackColumnId::Genre, false, 140},
    {TrackColumnId::AlbumArtist, false, 160},
    {TrackColumnId::DiscNumber, false, 90},
    {TrackColumnId::Format, false, 80},
    {TrackColumnId::Bitrate, false, 95},
    {TrackColumnId::SampleRate, false, 110},
    {TrackColumnId::FileSize, false, 100},
    {TrackColumnId::DateModified, false, 145},
}};

bool HasVisibleName(const std::wstring& name) {
    // An empty name holds no characters, so all_of is true and it has no visible name.
    return !std::all_of(name.begin(), name.end(), [](wchar_t c) { return std::iswspace(c) != 0; });
}

// Profile names are one name whatever their case, as the system compares file names.
bool AreSameProfileNames(const std::wstring& a, const std::wstring& b) {
    // TRUE makes the ordinal comparison ignore case, so "Car" and "CAR" are one name.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

}  // namespace

std::vector<TrackColumnConfig> MakeDefaultTrackColumnConfigs() {
    std::vector<TrackColumnConfig> columns;
    columns.reserve(TrackColumnCatalogue.size());
    for (const CatalogueEntry& entry : TrackColumnCatalogue) {
        columns.push_back(TrackColumnConfig{entry.id, entry.visible, entry.width});
    }
    return columns;
}

const wchar_t* GetTrackColumnIdName(TrackColumnId id) {
    // This order must follow the enum values, since the value is used as the index: 15 gives
    // "dateModified", and 16 or -1 gives "".
    static constexpr const wchar_t* Names[] = {
        L"title",       L"artist",     L"album",  L"duration", L"comment",    L"path",
        L"trackNumber", L"year",       L"genre",  L"albumArtist", L"discNumber", L"format",
        L"bitrate",     L"sampleRate", L"fileSize", L"dateModified",
    };
    const auto index = static_cast<std::int32_t>(id);
    if (index < 0 || index >= static_cast<std::int32_t>(std::size(Names))) {
        return L"";
    }
    return Names[index];
}

bool TryParseTrackColumnId(const std::wstring& name, TrackColumnId& id) {
    // Each name is compared exactly with every catalogue name in turn, so "Title" matches nothing
    // and id is left as it was.
    for (const CatalogueEntry& entry : TrackColumnCatalogue) {
        if (name == GetTrackColumnIdName(entry.id)) {
            id = entry.id;
            return true;
        }
    }
    return false;
}

const ExportProfile* FindExportProfile(const std::vector<ExportProfile>& profiles, const std::wstring& name) {
    const auto found = std::find_if(profiles.begin(), profiles.end(),
                                    [&](const ExportProfile& profile) { return profile.name == name; });
    return found != profiles.end() ? &*found : nullptr;
}

bool IsExportProfileNameAvailable(const std::vector<ExportProfile>& profiles, const std::wstring& name,
                                  int exceptIndex) {
    if (!HasVisibleName(name)) {
        return false;
    }
    for (std::size_t index = 0; index < profiles.size(); ++index) {
        // The default exceptIndex of -1 equals no index, so every profile is checked. Passing a
        // profile's own index lets it be renamed to another case of its own name.
        if (static_cast<int>(index) != exceptIndex && AreSameProfileNames(profiles[index].name, name)) {
            return false;
        }
    }
    return true;
}

void NormalizeExportProfiles(std::vector<ExportProfile>& profiles, std::wstring& lastProfileName) {
    std::vector<ExportProfile> kept;
    kept.reserve(profiles.size());
    // The kept names by the hash of their upper case, so that each profile is compared only with the
    // kept names that could equal its own, and a long list is checked in one pass.
    std::unordered_multimap<std::uint64_t, std::size_t> keptNames;
    keptNames.reserve(profiles.size());
    // The first profile with a name wins. With "Car", "car" and "  ", only "Car" is kept.
    for (ExportProfile& profile : profiles) {
        if (!HasVisibleName(profile.name)) {
            continue;
        }
        const std::uint64_t hash = HashUpperCase(profile.name);
        const auto [first, last] = keptNames.equal_range(hash);
        if (std::any_of(first, last, [&](const auto& entry) {
                return AreSameProfileNames(kept[entry.second].name, profile.name);
            })) {
            continue;
        }
        // The entry stores the kept profile's position, which is the size of kept before the push
        // below.
        keptNames.emplace(hash, kept.size());
        std::erase_if(profile.options.replacements, [](const ExportRootReplacement& replacement) {
            return !IsValidExportRootReplacement(replacement);
        });
        // Each kept profile is moved out of the input list, which is then replaced as a whole.
        kept.push_back(std::move(profile));
    }
    profiles = std::move(kept);
    // The lookup is exact, so a name that differs from a kept one only in case is cleared.
    if (FindExportProfile(profiles, lastProfileName) == nullptr) {
        lastProfileName.clear();
    }
}
