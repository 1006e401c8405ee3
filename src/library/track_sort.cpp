/*
 * Sorts, reverses and shuffles a playlist's tracks by building an order, where entry i is the old
 * row that moves to row i, and handing it to ReorderTracks, which checks it and applies it. For a
 * sort, each track's value in the column becomes a SortValue. A text becomes its Windows sort key,
 * stored in one shared byte arena, so the stable sort only runs memcmp or integer compares. Values
 * that are missing are kept after all others. Sorting by album breaks ties by disc and then track
 * number.
 */
#include "library/track_sort.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <unordered_map>

namespace {

// Case ignored as the language does it, and "Track 2" before "Track 10".
constexpr DWORD SortTextFlags = LINGUISTIC_IGNORECASE | SORT_DIGITSASNUMBERS;

// CompareValues orders by kind before value, so this numbering puts numbers before texts; Missing
// is handled earlier by CompareInDirection.
enum class KeyKind : std::int32_t {
    Number = 0,  // numbers come before texts that hold none
    Text = 1,
    Missing = 2,
};

// One value of one track, ready to compare: a number, or a text as its sort key in the arena.
struct SortValue {
    // The default is Missing, so a value-initialised SortValue{} stands for "no value".
    KeyKind kind = KeyKind::Missing;
    std::int64_t number = 0;
    // An offset and length into KeyArena::bytes rather than a pointer, because bytes reallocates
    // as later keys are appended.
    std::uint32_t textOffset = 0;
    std::uint32_t textLength = 0;
};

// Small, so the sort moves little: an album's disc and track wait in a table of their own.
struct SortEntry {
    SortValue value;
    // The track's row before sorting; it indexes albumOrders and becomes the entry of the returned
    // order.
    std::uint32_t index = 0;
};

// Filled only when sorting by Album; it breaks ties between equal albums.
struct AlbumOrder {
    SortValue disc;
    SortValue track;
};

// The sort keys of every text, end to end, so that building them allocates a few times in all.
// A text met before (an artist, an album, a genre) reuses its key: making keys costs more than
// sorting them.
struct KeyArena {
    std::string bytes;
    // Scratch output for LCMapStringEx, grown when a key does not fit, so most texts need a single
    // call.
    std::vector<BYTE> buffer = std::vector<BYTE>(256);
    // Keyed by views into the tracks' own strings, so only MakeStoredTextValue may add to it; a
    // temporary text would leave a dangling key.
    std::unordered_map<std::wstring_view, SortValue> known;
};

SortValue MakeTextValue(KeyArena& arena, std::wstring_view text);

// Texts that stay alive for the whole sort (the tracks' own) can be remembered by their view.
SortValue MakeStoredTextValue(KeyArena& arena, const std::wstring& text) {
    // An empty text is Missing, so tracks with no artist, album and so on go last.
    if (text.empty()) {
        return {};
    }
    if (const auto found = arena.known.find(text); found != arena.known.end()) {
        return found->second;
    }
    const SortValue value = MakeTextValue(arena, text);
    arena.known.emplace(text, value);
    return value;
}

SortValue MakeTextValue(KeyArena& arena, std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    // The length is clamped to the int that the platform call takes.
    const int textLength = static_cast<int>(std::min<std::size_t>(text.size(), std::numeric_limits<int>::max() / 8));
    // Sort-key lengths are counted in bytes, so the byte buffer is passed through the wide-pointer
    // parameter. A result of 0 (buffer too small) leads to a size query with no buffer, a resize
    // and a second call.
    int size = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY | SortTextFlags, text.data(), textLength,
                             reinterpret_cast<LPWSTR>(arena.buffer.data()), static_cast<int>(arena.buffer.size()),
                             nullptr, nullptr, 0);
    if (size == 0) {
        size = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY | SortTextFlags, text.data(), textLength, nullptr,
                             0, nullptr, nullptr, 0);
        if (size > 0) {
            arena.buffer.resize(static_cast<std::size_t>(size));
            size = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY | SortTextFlags, text.data(), textLength,
                                 reinterpret_cast<LPWSTR>(arena.buffer.data()), size, nullptr, nullptr, 0);
        }
    }
    SortValue value;
    value.kind = KeyKind::Text;
    // The offset is taken before appending, and the length is taken afterwards from how much the
    // arena grew.
    value.textOffset = static_cast<std::uint32_t>(arena.bytes.size());
    if (size > 0) {
        arena.bytes.append(reinterpret_cast<const char*>(arena.buffer.data()), static_cast<std::size_t>(size));
    } else {
        // A text the platform cannot map (half a surrogate pair) still has a place: its code units.
        for (wchar_t unit : text) {
            // High byte first, so memcmp orders these keys by code unit: L'A' (0x0041) gives the
            // bytes 0x00 then 0x41.
            arena.bytes += static_cast<char>(static_cast<unsigned>(unit) >> 8);
            arena.bytes += static_cast<char>(unit & 0xFF);
        }
    }
    value.textLength = static_cast<std::uint32_t>(arena.bytes.size() - value.textOffset);
    return value;
}

