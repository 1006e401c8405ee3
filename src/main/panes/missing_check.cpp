/*
 * Finds out on a worker thread which track files of the shown playlist are missing, and marks
 * their rows grey with a mark before the first column's text. CheckShownTrackFiles starts one
 * std::thread over the paths not yet answered. The worker posts heap batches of answers to the
 * main window, then a done message carrying its generation. TakeMissingCheckAnswers stores a
 * batch's answers and FinishMissingCheck joins the worker and recounts. A generation number set
 * apart answers asked before a "check again", and StopMissingCheck cancels, joins and frees any
 * batches still queued.
 */
#include "main/panes/missing_check.h"

#include "library/missing_tracks.h"
#include "main/panes/track_rows.h"
#include "main/session/session.h"
#include "playlist/audio_file_paths.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>
#include <utility>

namespace {

// A batch goes to the window at least this often, so the marks appear while a long check runs,
// and not much more often, so the window is not kept busy taking them.
constexpr auto BatchInterval = std::chrono::milliseconds(100);

// Posts nothing for an empty batch and keeps it. Otherwise a fresh batch of the same generation
// replaces it, so the worker can keep filling one.
void PostBatch(HWND window, std::unique_ptr<MissingCheckBatch>& batch, std::uint64_t generation) {
    if (batch->paths.empty()) {
        return;
    }
    // The message owns the batch only when the post succeeds. After a failed post the reassignment
    // below frees it, and its answers are lost.
    if (PostMessageW(window, MessageMissingCheckAnswers, 0, reinterpret_cast<LPARAM>(batch.get()))) {
        batch.release();
    }
    batch = std::make_unique<MissingCheckBatch>();
    batch->generation = generation;
}

// The worker: asks about each path once per file, as Windows compares paths, and posts the answers.
void AskAboutFiles(HWND window, std::vector<std::wstring> paths, std::shared_ptr<std::atomic<bool>> cancel,
                   std::uint64_t generation) {
    // Keyed by comparison key, so paths that key alike cost one existence check. Each path still
    // enters the batch under its own spelling.
    std::unordered_map<std::wstring, bool> answers;
    auto batch = std::make_unique<MissingCheckBatch>();
    batch->generation = generation;
    auto lastPost = std::chrono::steady_clock::now();
    for (std::wstring& path : paths) {
        // A cancel returns at once: the partly filled batch is freed and no done message is
        // posted.
        if (cancel->load(std::memory_order_relaxed)) {
            return;
        }
        const auto [answer, added] = answers.try_emplace(MakePathComparisonKey(path), false);
        if (added) {
            answer->second = DoesTrackFileExist(path);
        }
        batch->exists.push_back(answer->second);
        // paths is the worker's own copy, so moving out of it after the key is made touches
        // nothing shared.
        batch->paths.push_back(std::move(path));
        if (std::chrono::steady_clock::now() - lastPost >= BatchInterval) {
            PostBatch(window, batch, generation);
            lastPost = std::chrono::steady_clock::now();
        }
    }
    // Posted messages arrive in order, so the last answers reach the window before the done
    // message that triggers the recount.
    PostBatch(window, batch, generation);
    PostMessageW(window, MessageMissingCheckDone, static_cast<WPARAM>(generation), 0);
}

// Each track is counted, so a path the playlist holds twice counts twice.
std::size_t CountKnownMissing(const MissingFileCheck& check, const Playlist& playlist) {
    std::size_t count = 0;
    for (const Track& track : playlist.tracks) {
        if (IsTrackFileKnownMissing(check, track.path)) {
            ++count;
        }
    }
    return count;
}

void RecountShownMissing(MainWindowState& state) {
    const Playlist* playlist = GetSelectedPlaylist();
    state.missingFiles.shownMissingCount = playlist != nullptr ? CountKnownMissing(state.missingFiles, *playlist) : 0;
}

void JoinWorker(MissingFileCheck& check) {
    if (check.worker.joinable()) {
        check.worker.join();
    }
}

}  // namespace

// Only a path answered as absent counts. An unasked or still pending path is not missing, and the
// lookup uses the path exactly as the track holds it.
bool IsTrackFileKnownMissing(const MissingFileCheck& check, const std::wstring& path) {
    if (check.existence.empty()) {
        return false;
    }
    const auto found = check.existence.find(path);
    return found != check.existence.end() && !found->second;
}

void CheckShownTrackFiles(MainWindowState& state) {
    MissingFileCheck& check = state.missingFiles;
    // Recounting first makes the count fit a newly shown playlist even when no worker starts
    // below.
    RecountShownMissing(state);
    const Playlist* playlist = GetSelectedPlaylist();
    if (playlist == nullptr || state.window == nullptr) {
        return;
    }
    // One worker at a time: the request is remembered, and FinishMissingCheck starts the next one.
    if (check.worker.joinable()) {
        check.checkAgain = true;
        return;
    }
    std::vector<std::wstring> unknown;
    std::unordered_set<std::wstring> asked;
    // Asks about only checkable paths that have no answer yet, each exact path once.
    for (const Track& track : playlist->tracks) {
        if (IsCheckableTrackPath(track.path) && check.existence.count(track.path) == 0 &&
            asked.insert(track.path).second) {
            unknown.push_back(track.path);
        }
    }
    if (unknown.empty()) {
        return;
    }
    // A fresh flag per worker, so a cancel aimed at an earlier worker cannot stop this one.
    check.cancel = std::make_shared<std::atomic<bool>>(false);
    check.worker = std::thread(AskAboutFiles, state.window, std::move(unknown), check.cancel, check.generation);
}

