/*
 * Finds playlist entries whose files are gone and works out new paths for them; the only track
 * field a repair changes is the path. FindMissingTracks builds the MissingTrack list that the rest
 * consumes. ListFoundTrackFolders and ListMissingFolders turn that list into folders to offer.
 * ReplacePathFolder and PreviewFolderReplacement test a folder swap, and IndexCandidateFiles with
 * MatchTrackByName or MatchTrackByTags searches another folder's files. The resulting TrackRepair
 * values are written by ApplyTrackRepairs or RepairTrackPaths, each only where the track still
 * holds the path it was planned from, while RemoveTracksFromPlaylists drops entries instead.
 */
#include "library/missing_tracks.h"

#include "playlist/audio_file_paths.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b) {
    // The comparison is ordinal with case ignored, so no locale rules apply. The explicit lengths
    // mean the whole strings are compared; this is used for tag titles and artists.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::wstring WithBackslashes(std::wstring path) {
    // Paths may mix '/' and '\\', but the folder code below looks only for '\\', so paths are
    // normalized with this before being split or compared.
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

// The length of "C:\" or "\\server\share" at the start of path; 0 for none.
std::size_t GetRootLength(const std::wstring& path) {
    // A drive root: "C:\Music" gives 3. A bare "C:" or "C:file" has no root here and gives 0.
    if (path.size() >= 3 && path[1] == L':' && IsSeparator(path[2])) {
        return 3;
    }
    // A UNC root is the server name, one separator, then the share name. For "\\srv\music\a.mp3"
    // the scan stops at 5, steps to 6, then stops at 11, so the root is "\\srv\music" and the
    // separator after the share is left out.
    if (path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        std::size_t end = 2;
        for (int part = 0; part < 2; ++part) {
            while (end < path.size() && !IsSeparator(path[end])) {
                ++end;
            }
            if (part == 0 && end < path.size()) {
                ++end;
            }
        }
        return end;
    }
    return 0;
}

std::size_t FindFileNameStart(const std::wstring& path) {
    // Either separator counts, so this works before and after WithBackslashes; a path with no
    // separator is all file name.
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? 0 : separator + 1;
}

std::wstring_view GetFileNameOf(const std::wstring& path) {
    return std::wstring_view(path).substr(FindFileNameStart(path));
}

// The hash of the upper-cased file name of path.
std::uint64_t HashFileName(const std::wstring& path) {
    return HashUpperCase(GetFileNameOf(path));
}

std::wstring GetExtensionKey(const std::wstring& path) {
    const std::size_t nameStart = FindFileNameStart(path);
    // The dot must lie inside the file name: for "C:\a.b\file" the dot at 4 comes before the name
    // at 7, giving no extension. The key keeps the dot (".MP3" style) and is empty for names
    // without one, so such names compare equal to each other.
    const std::size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || dot < nameStart) {
        return {};
    }
    return MakeFileSystemUpperCase(path.substr(dot));
}

// Folder names of an upper-cased path from the innermost outwards, the file name left out.
std::vector<std::wstring_view> GetFoldersInnermostFirst(const std::wstring& upperPath) {
    std::vector<std::wstring_view> folders;
    std::size_t end = FindFileNameStart(upperPath);
    const std::size_t root = GetRootLength(upperPath);
    // This walks backwards one folder at a time, with end just after a separator. For
    // "C:\MUSIC\ROCK\A.MP3" it yields "ROCK", then "MUSIC", and stops once end reaches the root at
    // 3.
    while (end > 0 && end > root) {
        const std::size_t folderEnd = end - 1;  // at the separator
        std::size_t start = folderEnd;
        while (start > 0 && !IsSeparator(upperPath[start - 1])) {
            --start;
        }
        // A folder that would start inside the root is part of the root, like a UNC share name,
        // and is never listed.
        if (start < root) {
            break;
        }
        // The views point into upperPath, so that string must outlive the returned vector.
        folders.push_back(std::wstring_view(upperPath).substr(start, folderEnd - start));
        end = start;
    }
    return folders;
}

