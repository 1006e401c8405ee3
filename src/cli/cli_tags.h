#pragma once

#include "cli/cli_commands.h"

#include <string>
#include <vector>

// velmora-cli tags FILE...: every metadata field of each audio file as a JSON array with one
// object per line; exits with failure when any file could not be read, after printing them all.
CliResult PrintTrackTags(const std::vector<std::wstring>& paths);
