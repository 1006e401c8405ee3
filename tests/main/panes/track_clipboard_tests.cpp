/*
 * Tests copy, cut and paste of tracks through the clipboard, Add to Playlist, drags within the
 * track list and onto the playlist pane, the duplicate question and Remove Duplicates, and undoes
 * each change again. Tests put data on the real clipboard: the program's own track format, text,
 * or CF_HDROP blocks built here. Another thread can hold the clipboard open to make a cut fail.
 * Answers to dialogs are queued in taskDialogAnswers and messageBoxAnswers beforehand, and the
 * questions are read back from askedTaskDialogs and askedMessageBoxes. Contents are compared
 * through Names, which joins a playlist's file stems, e.g. "abcd".
 */
#include "main_window_fixture.h"

#include "drag_drop/drag_drop.h"
#include "library/track_editing.h"
#include "main/panes/metadata_job.h"
#include "main/panes/track_clipboard.h"
#include "support/test_files.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Copying and moving tracks: the clipboard's keys and menu items, Add to Playlist, dragging within
// the list and onto a playlist, the duplicate question and Remove Duplicates, each undone again.

namespace {

// Button ids of the duplicate question, queued to choose adding the tracks again or skipping them.
constexpr int AddAgainButton = 1001;
constexpr int SkipButton = 1002;

// Tracks differ in path, title and artist and share album and bitrate, so a paste that compares
// equal to its source has brought every tag along. No file exists at C:\Music\<name>.mp3.
Track TaggedTrack(const std::wstring& name) {
    Track track = MakeTrack(L"Title " + name, 100, L"C:\\Music\\" + name + L".mp3");
    track.artist = L"Artist " + name;
    track.album = L"アルバム";
    track.bitrate = 320;
    return track;
}

// Playlists One (a, b, c, d) and Two (x, y) in "New", Three (z) in the collapsed group "Kept";
// One is selected.
AppState MakeTwoPlaylistLibrary() {
    AppState state;
    state.playlistGroups = {{0, L"New", true}, {1, L"Kept", false}};
    state.playlists = {
        MakePlaylist(L"One", 0, {TaggedTrack(L"a"), TaggedTrack(L"b"), TaggedTrack(L"c"), TaggedTrack(L"d")}),
        MakePlaylist(L"Two", 0, {TaggedTrack(L"x"), TaggedTrack(L"y")}),
        MakePlaylist(L"Three", 1, {TaggedTrack(L"z")}),
    };
    state.selectedPlaylistIndex = 0;
    return state;
}

// The single-letter stems make the result read as the order, e.g. "xacy".
std::wstring Names(int playlistIndex) {
    std::wstring names;
    for (const Track& track : currentLibrary.playlists[static_cast<std::size_t>(playlistIndex)].tracks) {
        names += std::filesystem::path(track.path).stem().wstring();
    }
    return names;
}

// The track list gets the focus first so the key reaches its handler; Ctrl is held for this one
// key only.
void PressControlKey(WORD key) {
    SetFocus(GetTrackListView());
    SetModifierKeys(false, true, false);
    PressKey(GetTrackListView(), key);
    SetModifierKeys(false, false, false);
}

void ChooseCommand(UINT command) {
    SendMessageW(GetMainWindow(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
    PumpMessages();
}

// Shows playlist index in the track list, as a click on its row does.
void ShowPlaylist(int playlistIndex) {
    // Only visible rows are searched, so a playlist in a collapsed group cannot be shown this way
    // and the test fails instead.
    const std::vector<PlaylistListRow>& rows = GetVisiblePlaylistRows();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows[row].playlistIndex == playlistIndex) {
            SelectListRow(GetPlaylistListView(), static_cast<int>(row));
            return;
        }
    }
    FAIL() << "playlist " << playlistIndex << " has no visible row";
}

int FocusedTrackRow() {
    return static_cast<int>(
        SendMessageW(GetTrackListView(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED, 0)));
}

// An unavailable clipboard, or one without text, gives empty text.
std::wstring ClipboardText() {
    std::wstring text;
    if (OpenClipboard(nullptr)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
            // The string is copied out before the unlock, while the pointer is still valid.
            text = static_cast<const wchar_t*>(GlobalLock(data));
            GlobalUnlock(data);
        }
        CloseClipboard();
    }
    return text;
}

// What another program leaves on the clipboard.
void PutOnClipboard(UINT format, const void* data, std::size_t size) {
    // EmptyClipboard drops every format, so the block put here is the clipboard's only data; after
    // SetClipboardData the system owns the block.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    SetClipboardData(format, block);
    CloseClipboard();
}

// Another program's thread holding the clipboard open, until the value goes out of scope.
class ClipboardHeldElsewhere {
public:
    ClipboardHeldElsewhere() {
        // The other thread opens the clipboard, so the main thread finds it busy. held_ is written
        // before the event is set, so the constructor reads a final value after its wait.
        thread_ = std::thread([this] {
            held_ = OpenClipboard(nullptr) != FALSE;
            SetEvent(opened_);
            WaitForSingleObject(release_, INFINITE);
            if (held_) {
                CloseClipboard();
            }
        });
        WaitForSingleObject(opened_, INFINITE);
    }
    // Release, then join, then close the handles: closing earlier would leave the thread waiting
    // on a closed handle.
    ~ClipboardHeldElsewhere() {
        SetEvent(release_);
        thread_.join();
        CloseHandle(opened_);
        CloseHandle(release_);
    }
    ClipboardHeldElsewhere(const ClipboardHeldElsewhere&) = delete;
    ClipboardHeldElsewhere& operator=(const ClipboardHeldElsewhere&) = delete;

