#include "playlist/playlist.h"

#include "file_access.h"
#include "text_encoding.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cwctype>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr size_t ReadChunkSize = 1u << 20;

// Text from the last '.' to the end, lower-cased, when that dot lies in the last path element.
std::wstring LowercaseExtension(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || (separator != std::wstring::npos && dot < separator)) {
        return {};
    }
    std::wstring extension = path.substr(dot);
    for (wchar_t& c : extension) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    return extension;
}

std::string ReadPlaylistBytes(const std::wstring& filePath) {
    // A folder cannot be opened without backup semantics, so it fails here like a missing file.
    FileHandle file(CreateFileW(filePath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("Failed to open the playlist file.");
    }
    std::string bytes;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0 &&
        static_cast<unsigned long long>(size.QuadPart) < bytes.max_size()) {
        bytes.reserve(static_cast<size_t>(size.QuadPart) + 1);  // room to see the end without growing
    }
    // Reads to the end whatever the size said: the file may grow while it is read.
    for (;;) {
        const size_t offset = bytes.size();
        const size_t chunk = bytes.capacity() > offset ? bytes.capacity() - offset : ReadChunkSize;
        bytes.resize(offset + std::min<size_t>(chunk, UINT_MAX / 2));
        DWORD read = 0;
        if (!ReadFile(file.Get(), bytes.data() + offset, static_cast<DWORD>(bytes.size() - offset), &read,
                      nullptr)) {
            throw std::runtime_error("Failed to read the playlist file.");
        }
        bytes.resize(offset + read);
        if (read == 0) {
            return bytes;
        }
    }
}

bool HasUtf8Bom(const std::string& bytes) {
    return bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
}

std::wstring DecodeCodePage(const std::string& bytes, UINT codePage) {
    if (bytes.empty()) {
        return {};
    }
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        throw std::runtime_error("The playlist file is too large.");
    }
    const int byteCount = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), byteCount, nullptr, 0);
    if (length <= 0) {
        throw std::runtime_error("The playlist encoding is invalid.");
    }
    std::wstring text(static_cast<size_t>(length), L'\0');
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), byteCount, text.data(), length) !=
        length) {
        throw std::runtime_error("Failed to decode the playlist file.");
    }
    return text;
}

std::wstring ReadPlaylistText(const std::wstring& filePath) {
    const std::wstring extension = LowercaseExtension(filePath);
    const bool isM3U8 = extension == L".m3u8";
    const bool isM3U = extension == L".m3u";
    std::string bytes = ReadPlaylistBytes(filePath);
    if (isM3U8 || HasUtf8Bom(bytes)) {
        return DecodeUtf8(bytes);
    }
    if (!isM3U) {
        throw std::runtime_error("The playlist file type is not supported.");
    }
    try {
        return DecodeUtf8(bytes);
    } catch (const std::runtime_error&) {
        // Older .m3u files from Japanese systems are in Shift-JIS.
        return DecodeCodePage(bytes, 932);
    }
}

