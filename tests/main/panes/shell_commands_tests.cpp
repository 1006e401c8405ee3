/*
 * Tests Open in Explorer and Properties for the selected tracks, and the change of selection when
 * a drag starts from the track list. SetUp replaces uiSeam's openFolderAndSelectItems and
 * shellExecuteEx with recorders that log each path and refuse any path containing refusedPathPart;
 * everything before those two calls runs as in the program. The twelve-track library has a missing
 * fifth file and enough rows to go past the limit of ten requests.
 */
#include "main_window_fixture.h"

#include "main/panes/shell_commands.h"
#include "main/win32/ui_seam.h"
#include "support/test_files.h"

#include <commctrl.h>
#include <shlobj.h>

#include <filesystem>
#include <string>
#include <vector>

// Open in Explorer and Properties hand each selected track's file to the shell; the shell's two
// calls are answered here, everything before them (parsing the path into item lists, choosing the
// tracks) is the real thing. Then the rows a drag out takes.

namespace {

// What the shell was asked, one entry per request.
std::vector<std::wstring> explorerRequests;
// Both logs are cleared in SetUp and again before each case, since each command appends to them.
std::vector<std::wstring> propertiesRequests;
// The shell refuses requests for paths containing this text.
std::wstring refusedPathPart = L"\x1";

// Rebuilds the file's path from the folder's item list plus the single child item and checks that
// the folder is its parent. ILCombine allocates, so the combined list is freed once both paths are
// read. A refused path returns E_FAIL, as a failing shell call would.
HRESULT RecordOpenFolder(PCIDLIST_ABSOLUTE folder, UINT count, PCUITEMID_CHILD_ARRAY items, DWORD flags) {
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(flags, 0u);
    // The folder and the item in it make up the file's path again.
    PIDLIST_ABSOLUTE file = ILCombine(folder, items[0]);
    wchar_t path[MAX_PATH]{};
    wchar_t folderPath[MAX_PATH]{};
    EXPECT_TRUE(SHGetPathFromIDListW(file, path));
    EXPECT_TRUE(SHGetPathFromIDListW(folder, folderPath));
    CoTaskMemFree(file);
    EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(folderPath));
    explorerRequests.push_back(path);
    return explorerRequests.back().find(refusedPathPart) == std::wstring::npos ? S_OK : E_FAIL;
}

// Checks each field the program fills in; a refused path makes the call return FALSE.
BOOL RecordShellExecute(SHELLEXECUTEINFOW* request) {
    EXPECT_EQ(request->cbSize, sizeof(SHELLEXECUTEINFOW));
    EXPECT_EQ(request->fMask, 0x40Cu) << "invoke the item's verb, and no dialog of the shell's own";
    EXPECT_EQ(request->hwnd, GetMainWindow());
    EXPECT_STREQ(request->lpVerb, L"properties");
    EXPECT_EQ(request->lpParameters, nullptr);
    EXPECT_EQ(request->lpDirectory, nullptr);
    EXPECT_EQ(request->nShow, SW_SHOW);
    propertiesRequests.push_back(request->lpFile);
    return propertiesRequests.back().find(refusedPathPart) == std::wstring::npos;
}

class ShellCommandsTest : public MainWindowTest {
protected:
    // Each test starts with empty logs and with refusedPathPart reset to a text no test path
    // contains, so nothing is refused until a test says so.
    void SetUp() override {
        MainWindowTest::SetUp();
        explorerRequests.clear();
        propertiesRequests.clear();
        refusedPathPart = L"\x1";
        uiSeam.openFolderAndSelectItems = RecordOpenFolder;
        uiSeam.shellExecuteEx = RecordShellExecute;
    }

    // Twelve existing files, the fifth one missing, in two folders; playlist "Other" is empty.
    void StartWithTwelveTracks() {
        AppState state;
        std::vector<Track> tracks;
        for (int i = 0; i < 12; ++i) {
            const std::filesystem::path path =
                folder_.Path() / (i < 6 ? L"One Folder" : L"Other \u00e9") / (L"track " + std::to_wstring(i) + L".mp3");
            std::filesystem::create_directories(path.parent_path());
            // Index 4 is never written: its track is in the playlist but has no file.
            if (i != 4) {
                WriteFileBytes(path, "audio");
            }
            // paths_ holds each row's path, the missing one included, for PathsOf.
            paths_.push_back(path.wstring());
            tracks.push_back(MakeTrack(L"Track " + std::to_wstring(i), 60, path.wstring()));
        }
        state.playlists = {MakePlaylist(L"Twelve", 0, std::move(tracks)), MakePlaylist(L"Other", 0)};
        state.selectedPlaylistIndex = 0;
        StartWith(state);
    }

    // Maps rows to paths in the order given, so the expected requests follow the rows as passed.
    std::vector<std::wstring> PathsOf(const std::vector<int>& rows) const {
        std::vector<std::wstring> paths;
        for (int row : rows) {
            paths.push_back(paths_[static_cast<std::size_t>(row)]);
        }
        return paths;
    }

    TemporaryFolder folder_;
    std::vector<std::wstring> paths_;
};

