#pragma once

// A small pull parser over decoded state-file text. There is no document tree: callers walk
// objects and arrays with callbacks and read the scalars they know. Every syntax error throws
// std::runtime_error with a fixed English sentence; the reader is discarded after a throw.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class JsonReader {
public:
    explicit JsonReader(const std::wstring& text);

    // readMember(const std::wstring& key) must consume exactly that member's value. Callbacks are
    // template arguments rather than std::function, so reading a track neither copies nor
    // allocates its callback and the member dispatch can be inlined.
    template <typename ReadMember>
    void ReadObject(ReadMember&& readMember);
    // readElement() must consume exactly one element.
    template <typename ReadElement>
    void ReadArray(ReadElement&& readElement);
    std::wstring ReadString();
    std::int64_t ReadInteger();
    // An integer up to UINT64_MAX, such as a file size; false, with value untouched, when it is negative.
    bool ReadUnsignedInteger(std::uint64_t& value);
    bool ReadBoolean();
    // Consumes any one value; containers may nest up to 128 levels below depth 0.
    void SkipValue(int depth);
    // Only whitespace may follow the document.
    void EnsureEnd();

private:
    void SkipWhitespace();
    bool Consume(wchar_t expected);
    void Expect(wchar_t expected);
    bool MatchLiteral(const wchar_t* literal);
    unsigned int ReadHex4();
    void ReadUnicodeEscape(std::wstring& output);
    // Number tokens are views into the text, so numbers are read without allocating.
    std::wstring_view ReadNumberToken();
    std::wstring_view ReadIntegerToken();
    void ReadStringInto(std::wstring& output);

    const std::wstring& text_;
    std::size_t position_ = 0;
};

// ReadInteger within the range of int.
int ReadInt(JsonReader& reader);

template <typename ReadMember>
void JsonReader::ReadObject(ReadMember&& readMember) {
    Expect(L'{');
    if (Consume(L'}')) {
        return;
    }
    // One key buffer for the whole object keeps its capacity from member to member.
    std::wstring key;
    for (;;) {
        ReadStringInto(key);
        Expect(L':');
        readMember(static_cast<const std::wstring&>(key));
        if (Consume(L'}')) {
            return;
        }
        Expect(L',');
    }
}

template <typename ReadElement>
void JsonReader::ReadArray(ReadElement&& readElement) {
    Expect(L'[');
    if (Consume(L']')) {
        return;
    }
    for (;;) {
        readElement();
        if (Consume(L']')) {
            return;
        }
        Expect(L',');
    }
}
