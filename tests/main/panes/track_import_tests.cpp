#include "main_window_fixture.h"

#include "main/panes/playlist_export.h"
#include "main/panes/track_pane.h"
#include "main/panes/track_import.h"
#include "main/win32/ui_seam.h"
#include "support/test_files.h"

#include <cderr.h>
#include <commctrl.h>
#include <shlobj.h>

#include <cstring>
#include <filesystem>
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
DWORD lastDialogError = 0;

BOOL AnswerDialog(OPENFILENAMEW* dialog) {
    askedDialogs.push_back(*dialog);
    proposedFiles.push_back(dialog->lpstrFile);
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
    EXPECT_EQ(askedDialogs[0].Flags, 0x81A08u);
    EXPECT_EQ(askedDialogs[0].nMaxFile, 32768u);
    EXPECT_EQ(askedDialogs[0].hwndOwner, GetMainWindow());
    EXPECT_EQ(PathsOf(currentLibrary.playlists[0]), (std::vector<std::wstring>{L"C:\\old.mp3", tagged}));
    EXPECT_EQ(currentLibrary.playlists[0].tracks[1].title, Utf8ToWide("夜明けの歌"));
    EXPECT_EQ(GetListRows(GetTrackListView()).size(), 2u);
    EXPECT_TRUE(appStateDirty);

    // Several: folder plus names in the dialog's order; other types are skipped in silence.
    const std::wstring folder = folder_.Path().wstring();
    dialogAnswers = {{folder + L'\0' + L"second.flac" + L'\0' + L"notes.txt" + L'\0' + L"tagged.mp3" + L'\0'}};
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandOpenAudioFiles, 0);
    EXPECT_EQ(PathsOf(currentLibrary.playlists[0]),
              (std::vector<std::wstring>{L"C:\\old.mp3", tagged, second, tagged}));
    EXPECT_TRUE(askedMessageBoxes.empty());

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

    // No playlist selected: OK makes a new one in "New", selected, its group opened.
    messageBoxAnswers = {IDOK};
    dialogAnswers = {{list}};
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandImportPlaylist, 0);
    ASSERT_EQ(askedDialogs.size(), 1u);
    EXPECT_EQ(askedDialogs[0].Flags, 0x1808u);
    EXPECT_STREQ(askedDialogs[0].lpstrDefExt, L"m3u8");
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].text,
              L"No playlist is selected.\n\nLoad this file as a new playlist?\n\n" + list);
    EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_ICONQUESTION | MB_OKCANCEL));
    ASSERT_EQ(currentLibrary.playlists.size(), 2u);
    EXPECT_EQ(currentLibrary.playlists[1].name, L"Road Trip");
    EXPECT_EQ(currentLibrary.playlists[1].filePath, list);
    EXPECT_FALSE(currentLibrary.playlists[1].isModified);
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 1);
    EXPECT_TRUE(currentLibrary.playlistGroups[0].expanded);
    EXPECT_EQ(GetListRows(GetTrackListView()), (std::vector<std::wstring>{L"Says", L""})) << "no tags read on import";

    // With a playlist selected: Yes adds another of the same name, No appends, Cancel reads nothing.
    askedMessageBoxes.clear();
    messageBoxAnswers = {IDYES, IDNO, IDCANCEL};
    dialogAnswers = {{list}, {list}, {list}};
    for (int i = 0; i < 3; ++i) {
        SendMessageW(GetMainWindow(), WM_COMMAND, CommandImportPlaylist, 0);
    }
    ASSERT_EQ(askedMessageBoxes.size(), 3u);
    EXPECT_EQ(askedMessageBoxes[0].text, L"Load this playlist file?\n\n" + list +
                                             L"\n\nYes: Add as a new playlist\nNo: Append to the current playlist\n"
                                             L"Cancel: Do nothing");
    EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_ICONQUESTION | MB_YESNOCANCEL));
    ASSERT_EQ(currentLibrary.playlists.size(), 3u);
    EXPECT_EQ(currentLibrary.playlists[2].name, L"Road Trip");
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 2);
    EXPECT_EQ(currentLibrary.playlists[2].tracks.size(), 4u) << "No appended the entries to the selected playlist";
    EXPECT_TRUE(currentLibrary.playlists[2].isModified);
    EXPECT_EQ(currentLibrary.playlists[2].filePath, list) << "an append keeps the playlist's own file";
}

TEST_F(TrackImportTest, AFileThatCannotBeReadShowsOnlyTheImportMessage) {
    const std::wstring broken = WritePlaylist(L"broken.m3u8", "\xFF\xFF.mp3\r\n");
    StartWith(LibraryWithOnePlaylist());
    messageBoxAnswers = {IDYES};
    dialogAnswers = {{broken}};
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandImportPlaylist, 0);
    ASSERT_EQ(askedMessageBoxes.size(), 2u) << "the question, then the failure";
    EXPECT_EQ(askedMessageBoxes[1].text,
              L"Failed to load the playlist file.\nThe file must be a readable M3U8 or M3U playlist.");
    EXPECT_EQ(askedMessageBoxes[1].style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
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
    messageBoxAnswers = {IDYES};
    DropFiles({list, a}, CentreOf(GetTrackListView()));
    ASSERT_EQ(currentLibrary.playlists.size(), 2u);
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 1);
    EXPECT_EQ(PathsOf(currentLibrary.playlists[1]), (std::vector<std::wstring>{folder_.File(L"one.mp3"), a}));
    EXPECT_EQ(currentLibrary.playlists[0].tracks.size(), 1u);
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
