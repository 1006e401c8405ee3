#include "playlist/playlist.h"
#include "support/test_audio.h"
#include "support/test_files.h"
#include "support/test_tracks.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::sys_seconds;

// The committed files made by scripts/make_audio_fixtures.sh, copied beside the test program.
fs::path FixtureFolder() {
    return ExecutableFolder() / L"fixtures" / L"audio";
}

// One row per request flag: the flag and the track fields it selects.
struct RequestField {
    const char* name;
    bool MetadataRequest::*flag;
    void (*copy)(Track& to, const Track& from);
};

const RequestField RequestFields[] = {
    {"title", &MetadataRequest::title, [](Track& to, const Track& from) { to.title = from.title; }},
    {"artist", &MetadataRequest::artist, [](Track& to, const Track& from) { to.artist = from.artist; }},
    {"album", &MetadataRequest::album, [](Track& to, const Track& from) { to.album = from.album; }},
    {"comment", &MetadataRequest::comment, [](Track& to, const Track& from) { to.comment = from.comment; }},
    {"trackNumber", &MetadataRequest::trackNumber,
     [](Track& to, const Track& from) { to.trackNumber = from.trackNumber; }},
    {"year", &MetadataRequest::year, [](Track& to, const Track& from) { to.year = from.year; }},
    {"genre", &MetadataRequest::genre, [](Track& to, const Track& from) { to.genre = from.genre; }},
    {"albumArtist", &MetadataRequest::albumArtist,
     [](Track& to, const Track& from) { to.albumArtist = from.albumArtist; }},
    {"discNumber", &MetadataRequest::discNumber,
     [](Track& to, const Track& from) { to.discNumber = from.discNumber; }},
    {"duration", &MetadataRequest::duration,
     [](Track& to, const Track& from) {
         to.duration = from.duration;
         to.durationSeconds = from.durationSeconds;
     }},
    {"format", &MetadataRequest::format, [](Track& to, const Track& from) { to.format = from.format; }},
    {"bitrate", &MetadataRequest::bitrate, [](Track& to, const Track& from) { to.bitrate = from.bitrate; }},
    {"sampleRate", &MetadataRequest::sampleRate,
     [](Track& to, const Track& from) { to.sampleRate = from.sampleRate; }},
    {"fileSize", &MetadataRequest::fileSize,
     [](Track& to, const Track& from) {
         to.fileSize = from.fileSize;
         to.hasFileSize = from.hasFileSize;
     }},
    {"dateModified", &MetadataRequest::dateModified,
     [](Track& to, const Track& from) { to.dateModified = from.dateModified; }},
};
static_assert(sizeof(MetadataRequest) == std::size(RequestFields) * sizeof(bool), "every flag needs a row");

MetadataRequest RequestOf(std::initializer_list<std::string_view> names) {
    MetadataRequest request;
    for (const RequestField& field : RequestFields) {
        for (const std::string_view name : names) {
            if (name == field.name) {
                request.*field.flag = true;
            }
        }
    }
    return request;
}

MetadataRequest AllFields() {
    MetadataRequest request;
    for (const RequestField& field : RequestFields) {
        request.*field.flag = true;
    }
    return request;
}

// The fields of `from` that the request selects, written over `to`.
Track WithRequestedFields(Track to, const Track& from, const MetadataRequest& request) {
    for (const RequestField& field : RequestFields) {
        if (request.*field.flag) {
            field.copy(to, from);
        }
    }
    return to;
}

std::string Describe(const Track& track) {
    using ::testing::PrintToString;
    std::ostringstream text;
    text << "{title " << PrintToString(track.title) << ", artist " << PrintToString(track.artist) << ", album "
         << PrintToString(track.album) << ", comment " << PrintToString(track.comment) << ", duration "
         << PrintToString(track.duration) << " " << track.durationSeconds << ", path " << PrintToString(track.path)
         << ", extinf " << PrintToString(track.extinfText) << " " << track.extinfDuration << ", trackNumber "
         << PrintToString(track.trackNumber) << ", year " << PrintToString(track.year) << ", genre "
         << PrintToString(track.genre) << ", albumArtist " << PrintToString(track.albumArtist) << ", discNumber "
         << PrintToString(track.discNumber) << ", format " << PrintToString(track.format) << ", bitrate "
         << track.bitrate << ", sampleRate " << track.sampleRate << ", fileSize " << track.fileSize << " "
         << track.hasFileSize << ", dateModified " << PrintToString(track.dateModified) << "}";
    return text.str();
}

