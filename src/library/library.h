#pragma once

// The library: the groups, the playlists with their tracks, the selected playlist and the settings
// the state file keeps, with one named operation for every change the program makes to them. No
// window code lives here; a window calls an operation and refreshes what it reports as changed.

#include "app_state/app_state.h"
#include "playlist/playlist.h"
#include "ui_text/ui_text.h"

#include <string>
#include <vector>

// The saved state itself, so a save writes the library as it is, plus the id the next group gets
// (kept above every group's id; never saved).
struct Library : AppState {
    int nextGroupId = 1;

    bool operator==(const Library&) const = default;
};

// The name a new playlist starts from; the same in every interface language.
inline constexpr wchar_t NewPlaylistBaseName[] = L"New Playlist";

// What a program start without a state file shows: the group "New" holding one empty playlist
// "New Playlist", which is selected, and every setting at its default.
Library MakeFirstRunLibrary();

// A state read from the state file as the library, its groups repaired.
Library MakeLibraryFromState(AppState state);

// What an operation changed, so the windows rebuild only that. A refused operation has applied
// false and nothing else set: it changed nothing.
struct LibraryChange {
    bool applied = false;
    bool groups = false;        // names, order, expansion or the set of groups
    bool playlistList = false;  // which playlists there are, their order, names or groups
    bool tracks = false;        // the tracks of playlistIndex
    bool selection = false;     // selectedPlaylistIndex
    bool settings = false;      // Send To, columns, EXTINF, language, splitter, window placement
    int playlistIndex = -1;     // the playlist concerned, where there is one
    int groupIndex = -1;        // the group concerned: created, moved, or to show after a deletion
    std::vector<int> rowsToSelect;  // track rows, or rows of a group's playlists, to select afterwards

    bool operator==(const LibraryChange&) const = default;
};

// True when the operation changed anything the state file keeps.
bool ChangesLibrary(const LibraryChange& change);

// Lookups.
bool IsValidPlaylistIndex(const Library& library, int playlistIndex);
bool IsValidGroupIndex(const Library& library, int groupIndex);
Playlist* FindSelectedPlaylist(Library& library);
const Playlist* FindSelectedPlaylist(const Library& library);
int FindGroupIndexById(const Library& library, int groupId);
// Positions in playlists of the playlists of a group, in order.
std::vector<int> GetGroupPlaylistIndices(const Library& library, int groupId);
bool IsPlaylistGroupEmpty(const Library& library, int groupId);
// Not the first group, existing and empty: a group with playlists is never deleted.
bool CanDeletePlaylistGroup(const Library& library, int groupId);
// The name has a character that is not white space.
bool HasVisibleName(const std::wstring& name);
// "New Playlist", else "New Playlist 2", "New Playlist 3", ...: the first no playlist has exactly.
std::wstring MakeNewPlaylistName(const Library& library);

// Playlists.
// A new empty playlist in the group "New", selected, with that group expanded.
LibraryChange CreatePlaylist(Library& library);
// A playlist read from a file, added as a new one in the group "New", selected, that group expanded.
LibraryChange AddImportedPlaylist(Library& library, Playlist playlist);
// Refused for a name without a visible character; the name is kept as typed, even if another has it.
LibraryChange RenamePlaylist(Library& library, int playlistIndex, const std::wstring& name);
// The playlist that followed a deleted selected one is selected, else the new last one.
LibraryChange DeletePlaylist(Library& library, int playlistIndex);
// Deletes several; the selection follows its playlist when it stays, else there is none.
LibraryChange DeletePlaylists(Library& library, std::vector<int> playlistIndices);
// Trades places with the next playlist of the same group in that direction (-1 or +1).
LibraryChange MovePlaylistInGroup(Library& library, int playlistIndex, int direction);
// Moves consecutive rows of a group's playlists one row up (-1) or down (+1); other groups'
// playlists keep their positions, and the selection follows its playlist.
LibraryChange MovePlaylistRowsInGroup(Library& library, int groupId, const std::vector<int>& rows, int direction);
// Moves playlists shown under fromGroupId to another group: in their order, right behind the
// target's last playlist, or at the end when it has none. Refused when the target is missing or is
// fromGroupId, when fromGroupId is missing, or for no or an invalid index.
LibraryChange MovePlaylistsToGroup(Library& library, const std::vector<int>& playlistIndices, int fromGroupId,
                                   int targetGroupId);
// Moves one playlist into a group, its own or another, to stand before beforePlaylistIndex (a
// playlist of that group), or for -1 right behind the group's last playlist (at the end of the list
// when it has none). The groups, their expansion included, stay as they are; the selection follows
// its playlist, and playlistIndex gives the moved one's new index. Refused for an invalid index or
// group, a beforePlaylistIndex of another group, and a move that would change nothing.
LibraryChange MovePlaylistIntoGroup(Library& library, int playlistIndex, int targetGroupId, int beforePlaylistIndex);
// Refused for an index outside the playlists; applied without change when already selected.
LibraryChange SelectPlaylist(Library& library, int playlistIndex);
// A selection outside the playlists becomes none.
LibraryChange ClearInvalidPlaylistSelection(Library& library);