    bool IsHeld() const { return held_; }

private:
    // Manual-reset events, created unsignalled; all members are ready before the constructor's
    // body starts the thread.
    HANDLE opened_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool held_ = false;
    std::thread thread_;
};

TEST_F(MainWindowTest, CtrlCAndCtrlVCopyTracksWithTheirTagsAfterTheFocusedRow) {
    StartWith(MakeTwoPlaylistLibrary());
    SelectListRows(GetTrackListView(), {0, 2});
    PressControlKey('C');
    EXPECT_TRUE(IsClipboardFormatAvailable(GetTrackClipboardFormat()));
    // Other programs get the paths as text; files that do not exist are not offered to Explorer.
    EXPECT_EQ(ClipboardText(), L"C:\\Music\\a.mp3\r\nC:\\Music\\c.mp3\r\n");
    // The paths do not exist on disk, so no file list is offered.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));
    EXPECT_EQ(Names(0), L"abcd") << "a copy changes nothing";
    EXPECT_FALSE(currentLibrary.playlists[0].isModified);

    ShowPlaylist(1);
    SelectListRow(GetTrackListView(), 0);
    PressControlKey('V');
    // Pasted after the focused row 0 (x), so a and c land at rows 1 and 2 and become the
    // selection.
    EXPECT_EQ(Names(1), L"xacy");
    EXPECT_EQ(currentLibrary.playlists[1].tracks[1], currentLibrary.playlists[0].tracks[0]) << "tags and all";
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), (std::vector<int>{1, 2}));
    EXPECT_TRUE(currentLibrary.playlists[1].isModified);
    EXPECT_TRUE(appStateDirty);
    EXPECT_EQ(GetCommandMenuText(CommandUndo), L"&Undo Paste 2 Tracks\tCtrl+Z");

    // Without a focused row the paste goes at the end; the clipboard still holds the tracks, which
    // are now in the playlist: they come again when the user says so.
    ShowPlaylist(0);
    ShowPlaylist(1);
    // Showing another playlist and then Two again leaves no focused row.
    ASSERT_EQ(FocusedTrackRow(), -1);
    // a and c are now in Two, so this paste asks the duplicate question, and AddAgainButton
    // answers it.
    taskDialogAnswers = {AddAgainButton};
    PressControlKey('V');
    EXPECT_EQ(Names(1), L"xacyac");

    ChooseCommand(CommandUndo);
    EXPECT_EQ(Names(1), L"xacy");
    // Each paste is its own undo step.
    ChooseCommand(CommandUndo);
    EXPECT_EQ(Names(1), L"xy");
    EXPECT_TRUE(askedMessageBoxes.empty());
    // Only the second paste asked.
    EXPECT_EQ(askedTaskDialogs.size(), 1u);
}

TEST_F(MainWindowTest, CtrlXRemovesTheTracksOnlyOnceTheyAreOnTheClipboard) {
    StartWith(MakeTwoPlaylistLibrary());
    SelectListRows(GetTrackListView(), {1, 2});
    PressControlKey('X');
    EXPECT_EQ(Names(0), L"ad");
    EXPECT_EQ(GetCommandMenuText(CommandUndo), L"&Undo Cut 2 Tracks\tCtrl+Z");
    ShowPlaylist(1);
    PressControlKey('V');
    // Cut tracks paste like copied ones, at the end, because no row is focused.
    EXPECT_EQ(Names(1), L"xybc");

    // With the clipboard held by another program, nothing is cut and the user is told.
    ShowPlaylist(0);
    SelectListRows(GetTrackListView(), {0});
    {
        // The scope releases the clipboard before messages are checked and undo runs.
        const ClipboardHeldElsewhere held;
        ASSERT_TRUE(held.IsHeld());
        PressControlKey('X');
    }
    EXPECT_EQ(Names(0), L"ad");
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].text, T(UiText::ClipboardUnavailable));

    // Two undos reverse the paste into Two and the cut from One; the failed cut added no step.
    ChooseCommand(CommandUndo);
    ChooseCommand(CommandUndo);
    EXPECT_EQ(Names(0), L"abcd");
    EXPECT_EQ(Names(1), L"xy");
}