void ExpectTrack(const Track& actual, const Track& expected) {
    EXPECT_TRUE(actual == expected) << "actual:   " << Describe(actual) << "\nexpected: " << Describe(expected);
}

// FileTimeToLocalFileTime applies the bias in force now, whatever the date of the time converted
// (SystemTimeToTzSpecificLocalTime would apply the daylight rule of that date and differ from it for
// half the year in a zone with daylight saving time). So the expectation takes the current bias from
// the zone description and does the calendar arithmetic in std::chrono, apart from the code under test.
int CurrentBiasMinutes() {
    TIME_ZONE_INFORMATION zone{};
    const DWORD state = GetTimeZoneInformation(&zone);
    if (state == TIME_ZONE_ID_DAYLIGHT) {
        return zone.Bias + zone.DaylightBias;
    }
    if (state == TIME_ZONE_ID_STANDARD) {
        return zone.Bias + zone.StandardBias;
    }
    return zone.Bias;
}

std::wstring LocalTimeText(sys_seconds utc, int biasMinutes) {
    const sys_seconds local = utc - std::chrono::minutes(biasMinutes);
    const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(local);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss<std::chrono::seconds> time(local - day);
    std::wostringstream text;
    text << std::setfill(L'0') << std::setw(4) << static_cast<int>(date.year()) << L'-' << std::setw(2)
         << static_cast<unsigned>(date.month()) << L'-' << std::setw(2) << static_cast<unsigned>(date.day()) << L' '
         << std::setw(2) << time.hours().count() << L':' << std::setw(2) << time.minutes().count();
    return text.str();
}

std::wstring ExpectedDateText(sys_seconds utc) {
    return LocalTimeText(utc, CurrentBiasMinutes());
}

void SetLastWriteTime(const fs::path& path, sys_seconds utc) {
    // FILETIME counts 100-nanosecond ticks from 1601-01-01, 11644473600 s before the Unix epoch.
    const std::uint64_t ticks = static_cast<std::uint64_t>(utc.time_since_epoch().count() + 11644473600LL) * 10000000u;
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time)) << GetLastError();
    CloseHandle(file);
}

