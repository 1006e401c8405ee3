#include "app_state/json_reader.h"

#include "playlist/text_encoding.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int MaximumSkipDepth = 128;

[[noreturn]] void Fail(const char* message) {
    throw std::runtime_error(message);
}

bool IsJsonWhitespace(char unit) {
    return unit == ' ' || unit == '\t' || unit == '\r' || unit == '\n';
}

bool IsDigit(char unit) {
    return unit >= '0' && unit <= '9';
}

bool IsContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Advances past a run of decimal digits; false when there was none.
bool SkipDigits(std::string_view text, std::size_t& position) {
    const std::size_t start = position;
    while (position < text.size() && IsDigit(text[position])) {
        ++position;
    }
    return position != start;
}

int GetHexDigitValue(char unit) {
    if (IsDigit(unit)) {
        return unit - '0';
    }
    if (unit >= 'a' && unit <= 'f') {
        return unit - 'a' + 10;
    }
    if (unit >= 'A' && unit <= 'F') {
        return unit - 'A' + 10;
    }
    return -1;
}

// Decimal text of an optional minus sign and digits. Beyond the 64-bit range it fails rather
// than wrapping, so a huge file size can never come back as a small one.
std::int64_t ConvertInteger(std::string_view token) {
    const bool negative = !token.empty() && token[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    if (first == token.size()) {
        Fail("Invalid JSON integer.");
    }
    // Accumulated as a negative number, whose range is one larger.
    std::int64_t value = 0;
    for (std::size_t index = first; index < token.size(); ++index) {
        if (!IsDigit(token[index])) {
            Fail("Invalid JSON integer.");
        }
        const int digit = token[index] - '0';
        if (value < (INT64_MIN + digit) / 10) {
            Fail("JSON integer is out of range.");
        }
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == INT64_MIN) {
            Fail("JSON integer is out of range.");
        }
        value = -value;
    }
    return value;
}

// UTF-16 units to UTF-8, with each unpaired surrogate kept as its own three-byte form, so that
// widening gives back exactly the units that came in.
std::string EncodeUnits(const std::wstring& text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto unit = static_cast<std::uint32_t>(static_cast<std::uint16_t>(text[index]));
        if (unit < 0x80) {
            bytes += static_cast<char>(unit);
        } else if (unit < 0x800) {
            bytes += static_cast<char>(0xC0 | (unit >> 6));
            bytes += static_cast<char>(0x80 | (unit & 0x3F));
        } else if (unit >= 0xD800 && unit <= 0xDBFF && index + 1 < text.size() &&
                   static_cast<std::uint16_t>(text[index + 1]) >= 0xDC00 &&
                   static_cast<std::uint16_t>(text[index + 1]) <= 0xDFFF) {
            const std::uint32_t low = static_cast<std::uint16_t>(text[++index]);
            const std::uint32_t codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            bytes += static_cast<char>(0xF0 | (codePoint >> 18));
            bytes += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else {
            bytes += static_cast<char>(0xE0 | (unit >> 12));
            bytes += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return bytes;
}

// The UTF-16 length of whole sequences: one unit per lead byte, two for a four-byte sequence.
std::size_t CountUnits(const unsigned char* data, std::size_t size) {
    std::size_t count = 0;
    for (std::size_t index = 0; index < size; ++index) {
        count += IsContinuationByte(data[index]) ? 0 : (data[index] >= 0xF0 ? 2 : 1);
    }
    return count;
}

// Appends whole sequences already known to be well formed (or unpaired surrogates from wide text).
void AppendWidened(std::wstring& output, const char* bytes, std::size_t size, bool ascii) {
    if (size == 0) {
        return;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    const std::size_t oldSize = output.size();
    // Sized exactly, so a kept string holds no slack for the bytes its characters took.
    output.resize(oldSize + (ascii ? size : CountUnits(data, size)));
    wchar_t* out = output.data() + oldSize;
    if (ascii) {
        for (std::size_t index = 0; index < size; ++index) {
            out[index] = static_cast<wchar_t>(data[index]);
        }
        return;
    }
    WidenWellFormedUtf8(data, size, out);
}

}  // namespace

bool IsStrictUtf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t index = 0;
    while (index < size) {
        // Eight ASCII bytes at a time: most of a state file is keys, indentation and numbers.
        while (size - index >= 8) {
            std::uint64_t block;
            std::memcpy(&block, data + index, sizeof(block));
            if ((block & 0x8080808080808080u) != 0) {
                break;
            }
            index += 8;
        }
        if (index >= size) {
            break;
        }
        const unsigned int lead = data[index];
        if (lead < 0x80) {
            ++index;
            continue;
        }
        std::size_t length = 0;
        unsigned int low = 0x80, high = 0xBF;  // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) {
                low = 0xA0;  // shorter forms are overlong
            } else if (lead == 0xED) {
                high = 0x9F;  // beyond are the surrogates
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) {
                low = 0x90;
            } else if (lead == 0xF4) {
                high = 0x8F;  // beyond is above U+10FFFF
            }
        } else {
            return false;
        }
        if (size - index < length || data[index + 1] < low || data[index + 1] > high) {
            return false;
        }
        for (std::size_t next = 2; next < length; ++next) {
            if (!IsContinuationByte(data[index + next])) {
                return false;
            }
        }
        index += length;
    }
    return true;
}

