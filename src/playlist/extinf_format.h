#pragma once

// The parsed form of an #EXTINF title format, shared by the title builder and the M3U8 writer
// so that an export parses its format once for all tracks.

#include "playlist/playlist.h"

#include <cstddef>
#include <cstdint>
#include <array>
#include <string>
#include <string_view>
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

// What stands between the values of a title.
inline constexpr std::wstring_view ExtinfSeparator = L" - ";

// Room for the texts a title is made of that the track does not hold itself.
struct ExtinfTextScratch {
    std::wstring before;
    std::wstring title;
    std::wstring after;
};

// The values a title is made of, in order and joined by ExtinfSeparator: up to three, the rest
// empty. Each is a whole value, so none ends inside a surrogate pair or a line break.
struct ExtinfTextPieces {
    std::array<std::wstring_view, 3> values;
};

ExtinfTextPieces GetExtinfTextPieces(const Track& track, const ParsedExtinfFormat& format, ExtinfTextScratch& scratch);

std::wstring BuildExtinfText(const Track& track, const ParsedExtinfFormat& format);
