#pragma once

// The playlist organizer: the groups, and the playlists of the chosen group. Each change is an
// operation of the library, made at once; the main window's panes show it when the organizer closes.

#include "main/win32/secondary_window.h"

#include <windows.h>

#include <vector>

inline constexpr int OrganizerGroupListId = 2001;
inline constexpr int OrganizerPlaylistListId = 2002;
inline constexpr int OrganizerNewGroupButtonId = 2003;
inline constexpr int OrganizerCloseButtonId = 2004;
inline constexpr int OrganizerGroupsLabelId = 2201;
inline constexpr int OrganizerPlaylistsLabelId = 2202;

inline constexpr UINT OrganizerCommandNewGroup = 2101;
inline constexpr UINT OrganizerCommandRenameGroup = 2102;
inline constexpr UINT OrganizerCommandDeleteGroup = 2103;
inline constexpr UINT OrganizerCommandDeletePlaylists = 2104;
// Item i of the "Move to" submenu has command OrganizerMoveToGroupCommandBase + i.
inline constexpr UINT OrganizerMoveToGroupCommandBase = 22000;

inline constexpr int OrganizerWindowWidth = 800;
inline constexpr int OrganizerWindowHeight = 500;

// The open organizer's own state.
struct OrganizerWindowState {
    SecondaryWindowFrame frame;
    HWND window = nullptr;
    HWND groupList = nullptr;
    HWND playlistList = nullptr;
    HWND newGroupButton = nullptr;
    HWND closeButton = nullptr;
    // Index into the library's groups of the group whose playlists are shown.
    int selectedGroupIndex = 0;
    // The group the group context menu was opened on; -1 for none.
    int contextGroupId = -1;
    // Set while the program itself rebuilds or selects rows of the group list, so that their
    // notifications are not taken for the user's choice.
    bool isRefreshingGroups = false;
    // Row i of the playlist list shows playlists[visiblePlaylistIndices[i]].
    std::vector<int> visiblePlaylistIndices;
    // Item i of the last "Move to" submenu moves to the group with id moveMenuGroupIds[i].
    std::vector<int> moveMenuGroupIds;
};

// The state of the organizer open on this thread, or null.
OrganizerWindowState* FindOrganizerWindow();

// Saves the session, then opens the organizer over owner on the group of the main window's
// playlist; returns when it is closed. An open organizer only comes to the front.
void ShowPlaylistOrganizer(HWND owner);
LRESULT CALLBACK PlaylistOrganizerWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void LayoutOrganizerChildren(HWND window);
