/*
 * Runs one command-line invocation: chooses the command by its first argument, passes the
 * remaining arguments to that command's function and returns a CliResult with exit code, output
 * and error text, printing nothing itself. A help request gets the usage text as output with
 * success; wrong arguments get it as error text with the usage exit code. Exceptions from any
 * command are caught here and turned into a failure result carrying their message, so the caller
 * always receives a result.
 */
#include "cli/cli_commands.h"

#include "cli/cli_convert.h"
#include "cli/cli_export.h"
#include "cli/cli_missing.h"
#include "cli/cli_state.h"
#include "cli/cli_support.h"
#include "cli/cli_tags.h"
#include "cli/json_output.h"
#include "playlist/playlist.h"

#include <exception>
#include <string>

namespace {

// The single usage text, shown for help and appended after a command's own complaint about its
// arguments.
constexpr char UsageText[] =
    "usage: velmora-cli import PLAYLIST\n"
    "       velmora-cli convert INPUT OUTPUT [--preset artistTitle|title|artistTitleAlbum] [--format \"FORMAT\"]\n"
    "                           [--tags] [EXPORT OPTIONS]\n"
    "       velmora-cli export STATEFILE FOLDER [--group NAME] [--profile NAME] [EXPORT OPTIONS]\n"
    "       velmora-cli tags FILE...\n"
    "       velmora-cli state path\n"
    "       velmora-cli state normalize INPUT OUTPUT\n"
    "       velmora-cli state backups [STATEFILE]\n"
    "       velmora-cli missing INPUT\n"
    "       velmora-cli relink INPUT OUTPUT [--replace FROM TO]... [--search FOLDER]... [--by-tags]\n"
    "                          [--dry-run]\n"
    "  import PLAYLIST   read an .m3u or .m3u8 file and print its tracks as JSON\n"
    "  convert INPUT OUTPUT\n"
    "                    read an .m3u or .m3u8 file and write it as UTF-8 M3U8; #EXTINF titles\n"
    "                    follow the preset (artistTitle unless given) or a custom FORMAT such as\n"
    "                    \"{artist} - {title} - {album}\"; with --tags the titles and lengths\n"
    "                    come from each file's tags, read first; files that cannot be read are\n"
    "                    listed and the exit code is 1\n"
    "  export STATEFILE FOLDER\n"
    "                    write the playlists of a state file (of one group with --group) into\n"
    "                    FOLDER as \"Export All Playlists...\" does, with a profile of the state\n"
    "                    file and the options given; prints each file written; exit code 1 when a\n"
    "                    playlist had problems or could not be written\n"
    "  EXPORT OPTIONS    --paths absolute|relative      relative: from the written file's folder\n"
    "                    --replace FROM TO              a path beginning with FROM is written with TO;\n"
    "                                                   repeatable, the first that fits is used\n"
    "                    --separator \\|/                the separator of the paths\n"
    "                    --encoding utf8|utf8-bom|ansi  ansi: the system code page, for .m3u files\n"
    "                    --line-ends crlf|lf\n"
    "                    --no-extinf                    no #EXTINF lines\n"
    "                    problems go to standard error, one per line; a name the encoding cannot\n"
    "                    hold writes nothing and the exit code is 1\n"
    "  tags FILE...      read the tags and audio properties of audio files and print a JSON array,\n"
    "                    one object per file and line; \"read\" is false for a missing file or a\n"
    "                    folder, and then the exit code is 1\n"
    "  state path        print where Velmora keeps its state file\n"
    "  state normalize INPUT OUTPUT\n"
    "                    read a state file as Velmora does when it starts and write it as\n"
    "                    Velmora saves it (current version, repaired, fixed layout); a file\n"
    "                    that cannot be read is reported with the reason and exit code 1\n"
    "  state backups [STATEFILE]\n"
    "                    list the daily backups beside the state file (Velmora's own unless\n"
    "                    given), newest first, one per line: the file, a tab, and its number of\n"
    "                    playlists and tracks, or why Velmora would not load it (exit code 1)\n"
    "  missing INPUT     list the entries of a playlist (.m3u, .m3u8) or a state file (.json) whose\n"
    "                    files are missing, as a JSON array, one object per line: playlist, index\n"
    "                    (from 0) and path; exit code 1 when something is missing\n"
    "  relink INPUT OUTPUT\n"
    "                    find the missing files again and write INPUT with their new paths to\n"
    "                    OUTPUT (a playlist as convert writes it, a state file as Velmora saves\n"
    "                    it); only paths change\n"
    "                    --replace FROM TO  a missing path beginning with the folder FROM (case\n"
    "                                       ignored) gets TO in its place where that file exists;\n"
    "                                       repeatable, the first FROM that fits is used\n"
    "                    --search FOLDER    then look for the rest under FOLDER by file name; of\n"
    "                                       several, the one with most of the old last folders\n"
    "                                       wins, and a tie stays missing; repeatable\n"
    "                    --by-tags          then match what is left by title, artist and length\n"
    "                                       (within 2 seconds) among files of its extension\n"
    "                    --dry-run          write nothing\n"
    "                    prints a JSON array, one object per line: playlist, index, from, to and\n"
    "                    how (replace, name or tags) for each entry changed, to null for each\n"
    "                    still missing; exit code 1 when something is still missing\n";

// No message of its own: the error text is the usage alone.
CliResult Usage() {
    return CliResult{CliExitUsage, {}, UsageText};
}

// Wrong arguments get the usage, after what was wrong when the command said.
CliResult WithUsage(CliResult result) {
    // Only a result with the usage exit code gets the text, placed after the command's message;
    // success and failure pass unchanged.
    if (result.exitCode == CliExitUsage) {
        result.error += UsageText;
    }
    return result;
}

// The message gets a newline so it ends its own line like the usage text's lines.
CliResult Failure(const char* message) {
    return CliResult{CliExitFailure, {}, std::string(message) + "\n"};
}

CliResult ImportPlaylist(const std::wstring& playlistPath) {
    // The path is made full before loading; a load that throws is not handled here but in
    // RunCliCommand's catch.
    const Playlist playlist = LoadPlaylist(GetFullFilePath(playlistPath));
    CliResult result;
    // When the JSON cannot be converted, the partial output is dropped in favour of a failure
    // result.
    if (!TryConvertToUtf8(FormatImportedPlaylistJson(playlist), result.output)) {
        return Failure("The playlist cannot be written as UTF-8.");
    }
    return result;
}

}  // namespace

