#include "playlist/playlist.h"

#include "extinf_format.h"
#include "file_access.h"
#include "text_encoding.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr char CreateFailed[] = "Failed to create the m3u8 file.";
constexpr char WriteFailed[] = "Failed to write the m3u8 file.";
constexpr char UnpairedSurrogate[] =
    "The path or title of a track holds half of a surrogate pair, which UTF-8 cannot hold.";
constexpr char TooLarge[] = "The playlist data is too large.";
constexpr char ControlCharacterInPath[] =
    "The path of a track holds a control character, which no line of an M3U8 file can hold.";
constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

bool IsHighSurrogate(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// The position of the first surrogate from "from" on that is not half of a pair, or npos. from must
// not be the low half of a pair.
std::size_t FindUnpairedSurrogate(std::wstring_view text, std::size_t from = 0) {
    for (std::size_t index = from; index < text.size(); ++index) {
        if (IsHighSurrogate(text[index]) && index + 1 < text.size() && IsLowSurrogate(text[index + 1])) {
            ++index;
        } else if (IsHighSurrogate(text[index]) || IsLowSurrogate(text[index])) {
            return index;
        }
    }
    return std::wstring_view::npos;
}

// Equal as Windows compares file names: without regard to case, and "\" and "/" alike.
bool IsSameFileNameCharacter(wchar_t a, wchar_t b) {
    if (a == b) {
        return true;
    }
    if (a < 0x80 && b < 0x80) {
        if (IsSeparator(a) && IsSeparator(b)) {
            return true;
        }
        const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; };
        return lower(a) == lower(b);
    }
    return a >= 0x80 && b >= 0x80 && CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

bool IsSameFileNameText(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t index = 0; index < a.size(); ++index) {
        if (!IsSameFileNameCharacter(a[index], b[index])) {
            return false;
        }
    }
    return true;
}

// The length of a full path's root ("C:" of C:\x, "\\server\share" of \\server\share\x), 0 for a
// path that is not a full one. The root is followed by a separator or ends the path.
std::size_t GetRootLength(std::wstring_view path) {
    const auto isLetter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
    if (path.size() >= 3 && isLetter(path[0]) && path[1] == L':' && IsSeparator(path[2])) {
        return 2;
    }
    if (path.size() < 5 || !IsSeparator(path[0]) || !IsSeparator(path[1]) || IsSeparator(path[2])) {
        return 0;
    }
    std::size_t serverEnd = 2;
    while (serverEnd < path.size() && !IsSeparator(path[serverEnd])) {
        ++serverEnd;
    }
    if (serverEnd + 1 >= path.size() || IsSeparator(path[serverEnd + 1])) {
        return 0;
    }
    std::size_t shareEnd = serverEnd + 1;
    while (shareEnd < path.size() && !IsSeparator(path[shareEnd])) {
        ++shareEnd;
    }
    return shareEnd;
}

// The folders below the root of a full path, as views into it; empty names (doubled separators) are
// passed over.
std::vector<std::wstring_view> SplitFolders(std::wstring_view path, std::size_t rootLength) {
    std::vector<std::wstring_view> folders;
    std::size_t start = rootLength;
    while (start < path.size()) {
        while (start < path.size() && IsSeparator(path[start])) {
            ++start;
        }
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) {
            ++end;
        }
        if (end > start) {
            folders.push_back(path.substr(start, end - start));
        }
        start = end;
    }
    return folders;
}

// The folder the paths of one export are made relative to, split once for all its tracks.
struct ExportFolder {
    std::wstring path;
    std::wstring_view root;
    std::vector<std::wstring_view> folders;
};

void PrepareExportFolder(ExportFolder& folder, const std::wstring& path) {
    folder.path = path;
    const std::size_t rootLength = GetRootLength(folder.path);
    folder.root = std::wstring_view(folder.path).substr(0, rootLength);
    folder.folders = rootLength == 0 ? std::vector<std::wstring_view>{} : SplitFolders(folder.path, rootLength);
}

// How many characters of path the replacement's from takes, 0 when it does not begin path. from
// names a whole folder or file: "C:\Music" begins C:\Music\a.mp3 but not C:\Musicals\a.mp3.
std::size_t MatchReplacement(std::wstring_view path, std::wstring_view from) {
    std::size_t length = from.size();
    while (length > 0 && IsSeparator(from[length - 1])) {
        --length;
    }
    if (length == 0) {
        // Only separators ("\\" before every share): taken as it is written.
        length = from.size();
    } else if (length < path.size() && !IsSeparator(path[length])) {
        return 0;
    }
    return length <= path.size() && IsSameFileNameText(path.substr(0, length), from.substr(0, length)) ? length : 0;
}