TEST_F(MainWindowTest, APasteOfAnotherProgramsOrAnOlderVersionsDataChangesNothing) {
    StartWith(MakeTwoPlaylistLibrary());
    std::string older = EncodeTracksForClipboard({TaggedTrack(L"q")});
    // Zero makes the data an older version's, which must be refused like bytes that are not
    // tracks.
    older[8] = 0;  // the version
    const std::wstring text = L"C:\\Music\\q.mp3";
    struct Case {
        const char* label;
        UINT format;
        std::string bytes;
    };
    const Case cases[] = {
        {"text", CF_UNICODETEXT, std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * 2)},
        {"an older version's tracks", GetTrackClipboardFormat(), older},
        {"bytes of another program under the same name", GetTrackClipboardFormat(), "garbage"},
    };
    for (const Case& c : cases) {
        askedMessageBoxes.clear();
        // PutOnClipboard replaces the whole clipboard, so each case sees only its own format.
        PutOnClipboard(c.format, c.bytes.data(), c.bytes.size());
        PressControlKey('V');
        EXPECT_EQ(Names(0), L"abcd") << c.label;
        ASSERT_EQ(askedMessageBoxes.size(), 1u) << c.label;
        // All three get the same message: text, an older version and undecodable bytes are not
        // told apart.
        EXPECT_EQ(askedMessageBoxes[0].text, T(UiText::ClipboardNotTracks)) << c.label;
    }
    EXPECT_FALSE(currentLibrary.playlists[0].isModified);
    EXPECT_FALSE(CanUndoLibraryStep(libraryHistory));
}

TEST_F(MainWindowTest, FilesCopiedInExplorerArePastedAsADropAddsThem) {
    TemporaryFolder folder;
    const std::wstring song = folder.File(L"song.mp3");
    // A real tagged file, so reading its tags gives a title.
    std::filesystem::copy_file(ExecutableFolder() / L"fixtures" / L"audio" / L"tagged.mp3", song);
    StartWith(MakeTwoPlaylistLibrary());
    PutExplorerFilesOnClipboard({song});
    // The focused row does not matter: files go at the end, as a drop adds them.
    SelectListRow(GetTrackListView(), 0);
    PressControlKey('V');
    ASSERT_EQ(currentLibrary.playlists[0].tracks.size(), 5u);
    EXPECT_EQ(currentLibrary.playlists[0].tracks[4].path, song) << "at the end, as a drop adds";
    EXPECT_FALSE(currentLibrary.playlists[0].tracks[4].title.empty()) << "its tags read";

    // Velmora's own copy offers the existing file to Explorer.
    SelectListRows(GetTrackListView(), {3, 4});
    PressControlKey('C');
    ASSERT_TRUE(OpenClipboard(nullptr));
    auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
    ASSERT_NE(drop, nullptr);
    // Index 0xFFFFFFFF makes DragQueryFileW return the number of files.
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 1u);
    wchar_t path[MAX_PATH]{};
    DragQueryFileW(drop, 0, path, MAX_PATH);
    // The path is copied out before the close, since the clipboard owns the handle.
    CloseClipboard();
    EXPECT_EQ(std::wstring(path), song);
}

// A CF_HDROP block as another program may leave it: the DROPFILES header with its list's offset and
// kind, then list as it is.
std::string FileListBlock(DWORD offset, bool wide, std::string_view list) {
    // pFiles is the list's offset from the block's start and fWide picks UTF-16 or ANSI; the list
    // is appended as given, so damaged layouts can be built.
    DROPFILES header{};
    header.pFiles = offset;
    header.fWide = wide ? TRUE : FALSE;
    return std::string(reinterpret_cast<const char*>(&header), sizeof(header)) + std::string(list);
}

// The bytes of text, NULs and all.
std::string WideBytes(std::wstring_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

// Converts with the ANSI code page into two bytes per character, enough for double-byte code
// pages, then trims to the count written; each NUL becomes one byte.
std::string AnsiBytes(std::wstring_view text) {
    std::string bytes(text.size() * 2, '\0');
    bytes.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                                              bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                                              nullptr)));
    return bytes;
}

// CreateFileDropBlock builds a well-formed block, which the clipboard takes over.
void PutFileListOnClipboard(const std::vector<std::wstring>& paths) {
    HGLOBAL block = CreateFileDropBlock(paths);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_HDROP, block);
    CloseClipboard();
}

