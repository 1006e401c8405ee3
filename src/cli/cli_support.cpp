/*
 * Converts wide text to UTF-8 with two WideCharToMultiByte calls: the first measures the result
 * and the second writes into a buffer of exactly that size.
 */
#include "cli/cli_support.h"

#include <windows.h>

#include <climits>

bool TryConvertToUtf8(const std::wstring& text, std::string& bytes) {
    // Cleared first, so an empty input, or a failure before the resize, leaves bytes empty.
    bytes.clear();
    // Empty text returns here, because below a zero length from the measuring call means failure.
    if (text.empty()) {
        return true;
    }
    // The API takes an int unit count, so longer text is refused rather than truncated.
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
    // Success requires the written length to match the measured one.
    return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), units, bytes.data(), length, nullptr,
                               nullptr) == length;
}