TrackMatch MakeTie(std::vector<std::wstring> paths, RepairMethod how) {
    // The tied paths are sorted naturally, so the order shown does not depend on the order of the
    // candidates.
    std::sort(paths.begin(), paths.end(), ComesBeforeNaturally);
    TrackMatch match;
    match.outcome = MatchOutcome::Tie;
    match.tiedCount = paths.size();
    match.tiedPaths = std::move(paths);
    match.how = how;
    return match;
}

// How many of the missing path's last folders (upper-cased, innermost first) the candidate's last
// folders repeat, read in place: a name with thousands of candidates makes no string for each.
std::size_t CountMatchingLastFoldersInPlace(const std::vector<std::wstring_view>& missingFolders,
                                            const std::wstring& candidatePath) {
    // This mirrors GetFoldersInnermostFirst on the candidate but compares each folder as soon as
    // it is cut out. Only an unbroken run of trailing folders scores, and the count never exceeds
    // missingFolders.size().
    const std::size_t root = GetRootLength(candidatePath);
    std::size_t end = FindFileNameStart(candidatePath);
    std::size_t count = 0;
    while (count < missingFolders.size() && end > 0 && end > root) {
        const std::size_t folderEnd = end - 1;  // at the separator
        std::size_t start = folderEnd;
        while (start > 0 && !IsSeparator(candidatePath[start - 1])) {
            --start;
        }
        if (start < root ||
            !IsEqualUpperCase(std::wstring_view(candidatePath).substr(start, folderEnd - start), missingFolders[count])) {
            break;
        }
        ++count;
        end = start;
    }
    return count;
}

TrackMatch MakeFound(const std::wstring& path, RepairMethod how) {
    TrackMatch match;
    match.outcome = MatchOutcome::Found;
    match.path = path;
    match.how = how;
    return match;
}

// One number for a playlist and a row in it.
std::uint64_t MakePositionKey(int playlistIndex, int trackIndex) {
    // The playlist index goes in the high 32 bits and the row in the low 32 bits: playlist 2, row
    // 5 gives (2 << 32) | 5. Casting through uint32 first zero-extends, so a negative index cannot
    // spill sign bits into the other half.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(playlistIndex)) << 32) |
           static_cast<std::uint32_t>(trackIndex);
}

// The valid indices of playlistIndices, or every playlist when it is empty.
std::vector<int> ChooseAllWhenEmpty(const std::vector<Playlist>& playlists, const std::vector<int>& playlistIndices) {
    std::vector<int> chosen;
    // An empty selection means every playlist. Otherwise out-of-range indices are dropped, while
    // the order and any repeats are kept.
    if (playlistIndices.empty()) {
        for (std::size_t index = 0; index < playlists.size(); ++index) {
            chosen.push_back(static_cast<int>(index));
        }
        return chosen;
    }
    for (int index : playlistIndices) {
        if (index >= 0 && static_cast<std::size_t>(index) < playlists.size()) {
            chosen.push_back(index);
        }
    }
    return chosen;
}

// Whether the upper-cased folder is folder or lies below it, as whole folder names.
bool IsSameOrAncestorFolder(const std::wstring& ancestor, const std::wstring& folder) {
    // A string prefix is not enough. "C:\MUSIC" is a prefix of "C:\MUSICAL" but not its ancestor,
    // because the next character is 'A', not '\\'. A root such as "C:\" ends in a separator and so
    // is an ancestor of every path that starts with it.
    if (folder.size() < ancestor.size() || folder.compare(0, ancestor.size(), ancestor) != 0) {
        return false;
    }
    return folder.size() == ancestor.size() || ancestor.back() == L'\\' || folder[ancestor.size()] == L'\\';
}

bool IsValidPosition(const std::vector<Playlist>& playlists, int playlistIndex, int trackIndex) {
    // The indices are checked left to right, so a negative value fails before it is cast or used
    // to index.
    return playlistIndex >= 0 && static_cast<std::size_t>(playlistIndex) < playlists.size() && trackIndex >= 0 &&
           static_cast<std::size_t>(trackIndex) < playlists[static_cast<std::size_t>(playlistIndex)].tracks.size();
}

}  // namespace