std::wstring_view TrimWhitespace(std::wstring_view text) {
    while (!text.empty() && std::iswspace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::iswspace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Whole seconds of an #EXTINF line, or -1 unless the field is exactly a count from 0 to INT_MAX.
int ParseExtinfDuration(std::wstring_view field) {
    field = TrimWhitespace(field);
    if (field.empty()) {
        return -1;
    }
    bool negative = false;
    if (field.front() == L'+' || field.front() == L'-') {
        negative = field.front() == L'-';
        field.remove_prefix(1);
    }
    if (field.empty()) {
        return -1;
    }
    long long value = 0;
    for (wchar_t c : field) {
        if (c < L'0' || c > L'9') {
            return -1;
        }
        value = value * 10 + (c - L'0');
        if (value > INT_MAX) {
            // Also covers a 64-bit overflow: anything this large is out of range either way.
            return -1;
        }
    }
    if (negative && value != 0) {
        return -1;
    }
    return static_cast<int>(value);
}

int HexDigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return -1;
}

// ASCII is its own UTF-8; only other text needs the platform's conversion. Paths are mostly ASCII,
// and this keeps a 100,000-entry import from making a million conversion calls.
template <typename Text>
bool IsAscii(const Text& text) {
    for (const auto unit : text) {
        if (static_cast<std::make_unsigned_t<decltype(unit)>>(unit) >= 0x80) {
            return false;
        }
    }
    return true;
}

void AppendUtf8(std::string& bytes, std::wstring_view text) {
    if (IsAscii(text)) {
        bytes.append(text.begin(), text.end());
    } else {
        bytes += EncodeUtf8(text);
    }
}

// Decodes %XX escapes as UTF-8 bytes; any doubt leaves the line exactly as written.
std::wstring PercentDecodeUtf8Path(std::wstring_view line) {
    if (line.find(L'%') == std::wstring_view::npos) {
        return std::wstring(line);
    }
    try {
        std::string bytes;
        size_t position = 0;
        while (position < line.size()) {
            const size_t percent = line.find(L'%', position);
            const size_t runEnd = percent == std::wstring::npos ? line.size() : percent;
            if (runEnd > position) {
                AppendUtf8(bytes, line.substr(position, runEnd - position));
            }
            if (percent == std::wstring::npos) {
                break;
            }
            if (percent + 2 >= line.size()) {
                return std::wstring(line);
            }
            const int high = HexDigitValue(line[percent + 1]);
            const int low = HexDigitValue(line[percent + 2]);
            if (high < 0 || low < 0) {
                return std::wstring(line);
            }
            bytes += static_cast<char>(high * 16 + low);
            position = percent + 3;
        }
        std::wstring decoded = IsAscii(bytes) ? std::wstring(bytes.begin(), bytes.end()) : DecodeUtf8(bytes);
        if (decoded.find(L'\0') != std::wstring::npos) {
            return std::wstring(line);
        }
        return decoded;
    } catch (const std::exception&) {
        return std::wstring(line);
    }
}

bool StartsWithAsciiCaseInsensitive(const std::wstring& text, std::wstring_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::towlower(text[i]) != std::towlower(prefix[i])) {
            return false;
        }
    }
    return true;
}

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool IsDriveLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// The parts of a Windows path. The root name is a drive ("C:") or, unlike the
// standard library as MinGW ships it, a whole network share ("\\server\share").
struct PathParts {
    std::wstring_view rootName;
    bool hasRootDirectory = false;
    std::wstring_view relative;
};

PathParts SplitPath(std::wstring_view path) {
    PathParts parts;
    size_t position = 0;
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':') {
        position = 2;
    } else if (path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2])) {
        // \\server\share: the share belongs to the root, so ".." can never climb above it.
        position = 2;
        for (int element = 0; element < 2 && position < path.size(); ++element) {
            while (position < path.size() && !IsSeparator(path[position])) {
                ++position;
            }
            while (element == 0 && position < path.size() && IsSeparator(path[position])) {
                ++position;  // the separators between server and share
            }
        }
    }
    parts.rootName = path.substr(0, position);
    if (position < path.size() && IsSeparator(path[position])) {
        parts.hasRootDirectory = true;
        while (position < path.size() && IsSeparator(path[position])) {
            ++position;
        }
    }
    parts.relative = path.substr(position);
    return parts;
}

bool IsNetworkRoot(std::wstring_view rootName) {
    return rootName.size() > 2;
}

bool IsAbsoluteWindowsPath(std::wstring_view path) {
    const PathParts parts = SplitPath(path);
    return IsNetworkRoot(parts.rootName) || (!parts.rootName.empty() && parts.hasRootDirectory);
}

bool EqualRootNames(std::wstring_view left, std::wstring_view right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (size_t i = 0; i < left.size(); ++i) {
        const wchar_t a = IsSeparator(left[i]) ? L'\\' : static_cast<wchar_t>(std::towlower(left[i]));
        const wchar_t b = IsSeparator(right[i]) ? L'\\' : static_cast<wchar_t>(std::towlower(right[i]));
        if (a != b) {
            return false;
        }
    }
    return true;
}