// Holds a file open without sharing it, so nobody else (TagLib included) can open it meanwhile.
class ExclusiveOpen {
public:
    explicit ExclusiveOpen(const fs::path& path)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~ExclusiveOpen() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    ExclusiveOpen(const ExclusiveOpen&) = delete;
    ExclusiveOpen& operator=(const ExclusiveOpen&) = delete;
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

const sys_seconds KnownInstant = std::chrono::sys_days{2024y / 3 / 7} + 9h + 5min + 59s;

// What each fixture's tag holds.
enum class Tags {
    // Title, artist, album, comment, genre, year 2019, track 7 of 12, album artist, disc 1/2.
    All,
    // RIFF INFO: INAM, IART, IPRD, ICMT, IGNR, ICRD, IPRT. It has no album artist or disc number.
    RiffInfo,
    // No tag at all, or an empty one: every tag text is empty.
    None,
    // Title "Zero" with TRACKNUMBER=0 and DATE=0, which tags use for "none".
    ZeroTrackAndYear,
};

struct FixtureCase {
    const wchar_t* file;
    Tags tags;
    bool parsed;  // false: TagLib rejects the content, so tag and audio fields keep their values
    int durationSeconds;
    const wchar_t* duration;
    int bitrate;
    int sampleRate;
    const wchar_t* format;
};

// Bit rates are what TagLib 2.0.2 computes over the stream in the Average read style: encoded
// silence is almost nothing in FLAC, AAC and Vorbis; for MP3 the Xing header's byte count over the
// length comes out a little above the nominal 32 kbit/s in so short a file.
const FixtureCase Fixtures[] = {
    {L"tagged.mp3", Tags::All, true, 2, L"00:02", 33, 22050, L"MP3"},             // ID3v2.4, TPE2 and TPOS
    {L"tagged.flac", Tags::All, true, 2, L"00:02", 1, 8000, L"FLAC"},             // Vorbis comments, two ALBUMARTIST
    {L"tagged.wav", Tags::RiffInfo, true, 2, L"00:02", 128, 8000, L"WAV"},        // LIST INFO chunk
    {L"tagged-id3.wav", Tags::All, true, 1, L"00:01", 128, 8000, L"WAV"},         // "id3 " chunk
    {L"tagged.m4a", Tags::All, true, 2, L"00:02", 1, 16000, L"M4A"},              // ilst, aART and disk
    {L"tagged.ogg", Tags::All, true, 2, L"00:02", 1, 11025, L"OGG"},              // Vorbis comments, two ALBUMARTIST
    // Half a second each: 0 whole seconds, shown as 00:00.
    {L"untagged.mp3", Tags::None, true, 0, L"00:00", 35, 22050, L"MP3"},
    {L"untagged.flac", Tags::None, true, 0, L"00:00", 1, 8000, L"FLAC"},
    {L"untagged.wav", Tags::None, true, 0, L"00:00", 128, 8000, L"WAV"},
    {L"untagged.m4a", Tags::None, true, 0, L"00:00", 1, 16000, L"M4A"},
    {L"untagged.ogg", Tags::None, true, 0, L"00:00", 2, 11025, L"OGG"},
    {L"zero-track-year.flac", Tags::ZeroTrackAndYear, true, 1, L"00:01", 1, 8000, L"FLAC"},
    // Text under an audio name. TagLib picks its reader by extension; the MPEG and RIFF readers
    // check no signature, accept anything and find no tag and no audio, so the tag fields are
    // cleared and the length, bit rate and sample rate are 0.
    {L"garbage.mp3", Tags::None, true, 0, L"00:00", 0, 0, L"MP3"},
    {L"garbage.wav", Tags::None, true, 0, L"00:00", 0, 0, L"WAV"},
    // The FLAC, MP4 and Ogg readers reject it: an unreadable file.
    {L"garbage.flac", Tags::None, false, 0, L"", 0, 0, L"FLAC"},
    {L"garbage.m4a", Tags::None, false, 0, L"", 0, 0, L"M4A"},
    {L"garbage.ogg", Tags::None, false, 0, L"", 0, 0, L"OGG"},
    // A header with a sample rate beyond a signed 32-bit number, as fuzzed files have: TagLib
    // reports it negative, and a negative rate is no rate at all. The bit rate TagLib derives
    // from the byte rate is merely absurd, not negative, and is kept.
    {L"damaged-rates.wav", Tags::None, true, 0, L"00:00", 32212255, -1, L"WAV"},
};

// What the track becomes when every field is read from a copy of the fixture.
Track ExpectedTrack(const FixtureCase& fixture, Track track, const fs::path& copy, sys_seconds lastWrite) {
    if (fixture.parsed) {
        track.title = track.artist = track.album = track.comment = track.genre = L"";
        track.trackNumber = track.year = track.albumArtist = track.discNumber = L"";
        if (fixture.tags == Tags::All || fixture.tags == Tags::RiffInfo) {
            track.title = Utf8ToWide("夜明けの歌");
            track.artist = Utf8ToWide("Émilie Brûlé");
            track.album = Utf8ToWide("Sunrise 🌅 Sessions");
            track.comment = Utf8ToWide("Café take, \"quiet\" one");
            track.trackNumber = L"7";
            track.year = L"2019";
            track.genre = L"Ambient";
        }
        if (fixture.tags == Tags::All) {
            track.albumArtist = Utf8ToWide("Ōkami Ensemble");
            track.discNumber = L"1/2";
        }
        if (fixture.tags == Tags::ZeroTrackAndYear) {
            track.title = L"Zero";
        }
        track.durationSeconds = fixture.durationSeconds;
        track.duration = fixture.duration;
        track.bitrate = fixture.bitrate;
        track.sampleRate = fixture.sampleRate;
    }
    track.format = fixture.format;
    track.fileSize = fs::file_size(copy);
    track.hasFileSize = true;
    track.dateModified = ExpectedDateText(lastWrite);
    return track;
}

const FixtureCase& FindFixture(std::wstring_view file) {
    for (const FixtureCase& fixture : Fixtures) {
        if (fixture.file == file) {
            return fixture;
        }
    }
    throw std::invalid_argument("unknown fixture");
}

// A copy with a known last write time, under a non-ASCII name so that TagLib must get the wide path.
fs::path CopyFixture(const TemporaryFolder& folder, std::wstring_view file) {
    const fs::path copy = folder.Path() / (Utf8ToWide("曲 🎵 ") + std::wstring(file));
    fs::copy_file(FixtureFolder() / file, copy, fs::copy_options::overwrite_existing);
    SetLastWriteTime(copy, KnownInstant);
    return copy;
}

TEST(TrackMetadataTest, ReadsEveryFieldOfEveryFixtureAndWritesNothing) {
    TemporaryFolder folder;
    for (const FixtureCase& fixture : Fixtures) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(fixture.file)));
        const fs::path copy = CopyFixture(folder, fixture.file);
        const std::string bytes = ReadFileBytes(copy);
        const fs::file_time_type lastWrite = fs::last_write_time(copy);
        Track track = StaleTrack(copy.wstring());
        const Track expected = ExpectedTrack(fixture, track, copy, KnownInstant);

        EXPECT_TRUE(UpdateTrackMetadata(track, AllFields()));
        ExpectTrack(track, expected);
        // Set if different: the same reading again finds nothing new.
        EXPECT_FALSE(UpdateTrackMetadata(track, AllFields()));
        ExpectTrack(track, expected);

        EXPECT_EQ(ReadFileBytes(copy), bytes);
        EXPECT_EQ(fs::last_write_time(copy), lastWrite);
    }
}

