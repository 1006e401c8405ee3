#include "main/panes/track_import.h"

#include "drag_drop/drag_drop.h"
#include "main/panes/duplicate_tracks.h"
#include "main/panes/folder_import.h"
#include "main/panes/metadata_job.h"
#include "main/panes/playlist_pane.h"
#include "main/panes/track_pane.h"
#include "main/session/app_session.h"
#include "main/session/session.h"
#include "main/win32/handle_owners.h"
#include "main/win32/ui_seam.h"
#include "playlist/playlist.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <iterator>
#include <optional>
#include <utility>

namespace {

// Files are only read, so the dialogs offer no read-only box.
constexpr DWORD AudioDialogFlags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                                   OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
constexpr DWORD PlaylistDialogFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
constexpr int NewPlaylistButtonId = 1001;
constexpr int AppendButtonId = 1002;
// A question or message about several files names this many of them, then how many more there are.
constexpr std::size_t NamedFilesShown = 5;

void ShowMainMessage(HWND window, UiText text, UINT style) {
    ShowMessageBox(window, T(text), WindowTitle, style);
}

// A cancel says nothing; a dialog that could not work (a selection too large for the buffer
// among them) says so.
void ReportDialogFailure(HWND window) {
    if (uiSeam.getCommonDialogError() != 0) {
        ShowMainMessage(window, UiText::OpenDialogFailed, MB_ICONERROR);
    }
}

// The folder and a name from a multiple selection as one path: the dialog gives an absolute
// folder and bare names, so joining with one separator is the whole normal form.
std::wstring JoinFolderAndName(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/') {
        return folder + name;
    }
    return folder + L'\\' + name;
}

// Where a dialog opens: the folder it last chose from, else the user's Music folder (empty, and so
// the system's choice, when there is none).
std::wstring GetDialogStartFolder(const std::wstring& lastFolder) {
    if (!lastFolder.empty()) {
        return lastFolder;
    }
    wchar_t music[MAX_PATH]{};
    return SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_MYMUSIC, nullptr, SHGFP_TYPE_CURRENT, music)) ? music : L"";
}

// The folder of the dialog's answer: the folder before several names, or the one path's parent.
std::wstring GetChosenFolder(const std::vector<wchar_t>& buffer) {
    const std::wstring first = buffer.data();
    if (first.size() + 1 < buffer.size() && buffer[first.size() + 1] != L'\0') {
        return first;
    }
    const std::size_t separator = first.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        return L"";
    }
    // A drive's root keeps its separator: "C:" alone would mean the drive's current folder.
    return first.substr(0, separator == 2 && first[1] == L':' ? 3 : separator);
}

// The import question's check box: whether the files' tags are read after the import, as last chosen.
QuestionCheckBox MakeReadTagsCheckBox() {
    return QuestionCheckBox{T(UiText::ReadTagsAfterImportOption), currentLibrary.readTagsAfterImport};
}

// An import goes ahead: the check box's state is the choice from now on. A cancel changes nothing.
void RememberReadTagsChoice(const QuestionCheckBox& checkBox, PlaylistLoadMode mode) {
    if (mode != PlaylistLoadMode::Cancel && ChangesLibrary(SetReadTagsAfterImport(currentLibrary, checkBox.checked))) {
        MarkAppStateDirty();
    }
}

// Asks with buttons named by what they do; a message box with Yes, No and Cancel explained in its
// text stands in where the system has no task dialog.
PlaylistLoadMode AskNewPlaylistOrAppend(HWND window, const std::wstring& question, UiText options) {
    const TASKDIALOG_BUTTON choices[] = {
        {NewPlaylistButtonId, T(UiText::NewPlaylistButton)},
        {AppendButtonId, T(UiText::AppendButton)},
    };
    QuestionCheckBox readTags = MakeReadTagsCheckBox();
    const int button = AskBetweenTwoChoices(window, WindowTitle, question, T(options), choices, T(UiText::Cancel),
                                            NewPlaylistButtonId, &readTags);
    PlaylistLoadMode mode = PlaylistLoadMode::Cancel;
    if (button == NewPlaylistButtonId) {
        mode = PlaylistLoadMode::NewPlaylist;
    } else if (button == AppendButtonId) {
        mode = PlaylistLoadMode::AppendToCurrent;
    }
    RememberReadTagsChoice(readTags, mode);
    return mode;
}

// With no playlist selected the one way in is a new playlist: that button, or Cancel.
PlaylistLoadMode AskNewPlaylistOnly(HWND window, const std::wstring& question) {
    QuestionCheckBox readTags = MakeReadTagsCheckBox();
    const PlaylistLoadMode mode = AskToConfirm(window, WindowTitle, question,
                                               {NewPlaylistButtonId, T(UiText::NewPlaylistButton)}, T(UiText::Cancel),
                                               &readTags)
                                      ? PlaylistLoadMode::NewPlaylist
                                      : PlaylistLoadMode::Cancel;
    RememberReadTagsChoice(readTags, mode);
    return mode;
}

