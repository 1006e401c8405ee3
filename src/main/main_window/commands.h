#pragma once

// The main window's commands as one table: each command's id, text, handler, enable rule and
// keyboard shortcut. The table builds the menu bar and the two context menus, runs WM_COMMAND,
// and gives the shortcuts: the accelerator table the message loop applies, and the keys each list
// keeps for itself (F2, Delete, Ctrl+A act on the list that has the focus).

#include "main/panes/main_window_state.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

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
// Ctrl+A in the track list; a key only, no menu item.
inline constexpr UINT CommandSelectAllTracks = 1021;
inline constexpr UINT CommandUndo = 1022;
inline constexpr UINT CommandRedo = 1023;
// Ctrl+Shift+Z, Redo's second key; no menu item.
inline constexpr UINT CommandRedoAgain = 1024;
inline constexpr UINT CommandExportAllPlaylists = 1025;
inline constexpr UINT CommandExportProfiles = 1026;
// Sort By: the column with TrackColumnId c has CommandSortByColumnBase + c.
inline constexpr UINT CommandSortByColumnBase = 1140;
inline constexpr UINT CommandReverseOrder = 1156;
inline constexpr UINT CommandShuffleTracks = 1157;
inline constexpr UINT CommandFindTracks = 1158;
inline constexpr UINT CommandCutTracks = 1120;
inline constexpr UINT CommandCopyTracks = 1121;
inline constexpr UINT CommandPasteTracks = 1122;
inline constexpr UINT CommandRemoveDuplicates = 1123;
inline constexpr UINT CommandAddFolder = 1124;
// The Add to Playlist submenu: playlist i has command AddToPlaylistCommandBase + i; playlists beyond
// MaximumAddToPlaylistItems are not offered there (a drag still reaches them).
inline constexpr UINT AddToPlaylistCommandBase = 40000;
inline constexpr UINT MaximumAddToPlaylistItems = 25000;
inline constexpr UINT CommandCheckMissingFiles = 1100;
inline constexpr UINT CommandFindMissingFiles = 1101;
// A new playlist holding the selected tracks: the Track menu's item, and the first item of Add to Playlist.
inline constexpr UINT CommandNewPlaylistFromSelection = 1102;
// Puts the keyboard in the filter box over the track list.
inline constexpr UINT CommandFilterTracks = 1103;

// What the enable rules read. A context menu fills it for what it was opened on.
struct CommandState {
    bool hasPlaylist = false;            // a playlist is selected (the playlist menu: it has a target)
    int selectedTrackCount = 0;          // selected rows of the track list
    bool canUseShellOperations = false;  // few enough tracks for Explorer and Properties
    bool anySendToUsable = false;        // some Send To application takes the selected tracks
    bool canUndo = false;                // a step can be undone
    bool canRedo = false;                // an undone step can be done again

    bool operator==(const CommandState&) const = default;
};

// The state of the main window's selection now.
CommandState GetCommandState(const MainWindowState& state);

// Whether a command can run in state; commands that need nothing, and ids of no command, always can.
bool IsCommandEnabled(UINT command, const CommandState& state);

// Whether the "Send to" submenu opens in state.
bool IsSendToMenuEnabled(const CommandState& state);

// Where a key is pressed; a list's own keys act only on it.
enum class ShortcutPlace : std::int32_t {
    MainWindow = 0,  // anywhere in the main window but an edit box: the accelerator table
    PlaylistList = 1,
    TrackList = 2,
};

// Modifier bits of a shortcut, as an accelerator table writes them.
inline constexpr BYTE ControlModifier = FCONTROL;
inline constexpr BYTE AltModifier = FALT;
inline constexpr BYTE ShiftModifier = FSHIFT;

// The command a list's own key runs, or 0.
UINT FindListKeyCommand(ShortcutPlace place, WORD key, BYTE modifiers);

// The shortcuts of the accelerator table, one per command that has one anywhere in the window.
std::vector<ACCEL> GetMainWindowAccelerators();

// A command's menu text: its name and, after a tab, its shortcut ("New Playlist\tCtrl+N"). Undo
// and Redo name the step they would take ("Undo Delete 3 Tracks\tCtrl+Z").
std::wstring GetCommandMenuText(UINT command);

// Builds and attaches the menu bar and the accelerator table to the main window; false (and no
// menus) on failure.
bool CreateMainMenuBar(MainWindowState& state);

// The menu bar and the accelerator table made again in the language now active, in place of the old
// ones, which go; false, and the old ones kept, on failure.
bool RebuildMainMenuBar(MainWindowState& state);

// Whether menu is the Add to Playlist submenu of the menu bar, or one of its group submenus: opening
// those must not rebuild them.
bool IsAddToPlaylistMenu(const MainWindowState& state, HMENU menu);

// Enables the main menu's items for the current selection and refills the Send To submenu.
void UpdateMainMenuState(const MainWindowState& state);

// A null menu is ignored.
void SetMenuCommandEnabled(HMENU menu, UINT command, bool enabled);

// lParam as WM_CONTEXTMENU gives it: the cursor in screen coordinates, or (-1, -1) from the keyboard.
void ShowPlaylistContextMenu(MainWindowState& state, LPARAM lParam);
void ShowTrackContextMenu(MainWindowState& state, LPARAM lParam);

// WM_COMMAND for the main window: true when the id is a command of the table or a Send To
// application (run when allowed), false for anything else. A command that comes from a key
// (high word 1) runs only while it is enabled, as its grayed menu item could not be chosen.
bool RunMainWindowCommand(MainWindowState& state, WPARAM wParam);

// A list's own key, from its LVN_KEYDOWN: runs the command it stands for, when enabled.
void RunListKey(MainWindowState& state, ShortcutPlace place, WORD key);

// The message loop's shortcut keys: true when message was a shortcut and has been handled. A name
// edited in place keeps all its keys; the track list's filter box keeps Ctrl+Z and Ctrl+Y and takes
// Esc, Enter and Down for itself, the window's shortcuts working from it as from the lists. Windows
// other than the main window are left alone.
bool TranslateMainWindowShortcut(MSG& message);