// The folder part of a file path: a root keeps its separator (C:\ for C:\list.m3u8).
std::wstring_view ParentFolder(std::wstring_view filePath) {
    const PathParts parts = SplitPath(filePath);
    const size_t relativeStart = filePath.size() - parts.relative.size();
    size_t end = filePath.size();
    while (end > relativeStart && !IsSeparator(filePath[end - 1])) {
        --end;
    }
    while (end > relativeStart && IsSeparator(filePath[end - 1])) {
        --end;
    }
    if (end == relativeStart) {
        // Nothing but the root (and its separators) is left.
        return filePath.substr(0, parts.rootName.size() + (parts.hasRootDirectory ? 1 : 0));
    }
    return filePath.substr(0, end);
}

// Joins a playlist entry to the playlist's folder the way the standard path join does.
std::wstring ResolveAgainstFolder(const std::wstring& entry, std::wstring_view folder) {
    if (IsAbsoluteWindowsPath(entry)) {
        return entry;
    }
    const PathParts entryParts = SplitPath(entry);
    const PathParts folderParts = SplitPath(folder);
    if (!entryParts.rootName.empty() && !EqualRootNames(entryParts.rootName, folderParts.rootName)) {
        return entry;  // D:a.mp3 from a playlist on C: stays on D:
    }
    if (entryParts.hasRootDirectory) {
        return std::wstring(folderParts.rootName) + entry.substr(entryParts.rootName.size());
    }
    std::wstring joined(folder);
    const bool folderIsBareDrive = folder.size() == 2 && folderParts.rootName.size() == 2;  // "C:" + "a" = "C:a"
    if (!joined.empty() && !IsSeparator(joined.back()) && !folderIsBareDrive) {
        joined += L'\\';
    }
    joined.append(entry, entryParts.rootName.size());
    return joined;
}

// Lexical normal form: '\' separators, no repeats, no "." elements, "x\.." pairs removed.
std::wstring NormalizeLexically(const std::wstring& path) {
    if (path.empty()) {
        return path;
    }
    const PathParts parts = SplitPath(path);
    std::wstring result;
    for (const wchar_t c : parts.rootName) {
        // A network root keeps its leading pair; any other run of separators becomes one.
        if (!IsSeparator(c)) {
            result += c;
        } else if (result.size() < 2 || result.back() != L'\\') {
            result += L'\\';
        }
    }
    if (parts.hasRootDirectory) {
        result += L'\\';
    }

    // Elements are appended as they come; ".." takes the last one off again. Any ".." that stays
    // stands at the front (only without a root), so the kept elements are always a suffix.
    const size_t relativeStart = result.size();
    result.reserve(relativeStart + parts.relative.size() + 1);
    size_t normalElements = 0;
    bool lastWasDot = false;
    std::wstring_view rest = parts.relative;
    while (!rest.empty()) {
        size_t end = 0;
        while (end < rest.size() && !IsSeparator(rest[end])) {
            ++end;
        }
        const std::wstring_view element = rest.substr(0, end);
        rest.remove_prefix(end);
        while (!rest.empty() && IsSeparator(rest.front())) {
            rest.remove_prefix(1);
        }
        lastWasDot = element == L"." || element == L"..";
        if (element == L".") {
            continue;
        }
        if (element == L"..") {
            if (normalElements > 0) {
                const size_t separator = result.find_last_of(L'\\');
                result.resize(separator != std::wstring::npos && separator >= relativeStart ? separator
                                                                                            : relativeStart);
                --normalElements;
                continue;
            }
            if (parts.hasRootDirectory) {
                continue;  // nothing lies above a root
            }
        } else {
            ++normalElements;
        }
        if (result.size() > relativeStart) {
            result += L'\\';
        }
        result += element;
    }
    const bool endedWithSeparator = !parts.relative.empty() && IsSeparator(path.back());
    if (normalElements > 0 && (endedWithSeparator || lastWasDot)) {
        result += L'\\';
    }
    if (result.empty()) {
        return L".";
    }
    return result;
}

std::wstring NormalizeImportedPath(std::wstring_view line, std::wstring_view playlistFolder) {
    std::wstring path = PercentDecodeUtf8Path(line);
    if (StartsWithAsciiCaseInsensitive(path, L"file:///")) {
        path.erase(0, 8);
        std::replace(path.begin(), path.end(), L'/', L'\\');
    } else if (StartsWithAsciiCaseInsensitive(path, L"file://")) {
        path = L"\\\\" + path.substr(7);
        std::replace(path.begin(), path.end(), L'/', L'\\');
    }
    return NormalizeLexically(ResolveAgainstFolder(path, playlistFolder));
}

