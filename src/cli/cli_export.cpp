/*
 * Runs the export command: it reads a state file, chooses the playlists of one group or of every
 * group, and writes each one as a playlist file into a folder. ParseExportArguments splits the
 * arguments into the state file, the folder, the group, the profile and the raw export options.
 * The profile's options are applied first, and the command-line options are parsed again on top of
 * them. BuildFolderExport produces every file's bytes and problems before anything touches the
 * disk. The folder is created only when at least one file will be written, and a file that fails
 * to write does not stop the others.
 */
#include "cli/cli_export.h"

#include "app_state/app_state.h"
#include "cli/cli_support.h"
#include "playlist/playlist.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace {

// Used for runtime failures such as a missing state file or group, which the caller should not
// follow with the usage text.
CliResult Failure(const std::string& message) {
    return CliResult{CliExitFailure, {}, message + "\n"};
}

// An empty message gives an empty error, so the caller prints only the usage.
CliResult WrongArguments(const std::string& message) {
    return CliResult{CliExitUsage, {}, message.empty() ? std::string() : message + "\n"};
}

std::string ToUtf8(const std::wstring& text) {
    std::string bytes;
    // A name UTF-8 cannot hold is shown with replacement characters.
    TryConvertToUtf8(ReplaceUnpairedSurrogates(text), bytes);
    return bytes;
}

// The system's own words for an error, in English where the system has them, with the code.
std::string DescribeSystemError(std::uint32_t code) {
    wchar_t* buffer = nullptr;
    const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length = FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                  reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0) {
        length = FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    }
    std::wstring text = length == 0 || buffer == nullptr ? std::wstring() : std::wstring(buffer, length);
    LocalFree(buffer);
    // System messages end with a line break and sometimes a space, and these would split the line
    // that the message is placed in.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
        text.pop_back();
    }
    const std::string number = "Windows error " + std::to_string(code);
    return text.empty() ? number : ToUtf8(text) + " (" + number + ")";
}

// The final TRUE makes the ordinal comparison ignore case, so "Rock" and "ROCK" name the same
// group.
bool IsSameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Holds the arguments as they were split, before the state file is loaded. The option values
// cannot be applied yet, because a profile inside that file has to be applied before them.
struct ExportArguments {
    std::wstring stateFile;
    std::wstring folder;
    std::wstring group;
    bool hasGroup = false;
    std::wstring profile;
    bool hasProfile = false;
    // Options given on the command line; they win over the profile's.
    std::vector<std::vector<std::wstring>> optionArguments;
};

bool ParseExportArguments(const std::vector<std::wstring>& arguments, ExportArguments& parsed, std::string& error) {
    std::vector<std::wstring> paths;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::wstring& argument = arguments[index];
        // A repeated --group or --profile is rejected before its value is read, so "--group A
        // --group B" fails with a message rather than keeping only B.
        if ((argument == L"--group" && parsed.hasGroup) || (argument == L"--profile" && parsed.hasProfile)) {
            error = ToUtf8(argument) + " is given twice: name one.";
            return false;
        }
        // The ternaries pick the flag and the string for whichever of the two options was given. A
        // value that is missing fails without a message, so only the usage text is shown.
        if (argument == L"--group" || argument == L"--profile") {
            if (index + 1 == arguments.size()) {
                return false;
            }
            (argument == L"--group" ? parsed.hasGroup : parsed.hasProfile) = true;
            (argument == L"--group" ? parsed.group : parsed.profile) = arguments[++index];
            continue;
        }
        // The options are parsed into a throwaway ExportOptions here only to check them and find
        // how many values they take. Their raw words are kept so they can be applied later, on top
        // of a profile.
        const std::size_t start = index;
        ExportOptions scratch;
        if (ParseExportOption(arguments, index, scratch, error)) {
            if (!error.empty()) {
                return false;
            }
            // The slice runs from the option to its last value, inclusive. For example, "--replace
            // C:\a D:\b" at index 0 leaves index at 2 and stores words 0 through 2.
            parsed.optionArguments.emplace_back(arguments.begin() + static_cast<std::ptrdiff_t>(start),
                                                arguments.begin() + static_cast<std::ptrdiff_t>(index) + 1);
            continue;
        }
        // An unknown word starting with "--" fails without a message, so it is treated as a usage
        // error.
        if (!error.empty() || argument.starts_with(L"--")) {
            return false;
        }
        paths.push_back(argument);
    }
    if (paths.size() != 2) {
        return false;
    }
    parsed.stateFile = paths[0];
    parsed.folder = paths[1];
    return true;
}

// The playlists of the group named (without regard to case), or of every group, in the order the
// program's playlist pane shows them.
bool FindExportedPlaylists(const AppState& state, const ExportArguments& arguments,
                           std::vector<const Playlist*>& playlists) {
    // With no --group, the lookup cannot fail, and an empty result is reported separately by the
    // caller. When several groups share the same name under case-insensitive comparison, all of
    // them are exported.
    bool groupFound = !arguments.hasGroup;
    for (const PlaylistGroup& group : state.playlistGroups) {
        if (arguments.hasGroup && !IsSameName(group.name, arguments.group)) {
            continue;
        }
        groupFound = true;
        for (const Playlist& playlist : state.playlists) {
            if (playlist.groupId == group.id) {
                playlists.push_back(&playlist);
            }
        }
    }
    return groupFound;
}

}  // namespace

