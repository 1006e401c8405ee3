/*
 * Implements the missing and relink commands on either a playlist file or a .json state file, both
 * loaded into an AppState. Missing prints, as JSON, each track whose file does not exist. Relink
 * repairs tracks in three stages: first by folder replacements, then by file name within the
 * search folders, and last, optionally, by tags. Each stage handles only the entries the earlier
 * stages left unfound. Relink prints one JSON line per missing entry and, unless this is a dry
 * run, applies the repairs and writes OUTPUT in the same kind as INPUT.
 */
#include "cli/cli_missing.h"

#include "app_state/app_state.h"
#include "app_state/json_string.h"
#include "cli/cli_convert.h"
#include "cli/cli_support.h"
#include "library/missing_tracks.h"
#include "playlist/audio_file_paths.h"
#include "playlist/playlist.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

// Candidates printed for one tie; a tree with a name thousands of times over prints its count.
constexpr std::size_t MaximumPrintedTiedCandidates = 10;

// A playlist file or a state file, read as the program reads it.
struct RelinkInput {
    // Decides how the output is saved: as a state file or as one playlist file.
    bool isStateFile = false;
    AppState state;  // the playlist file's one playlist when it is not a state file
};

// The dot has to come after the last path separator. For example, "C:\a.b\list" has a separator
// after its dot, so it has no extension and is not a state file.
bool IsStateFilePath(const std::wstring& path) {
    const std::size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || path.find_first_of(L"\\/", dot) != std::wstring::npos) {
        return false;
    }
    std::wstring extension = path.substr(dot);
    // The comparison is case-insensitive, so "STATE.JSON" counts as a state file.
    for (wchar_t& c : extension) {
        c = static_cast<wchar_t>(towlower(c));
    }
    return extension == L".json";
}

CliResult Failure(const std::string& reason) {
    return CliResult{CliExitFailure, {}, reason + "\n"};
}

// False with the reason in failure when the input cannot be read.
bool ReadRelinkInput(const std::wstring& inputPath, RelinkInput& input, CliResult& failure) {
    const std::wstring fullPath = GetFullFilePath(inputPath);
    // The kind of file is decided by its extension alone, not by what the file contains.
    if (IsStateFilePath(fullPath)) {
        input.isStateFile = true;
        std::string reason;
        switch (LoadAppStateFromFile(fullPath, input.state, &reason)) {
            case AppStateLoadResult::Loaded:
                return true;
            case AppStateLoadResult::NotFound:
                failure = Failure("The state file does not exist.");
                return false;
            case AppStateLoadResult::Failed:
            default:
                failure = Failure(reason.empty() ? "The state file cannot be read." : reason);
                return false;
        }
    }
    input.state.playlists.push_back(LoadPlaylist(fullPath));  // throws a fixed sentence on failure
    return true;
}

bool IsInputPath(const std::wstring& path) {
    return IsPlaylistPath(path) || IsStateFilePath(path);
}

// Takes a const char* because the reasons from ParseRelinkArguments are string literals.
CliResult WrongArguments(const char* reason) {
    return CliResult{CliExitUsage, {}, std::string(reason) + "\n"};
}

// Opens a JSON object holding the playlist name and the track index and leaves it unclosed, so the
// caller can add fields and then write the closing brace.
void AppendPosition(std::wstring& line, const std::vector<Playlist>& playlists, int playlistIndex, int trackIndex) {
    line += L"{\"playlist\": ";
    AppendJsonString(line, playlists[static_cast<std::size_t>(playlistIndex)].name);
    line += L", \"index\": " + std::to_wstring(trackIndex);
}

// One object per line, the array's brackets on lines of their own.
std::wstring JoinJsonLines(const std::vector<std::wstring>& lines) {
    std::wstring json = L"[";
    for (std::size_t index = 0; index < lines.size(); ++index) {
        json += index == 0 ? L"\n  " : L",\n  ";
        json += lines[index];
    }
    json += lines.empty() ? L"]\n" : L"\n]\n";
    return json;
}

struct RelinkOptions {
    std::wstring inputPath;
    std::wstring outputPath;
    std::vector<std::pair<std::wstring, std::wstring>> replacements;
    std::vector<std::wstring> searchFolders;
    bool byTags = false;
    bool dryRun = false;
};

