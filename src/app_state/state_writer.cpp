/*
 * Turns an AppState into the save file's JSON text in one fixed layout, either as a wide string or
 * as UTF-8 bytes. Each Append function is a template over the output, so one sequence of Put,
 * PutSpaces and PutString calls builds both forms. The two PutString overloads make the same
 * escapes, so the two forms hold the same text. ByteBuffer backs the byte form; given a sink, it
 * passes pieces on as it fills instead of keeping the whole file. AppendState fixes the order of
 * members, and EstimateStateLength sizes the first buffer of the two whole-file forms.
 */
#include "app_state/json_string.h"
#include "app_state/state_file.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace {

// The bytes of a save as they are built: one buffer, grown in large steps; beyond size_ it is
// scratch space that the writers fill before they commit it. With a sink, what is built is handed on
// whenever the buffer would have to grow, so a save holds a piece of the file instead of all of it.
class ByteBuffer {
public:
    // The capacity is the starting length of bytes_, all zero bytes; size_ starts at 0, so nothing
    // is built yet. Without a sink Drain must not be reached, since it dereferences sink_.
    explicit ByteBuffer(std::size_t capacity, const Utf8StateSink* sink = nullptr)
        : bytes_(capacity, '\0'), sink_(sink) {}

    // Room for count more bytes at the returned position.
    char* Claim(std::size_t count) {
        // Growth only happens when the free tail is too short. Example: length 100, size_ 90,
        // claim 20: without a sink the length becomes max(200, 110) = 200; with one, the 90 bytes
        // go to the sink, size_ drops to 0 and the 100 bytes already there suffice.
        if (bytes_.size() - size_ < count) {
            if (sink_ != nullptr) {
                Drain();
            }
            if (bytes_.size() - size_ < count) {
                bytes_.resize(std::max(bytes_.size() * 2, size_ + count));
            }
        }
        // The pointer stays valid only until the next Claim, which may resize, so each writer
        // commits what it wrote before it claims again.
        return bytes_.data() + size_;
    }
    // end must lie inside the last claim; size_ becomes its offset, so every byte before it counts
    // as built.
    void Commit(const char* end) { size_ = static_cast<std::size_t>(end - bytes_.data()); }
    // Cuts off the scratch tail and moves the string out, which leaves the buffer moved from, so
    // this is the last call on it.
    std::string Take() {
        bytes_.resize(size_);
        return std::move(bytes_);
    }
    // Hands what is built to the sink and starts the buffer again.
    void Drain() {
        // An empty buffer is not sent, so a closing Drain after everything went out makes no call.
        // A false return from the sink throws, which ends the save in the middle of the Append
        // calls.
        if (size_ > 0 && !(*sink_)(std::string_view(bytes_.data(), size_))) {
            throw std::runtime_error("Failed to write the state file.");
        }
        // Reset only after a successful hand-off; the capacity stays for the next piece.
        size_ = 0;
    }

private:
    // Its length is the capacity, always at least size_; only the first size_ bytes are the file.
    std::string bytes_;
    std::size_t size_ = 0;
    const Utf8StateSink* sink_ = nullptr;
};

// ASCII layout text (keys, punctuation, indentation, digits) into either form of the file.
void Put(std::wstring& output, std::string_view ascii) {
    // Each ASCII char widens to one wchar_t with the same value, which holds only because the text
    // is ASCII.
    output.append(ascii.begin(), ascii.end());
}

// Claims exactly the text's length and commits all of it, so no gap is left between pieces.
void Put(ByteBuffer& output, std::string_view ascii) {
    char* const out = output.Claim(ascii.size());
    std::memcpy(out, ascii.data(), ascii.size());
    output.Commit(out + ascii.size());
}

void PutSpaces(std::wstring& output, std::size_t count) {
    output.append(count, L' ');
}

