#include "app_state/json_string.h"
#include "app_state/state_file.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>

namespace {

void AppendHexEscape(std::wstring& output, wchar_t unit) {
    constexpr wchar_t Digits[] = L"0123456789abcdef";
    output += L"\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        output += Digits[(unit >> shift) & 0xF];
    }
}

void AppendIndent(std::wstring& output, int level) {
    output.append(static_cast<std::size_t>(2 * level), L' ');
}

void AppendUnsigned(std::wstring& output, std::uint64_t value) {
    wchar_t digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) {
        output += digits[--count];
    }
}

void AppendInteger(std::wstring& output, int value) {
    if (value < 0) {
        output += L'-';
        // Through 64 bits, so INT_MIN negates without overflow.
        AppendUnsigned(output, static_cast<std::uint64_t>(-static_cast<std::int64_t>(value)));
    } else {
        AppendUnsigned(output, static_cast<std::uint64_t>(value));
    }
}

void AppendBoolean(std::wstring& output, bool value) {
    output += value ? L"true" : L"false";
}

// The key, a colon and a blank: what every member starts with.
void AppendKey(std::wstring& output, const wchar_t* key) {
    AppendJsonString(output, key);
    output += L": ";
}

void EndMember(std::wstring& output, bool commaFollows) {
    output += commaFollows ? L",\n" : L"\n";
}

// One member on its own line at the given level.
void AppendIntegerLine(std::wstring& output, int level, const wchar_t* key, int value, bool commaFollows = true) {
    AppendIndent(output, level);
    AppendKey(output, key);
    AppendInteger(output, value);
    EndMember(output, commaFollows);
}

void AppendBooleanLine(std::wstring& output, int level, const wchar_t* key, bool value, bool commaFollows = true) {
    AppendIndent(output, level);
    AppendKey(output, key);
    AppendBoolean(output, value);
    EndMember(output, commaFollows);
}

void AppendStringLine(std::wstring& output, int level, const wchar_t* key, const std::wstring& value,
                      bool commaFollows = true) {
    AppendIndent(output, level);
    AppendKey(output, key);
    AppendJsonString(output, value);
    EndMember(output, commaFollows);
}

// The elements of an array after "key": , as the layout wants them: "[]" when empty, else one
// element per line at elementLevel and the closing bracket at closingLevel.
template <typename Element, typename AppendElement>
void AppendArray(std::wstring& output, const Element* elements, std::size_t count, int elementLevel,
                 int closingLevel, AppendElement appendElement) {
    if (count == 0) {
        output += L"[]";
        return;
    }
    output += L"[\n";
    for (std::size_t index = 0; index < count; ++index) {
        AppendIndent(output, elementLevel);
        appendElement(elements[index]);
        output += index + 1 < count ? L",\n" : L"\n";
    }
    AppendIndent(output, closingLevel);
    output += L']';
}

void AppendTrackColumnJson(std::wstring& output, const TrackColumnConfig& column) {
    output += L'{';
    AppendKey(output, L"id");
    AppendJsonString(output, GetTrackColumnIdName(column.id));
    output += L", ";
    AppendKey(output, L"visible");
    AppendBoolean(output, column.visible);
    output += L", ";
    AppendKey(output, L"width");
    AppendInteger(output, column.width);
    output += L'}';
}

void AppendTrackJson(std::wstring& output, const Track& track, int indent) {
    const int level = indent + 1;
    output += L"{\n";
    AppendStringLine(output, level, L"title", track.title);
    AppendStringLine(output, level, L"artist", track.artist);
    AppendStringLine(output, level, L"album", track.album);
    AppendStringLine(output, level, L"comment", track.comment);
    AppendStringLine(output, level, L"duration", track.duration);
    AppendIntegerLine(output, level, L"durationSeconds", track.durationSeconds);
    AppendStringLine(output, level, L"path", track.path);
    AppendStringLine(output, level, L"extinfText", track.extinfText);
    AppendIntegerLine(output, level, L"extinfDuration", track.extinfDuration);
    AppendStringLine(output, level, L"trackNumber", track.trackNumber);
    AppendStringLine(output, level, L"year", track.year);
    AppendStringLine(output, level, L"genre", track.genre);
    AppendStringLine(output, level, L"albumArtist", track.albumArtist);
    AppendStringLine(output, level, L"discNumber", track.discNumber);
    AppendStringLine(output, level, L"format", track.format);
    AppendIntegerLine(output, level, L"bitrate", track.bitrate);
    AppendIntegerLine(output, level, L"sampleRate", track.sampleRate);
    AppendIndent(output, level);
    AppendKey(output, L"fileSize");
    AppendUnsigned(output, track.fileSize);
    output += L",\n";
    AppendBooleanLine(output, level, L"hasFileSize", track.hasFileSize);
    AppendStringLine(output, level, L"dateModified", track.dateModified, false);
    AppendIndent(output, indent);
    output += L'}';
}

void AppendPlaylistJson(std::wstring& output, const Playlist& playlist, int indent) {
    const int level = indent + 1;
    output += L"{\n";
    AppendStringLine(output, level, L"name", playlist.name);
    AppendStringLine(output, level, L"filePath", playlist.filePath);
    AppendIntegerLine(output, level, L"groupId", playlist.groupId);
    AppendBooleanLine(output, level, L"isModified", playlist.isModified);
    AppendIndent(output, level);
    AppendKey(output, L"tracks");
    AppendArray(output, playlist.tracks.data(), playlist.tracks.size(), level + 1, level,
                [&output, level](const Track& track) { AppendTrackJson(output, track, level + 1); });
    output += L'\n';
    AppendIndent(output, indent);
    output += L'}';
}

