#pragma once

// The bridge between the live session and the state file, and the rule of when to save.

#include "app_state/app_state.h"

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

// Marks the session as changed; does nothing until start-up has shown the main window.
void MarkAppStateDirty();

// The main window's caption: "Velmora", with a mark while the library on disk is behind the window
// because a save failed (saved false), until a save succeeds. A null window is ignored.
void ShowWhetherSaved(HWND mainWindow, bool saved);

AppState CaptureCurrentAppState();

// Saves the session whether or not it changed; true on success, which leaves it clean, and a
// failure leaves it as it was and, when failure is not null, says why. The main window's caption
// shows whether the library on disk is behind the window.
bool WriteCurrentAppState(AppStateSaveFailure* failure = nullptr);

// True when nothing needed saving or the save succeeded; a failure leaves the session dirty.
bool SaveCurrentAppState();

// The timer's save, off the user-interface thread: a snapshot of the session is handed to a writer
// thread, which encodes, writes, flushes and replaces the state file as any save does. Only one
// write runs at a time, and the saves above wait for it; the dirty mark is cleared only when the
// write of the latest snapshot succeeded, so changes made meanwhile are saved by the next one.
// Starts writing the session when it has unsaved changes and no write runs; true when one started.
bool StartBackgroundSave();

// Whether a write has started and its result has not been taken yet.
bool IsBackgroundSaveRunning();

// Takes the result of a write that has ended: the dirty mark and the caption follow it. Does
// nothing while the write runs or when there is none.
void CollectBackgroundSave();

// Waits for a write in progress and takes its result, so that no other save overlaps it.
void WaitForBackgroundSave();

// What the last write took on the writer thread, in seconds: the encoding, writing, flushing and
// replacing that the timer no longer waits for.
double GetLastBackgroundWriteSeconds();


void ApplyLoadedAppState(AppState state);

// First-run values, and a clean session.
void ResetToDefaultAppState();

// Moves a remembered window position back onto a monitor, or forgets it; a window remembered
// larger than that monitor's work area is made as large as the work area and put inside it.
void KeepSavedWindowPositionOnScreen();

// Copies an unreadable state file beside itself as "state-unreadable-N.json", N the first number
// not yet taken, so that the next save cannot cost the user the library; a kept copy with the same
// bytes is named instead of making another. Returns the copy's path, or an empty path when no copy
// could be made.
std::filesystem::path KeepUnreadableStateFile(const std::filesystem::path& stateFilePath);

// The start-up warning for an unreadable state file: the reader's English reason (none when empty)
// and the kept copy (empty: none was made).
std::wstring FormatStateLoadFailedMessage(const std::string& reason, const std::filesystem::path& keptCopy);

// The start-up warning for a state file that loaded without some damaged members: one line for
// each, with the reader's English reason, and the kept copy of the file as it was (empty: none).
std::wstring FormatStateMembersDroppedMessage(const std::vector<DroppedStateMember>& dropped,
                                              const std::filesystem::path& keptCopy);

// The start-up warning for a folder that stands where the state file belongs.
std::wstring FormatStateFolderInTheWayMessage(const std::filesystem::path& stateFilePath);

// The question when the save at closing fails: why, and what Retry and Cancel do.
std::wstring FormatStateSaveFailedMessage(const AppStateSaveFailure& failure);
