#include "library/track_editing.h"

#include "playlist/audio_file_paths.h"

#include <windows.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <numeric>
#include <tuple>
#include <utility>

namespace {

bool IsRowIn(int row, std::size_t count) {
    return row >= 0 && static_cast<std::size_t>(row) < count;
}

LibraryChange TracksChangedIn(int playlistIndex) {
    LibraryChange change;
    change.applied = true;
    change.tracks = true;
    change.playlistIndex = playlistIndex;
    return change;
}

// Distinct rows inside the list, ascending; empty when any is outside it.
std::vector<int> NormalizeRows(std::vector<int> rows, std::size_t count) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        if (!IsRowIn(row, count)) {
            return {};
        }
    }
    return rows;
}

// A short name always has a "~" in it; only then is the disk asked for the long form.
bool MayHoldShortName(const std::wstring& path) {
    return path.find(L'~') != std::wstring::npos;
}

// A path as the duplicate check compares it: the hash of its key, and the key itself only where
// the system had to make it. The hashes of most paths' keys are known without making the keys (a
// full path's key is the path upper-cased).
struct HashedPath {
    const std::wstring* path = nullptr;
    std::uint64_t hash = 0;
    std::wstring key;
    bool keyMade = false;
};

HashedPath HashTrackPath(const std::wstring& path) {
    HashedPath hashed{&path, 0, {}, false};
    if (!TryHashPathComparisonKey(path, hashed.hash)) {
        hashed.key = MakeTrackPathKey(path);
        hashed.keyMade = true;
        hashed.hash = HashPathComparisonKey(hashed.key);
    }
    return hashed;
}

// For each path, whether an earlier one names the same file; a path without a name names none.
// Paths are grouped by hash and compared within their group, upper-cased as they are compared.
std::vector<bool> FindRepeatedPaths(const std::vector<HashedPath>& paths) {
    std::vector<std::pair<std::uint64_t, std::size_t>> hashes;
    hashes.reserve(paths.size());
    for (std::size_t index = 0; index < paths.size(); ++index) {
        if (!paths[index].path->empty()) {
            hashes.emplace_back(paths[index].hash, index);
        }
    }
    // In order of hash, and within a hash in the paths' order.
    std::sort(hashes.begin(), hashes.end());
    const auto comparedForm = [&](std::size_t index) -> const std::wstring& {
        return paths[index].keyMade ? paths[index].key : *paths[index].path;
    };
    std::vector<bool> repeated(paths.size(), false);
    std::vector<std::size_t> distinct;
    for (std::size_t start = 0; start < hashes.size();) {
        std::size_t end = start + 1;
        while (end < hashes.size() && hashes[end].first == hashes[start].first) {
            ++end;
        }
        distinct.clear();
        for (std::size_t position = start; position < end; ++position) {
            const std::size_t index = hashes[position].second;
            const bool seen = std::any_of(distinct.begin(), distinct.end(), [&](std::size_t earlier) {
                return IsEqualUpperCase(comparedForm(earlier), comparedForm(index));
            });
            if (seen) {
                repeated[index] = true;
            } else {
                distinct.push_back(index);
            }
        }
        start = end;
    }
    return repeated;
}

// How many tracks ahead of the one hashed its track, and then its path, are fetched from memory.
constexpr std::size_t TrackFetchDistance = 16;
constexpr std::size_t PathFetchDistance = 8;

// Which hashes a set of paths has, asked once for every path of a large playlist: open addressing
// over a power of two at most a quarter full, so most questions end at the first slot. A slot holds
// the hash with its lowest bit set, so that no hash looks like an empty slot.
struct PathHashSet {
    std::vector<std::uint64_t> slots;
    std::size_t mask = 0;
};

// The first slot to try for a stored hash: its high bits, which the hash mixes best.
std::size_t GetFirstSlot(const PathHashSet& set, std::uint64_t stored) {
    return static_cast<std::size_t>(stored >> 20) & set.mask;
}

