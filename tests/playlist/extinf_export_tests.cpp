/*
 * Tests the playlist module's EXTINF export: preset names and format strings, validation of custom
 * formats, building each track's #EXTINF text from its tags, choosing the exported duration, and
 * writing M3U8 files with SaveM3U8. Small helpers build tagged tracks, list a folder's entries and
 * turn a thrown std::runtime_error into its message, so a failure can be compared as a string.
 * Save tests write into a TemporaryFolder, compare the exact bytes on disk, and then list the
 * folder to show that a failed or repeated save leaves nothing but the target file. The last test
 * reads the export back with LoadPlaylist to confirm that paths, titles and durations survive.
 */
#include "playlist/playlist.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Sets only the four text tags and the path, and every other Track member keeps its default value.
// The default path gives the title fallback the stem "song".
Track TaggedTrack(const std::wstring& artist, const std::wstring& title, const std::wstring& comment,
                  const std::wstring& album, const std::wstring& path = L"C:\\Music\\song.mp3") {
    Track track;
    track.artist = artist;
    track.title = title;
    track.comment = comment;
    track.album = album;
    track.path = path;
    return track;
}

// Directory order is unspecified, but every comparison below expects a single entry, so order
// never matters.
std::vector<std::wstring> FolderEntries(const fs::path& folder) {
    std::vector<std::wstring> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().wstring());
    }
    return names;
}

