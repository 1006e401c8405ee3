#include "main_window_fixture.h"

#include "main/app/startup.h"
#include "main/panes/playlist_export.h"
#include "main/panes/track_pane.h"
#include "main/panes/track_import.h"
#include "main/win32/ui_seam.h"
#include "support/test_audio.h"
#include "support/test_files.h"

#include <cderr.h>
#include <commctrl.h>
#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// Tracks coming in (the Open dialog, Import Playlist, files dropped from Explorer) and a playlist
// going out (Export M3U8). The dialogs are answered here; everything after them is real.

namespace {

namespace fs = std::filesystem;

// The dialogs' scripted answer: what the user chose (the buffer as the dialog fills it), or a
// cancel, or a failure with an error code.
struct DialogAnswer {
    std::wstring buffer;  // may hold NULs: folder, names, and the closing empty string
    bool accepted = true;
    DWORD error = 0;
};

std::vector<DialogAnswer> dialogAnswers;
std::vector<OPENFILENAMEW> askedDialogs;
std::vector<std::wstring> proposedFiles;
std::vector<std::wstring> startFolders;  // "(none)" where the dialog was left to choose
DWORD lastDialogError = 0;

BOOL AnswerDialog(OPENFILENAMEW* dialog) {
    askedDialogs.push_back(*dialog);
    proposedFiles.push_back(dialog->lpstrFile);
    startFolders.push_back(dialog->lpstrInitialDir != nullptr ? dialog->lpstrInitialDir : L"(none)");
    const DialogAnswer answer = dialogAnswers.empty() ? DialogAnswer{L"", false, 0} : dialogAnswers.front();
    if (!dialogAnswers.empty()) {
        dialogAnswers.erase(dialogAnswers.begin());
    }
    lastDialogError = answer.error;
    if (!answer.accepted) {
        return FALSE;
    }
    std::memset(dialog->lpstrFile, 0, dialog->nMaxFile * sizeof(wchar_t));
    std::memcpy(dialog->lpstrFile, answer.buffer.data(), answer.buffer.size() * sizeof(wchar_t));
    return TRUE;
}

DWORD AnswerDialogError() {
    return lastDialogError;
}

class TrackImportTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        dialogAnswers.clear();
        askedDialogs.clear();
        proposedFiles.clear();
        startFolders.clear();
        lastDialogError = 0;
        uiSeam.getOpenFileName = AnswerDialog;
        uiSeam.getSaveFileName = AnswerDialog;
        uiSeam.getCommonDialogError = AnswerDialogError;
    }

    // A copy of an audio fixture in the test's folder.
    std::wstring CopyAudio(const std::wstring& fixture, const std::wstring& name) {
        const fs::path copy = folder_.Path() / name;
        fs::copy_file(ExecutableFolder() / L"fixtures" / L"audio" / fixture, copy,
                      fs::copy_options::overwrite_existing);
        return copy.wstring();
    }

    std::wstring WritePlaylist(const std::wstring& name, const std::string& bytes) {
        const std::wstring path = folder_.File(name);
        WriteFileBytes(path, bytes);
        return path;
    }

    TemporaryFolder folder_;
};

AppState LibraryWithOnePlaylist() {
    AppState state;
    state.playlists = {MakePlaylist(L"Mix", 0, {MakeTrack(L"Old", 60, L"C:\\old.mp3")})};
    state.selectedPlaylistIndex = 0;
    return state;
}

// As after the user deselected every playlist (a start selects one whenever there is one).
void DeselectPlaylist() {
    currentLibrary.selectedPlaylistIndex = -1;
    RefreshSelectedTrackList(GetMainWindowParts());
}

std::vector<std::wstring> PathsOf(const Playlist& playlist) {
    std::vector<std::wstring> paths;
    for (const Track& track : playlist.tracks) {
        paths.push_back(track.path);
    }
    return paths;
}

