/*
 * Exercises JsonReader, a pull-style reader over a wide string. ReadObject and ReadArray invoke a
 * callback for each member or element, and that callback must consume the value itself.
 * ReadString, ReadInteger, ReadBoolean and SkipValue(depth) each read one value, and ReadInt
 * narrows an integer. EnsureEnd fails if anything but whitespace follows. Every failure is a
 * std::runtime_error with a fixed sentence, and the tests compare those sentences exactly, so they
 * pin which failure each malformed input produces. Small helpers map a Read kind to a call,
 * capture the thrown sentence and build deeply nested text.
 */
#include "app_state/json_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Document means a SkipValue followed by EnsureEnd, so trailing data after one value can be
// tested.
enum class Read { Object, Array, String, Integer, Int, Boolean, Skip, Document };

// Gives each kind a readable label for SCOPED_TRACE. "?" is returned only for a value outside the
// enum.
const char* ReadName(Read read) {
    switch (read) {
        case Read::Object: return "ReadObject";
        case Read::Array: return "ReadArray";
        case Read::String: return "ReadString";
        case Read::Integer: return "ReadInteger";
        case Read::Int: return "ReadInt";
        case Read::Boolean: return "ReadBoolean";
        case Read::Skip: return "SkipValue";
        case Read::Document: return "SkipValue+EnsureEnd";
    }
    return "?";
}

void Perform(JsonReader& reader, Read read) {
    switch (read) {
        // Each callback skips its value at depth 1 because the value sits one level inside the
        // container. Without consuming it, the reader would not be positioned at the next comma or
        // closing bracket.
        case Read::Object: reader.ReadObject([&](const std::wstring&) { reader.SkipValue(1); }); break;
        case Read::Array: reader.ReadArray([&] { reader.SkipValue(1); }); break;
        case Read::String: reader.ReadString(); break;
        case Read::Integer: reader.ReadInteger(); break;
        case Read::Int: ReadInt(reader); break;
        case Read::Boolean: reader.ReadBoolean(); break;
        case Read::Skip: reader.SkipValue(0); break;
        case Read::Document:
            reader.SkipValue(0);
            reader.EnsureEnd();
            break;
    }
}

// The sentence a step throws, or "no failure".
std::string FailureOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no failure";
}

std::string Failure(const std::wstring& text, Read read) {
    JsonReader reader(text);
    return FailureOf([&] { Perform(reader, read); });
}

// Repeats open levels times, then inner, then close levels times. For example, Nested(2, "[", "1",
// "]") gives "[[1]]".
std::wstring Nested(int levels, const std::wstring& open, const std::wstring& inner, const std::wstring& close) {
    std::wstring text;
    for (int level = 0; level < levels; ++level) {
        text += open;
    }
    text += inner;
    for (int level = 0; level < levels; ++level) {
        text += close;
    }
    return text;
}

// Lets a case spell exact UTF-16 code units, including lone or reversed surrogates, as a wide
// string.
std::wstring Units(std::initializer_list<wchar_t> units) {
    return std::wstring(units);
}