// Room for the text a path is made of, kept from track to track.
struct PathScratch {
    std::wstring mapped;
    std::wstring relative;
};

// The path of one track for a file in folder. The separator applies from the returned position on:
// a replacement's "to" is written exactly as given.
std::wstring_view MapTrackPath(const std::wstring& trackPath, const ExportFolder& folder, const ExportOptions& options,
                               PathScratch& scratch, bool& notRelative, const ExportRootReplacement*& applied) {
    notRelative = false;
    applied = nullptr;
    if (IsWebAddress(trackPath)) {
        return trackPath;
    }
    std::wstring& mapped = scratch.mapped;
    mapped.clear();
    std::size_t ownStart = 0;
    std::wstring_view path = trackPath;
    for (const ExportRootReplacement& replacement : options.replacements) {
        const std::size_t taken =
            IsValidExportRootReplacement(replacement) ? MatchReplacement(path, replacement.from) : 0;
        if (taken == 0) {
            continue;
        }
        // What follows the root starts with its separator, the joint, unless "to" ends with one.
        std::wstring_view rest = path.substr(taken);
        if (!rest.empty() && IsSeparator(rest.front()) && IsSeparator(replacement.to.back())) {
            rest.remove_prefix(1);
        }
        mapped = replacement.to;
        ownStart = mapped.size();
        mapped += rest;
        path = mapped;
        applied = &replacement;
        break;
    }
    if (options.paths == ExportPathStyle::Relative) {
        const std::size_t rootLength = GetRootLength(path);
        if (rootLength == 0 || folder.root.empty() || !IsSameFileNameText(path.substr(0, rootLength), folder.root)) {
            notRelative = true;
        } else {
            // Walk the track's folders beside the playlist's while they agree.
            std::size_t position = rootLength;
            std::size_t common = 0;
            for (;;) {
                while (position < path.size() && IsSeparator(path[position])) {
                    ++position;
                }
                std::size_t end = position;
                while (end < path.size() && !IsSeparator(path[end])) {
                    ++end;
                }
                // The last name is the file's, never a folder in common.
                if (end == path.size() || common == folder.folders.size() ||
                    !IsSameFileNameText(path.substr(position, end - position), folder.folders[common])) {
                    break;
                }
                ++common;
                position = end;
            }
            // Built beside the path it is made from; both keep their room for the next track.
            std::wstring& relative = scratch.relative;
            relative.clear();
            for (std::size_t up = common; up < folder.folders.size(); ++up) {
                relative += L"..\\";
            }
            const std::size_t ownPathStart = relative.size();
            relative.append(path.substr(position));
            for (std::size_t index = ownPathStart; index < relative.size(); ++index) {
                if (relative[index] == L'/') {
                    relative[index] = L'\\';
                }
            }
            mapped.swap(relative);
            ownStart = 0;
            path = mapped;
        }
    }
    if (options.separator == ExportSeparator::Slash) {
        if (path.data() != mapped.data()) {
            mapped.assign(path);
            path = mapped;
        }
        for (std::size_t index = ownStart; index < mapped.size(); ++index) {
            if (mapped[index] == L'\\') {
                mapped[index] = L'/';
            }
        }
    }
    return path;
}

// The tracks of a folder share how their folder is written: the mapping of each folder is kept, and
// a track only adds its file name. A file name holds no separator, so the options leave it as it is.
struct FolderMappingCache {
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::wstring_view text) const { return std::hash<std::wstring_view>{}(text); }
    };
    struct Mapping {
        std::wstring prefix;
        bool notRelative = false;
        const ExportRootReplacement* applied = nullptr;
    };
    std::unordered_map<std::wstring, Mapping, Hash, std::equal_to<>> folders;
    std::size_t longestFrom = 0;  // a replacement this long could take in a file name too
    std::wstring joined;
};

std::size_t GetLongestReplacement(const ExportOptions& options) {
    std::size_t longest = 0;
    for (const ExportRootReplacement& replacement : options.replacements) {
        longest = std::max(longest, replacement.from.size());
    }
    return longest;
}

