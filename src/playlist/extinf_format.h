#pragma once

// The parsed form of an #EXTINF title format, shared by the title builder and the M3U8 writer
// so that an export parses its format once for all tracks.

#include "playlist/playlist.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class ExtinfField : std::int32_t {
    Title = 0,
    Artist = 1,
    Album = 2,
    Comment = 3,
    TrackNumber = 4,
    Year = 5,
    Genre = 6,
    AlbumArtist = 7,
    DiscNumber = 8,
    Format = 9,
    Bitrate = 10,
    SampleRate = 11,
    FileSize = 12,
    DateModified = 13,
    Count = 14,
};

struct ParsedExtinfFormat {
    std::vector<ExtinfField> fields;  // in written order
    size_t titleIndex = 0;            // position of Title within fields
};

// The format text of the preset, parsed; DefaultCustomExtinfFormat when that text is invalid.
ParsedExtinfFormat ParseChosenExtinfFormat(ExtinfFormatPreset preset, const std::wstring& customFormat);

std::wstring BuildExtinfText(const Track& track, const ParsedExtinfFormat& format);