// The first few paths, one a line, then how many more there are.
std::wstring ListSomePaths(const std::vector<std::wstring>& paths) {
    std::wstring list;
    const std::size_t shown = std::min(paths.size(), NamedFilesShown);
    for (std::size_t index = 0; index < shown; ++index) {
        list += (index == 0 ? L"" : L"\n") + paths[index];
    }
    if (paths.size() > shown) {
        list += FillCountPlaceholder(T(UiText::MorePlaylistFiles), L"{count}", paths.size() - shown);
    }
    return list;
}

enum class PlaylistImportOutcome : std::uint32_t {
    Imported,
    Skipped,  // nothing to add to, or every entry skipped or cancelled in the duplicate question
    Unreadable,
};

// Brings in one playlist file as mode says; an unreadable file is left for the caller to report.
PlaylistImportOutcome ImportPlaylistFileAs(MainWindowState& state, const std::wstring& filePath, PlaylistLoadMode mode) {
    HWND window = state.window;
    if (mode == PlaylistLoadMode::Cancel ||
        (mode == PlaylistLoadMode::AppendToCurrent && GetSelectedPlaylist() == nullptr)) {
        return PlaylistImportOutcome::Skipped;
    }
    Playlist loaded;
    try {
        loaded = LoadPlaylist(filePath);
    } catch (const std::exception&) {
        // The reader's own English sentence is for the command-line tool, not for this window.
        return PlaylistImportOutcome::Unreadable;
    }
    // The tags are read before the tracks go in, so that the import and its tags are one step.
    const bool readTags = currentLibrary.readTagsAfterImport && !loaded.tracks.empty();
    if (mode == PlaylistLoadMode::AppendToCurrent || readTags) {
        std::vector<Track> entries(loaded.tracks.begin(), loaded.tracks.end());
        if (mode == PlaylistLoadMode::AppendToCurrent) {
            if (!ResolveDuplicateTracks(window, GetSelectedPlaylist()->tracks, entries)) {
                return PlaylistImportOutcome::Skipped;
            }
            if (entries.empty() && !loaded.tracks.empty()) {
                return PlaylistImportOutcome::Skipped;  // every entry was skipped
            }
        }
        if (readTags) {
            ReadTrackTagsWithProgress(window, entries);
        }
        if (readTags || entries.size() != loaded.tracks.size()) {
            loaded.tracks = TrackList(std::move(entries));
        }
    }
    // Commands posted while the tags were read may have closed the window.
    MainWindowState* after = IsWindow(window) ? GetMainWindowState(window) : nullptr;
    if (after == nullptr) {
        return PlaylistImportOutcome::Skipped;
    }
    if (mode == PlaylistLoadMode::NewPlaylist) {
        RunLibraryStep(LibraryStepKind::ImportPlaylist, 1, GetPlaylistFocus(),
                       [&](Library& library) { return AddImportedPlaylist(library, std::move(loaded)); });
        MarkAppStateDirty();
        RefreshPanes(*after);
        return PlaylistImportOutcome::Imported;
    }
    const int index = currentLibrary.selectedPlaylistIndex;
    if (!RunLibraryStep(LibraryStepKind::AppendTracks, static_cast<int>(loaded.tracks.size()), LibraryFocus{index, {}},
                        [&](Library& library) { return AppendImportedTracks(library, index, loaded.tracks); })
             .applied) {
        return PlaylistImportOutcome::Skipped;
    }
    MarkAppStateDirty();
    RefreshSelectedTrackList(*after);
    return PlaylistImportOutcome::Imported;
}

// Adds tracks already read to the selected playlist as one step, after the duplicate question.
// False when no playlist is selected or nothing was added.
bool AddTracksToSelectedPlaylist(HWND owner, std::vector<Track> tracks) {
    if (GetSelectedPlaylist() == nullptr || tracks.empty()) {
        return false;
    }
    if (!ResolveDuplicateTracks(owner, GetSelectedPlaylist()->tracks, tracks) || tracks.empty()) {
        return false;
    }
    const int index = currentLibrary.selectedPlaylistIndex;
    return RunLibraryStep(LibraryStepKind::AddTracks, static_cast<int>(tracks.size()), LibraryFocus{index, {}},
                          [&](Library& library) { return AddTracks(library, index, std::move(tracks)); })
        .applied;
}

// Gives a drop back to the system.
struct FinishDrop {
    void operator()(HDROP drop) const { DragFinish(drop); }
};

}  // namespace

