#pragma once

// Missing files in the track list: the shown playlist's files are looked up on a worker thread (a
// network drive can take seconds per file), the answers come back as posted messages and are kept
// for the session, and a missing track's row is drawn grey with a mark that needs no colour.

#include "main/panes/main_window_state.h"

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Posted by the worker: a batch of answers (lParam: a MissingCheckBatch the window deletes).
inline constexpr UINT MessageMissingCheckAnswers = WM_APP + 10;
// Posted by the worker when it has asked about every path (wParam: its generation).
inline constexpr UINT MessageMissingCheckDone = WM_APP + 11;

// Answers from the worker, in the order asked.
struct MissingCheckBatch {
    std::uint64_t generation = 0;
    std::vector<std::wstring> paths;
    std::vector<bool> exists;
};

// The mark before a missing track's first cell; a letter every font has, so it shows in both
// languages, and no colour is needed to see it.
inline constexpr wchar_t MissingTrackMark[] = L"\u00D7 ";

// Starts asking about the shown playlist's files not yet known; a worker already running asks
// about them when it ends. Recounts the shown playlist's missing tracks from what is known.
void CheckShownTrackFiles(MainWindowState& state);

// Forgets every answer and asks again for the shown playlist (F5); the caller counts the status
// line again.
void CheckTrackFilesAgain(MainWindowState& state);

// Takes a batch of answers: the list repaints. True when the count of missing tracks changed, for
// the caller to show in the status line.
bool TakeMissingCheckAnswers(MainWindowState& state, MissingCheckBatch* batch);

// The worker has ended: joined, and started again when the shown playlist changed meanwhile. True
// when the shown playlist's missing tracks were counted again, for the caller to show.
bool FinishMissingCheck(MainWindowState& state, std::uint64_t generation);

// Stops the worker and waits for it; answers still posted are dropped. For WM_DESTROY.
void StopMissingCheck(MainWindowState& state);

// Whether path is known to be missing; unknown paths and web addresses are not.
bool IsTrackFileKnownMissing(const MissingFileCheck& check, const std::wstring& path);

// NM_CUSTOMDRAW of the track list: a missing track's row in grey text.
LRESULT DrawTrackListRow(const MainWindowState& state, NMLVCUSTOMDRAW& draw);

// LVN_GETDISPINFOW after the cell is filled: a missing track's first cell starts with the mark.
void MarkMissingTrackCell(const MainWindowState& state, NMLVDISPINFOW& request);
