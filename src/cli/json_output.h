#pragma once

#include <string>

#include "playlist/playlist.h"

// Appends a quoted JSON string escaped per UTF-16 code unit the way the state file does:
// quotation mark, backslash and control characters escaped, everything else copied as is.
void AppendJsonString(std::wstring& output, const std::wstring& value);

// The import result: name, filePath and the tracks with path, extinfText and extinfDuration.
std::wstring FormatImportedPlaylistJson(const Playlist& playlist);
