/*
 * Defines the session's globals, starting from a first-run library in English with an empty
 * history and change tracking off, and small helpers that read them.
 */
#include "main/session/session.h"

Library currentLibrary = MakeFirstRunLibrary();
LibraryHistory libraryHistory;
AppLanguage activeLanguage = AppLanguage::English;

bool appStateDirty = false;
std::uint64_t appStateChangeCount = 0;
bool appStateTrackingEnabled = false;
bool oleDragDropAvailable = false;
std::wstring lastAudioFolder;
std::wstring lastPlaylistFolder;

const wchar_t* T(UiText id) {
    return GetUiText(id, activeLanguage);
}

Playlist* GetSelectedPlaylist() {
    return FindSelectedPlaylist(currentLibrary);
}

LibraryFocus GetPlaylistFocus() {
    // The index only, with no rows selected.
    return LibraryFocus{currentLibrary.selectedPlaylistIndex, {}};
}
