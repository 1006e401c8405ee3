#pragma once

// A small pull parser over decoded state-file text. There is no document tree: callers walk
// objects and arrays with callbacks and read the scalars they know. Every syntax error throws
// std::runtime_error with a fixed English sentence; the reader is discarded after a throw.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class JsonReader {
public:
    explicit JsonReader(const std::wstring& text);

    // readMember gets each key and must consume exactly that member's value.
    void ReadObject(const std::function<void(const std::wstring&)>& readMember);
    // readElement must consume exactly one element.
    void ReadArray(const std::function<void()>& readElement);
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
    std::wstring ReadNumberToken();
    std::wstring ReadIntegerToken();
    void ReadStringInto(std::wstring& output);

    const std::wstring& text_;
    std::size_t position_ = 0;
};

// ReadInteger within the range of int.
int ReadInt(JsonReader& reader);