// Same claim-fill-commit pattern as Put, with count blanks.
void PutSpaces(ByteBuffer& output, std::size_t count) {
    char* const out = output.Claim(count);
    std::memset(out, ' ', count);
    output.Commit(out + count);
}

// \u and four hex digits: lowercase for control characters without a short escape, as files
// have always been written, and uppercase for an unpaired surrogate.
template <typename Char>
Char* WriteHexEscape(Char* out, unsigned int unit, const char* digits = "0123456789abcdef") {
    *out++ = static_cast<Char>('\\');
    *out++ = static_cast<Char>('u');
    for (int shift = 12; shift >= 0; shift -= 4) {
        *out++ = static_cast<Char>(digits[(unit >> shift) & 0xF]);
    }
    // Returns the position after the six written characters, where the caller continues or
    // commits.
    return out;
}

// Windows lets a file name hold half of a surrogate pair. UTF-8 has no form for it, so it is written
// as an escape, which the reader takes back as that one unit.
template <typename Char>
Char* WriteSurrogateEscape(Char* out, unsigned int unit) {
    // Differs from a control-character escape only in its digit table.
    return WriteHexEscape(out, unit, "0123456789ABCDEF");
}

bool IsHighSurrogate(unsigned int unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(unsigned int unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The unit at index as an unsigned value; 0 beyond the end.
unsigned int UnitAt(const wchar_t* data, std::size_t size, std::size_t index) {
    // Read through uint16_t so a wchar_t gives 0 to 0xFFFF. The 0 past the end makes a high
    // surrogate in last place fail the IsLowSurrogate test, so it is escaped alone.
    return index < size ? static_cast<unsigned int>(static_cast<std::uint16_t>(data[index])) : 0;
}

// The escape of a unit below U+0020 or of '"' and '\\'.
template <typename Char>
Char* WriteEscape(Char* out, unsigned int unit) {
    // letter stays 0 only on the default path, which returns before using it.
    char letter = 0;
    switch (unit) {
        case '"': letter = '"'; break;
        case '\\': letter = '\\'; break;
        case '\b': letter = 'b'; break;
        case '\f': letter = 'f'; break;
        case '\n': letter = 'n'; break;
        case '\r': letter = 'r'; break;
        case '\t': letter = 't'; break;
        default: return WriteHexEscape(out, unit);
    }
    *out++ = static_cast<Char>('\\');
    *out++ = static_cast<Char>(letter);
    return out;
}

// Copies runs of units that need no escape with one append each and flushes the run before every
// escape. Example: for a"b the run "a" is appended, then \" is written, runStart moves to 2, and
// the final append writes "b".
void PutString(std::wstring& output, std::wstring_view value) {
    output += L'"';
    const wchar_t* const data = value.data();
    const std::size_t size = value.size();
    std::size_t runStart = 0;
    for (std::size_t index = 0; index < size; ++index) {
        const unsigned int unit = UnitAt(data, size, index);
        // Plain means at least 0x20, not a quote or backslash and outside the surrogate range;
        // such units stay in the current run.
        if (unit >= 0x20 && unit != '"' && unit != '\\' && (unit < 0xD800 || unit > 0xDFFF)) {
            continue;
        }
        // A high surrogate followed by a low one is valid UTF-16 and is kept in the run unchanged;
        // only half of a pair goes on to be escaped.
        if (IsHighSurrogate(unit) && IsLowSurrogate(UnitAt(data, size, index + 1))) {
            ++index;  // a pair, copied with the run
            continue;
        }
        output.append(data + runStart, index - runStart);
        runStart = index + 1;
        wchar_t escape[6];
        // A unit at or above 0xD800 can only be a lone surrogate here, since every other one was
        // skipped above; six wide chars hold either escape exactly.
        wchar_t* const end = unit >= 0xD800 ? WriteSurrogateEscape(escape, unit) : WriteEscape(escape, unit);
        output.append(escape, static_cast<std::size_t>(end - escape));
    }
    // The run after the last escape, which is the whole value when nothing was escaped.
    output.append(data + runStart, size - runStart);
    output += L'"';
}

// UTF-8 with the same escapes, so the bytes are the UTF-8 of the text.
void PutString(ByteBuffer& output, std::wstring_view value) {
    // At most six bytes per unit (an escape), three for any other unit, plus the quotes.
    char* out = output.Claim(6 * value.size() + 2);
    *out++ = '"';
    // Writes through the single pointer from Claim with no further checks, so the claim must cover
    // the worst case; a valid pair takes four bytes for its two units.
    const wchar_t* const data = value.data();
    const std::size_t size = value.size();
    for (std::size_t index = 0; index < size; ++index) {
        // Read as 16 bits, as UnitAt does, so the range tests below see 0 to 0xFFFF.
        const auto unit = static_cast<unsigned int>(static_cast<std::uint16_t>(data[index]));
        if (unit < 0x80) {
            if (unit >= 0x20 && unit != '"' && unit != '\\') {
                *out++ = static_cast<char>(unit);
            } else {
                // The same escapes as the wide form, so UTF-8 encoding of that form gives these
                // bytes.
                out = WriteEscape(out, unit);
            }
        } else if (unit < 0x800) {
            *out++ = static_cast<char>(0xC0 | (unit >> 6));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else if (unit < 0xD800 || unit > 0xDFFF) {
            *out++ = static_cast<char>(0xE0 | (unit >> 12));
            *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            // A high surrogate needs a low one right after it; a lone low surrogate, or a high one
            // without its partner, gets the uppercase escape as in the wide form.
            const unsigned int low = UnitAt(data, size, index + 1);
            if (!IsHighSurrogate(unit) || !IsLowSurrogate(low)) {
                out = WriteSurrogateEscape(out, unit);
                continue;
            }
            ++index;
            // Example: D83D then DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0
            // 9F 98 80.
            const unsigned int codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
            *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
        }
    }
    *out++ = '"';
    // One commit after the closing quote covers everything written since the claim.
    output.Commit(out);
}

template <typename Output>
void AppendIndent(Output& output, int level) {
    // Two spaces per level: level 3 indents six.
    PutSpaces(output, static_cast<std::size_t>(2 * level));
}

template <typename Output>
void AppendUnsigned(Output& output, std::uint64_t value) {
    // Twenty digits hold the largest uint64 value, 18446744073709551615. Digits fill from the end:
    // 305 puts '5', '0', '3' in digits[19], [18], [17], leaving count at 17.
    char digits[20];
    int count = 20;
    // A do-while, so that 0 still writes "0".
    do {
        digits[--count] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    Put(output, std::string_view(digits + count, static_cast<std::size_t>(20 - count)));
}

template <typename Output>
void AppendInteger(Output& output, int value) {
    // A negative value is written as a minus sign and its magnitude: -42 gives "-" then "42".
    if (value < 0) {
        Put(output, "-");
        // Through 64 bits, so INT_MIN negates without overflow.
        AppendUnsigned(output, static_cast<std::uint64_t>(-static_cast<std::int64_t>(value)));
    } else {
        AppendUnsigned(output, static_cast<std::uint64_t>(value));
    }
}

template <typename Output>
void AppendBoolean(Output& output, bool value) {
    // JSON's lowercase literals.
    Put(output, value ? "true" : "false");
}

// The key, a colon and a blank: what every member starts with. Keys are plain ASCII names.
template <typename Output>
void AppendKey(Output& output, std::string_view key) {
    // The key goes out as is, with no escaping, which holds for the ASCII names passed here.
    Put(output, "\"");
    Put(output, key);
    Put(output, "\": ");
}

template <typename Output>
void EndMember(Output& output, bool commaFollows) {
    // The last member of an object passes false, so no comma comes before its closing brace.
    Put(output, commaFollows ? ",\n" : "\n");
}

// One member on its own line at the given level.
template <typename Output>
void AppendIntegerLine(Output& output, int level, std::string_view key, int value, bool commaFollows = true) {
    // A whole member: indent, key, value, then a comma and newline unless it is last.
    AppendIndent(output, level);
    AppendKey(output, key);
    AppendInteger(output, value);
    EndMember(output, commaFollows);
}

template <typename Output>
void AppendBooleanLine(Output& output, int level, std::string_view key, bool value, bool commaFollows = true) {
    AppendIndent(output, level);
    AppendKey(output, key);
    AppendBoolean(output, value);
    EndMember(output, commaFollows);
}

template <typename Output>
void AppendStringLine(Output& output, int level, std::string_view key, std::wstring_view value,
                      bool commaFollows = true) {
    AppendIndent(output, level);
    AppendKey(output, key);
    PutString(output, value);
    EndMember(output, commaFollows);
}

// The elements of an array after "key": , as the layout wants them: "[]" when empty, else one
// element per line at elementLevel and the closing bracket at closingLevel.
template <typename Output, typename Elements, typename AppendElement>
void AppendArray(Output& output, Elements elements, std::size_t count, int elementLevel, int closingLevel,
                 AppendElement appendElement) {
    // "[]" stays on the key's line; the caller writes what follows it, a comma or a newline.
    if (count == 0) {
        Put(output, "[]");
        return;
    }
    // Example: two elements at elementLevel 3 and closingLevel 2 give "[\n", six blanks, the
    // element, ",\n", six blanks, the element, "\n", four blanks and "]".
    Put(output, "[\n");
    for (std::size_t index = 0; index < count; ++index) {
        AppendIndent(output, elementLevel);
        // elements is indexed, so it must be a pointer or random-access iterator; the callback
        // starts right after the indent and writes no indentation of its own before the element.
        appendElement(elements[index]);
        // A comma only between elements, never after the last one.
        Put(output, index + 1 < count ? ",\n" : "\n");
    }
    AppendIndent(output, closingLevel);
    Put(output, "]");
}

template <typename Output>
void AppendTrackColumnJson(Output& output, const TrackColumnConfig& column) {
    // A column is a one-line object, so its members are separated by ", " with no indentation.
    Put(output, "{");
    AppendKey(output, "id");
    PutString(output, GetTrackColumnIdName(column.id));
    Put(output, ", ");
    AppendKey(output, "visible");
    AppendBoolean(output, column.visible);
    Put(output, ", ");
    AppendKey(output, "width");
    AppendInteger(output, column.width);
    Put(output, "}");
}

template <typename Output>
void AppendTrackJson(Output& output, const Track& track, int indent) {
    // Members sit one level deeper than the braces; the opening brace follows the indent that
    // AppendArray already wrote, and the closing one is indented to indent.
    const int level = indent + 1;
    Put(output, "{\n");
    AppendStringLine(output, level, "title", track.title);
    AppendStringLine(output, level, "artist", track.artist);
    AppendStringLine(output, level, "album", track.album);
    AppendStringLine(output, level, "comment", track.comment);
    AppendStringLine(output, level, "duration", track.duration);
    AppendIntegerLine(output, level, "durationSeconds", track.durationSeconds);
    AppendStringLine(output, level, "path", track.path);
    AppendStringLine(output, level, "extinfText", track.extinfText);
    AppendIntegerLine(output, level, "extinfDuration", track.extinfDuration);
    AppendStringLine(output, level, "trackNumber", track.trackNumber);
    AppendStringLine(output, level, "year", track.year);
    AppendStringLine(output, level, "genre", track.genre);
    AppendStringLine(output, level, "albumArtist", track.albumArtist);
    AppendStringLine(output, level, "discNumber", track.discNumber);
    AppendStringLine(output, level, "format", track.format);
    AppendIntegerLine(output, level, "bitrate", track.bitrate);
    AppendIntegerLine(output, level, "sampleRate", track.sampleRate);
    AppendIndent(output, level);
    AppendKey(output, "fileSize");
    // fileSize goes through AppendUnsigned in 64 bits, so it is written by hand rather than with
    // AppendIntegerLine, which takes an int.
    AppendUnsigned(output, track.fileSize);
    Put(output, ",\n");
    AppendBooleanLine(output, level, "hasFileSize", track.hasFileSize);
    // The last member passes false, so the object ends without a comma.
    AppendStringLine(output, level, "dateModified", track.dateModified, false);
    AppendIndent(output, indent);
    Put(output, "}");
}

template <typename Output>
void AppendPlaylistJson(Output& output, const Playlist& playlist, int indent) {
    const int level = indent + 1;
    Put(output, "{\n");
    AppendStringLine(output, level, "name", playlist.name);
    AppendStringLine(output, level, "filePath", playlist.filePath);
    AppendIntegerLine(output, level, "groupId", playlist.groupId);
    AppendBooleanLine(output, level, "isModified", playlist.isModified);
    AppendIndent(output, level);
    AppendKey(output, "tracks");
    // Tracks are elements at level + 1, which AppendTrackJson takes as its indent, so their
    // members land at level + 2 and the closing bracket at level.
    AppendArray(output, playlist.tracks.begin(), playlist.tracks.size(), level + 1, level,
                [&output, level](const Track& track) { AppendTrackJson(output, track, level + 1); });
    // tracks is the last member, so only a newline follows its bracket.
    Put(output, "\n");
    AppendIndent(output, indent);
    Put(output, "}");
}

template <typename Output>
void AppendPlaylistGroupJson(Output& output, const PlaylistGroup& group, int indent) {
    const int level = indent + 1;
    Put(output, "{\n");
    AppendIntegerLine(output, level, "id", group.id);
    AppendStringLine(output, level, "name", group.name);
    // expanded is last, hence no comma.
    AppendBooleanLine(output, level, "expanded", group.expanded, false);
    AppendIndent(output, indent);
    Put(output, "}");
}

template <typename Output>
void AppendSendToApplicationJson(Output& output, const SendToApplication& application, int indent) {
    const int level = indent + 1;
    Put(output, "{\n");
    AppendStringLine(output, level, "name", application.name);
    AppendStringLine(output, level, "executablePath", application.executablePath);
    // arguments is last, hence no comma.
    AppendStringLine(output, level, "arguments", application.arguments, false);
    AppendIndent(output, indent);
    Put(output, "}");
}

template <typename Output>
void AppendRootReplacementJson(Output& output, const ExportRootReplacement& replacement) {
    // A one-line object like a track column.
    Put(output, "{");
    AppendKey(output, "from");
    PutString(output, replacement.from);
    Put(output, ", ");
    AppendKey(output, "to");
    PutString(output, replacement.to);
    Put(output, "}");
}

template <typename Output>
void AppendExportProfileJson(Output& output, const ExportProfile& profile, int indent) {
    const int level = indent + 1;
    const ExportOptions& options = profile.options;
    Put(output, "{\n");
    AppendStringLine(output, level, "name", profile.name);
    // Option values are written by their names from the Get...Name functions, not as numbers.
    AppendStringLine(output, level, "paths", GetExportPathStyleName(options.paths));
    AppendIndent(output, level);
    AppendKey(output, "replacements");
    // More members follow the replacements array, so the ",\n" comes after it.
    AppendArray(output, options.replacements.data(), options.replacements.size(), level + 1, level,
                [&output](const ExportRootReplacement& replacement) {
                    AppendRootReplacementJson(output, replacement);
                });
    Put(output, ",\n");
    AppendStringLine(output, level, "separator", GetExportSeparatorName(options.separator));
    AppendStringLine(output, level, "encoding", GetExportEncodingName(options.encoding));
    AppendStringLine(output, level, "lineEnds", GetExportLineEndsName(options.lineEnds));
    // extinf is last, hence no comma.
    AppendBooleanLine(output, level, "extinf", options.extinf, false);
    AppendIndent(output, indent);
    Put(output, "}");
}

// Only a library with profiles has this member, so one without keeps the bytes it always had.
template <typename Output>
void AppendExportProfilesJson(Output& output, const AppState& state) {
    // The object opens at level 1 with its members at 2 and each profile as an element at 3.
    AppendIndent(output, 1);
    AppendKey(output, "exportProfiles");
    Put(output, "{\n");
    AppendStringLine(output, 2, "last", state.lastExportProfileName);
    AppendIndent(output, 2);
    AppendKey(output, "profiles");
    AppendArray(output, state.exportProfiles.data(), state.exportProfiles.size(), 3, 2,
                [&output](const ExportProfile& profile) { AppendExportProfileJson(output, profile, 3); });
    // Two blanks indent the closing brace to level 1; the comma is needed because "groups" always
    // follows.
    Put(output, "\n  },\n");
}

// A generous guess of the file's length in units or bytes, so the one buffer grows at most once.
// Beyond the strings, a track takes about 560 bytes of keys, indentation and numbers.
std::size_t EstimateStateLength(const AppState& state) {
    // 4096 covers the top-level members; each playlist adds 256 plus its name and path, and each
    // track 640 plus its strings. Example: one playlist with an empty name and path holding one
    // track with empty strings gives 4096 + 256 + 640 = 4992. The count is taken as wide units for
    // one form and bytes for the other; non-ASCII text takes more bytes, and Claim grows the
    // buffer then.
    std::size_t length = 4096;
    for (const Playlist& playlist : state.playlists) {
        length += 256 + playlist.name.size() + playlist.filePath.size();
        for (const Track& track : playlist.tracks) {
            length += 640 + track.title.size() + track.artist.size() + track.album.size() + track.comment.size() +
                      track.path.size() + track.extinfText.size() + track.albumArtist.size() + track.genre.size() +
                      track.duration.size() + track.trackNumber.size() + track.year.size() +
                      track.discNumber.size() + track.format.size() + track.dateModified.size();
        }
    }
    return length;
}

// The whole file in its one layout.
template <typename Output>
void AppendState(Output& output, const AppState& state) {
    // Members come in this fixed order whichever form is built.
    Put(output, "{\n");
    AppendIntegerLine(output, 1, "version", state.version);
    AppendStringLine(output, 1, "language", GetAppLanguageCode(state.language));
    AppendBooleanLine(output, 1, "expandOnlyOneGroup", state.expandOnlyOneGroup);
    // Written only when true; false leaves the member out altogether.
    if (state.readTagsAfterImport) {
        AppendBooleanLine(output, 1, "readTagsAfterImport", true);
    }
    AppendIntegerLine(output, 1, "selectedPlaylistIndex", state.selectedPlaylistIndex);

    AppendIndent(output, 1);
    AppendKey(output, "gui");
    Put(output, "{\n");
    AppendIntegerLine(output, 2, "splitterX", state.splitterX);
    AppendIntegerLine(output, 2, "windowX", state.windowX);
    AppendIntegerLine(output, 2, "windowY", state.windowY);
    AppendIntegerLine(output, 2, "windowWidth", state.windowWidth);
    AppendIntegerLine(output, 2, "windowHeight", state.windowHeight);
    // As with readTagsAfterImport, only a true value gets a line.
    if (state.windowMaximized) {
        AppendBooleanLine(output, 2, "windowMaximized", true);
    }
    AppendIndent(output, 2);
    AppendKey(output, "trackColumns");
    AppendArray(output, state.trackColumns.data(), state.trackColumns.size(), 3, 2,
                [&output](const TrackColumnConfig& column) { AppendTrackColumnJson(output, column); });
    // Closes "gui" at level 1, with a comma since more members follow.
    Put(output, "\n  },\n");

    AppendIndent(output, 1);
    AppendKey(output, "extinfFormat");
    Put(output, "{\n");
    AppendStringLine(output, 2, "preset", GetExtinfFormatPresetName(state.extinfFormatPreset));
    AppendStringLine(output, 2, "custom", state.customExtinfFormat, false);
    // Closes "extinfFormat" at level 1, likewise followed by a comma.
    Put(output, "  },\n");

    // With no profiles, the whole "exportProfiles" member is left out.
    if (!state.exportProfiles.empty()) {
        AppendExportProfilesJson(output, state);
    }

    AppendIndent(output, 1);
    AppendKey(output, "groups");
    AppendArray(output, state.playlistGroups.data(), state.playlistGroups.size(), 2, 1,
                [&output](const PlaylistGroup& group) { AppendPlaylistGroupJson(output, group, 2); });
    // A comma, since "sendToApplications" follows.
    Put(output, ",\n");

    // The Send To menu offers at most this many, so no more are kept.
    const std::size_t applicationCount = std::min(state.sendToApplications.size(), MaximumSendToApplications);
    AppendIndent(output, 1);
    AppendKey(output, "sendToApplications");
    // Only the first applicationCount entries are written; any past MaximumSendToApplications are
    // left out of the file.
    AppendArray(output, state.sendToApplications.data(), applicationCount, 2, 1,
                [&output](const SendToApplication& application) {
                    AppendSendToApplicationJson(output, application, 2);
                });
    Put(output, ",\n");

    AppendIndent(output, 1);
    AppendKey(output, "playlists");
    // playlists is the last member; the closing "\n}\n" ends the file with a newline.
    AppendArray(output, state.playlists.data(), state.playlists.size(), 2, 1,
                [&output](const Playlist& playlist) { AppendPlaylistJson(output, playlist, 2); });
    Put(output, "\n}\n");
}

}  // namespace

// Escapes and quotes one string in the wide form, as every string in the file is written.
void AppendJsonString(std::wstring& output, const std::wstring& value) {
    PutString(output, value);
}

// Reserves the estimate in wide units, then builds the whole file in one string.
std::wstring SerializeState(const AppState& state) {
    std::wstring output;
    output.reserve(EstimateStateLength(state));
    AppendState(output, state);
    return output;
}

// The same text as UTF-8 bytes, built in one buffer with no sink and returned whole.
std::string SerializeUtf8State(const AppState& state) {
    ByteBuffer output(EstimateStateLength(state));
    AppendState(output, state);
    return output.Take();
}

void WriteUtf8State(const AppState& state, const Utf8StateSink& sink) {
    // With a sink the buffer starts at StatePieceSize bytes and pieces go out as it fills. A
    // failing sink throws runtime_error out of this call after earlier pieces were already sent.
    ByteBuffer output(StatePieceSize, &sink);
    AppendState(output, state);
    // Sends what was built since the last piece; without it the file's end would never reach the
    // sink.
    output.Drain();
}

std::string EncodeUtf8(const std::wstring& text) {
    // Empty text returns before the call, because a result of 0 is how the call reports failure.
    if (text.empty()) {
        return {};
    }
    // WideCharToMultiByte takes an int count, so longer text is refused rather than cut short.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        throw std::runtime_error("State text is too large.");
    }
    const int unitCount = static_cast<int>(text.size());
    // First call with no buffer gets the needed length; WC_ERR_INVALID_CHARS makes a lone
    // surrogate fail here instead of being replaced.
    const int length =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), unitCount, nullptr, 0, nullptr, nullptr);
    if (length == 0) {
        throw std::runtime_error("State contains invalid Unicode.");
    }
    std::string bytes(static_cast<std::size_t>(length), '\0');
    // Second call converts into a string of exactly that length.
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), unitCount, bytes.data(), length, nullptr,
                            nullptr) == 0) {
        throw std::runtime_error("State UTF-8 encoding failed.");
    }
    return bytes;
}