PathHashSet MakePathHashSet(const std::vector<HashedPath>& paths) {
    std::size_t size = 16;
    while (size < paths.size() * 4) {
        size *= 2;
    }
    PathHashSet set{std::vector<std::uint64_t>(size, 0), size - 1};
    for (const HashedPath& path : paths) {
        if (!path.path->empty()) {
            const std::uint64_t stored = path.hash | 1;
            std::size_t slot = GetFirstSlot(set, stored);
            while (set.slots[slot] != 0 && set.slots[slot] != stored) {
                slot = (slot + 1) & set.mask;
            }
            set.slots[slot] = stored;
        }
    }
    return set;
}

// The slot holding hash, or NoSlot when the set does not have it.
constexpr std::size_t NoSlot = static_cast<std::size_t>(-1);

std::size_t FindPathHashSlot(const PathHashSet& set, std::uint64_t hash) {
    const std::uint64_t stored = hash | 1;
    for (std::size_t slot = GetFirstSlot(set, stored); set.slots[slot] != 0; slot = (slot + 1) & set.mask) {
        if (set.slots[slot] == stored) {
            return slot;
        }
    }
    return NoSlot;
}

// The clipboard block: a tag no other program writes, the version, the count, then the tracks.
constexpr char ClipboardTag[8] = {'V', 'L', 'M', 'R', 'T', 'R', 'K', 'S'};

void AppendNumber(std::string& bytes, std::uint64_t value, std::size_t size) {
    for (std::size_t index = 0; index < size; ++index) {
        bytes.push_back(static_cast<char>((value >> (8 * index)) & 0xFF));
    }
}

void AppendText(std::string& bytes, const std::wstring& text) {
    AppendNumber(bytes, text.size(), 4);
    for (wchar_t unit : text) {
        AppendNumber(bytes, static_cast<std::uint16_t>(unit), 2);
    }
}

// Reads the block front to back; any read past its end makes it fail for good.
struct BlockReader {
    std::string_view bytes;
    std::size_t position = 0;
    bool failed = false;

    std::uint64_t Number(std::size_t size) {
        if (failed || bytes.size() - position < size) {
            failed = true;
            return 0;
        }
        std::uint64_t value = 0;
        for (std::size_t index = 0; index < size; ++index) {
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[position + index])) << (8 * index);
        }
        position += size;
        return value;
    }

    std::wstring Text() {
        const std::uint64_t length = Number(4);
        if (failed || (bytes.size() - position) / 2 < length) {
            failed = true;
            return {};
        }
        std::wstring text(static_cast<std::size_t>(length), L'\0');
        for (wchar_t& unit : text) {
            unit = static_cast<wchar_t>(Number(2));
        }
        return text;
    }

    int Integer() { return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(Number(4)))); }
};

// The texts of a track in the order the block holds them.
template <typename TrackType>
auto TrackTexts(TrackType& track) {
    return std::tie(track.title, track.artist, track.album, track.comment, track.duration, track.path,
                    track.extinfText, track.trackNumber, track.year, track.genre, track.albumArtist, track.discNumber,
                    track.format, track.dateModified);
}

// The fewest bytes a track takes: fourteen empty texts, four numbers, the size and its flag.
constexpr std::size_t MinimumEncodedTrackSize = 14 * 4 + 4 * 4 + 8 + 1;

}  // namespace

int GetPasteRow(int focusedRow, int trackCount) {
    return focusedRow >= 0 && focusedRow < trackCount ? focusedRow + 1 : trackCount;
}

int GetMoveDestinationRow(const std::vector<int>& rows, int dropRow) {
    int before = 0;
    for (int row : rows) {
        if (row < dropRow) {
            ++before;
        }
    }
    return dropRow - before;
}

