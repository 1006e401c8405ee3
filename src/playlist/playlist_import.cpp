#include "playlist/playlist.h"

#include "file_access.h"
#include "text_encoding.h"

#include <windows.h>

#include <uchardet.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <iterator>
#include <stdexcept>
#include <string_view>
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

// The most bytes the decoders take in one piece; a larger file is refused before it is read.
constexpr unsigned long long MaximumPlaylistFileSize = INT_MAX;
constexpr char PlaylistTooLarge[] = "The playlist file is too large.";

std::string ReadPlaylistBytes(const std::wstring& filePath) {
    // A folder cannot be opened without backup semantics, so it fails here like a missing file.
    FileHandle file(CreateFileW(filePath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("Failed to open the playlist file.");
    }
    std::string bytes;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0) {
        if (static_cast<unsigned long long>(size.QuadPart) > MaximumPlaylistFileSize) {
            throw std::runtime_error(PlaylistTooLarge);
        }
        bytes.reserve(static_cast<size_t>(size.QuadPart) + 1);  // room to see the end without growing
    }
    // Reads to the end whatever the size said: the file may grow while it is read, though never
    // past what the decoders take.
    for (;;) {
        const size_t offset = bytes.size();
        if (offset > MaximumPlaylistFileSize) {
            throw std::runtime_error(PlaylistTooLarge);
        }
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

constexpr UINT JapaneseCodePage = 932;

[[noreturn]] void ThrowInvalidUtf16() {
    throw std::runtime_error("The playlist file is not valid UTF-16.");
}

// FF FE: UTF-16LE, FE FF: UTF-16BE (Notepad's "Unicode", PowerShell's Out-File).
bool HasUtf16Bom(const std::string& bytes, bool& bigEndian) {
    if (bytes.size() < 2) {
        return false;
    }
    const auto first = static_cast<unsigned char>(bytes[0]);
    const auto second = static_cast<unsigned char>(bytes[1]);
    bigEndian = first == 0xFE && second == 0xFF;
    return bigEndian || (first == 0xFF && second == 0xFE);
}

// Strict: an odd length or an unpaired surrogate fails.
std::wstring DecodeUtf16(const std::string& bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0) {
        ThrowInvalidUtf16();
    }
    std::wstring text;
    text.reserve(bytes.size() / 2 - 1);
    for (size_t offset = 2; offset < bytes.size(); offset += 2) {
        const auto high = static_cast<unsigned char>(bytes[offset + (bigEndian ? 0 : 1)]);
        const auto low = static_cast<unsigned char>(bytes[offset + (bigEndian ? 1 : 0)]);
        text += static_cast<wchar_t>((high << 8) | low);
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t unit = text[i];
        const bool pairStart = unit >= 0xD800 && unit <= 0xDBFF;
        if (pairStart && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            ThrowInvalidUtf16();
        }
    }
    return text;
}

bool HasPrivateUseCharacter(const std::wstring& text) {
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0xE000 && c <= 0xF8FF; });
}

enum class CharsetGuess : std::int32_t {
    None = 0,
    Japanese = 1,
    LatinSingleByte = 2,
};

// What a charset detector makes of bytes that are not UTF-8. On short Western text it names
// any of the Latin single-byte charsets, so all of them count as one answer.
CharsetGuess GuessLegacyCharset(const std::string& bytes) {
    uchardet_t detector = uchardet_new();
    if (detector == nullptr) {
        return CharsetGuess::None;
    }
    CharsetGuess guess = CharsetGuess::None;
    if (uchardet_handle_data(detector, bytes.data(), bytes.size()) == 0) {
        uchardet_data_end(detector);
        const std::string_view charset = uchardet_get_charset(detector);
        static constexpr std::string_view LatinCharsets[] = {
            "ISO-8859-1",   "ISO-8859-2",   "ISO-8859-3",   "ISO-8859-4",   "ISO-8859-9",
            "ISO-8859-10",  "ISO-8859-13",  "ISO-8859-15",  "ISO-8859-16",  "WINDOWS-1250",
            "WINDOWS-1252", "WINDOWS-1257", "WINDOWS-1258", "MAC-CENTRALEUROPE", "IBM852",
            "IBM865"};
        if (charset == "SHIFT_JIS" || charset == "CP932") {
            guess = CharsetGuess::Japanese;
        } else if (std::find(std::begin(LatinCharsets), std::end(LatinCharsets), charset) != std::end(LatinCharsets)) {
            guess = CharsetGuess::LatinSingleByte;
        }
    }
    uchardet_delete(detector);
    return guess;
}

