#include "main/session/session.h"

Library currentLibrary = MakeFirstRunLibrary();
AppLanguage activeLanguage = AppLanguage::English;

bool appStateDirty = false;
bool appStateTrackingEnabled = false;
bool oleDragDropAvailable = false;

const wchar_t* T(UiText id) {
    return GetUiText(id, activeLanguage);
}

Playlist* GetSelectedPlaylist() {
    return FindSelectedPlaylist(currentLibrary);
}
