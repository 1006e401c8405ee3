#pragma once

// The text of the state file: the writer's fixed layout and the tolerant reader. Shared by the
// module's storage code and its tests; the rest of the program goes through app_state.h.

#include "app_state/app_state.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The whole file as text, in the one layout every save produces.
std::wstring SerializeState(const AppState& state);

// The same file as UTF-8 bytes, written directly without the text in between: EncodeUtf8 of it.
// The text writes an unpaired surrogate (which Windows allows in a file name) as an uppercase \u
// escape, so every state can be written.
std::string SerializeUtf8State(const AppState& state);

// Takes the next piece of a file being written; false when it could not be written.
using Utf8StateSink = std::function<bool(std::string_view)>;

// About how much of the file WriteUtf8State builds before it hands a piece on.
inline constexpr std::size_t StatePieceSize = std::size_t{1} << 20;

// The bytes of SerializeUtf8State handed to sink in pieces as they are made, so a save never holds
// the whole file. Throws std::runtime_error when sink fails, after which the pieces already handed
// on are not a whole file.
void WriteUtf8State(const AppState& state, const Utf8StateSink& sink);

// Strict UTF-8: an unpaired surrogate throws std::runtime_error instead of being replaced.
std::string EncodeUtf8(const std::wstring& text);

// Reads and normalizes state-file text. Throws std::runtime_error with a fixed English sentence.
// A member newer than the first format whose value is of the wrong kind is left out instead, and
// named in dropped when that is not null.
AppState DeserializeState(const std::wstring& text, std::vector<DroppedStateMember>* dropped = nullptr);
// The same on the file's bytes after any byte-order mark, which must have passed IsStrictUtf8.
// Between tracks, releaseConsumed (when given) learns how many bytes the reader is done with.
AppState DeserializeUtf8State(std::string_view bytes,
                              const std::function<void(std::size_t)>& releaseConsumed = nullptr,
                              std::vector<DroppedStateMember>* dropped = nullptr);

// Each catalogue column once: the user's order for known ones, missing ones appended with their
// defaults, and the title column always visible.
void NormalizeTrackColumns(std::vector<TrackColumnConfig>& columns);
