#include "playlist/audio_file_paths.h"

#include "playlist/playlist.h"

#include <windows.h>
#include <shlwapi.h>
#include <winternl.h>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELMORA_HAS_SSE2 1
#else
#define VELMORA_HAS_SSE2 0
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

constexpr std::size_t ProgressFileInterval = 256;

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// The folders a listing has read, by file index, so one reached again through a junction or link
// is seen. An index is unique only on its volume, but the volume's serial number is slow to learn
// on some systems, so it is asked only of folders that share an index.
struct ListedFolder {
    std::wstring path;
    std::optional<DWORD> volume;
};
using ListedFolders = std::unordered_map<std::uint64_t, std::vector<ListedFolder>>;

using QueryInformationFileFunction = LONG(NTAPI*)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, FILE_INFORMATION_CLASS);

// The file index of an open file, from the one query that does not involve its volume.
std::optional<std::uint64_t> GetFileIndex(HANDLE handle) {
    static const auto query = reinterpret_cast<QueryInformationFileFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    constexpr auto internalInformation = static_cast<FILE_INFORMATION_CLASS>(6);  // FileInternalInformation
    IO_STATUS_BLOCK status{};
    LARGE_INTEGER index{};
    if (query == nullptr || query(handle, &status, &index, sizeof(index), internalInformation) < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(index.QuadPart);
}

std::optional<DWORD> GetVolumeSerialNumber(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information)) {
        return std::nullopt;
    }
    return information.dwVolumeSerialNumber;
}

std::optional<DWORD> GetVolumeSerialNumber(const std::wstring& folder) {
    HANDLE handle = CreateFileW(MakeExtendedLengthPath(folder).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const std::optional<DWORD> volume = GetVolumeSerialNumber(handle);
    CloseHandle(handle);
    return volume;
}

// Records the open folder; false when it was listed before. A folder whose identity cannot be
// learned is listed.
bool RecordListedFolder(ListedFolders& listed, const std::wstring& folder, HANDLE handle) {
    const std::optional<std::uint64_t> index = GetFileIndex(handle);
    if (!index) {
        return true;
    }
    std::vector<ListedFolder>& sameIndex = listed[*index];
    std::optional<DWORD> volume;
    if (!sameIndex.empty()) {
        volume = GetVolumeSerialNumber(handle);
        for (ListedFolder& earlier : sameIndex) {
            if (!earlier.volume) {
                earlier.volume = GetVolumeSerialNumber(earlier.path);
            }
            if (volume && earlier.volume == volume) {
                return false;
            }
        }
    }
    sameIndex.push_back({folder, volume});
    return true;
}

// A folder's entry with its full path made once: a listing makes no other string per file.
struct FolderEntry {
    std::wstring path;
    std::size_t nameStart = 0;
    bool isFolder = false;
};

enum class FolderRead : std::int32_t {
    Read = 0,
    Repeated = 1,  // listed before, reached again through a junction or link
    Unreadable = 2,
};

// Entries are read in blocks this large; a folder of a few hundred files takes one.
constexpr DWORD DirectoryBlockSize = 64 * 1024;

// One folder's audio files and subfolders, sorted by name. The folder is opened once, for its
// identity and its entries both, so a listing asks the file system no more than a plain walk does.
FolderRead ReadFolderEntries(const std::wstring& folder, const FolderListingControl& control,
                             ListedFolders& listedFolders, std::vector<std::byte>& block,
                             std::vector<FolderEntry>& entries) {
    entries.clear();
    HANDLE handle = CreateFileW(MakeExtendedLengthPath(folder).c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return FolderRead::Unreadable;
    }
    if (!RecordListedFolder(listedFolders, folder, handle)) {
        CloseHandle(handle);
        return FolderRead::Repeated;
    }
    block.resize(DirectoryBlockSize);
    std::wstring prefix = folder;
    if (!IsSeparator(prefix.back())) {
        prefix += L'\\';
    }
    FILE_INFO_BY_HANDLE_CLASS request = FileFullDirectoryRestartInfo;
    std::size_t seen = 0;
    bool cancelled = false;
    while (!cancelled && GetFileInformationByHandleEx(handle, request, block.data(), DirectoryBlockSize)) {
        request = FileFullDirectoryInfo;
        for (std::size_t offset = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(block.data() + offset);
            const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            const bool isFolder = (entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (name != L"." && name != L"..") {
                std::wstring path;
                path.reserve(prefix.size() + name.size());
                path.append(prefix).append(name);
                if (isFolder || IsSupportedAudioPath(path)) {
                    entries.push_back({std::move(path), prefix.size(), isFolder});
                }
            }
            if ((++seen & 1023) == 0 && control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed)) {
                cancelled = true;
                break;
            }
            if (entry->NextEntryOffset == 0) {
                break;
            }
            offset += entry->NextEntryOffset;
        }
    }
    const DWORD error = cancelled ? ERROR_NO_MORE_FILES : GetLastError();
    CloseHandle(handle);
    if (error != ERROR_NO_MORE_FILES && error != ERROR_FILE_NOT_FOUND) {
        return FolderRead::Unreadable;
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return StrCmpLogicalW(a.path.c_str() + a.nameStart, b.path.c_str() + b.nameStart) < 0;
    });
    return FolderRead::Read;
}