// False with the reason for arguments that are not INPUT OUTPUT and the options, in any order.
bool ParseRelinkArguments(const std::vector<std::wstring>& arguments, RelinkOptions& options, const char*& reason) {
    std::vector<std::wstring> paths;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::wstring& argument = arguments[index];
        if (argument == L"--replace") {
            // Both folders must be present and not empty. For example, "--replace C:\old" at the
            // end of the arguments fails here.
            if (index + 2 >= arguments.size() || arguments[index + 1].empty() || arguments[index + 2].empty()) {
                reason = "--replace needs a folder to replace and the folder to put in its place.";
                return false;
            }
            options.replacements.emplace_back(arguments[index + 1], arguments[index + 2]);
            index += 2;
        } else if (argument == L"--search") {
            if (index + 1 >= arguments.size() || arguments[index + 1].empty()) {
                reason = "--search needs a folder.";
                return false;
            }
            // Search folders are made absolute while parsing, so the listing and the error
            // messages use full paths.
            options.searchFolders.push_back(GetFullFilePath(arguments[++index]));
        } else if (argument == L"--by-tags") {
            // A flag said twice means what it says once.
            options.byTags = true;
        } else if (argument == L"--dry-run") {
            options.dryRun = true;
        } else if (argument.starts_with(L"--")) {
            reason = "Unknown option.";
            return false;
        } else {
            paths.push_back(argument);
        }
    }
    if (paths.size() != 2) {
        reason = "relink needs INPUT and OUTPUT.";
        return false;
    }
    options.inputPath = paths[0];
    options.outputPath = paths[1];
    if (!IsInputPath(options.inputPath)) {
        reason = "INPUT must be an .m3u or .m3u8 playlist or a .json state file.";
        return false;
    }
    // A playlist can only become a playlist, and a state file a state file, because
    // WriteRelinkOutput saves whichever kind was read.
    if (IsStateFilePath(options.inputPath) != IsStateFilePath(options.outputPath) ||
        !IsInputPath(options.outputPath)) {
        reason = "OUTPUT must be a file of the same kind as INPUT: a playlist or a .json state file.";
        return false;
    }
    return true;
}

std::string DescribeFolder(const char* prefix, const std::wstring& folder, const char* suffix) {
    std::string text;
    TryConvertToUtf8(ReplaceUnpairedSurrogates(folder), text);
    return prefix + text + suffix;
}

// The audio files under every folder, in the order given; false with the message when a folder
// cannot be listed.
bool ListSearchFolders(const std::vector<std::wstring>& folders, std::vector<std::wstring>& paths,
                       std::string& message, std::string& warnings) {
    for (const std::wstring& folder : folders) {
        AudioFolderListing listing = ListAudioFilesUnderFolder(folder);
        switch (listing.outcome) {
            case FolderListingOutcome::FolderNotFound:
                message = DescribeFolder("The folder to search does not exist: ", folder, "");
                return false;
            case FolderListingOutcome::FolderUnreadable:
                message = DescribeFolder("The folder to search cannot be read: ", folder, "");
                return false;
            default:
                break;
        }
        for (const std::wstring& unreadable : listing.unreadableFolders) {
            warnings += DescribeFolder("This folder could not be read and was not searched: ", unreadable, "\n");
        }
        if (listing.paths.empty()) {
            warnings += DescribeFolder("There are no audio files under ", folder, ".\n");
        }
        paths.insert(paths.end(), std::make_move_iterator(listing.paths.begin()),
                     std::make_move_iterator(listing.paths.end()));
    }
    return true;
}

// The tags a match by tags compares, of the candidates some still unmatched entry could be.
std::vector<CandidateTags> ReadCandidateTags(const std::vector<std::wstring>& paths,
                                             const std::vector<MissingTrack>& unmatched) {
    // Only the title, the artist and the duration are requested, because these are the fields a
    // match by tags compares.
    MetadataRequest request;
    request.title = true;
    request.artist = true;
    request.duration = true;
    std::vector<CandidateTags> candidates;
    for (const std::wstring& path : paths) {
        // A file is skipped when no unmatched entry could be a file of that extension, which saves
        // opening files whose tags could never be used.
        if (!NeedsTagsForExtension(unmatched, path)) {
            continue;
        }
        Track track;
        track.path = path;
        UpdateTrackMetadata(track, request);
        candidates.push_back({path, track.title, track.artist, track.durationSeconds});
    }
    return candidates;
}

