#pragma once

// The order of a playlist's tracks by one column, as a header click or "Sort By" asks for it, and
// the title a track shows when its tags have none. Texts compare as Windows sorts them for the
// user's language (case ignored, digits as numbers); numbers compare as numbers. A track without
// a value for the column comes last whichever the direction, so the tracks that have one are
// always at the top. Sorting by Album keeps each album's tracks in disc and track order, in
// either direction: an album reads from its first track down.

#include "app_state/app_state.h"
#include "library/library.h"
#include "playlist/playlist.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TrackSortDirection : std::int32_t {
    Ascending = 0,
    Descending = 1,
};

// The file name without folder and extension, for a track whose tags give no title; the path
// itself when it has no such name (a bare web address).
std::wstring GetFileTitle(std::wstring_view path);

// True when the Title column shows the file name: the track has no title and no #EXTINF title.
bool IsTitleFromFileName(const Track& track);

// What the Title column shows: the title, else the #EXTINF title, else the file title.
std::wstring GetShownTitle(const Track& track);

// <0, 0 or >0 as the user's language orders two texts, ignoring case, with digits as numbers.
int CompareSortTexts(std::wstring_view a, std::wstring_view b);

// The new order of tracks sorted by column: entry i is the index of the track that goes to row i.
// Stable: tracks that compare equal keep their order.
std::vector<std::size_t> SortTrackOrder(const TrackList& tracks, TrackColumnId column, TrackSortDirection direction);

// The playlist's tracks in the given order (a permutation of its rows); rowsToSelect gives where
// the tracks of selectedRows went. Refused for an order that is no permutation, and when the
// order leaves every track where it is, so a sort that changes nothing is no step.
LibraryChange ReorderTracks(Library& library, int playlistIndex, const std::vector<std::size_t>& order,
                            const std::vector<int>& selectedRows);

// ReorderTracks with SortTrackOrder's order.
LibraryChange SortTracks(Library& library, int playlistIndex, TrackColumnId column, TrackSortDirection direction,
                         const std::vector<int>& selectedRows);

// The tracks from last to first.
LibraryChange ReverseTracks(Library& library, int playlistIndex, const std::vector<int>& selectedRows);

// The tracks in a random order drawn from seed; the same seed gives the same order.
LibraryChange ShuffleTracks(Library& library, int playlistIndex, std::uint64_t seed,
                            const std::vector<int>& selectedRows);
