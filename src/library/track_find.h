#pragma once

// Finding tracks by what the user types: in every playlist, in title, artist, album and path,
// ignoring case and width and, in Japanese, hiragana against katakana ("ｶﾞｸ", "ガク" and "がく" are
// one word). Each track's texts are folded once when the search starts, so a keystroke only scans.
// Also the prefix match of typing a name's first letters in a list.

#include "library/library.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The text as searches compare it: lower case, full width, katakana for hiragana.
std::wstring FoldSearchText(std::wstring_view text);

// True when the folded query occurs in the folded text; a query of nothing matches everything.
bool MatchesSearchText(std::wstring_view text, std::wstring_view query);

// True when text begins with prefix, folded both.
bool StartsWithSearchText(std::wstring_view text, std::wstring_view prefix);

// A track of the library.
struct TrackLocation {
    int playlistIndex = -1;
    int trackIndex = -1;

    bool operator==(const TrackLocation&) const = default;
};

// Every track of a library with its folded texts, end to end.
struct TrackSearchIndex {
    std::vector<TrackLocation> tracks;
    std::wstring foldedText;            // each track's texts, separated by a NUL
    std::vector<std::size_t> starts;    // where each track's texts begin in foldedText
};

// The index of the library as it is; it is stale once the library changes.
TrackSearchIndex BuildTrackSearchIndex(const Library& library);

// The index of one playlist's tracks, each by the texts appendTexts adds to the string it is given
// (empty at each call; texts separated by a line break, so that no query spans two); each location
// names playlistIndex. A list's filter scans it as Find scans the library's.
TrackSearchIndex BuildTrackListSearchIndex(const TrackList& tracks, int playlistIndex,
                                           const std::function<void(const Track& track, std::wstring& texts)>& appendTexts);

// The tracks whose title (as shown), artist, album or path hold the query, in library order (by
// playlist, then row); none for a query without a visible character.
std::vector<TrackLocation> FindTracks(const TrackSearchIndex& index, std::wstring_view query);

// Typing a name's first letters in a list: the first of rowCount rows, from start on and around
// through the top again, whose text begins with prefix; -1 when none does.
int FindRowStartingWith(std::size_t rowCount, int start, std::wstring_view prefix,
                        const std::function<std::wstring(std::size_t row)>& textOfRow);
