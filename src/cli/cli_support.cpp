#include "cli/cli_support.h"

#include <windows.h>

#include <climits>

bool TryConvertToUtf8(const std::wstring& text, std::string& bytes) {
    bytes.clear();
    if (text.empty()) {
        return true;
    }
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        return false;
    }
    const int units = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), units, nullptr, 0, nullptr,
                                           nullptr);
    if (length == 0) {
        return false;
    }
    bytes.resize(static_cast<size_t>(length));
    return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), units, bytes.data(), length, nullptr,
                               nullptr) == length;
}

// Relative playlist entries resolve against the playlist's folder, so the playlist's own path is made
// absolute first; audio files are named by their full path like every track.
std::wstring GetFullPath(const std::wstring& path) {
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        return path;
    }
    std::wstring fullPath(length, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), length, fullPath.data(), nullptr);
    if (written == 0 || written >= length) {
        return path;
    }
    fullPath.resize(written);
    return fullPath;
}
