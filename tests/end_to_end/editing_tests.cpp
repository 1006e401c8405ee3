// Copying tracks into another playlist with the real keyboard and mouse against the real velmora.exe;
// the library it saves on closing holds what the user did.

#include "end_to_end_fixture.h"

#include "app_state/app_state.h"
#include "support/test_input.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

Track NamedTrack(const std::wstring& name) {
    Track track;
    track.title = name;
    track.artist = L"Artist " + name;
    track.path = MakeExistingFile(name + L".mp3");
    return track;
}

// Playlists "One" (a, b, c) and "Two" (x) in "New", with One selected.
AppState MakeTwoPlaylists() {
    AppState state;
    Playlist one;
    one.name = L"One";
    one.tracks = TrackList({NamedTrack(L"a"), NamedTrack(L"b"), NamedTrack(L"c")});
    Playlist two;
    two.name = L"Two";
    two.tracks = TrackList({NamedTrack(L"x")});
    state.playlists = {one, two};
    state.selectedPlaylistIndex = 0;
    return state;
}

POINT RowCentre(HANDLE process, HWND listView, int row) {
    const RECT rect = ListViewItemScreenRect(process, listView, row);
    return POINT{rect.left + 12, (rect.top + rect.bottom) / 2};
}

std::vector<std::string> WaitForTitles(HANDLE process, HWND listView, const std::vector<std::wstring>& expected) {
    std::vector<std::string> seen;
    const auto wanted = ToUtf8All(expected);
    WaitFor(
        [&] {
            seen = ToUtf8All(ListViewItemTexts(process, listView));
            return seen == wanted;
        },
        SettleTimeout);
    return seen;
}

TEST_F(EndToEnd, TracksAreCopiedIntoAnotherPlaylistWithCtrlCAndCtrlV) {
    fs::create_directories(StateFolder());
    ASSERT_TRUE(SaveAppStateToFile(MakeTwoPlaylists(), StatePath()));
    ChildProcess velmora(VelmoraProgram());
    ASSERT_TRUE(velmora.Started()) << "CreateProcessW failed with " << velmora.StartError();
    const MainWindow main = WaitForMainWindow(velmora);
    ASSERT_NE(main.tracks, nullptr);
    const HANDLE process = velmora.Handle();
    ASSERT_EQ(WaitForTitles(process, main.tracks, {L"a", L"b", L"c"}), ToUtf8All({L"a", L"b", L"c"}));

    // a and c with Ctrl+click, then Ctrl+C.
    ASSERT_TRUE(ClickAt(RowCentre(process, main.tracks, 0)));
    ASSERT_TRUE(SendKey(VK_CONTROL, 0));
    ASSERT_TRUE(ClickAt(RowCentre(process, main.tracks, 2)));
    ASSERT_TRUE(SendKey(VK_CONTROL, KEYEVENTF_KEYUP));
    ASSERT_EQ(WaitFor([&] { return ListViewSelectedRows(main.tracks) == std::vector<int>{0, 2}; }, SettleTimeout),
              true);
    ASSERT_TRUE(PressKey('C', {VK_CONTROL}));

    // Into Two: its row in the pane (after the group's and One's), then its only track, then Ctrl+V.
    ASSERT_TRUE(ClickAt(RowCentre(process, main.playlists, 2)));
    ASSERT_EQ(WaitForTitles(process, main.tracks, {L"x"}), ToUtf8All({L"x"}));
    ASSERT_TRUE(ClickAt(RowCentre(process, main.tracks, 0)));
    ASSERT_TRUE(PressKey('V', {VK_CONTROL}));
    EXPECT_EQ(WaitForTitles(process, main.tracks, {L"x", L"a", L"c"}), ToUtf8All({L"x", L"a", L"c"}));

    CloseAndExpectCleanExit(velmora, main.window);
    AppState saved;
    ASSERT_EQ(LoadAppStateFromFile(StatePath(), saved), AppStateLoadResult::Loaded);
    ASSERT_EQ(saved.playlists.size(), 2u);
    EXPECT_EQ(saved.playlists[0].tracks, TrackList({NamedTrack(L"a"), NamedTrack(L"b"), NamedTrack(L"c")}));
    EXPECT_EQ(saved.playlists[1].tracks, TrackList({NamedTrack(L"x"), NamedTrack(L"a"), NamedTrack(L"c")}));
    EXPECT_TRUE(saved.playlists[1].isModified);
}

}  // namespace