// An 8-bit .m3u file that is not UTF-8: Shift-JIS on a Japanese system; elsewhere the
// detector chooses between Shift-JIS and the system's own code page, which also takes over
// when Shift-JIS fails or gives characters no real name has.
std::wstring DecodeLegacyPlaylistText(const std::string& bytes, UINT ansiCodePage) {
    if (ansiCodePage == JapaneseCodePage) {
        return DecodeCodePage(bytes, JapaneseCodePage);
    }
    switch (GuessLegacyCharset(bytes)) {
    case CharsetGuess::Japanese:
        return DecodeCodePage(bytes, JapaneseCodePage);
    case CharsetGuess::LatinSingleByte:
        return DecodeCodePage(bytes, ansiCodePage);
    case CharsetGuess::None:
        break;
    }
    try {
        std::wstring text = DecodeCodePage(bytes, JapaneseCodePage);
        if (!HasPrivateUseCharacter(text)) {
            return text;
        }
    } catch (const std::runtime_error&) {
    }
    return DecodeCodePage(bytes, ansiCodePage);
}

std::wstring DecodePlaylistBytes(const std::string& bytes, bool isM3U8, bool isM3U, UINT ansiCodePage) {
    bool bigEndian = false;
    if ((isM3U8 || isM3U) && HasUtf16Bom(bytes, bigEndian)) {
        return DecodeUtf16(bytes, bigEndian);
    }
    if (isM3U8 || HasUtf8Bom(bytes)) {
        return DecodeUtf8(bytes);
    }
    if (!isM3U) {
        throw std::runtime_error("The playlist file type is not supported.");
    }
    try {
        return DecodeUtf8(bytes);
    } catch (const std::runtime_error&) {
        return DecodeLegacyPlaylistText(bytes, ansiCodePage);
    }
}

