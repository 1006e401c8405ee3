/*
 * Tests of the Find Missing Files window, opened by RunModalScript with CommandFindMissingFiles
 * and found through TopMissingFilesWindow. SetUp writes three files under Old\Album and a playlist
 * Mix pointing at them plus a fourth path that is never written; each test then renames or deletes
 * files so that entries go missing. The window looks entries up and searches folders on two worker
 * threads, so every step that starts work calls WaitForWorkers before reading Window().rows or the
 * list. Folder pickers are answered from folderChoices through uiSeam.browseForFolder and message
 * boxes from messageBoxAnswers, and each prompt and question is recorded for the checks.
 */
#include "main_window_fixture.h"

#include "library/library_history.h"
#include "main/panes/undo_commands.h"
#include "main/win32/ui_seam.h"
#include "main/windows/missing_files_window.h"
#include "support/test_files.h"

#include <commctrl.h>
#include <shlobj.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// The Find Missing Files window: each repair previewed, applied as one step the user can undo.

namespace fs = std::filesystem;

namespace {

// Folders handed to the next pickers, front first; one is used up per picker shown.
std::vector<std::wstring> folderChoices;
std::vector<std::wstring> folderPrompts;  // what each folder picker asked

// Records the picker's title, empty when it has none, then answers null, as a cancelled picker
// would, when no folder is queued; otherwise it turns the first queued path into an item ID list
// and drops it from the queue.
PIDLIST_ABSOLUTE AnswerFolderChoice(BROWSEINFOW* request) {
    folderPrompts.push_back(request->lpszTitle != nullptr ? request->lpszTitle : L"");
    if (folderChoices.empty()) {
        return nullptr;
    }
    PIDLIST_ABSOLUTE chosen = ILCreateFromPathW(folderChoices.front().c_str());
    folderChoices.erase(folderChoices.begin());
    return chosen;
}

HWND TopMissingFilesWindow() {
    // Null while no missing-files window is open; RunModalScript is given this to find the window.
    const MissingFilesWindowState* state = FindMissingFilesWindow();
    return state != nullptr ? state->window : nullptr;
}

// Dereferences without a check, so it is only for steps that run while the window is open.
MissingFilesWindowState& Window() {
    return *FindMissingFilesWindow();
}

// Makes the parent folders first, so a path several levels deep can be written in one call.
void MakeFile(const fs::path& path) {
    fs::create_directories(path.parent_path());
    WriteFileBytes(path, "x");
}

// Runs the window's messages until its search and the lookup of the missing entries after it (or
// after opening or a repair) have ended and their results are shown; false after ten seconds.
bool WaitForWorkers() {
    // A steady clock is used so that a change of the wall clock cannot stretch or cut the ten
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        PumpMessages();
        // Messages are pumped before the check so the window can handle what the workers posted; a
        // worker still joinable counts as not finished, and both must be done.
        if (!Window().searchWorker.joinable() && !Window().lookupWorker.joinable()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool IsEnabled(int id) {
    return IsWindowEnabled(GetDlgItem(Window().window, id)) != FALSE;
}

int CountListRows() {
    // Counts the rows of the list control itself, which the tests compare with Window().rows, the
    // rows the window holds.
    return static_cast<int>(SendMessageW(Window().list, LVM_GETITEMCOUNT, 0, 0));
}

class MissingFilesWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // These are namespace-level and outlive a test, so each test starts with no queued folders
        // and no recorded prompts.
        folderChoices.clear();
        folderPrompts.clear();
        uiSeam.browseForFolder = AnswerFolderChoice;
        // Starting from an empty history makes the undo name and the count of undo steps checked
        // by each test its own.
        ClearLibraryHistory(libraryHistory);
        for (const wchar_t* name : {L"1 One.mp3", L"2 Two.mp3", L"3 Three.mp3"}) {
            MakeFile(folder_.Path() / L"Old" / L"Album" / name);
        }
        // "Lost" points into Gone, which no test creates, so at least one entry is missing in
        // every test.
        library_.playlists = {MakePlaylist(L"Mix", 0,
                                           {MakeTrack(L"One", 60, folder_.File(L"Old\\Album\\1 One.mp3")),
                                            MakeTrack(L"Two", 60, folder_.File(L"Old\\Album\\2 Two.mp3")),
                                            MakeTrack(L"Three", 60, folder_.File(L"Old\\Album\\3 Three.mp3")),
                                            MakeTrack(L"Lost", 60, folder_.File(L"Gone\\4 Four.mp3"))})};
        library_.selectedPlaylistIndex = 0;
    }

    TemporaryFolder folder_;
    AppState library_;
};

TEST_F(MissingFilesWindowTest, ReplacingAFolderIsPreviewedAppliedAndUndoneAsOneStep) {
    StartWith(library_);
    // Moving Old to New makes all three files missing; removing Three from New leaves two of the
    // three to be found there.
    fs::rename(folder_.Path() / L"Old", folder_.Path() / L"New");
    fs::remove(folder_.Path() / L"New" / L"Album" / L"3 Three.mp3");
    // A copy of the library before any repair, for the check after Undo.
    const Library before = currentLibrary;
    RunModalScript(CommandFindMissingFiles,
                   {[this] {
                        ASSERT_TRUE(WaitForWorkers());
                        MissingFilesWindowState& window = Window();
                        // Four rows: the three moved files and Lost.
                        ASSERT_EQ(window.rows.size(), 4u);
                        // Lost's folder Gone is listed on row 0, before the Old\Album rows; the
                        // columns read folder, file name, playlist and title.
                        EXPECT_EQ(GetListItemText(window.list, 0, 0), folder_.File(L"Gone"));
                        EXPECT_EQ(GetListItemText(window.list, 1, 1), L"1 One.mp3");
                        EXPECT_EQ(GetListItemText(window.list, 1, 2), L"Mix");
                        EXPECT_EQ(GetListItemText(window.list, 1, 3), L"One");
                        // Nothing was found, so all four are one group: it starts on the folder
                        // holding them all.
                        const auto start =
                            static_cast<std::size_t>(SendMessageW(window.folderCombo, CB_GETCURSEL, 0, 0));
                        // CB_GETCURSEL returns CB_ERR, -1, when nothing is selected; cast to
                        // size_t that becomes the largest value, so this assertion also fails
                        // then.
                        ASSERT_LT(start, window.folders.size());
                        EXPECT_TRUE(window.folders[start].proposed);
                        EXPECT_EQ(window.folders[start].trackCount, 4u);
                        // The offered folders: each missing file's, and those they share.
                        std::size_t oldRow = window.folders.size();
                        // oldRow stays equal to the size when no offered folder is Old\Album,
                        // which the assertion below then rejects.
                        for (std::size_t row = 0; row < window.folders.size(); ++row) {
                            if (window.folders[row].folder == folder_.File(L"Old\\Album")) {
                                oldRow = row;
                            }
                        }
                        ASSERT_LT(oldRow, window.folders.size());
                        // CB_SETCURSEL sends no CBN_SELCHANGE, so the window can learn of this
                        // choice only by reading the combo's selection.
                        SendMessageW(window.folderCombo, CB_SETCURSEL, oldRow, 0);
                        // The picker's answer and the Yes for the question are queued before the
                        // click, since both are asked during it.
                        folderChoices = {folder_.File(L"New\\Album")};
                        messageBoxAnswers = {IDYES};
                        Click(GetDlgItem(window.window, MissingReplaceButtonId));
                        ASSERT_EQ(askedMessageBoxes.size(), 1u);
                        EXPECT_EQ(folderPrompts, std::vector<std::wstring>{
                                                     L"Choose the folder that now holds the files of the missing "
                                                     L"folder."});
                        EXPECT_EQ(askedMessageBoxes[0].text,
                                  L"Files found in the new folder: 2 of 3.\n\nRelink them?");
                        EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));
                        // The repair starts a new lookup, whose rows are there only once the
                        // workers are done.
                        ASSERT_TRUE(WaitForWorkers());
                        EXPECT_EQ(Window().rows.size(), 2u);  // what is still missing
                        CloseSecondaryWindow(Window().window);
                    }},
                   TopMissingFilesWindow);

    const Playlist& mix = currentLibrary.playlists[0];
    // The path changes and the title stays.
    EXPECT_EQ(mix.tracks[0].path, folder_.File(L"New\\Album\\1 One.mp3"));
    EXPECT_EQ(mix.tracks[0].title, L"One");
    EXPECT_EQ(mix.tracks[1].path, folder_.File(L"New\\Album\\2 Two.mp3"));
    EXPECT_EQ(mix.tracks[2].path, folder_.File(L"Old\\Album\\3 Three.mp3"));  // its new file is not there
    EXPECT_TRUE(mix.isModified);
    EXPECT_TRUE(appStateDirty);
    // Both relinks form one undo step, named with their count.
    EXPECT_EQ(GetUndoCommandName(), L"&Undo Relink 2 Tracks");
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandUndo, 0);
    // One Undo restores the paths of both tracks.
    EXPECT_EQ(currentLibrary.playlists, before.playlists);
}

