#pragma once

// Helpers shared by the velmora-cli commands; private to src/cli.

#include <string>

// Strict: text that cannot be UTF-8 (an unpaired surrogate) fails, it is never replaced.
bool TryConvertToUtf8(const std::wstring& text, std::string& bytes);