std::wstring_view MapTrackPathThroughCache(const std::wstring& trackPath, const ExportFolder& folder,
                                           const ExportOptions& options, PathScratch& scratch,
                                           FolderMappingCache& cache, bool& notRelative,
                                           const ExportRootReplacement*& applied) {
    const std::size_t nameStart = trackPath.find_last_of(L"\\/") + 1;
    // Only where the folder alone decides: its root whole, and no replacement reaching the name.
    if (nameStart == 0 || nameStart <= cache.longestFrom || IsWebAddress(trackPath) ||
        GetRootLength(trackPath) >= nameStart) {
        return MapTrackPath(trackPath, folder, options, scratch, notRelative, applied);
    }
    const std::wstring_view name = std::wstring_view(trackPath).substr(nameStart);
    const std::wstring_view trackFolder = std::wstring_view(trackPath).substr(0, nameStart);
    auto found = cache.folders.find(trackFolder);
    if (found == cache.folders.end()) {
        const std::wstring_view mapped = MapTrackPath(trackPath, folder, options, scratch, notRelative, applied);
        FolderMappingCache::Mapping mapping{std::wstring(mapped.substr(0, mapped.size() - name.size())), notRelative,
                                            applied};
        found = cache.folders.emplace(std::wstring(trackFolder), std::move(mapping)).first;
    }
    notRelative = found->second.notRelative;
    applied = found->second.applied;
    cache.joined.assign(found->second.prefix);
    cache.joined.append(name);
    return cache.joined;
}

bool NeedsPathMapping(const ExportOptions& options) {
    return options.paths != ExportPathStyle::Absolute || !options.replacements.empty() ||
           options.separator != ExportSeparator::Backslash;
}

// Writes text as strict UTF-8; false, with bytes as they were, for text UTF-8 cannot hold.
struct Utf8Encoder {
    bool Append(std::string& bytes, std::wstring_view text) const {
        // Cheaper than looking first: a lone surrogate is rare, and AppendUtf8 leaves bytes as they were.
        try {
            AppendUtf8(bytes, text);
        } catch (const std::runtime_error&) {
            return false;
        }
        return true;
    }
};

// Writes text in an 8-bit or double-byte code page; false, with bytes as they were, when a character
// has no form of its own there. A best-fit letter ("a" for "ā") names another file, so a text counts
// only when it comes back unchanged.
struct CodePageEncoder {
    unsigned codePage = 0;
    mutable std::wstring roundTrip;

    bool Append(std::string& bytes, std::wstring_view text) const {
        if (text.empty()) {
            return true;
        }
        if (text.size() > static_cast<std::size_t>(INT_MAX / 4)) {
            return false;
        }
        const int units = static_cast<int>(text.size());
        BOOL usedDefault = FALSE;
        const int length =
            WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), units, nullptr, 0, nullptr, &usedDefault);
        if (length <= 0 || usedDefault) {
            return false;
        }
        const std::size_t start = bytes.size();
        bytes.resize(start + static_cast<std::size_t>(length));
        char* const out = bytes.data() + start;
        usedDefault = FALSE;
        bool same = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), units, out, length, nullptr,
                                        &usedDefault) == length &&
                    !usedDefault;
        if (same) {
            const int back = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, out, length, nullptr, 0);
            roundTrip.resize(static_cast<std::size_t>(back > 0 ? back : 0));
            same = back > 0 &&
                   MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, out, length, roundTrip.data(), back) == back &&
                   std::wstring_view(roundTrip) == text;
        }
        if (!same) {
            bytes.resize(start);
        }
        return same;
    }
};

bool IsControlCharacter(wchar_t c) {
    return c < 0x20;
}

// A title is one line of the file: a line break inside it (a multi-line comment tag, say) would
// turn the rest of the title into an entry of its own, and a NUL makes a file no reader takes, so
// each control character is written as a blank (CR LF as one).
template <typename Encoder>
bool AppendOneLine(std::string& bytes, std::wstring_view value, const Encoder& encoder) {
    size_t runStart = 0;
    for (;;) {
        // A plain loop: find_first_of searches its set once per character.
        size_t lineBreak = runStart;
        while (lineBreak < value.size() && !IsControlCharacter(value[lineBreak])) {
            ++lineBreak;
        }
        if (lineBreak == value.size()) {
            return encoder.Append(bytes, value.substr(runStart));
        }
        if (!encoder.Append(bytes, value.substr(runStart, lineBreak - runStart))) {
            return false;
        }
        bytes += ' ';
        runStart = lineBreak + 1;
        if (value[lineBreak] == L'\r' && runStart < value.size() && value[runStart] == L'\n') {
            ++runStart;
        }
    }
}