TEST(TrackMetadataTest, EachRequestFlagWritesOnlyItsOwnFields) {
    TemporaryFolder folder;
    for (const wchar_t* file : {L"tagged.mp3", L"tagged.flac", L"tagged.wav", L"tagged.m4a", L"tagged.ogg"}) {
        const fs::path copy = CopyFixture(folder, file);
        const Track stale = StaleTrack(copy.wstring());
        const Track everything = ExpectedTrack(FindFixture(file), stale, copy, KnownInstant);
        for (const RequestField& field : RequestFields) {
            SCOPED_TRACE(::testing::PrintToString(std::wstring(file)) + " " + field.name);
            const MetadataRequest request = RequestOf({field.name});
            Track track = stale;
            EXPECT_TRUE(UpdateTrackMetadata(track, request));
            ExpectTrack(track, WithRequestedFields(stale, everything, request));
        }
    }
}

TEST(TrackMetadataTest, EmptyRequestReadsNothing) {
    TemporaryFolder folder;
    const fs::path copy = CopyFixture(folder, L"tagged.flac");
    Track track = StaleTrack(copy.wstring());
    EXPECT_FALSE(UpdateTrackMetadata(track, MetadataRequest{}));
    ExpectTrack(track, StaleTrack(copy.wstring()));
}

TEST(TrackMetadataTest, NoFileAtThePathChangesNothing) {
    TemporaryFolder folder;
    fs::create_directory(folder.Path() / L"album.flac");
    const std::wstring paths[] = {
        L"",
        folder.File(L"missing.mp3"),
        folder.File(L"no such folder\\tagged.mp3"),
        folder.Path().wstring(),
        folder.Path().wstring() + L"\\",
        folder.File(L"album.flac"),  // a folder with an audio name
        L"http://example.com/tagged.mp3",  // a stream address from a radio playlist
        L"rtsp://camera.example.net:554/live.sdp",
    };
    for (const std::wstring& path : paths) {
        SCOPED_TRACE(::testing::PrintToString(path));
        Track track = StaleTrack(path);
        EXPECT_FALSE(UpdateTrackMetadata(track, AllFields()));
        ExpectTrack(track, StaleTrack(path));
        EXPECT_FALSE(UpdateTrackMetadata(track));
        ExpectTrack(track, StaleTrack(path));
    }
}

