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

// Writes the playlist as UTF-8 M3U8 with CR LF lines; tracks without a path are left out. Throws
// std::runtime_error with a fixed English sentence on failure (a path holding a control character
// included); an existing file at filePath is then left as it was.
void SaveM3U8(const Playlist& playlist, const std::wstring& filePath, ExtinfFormatPreset preset,
              const std::wstring& customFormat);

// The index of the first track SaveM3U8 cannot write: its path or its #EXTINF title (made by preset
// and customFormat) holds half of a surrogate pair, which a Windows file name may hold but UTF-8
// cannot. -1 when every track can be written.
std::ptrdiff_t FindTrackNotWritableAsUtf8(const Playlist& playlist, ExtinfFormatPreset preset,
                                          const std::wstring& customFormat);

// The text with each unpaired surrogate replaced by U+FFFD, to show a name UTF-8 cannot hold.
std::wstring ReplaceUnpairedSurrogates(std::wstring_view text);

// How an export writes its file, for a phone, a player or a server. The default value writes exactly
// what SaveM3U8 writes: absolute paths as stored, UTF-8, CR LF, an #EXTINF line per track.
enum class ExportPathStyle : std::int32_t {
    Absolute = 0,
    Relative = 1,  // to the folder of the file being written, with ".." where needed
};

enum class ExportSeparator : std::int32_t {
    Backslash = 0,  // paths as they are stored
    Slash = 1,      // every "\" of a track's own path written as "/"
};

enum class ExportEncoding : std::int32_t {
    Utf8 = 0,
    Utf8WithByteOrderMark = 1,
    SystemCodePage = 2,  // the 8-bit code page of the system, for .m3u files
};

enum class ExportLineEnds : std::int32_t {
    CrLf = 0,
    Lf = 1,
};

// Writes paths that begin with from (a whole folder, compared without regard to case, "\" and "/"
// alike) with to in its place; to is written exactly as given.
struct ExportRootReplacement {
    std::wstring from;
    std::wstring to;

    bool operator==(const ExportRootReplacement&) const = default;
};

struct ExportOptions {
    ExportPathStyle paths = ExportPathStyle::Absolute;
    std::vector<ExportRootReplacement> replacements;  // the first that begins a path is applied, first
    ExportSeparator separator = ExportSeparator::Backslash;
    ExportEncoding encoding = ExportEncoding::Utf8;
    ExportLineEnds lineEnds = ExportLineEnds::CrLf;
    bool extinf = true;  // off: only the #EXTM3U header and the paths

    bool operator==(const ExportOptions&) const = default;
};

// A named set of options the user keeps ("Phone", "Server").
struct ExportProfile {
    std::wstring name;
    ExportOptions options;

    bool operator==(const ExportProfile&) const = default;
};

// The names the state file and the command line use; a value outside the enumeration counts as its
// first value. TryParse… leaves the out value untouched on false.
const wchar_t* GetExportPathStyleName(ExportPathStyle style);  // "absolute", "relative"
bool TryParseExportPathStyle(const std::wstring& name, ExportPathStyle& style);
const wchar_t* GetExportSeparatorName(ExportSeparator separator);  // "backslash", "slash"
bool TryParseExportSeparator(const std::wstring& name, ExportSeparator& separator);
const wchar_t* GetExportEncodingName(ExportEncoding encoding);  // "utf8", "utf8-bom", "ansi"
bool TryParseExportEncoding(const std::wstring& name, ExportEncoding& encoding);
const wchar_t* GetExportLineEndsName(ExportLineEnds lineEnds);  // "crlf", "lf"
bool TryParseExportLineEnds(const std::wstring& name, ExportLineEnds& lineEnds);

// Neither side empty: an empty from would begin every path, an empty to would leave a path without
// its root.
bool IsValidExportRootReplacement(const ExportRootReplacement& replacement);

// ".m3u" when the options write the system code page, else ".m3u8".
const wchar_t* GetExportFileExtension(const ExportOptions& options);

// What keeps an export from being what the options ask for. A track with a problem is still
// written, as the kind says, unless it is NotEncodable.
enum class ExportProblemKind : std::int32_t {
    NotRelative = 0,    // on another drive or share, or no full path: written as it is, not relative
    NotEncodable = 1,   // its path or title holds a character the encoding cannot store: left out
    CodePageInM3U8 = 2, // the system code page in an .m3u8 file, which every reader takes for UTF-8
    ControlCharacter = 3,               // its path holds a control character (a line break, NUL): left out
    ControlCharacterInReplacement = 4,  // the replacement's to it gets holds one: left out; detail is that to
    EmptyPath = 5,                      // no path at all: left out
    NotUnderReplacedFolder = 6,         // replacements given, none begins its path: detail is the path written
};

struct ExportProblem {
    ExportProblemKind kind = ExportProblemKind::NotRelative;
    std::ptrdiff_t trackIndex = -1;  // in the playlist; -1 for the file as a whole
    std::wstring detail{};           // what the kind says it is; empty for the others

