#include "main/session/session.h"

std::vector<PlaylistGroup> playlistGroups{PlaylistGroup{0, L"New", true}};
int nextGroupId = 1;
std::vector<Playlist> playlists{Playlist{L"New Playlist", L"", 0, {}, false}};
int selectedPlaylistIndex = 0;
std::vector<SendToApplication> sendToApplications;
std::vector<TrackColumnConfig> trackColumnConfigs = MakeDefaultTrackColumnConfigs();
ExtinfFormatPreset extinfFormatPreset = ExtinfFormatPreset::ArtistTitle;
std::wstring customExtinfFormat = DefaultCustomExtinfFormat;
AppLanguage languageSetting = AppLanguage::English;
AppLanguage activeLanguage = AppLanguage::English;
bool expandOnlyOneGroup = false;
int splitterX = DefaultSplitterX;
int savedWindowX = 0;
int savedWindowY = 0;
bool hasSavedWindowPosition = false;
int savedWindowWidth = DefaultWindowWidth;
int savedWindowHeight = DefaultWindowHeight;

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