// The cleared answers and the raised generation make TakeMissingCheckAnswers drop the running
// worker's later batches. For example, with generation 3 running this sets 4, CheckShownTrackFiles
// only sets checkAgain, and the done message for 3 leads FinishMissingCheck to start a
// generation-4 worker.
void CheckTrackFilesAgain(MainWindowState& state) {
    MissingFileCheck& check = state.missingFiles;
    check.existence.clear();
    ++check.generation;
    if (check.cancel) {
        check.cancel->store(true);
    }
    CheckShownTrackFiles(state);
    // Repaints so the grey marks of the cleared answers go; the count was recounted to zero above.
    InvalidateRect(state.trackPane.list, nullptr, FALSE);
}

bool TakeMissingCheckAnswers(MainWindowState& state, MissingCheckBatch* batch) {
    // Owned at once, so every return frees the batch.
    const std::unique_ptr<MissingCheckBatch> owned(batch);
    MissingFileCheck& check = state.missingFiles;
    if (owned == nullptr || owned->generation != check.generation) {
        return false;
    }
    // Counting a long playlist again after every batch would keep this thread busy; each answer is
    // one path of the shown playlist, so the count grows by the batch's missing ones, and is counted
    // exactly once the worker ends (a path the playlist holds twice counts twice then).
    std::size_t missing = 0;
    for (std::size_t index = 0; index < owned->paths.size(); ++index) {
        // A later answer for a path replaces an earlier one.
        check.existence[std::move(owned->paths[index])] = owned->exists[index];
        missing += owned->exists[index] ? 0 : 1;
    }
    // Present files draw as before, so without a missing one there is nothing to repaint.
    if (missing == 0) {
        return false;
    }
    check.shownMissingCount += missing;
    InvalidateRect(state.trackPane.list, nullptr, FALSE);
    return true;
}

bool FinishMissingCheck(MainWindowState& state, std::uint64_t generation) {
    MissingFileCheck& check = state.missingFiles;
    // The done message is the worker's last act, so this join waits at most for its return.
    JoinWorker(check);
    const bool recounted = generation == check.generation;
    if (recounted) {
        RecountShownMissing(state);
        InvalidateRect(state.trackPane.list, nullptr, FALSE);
    }
    // A "check again" while the worker ran asks again; so does a playlist shown meanwhile.
    if (check.checkAgain || generation != check.generation) {
        // Cleared before asking again, since CheckShownTrackFiles may set it anew.
        check.checkAgain = false;
        CheckShownTrackFiles(state);
    }
    return recounted;
}

// Cancels and joins, then deletes the answer batches still queued for the window, which would
// otherwise never be freed. Done messages are left in the queue.
void StopMissingCheck(MainWindowState& state) {
    MissingFileCheck& check = state.missingFiles;
    if (check.cancel) {
        check.cancel->store(true);
    }
    JoinWorker(check);
    MSG message;
    while (state.window != nullptr &&
           PeekMessageW(&message, state.window, MessageMissingCheckAnswers, MessageMissingCheckAnswers, PM_REMOVE)) {
        delete reinterpret_cast<MissingCheckBatch*>(message.lParam);
    }
}

LRESULT DrawTrackListRow(const MainWindowState& state, NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        // Per-row notifications are asked for only while some shown file is known missing.
        return state.missingFiles.shownMissingCount > 0 ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
    case CDDS_ITEMPREPAINT:
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {  // each cell of a row drawn cell by cell
        const Playlist* playlist = GetSelectedPlaylist();
        const int track = GetTrackIndexOfRow(state.trackPane, static_cast<int>(draw.nmcd.dwItemSpec));
        if (playlist != nullptr && track >= 0 &&
            IsTrackFileKnownMissing(state.missingFiles, playlist->tracks[static_cast<std::size_t>(track)].path)) {
            draw.clrText = GetSysColor(COLOR_GRAYTEXT);
            // CDRF_NEWFONT makes the list use the changed text colour.
            return CDRF_NEWFONT;
        }
        return CDRF_DODEFAULT;
    }
    default:
        return CDRF_DODEFAULT;
    }
}

// Puts MissingTrackMark before the first column's text of a missing track's row, cut to the list's
// buffer.
void MarkMissingTrackCell(const MainWindowState& state, NMLVDISPINFOW& request) {
    LVITEMW& item = request.item;
    if (state.missingFiles.shownMissingCount == 0 || item.iSubItem != 0 || (item.mask & LVIF_TEXT) == 0 ||
        item.pszText == nullptr || item.cchTextMax <= 0) {
        return;
    }
    const Playlist* playlist = GetSelectedPlaylist();
    const int track = GetTrackIndexOfRow(state.trackPane, item.iItem);
    if (playlist == nullptr || track < 0 ||
        !IsTrackFileKnownMissing(state.missingFiles, playlist->tracks[static_cast<std::size_t>(track)].path)) {
        return;
    }
    // Built into a separate string first, because pszText is both the source and the destination.
    const std::wstring text = std::wstring(MissingTrackMark) + item.pszText;
    // Leaves room for the terminator: with cchTextMax 5 and an 8-character text, 4 characters are
    // copied and the terminator goes at index 4.
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
    text.copy(item.pszText, length);
    item.pszText[length] = L'\0';
}
