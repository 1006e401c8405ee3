#pragma once

// Strict conversions between UTF-8 bytes and UTF-16 text, shared by the playlist
// reader and writer. Nothing is ever replaced by a substitute character: an invalid
// sequence or an unpaired surrogate throws std::runtime_error.

#include <cstddef>
#include <string>
#include <string_view>

// Drops a leading UTF-8 byte-order mark.
std::wstring DecodeUtf8(std::string_view bytes);
// Appends bytes, decoded as strict UTF-8 (a byte-order mark included), to text; false, with text
// as it was, when they are refused.
bool AppendStrictUtf8(std::wstring& text, std::string_view bytes);
std::string EncodeUtf8(std::wstring_view text);
// Appends text as strict UTF-8 to bytes without a conversion call per piece; an unpaired surrogate
// throws, as EncodeUtf8 does, and leaves bytes as they were.
void AppendUtf8(std::string& bytes, std::wstring_view text);
// Widens size bytes of well-formed UTF-8 into out, which has room for every unit, and returns
// the end of what it wrote. Nothing is checked: the caller has validated the bytes. A
// three-byte form of a surrogate, as a wide text re-encoded for reading may hold, gives that unit.
wchar_t* WidenWellFormedUtf8(const unsigned char* data, std::size_t size, wchar_t* out);
