#pragma once

// Strict conversions between UTF-8 bytes and UTF-16 text, shared by the playlist
// reader and writer. Nothing is ever replaced by a substitute character: an invalid
// sequence or an unpaired surrogate throws std::runtime_error.

#include <string>
#include <string_view>

// Drops a leading UTF-8 byte-order mark.
std::wstring DecodeUtf8(std::string_view bytes);
std::string EncodeUtf8(std::wstring_view text);
