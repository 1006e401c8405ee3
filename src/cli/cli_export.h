#pragma once

#include "cli/cli_commands.h"
#include "playlist/playlist.h"

#include <cstddef>
#include <string>
#include <vector>

// Reads one export option at arguments[index] (--paths, --replace, --separator, --encoding,
// --line-ends, --no-extinf) into options, moving index past its values. False when the argument is no
// export option; a known option with a wrong or missing value sets error.
bool ParseExportOption(const std::vector<std::wstring>& arguments, std::size_t& index, ExportOptions& options,
                       std::string& error);

// A problem as the command line prints it, one line with its line feed: the file's name first when
// fileName is not empty. options are the export's, whose replaced folders a track may be outside.
std::string FormatExportProblemLine(const Playlist& playlist, const ExportProblem& problem,
                                    const std::wstring& fileName, const ExportOptions& options);

// True for a problem after which the file is not written: a track left out (a name its encoding
// cannot hold, a control character, no path), or the system code page in an .m3u8 file.
bool StopsWriting(const ExportProblem& problem);

// velmora-cli export STATEFILE FOLDER [--group NAME] [--profile NAME] [export options], given the
// arguments after "export". Wrong arguments give CliExitUsage; the caller adds the usage.
CliResult ExportStatePlaylists(const std::vector<std::wstring>& arguments);
