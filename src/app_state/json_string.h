#pragma once

#include <string>

// Appends value as a quoted JSON string, escaped per UTF-16 code unit exactly as the state file
// writes it: the two-character escapes, lowercase \u00xx for other control characters, uppercase
// \uXXXX for a surrogate that is not half of a pair, and everything else from U+0020 on (solidus
// and paired surrogates included) unchanged.
void AppendJsonString(std::wstring& output, const std::wstring& value);
