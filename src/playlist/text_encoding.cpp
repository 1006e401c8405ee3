#include "text_encoding.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

std::wstring DecodeUtf8(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    if (bytes.empty()) {
        return {};
    }
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        throw std::runtime_error("The m3u8 file is too large.");
    }
    const int byteCount = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), byteCount, nullptr, 0);
    if (length == 0) {
        throw std::runtime_error("The m3u8 file is not valid UTF-8.");
    }
    std::wstring text(static_cast<size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), byteCount, text.data(), length) == 0) {
        throw std::runtime_error("Failed to decode the m3u8 file.");
    }
    return text;
}

std::string EncodeUtf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        throw std::runtime_error("The playlist data is too large.");
    }
    const int unitCount = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), unitCount, nullptr, 0, nullptr, nullptr);
    if (length == 0) {
        throw std::runtime_error("Failed to encode the playlist as UTF-8.");
    }
    std::string bytes(static_cast<size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), unitCount, bytes.data(), length, nullptr,
                            nullptr) == 0) {
        throw std::runtime_error("Failed to encode the playlist as UTF-8.");
    }
    return bytes;
}