SortValue MakeNumberValue(std::int64_t number) {
    SortValue value;
    value.kind = KeyKind::Number;
    value.number = number;
    return value;
}

// A tag number such as "7", "07" or "7/12" by its leading digits; a text without any (vinyl's
// "A1") sorts as text after the numbers.
SortValue MakeTagNumberValue(KeyArena& arena, std::wstring_view text) {
    // Leading spaces are skipped; a tag made only of spaces is Missing.
    std::size_t position = text.find_first_not_of(L' ');
    if (position == std::wstring_view::npos) {
        return {};
    }
    std::int64_t number = 0;
    bool hasDigit = false;
    // Only the leading run of digits counts: "07" gives 7 and "7/12" stops at '/' and gives 7.
    for (; position < text.size() && text[position] >= L'0' && text[position] <= L'9'; ++position) {
        hasDigit = true;
        // Once number reaches this bound, further digits are read but no longer added, so a long
        // run of digits cannot overflow.
        if (number < std::numeric_limits<std::int64_t>::max() / 10 - 10) {
            number = number * 10 + (text[position] - L'0');
        }
    }
    // With no leading digit, the whole text as given becomes a Text value, which sorts after every
    // Number.
    return hasDigit ? MakeNumberValue(number) : MakeTextValue(arena, text);
}


SortValue MakeCountValue(std::int64_t count) {
    // A negative count means unknown and sorts as missing.
    return count >= 0 ? MakeNumberValue(count) : SortValue{};
}

int GetEffectiveSeconds(const Track& track) {
    if (track.durationSeconds >= 0) {
        return track.durationSeconds;
    }
    // Prefers durationSeconds and falls back to the #EXTINF duration; -1 becomes Missing in
    // MakeCountValue.
    return track.extinfDuration >= 0 ? track.extinfDuration : -1;
}

SortValue MakeColumnValue(KeyArena& arena, const Track& track, TrackColumnId column) {
    switch (column) {
    case TrackColumnId::Title:
        if (!track.title.empty()) {
            return MakeStoredTextValue(arena, track.title);
        }
        // Follows GetShownTitle's choice. The file title is a temporary string, so it goes through
        // the uncached MakeTextValue.
        return track.extinfText.empty() ? MakeTextValue(arena, GetFileTitle(track.path))
                                        : MakeStoredTextValue(arena, track.extinfText);
    case TrackColumnId::Artist: return MakeStoredTextValue(arena, track.artist);
    case TrackColumnId::Album: return MakeStoredTextValue(arena, track.album);
    case TrackColumnId::Duration: return MakeCountValue(GetEffectiveSeconds(track));
    case TrackColumnId::Comment: return MakeStoredTextValue(arena, track.comment);
    case TrackColumnId::Path: return MakeStoredTextValue(arena, track.path);
    case TrackColumnId::TrackNumber: return MakeTagNumberValue(arena, track.trackNumber);
    case TrackColumnId::Year: return MakeTagNumberValue(arena, track.year);
    case TrackColumnId::Genre: return MakeStoredTextValue(arena, track.genre);
    case TrackColumnId::AlbumArtist: return MakeStoredTextValue(arena, track.albumArtist);
    case TrackColumnId::DiscNumber: return MakeTagNumberValue(arena, track.discNumber);
    case TrackColumnId::Format: return MakeStoredTextValue(arena, track.format);
    case TrackColumnId::Bitrate: return MakeCountValue(track.bitrate);
    case TrackColumnId::SampleRate: return MakeCountValue(track.sampleRate);
    case TrackColumnId::FileSize:
        // A size above the int64 maximum is clamped to it, so it still sorts as the largest.
        return track.hasFileSize ? MakeNumberValue(static_cast<std::int64_t>(
                                       std::min<std::uint64_t>(track.fileSize, std::numeric_limits<std::int64_t>::max())))
                                 : SortValue{};
    case TrackColumnId::DateModified: return MakeStoredTextValue(arena, track.dateModified);
    }
    // A column outside the switch has no value and sorts as missing.
    return {};
}

