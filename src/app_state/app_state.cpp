#include "app_state/app_state.h"

#include <array>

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