TEST_F(MissingFilesWindowTest, ASearchFindsByNameLeavesATieToChooseAndCancelChangesNothing) {
    StartWith(library_);
    // After these moves "1 One.mp3" lies at Moved, Moved\Copy\Album and Moved\Other\Album, while
    // Two and Three stay at Moved\Album and Lost stays missing.
    fs::rename(folder_.Path() / L"Old", folder_.Path() / L"Moved");
    MakeFile(folder_.Path() / L"Moved" / L"Copy" / L"Album" / L"1 One.mp3");  // a second "1 One.mp3" as near
    fs::rename(folder_.Path() / L"Moved" / L"Album" / L"1 One.mp3", folder_.Path() / L"Moved" / L"1 One.mp3");
    MakeFile(folder_.Path() / L"Moved" / L"Other" / L"Album" / L"1 One.mp3");
    const Library before = currentLibrary;
    RunModalScript(CommandFindMissingFiles,
                   {[this, &before] {
                        ASSERT_TRUE(WaitForWorkers());
                        MissingFilesWindowState& window = Window();
                        ASSERT_EQ(window.rows.size(), 4u);
                        // Cancel before the answer is taken: nothing is asked and nothing changes.
                        folderChoices = {folder_.File(L"Moved")};
                        Click(GetDlgItem(window.window, MissingSearchButtonId));
                        // While a search runs, Search is disabled and Cancel enabled.
                        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window.window, MissingSearchButtonId)));
                        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window.window, MissingCancelButtonId)));
                        Click(GetDlgItem(window.window, MissingCancelButtonId));
                        ASSERT_TRUE(WaitForWorkers());
                        EXPECT_TRUE(askedMessageBoxes.empty());
                        EXPECT_EQ(currentLibrary.playlists, before.playlists);
                        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window.window, MissingSearchButtonId)));

                        folderChoices = {folder_.File(L"Moved")};
                        // A second search of the same folder, this time let through to its
                        // question, which is answered Yes.
                        messageBoxAnswers = {IDYES};
                        Click(GetDlgItem(window.window, MissingSearchButtonId));
                        ASSERT_TRUE(WaitForWorkers());
                        ASSERT_EQ(askedMessageBoxes.size(), 1u);
                        // Two and Three are found, One ties and Lost is not found: the question
                        // counts 2 found and 1 tie.
                        EXPECT_EQ(askedMessageBoxes[0].text,
                                  L"Missing files found: 2. Files with several equal candidates: 1; choose one for "
                                  L"each in the list.\n\nRelink the files found?");
                        EXPECT_EQ(folderPrompts.back(), L"Choose a folder to search for the missing files.");
                        // The lookup after the repair leaves the tie and the lost one, the tie still
                        // proposed.
                        ASSERT_EQ(Window().rows.size(), 2u);
                        // The tie row is told apart by its match outcome rather than assumed to
                        // stand on a given row.
                        const int tieRow = Window().rows[0].match.outcome == MatchOutcome::Tie ? 0 : 1;
                        // Column 5 shows how many candidates fit the tie.
                        EXPECT_EQ(GetListItemText(Window().list, tieRow, 5), L"2 files fit");
                        SelectListRow(Window().list, tieRow);
                        EXPECT_TRUE(IsEnabled(MissingChooseButtonId));
                        // Base + 1 picks the tie's second candidate; the path checked after the
                        // window closes shows it is the Moved\Other\Album copy.
                        SendMessageW(Window().window, WM_COMMAND, MissingChooseCandidateBase + 1, 0);
                        ASSERT_TRUE(WaitForWorkers());
                        // The choice is a repair too, so another lookup runs and leaves only Lost.
                        EXPECT_EQ(Window().rows.size(), 1u);
                        CloseSecondaryWindow(Window().window);
                    }},
                   TopMissingFilesWindow);

    const Playlist& mix = currentLibrary.playlists[0];
    // One ends at the candidate chosen above, Two and Three at what the search found.
    EXPECT_EQ(mix.tracks[0].path, folder_.File(L"Moved\\Other\\Album\\1 One.mp3"));
    EXPECT_EQ(mix.tracks[1].path, folder_.File(L"Moved\\Album\\2 Two.mp3"));
    EXPECT_EQ(mix.tracks[2].path, folder_.File(L"Moved\\Album\\3 Three.mp3"));
    EXPECT_EQ(mix.tracks[3].path, folder_.File(L"Gone\\4 Four.mp3"));
    EXPECT_EQ(libraryHistory.undoSteps.size(), 2u);  // the search's repair, then the choice
}

