/*
 * Lets tests reach the controls and bookkeeping of the secondary windows by reading the state each
 * window keeps for itself. Every getter asks that window's Find function for its state pointer and
 * reads one member from it. Handle getters go through Member, which turns a null state into a null
 * handle. The integer getters fall back to -1 and the vector getters to an empty vector. Nothing
 * is cached between calls, so each call reflects whether the window is open at that moment, and a
 * handle kept from an earlier call can outlive its window.
 */
#include "secondary_window_access.h"

#include "main/panes/metadata_job.h"
#include "main/windows/export_profile_windows.h"
#include "main/windows/export_window.h"
#include "main/windows/extinf_format_window.h"
#include "main/windows/find_window.h"
#include "main/windows/missing_files_window.h"
#include "main/windows/organizer_window.h"
#include "main/windows/send_to_windows.h"
#include "main/windows/track_columns_window.h"

namespace {

// The member of the open window's state, or null when none is open.
template <typename State>
HWND Member(State* state, HWND State::*member) {
    // State is deduced from both arguments, so the pointer-to-member must name an HWND field of
    // the same state type the Find function returns; ->* is applied only after the null check.
    return state != nullptr ? state->*member : nullptr;
}

}  // namespace

// Each organizer getter looks the window up again, so a test that closes and reopens the organizer
// between calls gets the new window's handles.
HWND OrganizerWindow() { return Member(FindOrganizerWindow(), &OrganizerWindowState::window); }
HWND OrganizerGroupList() { return Member(FindOrganizerWindow(), &OrganizerWindowState::groupList); }
HWND OrganizerPlaylistList() { return Member(FindOrganizerWindow(), &OrganizerWindowState::playlistList); }
HWND OrganizerNewGroupButton() { return Member(FindOrganizerWindow(), &OrganizerWindowState::newGroupButton); }
HWND OrganizerCloseButton() { return Member(FindOrganizerWindow(), &OrganizerWindowState::closeButton); }

// -1 stands for a closed organizer; otherwise the index is returned as the window holds it, with
// no check against the group list.
int OrganizerSelectedGroupIndex() {
    const OrganizerWindowState* state = FindOrganizerWindow();
    return state != nullptr ? state->selectedGroupIndex : -1;
}

int OrganizerContextGroupId() {
    const OrganizerWindowState* state = FindOrganizerWindow();
    return state != nullptr ? state->contextGroupId : -1;
}

// Does nothing while the organizer is closed, so calling it before the window opens leaves no
// trace; the id is stored as given, with no check that such a group exists.
void SetOrganizerContextGroupId(int groupId) {
    if (OrganizerWindowState* state = FindOrganizerWindow(); state != nullptr) {
        state->contextGroupId = groupId;
    }
}

// The conditional yields a vector by value, so the caller gets a copy; later changes in the window
// do not reach it, and a closed organizer gives the same empty list as an open one with no rows.
std::vector<int> OrganizerVisiblePlaylistIndices() {
    const OrganizerWindowState* state = FindOrganizerWindow();
    return state != nullptr ? state->visiblePlaylistIndices : std::vector<int>{};
}

// Same copy rule: an empty result means either a closed organizer or a "Move to" menu whose list
// of group ids is empty.
std::vector<int> OrganizerMoveMenuGroupIds() {
    const OrganizerWindowState* state = FindOrganizerWindow();
    return state != nullptr ? state->moveMenuGroupIds : std::vector<int>{};
}

// The settings window and its editor are separate lookups, so each set of getters reports null
// only when its own window is closed.
HWND SendToSettingsWindow() { return Member(FindSendToSettingsWindow(), &SendToSettingsState::window); }
HWND SendToList() { return Member(FindSendToSettingsWindow(), &SendToSettingsState::list); }
HWND SendToAddButton() { return Member(FindSendToSettingsWindow(), &SendToSettingsState::addButton); }
HWND SendToEditButton() { return Member(FindSendToSettingsWindow(), &SendToSettingsState::editButton); }
HWND SendToRemoveButton() { return Member(FindSendToSettingsWindow(), &SendToSettingsState::removeButton); }
HWND SendToCloseButton() { return Member(FindSendToSettingsWindow(), &SendToSettingsState::closeButton); }
HWND SendToMoveUpButton() { return Member(FindSendToSettingsWindow(), &SendToSettingsState::moveUpButton); }
HWND SendToMoveDownButton() { return Member(FindSendToSettingsWindow(), &SendToSettingsState::moveDownButton); }

// Comes from the settings window's state rather than the editor's, so it is -1 whenever the
// settings window is closed, whatever the editor's state.
int SendToEditorIndex() {
    const SendToSettingsState* state = FindSendToSettingsWindow();
    return state != nullptr ? state->editorIndex : -1;
}