    bool operator==(const ExportProblem&) const = default;
};

// True for a problem whose track is not in the file (or, for the file as a whole, a file no reader
// takes as it is meant); false for a track written, though not as the options ask.
bool LeavesTrackOut(const ExportProblem& problem);

// True when text holds a control character (U+0000 to U+001F): a line break, a tab, NUL. No Windows
// file name holds one, and no entry of a playlist file can.
bool HoldsControlCharacter(std::wstring_view text);

// The text as a problem line shows it: each unpaired surrogate as U+FFFD and each control character
// as its picture (U+2400 to U+241F: a line feed as U+240A), so that a line stays one line.
std::wstring MakeVisibleText(std::wstring_view text);

// The first track whose path cannot be an entry of a file: empty (EmptyPath) or holding a control
// character (ControlCharacter). trackIndex is -1 when every path can.
ExportProblem FindTrackWithoutWritablePath(const Playlist& playlist);

// The file an export writes, and its problems in track order (the file's own first).
struct PlaylistExport {
    std::string bytes;
    std::vector<ExportProblem> problems;
};

// The bytes of the playlist as the options write it to filePath, whose folder relative paths start
// from. Web and stream addresses are written as they are; tracks without a path are left out. codePage
// is the system code page (GetACP()) the SystemCodePage encoding writes. Throws std::runtime_error
// only for a playlist too large to write.
PlaylistExport BuildPlaylistExport(const Playlist& playlist, const std::wstring& filePath, const ExportOptions& options,
                                   ExtinfFormatPreset preset, const std::wstring& customFormat, unsigned codePage);

// The path of one track as the options write it into a file in playlistFolder (a full path). Web
// addresses come back as they are. notRelative (when given) tells whether a relative path was asked
// for and could not be made.
std::wstring MapExportPath(const std::wstring& trackPath, const std::wstring& playlistFolder,
                           const ExportOptions& options, bool* notRelative = nullptr);

// Replaces filePath with bytes in one step, through a temporary file beside it, so a failure leaves
// an existing file as it was. Throws std::runtime_error with a fixed English sentence.
void WritePlaylistFile(const std::wstring& filePath, std::string_view bytes);

// The first lineCount lines of an export's bytes as text, each ended with CR LF, as an edit box
// shows them; a byte-order mark is not shown.
std::wstring GetExportPreviewText(std::string_view bytes, ExportEncoding encoding, unsigned codePage,
                                  std::size_t lineCount);

// The playlist's name as a file name Windows accepts, with extension (".m3u8" or ".m3u"): the
// characters Windows forbids and control characters become "_", trailing blanks and dots go, a name
// left empty becomes "Playlist", a reserved device name ("CON", "lpt1.x", "CONIN$", "COM\u00B9") gets "_"
// after the device name, and a name too long for a file name is cut.
std::wstring MakeSafeExportFileName(const std::wstring& playlistName, const wchar_t* extension = L".m3u8");

// One file name per playlist name for a folder: the safe name, and for a name already given (without
// regard to case) "Name (2).m3u8", "Name (3).m3u8" and so on.
std::vector<std::wstring> MakeUniqueExportFileNames(const std::vector<std::wstring>& playlistNames,
                                                    const wchar_t* extension);

// path made absolute against the working folder; the text as given when the platform cannot resolve it.
std::wstring GetFullFilePath(const std::wstring& path);

// True when a file can be made in folder: a temporary one is made there and removed again.
bool CanWriteToFolder(const std::wstring& folder);

// True when folder names an existing folder.
bool DoesFolderExist(const std::wstring& folder);

// Makes folder (a full path) and the folders above it that are missing. False with the system's
// error code when one cannot be made.
bool CreateFolderWithParents(const std::wstring& folder, std::uint32_t& systemError);

// One file of an export of many playlists into one folder.
struct FolderExportFile {
    std::size_t playlistIndex = 0;  // in the list of playlists given
    std::wstring filePath;          // the folder and the file's name of its own
    PlaylistExport content;
};

// The files the playlists make in folder, in their order: named by MakeUniqueExportFileNames with the
// options' extension, each built as BuildPlaylistExport builds it. Nothing is written.
std::vector<FolderExportFile> BuildFolderExport(const std::vector<const Playlist*>& playlists,
                                                const std::wstring& folder, const ExportOptions& options,
                                                ExtinfFormatPreset preset, const std::wstring& customFormat,
                                                unsigned codePage);

// A track for an audio file, with its tags and audio properties read when the file can be read.
Track CreateTrackFromFile(const std::wstring& path);

// Reads the fields new tracks get, all that one parse of the file gives: every tag field (title,
// artist, album, comment, track number, year, genre, album artist, disc number) and the length, bit
// rate and sample rate; not the format, size or date. True when any changed.
bool UpdateTrackMetadata(Track& track);

// Reads the requested fields, each assigned only when different; true when any changed.
// Never writes to the file.
bool UpdateTrackMetadata(Track& track, const MetadataRequest& request);
