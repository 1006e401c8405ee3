#include "playlist/audio_file_paths.h"

#include "playlist/playlist.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

namespace {

constexpr std::size_t ProgressFileInterval = 256;

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Identifies a folder however it was reached, so a junction back to an ancestor is seen.
using FolderIdentity = std::tuple<DWORD, DWORD, DWORD>;

bool GetFolderIdentity(const std::wstring& extendedPath, FolderIdentity& identity) {
    HANDLE handle = CreateFileW(extendedPath.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(handle, &information) != FALSE;
    CloseHandle(handle);
    identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
    return known;
}

struct FolderEntry {
    std::wstring name;
    bool isFolder = false;
};

// One folder's audio files and subfolders, sorted by name; false when it cannot be read.
bool ReadFolderEntries(const std::wstring& folder, const FolderListingControl& control,
                       std::vector<FolderEntry>& entries) {
    entries.clear();
    std::wstring pattern = MakeExtendedLengthPath(folder);
    if (!IsSeparator(pattern.back())) {
        pattern += L'\\';
    }
    pattern += L'*';
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_FILE_NOT_FOUND;  // an empty drive root has not even "."
    }
    std::size_t seen = 0;
    do {
        if ((++seen & 1023) == 0 && control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed)) {
            break;
        }
        const wchar_t* name = data.cFileName;
        if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0))) {
            continue;
        }
        const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (isFolder || IsSupportedAudioPath(name)) {
            entries.push_back({name, isFolder});
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return StrCmpLogicalW(a.name.c_str(), b.name.c_str()) < 0;
    });
    return true;
}

// A full local path that making full would leave as it is: a drive, then names each ended by one
// "\\", none of them "." or ".." or ending in a dot or a space. Most tracks' paths are; they are
// known without asking the system, which a duplicate check over a whole library would feel.
bool IsAlreadyFullPath(const std::wstring& path) {
    if (path.size() < 4 || !((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) ||
        path[1] != L':' || path[2] != L'\\') {
        return false;
    }
    wchar_t previous = L'\\';
    for (std::size_t index = 3; index < path.size(); ++index) {
        const wchar_t c = path[index];
        if (c == L'/' || (c == L'\\' && (previous == L'\\' || previous == L'.' || previous == L' '))) {
            return false;
        }
        previous = c;
    }
    return previous != L'\\' && previous != L'.' && previous != L' ';
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    return IsSeparator(folder.back()) ? folder + name : folder + L'\\' + name;
}

bool IsCancelled(const FolderListingControl& control) {
    return control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed);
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
    std::set<FolderIdentity> listedFolders;
    std::vector<FolderEntry> entries;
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
        FolderIdentity identity;
        if (GetFolderIdentity(MakeExtendedLengthPath(item.path), identity) && !listedFolders.insert(identity).second) {
            ++listing.skippedRepeatCount;
            continue;
        }
        if (!ReadFolderEntries(item.path, control, entries)) {
            if (item.path == root) {
                listing.outcome = FolderListingOutcome::FolderUnreadable;
                return listing;
            }
            listing.unreadableFolders.push_back(item.path);
            continue;
        }
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            pending.push_back({JoinPath(item.path, entry->name), entry->isFolder});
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
    std::wstring full = IsAlreadyFullPath(path) ? path : GetFullFilePath(path);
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
    // Plain ASCII, most names, needs no call into the system.
    if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; })) {
        std::wstring upper = text;
        for (wchar_t& c : upper) {
            if (c >= L'a' && c <= L'z') {
                c = static_cast<wchar_t>(c - L'a' + L'A');
            }
        }
        return upper;
    }
    const int units = static_cast<int>(text.size());
    std::wstring upper(text.size(), L'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.c_str(), units, upper.data(), units, nullptr,
                      nullptr, 0) != units) {
        return text;
    }
    return upper;
}
