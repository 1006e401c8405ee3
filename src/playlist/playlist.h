#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One entry of a playlist. Numbers without a value are -1; texts without a value are empty.
struct Track {
    std::wstring title;
    std::wstring artist;
    std::wstring album;
    std::wstring comment;
    std::wstring duration;  // FormatDuration(durationSeconds); empty when never read
    int durationSeconds = -1;
    std::wstring path;
    std::wstring extinfText;  // title of the #EXTINF line that preceded an imported entry
    int extinfDuration = -1;
    std::wstring trackNumber;
    std::wstring year;
    std::wstring genre;
    std::wstring albumArtist;
    std::wstring discNumber;
    std::wstring format;
    int bitrate = -1;
    int sampleRate = -1;
    std::uint64_t fileSize = 0;  // meaningful only when hasFileSize
    bool hasFileSize = false;
    std::wstring dateModified;

    bool operator==(const Track&) const = default;
};

// A track that is never changed once made, so copies of a playlist, the undo history and the
// state writer's snapshot can all hold it at once, on any thread.
using SharedTrack = std::shared_ptr<const Track>;

// The tracks of a playlist, read like a vector. Copies share their storage until one of them is
// changed, and then only the list of tracks is copied, never the tracks: a copy of a whole
// library costs one pointer per playlist, and a change to one playlist copies only its list.
class TrackList {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Track;
        using difference_type = std::ptrdiff_t;
        using pointer = const Track*;
        using reference = const Track&;

        const_iterator() = default;
        explicit const_iterator(const SharedTrack* position) : position(position) {}
        reference operator*() const { return **position; }
        pointer operator->() const { return position->get(); }
        reference operator[](difference_type offset) const { return *position[offset]; }
        const_iterator& operator++() { ++position; return *this; }
        const_iterator operator++(int) { return const_iterator(position++); }
        const_iterator& operator--() { --position; return *this; }
        const_iterator operator--(int) { return const_iterator(position--); }
        const_iterator& operator+=(difference_type offset) { position += offset; return *this; }
        const_iterator& operator-=(difference_type offset) { position -= offset; return *this; }
        friend const_iterator operator+(const_iterator it, difference_type offset) { return it += offset; }
        friend const_iterator operator+(difference_type offset, const_iterator it) { return it += offset; }
        friend const_iterator operator-(const_iterator it, difference_type offset) { return it -= offset; }
        friend difference_type operator-(const_iterator a, const_iterator b) { return a.position - b.position; }
        friend bool operator==(const_iterator a, const_iterator b) { return a.position == b.position; }
        friend auto operator<=>(const_iterator a, const_iterator b) { return a.position <=> b.position; }

    private:
        const SharedTrack* position = nullptr;
    };
    using iterator = const_iterator;
    using value_type = Track;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const Track&;
    using const_reference = const Track&;

    TrackList() = default;
    TrackList(std::vector<Track> tracks);
    TrackList(std::initializer_list<Track> tracks);

    std::size_t size() const { return entries ? entries->size() : 0; }
    bool empty() const { return size() == 0; }
    const Track& operator[](std::size_t index) const { return *(*entries)[index]; }
    const Track& at(std::size_t index) const;
    const Track& front() const { return *entries->front(); }
    const Track& back() const { return *entries->back(); }
    const_iterator begin() const { return const_iterator(entries ? entries->data() : nullptr); }
    const_iterator end() const { return const_iterator(entries ? entries->data() + entries->size() : nullptr); }

    void reserve(std::size_t count);
    void push_back(Track track);
    void clear();
    // Puts a new track in place of the one at index.
    void SetTrack(std::size_t index, Track track);
    // The track at index to change in place, copied first (with the list) when another copy
    // of the list holds it.
    Track& EditTrack(std::size_t index);
    // The list itself, to reorder or shorten; copied first when another copy shares it. The
    // tracks stay unchangeable: a changed track is a new one.
    std::vector<SharedTrack>& EditEntries();
    const SharedTrack& GetEntry(std::size_t index) const { return (*entries)[index]; }
    // True when both read the very same list, as copies do until one of them changes.
    bool SharesStorageWith(const TrackList& other) const { return entries == other.entries; }
    // The same for copies that share their list; null for an empty list.
    const void* GetStorageIdentity() const { return entries.get(); }

    friend bool operator==(const TrackList& a, const TrackList& b);

private:
    std::shared_ptr<std::vector<SharedTrack>> entries;
};

struct Playlist {
    std::wstring name;
    std::wstring filePath;
    int groupId = 0;
    TrackList tracks;
    bool isModified = false;

    bool operator==(const Playlist&) const = default;
};

struct PlaylistGroup {
    int id = 0;  // 0 is the fixed first group "New"
    std::wstring name;
    bool expanded = true;

    bool operator==(const PlaylistGroup&) const = default;
};

// Which metadata fields a reading fills.
struct MetadataRequest {
    bool title = false;
    bool artist = false;
    bool album = false;
    bool comment = false;
    bool trackNumber = false;
    bool year = false;
    bool genre = false;
    bool albumArtist = false;
    bool discNumber = false;
    bool duration = false;  // duration and durationSeconds
    bool format = false;
    bool bitrate = false;
    bool sampleRate = false;
    bool fileSize = false;  // fileSize and hasFileSize
    bool dateModified = false;

