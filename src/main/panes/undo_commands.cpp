/*
 * Carries out undo and redo on the current library and names both commands after the step that
 * each would act on. GetLibraryStepName turns a step's kind and count into text, using
 * NameCountedStep for kinds whose name holds a number. NameCommand joins that text to the command
 * word. Undo and redo both hand their LibraryChange to ShowRestoredLibrary, which marks the state
 * dirty, refreshes the panes and selects again the tracks that the change names.
 */
#include "main/panes/undo_commands.h"

#include "main/panes/playlist_pane.h"
#include "main/panes/track_pane.h"
#include "main/session/app_session.h"
#include "main/session/session.h"

#include <string>

namespace {

// "Delete 3 Tracks": the count between its texts, the singular text for one.
std::wstring NameCountedStep(UiText prefix, UiText singularSuffix, UiText pluralSuffix, int count) {
    // For example, with a count of 3 this gives prefix, "3", then the plural suffix; only a count
    // of exactly 1 takes the singular suffix, and 0 takes the plural.
    return T(prefix) + std::to_wstring(count) + T(count == 1 ? singularSuffix : pluralSuffix);
}

std::wstring GetLibraryStepName(const LibraryStep& step) {
    switch (step.kind) {
    case LibraryStepKind::NewPlaylist: return T(UiText::StepNewPlaylist);
    case LibraryStepKind::ImportPlaylist: return T(UiText::StepImportPlaylist);
    case LibraryStepKind::RenamePlaylist: return T(UiText::StepRenamePlaylist);
    case LibraryStepKind::DeletePlaylists:
        // Deleting a single playlist is named without a number; only two or more get the counted
        // name.
        if (step.count == 1) {
            return T(UiText::StepDeletePlaylist);
        }
        return NameCountedStep(UiText::StepDeletePlaylistsPrefix, UiText::StepDeletePlaylist,
                               UiText::StepDeletePlaylistsSuffix, step.count);
    case LibraryStepKind::MovePlaylist:
        // Moving playlists shows no number, only the plural name when there is more than one.
        return T(step.count > 1 ? UiText::StepMovePlaylists : UiText::StepMovePlaylist);
    case LibraryStepKind::MoveToGroup: return T(UiText::StepMoveToGroup);
    case LibraryStepKind::NewGroup: return T(UiText::StepNewGroup);
    case LibraryStepKind::RenameGroup: return T(UiText::StepRenameGroup);
    case LibraryStepKind::DeleteGroup: return T(UiText::StepDeleteGroup);
    case LibraryStepKind::MoveGroup: return T(UiText::StepMoveGroup);
    case LibraryStepKind::AddTracks:
        return NameCountedStep(UiText::StepAddTracksPrefix, UiText::StepAddTrackSuffix, UiText::StepAddTracksSuffix,
                               step.count);
    case LibraryStepKind::AppendTracks:
        return NameCountedStep(UiText::StepImportTracksPrefix, UiText::StepImportTrackSuffix,
                               UiText::StepImportTracksSuffix, step.count);
    case LibraryStepKind::MoveTracks: return T(UiText::StepMoveTracks);
    case LibraryStepKind::DeleteTracks:
        return NameCountedStep(UiText::StepDeleteTracksPrefix, UiText::StepDeleteTrackSuffix,
                               UiText::StepDeleteTracksSuffix, step.count);
    // Kinds named without a count ignore step.count.
    case LibraryStepKind::GetMetadata: return T(UiText::StepGetMetadata);
    case LibraryStepKind::ExportPlaylist: return T(UiText::StepExportPlaylist);
    case LibraryStepKind::ExportPlaylists:
        if (step.count == 1) {
            return T(UiText::StepExportPlaylist);
        }
        return NameCountedStep(UiText::StepExportPlaylistsPrefix, UiText::StepExportPlaylist,
                               UiText::StepExportPlaylistsSuffix, step.count);
    case LibraryStepKind::SortTracks: return T(UiText::StepSortTracks);
    case LibraryStepKind::ReverseTracks: return T(UiText::StepReverseTracks);
    case LibraryStepKind::ShuffleTracks: return T(UiText::StepShuffleTracks);
    case LibraryStepKind::PasteTracks:
        return NameCountedStep(UiText::StepPasteTracksPrefix, UiText::StepPasteTrackSuffix,
                               UiText::StepPasteTracksSuffix, step.count);
    case LibraryStepKind::CutTracks:
        return NameCountedStep(UiText::StepCutTracksPrefix, UiText::StepCutTrackSuffix, UiText::StepCutTracksSuffix,
                               step.count);
    case LibraryStepKind::CopyToPlaylist:
        return NameCountedStep(UiText::StepCopyToPlaylistPrefix, UiText::StepCopyToPlaylistTrackSuffix,
                               UiText::StepCopyToPlaylistTracksSuffix, step.count);
    case LibraryStepKind::MoveToPlaylist:
        return NameCountedStep(UiText::StepMoveToPlaylistPrefix, UiText::StepMoveToPlaylistTrackSuffix,
                               UiText::StepMoveToPlaylistTracksSuffix, step.count);
    case LibraryStepKind::RemoveDuplicates: return T(UiText::StepRemoveDuplicates);
    case LibraryStepKind::RelinkTracks:
        return NameCountedStep(UiText::StepRelinkTracksPrefix, UiText::StepRelinkTrackSuffix,
                               UiText::StepRelinkTracksSuffix, step.count);
    case LibraryStepKind::RemoveMissingTracks:
        return NameCountedStep(UiText::StepRemoveMissingTracksPrefix, UiText::StepRemoveMissingTrackSuffix,
                               UiText::StepRemoveMissingTracksSuffix, step.count);
    }
    // A kind that no case matches gets an empty name.
    return {};
}

std::wstring NameCommand(UiText command, const LibraryStep* step) {
    std::wstring name = T(command);
    // With no step the command word stands alone, without the separator.
    if (step != nullptr) {
        name += T(UiText::StepNameSeparator);
        name += GetLibraryStepName(*step);
    }
    return name;
}

void ShowRestoredLibrary(MainWindowState& state, const LibraryChange& change) {
    // A change that was not applied marks nothing dirty and refreshes nothing.
    if (!change.applied) {
        return;
    }
    MarkAppStateDirty();
    // All panes are refreshed, not only the track list, because an undone or redone step may have
    // changed playlists or groups.
    RefreshPanes(state);
    // Selection and focus move to the track list only when the change names tracks, so undoing a
    // playlist step leaves focus where it was.
    if (!change.rowsToSelect.empty()) {
        RestoreTrackSelection(state, change.rowsToSelect);
        SetFocus(state.trackPane.list);
    }
}

}  // namespace

// Acts on the shared libraryHistory and currentLibrary.
void UndoLastLibraryStep(MainWindowState& state) {
    ShowRestoredLibrary(state, UndoLibraryStep(libraryHistory, currentLibrary));
}

void RedoLastLibraryStep(MainWindowState& state) {
    ShowRestoredLibrary(state, RedoLibraryStep(libraryHistory, currentLibrary));
}

std::wstring GetUndoCommandName() {
    // back() is the most recent step on the stack; an empty stack yields the bare command name.
    return NameCommand(UiText::UndoCommand, libraryHistory.undoSteps.empty() ? nullptr : &libraryHistory.undoSteps.back());
}

std::wstring GetRedoCommandName() {
    return NameCommand(UiText::RedoCommand, libraryHistory.redoSteps.empty() ? nullptr : &libraryHistory.redoSteps.back());
}