void AppendPlaylistGroupJson(std::wstring& output, const PlaylistGroup& group, int indent) {
    const int level = indent + 1;
    output += L"{\n";
    AppendIntegerLine(output, level, L"id", group.id);
    AppendStringLine(output, level, L"name", group.name);
    AppendBooleanLine(output, level, L"expanded", group.expanded, false);
    AppendIndent(output, indent);
    output += L'}';
}

void AppendSendToApplicationJson(std::wstring& output, const SendToApplication& application, int indent) {
    const int level = indent + 1;
    output += L"{\n";
    AppendStringLine(output, level, L"name", application.name);
    AppendStringLine(output, level, L"executablePath", application.executablePath);
    AppendStringLine(output, level, L"arguments", application.arguments, false);
    AppendIndent(output, indent);
    output += L'}';
}

// A generous guess of the text's length, so the one big string grows at most once or twice.
std::size_t EstimateStateLength(const AppState& state) {
    std::size_t length = 4096;
    for (const Playlist& playlist : state.playlists) {
        length += 256 + playlist.name.size() + playlist.filePath.size();
        for (const Track& track : playlist.tracks) {
            length += 480 + track.title.size() + track.artist.size() + track.album.size() + track.comment.size() +
                      track.path.size() + track.extinfText.size() + track.albumArtist.size() + track.genre.size();
        }
    }
    return length;
}

}  // namespace

void AppendJsonString(std::wstring& output, const std::wstring& value) {
    output += L'"';
    const wchar_t* const data = value.data();
    const std::size_t size = value.size();
    std::size_t runStart = 0;
    for (std::size_t index = 0; index < size; ++index) {
        const wchar_t unit = data[index];
        if (unit >= 0x20 && unit != L'"' && unit != L'\\') {
            continue;
        }
        output.append(data + runStart, index - runStart);
        runStart = index + 1;
        switch (unit) {
            case L'"': output += L"\\\""; break;
            case L'\\': output += L"\\\\"; break;
            case L'\b': output += L"\\b"; break;
            case L'\f': output += L"\\f"; break;
            case L'\n': output += L"\\n"; break;
            case L'\r': output += L"\\r"; break;
            case L'\t': output += L"\\t"; break;
            default: AppendHexEscape(output, unit); break;
        }
    }
    output.append(data + runStart, size - runStart);
    output += L'"';
}

std::wstring SerializeState(const AppState& state) {
    std::wstring output;
    output.reserve(EstimateStateLength(state));
    output += L"{\n";
    AppendIntegerLine(output, 1, L"version", state.version);
    AppendStringLine(output, 1, L"language", GetAppLanguageCode(state.language));
    AppendBooleanLine(output, 1, L"expandOnlyOneGroup", state.expandOnlyOneGroup);
    AppendIntegerLine(output, 1, L"selectedPlaylistIndex", state.selectedPlaylistIndex);

    AppendIndent(output, 1);
    AppendKey(output, L"gui");
    output += L"{\n";
    AppendIntegerLine(output, 2, L"splitterX", state.splitterX);
    AppendIntegerLine(output, 2, L"windowX", state.windowX);
    AppendIntegerLine(output, 2, L"windowY", state.windowY);
    AppendIntegerLine(output, 2, L"windowWidth", state.windowWidth);
    AppendIntegerLine(output, 2, L"windowHeight", state.windowHeight);
    AppendIndent(output, 2);
    AppendKey(output, L"trackColumns");
    AppendArray(output, state.trackColumns.data(), state.trackColumns.size(), 3, 2,
                [&output](const TrackColumnConfig& column) { AppendTrackColumnJson(output, column); });
    output += L"\n  },\n";

    AppendIndent(output, 1);
    AppendKey(output, L"extinfFormat");
    output += L"{\n";
    AppendStringLine(output, 2, L"preset", GetExtinfFormatPresetName(state.extinfFormatPreset));
    AppendStringLine(output, 2, L"custom", state.customExtinfFormat, false);
    output += L"  },\n";

    AppendIndent(output, 1);
    AppendKey(output, L"groups");
    AppendArray(output, state.playlistGroups.data(), state.playlistGroups.size(), 2, 1,
                [&output](const PlaylistGroup& group) { AppendPlaylistGroupJson(output, group, 2); });
    output += L",\n";

    // The Send To menu offers at most this many, so no more are kept.
    const std::size_t applicationCount = std::min(state.sendToApplications.size(), MaximumSendToApplications);
    AppendIndent(output, 1);
    AppendKey(output, L"sendToApplications");
    AppendArray(output, state.sendToApplications.data(), applicationCount, 2, 1,
                [&output](const SendToApplication& application) {
                    AppendSendToApplicationJson(output, application, 2);
                });
    output += L",\n";

    AppendIndent(output, 1);
    AppendKey(output, L"playlists");
    AppendArray(output, state.playlists.data(), state.playlists.size(), 2, 1,
                [&output](const Playlist& playlist) { AppendPlaylistJson(output, playlist, 2); });
    output += L"\n}\n";
    return output;
}

std::string EncodeUtf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        throw std::runtime_error("State text is too large.");
    }
    const int unitCount = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), unitCount, nullptr, 0, nullptr, nullptr);
    if (length == 0) {
        throw std::runtime_error("State contains invalid Unicode.");
    }
    std::string bytes(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), unitCount, bytes.data(), length, nullptr,
                            nullptr) == 0) {
        throw std::runtime_error("State UTF-8 encoding failed.");
    }
    return bytes;
}
