#pragma once

// The export window: before anything is written the user picks a profile and sees the first lines of
// what will be written and every problem; for Export All also which playlists go, and into which
// folder. The window only chooses; the writing follows once it is closed.

#include "main/win32/secondary_window.h"
#include "playlist/playlist.h"

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

inline constexpr int ExportScopeComboId = 6001;
inline constexpr int ExportFolderEditId = 6002;
inline constexpr int ExportBrowseButtonId = 6003;
inline constexpr int ExportFileTextId = 6004;
inline constexpr int ExportProfileComboId = 6005;
inline constexpr int ExportPreviewTextId = 6006;
inline constexpr int ExportProblemListId = 6007;
inline constexpr int ExportButtonId = 6008;
inline constexpr int ExportCancelButtonId = 6009;

// How many lines of the file the window shows, and how many problems it lists before a last line
// counts the rest.
inline constexpr std::size_t ExportPreviewLineCount = 12;
inline constexpr std::size_t MaximumListedExportProblems = 500;

// What the user chose; accepted is false when the window was closed without Export.
struct ExportChoice {
    bool accepted = false;
    std::wstring folder;                  // Export All: the folder, as a full path
    std::vector<int> playlistIndices;     // the library's playlist of each file's playlistIndex
    std::vector<FolderExportFile> files;  // built with the chosen profile; one for a single playlist
};

// The open window's own state.
struct ExportWindowState {
    SecondaryWindowFrame frame;
    HWND window = nullptr;
    HWND scopeCombo = nullptr;  // Export All only
    HWND folderEdit = nullptr;  // Export All only
    HWND fileText = nullptr;    // a single playlist only
    HWND profileCombo = nullptr;
    HWND previewText = nullptr;
    HWND problemList = nullptr;
    HWND exportButton = nullptr;
    bool exportsAll = false;
    int playlistIndex = -1;          // a single playlist: which one, and the file chosen for it
    std::wstring filePath;
    std::wstring proposedFolder;     // Export All: the folder the window opens with
    std::vector<int> scopeGroupIds;  // the groups listed after "All playlists", in their order
    ExportChoice shown;              // what Export would write now
    std::size_t problemCount = 0;    // of shown
    ExportChoice* choice = nullptr;  // the caller's, filled by Export
};

ExportWindowState* FindExportWindow();

LRESULT CALLBACK ExportWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The Export M3U8 command: the plain export while the library has no profile; with profiles, the Save
// dialog and then the window for the file chosen, proposing the profile used last.
void ExportSelectedPlaylistWithProfile(HWND owner);

// The Export All Playlists command: the window, then every file written.
void ExportAllPlaylists(HWND owner);

// A problem as the window lists it, after the file's name when fileName is not empty. options are the
// export's, whose replaced folders a track may be outside.
std::wstring FormatExportProblem(const Playlist& playlist, const ExportProblem& problem, const std::wstring& fileName,
                                 const ExportOptions& options);