TEST(TrackMetadataTest, FormatComesFromTheNameWithoutTagLib) {
    TemporaryFolder folder;
    fs::create_directory(folder.Path() / L"album.2024");
    const struct {
        const wchar_t* name;
        const wchar_t* format;
    } cases[] = {
        {L"song.Mp3", L"MP3"},
        {L"Mixed.fLaC", L"FLAC"},
        {L"archive.tar.gz", L"GZ"},
        {L"no extension", L""},
        {L".mp3", L""},  // a name that only starts with a dot has no extension
        {L"album.2024\\track", L""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(testCase.name)));
        // Real audio under each name, held open without sharing: TagLib cannot read it meanwhile.
        const fs::path path = folder.Path() / testCase.name;
        fs::copy_file(FixtureFolder() / L"tagged.mp3", path);
        const Track stale = StaleTrack(path.wstring());
        ExclusiveOpen lock(path);
        ASSERT_TRUE(lock.IsOpen());

        Track tagsOnly = stale;
        EXPECT_FALSE(UpdateTrackMetadata(tagsOnly, RequestOf({"title", "artist", "duration"})));
        ExpectTrack(tagsOnly, stale);

        Track track = stale;
        EXPECT_TRUE(UpdateTrackMetadata(track, RequestOf({"format"})));
        Track expected = stale;
        expected.format = testCase.format;
        ExpectTrack(track, expected);
    }
}

TEST(TrackMetadataTest, UnopenableFileStillGetsItsFileFields) {
    TemporaryFolder folder;
    const fs::path copy = CopyFixture(folder, L"tagged.ogg");
    const Track stale = StaleTrack(copy.wstring());
    Track track = stale;
    {
        ExclusiveOpen lock(copy);
        ASSERT_TRUE(lock.IsOpen());
        EXPECT_TRUE(UpdateTrackMetadata(track, AllFields()));
    }
    Track expected = stale;
    expected.format = L"OGG";
    expected.fileSize = fs::file_size(copy);
    expected.hasFileSize = true;
    expected.dateModified = ExpectedDateText(KnownInstant);
    ExpectTrack(track, expected);
}

TEST(TrackMetadataTest, DateModifiedIsTheLastWriteTimeInLocalTimeToTheMinute) {
    // The expectation's own arithmetic, pinned: zero padding, seconds dropped, a day boundary crossed.
    EXPECT_EQ(LocalTimeText(KnownInstant, 0), L"2024-03-07 09:05");
    EXPECT_EQ(LocalTimeText(KnownInstant, -540), L"2024-03-07 18:05");
    EXPECT_EQ(LocalTimeText(KnownInstant, 600), L"2024-03-06 23:05");

    TemporaryFolder folder;
    const fs::path copy = CopyFixture(folder, L"tagged.wav");
    const sys_seconds instants[] = {
        KnownInstant,
        std::chrono::sys_days{1999y / 12 / 31} + 23h + 59min,  // the year changes in zones east of UTC
        std::chrono::sys_days{2038y / 1 / 19} + 3h + 14min + 8s,  // past a 32-bit time_t
        std::chrono::sys_days{1980y / 1 / 1} + 12h,
        // Some instant lies in the other half of the year from today, where a zone with daylight
        // saving time applies another offset than the one in force now.
        std::chrono::sys_days{2024y / 7 / 15} + 14h + 30min,
    };
    Track track;
    track.path = copy.wstring();
    for (const sys_seconds instant : instants) {
        SetLastWriteTime(copy, instant);
        const std::wstring expected = ExpectedDateText(instant);
        SCOPED_TRACE(::testing::PrintToString(expected));
        EXPECT_TRUE(UpdateTrackMetadata(track, RequestOf({"dateModified"})));
        EXPECT_EQ(track.dateModified, expected);
    }
}