TEST_F(MissingFilesWindowTest, ASearchWithoutTiesSaysNothingOfThem) {
    StartWith(library_);
    // All three files move intact, so a search of New finds every one and none ties.
    fs::rename(folder_.Path() / L"Old", folder_.Path() / L"New");
    const Library before = currentLibrary;
    RunModalScript(CommandFindMissingFiles,
                   {[this] {
                        ASSERT_TRUE(WaitForWorkers());
                        folderChoices = {folder_.File(L"New")};
                        // No is the answer, so nothing is relinked, as the check after the window
                        // closes shows.
                        messageBoxAnswers = {IDNO};
                        Click(GetDlgItem(Window().window, MissingSearchButtonId));
                        ASSERT_TRUE(WaitForWorkers());
                        ASSERT_EQ(askedMessageBoxes.size(), 1u);
                        // With no ties the question has no sentence about them.
                        EXPECT_EQ(askedMessageBoxes[0].text, L"Missing files found: 3.\n\nRelink them?");
                        CloseSecondaryWindow(Window().window);
                    }},
                   TopMissingFilesWindow);
    EXPECT_EQ(currentLibrary.playlists, before.playlists);
}

TEST_F(MissingFilesWindowTest, RemovingChosenEntriesAsksFirstAndAMissingSearchFolderIsSaidSo) {
    StartWith(library_);
    fs::rename(folder_.Path() / L"Old", folder_.Path() / L"New");
    const Library before = currentLibrary;
    RunModalScript(CommandFindMissingFiles,
                   {[this, &before] {
                        ASSERT_TRUE(WaitForWorkers());
                        MissingFilesWindowState& window = Window();
                        // A file given where a folder was asked, and a folder without audio files.
                        WriteFileBytes(folder_.Path() / L"notes.txt", "x");
                        fs::create_directories(folder_.Path() / L"Empty");
                        // A file is given where a folder is asked.
                        folderChoices = {folder_.File(L"notes.txt")};
                        Click(GetDlgItem(window.window, MissingSearchButtonId));
                        ASSERT_TRUE(WaitForWorkers());
                        folderChoices = {folder_.File(L"Empty")};
                        // Empty is a folder with no audio files.
                        Click(GetDlgItem(window.window, MissingSearchButtonId));
                        ASSERT_TRUE(WaitForWorkers());
                        // Each failed search gives one message and no question, and both leave the
                        // library as it was.
                        ASSERT_EQ(askedMessageBoxes.size(), 2u);
                        EXPECT_EQ(askedMessageBoxes[0].text,
                                  L"The folder does not exist or cannot be read. Nothing was changed.");
                        EXPECT_EQ(askedMessageBoxes[1].text,
                                  L"There are no audio files in this folder. Nothing was changed.");
                        EXPECT_EQ(currentLibrary.playlists, before.playlists);
                        // Row 0 is Lost.
                        SelectListRow(window.list, 0);
                        messageBoxAnswers = {IDNO};
                        // No keeps the entry: the question is asked but the playlist stays as
                        // before.
                        Click(GetDlgItem(window.window, MissingRemoveButtonId));
                        ASSERT_EQ(askedMessageBoxes.size(), 3u);
                        EXPECT_EQ(askedMessageBoxes[2].text,
                                  L"Remove 1 entry from its playlist? The file itself is not touched.");
                        EXPECT_EQ(currentLibrary.playlists, before.playlists);
                        messageBoxAnswers = {IDYES};
                        // Yes removes Lost, and the lookup that follows leaves the three moved
                        // files.
                        Click(GetDlgItem(window.window, MissingRemoveButtonId));
                        ASSERT_TRUE(WaitForWorkers());
                        EXPECT_EQ(Window().rows.size(), 3u);
                        CloseSecondaryWindow(Window().window);
                    }},
                   TopMissingFilesWindow);
    // Three of the four entries remain.
    EXPECT_EQ(currentLibrary.playlists[0].tracks.size(), 3u);
    EXPECT_EQ(currentLibrary.playlists[0].tracks[2].title, L"Three");  // "Lost", in the first folder, went
}

