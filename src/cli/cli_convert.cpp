#include "cli/cli_convert.h"

#include "cli/cli_export.h"
#include "cli/cli_support.h"
#include "playlist/playlist.h"

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Present and not a folder: a file whose tags can be read.
bool IsExistingFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

struct ConvertOptions {
    std::wstring inputPath;
    std::wstring outputPath;
    ExtinfFormatPreset preset = ExtinfFormatPreset::ArtistTitle;
    std::wstring customFormat = DefaultCustomExtinfFormat;
    bool readTags = false;
    ExportOptions exportOptions;
};

// Two paths, at most one of --preset NAME and --format FORMAT, --tags, and the export options, in any
// order. A wrong value of an export option sets error.
bool ParseConvertArguments(const std::vector<std::wstring>& arguments, ConvertOptions& options, std::string& error) {
    std::vector<std::wstring> paths;
    bool hasFormatChoice = false;
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::wstring& argument = arguments[index];
        if (ParseExportOption(arguments, index, options.exportOptions, error)) {
            if (!error.empty()) {
                return false;
            }
        } else if (argument == L"--tags") {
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

// With export options: each problem on a line of its own; a name the encoding cannot hold writes nothing.
CliResult WriteExportedPlaylist(const Playlist& playlist, const std::wstring& outputPath, const ExportOptions& options,
                                ExtinfFormatPreset preset, const std::wstring& customFormat, bool& fileWritten) {
    const PlaylistExport exported =
        BuildPlaylistExport(playlist, GetFullFilePath(outputPath), options, preset, customFormat, GetACP());
    CliResult result;
    bool writable = true;
    for (const ExportProblem& problem : exported.problems) {
        result.error += FormatExportProblemLine(playlist, problem, {}, options);
        writable = writable && !StopsWriting(problem);
    }
    result.exitCode = exported.problems.empty() ? CliExitSuccess : CliExitFailure;
    if (!writable) {
        result.error += "Nothing was written.\n";
        return result;
    }
    WritePlaylistFile(outputPath, exported.bytes);
    fileWritten = true;
    return result;
}

}  // namespace

CliResult ConvertPlaylist(const std::vector<std::wstring>& arguments) {
    ConvertOptions options;
    std::string argumentError;
    if (!ParseConvertArguments(arguments, options, argumentError)) {
        return CliResult{CliExitUsage, {}, argumentError.empty() ? std::string() : argumentError + "\n"};
    }
    // The window silently falls back to the default format; a command line says what is wrong instead.
    std::wstring formatError;
    if (options.preset == ExtinfFormatPreset::Custom && !ValidateExtinfFormat(options.customFormat, &formatError)) {
        std::string message;
        TryConvertToUtf8(formatError, message);
        return CliResult{CliExitFailure, {}, message + "\n"};
    }
    Playlist playlist = LoadPlaylist(GetFullFilePath(options.inputPath));
    std::string unreadFiles;
    if (options.readTags) {
        // What adding the files reads: every tag field and the audio properties come from the files
        // themselves, so a custom format's {tracknumber} or {year} is filled. A stream address is no
        // file and has nothing to read.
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
    bool fileWritten = false;
    CliResult written;
    if (options.exportOptions == ExportOptions{}) {
        written = WriteConvertedPlaylist(playlist, options.outputPath, options.preset, options.customFormat);
        fileWritten = written.exitCode == CliExitSuccess;
    } else {
        written = WriteExportedPlaylist(playlist, options.outputPath, options.exportOptions, options.preset,
                                        options.customFormat, fileWritten);
    }
    if (!fileWritten) {
        return written;
    }
    // Written all the same, as the tags command prints every file; the exit code tells a script.
    if (!unreadFiles.empty()) {
        written.exitCode = CliExitFailure;
        written.error += "The tags of these files could not be read; they keep the playlist's titles and lengths:\n" +
                         unreadFiles;
    }
    return written;
}

CliResult WriteConvertedPlaylist(const Playlist& playlist, const std::wstring& outputPath, ExtinfFormatPreset preset,
                                 const std::wstring& customFormat) {
    // Refused before anything is written, naming the track, where the export would only say it failed.
    const std::ptrdiff_t unwritable = FindTrackNotWritableAsUtf8(playlist, preset, customFormat);
    if (unwritable >= 0) {
        std::string path;
        TryConvertToUtf8(ReplaceUnpairedSurrogates(playlist.tracks[static_cast<std::size_t>(unwritable)].path), path);
        return CliResult{CliExitFailure, {},
                         "Track " + std::to_string(unwritable + 1) +
                             " cannot be written to M3U8: its path or #EXTINF title holds one half of a surrogate "
                             "pair without the other, which UTF-8 cannot store.\n" +
                             path + "\n"};
    }
    // A path that cannot be an entry: nothing is written either.
    const ExportProblem withoutPath = FindTrackWithoutWritablePath(playlist);
    if (withoutPath.trackIndex >= 0) {
        std::string path;
        TryConvertToUtf8(MakeVisibleText(playlist.tracks[static_cast<std::size_t>(withoutPath.trackIndex)].path), path);
        const std::string number = "Track " + std::to_string(withoutPath.trackIndex + 1);
        return CliResult{CliExitFailure, {},
                         withoutPath.kind == ExportProblemKind::EmptyPath
                             ? number + " has no path. Nothing was written.\n"
                             : number + " cannot be written to M3U8: its path holds a control character, which no "
                                        "line of the file can hold. Nothing was written.\n" +
                                   path + "\n"};
    }
    SaveM3U8(playlist, outputPath, preset, customFormat);
    return CliResult{};
}
