#include "playlist/playlist.h"

#include "extinf_format.h"
#include "file_access.h"
#include "text_encoding.h"

#include <windows.h>

#include <climits>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

constexpr char CreateFailed[] = "Failed to create the m3u8 file.";
constexpr char WriteFailed[] = "Failed to write the m3u8 file.";
constexpr char UnpairedSurrogate[] =
    "The path or title of a track holds half of a surrogate pair, which UTF-8 cannot hold.";

bool IsHighSurrogate(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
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

// A title is one line of the file: a line break inside it (a multi-line comment tag, say) would
// turn the rest of the title into an entry of its own, so each one is written as a blank.
void AppendOneLine(std::string& bytes, std::wstring_view value) {
    size_t runStart = 0;
    for (;;) {
        // A plain loop: find_first_of searches its set once per character.
        size_t lineBreak = runStart;
        while (lineBreak < value.size() && value[lineBreak] != L'\r' && value[lineBreak] != L'\n') {
            ++lineBreak;
        }
        if (lineBreak == value.size()) {
            AppendUtf8(bytes, value.substr(runStart));
            return;
        }
        AppendUtf8(bytes, value.substr(runStart, lineBreak - runStart));
        bytes += ' ';
        runStart = lineBreak + 1;
        if (value[lineBreak] == L'\r' && runStart < value.size() && value[runStart] == L'\n') {
            ++runStart;
        }
    }
}

// The file's UTF-8 bytes, built directly. Every piece is a whole value or ends before an ASCII
// character, so a surrogate pair is never split between two pieces and a lone one fails as it
// would in the text.
std::string BuildM3U8Bytes(const Playlist& playlist, ExtinfFormatPreset preset, const std::wstring& customFormat) {
    const ParsedExtinfFormat format = ParseChosenExtinfFormat(preset, customFormat);
    size_t estimate = 16;
    for (const Track& track : playlist.tracks) {
        estimate += 64 + track.path.size() + track.title.size() + track.artist.size();
    }
    std::string bytes;
    bytes.reserve(estimate);
    ExtinfTextScratch scratch;
    bytes += "#EXTM3U\r\n";
    for (const Track& track : playlist.tracks) {
        if (track.path.empty()) {
            continue;
        }
        bytes += "#EXTINF:";
        bytes += std::to_string(GetExportDuration(track));
        bytes += ',';
        // The title's values are written as they are joined, without building the title first.
        const ExtinfTextPieces pieces = GetExtinfTextPieces(track, format, scratch);
        for (std::size_t index = 0; index < pieces.values.size() && !pieces.values[index].empty(); ++index) {
            if (index > 0) {
                AppendUtf8(bytes, ExtinfSeparator);
            }
            AppendOneLine(bytes, pieces.values[index]);
        }
        bytes += "\r\n";
        AppendUtf8(bytes, track.path);
        bytes += "\r\n";
    }
    // One WriteFile call takes it all, and nothing near this size is a playlist anyone meant.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        throw std::runtime_error("The playlist data is too large.");
    }
    return bytes;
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

// The bytes go to a temporary file that then replaces the target in one step, so a failure
// at any point leaves an existing playlist file exactly as it was.
void SaveM3U8(const Playlist& playlist, const std::wstring& filePath, ExtinfFormatPreset preset,
              const std::wstring& customFormat) {
    std::string bytes;
    try {
        bytes = BuildM3U8Bytes(playlist, preset, customFormat);
    } catch (const std::runtime_error&) {
        // Looked for only once the bytes failed, so a good export does not build every title twice.
        if (FindTrackNotWritableAsUtf8(playlist, preset, customFormat) >= 0) {
            throw std::runtime_error(UnpairedSurrogate);
        }
        throw;
    }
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