TEST(TrackMetadataTest, FileSizeIsSetWhenUnknownOrDifferent) {
    TemporaryFolder folder;
    const fs::path copy = CopyFixture(folder, L"tagged.ogg");
    const std::uint64_t size = fs::file_size(copy);
    const struct {
        bool hasFileSize;
        std::uint64_t fileSize;
        bool changed;
    } cases[] = {
        {false, 0, true},
        {false, size, true},  // the number alone is not knowledge
        {true, size + 1, true},
        {true, size, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.fileSize);
        Track track;
        track.path = copy.wstring();
        track.hasFileSize = testCase.hasFileSize;
        track.fileSize = testCase.fileSize;
        EXPECT_EQ(UpdateTrackMetadata(track, RequestOf({"fileSize"})), testCase.changed);
        EXPECT_TRUE(track.hasFileSize);
        EXPECT_EQ(track.fileSize, size);
    }
}

TEST(TrackMetadataTest, DurationTextAndSecondsAreWrittenTogether) {
    TemporaryFolder folder;
    const fs::path copy = CopyFixture(folder, L"tagged.flac");
    const struct {
        int durationSeconds;
        const wchar_t* duration;
        bool changed;
    } cases[] = {
        {-1, L"", true},
        {2, L"", true},
        {-1, L"00:02", true},
        {7, L"00:07", true},
        {2, L"00:02", false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.durationSeconds);
        Track track;
        track.path = copy.wstring();
        track.durationSeconds = testCase.durationSeconds;
        track.duration = testCase.duration;
        EXPECT_EQ(UpdateTrackMetadata(track, RequestOf({"duration"})), testCase.changed);
        EXPECT_EQ(track.durationSeconds, 2);
        EXPECT_EQ(track.duration, L"00:02");
    }
}

// Adding a file takes all that its one parse gives: every tag field and the audio properties, not
// the facts about the file (format, size, date), which Get Metadata reads.
MetadataRequest NewTrackFields() {
    return RequestOf({"title", "artist", "album", "comment", "trackNumber", "year", "genre", "albumArtist",
                      "discNumber", "duration", "bitrate", "sampleRate"});
}

TEST(TrackMetadataTest, NewTracksGetEveryTagFieldAndTheAudioProperties) {
    TemporaryFolder folder;
    for (const FixtureCase& fixture : Fixtures) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(fixture.file)));
        const fs::path copy = CopyFixture(folder, fixture.file);
        Track fresh;
        fresh.path = copy.wstring();
        const Track everything = ExpectedTrack(fixture, fresh, copy, KnownInstant);
        const Track added = CreateTrackFromFile(copy.wstring());
        ExpectTrack(added, WithRequestedFields(fresh, everything, NewTrackFields()));
        // The same reading as Get Metadata with those columns shown.
        Track fetched = fresh;
        UpdateTrackMetadata(fetched, NewTrackFields());
        ExpectTrack(added, fetched);

        const Track stale = StaleTrack(copy.wstring());
        Track track = stale;
        UpdateTrackMetadata(track);
        ExpectTrack(track, WithRequestedFields(stale, ExpectedTrack(fixture, stale, copy, KnownInstant),
                                               NewTrackFields()));
    }
    Track onlyPath;
    onlyPath.path = folder.File(L"missing.ogg");
    ExpectTrack(CreateTrackFromFile(onlyPath.path), onlyPath);
}

TEST(TrackMetadataTest, NewTracksOfATwoDiscAlbumGetTheirDiscAndTrackNumbers) {
    TemporaryFolder folder;
    const std::vector<std::wstring> paths = WriteTwoDiscAlbum(folder.Path());
    ASSERT_EQ(paths.size(), std::size(TwoDiscAlbum));
    for (std::size_t index = 0; index < paths.size(); ++index) {
        SCOPED_TRACE(::testing::PrintToString(paths[index]));
        const Track track = CreateTrackFromFile(paths[index]);
        EXPECT_EQ(track.discNumber, TwoDiscAlbum[index].discNumber);
        EXPECT_EQ(track.trackNumber, TwoDiscAlbum[index].trackNumber);
        EXPECT_EQ(track.year, L"2019");
        EXPECT_EQ(track.album, Utf8ToWide("Sunrise 🌅 Sessions"));
        EXPECT_EQ(track.albumArtist, Utf8ToWide("Ōkami Ensemble"));
        EXPECT_EQ(track.genre, L"Ambient");
        EXPECT_EQ(track.sampleRate, 22050);
    }
}

}  // namespace