// Each option is checked in turn. It returns true both for a fully read option and for a known
// option whose value is wrong; in the second case, error is set and index is not moved.
bool ParseExportOption(const std::vector<std::wstring>& arguments, std::size_t& index, ExportOptions& options,
                       std::string& error) {
    const std::wstring& argument = arguments[index];
    if (argument == L"--no-extinf") {
        options.extinf = false;
        return true;
    }
    const bool takesOneValue = argument == L"--paths" || argument == L"--separator" || argument == L"--encoding" ||
                               argument == L"--line-ends";
    if (!takesOneValue && argument != L"--replace") {
        return false;
    }
    const std::size_t valueCount = takesOneValue ? 1 : 2;
    // valueCount counts the values that must follow the option. For example, "--paths" as the last
    // of five arguments (index 4) gives 4 + 1 >= 5, so the value is missing.
    if (index + valueCount >= arguments.size()) {
        error = ToUtf8(argument) + (takesOneValue ? " needs a value." : " needs FROM and TO.");
        return true;
    }
    const std::wstring& value = arguments[index + 1];
    bool known = true;
    if (argument == L"--paths") {
        known = TryParseExportPathStyle(value, options.paths);
    } else if (argument == L"--separator") {
        // The character itself, or its stored name.
        if (value == L"\\" || value == L"/") {
            options.separator = value == L"/" ? ExportSeparator::Slash : ExportSeparator::Backslash;
        } else {
            known = TryParseExportSeparator(value, options.separator);
        }
    } else if (argument == L"--encoding") {
        known = TryParseExportEncoding(value, options.encoding);
    } else if (argument == L"--line-ends") {
        known = TryParseExportLineEnds(value, options.lineEnds);
    } else {
        // arguments[index + 2] exists because the length check above required two values for
        // --replace.
        const ExportRootReplacement replacement{value, arguments[index + 2]};
        if (!IsValidExportRootReplacement(replacement)) {
            error = "--replace needs a FROM and a TO that are not empty.";
            return true;
        }
        options.replacements.push_back(replacement);
    }
    if (!known) {
        error = ToUtf8(argument) + " does not take \"" + ToUtf8(value) + "\".";
        return true;
    }
    // Only a successful option moves index, leaving it on the option's last value; the caller's
    // loop increment then steps past it.
    index += valueCount;
    return true;
}

std::string FormatExportProblemLine(const Playlist& playlist, const ExportProblem& problem,
                                    const std::wstring& fileName, const ExportOptions& options) {
    std::string line = fileName.empty() ? std::string() : ToUtf8(fileName) + ": ";
    // A problem whose track index does not point to a track is treated as the whole-file problem.
    // That problem is the system code page being used in an .m3u8 file.
    if (problem.trackIndex < 0 || static_cast<std::size_t>(problem.trackIndex) >= playlist.tracks.size()) {
        return line + "the system code page is written to an .m3u8 file, which players read as UTF-8; name it .m3u.\n";
    }
    line += "track " + std::to_string(problem.trackIndex + 1);
    const std::wstring& path = playlist.tracks[static_cast<std::size_t>(problem.trackIndex)].path;
    switch (problem.kind) {
    case ExportProblemKind::NotRelative:
        return line + " is on another drive or share and stays an absolute path: " + ToUtf8(path) + "\n";
    case ExportProblemKind::ControlCharacter:
        return line + " is left out: its path holds a control character: " + ToUtf8(MakeVisibleText(path)) + "\n";
    case ExportProblemKind::ControlCharacterInReplacement:
        return line + " is left out: the text replacing the beginning of its path holds a control character: " +
               ToUtf8(MakeVisibleText(problem.detail)) + "\n";
    case ExportProblemKind::EmptyPath: return line + " is left out: it has no path.\n";
    // Only replacements that pass IsValidExportRootReplacement are listed, so the "or" list names
    // the folders the export could actually have used.
    case ExportProblemKind::NotUnderReplacedFolder: {
        std::string folders;
        for (const ExportRootReplacement& replacement : options.replacements) {
            if (IsValidExportRootReplacement(replacement)) {
                folders += (folders.empty() ? "" : " or ") + ToUtf8(MakeVisibleText(replacement.from));
            }
        }
        return line + " is not under " + folders + ": written as " + ToUtf8(MakeVisibleText(problem.detail)) + "\n";
    }
    // Every other kind of problem is reported as an encoding that cannot store the path or the
    // title.
    default:
        return line + " is left out: the file's encoding cannot store its path or title: " + ToUtf8(path) + "\n";
    }
}

bool StopsWriting(const ExportProblem& problem) {
    return LeavesTrackOut(problem);
}

