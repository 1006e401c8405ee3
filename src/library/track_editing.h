#pragma once

// Editing a playlist's tracks as the clipboard and dragging do: inserting at a row, moving rows to a
// drop row, copying and moving tracks to another playlist, and finding tracks that name the same
// file. No window code: the track list turns its selection, focus and drop point into rows and calls
// these.

#include "library/library.h"
#include "playlist/playlist.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where pasted tracks go: after the focused row, or at the end without one (focusedRow -1 or
// outside the list).
int GetPasteRow(int focusedRow, int trackCount);

// Where a block of rows lands when dropped before dropRow (a row of the list as it is before the
// move; trackCount for the end): the new row of its first track.
int GetMoveDestinationRow(const std::vector<int>& rows, int dropRow);

// Inserts tracks before row (clamped to the list) and marks the playlist modified; rowsToSelect
// gives the inserted rows. Refused for no tracks or no playlist.
LibraryChange InsertTracks(Library& library, int playlistIndex, int row, std::vector<Track> tracks);

// Moves the rows (any set) together, in their order, to stand before dropRow; rowsToSelect gives
// their new rows. Refused for an invalid row, or when the order would not change.
LibraryChange MoveTracksToRow(Library& library, int playlistIndex, const std::vector<int>& rows, int dropRow);

// Appends the tracks at rows of one playlist to another; with move, they leave the first. The change
// names the target playlist. Refused for invalid indices or rows, and for a move within one playlist.
LibraryChange CopyTracksToPlaylist(Library& library, int fromPlaylistIndex, const std::vector<int>& rows,
                                   int toPlaylistIndex, bool move);

// The form in which paths of one file are equal: as MakePathComparisonKey, with short (8.3) folder
// and file names expanded to their long forms where the file exists.
std::wstring MakeTrackPathKey(const std::wstring& path);

// Per track of incoming: whether its file is already among existing, or earlier in incoming. A
// track without a path names no file and is never a duplicate.
std::vector<bool> FindTracksAlreadyPresent(const TrackList& existing, const std::vector<Track>& incoming);

// Rows of a playlist that name the same file as an earlier row: what Remove Duplicates removes.
std::vector<int> FindDuplicateTrackRows(const TrackList& tracks);

// Tracks with their tags in the clipboard's own format: a header with a version, then each track's
// fields. Decoding refuses anything else (another program's bytes, another version, a cut or padded
// block) with nothing. A copy encodes the rows of a playlist straight from its tracks (rows out of
// range are left out), so that copying a whole large playlist costs only the bytes.
std::string EncodeTracksForClipboard(const TrackList& tracks, const std::vector<int>& rows);
std::string EncodeTracksForClipboard(const std::vector<Track>& tracks);
std::optional<std::vector<Track>> DecodeClipboardTracks(std::string_view bytes);

// The version EncodeTracksForClipboard writes; DecodeClipboardTracks reads only it.
inline constexpr unsigned ClipboardTracksVersion = 1;