// Returns the message of the std::runtime_error that SaveM3U8 throws, or the literal "no failure"
// when the save completes, so both outcomes fit one EXPECT_EQ. The custom format is always the
// default one, so the preset argument decides what is written. An exception of any other type
// escapes and fails the test.
std::string SaveFailure(const Playlist& playlist, const std::wstring& path,
                        ExtinfFormatPreset preset = ExtinfFormatPreset::ArtistTitle) {
    try {
        SaveM3U8(playlist, path, preset, DefaultCustomExtinfFormat);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no failure";
}

TEST(ExtinfPresetTest, NamesAndFormatsRoundTrip) {
    struct Case {
        ExtinfFormatPreset preset;
        const wchar_t* name;
        const wchar_t* format;
    };
    const Case cases[] = {
        {ExtinfFormatPreset::ArtistTitle, L"artistTitle", L"{artist} - {title}"},
        {ExtinfFormatPreset::Title, L"title", L"{title}"},
        {ExtinfFormatPreset::ArtistTitleAlbum, L"artistTitleAlbum", L"{artist} - {title} - {album}"},
        {ExtinfFormatPreset::Custom, L"custom", L"{genre} - {title}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        EXPECT_STREQ(GetExtinfFormatPresetName(c.preset), c.name);
        // The same custom format is passed for every case, and only Custom returns it; the three
        // fixed presets ignore it.
        EXPECT_EQ(GetExtinfFormatString(c.preset, L"{genre} - {title}"), c.format);
        // The output starts at a value other than the expected preset, so a parse that returns
        // true without writing the output still fails EXPECT_EQ. For Custom the start is switched
        // to Title for the same reason.
        ExtinfFormatPreset parsed = ExtinfFormatPreset::Custom;
        if (c.preset == ExtinfFormatPreset::Custom) {
            parsed = ExtinfFormatPreset::Title;
        }
        EXPECT_TRUE(TryParseExtinfFormatPreset(c.name, parsed));
        EXPECT_EQ(parsed, c.preset);
    }

    // A value outside the four reads as ArtistTitle.
    const auto unknown = static_cast<ExtinfFormatPreset>(7);
    // The name and the format both fall back, and the custom format argument is ignored even
    // though it was supplied.
    EXPECT_STREQ(GetExtinfFormatPresetName(unknown), L"artistTitle");
    EXPECT_EQ(GetExtinfFormatString(unknown, L"{title}"), L"{artist} - {title}");

    // Matching is exact and case-sensitive: a different case, a leading or trailing blank, or an
    // empty name all fail. A failed parse must leave the output as it was, which is checked
    // against ArtistTitleAlbum because no candidate names it.
    for (const wchar_t* name : {L"ArtistTitle", L"TITLE", L" title", L"", L"artistTitle "}) {
        ExtinfFormatPreset preset = ExtinfFormatPreset::ArtistTitleAlbum;
        EXPECT_FALSE(TryParseExtinfFormatPreset(name, preset)) << testing::PrintToString(std::wstring(name));
        EXPECT_EQ(preset, ExtinfFormatPreset::ArtistTitleAlbum);
    }
}

TEST(ExtinfFormatValidationTest, ReportsTheFirstFailureInOrder) {
    struct Case {
        const wchar_t* format;
        const wchar_t* message;  // empty: valid
    };
    constexpr wchar_t Items[] = L"Use {field} items separated by ' - '.";
    constexpr wchar_t Unknown[] = L"The format contains an unknown field.";
    constexpr wchar_t Repeated[] = L"Each field may appear only once.";
    constexpr wchar_t NoTitle[] = L"The format must contain {title} exactly once.";
    // The cases encode the grammar: one or more {field} items joined by exactly " - ", no text
    // outside the braces, known lower-case names only, each field at most once, and {title}
    // exactly once. Malformed syntax, including "{}", gives Items, while a well-formed item with
    // an unknown name, even "{ title}", gives Unknown. Items are judged left to right, so in
    // "{title} - {x} - {title}" the unknown {x} is reported before the repeated {title}. The
    // {title} count is checked only after every item has passed.
    const Case cases[] = {
        {L"{title}", L""},
        {L"{artist} - {title} - {comment} - {album}", L""},
        {L"{title} - {artist} - {album} - {comment} - {tracknumber} - {year} - {genre} - {albumartist} - "
         L"{discnumber} - {format} - {bitrate} - {samplerate} - {filesize} - {datemodified}",
         L""},
        {L"", L"The format cannot be empty."},
        {L"{title}-{artist}", Items},
        {L"{title} - ", Items},
        {L" {title}", Items},
        {L"{title} ", Items},
        {L"{title}  - {artist}", Items},
        {L"{title} -  {artist}", Items},
        {L"{}", Items},
        {L"title", Items},
        {L"{title", Items},
        {L" - {title}", Items},
        {L"{title} - - {artist}", Items},
        {L"{title}{artist}", Items},
        {L"{{title}}", Items},
        {L"{Title}", Unknown},
        {L"{ title}", Unknown},
        {L"{x} - {artist}", Unknown},
        {L"{title} - {x} - {title}", Unknown},
        {L"{title} - {title}", Repeated},
        {L"{artist} - {artist}", Repeated},
        {L"{artist} - {artist} - {x}", Repeated},
        {L"{artist}", NoTitle},
        {L"{artist} - {album}", NoTitle},
        // The first item that fails decides, even when a later one fails an earlier check.
        {L"{x} - {title}-", Unknown},
        {L"{title} - {title} - bad", Repeated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.format)));
        // Seeded with "stale" so that every call must overwrite the message, clearing it to empty
        // when the format is valid.
        std::wstring message = L"stale";
        const bool valid = ValidateExtinfFormat(c.format, &message);
        // A case counts as valid exactly when its expected message is empty.
        EXPECT_EQ(valid, c.message[0] == L'\0');
        EXPECT_EQ(message, c.message);
        // The overload without a message pointer must reach the same verdict.
        EXPECT_EQ(ValidateExtinfFormat(c.format), valid);
    }
}

