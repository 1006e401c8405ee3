#pragma once

#include <string>

#include "playlist/playlist.h"

// The import result: name, filePath and the tracks with path, extinfText and extinfDuration.
std::wstring FormatImportedPlaylistJson(const Playlist& playlist);

// One object on one line for the tags command: "path", "read" (whether the file could be read)
// and every metadata field under its state-file key, in the state file's order.
void AppendTrackMetadataJson(std::wstring& output, const Track& track, bool read);
