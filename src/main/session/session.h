#pragma once

// The session: what the running program keeps beyond any one window, owned by the user-interface
// thread; nothing here is locked. A window's handles and short-lived state belong to that window.

#include "app_state/app_state.h"
#include "library/library.h"
#include "library/library_history.h"
#include "playlist/playlist.h"
#include "ui_text/ui_text.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

// Main window caption and the caption of the program's message boxes; never translated.
inline constexpr wchar_t WindowTitle[] = L"Velmora";

// The main window's class: the session finds the main window by it when it saves.
inline constexpr wchar_t WindowClassName[] = L"VelmoraWindow";
inline constexpr wchar_t OrganizerWindowClassName[] = L"VelmoraOrganizerWindow";
inline constexpr wchar_t SendToSettingsWindowClassName[] = L"VelmoraSendToSettingsWindow";
inline constexpr wchar_t SendToEditorWindowClassName[] = L"VelmoraSendToEditorWindow";
inline constexpr wchar_t TrackColumnsWindowClassName[] = L"VelmoraTrackColumnsWindow";
inline constexpr wchar_t ExtinfFormatWindowClassName[] = L"VelmoraExtinfFormatWindow";
inline constexpr wchar_t CustomExtinfEditorWindowClassName[] = L"VelmoraCustomExtinfEditorWindow";
inline constexpr wchar_t MetadataProgressWindowClassName[] = L"VelmoraMetadataProgressWindow";
inline constexpr wchar_t ExportWindowClassName[] = L"VelmoraExportWindow";
inline constexpr wchar_t ExportProfilesWindowClassName[] = L"VelmoraExportProfilesWindow";
inline constexpr wchar_t ExportProfileEditorWindowClassName[] = L"VelmoraExportProfileEditorWindow";
inline constexpr wchar_t FindWindowClassName[] = L"VelmoraFindWindow";
inline constexpr wchar_t MissingFilesWindowClassName[] = L"VelmoraMissingFilesWindow";

inline constexpr int ProgramIconResourceId = 101;

// The part of a remembered window that must stay on its monitor.
inline constexpr int MinimumVisibleTitleWidth = 120;
inline constexpr int VisibleTitleHeight = 32;

// Sent by a save to the main window, which writes into the library what only it holds (the
// track list's column widths as the user left them), so that the save is complete.
inline constexpr UINT MessageStoreWindowLayout = WM_APP + 6;
// Sent by the state writer thread to the main window when its write has ended.
inline constexpr UINT MessageBackgroundSaveDone = WM_APP + 7;
// Sent to the main window when the language now active changed: it shows its texts in it.
inline constexpr UINT MessageLanguageChanged = WM_APP + 12;

// The library the user works on: what a save writes and a load restores. It stays one global of
// the user-interface thread because every window shows a part of it and changes it only through
// the library's operations; nothing else owns it.
extern Library currentLibrary;
// The steps of this session the user can undo and redo; never saved.
extern LibraryHistory libraryHistory;
extern AppLanguage activeLanguage;  // the language of this run; the saved choice is currentLibrary.language

// Whether the library has changes not yet saved, and whether changes count yet: start-up turns
// counting on once the main window shows, so that its own sizing is no change. The timer, closing
// and the commands that save read them wherever they run.
extern bool appStateDirty;
// Counts MarkAppStateDirty calls, so a save of a snapshot knows whether changes came after it.
extern std::uint64_t appStateChangeCount;
extern bool appStateTrackingEnabled;
// Whether OLE started for this run; without it tracks cannot be dragged out. Known only to start-up,
// read by the track list when a drag begins.
extern bool oleDragDropAvailable;
// The folders the Open Audio Files and Import Playlist dialogs last chose from, each its own; empty
// until then, when they start in the user's Music folder. Kept for the run only.
extern std::wstring lastAudioFolder;
extern std::wstring lastPlaylistFolder;

// The library's selected playlist, or null.
Playlist* GetSelectedPlaylist();

// Runs operation(currentLibrary) as a step the user can undo, named by kind and count; undoFocus
// is what the panes show when it is undone. Returns the operation's change.
template <typename Operation>
LibraryChange RunLibraryStep(LibraryStepKind kind, int count, LibraryFocus undoFocus, Operation operation) {
    LibraryStep step = BeginLibraryStep(currentLibrary, kind, count, std::move(undoFocus));
    const LibraryChange change = operation(currentLibrary);
    KeepLibraryStep(libraryHistory, std::move(step), currentLibrary, change);
    return change;
}

// The selected playlist and no rows: what most playlist and group steps show when undone.
LibraryFocus GetPlaylistFocus();

// The text of id in the language of this run.
const wchar_t* T(UiText id);
