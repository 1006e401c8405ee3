/*
 * Turns playlist names into file names that Windows accepts and that all differ, makes the export
 * folder, and builds one export file per playlist. BuildFolderExport drives the flow: it collects
 * the names, has MakeUniqueExportFileNames clean each one through MakeSafeExportFileName and
 * number the repeats, joins each result to the folder, and has BuildPlaylistExport fill in the
 * content. The small name tables map the export option enums to their stored names and back.
 * CanWriteToFolder, DoesFolderExist and CreateFolderWithParents check and prepare the folder
 * through the Win32 file functions.
 */
#include "playlist/playlist.h"

#include "playlist/audio_file_paths.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A file name takes 255 units; the longest name left room for " (12345)" and the extension.
constexpr std::size_t MaximumSafeNameLength = 200;

// One entry of a name table: an enum's stored value and the text stored for it.
struct EnumName {
    std::int32_t value;
    const wchar_t* name;
};

// GetEnumName falls back to each table's first entry, so reordering a table changes how an unknown
// value is written.
constexpr EnumName PathStyleNames[] = {{0, L"absolute"}, {1, L"relative"}};
constexpr EnumName SeparatorNames[] = {{0, L"backslash"}, {1, L"slash"}};
constexpr EnumName EncodingNames[] = {{0, L"utf8"}, {1, L"utf8-bom"}, {2, L"ansi"}};
constexpr EnumName LineEndsNames[] = {{0, L"crlf"}, {1, L"lf"}};

// The name of value in names; the first name for a value outside them.
template <std::size_t Count>
const wchar_t* GetEnumName(const EnumName (&names)[Count], std::int32_t value) {
    for (const EnumName& entry : names) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return names[0].name;
}

// Exact, case-sensitive, as every stored name.
template <typename Enum, std::size_t Count>
bool TryParseEnumName(const EnumName (&names)[Count], const std::wstring& name, Enum& value) {
    for (const EnumName& entry : names) {
        if (name == entry.name) {
            value = static_cast<Enum>(entry.value);
            return true;
        }
    }
    return false;
}

// Covers control characters below 0x20 and the nine characters Windows rejects in names; the
// caller replaces each with "_".
bool IsForbiddenInFileName(wchar_t c) {
    return c < 0x20 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos;
}

// Only ASCII letters change, which is all the device names below need.
wchar_t ToAsciiUpper(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c;
}

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and LPT0 to LPT9, and COM and LPT with a
// superscript 1, 2 or 3, name devices, with any extension and any case.
bool IsReservedDeviceName(std::wstring_view name) {
    // Trailing blanks are dropped first, so "NUL " still counts as the device NUL.
    while (!name.empty() && name.back() == L' ') {
        name.remove_suffix(1);
    }
    std::wstring upper;
    for (const wchar_t c : name) {
        upper += ToAsciiUpper(c);
    }
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (upper == device) {
            return true;
        }
    }
    // Example: "com7" becomes "COM7" and matches; "COM10" is five units long and does not.
    if (upper.size() != 4 || !(upper.starts_with(L"COM") || upper.starts_with(L"LPT"))) {
        return false;
    }
    const wchar_t digit = upper[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

void TrimTrailingBlanksAndDots(std::wstring& name) {
    while (!name.empty() && (name.back() == L' ' || name.back() == L'.')) {
        name.pop_back();
    }
}

// An empty folder yields the bare name, and a folder that already ends in a separator gets no
// second one.
std::wstring JoinFolderAndName(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/') {
        return folder + name;
    }
    return folder + L'\\' + name;
}

}  // namespace

const wchar_t* GetExportPathStyleName(ExportPathStyle style) {
    return GetEnumName(PathStyleNames, static_cast<std::int32_t>(style));
}

bool TryParseExportPathStyle(const std::wstring& name, ExportPathStyle& style) {
    return TryParseEnumName(PathStyleNames, name, style);
}

const wchar_t* GetExportSeparatorName(ExportSeparator separator) {
    return GetEnumName(SeparatorNames, static_cast<std::int32_t>(separator));
}

bool TryParseExportSeparator(const std::wstring& name, ExportSeparator& separator) {
    return TryParseEnumName(SeparatorNames, name, separator);
}