bool DoesTrackFileExist(const std::wstring& path) {
    // An empty path counts as missing without asking Windows.
    if (path.empty()) {
        return false;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Paths shorter than MAX_PATH go to Windows as they are. Longer ones are made full and turned
    // into extended-length form, which is not held to the MAX_PATH limit.
    const std::wstring full = path.size() < MAX_PATH ? path : MakeExtendedLengthPath(GetFullFilePath(path));
    if (!GetFileAttributesExW(full.c_str(), GetFileExInfoStandard, &data)) {
        return false;
    }
    // Any failure of the attribute query counts as missing, and so does a folder.
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsCheckableTrackPath(const std::wstring& path) {
    return !path.empty() && !IsWebAddress(path);
}

std::vector<MissingTrack> FindMissingTracks(const std::vector<Playlist>& playlists,
                                            const std::vector<int>& playlistIndices,
                                            const FileExistenceCheck& fileExists) {
    // This makes the same choice as ChooseAllWhenEmpty, except that out-of-range indices are
    // skipped inside the loop instead.
    std::vector<int> chosen = playlistIndices;
    if (chosen.empty()) {
        for (std::size_t index = 0; index < playlists.size(); ++index) {
            chosen.push_back(static_cast<int>(index));
        }
    }
    std::unordered_map<std::wstring, bool> existence;
    std::vector<MissingTrack> missing;
    for (int playlistIndex : chosen) {
        if (playlistIndex < 0 || static_cast<std::size_t>(playlistIndex) >= playlists.size()) {
            continue;
        }
        const Playlist& playlist = playlists[static_cast<std::size_t>(playlistIndex)];
        for (std::size_t trackIndex = 0; trackIndex < playlist.tracks.size(); ++trackIndex) {
            const Track& track = playlist.tracks[trackIndex];
            if (!IsCheckableTrackPath(track.path)) {
                continue;
            }
            // The cache is keyed by MakePathComparisonKey, so paths that give equal keys share one
            // fileExists call across all playlists. A missing file is still reported at each row
            // that holds it.
            const auto [known, added] = existence.try_emplace(MakePathComparisonKey(track.path), false);
            if (added) {
                known->second = fileExists(track.path);
            }
            if (known->second) {
                continue;
            }
            MissingTrack entry;
            entry.playlistIndex = playlistIndex;
            entry.trackIndex = static_cast<int>(trackIndex);
            entry.path = track.path;
            // The title falls back to the #EXTINF text, and the length to the #EXTINF length, when
            // the tag values are empty or negative. This gives tag matching something to compare.
            entry.title = track.title.empty() ? track.extinfText : track.title;
            entry.artist = track.artist;
            entry.durationSeconds = track.durationSeconds >= 0 ? track.durationSeconds : track.extinfDuration;
            missing.push_back(std::move(entry));
        }
    }
    return missing;
}

std::wstring GetParentFolder(const std::wstring& path) {
    // The root is kept whole: "C:\a.mp3" gives "C:\" (separator 2, root 3), and "C:\Music\a.mp3"
    // gives "C:\Music". A bare root, or a path without separators, gives empty, which ends the
    // ancestor walks in ListMissingFolders.
    const std::size_t root = GetRootLength(path);
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos || path.size() <= root) {
        return {};
    }
    return path.substr(0, std::max(separator, root));
}

std::vector<std::wstring> ListFoundTrackFolders(const std::vector<Playlist>& playlists,
                                                const std::vector<int>& playlistIndices,
                                                const std::vector<MissingTrack>& missing) {
    // Missing entries are excluded by position, not by path, so a row is skipped only where
    // FindMissingTracks reported it.
    std::unordered_set<std::uint64_t> missingPositions;
    for (const MissingTrack& entry : missing) {
        missingPositions.insert(MakePositionKey(entry.playlistIndex, entry.trackIndex));
    }
    std::unordered_set<std::wstring> seen;
    std::vector<std::wstring> folders;
    for (int playlistIndex : ChooseAllWhenEmpty(playlists, playlistIndices)) {
        const Playlist& playlist = playlists[static_cast<std::size_t>(playlistIndex)];
        for (std::size_t trackIndex = 0; trackIndex < playlist.tracks.size(); ++trackIndex) {
            const std::wstring& path = playlist.tracks[trackIndex].path;
            if (!IsCheckableTrackPath(path) ||
                missingPositions.count(MakePositionKey(playlistIndex, static_cast<int>(trackIndex))) != 0) {
                continue;
            }
            // Duplicates are detected on the upper-cased folder, and the first spelling met is the
            // one returned.
            std::wstring folder = GetParentFolder(WithBackslashes(path));
            if (!folder.empty() && seen.insert(MakeFileSystemUpperCase(folder)).second) {
                folders.push_back(std::move(folder));
            }
        }
    }
    return folders;
}

std::vector<MissingFolder> ListMissingFolders(const std::vector<MissingTrack>& missing,
                                              const std::vector<std::wstring>& foundFolders) {
    // There is one record per upper-cased folder, both for the parents of missing entries and for
    // every ancestor above them. Once ancestors are added, trackCount is the number of missing
    // entries anywhere below.
    struct FolderCount {
        std::wstring folder;
        std::size_t trackCount = 0;
        std::size_t childFolderCount = 0;  // parent folders of missing entries below it
        bool isParent = false;
        bool proposed = false;
    };
    // Every folder that holds a found file, however deep.
    std::unordered_set<std::wstring> holdingFound;
    // holdingFound receives each found folder and all of its ancestors, up to where
    // GetParentFolder gives empty.
    for (const std::wstring& found : foundFolders) {
        for (std::wstring key = MakePathComparisonKey(found); !key.empty();
             key = GetParentFolder(key)) {
            if (!holdingFound.insert(key).second) {
                break;  // its ancestors are in already
            }
        }
    }
    std::map<std::wstring, FolderCount> folders;
    for (const MissingTrack& entry : missing) {
        const std::wstring parent = GetParentFolder(WithBackslashes(entry.path));
        if (parent.empty()) {
            continue;
        }
        // Spellings of one folder share a record, and the last spelling seen becomes its display
        // name.
        FolderCount& count = folders[MakeFileSystemUpperCase(parent)];
        count.folder = parent;
        count.isParent = true;
        ++count.trackCount;
    }
    struct ParentFolder {
        std::wstring key;
        std::wstring folder;
        std::size_t trackCount = 0;  // its own entries
    };
    // This snapshot holds the parents alone, taken before the loop below adds ancestors to folders
    // and raises their trackCount. Reading folders directly would treat ancestors as parents, and
    // would count a parent's entries twice when that parent is also an ancestor of another parent.
    std::vector<ParentFolder> parents;
    for (const auto& [key, count] : folders) {
        parents.push_back({key, count.folder, count.trackCount});
    }
    // Each group is named by its highest folder without found files and gathers the deepest folder
    // holding all of its parent folders.
    std::map<std::wstring, std::wstring> deepestOfGroup;
    for (const auto& [parentKey, parent, trackCount] : parents) {
        std::wstring groupKey = parentKey;
        // Each ancestor gains this parent's own entries and one more child folder. groupKey climbs
        // while neither it nor the ancestor holds found files, stopping at the highest found-free
        // folder, or staying the parent itself if the parent holds found files. Every ancestor of
        // a found folder is in holdingFound, so the climb never resumes higher up.
        for (std::wstring ancestor = GetParentFolder(parent); !ancestor.empty(); ancestor = GetParentFolder(ancestor)) {
            const std::wstring key = MakeFileSystemUpperCase(ancestor);
            FolderCount& count = folders[key];
            if (count.folder.empty()) {
                count.folder = ancestor;
            }
            count.trackCount += trackCount;
            ++count.childFolderCount;
            if (holdingFound.count(groupKey) == 0 && holdingFound.count(key) == 0) {
                groupKey = key;
            }
        }
        // A group's first parent is its deepest folder, and each later parent raises it until it
        // covers that parent. Example: with found files in C:\MUSIC\POP and missing ones in
        // C:\MUSIC\ROCK\A and C:\MUSIC\ROCK\B, both group under C:\MUSIC\ROCK, because C:\MUSIC
        // holds found files. The deepest folder rises from ...\ROCK\A to C:\MUSIC\ROCK.
        const auto [deepest, added] = deepestOfGroup.try_emplace(groupKey, parentKey);
        if (!added) {
            while (!IsSameOrAncestorFolder(deepest->second, parentKey)) {
                deepest->second = GetParentFolder(deepest->second);
            }
        }
    }
    std::vector<std::wstring> proposals;
    for (const auto& [groupKey, deepest] : deepestOfGroup) {
        // Each group gives exactly one proposal. Its record already exists, because the deepest
        // folder is a parent or an ancestor added above.
        folders[deepest].proposed = true;
        proposals.push_back(deepest);
    }
    // A shared folder above its group's proposal holds the very same entries: only those below it
    // tell the user something.
    const auto isAboveProposal = [&proposals](const std::wstring& key) {
        return std::any_of(proposals.begin(), proposals.end(), [&key](const std::wstring& proposal) {
            return proposal != key && IsSameOrAncestorFolder(key, proposal);
        });
    };
    std::vector<MissingFolder> offered;
    for (const auto& [key, count] : folders) {
        // A folder is offered when it is a parent, a proposal, or shared. Shared means two or more
        // parents below it, no found files inside, and not strictly above a proposal. In the
        // example above, C:\MUSIC has two parents below but holds found files, so only A, B and
        // C:\MUSIC\ROCK are offered.
        const bool shared = count.childFolderCount >= 2 && holdingFound.count(key) == 0 && !isAboveProposal(key);
        if (count.isParent || count.proposed || shared) {
            offered.push_back({count.folder, count.trackCount, count.proposed});
        }
    }
    // The sort uses the display spelling, not the upper-cased key.
    std::sort(offered.begin(), offered.end(),
              [](const MissingFolder& a, const MissingFolder& b) { return ComesBeforeNaturally(a.folder, b.folder); });
    return offered;
}

std::size_t FindStartingMissingFolder(const std::vector<MissingFolder>& folders) {
    if (folders.empty()) {
        return 0;
    }
    std::size_t start = 0;
    bool anyProposed = false;
    for (std::size_t index = 0; index < folders.size(); ++index) {
        // The strict > keeps the first proposal among equal counts. With no proposal at all, start
        // stays 0.
        if (folders[index].proposed && (!anyProposed || folders[index].trackCount > folders[start].trackCount)) {
            start = index;
            anyProposed = true;
        }
    }
    return start;
}

std::wstring ReplacePathFolder(const std::wstring& path, const std::wstring& from, const std::wstring& to) {
    // Empty inputs give no replacement, the same result as a path that does not lie below from.
    if (from.empty() || to.empty() || path.empty()) {
        return {};
    }
    std::wstring fromKey = MakeFileSystemUpperCase(WithBackslashes(from));
    // Trailing separators are dropped so "D:\Old\" and "D:\Old" behave alike. A root keeps its
    // separator: "D:\" has length 3, equal to its root length.
    while (fromKey.size() > 1 && fromKey.back() == L'\\' && fromKey.size() > GetRootLength(fromKey)) {
        fromKey.pop_back();
    }
    const std::wstring normalPath = WithBackslashes(path);
    const std::wstring pathKey = MakeFileSystemUpperCase(normalPath);
    if (pathKey.size() < fromKey.size() || pathKey.compare(0, fromKey.size(), fromKey) != 0) {
        return {};
    }
    // from must end at a folder boundary: "D:\OLD" matches "D:\OLD\X\A.MP3" but not
    // "D:\OLDER\A.MP3". A from that still ends in a separator, such as a root, is a boundary by
    // itself.
    const bool wholeFolder =
        fromKey.back() == L'\\' || pathKey.size() == fromKey.size() || pathKey[fromKey.size()] == L'\\';
    if (!wholeFolder) {
        return {};
    }
    // The remainder is cut from the normalized path, not from the key, so the rest of the path
    // keeps its own case.
    std::wstring remainder = normalPath.substr(fromKey.size());
    std::wstring replaced = to;
    const bool toEndsWithSeparator = IsSeparator(replaced.back());
    const bool remainderStartsWithSeparator = !remainder.empty() && remainder.front() == L'\\';
    // Exactly one separator joins to and the remainder. From "D:\Old" to "E:\New",
    // "d:\old\x\a.mp3" leaves "\x\a.mp3" and gives "E:\New\x\a.mp3". A to of "E:\New\" drops the
    // remainder's separator instead, and a from of "D:\" leaves "old\x\a.mp3", so one separator is
    // added.
    if (toEndsWithSeparator && remainderStartsWithSeparator) {
        remainder.erase(0, 1);
    } else if (!toEndsWithSeparator && !remainderStartsWithSeparator && !remainder.empty()) {
        replaced += L'\\';
    }
    return replaced + remainder;
}

const wchar_t* GetRepairMethodName(RepairMethod method) {
    switch (method) {
    case RepairMethod::Name: return L"name";
    case RepairMethod::Tags: return L"tags";
    case RepairMethod::Replace:
    // Any value outside the enumerators also gives "replace".
    default: return L"replace";
    }
}

FolderReplacementPreview PreviewFolderReplacement(const std::vector<MissingTrack>& missing, const std::wstring& from,
                                                  const std::wstring& to, const FileExistenceCheck& fileExists) {
    FolderReplacementPreview preview;
    // Lookups are cached by comparison key, as in FindMissingTracks, because several entries can
    // map onto the same new path.
    std::unordered_map<std::wstring, bool> existence;
    for (const MissingTrack& entry : missing) {
        const std::wstring replaced = ReplacePathFolder(entry.path, from, to);
        if (replaced.empty()) {
            continue;
        }
        // affectedCount counts every entry below from, found or not. Only entries whose new file
        // exists become repairs, so repairs.size() out of affectedCount is the found share.
        ++preview.affectedCount;
        const auto [known, added] = existence.try_emplace(MakePathComparisonKey(replaced), false);
        if (added) {
            known->second = fileExists(replaced);
        }
        if (known->second) {
            preview.repairs.push_back({entry.playlistIndex, entry.trackIndex, entry.path, replaced, RepairMethod::Replace});
        }
    }
    return preview;
}

CandidateFiles IndexCandidateFiles(std::vector<std::wstring> paths) {
    CandidateFiles candidates;
    candidates.paths = std::move(paths);
    candidates.nameHashes.reserve(candidates.paths.size());
    for (std::size_t index = 0; index < candidates.paths.size(); ++index) {
        // The pairs sort by hash and then by position, so equal hashes sit together in path order.
        candidates.nameHashes.emplace_back(HashFileName(candidates.paths[index]), index);
    }
    std::sort(candidates.nameHashes.begin(), candidates.nameHashes.end());
    return candidates;
}

TrackMatch MatchTrackByName(const CandidateFiles& candidates, const std::wstring& missingPath, std::size_t tiedLimit) {
    const std::uint64_t hash = HashFileName(missingPath);
    // (hash, 0) sorts before every pair with that hash, so lower_bound lands on the first of them.
    const auto first = std::lower_bound(candidates.nameHashes.begin(), candidates.nameHashes.end(),
                                        std::pair<std::uint64_t, std::size_t>(hash, 0));
    std::vector<std::size_t> sameName;
    const std::wstring_view missingName = GetFileNameOf(missingPath);
    for (auto entry = first; entry != candidates.nameHashes.end() && entry->first == hash; ++entry) {
        // Names that only share a hash are told apart here.
        if (IsEqualUpperCase(GetFileNameOf(candidates.paths[entry->second]), missingName)) {
            sameName.push_back(entry->second);
        }
    }
    // No candidate has this name, so the default NotFound match is returned.
    if (sameName.empty()) {
        return {};
    }
    if (sameName.size() == 1) {
        return MakeFound(candidates.paths[sameName.front()], RepairMethod::Name);
    }
    // Several files share the name, so they are ranked by how many of the missing path's folders,
    // innermost first, their own folders repeat. missingKey must outlive missingFolders, whose
    // views point into it.
    const std::wstring missingKey = MakeFileSystemUpperCase(WithBackslashes(missingPath));
    const std::vector<std::wstring_view> missingFolders = GetFoldersInnermostFirst(missingKey);
    std::size_t bestScore = 0;
    std::vector<std::size_t> best;
    for (std::size_t index : sameName) {
        const std::size_t score = CountMatchingLastFoldersInPlace(missingFolders, candidates.paths[index]);
        // Example: for D:\Music\Rock\Album\a.mp3 the folders are ALBUM, ROCK, MUSIC.
        // E:\Rock\Album\a.mp3 scores 2 and E:\Pop\Album\a.mp3 scores 1, so the first is found. If
        // every candidate scores 0, they are all tied.
        if (best.empty() || score > bestScore) {
            bestScore = score;
            best.assign(1, index);
        } else if (score == bestScore) {
            best.push_back(index);
        }
    }
    if (best.size() == 1) {
        return MakeFound(candidates.paths[best.front()], RepairMethod::Name);
    }
    // Only the first tiedLimit are put in order and copied: the rest are counted.
    const std::size_t kept = std::min(tiedLimit, best.size());
    const auto naturally = [&candidates](std::size_t a, std::size_t b) {
        return ComesBeforeNaturally(candidates.paths[a], candidates.paths[b]);
    };
    std::partial_sort(best.begin(), best.begin() + static_cast<std::ptrdiff_t>(kept), best.end(), naturally);
    TrackMatch match;
    match.outcome = MatchOutcome::Tie;
    // tiedCount counts every tied candidate even when tiedLimit keeps fewer paths. A tiedLimit of
    // 0 gives a tie with no paths.
    match.tiedCount = best.size();
    match.how = RepairMethod::Name;
    match.tiedPaths.reserve(kept);
    for (std::size_t position = 0; position < kept; ++position) {
        match.tiedPaths.push_back(candidates.paths[best[position]]);
    }
    return match;
}

TrackMatch MatchTrackByTags(const std::vector<CandidateTags>& candidates, const MissingTrack& missing) {
    // Lengths may differ by up to 2 seconds either way: an entry of 200 seconds accepts 198 to
    // 202.
    constexpr int LengthTolerance = 2;
    // Without a title, an artist and a known length nothing is compared, and NotFound is returned.
    if (missing.title.empty() || missing.artist.empty() || missing.durationSeconds < 0) {
        return {};
    }
    // The extension is part of the match, so the same tags in another format do not match. An
    // entry without an extension matches only candidates without one.
    const std::wstring extension = GetExtensionKey(missing.path);
    std::vector<std::wstring> fitting;
    for (const CandidateTags& candidate : candidates) {
        if (candidate.durationSeconds < 0 ||
            std::abs(candidate.durationSeconds - missing.durationSeconds) > LengthTolerance ||
            !EqualIgnoringCase(candidate.title, missing.title) || !EqualIgnoringCase(candidate.artist, missing.artist) ||
            GetExtensionKey(candidate.path) != extension) {
            continue;
        }
        fitting.push_back(candidate.path);
    }
    if (fitting.empty()) {
        return {};
    }
    if (fitting.size() == 1) {
        return MakeFound(fitting.front(), RepairMethod::Tags);
    }
    // Unlike MatchTrackByName, every tied path is kept, sorted naturally in MakeTie.
    return MakeTie(std::move(fitting), RepairMethod::Tags);
}

bool NeedsTagsForExtension(const std::vector<MissingTrack>& unmatched, const std::wstring& candidatePath) {
    const std::wstring extension = GetExtensionKey(candidatePath);
    // These are the same conditions MatchTrackByTags checks before comparing, so tags are read
    // only when some unmatched entry could use them.
    return std::any_of(unmatched.begin(), unmatched.end(), [&extension](const MissingTrack& entry) {
        return !entry.title.empty() && !entry.artist.empty() && entry.durationSeconds >= 0 &&
               GetExtensionKey(entry.path) == extension;
    });
}

std::vector<TrackMatch> MatchMissingTracksByName(const std::vector<MissingTrack>& missing,
                                                 const CandidateFiles& candidates, const std::atomic<bool>* cancel) {
    std::vector<TrackMatch> matches(missing.size());
    for (std::size_t index = 0; index < missing.size(); ++index) {
        // The flag is read with a relaxed load every 256 entries, starting with the first. Entries
        // after a cancel keep the default NotFound match.
        if ((index & 255) == 0 && cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            break;
        }
        // The default tiedLimit keeps every tied path.
        matches[index] = MatchTrackByName(candidates, missing[index].path);
    }
    return matches;
}

std::size_t ApplyTrackRepairs(std::vector<Playlist>& playlists, const std::vector<TrackRepair>& repairs) {
    std::size_t changed = 0;
    for (const TrackRepair& repair : repairs) {
        // Empty targets, and positions that no longer exist, are skipped without being counted.
        if (repair.to.empty() || !IsValidPosition(playlists, repair.playlistIndex, repair.trackIndex)) {
            continue;
        }
        Playlist& playlist = playlists[static_cast<std::size_t>(repair.playlistIndex)];
        const auto trackIndex = static_cast<std::size_t>(repair.trackIndex);
        // A track changed since the repair was planned keeps what it has.
        if (playlist.tracks[trackIndex].path != repair.from || repair.from == repair.to) {
            continue;
        }
        // The path comparison above is exact, so a track whose path differs from from only in case
        // is left as is. A repair whose from equals its to is neither applied nor counted.
        playlist.tracks.EditTrack(trackIndex).path = repair.to;
        playlist.isModified = true;
        ++changed;
    }
    return changed;
}

LibraryChange RepairTrackPaths(Library& library, const std::vector<TrackRepair>& repairs) {
    LibraryChange change;
    // When nothing changed, the default change is returned without the applied flag set.
    if (ApplyTrackRepairs(library.playlists, repairs) == 0) {
        return change;
    }
    change.applied = true;
    change.playlistList = true;
    change.tracks = true;
    change.playlistIndex = library.selectedPlaylistIndex;
    // Rows to select are the selected playlist's rows whose path now equals a repair's target,
    // checked against the playlists after the repairs.
    for (const TrackRepair& repair : repairs) {
        if (repair.playlistIndex == library.selectedPlaylistIndex &&
            IsValidPosition(library.playlists, repair.playlistIndex, repair.trackIndex) &&
            library.playlists[static_cast<std::size_t>(repair.playlistIndex)]
                    .tracks[static_cast<std::size_t>(repair.trackIndex)]
                    .path == repair.to) {
            change.rowsToSelect.push_back(repair.trackIndex);
        }
    }
    // Several repairs may name one row, so the rows are sorted and made unique.
    std::sort(change.rowsToSelect.begin(), change.rowsToSelect.end());
    change.rowsToSelect.erase(std::unique(change.rowsToSelect.begin(), change.rowsToSelect.end()),
                              change.rowsToSelect.end());
    return change;
}

LibraryChange RemoveTracksFromPlaylists(Library& library, const std::vector<TrackPosition>& positions) {
    // std::map groups the rows per playlist and visits playlists in ascending index. Out-of-range
    // positions are dropped here.
    std::map<int, std::vector<int>> rowsByPlaylist;
    for (const TrackPosition& position : positions) {
        if (IsValidPosition(library.playlists, position.playlistIndex, position.trackIndex)) {
            rowsByPlaylist[position.playlistIndex].push_back(position.trackIndex);
        }
    }
    LibraryChange change;
    for (const auto& [playlistIndex, rows] : rowsByPlaylist) {
        // Rows are removed one playlist at a time. A playlist where nothing is applied leaves the
        // change as it was.
        const LibraryChange removed = DeleteTracks(library, playlistIndex, rows);
        if (!removed.applied) {
            continue;
        }
        change.applied = true;
        change.playlistList = true;
        change.tracks = true;
        // The reported playlist and its rows come from the first applied playlist while
        // playlistIndex is still negative. They come from the selected playlist whenever that one
        // is applied, which overrides the earlier choice.
        if (playlistIndex == library.selectedPlaylistIndex || change.playlistIndex < 0) {
            change.playlistIndex = playlistIndex;
            change.rowsToSelect = removed.rowsToSelect;
        }
    }
    return change;
}
