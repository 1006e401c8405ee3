/*
 * Finds the playlist entries whose files are gone and offers ways to repair them. A worker thread
 * looks for missing entries in the selected playlist or in all playlists, and the list shows them
 * grouped by folder. The user can then replace a folder prefix, search a chosen folder on a second
 * worker (by file name and, if asked, by tags), choose among tied candidates, or remove entries.
 * Each worker sends back a heap result through a posted message, and the window procedure takes
 * ownership of it; results still queued when a worker is stopped are deleted unread. Every repair
 * runs as a library step and then starts a new lookup, so the rows always match the library as it
 * now is.
 */
#include "main/windows/missing_files_window.h"

#include "library/library_history.h"
#include "main/panes/main_window_state.h"
#include "main/panes/missing_check.h"
#include "main/panes/playlist_pane.h"
#include "main/panes/track_pane.h"
#include "main/session/app_session.h"
#include "main/session/session.h"
#include "main/win32/dpi.h"
#include "main/win32/list_view.h"
#include "main/win32/popup_menu.h"
#include "main/win32/ui_seam.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <utility>

namespace {

// Sizes at 96 dots per inch, scaled to the window's.
constexpr int WindowWidth = 820;
constexpr int WindowHeight = 520;
constexpr int Margin = 12;
constexpr int Top = 10;
constexpr int ContentWidth = 780;
constexpr int Gap = 10;
constexpr int ListHeight = 260;
// The height of the folder combo box's drop-down list, which is separate from the height of its
// row.
constexpr int ComboListHeight = 300;
constexpr int ButtonHeight = 28;
constexpr int CheckHeight = 24;

// The folder label, which only the layout looks for.
constexpr int FolderLabelId = 5620;

// The widths of the controls in the rows: their 96-DPI widths scaled, or only what their texts
// need where the screen is too small for that.
struct RowWidths {
    // One field per control, in row order: the two scope buttons; the folder label, combo and
    // Replace; Search, By tags, Cancel and Choose; Remove and Close.
    int scopeSelected = 0;
    int scopeAll = 0;
    int folderLabel = 0;
    int combo = 0;
    int replace = 0;
    int search = 0;
    int byTags = 0;
    int cancel = 0;
    int choose = 0;
    int remove = 0;
    int close = 0;
};

// When roomy, each control's scaled 96-DPI width is passed to GetWidestTextNeed as its least
// width; otherwise zero is passed, so only the text sets the width. The combo has no text to
// measure and gets a fixed 200 or 120, scaled.
RowWidths MeasureRows(HWND window, bool roomy) {
    const auto need = [window, roomy](int id, int width) {
        return GetWidestTextNeed(window, {id}, roomy ? ScaleForWindow(window, width) : 0);
    };
    RowWidths widths;
    widths.scopeSelected = need(MissingScopeSelectedId, 260);
    widths.scopeAll = need(MissingScopeAllId, 260);
    widths.folderLabel = need(FolderLabelId, 190);
    widths.combo = ScaleForWindow(window, roomy ? 200 : 120);
    widths.replace = need(MissingReplaceButtonId, 200);
    widths.search = need(MissingSearchButtonId, 200);
    widths.byTags = need(MissingByTagsCheckId, 250);
    widths.cancel = need(MissingCancelButtonId, 100);
    widths.choose = need(MissingChooseButtonId, 200);
    widths.remove = need(MissingRemoveButtonId, 250);
    widths.close = need(MissingCloseButtonId, 100);
    return widths;
}

// The width of the widest row.
int GetRowsWidth(const RowWidths& widths, int gap) {
    // With every text inside its default at 96 DPI, the rows come to 530, 610, 360, and
    // 200+10+250+10+100+10+200 = 780 for the search row, which equals ContentWidth.
    return std::max({widths.scopeSelected + gap + widths.scopeAll,
                     widths.folderLabel + gap + widths.combo + gap + widths.replace,
                     widths.search + gap + widths.byTags + gap + widths.cancel + gap + widths.choose,
                     widths.remove + gap + widths.close});
}

// Rows of controls under the list, each as wide as its texts need; the window grows to hold the
// widest row and the list takes what height the window has beyond the rows. A window that the
// screen keeps from growing enough gets rows only as wide as their texts and a lower list, and
// scrolls what still does not fit.
void LayoutMissingFilesWindow(HWND window) {
    // Each vertical step in rowsHeight must match a y step in the placement below, or the list's
    // share of the height comes out wrong.
    const auto scale = [window](int value) { return ScaleForWindow(window, value); };
    const int margin = scale(Margin);
    const int gap = scale(Gap);
    const int lineHeight = GetTextLineHeight(window);
    // Buttons and check boxes grow beyond their 96-DPI heights when the font's line height needs
    // more room.
    const int buttonHeight = std::max(scale(ButtonHeight), lineHeight + scale(10));
    const int checkHeight = std::max(scale(CheckHeight), lineHeight + scale(4));
    const int textHeight = lineHeight + scale(4);
    RowWidths widths = MeasureRows(window, true);
    int contentWidth = std::max(scale(ContentWidth), GetRowsWidth(widths, gap));
    // With a 16-pixel line at 96 DPI, this is 10+24+6+10+28+8+28+10+20+12+28+12 = 196 pixels, so a
    // 260-pixel list asks for a client area 456 pixels high.
    const int rowsHeight = scale(Top) + checkHeight + scale(6) + scale(10) + buttonHeight + scale(8) + buttonHeight +
                           scale(10) + textHeight + scale(12) + buttonHeight + margin;
    // Asks for enough client area for the widest row and a list at its 96-DPI height; the screen
    // may grant less.
    GrowClientArea(window, 2 * margin + contentWidth, rowsHeight + scale(ListHeight));
    RECT client{};
    GetClientRect(window, &client);
    // When the window did not get the width it asked for, the rows are measured again at the width
    // their texts need, and the content shrinks to the widest of those rows.
    if (contentWidth > static_cast<int>(client.right) - 2 * margin) {
        widths = MeasureRows(window, false);
        contentWidth = GetRowsWidth(widths, gap);
    }
    // The returned area is where the controls are placed; its minimum keeps every row plus a
    // two-line list.
    const SIZE area = SetMinimumLayoutSize(window, 2 * margin + contentWidth, rowsHeight + 2 * lineHeight);
    // Right-aligned controls end at this edge, so they follow the window as it widens but never
    // overlap the measured row.
    const int right = std::max(margin + contentWidth, static_cast<int>(area.cx) - margin);
    // The list takes whatever height is left below the fixed rows, but never less than two lines.
    const int listHeight = std::max(2 * lineHeight, static_cast<int>(area.cy) - rowsHeight);

    int y = scale(Top);
    PlaceControl(window, MissingScopeSelectedId, margin, y, widths.scopeSelected, checkHeight);
    PlaceControl(window, MissingScopeAllId, margin + widths.scopeSelected + gap, y, widths.scopeAll, checkHeight);
    y += checkHeight + scale(6);
    PlaceControl(window, MissingListId, margin, y, right - margin, listHeight);
    y += listHeight + scale(10);
    const int comboX = margin + widths.folderLabel + gap;
    PlaceLabelOnRow(window, FolderLabelId, margin, y, buttonHeight, widths.folderLabel);
    // The combo fills the space between the folder label and the right-aligned Replace button.
    PlaceDropDownListOnRow(window, MissingFolderComboId, comboX, y, buttonHeight, right - widths.replace - gap - comboX,
                           scale(ComboListHeight));
    PlaceControl(window, MissingReplaceButtonId, right - widths.replace, y, widths.replace, buttonHeight);
    y += buttonHeight + scale(8);
    int x = margin;
    PlaceControl(window, MissingSearchButtonId, x, y, widths.search, buttonHeight);
    x += widths.search + gap;
    // The check box is shorter than the buttons, so it is centred vertically on the button row.
    PlaceControl(window, MissingByTagsCheckId, x, y + (buttonHeight - checkHeight) / 2, widths.byTags, checkHeight);
    x += widths.byTags + gap;
    PlaceControl(window, MissingCancelButtonId, x, y, widths.cancel, buttonHeight);
    // Choose sits at the right edge; Search, By tags and Cancel run from the left.
    PlaceControl(window, MissingChooseButtonId, right - widths.choose, y, widths.choose, buttonHeight);
    y += buttonHeight + scale(10);
    PlaceControl(window, MissingProgressTextId, margin, y, right - margin, textHeight);
    y += textHeight + scale(12);
    PlaceControl(window, MissingRemoveButtonId, margin, y, widths.remove, buttonHeight);
    PlaceControl(window, MissingCloseButtonId, right - widths.close, y, widths.close, buttonHeight);
}

std::wstring GetFileName(const std::wstring& path) {
    // Splits at the last backslash or slash: "C:\music\a.mp3" gives "a.mp3", and a path with
    // neither separator is returned whole.
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// The window asks the disk afresh (files may have moved since the track list asked), and the track
// list learns what it found missing.
void TellTrackListOfMissing(const std::vector<MissingTrack>& missing) {
    // There is nothing to update while no main window is open.
    MainWindowState* main = FindMainWindowState();
    if (main == nullptr) {
        return;
    }
    for (const MissingTrack& entry : missing) {
        // Only records paths as missing; paths that were found keep whatever the existence record
        // already held.
        main->missingFiles.existence[entry.path] = false;
    }
    CheckShownTrackFiles(*main);
    InvalidateRect(main->trackPane.list, nullptr, FALSE);
    RefreshStatusBar(*main);
}

std::vector<int> GetScopePlaylists(const MissingFilesWindowState& state) {
    // All playlists, or no playlist selected, gives an empty scope; otherwise the scope holds just
    // the selected playlist's index.
    if (state.allPlaylists || currentLibrary.selectedPlaylistIndex < 0) {
        return {};
    }
    return {currentLibrary.selectedPlaylistIndex};
}

std::wstring DescribeMatch(const TrackMatch& match) {
    switch (match.outcome) {
    case MatchOutcome::Found: return match.path;
    case MatchOutcome::Tie: {
        const std::size_t count = match.tiedPaths.size();
        // A tie shows how many candidates there are, not their paths; the Choose button lists the
        // paths.
        return FillCountPlaceholder(GetUiCountText(UiText::TiedCandidatesText, count, activeLanguage), L"{count}", count);
    }
    default: return {};
    }
}

// List row i is always state.rows[i], and the other functions rely on that when they map selected
// rows back to entries.
void FillList(MissingFilesWindowState& state) {
    SuspendListRedraw(state.list);
    SendMessageW(state.list, LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t index = 0; index < state.rows.size(); ++index) {
        const MissingFilesRow& row = state.rows[index];
        const int item = InsertListItem(state.list, static_cast<int>(index), GetParentFolder(row.entry.path));
        SetListItemText(state.list, item, 1, GetFileName(row.entry.path));
        SetListItemText(state.list, item, 2,
                        currentLibrary.playlists[static_cast<std::size_t>(row.entry.playlistIndex)].name);
        SetListItemText(state.list, item, 3, row.entry.title);
        SetListItemText(state.list, item, 4, row.entry.artist);
        SetListItemText(state.list, item, 5, DescribeMatch(row.match));
    }
    ResumeListRedraw(state.list);
    SendMessageW(state.folderCombo, CB_RESETCONTENT, 0, 0);
    for (const MissingFolder& folder : state.folders) {
        // Each folder is shown with its count of missing tracks, as in "D:\old  (12)", and combo
        // index i is state.folders[i].
        const std::wstring text = folder.folder + L"  (" + std::to_wstring(folder.trackCount) + L")";
        SendMessageW(state.folderCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    const std::size_t start = FindStartingMissingFolder(state.folders);
    // An index outside the folder list, as when there are no folders, is sent as -1, which leaves
    // the combo with no selection.
    SendMessageW(state.folderCombo, CB_SETCURSEL, start < state.folders.size() ? start : static_cast<WPARAM>(-1), 0);
    if (state.rows.empty()) {
        // StartLookup fills an empty list and then overwrites this text, so the message only lasts
        // when a finished lookup found nothing.
        SetWindowTextW(state.progressText, T(UiText::NoMissingFilesText));
    }
}

// The scope can change whenever no search runs: a new scope starts a new lookup. "Selected
// playlist" needs one.
void EnableScopeButtons(const MissingFilesWindowState& state, bool enabled) {
    // The scope can change whenever no search runs, but "Selected playlist" is only offered while
    // a playlist is selected.
    EnableWindow(GetDlgItem(state.window, MissingScopeSelectedId),
                 enabled && currentLibrary.selectedPlaylistIndex >= 0 ? TRUE : FALSE);
    EnableWindow(GetDlgItem(state.window, MissingScopeAllId), enabled ? TRUE : FALSE);
}

// The buttons that act on rows are enabled only when there are rows to act on.
void EnableRepairControls(const MissingFilesWindowState& state, bool enabled) {
    // enabled is false while a worker runs, and Cancel is then the only repair control left
    // active.
    EnableScopeButtons(state, enabled);
    for (int id : {MissingFolderComboId, MissingByTagsCheckId}) {
        EnableWindow(GetDlgItem(state.window, id), enabled ? TRUE : FALSE);
    }
    // The row actions also need rows, so after an empty or cancelled lookup they stay off even
    // while enabled.
    const bool hasRows = enabled && !state.rows.empty();
    for (int id : {MissingReplaceButtonId, MissingSearchButtonId, MissingChooseButtonId, MissingRemoveButtonId}) {
        EnableWindow(GetDlgItem(state.window, id), hasRows ? TRUE : FALSE);
    }
    EnableWindow(GetDlgItem(state.window, MissingCancelButtonId), enabled ? FALSE : TRUE);
}

// The lookup worker: the missing entries of the playlists in scope, grouped by folder; never touches
// a window but by posting. Once cancelled every file counts as there, so the walk ends at once.
void LookForMissingEntries(HWND window, std::vector<Playlist> playlists, std::vector<int> scope,
                           std::shared_ptr<std::atomic<bool>> cancel) {
    // The playlists and scope are copies taken by value, so the worker never reads the live
    // library.
    auto result = std::make_unique<MissingLookupResult>();
    result->missing = FindMissingTracks(playlists, scope, [&cancel](const std::wstring& path) {
        return cancel->load() || DoesTrackFileExist(path);
    });
    if (!cancel->load()) {
        // Orders entries by parent folder in natural order; being stable, it keeps playlist order
        // within a folder.
        std::stable_sort(result->missing.begin(), result->missing.end(),
                         [](const MissingTrack& a, const MissingTrack& b) {
                             return ComesBeforeNaturally(GetParentFolder(a.path), GetParentFolder(b.path)) &&
                                    !ComesBeforeNaturally(GetParentFolder(b.path), GetParentFolder(a.path));
                         });
        // The folder list is built only for a run that was not cancelled; a cancelled result
        // carries only what the walk returned.
        result->folders =
            ListMissingFolders(result->missing, ListFoundTrackFolders(playlists, scope, result->missing));
    }
    // Ownership passes to the message once it is posted; if posting fails, as when the window is
    // gone, the unique_ptr frees the result.
    if (PostMessageW(window, MessageMissingLookupDone, 0, reinterpret_cast<LPARAM>(result.get()))) {
        result.release();
    }
}

void StopLookup(MissingFilesWindowState& state) {
    // Raising the flag first makes the walk end at once, so the join does not wait for a full disk
    // check.
    if (state.cancelLookup) {
        state.cancelLookup->store(true);
    }
    // Joining before a new thread is assigned is required, because assigning to a joinable
    // std::thread terminates the program.
    if (state.lookupWorker.joinable()) {
        state.lookupWorker.join();
    }
}

// A stopped worker may have posted its result already: it is dropped unread.
template <typename Result>
void DiscardPostedResults(HWND window, UINT message) {
    MSG pending;
    // Only messages of this one type for this window are removed, and the result each one carries
    // is freed.
    while (PeekMessageW(&pending, window, message, message, PM_REMOVE)) {
        delete reinterpret_cast<Result*>(pending.lParam);
    }
}

void DiscardPostedLookups(HWND window) {
    DiscardPostedResults<MissingLookupResult>(window, MessageMissingLookupDone);
}

// Finds the missing entries again, on the worker: what a repair leaves is what the list shows. The
// list stays empty meanwhile, so no repair can act on rows the library no longer has; keptProposals
// go back on their rows when the result comes.
void StartLookup(MissingFilesWindowState& state, std::vector<MissingFilesRow> keptProposals = {}) {
    // The old run is stopped and its posted result dropped first, so a stale answer can never be
    // taken as the new lookup's answer.
    StopLookup(state);
    DiscardPostedLookups(state.window);
    state.keptProposals = std::move(keptProposals);
    state.rows.clear();
    state.folders.clear();
    // Clearing the rows and list before the library is read again keeps every repair button off
    // until fresh rows arrive.
    FillList(state);
    SetWindowTextW(state.progressText, T(UiText::LookingForMissingText));
    EnableRepairControls(state, false);
    // The scope buttons stay active during the lookup, because picking the other scope simply
    // starts a new lookup.
    EnableScopeButtons(state, true);
    // Each run gets its own flag, so cancelling one run never touches the flag of a later run.
    state.cancelLookup = std::make_shared<std::atomic<bool>>(false);
    // The window is modal, so the library cannot change while the worker reads its copy.
    state.lookupWorker = std::thread(LookForMissingEntries, state.window, currentLibrary.playlists,
                                     GetScopePlaylists(state), state.cancelLookup);
}

void FinishLookup(MissingFilesWindowState& state, MissingLookupResult* posted) {
    const std::unique_ptr<MissingLookupResult> result(posted);
    // The flag must be read before StopLookup, which sets it to true itself; read after, every
    // lookup would look cancelled.
    const bool cancelled = state.cancelLookup && state.cancelLookup->load();
    StopLookup(state);
    const std::vector<MissingFilesRow> kept = std::move(state.keptProposals);
    state.keptProposals.clear();
    SetWindowTextW(state.progressText, L"");
    // After a cancel the list stays empty; the scope and folder controls come back on, but the row
    // actions stay off.
    if (result == nullptr || cancelled) {
        EnableRepairControls(state, true);
        return;
    }
    TellTrackListOfMissing(result->missing);
    // Kept proposals are keyed by (playlist index, track index), the position the entry has in the
    // library after the repair.
    std::map<std::pair<int, int>, const MissingFilesRow*> keptByPosition;
    for (const MissingFilesRow& row : kept) {
        keptByPosition[{row.entry.playlistIndex, row.entry.trackIndex}] = &row;
    }
    state.folders = std::move(result->folders);
    for (MissingTrack& entry : result->missing) {
        MissingFilesRow row{std::move(entry), {}};
        const auto proposal = keptByPosition.find({row.entry.playlistIndex, row.entry.trackIndex});
        // A proposal goes back on a row only if that position still holds the same path; otherwise
        // the entry there is a different one.
        if (proposal != keptByPosition.end() && proposal->second->entry.path == row.entry.path) {
            row.match = proposal->second->match;
        }
        state.rows.push_back(std::move(row));
    }
    FillList(state);
    EnableRepairControls(state, true);
}

void ShowRepairedLibrary(const LibraryChange& change) {
    // A step that changed nothing marks nothing dirty and refreshes no pane.
    if (!change.applied) {
        return;
    }
    MarkAppStateDirty();
    if (MainWindowState* main = FindMainWindowState(); main != nullptr) {
        RefreshPanes(*main);
    }
}

void ApplyRepairs(MissingFilesWindowState& state, const std::vector<TrackRepair>& repairs,
                  std::vector<MissingFilesRow> keptProposals = {}) {
    // An empty set of repairs neither runs a step nor restarts the lookup.
    if (repairs.empty()) {
        return;
    }
    ShowRepairedLibrary(RunLibraryStep(LibraryStepKind::RelinkTracks, static_cast<int>(repairs.size()),
                                       GetPlaylistFocus(),
                                       [&repairs](Library& library) { return RepairTrackPaths(library, repairs); }));
    // The lookup restarts even if the step was not applied, so the rows always show what the
    // library now has.
    StartLookup(state, std::move(keptProposals));
}

std::vector<MissingTrack> GetRowEntries(const MissingFilesWindowState& state) {
    // The entries keep row order, so result index i from a worker always refers to state.rows[i].
    std::vector<MissingTrack> entries;
    for (const MissingFilesRow& row : state.rows) {
        entries.push_back(row.entry);
    }
    return entries;
}

void ReplaceChosenFolder(MissingFilesWindowState& state) {
    const auto chosen = SendMessageW(state.folderCombo, CB_GETCURSEL, 0, 0);
    // Covers both no selection (-1) and an index past the folder list.
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= state.folders.size()) {
        return;
    }
    const std::wstring from = state.folders[static_cast<std::size_t>(chosen)].folder;
    std::wstring to;
    if (!AskForFolder(state.window, T(UiText::ReplaceFolderPrompt), to)) {
        return;
    }
    const FolderReplacementPreview preview =
        PreviewFolderReplacement(GetRowEntries(state), from, to, DoesTrackFileExist);
    std::wstring question = FillCountPlaceholder(
        GetUiCountText(UiText::ReplacePreviewQuestion, preview.repairs.size(), activeLanguage), L"{found}",
        preview.repairs.size());
    question = FillCountPlaceholder(question, L"{total}", preview.affectedCount);
    // When nothing would be repaired, the box only informs and has no Yes button, so nothing is
    // applied.
    const UINT style = preview.repairs.empty() ? MB_ICONINFORMATION : (MB_ICONQUESTION | MB_YESNO);
    if (ShowMessageBox(state.window, question, WindowTitle, style) == IDYES) {
        ApplyRepairs(state, preview.repairs);
    }
}

// The worker: lists the folder, matches by name, then by tags where asked; never touches a window
// but by posting.
void SearchFolder(HWND window, std::wstring folder, std::vector<MissingTrack> missing, bool byTags,
                  std::shared_ptr<std::atomic<bool>> cancel) {
    auto result = std::make_unique<MissingSearchResult>();
    FolderListingControl control;
    control.cancel = cancel.get();
    // Progress messages carry only a count and no heap data, so any left undelivered need no
    // cleanup.
    control.reportProgress = [window](std::size_t filesFound, const std::wstring&) {
        PostMessageW(window, MessageMissingSearchProgress, static_cast<WPARAM>(filesFound), 0);
    };
    AudioFolderListing listing = ListAudioFilesUnderFolder(folder, control);
    result->outcome = listing.outcome;
    result->candidateCount = listing.paths.size();
    if (listing.outcome == FolderListingOutcome::Listed) {
        const CandidateFiles candidates = IndexCandidateFiles(std::move(listing.paths));
        // Matching by name runs first; tags are read only when asked for, and only for what the
        // names left unmatched.
        result->matches = MatchMissingTracksByName(missing, candidates, cancel.get());
        if (byTags) {
            std::vector<MissingTrack> unmatched;
            for (std::size_t index = 0; index < missing.size(); ++index) {
                if (result->matches[index].outcome == MatchOutcome::NotFound) {
                    unmatched.push_back(missing[index]);
                }
            }
            MetadataRequest request;
            request.title = request.artist = request.duration = true;
            std::vector<CandidateTags> tags;
            for (const std::wstring& path : candidates.paths) {
                // Reading tags stops early on cancel, or when nothing is left unmatched that could
                // use them.
                if (cancel->load() || unmatched.empty()) {
                    break;
                }
                // Tags are read only for candidates whose extension some unmatched entry could
                // use, since reading metadata costs a file read each.
                if (NeedsTagsForExtension(unmatched, path)) {
                    Track track;
                    track.path = path;
                    UpdateTrackMetadata(track, request);
                    tags.push_back({path, track.title, track.artist, track.durationSeconds});
                }
            }
            for (std::size_t index = 0; index < missing.size() && !cancel->load(); ++index) {
                if (result->matches[index].outcome == MatchOutcome::NotFound) {
                    // Only entries still NotFound are matched by tags; a name match or a name tie
                    // is kept as it is.
                    result->matches[index] = MatchTrackByTags(tags, missing[index]);
                }
            }
        }
    }
    // The flag is read once more at the end, because a cancel can arrive after the last check in
    // the loops.
    result->cancelled = cancel->load();
    if (PostMessageW(window, MessageMissingSearchDone, 0, reinterpret_cast<LPARAM>(result.get()))) {
        result.release();
    }
}

void StartSearch(MissingFilesWindowState& state) {
    std::wstring folder;
    // Nothing happens when there are no rows or when the user cancels the folder dialog.
    if (state.rows.empty() || !AskForFolder(state.window, T(UiText::SearchFolderPrompt), folder)) {
        return;
    }
    const bool byTags = IsDlgButtonChecked(state.window, MissingByTagsCheckId) == BST_CHECKED;
    state.cancelSearch = std::make_shared<std::atomic<bool>>(false);
    EnableRepairControls(state, false);
    // The progress text starts at a count of zero until the worker reports the first files.
    SetWindowTextW(state.progressText, FillCountPlaceholder(T(UiText::SearchProgressText), L"{count}", 0).c_str());
    state.searchWorker =
        std::thread(SearchFolder, state.window, std::move(folder), GetRowEntries(state), byTags, state.cancelSearch);
}

void StopSearch(MissingFilesWindowState& state) {
    if (state.cancelSearch) {
        state.cancelSearch->store(true);
    }
    if (state.searchWorker.joinable()) {
        state.searchWorker.join();
    }
}

void FinishSearch(MissingFilesWindowState& state, MissingSearchResult* posted) {
    const std::unique_ptr<MissingSearchResult> result(posted);
    // Cancel pressed at any time before the answer is taken changes nothing.
    const bool cancelled = state.cancelSearch && state.cancelSearch->load();
    StopSearch(state);
    // Controls come back on and the progress text is cleared before any message box is shown.
    EnableRepairControls(state, true);
    SetWindowTextW(state.progressText, L"");
    if (result == nullptr || result->cancelled || cancelled) {
        return;
    }
    if (result->outcome != FolderListingOutcome::Listed) {
        ShowMessageBox(state.window, T(UiText::SearchFolderNotFound), WindowTitle, MB_ICONWARNING);
        return;
    }
    if (result->candidateCount == 0) {
        ShowMessageBox(state.window, T(UiText::SearchFolderEmpty), WindowTitle, MB_ICONINFORMATION);
        return;
    }
    std::vector<TrackRepair> repairs;
    std::size_t tied = 0;
    // Bounded by both sizes, so a result shorter than the rows cannot be read past its end.
    for (std::size_t index = 0; index < state.rows.size() && index < result->matches.size(); ++index) {
        MissingFilesRow& row = state.rows[index];
        row.match = result->matches[index];
        if (row.match.outcome == MatchOutcome::Found) {
            repairs.push_back({row.entry.playlistIndex, row.entry.trackIndex, row.entry.path, row.match.path,
                               row.match.how});
        } else if (row.match.outcome == MatchOutcome::Tie) {
            ++tied;
        }
    }
    // The proposals are shown in the list before the question, so the list serves as the preview.
    FillList(state);  // the proposals are the preview
    if (repairs.empty() && tied == 0) {
        ShowMessageBox(state.window, T(UiText::SearchFoundNothing), WindowTitle, MB_ICONINFORMATION);
        return;
    }
    if (repairs.empty()) {
        // Only ties were found, so there is nothing to confirm; the user chooses them from the
        // list.
        return;  // only ties: the user chooses in the list
    }
    // A count of none is not worth a sentence.
    const UiText questionText = tied == 0 ? UiText::SearchFoundQuestion : UiText::SearchPreviewQuestion;
    std::wstring question =
        FillCountPlaceholder(GetUiCountText(questionText, repairs.size(), activeLanguage), L"{found}", repairs.size());
    question = FillCountPlaceholder(question, L"{tied}", tied);
    if (ShowMessageBox(state.window, question, WindowTitle, MB_ICONQUESTION | MB_YESNO) != IDYES) {
        return;
    }
    // The ties stay proposed after the repair, so the user can still choose for them.
    std::vector<MissingFilesRow> ties;
    for (const MissingFilesRow& row : state.rows) {
        if (row.match.outcome == MatchOutcome::Tie) {
            ties.push_back(row);
        }
    }
    ApplyRepairs(state, repairs, std::move(ties));
}

int GetFocusedRow(const MissingFilesWindowState& state) {
    // Returns the first selected row, or -1 when no row is selected.
    return static_cast<int>(SendMessageW(state.list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void ShowTiedCandidates(MissingFilesWindowState& state) {
    const int row = GetFocusedRow(state);
    if (row < 0 || static_cast<std::size_t>(row) >= state.rows.size() ||
        state.rows[static_cast<std::size_t>(row)].match.outcome != MatchOutcome::Tie) {
        return;
    }
    MenuOwner menu(CreatePopupMenu());
    const std::vector<std::wstring>& paths = state.rows[static_cast<std::size_t>(row)].match.tiedPaths;
    // Each candidate gets the command id base plus its index, and OnCommand routes that range to
    // ChooseTiedCandidate; at most MaximumChoiceCandidates are listed.
    for (std::size_t index = 0; index < paths.size() && index < MaximumChoiceCandidates; ++index) {
        AppendMenuW(menu.Get(), MF_STRING, MissingChooseCandidateBase + index, paths[index].c_str());
    }
    RECT button{};
    GetWindowRect(GetDlgItem(state.window, MissingChooseButtonId), &button);
    // GetWindowRect gives screen coordinates, so the menu opens just below the Choose button's
    // left edge.
    ShowCommandPopupMenu(state.window, std::move(menu), POINT{button.left, button.bottom});
}

// The chosen candidate is the preview: choosing it applies it.
void ChooseTiedCandidate(MissingFilesWindowState& state, std::size_t candidate) {
    // The selection is read again when the command arrives, and checked once more, since the rows
    // may have changed while the menu was open.
    const int row = GetFocusedRow(state);
    if (row < 0 || static_cast<std::size_t>(row) >= state.rows.size()) {
        return;
    }
    const MissingFilesRow& chosen = state.rows[static_cast<std::size_t>(row)];
    if (chosen.match.outcome != MatchOutcome::Tie || candidate >= chosen.match.tiedPaths.size()) {
        return;
    }
    ApplyRepairs(state, {{chosen.entry.playlistIndex, chosen.entry.trackIndex, chosen.entry.path,
                          chosen.match.tiedPaths[candidate], chosen.match.how}});
}

void RemoveChosenEntries(MissingFilesWindowState& state) {
    std::vector<TrackPosition> positions;
    // Every selected row is removed, not just the first; indices outside the rows are skipped.
    for (int row : GetSelectedListRows(state.list)) {
        if (row >= 0 && static_cast<std::size_t>(row) < state.rows.size()) {
            const MissingTrack& entry = state.rows[static_cast<std::size_t>(row)].entry;
            positions.push_back({entry.playlistIndex, entry.trackIndex});
        }
    }
    if (positions.empty()) {
        return;
    }
    const std::wstring question = FillCountPlaceholder(
        GetUiCountText(UiText::RemoveMissingQuestion, positions.size(), activeLanguage), L"{count}", positions.size());
    // MB_DEFBUTTON2 makes No the default, so pressing Enter does not remove anything.
    if (ShowMessageBox(state.window, question, WindowTitle, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES) {
        return;
    }
    ShowRepairedLibrary(RunLibraryStep(LibraryStepKind::RemoveMissingTracks, static_cast<int>(positions.size()),
                                       GetPlaylistFocus(), [&positions](Library& library) {
                                           return RemoveTracksFromPlaylists(library, positions);
                                       }));
    // The lookup starts again with no kept proposals, because removal shifts the track indices
    // that proposals are keyed by.
    StartLookup(state);
}

HWND GetFirstFocus(HWND window) {
    return GetDlgItem(window, MissingListId);
}

LRESULT OnCreate(MissingFilesWindowState& state, HWND window) {
    state.window = window;
    const bool created = CreateControls(
        window,
        {
            {L"Button", T(UiText::MissingScopeSelected), BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 0,
             MissingScopeSelectedId},
            {L"Button", T(UiText::MissingScopeAll), BS_AUTORADIOBUTTON, 0, MissingScopeAllId},
            {WC_LISTVIEWW, L"", LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE,
             MissingListId},
            {L"Static", T(UiText::MissingFolderLabel), 0, 0, FolderLabelId, {}, false},
            {WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, MissingFolderComboId},
            {L"Button", T(UiText::ReplaceFolderButton), WS_TABSTOP, 0, MissingReplaceButtonId},
            {L"Button", T(UiText::SearchFolderButton), WS_TABSTOP, 0, MissingSearchButtonId},
            {L"Button", T(UiText::MatchByTagsOption), BS_AUTOCHECKBOX | WS_TABSTOP, 0, MissingByTagsCheckId},
            {L"Button", T(UiText::Cancel), WS_TABSTOP | WS_DISABLED, 0, MissingCancelButtonId},
            {L"Button", T(UiText::ChooseTiedButton), WS_TABSTOP, 0, MissingChooseButtonId},
            {L"Static", L"", SS_NOPREFIX | SS_ENDELLIPSIS, 0, MissingProgressTextId, {}, false},
            {L"Button", T(UiText::RemoveFromPlaylistsButton), WS_TABSTOP, 0, MissingRemoveButtonId},
            {L"Button", T(UiText::Close), WS_TABSTOP | BS_DEFPUSHBUTTON, 0, MissingCloseButtonId},
        });
    if (!created) {
        // Returning -1 from WM_CREATE makes window creation fail.
        return -1;
    }
    state.list = GetDlgItem(window, MissingListId);
    state.folderCombo = GetDlgItem(window, MissingFolderComboId);
    state.progressText = GetDlgItem(window, MissingProgressTextId);
    SendMessageW(state.list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    const std::pair<UiText, int> columns[] = {
        {UiText::MissingFolderColumn, 200}, {UiText::MissingFileColumn, 140}, {UiText::MissingPlaylistColumn, 100},
        {UiText::TitleColumn, 110},         {UiText::ArtistColumn, 100},      {UiText::MissingFoundColumn, 200},
    };
    // Layout runs before the columns are added, so that the list's width is known when the columns
    // are sized.
    LayoutMissingFilesWindow(window);
    // The columns share the list's width, less a vertical scroll bar, so that the last column shows
    // without scrolling sideways; they are narrowed in proportion when the list is narrower.
    RECT client{};
    GetClientRect(state.list, &client);
    // At 96 DPI the columns total 850; if 700 pixels are available, the folder column gets
    // 200*700/850 = 164, rounded down.
    const int available = static_cast<int>(client.right) - GetSystemMetrics(SM_CXVSCROLL);
    int total = 0;
    for (const auto& column : columns) {
        total += ScaleForWindow(window, column.second);
    }
    for (int index = 0; index < static_cast<int>(std::size(columns)); ++index) {
        const int width = ScaleForWindow(window, columns[index].second);
        InsertColumn(state.list, index, T(columns[index].first),
                     total > available && available > 0 ? width * available / total : width);
    }
    // With no playlist selected, the scope starts as all playlists, because "Selected playlist"
    // would have nothing to search.
    state.allPlaylists = currentLibrary.selectedPlaylistIndex < 0;
    CheckRadioButton(window, MissingScopeSelectedId, MissingScopeAllId,
                     state.allPlaylists ? MissingScopeAllId : MissingScopeSelectedId);
    StartLookup(state);
    return 0;
}

void OnCommand(MissingFilesWindowState& state, int id, int notification) {
    // Candidate commands from the Choose menu use a range of ids, so they are checked before the
    // fixed control ids.
    if (id >= MissingChooseCandidateBase && id < MissingChooseCandidateBase + MaximumChoiceCandidates) {
        ChooseTiedCandidate(state, static_cast<std::size_t>(id - MissingChooseCandidateBase));
        return;
    }
    switch (id) {
    case MissingScopeSelectedId:
    case MissingScopeAllId:
        // Clicking the scope that is already chosen does not restart the lookup.
        if (notification == BN_CLICKED && state.allPlaylists != (id == MissingScopeAllId)) {
            state.allPlaylists = id == MissingScopeAllId;
            StartLookup(state);
        }
        break;
    case MissingReplaceButtonId: ReplaceChosenFolder(state); break;
    case MissingSearchButtonId: StartSearch(state); break;
    case MissingCancelButtonId:
        // Cancel only raises the flags; each worker still posts its result, and the Finish
        // handlers see the flag and change nothing.
        for (const auto& cancel : {state.cancelSearch, state.cancelLookup}) {
            if (cancel) {
                cancel->store(true);
            }
        }
        break;
    case MissingChooseButtonId: ShowTiedCandidates(state); break;
    case MissingRemoveButtonId: RemoveChosenEntries(state); break;
    case MissingCloseButtonId: CloseSecondaryWindow(state.window); break;
    default: break;
    }
}

LRESULT HandleMessage(MissingFilesWindowState& state, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate(state, window);
    case WM_SIZE:
        // WM_SIZE can arrive during creation, before the controls exist; the layout waits until
        // the list has been stored.
        if (state.list != nullptr) {
            LayoutMissingFilesWindow(window);
        }
        return 0;
    case WM_COMMAND: OnCommand(state, LOWORD(wParam), HIWORD(wParam)); return 0;
    case MessageMissingSearchProgress:
        // Progress that arrives after the search worker has been joined is dropped, so it cannot
        // overwrite the cleared text.
        if (state.searchWorker.joinable()) {
            SetWindowTextW(state.progressText,
                           FillCountPlaceholder(T(UiText::SearchProgressText), L"{count}", wParam).c_str());
        }
        return 0;
    case MessageMissingSearchDone: FinishSearch(state, reinterpret_cast<MissingSearchResult*>(lParam)); return 0;
    case MessageMissingLookupDone: FinishLookup(state, reinterpret_cast<MissingLookupResult*>(lParam)); return 0;
    case WM_DESTROY: {
        // Workers are joined before queued results are discarded, so no result can be posted after
        // the discard and leak.
        StopSearch(state);
        StopLookup(state);
        DiscardPostedResults<MissingSearchResult>(window, MessageMissingSearchDone);
        DiscardPostedLookups(window);
        return 0;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

MissingFilesWindowState* FindMissingFilesWindow() {
    return FindWindowState<MissingFilesWindowState>(MissingFilesWindowClassName);
}

// The window's size is scaled for the owner's DPI, and the state is handed to ShowModalWindow
// along with Close as the default button.
void ShowMissingFilesWindow(HWND owner) {
    auto state = std::make_unique<MissingFilesWindowState>();
    state->frame.defaultButtonId = MissingCloseButtonId;
    state->frame.firstFocus = GetFirstFocus;
    ShowModalWindow(owner,
                    {MissingFilesWindowClassName, T(UiText::FindMissingWindowTitle), WS_EX_DLGMODALFRAME,
                     WS_CAPTION | WS_SYSMENU, ScaleForWindow(owner, WindowWidth),
                     ScaleForWindow(owner, WindowHeight)},
                    std::move(state));
}

LRESULT CALLBACK MissingFilesWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The shared dispatcher finds this window's state and passes each message to HandleMessage.
    return DispatchSecondaryWindowMessage<MissingFilesWindowState>(window, message, wParam, lParam, HandleMessage);
}
