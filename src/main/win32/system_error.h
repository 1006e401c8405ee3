#pragma once

#include <cstdint>
#include <string>

// The system's text for an error code without its line breaks at the end; empty when it has none.
std::wstring GetWindowsErrorMessage(std::uint32_t errorCode);