// Every read of a file list stays inside its block: a damaged one is refused with a message, and
// the clipboard is free again for other programs; a sound list still pastes whatever its layout.
TEST_F(MainWindowTest, ADamagedFileListIsRefusedWithAMessageAndASoundOnePastes) {
    using namespace std::literals;
    TemporaryFolder folder;
    const std::wstring song = folder.File(L"song.mp3");
    std::filesystem::copy_file(ExecutableFolder() / L"fixtures" / L"audio" / L"tagged.mp3", song);
    // Two NULs: one ends the name, the other is the empty name that ends the list.
    const std::string wideList = WideBytes(song + L"\0\0"s);
    const std::string ansiList = AnsiBytes(song + L"\0\0"s);
    // The ANSI list has one byte per character only for an ASCII path.
    ASSERT_EQ(ansiList.size(), song.size() + 2) << "the test folder's path is ASCII";
    // The layout Explorer writes, with the list right after the header; its size also places
    // "offset past the end".
    const std::string wideBlock = FileListBlock(sizeof(DROPFILES), true, wideList);
    struct Case {
        const char* label;
        std::string block;
        bool added;
        UiText message;  // when nothing is added
    };
    // Damaged cases: an offset of 0, inside the header, past the block, or so large that adding it
    // could overflow; a block shorter than its header; no room for a list; a missing end, or a
    // name without its NUL, in both widths; half a character at the end. An empty list is well
    // formed but holds no file, so it gets the not-tracks message. UiText::Count marks cases that
    // expect no message.
    const Case cases[] = {
        {"offset 0", FileListBlock(0, true, wideList), false, UiText::FileListDamaged},
        {"offset inside the header", FileListBlock(8, true, wideList), false, UiText::FileListDamaged},
        {"offset past the end", FileListBlock(static_cast<DWORD>(wideBlock.size() + 2), true, wideList), false,
         UiText::FileListDamaged},
        {"offset 0x7FFFFFF0 in 40 bytes", FileListBlock(0x7FFFFFF0, true, std::string(20, 'A')), false,
         UiText::FileListDamaged},
        {"smaller than its header", std::string(4, '\0'), false, UiText::FileListDamaged},
        {"the header alone, the list starting at its end", FileListBlock(sizeof(DROPFILES), true, ""), false,
         UiText::FileListDamaged},
        {"no empty name ending the list", FileListBlock(sizeof(DROPFILES), true, WideBytes(song + L"\0"s)), false,
         UiText::FileListDamaged},
        {"a name without its end", FileListBlock(sizeof(DROPFILES), true, WideBytes(song)), false,
         UiText::FileListDamaged},
        {"half a character where the list's end should be",
         FileListBlock(sizeof(DROPFILES), true, WideBytes(song + L"\0"s) + "\0"s), false, UiText::FileListDamaged},
        {"ANSI, no empty name ending the list", FileListBlock(sizeof(DROPFILES), false, AnsiBytes(song + L"\0"s)),
         false, UiText::FileListDamaged},
        {"ANSI, a name without its end", FileListBlock(sizeof(DROPFILES), false, AnsiBytes(song)), false,
         UiText::FileListDamaged},
        {"an empty list", FileListBlock(sizeof(DROPFILES), true, WideBytes(L"\0"sv)), false,
         UiText::ClipboardNotTracks},
        {"wide, as Explorer writes it", wideBlock, true, UiText::Count},
        {"wide, at an odd offset, with bytes to spare after the list",
         FileListBlock(sizeof(DROPFILES) + 1, true, "\x7F"s + wideList + "spare"), true, UiText::Count},
        {"ANSI", FileListBlock(sizeof(DROPFILES), false, ansiList), true, UiText::Count},
    };
    StartWith(MakeTwoPlaylistLibrary());
    for (const Case& c : cases) {
        askedMessageBoxes.clear();
        PutOnClipboard(CF_HDROP, c.block.data(), c.block.size());
        ChooseCommand(CommandPasteTracks);
        // Opening the clipboard again shows the paste closed it, even after a refusal.
        ASSERT_TRUE(OpenClipboard(nullptr)) << c.label << ": the clipboard was left open";
        CloseClipboard();
        if (c.added) {
            EXPECT_TRUE(askedMessageBoxes.empty()) << c.label;
            ASSERT_EQ(currentLibrary.playlists[0].tracks.size(), 5u) << c.label;
            EXPECT_EQ(currentLibrary.playlists[0].tracks[4].path, song) << c.label;
            // Undo after each success, so every case starts from abcd.
            ChooseCommand(CommandUndo);
        } else {
            ASSERT_EQ(askedMessageBoxes.size(), 1u) << c.label;
            EXPECT_EQ(askedMessageBoxes[0].text, T(c.message)) << c.label;
        }
        EXPECT_EQ(Names(0), L"abcd") << c.label;
    }
    EXPECT_FALSE(currentLibrary.playlists[0].isModified);

    // The message in Japanese.
    activeLanguage = AppLanguage::Japanese;
    askedMessageBoxes.clear();
    const std::string damaged = FileListBlock(0x7FFFFFF0, true, std::string(20, 'A'));
    PutOnClipboard(CF_HDROP, damaged.data(), damaged.size());
    ChooseCommand(CommandPasteTracks);
    activeLanguage = AppLanguage::English;
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].text, GetUiText(UiText::FileListDamaged, AppLanguage::Japanese));
    EXPECT_EQ(askedMessageBoxes[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
}

// Set by the timer callback, so the test can tell the progress window appeared and Cancel was
// pressed.
bool cancelPressed = false;

// A thread timer with no window runs during the message loop that goes on while the files are
// read. It does nothing until the progress window exists, then kills itself and clicks Cancel.
void CALLBACK PressCancel(HWND, UINT, UINT_PTR timer, DWORD) {
    if (MetadataProgressWindowState* progress = FindMetadataProgressWindow(); progress != nullptr) {
        KillTimer(nullptr, timer);
        cancelPressed = true;
        Click(GetDlgItem(progress->window, MetadataProgressCancelId));
    }
}

TEST_F(MainWindowTest, ManyPastedFilesAreReadBehindProgressWhoseCancelAddsNothing) {
    // Enough files that the reading is still going when Cancel is pressed.
    TemporaryFolder folder;
    std::vector<std::wstring> paths;
    for (int index = 0; index < 3000; ++index) {
        paths.push_back(folder.File(L"song " + std::to_wstring(index) + L".mp3"));
        WriteFileBytes(paths.back(), "not really audio");
    }
    // The clipboard is filled before startup and read at the paste.
    PutFileListOnClipboard(paths);
    StartWith(MakeTwoPlaylistLibrary());
    cancelPressed = false;
    // A 1 ms interval, so Cancel comes soon after the progress window shows.
    const UINT_PTR timer = SetTimer(nullptr, 0, 1, PressCancel);
    ChooseCommand(CommandPasteTracks);
    // Also killed here in case the callback never found the window.
    KillTimer(nullptr, timer);
    EXPECT_TRUE(cancelPressed) << "the progress window was shown";
    EXPECT_EQ(Names(0), L"abcd");
    EXPECT_TRUE(askedMessageBoxes.empty());
    EXPECT_FALSE(CanUndoLibraryStep(libraryHistory));
    // After the cancel no progress window is left and the main window is enabled.
    EXPECT_EQ(FindMetadataProgressWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetMainWindow()));

    // Left to run, every file comes, in the list's order, as one step.
    ChooseCommand(CommandPasteTracks);
    const TrackList& tracks = currentLibrary.playlists[0].tracks;
    ASSERT_EQ(tracks.size(), 3004u);
    for (std::size_t index = 0; index < paths.size(); ++index) {
        // The four existing tracks come first, so path i is at row i + 4.
        ASSERT_EQ(tracks[index + 4].path, paths[index]) << index;
    }
    ChooseCommand(CommandUndo);
    EXPECT_EQ(Names(0), L"abcd");
}

