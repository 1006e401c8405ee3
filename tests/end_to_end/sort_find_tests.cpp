// Sorting and finding with real input in the real velmora.exe: a click on a column heading sorts
// the playlist and Ctrl+Z puts the order back; Ctrl+F finds a track in another playlist and Enter
// shows it there.

#include "end_to_end_fixture.h"

#include "app_state/app_state.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The id the program gives the query box of the find window; GetDlgItem looks it up in that
// window.
constexpr int FindQueryEditId = 4102;

// Every track gets the same 60 seconds ("01:00", matching durationSeconds), so only the title
// tells rows apart; its path comes from MakeExistingFile with the title plus ".mp3".
Track MakeTitledTrack(const std::wstring& title) {
    Track track;
    track.title = title;
    track.durationSeconds = 60;
    track.duration = L"01:00";
    track.path = MakeExistingFile(title + L".mp3");
    return track;
}

Playlist MakeTitledPlaylist(const std::wstring& name, const std::vector<std::wstring>& titles) {
    Playlist playlist;
    playlist.name = name;
    for (const std::wstring& title : titles) {
        playlist.tracks.push_back(MakeTitledTrack(title));
    }
    return playlist;
}

// The texts of a list's first column once they equal expected, or what it last showed.
std::vector<std::string> WaitForTitles(HANDLE process, HWND listView, const std::vector<std::wstring>& expected) {
    // WaitFor's result is ignored: seen keeps the last read, so a failed EXPECT_EQ prints what the
    // list really showed.
    std::vector<std::string> seen;
    WaitFor(
        [&] {
            seen = ToUtf8All(ListViewItemTexts(process, listView));
            return seen == ToUtf8All(expected);
        },
        SettleTimeout);
    return seen;
}

class SortAndFind : public EndToEnd {
protected:
    // Writes the state before the process starts, so velmora.exe loads it at start; index 0 makes
    // the first playlist the one shown.
    void WriteLibrary(const std::vector<Playlist>& playlists) {
        AppState state;
        state.playlists = playlists;
        state.selectedPlaylistIndex = 0;
        std::filesystem::create_directories(StateFolder());
        ASSERT_TRUE(SaveAppStateToFile(state, StatePath()));
    }
};

TEST_F(SortAndFind, AHeadingClickSortsAndCtrlZPutsTheOrderBack) {
    // Mixed case and numbers: the sorted order at 191 puts "alpha" before "Bravo" (case ignored)
    // and "Track 2" before "Track 10" (numbers by value, not by characters).
    const std::vector<std::wstring> unsorted = {L"Track 10", L"alpha", L"Track 2", L"Bravo"};
    WriteLibrary({MakeTitledPlaylist(L"Mix", unsorted)});
    ChildProcess velmora(VelmoraProgram());
    ASSERT_TRUE(velmora.Started()) << "CreateProcessW failed with " << velmora.StartError();
    const MainWindow main = WaitForMainWindow(velmora);
    ASSERT_NE(main.window, nullptr);
    ASSERT_TRUE(WaitForForeground(main.window));
    // The rows must be loaded before the click, or the heading click could sort an empty list.
    ASSERT_EQ(WaitForTitles(velmora.Handle(), main.tracks, unsorted), ToUtf8All(unsorted));

    // The Title heading, the first: its middle.
    HWND header = reinterpret_cast<HWND>(SendMessageW(main.tracks, LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    const RECT headerRect = ScreenRectOf(header);
    // Column 0's width; with a width of 200 the click lands 100 pixels right of the header's left
    // edge, halfway down.
    const auto titleWidth = static_cast<LONG>(SendMessageW(main.tracks, LVM_GETCOLUMNWIDTH, 0, 0));
    ASSERT_TRUE(ClickAt(POINT{headerRect.left + titleWidth / 2, (headerRect.top + headerRect.bottom) / 2}));
    const std::vector<std::wstring> sorted = {L"alpha", L"Bravo", L"Track 2", L"Track 10"};
    EXPECT_EQ(WaitForTitles(velmora.Handle(), main.tracks, sorted), ToUtf8All(sorted));

    ASSERT_TRUE(PressKey('Z', {VK_CONTROL}));
    EXPECT_EQ(WaitForTitles(velmora.Handle(), main.tracks, unsorted), ToUtf8All(unsorted));
    CloseAndExpectCleanExit(velmora, main.window);

    // Read after the process has exited, so the file holds what it saved on close.
    AppState saved;
    ASSERT_EQ(LoadAppStateFromFile(StatePath(), saved), AppStateLoadResult::Loaded);
    ASSERT_EQ(saved.playlists.size(), 1u);
    // Title order would put "alpha" first; "Track 10" first shows that the undone order was
    // written.
    EXPECT_EQ(saved.playlists[0].tracks[0].title, L"Track 10") << "the order put back is the one saved";
}

TEST_F(SortAndFind, CtrlFFindsATrackInAnotherPlaylistAndShowsItThere) {
    WriteLibrary({MakeTitledPlaylist(L"Mix", {L"One", L"Two"}),
                  MakeTitledPlaylist(L"Road", {L"Three", L"Needle in the Hay", L"Four"})});
    ChildProcess velmora(VelmoraProgram());
    ASSERT_TRUE(velmora.Started()) << "CreateProcessW failed with " << velmora.StartError();
    const MainWindow main = WaitForMainWindow(velmora);
    ASSERT_NE(main.window, nullptr);
    ASSERT_TRUE(WaitForForeground(main.window));

    ASSERT_TRUE(PressKey('F', {VK_CONTROL}));
    HWND find = WaitForModal(velmora, L"VelmoraFindWindow", L"Find Tracks", main.window);
    ASSERT_NE(find, nullptr);
    HWND query = GetDlgItem(find, FindQueryEditId);
    ASSERT_NE(query, nullptr);
    // Upper case on purpose: the search must ignore case and match part of "Needle in the Hay".
    TypeInto(query, L"NEEDLE");
    PressEnterIn(query);
    // Enter both runs the search and closes the find window.
    ExpectClosed(find, main.window, "the find window");

    const std::vector<std::wstring> road = {L"Three", L"Needle in the Hay", L"Four"};
    EXPECT_EQ(WaitForTitles(velmora.Handle(), main.tracks, road), ToUtf8All(road));
    // Row 1 of Road is "Needle in the Hay"; the list may switch before the selection is set, so it
    // is polled.
    EXPECT_TRUE(WaitFor([&] { return ListViewSelectedRows(main.tracks) == std::vector<int>{1}; }, SettleTimeout))
        << "the track found is selected";
    // Rows of the playlist list: 0 the group New, 1 Mix, 2 Road.
    EXPECT_EQ(ListViewSelectedRows(main.playlists), std::vector<int>{2}) << "Road, under the group New and Mix";
    CloseAndExpectCleanExit(velmora, main.window);
}

}  // namespace
