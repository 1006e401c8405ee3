#pragma once

#include "cli/cli_commands.h"
#include "playlist/playlist.h"

#include <string>
#include <vector>

// velmora-cli convert INPUT OUTPUT [--preset NAME] [--format FORMAT] [--tags] [export options], given
// the arguments after "convert". Arguments it does not understand give CliExitUsage, with what was
// wrong when it can say; the caller adds the usage.
CliResult ConvertPlaylist(const std::vector<std::wstring>& arguments);

// convert's last step, on the playlist as it was read: a track the M3U8 file cannot hold is named
// on standard error, with failure and nothing written; otherwise outputPath is written as the
// window's export writes it. SaveM3U8's failures are thrown on.
CliResult WriteConvertedPlaylist(const Playlist& playlist, const std::wstring& outputPath, ExtinfFormatPreset preset,
                                 const std::wstring& customFormat);