// Playlist files pasted together are asked about once, and the answer holds for all of them.
TEST_F(MainWindowTest, SeveralPastedPlaylistFilesAreAskedAboutOnce) {
    TemporaryFolder folder;
    std::vector<std::wstring> lists;
    for (int index = 0; index < 40; ++index) {
        lists.push_back(folder.File(L"list " + std::to_wstring(index) + L".m3u8"));
        // Each list names one song file next to it; the songs are never created, yet their entries
        // are added.
        WriteFileBytes(lists.back(), "song " + std::to_string(index) + ".mp3\r\n");
    }
    PutFileListOnClipboard(lists);
    StartWith(MakeTwoPlaylistLibrary());

    taskDialogAnswers = {IDCANCEL};
    ChooseCommand(CommandPasteTracks);
    ASSERT_EQ(askedTaskDialogs.size(), 1u) << "Cancel cancels them all";
    const std::wstring& question = askedTaskDialogs[0].text;
    EXPECT_EQ(question.rfind(L"Load these 40 playlist files?\n\n" + lists[0] + L"\n", 0), 0u) << question;
    // With 40 lists, "35 more" means the question names five paths.
    EXPECT_NE(question.find(L"\n… and 35 more"), std::wstring::npos) << question;
    EXPECT_EQ(currentLibrary.playlists.size(), 3u);
    EXPECT_FALSE(CanUndoLibraryStep(libraryHistory));

    // Append: every list's entries join the playlist shown, in the order pasted.
    askedTaskDialogs.clear();
    // Per the results below, 1002 appends to the shown playlist and 1001 makes new playlists.
    taskDialogAnswers = {1002};
    ChooseCommand(CommandPasteTracks);
    EXPECT_EQ(askedTaskDialogs.size(), 1u);
    const TrackList& one = currentLibrary.playlists[0].tracks;
    // 4 + 40 = 44: one entry per list, in pasted order.
    ASSERT_EQ(one.size(), 44u);
    EXPECT_EQ(one[4].path, folder.File(L"song 0.mp3"));
    EXPECT_EQ(one[43].path, folder.File(L"song 39.mp3"));

    // New playlists: one for each list.
    askedTaskDialogs.clear();
    taskDialogAnswers = {1001};
    ChooseCommand(CommandPasteTracks);
    EXPECT_EQ(askedTaskDialogs.size(), 1u);
    // 3 + 40 = 43: Cancel and Append added no playlists, one is made per list.
    ASSERT_EQ(currentLibrary.playlists.size(), 43u);
    EXPECT_EQ(currentLibrary.playlists[3].name, L"list 0");
    EXPECT_EQ(currentLibrary.playlists[42].name, L"list 39");

    // With no playlist selected, the one question asks to load them all as new playlists.
    currentLibrary.selectedPlaylistIndex = -1;
    askedTaskDialogs.clear();
    askedMessageBoxes.clear();
    taskDialogAnswers = {IDCANCEL};
    ChooseCommand(CommandPasteTracks);
    EXPECT_TRUE(askedMessageBoxes.empty());
    ASSERT_EQ(askedTaskDialogs.size(), 1u);
    EXPECT_EQ(askedTaskDialogs[0].text.rfind(L"No playlist is selected.\n\nLoad these 40 files as new playlists?", 0),
              0u);
    // Cancel again leaves the 43 playlists.
    EXPECT_EQ(currentLibrary.playlists.size(), 43u);
}

