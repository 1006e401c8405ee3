/*
 * Converts between UTF-8 bytes and Windows wide strings for reading and writing playlists. To
 * decode, the bytes are checked by CountUtf16Units and the output is sized once from its count.
 * WidenWellFormedUtf8 then writes the units with no further checks, so it must only see bytes that
 * passed the count. EncodeUtf8 asks the platform first for the size and then for the bytes, while
 * AppendUtf8 encodes by hand onto an existing buffer. Malformed bytes and unpaired surrogates make
 * each path fail or throw rather than produce output.
 */
#include "text_encoding.h"

#include <windows.h>

#include <climits>
#include <cstdint>
#include <stdexcept>

namespace {

bool IsContinuationByte(unsigned char byte) {
    // Continuation bytes have the bit form 10xxxxxx.
    return (byte & 0xC0) == 0x80;
}

// The UTF-16 length of bytes when they are strict UTF-8 (no overlong forms, no encoded surrogates,
// nothing above U+10FFFF, no cut sequence: what the platform's strict conversion refuses); false
// otherwise.
bool CountUtf16Units(std::string_view bytes, size_t& units) {
    // Read as unsigned so that lead bytes from 0x80 up compare as large values.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    size_t count = 0;
    size_t index = 0;
    while (index < size) {
        const unsigned int lead = data[index];
        if (lead < 0x80) {
            ++index;
            ++count;
            continue;
        }
        size_t length = 0;
        unsigned int low = 0x80, high = 0xBF;  // the range of the second byte
        // Leads 0x80 to 0xC1 fall to the final branch, because 0x80 to 0xBF cannot start a
        // sequence and 0xC0 and 0xC1 start only overlong forms. Leads from 0xF5 up are refused
        // there too.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : low;    // shorter forms are overlong
            high = lead == 0xED ? 0x9F : high;  // beyond are the surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : low;
            high = lead == 0xF4 ? 0x8F : high;  // beyond is above U+10FFFF
        } else {
            return false;
        }
        // The length test comes first, so the second byte is read only when the whole sequence
        // fits. From the third byte on, any continuation byte is allowed.
        if (size - index < length || data[index + 1] < low || data[index + 1] > high) {
            return false;
        }
        for (size_t next = 2; next < length; ++next) {
            if (!IsContinuationByte(data[index + next])) {
                return false;
            }
        }
        index += length;
        // Four-byte sequences lie above U+FFFF and need a surrogate pair: F0 90 80 80 counts 2
        // units, while E2 82 AC counts 1.
        count += length == 4 ? 2 : 1;
    }
    // units is written only on success.
    units = count;
    return true;
}

}  // namespace

// Checked and widened here rather than by the platform: the same strict rules, without two
// conversion calls for every percent-decoded path of a large import.
bool AppendStrictUtf8(std::wstring& text, std::string_view bytes) {
    size_t units = 0;
    if (!CountUtf16Units(bytes, units)) {
        return false;
    }
    const size_t oldSize = text.size();
    text.resize(oldSize + units);
    WidenWellFormedUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), text.data() + oldSize);
    return true;
}

std::wstring DecodeUtf8(std::string_view bytes) {
    // Skips a UTF-8 byte order mark; only the first three bytes are checked for it.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        throw std::runtime_error("The m3u8 file is too large.");
    }
    std::wstring text;
    if (!AppendStrictUtf8(text, bytes)) {
        throw std::runtime_error("The m3u8 file is not valid UTF-8.");
    }
    return text;
}

std::string EncodeUtf8(std::wstring_view text) {
    // Returns early because a zero result from the platform call below means failure.
    if (text.empty()) {
        return {};
    }
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        throw std::runtime_error("The playlist data is too large.");
    }
    const int unitCount = static_cast<int>(text.size());
    // The first call, with no buffer, gives the byte count, and the second fills a string of that
    // size. WC_ERR_INVALID_CHARS makes a lone surrogate fail instead of being replaced.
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

// Encodes and appends without the platform call; for example, unit 0xE9 becomes C3 A9. A lone or
// reversed surrogate throws after bytes is cut back to its old size.
void AppendUtf8(std::string& bytes, std::wstring_view text) {
    const size_t oldSize = bytes.size();
    // Three bytes per unit at most: a pair of units takes four.
    bytes.resize(oldSize + 3 * text.size());
    char* out = bytes.data() + oldSize;
    const size_t size = text.size();
    for (size_t index = 0; index < size; ++index) {
        // Going through uint16_t reads each unit as an unsigned 16-bit value, whatever the sign of
        // wchar_t.
        const auto unit = static_cast<unsigned int>(static_cast<std::uint16_t>(text[index]));
        if (unit < 0x80) {
            *out++ = static_cast<char>(unit);
        } else if (unit < 0x800) {
            *out++ = static_cast<char>(0xC0 | (unit >> 6));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else if (unit < 0xD800 || unit > 0xDFFF) {
            *out++ = static_cast<char>(0xE0 | (unit >> 12));
            *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            // At the end of the text low is 0, so a high surrogate in the last place fails the
            // check.
            const unsigned int low =
                index + 1 < size ? static_cast<unsigned int>(static_cast<std::uint16_t>(text[index + 1])) : 0;
            if (unit > 0xDBFF || low < 0xDC00 || low > 0xDFFF) {
                bytes.resize(oldSize);
                throw std::runtime_error("Failed to encode the playlist as UTF-8.");
            }
            ++index;
            // For D83D DE00 this gives 0x10000 + 0xF400 + 0x200 = 0x1F600, which is written as
            // four bytes.
            const unsigned int codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
            *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
        }
    }
    // Shrinks the buffer to the bytes actually written.
    bytes.resize(static_cast<size_t>(out - bytes.data()));
}

// Expects bytes that CountUtf16Units accepted, and room for the units it counted, since nothing is
// checked here. Returns the position after the last unit written.
wchar_t* WidenWellFormedUtf8(const unsigned char* data, std::size_t size, wchar_t* out) {
    std::size_t index = 0;
    while (index < size) {
        const unsigned int lead = data[index];
        if (lead < 0x80) {
            *out++ = static_cast<wchar_t>(lead);
            index += 1;
        } else if (lead < 0xE0) {
            *out++ = static_cast<wchar_t>(((lead & 0x1F) << 6) | (data[index + 1] & 0x3F));
            index += 2;
        } else if (lead < 0xF0) {
            *out++ = static_cast<wchar_t>(((lead & 0x0F) << 12) | ((data[index + 1] & 0x3F) << 6) |
                                          (data[index + 2] & 0x3F));
            index += 3;
        } else {
            const unsigned int codePoint = ((lead & 0x07) << 18) | ((data[index + 1] & 0x3F) << 12) |
                                           ((data[index + 2] & 0x3F) << 6) | (data[index + 3] & 0x3F);
            *out++ = static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            *out++ = static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
            index += 4;
        }
    }
    return out;
}