bool AddAudioTracksFromPaths(const std::vector<std::wstring>& paths) {
    if (GetSelectedPlaylist() == nullptr) {
        return false;
    }
    std::vector<std::wstring> audioPaths;
    for (const std::wstring& path : paths) {
        if (IsSupportedAudioPath(path)) {
            audioPaths.push_back(path);
        }
    }
    if (audioPaths.empty()) {
        return false;
    }
    const MainWindowState* window = FindMainWindowState();
    HWND owner = window != nullptr ? window->window : nullptr;
    std::optional<std::vector<Track>> tracks = ReadTracksWithProgress(owner, std::move(audioPaths));
    return tracks && AddTracksToSelectedPlaylist(owner, std::move(*tracks));
}

std::vector<std::wstring> SelectAudioFiles(HWND window) {
    std::vector<wchar_t> buffer(OpenDialogBufferLength, L'\0');
    OPENFILENAMEW dialog = MakeFileDialogRequest(window, T(UiText::AudioFilesFilter), buffer,
                                                 T(UiText::OpenAudioFilesTitle), nullptr, AudioDialogFlags);
    dialog.nFilterIndex = 1;
    const std::wstring startFolder = GetDialogStartFolder(lastAudioFolder);
    dialog.lpstrInitialDir = startFolder.empty() ? nullptr : startFolder.c_str();
    if (!uiSeam.getOpenFileName(&dialog)) {
        ReportDialogFailure(window);
        return {};
    }
    lastAudioFolder = GetChosenFolder(buffer);
    // One file: its path. Several: the folder, then each name, then an empty string.
    const wchar_t* first = buffer.data();
    const std::wstring firstText = first;
    const wchar_t* next = first + firstText.size() + 1;
    if (*next == L'\0') {
        return {firstText};
    }
    std::vector<std::wstring> paths;
    const wchar_t* end = buffer.data() + buffer.size();
    while (next < end && *next != L'\0') {
        const std::wstring name = next;
        paths.push_back(JoinFolderAndName(firstText, name));
        next += name.size() + 1;
    }
    return paths;
}

void OpenAudioFiles(MainWindowState& state) {
    HWND window = state.window;
    if (GetSelectedPlaylist() == nullptr) {
        ShowMainMessage(window, UiText::CreatePlaylistFirst, MB_ICONINFORMATION);
        return;
    }
    if (AddAudioTracksFromPaths(SelectAudioFiles(window))) {
        MarkAppStateDirty();
        RefreshSelectedTrackList(state);
    }
}

void ImportPlaylistFromDialog(MainWindowState& state) {
    HWND window = state.window;
    std::vector<wchar_t> buffer(OpenDialogBufferLength, L'\0');
    OPENFILENAMEW dialog = MakeFileDialogRequest(window, T(UiText::PlaylistFilesFilter), buffer,
                                                 T(UiText::ImportPlaylistTitle), L"m3u8", PlaylistDialogFlags);
    dialog.nFilterIndex = 1;
    const std::wstring startFolder = GetDialogStartFolder(lastPlaylistFolder);
    dialog.lpstrInitialDir = startFolder.empty() ? nullptr : startFolder.c_str();
    if (!uiSeam.getOpenFileName(&dialog)) {
        ReportDialogFailure(window);
        return;
    }
    lastPlaylistFolder = GetChosenFolder(buffer);
    ImportPlaylistFile(state, buffer.data());
}

PlaylistLoadMode ChoosePlaylistLoadMode(HWND window, const std::wstring& filePath) {
    if (GetSelectedPlaylist() != nullptr) {
        return AskNewPlaylistOrAppend(window, T(UiText::LoadPlaylistPrompt) + filePath, UiText::LoadPlaylistOptions);
    }
    return AskNewPlaylistOnly(window, T(UiText::LoadNewPlaylistPrompt) + filePath);
}

PlaylistLoadMode ChoosePlaylistsLoadMode(HWND window, const std::vector<std::wstring>& filePaths) {
    if (filePaths.empty()) {
        return PlaylistLoadMode::Cancel;
    }
    if (filePaths.size() == 1) {
        return ChoosePlaylistLoadMode(window, filePaths[0]);
    }
    const std::wstring names = ListSomePaths(filePaths);
    if (GetSelectedPlaylist() != nullptr) {
        const std::wstring question =
            FillCountPlaceholder(T(UiText::LoadPlaylistsPrompt), L"{count}", filePaths.size());
        return AskNewPlaylistOrAppend(window, question + names, UiText::LoadPlaylistsOptions);
    }
    return AskNewPlaylistOnly(
        window, FillCountPlaceholder(T(UiText::LoadNewPlaylistsPrompt), L"{count}", filePaths.size()) + names);
}