// Both values have one: <0, 0 or >0.
int CompareValues(const std::string& arena, const SortValue& a, const SortValue& b) {
    if (a.kind != b.kind) {
        return a.kind < b.kind ? -1 : 1;
    }
    if (a.kind == KeyKind::Number) {
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    }
    const std::size_t common = std::min(a.textLength, b.textLength);
    // Windows sort keys compare as bytes in the same order as their texts, so memcmp over the
    // common prefix decides most pairs.
    const int bytes = common == 0 ? 0 : std::memcmp(arena.data() + a.textOffset, arena.data() + b.textOffset, common);
    if (bytes != 0) {
        return bytes;
    }
    // When one key is a prefix of the other, the shorter one sorts first.
    return a.textLength < b.textLength ? -1 : (a.textLength > b.textLength ? 1 : 0);
}

// A missing value after every other, in both directions.
int CompareInDirection(const std::string& arena, const SortValue& a, const SortValue& b, bool descending) {
    const bool aMissing = a.kind == KeyKind::Missing;
    const bool bMissing = b.kind == KeyKind::Missing;
    if (aMissing || bMissing) {
        // Missing sorts after present values and is never negated by descending. Two missing
        // values give 0, so the stable sort keeps their order.
        return static_cast<int>(aMissing) - static_cast<int>(bMissing);
    }
    const int order = CompareValues(arena, a, b);
    return descending ? -order : order;
}

