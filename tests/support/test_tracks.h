#pragma once

#include "playlist/playlist.h"

#include <cstddef>
#include <string>
#include <vector>

// A track whose every field holds a value that no audio fixture gives, so each field a reader
// writes shows and each one it keeps is known.
Track StaleTrack(const std::wstring& path);

// count tracks tagged as a real library's are, every field set, in Latin, accented and Japanese
// text and a character beyond 16 bits, each with its own path: about 700 bytes each in the state
// file, so 200,000 of them pass 128 MiB.
std::vector<Track> MakeLibraryTracks(std::size_t count);