std::wstring ReadPlaylistText(const std::wstring& filePath, UINT ansiCodePage) {
    const std::wstring extension = LowercaseExtension(filePath);
    const bool isM3U8 = extension == L".m3u8";
    const bool isM3U = extension == L".m3u";
    const std::string bytes = ReadPlaylistBytes(filePath);
    std::wstring text = DecodePlaylistBytes(bytes, isM3U8, isM3U, ansiCodePage);
    // UTF-16 without a byte-order mark read as bytes: refused rather than tracks full of NULs.
    if (text.find(L'\0') != std::wstring::npos) {
        throw std::runtime_error("The playlist file contains a NUL character.");
    }
    return text;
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

// Buffers an import reuses from entry to entry, so that working out a path allocates only the
// text the track keeps.
struct PathScratch {
    std::string bytes;
    std::wstring decoded;
    std::wstring joined;
};

// Decodes %XX escapes as UTF-8 bytes into path; any doubt leaves the line exactly as written.
// The written characters are copied as they are and each run of escapes is decoded on its own:
// written text is whole characters, so the escaped bytes make valid UTF-8 in the line exactly
// when every run of them does.
void PercentDecodeUtf8Path(std::wstring_view line, PathScratch& scratch, std::wstring& path) {
    if (line.find(L'%') == std::wstring_view::npos) {
        path.assign(line);
        return;
    }
    const auto keepLine = [&] { path.assign(line); };
    const size_t size = line.size();
    path.clear();
    size_t index = 0;
    // A byte-order mark leading the line, written or escaped, is dropped as UTF-8 decoding drops it.
    if (line.front() == L'\uFEFF') {
        index = 1;
    }
    while (index < size) {
        const wchar_t unit = line[index];
        if (unit != L'%') {
            // A surrogate stands only in a pair: alone it is no character and has no UTF-8.
            if (unit >= 0xD800 && unit <= 0xDFFF) {
                if (unit > 0xDBFF || index + 1 >= size || line[index + 1] < 0xDC00 || line[index + 1] > 0xDFFF) {
                    keepLine();
                    return;
                }
                path.append(line.data() + index, 2);
                index += 2;
                continue;
            }
            // The written characters up to the next escape or surrogate, at once.
            size_t end = index + 1;
            while (end < size && line[end] != L'%' && (line[end] < 0xD800 || line[end] > 0xDFFF)) {
                ++end;
            }
            path.append(line.data() + index, end - index);
            index = end;
            continue;
        }
        const size_t runStart = index;
        std::string& bytes = scratch.bytes;
        bytes.clear();
        while (index < size && line[index] == L'%') {
            const int high = index + 2 < size ? HexDigitValue(line[index + 1]) : -1;
            const int low = index + 2 < size ? HexDigitValue(line[index + 2]) : -1;
            if (high < 0 || low < 0) {
                keepLine();
                return;
            }
            bytes += static_cast<char>(high * 16 + low);
            index += 3;
        }
        std::string_view decoded = bytes;
        if (runStart == 0 && decoded.substr(0, 3) == "\xEF\xBB\xBF") {
            decoded.remove_prefix(3);
        }
        if (!AppendStrictUtf8(path, decoded)) {
            keepLine();
            return;
        }
    }
    if (path.find(L'\0') != std::wstring::npos) {
        keepLine();
    }
}

bool StartsWithAsciiCaseInsensitive(const std::wstring& text, std::wstring_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    // Only A-Z fold, as towlower folds them in the C locale the program keeps.
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != lower(prefix[i])) {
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

// Joins a playlist entry to the playlist's folder the way the standard path join does; the
// result is entry itself or is built in joined.
std::wstring_view ResolveAgainstFolder(std::wstring_view entry, std::wstring_view folder, std::wstring& joined) {
    if (IsAbsoluteWindowsPath(entry)) {
        return entry;
    }
    const PathParts entryParts = SplitPath(entry);
    const PathParts folderParts = SplitPath(folder);
    if (!entryParts.rootName.empty() && !EqualRootNames(entryParts.rootName, folderParts.rootName)) {
        return entry;  // D:a.mp3 from a playlist on C: stays on D:
    }
    if (entryParts.hasRootDirectory) {
        joined.assign(folderParts.rootName);
        joined.append(entry.substr(entryParts.rootName.size()));
        return joined;
    }
    joined.assign(folder);
    const bool folderIsBareDrive = folder.size() == 2 && folderParts.rootName.size() == 2;  // "C:" + "a" = "C:a"
    if (!joined.empty() && !IsSeparator(joined.back()) && !folderIsBareDrive) {
        joined += L'\\';
    }
    joined.append(entry.substr(entryParts.rootName.size()));
    return joined;
}

// Lexical normal form: '\' separators, no repeats, no "." elements, "x\.." pairs removed.
std::wstring NormalizeLexically(std::wstring_view path) {
    if (path.empty()) {
        return std::wstring();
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

std::wstring NormalizeImportedPath(std::wstring_view line, std::wstring_view playlistFolder, PathScratch& scratch) {
    if (IsWebAddress(line)) {
        return std::wstring(line);
    }
    std::wstring& path = scratch.decoded;
    PercentDecodeUtf8Path(line, scratch, path);
    // file:///C:/x, file://localhost/C:/x and file://C:/x all name C:\x on this machine; a fourth
    // slash starts a share instead.
    const bool isShareUrl = StartsWithAsciiCaseInsensitive(path, L"file:////");
    const size_t localPrefix = StartsWithAsciiCaseInsensitive(path, L"file:///") && !isShareUrl ? 8
                               : StartsWithAsciiCaseInsensitive(path, L"file://localhost/")     ? 17
                               : StartsWithAsciiCaseInsensitive(path, L"file://") && path.size() >= 9 &&
                                       IsDriveLetter(path[7]) && path[8] == L':'
                                   ? 7
                                   : 0;
    if (localPrefix != 0) {
        path.erase(0, localPrefix);
        std::replace(path.begin(), path.end(), L'/', L'\\');
    } else if (StartsWithAsciiCaseInsensitive(path, L"file://")) {
        // Any other host is a network share, named with two slashes or, as some programs write it, four
        // or more: file://server/share/x and file:////server/share/x are both \\server\share\x.
        const size_t hostStart = path.find_first_not_of(L'/', 5);
        path.replace(0, hostStart == std::wstring::npos ? path.size() : hostStart, L"\\\\");
        std::replace(path.begin(), path.end(), L'/', L'\\');
    }
    return NormalizeLexically(ResolveAgainstFolder(path, playlistFolder, scratch.joined));
}

// The line from its first character other than blank, tab or a byte-order mark, when that is
// '#': other tools indent directives or write a second byte-order mark. Empty otherwise.
std::wstring_view GetDirective(std::wstring_view line) {
    const size_t start = line.find_first_not_of(L" \t\uFEFF");
    if (start == std::wstring_view::npos || line[start] != L'#') {
        return {};
    }
    return line.substr(start);
}

// Empty lines and directives other than #EXTINF are skipped; every other line is an entry.
bool IsEntryLine(std::wstring_view line) {
    return !line.empty() && line.front() != L'#' && GetDirective(line).empty();
}

void ParsePlaylistLine(std::wstring_view line, std::wstring_view playlistFolder, PathScratch& scratch,
                       std::wstring& pendingText, int& pendingDuration, Playlist& playlist) {
    constexpr std::wstring_view ExtinfPrefix = L"#EXTINF:";
    if (line.empty()) {
        return;
    }
    const std::wstring_view directive = GetDirective(line);
    if (directive.substr(0, ExtinfPrefix.size()) == ExtinfPrefix) {
        const std::wstring_view rest = directive.substr(ExtinfPrefix.size());
        const size_t comma = rest.find(L',');
        pendingDuration = ParseExtinfDuration(rest.substr(0, comma));
        pendingText = comma == std::wstring_view::npos ? std::wstring() : std::wstring(rest.substr(comma + 1));
        return;
    }
    if (!IsEntryLine(line)) {
        return;
    }
    Track track;
    track.path = NormalizeImportedPath(line, playlistFolder, scratch);
    track.extinfText = std::move(pendingText);
    track.extinfDuration = pendingDuration;
    playlist.tracks.push_back(std::move(track));
    pendingText.clear();
    pendingDuration = -1;
}

// Calls visit for every line: CR LF, a lone CR and LF all end a line; a last line without an end still counts.
template <typename Visit>
void ForEachLine(const std::wstring& contents, Visit visit) {
    const wchar_t* const data = contents.data();
    const size_t size = contents.size();
    size_t start = 0;
    while (start <= size) {
        // Four units at a time while none of them is CR or LF; find_first_of would search its set
        // once per character.
        static_assert(sizeof(wchar_t) == 2, "UTF-16 units");
        constexpr std::uint64_t UnitOnes = 0x0001000100010001u, UnitHighs = 0x8000800080008000u;
        size_t end = start;
        while (size - end >= 4) {
            std::uint64_t block;
            std::memcpy(&block, data + end, sizeof(block));
            const std::uint64_t cr = block ^ (UnitOnes * L'\r');
            const std::uint64_t lf = block ^ (UnitOnes * L'\n');
            if (((((cr - UnitOnes) & ~cr) | ((lf - UnitOnes) & ~lf)) & UnitHighs) != 0) {
                break;
            }
            end += 4;
        }
        while (end < size && data[end] != L'\r' && data[end] != L'\n') {
            ++end;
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
    PathScratch scratch;
    std::wstring pendingText;
    int pendingDuration = -1;
    ForEachLine(contents, [&](std::wstring_view line) {
        ParsePlaylistLine(line, folder, scratch, pendingText, pendingDuration, playlist);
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

bool IsWebAddress(std::wstring_view path) {
    // A scheme of two or more letters first, so a drive letter ("C:") is never one.
    if (path.size() < 5 || !IsDriveLetter(path[0]) || !IsDriveLetter(path[1])) {
        return false;
    }
    const auto isSchemeCharacter = [](wchar_t c) {
        return IsDriveLetter(c) || (c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.';
    };
    size_t schemeEnd = 2;
    while (schemeEnd < path.size() && isSchemeCharacter(path[schemeEnd])) {
        ++schemeEnd;
    }
    if (path.substr(schemeEnd, 3) != L"://") {
        return false;
    }
    return !(schemeEnd == 4 && StartsWithAsciiCaseInsensitive(std::wstring(path.substr(0, 4)), L"file"));
}

Playlist LoadPlaylist(const std::wstring& filePath) {
    return LoadPlaylist(filePath, GetACP());
}

Playlist LoadPlaylist(const std::wstring& filePath, unsigned ansiCodePage) {
    const std::wstring contents = ReadPlaylistText(filePath, ansiCodePage);
    Playlist playlist;
    playlist.name = GetFileStem(filePath);
    playlist.filePath = filePath;
    ParsePlaylistText(contents, filePath, playlist);
    return playlist;
}