TEST_F(TrackImportTest, OpenAudioFilesAddsTheChosenFilesOfSupportedTypes) {
    const std::wstring tagged = CopyAudio(L"tagged.mp3", L"tagged.mp3");
    const std::wstring second = CopyAudio(L"tagged.flac", L"second.flac");
    CopyAudio(L"tagged.ogg", L"notes.txt");
    StartWith(LibraryWithOnePlaylist());

    // One file: its path as the dialog gave it; the tags are read at once.
    dialogAnswers = {{tagged}};
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandOpenAudioFiles, 0);
    ASSERT_EQ(askedDialogs.size(), 1u);
    EXPECT_EQ(askedDialogs[0].Flags, 0x81A0Cu) << "no read-only box";
    EXPECT_EQ(askedDialogs[0].nMaxFile, 32768u);
    EXPECT_EQ(askedDialogs[0].hwndOwner, GetMainWindow());
    EXPECT_EQ(PathsOf(currentLibrary.playlists[0]), (std::vector<std::wstring>{L"C:\\old.mp3", tagged}));
    EXPECT_EQ(currentLibrary.playlists[0].tracks[1].title, Utf8ToWide("夜明けの歌"));
    EXPECT_EQ(GetListRows(GetTrackListView()).size(), 2u);
    EXPECT_TRUE(appStateDirty);

    // Several: folder plus names in the dialog's order; other types are skipped in silence. The one
    // already in the playlist comes again because the user says so.
    const std::wstring folder = folder_.Path().wstring();
    dialogAnswers = {{folder + L'\0' + L"second.flac" + L'\0' + L"notes.txt" + L'\0' + L"tagged.mp3" + L'\0'}};
    taskDialogAnswers = {1001};
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandOpenAudioFiles, 0);
    EXPECT_EQ(PathsOf(currentLibrary.playlists[0]),
              (std::vector<std::wstring>{L"C:\\old.mp3", tagged, second, tagged}));
    EXPECT_TRUE(askedMessageBoxes.empty());
    EXPECT_EQ(askedTaskDialogs.size(), 1u) << "the duplicate question";

    // Only other types: nothing added, nothing marked.
    appStateDirty = false;
    dialogAnswers = {{folder_.File(L"notes.txt")}};
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandOpenAudioFiles, 0);
    EXPECT_EQ(currentLibrary.playlists[0].tracks.size(), 4u);
    EXPECT_FALSE(appStateDirty);

    // A cancel says nothing; a failing dialog says so.
    dialogAnswers = {{L"", false, 0}, {L"", false, FNERR_BUFFERTOOSMALL}};
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandOpenAudioFiles, 0);
    EXPECT_TRUE(askedMessageBoxes.empty());
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandOpenAudioFiles, 0);
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].text, L"The Open dialog could not be opened.");
    EXPECT_EQ(currentLibrary.playlists[0].tracks.size(), 4u);
}

TEST_F(TrackImportTest, OpenAudioFilesWithoutAPlaylistAsksForOneFirst) {
    StartWith(LibraryWithOnePlaylist());
    DeselectPlaylist();
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandOpenAudioFiles, 0);
    EXPECT_TRUE(askedDialogs.empty()) << "no dialog";
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].text, L"No playlist selected. Create a playlist first.");
}

TEST_F(TrackImportTest, ImportingAsksWhetherToAddOrAppend) {
    const std::wstring list = WritePlaylist(L"Road Trip.m3u8", "#EXTINF:215,Says\r\na.mp3\r\nb.mp3\r\n");
    AppState state = LibraryWithOnePlaylist();
    state.playlistGroups[0].expanded = false;
    StartWith(state);
    DeselectPlaylist();

    // No playlist selected: New Playlist makes a new one in "New", selected, its group opened.
    taskDialogAnswers = {1001};
    dialogAnswers = {{list}};
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandImportPlaylist, 0);
    ASSERT_EQ(askedDialogs.size(), 1u);
    EXPECT_EQ(askedDialogs[0].Flags, 0x180Cu) << "no read-only box";
    EXPECT_STREQ(askedDialogs[0].lpstrDefExt, L"m3u8");
    EXPECT_TRUE(askedMessageBoxes.empty());
    ASSERT_EQ(askedTaskDialogs.size(), 1u);
    EXPECT_EQ(askedTaskDialogs[0].text, L"No playlist is selected.\n\nLoad this file as a new playlist?\n\n" + list);
    EXPECT_EQ(askedTaskDialogs[0].buttons,
              (std::vector<std::pair<int, std::wstring>>{{1001, L"&New Playlist"}, {IDCANCEL, L"Cancel"}}));
    EXPECT_EQ(askedTaskDialogs[0].checkBoxText, L"&Read the tags of the imported files");
    EXPECT_FALSE(askedTaskDialogs[0].checkBoxChecked) << "not chosen before";
    ASSERT_EQ(currentLibrary.playlists.size(), 2u);
    EXPECT_EQ(currentLibrary.playlists[1].name, L"Road Trip");
    EXPECT_EQ(currentLibrary.playlists[1].filePath, list);
    EXPECT_FALSE(currentLibrary.playlists[1].isModified);
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 1);
    EXPECT_TRUE(currentLibrary.playlistGroups[0].expanded);
    EXPECT_EQ(GetListRows(GetTrackListView()), (std::vector<std::wstring>{L"Says", L"b"}))
        << "no tags read on import: a track without an #EXTINF title shows its file name";

    // With a playlist selected: the buttons say what they do. New Playlist adds another of the same
    // name, Append appends (its entries, all in the playlist already, come again as the duplicate
    // question is answered), Cancel reads nothing.
    askedMessageBoxes.clear();
    askedTaskDialogs.clear();
    const int newPlaylist = 1001;
    const int append = 1002;
    const int addAgain = 1001;
    taskDialogAnswers = {newPlaylist, append, addAgain, IDCANCEL};
    dialogAnswers = {{list}, {list}, {list}};
    for (int i = 0; i < 3; ++i) {
        SendMessageW(GetMainWindow(), WM_COMMAND, CommandImportPlaylist, 0);
    }
    EXPECT_TRUE(askedMessageBoxes.empty());
    ASSERT_EQ(askedTaskDialogs.size(), 4u);
    EXPECT_EQ(askedTaskDialogs[2].buttons[0], (std::pair<int, std::wstring>{addAgain, L"&Add Again"}));
    EXPECT_EQ(askedTaskDialogs[0].owner, GetMainWindow());
    EXPECT_EQ(askedTaskDialogs[0].title, L"Velmora");
    EXPECT_EQ(askedTaskDialogs[0].text, L"Load this playlist file?\n\n" + list);
    EXPECT_EQ(askedTaskDialogs[0].buttons, (std::vector<std::pair<int, std::wstring>>{
                                               {newPlaylist, L"&New Playlist"}, {append, L"&Append"}, {IDCANCEL, L"Cancel"}}));
    EXPECT_EQ(askedTaskDialogs[0].defaultButton, newPlaylist);
    ASSERT_EQ(currentLibrary.playlists.size(), 3u);
    EXPECT_EQ(currentLibrary.playlists[2].name, L"Road Trip");
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 2);
    EXPECT_EQ(currentLibrary.playlists[2].tracks.size(), 4u) << "Append added the entries to the selected playlist";
    EXPECT_TRUE(currentLibrary.playlists[2].isModified);
    EXPECT_EQ(currentLibrary.playlists[2].filePath, list) << "an append keeps the playlist's own file";
}