TEST(ExtinfTextTest, EvaluatesOneValueOnEachSideOfTheTitle) {
    struct Case {
        const wchar_t* format;
        Track track;
        const wchar_t* expected;
    };
    const std::wstring defaultFormat = DefaultCustomExtinfFormat;
    // Both the artist and the album artist come before the title here. Only the one closest to the
    // title, the artist, is written.
    Track withAlbumArtist = TaggedTrack(L"A", L"T", L"", L"");
    withAlbumArtist.albumArtist = L"AA";
    // With the artist empty, the album artist is the closest value before the title, so it is
    // written.
    Track onlyAlbumArtist = TaggedTrack(L"", L"T", L"", L"");
    onlyAlbumArtist.albumArtist = L"AA";
    // The cases show that each side of {title} keeps only its first non-empty value, counted
    // outward from the title. With "{title} - {artist} - {album}", for example, artist A, title T
    // and album L give "T - A", and an empty artist gives "T - L". An empty title falls back to
    // the path's stem, with only the last extension removed, so "a.b.flac" becomes "a.b". With no
    // path the title is dropped together with its separator.
    const Case cases[] = {
        {DefaultCustomExtinfFormat, TaggedTrack(L"A", L"T", L"C", L"L"), L"A - T - C"},
        {DefaultCustomExtinfFormat, TaggedTrack(L"A", L"T", L"", L"L"), L"A - T - L"},
        {DefaultCustomExtinfFormat, TaggedTrack(L"", L"T", L"", L""), L"T"},
        {DefaultCustomExtinfFormat, TaggedTrack(L"", L"T", L"C", L"L"), L"T - C"},
        {DefaultCustomExtinfFormat, TaggedTrack(L"A", L"", L"", L""), L"A - song"},
        {L"{artist} - {title}", TaggedTrack(L"A", L"", L"", L""), L"A - song"},
        {L"{albumartist} - {artist} - {title}", withAlbumArtist, L"A - T"},
        {L"{albumartist} - {artist} - {title}", onlyAlbumArtist, L"AA - T"},
        {L"{title} - {artist} - {album}", TaggedTrack(L"A", L"T", L"", L"L"), L"T - A"},
        {L"{title} - {artist} - {album}", TaggedTrack(L"", L"T", L"", L"L"), L"T - L"},
        // Only the title fallback ever names the file; other empty fields stay empty.
        {L"{album} - {title} - {comment}", TaggedTrack(L"", L"", L"C", L"", L"D:\\x\\a.b.flac"), L"a.b - C"},
        {L"{album} - {title} - {comment}", TaggedTrack(L"", L"", L"C", L"", L""), L"C"},
    };
    for (const Case& c : cases) {
        // Labels each failure with its format and its artist|title pair.
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.format)) + " " +
                     testing::PrintToString(c.track.artist + L"|" + c.track.title));
        EXPECT_EQ(BuildExtinfText(c.track, ExtinfFormatPreset::Custom, c.format), c.expected);
    }
}

TEST(ExtinfTextTest, WritesEveryFieldValue) {
    Track track;
    track.title = L"T";
    track.artist = L"Artist";
    track.album = L"Album";
    track.comment = L"Comment";
    track.trackNumber = L"7";
    track.year = L"1999";
    track.genre = L"Jazz";
    track.albumArtist = L"Band";
    track.discNumber = L"1/2";
    track.format = L"FLAC";
    // Zero is a real bitrate and is written as "0 kbps"; only negative values count as empty.
    track.bitrate = 0;
    track.sampleRate = 44100;
    // fileSize is used only when hasFileSize is set: 1536 bytes divided by 1024 is 1.5, shown as
    // "1.5 KB".
    track.hasFileSize = true;
    track.fileSize = 1536;
    track.dateModified = L"2024-03-07 09:05";
    struct Case {
        const wchar_t* field;
        const wchar_t* value;
    };
    const Case cases[] = {
        {L"artist", L"Artist"},       {L"album", L"Album"},       {L"comment", L"Comment"},
        {L"tracknumber", L"7"},       {L"year", L"1999"},         {L"genre", L"Jazz"},
        {L"albumartist", L"Band"},    {L"discnumber", L"1/2"},    {L"format", L"FLAC"},
        {L"bitrate", L"0 kbps"},      {L"samplerate", L"44100 Hz"}, {L"filesize", L"1.5 KB"},
        {L"datemodified", L"2024-03-07 09:05"},
    };
    for (const Case& c : cases) {
        // The field is the only item after {title}, so its value is always the one kept there.
        const std::wstring format = L"{title} - {" + std::wstring(c.field) + L"}";
        EXPECT_EQ(BuildExtinfText(track, ExtinfFormatPreset::Custom, format), std::wstring(L"T - ") + c.value)
            << testing::PrintToString(format);
    }

    // Negative numbers and a size that was never read count as empty.
    Track unknown = TaggedTrack(L"", L"T", L"", L"");
    // With nothing after the title, only "T" is written, with no trailing separator.
    for (const wchar_t* field : {L"bitrate", L"samplerate", L"filesize"}) {
        const std::wstring format = L"{title} - {" + std::wstring(field) + L"}";
        EXPECT_EQ(BuildExtinfText(unknown, ExtinfFormatPreset::Custom, format), L"T");
    }
}

