/*
 * Checks the track pane's pure text helpers and the Send To argument rules by calling them
 * directly, with no window. Most tests feed a table of inputs to one function and compare the
 * exact returned strings or values. The functions covered are column text, file size, total
 * duration, track summaries, index runs, placeholder counts and argument modes. One test changes
 * the global activeLanguage and restores it before it ends.
 */
#include "main/panes/send_to_rules.h"
#include "main/session/session.h"
#include "main/panes/track_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// The pure texts of the track pane and the Send To template rules the menus depend on.

namespace {

// Each field gets its own value. extinfText and extinfDuration differ from the title and duration,
// so the column test can show that read tags win over imported ones.
Track MakeFullTrack() {
    Track track;
    track.title = L"Says";
    track.artist = L"Nils Frahm";
    track.album = L"Spaces";
    track.comment = L"live";
    track.duration = L"08:15";
    track.durationSeconds = 495;
    track.path = L"D:\\Music\\Says.flac";
    track.extinfText = L"Nils Frahm - Says (old)";
    track.extinfDuration = 490;
    track.trackNumber = L"3/9";
    track.year = L"2013";
    track.genre = L"Ambient";
    track.albumArtist = L"Nils Frahm";
    track.discNumber = L"1/1";
    track.format = L"FLAC";
    track.bitrate = 320;
    track.sampleRate = 44100;
    track.fileSize = 1536;
    track.hasFileSize = true;
    track.dateModified = L"2024-05-01 10:00:00";
    return track;
}

TEST(TrackColumnDisplayTextTest, EveryColumnShowsItsField) {
    const Track track = MakeFullTrack();
    const struct {
        TrackColumnId id;
        std::wstring expected;
    } cases[] = {
        {TrackColumnId::Title, L"Says"},           {TrackColumnId::Artist, L"Nils Frahm"},
        {TrackColumnId::Album, L"Spaces"},         {TrackColumnId::Duration, L"08:15"},
        {TrackColumnId::Comment, L"live"},         {TrackColumnId::Path, L"D:\\Music\\Says.flac"},
        {TrackColumnId::TrackNumber, L"3/9"},      {TrackColumnId::Year, L"2013"},
        {TrackColumnId::Genre, L"Ambient"},        {TrackColumnId::AlbumArtist, L"Nils Frahm"},
        {TrackColumnId::DiscNumber, L"1/1"},       {TrackColumnId::Format, L"FLAC"},
        {TrackColumnId::Bitrate, L"320 kbps"},     {TrackColumnId::SampleRate, L"44100 Hz"},
        {TrackColumnId::FileSize, L"1.5 KB"},      {TrackColumnId::DateModified, L"2024-05-01 10:00:00"},
        {static_cast<TrackColumnId>(16), L""},     {static_cast<TrackColumnId>(-1), L""},
    };
    // Bitrate and sample rate gain unit suffixes, and 1536 bytes shows as 1.5 KB. The ids cast
    // from 16 and -1 fall outside the known columns and give an empty string.
    for (const auto& c : cases) {
        EXPECT_EQ(GetTrackColumnDisplayText(track, c.id), c.expected) << "column " << static_cast<int>(c.id);
    }
}

TEST(TrackColumnDisplayTextTest, ImportedValuesStandInForUnreadOnes) {
    Track track;
    track.extinfText = L"Artist - Imported";
    track.extinfDuration = 215;
    EXPECT_EQ(GetTrackColumnDisplayText(track, TrackColumnId::Title), L"Artist - Imported");
    // With nothing read from tags, the imported length stands in: 215 seconds is 3 minutes 35.
    EXPECT_EQ(GetTrackColumnDisplayText(track, TrackColumnId::Duration), L"03:35");
    track.extinfText.clear();
    // -1 marks an imported length as absent, so both columns go empty.
    track.extinfDuration = -1;
    EXPECT_EQ(GetTrackColumnDisplayText(track, TrackColumnId::Title), L"");
    EXPECT_EQ(GetTrackColumnDisplayText(track, TrackColumnId::Duration), L"");
    // Without a title from the tags or the playlist file, the file's name stands in.
    track.path = L"C:\\Music\\Untagged.Song.flac";
    // Only the folder and the last extension are removed, so the dot inside the name stays.
    EXPECT_EQ(GetTrackColumnDisplayText(track, TrackColumnId::Title), L"Untagged.Song");
    EXPECT_EQ(GetTrackColumnDisplayText(track, TrackColumnId::Path), track.path) << "other columns as they were";

    const struct {
        int bitrate;
        int sampleRate;
        const wchar_t* bitrateText;
        const wchar_t* sampleRateText;
    } numbers[] = {{-1, -1, L"", L""}, {0, 0, L"0 kbps", L"0 Hz"}, {-7, 48000, L"", L"48000 Hz"}};
    // Only a negative value counts as unknown. Zero still shows as 0 kbps or 0 Hz, while -7 shows
    // nothing.
    for (const auto& n : numbers) {
        track.bitrate = n.bitrate;
        track.sampleRate = n.sampleRate;
        EXPECT_EQ(GetTrackColumnDisplayText(track, TrackColumnId::Bitrate), n.bitrateText);
        EXPECT_EQ(GetTrackColumnDisplayText(track, TrackColumnId::SampleRate), n.sampleRateText);
    }
    // hasFileSize alone decides whether a size is shown; a non-zero fileSize without it shows
    // nothing.
    track.fileSize = 12345;
    track.hasFileSize = false;
    EXPECT_EQ(GetTrackColumnDisplayText(track, TrackColumnId::FileSize), L"") << "a size never read shows nothing";
}

// The unit is chosen before rounding. For example, 1048575 / 1024 = 1023.999 stays in KB and
// rounds to 1024.0. TB is the largest unit: 2^60 / 2^40 = 1048576, and the maximum 64-bit value
// gives 16777216.0. 5000000000 / 2^30 = 4.66, which rounds to 4.7 GB.
TEST(FormatFileSizeTest, PowersOf1024WithOneDecimalUpToTerabytes) {
    const struct {
        std::uint64_t bytes;
        const wchar_t* expected;
    } cases[] = {
        {0, L"0 B"},
        {512, L"512 B"},
        {1023, L"1023 B"},
        {1024, L"1.0 KB"},
        {1536, L"1.5 KB"},
        {1047552, L"1023.0 KB"},
        {1048576, L"1.0 MB"},
        {1048575, L"1024.0 KB"},  // just below a MB rounds up without changing unit
        {1099511627776ULL, L"1.0 TB"},
        {1ULL << 60, L"1048576.0 TB"},
        {std::numeric_limits<std::uint64_t>::max(), L"16777216.0 TB"},
        {5000000000ULL, L"4.7 GB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFileSize(c.bytes), c.expected) << c.bytes;
    }
}

// Hours are never wrapped into days. 3725 s is 1 h 2 min 5 s. 5000000000 s is 1388888 h with 3200
// s left over, which is 53:20.
TEST(FormatTotalDurationTest, HoursAreAlwaysShownAndNeverCut) {
    const struct {
        std::int64_t seconds;
        const wchar_t* expected;
    } cases[] = {
        {0, L"00:00:00"},   {59, L"00:00:59"},    {3725, L"01:02:05"},
        {360000, L"100:00:00"}, {86399, L"23:59:59"}, {5000000000LL, L"1388888:53:20"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatTotalDuration(c.seconds), c.expected) << c.seconds;
    }
}

// Effective lengths are 100, 40, -1 and 100. All four tracks add to 240, and the true flag says
// some counted track has no length. The index list {-1, 4, 1, 1, 2} skips -1 and 4, counts track 1
// twice for 80, and sets the flag because of track 2.
TEST(SummarizeTracksTest, CountsEveryTakenTrackAndAddsOnlyKnownLengths) {
    Playlist playlist;
    Track read;
    read.durationSeconds = 100;
    read.extinfDuration = 999;  // the read length wins
    Track imported;
    imported.extinfDuration = 40;
    Track unknown;
    playlist.tracks = {read, imported, unknown, read};

    EXPECT_EQ(GetEffectiveDurationSeconds(read), 100);
    EXPECT_EQ(GetEffectiveDurationSeconds(imported), 40);
    EXPECT_EQ(GetEffectiveDurationSeconds(unknown), -1);

    EXPECT_EQ(SummarizeTracks(playlist, nullptr), (DurationSummary{4, 240, true}));
    const std::vector<int> known{0, 1, 3};
    EXPECT_EQ(SummarizeTracks(playlist, &known), (DurationSummary{3, 240, false}));
    const std::vector<int> outside{-1, 4, 1, 1, 2};
    EXPECT_EQ(SummarizeTracks(playlist, &outside), (DurationSummary{3, 80, true}))
        << "indices outside the playlist are skipped, repeats counted";
    const std::vector<int> none;
    EXPECT_EQ(SummarizeTracks(playlist, &none), (DurationSummary{0, 0, false}));
}

// activeLanguage is global, so its earlier value is saved and put back. A true flag adds "+" after
// the time, and 2890 s is 00:48:10.
TEST(FormatDurationSummaryTest, FollowsTheLanguageOfTheRun) {
    const AppLanguage previous = activeLanguage;
    activeLanguage = AppLanguage::English;
    EXPECT_EQ(FormatDurationSummary({12, 2890, true}), L"12 tracks / 00:48:10+");
    EXPECT_EQ(FormatDurationSummary({0, 0, false}), L"0 tracks / 00:00:00");
    activeLanguage = AppLanguage::Japanese;
    EXPECT_EQ(FormatDurationSummary({3, 665, false}), L"3曲 / 00:11:05");
    activeLanguage = previous;
}

// The indices must rise by exactly one each step. An empty list gives false, and a run ending at
// the int maximum, 2147483647, still counts.
TEST(AreIndicesContiguousTest, AscendingWithoutGapsOrRepeats) {
    const struct {
        std::vector<int> indices;
        bool expected;
    } cases[] = {
        {{4, 5, 6}, true}, {{0}, true},      {{4, 6}, false},   {{}, false},
        {{5, 4}, false},   {{3, 3}, false},  {{-2, -1, 0}, true}, {{2147483646, 2147483647}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AreIndicesContiguous(c.indices), c.expected) << ::testing::PrintToString(c.indices);
    }
}

// After a match the count resumes past it, so "%files%files%" holds only one: the middle "%" is
// not reused.
TEST(SendToRulesTest, PlaceholdersAreCountedWithoutOverlaps) {
    EXPECT_EQ(CountSendToPlaceholder(L"%files% %files%", L"%files%"), 2u);
    EXPECT_EQ(CountSendToPlaceholder(L"%files%files%", L"%files%"), 1u);
    EXPECT_EQ(CountSendToPlaceholder(L"%FILES%", L"%files%"), 0u) << "matched case-sensitively";
    EXPECT_EQ(CountSendToPlaceholder(L"", L"%folder%"), 0u);
}

// A valid template holds exactly one placeholder, either %files% or %folder%, matched
// case-sensitively. None, two of them or a mix of both is Invalid.
TEST(SendToRulesTest, TheModeDecidesWhichSelectionsAnApplicationTakes) {
    const struct {
        const wchar_t* arguments;
        SendToArgumentMode mode;
    } templates[] = {
        {L"%files%", SendToArgumentMode::Files},
        {L"/add %files% /play", SendToArgumentMode::Files},
        {L"\"%folder%\"", SendToArgumentMode::Folder},
        {L"", SendToArgumentMode::Invalid},
        {L" \t ", SendToArgumentMode::Invalid},
        {L"/play", SendToArgumentMode::Invalid},
        {L"%files% %files%", SendToArgumentMode::Invalid},
        {L"%files% %folder%", SendToArgumentMode::Invalid},
        {L"%folder%%folder%", SendToArgumentMode::Invalid},
        {L"%Files%", SendToArgumentMode::Invalid},
    };
    for (const auto& t : templates) {
        EXPECT_EQ(GetSendToArgumentMode(t.arguments), t.mode) << t.arguments;
        EXPECT_EQ(IsValidSendToArguments(t.arguments), t.mode != SendToArgumentMode::Invalid) << t.arguments;
        const SendToApplication application{L"Player", L"C:\\player.exe", t.arguments};
        for (int count : {0, 1, 2, 500}) {
            // Files mode takes any selection of at least one track and Folder mode exactly one;
            // Invalid never takes a selection.
            const bool expected = (t.mode == SendToArgumentMode::Files && count > 0) ||
                                  (t.mode == SendToArgumentMode::Folder && count == 1);
            EXPECT_EQ(CanUseSendToApplication(application, count), expected) << t.arguments << " with " << count;
        }
    }
}

TEST(SendToRulesTest, WhiteSpaceIsWhatTheRuntimeCallsWhiteSpace) {
    EXPECT_FALSE(HasNonWhitespaceText(L""));
    // All six ASCII white-space characters count as white space, while a non-ASCII letter such as
    // U+3042 counts as text.
    EXPECT_FALSE(HasNonWhitespaceText(L" \t\r\n\v\f"));
    EXPECT_TRUE(HasNonWhitespaceText(L"  a "));
    EXPECT_TRUE(HasNonWhitespaceText(L"\u3042"));
}

}  // namespace