// Where the system has no task dialog the question is a message box that explains Yes and No, or,
// with no playlist selected, asks OK or Cancel.
TEST_F(TrackImportTest, WithoutATaskDialogTheQuestionExplainsYesAndNo) {
    const std::wstring list = WritePlaylist(L"Road Trip.m3u8", "a.mp3\r\n");
    StartWith(LibraryWithOnePlaylist());
    uiSeam.showTaskDialog = [](const TASKDIALOGCONFIG*, int*, int*, BOOL*) { return E_NOTIMPL; };
    messageBoxAnswers = {IDNO};
    dialogAnswers = {{list}};
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandImportPlaylist, 0);
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].text, L"Load this playlist file?\n\n" + list +
                                             L"\n\nYes: Add as a new playlist\nNo: Append to the current playlist\n"
                                             L"Cancel: Do nothing");
    EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_ICONQUESTION | MB_YESNOCANCEL));
    EXPECT_EQ(currentLibrary.playlists[0].tracks.size(), 2u) << "No appended";

    // With no playlist selected, OK and Cancel; there is no check box, so the files' tags are read
    // as last chosen.
    DeselectPlaylist();
    currentLibrary.readTagsAfterImport = true;
    CopyAudio(L"tagged.mp3", L"a.mp3");
    messageBoxAnswers = {IDOK};
    dialogAnswers = {{list}};
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandImportPlaylist, 0);
    ASSERT_EQ(askedMessageBoxes.size(), 2u);
    EXPECT_EQ(askedMessageBoxes[1].text, L"No playlist is selected.\n\nLoad this file as a new playlist?\n\n" + list);
    EXPECT_EQ(askedMessageBoxes[1].style, static_cast<UINT>(MB_ICONQUESTION | MB_OKCANCEL));
    ASSERT_EQ(currentLibrary.playlists.size(), 2u);
    EXPECT_EQ(currentLibrary.playlists[1].tracks[0].title, Utf8ToWide("夜明けの歌"));
    EXPECT_TRUE(currentLibrary.readTagsAfterImport);
}