// The lookup runs on a worker: its rows come only as the window's messages run, the scope can change
// meanwhile, Cancel leaves an empty list with the controls back, and Close does not wait for it.
TEST_F(MissingFilesWindowTest, MissingEntriesAreLookedUpOffTheWindowsThreadAndCancelLeavesNone) {
    // A second playlist, Other, in group 0, with a track whose file is never made; Mix stays the
    // main window's playlist.
    library_.playlists.push_back(
        MakePlaylist(L"Other", 0, {MakeTrack(L"Far", 60, folder_.File(L"Far\\5 Five.mp3"))}));
    StartWith(library_);
    RunModalScript(
        CommandFindMissingFiles,
        {[this] {
            // The state while a lookup runs: no rows in the window or its list, the progress text
            // set, the folder combo, the repair buttons and the by-tags box disabled, and only
            // Cancel and the two scope choices usable.
            const auto expectLooking = [](const char* when) {
                EXPECT_TRUE(Window().rows.empty()) << when;
                EXPECT_EQ(CountListRows(), 0) << when;
                EXPECT_EQ(GetWindowTextOf(Window().progressText), L"Looking for missing files\u2026") << when;
                for (int id : {MissingFolderComboId, MissingReplaceButtonId, MissingSearchButtonId,
                               MissingByTagsCheckId, MissingChooseButtonId, MissingRemoveButtonId}) {
                    EXPECT_FALSE(IsEnabled(id)) << when << ": control " << id;
                }
                EXPECT_TRUE(IsEnabled(MissingCancelButtonId)) << when;
                EXPECT_TRUE(IsEnabled(MissingScopeSelectedId)) << when;
                EXPECT_TRUE(IsEnabled(MissingScopeAllId)) << when;
            };
            // The buttons that act on rows are there only when there are rows.
            const auto expectDone = [](const char* when, bool hasRows) {
                // The state after a lookup ends or is cancelled: the progress text cleared and
                // Cancel disabled, with the four row buttons enabled exactly when there are rows.
                EXPECT_EQ(GetWindowTextOf(Window().progressText), L"") << when;
                for (int id : {MissingReplaceButtonId, MissingSearchButtonId, MissingChooseButtonId,
                               MissingRemoveButtonId}) {
                    EXPECT_EQ(IsEnabled(id), hasRows) << when << ": control " << id;
                }
                EXPECT_TRUE(IsEnabled(MissingScopeSelectedId)) << when;
                EXPECT_FALSE(IsEnabled(MissingCancelButtonId)) << when;
            };
            ASSERT_TRUE(WaitForWorkers());
            ASSERT_EQ(Window().rows.size(), 1u);  // the selected playlist's

            // Choosing all playlists starts a new lookup at once, which expectLooking sees before
            // any wait.
            Click(GetDlgItem(Window().window, MissingScopeAllId));
            expectLooking("all playlists chosen");
            ASSERT_TRUE(WaitForWorkers());
            expectDone("all playlists looked up", true);
            // Lost and Far, one from each playlist.
            ASSERT_EQ(Window().rows.size(), 2u);
            ASSERT_EQ(CountListRows(), 2);
            EXPECT_EQ(GetListItemText(Window().list, 0, 2), L"Other");  // "Far" comes before "Gone"
            EXPECT_EQ(GetListItemText(Window().list, 1, 2), L"Mix");

            // A scope changed while a lookup runs starts a new one, whose result is the one shown.
            Click(GetDlgItem(Window().window, MissingScopeSelectedId));
            expectLooking("the selected playlist chosen");
            // Chosen again before the previous lookup ended; the rows that arrive are the two for
            // all playlists.
            Click(GetDlgItem(Window().window, MissingScopeAllId));
            expectLooking("all playlists chosen again");
            ASSERT_TRUE(WaitForWorkers());
            EXPECT_EQ(Window().rows.size(), 2u);
            EXPECT_EQ(CountListRows(), 2);

            // Cancel takes no answer, even one the worker had already posted.
            Click(GetDlgItem(Window().window, MissingScopeSelectedId));
            // Cancel comes right after the scope change, before its lookup has been waited for.
            Click(GetDlgItem(Window().window, MissingCancelButtonId));
            ASSERT_TRUE(WaitForWorkers());
            expectDone("the lookup cancelled", false);
            EXPECT_TRUE(Window().rows.empty());
            EXPECT_EQ(CountListRows(), 0);
            // The folder combo is emptied as well as the list.
            EXPECT_EQ(SendMessageW(Window().folderCombo, CB_GETCOUNT, 0, 0), 0);

            // Closed while a lookup runs, the window goes at once.
            Click(GetDlgItem(Window().window, MissingScopeAllId));
            // Closed without waiting for the lookup started by the click above.
            CloseSecondaryWindow(Window().window);
        }},
        TopMissingFilesWindow);
    // After the close no window state remains.
    EXPECT_EQ(FindMissingFilesWindow(), nullptr);
}

