/*
 * Reads EXTINF format strings made of {field} items joined by ExtinfSeparator, and builds a
 * track's EXTINF text from them. ParseExtinfFormat checks a string and records its fields in order
 * together with the position of the required title. GetExtinfTextPieces then picks the title and
 * at most one non-empty field on each side of it, and BuildExtinfText joins those pieces. Presets
 * map to fixed format strings, and ParseChosenExtinfFormat parses DefaultCustomExtinfFormat
 * instead when the chosen string does not parse. Pieces are views into the track or into an
 * ExtinfTextScratch, so the scratch must outlive them.
 */
#include "playlist/playlist.h"

#include "extinf_format.h"
#include "file_access.h"

#include <array>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <utility>

namespace {

// Indexed by ExtinfField value: TryParseExtinfField casts a position back to a field, so the order
// must follow the enum.
constexpr std::array<const wchar_t*, static_cast<size_t>(ExtinfField::Count)> FieldNames = {
    L"title", L"artist",  L"album",      L"comment",  L"tracknumber", L"year",     L"genre",
    L"albumartist", L"discnumber", L"format", L"bitrate", L"samplerate", L"filesize", L"datemodified",
};

bool TryParseExtinfField(std::wstring_view name, ExtinfField& field) {
    for (size_t index = 0; index < FieldNames.size(); ++index) {
        if (name == FieldNames[index]) {
            field = static_cast<ExtinfField>(index);
            return true;
        }
    }
    return false;
}

// Sets the message only when the caller asked for one and always returns false, so each failure is
// a single return.
bool Fail(std::wstring* errorMessage, const wchar_t* text) {
    if (errorMessage != nullptr) {
        *errorMessage = text;
    }
    return false;
}

// Example: "{artist} - {title}" gives the fields Artist, Title and a titleIndex of 1. parsed is
// reset first, so after a failure it holds only the items read before the bad one.
bool ParseExtinfFormat(const std::wstring& format, ParsedExtinfFormat& parsed, std::wstring* errorMessage) {
    parsed = ParsedExtinfFormat{};
    if (format.empty()) {
        return Fail(errorMessage, L"The format cannot be empty.");
    }
    std::array<bool, static_cast<size_t>(ExtinfField::Count)> seen{};
    bool hasTitle = false;
    const std::wstring_view text = format;
    size_t itemStart = 0;
    while (true) {
        // Items are split at each separator; a trailing separator leaves an empty last item, which
        // fails the shape check.
        const size_t separator = text.find(ExtinfSeparator, itemStart);
        const size_t itemEnd = separator == std::wstring_view::npos ? text.size() : separator;
        const std::wstring_view item = text.substr(itemStart, itemEnd - itemStart);
        // A brace inside an item means items were run together ("{title}-{artist}"), not an unknown name.
        const std::wstring_view name = item.size() < 3 ? std::wstring_view() : item.substr(1, item.size() - 2);
        // An item must be at least "{x}": braces at both ends and at least one unit of name
        // between them.
        if (item.size() < 3 || item.front() != L'{' || item.back() != L'}' ||
            name.find_first_of(L"{}") != std::wstring_view::npos) {
            return Fail(errorMessage, L"Use {field} items separated by ' - '.");
        }
        ExtinfField field;
        // Names are matched exactly, so "{Title}" is an unknown field.
        if (!TryParseExtinfField(name, field)) {
            return Fail(errorMessage, L"The format contains an unknown field.");
        }
        bool& fieldSeen = seen[static_cast<size_t>(field)];
        if (fieldSeen) {
            return Fail(errorMessage, L"Each field may appear only once.");
        }
        fieldSeen = true;
        if (field == ExtinfField::Title) {
            hasTitle = true;
            // titleIndex is the title's position among the fields, which GetExtinfTextPieces
            // searches outward from.
            parsed.titleIndex = parsed.fields.size();
        }
        parsed.fields.push_back(field);
        if (separator == std::wstring_view::npos) {
            break;
        }
        itemStart = separator + ExtinfSeparator.size();
    }
    // Repeats were already rejected, so only a missing title can fail here.
    if (!hasTitle) {
        return Fail(errorMessage, L"The format must contain {title} exactly once.");
    }
    // On success any earlier message is cleared.
    if (errorMessage != nullptr) {
        errorMessage->clear();
    }
    return true;
}

// Divides by 1024 up to TB and writes one decimal: 1536 gives "1.5 KB", while 1023 stays the exact
// "1023 B".
std::wstring FormatExtinfFileSize(std::uint64_t bytes) {
    static constexpr const wchar_t* Units[] = {L"B", L"KB", L"MB", L"GB", L"TB"};
    size_t unit = 0;
    double value = static_cast<double>(bytes);
    while (value >= 1024.0 && unit < 4) {
        value /= 1024.0;
        ++unit;
    }
    if (unit == 0) {
        return std::to_wstring(bytes) + L" B";
    }
    // swprintf's %f always uses a dot here: the C locale is never changed.
    wchar_t buffer[64];
    std::swprintf(buffer, std::size(buffer), L"%.1f %ls", value, Units[unit]);
    return buffer;
}

// The track's own text for a text field; null for the fields whose text is formatted.
const std::wstring* FindTextField(const Track& track, ExtinfField field) {
    // The Count case keeps the switch complete; the numeric fields and Count yield null.
    switch (field) {
    case ExtinfField::Title: return &track.title;
    case ExtinfField::Artist: return &track.artist;
    case ExtinfField::Album: return &track.album;
    case ExtinfField::Comment: return &track.comment;
    case ExtinfField::TrackNumber: return &track.trackNumber;
    case ExtinfField::Year: return &track.year;
    case ExtinfField::Genre: return &track.genre;
    case ExtinfField::AlbumArtist: return &track.albumArtist;
    case ExtinfField::DiscNumber: return &track.discNumber;
    case ExtinfField::Format: return &track.format;
    case ExtinfField::DateModified: return &track.dateModified;
    case ExtinfField::Bitrate:
    case ExtinfField::SampleRate:
    case ExtinfField::FileSize:
    case ExtinfField::Count: break;
    }
    return nullptr;
}

// Whether the field has a value, without formatting it.
bool HasFieldValue(const Track& track, ExtinfField field) {
    switch (field) {
    // A negative number means unknown, so 0 kbps or 0 Hz still counts as a value.
    case ExtinfField::Bitrate: return track.bitrate >= 0;
    case ExtinfField::SampleRate: return track.sampleRate >= 0;
    case ExtinfField::FileSize: return track.hasFileSize;
    default: break;
    }
    const std::wstring* text = FindTextField(track, field);
    // The title counts only when the track's own title is set; the file-name fallback does not
    // count here.
    return text != nullptr && !text->empty();
}

bool HasAnyFieldValue(const Track& track, const ParsedExtinfFormat& parsed) {
    for (const ExtinfField field : parsed.fields) {
        if (HasFieldValue(track, field)) {
            return true;
        }
    }
    return false;
}

// The text of one field of track: a view of the track's own text, or of scratch for the fields
// whose text is formatted (and for the title taken from the file name when allowed). Empty
// when the field has no value.
std::wstring_view GetExtinfFieldText(const Track& track, ExtinfField field, bool allowTitleFallback,
                                     std::wstring& scratch) {
    // The returned view may point into scratch, so it is valid only until scratch is changed or
    // destroyed.
    switch (field) {
    case ExtinfField::Title:
        // Only the title can fall back to the file stem; an empty path gives an empty title.
        if (track.title.empty() && allowTitleFallback) {
            scratch = track.path.empty() ? std::wstring() : GetFileStem(track.path);
            return scratch;
        }
        return track.title;
    case ExtinfField::Bitrate:
        if (track.bitrate < 0) {
            return {};
        }
        // Example: a bitrate of 320 gives "320 kbps".
        scratch = std::to_wstring(track.bitrate) + L" kbps";
        return scratch;
    case ExtinfField::SampleRate:
        if (track.sampleRate < 0) {
            return {};
        }
        scratch = std::to_wstring(track.sampleRate) + L" Hz";
        return scratch;
    case ExtinfField::FileSize:
        if (!track.hasFileSize) {
            return {};
        }
        scratch = FormatExtinfFileSize(track.fileSize);
        return scratch;
    default:
        break;
    }
    const std::wstring* text = FindTextField(track, field);
    return text != nullptr ? std::wstring_view(*text) : std::wstring_view();
}

}  // namespace