void WriteRelinkOutput(const RelinkInput& input, const std::wstring& outputPath, CliResult& result) {
    if (input.isStateFile) {
        AppStateSaveFailure failure;
        if (!SaveAppStateToFile(input.state, GetFullFilePath(outputPath), &failure)) {
            std::string message = failure.reason.empty() ? "Failed to save the state file." : failure.reason;
            if (failure.systemError != 0) {
                message += " (Windows error " + std::to_string(failure.systemError) + ")";
            }
            result = Failure(message);
        }
        return;
    }
    // A playlist output is written with the ArtistTitle preset and the default custom format,
    // through the same checks convert uses. result is replaced only on failure.
    const CliResult written = WriteConvertedPlaylist(input.state.playlists.front(), GetFullFilePath(outputPath),
                                                     ExtinfFormatPreset::ArtistTitle, DefaultCustomExtinfFormat);
    if (written.exitCode != CliExitSuccess) {
        result = written;
    }
}

}  // namespace

// The exit code is a failure when any track is missing, so a script can use the command as a
// check.
CliResult PrintMissingTracks(const std::vector<std::wstring>& arguments) {
    if (arguments.size() != 1) {
        return WrongArguments("missing needs one INPUT.");
    }
    if (!IsInputPath(arguments[0])) {
        return WrongArguments("INPUT must be an .m3u or .m3u8 playlist or a .json state file.");
    }
    RelinkInput input;
    CliResult failure;
    if (!ReadRelinkInput(arguments[0], input, failure)) {
        return failure;
    }
    const std::vector<MissingTrack> missing = FindMissingTracks(input.state.playlists, {}, DoesTrackFileExist);
    std::vector<std::wstring> lines;
    for (const MissingTrack& entry : missing) {
        std::wstring line;
        AppendPosition(line, input.state.playlists, entry.playlistIndex, entry.trackIndex);
        line += L", \"path\": ";
        AppendJsonString(line, entry.path);
        line += L"}";
        lines.push_back(std::move(line));
    }
    CliResult result;
    if (!TryConvertToUtf8(JoinJsonLines(lines), result.output)) {
        return Failure("The paths cannot be written as UTF-8.");
    }
    result.exitCode = missing.empty() ? CliExitSuccess : CliExitFailure;
    return result;
}

