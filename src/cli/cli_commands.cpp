#include "cli/cli_commands.h"

#include "cli/cli_state.h"
#include "cli/cli_support.h"
#include "cli/cli_tags.h"
#include "cli/json_output.h"
#include "playlist/playlist.h"

#include <windows.h>

#include <exception>
#include <string>

namespace {

constexpr char UsageText[] =
    "usage: velmora-cli import PLAYLIST\n"
    "       velmora-cli convert INPUT OUTPUT [--preset artistTitle|title|artistTitleAlbum] [--format \"FORMAT\"]\n"
    "                           [--tags]\n"
    "       velmora-cli tags FILE...\n"
    "       velmora-cli state path\n"
    "       velmora-cli state normalize INPUT OUTPUT\n"
    "  import PLAYLIST   read an .m3u or .m3u8 file and print its tracks as JSON\n"
    "  convert INPUT OUTPUT\n"
    "                    read an .m3u or .m3u8 file and write it as UTF-8 M3U8; #EXTINF titles\n"
    "                    follow the preset (artistTitle unless given) or a custom FORMAT such as\n"
    "                    \"{artist} - {title} - {album}\"; with --tags the titles and lengths\n"
    "                    come from each file's tags, read first; files that cannot be read are\n"
    "                    listed and the exit code is 1\n"
    "  tags FILE...      read the tags and audio properties of audio files and print a JSON array,\n"
    "                    one object per file and line; \"read\" is false for a missing file or a\n"
    "                    folder, and then the exit code is 1\n"
    "  state path        print where Velmora keeps its state file\n"
    "  state normalize INPUT OUTPUT\n"
    "                    read a state file as Velmora does when it starts and write it as\n"
    "                    Velmora saves it (current version, repaired, fixed layout); a file\n"
    "                    that cannot be read is reported with the reason and exit code 1\n";

// Present and not a folder: a file the tags command counts as read.
bool IsExistingFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

CliResult Usage() {
    return CliResult{CliExitUsage, {}, UsageText};
}

CliResult Failure(const char* message) {
    return CliResult{CliExitFailure, {}, std::string(message) + "\n"};
}

CliResult ImportPlaylist(const std::wstring& playlistPath) {
    const Playlist playlist = LoadPlaylist(GetFullPath(playlistPath));
    CliResult result;
    if (!TryConvertToUtf8(FormatImportedPlaylistJson(playlist), result.output)) {
        return Failure("The playlist cannot be written as UTF-8.");
    }
    return result;
}

struct ConvertOptions {
    std::wstring inputPath;
    std::wstring outputPath;
    ExtinfFormatPreset preset = ExtinfFormatPreset::ArtistTitle;
    std::wstring customFormat = DefaultCustomExtinfFormat;
    bool readTags = false;
};

// Two paths, at most one of --preset NAME and --format FORMAT, and --tags, in any order.
bool ParseConvertArguments(const std::vector<std::wstring>& arguments, ConvertOptions& options) {
    std::vector<std::wstring> paths;
    bool hasFormatChoice = false;
    for (size_t index = 1; index < arguments.size(); ++index) {
        const std::wstring& argument = arguments[index];
        if (argument == L"--tags" && !options.readTags) {
            options.readTags = true;
        } else if (argument == L"--preset" || argument == L"--format") {
            if (hasFormatChoice || index + 1 == arguments.size()) {
                return false;
            }
            hasFormatChoice = true;
            const std::wstring& value = arguments[++index];
            if (argument == L"--format") {
                options.preset = ExtinfFormatPreset::Custom;
                options.customFormat = value;
            } else if (!TryParseExtinfFormatPreset(value, options.preset) ||
                       options.preset == ExtinfFormatPreset::Custom) {
                return false;
            }
        } else if (argument.starts_with(L"--")) {
            return false;
        } else {
            paths.push_back(argument);
        }
    }
    if (paths.size() != 2) {
        return false;
    }
    options.inputPath = paths[0];
    options.outputPath = paths[1];
    return true;
}

CliResult ConvertPlaylist(const std::vector<std::wstring>& arguments) {
    ConvertOptions options;
    if (!ParseConvertArguments(arguments, options)) {
        return Usage();
    }
    // The window silently falls back to the default format; a command line says what is wrong instead.
    std::wstring formatError;
    if (options.preset == ExtinfFormatPreset::Custom && !ValidateExtinfFormat(options.customFormat, &formatError)) {
        std::string message;
        TryConvertToUtf8(formatError, message);
        return Failure(message.c_str());
    }
    Playlist playlist = LoadPlaylist(GetFullPath(options.inputPath));
    std::string unreadFiles;
    if (options.readTags) {
        // What adding the files would read: titles and lengths come from the files themselves. A stream
        // address is no file and has nothing to read.
        for (std::size_t index = 0; index < playlist.tracks.size(); ++index) {
            Track track = playlist.tracks[index];
            if (IsWebAddress(track.path)) {
                continue;
            }
            if (!IsExistingFile(track.path)) {
                std::string path;
                TryConvertToUtf8(track.path, path);
                unreadFiles += path + "\n";
                continue;
            }
            if (UpdateTrackMetadata(track)) {
                playlist.tracks.SetTrack(index, std::move(track));
            }
        }
    }
    SaveM3U8(playlist, options.outputPath, options.preset, options.customFormat);
    // Written all the same, as the tags command prints every file; the exit code tells a script.
    if (!unreadFiles.empty()) {
        return CliResult{CliExitFailure, {},
                         "The tags of these files could not be read; they keep the playlist's titles and lengths:\n" +
                             unreadFiles};
    }
    return CliResult{};
}

}  // namespace

CliResult RunCliCommand(const std::vector<std::wstring>& arguments) {
    if (arguments.size() == 1 && (arguments[0] == L"--help" || arguments[0] == L"-h" || arguments[0] == L"help")) {
        return CliResult{CliExitSuccess, UsageText, {}};
    }
    try {
        if (arguments.size() == 2 && arguments[0] == L"import") {
            return ImportPlaylist(arguments[1]);
        }
        if (!arguments.empty() && arguments[0] == L"convert") {
            return ConvertPlaylist(arguments);
        }
        if (arguments.size() >= 2 && arguments[0] == L"tags") {
            return PrintTrackTags(std::vector<std::wstring>(arguments.begin() + 1, arguments.end()));
        }
        if (!arguments.empty() && arguments[0] == L"state") {
            CliResult result = RunStateCommand(std::vector<std::wstring>(arguments.begin() + 1, arguments.end()));
            return result.exitCode == CliExitUsage ? Usage() : result;
        }
        return Usage();
    } catch (const std::bad_alloc&) {
        return Failure("Out of memory.");
    } catch (const std::exception& error) {
        return Failure(error.what());
    }
}