CliResult RunCliCommand(const std::vector<std::wstring>& arguments) {
    // Help only when it is the single argument, so "convert --help" reaches convert with "--help"
    // among its arguments.
    if (arguments.size() == 1 && (arguments[0] == L"--help" || arguments[0] == L"-h" || arguments[0] == L"help")) {
        return CliResult{CliExitSuccess, UsageText, {}};
    }
    // The try covers every command, so no exception leaves this function.
    try {
        // import takes exactly one path; any other count falls through to Usage at the end.
        if (arguments.size() == 2 && arguments[0] == L"import") {
            return ImportPlaylist(arguments[1]);
        }
        if (!arguments.empty() && arguments[0] == L"convert") {
            // Each command gets the arguments after its name and checks them itself; WithUsage
            // appends the usage when it reports wrong arguments.
            return WithUsage(ConvertPlaylist(std::vector<std::wstring>(arguments.begin() + 1, arguments.end())));
        }
        if (!arguments.empty() && arguments[0] == L"export") {
            return WithUsage(ExportStatePlaylists(std::vector<std::wstring>(arguments.begin() + 1, arguments.end())));
        }
        // tags needs at least one file, so "tags" alone ends at Usage; its result is returned as
        // is, without usage appended.
        if (arguments.size() >= 2 && arguments[0] == L"tags") {
            return PrintTrackTags(std::vector<std::wstring>(arguments.begin() + 1, arguments.end()));
        }
        if (!arguments.empty() && arguments[0] == L"missing") {
            return WithUsage(PrintMissingTracks(std::vector<std::wstring>(arguments.begin() + 1, arguments.end())));
        }
        if (!arguments.empty() && arguments[0] == L"relink") {
            return WithUsage(RelinkMissingTracks(std::vector<std::wstring>(arguments.begin() + 1, arguments.end())));
        }
        if (!arguments.empty() && arguments[0] == L"state") {
            // A usage result from state is replaced by the bare usage, so any message it carried
            // is not shown.
            CliResult result = RunStateCommand(std::vector<std::wstring>(arguments.begin() + 1, arguments.end()));
            return result.exitCode == CliExitUsage ? Usage() : result;
        }
        // Empty or unknown commands.
        return Usage();
    } catch (const std::bad_alloc&) {
        return Failure("Out of memory.");
    } catch (const std::exception& error) {
        // The exception's what() text becomes the error, with the failure exit code.
        return Failure(error.what());
    }
}
