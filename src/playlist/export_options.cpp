#include "playlist/playlist.h"

#include "playlist/audio_file_paths.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A file name takes 255 units; the longest name left room for " (12345)" and the extension.
constexpr std::size_t MaximumSafeNameLength = 200;

struct EnumName {
    std::int32_t value;
    const wchar_t* name;
};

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

bool IsForbiddenInFileName(wchar_t c) {
    return c < 0x20 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos;
}

wchar_t ToAsciiUpper(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c;
}

// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 name devices, with any extension and any case.
bool IsReservedDeviceName(std::wstring_view name) {
    while (!name.empty() && name.back() == L' ') {
        name.remove_suffix(1);
    }
    std::wstring upper;
    for (const wchar_t c : name) {
        upper += ToAsciiUpper(c);
    }
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL"}) {
        if (upper == device) {
            return true;
        }
    }
    return upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT")) && upper[3] >= L'1' &&
           upper[3] <= L'9';
}

void TrimTrailingBlanksAndDots(std::wstring& name) {
    while (!name.empty() && (name.back() == L' ' || name.back() == L'.')) {
        name.pop_back();
    }
}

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

const wchar_t* GetExportFileExtension(const ExportOptions& options) {
    return options.encoding == ExportEncoding::SystemCodePage ? L".m3u" : L".m3u8";
}

std::wstring MakeSafeExportFileName(const std::wstring& playlistName, const wchar_t* extension) {
    std::wstring name = playlistName;
    for (wchar_t& c : name) {
        if (IsForbiddenInFileName(c)) {
            c = L'_';
        }
    }
    TrimTrailingBlanksAndDots(name);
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
    if (name.empty()) {
        name = L"Playlist";
    }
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

std::vector<std::wstring> MakeUniqueExportFileNames(const std::vector<std::wstring>& playlistNames,
                                                    const wchar_t* extension) {
    std::vector<std::wstring> fileNames;
    fileNames.reserve(playlistNames.size());
    std::set<std::wstring> taken;
    for (const std::wstring& playlistName : playlistNames) {
        const std::wstring safe = MakeSafeExportFileName(playlistName, extension);
        std::wstring fileName = safe;
        const std::wstring stem = safe.substr(0, safe.size() - std::wstring_view(extension).size());
        for (int number = 2; !taken.insert(MakeFileSystemUpperCase(fileName)).second; ++number) {
            fileName = stem + L" (" + std::to_wstring(number) + L")" + extension;
        }
        fileNames.push_back(std::move(fileName));
    }
    return fileNames;
}

bool CanWriteToFolder(const std::wstring& folder) {
    wchar_t name[MAX_PATH];
    if (folder.empty() || GetTempFileNameW(folder.c_str(), L"vlm", 0, name) == 0) {
        return false;
    }
    DeleteFileW(name);
    return true;
}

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
        file.content = BuildPlaylistExport(*playlists[index], file.filePath, options, preset, customFormat, codePage);
    }
    return files;
}
