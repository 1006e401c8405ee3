#pragma once

#include "playlist/playlist.h"

#include <string>

// A track whose every field holds a value that no audio fixture gives, so each field a reader
// writes shows and each one it keeps is known.
Track StaleTrack(const std::wstring& path);
