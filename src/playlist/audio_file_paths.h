#pragma once

// Audio files on disk: listing a folder tree, and comparing paths as Windows does.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class FolderListingOutcome : std::int32_t {
    Listed = 0,
    Cancelled = 1,       // the paths found before the cancel are kept
    FolderNotFound = 2,  // the folder does not exist, or is a file
    FolderUnreadable = 3,
};

struct AudioFolderListing {
    FolderListingOutcome outcome = FolderListingOutcome::Listed;
    // Supported audio files as full paths, folder by folder in natural order ("2" before "10"),
    // each folder's files and subfolders mixed by name as Explorer shows them.
    std::vector<std::wstring> paths;
    std::vector<std::wstring> unreadableFolders;  // below the listed folder
    std::size_t skippedRepeatCount = 0;  // folders reached a second time through a junction or link
};

struct FolderListingControl {
    const std::atomic<bool>* cancel = nullptr;  // checked before every folder and now and then within one
    // Called on the listing thread after every few hundred files and every folder.
    std::function<void(std::size_t filesFound, const std::wstring& folder)> reportProgress;
};

// Lists the supported audio files under folder (a full path; local, UNC or longer than MAX_PATH),
// subfolders included. A folder reached again through a junction or link is skipped, so a tree
// with loops ends.
AudioFolderListing ListAudioFilesUnderFolder(const std::wstring& folder, const FolderListingControl& control = {});

// Whether a comes before b in natural path order: folder name by folder name, numbers by value.
bool ComesBeforeNaturally(const std::wstring& a, const std::wstring& b);

// The form in which two paths of the same file are equal as Windows compares them: made full,
// "/" read as "\", repeated separators and "." and ".." resolved, and upper-cased by the invariant
// table file systems use. Web addresses are returned unchanged. Short (8.3) names are not expanded.
std::wstring MakePathComparisonKey(const std::wstring& path);

// text upper-cased by the invariant table, as file systems compare names; text unchanged when the
// system cannot map it.
std::wstring MakeFileSystemUpperCase(const std::wstring& text);

// FNV-1a hashes of comparison keys, so that many paths can be sorted into those that might name the
// same file and those that cannot before any key is made. HashPathComparisonKey hashes text as it
// stands; HashUpperCase hashes text as MakeFileSystemUpperCase would make it; TryHashPathComparisonKey
// hashes the key of path where that needs no key made (a full path, a web address, nothing), else
// returns false: also for a full path with a "~", which may be a short (8.3) name that only the
// file system can expand.
std::uint64_t HashPathComparisonKey(std::wstring_view key);
std::uint64_t HashUpperCase(std::wstring_view text);
bool TryHashPathComparisonKey(const std::wstring& path, std::uint64_t& hash);

// Whether a and b are equal once upper-cased as MakeFileSystemUpperCase does, without making either:
// a full path and a comparison key are compared so.
bool IsEqualUpperCase(std::wstring_view a, std::wstring_view b);

// The same path in the "\\?\" form that file functions accept beyond MAX_PATH.
std::wstring MakeExtendedLengthPath(const std::wstring& fullPath);