// The real task dialog, answered by its own callback as a click on Append would.
TEST_F(TrackImportTest, TheSystemsTaskDialogAnswersWithTheClickedButton) {
    const UiSeam system = MakeWin32UiSeam();
    const TASKDIALOG_BUTTON buttons[] = {{1001, L"&New Playlist"}, {1002, L"&Append"}, {IDCANCEL, L"Cancel"}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = GetMainWindow();
    config.pszWindowTitle = L"Velmora";
    config.pszContent = L"Load this playlist file?";
    config.cButtons = 3;
    config.pButtons = buttons;
    config.pfCallback = [](HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR) -> HRESULT {
        if (notification == TDN_CREATED) {
            PostMessageW(dialog, TDM_CLICK_BUTTON, 1002, 0);
        }
        return S_OK;
    };
    int button = 0;
    ASSERT_EQ(system.showTaskDialog(&config, &button, nullptr, nullptr), S_OK);
    EXPECT_EQ(button, 1002);
}

// The real task dialog's check box (comctl32 version 6, as the seam asks for it) comes back as the
// user left it: shown checked or not, and clicked once by its own callback.
TEST_F(TrackImportTest, TheSystemsTaskDialogReportsItsCheckBox) {
    const UiSeam system = MakeWin32UiSeam();
    const TASKDIALOG_BUTTON buttons[] = {{1001, L"&New Playlist"}, {IDCANCEL, L"Cancel"}};
    for (const bool shownChecked : {false, true}) {
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof(config);
        config.hwndParent = GetMainWindow();
        config.dwFlags = shownChecked ? TDF_VERIFICATION_FLAG_CHECKED : 0;
        config.pszWindowTitle = L"Velmora";
        config.pszContent = L"Load this playlist file?";
        config.pszVerificationText = L"&Read the tags of the imported files";
        config.cButtons = 2;
        config.pButtons = buttons;
        config.pfCallback = [](HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR) -> HRESULT {
            if (notification == TDN_CREATED) {
                PostMessageW(dialog, TDM_CLICK_VERIFICATION, TRUE, FALSE);
                PostMessageW(dialog, TDM_CLICK_BUTTON, 1001, 0);
            }
            return S_OK;
        };
        int button = 0;
        BOOL verified = shownChecked ? FALSE : TRUE;  // the dialog must set it either way
        ASSERT_EQ(system.showTaskDialog(&config, &button, nullptr, &verified), S_OK);
        EXPECT_EQ(button, 1001);
        EXPECT_TRUE(verified) << "shown checked: " << shownChecked;
        config.pfCallback = [](HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR) -> HRESULT {
            if (notification == TDN_CREATED) {
                PostMessageW(dialog, TDM_CLICK_BUTTON, IDCANCEL, 0);
            }
            return S_OK;
        };
        verified = !shownChecked;
        ASSERT_EQ(system.showTaskDialog(&config, &button, nullptr, &verified), S_OK);
        EXPECT_EQ(button, IDCANCEL);
        EXPECT_EQ(verified != FALSE, shownChecked) << "left as shown";
    }
}

// The import question's check box reads the imported files' tags. The choice is remembered: shown
// checked next time, after a restart too, until it is unchecked; a cancelled question changes
// nothing. Either way of importing, the tracks and their tags are one step to undo.
TEST_F(TrackImportTest, TheReadTagsChoiceIsRememberedAndItsImportIsOneStep) {
    CopyAudio(L"tagged.mp3", L"a.mp3");
    const std::wstring list = WritePlaylist(L"Road Trip.m3u8", "#EXTINF:5,From the list\r\na.mp3\r\n");
    const std::wstring tagTitle = Utf8ToWide("夜明けの歌");
    const int newPlaylist = 1001;
    const int append = 1002;
    StartWith(LibraryWithOnePlaylist());

    const auto import = [&](int button) {
        taskDialogAnswers = {button};
        dialogAnswers = {{list}};
        SendMessageW(GetMainWindow(), WM_COMMAND, CommandImportPlaylist, 0);
        PumpMessages();
    };
    // Appended to "Mix", the box checked by the user.
    taskDialogCheckBoxAnswers = {true};
    import(append);
    ASSERT_EQ(askedTaskDialogs.size(), 1u);
    EXPECT_EQ(askedTaskDialogs[0].checkBoxText, L"&Read the tags of the imported files");
    EXPECT_FALSE(askedTaskDialogs[0].checkBoxChecked);
    ASSERT_EQ(currentLibrary.playlists[0].tracks.size(), 2u);
    EXPECT_EQ(currentLibrary.playlists[0].tracks[1].title, tagTitle);
    EXPECT_TRUE(currentLibrary.readTagsAfterImport);
    EXPECT_TRUE(IsWindowEnabled(GetMainWindow())) << "the progress window gave the window back";
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandUndo, 0);
    EXPECT_EQ(currentLibrary.playlists[0].tracks.size(), 1u);
    EXPECT_FALSE(CanUndoLibraryStep(libraryHistory)) << "one step took back the tracks and their tags";
    EXPECT_TRUE(currentLibrary.readTagsAfterImport) << "a setting, not part of the step";

    // A new playlist: the box comes checked and is left so.
    import(newPlaylist);
    ASSERT_EQ(askedTaskDialogs.size(), 2u);
    EXPECT_TRUE(askedTaskDialogs[1].checkBoxChecked);
    ASSERT_EQ(currentLibrary.playlists.size(), 2u);
    EXPECT_EQ(currentLibrary.playlists[1].tracks[0].title, tagTitle);
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandUndo, 0);
    EXPECT_EQ(currentLibrary.playlists.size(), 1u);
    EXPECT_FALSE(CanUndoLibraryStep(libraryHistory));

    // Kept in the state file, and so after a restart.
    TickSaveTimer();
    AppState saved;
    ASSERT_EQ(LoadAppStateFromFile(StateFilePath(), saved), AppStateLoadResult::Loaded);
    EXPECT_TRUE(saved.readTagsAfterImport);
    Close();
    UnregisterWindowClasses(GetModuleHandleW(nullptr));
    Start();
    askedTaskDialogs.clear();
    import(newPlaylist);
    ASSERT_EQ(askedTaskDialogs.size(), 1u);
    EXPECT_TRUE(askedTaskDialogs[0].checkBoxChecked);
    ASSERT_EQ(currentLibrary.playlists.size(), 2u);
    EXPECT_EQ(currentLibrary.playlists[1].tracks[0].title, tagTitle);

    // Cancelled with the box changed: nothing changes. Unchecked: the playlist's own titles.
    taskDialogCheckBoxAnswers = {false};
    import(IDCANCEL);
    EXPECT_TRUE(currentLibrary.readTagsAfterImport);
    EXPECT_EQ(currentLibrary.playlists.size(), 2u);
    taskDialogCheckBoxAnswers = {false};
    import(newPlaylist);
    ASSERT_EQ(currentLibrary.playlists.size(), 3u);
    EXPECT_TRUE(currentLibrary.playlists[2].tracks[0].title.empty());
    EXPECT_EQ(GetListRows(GetTrackListView()), std::vector<std::wstring>{L"From the list"});
    EXPECT_FALSE(currentLibrary.readTagsAfterImport);
    EXPECT_TRUE(appStateDirty);
}