LibraryChange InsertTracks(Library& library, int playlistIndex, int row, std::vector<Track> tracks) {
    if (!IsValidPlaylistIndex(library, playlistIndex) || tracks.empty()) {
        return {};
    }
    Playlist& playlist = library.playlists[static_cast<std::size_t>(playlistIndex)];
    const int count = static_cast<int>(playlist.tracks.size());
    const int at = std::clamp(row, 0, count);
    std::vector<SharedTrack> inserted;
    inserted.reserve(tracks.size());
    for (Track& track : tracks) {
        inserted.push_back(std::make_shared<const Track>(std::move(track)));
    }
    std::vector<SharedTrack>& entries = playlist.tracks.EditEntries();
    entries.insert(entries.begin() + at, std::make_move_iterator(inserted.begin()),
                   std::make_move_iterator(inserted.end()));
    playlist.isModified = true;
    LibraryChange change = TracksChangedIn(playlistIndex);
    for (std::size_t offset = 0; offset < inserted.size(); ++offset) {
        change.rowsToSelect.push_back(at + static_cast<int>(offset));
    }
    return change;
}

LibraryChange MoveTracksToRow(Library& library, int playlistIndex, const std::vector<int>& rows, int dropRow) {
    if (!IsValidPlaylistIndex(library, playlistIndex)) {
        return {};
    }
    Playlist& playlist = library.playlists[static_cast<std::size_t>(playlistIndex)];
    const std::size_t count = playlist.tracks.size();
    const std::vector<int> moved = NormalizeRows(rows, count);
    if (moved.empty() || dropRow < 0 || static_cast<std::size_t>(dropRow) > count) {
        return {};
    }
    const int destination = GetMoveDestinationRow(moved, dropRow);
    // A block dropped where it already stands changes nothing.
    const bool consecutive = moved.back() - moved.front() + 1 == static_cast<int>(moved.size());
    if (consecutive && destination == moved.front()) {
        return {};
    }
    std::vector<SharedTrack>& entries = playlist.tracks.EditEntries();
    std::vector<SharedTrack> block;
    block.reserve(moved.size());
    std::vector<SharedTrack> rest;
    rest.reserve(count - moved.size());
    std::size_t next = 0;
    for (std::size_t index = 0; index < count; ++index) {
        if (next < moved.size() && static_cast<std::size_t>(moved[next]) == index) {
            block.push_back(std::move(entries[index]));
            ++next;
        } else {
            rest.push_back(std::move(entries[index]));
        }
    }
    rest.insert(rest.begin() + destination, std::make_move_iterator(block.begin()),
                std::make_move_iterator(block.end()));
    entries = std::move(rest);
    playlist.isModified = true;
    LibraryChange change = TracksChangedIn(playlistIndex);
    for (std::size_t offset = 0; offset < moved.size(); ++offset) {
        change.rowsToSelect.push_back(destination + static_cast<int>(offset));
    }
    return change;
}

LibraryChange CopyTracksToPlaylist(Library& library, int fromPlaylistIndex, const std::vector<int>& rows,
                                   int toPlaylistIndex, bool move) {
    if (!IsValidPlaylistIndex(library, fromPlaylistIndex) || !IsValidPlaylistIndex(library, toPlaylistIndex) ||
        (move && fromPlaylistIndex == toPlaylistIndex)) {
        return {};
    }
    Playlist& source = library.playlists[static_cast<std::size_t>(fromPlaylistIndex)];
    const std::vector<int> copied = NormalizeRows(rows, source.tracks.size());
    if (copied.empty()) {
        return {};
    }
    // The tracks never change once made: both playlists hold the same ones.
    std::vector<SharedTrack> block;
    block.reserve(copied.size());
    for (int row : copied) {
        block.push_back(source.tracks.GetEntry(static_cast<std::size_t>(row)));
    }
    if (move) {
        std::vector<SharedTrack>& entries = source.tracks.EditEntries();
        std::size_t kept = 0;
        std::size_t next = 0;
        for (std::size_t index = 0; index < entries.size(); ++index) {
            if (next < copied.size() && static_cast<std::size_t>(copied[next]) == index) {
                ++next;
                continue;
            }
            entries[kept++] = std::move(entries[index]);
        }
        entries.resize(kept);
        source.isModified = true;
    }
    Playlist& target = library.playlists[static_cast<std::size_t>(toPlaylistIndex)];
    std::vector<SharedTrack>& entries = target.tracks.EditEntries();
    const int firstRow = static_cast<int>(entries.size());
    entries.insert(entries.end(), block.begin(), block.end());
    target.isModified = true;
    LibraryChange change = TracksChangedIn(toPlaylistIndex);
    for (std::size_t offset = 0; offset < block.size(); ++offset) {
        change.rowsToSelect.push_back(firstRow + static_cast<int>(offset));
    }
    return change;
}