// Where a full local path starts: a drive letter, ":", "\\", then more.
bool StartsWithDriveRoot(const std::wstring& path) {
    return path.size() >= 4 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
           path[1] == L':' && path[2] == L'\\';
}

// A unit a name of a path full as it stands never ends in: a "\\" after it, or at the end, makes
// the path one that making full would change.
bool EndsNameBadly(wchar_t c) {
    return c == L'\\' || c == L'.' || c == L' ';
}

// A full local path that making full would leave as it is: a drive, then names each ended by one
// "\\", none of them "." or ".." or ending in a dot or a space. Most tracks' paths are; they are
// known without asking the system, which a duplicate check over a whole library would feel.
bool IsAlreadyFullPath(const std::wstring& path) {
    if (!StartsWithDriveRoot(path)) {
        return false;
    }
    wchar_t previous = L'\\';
    for (std::size_t index = 3; index < path.size(); ++index) {
        const wchar_t c = path[index];
        if (c == L'/' || (c == L'\\' && EndsNameBadly(previous))) {
            return false;
        }
        previous = c;
    }
    return !EndsNameBadly(previous);
}

// FNV-1a over 64-bit words of four units each: a quarter of the multiplications of a unit at a
// time, which a whole library's paths feel.
constexpr std::uint64_t FnvOffsetBasis = 14695981039346656037ULL;
constexpr std::uint64_t FnvPrime = 1099511628211ULL;

std::uint64_t AddToHash(std::uint64_t hash, std::uint64_t word) {
    return (hash ^ word) * FnvPrime;
}

std::uint64_t FinishHash(std::uint64_t hash) {
    return (hash ^ (hash >> 32)) * FnvPrime;
}

// The hash of text with each unit mapped by map.
template <typename Map>
std::uint64_t HashUnits(std::wstring_view text, Map map) {
    std::uint64_t hash = FnvOffsetBasis;
    std::size_t index = 0;
    for (; index + 4 <= text.size(); index += 4) {
        const std::uint64_t word = static_cast<std::uint64_t>(map(text[index])) |
                                   static_cast<std::uint64_t>(map(text[index + 1])) << 16 |
                                   static_cast<std::uint64_t>(map(text[index + 2])) << 32 |
                                   static_cast<std::uint64_t>(map(text[index + 3])) << 48;
        hash = AddToHash(hash, word);
    }
    for (; index < text.size(); ++index) {
        hash = AddToHash(hash, static_cast<std::uint64_t>(map(text[index])));
    }
    return FinishHash(hash);
}

