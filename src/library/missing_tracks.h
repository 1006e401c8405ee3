#pragma once

// Tracks whose files are gone, and putting them back: which entries are missing, the folders they
// were in, replacing a folder, and matching them against the audio files of another folder by name
// or by tags. Shared by the window and the command-line tool; no window code. Only paths change:
// a repaired track keeps its tags and titles.

#include "library/library.h"
#include "playlist/playlist.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Whether a path names an existing file (not a folder); asked once per distinct path.
using FileExistenceCheck = std::function<bool(const std::wstring& path)>;

// True for a path that names an existing file, local, UNC or longer than MAX_PATH. A folder, an
// access error or a bad name count as missing.
bool DoesTrackFileExist(const std::wstring& path);

// A path that can be missing: not empty and no web or stream address.
bool IsCheckableTrackPath(const std::wstring& path);

// An entry of a playlist whose file is missing, with what the user knows it by.
struct MissingTrack {
    int playlistIndex = -1;
    int trackIndex = -1;
    std::wstring path;
    std::wstring title;       // the tag, else the #EXTINF title
    std::wstring artist;
    int durationSeconds = -1; // the read length, else the #EXTINF one

    bool operator==(const MissingTrack&) const = default;
};

// The missing entries of the given playlists (all when playlistIndices is empty), in playlist and
// track order. fileExists is asked once per distinct path, as Windows compares paths.
std::vector<MissingTrack> FindMissingTracks(const std::vector<Playlist>& playlists,
                                            const std::vector<int>& playlistIndices,
                                            const FileExistenceCheck& fileExists);

// The folder a path lies in, without its last separator ("C:\" keeps it).
std::wstring GetParentFolder(const std::wstring& path);

// A folder to offer for replacement and how many missing entries lie below it.
struct MissingFolder {
    std::wstring folder;
    std::size_t trackCount = 0;
    // The folder most likely moved or renamed as a whole: the deepest one holding a group of
    // missing entries and none of the files that were found.
    bool proposed = false;

    bool operator==(const MissingFolder&) const = default;
};

// The folders that hold the files of the given playlists (all when playlistIndices is empty) that
// are not among missing, each once, as Windows compares paths.
std::vector<std::wstring> ListFoundTrackFolders(const std::vector<Playlist>& playlists,
                                                const std::vector<int>& playlistIndices,
                                                const std::vector<MissingTrack>& missing);

// The folders to offer for the missing entries, in natural order. The entries fall into groups,
// each below the highest folder that holds none of the found files (the parent folder itself when
// it holds found files too); each group's deepest folder holding all of it is proposed. Also
// offered: every parent folder, and every folder below a proposal that two of them share.
std::vector<MissingFolder> ListMissingFolders(const std::vector<MissingTrack>& missing,
                                              const std::vector<std::wstring>& foundFolders = {});

// The position of the proposal covering the most entries (the first of equals), else 0; the size
// of folders when it is empty.
std::size_t FindStartingMissingFolder(const std::vector<MissingFolder>& folders);

// path with the folder from at its start replaced by to; empty when from does not begin it as a
// whole folder, compared as Windows compares paths.
std::wstring ReplacePathFolder(const std::wstring& path, const std::wstring& from, const std::wstring& to);

// How a repair found the new path.
enum class RepairMethod : std::int32_t {
    Replace = 0,  // a folder replaced
    Name = 1,     // the file name, found under a searched folder
    Tags = 2,     // title, artist and length
};

// The command line's name of a method: "replace", "name", "tags".
const wchar_t* GetRepairMethodName(RepairMethod method);

// A new path for one entry.
struct TrackRepair {
    int playlistIndex = -1;
    int trackIndex = -1;
    std::wstring from;
    std::wstring to;
    RepairMethod how = RepairMethod::Replace;

    bool operator==(const TrackRepair&) const = default;
};

// What replacing a folder would do: the missing entries below it ("900") and the repairs for those
// whose new file exists ("842 of 900 found").
struct FolderReplacementPreview {
    std::size_t affectedCount = 0;
    std::vector<TrackRepair> repairs;
};

FolderReplacementPreview PreviewFolderReplacement(const std::vector<MissingTrack>& missing, const std::wstring& from,
                                                  const std::wstring& to, const FileExistenceCheck& fileExists);

// The audio files a search found, indexed by file name.
struct CandidateFiles {
    std::vector<std::wstring> paths;
    // The hash of each path's upper-cased file name with the path's position, sorted by hash: an
    // index of a whole disk makes no string per file.
    std::vector<std::pair<std::uint64_t, std::size_t>> nameHashes;
};

CandidateFiles IndexCandidateFiles(std::vector<std::wstring> paths);

enum class MatchOutcome : std::int32_t {
    Found = 0,
    Tie = 1,       // several fit equally well: the user chooses
    NotFound = 2,
};

struct TrackMatch {
    MatchOutcome outcome = MatchOutcome::NotFound;
    std::wstring path;                   // when found
    std::vector<std::wstring> tiedPaths; // when tied, in natural order: the first tiedLimit of them
    std::size_t tiedCount = 0;           // when tied: how many fit, tiedPaths or not
    RepairMethod how = RepairMethod::Name;

    bool operator==(const TrackMatch&) const = default;
};

// The candidate with the missing entry's file name (without regard to case). Of several, the one
// whose folders match most of the missing path's last folders wins; candidates that match equally
// many are a tie, of which tiedPaths keeps the first tiedLimit in natural order.
TrackMatch MatchTrackByName(const CandidateFiles& candidates, const std::wstring& missingPath,
                            std::size_t tiedLimit = static_cast<std::size_t>(-1));

// The tags a candidate file was read for.
struct CandidateTags {
    std::wstring path;
    std::wstring title;
    std::wstring artist;
    int durationSeconds = -1;
};

// The candidate with the entry's extension, title and artist (without regard to case) and a length
// within 2 seconds of the entry's. An entry without a title, artist or length matches nothing.
TrackMatch MatchTrackByTags(const std::vector<CandidateTags>& candidates, const MissingTrack& missing);

// Whether the tags of candidates with this extension are worth reading: some entry still
// unmatched has it and the title, artist and length a match needs.
bool NeedsTagsForExtension(const std::vector<MissingTrack>& unmatched, const std::wstring& candidatePath);

// Matches every entry by name; a cancel ends early, leaving the rest NotFound.
std::vector<TrackMatch> MatchMissingTracksByName(const std::vector<MissingTrack>& missing,
                                                 const CandidateFiles& candidates,
                                                 const std::atomic<bool>* cancel = nullptr);

// Puts each repair's new path into its track where the track still has the old one, and marks the
// playlist modified; tags and titles stay. Returns how many tracks changed.
std::size_t ApplyTrackRepairs(std::vector<Playlist>& playlists, const std::vector<TrackRepair>& repairs);

// The same as a library operation: the change reports the playlists and their tracks changed, with
// the selected playlist's repaired rows to select.
LibraryChange RepairTrackPaths(Library& library, const std::vector<TrackRepair>& repairs);

// A track of a playlist, to remove.
struct TrackPosition {
    int playlistIndex = -1;
    int trackIndex = -1;

    bool operator==(const TrackPosition&) const = default;
};

// Removes the tracks from their playlists, which become modified.
LibraryChange RemoveTracksFromPlaylists(Library& library, const std::vector<TrackPosition>& positions);
