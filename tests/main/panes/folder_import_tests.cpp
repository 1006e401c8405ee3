/*
 * Drives Add Folder through the main window's command: a fake folder dialog answers from a queue
 * of paths, and fixture audio files copied into a temporary folder make up the tree to import.
 * Each test starts from a one-track "Music" playlist, sends the command, pumps messages until the
 * job has ended, and then checks the track order, the tags, the dialogs asked, the progress window
 * and the undo history. The fixture's SetUp installs the fake dialog and empties the history, so
 * each test's undo checks start from nothing.
 */
#include "main_window_fixture.h"

#include "main/panes/folder_import.h"
#include "main/panes/metadata_job.h"
#include "main/win32/ui_seam.h"
#include "support/test_files.h"

#include <shlobj.h>

#include <filesystem>
#include <string>
#include <vector>

// Add Folder as the user meets it: the folder dialog, the progress window with Cancel, and what
// comes into the playlist, taken back with one undo.

namespace {

namespace fs = std::filesystem;

// Paths the fake folder dialog gives back, front first; when it is empty the dialog answers as if
// cancelled.
std::vector<std::wstring> folderAnswers;

PIDLIST_ABSOLUTE AnswerFolderDialog(BROWSEINFOW*) {
    if (folderAnswers.empty()) {
        return nullptr;
    }
    // Each opening of the dialog uses up one answer, so a second Add Folder needs a second queued
    // path.
    PIDLIST_ABSOLUTE chosen = ILCreateFromPathW(folderAnswers.front().c_str());
    folderAnswers.erase(folderAnswers.begin());
    return chosen;
}

void CopyFixture(const wchar_t* fixture, const fs::path& target) {
    // The parent folders are made first because copy_file does not create them; with default
    // options it fails if the target already exists.
    fs::create_directories(target.parent_path());
    fs::copy_file(ExecutableFolder() / L"fixtures" / L"audio" / fixture, target);
}

AppState MakeOnePlaylistLibrary() {
    AppState state;
    // One playlist with one track, selected, so imported tracks must land after "Kept" in playlist
    // 0.
    state.playlists = {MakePlaylist(L"Music", 0, {MakeTrack(L"Kept", 10, L"C:\\Kept\\kept.mp3")})};
    state.selectedPlaylistIndex = 0;
    return state;
}

std::vector<std::wstring> TrackPaths() {
    std::vector<std::wstring> paths;
    for (const Track& track : currentLibrary.playlists[0].tracks) {
        paths.push_back(track.path);
    }
    return paths;
}

// SetUp runs the base fixture first, then swaps in the fake dialog and clears the undo history, so
// CanUndoLibraryStep starts false.
class FolderImportTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        folderAnswers.clear();
        uiSeam.browseForFolder = AnswerFolderDialog;
        ClearLibraryHistory(libraryHistory);
    }

    void ChooseAddFolder(const std::wstring& folder) {
        folderAnswers = {folder};
        // SendMessageW returns only after the command's handler has returned; PumpMessages then
        // handles whatever it posted.
        SendMessageW(GetMainWindow(), WM_COMMAND, MAKEWPARAM(CommandAddFolder, 0), 0);
        PumpMessages();
    }

    TemporaryFolder folder_;
};

TEST_F(FolderImportTest, EveryAudioFileUnderTheFolderComesInNaturalOrderWithItsTags) {
    const fs::path root = folder_.Path() / L"Albums";
    CopyFixture(L"tagged.mp3", root / L"Disc 10" / L"1 first.mp3");
    CopyFixture(L"tagged.flac", root / L"Disc 2" / L"10 tenth.flac");
    CopyFixture(L"untagged.ogg", root / L"Disc 2" / L"2 second.ogg");
    CopyFixture(L"tagged.wav", root / L"intro.wav");
    WriteFileBytes(root / L"Disc 2" / L"cover.jpg", "not audio");
    StartWith(MakeOnePlaylistLibrary());

    ChooseAddFolder(root.wstring());
    // Natural order compares digit runs as numbers: "Disc 2" comes before "Disc 10" because 2 <
    // 10, and "2 second" before "10 tenth" for the same reason; cover.jpg is skipped.
    EXPECT_EQ(TrackPaths(), (std::vector<std::wstring>{
                                L"C:\\Kept\\kept.mp3", (root / L"Disc 2" / L"2 second.ogg").wstring(),
                                (root / L"Disc 2" / L"10 tenth.flac").wstring(),
                                (root / L"Disc 10" / L"1 first.mp3").wstring(), (root / L"intro.wav").wstring()}));
    // Index 3 is Disc 10/1 first.mp3, copied from tagged.mp3, so it must carry that fixture's
    // title.
    EXPECT_EQ(currentLibrary.playlists[0].tracks[3].title, Utf8ToWide("夜明けの歌")) << "tags read as Open does";
    EXPECT_TRUE(currentLibrary.playlists[0].isModified);
    EXPECT_TRUE(askedMessageBoxes.empty());
    EXPECT_EQ(FindMetadataProgressWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetMainWindow()));
    // Four audio files were found, so the undo step is named for 4 tracks.
    EXPECT_EQ(GetCommandMenuText(CommandUndo), L"&Undo Add 4 Tracks\tCtrl+Z");

    // The same folder again: the question comes once, and skipping adds nothing.
    taskDialogAnswers = {1002};
    ChooseAddFolder(root.wstring());
    // All four files are already in the playlist, yet only one question is asked for the whole
    // batch.
    EXPECT_EQ(askedTaskDialogs.size(), 1u);
    EXPECT_EQ(TrackPaths().size(), 5u);

    SendMessageW(GetMainWindow(), WM_COMMAND, MAKEWPARAM(CommandUndo, 0), 0);
    EXPECT_EQ(TrackPaths(), std::vector<std::wstring>{L"C:\\Kept\\kept.mp3"});
}