CliResult RelinkMissingTracks(const std::vector<std::wstring>& arguments) {
    RelinkOptions options;
    const char* reason = "";
    if (!ParseRelinkArguments(arguments, options, reason)) {
        return WrongArguments(reason);
    }
    RelinkInput input;
    CliResult failure;
    if (!ReadRelinkInput(options.inputPath, input, failure)) {
        return failure;
    }
    std::vector<Playlist>& playlists = input.state.playlists;
    const std::vector<MissingTrack> missing = FindMissingTracks(playlists, {}, DoesTrackFileExist);

    // Per missing entry: its repair, or what keeps it missing.
    std::vector<TrackMatch> matches(missing.size());
    // For each missing entry, the first FROM that begins its path decides the result. If the
    // replaced path does not exist, the entry is left for the search, and later replacements are
    // not tried.
    for (std::size_t index = 0; index < missing.size(); ++index) {
        for (const auto& [from, to] : options.replacements) {
            const std::wstring replaced = ReplacePathFolder(missing[index].path, from, to);
            if (replaced.empty()) {
                continue;
            }
            if (DoesTrackFileExist(replaced)) {
                matches[index].outcome = MatchOutcome::Found;
                matches[index].path = replaced;
                matches[index].how = RepairMethod::Replace;
            }
            break;  // the first FROM that begins the path decides
        }
    }

    std::string warnings;
    if (!options.searchFolders.empty()) {
        std::vector<std::wstring> candidatePaths;
        std::string message;
        if (!ListSearchFolders(options.searchFolders, candidatePaths, message, warnings)) {
            return Failure(message + "\nNothing was changed.");
        }
        const CandidateFiles candidates = IndexCandidateFiles(candidatePaths);
        std::vector<MissingTrack> unmatched;
        std::vector<std::size_t> unmatchedIndices;
        // Only entries still unfound are matched by name. A name match that ends in a tie is kept
        // as a tie and is not passed on to the tag match.
        for (std::size_t index = 0; index < missing.size(); ++index) {
            if (matches[index].outcome != MatchOutcome::NotFound) {
                continue;
            }
            matches[index] = MatchTrackByName(candidates, missing[index].path, MaximumPrintedTiedCandidates);
            if (matches[index].outcome == MatchOutcome::NotFound) {
                unmatched.push_back(missing[index]);
                unmatchedIndices.push_back(index);
            }
        }
        // Tags are read only when --by-tags was given and some entries are still unfound. The tag
        // result overwrites that entry's match, whatever its outcome.
        if (options.byTags && !unmatched.empty()) {
            const std::vector<CandidateTags> tags = ReadCandidateTags(candidates.paths, unmatched);
            for (std::size_t position = 0; position < unmatched.size(); ++position) {
                matches[unmatchedIndices[position]] = MatchTrackByTags(tags, unmatched[position]);
            }
        }
    }

    std::vector<TrackRepair> repairs;
    std::vector<std::wstring> lines;
    std::size_t stillMissing = 0;
    // Every missing entry gets a line: "to" holds the new path and "how" the repair method, or
    // "to" is null with any tied candidates.
    for (std::size_t index = 0; index < missing.size(); ++index) {
        const MissingTrack& entry = missing[index];
        const TrackMatch& match = matches[index];
        std::wstring line;
        AppendPosition(line, playlists, entry.playlistIndex, entry.trackIndex);
        line += L", \"from\": ";
        AppendJsonString(line, entry.path);
        line += L", \"to\": ";
        if (match.outcome == MatchOutcome::Found) {
            AppendJsonString(line, match.path);
            line += L", \"how\": ";
            AppendJsonString(line, GetRepairMethodName(match.how));
            repairs.push_back({entry.playlistIndex, entry.trackIndex, entry.path, match.path, match.how});
        } else {
            ++stillMissing;
            line += L"null";
            if (match.outcome == MatchOutcome::Tie) {
                // Which files fit equally well, so the user can choose: the first few, and how many more.
                const std::size_t shown = std::min(match.tiedPaths.size(), MaximumPrintedTiedCandidates);
                line += L", \"tied\": [";
                for (std::size_t tied = 0; tied < shown; ++tied) {
                    line += tied == 0 ? L"" : L", ";
                    AppendJsonString(line, match.tiedPaths[tied]);
                }
                line += L"]";
                // tiedCount can be larger than the list of tied paths. For example, 25 ties with
                // 10 paths listed print 10 paths and "moreTied": 15.
                const std::size_t total = std::max(match.tiedCount, match.tiedPaths.size());
                if (total > shown) {
                    line += L", \"moreTied\": " + std::to_wstring(total - shown);
                }
            }
        }
        line += L"}";
        lines.push_back(std::move(line));
    }

    CliResult result;
    // The JSON is built before anything is changed, so a path that cannot be written as UTF-8
    // leaves both the input and the output untouched.
    if (!TryConvertToUtf8(JoinJsonLines(lines), result.output)) {
        return Failure("The paths cannot be written as UTF-8.\nNothing was changed.");
    }
    // A dry run prints the same lines but applies nothing and writes nothing.
    if (!options.dryRun) {
        ApplyTrackRepairs(playlists, repairs);
        // The write works on a copy, so on failure the JSON output is dropped and only the error
        // is returned. That way a script does not read a list of repairs that were never saved.
        CliResult written = result;
        WriteRelinkOutput(input, options.outputPath, written);
        if (written.exitCode != CliExitSuccess) {
            written.output.clear();
            return written;
        }
    }
    // Warnings about the search folders are reported only when the command gets this far. The exit
    // code is a failure while any entry is still missing.
    result.error = warnings;
    result.exitCode = stillMissing == 0 ? CliExitSuccess : CliExitFailure;
    return result;
}