// Each dialog starts in the Music folder, then in the folder it last chose from, apart from the other.
TEST_F(TrackImportTest, EachOpenDialogRemembersItsOwnFolder) {
    wchar_t music[MAX_PATH]{};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_MYMUSIC, nullptr, SHGFP_TYPE_CURRENT, music)));
    const std::wstring a = CopyAudio(L"tagged.mp3", L"a.mp3");
    CopyAudio(L"tagged.mp3", L"b.mp3");
    const fs::path lists = folder_.Path() / L"lists";
    fs::create_directories(lists);
    const std::wstring list = (lists / L"Road Trip.m3u8").wstring();
    WriteFileBytes(list, "a.mp3\r\n");
    StartWith(LibraryWithOnePlaylist());

    const std::wstring folder = folder_.Path().wstring();
    std::wstring several = folder + L'\0' + L"a.mp3" + L'\0' + L"b.mp3" + L'\0';
    dialogAnswers = {{a}, {several}, {L"", false}};
    for (int i = 0; i < 3; ++i) {
        SendMessageW(GetMainWindow(), WM_COMMAND, CommandOpenAudioFiles, 0);
    }
    taskDialogAnswers = {IDCANCEL};
    dialogAnswers = {{list}, {L"", false}};
    for (int i = 0; i < 2; ++i) {
        SendMessageW(GetMainWindow(), WM_COMMAND, CommandImportPlaylist, 0);
    }
    EXPECT_EQ(startFolders, (std::vector<std::wstring>{music, folder, folder, music, lists.wstring()}));
}

