/*
 * Feeds LoadPlaylist 3000 generated inputs from a fixed seed, so any failure repeats on every run.
 * Inputs are random bytes, soups of fragments, mutated copies of valid playlists and, on every
 * 700th iteration, a single multi-megabyte line. Each input is saved under one of four file names
 * and the outcome is checked against what the bytes alone predict: on failure, which sentences are
 * allowed; on success, the playlist's own fields, the track count from CountEntryLines and the
 * shape of each track. The loop stops after the first iteration with a failure, which SCOPED_TRACE
 * describes by iteration, file name, size and first 120 bytes.
 */
#include "playlist/playlist.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Randomized robustness check of the playlist reader: whatever the bytes, a load either
// returns a well-formed playlist or fails with one of the reader's own sentences.

namespace {

// The UTF-8 byte-order mark, prefixed to some generated inputs and skipped when predicting
// validity and line counts.
constexpr std::string_view Bom = "\xEF\xBB\xBF";

// Seeds for mutation, mixing CR, LF and CR LF line ends, #EXTINF variants, escapes, file URLs,
// network paths and 8-bit bytes that are not UTF-8, so that small edits land near the reader's
// special cases.
const std::string_view ValidPlaylists[] = {
    "#EXTM3U\r\n#EXTINF:215,Artist - "
    "Title\r\nMusic\\a.mp3\r\n#EXTINF:-1,Caf%C3%A9\r\nfile:///D:/Chill/Caf%C3%A9.mp3\r\n",
    "\xEF\xBB\xBF#EXTM3U\n#EXTINF:5,\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\n..\\Music\\\xE3\x83\x86.flac\n\\Other\\c."
    "mp3\n",
    "#EXTINF:30\x2C\x83\x65\x83\x58\x83\x67\r\n\x83\x65\x83\x58\x83\x67.mp3\r\n\x95\x5C\\x.wav\r\n",
    "a.mp3\rb.mp3\rc.mp3\r\r\nFILE://nas/music/x.flac\n\\\\server\\share\\y.ogg\n//server/share/z.m4a\n",
    "#EXTM3U\n#EXTINF: 300 ,x, y\n#EXTVLCOPT:foo\nMy%20Song.mp3\n100%.mp3\n%00x.mp3\nD:a.mp3\nsub/./b/../c.mp3\n",
};

// Fragments that steer random text towards the reader's special cases.
const std::string_view Fragments[] = {
    "#EXTINF:", "#EXTM3U", "#", ",", "-1", "+5", "2147483648", " ", "\t",
    "\r", "\n", "\r\n", "%", "%2", "%20", "%C3", "%A9", "%zz", "%00", "%EF%BB%BF", "%2F", "%5C",
    "file://", "file:///", "FILE:///C:/", "C:", "D:", "\\", "/", "\\\\", "//", ".", "..", "..\\",
    "a", "song", ".mp3", "\xE3\x83\x86", "\x83\x65", "\x95\x5C", "\x81", "\xFF", "\xC3", "\xEF\xBB\xBF",
};

// The index matters below: 0 and 3 count as .m3u8 (the extension in either case), and 2 (.txt) is
// only loadable when the bytes start with a UTF-8 mark.
const std::array<const wchar_t*, 4> FileNames = {L"fuzz.m3u8", L"fuzz.m3u", L"fuzz.txt", L"fuzz.M3U8"};

// All randomness comes from one mt19937, so the seed fixes every input and every file choice;
// adding or reordering a single draw changes all later inputs.
class Generator {
public:
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    // Uniform in [0, bound - 1]; bound must be at least 1, since bound - 1 would otherwise wrap to
    // the largest size_t. Every call site passes a positive bound.
    std::size_t Below(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_); }
    char Byte() { return static_cast<char>(Below(256)); }

    std::string RandomBytes(std::size_t maximumLength) {
        // The length ranges from 0 to maximumLength inclusive, so empty files are generated too.
        std::string bytes(Below(maximumLength + 1), '\0');
        for (char& byte : bytes) {
            byte = Byte();
        }
        return bytes;
    }

