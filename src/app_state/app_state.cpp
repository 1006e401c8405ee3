#include "app_state/app_state.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cwctype>
#include <iterator>

namespace {

struct CatalogueEntry {
    TrackColumnId id;
    bool visible;
    int width;
};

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
    if (std::all_of(name.begin(), name.end(), [](wchar_t c) { return std::iswspace(c) != 0; })) {
        return false;
    }
    for (std::size_t index = 0; index < profiles.size(); ++index) {
        const std::wstring& other = profiles[index].name;
        if (static_cast<int>(index) != exceptIndex &&
            CompareStringOrdinal(other.c_str(), static_cast<int>(other.size()), name.c_str(),
                                 static_cast<int>(name.size()), TRUE) == CSTR_EQUAL) {
            return false;
        }
    }
    return true;
}

void NormalizeExportProfiles(std::vector<ExportProfile>& profiles, std::wstring& lastProfileName) {
    std::vector<ExportProfile> kept;
    for (ExportProfile& profile : profiles) {
        if (!IsExportProfileNameAvailable(kept, profile.name)) {
            continue;
        }
        std::erase_if(profile.options.replacements, [](const ExportRootReplacement& replacement) {
            return !IsValidExportRootReplacement(replacement);
        });
        kept.push_back(std::move(profile));
    }
    profiles = std::move(kept);
    if (FindExportProfile(profiles, lastProfileName) == nullptr) {
        lastProfileName.clear();
    }
}