TEST(ExtinfTextTest, FormatsFileSizesInBinaryUnits) {
    struct Case {
        std::uint64_t bytes;
        const wchar_t* text;
    };
    // Below 1024 the byte count is written whole with "B". Above that it is divided by 1024 for
    // each unit up to TB, with one decimal. 1048575 bytes is 1023.999 KB and shows as "1024.0 KB",
    // not "1.0 MB", so the unit is picked before rounding. TB is the largest unit: 2^50 bytes
    // stays "1024.0 TB", and UINT64_MAX / 2^40 is just under 2^24, which rounds to "16777216.0
    // TB".
    const Case cases[] = {
        {0, L"0 B"},
        {1023, L"1023 B"},
        {1024, L"1.0 KB"},
        {1536, L"1.5 KB"},
        {1048575, L"1024.0 KB"},
        {1048576, L"1.0 MB"},
        {5ull * 1024 * 1024 * 1024 + 512ull * 1024 * 1024, L"5.5 GB"},
        {1ull << 40, L"1.0 TB"},
        {1ull << 50, L"1024.0 TB"},
        {UINT64_MAX, L"16777216.0 TB"},
    };
    for (const Case& c : cases) {
        Track track = TaggedTrack(L"", L"T", L"", L"");
        track.hasFileSize = true;
        track.fileSize = c.bytes;
        EXPECT_EQ(BuildExtinfText(track, ExtinfFormatPreset::Custom, L"{title} - {filesize}"),
                  std::wstring(L"T - ") + c.text)
            << c.bytes;
    }
}

// When no field the format writes has a value, the text falls back first to the imported
// extinfText, then to the file's stem, and finally to an empty string.
TEST(ExtinfTextTest, FallsBackWhenNoFieldHasAValue) {
    Track imported = TaggedTrack(L"", L"", L"", L"", L"C:\\M\\song.mp3");
    imported.extinfText = L"X";
    // extinfText wins over the file name even though the path has a usable stem.
    EXPECT_EQ(BuildExtinfText(imported, ExtinfFormatPreset::ArtistTitle, L""), L"X");

    Track bare = TaggedTrack(L"", L"", L"", L"", L"C:\\M\\song.mp3");
    EXPECT_EQ(BuildExtinfText(bare, ExtinfFormatPreset::ArtistTitle, L""), L"song");
    bare.path = L"\\\\server\\share\\.hidden";
    // A name that starts with a dot is kept whole, not read as an empty stem with an extension.
    EXPECT_EQ(BuildExtinfText(bare, ExtinfFormatPreset::Title, L""), L".hidden");
    bare.path.clear();
    EXPECT_EQ(BuildExtinfText(bare, ExtinfFormatPreset::Title, L""), L"");

    // A field outside the format does not count: the comment is not part of "{artist} - {title}".
    Track commentOnly = TaggedTrack(L"", L"", L"C", L"", L"C:\\M\\song.mp3");
    commentOnly.extinfText = L"X";
    EXPECT_EQ(BuildExtinfText(commentOnly, ExtinfFormatPreset::ArtistTitle, L""), L"X");

    // An invalid custom format silently becomes the default custom format.
    const Track tagged = TaggedTrack(L"A", L"T", L"C", L"L");
    // Each candidate fails validation, whether empty, missing {title}, lacking a separator or
    // using an unknown name, and the output shows the default custom format: the artist before the
    // title, and the comment ahead of the album after it.
    for (const wchar_t* invalid : {L"", L"{artist}", L"{title}-{artist}", L"{Title}"}) {
        EXPECT_EQ(BuildExtinfText(tagged, ExtinfFormatPreset::Custom, invalid), L"A - T - C");
    }
    // The custom format is read only for Custom, so the invalid "{x}" has no effect on the fixed
    // presets.
    EXPECT_EQ(BuildExtinfText(tagged, ExtinfFormatPreset::ArtistTitleAlbum, L"{x}"), L"A - T - L");
    EXPECT_EQ(BuildExtinfText(tagged, ExtinfFormatPreset::Title, L"{x}"), L"T");
}

TEST(ExtinfTextTest, ExportDurationPrefersTheReadLength) {
    struct Case {
        int durationSeconds;
        int extinfDuration;
        int expected;
    };
    // A read length of zero or more wins, including 0. Otherwise a non-negative imported duration
    // is used. When both are negative the result is -1, so -5 and -7 give -1.
    const Case cases[] = {{200, 180, 200}, {0, 180, 0}, {-1, 180, 180}, {-1, 0, 0}, {-1, -1, -1}, {-5, -7, -1}};
    for (const Case& c : cases) {
        Track track;
        track.durationSeconds = c.durationSeconds;
        track.extinfDuration = c.extinfDuration;
        EXPECT_EQ(GetExportDuration(track), c.expected) << c.durationSeconds << " " << c.extinfDuration;
    }
}