    std::string FragmentText(std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            text += Fragments[Below(std::size(Fragments))];
        }
        return text;
    }

    // Applies 1 to 8 edits. A position may equal the size, so insertions can append and edits work
    // on empty text; the two byte edits skip that position.
    std::string Mutated(std::string bytes) {
        const std::size_t mutations = 1 + Below(8);
        for (std::size_t i = 0; i < mutations; ++i) {
            const std::size_t at = Below(bytes.size() + 1);
            switch (Below(6)) {
            case 0:  // flip one bit
                if (at < bytes.size()) {
                    bytes[at] = static_cast<char>(bytes[at] ^ (1 << Below(8)));
                }
                break;
            case 1:
                if (at < bytes.size()) {
                    bytes[at] = Byte();
                }
                break;
            case 2:
                bytes.insert(at, FragmentText(1 + Below(3)));
                break;
            case 3:
                // erase clamps the count to the bytes left, so up to 15 bytes are removed even
                // near the end.
                bytes.erase(at, Below(16));
                break;
            case 4:
                bytes.resize(at);
                break;
            default:  // repeat a chunk
                // The substring is copied before insertion, and a start equal to the size yields
                // an empty chunk, so every draw is a valid call; chunks are up to 31 bytes.
                bytes.insert(at, bytes.substr(Below(bytes.size() + 1), Below(32)));
                break;
            }
        }
        return bytes;
    }

    // One line of 1 to 4 MB: mostly plain, with escapes and separators sprinkled in.
    std::string HugeLine() {
        // 1 to 4 MiB: 1 + Below(4) is shifted left by 20, so a draw of 2 gives 3 << 20 = 3145728
        // bytes.
        const std::size_t size = (1 + Below(4)) << 20;
        std::string line;
        // Each step appends at most 64 letters or one fragment, so the 64 extra bytes reserved
        // cover the final overshoot past size.
        line.reserve(size + 64);
        if (Below(2) == 0) {
            line += "#EXTINF:";
        }
        while (line.size() < size) {
            switch (Below(8)) {
            case 0:
                line += Fragments[Below(std::size(Fragments))];
                break;
            case 1:
                line += "\\";
                break;
            default:
                line.append(1 + Below(64), static_cast<char>('a' + Below(26)));
                break;
            }
        }
        // Half the time a line end and a short entry follow, so the count check also covers the
        // line after the huge one.
        return line + (Below(2) == 0 ? "\r\nafter.mp3\r\n" : "");
    }

    std::string Input(std::size_t iteration) {
        // Iterations 699, 1399, 2099 and 2799 are huge, four in all; no other draw precedes
        // HugeLine on those iterations.
        if (iteration % 700 == 699) {
            return HugeLine();
        }
        // Random bytes and fragment soup each come one time in five (the soup with a mark one time
        // in four); mutated seeds come three times in five.
        switch (Below(5)) {
        case 0:
            return RandomBytes(300);
        case 1:
            return (Below(4) == 0 ? std::string(Bom) : std::string()) + FragmentText(Below(40));
        default:
            return Mutated(std::string(ValidPlaylists[Below(std::size(ValidPlaylists))]));
        }
    }

private:
    std::mt19937 random_;
};

// Uses the library's own Utf8ToWide as the oracle: any runtime_error it throws counts as not
// UTF-8.
bool IsWellFormedUtf8(std::string_view bytes) {
    try {
        Utf8ToWide(bytes);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// Entries counted on the bytes: CR and LF never occur inside a UTF-8 or Shift-JIS character. A
// line is a directive when its first byte other than a blank or a tab is '#'; in UTF-8 text a
// byte-order mark is skipped there too.
std::size_t CountEntryLines(std::string_view bytes, bool utf8) {
    // A mark at the very start is dropped even when the rest is not UTF-8.
    if (bytes.starts_with(Bom)) {
        bytes.remove_prefix(Bom.size());
    }
    std::size_t entries = 0;
    std::size_t lineStart = 0;
    // The loop runs up to and including the end index, so a last line without a line end is still
    // counted.
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes[i] == '\r' || bytes[i] == '\n') {
            std::size_t first = lineStart;
            while (first < i) {
                if (bytes[first] == ' ' || bytes[first] == '\t') {
                    ++first;
                } else if (utf8 && bytes.substr(first, Bom.size()) == Bom) {
                    first += Bom.size();
                } else {
                    break;
                }
            }
            // An empty line never counts; a line of only blanks and tabs counts as an entry
            // because nothing after the blanks is '#'.
            if (i > lineStart && (first == i || bytes[first] != '#')) {
                ++entries;
            }
            // CR LF is one line end, while LF CR is two with an empty line between them, which the
            // rule above skips.
            if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n') {
                ++i;
            }
            lineStart = i + 1;
        }
    }
    return entries;
}