// Returns up to three non-empty views in the order before, title, after, packed from the front so
// that the first empty slot ends them.
ExtinfTextPieces GetExtinfTextPieces(const Track& track, const ParsedExtinfFormat& format,
                                     ExtinfTextScratch& scratch) {
    ExtinfTextPieces pieces;
    // When no field of the format has a value, the whole text is the track's stored EXTINF text,
    // else the file stem, else nothing.
    if (!HasAnyFieldValue(track, format)) {
        if (!track.extinfText.empty()) {
            pieces.values[0] = track.extinfText;
        } else if (!track.path.empty()) {
            scratch.title = GetFileStem(track.path);
            pieces.values[0] = scratch.title;
        }
        return pieces;
    }
    // At most one value before the title and one after it: fields further from the title stand
    // in only for nearer ones that are empty.
    std::wstring_view before;
    // Example: with "{artist} - {album} - {title}" and no album, before is the artist.
    for (size_t index = format.titleIndex; index > 0 && before.empty(); --index) {
        before = GetExtinfFieldText(track, format.fields[index - 1], false, scratch.before);
    }
    // Separate scratch strings for before, title and after keep the three views from overwriting
    // one another.
    const std::wstring_view title = GetExtinfFieldText(track, ExtinfField::Title, true, scratch.title);
    std::wstring_view after;
    for (size_t index = format.titleIndex + 1; index < format.fields.size() && after.empty(); ++index) {
        after = GetExtinfFieldText(track, format.fields[index], false, scratch.after);
    }
    std::size_t count = 0;
    // Empty pieces are skipped, so a missing artist leaves the title first.
    for (const std::wstring_view value : {before, title, after}) {
        if (!value.empty()) {
            pieces.values[count++] = value;
        }
    }
    return pieces;
}

