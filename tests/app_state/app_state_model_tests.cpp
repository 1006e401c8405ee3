/*
 * Checks that a default-constructed AppState is a fresh start and that the track column catalogue
 * is complete and consistent. MakeDefaultTrackColumnConfigs must give sixteen columns whose ids
 * equal their positions and whose names parse back to the same id. Each call must build a new
 * vector. GetTrackColumnIdName and TryParseTrackColumnId must reject ids outside the catalogue and
 * names that differ from a catalogue name in any character.
 */
#include "app_state/app_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(AppStateModelTest, DefaultStateIsAFreshStart) {
    const AppState state;
    EXPECT_EQ(state.version, 2);
    ASSERT_EQ(state.playlistGroups.size(), 1u);
    // The whole group is compared through its equality operator, so the id 0, the name and the
    // flag all have to match.
    EXPECT_EQ(state.playlistGroups[0], (PlaylistGroup{0, L"New", true}));
    EXPECT_TRUE(state.playlists.empty());
    EXPECT_TRUE(state.sendToApplications.empty());
    EXPECT_EQ(state.selectedPlaylistIndex, -1);
    EXPECT_EQ(state.splitterX, 240);
    EXPECT_EQ(state.windowX, 0);
    EXPECT_EQ(state.windowY, 0);
    EXPECT_FALSE(state.hasWindowPosition);
    EXPECT_EQ(state.windowWidth, 900);
    EXPECT_EQ(state.windowHeight, 600);
    // The default columns are compared against a newly built catalogue, so a change to the
    // catalogue defaults changes the state default with it.
    EXPECT_EQ(state.trackColumns, MakeDefaultTrackColumnConfigs());
    EXPECT_EQ(state.extinfFormatPreset, ExtinfFormatPreset::ArtistTitle);
    EXPECT_EQ(state.customExtinfFormat, L"{artist} - {title} - {comment} - {album}");
    EXPECT_EQ(state.language, AppLanguage::English);
    EXPECT_FALSE(state.expandOnlyOneGroup);
    EXPECT_EQ(MaximumSendToApplications, 15u);
}

TEST(TrackColumnCatalogueTest, ListsSixteenColumnsInOrder) {
    struct Expected {
        const wchar_t* name;
        bool visible;
        int width;
    };
    const Expected expected[] = {
        {L"title", true, 180},         {L"artist", true, 140},      {L"album", true, 160},
        {L"duration", true, 85},       {L"comment", false, 180},    {L"path", false, 240},
        {L"trackNumber", false, 90},   {L"year", false, 75},        {L"genre", false, 140},
        {L"albumArtist", false, 160},  {L"discNumber", false, 90},  {L"format", false, 80},
        {L"bitrate", false, 95},       {L"sampleRate", false, 110}, {L"fileSize", false, 100},
        {L"dateModified", false, 145},
    };
    const std::vector<TrackColumnConfig> columns = MakeDefaultTrackColumnConfigs();
    ASSERT_EQ(columns.size(), std::size(expected));
    for (size_t index = 0; index < columns.size(); ++index) {
        SCOPED_TRACE(index);
        // Ids run 0 to 15 in catalogue order, so a column's position in the vector is also its
        // numeric id.
        EXPECT_EQ(static_cast<std::int32_t>(columns[index].id), static_cast<std::int32_t>(index));
        EXPECT_STREQ(GetTrackColumnIdName(columns[index].id), expected[index].name);
        EXPECT_EQ(columns[index].visible, expected[index].visible);
        EXPECT_EQ(columns[index].width, expected[index].width);
        // Every default width must fall inside 24 to 4096.
        EXPECT_GE(columns[index].width, 24);
        EXPECT_LE(columns[index].width, 4096);

        // The out value starts at an id other than the expected one, so a parse that reported
        // success without writing the id would fail the next check. DateModified is the last
        // column, so its row seeds Title instead.
        TrackColumnId parsed = TrackColumnId::DateModified;
        if (columns[index].id == TrackColumnId::DateModified) {
            parsed = TrackColumnId::Title;
        }
        EXPECT_TRUE(TryParseTrackColumnId(expected[index].name, parsed));
        EXPECT_EQ(parsed, columns[index].id);
    }
}

TEST(TrackColumnCatalogueTest, EveryCallReturnsAnIndependentCopy) {
    std::vector<TrackColumnConfig> first = MakeDefaultTrackColumnConfigs();
    const std::vector<TrackColumnConfig> second = MakeDefaultTrackColumnConfigs();
    EXPECT_EQ(first, second);
    // Changing the width, the visibility and the size of the first vector must leave the second
    // unchanged, which proves the two share no storage.
    first[0].width = 500;
    first[4].visible = true;
    first.pop_back();
    EXPECT_EQ(second.size(), 16u);
    EXPECT_EQ(second[0].width, 180);
    EXPECT_FALSE(second[4].visible);
    EXPECT_EQ(MakeDefaultTrackColumnConfigs(), second);
}

TEST(TrackColumnCatalogueTest, UnknownIdsAndNamesFindNothing) {
    // 16 is one past the last id, and the extreme and negative values cover lookups far outside
    // the catalogue. Each must yield a non-null empty name rather than a null pointer.
    for (const std::int32_t value : {16, 17, -1, INT32_MIN, INT32_MAX}) {
        const wchar_t* name = GetTrackColumnIdName(static_cast<TrackColumnId>(value));
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, L"") << value;
    }
    // Matching is exact and case-sensitive with no trimming. For example, "samplerate" and
    // "SampleRate" both fail, and only "sampleRate" parses.
    for (const wchar_t* name : {L"samplerate", L"Title", L" title", L"title ", L"", L"SampleRate"}) {
        TrackColumnId id = TrackColumnId::Genre;
        EXPECT_FALSE(TryParseTrackColumnId(name, id)) << testing::PrintToString(std::wstring(name));
        // A failed parse leaves the out value as it was: Genre here.
        EXPECT_EQ(id, TrackColumnId::Genre);
    }
    TrackColumnId id = TrackColumnId::Title;
    EXPECT_TRUE(TryParseTrackColumnId(L"sampleRate", id));
    EXPECT_EQ(id, TrackColumnId::SampleRate);
}

}  // namespace
