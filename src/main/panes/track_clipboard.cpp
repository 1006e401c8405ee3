/*
 * Cuts, copies and pastes tracks in the track pane. It also copies or moves selected tracks to
 * another playlist and makes a new playlist from them. Copy puts a registered private format with
 * the encoded tracks on the clipboard, then a file-drop list and path text for other programs.
 * Paste prefers the private format, falls back to a file-drop list added as dropped files, and
 * otherwise says the clipboard holds no tracks. Each library change runs through RunLibraryStep
 * with a step kind and a focus, and the pane is refreshed only when the step applied. The
 * clipboard is opened only through ClipboardSession, so it is closed on every way out.
 */
#include "main/panes/track_clipboard.h"

#include "drag_drop/drag_drop.h"
#include "library/track_editing.h"
#include "main/panes/duplicate_tracks.h"
#include "main/panes/playlist_pane.h"
#include "main/panes/track_commands.h"
#include "main/panes/track_import.h"
#include "main/panes/track_pane.h"
#include "main/session/app_session.h"
#include "main/session/session.h"
#include "main/win32/handle_owners.h"
#include "main/win32/ui_seam.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

// The name under which the private format is registered; every program that registers the same
// name gets the same format number.
constexpr wchar_t TrackClipboardFormatName[] = L"Velmora Tracks";
// Another program may hold the clipboard for a moment; it is asked again a few times.
constexpr int ClipboardOpenAttempts = 5;
// Five attempts with 20 ms after each failure wait at most about 100 ms in all.
constexpr DWORD ClipboardRetryMilliseconds = 20;

// Closes the clipboard when it goes out of scope.
class ClipboardSession {
public:
    explicit ClipboardSession(HWND owner) {
        // The loop stops at the first success; the last failed attempt still sleeps once.
        for (int attempt = 0; attempt < ClipboardOpenAttempts && !open_; ++attempt) {
            open_ = OpenClipboard(owner) != FALSE;
            if (!open_) {
                Sleep(ClipboardRetryMilliseconds);
            }
        }
    }
    ~ClipboardSession() {
        // Only a clipboard that this session opened is closed.
        if (open_) {
            CloseClipboard();
        }
    }
    // Copying is forbidden so that the clipboard is closed exactly once.
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;

    bool IsOpen() const { return open_; }

private:
    bool open_ = false;
};

HGLOBAL CopyToGlobalBlock(const void* data, std::size_t size) {
    // A zero-byte request is raised to one byte, so an empty encoding still gives a block; copying
    // zero bytes then copies nothing.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size == 0 ? 1 : size);
    if (block == nullptr) {
        return nullptr;
    }
    void* target = GlobalLock(block);
    // A movable block gives an address only while locked; on failure it is freed, since nothing
    // else owns it yet.
    if (target == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(target, data, size);
    GlobalUnlock(block);
    return block;
}

// The clipboard owns a block once it took it; a refused block is freed here.
bool PutOnClipboard(UINT format, HGLOBAL block) {
    // A null block from a failed copy or file-drop build passes straight through as a failure.
    if (block == nullptr) {
        return false;
    }
    // SetClipboardData returns null on refusal, and the block then still belongs to this code.
    if (SetClipboardData(format, block) == nullptr) {
        GlobalFree(block);
        return false;
    }
    return true;
}

void ShowClipboardMessage(HWND window, UiText text, UINT style) {
    ShowMessageBox(window, T(text), WindowTitle, style);
}

std::vector<Track> GetTracksAtRows(const Playlist& playlist, const std::vector<int>& rows) {
    // Rows out of range are dropped, and the order follows rows: rows {4, 1} give track 4, then
    // track 1.
    std::vector<Track> tracks;
    tracks.reserve(rows.size());
    for (int row : rows) {
        if (row >= 0 && static_cast<std::size_t>(row) < playlist.tracks.size()) {
            tracks.push_back(playlist.tracks[static_cast<std::size_t>(row)]);
        }
    }
    return tracks;
}

// What the clipboard offers: Velmora's tracks (nothing when its block is not theirs), or files
// (damaged when their list does not fit in its block).
struct ClipboardContent {
    // Set whenever the private format is present, even if its block cannot be read; paste then
    // never falls back to files.
    bool hasTrackFormat = false;
    // Left empty when the block could not be locked or the bytes did not decode.
    std::optional<std::vector<Track>> tracks;
    std::vector<std::wstring> files;
    // Only looked at when the private format is absent.
    bool filesDamaged = false;
};

// Every block is read within the size the clipboard gives for it, and the clipboard is closed again
// on every way out, exceptions included, before anything is done with what was read.
bool ReadClipboard(HWND window, ClipboardContent& content) {
    const ClipboardSession clipboard(window);
    if (!clipboard.IsOpen()) {
        return false;
    }
    const UINT format = GetTrackClipboardFormat();
    // A format of 0 means registration failed; then only files are looked for.
    if (format != 0 && IsClipboardFormatAvailable(format)) {
        content.hasTrackFormat = true;
        const LockedGlobalBlock block(GetClipboardData(format));
        if (block.Data() != nullptr) {
            // The view is bounded by the block's own size, so decoding cannot read past it.
            const std::string_view bytes(static_cast<const char*>(block.Data()), block.Size());
            content.tracks = DecodeClipboardTracks(bytes);
        }
        // The private format wins: when it is present, the clipboard is not read as files too.
        return true;
    }
    if (IsClipboardFormatAvailable(CF_HDROP)) {
        // GetDroppedPaths gives no value when the list does not fit its block.
        std::optional<std::vector<std::wstring>> files = GetDroppedPaths(static_cast<HDROP>(GetClipboardData(CF_HDROP)));
        content.filesDamaged = !files;
        if (files) {
            content.files = std::move(*files);
        }
    }
    // True with empty content means the clipboard opened but held neither form; PasteTracks
    // reports that as no tracks.
    return true;
}

int GetFocusedTrackRow(HWND listView) {
    // A start of -1 with LVNI_FOCUSED asks for the focused item from the top; the result is -1
    // when no item has focus.
    return static_cast<int>(
        SendMessageW(listView, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED, 0)));
}