// The scratch lives in this frame, so the views stay valid until the text is built.
std::wstring BuildExtinfText(const Track& track, const ParsedExtinfFormat& format) {
    ExtinfTextScratch scratch;
    const ExtinfTextPieces pieces = GetExtinfTextPieces(track, format, scratch);
    std::wstring text;
    for (const std::wstring_view value : pieces.values) {
        if (value.empty()) {
            break;
        }
        if (!text.empty()) {
            text += ExtinfSeparator;
        }
        text += value;
    }
    return text;
}

// When the chosen string does not parse, such as a bad custom format, the default custom format is
// parsed instead.
ParsedExtinfFormat ParseChosenExtinfFormat(ExtinfFormatPreset preset, const std::wstring& customFormat) {
    ParsedExtinfFormat parsed;
    if (!ParseExtinfFormat(GetExtinfFormatString(preset, customFormat), parsed, nullptr)) {
        ParseExtinfFormat(DefaultCustomExtinfFormat, parsed, nullptr);
    }
    return parsed;
}

const wchar_t* GetExtinfFormatPresetName(ExtinfFormatPreset preset) {
    // ArtistTitle and any value outside the enum share the name "artistTitle".
    switch (preset) {
    case ExtinfFormatPreset::Title:
        return L"title";
    case ExtinfFormatPreset::ArtistTitleAlbum:
        return L"artistTitleAlbum";
    case ExtinfFormatPreset::Custom:
        return L"custom";
    case ExtinfFormatPreset::ArtistTitle:
        break;
    }
    return L"artistTitle";
}

bool TryParseExtinfFormatPreset(const std::wstring& name, ExtinfFormatPreset& preset) {
    // Compared exactly with the names above, so stored names read back and names in any other case
    // fail.
    for (const ExtinfFormatPreset candidate : {ExtinfFormatPreset::ArtistTitle, ExtinfFormatPreset::Title,
                                               ExtinfFormatPreset::ArtistTitleAlbum, ExtinfFormatPreset::Custom}) {
        if (name == GetExtinfFormatPresetName(candidate)) {
            preset = candidate;
            return true;
        }
    }
    return false;
}

std::wstring GetExtinfFormatString(ExtinfFormatPreset preset, const std::wstring& customFormat) {
    switch (preset) {
    case ExtinfFormatPreset::Title:
        return L"{title}";
    case ExtinfFormatPreset::ArtistTitleAlbum:
        return L"{artist} - {title} - {album}";
    // The custom string is returned unchecked; ParseChosenExtinfFormat deals with one that does
    // not parse.
    case ExtinfFormatPreset::Custom:
        return customFormat;
    case ExtinfFormatPreset::ArtistTitle:
        break;
    }
    return L"{artist} - {title}";
}

// Parses into a discarded result only to report whether format is valid, and why not.
bool ValidateExtinfFormat(const std::wstring& format, std::wstring* errorMessage) {
    ParsedExtinfFormat parsed;
    return ParseExtinfFormat(format, parsed, errorMessage);
}

std::wstring BuildExtinfText(const Track& track, ExtinfFormatPreset preset, const std::wstring& customFormat) {
    return BuildExtinfText(track, ParseChosenExtinfFormat(preset, customFormat));
}

// The track's own duration wins over the one read from an EXTINF line; the result is -1 when
// neither is known, and a negative duration counts as unknown.
int GetExportDuration(const Track& track) {
    if (track.durationSeconds >= 0) {
        return track.durationSeconds;
    }
    return track.extinfDuration >= 0 ? track.extinfDuration : -1;
}
