#pragma once

// The session: everything the running program keeps, owned by the user-interface thread. Every
// window of the main module reads and writes these by name; nothing here is locked.

#include "app_state/app_state.h"
#include "library/library.h"
#include "playlist/playlist.h"
#include "ui_text/ui_text.h"

#include <windows.h>

#include <string>
#include <vector>

// Main window caption and the caption of the program's message boxes; never translated.
inline constexpr wchar_t WindowTitle[] = L"Velmora";

inline constexpr wchar_t WindowClassName[] = L"VelmoraWindow";
inline constexpr wchar_t OrganizerWindowClassName[] = L"VelmoraOrganizerWindow";
inline constexpr wchar_t SendToSettingsWindowClassName[] = L"VelmoraSendToSettingsWindow";
inline constexpr wchar_t SendToEditorWindowClassName[] = L"VelmoraSendToEditorWindow";
inline constexpr wchar_t TrackColumnsWindowClassName[] = L"VelmoraTrackColumnsWindow";
inline constexpr wchar_t ExtinfFormatWindowClassName[] = L"VelmoraExtinfFormatWindow";
inline constexpr wchar_t CustomExtinfEditorWindowClassName[] = L"VelmoraCustomExtinfEditorWindow";
inline constexpr wchar_t MetadataProgressWindowClassName[] = L"VelmoraMetadataProgressWindow";

inline constexpr int ProgramIconResourceId = 101;
inline constexpr wchar_t ProgramVersionText[] = L"1.03";
inline constexpr wchar_t OnlineManualUrl[] = L"https://velmora.app/velmora/manual";

// Layout of the main window.
inline constexpr int SplitterWidth = 6;
inline constexpr int MinimumPaneWidth = 120;
inline constexpr int MinimumWindowWidth = 360;
inline constexpr int MinimumWindowHeight = 240;

// The part of a remembered window that must stay on its monitor.
inline constexpr int MinimumVisibleTitleWidth = 120;
inline constexpr int VisibleTitleHeight = 32;

inline constexpr UINT_PTR AppStateTimerId = 1;
inline constexpr UINT AppStateTimerIntervalMs = 60000;

// Work that must not run inside a list-view notification is posted back to the main window.
inline constexpr UINT MessageRefreshPlaylistList = WM_APP + 1;
inline constexpr UINT MessagePreparePlaylistLabelEdit = WM_APP + 2;  // wParam: playlist index
inline constexpr UINT MessageTogglePlaylistGroup = WM_APP + 3;       // wParam: group index
inline constexpr UINT MessageMetadataProgress = WM_APP + 4;
inline constexpr UINT MessageMetadataComplete = WM_APP + 5;

inline constexpr UINT CommandNewPlaylist = 1001;
inline constexpr UINT CommandRenamePlaylist = 1002;
inline constexpr UINT CommandDeletePlaylist = 1003;
inline constexpr UINT CommandExportM3U8 = 1004;
inline constexpr UINT CommandGetTrackMetadata = 1005;
inline constexpr UINT CommandDeleteTracks = 1006;
inline constexpr UINT CommandOpenTracksInExplorer = 1007;
inline constexpr UINT CommandShowTrackProperties = 1008;
inline constexpr UINT CommandOpenAudioFiles = 1009;
inline constexpr UINT CommandImportPlaylist = 1010;
inline constexpr UINT CommandExit = 1011;
inline constexpr UINT CommandOrganizePlaylists = 1012;
inline constexpr UINT CommandSendToApplications = 1013;
inline constexpr UINT CommandTrackColumns = 1014;
inline constexpr UINT CommandExtinfFormat = 1015;
inline constexpr UINT CommandAbout = 1016;
inline constexpr UINT CommandLanguageEnglish = 1017;
inline constexpr UINT CommandLanguageJapanese = 1018;
inline constexpr UINT CommandOnlineManual = 1019;
inline constexpr UINT CommandExpandOnlyOneGroup = 1020;
// Send To application i has command SendToApplicationCommandBase + i.
inline constexpr UINT SendToApplicationCommandBase = 12000;

enum class PlaylistListRowType : std::int32_t {
    Group = 0,
    Playlist = 1,
};

// One row of the playlist pane; row i of the list is entry i of visiblePlaylistRows.
struct PlaylistListRow {
    PlaylistListRowType type = PlaylistListRowType::Group;
    int groupIndex = -1;
    int playlistIndex = -1;  // -1 for a group row

    bool operator==(const PlaylistListRow&) const = default;
};

// The tracking tooltip of one list view: the cell it shows, if any.
struct ListTooltipState {
    HWND listView = nullptr;
    HWND tooltip = nullptr;
    int row = -1;
    int column = -1;
    std::wstring text;
};

// The library the user works on: what a save writes and a load restores. It stays one global of
// the user-interface thread because every window shows a part of it and changes it only through
// the library's operations; nothing else owns it.
extern Library currentLibrary;
extern AppLanguage activeLanguage;  // the language of this run; the saved choice is currentLibrary.language

// View and control state of the main window.
extern HWND mainWindow;
extern HWND playlistListView;
extern HWND trackListView;
extern HWND statusText;
extern HWND playlistTooltip;
extern HWND trackTooltip;
extern HMENU fileMenu;
extern HMENU playlistMenu;
extern HMENU trackMenu;
extern HMENU trackSendToMenu;
extern HMENU settingsMenu;
extern HMENU helpMenu;
extern HMENU languageMenu;
extern HFONT statusFont;
extern int statusHeight;
extern bool isDraggingSplitter;
extern int splitterDragOffset;
extern int splitterXAtDragStart;
extern std::vector<PlaylistListRow> visiblePlaylistRows;
extern std::vector<TrackColumnId> visibleTrackColumnIds;
extern ListTooltipState playlistTooltipState;
extern ListTooltipState trackTooltipState;
extern bool isRefreshingPlaylistList;
extern bool isRefreshingTrackList;
extern bool appStateDirty;
extern bool appStateTrackingEnabled;
extern bool oleDragDropAvailable;

// The text of id in the language of this run.
const wchar_t* T(UiText id);
