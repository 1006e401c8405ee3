#pragma once

#include "playlist/playlist.h"
#include "ui_text/ui_text.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

enum class TrackColumnId : std::int32_t {
    Title = 0,
    Artist = 1,
    Album = 2,
    Duration = 3,
    Comment = 4,
    Path = 5,
    TrackNumber = 6,
    Year = 7,
    Genre = 8,
    AlbumArtist = 9,
    DiscNumber = 10,
    Format = 11,
    Bitrate = 12,
    SampleRate = 13,
    FileSize = 14,
    DateModified = 15,
};

struct TrackColumnConfig {
    TrackColumnId id = TrackColumnId::Title;
    bool visible = true;
    int width = 180;  // pixels, always within 24 to 4096

    bool operator==(const TrackColumnConfig&) const = default;
};

// An external program offered in the "Send to" menu.
struct SendToApplication {
    std::wstring name;
    std::wstring executablePath;
    std::wstring arguments;  // command-line template with %files% or %folder%

    bool operator==(const SendToApplication&) const = default;
};

// The most Send To applications that are kept, written and offered.
inline constexpr std::size_t MaximumSendToApplications = 15;

enum class AppStateLoadResult : std::int32_t {
    Loaded = 0,    // the target was replaced
    NotFound = 1,  // no state file; the target is untouched
    Failed = 2,    // the file exists but is unreadable or unacceptable; the target is untouched
};

// The sixteen track-list columns in catalogue order, with their default visibility and width.
std::vector<TrackColumnConfig> MakeDefaultTrackColumnConfigs();

// The name a column is stored under; "" for a value outside the catalogue.
const wchar_t* GetTrackColumnIdName(TrackColumnId id);

// Exact, case-sensitive match of a stored column name; id is untouched on false.
bool TryParseTrackColumnId(const std::wstring& name, TrackColumnId& id);

// The main window's first size and splitter position.
inline constexpr int DefaultSplitterX = 240;
inline constexpr int DefaultWindowWidth = 900;
inline constexpr int DefaultWindowHeight = 600;

// Track-list column widths outside this range are never stored.
inline constexpr int MinimumTrackColumnWidth = 24;
inline constexpr int MaximumTrackColumnWidth = 4096;

// Everything the program remembers between runs. A default-constructed value is what a state file
// is read into; the library's first run adds its one playlist to it.
struct AppState {
    int version = 2;
    std::vector<PlaylistGroup> playlistGroups{PlaylistGroup{0, L"New", true}};
    std::vector<Playlist> playlists;
    std::vector<SendToApplication> sendToApplications;
    int selectedPlaylistIndex = -1;
    int splitterX = DefaultSplitterX;
    int windowX = 0;
    int windowY = 0;
    bool hasWindowPosition = false;  // derived when read, never stored
    int windowWidth = DefaultWindowWidth;
    int windowHeight = DefaultWindowHeight;
    // The window was closed maximized; the rectangle above is then its normal place. Saved only when
    // true, so a library whose window was not maximized keeps its bytes.
    bool windowMaximized = false;
    std::vector<TrackColumnConfig> trackColumns = MakeDefaultTrackColumnConfigs();
    ExtinfFormatPreset extinfFormatPreset = ExtinfFormatPreset::ArtistTitle;
    std::wstring customExtinfFormat = DefaultCustomExtinfFormat;
    AppLanguage language = AppLanguage::English;
    bool expandOnlyOneGroup = false;
    // An imported playlist's files have their tags read after the import. Saved only when true, so a
    // library that never chose it keeps its bytes.
    bool readTagsAfterImport = false;
    // Saved only while there is a profile, so a library without one keeps its bytes.
    std::vector<ExportProfile> exportProfiles;
    std::wstring lastExportProfileName;  // the profile the export proposes; empty for the plain export

    bool operator==(const AppState&) const = default;
};

// The profile with exactly this name, or null.
const ExportProfile* FindExportProfile(const std::vector<ExportProfile>& profiles, const std::wstring& name);