TEST_F(ShellCommandsTest, EachOfUpToTenSelectedTracksGetsItsOwnRequest) {
    StartWithTwelveTracks();
    struct Case {
        const char* label;
        std::vector<int> rows;
        std::vector<int> requested;
    };
    // Requests follow list order whatever order the rows were selected in, and a missing file is
    // skipped. Ten selected rows is the limit: eleven existing files (row 4 is left out) give no
    // request at all.
    const Case cases[] = {
        {"nothing selected", {}, {}},
        {"three of one folder", {2, 0, 1}, {0, 1, 2}},
        {"ten, one of them missing", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 3, 5, 6, 7, 8, 9}},
        {"eleven", {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11}, {}},
    };
    for (const Case& c : cases) {
        SelectListRows(GetTrackListView(), c.rows);
        explorerRequests.clear();
        propertiesRequests.clear();
        // Both commands run for each case before the check, and each fills only its own log.
        SendMessageW(GetMainWindow(), WM_COMMAND, CommandOpenTracksInExplorer, 0);
        SendMessageW(GetMainWindow(), WM_COMMAND, CommandShowTrackProperties, 0);
        EXPECT_EQ(explorerRequests, PathsOf(c.requested)) << c.label;
        EXPECT_EQ(propertiesRequests, PathsOf(c.requested)) << c.label;
    }
    EXPECT_TRUE(askedMessageBoxes.empty());
}

TEST_F(ShellCommandsTest, ARefusedRequestDoesNotStopTheOthers) {
    StartWithTwelveTracks();
    refusedPathPart = L"track 7";
    SelectListRows(GetTrackListView(), {6, 7, 8});
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandOpenTracksInExplorer, 0);
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandShowTrackProperties, 0);
    EXPECT_EQ(explorerRequests, PathsOf({6, 7, 8}));
    EXPECT_EQ(propertiesRequests, PathsOf({6, 7, 8}));
    EXPECT_TRUE(askedMessageBoxes.empty());

    // Called directly, the functions return the shell's answer: true for row 6, false for the
    // refused row 7.
    EXPECT_TRUE(OpenFileInExplorer(paths_[6]));
    EXPECT_FALSE(OpenFileInExplorer(paths_[7]));
    EXPECT_FALSE(ShowFileProperties(GetMainWindow(), paths_[7]));
    // A missing file, a folder and an empty path never reach the shell.
    explorerRequests.clear();
    propertiesRequests.clear();
    // A missing file, a folder and an empty path each return false before any shell call.
    for (const std::wstring& path : {paths_[4], folder_.Path().wstring(), std::wstring{}}) {
        EXPECT_FALSE(OpenFileInExplorer(path)) << path;
        EXPECT_FALSE(ShowFileProperties(GetMainWindow(), path)) << path;
    }
    EXPECT_TRUE(explorerRequests.empty());
    EXPECT_TRUE(propertiesRequests.empty());
}

TEST_F(ShellCommandsTest, WithoutASelectedPlaylistNothingIsRequested) {
    StartWithTwelveTracks();
    SelectListRows(GetTrackListView(), {0, 1});
    // Changed directly in the library after rows were selected, so the track list still has a
    // selection but no playlist behind it.
    currentLibrary.selectedPlaylistIndex = -1;
    OpenSelectedTracksInExplorer(GetMainWindowParts());
    ShowSelectedTrackProperties(GetMainWindowParts());
    EXPECT_TRUE(explorerRequests.empty());
    EXPECT_TRUE(propertiesRequests.empty());
}

// The notification the track list sends when the user starts dragging from a row.
void BeginTrackDrag(int row) {
    NMLISTVIEW notification{};
    notification.hdr.hwndFrom = GetTrackListView();
    // idFrom is the list's control id, as a real notification carries it.
    notification.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(GetTrackListView()));
    notification.hdr.code = LVN_BEGINDRAG;
    notification.iItem = row;
    SendMessageW(GetMainWindow(), WM_NOTIFY, notification.hdr.idFrom, reinterpret_cast<LPARAM>(&notification));
    PumpMessages();
}

// LVM_GETNEXTITEM from -1 with LVNI_FOCUSED gives the focused row, or -1 when there is none.
int FocusedRow() {
    return static_cast<int>(
        SendMessageW(GetTrackListView(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED, 0)));
}

TEST_F(ShellCommandsTest, ADragFromAnUnselectedRowMakesItTheSelection) {
    StartWithTwelveTracks();
    // OLE is set up on this thread for the drag and torn down at the end of the test.
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
    oleDragDropAvailable = true;

    SelectListRows(GetTrackListView(), {1, 2, 3});
    BeginTrackDrag(2);
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), (std::vector<int>{1, 2, 3}))
        << "a drag from a selected row takes all";

    // Row 7 is not selected, so it replaces the selection and takes the focus.
    BeginTrackDrag(7);
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), std::vector<int>{7});
    EXPECT_EQ(FocusedRow(), 7);

    // Without drag support, or for no row, the selection stays as it is.
    oleDragDropAvailable = false;
    // With the flag off, the drag from row 9 leaves the selection alone; row -1 does the same with
    // the flag on.
    BeginTrackDrag(9);
    oleDragDropAvailable = true;
    BeginTrackDrag(-1);
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), std::vector<int>{7});
    OleUninitialize();
}

}  // namespace
