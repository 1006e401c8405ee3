/*
 * Builds the JSON text the CLI prints, as wide strings; the tags command converts its text to
 * UTF-8 afterwards. Every key and every string value passes through AppendJsonString for quoting
 * and escaping, while numbers and booleans are written bare. FormatImportedPlaylistJson produces
 * an indented object with one line per track, and AppendTrackMetadataJson writes one single-line
 * object that the tags command places in an array.
 */
#include "cli/json_output.h"

#include "app_state/json_string.h"

namespace {

// Writes key: value with no separator in front; callers add the comma.
void AppendMember(std::wstring& output, const wchar_t* key, const std::wstring& value) {
    AppendJsonString(output, key);
    output += L": ";
    AppendJsonString(output, value);
}

}  // namespace

std::wstring FormatImportedPlaylistJson(const Playlist& playlist) {
    std::wstring output = L"{\n  ";
    AppendMember(output, L"name", playlist.name);
    output += L",\n  ";
    AppendMember(output, L"filePath", playlist.filePath);
    // The array opens on this line, and every element after the first starts its own line with a
    // leading comma, so no trailing comma appears.
    output += L",\n  \"tracks\": [";
    for (size_t i = 0; i < playlist.tracks.size(); ++i) {
        const Track& track = playlist.tracks[i];
        output += i == 0 ? L"\n    {" : L",\n    {";
        AppendMember(output, L"path", track.path);
        output += L", ";
        AppendMember(output, L"extinfText", track.extinfText);
        // extinfDuration is written unquoted through to_wstring, so 180 appears as 180.
        output += L", \"extinfDuration\": " + std::to_wstring(track.extinfDuration) + L"}";
    }
    // An empty list closes as "tracks": [] on one line; otherwise the closing bracket goes on its
    // own indented line.
    output += playlist.tracks.empty() ? L"]\n}\n" : L"\n  ]\n}\n";
    return output;
}

void AppendTrackMetadataJson(std::wstring& output, const Track& track, bool read) {
    // text quotes its value, while number writes its value verbatim and so also serves for the
    // true and false literals.
    const auto text = [&output](const wchar_t* key, const std::wstring& value) {
        output += L", ";
        AppendMember(output, key, value);
    };
    const auto number = [&output](const wchar_t* key, const std::wstring& value) {
        output += L", ";
        AppendJsonString(output, key);
        output += L": " + value;
    };
    output += L"{";
    // path comes first with no leading comma, and every later member is added by the lambdas,
    // which each prefix ", ".
    AppendMember(output, L"path", track.path);
    number(L"read", read ? L"true" : L"false");
    text(L"title", track.title);
    text(L"artist", track.artist);
    text(L"album", track.album);
    text(L"comment", track.comment);
    text(L"duration", track.duration);
    number(L"durationSeconds", std::to_wstring(track.durationSeconds));
    text(L"trackNumber", track.trackNumber);
    text(L"year", track.year);
    text(L"genre", track.genre);
    text(L"albumArtist", track.albumArtist);
    text(L"discNumber", track.discNumber);
    text(L"format", track.format);
    number(L"bitrate", std::to_wstring(track.bitrate));
    number(L"sampleRate", std::to_wstring(track.sampleRate));
    number(L"fileSize", std::to_wstring(track.fileSize));
    number(L"hasFileSize", track.hasFileSize ? L"true" : L"false");
    text(L"dateModified", track.dateModified);
    output += L"}";
}