TEST(JsonReaderTest, MalformedInputFailsWithItsSentence) {
    struct Case {
        std::wstring text;
        Read read;
        const char* message;
    };
    constexpr char Token[] = "Unexpected JSON token.";
    constexpr char String[] = "Expected JSON string.";
    constexpr char Control[] = "Unescaped JSON control character.";
    constexpr char Number[] = "Invalid JSON number.";
    constexpr char Integer[] = "Expected JSON integer.";
    constexpr char Range[] = "JSON integer is out of range.";
    constexpr char Boolean[] = "Expected JSON boolean.";
    constexpr char Missing[] = "Missing JSON value.";
    constexpr char After[] = "Unexpected data after JSON document.";
    const Case cases[] = {
        // Structure.
        {L"", Read::Object, Token},
        {L"   ", Read::Object, Token},
        {L"[]", Read::Object, Token},
        {L"{\"a\" 1}", Read::Object, Token},
        {L"{\"a\": 1 \"b\": 2}", Read::Object, Token},
        {L"{\"a\": 1", Read::Object, Token},
        {L"{\"a\": 1]", Read::Object, Token},
        {L"{}", Read::Array, Token},
        {L"", Read::Array, Token},
        {L"[1 2]", Read::Array, Token},
        {L"[1", Read::Array, Token},
        {L"[1}", Read::Array, Token},
        // Only space, tab, CR and LF are whitespace: not a byte order mark, no-break space or form feed.
        {L"\uFEFF{}", Read::Object, Token},
        {L"\u00A0{}", Read::Object, Token},
        {L"\f{}", Read::Object, Token},
        {L"\v[]", Read::Array, Token},
        // Keys.
        {L"{a: 1}", Read::Object, String},
        {L"{1: 2}", Read::Object, String},
        {L"{'a': 1}", Read::Object, String},
        {L"{\"a\": 1,}", Read::Object, String},
        {L"{\"a\": 1, }", Read::Object, String},
        {L"{,}", Read::Object, String},
        {L"abc", Read::String, String},
        {L"", Read::String, String},
        {L"'a'", Read::String, String},
        {L"null", Read::String, String},
        // String contents.
        {L"\"a\nb\"", Read::String, Control},
        {L"\"\t\"", Read::String, Control},
        {L"\"\x1F\"", Read::String, Control},
        {std::wstring(L"\"a\0b\"", 5), Read::String, Control},
        {L"{\"a\rb\": 1}", Read::Object, Control},
        {L"\"abc\\", Read::String, "Incomplete JSON escape."},
        {L"\"\\", Read::String, "Incomplete JSON escape."},
        {L"\"\\x\"", Read::String, "Invalid JSON escape."},
        {L"\"\\U0041\"", Read::String, "Invalid JSON escape."},
        {L"\"\\'\"", Read::String, "Invalid JSON escape."},
        {L"\"\\0\"", Read::String, "Invalid JSON escape."},
        {L"\"\\ \"", Read::String, "Invalid JSON escape."},
        {L"\"abc", Read::String, "Unterminated JSON string."},
        {L"\"", Read::String, "Unterminated JSON string."},
        {L"\"abc\\\"", Read::String, "Unterminated JSON string."},
        {L"\"\\u00e9", Read::String, "Unterminated JSON string."},
        {L"{\"a", Read::Object, "Unterminated JSON string."},
        // Unicode escapes: fewer than four units left is incomplete, four that are not hex are invalid.
        {L"\"\\u", Read::String, "Incomplete JSON Unicode escape."},
        {L"\"\\u12\"", Read::String, "Incomplete JSON Unicode escape."},
        {L"\"\\u123", Read::String, "Incomplete JSON Unicode escape."},
        {L"\"\\ud83d\\ude0", Read::String, "Incomplete JSON Unicode escape."},
        {L"\"\\u123\"", Read::String, "Invalid JSON Unicode escape."},
        {L"\"\\u12G4\"", Read::String, "Invalid JSON Unicode escape."},
        {L"\"\\u 123\"", Read::String, "Invalid JSON Unicode escape."},
        {L"\"\\u-123\"", Read::String, "Invalid JSON Unicode escape."},
        {L"\"\\ud83d\\ude0\"", Read::String, "Invalid JSON Unicode escape."},
        // After a lone surrogate's escape the string goes on by the usual rules.
        {L"\"\\ud83d", Read::String, "Unterminated JSON string."},
        {L"\"\\ud83d\\", Read::String, "Incomplete JSON escape."},
        {L"\"\\uD83D\\uDE", Read::String, "Incomplete JSON Unicode escape."},
        {L"\"\\uDE00\\uD8\"", Read::String, "Incomplete JSON Unicode escape."},
        {L"\"\\uD83D\\x\"", Read::String, "Invalid JSON escape."},
        {L"\"\\uD83D\\U0041\"", Read::String, "Invalid JSON escape."},
        // Numbers.
        {L"", Read::Integer, Number},
        {L"-", Read::Integer, Number},
        {L"- 1", Read::Integer, Number},
        {L"+1", Read::Integer, Number},
        {L".5", Read::Integer, Number},
        {L"-a", Read::Integer, Number},
        {L"\"1\"", Read::Integer, Number},
        {L"\"1\"", Read::Int, Number},
        {L"true", Read::Integer, Number},
        {L"nul", Read::Skip, Number},
        {L"tru", Read::Skip, Number},
        {L"True", Read::Skip, Number},
        {L"NaN", Read::Skip, Number},
        {L"-Infinity", Read::Skip, Number},
        {L"]", Read::Skip, Number},
        {L"[1,]", Read::Skip, Number},
        {L"[,1]", Read::Array, Number},
        {L"{\"a\": }", Read::Object, Number},
        {L"1.", Read::Integer, "Invalid JSON fraction."},
        {L"1.e5", Read::Skip, "Invalid JSON fraction."},
        {L"-0.x", Read::Skip, "Invalid JSON fraction."},
        {L"1e", Read::Integer, "Invalid JSON exponent."},
        {L"1e+", Read::Integer, "Invalid JSON exponent."},
        {L"1E-", Read::Skip, "Invalid JSON exponent."},
        {L"1ex", Read::Skip, "Invalid JSON exponent."},
        {L"1.5e", Read::Skip, "Invalid JSON exponent."},
        {L"1.5", Read::Integer, Integer},
        {L"2E3", Read::Integer, Integer},
        {L"1.0", Read::Integer, Integer},
        {L"0e0", Read::Integer, Integer},
        {L"-0.0", Read::Int, Integer},
        {L"1e-2", Read::Int, Integer},
        // Out of range fails instead of wrapping to a small number.
        {L"9223372036854775808", Read::Integer, Range},
        {L"-9223372036854775809", Read::Integer, Range},
        {L"18446744073709551616", Read::Integer, Range},
        {L"99999999999999999999999", Read::Integer, Range},
        {L"2147483648", Read::Int, Range},
        {L"-2147483649", Read::Int, Range},
        {L"4294967297", Read::Int, Range},
        {L"9223372036854775807", Read::Int, Range},
        {L"9223372036854775808", Read::Int, Range},
        // Booleans.
        {L"null", Read::Boolean, Boolean},
        {L"", Read::Boolean, Boolean},
        {L"1", Read::Boolean, Boolean},
        {L"\"true\"", Read::Boolean, Boolean},
        {L"True", Read::Boolean, Boolean},
        {L"fals", Read::Boolean, Boolean},
        {L"t", Read::Boolean, Boolean},
        // A value where none is left.
        {L"", Read::Skip, Missing},
        {L" \t\r\n", Read::Skip, Missing},
        {L"{\"a\":", Read::Object, Missing},
        {L"[", Read::Array, Missing},
        {L"[1,", Read::Array, Missing},
        // Trailing data.
        {L"{} x", Read::Document, After},
        {L"1 2", Read::Document, After},
        {L"{}}", Read::Document, After},
        {L"\"a\"\"b\"", Read::Document, After},
        {L"true false", Read::Document, After},
        {L"{}\uFEFF", Read::Document, After},
        {std::wstring(L"{}\0", 3), Read::Document, After},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ReadName(c.read)) + " of " + testing::PrintToString(c.text));
        // The sentence is compared in full, so rewording any reader message breaks these cases.
        EXPECT_EQ(Failure(c.text, c.read), c.message);
    }
}

