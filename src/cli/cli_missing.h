#pragma once

#include "cli/cli_commands.h"

#include <string>
#include <vector>

// velmora-cli missing INPUT, given the arguments after "missing": the entries of a playlist file or
// a state file whose files are missing. CliExitUsage with what was wrong for arguments it does not
// understand; the caller adds the usage.
CliResult PrintMissingTracks(const std::vector<std::wstring>& arguments);

// velmora-cli relink INPUT OUTPUT [--replace FROM TO]... [--search FOLDER]... [--by-tags] [--dry-run],
// given the arguments after "relink".
CliResult RelinkMissingTracks(const std::vector<std::wstring>& arguments);
