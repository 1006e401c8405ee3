#pragma once

// The playlist organizer: the groups, and the playlists of the chosen group.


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

// Null while the organizer is closed.
extern HWND organizerWindow;
extern HWND organizerGroupList;
extern HWND organizerPlaylistList;
extern HWND organizerNewGroupButton;
extern HWND organizerCloseButton;

// Index into playlistGroups of the group whose playlists are shown.
extern int selectedOrganizerGroupIndex;
// The group the group context menu was opened on; -1 for none.
extern int organizerContextGroupId;
extern bool isRefreshingOrganizerGroups;
// Row i of the playlist list shows playlists[organizerVisiblePlaylistIndices[i]].
extern std::vector<int> organizerVisiblePlaylistIndices;
// Item i of the last "Move to" submenu moves to the group with id organizerMoveMenuGroupIds[i].
extern std::vector<int> organizerMoveMenuGroupIds;

// Saves the session, then opens the organizer over owner; returns when it is closed.
void ShowPlaylistOrganizer(HWND owner);
LRESULT CALLBACK PlaylistOrganizerWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void LayoutOrganizerChildren(HWND window);

// Groups: each applies the library's operation and shows the result. The first group (id 0) is
// never renamed, moved or deleted, and nothing moves above it.
void RefreshOrganizerGroupList();
void SelectOrganizerGroup(int groupIndex);
void BeginOrganizerGroupRename();
void CreateOrganizerGroup();
bool DeletePlaylistGroup(int groupId);
void ConfirmAndDeleteOrganizerGroup(HWND window, int groupId);
// direction -1 up, +1 down; true when the group moved.
bool MoveOrganizerGroup(int direction);

// Playlists of the shown group.
void RefreshOrganizerPlaylistList(const std::vector<int>& rowsToSelect);
std::vector<int> GetSelectedOrganizerPlaylistRows();
std::vector<int> GetSelectedOrganizerPlaylistIndices();
bool DeletePlaylistsByIndices(std::vector<int> playlistIndices);
void ConfirmAndDeleteOrganizerPlaylists(HWND window);
bool MoveOrganizerPlaylistsToGroup(const std::vector<int>& selectedIndices, int targetGroupId);
bool MoveSelectedOrganizerPlaylistsToGroup(int targetGroupId);
// Moves the selected consecutive rows one row up (-1) or down (+1) within the group.
bool MoveOrganizerPlaylists(int direction);

// lParam as WM_CONTEXTMENU gives it: the cursor in screen coordinates, or (-1, -1) from the keyboard.
void ShowOrganizerGroupContextMenu(HWND window, LPARAM lParam);
void ShowOrganizerPlaylistContextMenu(HWND window, LPARAM lParam);