void ShowChangedTracks(MainWindowState& state, const LibraryChange& change) {
    // The list is rebuilt before the selection is restored, so the restored rows exist in the new
    // list.
    MarkAppStateDirty();
    RefreshSelectedTrackList(state);
    RestoreTrackSelection(state, change.rowsToSelect);
    SetFocus(state.trackPane.list);
}

}  // namespace

UINT GetTrackClipboardFormat() {
    // Registered once, on the first call; the value is 0 if registration failed.
    static const UINT format = RegisterClipboardFormatW(TrackClipboardFormatName);
    return format;
}

bool CopySelectedTracks(MainWindowState& state) {
    const Playlist* playlist = GetSelectedPlaylist();
    if (playlist == nullptr) {
        return false;
    }
    const std::vector<int> rows = GetSelectedTrackIndices(state.trackPane);
    if (rows.empty()) {
        return false;
    }
    // All three forms are built before the clipboard is opened; the text holds each path followed
    // by CRLF, so two rows give "a.mp3\r\nb.mp3\r\n".
    const std::string bytes = EncodeTracksForClipboard(playlist->tracks, rows);
    const std::vector<std::wstring> files = GetExistingTrackPaths(rows);
    std::wstring text;
    for (int row : rows) {
        text += playlist->tracks[static_cast<std::size_t>(row)].path;
        text += L"\r\n";
    }
    bool copied = false;
    {
        const ClipboardSession clipboard(state.window);
        // EmptyClipboard makes the window the clipboard's owner; if it fails, nothing is placed
        // and the copy counts as failed.
        if (clipboard.IsOpen() && EmptyClipboard()) {
            copied = PutOnClipboard(GetTrackClipboardFormat(), CopyToGlobalBlock(bytes.data(), bytes.size()));
            // The other forms are for other programs: the tracks are on the clipboard without them.
            if (copied && !files.empty()) {
                PutOnClipboard(CF_HDROP, CreateFileDropBlock(files));
            }
            if (copied) {
                // The size includes the terminating null: 10 characters take 22 bytes.
                PutOnClipboard(CF_UNICODETEXT, CopyToGlobalBlock(text.c_str(), (text.size() + 1) * sizeof(wchar_t)));
            }
        }
    }
    // The session's scope has ended, so the clipboard is closed before the message box shows.
    if (!copied) {
        ShowClipboardMessage(state.window, UiText::ClipboardUnavailable, MB_ICONERROR);
    }
    return copied;
}

void CutSelectedTracks(MainWindowState& state) {
    // Tracks are deleted only after a successful copy, so a failed clipboard never loses them.
    if (!CopySelectedTracks(state)) {
        return;
    }
    DeleteTrackRowsAsStep(state, LibraryStepKind::CutTracks, GetSelectedTrackIndices(state.trackPane));
}