void ImportPlaylistFile(MainWindowState& state, const std::wstring& filePath) {
    const PlaylistLoadMode mode = ChoosePlaylistLoadMode(state.window, filePath);
    if (ImportPlaylistFileAs(state, filePath, mode) == PlaylistImportOutcome::Unreadable) {
        ShowMainMessage(state.window, UiText::LoadM3U8Failed, MB_ICONERROR);
    }
}

void AddDroppedFiles(MainWindowState& state, const std::vector<std::wstring>& paths) {
    HWND window = state.window;
    std::vector<std::wstring> playlistPaths;
    std::vector<std::wstring> audioPaths;
    for (const std::wstring& path : paths) {
        if (IsPlaylistPath(path)) {
            playlistPaths.push_back(path);
        } else if (IsSupportedAudioPath(path)) {
            audioPaths.push_back(path);
        }
    }
    // One question for every playlist file, before anything changes: Cancel leaves all as it was.
    const PlaylistLoadMode mode = ChoosePlaylistsLoadMode(window, playlistPaths);
    if (!playlistPaths.empty() && mode == PlaylistLoadMode::Cancel) {
        return;
    }
    // Audio files go to the selected playlist, or to one a playlist file before them makes.
    if (GetSelectedPlaylist() == nullptr && mode != PlaylistLoadMode::NewPlaylist) {
        if (!audioPaths.empty()) {
            ShowMainMessage(window, UiText::CreatePlaylistFirst, MB_ICONINFORMATION);
        }
        return;
    }
    std::vector<Track> read;
    if (!audioPaths.empty()) {
        std::optional<std::vector<Track>> tracks = ReadTracksWithProgress(window, std::move(audioPaths));
        if (!tracks) {
            return;
        }
        read = std::move(*tracks);
    }
    // Commands posted while the files were read may have closed the window.
    MainWindowState* after = IsWindow(window) ? GetMainWindowState(window) : nullptr;
    if (after == nullptr) {
        return;
    }

    // In the order given: audio files together are one step, and a playlist file comes in its place,
    // so audio after a playlist file loaded as a new playlist joins that playlist.
    bool toldToCreatePlaylist = false;
    std::vector<Track> audioRun;
    const auto addAudioRun = [&] {
        if (audioRun.empty()) {
            return;
        }
        if (AddTracksToSelectedPlaylist(window, std::move(audioRun))) {
            MarkAppStateDirty();
            RefreshSelectedTrackList(*after);
        } else if (GetSelectedPlaylist() == nullptr && !toldToCreatePlaylist) {
            ShowMainMessage(window, UiText::CreatePlaylistFirst, MB_ICONINFORMATION);
            toldToCreatePlaylist = true;
        }
        audioRun.clear();
    };
    std::vector<std::wstring> unreadable;
    std::size_t nextTrack = 0;
    for (const std::wstring& path : paths) {
        if (IsPlaylistPath(path)) {
            addAudioRun();
            // Reading a playlist's tags runs a loop, in which posted commands may close the window.
            after = IsWindow(window) ? GetMainWindowState(window) : nullptr;
            if (after == nullptr) {
                return;
            }
            if (ImportPlaylistFileAs(*after, path, mode) == PlaylistImportOutcome::Unreadable) {
                unreadable.push_back(path);
            }
        } else if (IsSupportedAudioPath(path) && nextTrack < read.size()) {
            audioRun.push_back(std::move(read[nextTrack++]));
        }
    }
    after = IsWindow(window) ? GetMainWindowState(window) : nullptr;
    if (after == nullptr) {
        return;
    }
    addAudioRun();
    // Said once for all: a single file as the Import command says it, several by name.
    if (!unreadable.empty()) {
        ShowMessageBox(window,
                       playlistPaths.size() == 1 ? std::wstring(T(UiText::LoadM3U8Failed))
                                                 : T(UiText::LoadM3U8Failed) + (L"\n\n" + ListSomePaths(unreadable)),
                       WindowTitle, MB_ICONERROR);
    }
}

void HandleDroppedFiles(MainWindowState& state, HDROP drop) {
    const OwnedHandle<HDROP, FinishDrop> release(drop);
    POINT point{};
    const bool inClient = DragQueryPoint(drop, &point) != FALSE;
    if (!inClient || !IsPointInTrackPane(state, point)) {
        return;
    }
    const std::optional<std::vector<std::wstring>> paths = GetDroppedPaths(drop);
    if (!paths) {
        ShowMainMessage(state.window, UiText::FileListDamaged, MB_ICONERROR);
        return;
    }
    AddDroppedFiles(state, *paths);
}

std::optional<std::vector<std::wstring>> GetDroppedPaths(HDROP drop) {
    const LockedGlobalBlock block(reinterpret_cast<HGLOBAL>(drop));
    if (block.Data() == nullptr) {
        return std::nullopt;
    }
    return ReadFileDropBlock(block.Data(), block.Size());
}
