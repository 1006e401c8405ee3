#include "app_state/json_reader.h"

#include <climits>
#include <stdexcept>

namespace {

constexpr int MaximumSkipDepth = 128;

[[noreturn]] void Fail(const char* message) {
    throw std::runtime_error(message);
}

bool IsJsonWhitespace(wchar_t unit) {
    return unit == L' ' || unit == L'\t' || unit == L'\r' || unit == L'\n';
}

bool IsDigit(wchar_t unit) {
    return unit >= L'0' && unit <= L'9';
}

// Advances past a run of decimal digits; false when there was none.
bool SkipDigits(const std::wstring& text, std::size_t& position) {
    const std::size_t start = position;
    while (position < text.size() && IsDigit(text[position])) {
        ++position;
    }
    return position != start;
}

int GetHexDigitValue(wchar_t unit) {
    if (IsDigit(unit)) {
        return unit - L'0';
    }
    if (unit >= L'a' && unit <= L'f') {
        return unit - L'a' + 10;
    }
    if (unit >= L'A' && unit <= L'F') {
        return unit - L'A' + 10;
    }
    return -1;
}

// Decimal text of an optional minus sign and digits. Beyond the 64-bit range it fails rather
// than wrapping, so a huge file size can never come back as a small one.
std::int64_t ConvertInteger(std::wstring_view token) {
    const bool negative = !token.empty() && token[0] == L'-';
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
        const int digit = token[index] - L'0';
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

}  // namespace

JsonReader::JsonReader(const std::wstring& text) : text_(text) {}

void JsonReader::SkipWhitespace() {
    while (position_ < text_.size() && IsJsonWhitespace(text_[position_])) {
        ++position_;
    }
}

bool JsonReader::Consume(wchar_t expected) {
    SkipWhitespace();
    if (position_ < text_.size() && text_[position_] == expected) {
        ++position_;
        return true;
    }
    return false;
}

void JsonReader::Expect(wchar_t expected) {
    if (!Consume(expected)) {
        Fail("Unexpected JSON token.");
    }
}

bool JsonReader::MatchLiteral(const wchar_t* literal) {
    SkipWhitespace();
    const std::wstring::size_type length = std::char_traits<wchar_t>::length(literal);
    if (text_.compare(position_, length, literal) != 0) {
        return false;
    }
    position_ += length;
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
    if (position_ >= text_.size() || text_[position_] != L'"') {
        Fail("Expected JSON string.");
    }
    ++position_;
    const wchar_t* const data = text_.data();
    const std::size_t size = text_.size();
    for (;;) {
        // Plain characters are copied a run at a time.
        const std::size_t runStart = position_;
        while (position_ < size) {
            const wchar_t unit = data[position_];
            if (unit == L'"' || unit == L'\\' || unit < 0x20) {
                break;
            }
            ++position_;
        }
        output.append(data + runStart, position_ - runStart);
        if (position_ >= size) {
            Fail("Unterminated JSON string.");
        }
        const wchar_t unit = data[position_++];
        if (unit == L'"') {
            return;
        }
        if (unit != L'\\') {
            Fail("Unescaped JSON control character.");
        }
        if (position_ >= size) {
            Fail("Incomplete JSON escape.");
        }
        switch (data[position_++]) {
            case L'"': output += L'"'; break;
            case L'/': output += L'/'; break;
            case L'\\': output += L'\\'; break;
            case L'b': output += L'\b'; break;
            case L'f': output += L'\f'; break;
            case L'n': output += L'\n'; break;
            case L'r': output += L'\r'; break;
            case L't': output += L'\t'; break;
            case L'u': ReadUnicodeEscape(output); break;
            default: Fail("Invalid JSON escape.");
        }
    }
}

unsigned int JsonReader::ReadHex4() {
    if (text_.size() - position_ < 4) {
        Fail("Incomplete JSON Unicode escape.");
    }
    unsigned int value = 0;
    for (int index = 0; index < 4; ++index) {
        const int digit = GetHexDigitValue(text_[position_++]);
        if (digit < 0) {
            Fail("Invalid JSON Unicode escape.");
        }
        value = value * 16 + static_cast<unsigned int>(digit);
    }
    return value;
}

void JsonReader::ReadUnicodeEscape(std::wstring& output) {
    const unsigned int first = ReadHex4();
    if (first >= 0xD800 && first <= 0xDBFF) {
        if (text_.size() - position_ < 2 || text_[position_] != L'\\' || text_[position_ + 1] != L'u') {
            Fail("Missing low surrogate.");
        }
        position_ += 2;
        const unsigned int second = ReadHex4();
        if (second < 0xDC00 || second > 0xDFFF) {
            Fail("Invalid low surrogate.");
        }
        output += static_cast<wchar_t>(first);
        output += static_cast<wchar_t>(second);
        return;
    }
    if (first >= 0xDC00 && first <= 0xDFFF) {
        Fail("Unexpected low surrogate.");
    }
    output += static_cast<wchar_t>(first);
}

// A number without fraction or exponent: 1.0 and 1e3 are valid JSON but not integers here.
std::wstring_view JsonReader::ReadIntegerToken() {
    const std::wstring_view token = ReadNumberToken();
    if (token.find_first_of(L".eE") != std::wstring_view::npos) {
        Fail("Expected JSON integer.");
    }
    return token;
}

std::wstring_view JsonReader::ReadNumberToken() {
    SkipWhitespace();
    const std::size_t start = position_;
    const std::size_t size = text_.size();
    if (position_ < size && text_[position_] == L'-') {
        ++position_;
    }
    if (position_ >= size) {
        Fail("Invalid JSON number.");
    }
    if (text_[position_] == L'0') {
        ++position_;
    } else if (!SkipDigits(text_, position_)) {
        Fail("Invalid JSON number.");
    }
    if (position_ < size && text_[position_] == L'.') {
        ++position_;
        if (!SkipDigits(text_, position_)) {
            Fail("Invalid JSON fraction.");
        }
    }
    if (position_ < size && (text_[position_] == L'e' || text_[position_] == L'E')) {
        ++position_;
        if (position_ < size && (text_[position_] == L'+' || text_[position_] == L'-')) {
            ++position_;
        }
        if (!SkipDigits(text_, position_)) {
            Fail("Invalid JSON exponent.");
        }
    }
    return std::wstring_view(text_).substr(start, position_ - start);
}

std::int64_t JsonReader::ReadInteger() {
    return ConvertInteger(ReadIntegerToken());
}

bool JsonReader::ReadUnsignedInteger(std::uint64_t& value) {
    const std::wstring_view token = ReadIntegerToken();
    const bool negative = token[0] == L'-';
    std::uint64_t result = 0;
    for (std::size_t index = negative ? 1 : 0; index < token.size(); ++index) {
        const auto digit = static_cast<std::uint64_t>(token[index] - L'0');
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
    if (MatchLiteral(L"true")) {
        return true;
    }
    if (MatchLiteral(L"false")) {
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
        case L'"':
            ReadString();
            return;
        case L'{':
            ReadObject([this, depth](const std::wstring&) { SkipValue(depth + 1); });
            return;
        case L'[':
            ReadArray([this, depth] { SkipValue(depth + 1); });
            return;
        case L't':
            if (MatchLiteral(L"true")) {
                return;
            }
            break;
        case L'f':
            if (MatchLiteral(L"false")) {
                return;
            }
            break;
        case L'n':
            if (MatchLiteral(L"null")) {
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