TEST_F(MainWindowTest, TheEditAndTrackMenusOfferTheClipboardAndAddToPlaylistByGroup) {
    StartWith(MakeTwoPlaylistLibrary());
    // WM_INITMENUPOPUP lets the program update the items before they are read, as when the user
    // opens the menu.
    SendMessageW(GetMainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetEditMenu()), 1);
    EXPECT_EQ(GetMenuItemText(GetEditMenu(), CommandCopyTracks, MF_BYCOMMAND), L"&Copy\tCtrl+C");
    EXPECT_FALSE(IsMenuItemEnabled(GetEditMenu(), CommandCutTracks, MF_BYCOMMAND)) << "no track selected";
    EXPECT_TRUE(IsMenuItemEnabled(GetEditMenu(), CommandPasteTracks, MF_BYCOMMAND));

    SelectListRows(GetTrackListView(), {1});
    // (-1, -1) is the position of a context menu opened from the keyboard.
    const OpenMenuReading menu = ShowContextMenu(GetTrackListView(), MAKELPARAM(-1, -1));
    ASSERT_TRUE(menu.found);
    ASSERT_GE(menu.texts.size(), 4u);
    EXPECT_EQ(menu.texts[0], L"Cu&t\tCtrl+X");
    EXPECT_EQ(menu.texts[1], L"&Copy\tCtrl+C");
    EXPECT_EQ(menu.texts[2], L"&Paste\tCtrl+V");
    EXPECT_NE(std::find(menu.texts.begin(), menu.texts.end(), L"&Add to Playlist"), menu.texts.end());

    // The submenu: a new playlist first, then one submenu per group, each listing its playlists;
    // the shown one is grayed.
    SendMessageW(GetMainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetTrackMenu()), 3);
    HMENU addTo = GetMainWindowParts().menus.trackAddToPlaylist;
    // Four items: New Playlist at 0, then position 1, then one submenu per group at 2 and 3.
    ASSERT_EQ(GetMenuItemCount(addTo), 4);
    EXPECT_EQ(GetMenuItemText(addTo, 0, MF_BYPOSITION), L"&New Playlist...");
    EXPECT_EQ(GetMenuItemID(addTo, 0), CommandNewPlaylistFromSelection);
    EXPECT_EQ(GetMenuItemText(addTo, 2, MF_BYPOSITION), L"New");
    EXPECT_EQ(GetMenuItemText(addTo, 3, MF_BYPOSITION), L"Kept");
    HMENU newGroup = GetSubMenu(addTo, 2);
    HMENU keptGroup = GetSubMenu(addTo, 3);
    ASSERT_EQ(GetMenuItemCount(newGroup), 2);
    EXPECT_EQ(GetMenuItemText(newGroup, 0, MF_BYPOSITION), L"One");
    // One is the playlist shown, so its entry is grayed.
    EXPECT_FALSE(IsMenuItemEnabled(newGroup, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemText(newGroup, 1, MF_BYPOSITION), L"Two");
    EXPECT_TRUE(IsMenuItemEnabled(newGroup, 1, MF_BYPOSITION));
    ASSERT_EQ(GetMenuItemCount(keptGroup), 1);
    EXPECT_EQ(GetMenuItemText(keptGroup, 0, MF_BYPOSITION), L"Three") << "a collapsed group is offered too";
    // Opening a group's submenu leaves the submenus as they are.
    SendMessageW(GetMainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(keptGroup), 1);
    EXPECT_EQ(GetSubMenu(addTo, 3), keptGroup);

    SelectListRows(GetTrackListView(), {1, 3});
    // Adds rows 1 and 3 (b, d) to Three, in the collapsed group.
    ChooseCommand(GetMenuItemID(keptGroup, 0));
    EXPECT_EQ(Names(2), L"zbd");
    EXPECT_EQ(Names(0), L"abcd");
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 0) << "the user stays where they were";
    EXPECT_EQ(GetCommandMenuText(CommandUndo), L"&Undo Copy 2 Tracks to Playlist\tCtrl+Z");
    ChooseCommand(CommandUndo);
    EXPECT_EQ(Names(2), L"z");
}

TEST_F(MainWindowTest, TracksAlreadyInThePlaylistAreAddedAgainOrSkippedAsAnswered) {
    StartWith(MakeTwoPlaylistLibrary());
    SelectListRows(GetTrackListView(), {0, 1});
    PressControlKey('C');
    // One of the two is in Two already, in another spelling of its path.
    currentLibrary.playlists[1].tracks.push_back(MakeTrack(L"A", 1, L"c:/MUSIC/A.MP3"));
    struct Case {
        const char* label;
        int answer;
        std::wstring expected;
    };
    // Skip adds only b, add again adds both, cancel adds nothing.
    const Case cases[] = {
        {"skip", SkipButton, L"xyAb"},
        {"add again", AddAgainButton, L"xyAab"},
        {"cancel", IDCANCEL, L"xyA"},
    };
    for (const Case& c : cases) {
        ShowPlaylist(1);
        askedTaskDialogs.clear();
        taskDialogAnswers = {c.answer};
        PressControlKey('V');
        ASSERT_EQ(askedTaskDialogs.size(), 1u) << c.label << ": asked once for the command";
        EXPECT_NE(askedTaskDialogs[0].text.find(L": 1."), std::wstring::npos) << askedTaskDialogs[0].text;
        EXPECT_EQ(Names(1), c.expected) << c.label;
        // Cancel adds no undo step, so undo runs only when something was added.
        if (Names(1) != L"xyA") {
            ChooseCommand(CommandUndo);
        }
        EXPECT_EQ(Names(1), L"xyA") << c.label;
    }

    // With the second of the two there instead, the first comes whole: tags, path and all.
    currentLibrary.playlists[1].tracks.EditTrack(2).path = L"C:\\MUSIC\\b.mp3";
    taskDialogAnswers = {SkipButton};
    PressControlKey('V');
    EXPECT_EQ(Names(1), L"xyba");
    EXPECT_EQ(currentLibrary.playlists[1].tracks[3], currentLibrary.playlists[0].tracks[0]);
}