TEST(SaveM3U8Test, WritesExactBytes) {
    TemporaryFolder folder;
    Playlist playlist;
    Track timed = TaggedTrack(L"A", L"T", L"", L"", L"C:\\Music\\a.mp3");
    timed.durationSeconds = 200;
    playlist.tracks.push_back(timed);
    playlist.tracks.push_back(TaggedTrack(L"", L"", L"", L"", L""));  // no path: left out
    // No length was read for this track, so its duration of 180 comes from extinfDuration. The
    // comma inside its imported title goes to the file unchanged.
    Track imported = TaggedTrack(L"", L"", L"", L"", L"\\\\nas\\music\\b.flac");
    imported.extinfText = L"Imported, title";
    imported.extinfDuration = 180;
    playlist.tracks.push_back(imported);
    // Outside the Basic Multilingual Plane: four UTF-8 bytes each.
    playlist.tracks.push_back(TaggedTrack(L"\U0001F3B5", L"\u00E9t\u00E9", L"", L"", L"D:\\\U0001D11E.ogg"));

    const std::wstring path = folder.File(L"out.m3u8");
    SaveM3U8(playlist, path, ExtinfFormatPreset::ArtistTitle, L"");
    // The file starts directly with "#EXTM3U" with no byte-order mark, and each line ends in CRLF.
    // A track with no duration writes -1. The last track's supplementary characters appear as
    // four-byte UTF-8 sequences.
    EXPECT_EQ(ReadFileBytes(path),
              "#EXTM3U\r\n"
              "#EXTINF:200,A - T\r\nC:\\Music\\a.mp3\r\n"
              "#EXTINF:180,Imported, title\r\n\\\\nas\\music\\b.flac\r\n"
              "#EXTINF:-1,\xF0\x9F\x8E\xB5 - \xC3\xA9t\xC3\xA9\r\nD:\\\xF0\x9D\x84\x9E.ogg\r\n");
    // Only the target remains, so the save leaves no helper file behind.
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::wstring>{L"out.m3u8"});

    // Overwriting replaces the whole file, also with something shorter.
    for (const std::vector<Track>& tracks : {std::vector<Track>{}, std::vector<Track>{Track{}, Track{}}}) {
        // Neither list writes a track: the default Tracks have no path. Each save must shrink the
        // earlier, longer file to the header alone.
        playlist.tracks = tracks;
        SaveM3U8(playlist, path, ExtinfFormatPreset::ArtistTitle, L"");
        EXPECT_EQ(ReadFileBytes(path), "#EXTM3U\r\n");
    }
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::wstring>{L"out.m3u8"});
}

// Regression: a comment tag over several lines split the #EXTINF line, and the next reader took
// the rest of the comment for a track.
TEST(SaveM3U8Test, WritesLineBreaksInsideATitleAsBlanks) {
    TemporaryFolder folder;
    Playlist playlist;
    // The comment holds a CRLF, a bare LF and a trailing CR. The expected line shows that a CRLF
    // pair becomes one blank and that a lone LF or CR also becomes one blank. Nothing is trimmed,
    // so the trailing CR leaves a trailing blank.
    playlist.tracks.push_back(TaggedTrack(L"A", L"T", L"Ripped by me\r\nVisit example.org\nThanks\r", L"",
                                          L"C:\\a.mp3"));
    Track imported = TaggedTrack(L"", L"", L"", L"", L"C:\\b.mp3");
    // Two bare LFs become two blanks, which stay in front of X.
    imported.extinfText = L"\n\nX";
    playlist.tracks.push_back(imported);
    const std::wstring path = folder.File(L"out.m3u8");
    SaveM3U8(playlist, path, ExtinfFormatPreset::Custom, DefaultCustomExtinfFormat);
    EXPECT_EQ(ReadFileBytes(path),
              "#EXTM3U\r\n"
              "#EXTINF:-1,A - T - Ripped by me Visit example.org Thanks \r\nC:\\a.mp3\r\n"
              "#EXTINF:-1,  X\r\nC:\\b.mp3\r\n");
    // Reloading finds exactly two tracks, so no piece of the comment was read as a path line.
    EXPECT_EQ(LoadPlaylist(path).tracks.size(), 2u);
}