std::wstring GetFullPath(const std::wstring& path) {
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        throw std::runtime_error(CreateFailed);
    }
    std::wstring fullPath(length, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), length, fullPath.data(), nullptr);
    if (written == 0 || written >= length) {
        throw std::runtime_error(CreateFailed);
    }
    fullPath.resize(written);
    return fullPath;
}

std::wstring GetParentFolder(const std::wstring& fullPath) {
    const size_t separator = fullPath.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring(L".") : fullPath.substr(0, separator + 1);
}

// The folder of the file an export writes, as a full path, with its last separator.
std::wstring GetExportFolder(const std::wstring& filePath) {
    const std::wstring fullPath = GetFullFilePath(filePath);
    const size_t separator = fullPath.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : fullPath.substr(0, separator + 1);
}

// The file's bytes, built directly. Every piece is a whole value or ends before an ASCII character,
// so a surrogate pair is never split between two pieces and a lone one fails as it would in the text.
// A track the encoder cannot write is taken out again whole.
template <typename Encoder>
void BuildExportBytes(const Playlist& playlist, const ExportFolder& folder, const ExportOptions& options,
                      const ParsedExtinfFormat& format, const Encoder& encoder, PlaylistExport& result) {
    std::string& bytes = result.bytes;
    size_t estimate = 16;
    for (const Track& track : playlist.tracks) {
        estimate += 64 + track.path.size() + track.title.size() + track.artist.size();
    }
    bytes.reserve(bytes.size() + estimate);
    const std::string_view lineEnd = options.lineEnds == ExportLineEnds::Lf ? "\n" : "\r\n";
    const bool mapsPaths = NeedsPathMapping(options);
    ExtinfTextScratch scratch;
    PathScratch pathScratch;
    FolderMappingCache cache;
    cache.longestFrom = GetLongestReplacement(options);
    bool replaces = false;
    for (const ExportRootReplacement& replacement : options.replacements) {
        replaces = replaces || IsValidExportRootReplacement(replacement);
    }
    bytes += "#EXTM3U";
    bytes += lineEnd;
    for (std::size_t index = 0; index < playlist.tracks.size(); ++index) {
        const Track& track = playlist.tracks[index];
        const auto trackIndex = static_cast<std::ptrdiff_t>(index);
        if (track.path.empty()) {
            result.problems.push_back({ExportProblemKind::EmptyPath, trackIndex, {}});
            continue;
        }
        bool notRelative = false;
        const ExportRootReplacement* applied = nullptr;
        const std::wstring_view path =
            mapsPaths ? MapTrackPathThroughCache(track.path, folder, options, pathScratch, cache, notRelative, applied)
                      : std::wstring_view(track.path);
        // An entry is one line, whatever its path holds.
        if (HoldsControlCharacter(path)) {
            if (applied != nullptr && HoldsControlCharacter(applied->to)) {
                result.problems.push_back({ExportProblemKind::ControlCharacterInReplacement, trackIndex, applied->to});
            } else {
                result.problems.push_back({ExportProblemKind::ControlCharacter, trackIndex, {}});
            }
            continue;
        }
        const std::size_t trackStart = bytes.size();
        bool written = true;
        if (options.extinf) {
            bytes += "#EXTINF:";
            bytes += std::to_string(GetExportDuration(track));
            bytes += ',';
            // The title's values are written as they are joined, without building the title first.
            const ExtinfTextPieces pieces = GetExtinfTextPieces(track, format, scratch);
            for (std::size_t piece = 0; written && piece < pieces.values.size() && !pieces.values[piece].empty();
                 ++piece) {
                if (piece > 0) {
                    AppendUtf8(bytes, ExtinfSeparator);
                }
                written = AppendOneLine(bytes, pieces.values[piece], encoder);
            }
            bytes += lineEnd;
        }
        written = written && encoder.Append(bytes, path);
        bytes += lineEnd;
        if (!written) {
            bytes.resize(trackStart);
            result.problems.push_back({ExportProblemKind::NotEncodable, trackIndex, {}});
            continue;
        }
        if (replaces && applied == nullptr && !IsWebAddress(track.path)) {
            result.problems.push_back({ExportProblemKind::NotUnderReplacedFolder, trackIndex, std::wstring(path)});
        }
        if (notRelative) {
            result.problems.push_back({ExportProblemKind::NotRelative, trackIndex, {}});
        }
    }
    // One WriteFile call takes it all, and nothing near this size is a playlist anyone meant.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        throw std::runtime_error(TooLarge);
    }
}