// The order is: parse, load the state, apply the profile, apply the command-line options, choose
// the playlists, build all the files, report the problems, create the folder, and write.
CliResult ExportStatePlaylists(const std::vector<std::wstring>& arguments) {
    ExportArguments parsed;
    std::string error;
    if (!ParseExportArguments(arguments, parsed, error)) {
        return WrongArguments(error);
    }
    AppState state;
    std::string reason;
    switch (LoadAppStateFromFile(GetFullFilePath(parsed.stateFile), state, &reason)) {
    case AppStateLoadResult::Loaded: break;
    case AppStateLoadResult::NotFound: return Failure("The state file does not exist.");
    case AppStateLoadResult::Failed:
    default: return Failure(reason.empty() ? "The state file cannot be read." : reason);
    }
    ExportOptions options;
    // A profile replaces every default option; without --profile, the defaults of ExportOptions
    // apply.
    if (parsed.hasProfile) {
        const ExportProfile* profile = FindExportProfile(state.exportProfiles, parsed.profile);
        if (profile == nullptr) {
            return Failure("The state file has no export profile named \"" + ToUtf8(parsed.profile) + "\".");
        }
        options = profile->options;
    }
    // The first --replace on the command line clears the profile's replacements, and later ones
    // are added to it. With a profile mapping A to B, "--replace C D --replace E F" leaves C to D
    // and E to F. Other options simply overwrite the profile's values.
    bool replacementsGiven = false;
    for (const std::vector<std::wstring>& option : parsed.optionArguments) {
        // Replacements given on the command line take the place of the profile's.
        if (option.front() == L"--replace" && !replacementsGiven) {
            options.replacements.clear();
            replacementsGiven = true;
        }
        std::size_t index = 0;
        // Each stored slice was accepted during parsing, and the result depends only on its own
        // words, so this second parse cannot set error.
        ParseExportOption(option, index, options, error);
    }
    std::vector<const Playlist*> playlists;
    if (!FindExportedPlaylists(state, parsed, playlists)) {
        return Failure("The state file has no group named \"" + ToUtf8(parsed.group) + "\".");
    }
    if (playlists.empty()) {
        return Failure("There are no playlists to export.");
    }
    // A folder that is not there yet is made, as a script expects of a place to write to; only once
    // something is to be written, and only after the problems are known.
    const std::wstring folder = GetFullFilePath(parsed.folder);
    // A folder that already exists is checked for write access before any work is done. A folder
    // that does not exist yet is only created further down.
    const bool folderExists = DoesFolderExist(folder);
    if (folderExists && !CanWriteToFolder(folder)) {
        return Failure("The folder cannot be written to: " + ToUtf8(folder));
    }
    const std::vector<FolderExportFile> files = BuildFolderExport(
        playlists, folder, options, state.extinfFormatPreset, state.customExtinfFormat, GetACP());
    CliResult result;
    // Entry i tells whether files[i] is free of problems that stop writing. Problems that do not
    // stop writing still make the exit code a failure.
    std::vector<bool> writable(files.size(), true);
    for (std::size_t index = 0; index < files.size(); ++index) {
        const FolderExportFile& file = files[index];
        // find_last_of returns npos when there is no separator, and npos + 1 wraps to 0, so the
        // whole path is used as the name.
        const std::wstring fileName = file.filePath.substr(file.filePath.find_last_of(L"\\/") + 1);
        for (const ExportProblem& problem : file.content.problems) {
            result.error += FormatExportProblemLine(*playlists[file.playlistIndex], problem, fileName, options);
            writable[index] = writable[index] && !StopsWriting(problem);
        }
        if (!file.content.problems.empty()) {
            result.exitCode = CliExitFailure;
        }
        if (!writable[index]) {
            result.error += ToUtf8(fileName) + ": not written.\n";
        }
    }
    // The folder is made only when some file will be written, so an export in which every file is
    // refused leaves nothing behind on disk.
    if (!folderExists && std::find(writable.begin(), writable.end(), true) != writable.end()) {
        std::uint32_t systemError = 0;
        if (!CreateFolderWithParents(folder, systemError)) {
            result.exitCode = CliExitFailure;
            result.error += "The folder cannot be created: " + ToUtf8(folder) + ": " + DescribeSystemError(systemError) +
                            "\nNothing was written.\n";
            return result;
        }
    }
    for (std::size_t index = 0; index < files.size(); ++index) {
        const FolderExportFile& file = files[index];
        const std::wstring fileName = file.filePath.substr(file.filePath.find_last_of(L"\\/") + 1);
        if (!writable[index]) {
            continue;
        }
        // One file that cannot be written does not stop the others.
        try {
            WritePlaylistFile(file.filePath, file.content.bytes);
            // Each file that is written is listed on standard output, so a script can collect the
            // paths.
            result.output += ToUtf8(file.filePath) + "\n";
        } catch (const std::exception& failure) {
            result.error += ToUtf8(fileName) + ": " + failure.what() + "\n";
            result.exitCode = CliExitFailure;
        }
    }
    return result;
}