TEST(SaveM3U8Test, UsesTheChosenFormatForEveryTrack) {
    TemporaryFolder folder;
    Playlist playlist;
    playlist.tracks.push_back(TaggedTrack(L"A", L"T", L"C", L"L", L"C:\\a.mp3"));
    playlist.tracks.push_back(TaggedTrack(L"B", L"U", L"", L"M", L"C:\\b.mp3"));
    struct Case {
        ExtinfFormatPreset preset;
        const wchar_t* customFormat;
        const char* titles[2];
    };
    // The last case's "{album}" has no {title}, so it falls back to the default custom format, as
    // in BuildExtinfText. Every title line shows -1 because these tracks carry no duration. Each
    // case overwrites the same file.
    const Case cases[] = {
        {ExtinfFormatPreset::Title, L"", {"T", "U"}},
        {ExtinfFormatPreset::ArtistTitleAlbum, L"", {"A - T - L", "B - U - M"}},
        {ExtinfFormatPreset::Custom, L"{album} - {title}", {"L - T", "M - U"}},
        {ExtinfFormatPreset::Custom, L"{album}", {"A - T - C", "B - U - M"}},
    };
    for (const Case& c : cases) {
        const std::wstring path = folder.File(L"out.m3u8");
        SaveM3U8(playlist, path, c.preset, c.customFormat);
        EXPECT_EQ(ReadFileBytes(path), std::string("#EXTM3U\r\n#EXTINF:-1,") + c.titles[0] +
                                           "\r\nC:\\a.mp3\r\n#EXTINF:-1," + c.titles[1] + "\r\nC:\\b.mp3\r\n");
    }
}

TEST(SaveM3U8Test, FailureLeavesAnExistingFileUntouched) {
    TemporaryFolder folder;
    const std::wstring path = folder.File(L"keep.m3u8");
    const std::string previous = "#EXTM3U\r\n#EXTINF:1,old\r\nC:\\old.mp3\r\n";
    WriteFileBytes(path, previous);

    Playlist valid;
    valid.tracks.push_back(TaggedTrack(L"A", L"T", L"", L"", L"C:\\new.mp3"));

    // An unpaired surrogate anywhere fails before the file is touched.
    for (const std::wstring& bad : {std::wstring(L"a\xD800"), std::wstring(L"\xDC00z")}) {
        // field picks where the bad text goes: 0 for the path, 1 for the title, 2 for the imported
        // extinfText.
        for (int field = 0; field < 3; ++field) {
            Playlist playlist = valid;
            Track track = playlist.tracks.front();
            (field == 0 ? track.path : field == 1 ? track.title : track.extinfText) = bad;
            // extinfText is written only when the tags give nothing, so the artist and title are
            // cleared to let it reach the file.
            if (field == 2) {
                track.artist.clear();
                track.title.clear();
            }
            // The edited copy replaces the first track of the playlist's copy, so valid itself is
            // not changed.
            playlist.tracks.SetTrack(0, track);
            EXPECT_EQ(SaveFailure(playlist, path),
                      "The path or title of a track holds half of a surrogate pair, which UTF-8 cannot hold.");
            // The earlier content must survive byte for byte.
            EXPECT_EQ(ReadFileBytes(path), previous);
        }
    }

    // Another program holds the file open without delete sharing: the replacement fails.
    {
        // The handle shares read and write but not delete. The expected message is the write-stage
        // one, unlike the read-only case below, which already fails at creation.
        HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Stops here if the file could not be opened, since the expected failure would then mean
        // nothing.
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        EXPECT_EQ(SaveFailure(valid, path), "Failed to write the m3u8 file.");
        // Closed before the read-back, so nothing still holds the file.
        CloseHandle(holder);
    }
    EXPECT_EQ(ReadFileBytes(path), previous);

    // A read-only file is not replaced.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    // A read-only target fails with the creation message, not the write message.
    EXPECT_EQ(SaveFailure(valid, path), "Failed to create the m3u8 file.");
    // The attribute is cleared so the final save below can replace the file.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(ReadFileBytes(path), previous);

    // No temporary file is left behind by any of the failures.
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::wstring>{L"keep.m3u8"});

    // Once nothing blocks it, the same path takes a normal save, so the failures above did not
    // leave it unwritable.
    SaveM3U8(valid, path, ExtinfFormatPreset::ArtistTitle, L"");
    EXPECT_EQ(ReadFileBytes(path), "#EXTM3U\r\n#EXTINF:-1,A - T\r\nC:\\new.mp3\r\n");
}

