#pragma once

// The bridge between the live session and the state file, and the rule of when to save.

#include "app_state/app_state.h"

#include <filesystem>
#include <string>

// Marks the session as changed; does nothing until start-up has shown the main window.
void MarkAppStateDirty();

AppState CaptureCurrentAppState();

// Saves the session whether or not it changed; true on success, which leaves it clean, and a
// failure leaves it as it was and, when failure is not null, says why. The main window's caption
// shows whether the library on disk is behind the window.
bool WriteCurrentAppState(AppStateSaveFailure* failure = nullptr);

// True when nothing needed saving or the save succeeded; a failure leaves the session dirty.
bool SaveCurrentAppState();

void ApplyLoadedAppState(AppState state);

// First-run values, and a clean session.
void ResetToDefaultAppState();

// Moves a remembered window position back onto a monitor, or forgets it.
void KeepSavedWindowPositionOnScreen();

// Copies an unreadable state file beside itself as "state-unreadable-N.json", N the first number
// not yet taken, so that the next save cannot cost the user the library; a kept copy with the same
// bytes is named instead of making another. Returns the copy's path, or an empty path when no copy
// could be made.
std::filesystem::path KeepUnreadableStateFile(const std::filesystem::path& stateFilePath);

// The start-up warning for an unreadable state file: the reader's English reason (none when empty)
// and the kept copy (empty: none was made).
std::wstring FormatStateLoadFailedMessage(const std::string& reason, const std::filesystem::path& keptCopy);

// The start-up warning for a folder that stands where the state file belongs.
std::wstring FormatStateFolderInTheWayMessage(const std::filesystem::path& stateFilePath);

// The question when the save at closing fails: why, and what Retry and Cancel do.
std::wstring FormatStateSaveFailedMessage(const AppStateSaveFailure& failure);