std::vector<int> MapSelectedRows(const std::vector<std::size_t>& order, const std::vector<int>& selectedRows) {
    // Inverts the order: with order {2,0,1}, old row 2 goes to row 0, so newRowOf becomes {1,2,0}.
    std::vector<int> newRowOf(order.size(), -1);
    for (std::size_t row = 0; row < order.size(); ++row) {
        newRowOf[order[row]] = static_cast<int>(row);
    }
    std::vector<int> rows;
    // Rows out of range are dropped; the result is sorted and has no duplicates.
    for (int row : selectedRows) {
        if (row >= 0 && static_cast<std::size_t>(row) < order.size()) {
            rows.push_back(newRowOf[static_cast<std::size_t>(row)]);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool IsPermutation(const std::vector<std::size_t>& order, std::size_t count) {
    if (order.size() != count) {
        return false;
    }
    std::vector<bool> seen(count, false);
    for (std::size_t index : order) {
        // A permutation has each index in range and used once; a repeat or an out-of-range index
        // rejects the order.
        if (index >= count || seen[index]) {
            return false;
        }
        seen[index] = true;
    }
    return true;
}

bool IsIdentity(const std::vector<std::size_t>& order) {
    for (std::size_t row = 0; row < order.size(); ++row) {
        if (order[row] != row) {
            return false;
        }
    }
    return true;
}

const Playlist* FindPlaylist(const Library& library, int playlistIndex) {
    return IsValidPlaylistIndex(library, playlistIndex) ? &library.playlists[static_cast<std::size_t>(playlistIndex)]
                                                        : nullptr;
}

}  // namespace

std::wstring GetFileTitle(std::wstring_view path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of(L'.');
    // dot > 0 keeps a name such as ".mp3" whole instead of leaving it empty.
    if (dot != std::wstring_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    // "C:\\Music\\song.mp3" gives "song". A path ending in a slash has an empty name, so the whole
    // path is returned.
    return std::wstring(name.empty() ? path : name);
}

bool IsTitleFromFileName(const Track& track) {
    return track.title.empty() && track.extinfText.empty() && !track.path.empty();
}

std::wstring GetShownTitle(const Track& track) {
    if (!track.title.empty()) {
        return track.title;
    }
    if (!track.extinfText.empty()) {
        return track.extinfText;
    }
    return GetFileTitle(track.path);
}

int CompareSortTexts(std::wstring_view a, std::wstring_view b) {
    const int result = CompareStringEx(LOCALE_NAME_USER_DEFAULT, SortTextFlags, a.data(), static_cast<int>(a.size()),
                                       b.data(), static_cast<int>(b.size()), nullptr, nullptr, 0);
    // CompareStringEx returns 0 on failure; the fallback is a plain code unit comparison.
    if (result == 0) {
        return a.compare(b);
    }
    // The results 1, 2 and 3 (less, equal, greater) minus CSTR_EQUAL become -1, 0 and 1.
    return result - CSTR_EQUAL;
}

std::vector<std::size_t> SortTrackOrder(const TrackList& tracks, TrackColumnId column, TrackSortDirection direction) {
    KeyArena arena;
    std::vector<SortEntry> entries(tracks.size());
    const bool byAlbum = column == TrackColumnId::Album;
    std::vector<AlbumOrder> albumOrders(byAlbum ? tracks.size() : 0);
    for (std::size_t index = 0; index < tracks.size(); ++index) {
        const Track& track = tracks[index];
        SortEntry& entry = entries[index];
        entry.index = static_cast<std::uint32_t>(index);
        entry.value = MakeColumnValue(arena, track, column);
        if (byAlbum) {
            // Disc and track are parsed for every track up front, so the comparator only looks
            // them up by original index.
            albumOrders[index] = {MakeTagNumberValue(arena, track.discNumber), MakeTagNumberValue(arena, track.trackNumber)};
        }
    }
    const std::string& keys = arena.bytes;
    const bool descending = direction == TrackSortDirection::Descending;
    // stable_sort keeps tracks with equal values in their current relative order.
    std::stable_sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
        int order = CompareInDirection(keys, a.value, b.value, descending);
        if (order == 0 && byAlbum) {
            const AlbumOrder& x = albumOrders[a.index];
            const AlbumOrder& y = albumOrders[b.index];
            // Passing false keeps disc and track ascending even in a descending album sort, so
            // each album still reads from its first track.
            order = CompareInDirection(keys, x.disc, y.disc, false);
            if (order == 0) {
                order = CompareInDirection(keys, x.track, y.track, false);
            }
        }
        return order < 0;
    });
    std::vector<std::size_t> order(entries.size());
    for (std::size_t row = 0; row < entries.size(); ++row) {
        order[row] = entries[row].index;
    }
    return order;
}

LibraryChange ReorderTracks(Library& library, int playlistIndex, const std::vector<std::size_t>& order,
                            const std::vector<int>& selectedRows) {
    const Playlist* found = FindPlaylist(library, playlistIndex);
    // A missing playlist, an order that is not a permutation, or one that moves nothing all return
    // a default LibraryChange and leave the library untouched.
    if (found == nullptr || !IsPermutation(order, found->tracks.size()) || IsIdentity(order)) {
        return {};
    }
    // The playlist is looked up again, this time without const, once the checks have passed.
    Playlist& playlist = library.playlists[static_cast<std::size_t>(playlistIndex)];
    std::vector<SharedTrack>& entries = playlist.tracks.EditEntries();
    std::vector<SharedTrack> reordered;
    reordered.reserve(entries.size());
    for (std::size_t index : order) {
        // The permutation check ensures each entry is moved from exactly once, so no moved-from
        // entry is read.
        reordered.push_back(std::move(entries[index]));
    }
    entries = std::move(reordered);
    playlist.isModified = true;
    LibraryChange change;
    change.applied = true;
    change.tracks = true;
    change.playlistIndex = playlistIndex;
    change.rowsToSelect = MapSelectedRows(order, selectedRows);
    return change;
}

LibraryChange SortTracks(Library& library, int playlistIndex, TrackColumnId column, TrackSortDirection direction,
                         const std::vector<int>& selectedRows) {
    const Playlist* playlist = FindPlaylist(library, playlistIndex);
    if (playlist == nullptr) {
        return {};
    }
    // An order that is already sorted is the identity, which ReorderTracks refuses, so sorting a
    // sorted list changes nothing.
    return ReorderTracks(library, playlistIndex, SortTrackOrder(playlist->tracks, column, direction), selectedRows);
}

LibraryChange ReverseTracks(Library& library, int playlistIndex, const std::vector<int>& selectedRows) {
    const Playlist* playlist = FindPlaylist(library, playlistIndex);
    if (playlist == nullptr) {
        return {};
    }
    std::vector<std::size_t> order(playlist->tracks.size());
    // Filling from the back gives {2,1,0} for three tracks. A single track gives {0}, the
    // identity, which is refused.
    std::iota(order.rbegin(), order.rend(), std::size_t{0});
    return ReorderTracks(library, playlistIndex, order, selectedRows);
}

LibraryChange ShuffleTracks(Library& library, int playlistIndex, std::uint64_t seed,
                            const std::vector<int>& selectedRows) {
    const Playlist* playlist = FindPlaylist(library, playlistIndex);
    if (playlist == nullptr) {
        return {};
    }
    std::vector<std::size_t> order(playlist->tracks.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The generator is seeded only from seed, so the same seed and track count give the same
    // order.
    std::mt19937_64 random(seed);
    // A shuffle that happens to leave every track in place would look like nothing at all; with
    // two tracks or more another draw, and in the end a rotation, always moves some.
    for (int attempt = 0; attempt < 8 && order.size() > 1 && IsIdentity(order); ++attempt) {
        // A Fisher–Yates pass: each position from the back swaps with a random one at or before
        // it.
        for (std::size_t last = order.size() - 1; last > 0; --last) {
            std::swap(order[last], order[static_cast<std::size_t>(random() % (last + 1))]);
        }
    }
    if (order.size() > 1 && IsIdentity(order)) {
        // The identity {0,1,2} rotates to {1,2,0}, which moves every track.
        std::rotate(order.begin(), order.begin() + 1, order.end());
    }
    return ReorderTracks(library, playlistIndex, order, selectedRows);
}
