#pragma once

// A small pull parser over state-file text held as UTF-8 bytes. There is no document tree: callers
// walk objects and arrays with callbacks and read the scalars they know; only string values are
// widened to UTF-16. Every syntax error throws std::runtime_error with a fixed English sentence;
// after a throw the reader is discarded, or sent back with ReturnTo to the start of a value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// True when bytes are strict UTF-8: no overlong forms, no encoded surrogates, nothing above U+10FFFF
// and no sequence cut short, as the platform's strict conversion accepts them.
bool IsStrictUtf8(std::string_view bytes);

class JsonReader {
public:
    // UTF-16 text, unpaired surrogates included: they come back from ReadString as they are.
    explicit JsonReader(const std::wstring& text);
    // Bytes that passed IsStrictUtf8; they are not copied and must outlive the reader.
    explicit JsonReader(std::string_view utf8);
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;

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
    // How many bytes of the text have been read; the reader never looks back before this.
    std::size_t GetPosition() const { return position_; }
    // Goes back to a position GetPosition gave, so that a value whose reading failed can be read
    // again, as by SkipValue. The bytes from there on must not have been released.
    void ReturnTo(std::size_t position) { position_ = position; }

private:
    void SkipWhitespace();
    bool Consume(char expected);
    void Expect(char expected);
    bool MatchLiteral(std::string_view literal);
    unsigned int ReadHex4();
    void ReadUnicodeEscape(std::wstring& output);
    // Number tokens are views into the text, so numbers are read without allocating.
    std::string_view ReadNumberToken();
    std::string_view ReadIntegerToken();
    void ReadStringInto(std::wstring& output);

    // Wide text handed to the reader, re-encoded; empty when the caller's bytes are read in place.
    std::string ownedText_;
    std::string_view text_;
    std::size_t position_ = 0;
};

// ReadInteger within the range of int.
int ReadInt(JsonReader& reader);

template <typename ReadMember>
void JsonReader::ReadObject(ReadMember&& readMember) {
    Expect('{');
    if (Consume('}')) {
        return;
    }
    // One key buffer for the whole object keeps its capacity from member to member.
    std::wstring key;
    for (;;) {
        ReadStringInto(key);
        Expect(':');
        readMember(static_cast<const std::wstring&>(key));
        if (Consume('}')) {
            return;
        }
        Expect(',');
    }
}

template <typename ReadElement>
void JsonReader::ReadArray(ReadElement&& readElement) {
    Expect('[');
    if (Consume(']')) {
        return;
    }
    for (;;) {
        readElement();
        if (Consume(']')) {
            return;
        }
        Expect(',');
    }
}