// The invariant upper case of every UTF-16 unit, unit by unit as file systems compare names, asked
// of the system once: a whole library's paths are upper-cased without a call each.
const wchar_t* GetUpperCaseTable() {
    static const std::vector<wchar_t> table = [] {
        std::vector<wchar_t> units(0x10000);
        for (std::size_t unit = 0; unit < units.size(); ++unit) {
            units[unit] = static_cast<wchar_t>(unit);
        }
        std::vector<wchar_t> upper = units;
        // Surrogates are no characters alone and stay as they are; so does what the system cannot map.
        for (const auto& [first, end] : {std::pair<int, int>{1, 0xD800}, std::pair<int, int>{0xE000, 0x10000}}) {
            const int count = end - first;
            if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, units.data() + first, count, upper.data() + first,
                              count, nullptr, nullptr, 0) != count) {
                std::copy(units.begin() + first, units.begin() + end, upper.begin() + first);
            }
        }
        return upper;
    }();
    return table.data();
}

bool IsCancelled(const FolderListingControl& control) {
    return control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed);
}

// Whether the table upper-cases ASCII as plain arithmetic does (a to z less 0x20, the rest as it
// is), so that eight ASCII units at a time can be upper-cased without it.
bool IsAsciiUpperCaseSimple() {
    static const bool simple = [] {
        const wchar_t* const upper = GetUpperCaseTable();
        for (wchar_t c = 0; c < 0x80; ++c) {
            if (upper[c] != (c >= L'a' && c <= L'z' ? c - 0x20 : c)) {
                return false;
            }
        }
        return true;
    }();
    return simple;
}

// The path a "\\?\" path stands for: "\\?\M:\x" is "M:\x" and "\\?\UNC\server\share" is
// "\\server\share", so that both forms of one file have one key. Anything else is returned as is.
std::wstring RemoveExtendedLengthPrefix(const std::wstring& path) {
    if (path.size() < 4 || !IsSeparator(path[0]) || !IsSeparator(path[1]) || path[2] != L'?' || !IsSeparator(path[3])) {
        return path;
    }
    const std::wstring rest = path.substr(4);
    const bool unc = rest.size() > 4 && (rest[0] == L'U' || rest[0] == L'u') && (rest[1] == L'N' || rest[1] == L'n') &&
                     (rest[2] == L'C' || rest[2] == L'c') && IsSeparator(rest[3]);
    if (unc) {
        return L"\\\\" + rest.substr(4);
    }
    const bool drive = rest.size() >= 2 && rest[1] == L':' &&
                       ((rest[0] >= L'A' && rest[0] <= L'Z') || (rest[0] >= L'a' && rest[0] <= L'z'));
    return drive ? rest : path;
}

}  // namespace

std::wstring MakeExtendedLengthPath(const std::wstring& fullPath) {
    if (fullPath.rfind(L"\\\\?\\", 0) == 0) {
        return fullPath;
    }
    if (fullPath.size() > 2 && IsSeparator(fullPath[0]) && IsSeparator(fullPath[1])) {
        return L"\\\\?\\UNC\\" + fullPath.substr(2);
    }
    return L"\\\\?\\" + fullPath;
}

AudioFolderListing ListAudioFilesUnderFolder(const std::wstring& folder, const FolderListingControl& control) {
    AudioFolderListing listing;
    if (folder.empty()) {
        listing.outcome = FolderListingOutcome::FolderNotFound;
        return listing;
    }
    std::wstring root = GetFullFilePath(folder);
    while (root.size() > 3 && IsSeparator(root.back()) && !(root.size() > 2 && root[root.size() - 2] == L':')) {
        root.pop_back();
    }
    const DWORD attributes = GetFileAttributesW(MakeExtendedLengthPath(root).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        const DWORD error = GetLastError();
        listing.outcome = attributes != INVALID_FILE_ATTRIBUTES || error == ERROR_FILE_NOT_FOUND ||
                                  error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
                                  error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME
                              ? FolderListingOutcome::FolderNotFound
                              : FolderListingOutcome::FolderUnreadable;
        return listing;
    }

    // Depth first with an explicit stack (a tree may be deeper than the call stack allows); a
    // folder's entries are pushed in reverse so they come off in name order.
    struct PendingItem {
        std::wstring path;
        bool isFolder = false;
    };
    std::vector<PendingItem> pending{{root, true}};
    ListedFolders listedFolders;
    std::vector<FolderEntry> entries;
    std::vector<std::byte> block;
    std::size_t nextReport = ProgressFileInterval;
    while (!pending.empty()) {
        PendingItem item = std::move(pending.back());
        pending.pop_back();
        if (!item.isFolder) {
            listing.paths.push_back(std::move(item.path));
            continue;
        }
        if (IsCancelled(control)) {
            listing.outcome = FolderListingOutcome::Cancelled;
            return listing;
        }
        const FolderRead read = ReadFolderEntries(item.path, control, listedFolders, block, entries);
        if (read == FolderRead::Repeated) {
            ++listing.skippedRepeatCount;
            continue;
        }
        if (read == FolderRead::Unreadable) {
            if (item.path == root) {
                listing.outcome = FolderListingOutcome::FolderUnreadable;
                return listing;
            }
            listing.unreadableFolders.push_back(item.path);
            continue;
        }
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            pending.push_back({std::move(entry->path), entry->isFolder});
        }
        if (control.reportProgress && listing.paths.size() >= nextReport) {
            control.reportProgress(listing.paths.size(), item.path);
            nextReport = listing.paths.size() + ProgressFileInterval;
        }
    }
    if (IsCancelled(control)) {
        listing.outcome = FolderListingOutcome::Cancelled;
    }
    if (control.reportProgress) {
        control.reportProgress(listing.paths.size(), root);
    }
    return listing;
}