JsonReader::JsonReader(const std::wstring& text) : ownedText_(EncodeUnits(text)), text_(ownedText_) {}

JsonReader::JsonReader(std::string_view utf8) : text_(utf8) {}

void JsonReader::SkipWhitespace() {
    while (position_ < text_.size() && IsJsonWhitespace(text_[position_])) {
        ++position_;
    }
}

bool JsonReader::Consume(char expected) {
    SkipWhitespace();
    if (position_ < text_.size() && text_[position_] == expected) {
        ++position_;
        return true;
    }
    return false;
}

void JsonReader::Expect(char expected) {
    if (!Consume(expected)) {
        Fail("Unexpected JSON token.");
    }
}

bool JsonReader::MatchLiteral(std::string_view literal) {
    SkipWhitespace();
    if (text_.compare(position_, literal.size(), literal) != 0) {
        return false;
    }
    position_ += literal.size();
    return true;
}

std::wstring JsonReader::ReadString() {
    std::wstring value;
    ReadStringInto(value);
    return value;
}

void JsonReader::ReadStringInto(std::wstring& output) {
    output.clear();
    SkipWhitespace();
    if (position_ >= text_.size() || text_[position_] != '"') {
        Fail("Expected JSON string.");
    }
    ++position_;
    const char* const data = text_.data();
    const std::size_t size = text_.size();
    for (;;) {
        // Plain characters are widened a run at a time; a run ends at an ASCII byte, so it never
        // cuts a multi-byte sequence.
        const std::size_t runStart = position_;
        constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
        std::uint64_t seenBlocks = 0;
        // Eight bytes at a time while none of them is a quote, a backslash or a control character.
        while (size - position_ >= 8) {
            std::uint64_t block;
            std::memcpy(&block, data + position_, sizeof(block));
            const std::uint64_t quote = block ^ (Ones * '"');
            const std::uint64_t backslash = block ^ (Ones * '\\');
            const std::uint64_t stops =
                ((quote - Ones) & ~quote) | ((backslash - Ones) & ~backslash) | ((block - Ones * 0x20) & ~block);
            if ((stops & Highs) != 0) {
                break;
            }
            seenBlocks |= block;
            position_ += 8;
        }
        unsigned int seenBits = (seenBlocks & Highs) != 0 ? 0x80 : 0;
        while (position_ < size) {
            const auto unit = static_cast<unsigned char>(data[position_]);
            if (unit == '"' || unit == '\\' || unit < 0x20) {
                break;
            }
            seenBits |= unit;
            ++position_;
        }
        AppendWidened(output, data + runStart, position_ - runStart, seenBits < 0x80);
        if (position_ >= size) {
            Fail("Unterminated JSON string.");
        }
        const char unit = data[position_++];
        if (unit == '"') {
            return;
        }
        if (unit != '\\') {
            Fail("Unescaped JSON control character.");
        }
        if (position_ >= size) {
            Fail("Incomplete JSON escape.");
        }
        switch (data[position_++]) {
            case '"': output += L'"'; break;
            case '/': output += L'/'; break;
            case '\\': output += L'\\'; break;
            case 'b': output += L'\b'; break;
            case 'f': output += L'\f'; break;
            case 'n': output += L'\n'; break;
            case 'r': output += L'\r'; break;
            case 't': output += L'\t'; break;
            case 'u': ReadUnicodeEscape(output); break;
            default: Fail("Invalid JSON escape.");
        }
    }
}

