#pragma once

// The rules of Send To: argument templates, which applications can take a selection, names, and
// how the command line is built. No window code.

#include "app_state/app_state.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class SendToArgumentMode : std::int32_t {
    Invalid = 0,
    Files = 1,   // "%files%": every track, quoted
    Folder = 2,  // "%folder%": the folder of exactly one track
};

inline constexpr wchar_t SendToFilesPlaceholder[] = L"%files%";
inline constexpr wchar_t SendToFolderPlaceholder[] = L"%folder%";

// True when at least one character is not white space for the runtime library.
bool HasNonWhitespaceText(const std::wstring& text);

// Non-overlapping, case-sensitive occurrences of placeholder in arguments.
std::size_t CountSendToPlaceholder(const std::wstring& arguments, const std::wstring& placeholder);

SendToArgumentMode GetSendToArgumentMode(const std::wstring& arguments);

bool IsValidSendToArguments(const std::wstring& arguments);

// Files takes one or more tracks, Folder exactly one.
bool CanUseSendToApplication(const SendToApplication& application, int selectedTrackCount);

// True when name is non-blank and no application other than the one at ignoreIndex bears it,
// letter case ignored.
bool IsSendToNameAvailable(const std::wstring& name, int ignoreIndex);

// A non-empty path naming an existing regular file (links followed), with no error from the query.
bool IsUsableTrackFile(const std::wstring& path);

// value as one command-line argument, quoted and escaped so that CommandLineToArgvW gives it back.
std::wstring QuoteWindowsCommandLineArgument(const std::wstring& value);

// The quoted paths joined by single blanks.
std::wstring BuildSendToFilesArgument(const std::vector<std::wstring>& paths);

// The folder of a file as %folder% receives it: no separator at the end except for a root
// ("D:\"). Empty for a bare file name.
std::wstring GetSendToFolderText(const std::wstring& path);

// The template with its one placeholder replaced: every path quoted for %files%, the single path's
// folder verbatim for %folder%. False when the paths do not suit the template.
bool ExpandSendToArguments(const std::wstring& argumentsTemplate, const std::vector<std::wstring>& paths,
                           std::wstring& expandedArguments);
