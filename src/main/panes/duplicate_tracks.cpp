/*
 * Works out which incoming tracks repeat a file that is already present and asks a single
 * three-way question about them. Add Again leaves the batch unchanged. Skip filters it in place,
 * keeping the order. Cancel makes the caller drop the whole command. Remove Duplicates gets its
 * rows from FindDuplicateTrackRows, confirms the count with a Yes/No box and deletes those rows as
 * one library step.
 */
#include "main/panes/duplicate_tracks.h"

#include "library/track_editing.h"
#include "main/panes/track_commands.h"
#include "main/panes/track_pane.h"
#include "main/session/app_session.h"
#include "main/session/session.h"
#include "main/win32/ui_seam.h"

#include <commctrl.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int AddAgainButtonId = 1001;
constexpr int SkipButtonId = 1002;

enum class DuplicateAnswer : std::int32_t {
    Cancel = 0,
    AddAgain = 1,
    Skip = 2,
};

// The question reads prefix, count, then a suffix whose wording GetUiCountText picks for that
// count in the active language.
DuplicateAnswer AskAboutDuplicates(HWND owner, std::size_t count) {
    const std::wstring question =
        T(UiText::DuplicatesPromptPrefix) + std::to_wstring(count) +
        GetUiCountText(UiText::DuplicatesPromptSuffix, count, activeLanguage);
    const TASKDIALOG_BUTTON choices[] = {
        {AddAgainButtonId, T(UiText::AddAgainButton)},
        {SkipButtonId, T(UiText::SkipDuplicatesButton)},
    };
    const int button = AskBetweenTwoChoices(owner, WindowTitle, question, T(UiText::DuplicatesOptions), choices,
                                            T(UiText::Cancel), SkipButtonId);
    switch (button) {
    case AddAgainButtonId: return DuplicateAnswer::AddAgain;
    case SkipButtonId: return DuplicateAnswer::Skip;
    // Any result other than the two custom ids, such as the Cancel button, counts as Cancel.
    default: return DuplicateAnswer::Cancel;
    }
}

}  // namespace

bool ResolveDuplicateTracks(HWND owner, const TrackList& existing, std::vector<Track>& incoming) {
    // present runs parallel to incoming: present[i] is true when incoming[i] names a file already
    // in existing or earlier in incoming.
    const std::vector<bool> present = FindTracksAlreadyPresent(existing, incoming);
    std::size_t count = 0;
    for (bool repeated : present) {
        count += repeated ? 1 : 0;
    }
    // With no repeats there is no question, and incoming is left as it was.
    if (count == 0) {
        return true;
    }
    switch (AskAboutDuplicates(owner, count)) {
    case DuplicateAnswer::AddAgain:
        return true;
    case DuplicateAnswer::Skip: {
        std::vector<Track> kept;
        // Reserves exactly what survives. For example, 10 incoming with 3 repeated keeps 7.
        kept.reserve(incoming.size() - count);
        for (std::size_t index = 0; index < incoming.size(); ++index) {
            if (!present[index]) {
                kept.push_back(std::move(incoming[index]));
            }
        }
        // The moved-from entries left behind in incoming are discarded here.
        incoming = std::move(kept);
        return true;
    }
    case DuplicateAnswer::Cancel:
        break;
    }
    // On Cancel, incoming is left unchanged and false tells the caller to add nothing.
    return false;
}

void RemoveDuplicatesFromSelectedPlaylist(MainWindowState& state) {
    const Playlist* playlist = GetSelectedPlaylist();
    if (playlist == nullptr) {
        return;
    }
    const std::vector<int> rows = FindDuplicateTrackRows(playlist->tracks);
    if (rows.empty()) {
        ShowMessageBox(state.window, T(UiText::NoDuplicateTracks), WindowTitle, MB_ICONINFORMATION);
        return;
    }
    const std::wstring question = T(UiText::RemoveDuplicatesPromptPrefix) + std::to_wstring(rows.size()) +
                                  GetUiCountText(UiText::RemoveDuplicatesPromptSuffix, rows.size(), activeLanguage);
    // MB_DEFBUTTON2 makes No the default, so pressing Enter deletes nothing. Any answer but Yes
    // returns.
    if (ShowMessageBox(state.window, question, WindowTitle, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES) {
        return;
    }
    DeleteTrackRowsAsStep(state, LibraryStepKind::RemoveDuplicates, rows);
}