std::wstring MakeTrackPathKey(const std::wstring& path) {
    if (!MayHoldShortName(path) || IsWebAddress(path)) {
        return MakePathComparisonKey(path);
    }
    // The file system answers for the path as it is written, in its plain form while that is short
    // enough, else in the long form file functions take.
    const std::wstring full = GetFullFilePath(path);
    const std::wstring asked = full.size() < MAX_PATH ? full : MakeExtendedLengthPath(full);
    const DWORD length = GetLongPathNameW(asked.c_str(), nullptr, 0);
    if (length == 0) {
        return MakePathComparisonKey(path);
    }
    std::wstring longPath(length, L'\0');
    const DWORD written = GetLongPathNameW(asked.c_str(), longPath.data(), length);
    if (written == 0 || written >= length) {
        return MakePathComparisonKey(path);
    }
    longPath.resize(written);
    // The "\\?\" prefix, and "UNC\" after it, go again: the key is of the plain path.
    if (longPath.starts_with(L"\\\\?\\UNC\\")) {
        longPath = L"\\\\" + longPath.substr(8);
    } else if (longPath.starts_with(L"\\\\?\\")) {
        longPath = longPath.substr(4);
    }
    return MakePathComparisonKey(longPath);
}

std::vector<bool> FindTracksAlreadyPresent(const TrackList& existing, const std::vector<Track>& incoming) {
    std::vector<HashedPath> incomingPaths;
    incomingPaths.reserve(incoming.size());
    for (const Track& track : incoming) {
        incomingPaths.push_back(HashTrackPath(track.path));
    }
    // Only the playlist's paths whose hash an incoming path shares can name one of its files; the
    // rest, most of a large playlist, are hashed and passed over.
    const PathHashSet incomingHashes = MakePathHashSet(incomingPaths);
    std::vector<HashedPath> paths;
    std::vector<std::size_t> lastKept(incomingHashes.slots.size(), NoSlot);
    const std::size_t count = existing.size();
    for (std::size_t index = 0; index < count; ++index) {
        // The tracks and their paths lie scattered over the heap: each is fetched a few tracks
        // ahead, so that the waits for memory overlap instead of following one another.
        if (index + TrackFetchDistance < count) {
            _mm_prefetch(reinterpret_cast<const char*>(&existing[index + TrackFetchDistance].path), _MM_HINT_T0);
        }
        if (index + PathFetchDistance < count) {
            const std::wstring& ahead = existing[index + PathFetchDistance].path;
            const char* const text = reinterpret_cast<const char*>(ahead.data());
            for (std::size_t offset = 0; offset < ahead.size() * sizeof(wchar_t) && offset < 256; offset += 64) {
                _mm_prefetch(text + offset, _MM_HINT_T0);
            }
        }
        const std::wstring& path = existing[index].path;
        if (!path.empty()) {
            HashedPath hashed = HashTrackPath(path);
            const std::size_t slot = FindPathHashSlot(incomingHashes, hashed.hash);
            // A path written exactly as the last one kept for its hash adds nothing to compare: a
            // paste of tracks the playlist holds many times over is not slowed by the repeats.
            if (slot != NoSlot && (lastKept[slot] == NoSlot || *paths[lastKept[slot]].path != path)) {
                lastKept[slot] = paths.size();
                paths.push_back(std::move(hashed));
            }
        }
    }
    const std::size_t existingCount = paths.size();
    paths.insert(paths.end(), std::make_move_iterator(incomingPaths.begin()),
                 std::make_move_iterator(incomingPaths.end()));
    const std::vector<bool> repeated = FindRepeatedPaths(paths);
    return std::vector<bool>(repeated.begin() + static_cast<std::ptrdiff_t>(existingCount), repeated.end());
}