// Windows lets a file name hold half of a surrogate pair; UTF-8, and so an M3U8 file, cannot. The
// finder names the first track the export would fail on, judging the title the chosen format makes.
TEST(SaveM3U8Test, FindsTheFirstTrackWhosePathOrTitleUtf8CannotHold) {
    // Together these two code units form one supplementary character; either one alone is an
    // unpaired surrogate.
    const std::wstring high(1, wchar_t(0xD83C));
    const std::wstring low(1, wchar_t(0xDFB5));
    const std::vector<Track> good = {
        TaggedTrack(L"A", L"T", L"C", L"L", L"C:\\a.mp3"),
        TaggedTrack(L"B", L"U", L"", L"M", L"C:\\b.mp3"),
        TaggedTrack(L"C", L"V", L"", L"N", L"C:\\c.mp3"),
    };
    using Tracks = std::vector<Track>;
    struct Case {
        const char* name;
        std::function<void(Tracks&)> change;
        ExtinfFormatPreset preset;
        std::ptrdiff_t expected;
    };
    // expected is the index of the first track the export cannot write, or -1 when every track can
    // be written. A low unit followed by a high one is not a pair, so "low before high" fails. An
    // imported title behind non-empty tags is never written, so it is not checked.
    const Case cases[] = {
        {"nothing", [](Tracks&) {}, ExtinfFormatPreset::ArtistTitle, -1},
        {"pairs only", [&](Tracks& t) { t[1].title = high + low; t[2].path += high + low; },
         ExtinfFormatPreset::ArtistTitle, -1},
        {"lone high in a path", [&](Tracks& t) { t[1].path = L"C:\\b" + high + L".mp3"; },
         ExtinfFormatPreset::Title, 1},
        {"lone low in a title", [&](Tracks& t) { t[2].title = low + L"V"; }, ExtinfFormatPreset::Title, 2},
        {"low before high", [&](Tracks& t) { t[0].artist = low + high; }, ExtinfFormatPreset::ArtistTitle,
         0},
        {"the first of two", [&](Tracks& t) { t[1].title += high; t[2].path += low; },
         ExtinfFormatPreset::Title, 1},
        // Only what the format writes counts.
        {"album not written", [&](Tracks& t) { t[0].album = high; }, ExtinfFormatPreset::ArtistTitle, -1},
        {"album written", [&](Tracks& t) { t[0].album = high; }, ExtinfFormatPreset::ArtistTitleAlbum, 0},
        {"imported title in place of tags",
         [&](Tracks& t) { t[1] = TaggedTrack(L"", L"", L"", L"", L"C:\\b.mp3"); t[1].extinfText = high; },
         ExtinfFormatPreset::ArtistTitle, 1},
        {"imported title behind tags", [&](Tracks& t) { t[1].extinfText = high; },
         ExtinfFormatPreset::ArtistTitle, -1},
        // A line break is written as a blank, so it cannot complete a pair.
        {"halves around a line break", [&](Tracks& t) { t[2].title = high + L"\r\n" + low; },
         ExtinfFormatPreset::Title, 2},
        // A track without a path is left out of the file.
        {"track without a path", [&](Tracks& t) { t[0].path.clear(); t[0].title = high; },
         ExtinfFormatPreset::Title, -1},
    };
    TemporaryFolder folder;
    const std::wstring path = folder.File(L"out.m3u8");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tracks tracks = good;
        // Each case edits a fresh copy of the three good tracks.
        c.change(tracks);
        Playlist playlist;
        for (const Track& track : tracks) {
            playlist.tracks.push_back(track);
        }
        EXPECT_EQ(FindTrackNotWritableAsUtf8(playlist, c.preset, DefaultCustomExtinfFormat), c.expected);
        // The export agrees: it fails exactly where a track was found, and leaves the file alone then.
        WriteFileBytes(path, "previous");
        // The save must fail exactly when the finder reports a track, and must succeed otherwise.
        EXPECT_EQ(SaveFailure(playlist, path, c.preset),
                  c.expected < 0 ? "no failure"
                                 : "The path or title of a track holds half of a surrogate pair, which UTF-8 cannot hold.");
        // On failure the placeholder content must still be there. After a success it has been
        // overwritten, so it is not checked.
        if (c.expected >= 0) {
            EXPECT_EQ(ReadFileBytes(path), "previous");
        }
    }
}