TEST_F(TrackImportTest, AFileThatCannotBeReadShowsOnlyTheImportMessage) {
    const std::wstring broken = WritePlaylist(L"broken.m3u8", "\xFF\xFF.mp3\r\n");
    StartWith(LibraryWithOnePlaylist());
    taskDialogAnswers = {1001};
    dialogAnswers = {{broken}};
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandImportPlaylist, 0);
    EXPECT_EQ(askedTaskDialogs.size(), 1u) << "the question";
    ASSERT_EQ(askedMessageBoxes.size(), 1u) << "the failure";
    EXPECT_EQ(askedMessageBoxes[0].text,
              L"Failed to load the playlist file.\nThe file must be a readable M3U8 or M3U playlist.");
    EXPECT_EQ(askedMessageBoxes[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(currentLibrary.playlists.size(), 1u);
}

POINT CentreOf(HWND child) {
    const RECT rectangle = GetChildRect(child);
    return POINT{(rectangle.left + rectangle.right) / 2, (rectangle.top + rectangle.bottom) / 2};
}

TEST_F(TrackImportTest, DroppedFilesCountOnlyOnTheTrackList) {
    const std::wstring a = CopyAudio(L"tagged.mp3", L"a.mp3");
    const std::wstring b = CopyAudio(L"untagged.flac", L"b.flac");
    const std::wstring c = CopyAudio(L"tagged.ogg", L"c.ogg");
    const std::wstring picture = CopyAudio(L"tagged.ogg", L"cover.jpg");
    StartWith(LibraryWithOnePlaylist());

    DropFiles({a, b, c}, CentreOf(GetPlaylistListView()));
    EXPECT_EQ(currentLibrary.playlists[0].tracks.size(), 1u) << "the playlist pane takes no files";

    DropFiles({a, picture, folder_.Path().wstring(), b, c}, CentreOf(GetTrackListView()));
    EXPECT_EQ(PathsOf(currentLibrary.playlists[0]), (std::vector<std::wstring>{L"C:\\old.mp3", a, b, c}));
    EXPECT_EQ(GetListRows(GetTrackListView()).size(), 4u);
    EXPECT_TRUE(askedMessageBoxes.empty());

    // No playlist selected: told once per drop.
    currentLibrary.selectedPlaylistIndex = -1;
    DropFiles({a, b, c}, CentreOf(GetTrackListView()));
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].text, L"No playlist selected. Create a playlist first.");
}

TEST_F(TrackImportTest, AudioDroppedAfterANewPlaylistJoinsIt) {
    const std::wstring list = WritePlaylist(L"Dropped.m3u", "one.mp3\r\n");
    const std::wstring a = CopyAudio(L"tagged.mp3", L"a.mp3");
    StartWith(LibraryWithOnePlaylist());
    taskDialogAnswers = {1001};
    DropFiles({list, a}, CentreOf(GetTrackListView()));
    ASSERT_EQ(currentLibrary.playlists.size(), 2u);
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 1);
    EXPECT_EQ(PathsOf(currentLibrary.playlists[1]), (std::vector<std::wstring>{folder_.File(L"one.mp3"), a}));
    EXPECT_EQ(currentLibrary.playlists[0].tracks.size(), 1u);
}

// Dropped playlist files are asked about once, before anything changes; Cancel leaves the audio
// files dropped with them out too.
TEST_F(TrackImportTest, SeveralDroppedPlaylistFilesAreAskedAboutOnce) {
    const std::wstring first = WritePlaylist(L"First.m3u", "one.mp3\r\n");
    const std::wstring second = WritePlaylist(L"Second.m3u8", "two.mp3\r\n");
    const std::wstring a = CopyAudio(L"tagged.mp3", L"a.mp3");
    StartWith(LibraryWithOnePlaylist());
    taskDialogAnswers = {IDCANCEL};
    DropFiles({a, first, second}, CentreOf(GetTrackListView()));
    ASSERT_EQ(askedTaskDialogs.size(), 1u);
    EXPECT_EQ(askedTaskDialogs[0].text, L"Load these 2 playlist files?\n\n" + first + L"\n" + second);
    EXPECT_EQ(currentLibrary.playlists.size(), 1u);
    EXPECT_EQ(currentLibrary.playlists[0].tracks.size(), 1u) << "nothing at all";

    taskDialogAnswers = {1001};
    DropFiles({first, a, second}, CentreOf(GetTrackListView()));
    EXPECT_EQ(askedTaskDialogs.size(), 2u);
    ASSERT_EQ(currentLibrary.playlists.size(), 3u);
    EXPECT_EQ(PathsOf(currentLibrary.playlists[1]), (std::vector<std::wstring>{folder_.File(L"one.mp3"), a}));
    EXPECT_EQ(PathsOf(currentLibrary.playlists[2]), (std::vector<std::wstring>{folder_.File(L"two.mp3")}));
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 2);
}

std::wstring albumFolderAnswer;

PIDLIST_ABSOLUTE AnswerAlbumFolder(BROWSEINFOW*) {
    return ILCreateFromPathW(albumFolderAnswer.c_str());
}