TEST_F(MainWindowTest, RemoveDuplicatesSaysHowManyAndKeepsTheFirstOfEach) {
    AppState state = MakeTwoPlaylistLibrary();
    Playlist& one = state.playlists[0];
    // b and a again in other spellings, after the originals: two duplicates.
    one.tracks.push_back(MakeTrack(L"again", 1, L"C:\\MUSIC\\B.mp3"));
    one.tracks.push_back(MakeTrack(L"again", 1, L"C:/Music/a.mp3"));
    StartWith(state);

    // IDNO leaves the six tracks.
    messageBoxAnswers = {IDNO};
    ChooseCommand(CommandRemoveDuplicates);
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_NE(askedMessageBoxes[0].text.find(L"Remove 2 duplicate tracks"), std::wstring::npos)
        << askedMessageBoxes[0].text;
    EXPECT_EQ(currentLibrary.playlists[0].tracks.size(), 6u);

    messageBoxAnswers = {IDYES};
    ChooseCommand(CommandRemoveDuplicates);
    EXPECT_EQ(Names(0), L"abcd");
    EXPECT_EQ(currentLibrary.playlists[0].tracks[0].title, L"Title a") << "the first stays";
    EXPECT_TRUE(currentLibrary.playlists[0].isModified);

    askedMessageBoxes.clear();
    ChooseCommand(CommandRemoveDuplicates);
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].text, T(UiText::NoDuplicateTracks));

    // One undo brings back both removed tracks.
    ChooseCommand(CommandUndo);
    EXPECT_EQ(currentLibrary.playlists[0].tracks.size(), 6u);
}

// The track list's begin-drag from row, as the list sends it when the mouse moves with the button down.
void BeginDragFromRow(int row) {
    NMLISTVIEW notification{};
    notification.hdr.hwndFrom = GetTrackListView();
    notification.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(GetTrackListView()));
    notification.hdr.code = LVN_BEGINDRAG;
    notification.iItem = row;
    SendMessageW(GetMainWindow(), WM_NOTIFY, notification.hdr.idFrom, reinterpret_cast<LPARAM>(&notification));
}

// A point in a list's row (upper or lower half), in main-window client coordinates.
POINT PointInRow(HWND listView, int row, bool lowerHalf) {
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    SendMessageW(listView, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    // 20 px in from the row's left and 2 px inside its top or bottom, so the point falls in the
    // chosen half.
    POINT point{bounds.left + 20, lowerHalf ? bounds.bottom - 2 : bounds.top + 2};
    // Mapped to the main window, which holds the capture and gets the drag's mouse messages.
    MapWindowPoints(listView, GetMainWindow(), &point, 1);
    return point;
}

void MoveMouse(POINT point) {
    // MK_LBUTTON tells the handler the button is still down.
    SendMessageW(GetMainWindow(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(point.x, point.y));
}

void ReleaseMouse(POINT point, bool shift) {
    SendMessageW(GetMainWindow(), WM_LBUTTONUP, shift ? MK_SHIFT : 0, MAKELPARAM(point.x, point.y));
    PumpMessages();
}

// The insertion mark the program last asked the track list to show, caught on its way to the list.
// (Under Wine, LVM_GETINSERTMARK gave no mark back after one was set, so the request itself is what
// the test checks.)
LVINSERTMARK lastInsertionMark{sizeof(LVINSERTMARK), 0, -1, 0};
HHOOK insertionMarkHook = nullptr;

// A WH_CALLWNDPROC hook sees each sent message before the window does; only LVM_SETINSERTMARK to
// the track list is kept, and every call is passed on.
LRESULT CALLBACK CatchInsertionMark(int code, WPARAM wParam, LPARAM lParam) {
    const auto& call = *reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call.message == LVM_SETINSERTMARK && call.hwnd == GetTrackListView()) {
        lastInsertionMark = *reinterpret_cast<const LVINSERTMARK*>(call.lParam);
    }
    return CallNextHookEx(insertionMarkHook, code, wParam, lParam);
}

LVINSERTMARK InsertionMark() {
    return lastInsertionMark;
}

// Watches the insertion mark requests while a test runs.
class InsertionMarkWatch {
public:
    InsertionMarkWatch() {
        // iItem -1 means no mark, so a test sees only requests made while it watches.
        lastInsertionMark = LVINSERTMARK{sizeof(LVINSERTMARK), 0, -1, 0};
        // A hook on this thread only, where the messages are sent, so no module handle is needed.
        insertionMarkHook = SetWindowsHookExW(WH_CALLWNDPROC, CatchInsertionMark, nullptr, GetCurrentThreadId());
    }
    ~InsertionMarkWatch() { UnhookWindowsHookEx(insertionMarkHook); }
    InsertionMarkWatch(const InsertionMarkWatch&) = delete;
    InsertionMarkWatch& operator=(const InsertionMarkWatch&) = delete;
};

TEST_F(MainWindowTest, DraggingTracksWithinTheListMovesThemToTheMarkedRow) {
    StartWith(MakeTwoPlaylistLibrary());
    const InsertionMarkWatch watch;
    SelectListRows(GetTrackListView(), {0, 1});
    BeginDragFromRow(0);
    // The main window captures the mouse for the drag.
    EXPECT_EQ(GetCapture(), GetMainWindow());
    MoveMouse(PointInRow(GetTrackListView(), 2, true));
    EXPECT_EQ(InsertionMark().iItem, 3) << "the lower half of row 2 drops before row 3";
    MoveMouse(PointInRow(GetTrackListView(), 3, true));
    LVINSERTMARK atEnd = InsertionMark();
    EXPECT_EQ(atEnd.iItem, 3);
    // The last row with LVIM_AFTER marks the end of the list.
    EXPECT_EQ(atEnd.dwFlags & LVIM_AFTER, static_cast<DWORD>(LVIM_AFTER)) << "after the last row";
    ReleaseMouse(PointInRow(GetTrackListView(), 3, true), false);
    // a and b move after d and stay selected, now at rows 2 and 3.
    EXPECT_EQ(Names(0), L"cdab");
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), (std::vector<int>{2, 3}));
    EXPECT_EQ(InsertionMark().iItem, -1) << "the mark goes with the drag";
    EXPECT_NE(GetCapture(), GetMainWindow());
    EXPECT_TRUE(currentLibrary.playlists[0].isModified);
    ChooseCommand(CommandUndo);
    EXPECT_EQ(Names(0), L"abcd");

    // Escape ends a drag with nothing changed.
    SelectListRows(GetTrackListView(), {3});
    BeginDragFromRow(3);
    MoveMouse(PointInRow(GetTrackListView(), 0, false));
    EXPECT_EQ(InsertionMark().iItem, 0);
    // Escape ends the drag, so the release after it drops nothing.
    PressKey(GetTrackListView(), VK_ESCAPE);
    ReleaseMouse(PointInRow(GetTrackListView(), 0, false), false);
    EXPECT_EQ(Names(0), L"abcd");
    EXPECT_EQ(InsertionMark().iItem, -1);
}