bool ComesBeforeNaturally(const std::wstring& a, const std::wstring& b) {
    std::size_t aStart = 0;
    std::size_t bStart = 0;
    while (true) {
        const bool aDone = aStart >= a.size();
        const bool bDone = bStart >= b.size();
        if (aDone || bDone) {
            return aDone && !bDone;  // a folder comes before what lies in it
        }
        std::size_t aEnd = aStart;
        while (aEnd < a.size() && !IsSeparator(a[aEnd])) {
            ++aEnd;
        }
        std::size_t bEnd = bStart;
        while (bEnd < b.size() && !IsSeparator(b[bEnd])) {
            ++bEnd;
        }
        const std::wstring aPart = a.substr(aStart, aEnd - aStart);
        const std::wstring bPart = b.substr(bStart, bEnd - bStart);
        if (const int order = StrCmpLogicalW(aPart.c_str(), bPart.c_str()); order != 0) {
            return order < 0;
        }
        aStart = aEnd + 1;
        bStart = bEnd + 1;
    }
}

std::wstring MakePathComparisonKey(const std::wstring& path) {
    if (path.empty() || IsWebAddress(path)) {
        return path;
    }
    // Making full resolves "/", "." and ".." and repeated separators.
    const std::wstring plain = RemoveExtendedLengthPrefix(path);
    std::wstring full = IsAlreadyFullPath(plain) ? plain : GetFullFilePath(plain);
    for (wchar_t& c : full) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    if (full.size() > 3 && full.back() == L'\\') {
        full.pop_back();
    }
    return MakeFileSystemUpperCase(full);
}

std::wstring MakeFileSystemUpperCase(const std::wstring& text) {
    const wchar_t* const upper = GetUpperCaseTable();
    std::wstring made(text.size(), L'\0');
    std::transform(text.begin(), text.end(), made.begin(), [upper](wchar_t c) { return upper[c]; });
    return made;
}

std::uint64_t HashPathComparisonKey(std::wstring_view key) {
    return HashUnits(key, [](wchar_t c) { return static_cast<std::uint16_t>(c); });
}

std::uint64_t HashUpperCase(std::wstring_view text) {
    const wchar_t* const upper = GetUpperCaseTable();
    return HashUnits(text, [upper](wchar_t c) { return static_cast<std::uint16_t>(upper[c]); });
}

bool IsEqualUpperCase(std::wstring_view a, std::wstring_view b) {
    if (a == b) {
        return true;  // most repeated paths are written alike
    }
    const wchar_t* const upper = GetUpperCaseTable();
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [upper](wchar_t x, wchar_t y) { return upper[x] == upper[y]; });
}