const wchar_t* GetExportEncodingName(ExportEncoding encoding) {
    return GetEnumName(EncodingNames, static_cast<std::int32_t>(encoding));
}

bool TryParseExportEncoding(const std::wstring& name, ExportEncoding& encoding) {
    return TryParseEnumName(EncodingNames, name, encoding);
}

const wchar_t* GetExportLineEndsName(ExportLineEnds lineEnds) {
    return GetEnumName(LineEndsNames, static_cast<std::int32_t>(lineEnds));
}

bool TryParseExportLineEnds(const std::wstring& name, ExportLineEnds& lineEnds) {
    return TryParseEnumName(LineEndsNames, name, lineEnds);
}

bool IsValidExportRootReplacement(const ExportRootReplacement& replacement) {
    return !replacement.from.empty() && !replacement.to.empty();
}

// Only the system code page gets ".m3u"; both UTF-8 encodings get ".m3u8".
const wchar_t* GetExportFileExtension(const ExportOptions& options) {
    return options.encoding == ExportEncoding::SystemCodePage ? L".m3u" : L".m3u8";
}

// The order of steps matters: characters are replaced before trimming, trimming runs again after a
// cut because the cut can end on a blank or dot, and the fallback comes before the device check so
// that no empty name reaches it.
std::wstring MakeSafeExportFileName(const std::wstring& playlistName, const wchar_t* extension) {
    std::wstring name = playlistName;
    for (wchar_t& c : name) {
        if (IsForbiddenInFileName(c)) {
            c = L'_';
        }
    }
    TrimTrailingBlanksAndDots(name);
    // Example: a 250-unit name is cut to 200 units, or to 199 when unit 200 is the low half of a
    // surrogate pair whose high half is unit 199.
    if (name.size() > MaximumSafeNameLength) {
        std::size_t length = MaximumSafeNameLength;
        // Never half of a pair.
        if (name[length] >= 0xDC00 && name[length] <= 0xDFFF && name[length - 1] >= 0xD800 &&
            name[length - 1] <= 0xDBFF) {
            --length;
        }
        name.resize(length);
        TrimTrailingBlanksAndDots(name);
    }
    // An empty input, or one made only of blanks and dots, is empty by now and becomes "Playlist".
    if (name.empty()) {
        name = L"Playlist";
    }
    // Only the part before the first dot is checked, because a device name stays reserved with any
    // extension: "CON.txt" becomes "CON_.txt", and "nul .x" becomes "nul_ .x" because the mark
    // goes before the trailing blanks.
    const std::size_t deviceLength = name.find(L'.');
    const std::size_t nameEnd = deviceLength == std::wstring::npos ? name.size() : deviceLength;
    if (IsReservedDeviceName(std::wstring_view(name).substr(0, nameEnd))) {
        std::size_t insertAt = nameEnd;
        while (insertAt > 0 && name[insertAt - 1] == L' ') {
            --insertAt;
        }
        name.insert(insertAt, 1, L'_');
    }
    return name + extension;
}

// Returns one file name per input name, in the same order. The first use of a name keeps its clean
// form and later repeats get " (2)", " (3)" and so on, compared in file-system upper case so that
// "Mix" and "mix" clash.
std::vector<std::wstring> MakeUniqueExportFileNames(const std::vector<std::wstring>& playlistNames,
                                                    const wchar_t* extension) {
    std::vector<std::wstring> fileNames;
    fileNames.reserve(playlistNames.size());
    std::unordered_set<std::wstring> taken;
    taken.reserve(playlistNames.size());
    // The number each name goes on from, by the name's upper-cased stem: the names it passed are taken
    // and stay so, so a thousand "Mix" do not count up from 2 a thousand times.
    std::unordered_map<std::wstring, int> nextNumbers;
    for (const std::wstring& playlistName : playlistNames) {
        std::wstring fileName = MakeSafeExportFileName(playlistName, extension);
        std::wstring upper = MakeFileSystemUpperCase(fileName);
        if (!taken.insert(upper).second) {
            const std::wstring stem = fileName.substr(0, fileName.size() - std::wstring_view(extension).size());
            // Keyed by the upper-cased stem so that differently cased repeats share one counter.
            // Example: "Mix", "mix", "Mix" give "Mix.m3u8", "mix (2).m3u8", "Mix (3).m3u8"; a
            // numbered name that is already taken, such as a playlist called "Mix (2)", is passed
            // over by the loop.
            int& number = nextNumbers.try_emplace(upper.substr(0, stem.size()), 2).first->second;
            do {
                fileName = stem + L" (" + std::to_wstring(number) + L")" + extension;
                ++number;
            } while (!taken.insert(MakeFileSystemUpperCase(fileName)).second);
        }
        fileNames.push_back(std::move(fileName));
    }
    return fileNames;
}

