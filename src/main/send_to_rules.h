#pragma once

// The rules of Send To argument templates and of which applications can take a selection.

#include "app_state/app_state.h"

#include <cstddef>
#include <cstdint>
#include <string>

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