TEST_F(FolderImportTest, AFolderWithoutAudioFilesOrThatCannotBeReadChangesNothing) {
    WriteFileBytes(folder_.Path() / L"readme.txt", "text");
    StartWith(MakeOnePlaylistLibrary());
    struct Case {
        const char* label;
        std::wstring folder;
        UiText message;
    };
    const Case cases[] = {
        {"no audio files", folder_.File(L""), UiText::NoAudioFilesInFolder},
        {"a folder that is gone", folder_.File(L"gone"), UiText::FolderUnreadable},
    };
    for (const Case& c : cases) {
        askedMessageBoxes.clear();
        // Calls the import directly, without going through the dialog, so each folder is checked
        // on its own.
        AddFolderTracks(GetMainWindowParts(), c.folder);
        ASSERT_EQ(askedMessageBoxes.size(), 1u) << c.label;
        EXPECT_EQ(askedMessageBoxes[0].text, T(c.message)) << c.label;
        EXPECT_EQ(TrackPaths(), std::vector<std::wstring>{L"C:\\Kept\\kept.mp3"}) << c.label;
    }
    // A cancelled folder dialog does nothing at all.
    askedMessageBoxes.clear();
    // The answer queue is empty here, so the fake dialog returns nullptr, just as a cancelled
    // dialog would.
    SendMessageW(GetMainWindow(), WM_COMMAND, MAKEWPARAM(CommandAddFolder, 0), 0);
    EXPECT_TRUE(askedMessageBoxes.empty());
    EXPECT_FALSE(CanUndoLibraryStep(libraryHistory));
}

// Fires every millisecond from whatever message loop is running; once the progress window exists
// it stops its own timer first and then clicks Cancel, so Cancel is pressed only once.
void CALLBACK PressCancel(HWND, UINT, UINT_PTR timer, DWORD) {
    MetadataProgressWindowState* progress = FindMetadataProgressWindow();
    if (progress != nullptr) {
        KillTimer(nullptr, timer);
        Click(GetDlgItem(progress->window, MetadataProgressCancelId));
    }
}

TEST_F(FolderImportTest, CancelLeavesThePlaylistAsItWas) {
    // Enough files that the job is still running when Cancel is pressed.
    const fs::path root = folder_.Path() / L"Many";
    fs::create_directories(root);
    for (int index = 0; index < 3000; ++index) {
        // These files have audio names but text contents; there are 3000 of them only so that the
        // job is still running when the timer fires.
        WriteFileBytes(root / (L"song " + std::to_wstring(index) + L".mp3"), "not really audio");
    }
    StartWith(MakeOnePlaylistLibrary());
    const UINT_PTR timer = SetTimer(nullptr, 0, 1, PressCancel);
    ChooseAddFolder(root.wstring());
    // Stopped again in case the progress window never appeared and the callback never stopped the
    // timer.
    KillTimer(nullptr, timer);
    EXPECT_EQ(TrackPaths(), std::vector<std::wstring>{L"C:\\Kept\\kept.mp3"});
    EXPECT_TRUE(askedMessageBoxes.empty());
    EXPECT_FALSE(CanUndoLibraryStep(libraryHistory));
    // A cancelled import must leave no undo step and no modified flag, not just an unchanged track
    // list.
    EXPECT_FALSE(currentLibrary.playlists[0].isModified);
    EXPECT_EQ(FindMetadataProgressWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetMainWindow()));
}

}  // namespace