TEST_F(TrackImportTest, EveryWayOfAddingReadsDiscTrackAndYearSoTheAlbumHeadingSortsInAlbumOrder) {
    const fs::path albumFolder = folder_.Path() / L"Album";
    const std::vector<std::wstring> files = WriteTwoDiscAlbum(albumFolder);
    ASSERT_EQ(files.size(), std::size(TwoDiscAlbum));
    albumFolderAnswer = albumFolder.wstring();
    uiSeam.browseForFolder = AnswerAlbumFolder;
    std::wstring chosenInDialog = albumFolder.wstring() + L'\0';
    for (const AlbumFile& file : TwoDiscAlbum) {
        chosenInDialog += std::wstring(file.name) + L'\0';
    }
    const struct {
        const char* way;
        std::function<void()> add;
    } ways[] = {
        {"Open Audio Files",
         [&] {
             dialogAnswers = {{chosenInDialog}};
             SendMessageW(GetMainWindow(), WM_COMMAND, CommandOpenAudioFiles, 0);
         }},
        {"Add Folder", [] { SendMessageW(GetMainWindow(), WM_COMMAND, MAKEWPARAM(CommandAddFolder, 0), 0); }},
        {"a drop from Explorer", [&] { DropFiles(files, CentreOf(GetTrackListView())); }},
        {"a paste of files copied in Explorer",
         [&] {
             PutExplorerFilesOnClipboard(files);
             SendMessageW(GetMainWindow(), WM_COMMAND, CommandPasteTracks, 0);
         }},
    };
    // An empty playlist for each way, the Album column shown.
    AppState state;
    for (const auto& way : ways) {
        state.playlists.push_back(MakePlaylist(Utf8ToWide(way.way), 0));
    }
    for (TrackColumnConfig& column : state.trackColumns) {
        column.visible = column.visible || column.id == TrackColumnId::Album;
    }
    state.selectedPlaylistIndex = 0;
    StartWith(state);
    for (std::size_t index = 0; index < std::size(ways); ++index) {
        SCOPED_TRACE(ways[index].way);
        SelectListRow(GetPlaylistListView(), static_cast<int>(index) + 1);
        ASSERT_EQ(currentLibrary.selectedPlaylistIndex, static_cast<int>(index));
        ways[index].add();
        PumpMessages();
        const Playlist& playlist = currentLibrary.playlists[index];
        ASSERT_EQ(PathsOf(playlist), files) << "in the order of the names";
        for (std::size_t row = 0; row < files.size(); ++row) {
            EXPECT_EQ(playlist.tracks[row].discNumber, TwoDiscAlbum[row].discNumber);
            EXPECT_EQ(playlist.tracks[row].trackNumber, TwoDiscAlbum[row].trackNumber);
            EXPECT_EQ(playlist.tracks[row].year, L"2019");
        }
        ClickColumnHeader(GetTrackListView(), GetVisibleTrackColumn(TrackColumnId::Album));
        EXPECT_EQ(PathsOf(currentLibrary.playlists[index]), TwoDiscAlbumInAlbumOrder(albumFolder));
    }
    EXPECT_TRUE(askedMessageBoxes.empty());
}