void PasteTracks(MainWindowState& state) {
    HWND window = state.window;
    ClipboardContent content;
    if (!ReadClipboard(window, content)) {
        ShowClipboardMessage(window, UiText::ClipboardUnavailable, MB_ICONERROR);
        return;
    }
    // A damaged file list matters only when the private format is absent.
    if (!content.hasTrackFormat && content.filesDamaged) {
        ShowClipboardMessage(window, UiText::FileListDamaged, MB_ICONERROR);
        return;
    }
    // A file list ends the paste here; the rest of the function handles only the private format.
    if (!content.hasTrackFormat && !content.files.empty()) {
        AddDroppedFiles(state, content.files);
        return;
    }
    // Reached when the private format did not decode or holds no tracks, or when the clipboard
    // held no usable form.
    if (!content.tracks || content.tracks->empty()) {
        ShowClipboardMessage(window, UiText::ClipboardNotTracks, MB_ICONINFORMATION);
        return;
    }
    const Playlist* playlist = GetSelectedPlaylist();
    if (playlist == nullptr) {
        ShowClipboardMessage(window, UiText::CreatePlaylistFirst, MB_ICONINFORMATION);
        return;
    }
    std::vector<Track> tracks = std::move(*content.tracks);
    // ResolveDuplicateTracks may remove tracks from the list; false, or an empty list, ends the
    // paste without a message.
    if (!ResolveDuplicateTracks(window, playlist->tracks, tracks) || tracks.empty()) {
        return;
    }
    const int index = currentLibrary.selectedPlaylistIndex;
    // The focused row, turned into a track index, sets the insertion point through GetPasteRow,
    // with the playlist's size as the bound.
    const int row = GetPasteRow(GetTrackIndexOfRow(state.trackPane, GetFocusedTrackRow(state.trackPane.list)),
                                static_cast<int>(playlist->tracks.size()));
    const std::vector<int> selection = GetSelectedTrackIndices(state.trackPane);
    // The selected playlist and its current selection go in as the step's focus, with the number
    // of pasted tracks.
    const LibraryChange change =
        RunLibraryStep(LibraryStepKind::PasteTracks, static_cast<int>(tracks.size()), LibraryFocus{index, selection},
                       [&](Library& library) { return InsertTracks(library, index, row, std::move(tracks)); });
    if (change.applied) {
        ShowChangedTracks(state, change);
    }
}

void AddSelectedTracksToPlaylist(MainWindowState& state, int playlistIndex, bool move) {
    const Playlist* source = GetSelectedPlaylist();
    // Copying into the selected playlist itself is allowed; moving into it is refused below.
    if (source == nullptr || !IsValidPlaylistIndex(currentLibrary, playlistIndex)) {
        return;
    }
    const int sourceIndex = currentLibrary.selectedPlaylistIndex;
    std::vector<int> rows = GetSelectedTrackIndices(state.trackPane);
    if (rows.empty() || (move && sourceIndex == playlistIndex)) {
        return;
    }
    // Skipped duplicates stay where they are, even in a move.
    std::vector<Track> tracks = GetTracksAtRows(*source, rows);
    // This is worked out from the unchanged tracks before resolution, one flag for each position
    // in rows.
    const std::vector<bool> present =
        FindTracksAlreadyPresent(currentLibrary.playlists[static_cast<std::size_t>(playlistIndex)].tracks, tracks);
    // Resolution gets a copy, so tracks and present stay aligned with rows.
    std::vector<Track> kept = tracks;
    if (!ResolveDuplicateTracks(state.window, currentLibrary.playlists[static_cast<std::size_t>(playlistIndex)].tracks,
                                kept)) {
        return;
    }
    if (kept.size() != tracks.size()) {
        // When resolution dropped tracks, rows are cut to those whose tracks were not already
        // present: rows {2,5,7} with present {false,true,false} become {2,7}.
        std::vector<int> keptRows;
        for (std::size_t position = 0; position < rows.size(); ++position) {
            if (!present[position]) {
                keptRows.push_back(rows[position]);
            }
        }
        rows = std::move(keptRows);
    }
    if (rows.empty()) {
        return;
    }
    const LibraryChange change = RunLibraryStep(
        move ? LibraryStepKind::MoveToPlaylist : LibraryStepKind::CopyToPlaylist, static_cast<int>(rows.size()),
        LibraryFocus{sourceIndex, rows},
        [&](Library& library) { return CopyTracksToPlaylist(library, sourceIndex, rows, playlistIndex, move); });
    if (!change.applied) {
        return;
    }
    MarkAppStateDirty();
    // The user stays with the playlist they were in; a move leaves it shorter, and a copy onto the
    // playlist itself longer.
    if (move || playlistIndex == sourceIndex) {
        RefreshSelectedTrackList(state);
    }
    // The status bar is refreshed on every applied step, even when the track list is not.
    RefreshStatusBar(state);
}

void CreatePlaylistFromSelectedTracks(MainWindowState& state) {
    const Playlist* source = GetSelectedPlaylist();
    if (source == nullptr) {
        return;
    }
    const int sourceIndex = currentLibrary.selectedPlaylistIndex;
    const std::vector<int> rows = GetSelectedTrackIndices(state.trackPane);
    if (rows.empty()) {
        return;
    }
    Playlist playlist;
    // The new playlist gets copies of the selected tracks, in selection order.
    playlist.tracks = TrackList(GetTracksAtRows(*source, rows));
    // Undone, the step shows the playlist the tracks came from with them selected.
    const LibraryChange change =
        RunLibraryStep(LibraryStepKind::NewPlaylist, 1, LibraryFocus{sourceIndex, rows}, [&](Library& library) {
            // The name is made from the library that the step passes in, so it is checked against
            // the playlists the step changes.
            playlist.name = MakeNewPlaylistName(library);
            return AddImportedPlaylist(library, std::move(playlist));
        });
    if (change.applied) {
        // The new playlist is then shown in both panes, with its name open for editing.
        ShowNewPlaylistForNaming(state);
    }
}
