/*
 * Carries out the state subcommands: printing where the state file lives, rewriting a state file
 * by loading it and saving it again, and listing the backups of a state file with what each would
 * restore. RunStateCommand chooses a subcommand only by the first argument and the argument count.
 * Each worker returns a CliResult whose output is UTF-8 and whose error text ends in a newline.
 * Loads go through LoadAppStateFromFile, which reports the damaged members it left out: normalize
 * sends those to the error stream, while backups adds them to each listing line.
 */
#include "cli/cli_state.h"

#include "app_state/app_state.h"
#include "cli/cli_support.h"
#include "playlist/playlist.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every failure carries only error text with an empty output, and the newline is added here so
// callers pass bare sentences.
CliResult Failure(const std::string& reason) {
    return CliResult{CliExitFailure, {}, reason + "\n"};
}

CliResult PrintStateFilePath() {
    // An empty path is how GetAppStateFilePath signals that the local application data folder is
    // unknown.
    const std::filesystem::path filePath = GetAppStateFilePath();
    if (filePath.empty()) {
        return Failure("The local application data folder cannot be determined.");
    }
    CliResult result;
    // The newline is appended before converting, so the whole line goes through the strict
    // conversion; a path holding an unpaired surrogate fails here instead of printing altered
    // text.
    if (!TryConvertToUtf8(filePath.native() + L"\n", result.output)) {
        return Failure("The state file path cannot be written as UTF-8.");
    }
    return result;
}

// Loads the way the program starts and saves the way it saves, so OUTPUT is what the program
// would write next for INPUT: version 2, normalized, in the one fixed layout.
// Each damaged member a load left out, one line each, for the error stream: the output lacks them.
std::string DescribeDroppedMembers(const std::vector<DroppedStateMember>& dropped) {
    // Stays empty when nothing was dropped, so a clean normalize leaves the error text empty.
    std::string text;
    for (const DroppedStateMember& member : dropped) {
        text += "Left out the damaged member " + member.name + ": " + member.reason + "\n";
    }
    return text;
}

CliResult NormalizeStateFile(const std::wstring& inputPath, const std::wstring& outputPath) {
    // The load fills reason and dropped; reason is read only on failure, and dropped only on
    // success.
    AppState state;
    std::string reason;
    std::vector<DroppedStateMember> dropped;
    // Both paths go through GetFullFilePath, so a relative INPUT and OUTPUT are resolved the same
    // way; the default label sends any result other than Loaded or NotFound to the same failure as
    // Failed.
    switch (LoadAppStateFromFile(GetFullFilePath(inputPath), state, &reason, &dropped)) {
        case AppStateLoadResult::Loaded:
            break;
        case AppStateLoadResult::NotFound:
            return Failure("The state file does not exist.");
        case AppStateLoadResult::Failed:
        default:
            return Failure(reason.empty() ? "The state file cannot be read." : reason);
    }
    AppStateSaveFailure failure;
    if (!SaveAppStateToFile(state, GetFullFilePath(outputPath), &failure)) {
        // An empty failure reason falls back to a generic sentence, and a nonzero systemError is
        // appended in decimal, so 5 gives " (Windows error 5)".
        std::string message = failure.reason.empty() ? "Failed to save the state file." : failure.reason;
        if (failure.systemError != 0) {
            message += " (Windows error " + std::to_string(failure.systemError) + ")";
        }
        return Failure(message);
    }
    // The exit code is success even when the load dropped damaged members; the error stream then
    // lists what OUTPUT lacks.
    return CliResult{CliExitSuccess, {}, DescribeDroppedMembers(dropped)};
}

std::wstring CountText(std::size_t count, const wchar_t* singular, const wchar_t* plural) {
    // The word depends on whether the count is exactly 1: 1 gives "1 track", while 0 and 2 give "0
    // tracks" and "2 tracks".
    return std::to_wstring(count) + L" " + (count == 1 ? singular : plural);
}

// One line per backup, newest first: its path, a tab, and what it holds, or why the program would
// not load it. Each is loaded the way the program starts, so a listed count is what a restore gives.
CliResult ListStateBackups(const std::filesystem::path& stateFilePath) {
    std::wstring listing;
    // Stays true only if every backup loads; one failure turns the whole result into a failure
    // exit, after all lines are written.
    bool allLoaded = true;
    // The order comes from FindStateBackups, and each backup gets a fresh state, reason and
    // dropped list, so nothing carries over from the previous one.
    for (const std::filesystem::path& backup : FindStateBackups(stateFilePath)) {
        listing += backup.native() + L"\t";
        AppState state;
        std::string reason;
        std::vector<DroppedStateMember> dropped;
        const AppStateLoadResult result = LoadAppStateFromFile(backup, state, &reason, &dropped);
        if (result == AppStateLoadResult::Loaded) {
            std::size_t trackCount = 0;
            // Tracks are summed across all playlists, so two playlists of 3 and 4 tracks give "2
            // playlists, 7 tracks".
            for (const Playlist& playlist : state.playlists) {
                trackCount += playlist.tracks.size();
            }
            listing += CountText(state.playlists.size(), L"playlist", L"playlists") + L", " +
                       CountText(trackCount, L"track", L"tracks");
            for (const DroppedStateMember& member : dropped) {
                // Each dropped member appends its own ", without the damaged NAME", and the name
                // is widened one char per wchar_t.
                listing += L", without the damaged " + std::wstring(member.name.begin(), member.name.end());
            }
        } else {
            // NotFound always gets its fixed sentence; a Failed load keeps its own reason and
            // falls back to the generic one only when that reason is empty.
            if (result == AppStateLoadResult::NotFound || reason.empty()) {
                reason = result == AppStateLoadResult::NotFound ? "The state file does not exist."
                                                                 : "The state file cannot be read.";
            }
            listing += L"cannot be loaded: " + std::wstring(reason.begin(), reason.end());
            allLoaded = false;
        }
        listing += L"\n";
    }
    CliResult result;
    // The whole listing is converted at once, so one unconvertible path discards every line, not
    // just its own.
    if (!TryConvertToUtf8(listing, result.output)) {
        return Failure("The backup paths cannot be written as UTF-8.");
    }
    // The listing stays in output on failure, so backups that loaded are still printed next to the
    // error.
    if (!allLoaded) {
        result.exitCode = CliExitFailure;
        result.error = "Some backups could not be loaded.\n";
    }
    return result;
}

}  // namespace

CliResult RunStateCommand(const std::vector<std::wstring>& arguments) {
    // Matches are exact: "path" with an extra argument, or "normalize" without both paths, falls
    // through to the usage result.
    if (arguments.size() == 1 && arguments[0] == L"path") {
        return PrintStateFilePath();
    }
    if (arguments.size() == 3 && arguments[0] == L"normalize") {
        return NormalizeStateFile(arguments[1], arguments[2]);
    }
    if ((arguments.size() == 1 || arguments.size() == 2) && arguments[0] == L"backups") {
        // With STATEFILE given, its backups are listed; without it, the program's own state file
        // is used, which fails when its folder cannot be determined.
        if (arguments.size() == 2) {
            return ListStateBackups(GetFullFilePath(arguments[1]));
        }
        const std::filesystem::path filePath = GetAppStateFilePath();
        if (filePath.empty()) {
            return Failure("The local application data folder cannot be determined.");
        }
        return ListStateBackups(filePath);
    }
    // Output and error are both empty, and the caller supplies the usage text.
    return CliResult{CliExitUsage, {}, {}};
}