TEST(PlaylistExportNameTest, NamesAreMadeSafeForWindows) {
    struct Case {
        const wchar_t* name;
        const wchar_t* file;
    };
    const Case cases[] = {
        {L"Rock: Best?", L"Rock_ Best_.m3u8"},
        {L"a<b>c\"d/e\\f|g*h", L"a_b_c_d_e_f_g_h.m3u8"},
        {L". . .", L"Playlist.m3u8"},
        {L"", L"Playlist.m3u8"},
        {L"Vol. 2.", L"Vol. 2.m3u8"},
        {L"  Lead", L"  Lead.m3u8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeSafeExportFileName(c.name), c.file) << ::testing::PrintToString(std::wstring(c.name));
    }
}

TEST_F(TrackImportTest, ExportProposesTheKnownFileAndRemembersTheChosenOne) {
    AppState state;
    Playlist imported = MakePlaylist(L"Road", 0, {MakeTrack(L"Says", 215, L"C:\\Music\\Says.flac")});
    imported.filePath = L"C:\\Lists\\road.m3u";
    Playlist upper = MakePlaylist(L"Upper", 0);
    upper.filePath = L"C:\\Lists\\road.M3U8";
    state.playlists = {imported, upper, MakePlaylist(L"Rock: Best?", 0)};
    state.selectedPlaylistIndex = 0;
    StartWith(state);

    // The imported .m3u is proposed as .m3u8 beside it; a cancel changes nothing.
    dialogAnswers = {{L"", false, 0}};
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExportM3U8, 0);
    ASSERT_EQ(proposedFiles.size(), 1u);
    EXPECT_EQ(proposedFiles[0], L"C:\\Lists\\road.m3u8");
    EXPECT_EQ(askedDialogs[0].Flags, 0x80Au);
    EXPECT_TRUE(askedMessageBoxes.empty());

    // A successful export remembers the file and clears the modified mark.
    const std::wstring output = folder_.File(L"road trip.m3u8");
    currentLibrary.playlists[0].isModified = true;
    dialogAnswers = {{output}};
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExportM3U8, 0);
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].text, L"The playlist was exported successfully.");
    EXPECT_EQ(currentLibrary.playlists[0].filePath, output);
    EXPECT_FALSE(currentLibrary.playlists[0].isModified);
    EXPECT_NE(ReadFileBytes(output).find("C:\\Music\\Says.flac"), std::string::npos);
    dialogAnswers = {{L"", false, 0}};
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExportM3U8, 0);
    EXPECT_EQ(proposedFiles.back(), output);

    // A failed write says so and keeps the playlist as it was.
    askedMessageBoxes.clear();
    currentLibrary.playlists[0].isModified = true;
    dialogAnswers = {{folder_.File(L"no such folder\\x.m3u8")}};
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExportM3U8, 0);
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].text, L"Failed to export the m3u8 playlist.");
    EXPECT_EQ(currentLibrary.playlists[0].filePath, output);
    EXPECT_TRUE(currentLibrary.playlists[0].isModified);

    // An .M3U8 file is proposed as it is; a name without a file is made safe.
    for (int index : {1, 2}) {
        currentLibrary.selectedPlaylistIndex = index;
        dialogAnswers = {{L"", false, 0}};
        SendMessageW(GetMainWindow(), WM_COMMAND, CommandExportM3U8, 0);
    }
    EXPECT_EQ(proposedFiles[proposedFiles.size() - 2], L"C:\\Lists\\road.M3U8");
    EXPECT_EQ(proposedFiles.back(), L"Rock_ Best_.m3u8");

    // Without a selected playlist, and when the dialog fails.
    askedMessageBoxes.clear();
    currentLibrary.selectedPlaylistIndex = -1;
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExportM3U8, 0);
    currentLibrary.selectedPlaylistIndex = 0;
    dialogAnswers = {{L"", false, CDERR_INITIALIZATION}};
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExportM3U8, 0);
    ASSERT_EQ(askedMessageBoxes.size(), 2u);
    EXPECT_EQ(askedMessageBoxes[0].text, L"No playlist selected.");
    EXPECT_EQ(askedMessageBoxes[1].text, L"The Save dialog could not be opened.");
}

// A Windows file name may hold half of a surrogate pair, which an M3U8 file (UTF-8) cannot. The
// export names the first such track, by its row and its path as far as it can be shown, before
// asking for a file.
TEST_F(TrackImportTest, ExportNamesATrackTheFileCannotHoldBeforeAskingForAFile) {
    const std::wstring lonePath = std::wstring(L"C:\\Music\\") + wchar_t(0xD83C) + L"b.mp3";
    AppState state;
    state.playlists = {MakePlaylist(L"Road", 0,
                                    {MakeTrack(L"Says", 215, L"C:\\Music\\Says.flac"), MakeTrack(L"B", 61, lonePath),
                                     MakeTrack(L"C", 62, lonePath)})};
    state.selectedPlaylistIndex = 0;
    StartWith(state);

    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExportM3U8, 0);
    EXPECT_TRUE(askedDialogs.empty());
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].text,
              L"The playlist cannot be exported: the path or title of track 2 holds a character that an M3U8 file "
              L"cannot store, one half of a surrogate pair without the other.\n\nC:\\Music\\\uFFFDb.mp3");
    EXPECT_EQ(askedMessageBoxes[0].caption, WindowTitle);
    EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_ICONERROR));

    activeLanguage = AppLanguage::Japanese;
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExportM3U8, 0);
    ASSERT_EQ(askedMessageBoxes.size(), 2u);
    EXPECT_EQ(askedMessageBoxes[1].text,
              L"プレイリストをエクスポートできません。トラック 2 のパスまたはタイトルに、M3U8ファイルに保存できない文字"
              L"（対になっていないサロゲート）が含まれています。\n\nC:\\Music\\\uFFFDb.mp3");
    activeLanguage = AppLanguage::English;

    // Without such tracks the export goes on to the Save dialog and writes the file.
    currentLibrary.playlists[0] = MakePlaylist(L"Road", 0, {MakeTrack(L"Says", 215, L"C:\\Music\\Says.flac")});
    const std::wstring output = folder_.File(L"road.m3u8");
    dialogAnswers = {{output}};
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExportM3U8, 0);
    EXPECT_EQ(askedDialogs.size(), 1u);
    ASSERT_EQ(askedMessageBoxes.size(), 3u);
    EXPECT_EQ(askedMessageBoxes[2].text, L"The playlist was exported successfully.");
    EXPECT_EQ(ReadFileBytes(output), "#EXTM3U\r\n#EXTINF:215,Says\r\nC:\\Music\\Says.flac\r\n");
}

}  // namespace