TEST(LoadPlaylistFuzzTest, AnyBytesLoadOrFailWithAKnownSentence) {
    TemporaryFolder folder;
    std::vector<std::wstring> paths;
    for (const wchar_t* name : FileNames) {
        paths.push_back(folder.File(name));
    }
    // Changing the seed changes every input; a failure report is reproduced by keeping this seed
    // and the iteration.
    Generator generator(0x5EED1234u);
    for (std::size_t iteration = 0; iteration < 3000; ++iteration) {
        const std::string bytes = generator.Input(iteration);
        // The file kind is drawn after the input, so the seed fixes both.
        const std::size_t kind = generator.Below(FileNames.size());
        const std::wstring& path = paths[kind];
        WriteFileBytes(path, bytes);

        const bool hasBom = bytes.starts_with(Bom);
        const bool m3u8 = kind == 0 || kind == 3;
        // A .m3u8 name or a leading mark leaves UTF-8 as the only allowed reading.
        const bool utf8Only = m3u8 || hasBom;
        const bool unsupported = kind == 2 && !hasBom;
        // Validity is judged on the bytes after the mark, as the reader sees them.
        const bool validUtf8 = IsWellFormedUtf8(hasBom ? std::string_view(bytes).substr(Bom.size()) : bytes);
        // A NUL is no character of a playlist: such text is refused whatever its encoding.
        const bool hasNul = bytes.find('\0') != std::string::npos;
        // Either UTF-16 mark counts only for the playlist names; for .txt the file is unsupported
        // whatever it starts with. A UTF-16 mark and the UTF-8 mark never both start the same
        // bytes.
        const bool utf16 = kind != 2 && (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"));
        const std::string context = "iteration " + std::to_string(iteration) + ", " +
                                    ::testing::PrintToString(std::wstring(FileNames[kind])) + ", " +
                                    std::to_string(bytes.size()) + " bytes: " +
                                    ::testing::PrintToString(bytes.substr(0, 120));
        SCOPED_TRACE(context);

        try {
            const Playlist playlist = LoadPlaylist(path);
            EXPECT_FALSE(unsupported);
            if (utf16) {
                // UTF-16 text does not break into lines at the raw CR and LF bytes, so the
                // byte-based checks below do not apply.
                continue;  // its lines are not the lines of the bytes
            }
            EXPECT_FALSE(hasNul);
            if (utf8Only) {
                EXPECT_TRUE(validUtf8);
            }
            // The name is the file name without its extension for all four kinds, including the
            // upper-case .M3U8.
            EXPECT_EQ(playlist.name, L"fuzz");
            EXPECT_EQ(playlist.filePath, path);
            EXPECT_EQ(playlist.groupId, 0);
            EXPECT_FALSE(playlist.isModified);
            // Passing validUtf8 lets the count skip interior marks only when the text was read as
            // UTF-8; in a .m3u read as Shift-JIS those bytes are not a mark.
            EXPECT_EQ(playlist.tracks.size(), CountEntryLines(bytes, validUtf8));
            for (const Track& track : playlist.tracks) {
                EXPECT_FALSE(track.path.empty());
                // Web addresses are kept as written; every other entry is a Windows path.
                EXPECT_EQ(track.path.find_first_of(IsWebAddress(track.path) ? L"\r\n" : L"/\r\n"), std::wstring::npos);
                EXPECT_EQ(track.extinfText.find_first_of(L"\r\n"), std::wstring::npos);
                // A duration is either -1 or a non-negative value; the -1 seen here is how the
                // import tests write an entry without a valid #EXTINF duration.
                EXPECT_GE(track.extinfDuration, -1);
                Track importedOnly;
                importedOnly.path = track.path;
                importedOnly.extinfText = track.extinfText;
                importedOnly.extinfDuration = track.extinfDuration;
                // Track's operator== compares every field, so any field the import set beyond
                // these three makes the copy differ.
                EXPECT_TRUE(importedOnly == track) << "an import fills only path and #EXTINF values";
            }
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            // The branch order sets which rule applies: unsupported type first, then UTF-16, then
            // a NUL in otherwise valid UTF-8, then UTF-8-only files, and finally 8-bit .m3u files.
            if (unsupported) {
                EXPECT_EQ(message, "The playlist file type is not supported.");
            } else if (utf16) {
                EXPECT_TRUE(message == "The playlist file is not valid UTF-16." ||
                            message == "The playlist file contains a NUL character.")
                    << message;
            } else if (validUtf8 && hasNul) {
                EXPECT_EQ(message, "The playlist file contains a NUL character.");
            } else if (utf8Only) {
                EXPECT_FALSE(validUtf8) << message;
                EXPECT_TRUE(message == "The m3u8 file is not valid UTF-8." ||
                            message == "Failed to decode the m3u8 file.")
                    << message;
            } else {
                // A .m3u in valid UTF-8 may fail only for a NUL, and the branch above already
                // takes that case, so reaching here requires invalid UTF-8.
                EXPECT_FALSE(validUtf8) << "a .m3u file in valid UTF-8 failed: " << message;
                EXPECT_TRUE(message == "The playlist encoding is invalid." ||
                            message == "Failed to decode the playlist file." ||
                            message == "The playlist file contains a NUL character.")
                    << message;
            }
        } catch (const std::exception& error) {
            // Any other standard exception, such as one from an index out of range or a failed
            // allocation, counts as a failure, not as a refusal.
            ADD_FAILURE() << "unexpected exception: " << error.what();
        } catch (...) {
            ADD_FAILURE() << "unexpected non-standard exception";
        }
        // HasFailure is true once any failure has been recorded in this test, so the loop ends
        // after the first failing iteration.
        if (::testing::Test::HasFailure()) {
            break;  // one reported input is enough to reproduce; the rest would only repeat it
        }
    }
}

}  // namespace