std::vector<int> FindDuplicateTrackRows(const TrackList& tracks) {
    std::vector<HashedPath> paths;
    paths.reserve(tracks.size());
    for (const Track& track : tracks) {
        paths.push_back(HashTrackPath(track.path));
    }
    const std::vector<bool> repeated = FindRepeatedPaths(paths);
    std::vector<int> rows;
    for (std::size_t row = 0; row < repeated.size(); ++row) {
        if (repeated[row]) {
            rows.push_back(static_cast<int>(row));
        }
    }
    return rows;
}

std::string EncodeTracksForClipboard(const TrackList& tracks, const std::vector<int>& rows) {
    std::string bytes(ClipboardTag, sizeof(ClipboardTag));
    const auto inRange = [&tracks](int row) { return row >= 0 && static_cast<std::size_t>(row) < tracks.size(); };
    AppendNumber(bytes, ClipboardTracksVersion, 4);
    AppendNumber(bytes, static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), inRange)), 4);
    for (int row : rows) {
        if (!inRange(row)) {
            continue;
        }
        const Track& track = tracks[static_cast<std::size_t>(row)];
        std::apply([&bytes](const auto&... texts) { (AppendText(bytes, texts), ...); }, TrackTexts(track));
        for (int number : {track.durationSeconds, track.extinfDuration, track.bitrate, track.sampleRate}) {
            AppendNumber(bytes, static_cast<std::uint32_t>(number), 4);
        }
        AppendNumber(bytes, track.fileSize, 8);
        AppendNumber(bytes, track.hasFileSize ? 1 : 0, 1);
    }
    return bytes;
}

std::string EncodeTracksForClipboard(const std::vector<Track>& tracks) {
    std::vector<int> rows(tracks.size());
    std::iota(rows.begin(), rows.end(), 0);
    return EncodeTracksForClipboard(TrackList(tracks), rows);
}

std::optional<std::vector<Track>> DecodeClipboardTracks(std::string_view bytes) {
    if (bytes.size() < sizeof(ClipboardTag) || std::memcmp(bytes.data(), ClipboardTag, sizeof(ClipboardTag)) != 0) {
        return std::nullopt;
    }
    BlockReader reader{bytes, sizeof(ClipboardTag)};
    if (reader.Number(4) != ClipboardTracksVersion) {
        return std::nullopt;
    }
    const std::uint64_t count = reader.Number(4);
    // A count the bytes cannot hold is refused before anything is reserved for it.
    if (reader.failed || count > (bytes.size() - reader.position) / MinimumEncodedTrackSize) {
        return std::nullopt;
    }
    std::vector<Track> tracks(static_cast<std::size_t>(count));
    for (Track& track : tracks) {
        std::apply([&reader](auto&... texts) { ((texts = reader.Text()), ...); }, TrackTexts(track));
        track.durationSeconds = reader.Integer();
        track.extinfDuration = reader.Integer();
        track.bitrate = reader.Integer();
        track.sampleRate = reader.Integer();
        track.fileSize = reader.Number(8);
        const std::uint64_t flag = reader.Number(1);
        if (reader.failed || flag > 1) {
            return std::nullopt;
        }
        track.hasFileSize = flag == 1;
    }
    if (reader.position != bytes.size()) {
        return std::nullopt;
    }
    return tracks;
}