unsigned int JsonReader::ReadHex4() {
    unsigned int value = 0;
    for (std::size_t index = 0; index < 4; ++index) {
        const int digit = position_ + index < text_.size() ? GetHexDigitValue(text_[position_ + index]) : -1;
        if (digit < 0) {
            // Fewer than four characters left is the shorter text's failure, counted in UTF-16 units
            // as the text's characters are.
            const std::size_t rest = std::min<std::size_t>(text_.size() - position_, 16);
            if (CountUnits(reinterpret_cast<const unsigned char*>(text_.data() + position_), rest) < 4) {
                Fail("Incomplete JSON Unicode escape.");
            }
            Fail("Invalid JSON Unicode escape.");
        }
        value = value * 16 + static_cast<unsigned int>(digit);
    }
    position_ += 4;
    return value;
}

// Every escape gives its one unit. A surrogate escape stands alone when the writer wrote half of a
// pair that a Windows file name held; two escapes that make a pair give that pair, as JSON written
// by other tools holds characters beyond 16 bits.
void JsonReader::ReadUnicodeEscape(std::wstring& output) {
    output += static_cast<wchar_t>(ReadHex4());
}

// A number without fraction or exponent: 1.0 and 1e3 are valid JSON but not integers here.
std::string_view JsonReader::ReadIntegerToken() {
    const std::string_view token = ReadNumberToken();
    if (token.find_first_of(".eE") != std::string_view::npos) {
        Fail("Expected JSON integer.");
    }
    return token;
}

std::string_view JsonReader::ReadNumberToken() {
    SkipWhitespace();
    const std::size_t start = position_;
    const std::size_t size = text_.size();
    if (position_ < size && text_[position_] == '-') {
        ++position_;
    }
    if (position_ >= size) {
        Fail("Invalid JSON number.");
    }
    if (text_[position_] == '0') {
        ++position_;
    } else if (!SkipDigits(text_, position_)) {
        Fail("Invalid JSON number.");
    }
    if (position_ < size && text_[position_] == '.') {
        ++position_;
        if (!SkipDigits(text_, position_)) {
            Fail("Invalid JSON fraction.");
        }
    }
    if (position_ < size && (text_[position_] == 'e' || text_[position_] == 'E')) {
        ++position_;
        if (position_ < size && (text_[position_] == '+' || text_[position_] == '-')) {
            ++position_;
        }
        if (!SkipDigits(text_, position_)) {
            Fail("Invalid JSON exponent.");
        }
    }
    return text_.substr(start, position_ - start);
}

std::int64_t JsonReader::ReadInteger() {
    return ConvertInteger(ReadIntegerToken());
}

bool JsonReader::ReadUnsignedInteger(std::uint64_t& value) {
    const std::string_view token = ReadIntegerToken();
    const bool negative = token[0] == '-';
    std::uint64_t result = 0;
    for (std::size_t index = negative ? 1 : 0; index < token.size(); ++index) {
        const auto digit = static_cast<std::uint64_t>(token[index] - '0');
        if (result > (UINT64_MAX - digit) / 10) {
            Fail("JSON integer is out of range.");
        }
        result = result * 10 + digit;
    }
    if (negative && result != 0) {
        return false;
    }
    value = result;
    return true;
}

bool JsonReader::ReadBoolean() {
    SkipWhitespace();
    if (MatchLiteral("true")) {
        return true;
    }
    if (MatchLiteral("false")) {
        return false;
    }
    Fail("Expected JSON boolean.");
}

void JsonReader::SkipValue(int depth) {
    if (depth > MaximumSkipDepth) {
        Fail("JSON nesting is too deep.");
    }
    SkipWhitespace();
    if (position_ >= text_.size()) {
        Fail("Missing JSON value.");
    }
    switch (text_[position_]) {
        case '"':
            ReadString();
            return;
        case '{':
            ReadObject([this, depth](const std::wstring&) { SkipValue(depth + 1); });
            return;
        case '[':
            ReadArray([this, depth] { SkipValue(depth + 1); });
            return;
        case 't':
            if (MatchLiteral("true")) {
                return;
            }
            break;
        case 'f':
            if (MatchLiteral("false")) {
                return;
            }
            break;
        case 'n':
            if (MatchLiteral("null")) {
                return;
            }
            break;
        default:
            break;
    }
    ReadNumberToken();
}

void JsonReader::EnsureEnd() {
    SkipWhitespace();
    if (position_ < text_.size()) {
        Fail("Unexpected data after JSON document.");
    }
}

int ReadInt(JsonReader& reader) {
    const std::int64_t value = reader.ReadInteger();
    if (value < INT_MIN || value > INT_MAX) {
        throw std::runtime_error("JSON integer is out of range.");
    }
    return static_cast<int>(value);
}