// A temporary file beside the target, removed again unless it was moved into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::wstring& folder) {
        wchar_t name[MAX_PATH];
        if (GetTempFileNameW(folder.c_str(), L"vlm", 0, name) == 0) {
            throw std::runtime_error(CreateFailed);
        }
        path_ = name;
    }
    ~TemporaryFile() {
        if (!path_.empty()) {
            DeleteFileW(path_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::wstring& Path() const { return path_; }
    void Release() { path_.clear(); }

private:
    std::wstring path_;
};

void WriteAllBytes(const std::wstring& path, std::string_view bytes) {
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        throw std::runtime_error(CreateFailed);
    }
    // Our own text is far below the single-write limit.
    DWORD written = 0;
    if (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size() || !FlushFileBuffers(file.Get())) {
        throw std::runtime_error(WriteFailed);
    }
}

}  // namespace

std::wstring GetFullFilePath(const std::wstring& path) {
    try {
        return GetFullPath(path);
    } catch (const std::runtime_error&) {
        return path;
    }
}

PlaylistExport BuildPlaylistExport(const Playlist& playlist, const std::wstring& filePath, const ExportOptions& options,
                                   ExtinfFormatPreset preset, const std::wstring& customFormat, unsigned codePage) {
    PlaylistExport result;
    // A system whose code page is UTF-8 writes its 8-bit files as UTF-8.
    const bool usesCodePage = options.encoding == ExportEncoding::SystemCodePage && codePage != CP_UTF8;
    if (options.encoding == ExportEncoding::SystemCodePage && IsM3U8Path(filePath)) {
        result.problems.push_back({ExportProblemKind::CodePageInM3U8, -1});
    }
    if (options.encoding == ExportEncoding::Utf8WithByteOrderMark) {
        result.bytes = ByteOrderMark;
    }
    ExportFolder folder;
    if (options.paths == ExportPathStyle::Relative) {
        PrepareExportFolder(folder, GetExportFolder(filePath));
    }
    const ParsedExtinfFormat format = ParseChosenExtinfFormat(preset, customFormat);
    if (usesCodePage) {
        BuildExportBytes(playlist, folder, options, format, CodePageEncoder{codePage, {}}, result);
    } else {
        BuildExportBytes(playlist, folder, options, format, Utf8Encoder{}, result);
    }
    return result;
}

std::wstring MapExportPath(const std::wstring& trackPath, const std::wstring& playlistFolder,
                           const ExportOptions& options, bool* notRelative) {
    ExportFolder folder;
    PrepareExportFolder(folder, playlistFolder);
    PathScratch scratch;
    bool failed = false;
    const ExportRootReplacement* applied = nullptr;
    std::wstring path(MapTrackPath(trackPath, folder, options, scratch, failed, applied));
    if (notRelative != nullptr) {
        *notRelative = failed;
    }
    return path;
}

void WritePlaylistFile(const std::wstring& filePath, std::string_view bytes) {
    const std::wstring target = GetFullPath(filePath);
    // A folder or a read-only file cannot be written over: same answer as opening it for output would give.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        throw std::runtime_error(CreateFailed);
    }
    TemporaryFile temporary(GetParentFolder(target));
    WriteAllBytes(temporary.Path(), bytes);
    if (!MoveFileExW(temporary.Path().c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw std::runtime_error(WriteFailed);
    }
    temporary.Release();
}

// The bytes go to a temporary file that then replaces the target in one step, so a failure
// at any point leaves an existing playlist file exactly as it was.
void SaveM3U8(const Playlist& playlist, const std::wstring& filePath, ExtinfFormatPreset preset,
              const std::wstring& customFormat) {
    // The default options need no folder and no code page.
    const PlaylistExport exported = BuildPlaylistExport(playlist, filePath, ExportOptions{}, preset, customFormat, 0);
    for (const ExportProblem& problem : exported.problems) {
        // A track without a path has nothing to write; the plain options raise no other kind.
        if (problem.kind == ExportProblemKind::ControlCharacter) {
            throw std::runtime_error(ControlCharacterInPath);
        }
        if (problem.kind != ExportProblemKind::EmptyPath) {
            throw std::runtime_error(UnpairedSurrogate);
        }
    }
    WritePlaylistFile(filePath, exported.bytes);
}

