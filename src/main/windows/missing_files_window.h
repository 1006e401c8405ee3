#pragma once

// The Find Missing Files window: the missing entries of the selected playlist or of all playlists,
// grouped by folder, and the ways to repair them, each previewed before it applies as one step
// the user can undo: replacing a folder, searching a folder (on a worker, with Cancel), choosing
// among equal candidates, and removing chosen entries from their playlists. The missing entries
// are looked up on a worker too, on opening, on a change of scope and after every repair: a large
// library on a slow disk takes seconds to ask.

#include "library/missing_tracks.h"
#include "playlist/audio_file_paths.h"
#include "main/win32/secondary_window.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

inline constexpr int MissingScopeSelectedId = 5601;
inline constexpr int MissingScopeAllId = 5602;
inline constexpr int MissingListId = 5603;
inline constexpr int MissingFolderComboId = 5604;
inline constexpr int MissingReplaceButtonId = 5605;
inline constexpr int MissingSearchButtonId = 5606;
inline constexpr int MissingByTagsCheckId = 5607;
inline constexpr int MissingCancelButtonId = 5608;
inline constexpr int MissingChooseButtonId = 5609;
inline constexpr int MissingProgressTextId = 5610;
inline constexpr int MissingRemoveButtonId = 5611;
inline constexpr int MissingCloseButtonId = 5612;
// The Choose File menu's candidate i is command MissingChooseCandidateBase + i.
inline constexpr int MissingChooseCandidateBase = 5700;
inline constexpr int MaximumChoiceCandidates = 50;

// Posted by the search worker: files listed so far (wParam).
inline constexpr UINT MessageMissingSearchProgress = WM_APP + 12;
// Posted by the search worker when it has ended (lParam: its MissingSearchResult, which the window deletes).
inline constexpr UINT MessageMissingSearchDone = WM_APP + 13;

// Posted by the lookup worker when it has ended (lParam: its MissingLookupResult, which the window deletes).
inline constexpr UINT MessageMissingLookupDone = WM_APP + 14;

// What a lookup found: the missing entries in folder order, and their folders to offer.
struct MissingLookupResult {
    std::vector<MissingTrack> missing;
    std::vector<MissingFolder> folders;
};

// What a search found: one match per missing entry, in the window's order.
struct MissingSearchResult {
    bool cancelled = false;
    FolderListingOutcome outcome = FolderListingOutcome::Listed;
    std::size_t candidateCount = 0;
    std::vector<TrackMatch> matches;
};

// One row of the list: a missing entry and what a search proposed for it.
struct MissingFilesRow {
    MissingTrack entry;
    TrackMatch match;
};

struct MissingFilesWindowState {
    SecondaryWindowFrame frame;
    HWND window = nullptr;
    HWND list = nullptr;
    HWND folderCombo = nullptr;
    HWND progressText = nullptr;
    bool allPlaylists = false;
    std::vector<MissingFilesRow> rows;  // row i of the list
    std::vector<MissingFolder> folders; // entry i of the combo box
    std::thread searchWorker;
    std::shared_ptr<std::atomic<bool>> cancelSearch;
    std::thread lookupWorker;
    std::shared_ptr<std::atomic<bool>> cancelLookup;
    // Proposals a search made that its repair left open (ties), shown again on their rows when the
    // lookup after the repair ends.
    std::vector<MissingFilesRow> keptProposals;
};

// The open window's state, or null.
MissingFilesWindowState* FindMissingFilesWindow();

void ShowMissingFilesWindow(HWND owner);

LRESULT CALLBACK MissingFilesWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