    bool operator==(const MetadataRequest&) const = default;
};

enum class ExtinfFormatPreset : std::int32_t {
    ArtistTitle = 0,
    Title = 1,
    ArtistTitleAlbum = 2,
    Custom = 3,
};

inline constexpr wchar_t DefaultCustomExtinfFormat[] = L"{artist} - {title} - {comment} - {album}";

// mm:ss, or hh:mm:ss from one hour on; empty for a negative count.
std::wstring FormatDuration(int totalSeconds);

// Moves the track to the end of the playlist and marks the playlist modified.
void AddTrack(Playlist& playlist, Track&& track);

// The first group with that id, or null.
PlaylistGroup* FindPlaylistGroupById(std::vector<PlaylistGroup>& groups, int groupId);
const PlaylistGroup* FindPlaylistGroupById(const std::vector<PlaylistGroup>& groups, int groupId);

// False for a blank name, for "New" in any case and for a name equal (ignoring case) to a group's.
bool IsPlaylistGroupNameAvailable(const std::vector<PlaylistGroup>& groups, const std::wstring& name);

// "New Group", else "New Group 2", "New Group 3", ...: the first available one.
std::wstring GenerateNewGroupName(const std::vector<PlaylistGroup>& groups);

// Appends an expanded group and returns its id, or -1 (nothing changed) when the name is taken.
int CreatePlaylistGroup(std::vector<PlaylistGroup>& groups, int& nextGroupId, const std::wstring& name);

// Repairs a loaded group list: "New" first with id 0, unique positive ids, unique names,
// nextGroupId above every id, and playlists of missing groups moved to "New".
void NormalizePlaylistGroups(std::vector<PlaylistGroup>& groups, std::vector<Playlist>& playlists,
                             int& nextGroupId);

// File classification by the lower-cased extension.
bool IsM3U8Path(const std::wstring& path);
bool IsM3UPath(const std::wstring& path);
bool IsPlaylistPath(const std::wstring& path);
bool IsSupportedAudioPath(const std::wstring& path);

// A web or stream address ("http://…", "rtsp://…"; any scheme of two or more letters but file):
// kept as written, never a file on disk.
bool IsWebAddress(std::wstring_view path);

// Reads an M3U or M3U8 file. Throws std::runtime_error with a fixed English sentence on failure.
Playlist LoadPlaylist(const std::wstring& filePath);

// The same on a system whose ANSI code page is ansiCodePage, which decides how an 8-bit .m3u
// file that is not UTF-8 is read.
Playlist LoadPlaylist(const std::wstring& filePath, unsigned ansiCodePage);

// Name of a preset as the state file stores it; a value outside the four counts as ArtistTitle.
const wchar_t* GetExtinfFormatPresetName(ExtinfFormatPreset preset);

// Exact, case-sensitive match of a stored preset name; the out value is untouched on false.
bool TryParseExtinfFormatPreset(const std::wstring& name, ExtinfFormatPreset& preset);

// The format text of a preset: the user's custom text for Custom.
std::wstring GetExtinfFormatString(ExtinfFormatPreset preset, const std::wstring& customFormat);

// True for "{field}" items joined by " - " with {title} exactly once; else false and the reason.
bool ValidateExtinfFormat(const std::wstring& format, std::wstring* errorMessage = nullptr);

// The #EXTINF title of a track; an invalid format falls back to DefaultCustomExtinfFormat.
std::wstring BuildExtinfText(const Track& track, ExtinfFormatPreset preset, const std::wstring& customFormat);

// Seconds written to #EXTINF: the read length, else the imported one, else -1.
int GetExportDuration(const Track& track);

// Writes the playlist as UTF-8 M3U8 with CR LF lines. Throws std::runtime_error with a fixed
// English sentence on failure; an existing file at filePath is then left as it was.
void SaveM3U8(const Playlist& playlist, const std::wstring& filePath, ExtinfFormatPreset preset,
              const std::wstring& customFormat);

// The index of the first track SaveM3U8 cannot write: its path or its #EXTINF title (made by preset
// and customFormat) holds half of a surrogate pair, which a Windows file name may hold but UTF-8
// cannot. -1 when every track can be written.
std::ptrdiff_t FindTrackNotWritableAsUtf8(const Playlist& playlist, ExtinfFormatPreset preset,
                                          const std::wstring& customFormat);

// The text with each unpaired surrogate replaced by U+FFFD, to show a name UTF-8 cannot hold.
std::wstring ReplaceUnpairedSurrogates(std::wstring_view text);

// A track for an audio file, with the tags and length read when the file can be read.
Track CreateTrackFromFile(const std::wstring& path);

// Reads the fields new tracks get (title, artist, album, comment, duration); true when any changed.
bool UpdateTrackMetadata(Track& track);

// Reads the requested fields, each assigned only when different; true when any changed.
// Never writes to the file.
bool UpdateTrackMetadata(Track& track, const MetadataRequest& request);
