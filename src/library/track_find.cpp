/*
 * Case- and kana-insensitive text search over tracks. FoldSearchText maps text through the user's
 * locale to lower case, full width and katakana, and queries are folded the same way with their
 * control characters removed. A TrackSearchIndex is built once: each track's folded texts are
 * joined into one string and each is ended by a null, with parallel lists of every track's start
 * offset and location. FindTracks scans that single string and maps each hit back to its track by
 * a binary search on the starts. FindRowStartingWith serves type-ahead: it tries rows from a start
 * row and wraps round.
 */
#include "library/track_find.h"

#include "library/track_sort.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <limits>

namespace {

// Full width rather than half: half-width kana keep a voiced mark as a second character, so "ｶ"
// would match the start of "ｶﾞ"; full width joins them into one ("ガ").
constexpr DWORD FoldFlags = LCMAP_LOWERCASE | LCMAP_FULLWIDTH | LCMAP_KATAKANA;

// A query holds no control characters: they separate the texts of the index.
std::wstring FoldQuery(std::wstring_view query) {
    // Stripping them means a folded query can never match across the newline between a track's
    // texts or across the null that ends them.
    std::wstring folded = FoldSearchText(query);
    folded.erase(std::remove_if(folded.begin(), folded.end(), [](wchar_t unit) { return unit < L' '; }),
                 folded.end());
    return folded;
}

bool HasVisibleCharacter(std::wstring_view text) {
    return std::any_of(text.begin(), text.end(), [](wchar_t unit) { return !std::iswspace(unit); });
}

}  // namespace

std::wstring FoldSearchText(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    // LCMapStringEx takes an int length, so the length is capped to stay in range.
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), std::numeric_limits<int>::max() / 4));
    // A buffer a little longer than the text usually takes the folded result in one call. When it
    // needs more room, the call returns 0 and the size is asked for below.
    std::wstring folded(text.size() + 16, L'\0');
    int size = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, FoldFlags, text.data(), length, folded.data(),
                             static_cast<int>(folded.size()), nullptr, nullptr, 0);
    if (size == 0) {
        size = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, FoldFlags, text.data(), length, nullptr, 0, nullptr, nullptr, 0);
        if (size <= 0) {
            // Unmappable (half a surrogate pair): lower case by the runtime, so case still is ignored.
            std::wstring lower(text);
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](wchar_t unit) { return static_cast<wchar_t>(std::towlower(unit)); });
            return lower;
        }
        folded.resize(static_cast<std::size_t>(size));
        size = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, FoldFlags, text.data(), length, folded.data(), size, nullptr,
                             nullptr, 0);
    }
    // A failed second mapping leaves size at 0, which gives an empty string rather than a negative
    // resize.
    folded.resize(static_cast<std::size_t>(std::max(size, 0)));
    return folded;
}

bool MatchesSearchText(std::wstring_view text, std::wstring_view query) {
    // An empty query, or one made only of control characters, folds to empty and so matches any
    // text.
    return FoldSearchText(text).find(FoldQuery(query)) != std::wstring::npos;
}

bool StartsWithSearchText(std::wstring_view text, std::wstring_view prefix) {
    const std::wstring foldedPrefix = FoldQuery(prefix);
    // Folding keeps a text's length or shortens it (joined voiced marks): the prefix's length of
    // the text and a few more are enough to fold.
    const std::wstring foldedText = FoldSearchText(text.substr(0, std::min(text.size(), prefix.size() * 2 + 2)));
    return foldedText.starts_with(foldedPrefix);
}

namespace {

// Each track adds its location, the offset where its texts start, its folded texts and a null end.
// Starts therefore stays ascending and parallel to tracks, which FindTracks relies on.
void AddIndexedTracks(TrackSearchIndex& index, const TrackList& tracks, int playlistIndex,
                      const std::function<void(const Track& track, std::wstring& texts)>& appendTexts) {
    std::wstring texts;
    for (std::size_t trackIndex = 0; trackIndex < tracks.size(); ++trackIndex) {
        texts.clear();
        appendTexts(tracks[trackIndex], texts);
        index.tracks.push_back({playlistIndex, static_cast<int>(trackIndex)});
        index.starts.push_back(index.foldedText.size());
        index.foldedText += FoldSearchText(texts);
        index.foldedText += L'\0';
    }
}

}  // namespace

TrackSearchIndex BuildTrackSearchIndex(const Library& library) {
    TrackSearchIndex index;
    const auto appendTexts = [](const Track& track, std::wstring& texts) {
        // Fields are joined with newlines, which a folded query cannot contain, so no hit spans
        // two fields.
        texts += GetShownTitle(track);
        for (const std::wstring* field : {&track.artist, &track.album, &track.path}) {
            texts += L'\n';
            texts += *field;
        }
    };
    for (std::size_t playlistIndex = 0; playlistIndex < library.playlists.size(); ++playlistIndex) {
        AddIndexedTracks(index, library.playlists[playlistIndex].tracks, static_cast<int>(playlistIndex), appendTexts);
    }
    return index;
}

TrackSearchIndex BuildTrackListSearchIndex(const TrackList& tracks, int playlistIndex,
                                           const std::function<void(const Track& track, std::wstring& texts)>& appendTexts) {
    TrackSearchIndex index;
    index.tracks.reserve(tracks.size());
    index.starts.reserve(tracks.size());
    AddIndexedTracks(index, tracks, playlistIndex, appendTexts);
    return index;
}

std::vector<TrackLocation> FindTracks(const TrackSearchIndex& index, std::wstring_view query) {
    std::vector<TrackLocation> found;
    // A query made only of whitespace finds nothing rather than every track.
    if (!HasVisibleCharacter(query)) {
        return found;
    }
    const std::wstring folded = FoldQuery(query);
    if (folded.empty()) {
        return found;
    }
    // One scan of all the texts; after a hit the scan goes on at the next track's texts.
    const std::wstring_view all = index.foldedText;
    std::size_t position = all.find(folded);
    while (position != std::wstring_view::npos) {
        // For example, with starts {0, 12, 30}, a hit at 15 gives upper_bound at 30, so track 1.
        // The scan resumes at 30, so each track is listed once and in index order.
        const auto next = std::upper_bound(index.starts.begin(), index.starts.end(), position);
        const auto track = static_cast<std::size_t>(next - index.starts.begin()) - 1;
        found.push_back(index.tracks[track]);
        if (next == index.starts.end()) {
            break;
        }
        position = all.find(folded, *next);
    }
    return found;
}

int FindRowStartingWith(std::size_t rowCount, int start, std::wstring_view prefix,
                        const std::function<std::wstring(std::size_t row)>& textOfRow) {
    if (rowCount == 0 || prefix.empty()) {
        return -1;
    }
    // For example, five rows from start 3 are tried as 3, 4, 0, 1, 2. A start outside the list
    // begins at row 0, and the start row itself is tried first.
    const std::size_t first = start >= 0 && static_cast<std::size_t>(start) < rowCount ? static_cast<std::size_t>(start) : 0;
    for (std::size_t step = 0; step < rowCount; ++step) {
        const std::size_t row = (first + step) % rowCount;
        if (StartsWithSearchText(textOfRow(row), prefix)) {
            return static_cast<int>(row);
        }
    }
    return -1;
}