// With a unique number of 0, GetTempFileNameW creates an empty file under a new name, so success
// shows that a file could be made there; the file is deleted at once and a failed delete is
// ignored.
bool CanWriteToFolder(const std::wstring& folder) {
    wchar_t name[MAX_PATH];
    if (folder.empty() || GetTempFileNameW(folder.c_str(), L"vlm", 0, name) == 0) {
        return false;
    }
    DeleteFileW(name);
    return true;
}

// False for an empty path, a missing path and a path that names a file.
bool DoesFolderExist(const std::wstring& folder) {
    const DWORD attributes = folder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Makes folder and any missing folders above it, outermost first by recursion, and returns true
// when the folder already exists. On failure systemError holds the Win32 error of the step that
// failed, or ERROR_PATH_NOT_FOUND for an empty path.
bool CreateFolderWithParents(const std::wstring& folder, std::uint32_t& systemError) {
    systemError = 0;
    std::wstring path = folder;
    // Trailing separators are dropped but a lone "\" is kept, so "C:\Music\" is handled as
    // "C:\Music".
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) {
        path.pop_back();
    }
    if (path.empty()) {
        systemError = ERROR_PATH_NOT_FOUND;
        return false;
    }
    if (DoesFolderExist(path)) {
        return true;
    }
    // The folder above first, unless this is the top of its drive or share, which cannot be made.
    const std::size_t separator = path.find_last_of(L"\\/");
    // No parent is made for "C:\Music" (its parent "C:" is a drive), for "\Music" (separator at 0)
    // or for "\\server" (separator at 1 after a leading one); "\\server\share\x" still recurses
    // into "\\server\share".
    if (separator != std::wstring::npos && separator > 0 && path[separator - 1] != L':' &&
        !(separator == 1 && (path[0] == L'\\' || path[0] == L'/'))) {
        const std::wstring parent = path.substr(0, separator);
        if (!DoesFolderExist(parent) && !CreateFolderWithParents(parent, systemError)) {
            return false;
        }
    }
    if (!CreateDirectoryW(path.c_str(), nullptr)) {
        const DWORD error = GetLastError();
        // Made meanwhile by someone else: there all the same.
        if (error == ERROR_ALREADY_EXISTS && DoesFolderExist(path)) {
            return true;
        }
        systemError = error;
        return false;
    }
    return true;
}

// Every pointer in playlists must be non-null. Each result's playlistIndex is the playlist's
// position in playlists, and its path is the folder joined with that playlist's unique name, so
// the files match the input one to one.
std::vector<FolderExportFile> BuildFolderExport(const std::vector<const Playlist*>& playlists,
                                                const std::wstring& folder, const ExportOptions& options,
                                                ExtinfFormatPreset preset, const std::wstring& customFormat,
                                                unsigned codePage) {
    std::vector<std::wstring> names;
    names.reserve(playlists.size());
    for (const Playlist* playlist : playlists) {
        names.push_back(playlist->name);
    }
    const std::vector<std::wstring> fileNames = MakeUniqueExportFileNames(names, GetExportFileExtension(options));
    std::vector<FolderExportFile> files(playlists.size());
    for (std::size_t index = 0; index < playlists.size(); ++index) {
        FolderExportFile& file = files[index];
        file.playlistIndex = index;
        file.filePath = JoinFolderAndName(folder, fileNames[index]);
        // The export is given the file's own full path along with the options.
        file.content = BuildPlaylistExport(*playlists[index], file.filePath, options, preset, customFormat, codePage);
    }
    return files;
}