std::ptrdiff_t FindTrackNotWritableAsUtf8(const Playlist& playlist, ExtinfFormatPreset preset,
                                          const std::wstring& customFormat) {
    const ParsedExtinfFormat format = ParseChosenExtinfFormat(preset, customFormat);
    ExtinfTextScratch scratch;
    for (std::size_t index = 0; index < playlist.tracks.size(); ++index) {
        const Track& track = playlist.tracks[index];
        // A track without a path is left out of the file, so nothing of it is written.
        if (track.path.empty()) {
            continue;
        }
        bool writable = FindUnpairedSurrogate(track.path) == std::wstring_view::npos;
        // The title's values are written apart, with ASCII between them, so none can pair with another.
        for (const std::wstring_view value : GetExtinfTextPieces(track, format, scratch).values) {
            writable = writable && FindUnpairedSurrogate(value) == std::wstring_view::npos;
        }
        if (!writable) {
            return static_cast<std::ptrdiff_t>(index);
        }
    }
    return -1;
}

std::wstring ReplaceUnpairedSurrogates(std::wstring_view text) {
    std::wstring shown(text);
    for (std::size_t at = FindUnpairedSurrogate(shown); at != std::wstring_view::npos;
         at = FindUnpairedSurrogate(shown, at + 1)) {
        shown[at] = L'\uFFFD';
    }
    return shown;
}

std::wstring GetExportPreviewText(std::string_view bytes, ExportEncoding encoding, unsigned codePage,
                                  std::size_t lineCount) {
    if (bytes.starts_with(ByteOrderMark)) {
        bytes.remove_prefix(3);
    }
    std::size_t end = 0;
    for (std::size_t line = 0; line < lineCount && end < bytes.size(); ++line) {
        const std::size_t lineFeed = bytes.find('\n', end);
        end = lineFeed == std::string_view::npos ? bytes.size() : lineFeed + 1;
    }
    const std::string_view shown = bytes.substr(0, end);
    const unsigned textCodePage = encoding == ExportEncoding::SystemCodePage ? codePage : CP_UTF8;
    std::wstring text;
    if (!shown.empty() && shown.size() <= static_cast<std::size_t>(INT_MAX)) {
        const int length =
            MultiByteToWideChar(textCodePage, 0, shown.data(), static_cast<int>(shown.size()), nullptr, 0);
        text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
        if (length > 0) {
            MultiByteToWideChar(textCodePage, 0, shown.data(), static_cast<int>(shown.size()), text.data(), length);
        }
    }
    // An edit box breaks lines only at CR LF.
    std::wstring lines;
    lines.reserve(text.size() + lineCount);
    for (const wchar_t c : text) {
        if (c == L'\n' && (lines.empty() || lines.back() != L'\r')) {
            lines += L'\r';
        }
        lines += c;
    }
    return lines;
}

bool LeavesTrackOut(const ExportProblem& problem) {
    return problem.kind != ExportProblemKind::NotRelative && problem.kind != ExportProblemKind::NotUnderReplacedFolder;
}

bool HoldsControlCharacter(std::wstring_view text) {
    return std::any_of(text.begin(), text.end(), IsControlCharacter);
}

std::wstring MakeVisibleText(std::wstring_view text) {
    std::wstring shown = ReplaceUnpairedSurrogates(text);
    for (wchar_t& c : shown) {
        if (IsControlCharacter(c)) {
            c = static_cast<wchar_t>(0x2400 + c);
        }
    }
    return shown;
}

ExportProblem FindTrackWithoutWritablePath(const Playlist& playlist) {
    for (std::size_t index = 0; index < playlist.tracks.size(); ++index) {
        const std::wstring& path = playlist.tracks[index].path;
        if (path.empty() || HoldsControlCharacter(path)) {
            return {path.empty() ? ExportProblemKind::EmptyPath : ExportProblemKind::ControlCharacter,
                    static_cast<std::ptrdiff_t>(index), {}};
        }
    }
    return {ExportProblemKind::EmptyPath, -1, {}};
}