// Empty lines and '#' lines other than #EXTINF are skipped; every other line is an entry.
bool IsEntryLine(std::wstring_view line) {
    return !line.empty() && line.front() != L'#';
}

void ParsePlaylistLine(std::wstring_view line, std::wstring_view playlistFolder, std::wstring& pendingText,
                       int& pendingDuration, Playlist& playlist) {
    constexpr std::wstring_view ExtinfPrefix = L"#EXTINF:";
    if (line.empty()) {
        return;
    }
    if (line.substr(0, ExtinfPrefix.size()) == ExtinfPrefix) {
        const std::wstring_view rest = line.substr(ExtinfPrefix.size());
        const size_t comma = rest.find(L',');
        pendingDuration = ParseExtinfDuration(rest.substr(0, comma));
        pendingText = comma == std::wstring_view::npos ? std::wstring() : std::wstring(rest.substr(comma + 1));
        return;
    }
    if (!IsEntryLine(line)) {
        return;
    }
    Track& track = playlist.tracks.emplace_back();
    track.path = NormalizeImportedPath(line, playlistFolder);
    track.extinfText = std::move(pendingText);
    track.extinfDuration = pendingDuration;
    pendingText.clear();
    pendingDuration = -1;
}

// Calls visit for every line: CR LF, a lone CR and LF all end a line; a last line without an end still counts.
template <typename Visit>
void ForEachLine(const std::wstring& contents, Visit visit) {
    size_t start = 0;
    while (start <= contents.size()) {
        size_t end = contents.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos) {
            end = contents.size();
        }
        visit(std::wstring_view(contents).substr(start, end - start));
        if (end + 1 < contents.size() && contents[end] == L'\r' && contents[end + 1] == L'\n') {
            ++end;
        }
        start = end + 1;
    }
}

void ParsePlaylistText(const std::wstring& contents, const std::wstring& playlistPath, Playlist& playlist) {
    // Tracks are large records: sizing the list once saves moving every one of them as it grows.
    size_t entryCount = 0;
    ForEachLine(contents, [&](std::wstring_view line) { entryCount += IsEntryLine(line) ? 1 : 0; });
    playlist.tracks.reserve(entryCount);

    const std::wstring_view folder = ParentFolder(playlistPath);
    std::wstring pendingText;
    int pendingDuration = -1;
    ForEachLine(contents, [&](std::wstring_view line) {
        ParsePlaylistLine(line, folder, pendingText, pendingDuration, playlist);
    });
}

}  // namespace

std::wstring GetFileStem(const std::wstring& path) {
    size_t nameStart = path.find_last_of(L"\\/");
    nameStart = nameStart == std::wstring::npos ? 0 : nameStart + 1;
    if (nameStart == 0 && path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':') {
        nameStart = 2;
    }
    const std::wstring name = path.substr(nameStart);
    if (name == L"." || name == L"..") {
        return name;
    }
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

bool IsM3U8Path(const std::wstring& path) {
    return LowercaseExtension(path) == L".m3u8";
}

bool IsM3UPath(const std::wstring& path) {
    return LowercaseExtension(path) == L".m3u";
}

bool IsPlaylistPath(const std::wstring& path) {
    const std::wstring extension = LowercaseExtension(path);
    return extension == L".m3u8" || extension == L".m3u";
}

bool IsSupportedAudioPath(const std::wstring& path) {
    const std::wstring extension = LowercaseExtension(path);
    for (const wchar_t* supported : {L".mp3", L".flac", L".wav", L".m4a", L".ogg"}) {
        if (extension == supported) {
            return true;
        }
    }
    return false;
}

Playlist LoadPlaylist(const std::wstring& filePath) {
    const std::wstring contents = ReadPlaylistText(filePath);
    Playlist playlist;
    playlist.name = GetFileStem(filePath);
    playlist.filePath = filePath;
    ParsePlaylistText(contents, filePath, playlist);
    return playlist;
}