HWND SendToEditorWindow() { return Member(FindSendToEditor(), &SendToEditorState::window); }
HWND SendToEditorName() { return Member(FindSendToEditor(), &SendToEditorState::name); }
HWND SendToEditorExecutable() { return Member(FindSendToEditor(), &SendToEditorState::executable); }
HWND SendToEditorArguments() { return Member(FindSendToEditor(), &SendToEditorState::arguments); }

HWND TrackColumnsWindow() { return Member(FindTrackColumnsWindow(), &TrackColumnsWindowState::window); }
HWND TrackColumnsList() { return Member(FindTrackColumnsWindow(), &TrackColumnsWindowState::list); }
HWND TrackColumnsUpButton() { return Member(FindTrackColumnsWindow(), &TrackColumnsWindowState::upButton); }
HWND TrackColumnsDownButton() { return Member(FindTrackColumnsWindow(), &TrackColumnsWindowState::downButton); }
HWND TrackColumnsCloseButton() { return Member(FindTrackColumnsWindow(), &TrackColumnsWindowState::closeButton); }

HWND ExtinfFormatWindow() { return Member(FindExtinfFormatWindow(), &ExtinfFormatWindowState::window); }
HWND ExtinfCustomText() { return Member(FindExtinfFormatWindow(), &ExtinfFormatWindowState::customText); }
HWND ExtinfEditButton() { return Member(FindExtinfFormatWindow(), &ExtinfFormatWindowState::editButton); }
HWND ExtinfPreviewText() { return Member(FindExtinfFormatWindow(), &ExtinfFormatWindowState::previewText); }
// The custom EXTINF editor has its own state and Find function, separate from the format window
// above.
HWND CustomExtinfEditorWindow() { return Member(FindCustomExtinfEditor(), &CustomExtinfEditorState::window); }
HWND CustomExtinfEdit() { return Member(FindCustomExtinfEditor(), &CustomExtinfEditorState::edit); }

HWND ExportWindow() { return Member(FindExportWindow(), &ExportWindowState::window); }
HWND ExportScopeCombo() { return Member(FindExportWindow(), &ExportWindowState::scopeCombo); }
HWND ExportFolderEdit() { return Member(FindExportWindow(), &ExportWindowState::folderEdit); }
HWND ExportFileText() { return Member(FindExportWindow(), &ExportWindowState::fileText); }
HWND ExportProfileCombo() { return Member(FindExportWindow(), &ExportWindowState::profileCombo); }
HWND ExportPreviewText() { return Member(FindExportWindow(), &ExportWindowState::previewText); }
HWND ExportProblemList() { return Member(FindExportWindow(), &ExportWindowState::problemList); }
HWND ExportButton() { return Member(FindExportWindow(), &ExportWindowState::exportButton); }
// The profile list and the profile editor are two further windows with their own states, each null
// independently of the export window.
HWND ExportProfilesWindow() { return Member(FindExportProfilesWindow(), &ExportProfilesWindowState::window); }
HWND ExportProfileList() { return Member(FindExportProfilesWindow(), &ExportProfilesWindowState::list); }
HWND ExportProfileEditorWindow() { return Member(FindExportProfileEditor(), &ExportProfileEditorState::window); }
HWND ExportProfileNameEdit() { return Member(FindExportProfileEditor(), &ExportProfileEditorState::name); }
HWND ExportProfileReplacementsEdit() {
    return Member(FindExportProfileEditor(), &ExportProfileEditorState::replacements);
}
HWND ExportProfileEncodingCombo() { return Member(FindExportProfileEditor(), &ExportProfileEditorState::encoding); }

// The progress window's state is declared alongside the metadata job rather than with the other
// windows.
HWND MetadataProgressWindow() { return Member(FindMetadataProgressWindow(), &MetadataProgressWindowState::window); }
HWND MetadataProgressCount() { return Member(FindMetadataProgressWindow(), &MetadataProgressWindowState::count); }

// The state type is FindTracksWindowState, reached through FindFindWindow.
HWND FindTracksWindow() { return Member(FindFindWindow(), &FindTracksWindowState::window); }
HWND FindTracksQuery() { return Member(FindFindWindow(), &FindTracksWindowState::query); }
HWND FindTracksResults() { return Member(FindFindWindow(), &FindTracksWindowState::results); }
HWND FindTracksCount() { return Member(FindFindWindow(), &FindTracksWindowState::count); }
HWND FindTracksShowButton() { return Member(FindFindWindow(), &FindTracksWindowState::showButton); }

// Only the window handle is exposed for the missing-files window; none of its controls is
// reachable here.
HWND MissingFilesWindow() { return Member(FindMissingFilesWindow(), &MissingFilesWindowState::window); }
