#pragma once

#include <string>
#include <vector>

// What a command printed, as UTF-8 bytes, and how the process should exit.
struct CliResult {
    int exitCode = 0;
    std::string output;
    std::string error;
};

inline constexpr int CliExitSuccess = 0;
inline constexpr int CliExitFailure = 1;
inline constexpr int CliExitUsage = 2;

// Runs velmora-cli with the arguments after the program name.
CliResult RunCliCommand(const std::vector<std::wstring>& arguments);
