#include "playlist/playlist.h"

#include <windows.h>

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/tstring.h>

#include <climits>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

namespace {

// Adding a file takes everything its one parse gives: every tag field and the audio properties read
// with it. The format, size and date are facts about the file, not the parse; they wait for Get Metadata.
constexpr MetadataRequest NewTrackRequest = [] {
    MetadataRequest request;
    request.title = true;
    request.artist = true;
    request.album = true;
    request.comment = true;
    request.trackNumber = true;
    request.year = true;
    request.genre = true;
    request.albumArtist = true;
    request.discNumber = true;
    request.duration = true;
    request.bitrate = true;
    request.sampleRate = true;
    return request;
}();

bool RequestsTagField(const MetadataRequest& request) {
    return request.title || request.artist || request.album || request.comment || request.trackNumber ||
           request.year || request.genre || request.albumArtist || request.discNumber;
}

bool RequestsAudioField(const MetadataRequest& request) {
    return request.duration || request.bitrate || request.sampleRate;
}

bool RequestsFileAttributes(const MetadataRequest& request) {
    return request.fileSize || request.dateModified;
}

// Assigning only real differences keeps playlists unmodified and the state clean on a re-read.
template <typename Value>
void SetIfDifferent(Value& field, const Value& value, bool& changed) {
    if (field != value) {
        field = value;
        changed = true;
    }
}

// Strict UTF-8 to UTF-16: any doubt gives empty text rather than a substitute character.
std::wstring TagLibStringToWString(const TagLib::String& text) {
    const std::string utf8 = text.to8Bit(true);
    if (utf8.empty() || utf8.size() > static_cast<size_t>(INT_MAX)) {
        return {};
    }
    const int byteCount = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), byteCount, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), byteCount, wide.data(), length) !=
        length) {
        return {};
    }
    return wide;
}

// The first value of a property; later values (a second album artist, say) are not shown.
std::wstring GetPropertyValue(const TagLib::PropertyMap& properties, const char* key) {
    const TagLib::String name(key);
    if (!properties.contains(name)) {
        return {};
    }
    const TagLib::StringList& values = properties[name];
    if (values.isEmpty()) {
        return {};
    }
    return TagLibStringToWString(values.front());
}

// Tags use 0 for "none".
std::wstring TagNumberText(unsigned int value) {
    return value == 0 ? std::wstring() : std::to_wstring(value);
}

std::wstring GetUppercaseFormat(const std::wstring& path) {
    std::wstring extension = std::filesystem::path(path).extension().wstring();
    if (extension.empty()) {
        return {};
    }
    extension.erase(0, 1);
    for (wchar_t& unit : extension) {
        unit = static_cast<wchar_t>(std::towupper(unit));
    }
    return extension;
}

std::wstring FormatFileTime(const FILETIME& fileTime) {
    FILETIME localTime{};
    SYSTEMTIME fields{};
    if (!FileTimeToLocalFileTime(&fileTime, &localTime) || !FileTimeToSystemTime(&localTime, &fields)) {
        return {};
    }
    wchar_t buffer[32];
    const int length = std::swprintf(buffer, std::size(buffer), L"%04u-%02u-%02u %02u:%02u",
                                     static_cast<unsigned>(fields.wYear), static_cast<unsigned>(fields.wMonth),
                                     static_cast<unsigned>(fields.wDay), static_cast<unsigned>(fields.wHour),
                                     static_cast<unsigned>(fields.wMinute));
    return length > 0 ? std::wstring(buffer, static_cast<size_t>(length)) : std::wstring();
}

// A damaged file can make TagLib report a negative rate or length; that is no value at all.
int KnownOrUnknown(int value) {
    return value < 0 ? -1 : value;
}

