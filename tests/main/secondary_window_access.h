#pragma once

// The handles of the secondary windows open on the test's thread, read from each window's own
// state; null (or -1) while the window is closed.

#include <windows.h>

#include <vector>

HWND OrganizerWindow();
HWND OrganizerGroupList();
HWND OrganizerPlaylistList();
HWND OrganizerNewGroupButton();
HWND OrganizerCloseButton();
// The group shown on the right, the group of the last group menu and the rows' and last "Move to"
// menu's targets; -1 and empty while the organizer is closed.
int OrganizerSelectedGroupIndex();
int OrganizerContextGroupId();
// As though the group menu had been opened on that group.
void SetOrganizerContextGroupId(int groupId);
std::vector<int> OrganizerVisiblePlaylistIndices();
std::vector<int> OrganizerMoveMenuGroupIds();

HWND SendToSettingsWindow();
HWND SendToList();
HWND SendToAddButton();
HWND SendToEditButton();
HWND SendToRemoveButton();
HWND SendToCloseButton();
HWND SendToMoveUpButton();
HWND SendToMoveDownButton();
// The application the editor last worked on, kept by the applications window.
int SendToEditorIndex();
HWND SendToEditorWindow();
HWND SendToEditorName();
HWND SendToEditorExecutable();
HWND SendToEditorArguments();

HWND TrackColumnsWindow();
HWND TrackColumnsList();
HWND TrackColumnsUpButton();
HWND TrackColumnsDownButton();
HWND TrackColumnsCloseButton();

HWND ExtinfFormatWindow();
HWND ExtinfCustomText();
HWND ExtinfEditButton();
HWND ExtinfPreviewText();
HWND CustomExtinfEditorWindow();
HWND CustomExtinfEdit();

HWND ExportWindow();
HWND ExportScopeCombo();
HWND ExportFolderEdit();
HWND ExportFileText();
HWND ExportProfileCombo();
HWND ExportPreviewText();
HWND ExportProblemList();
HWND ExportButton();
HWND ExportProfilesWindow();
HWND ExportProfileList();
HWND ExportProfileEditorWindow();
HWND ExportProfileNameEdit();
HWND ExportProfileReplacementsEdit();
HWND ExportProfileEncodingCombo();

HWND MetadataProgressWindow();
HWND MetadataProgressCount();

HWND FindTracksWindow();
HWND FindTracksQuery();
HWND FindTracksResults();
HWND FindTracksCount();
HWND FindTracksShowButton();

HWND MissingFilesWindow();