TEST_F(MainWindowTest, DraggingTracksOntoAPlaylistCopiesThemAndWithShiftMovesThem) {
    StartWith(MakeTwoPlaylistLibrary());
    // Rows of the pane: New, One, Two, Kept (collapsed).
    ASSERT_EQ(GetVisiblePlaylistRows().size(), 4u);
    SelectListRows(GetTrackListView(), {1, 2});
    BeginDragFromRow(1);
    MoveMouse(PointInRow(GetPlaylistListView(), 2, false));
    // LVIS_DROPHILITED marks the playlist row under the pointer.
    EXPECT_NE(SendMessageW(GetPlaylistListView(), LVM_GETITEMSTATE, 2, LVIS_DROPHILITED), 0) << "the target shows";
    ReleaseMouse(PointInRow(GetPlaylistListView(), 2, false), false);
    // A plain drop copies b and c to the end of Two and leaves One as it was.
    EXPECT_EQ(Names(1), L"xybc");
    EXPECT_EQ(Names(0), L"abcd");
    EXPECT_EQ(SendMessageW(GetPlaylistListView(), LVM_GETITEMSTATE, 2, LVIS_DROPHILITED), 0);

    SelectListRows(GetTrackListView(), {0});
    BeginDragFromRow(0);
    // Shift held at the release makes the drop a move.
    ReleaseMouse(PointInRow(GetPlaylistListView(), 2, false), true);
    EXPECT_EQ(Names(0), L"bcd");
    EXPECT_EQ(Names(1), L"xybca");
    EXPECT_EQ(GetCommandMenuText(CommandUndo), L"&Undo Move 1 Track to Playlist\tCtrl+Z");

    // A drop onto a group's row, collapsed or not, does nothing.
    for (int groupRow : {0, 3}) {
        SelectListRows(GetTrackListView(), {0});
        BeginDragFromRow(0);
        ReleaseMouse(PointInRow(GetPlaylistListView(), groupRow, false), true);
        EXPECT_EQ(Names(0), L"bcd") << groupRow;
        EXPECT_EQ(Names(2), L"z") << groupRow;
    }

    // Onto the playlist they come from: copies at its end, which the list shows at once.
    SelectListRows(GetTrackListView(), {0});
    // Dropping b onto its own playlist asks the duplicate question, answered with add again.
    taskDialogAnswers = {AddAgainButton};
    BeginDragFromRow(0);
    ReleaseMouse(PointInRow(GetPlaylistListView(), 1, false), false);
    EXPECT_EQ(Names(0), L"bcdb");
    // The track list shows the fourth row at once, and again only three after the undo.
    EXPECT_EQ(SendMessageW(GetTrackListView(), LVM_GETITEMCOUNT, 0, 0), 4);
    ChooseCommand(CommandUndo);
    EXPECT_EQ(SendMessageW(GetTrackListView(), LVM_GETITEMCOUNT, 0, 0), 3);

    // The next undos reverse the move, then the copy to Two.
    ChooseCommand(CommandUndo);
    EXPECT_EQ(Names(0), L"abcd");
    EXPECT_EQ(Names(1), L"xybc");
    ChooseCommand(CommandUndo);
    EXPECT_EQ(Names(1), L"xy");
}

}  // namespace
