#include "main/session/session.h"

Library currentLibrary = MakeFirstRunLibrary();
AppLanguage activeLanguage = AppLanguage::English;

HWND mainWindow = nullptr;
HWND playlistListView = nullptr;
HWND trackListView = nullptr;
HWND statusText = nullptr;
HWND playlistTooltip = nullptr;
HWND trackTooltip = nullptr;
HMENU fileMenu = nullptr;
HMENU playlistMenu = nullptr;
HMENU trackMenu = nullptr;
HMENU trackSendToMenu = nullptr;
HMENU settingsMenu = nullptr;
HMENU helpMenu = nullptr;
HMENU languageMenu = nullptr;
HFONT statusFont = nullptr;
int statusHeight = 32;
bool isDraggingSplitter = false;
int splitterDragOffset = 0;
int splitterXAtDragStart = DefaultSplitterX;
std::vector<PlaylistListRow> visiblePlaylistRows;
std::vector<TrackColumnId> visibleTrackColumnIds;
ListTooltipState playlistTooltipState;
ListTooltipState trackTooltipState;
bool isRefreshingPlaylistList = false;
bool isRefreshingTrackList = false;
bool appStateDirty = false;
bool appStateTrackingEnabled = false;
bool oleDragDropAvailable = false;

const wchar_t* T(UiText id) {
    return GetUiText(id, activeLanguage);
}
