#include "main/panes/track_import.h"

#include "main/panes/duplicate_tracks.h"
#include "main/panes/playlist_pane.h"
#include "main/panes/track_pane.h"
#include "main/session/app_session.h"
#include "main/session/session.h"
#include "main/win32/ui_seam.h"
#include "playlist/playlist.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <exception>
#include <iterator>
#include <utility>

namespace {

// Files are only read, so the dialogs offer no read-only box.
constexpr DWORD AudioDialogFlags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                                   OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
constexpr DWORD PlaylistDialogFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
constexpr int NewPlaylistButtonId = 1001;
constexpr int AppendButtonId = 1002;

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

// Asks with buttons named by what they do; a message box with Yes, No and Cancel explained in its
// text stands in where the system has no task dialog.
PlaylistLoadMode AskNewPlaylistOrAppend(HWND window, const std::wstring& filePath) {
    const TASKDIALOG_BUTTON choices[] = {
        {NewPlaylistButtonId, T(UiText::NewPlaylistButton)},
        {AppendButtonId, T(UiText::AppendButton)},
    };
    const int button = AskBetweenTwoChoices(window, WindowTitle, T(UiText::LoadPlaylistPrompt) + filePath,
                                            T(UiText::LoadPlaylistOptions), choices, T(UiText::Cancel),
                                            NewPlaylistButtonId);
    switch (button) {
    case NewPlaylistButtonId:
        return PlaylistLoadMode::NewPlaylist;
    case AppendButtonId:
        return PlaylistLoadMode::AppendToCurrent;
    default:
        return PlaylistLoadMode::Cancel;
    }
}

}  // namespace

bool AddAudioTracksFromPaths(const std::vector<std::wstring>& paths) {
    if (GetSelectedPlaylist() == nullptr) {
        return false;
    }
    std::vector<Track> tracks;
    for (const std::wstring& path : paths) {
        if (IsSupportedAudioPath(path)) {
            tracks.push_back(CreateTrackFromFile(path));
        }
    }
    const MainWindowState* window = FindMainWindowState();
    if (!ResolveDuplicateTracks(window != nullptr ? window->window : nullptr, GetSelectedPlaylist()->tracks, tracks)) {
        return false;
    }
    const int index = currentLibrary.selectedPlaylistIndex;
    return RunLibraryStep(LibraryStepKind::AddTracks, static_cast<int>(tracks.size()), LibraryFocus{index, {}},
                          [&](Library& library) { return AddTracks(library, index, std::move(tracks)); })
        .applied;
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
        return AskNewPlaylistOrAppend(window, filePath);
    }
    const std::wstring question = T(UiText::LoadNewPlaylistPrompt) + filePath;
    return ShowMessageBox(window, question, WindowTitle, MB_ICONQUESTION | MB_OKCANCEL) == IDOK
               ? PlaylistLoadMode::NewPlaylist
               : PlaylistLoadMode::Cancel;
}

void ImportPlaylistFile(MainWindowState& state, const std::wstring& filePath) {
    HWND window = state.window;
    const PlaylistLoadMode mode = ChoosePlaylistLoadMode(window, filePath);
    if (mode == PlaylistLoadMode::Cancel) {
        return;
    }
    Playlist loaded;
    try {
        loaded = LoadPlaylist(filePath);
    } catch (const std::exception&) {
        // The reader's own English sentence is for the command-line tool, not for this window.
        ShowMainMessage(window, UiText::LoadM3U8Failed, MB_ICONERROR);
        return;
    }
    if (mode == PlaylistLoadMode::NewPlaylist) {
        RunLibraryStep(LibraryStepKind::ImportPlaylist, 1, GetPlaylistFocus(),
                       [&](Library& library) { return AddImportedPlaylist(library, std::move(loaded)); });
        MarkAppStateDirty();
        RefreshPanes(state);
        return;
    }
    const int index = currentLibrary.selectedPlaylistIndex;
    std::vector<Track> entries(loaded.tracks.begin(), loaded.tracks.end());
    if (!ResolveDuplicateTracks(window, GetSelectedPlaylist()->tracks, entries)) {
        return;
    }
    if (entries.empty() && !loaded.tracks.empty()) {
        return;  // every entry was skipped
    }
    if (entries.size() != loaded.tracks.size()) {
        loaded.tracks = TrackList(std::move(entries));
    }
    if (!RunLibraryStep(LibraryStepKind::AppendTracks, static_cast<int>(loaded.tracks.size()), LibraryFocus{index, {}},
                        [&](Library& library) { return AppendImportedTracks(library, index, loaded.tracks); })
             .applied) {
        return;
    }
    MarkAppStateDirty();
    RefreshSelectedTrackList(state);
}

void AddDroppedFiles(MainWindowState& state, const std::vector<std::wstring>& paths) {
    bool toldToCreatePlaylist = false;
    // Audio files dropped together are one step; a playlist file among them comes in its place.
    std::vector<std::wstring> audioPaths;
    const auto addAudioFiles = [&] {
        if (audioPaths.empty()) {
            return;
        }
        if (AddAudioTracksFromPaths(audioPaths)) {
            MarkAppStateDirty();
            RefreshSelectedTrackList(state);
        } else if (GetSelectedPlaylist() == nullptr && !toldToCreatePlaylist) {
            ShowMainMessage(state.window, UiText::CreatePlaylistFirst, MB_ICONINFORMATION);
            toldToCreatePlaylist = true;
        }
        audioPaths.clear();
    };
    for (const std::wstring& path : paths) {
        if (IsPlaylistPath(path)) {
            addAudioFiles();
            ImportPlaylistFile(state, path);
        } else if (IsSupportedAudioPath(path)) {
            audioPaths.push_back(path);
        }
    }
    addAudioFiles();
}

void HandleDroppedFiles(MainWindowState& state, HDROP drop) {
    POINT point{};
    const bool inClient = DragQueryPoint(drop, &point) != FALSE;
    if (inClient && IsPointInTrackPane(state, point)) {
        AddDroppedFiles(state, GetDroppedPaths(drop));
    }
    DragFinish(drop);
}

std::vector<std::wstring> GetDroppedPaths(HDROP drop) {
    std::vector<std::wstring> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        const UINT length = DragQueryFileW(drop, index, nullptr, 0);
        std::wstring path(static_cast<std::size_t>(length) + 1, L'\0');
        path.resize(DragQueryFileW(drop, index, path.data(), length + 1));
        paths.push_back(std::move(path));
    }
    return paths;
}