// True when name has a visible character and no profile but the one at exceptIndex has it, compared
// without regard to case.
bool IsExportProfileNameAvailable(const std::vector<ExportProfile>& profiles, const std::wstring& name,
                                  int exceptIndex = -1);

// Keeps what an export can use: a profile needs a visible name that no profile before it has, and a
// replacement needs both its sides. A last profile that is no longer there becomes the plain export.
void NormalizeExportProfiles(std::vector<ExportProfile>& profiles, std::wstring& lastProfileName);

// The largest state file that is read, in bytes; a file of exactly this size is still read. It is the
// most text the platform's conversions take in one piece, and a save never writes more, so every
// library Velmora saves can be loaded again.
inline constexpr std::uintmax_t MaximumStateFileSize = 2147483647;

// Why a save failed: a one-line English sentence, and the system's error code when the system
// refused a step (0 when it did not, as for a state too large to save).
struct AppStateSaveFailure {
    std::string reason;
    std::uint32_t systemError = 0;
};

// "Velmora\state.json" in the user's local application data folder; empty when that folder is unknown.
std::filesystem::path GetAppStateFilePath();
// Puts the state file (and its backups) in folder instead; empty goes back to the usual place. Test
// programs each take a folder of their own, so that programs running side by side share no state file.
void SetAppStateFolder(const std::filesystem::path& folder);

// Writes the state beside filePath and then replaces filePath in one step, so the file always holds
// one complete save. True when filePath now holds state; on false, filePath is as it was and a
// failure that is not null learns why. Nothing here throws.
bool SaveAppStateToFile(const AppState& state, const std::filesystem::path& filePath,
                        AppStateSaveFailure* failure = nullptr);

// A member of the state file that a load left out because its value was damaged, so that the rest
// of the library could load. Only members newer than the first format are left out so; damage
// anywhere else still refuses the file.
struct DroppedStateMember {
    std::string name;    // where it stands in the file, such as "exportProfiles.profiles[2]"
    std::string reason;  // the reader's one-line English sentence

    bool operator==(const DroppedStateMember&) const = default;
};

// Reads, checks and normalizes a state file. state is replaced only on Loaded. On Failed, a
// failureReason that is not null receives a one-line English reason (for tools; the window never
// shows it). On Loaded, dropped (when not null) receives the damaged members that were left out, in
// file order; empty when there were none. Nothing here throws.
AppStateLoadResult LoadAppStateFromFile(const std::filesystem::path& filePath, AppState& state,
                                        std::string* failureReason = nullptr,
                                        std::vector<DroppedStateMember>* dropped = nullptr);

// How many daily backups of the state file are kept.
inline constexpr std::size_t KeptStateBackupCount = 14;

// SaveAppStateToFile, which first keeps the file it is about to replace as the backup of the day that
// file was last written (local time): "backups\state-YYYY-MM-DD.json" beside filePath, unless that
// day has one already. After a new backup, of the backups dated today or earlier only the newest
// KeptStateBackupCount stay, the new one always among them; backups dated after today (a clock that
// went back) are neither counted nor removed. A backup that cannot be made is skipped without a
// word: it never stops or fails the save. Nothing is shared between calls, so a save may run on
// any thread.
bool SaveAppStateToFileWithBackup(const AppState& state, const std::filesystem::path& filePath,
                                  AppStateSaveFailure* failure = nullptr);

// The daily backups of a state file, newest date first: the files named state-YYYY-MM-DD.json, with
// a date that exists, in the folder "backups" beside it. Other files there are no backups. Empty
// when there are none or the folder cannot be read.
std::vector<std::filesystem::path> FindStateBackups(const std::filesystem::path& stateFilePath);

// The same at GetAppStateFilePath(), the program's saves with their daily backup: false, and
// Failed, when that path is empty.
bool SaveAppState(const AppState& state, AppStateSaveFailure* failure = nullptr);
AppStateLoadResult LoadAppState(AppState& state, std::string* failureReason = nullptr,
                                std::vector<DroppedStateMember>* dropped = nullptr);
