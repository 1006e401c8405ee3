// Copying tracks into another playlist and dragging one to another row, with the real keyboard and
// mouse against the real velmora.exe; the library it saves on closing holds what the user did.

#include "end_to_end_fixture.h"

#include "app_state/app_state.h"
#include "support/test_input.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <thread>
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

// Each test starts velmora.exe on the two playlists and ends by closing it and reading what it saved.
class EditingEndToEnd : public EndToEnd {
protected:
    void StartWithTwoPlaylists(ChildProcess& velmora) {
        fs::create_directories(StateFolder());
        ASSERT_TRUE(SaveAppStateToFile(MakeTwoPlaylists(), StatePath()));
        ASSERT_TRUE(velmora.Started()) << "CreateProcessW failed with " << velmora.StartError();
        main = WaitForMainWindow(velmora);
        ASSERT_NE(main.tracks, nullptr);
        ASSERT_EQ(WaitForTitles(velmora.Handle(), main.tracks, {L"a", L"b", L"c"}), ToUtf8All({L"a", L"b", L"c"}));
        ASSERT_TRUE(WaitForForeground(main.window));
    }

    void CloseAndReadSavedLibrary(const ChildProcess& velmora, AppState& saved) {
        CloseAndExpectCleanExit(velmora, main.window);
        ASSERT_EQ(LoadAppStateFromFile(StatePath(), saved), AppStateLoadResult::Loaded);
        ASSERT_EQ(saved.playlists.size(), 2u);
    }

    MainWindow main;
};

TEST_F(EditingEndToEnd, TracksAreCopiedIntoAnotherPlaylistWithCtrlCAndCtrlV) {
    ChildProcess velmora(VelmoraProgram());
    ASSERT_NO_FATAL_FAILURE(StartWithTwoPlaylists(velmora));
    const HANDLE process = velmora.Handle();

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

    AppState saved;
    ASSERT_NO_FATAL_FAILURE(CloseAndReadSavedLibrary(velmora, saved));
    EXPECT_EQ(saved.playlists[0].tracks, TrackList({NamedTrack(L"a"), NamedTrack(L"b"), NamedTrack(L"c")}));
    EXPECT_EQ(saved.playlists[1].tracks, TrackList({NamedTrack(L"x"), NamedTrack(L"a"), NamedTrack(L"c")}));
    EXPECT_TRUE(saved.playlists[1].isModified);
}

// A user's drag with the real mouse: press on from, move past the drag threshold so the list sees
// a drag, then on to to in steps as a hand would, and release there.
bool DragWithMouse(HWND window, POINT from, POINT to) {
    if (!SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, from) || !SendMouse(MOUSEEVENTF_LEFTDOWN)) {
        return false;
    }
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    const auto dragging = [thread] {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        return GetGUIThreadInfo(thread, &info) && info.hwndCapture != nullptr;
    };
    constexpr int steps = 12;
    bool moved = true;
    for (int step = 1; step <= steps && moved; ++step) {
        const POINT point = {from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps};
        moved = SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, point);
        std::this_thread::sleep_for(50ms);
        if (step == 2) {
            moved = moved && WaitFor(dragging, SettleTimeout);
        }
    }
    std::this_thread::sleep_for(100ms);
    return SendMouse(MOUSEEVENTF_LEFTUP) && moved;
}

TEST_F(EditingEndToEnd, ATrackDraggedToAnotherRowMovesThereAndCtrlZPutsItBack) {
    ChildProcess velmora(VelmoraProgram());
    ASSERT_NO_FATAL_FAILURE(StartWithTwoPlaylists(velmora));
    const HANDLE process = velmora.Handle();

    // a, dragged onto the lower half of c, lands after it.
    const RECT last = ListViewItemScreenRect(process, main.tracks, 2);
    ASSERT_TRUE(DragWithMouse(main.window, RowCentre(process, main.tracks, 0),
                              POINT{last.left + 12, last.bottom - (last.bottom - last.top) / 4}));
    EXPECT_EQ(WaitForTitles(process, main.tracks, {L"b", L"c", L"a"}), ToUtf8All({L"b", L"c", L"a"}));
    EXPECT_EQ(ListViewSelectedRows(main.tracks), std::vector<int>{2}) << "the moved track stays selected";

    ASSERT_TRUE(PressKey('Z', {VK_CONTROL}));
    EXPECT_EQ(WaitForTitles(process, main.tracks, {L"a", L"b", L"c"}), ToUtf8All({L"a", L"b", L"c"}));
    ASSERT_TRUE(PressKey('Y', {VK_CONTROL}));
    EXPECT_EQ(WaitForTitles(process, main.tracks, {L"b", L"c", L"a"}), ToUtf8All({L"b", L"c", L"a"}));

    AppState saved;
    ASSERT_NO_FATAL_FAILURE(CloseAndReadSavedLibrary(velmora, saved));
    EXPECT_EQ(saved.playlists[0].tracks, TrackList({NamedTrack(L"b"), NamedTrack(L"c"), NamedTrack(L"a")}));
}

}  // namespace