// Without playlists there is none to choose: the lookup, when it ends, leaves that choice disabled.
TEST_F(MissingFilesWindowTest, WithoutPlaylistsTheSelectedPlaylistStaysUnavailable) {
    library_.playlists.clear();
    // -1 means no playlist is selected.
    library_.selectedPlaylistIndex = -1;
    StartWith(library_);
    RunModalScript(CommandFindMissingFiles,
                   {[] {
                       ASSERT_TRUE(WaitForWorkers());
                       // With no playlist to pick, only the all-playlists scope is usable, and it
                       // is the one checked.
                       EXPECT_FALSE(IsEnabled(MissingScopeSelectedId));
                       EXPECT_TRUE(IsEnabled(MissingScopeAllId));
                       EXPECT_EQ(IsDlgButtonChecked(Window().window, MissingScopeAllId), BST_CHECKED);
                       EXPECT_EQ(GetWindowTextOf(Window().progressText), L"No files are missing.");
                       CloseSecondaryWindow(Window().window);
                   }},
                   TopMissingFilesWindow);
}

// A lookup that finds every file leaves nothing to repair or remove: only the scope, the folder
// search options and Close stay usable. Its columns fit the list, so nothing scrolls sideways.
TEST_F(MissingFilesWindowTest, WhenNothingIsMissingTheRepairButtonsAreDisabledAndTheColumnsFit) {
    // Both files exist from SetUp and there is no Lost entry, so nothing is missing.
    library_.playlists = {MakePlaylist(L"Mix", 0,
                                       {MakeTrack(L"One", 60, folder_.File(L"Old\\Album\\1 One.mp3")),
                                        MakeTrack(L"Two", 60, folder_.File(L"Old\\Album\\2 Two.mp3"))})};
    StartWith(library_);
    RunModalScript(CommandFindMissingFiles,
                   {[] {
                       ASSERT_TRUE(WaitForWorkers());
                       EXPECT_EQ(CountListRows(), 0);
                       EXPECT_EQ(GetWindowTextOf(Window().progressText), L"No files are missing.");
                       for (int id : {MissingReplaceButtonId, MissingSearchButtonId, MissingChooseButtonId,
                                      MissingRemoveButtonId}) {
                           EXPECT_FALSE(IsEnabled(id)) << "control " << id;
                       }
                       for (int id : {MissingScopeSelectedId, MissingScopeAllId, MissingCloseButtonId}) {
                           EXPECT_TRUE(IsEnabled(id)) << "control " << id;
                       }

                       // GetClientRect on the list gives left 0, so client.right is its inner
                       // width.
                       RECT client{};
                       GetClientRect(Window().list, &client);
                       const HWND header = reinterpret_cast<HWND>(SendMessageW(Window().list, LVM_GETHEADER, 0, 0));
                       const auto columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
                       EXPECT_EQ(columns, 6);
                       int total = 0;
                       for (int column = 0; column < columns; ++column) {
                           const auto width =
                               static_cast<int>(SendMessageW(Window().list, LVM_GETCOLUMNWIDTH, column, 0));
                           EXPECT_GT(width, 0) << "column " << column;
                           total += width;
                       }
                       // The six widths must fit beside a vertical scroll bar, so even if one
                       // appears the list does not scroll sideways.
                       EXPECT_LE(total, client.right - GetSystemMetrics(SM_CXVSCROLL));
                       CloseSecondaryWindow(Window().window);
                   }},
                   TopMissingFilesWindow);
}

}  // namespace
