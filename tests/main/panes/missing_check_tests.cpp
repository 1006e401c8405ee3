#include "main_window_fixture.h"

#include "main/panes/missing_check.h"
#include "support/test_files.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Missing files in the track list: looked up off the user-interface thread, marked in the first
// cell and drawn grey, counted in the status line, kept for the session and looked up again on F5.

namespace {

// Runs the window until the worker has answered and ended; false when it takes ten seconds.
bool WaitForMissingCheck() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        PumpMessages();
        if (!GetMainWindowParts().missingFiles.worker.joinable()) {
            PumpMessages();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The colour the list is asked to draw a row's text in, as the list asks before it paints the row.
COLORREF GetRowTextColour(int row) {
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.hdr.hwndFrom = GetTrackListView();
    draw.nmcd.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(GetTrackListView()));
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    const LRESULT prepaint = SendMessageW(GetMainWindow(), WM_NOTIFY, draw.nmcd.hdr.idFrom, reinterpret_cast<LPARAM>(&draw));
    if ((prepaint & CDRF_NOTIFYITEMDRAW) == 0) {
        return CLR_DEFAULT;
    }
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
    draw.clrText = CLR_DEFAULT;
    SendMessageW(GetMainWindow(), WM_NOTIFY, draw.nmcd.hdr.idFrom, reinterpret_cast<LPARAM>(&draw));
    return draw.clrText;
}

TEST_F(MainWindowTest, MissingFilesAreMarkedGreyAndCountedAndCheckedAgainOnF5) {
    TemporaryFolder folder;
    const std::wstring present = folder.File(L"present.mp3");
    WriteFileBytes(present, "x");
    const std::wstring gone = folder.File(L"gone.mp3");
    AppState library;
    library.playlists = {MakePlaylist(L"Mix", 0,
                                      {MakeTrack(L"Here", 60, present), MakeTrack(L"Gone", 60, gone),
                                       MakeTrack(L"Radio", 60, L"https://radio.example/stream"),
                                       MakeTrack(L"Gone again", 60, folder.File(L"GONE.MP3"))}),
                         MakePlaylist(L"Other", 0, {MakeTrack(L"Also here", 60, present)})};
    library.selectedPlaylistIndex = 0;
    StartWith(library);
    ASSERT_TRUE(WaitForMissingCheck());

    EXPECT_EQ(GetListItemText(GetTrackListView(), 0, 0), L"Here");
    EXPECT_EQ(GetListItemText(GetTrackListView(), 1, 0), std::wstring(MissingTrackMark) + L"Gone");
    EXPECT_EQ(GetListItemText(GetTrackListView(), 2, 0), L"Radio");  // a stream is never missing
    EXPECT_EQ(GetListItemText(GetTrackListView(), 3, 0), std::wstring(MissingTrackMark) + L"Gone again");
    EXPECT_EQ(GetRowTextColour(1), GetSysColor(COLOR_GRAYTEXT));
    EXPECT_EQ(GetRowTextColour(0), CLR_DEFAULT);
    EXPECT_EQ(GetWindowTextOf(GetStatusText()),
              L"Selected: 0 tracks / 00:00:00 | Playlist: 4 tracks / 00:04:00 | 2 missing  ");

    // Another playlist with nothing missing says nothing; coming back shows the count at once.
    SelectListRow(GetPlaylistListView(), 2);
    ASSERT_TRUE(WaitForMissingCheck());
    EXPECT_EQ(GetWindowTextOf(GetStatusText()), L"Selected: 0 tracks / 00:00:00 | Playlist: 1 track / 00:01:00  ");
    SelectListRow(GetPlaylistListView(), 1);
    EXPECT_FALSE(GetMainWindowParts().missingFiles.worker.joinable());  // nothing left to ask
    EXPECT_EQ(GetWindowTextOf(GetStatusText()),
              L"Selected: 0 tracks / 00:00:00 | Playlist: 4 tracks / 00:04:00 | 2 missing  ");

    // The file comes back: the kept answer stands until F5 asks again.
    WriteFileBytes(gone, "x");
    SelectListRow(GetPlaylistListView(), 2);
    SelectListRow(GetPlaylistListView(), 1);
    ASSERT_TRUE(WaitForMissingCheck());
    EXPECT_EQ(GetListItemText(GetTrackListView(), 1, 0), std::wstring(MissingTrackMark) + L"Gone");
    EXPECT_TRUE(IsMenuItemEnabled(GetPlaylistMenu(), CommandCheckMissingFiles, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemText(GetPlaylistMenu(), CommandCheckMissingFiles, MF_BYCOMMAND),
              L"&Check for Missing Files\tF5");
    const std::vector<ACCEL> shortcuts = GetMainWindowAccelerators();
    EXPECT_TRUE(std::any_of(shortcuts.begin(), shortcuts.end(), [](const ACCEL& shortcut) {
        return shortcut.key == VK_F5 && shortcut.cmd == CommandCheckMissingFiles && (shortcut.fVirt & (FCONTROL | FALT | FSHIFT)) == 0;
    }));
    SendMessageW(GetMainWindow(), WM_COMMAND, MAKEWPARAM(CommandCheckMissingFiles, 1), 0);
    ASSERT_TRUE(WaitForMissingCheck());
    EXPECT_EQ(GetListItemText(GetTrackListView(), 1, 0), L"Gone");
    EXPECT_EQ(GetRowTextColour(1), CLR_DEFAULT);
    EXPECT_EQ(GetWindowTextOf(GetStatusText()), L"Selected: 0 tracks / 00:00:00 | Playlist: 4 tracks / 00:04:00  ");
}

TEST_F(MainWindowTest, TheMissingCountReadsInJapanese) {
    AppState library;
    library.playlists = {MakePlaylist(L"Mix", 0, {MakeTrack(L"Gone", 60, L"Z:\\no such folder\\gone.mp3")}),
                         MakePlaylist(L"Other", 0)};
    library.selectedPlaylistIndex = 0;
    StartWith(library);
    activeLanguage = AppLanguage::Japanese;
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandCheckMissingFiles, 0);
    const bool checked = WaitForMissingCheck();
    const std::wstring status = GetWindowTextOf(GetStatusText());
    activeLanguage = AppLanguage::English;
    ASSERT_TRUE(checked);
    EXPECT_NE(status.find(L" | 見つからないファイル 1 件  "), std::wstring::npos) << status.size();
}

}  // namespace