TEST(SaveM3U8Test, UnpairedSurrogatesAreShownAsReplacementCharacters) {
    const wchar_t high = 0xD83C;
    const wchar_t low = 0xDFB5;
    struct Case {
        std::wstring text;
        std::wstring shown;
    };
    // Only unpaired units become U+FFFD. In high, high, low, low the first high has no low after
    // it and the last low has no high before it, so both are replaced, while the middle high-low
    // pair is kept.
    const Case cases[] = {
        {L"", L""},
        {L"C:\\plain.mp3", L"C:\\plain.mp3"},
        {std::wstring{L'a', high, L'b'}, L"a\uFFFDb"},
        {std::wstring{low, high}, L"\uFFFD\uFFFD"},
        {std::wstring{high, high, low, low}, std::wstring{L'\uFFFD', high, low, L'\uFFFD'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplaceUnpairedSurrogates(c.text), c.shown) << testing::PrintToString(c.text);
    }
}

TEST(SaveM3U8Test, CannotCreateInAMissingFolderOrOverAFolder) {
    TemporaryFolder folder;
    fs::create_directory(folder.Path() / L"taken.m3u8");
    Playlist playlist;
    playlist.tracks.push_back(TaggedTrack(L"A", L"T", L"", L"", L"C:\\a.mp3"));
    // A missing parent folder and an existing directory both fail at the creation stage.
    EXPECT_EQ(SaveFailure(playlist, folder.File(L"missing\\out.m3u8")), "Failed to create the m3u8 file.");
    EXPECT_EQ(SaveFailure(playlist, folder.File(L"taken.m3u8")), "Failed to create the m3u8 file.");
    // The failed saves create nothing, so only the directory made above remains.
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::wstring>{L"taken.m3u8"});
    // The directory standing at the target path is left as it was, still empty.
    EXPECT_TRUE(fs::is_empty(folder.Path() / L"taken.m3u8"));
}

TEST(SaveM3U8Test, ExportedPlaylistImportsWithTheSameEntries) {
    TemporaryFolder folder;
    Playlist playlist;
    // Prefix for every track path. None of these files are created, so loading must keep entries
    // whose files do not exist.
    const std::wstring base = folder.File(L"");
    struct Entry {
        std::wstring path;
        std::wstring title;
        int duration;
    };
    // The entries cover CJK text inside a subfolder, characters outside the Basic Multilingual
    // Plane, a percent sign and "#" in a file name, and durations of 0 and -1. All must load back
    // unchanged.
    const Entry entries[] = {
        {base + L"plain.mp3", L"Plain", 61},
        {base + L"\u6771\u4EAC\\\u97F3\u697D.flac", L"\u6771\u4EAC - \u97F3\u697D", 3600},
        {base + L"\U0001F600 emoji.ogg", L"\U0001F600 - \U00020B9F", 0},
        {base + L"100% #1.wav", L"Percent 100%", -1},
    };
    for (const Entry& entry : entries) {
        Track track;
        track.path = entry.path;
        track.title = entry.title;
        track.durationSeconds = entry.duration;
        playlist.tracks.push_back(track);
    }
    const std::wstring path = folder.File(L"round trip.m3u8");
    // The Title preset writes each title alone, so the text read back from #EXTINF must match it
    // exactly.
    SaveM3U8(playlist, path, ExtinfFormatPreset::Title, L"");
    const Playlist loaded = LoadPlaylist(path);
    ASSERT_EQ(loaded.tracks.size(), std::size(entries));
    for (size_t index = 0; index < std::size(entries); ++index) {
        EXPECT_EQ(loaded.tracks[index].path, entries[index].path);
        // The loader puts the text after the #EXTINF comma into extinfText, and the duration
        // before it into extinfDuration.
        EXPECT_EQ(loaded.tracks[index].extinfText, entries[index].title);
        EXPECT_EQ(loaded.tracks[index].extinfDuration, entries[index].duration);
    }
}

}  // namespace