// Tag and audio fields. A file TagLib cannot open or recognize leaves them all as they were.
void ReadTagLibFields(Track& track, const MetadataRequest& request, bool& changed) {
    // FileRef's own constructor from a name asks for write access first; a read-only stream keeps
    // even a momentary write handle off the user's audio files. Type detection is the same.
    TagLib::FileStream stream(TagLib::FileName(track.path.c_str()), true);
    if (!stream.isOpen()) {
        return;
    }
    const TagLib::FileRef file(&stream, RequestsAudioField(request), TagLib::AudioProperties::Average);
    if (file.isNull()) {
        return;
    }

    if (const TagLib::Tag* tag = file.tag()) {
        if (request.title) {
            SetIfDifferent(track.title, TagLibStringToWString(tag->title()), changed);
        }
        if (request.artist) {
            SetIfDifferent(track.artist, TagLibStringToWString(tag->artist()), changed);
        }
        if (request.album) {
            SetIfDifferent(track.album, TagLibStringToWString(tag->album()), changed);
        }
        if (request.comment) {
            SetIfDifferent(track.comment, TagLibStringToWString(tag->comment()), changed);
        }
        if (request.trackNumber) {
            SetIfDifferent(track.trackNumber, TagNumberText(tag->track()), changed);
        }
        if (request.year) {
            SetIfDifferent(track.year, TagNumberText(tag->year()), changed);
        }
        if (request.genre) {
            SetIfDifferent(track.genre, TagLibStringToWString(tag->genre()), changed);
        }
    }

    // The property map also covers files whose format keeps these outside the common tag fields.
    if (request.albumArtist || request.discNumber) {
        const TagLib::PropertyMap properties = file.properties();
        if (request.albumArtist) {
            SetIfDifferent(track.albumArtist, GetPropertyValue(properties, "ALBUMARTIST"), changed);
        }
        if (request.discNumber) {
            SetIfDifferent(track.discNumber, GetPropertyValue(properties, "DISCNUMBER"), changed);
        }
    }

    if (!RequestsAudioField(request)) {
        return;
    }
    const TagLib::AudioProperties* audio = file.audioProperties();
    if (audio == nullptr) {
        return;
    }
    if (request.duration) {
        const int seconds = KnownOrUnknown(audio->lengthInSeconds());
        const std::wstring text = FormatDuration(seconds);
        if (track.durationSeconds != seconds || track.duration != text) {
            track.durationSeconds = seconds;
            track.duration = text;
            changed = true;
        }
    }
    if (request.bitrate) {
        SetIfDifferent(track.bitrate, KnownOrUnknown(audio->bitrate()), changed);
    }
    if (request.sampleRate) {
        SetIfDifferent(track.sampleRate, KnownOrUnknown(audio->sampleRate()), changed);
    }
}

}  // namespace

Track CreateTrackFromFile(const std::wstring& path) {
    Track track;
    track.path = path;
    UpdateTrackMetadata(track);
    return track;
}

bool UpdateTrackMetadata(Track& track) {
    return UpdateTrackMetadata(track, NewTrackRequest);
}

bool UpdateTrackMetadata(Track& track, const MetadataRequest& request) {
    // A stream address is no file: nothing to read, as for a missing one.
    if (track.path.empty() || IsWebAddress(track.path)) {
        return false;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(track.path), error) || error) {
        return false;
    }

    // Queried before anything is assigned, so that a failure leaves the whole track as it was.
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (RequestsFileAttributes(request) &&
        !GetFileAttributesExW(track.path.c_str(), GetFileExInfoStandard, &attributes)) {
        return false;
    }

    bool changed = false;
    if (RequestsTagField(request) || RequestsAudioField(request)) {
        ReadTagLibFields(track, request, changed);
    }
    if (request.format) {
        SetIfDifferent(track.format, GetUppercaseFormat(track.path), changed);
    }
    if (request.fileSize) {
        const std::uint64_t size =
            (static_cast<std::uint64_t>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
        if (!track.hasFileSize || track.fileSize != size) {
            track.fileSize = size;
            track.hasFileSize = true;
            changed = true;
        }
    }
    if (request.dateModified) {
        SetIfDifferent(track.dateModified, FormatFileTime(attributes.ftLastWriteTime), changed);
    }
    return changed;
}
