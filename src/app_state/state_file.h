#pragma once

// The text of the state file: the writer's fixed layout and the tolerant reader. Shared by the
// module's storage code and its tests; the rest of the program goes through app_state.h.

#include "app_state/app_state.h"

#include <string>
#include <vector>

// The whole file as text, in the one layout every save produces.
std::wstring SerializeState(const AppState& state);

// Strict UTF-8: an unpaired surrogate throws std::runtime_error instead of being replaced.
std::string EncodeUtf8(const std::wstring& text);

// Reads and normalizes state-file text. Throws std::runtime_error with a fixed English sentence.
AppState DeserializeState(const std::wstring& text);

// Each catalogue column once: the user's order for known ones, missing ones appended with their
// defaults, and the title column always visible.
void NormalizeTrackColumns(std::vector<TrackColumnConfig>& columns);
