/*
 * Each test draws inputs from a Mersenne Twister with a fixed seed, so a failing iteration can be
 * replayed from the traced seed and index. The platform helper gives the expected result for each
 * input, and the code under test must either match it exactly or throw one specific runtime_error.
 * Counters at the end check that the random mix exercised both outcomes often enough.
 */
#include "playlist/text_encoding.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

// The playlist reader's and writer's own UTF-8 conversions against the platform's strict ones, on
// random text near every boundary of the encoding.

namespace {

// Works in two calls: the first gets the byte count, and the second fills a buffer of that size.
std::optional<std::string> EncodeByPlatform(const std::wstring& text) {
    // A zero-length conversion also returns 0, which would look like a refusal, so empty text is
    // answered here.
    if (text.empty()) {
        return std::string();
    }
    // WC_ERR_INVALID_CHARS makes a lone surrogate fail instead of being replaced, so 0 here means
    // the platform refuses the text.
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    if (length == 0) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), bytes.data(),
                        length, nullptr, nullptr);
    return bytes;
}

TEST(PlaylistTextEncodingTest, DecodesRandomBytesAsThePlatformDoes) {
    constexpr std::uint32_t Seed = 0xDEC0DE;
    std::mt19937 random(Seed);
    static constexpr unsigned char Alphabet[] = {'a',  '%',  0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                                 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xEF, 0xF0, 0xF3,
                                                 0xF4, 0xF5, 0xFF};
    int accepted = 0;
    for (int iteration = 0; iteration < 20000; ++iteration) {
        // About one input in ten starts with a byte order mark. DecodeUtf8 gets the whole bytes,
        // but the platform only sees them without the mark, so DecodeUtf8 must skip a leading
        // mark.
        std::string bytes = random() % 10 == 0 ? "\xEF\xBB\xBF" : "";
        const std::size_t length = random() % 10;
        for (std::size_t index = 0; index < length; ++index) {
            // A third of the bytes are any continuation byte, 0x80 plus 0..0x3F. The rest come
            // from the alphabet of lead-byte boundary values.
            bytes += static_cast<char>(random() % 3 == 0 ? 0x80 + random() % 0x40
                                                         : Alphabet[random() % std::size(Alphabet)]);
        }
        std::string_view withoutBom = bytes;
        if (withoutBom.substr(0, 3) == "\xEF\xBB\xBF") {
            withoutBom.remove_prefix(3);
        }
        const std::optional<std::wstring> expected = DecodeUtf8ByPlatform(withoutBom);
        SCOPED_TRACE(testing::Message() << "seed " << Seed << ", iteration " << iteration << ": "
                                        << testing::PrintToString(bytes));
        if (expected) {
            ++accepted;
            ASSERT_EQ(DecodeUtf8(bytes), *expected);
        } else {
            try {
                DecodeUtf8(bytes);
                FAIL() << "accepted bytes the platform refuses";
            } catch (const std::runtime_error& error) {
                ASSERT_STREQ(error.what(), "The m3u8 file is not valid UTF-8.");
            }
        }
    }
    // Between 10% and 90% of the 20000 inputs accepted shows that both branches were tested often.
    EXPECT_GT(accepted, 2000);
    EXPECT_LT(accepted, 18000);
}

TEST(PlaylistTextEncodingTest, AppendsRandomTextAsThePlatformEncodesIt) {
    constexpr std::uint32_t Seed = 0xE4C0DE;
    std::mt19937 random(Seed);
    static constexpr wchar_t Alphabet[] = {L'a', L'\r', 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xD800, 0xDBFF,
                                           0xDC00, 0xDFFF, 0xE000, 0xFFFF};
    int refused = 0;
    for (int iteration = 0; iteration < 20000; ++iteration) {
        std::wstring text;
        const std::size_t length = random() % 8;
        for (std::size_t index = 0; index < length; ++index) {
            // A quarter of the code units are any value from 0 to 0xFFFF, so unpaired surrogates
            // are common.
            text += random() % 4 == 0 ? static_cast<wchar_t>(random() % 0x10000) : Alphabet[random() % std::size(Alphabet)];
        }
        const std::optional<std::string> expected = EncodeByPlatform(text);
        SCOPED_TRACE(testing::Message() << "seed " << Seed << ", iteration " << iteration);
        // The prefix checks that AppendUtf8 appends instead of replacing.
        std::string bytes = "kept";
        if (expected) {
            AppendUtf8(bytes, text);
            ASSERT_EQ(bytes, "kept" + *expected);
        } else {
            ++refused;
            try {
                AppendUtf8(bytes, text);
                FAIL() << "encoded text the platform refuses";
            } catch (const std::runtime_error& error) {
                ASSERT_STREQ(error.what(), "Failed to encode the playlist as UTF-8.");
            }
            // Nothing of the refused text is left behind.
            ASSERT_EQ(bytes, "kept");
        }
    }
    // At least 5% refused shows that the failure path ran often.
    EXPECT_GT(refused, 1000);
}

}  // namespace
