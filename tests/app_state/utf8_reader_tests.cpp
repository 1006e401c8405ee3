/*
 * Checks UTF-8 handling on the reader's input bytes. IsStrictUtf8 is compared with
 * DecodeUtf8ByPlatform on edge cases and random bytes. JsonReader is then given UTF-8 string
 * values and keys, and the wide text it returns or the message it throws is checked.
 * EncodeByPlatform builds the expected bytes from wide text, and FailureOf reads one string value,
 * requires the input to end there, and turns any runtime_error into its message.
 */
#include "app_state/json_reader.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The reader on the state file's own bytes: the strict UTF-8 check that comes before it, and string
// values widened from every length of UTF-8 sequence beside every escape. The platform's strict
// conversion is the measure throughout.

namespace {

// Calls WideCharToMultiByte twice: first with no buffer to learn the byte count, then to fill a
// string of exactly that size. WC_ERR_INVALID_CHARS makes the conversion fail on lone surrogates,
// and every text these tests pass it is valid.
std::string EncodeByPlatform(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), bytes.data(),
                        length, nullptr, nullptr);
    return bytes;
}

// Returns the first runtime_error message from reading a single string and checking for the end,
// or "no failure".
std::string FailureOf(std::string_view bytes) {
    try {
        JsonReader reader(bytes);
        reader.ReadString();
        reader.EnsureEnd();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no failure";
}

// The smallest and largest code point of each sequence length must pass. Overlong forms, encoded
// surrogates, values past U+10FFFF, bad lead bytes, and cut or broken sequences must fail,
// including errors after and inside runs of ASCII.
TEST(Utf8CheckTest, AcceptsExactlyWhatThePlatformAcceptsAtEveryEdge) {
    struct Case {
        const char* name;
        std::string_view bytes;
        bool valid;
    };
    const Case cases[] = {
        {"nothing", "", true},
        {"U+0000", std::string_view("\0", 1), true},
        {"U+007F", "\x7F", true},
        {"U+0080", "\xC2\x80", true},
        {"U+07FF", "\xDF\xBF", true},
        {"U+0800", "\xE0\xA0\x80", true},
        {"U+D7FF", "\xED\x9F\xBF", true},
        {"U+E000", "\xEE\x80\x80", true},
        {"U+FFFF", "\xEF\xBF\xBF", true},
        {"U+10000", "\xF0\x90\x80\x80", true},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"overlong U+0000", "\xC0\x80", false},
        {"overlong U+007F", "\xC1\xBF", false},
        {"overlong U+07FF", "\xE0\x9F\xBF", false},
        {"overlong U+FFFF", "\xF0\x8F\xBF\xBF", false},
        {"U+D800", "\xED\xA0\x80", false},
        {"U+DFFF", "\xED\xBF\xBF", false},
        {"U+110000", "\xF4\x90\x80\x80", false},
        {"lead F5", "\xF5\x80\x80\x80", false},
        {"lead FF", "\xFF", false},
        {"lone continuation", "\x80", false},
        {"two-byte cut", "\xC3", false},
        {"three-byte cut", "\xE6\x97", false},
        {"four-byte cut", "\xF0\x9F\x8E", false},
        {"ASCII in a sequence", "\xE6(\xA5", false},
        {"bad last byte of four", "\xF0\x9F\x8E(", false},
        {"after eight ASCII bytes", "abcdefgh\xFF", false},
        {"inside a long ASCII run", "abcdefghijklmno\xC3ijklmnopq", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reader's own check and the platform decode must both give the listed answer.
        EXPECT_EQ(IsStrictUtf8(c.bytes), c.valid);
        EXPECT_EQ(DecodeUtf8ByPlatform(c.bytes).has_value(), c.valid);
    }
}

TEST(Utf8CheckTest, AgreesWithThePlatformOnRandomBytes) {
    constexpr std::uint32_t Seed = 0x07F8;
    // A fixed seed makes any failure repeatable, and the message prints it with the iteration.
    std::mt19937 random(Seed);
    // Bytes near every boundary of the encoding, and ASCII runs that shift sequences across blocks.
    static constexpr unsigned char Alphabet[] = {'a',  0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                                 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0,
                                                 0xF1, 0xF3, 0xF4, 0xF5, 0xF8, 0xFE, 0xFF};
    int accepted = 0;
    for (int iteration = 0; iteration < 20000; ++iteration) {
        // Each input is up to ten 'x' bytes, then one to eight bytes, then up to ten 'y' bytes. A
        // third of the middle bytes are continuation bytes 0x80 to 0xBF, and the rest come from
        // Alphabet.
        std::string bytes(random() % 11, 'x');
        const std::size_t length = 1 + random() % 8;
        for (std::size_t index = 0; index < length; ++index) {
            bytes += static_cast<char>(random() % 3 == 0 ? 0x80 + random() % 0x40
                                                         : Alphabet[random() % std::size(Alphabet)]);
        }
        bytes.append(random() % 11, 'y');
        const bool platform = DecodeUtf8ByPlatform(bytes).has_value();
        accepted += platform ? 1 : 0;
        // ASSERT stops at the first disagreement, so one bad input is not followed by thousands of
        // reports.
        ASSERT_EQ(IsStrictUtf8(bytes), platform) << "seed " << Seed << ", iteration " << iteration << ": "
                                                 << testing::PrintToString(bytes);
    }
    // Both outcomes are represented.
    EXPECT_GT(accepted, 200);
    EXPECT_LT(accepted, 18000);
}

TEST(Utf8ReaderTest, WidensEverySequenceLengthBesideEveryEscape) {
    const std::wstring characters[] = {
        L"a", L"\x7F", L"\u00E9", L"\u07FF", L"\u0800", L"\u65E5", L"\uFFFD", L"\uFFFF",
        L"\U00010000", L"\U0001F3B5", L"\U0010FFFF",
    };
    struct Escape {
        const char* written;
        std::wstring meaning;
    };
    const Escape escapes[] = {
        {"", L""},
        {R"(\")", L"\""},
        {R"(\\)", L"\\"},
        {R"(\/)", L"/"},
        {R"(\b)", L"\b"},
        {R"(\f)", L"\f"},
        {R"(\n)", L"\n"},
        {R"(\r)", L"\r"},
        {R"(\t)", L"\t"},
        {R"(\u0041)", L"A"},
        {R"(\u00e9)", L"\u00E9"},
        {R"(\u65E5)", L"\u65E5"},
        {R"(\ud83c\udfb5)", L"\U0001F3B5"},
        {R"(\u0000)", std::wstring(1, L'\0')},
        // Half of a pair alone, as a save writes what a Windows file name may hold.
        {R"(\uD83C)", std::wstring(1, wchar_t(0xD83C))},
        {R"(\udfb5)", std::wstring(1, wchar_t(0xDFB5))},
    };
    for (const std::wstring& character : characters) {
        const std::string encoded = EncodeByPlatform(character);
        for (const Escape& escape : escapes) {
            // Runs of every length up to two blocks, so each character and escape falls at every
            // position of the eight-byte blocks the reader scans.
            for (std::size_t padding = 0; padding <= 17; ++padding) {
                const std::string pad(padding, 'p');
                // The tail length, 0 to 4, varies apart from the padding, so the end of the string
                // moves too.
                const std::string tail(padding % 5, 'q');
                // The character stands before the escape and twice after it, so a sequence meets
                // an escape on both sides and meets another sequence.
                const std::string text = pad + encoded + escape.written + encoded + encoded + tail;
                const std::wstring expected = std::wstring(padding, L'p') + character + escape.meaning + character +
                                              character + std::wstring(padding % 5, L'q');
                SCOPED_TRACE(testing::PrintToString(text));
                // The bytes must be valid UTF-8 before the reader is asked to widen them.
                ASSERT_TRUE(IsStrictUtf8(text));

                const std::string value = "\"" + text + "\"";
                JsonReader valueReader{std::string_view(value)};
                EXPECT_EQ(valueReader.ReadString(), expected);
                EXPECT_NO_THROW(valueReader.EnsureEnd());

                // Keys go through the same widening.
                const std::string object = "{\"" + text + "\": 1}";
                JsonReader objectReader{std::string_view(object)};
                std::wstring key;
                // The callback must consume the member's value itself; only the key is kept and
                // checked.
                objectReader.ReadObject([&](const std::wstring& read) {
                    key = read;
                    objectReader.SkipValue(1);
                });
                EXPECT_EQ(key, expected);
            }
        }
    }
}

// Where a character takes more bytes than UTF-16 units, the text's sentences still count characters.
TEST(Utf8ReaderTest, FailsWithTheTextsSentenceBesideMultiByteCharacters) {
    struct Case {
        std::wstring text;
        const char* message;
    };
    const Case cases[] = {
        {L"\"\\u12\u00E9\"", "Invalid JSON Unicode escape."},
        {L"\"\\u12\u00E9", "Incomplete JSON Unicode escape."},
        {L"\"\\u1\u65E5", "Incomplete JSON Unicode escape."},
        {L"\"\\u1\u65E5\"", "Incomplete JSON Unicode escape."},
        {L"\"\\u1\u65E5x\"", "Invalid JSON Unicode escape."},
        {L"\"\\u1\U0001F3B5", "Incomplete JSON Unicode escape."},
        {L"\"\\u12\U0001F3B5", "Invalid JSON Unicode escape."},
        {L"\"\\u\U0001F3B5\U0001F3B5", "Invalid JSON Unicode escape."},
        {L"\"\\u\U0001F3B5", "Incomplete JSON Unicode escape."},
        {L"\"\\ud83c\\u\u00E9", "Incomplete JSON Unicode escape."},
        {L"\"\\ud83c\u00E9\\u12\u00E9\"", "Invalid JSON Unicode escape."},
        {L"\"\\ud83c\u00E9\\u12\u00E9", "Incomplete JSON Unicode escape."},
        {L"\"\u00E9\x01\"", "Unescaped JSON control character."},
        {L"\"\u65E5\u672C", "Unterminated JSON string."},
        {L"\"\u00E9\\x\"", "Invalid JSON escape."},
        {L"\"\u00E9\\", "Incomplete JSON escape."},
        {L"\u00E9", "Expected JSON string."},
        {L"\"\u00E9\" \u00E9", "Unexpected data after JSON document."},
    };
    for (const Case& c : cases) {
        // The wide text is encoded first, so each multi-byte character lies where a hex digit or
        // other expected byte should be.
        const std::string bytes = EncodeByPlatform(c.text);
        SCOPED_TRACE(testing::PrintToString(bytes));
        ASSERT_TRUE(IsStrictUtf8(bytes));
        EXPECT_EQ(FailureOf(bytes), c.message);
    }
}

}  // namespace