// Groups.
// A group with the next generated name, last; stored collapsed when only one group may be
// expanded and another is.
LibraryChange CreateGroup(Library& library);
// Refused for the first group, and for a name taken by another group, blank, or "New".
LibraryChange RenameGroup(Library& library, int groupIndex, const std::wstring& name);
// Refused unless CanDeletePlaylistGroup; groupIndex tells the group to show afterwards.
LibraryChange DeleteGroup(Library& library, int groupId);
// Trades places with the neighbouring group; the first group never moves, nothing moves above it.
LibraryChange MoveGroup(Library& library, int groupIndex, int direction);
// Opens or closes a group; opening one closes the others while only one may be expanded.
LibraryChange ToggleGroupExpanded(Library& library, int groupIndex);
// Expands a collapsed group whatever the option; applied only when it was collapsed.
LibraryChange ExpandGroup(Library& library, int groupId);
// Turning the option on collapses every group.
LibraryChange SetExpandOnlyOneGroup(Library& library, bool enabled);

// Tracks.
// Appends tracks to a playlist and marks it modified; refused for no tracks or no playlist.
LibraryChange AddTracks(Library& library, int playlistIndex, std::vector<Track> tracks);
// Appends the entries of an imported playlist file; the playlist keeps its name and file.
LibraryChange AppendImportedTracks(Library& library, int playlistIndex, const TrackList& tracks);
// Moves a block of consecutive rows one place up (-1) or down (+1); the neighbour takes the
// block's far end. rowsToSelect gives the block's new rows.
LibraryChange MoveTracks(Library& library, int playlistIndex, const std::vector<int>& rows, int direction);
// Deletes the rows; rowsToSelect gives the row now at the first deleted one, or the last row.
LibraryChange DeleteTracks(Library& library, int playlistIndex, const std::vector<int>& rows);
// Puts back tracks read at trackIndices where updated says they changed; a row that no longer
// holds the file that was read keeps its track.
LibraryChange MergeReadMetadata(Library& library, int playlistIndex, const std::vector<int>& trackIndices,
                                std::vector<Track>& readTracks, const std::vector<bool>& updated);
// The playlist was written to filePath: that file is proposed next time, and it is unmodified.
LibraryChange RecordPlaylistExport(Library& library, int playlistIndex, const std::wstring& filePath);

// A playlist and the file an export wrote it to.
struct PlaylistExportRecord {
    int playlistIndex = -1;
    std::wstring filePath;

    bool operator==(const PlaylistExportRecord&) const = default;
};

// RecordPlaylistExport for each, as one change; refused when any index is invalid.
LibraryChange RecordPlaylistExports(Library& library, const std::vector<PlaylistExportRecord>& exports);

// Settings.
// Refused beyond MaximumSendToApplications.
LibraryChange AddSendToApplication(Library& library, SendToApplication application);
LibraryChange ReplaceSendToApplication(Library& library, int index, SendToApplication application);
LibraryChange RemoveSendToApplication(Library& library, int index);
LibraryChange MoveSendToApplication(Library& library, int index, int direction);
// The Title column is always visible.
LibraryChange SetTrackColumnVisible(Library& library, int columnIndex, bool visible);
LibraryChange MoveTrackColumn(Library& library, int columnIndex, int direction);
// Widths outside MinimumTrackColumnWidth to MaximumTrackColumnWidth are ignored.
LibraryChange SetTrackColumnWidth(Library& library, TrackColumnId id, int width);
LibraryChange SetExtinfFormatPreset(Library& library, ExtinfFormatPreset preset);
LibraryChange SetCustomExtinfFormat(Library& library, const std::wstring& format);
// Kept as NormalizeExportProfiles leaves them; the last profile used follows a renamed one, and is
// the plain export again when its profile is gone.
LibraryChange SetExportProfiles(Library& library, std::vector<ExportProfile> profiles);
// The profile the next export proposes: one of the profiles, or "" for the plain export; refused for
// any other name.
LibraryChange SetLastExportProfile(Library& library, const std::wstring& name);
// The language the program speaks, now and at the next start.
LibraryChange SetLanguageSetting(Library& library, AppLanguage language);
// Whether an imported playlist's files have their tags read after the import.
LibraryChange SetReadTagsAfterImport(Library& library, bool read);
LibraryChange SetSplitterPosition(Library& library, int splitterX);
LibraryChange RecordWindowPosition(Library& library, int x, int y);
LibraryChange ForgetWindowPosition(Library& library);
LibraryChange RecordWindowSize(Library& library, int width, int height);

// Whether the main window is maximized; its recorded rectangle stays its normal place.
LibraryChange RecordWindowMaximized(Library& library, bool maximized);
