#pragma once

#include "cli/cli_commands.h"

#include <string>
#include <vector>

// velmora-cli state path | state normalize INPUT OUTPUT | state backups [STATEFILE], given the
// arguments after "state".
// Arguments it does not understand give CliExitUsage with no text; the caller prints the usage.
CliResult RunStateCommand(const std::vector<std::wstring>& arguments);