TEST(JsonReaderTest, DecodesEveryEscape) {
    const std::wstring text =
        LR"("a\"b\/c\\d\be\ff\ng\rh\ti\u00e9j\u0000k\u00C9\uABCDl\uffff\u0020")";
    std::wstring expected = L"a\"b/c\\d\be\ff\ng\rh\ti\u00E9j";
    // The expected text is built in pieces because a NUL inside a wide literal would end the
    // constructed string there.
    expected += L'\0';
    expected += L"k\u00C9\uABCDl";
    expected += static_cast<wchar_t>(0xFFFF);
    expected += L' ';

    JsonReader reader(text);
    EXPECT_EQ(reader.ReadString(), expected);
    // After the closing quote nothing is left, so EnsureEnd must pass.
    EXPECT_NO_THROW(reader.EnsureEnd());
}

TEST(JsonReaderTest, SurrogatesComeThroughAsUtf16Units) {
    struct Case {
        std::wstring text;
        std::wstring expected;
    };
    const Case cases[] = {
        {LR"("\ud83d\ude00")", Units({0xD83D, 0xDE00})},
        {LR"("\uD83D\uDE00")", Units({0xD83D, 0xDE00})},
        {LR"("\ud800\udc00\udbff\udfff")", Units({0xD800, 0xDC00, 0xDBFF, 0xDFFF})},
        // An escaped surrogate without its other half is that one unit: how a save writes a file
        // name that held one. Whatever follows it is read as it would be anywhere else.
        {LR"("\ud83d")", Units({0xD83D})},
        {LR"("\uDE00")", Units({0xDE00})},
        {LR"("\uDFFF")", Units({0xDFFF})},
        {LR"("\ud83dx\ude00")", Units({0xD83D, L'x', 0xDE00})},
        {LR"("\ud83d\n")", Units({0xD83D, L'\n'})},
        {LR"("\ud83d\u0041")", Units({0xD83D, L'A'})},
        {LR"("\ud83d\ud83d")", Units({0xD83D, 0xD83D})},
        {LR"("\udbff\ue000")", Units({0xDBFF, 0xE000})},
        {LR"("\udc00\ud83d")", Units({0xDC00, 0xD83D})},
        {LR"("\uD83D\\uDE00")", Units({0xD83D, L'\\', L'u', L'D', L'E', L'0', L'0'})},
        {L"\"\\ud83d" + Units({0xDE00}) + L"\"", Units({0xD83D, 0xDE00})},
        // Raw units are copied as they are, paired or not: the text was already checked when decoded.
        {L"\"" + Units({0xD83D, 0xDE00}) + L"\"", Units({0xD83D, 0xDE00})},
        {L"\"" + Units({0xD800, L'x', 0xDC00}) + L"\"", Units({0xD800, L'x', 0xDC00})},
        {L"\"" + Units({0xDE00, 0xD83D}) + L"\"", Units({0xDE00, 0xD83D})},
        {L"\"\x7F\u00E9\uFEFF\"", L"\x7F\u00E9\uFEFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        JsonReader reader(c.text);
        EXPECT_EQ(reader.ReadString(), c.expected);
        EXPECT_NO_THROW(reader.EnsureEnd());
    }
}

TEST(JsonReaderTest, ReadsIntegersAcrossTheWholeRange) {
    struct Case {
        const wchar_t* text;
        std::int64_t value;
    };
    // Leading whitespace is skipped and -0 reads as 0. INT64_MIN must be accepted even though its
    // magnitude is one more than INT64_MAX.
    const Case cases[] = {
        {L"0", 0},
        {L"-0", 0},
        {L"7", 7},
        {L" \t\r\n-42", -42},
        {L"2147483648", 2147483648LL},
        {L"9223372036854775807", INT64_MAX},
        {L"-9223372036854775808", INT64_MIN},
        {L"-9223372036854775807", INT64_MIN + 1},
        {L"1000000000000000000", 1000000000000000000LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        const std::wstring text = c.text;
        JsonReader reader(text);
        EXPECT_EQ(reader.ReadInteger(), c.value);
        EXPECT_NO_THROW(reader.EnsureEnd());
    }

    // ReadInt accepts exactly the 32-bit bounds; std::stoll supplies the expected value from the
    // same text.
    for (const wchar_t* text : {L"2147483647", L"-2147483648"}) {
        const std::wstring copy = text;
        JsonReader reader(copy);
        EXPECT_EQ(ReadInt(reader), std::stoll(copy));
    }
}

TEST(JsonReaderTest, ScalarsStopAtTheirLastCharacter) {
    // A leading zero ends the number: "012" is 0 followed by stray digits.
    {
        // After a leading 0 the number ends, so "012" reads 0 and leaves "12" as trailing data.
        const std::wstring text = L"012";
        JsonReader reader(text);
        EXPECT_EQ(reader.ReadInteger(), 0);
        EXPECT_EQ(FailureOf([&] { reader.EnsureEnd(); }), "Unexpected data after JSON document.");
    }
    {
        const std::wstring text = L"[012]";
        JsonReader reader(text);
        std::vector<std::int64_t> values;
        // Inside an array the stray "12" appears where a comma or ']' is expected, so it fails
        // with Token after the 0 has already been delivered to the callback.
        EXPECT_EQ(FailureOf([&] { reader.ReadArray([&] { values.push_back(reader.ReadInteger()); }); }),
                  "Unexpected JSON token.");
        EXPECT_EQ(values, std::vector<std::int64_t>{0});
    }
    // A literal needs no delimiter after it; the letter is left for the next step.
    for (const wchar_t* text : {L"truex", L"falsey", L"true1"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        const std::wstring copy = text;
        JsonReader reader(copy);
        // The literal is consumed without its following letter, so "truex" reads true and "falsey"
        // reads false, with copy[0] choosing the expected value.
        EXPECT_EQ(reader.ReadBoolean(), copy[0] == L't');
        EXPECT_EQ(FailureOf([&] { reader.EnsureEnd(); }), "Unexpected data after JSON document.");
    }
    {
        const std::wstring text = L"truex";
        JsonReader reader(text);
        // SkipValue consumes only "true", so the next read meets 'x' and fails as a non-string.
        reader.SkipValue(0);
        EXPECT_EQ(FailureOf([&] { reader.ReadString(); }), "Expected JSON string.");
    }
    {
        const std::wstring text = L"-12,";
        JsonReader reader(text);
        // The comma after -12 is not part of the number and is left as trailing data for EnsureEnd
        // to reject.
        EXPECT_EQ(reader.ReadInteger(), -12);
        EXPECT_EQ(FailureOf([&] { reader.EnsureEnd(); }), "Unexpected data after JSON document.");
    }
}

TEST(JsonReaderTest, DeliversEveryMemberInOrderWithItsOwnKey) {
    // The key buffer is reused from member to member; a shorter key must not keep a longer one's tail.
    const std::wstring text =
        L"{ \"a long key\" : 1 ,\t\"b\":2,\r\n\"a long key\": 3, \"\": [4, 5], \"\\u00e9\": {\"x\": 6} }";
    JsonReader reader(text);
    std::vector<std::pair<std::wstring, std::int64_t>> members;
    reader.ReadObject([&](const std::wstring& key) {
        if (key.empty()) {
            reader.ReadArray([&] { members.emplace_back(L"[]", reader.ReadInteger()); });
        } else if (key == L"\u00E9") {
            reader.ReadObject([&](const std::wstring& inner) { members.emplace_back(inner, reader.ReadInteger()); });
        } else {
            members.emplace_back(key, reader.ReadInteger());
        }
    });
    reader.EnsureEnd();
    const std::vector<std::pair<std::wstring, std::int64_t>> expected = {
        {L"a long key", 1}, {L"b", 2}, {L"a long key", 3}, {L"[]", 4}, {L"[]", 5}, {L"x", 6},
    };
    EXPECT_EQ(members, expected);
}

TEST(JsonReaderTest, EmptyContainersWithWhitespaceAroundThem) {
    // For an empty object or array the callback is never invoked, whatever whitespace surrounds or
    // fills it.
    for (const wchar_t* text : {L"{}", L" \t\r\n{ \n } \r\n", L"{\t}"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        const std::wstring copy = text;
        JsonReader reader(copy);
        int calls = 0;
        reader.ReadObject([&](const std::wstring&) { ++calls; });
        EXPECT_NO_THROW(reader.EnsureEnd());
        EXPECT_EQ(calls, 0);
    }
    const std::wstring text = L"\n[ \r\n ]\t";
    JsonReader reader(text);
    int calls = 0;
    reader.ReadArray([&] { ++calls; });
    EXPECT_NO_THROW(reader.EnsureEnd());
    EXPECT_EQ(calls, 0);
}

TEST(JsonReaderTest, SkipValueConsumesExactlyOneValue) {
    // The first skip must consume the whole nested array, including a string holding an escaped
    // quote and ']' and numbers with fractions and exponents, so that the next read finds 7. Four
    // more skips then pass the object, the string, null and -0, leaving 8.
    const std::wstring text =
        L"[ [1, {\"a\": [true, false, null, \"s\\\"]\", -1.5e+3, 0.25E-1, {}]}], [] ] 7 "
        L"{\"k\": \"v\"} \"\\ud83d\\ude00\" null -0 8";
    JsonReader reader(text);
    reader.SkipValue(0);
    EXPECT_EQ(reader.ReadInteger(), 7);
    reader.SkipValue(0);
    reader.SkipValue(0);
    reader.SkipValue(0);
    reader.SkipValue(0);
    EXPECT_EQ(reader.ReadInteger(), 8);
    EXPECT_NO_THROW(reader.EnsureEnd());
}

TEST(JsonReaderTest, SkipValueLimitsNesting) {
    struct Case {
        const char* name;
        std::wstring text;
        int depth;
        bool accepted;
    };
    // Any value deeper than 128 fails, counting from the starting depth as 0. For example, 129
    // nested arrays occupy depths 0 to 128 and pass, while 130 reach 129 and fail. The object and
    // mixed cases add one inner container to reach the same 129 and 130 levels.
    const Case cases[] = {
        {"129 arrays", Nested(129, L"[", L"", L"]"), 0, true},
        {"130 arrays", Nested(130, L"[", L"", L"]"), 0, false},
        {"129 objects", Nested(128, L"{\"a\":", L"{}", L"}"), 0, true},
        {"130 objects", Nested(129, L"{\"a\":", L"{}", L"}"), 0, false},
        {"129 mixed", Nested(64, L"[{\"k\": ", L"[]", L"}]"), 0, true},
        {"130 mixed", Nested(64, L"[{\"k\": ", L"[[]]", L"}]"), 0, false},
        // A scalar inside the innermost container is a level of its own.
        {"128 arrays around a number", Nested(128, L"[", L"1", L"]"), 0, true},
        {"129 arrays around a number", Nested(129, L"[", L"1", L"]"), 0, false},
        // The starting depth counts towards the same limit.
        {"9 arrays from 120", Nested(9, L"[", L"", L"]"), 120, true},
        {"10 arrays from 120", Nested(10, L"[", L"", L"]"), 120, false},
        {"number at 128", L"1", 128, true},
        {"number at 129", L"1", 129, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JsonReader reader(c.text);
        // EnsureEnd after the skip confirms an accepted text was consumed in full.
        EXPECT_EQ(FailureOf([&] {
                      reader.SkipValue(c.depth);
                      reader.EnsureEnd();
                  }),
                  c.accepted ? "no failure" : "JSON nesting is too deep.");
    }
}

}  // namespace