bool TryHashPathComparisonKey(const std::wstring& path, std::uint64_t& hash) {
    if (path.empty() || IsWebAddress(path)) {
        hash = HashPathComparisonKey(path);
        return true;
    }
    if (!StartsWithDriveRoot(path)) {
        return false;
    }
    // A full path's key is the path upper-cased: hashed as HashUpperCase does while IsAlreadyFullPath's
    // test and the look for "~" go along, in the one pass a whole playlist's paths can afford.
    const wchar_t* const upper = GetUpperCaseTable();
    std::uint64_t made = FnvOffsetBasis;
    bool refused = false;
    wchar_t previous = 0;
    const auto take = [&](wchar_t c) {
        refused |= (c == L'/') | (c == L'~') | ((c == L'\\') & EndsNameBadly(previous));
        previous = c;
        return static_cast<std::uint64_t>(static_cast<std::uint16_t>(upper[c]));
    };
    const auto takeWord = [&](const wchar_t* units) {
        const std::uint64_t first = take(units[0]);
        const std::uint64_t second = take(units[1]);
        const std::uint64_t third = take(units[2]);
        const std::uint64_t fourth = take(units[3]);
        made = AddToHash(made, first | second << 16 | third << 32 | fourth << 48);
    };
    const wchar_t* const units = path.data();
    const std::size_t size = path.size();
    std::size_t index = 0;
#if VELMORA_HAS_SSE2
    // Most paths are ASCII: eight units at a time upper-cased, tested and hashed as two words, the
    // same words the loop below makes.
    if (IsAsciiUpperCaseSimple()) {
        const __m128i asciiOnly = _mm_set1_epi16(static_cast<short>(0xFF80));
        const __m128i belowSmallA = _mm_set1_epi16(L'a' - 1);
        const __m128i aboveSmallZ = _mm_set1_epi16(L'z' + 1);
        const __m128i caseBit = _mm_set1_epi16(0x20);
        const __m128i slash = _mm_set1_epi16(L'/');
        const __m128i tilde = _mm_set1_epi16(L'~');
        const __m128i backslash = _mm_set1_epi16(L'\\');
        const __m128i dot = _mm_set1_epi16(L'.');
        const __m128i space = _mm_set1_epi16(L' ');
        __m128i refusedUnits = _mm_setzero_si128();
        for (; index + 8 <= size; index += 8) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + index));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(block, asciiOnly), _mm_setzero_si128())) != 0xFFFF) {
                takeWord(units + index);
                takeWord(units + index + 4);
                continue;
            }
            const __m128i small =
                _mm_and_si128(_mm_cmpgt_epi16(block, belowSmallA), _mm_cmplt_epi16(block, aboveSmallZ));
            const __m128i upperBlock = _mm_sub_epi16(block, _mm_and_si128(small, caseBit));
            // A backslash after a backslash, a dot or a space: each unit's previous is the unit before
            // it in the block, or the last one taken before the block.
            const __m128i dotOrSpace = _mm_or_si128(_mm_cmpeq_epi16(block, dot), _mm_cmpeq_epi16(block, space));
            const __m128i ending = _mm_or_si128(_mm_cmpeq_epi16(block, backslash), dotOrSpace);
            const __m128i afterEnding =
                _mm_or_si128(_mm_slli_si128(ending, 2), _mm_cvtsi32_si128(EndsNameBadly(previous) ? 0xFFFF : 0));
            refusedUnits = _mm_or_si128(
                refusedUnits, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, slash), _mm_cmpeq_epi16(block, tilde)),
                                           _mm_and_si128(_mm_cmpeq_epi16(block, backslash), afterEnding)));
            made = AddToHash(made, static_cast<std::uint64_t>(_mm_cvtsi128_si64(upperBlock)));
            made = AddToHash(made, static_cast<std::uint64_t>(
                                       _mm_cvtsi128_si64(_mm_unpackhi_epi64(upperBlock, upperBlock))));
            previous = units[index + 7];
        }
        refused |= _mm_movemask_epi8(refusedUnits) != 0;
    }
#endif
    for (; index + 4 <= size; index += 4) {
        takeWord(units + index);
    }
    for (; index < size; ++index) {
        made = AddToHash(made, take(units[index]));
    }
    if (refused || EndsNameBadly(previous)) {
        return false;
    }
    hash = FinishHash(made);
    return true;
}
