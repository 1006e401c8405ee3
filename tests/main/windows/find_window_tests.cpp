/*
 * Tests of the find-tracks window, each opened with CommandFindTracks through RunFindWindow, whose
 * steps run while the window's modal loop is live; once it returns, the window is gone and the
 * test reads the main window and currentLibrary. MakeFindLibrary spreads matching titles and
 * artists over two playlists in two groups, one of them collapsed, so one query finds tracks in
 * both and showing a result has to open a group. Keys are posted rather than sent, so their effect
 * is checked in the following step. EmptyPlaylist and WaitForCount change the library under the
 * open window and wait for it to catch up.
 */
#include "main_window_fixture.h"
#include "secondary_window_access.h"

#include "main/main_window/commands.h"
#include "main/session/session.h"

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

// The find window: typed text is looked for in every playlist, and the chosen track is shown.

namespace {

// Wraps MakeTrack with a fixed length of 60 and then sets the artist, which MakeTrack is not
// given, so a query can match by artist as well as by title.
Track MakeFindTrack(const std::wstring& title, const std::wstring& artist, const std::wstring& path) {
    Track track = MakeTrack(title, 60, path);
    track.artist = artist;
    return track;
}

// "Mix" selected in "New"; "Archive" in the collapsed group "Old".
AppState MakeFindLibrary() {
    AppState state;
    // Group 1, "Old", starts collapsed, so showing a track of Archive has to expand it, which the
    // first test checks.
    state.playlistGroups = {{0, L"New", true}, {1, L"Old", false}};
    state.playlists = {
        MakePlaylist(L"Mix", 0,
                     {MakeFindTrack(L"Blue Monday", L"New Order", L"C:\\m\\1.mp3"),
                      MakeFindTrack(L"Other", L"Someone", L"C:\\m\\2.mp3")}),
        MakePlaylist(L"Archive", 1,
                     {MakeFindTrack(L"One", L"", L"D:\\a\\1.mp3"), MakeFindTrack(L"Two", L"", L"D:\\a\\2.mp3"),
                      MakeFindTrack(L"さくら", L"ＭＯＮＤＡＹ Band", L"D:\\a\\3.mp3")}),
    };
    // Mix, index 0, is the main window's playlist at the start; a shown result from Archive moves
    // this to 1.
    state.selectedPlaylistIndex = 0;
    return state;
}

class FindWindowTest : public MainWindowTest {
protected:
    // The base TearDown runs first; afterwards no find window may remain, so a step that failed
    // with the window still open is reported here too.
    void TearDown() override {
        MainWindowTest::TearDown();
        EXPECT_EQ(FindTracksWindow(), nullptr);
    }

    void RunFindWindow(std::vector<std::function<void()>> steps) {
        // The lambda lets the script find the find window each time it asks, and get null once the
        // window has closed.
        RunModalScript(CommandFindTracks, std::move(steps), [] { return FindTracksWindow(); });
    }
};

// Column 0 holds the track title and column 3 the playlist name, as the tests read them.
std::vector<std::wstring> ResultRows(int column) {
    return GetListRows(FindTracksResults(), column);
}

TEST_F(FindWindowTest, TypingListsTheMatchesOfEveryPlaylistAndEnterShowsTheChosenOne) {
    StartWith(MakeFindLibrary());
    RunFindWindow({
        [] {
            ASSERT_NE(FindTracksWindow(), nullptr);
            EXPECT_EQ(GetWindowTextOf(FindTracksWindow()), L"Find Tracks");
            // The find window is modal: the main window stays disabled until it closes, as checked
            // after the script.
            EXPECT_FALSE(IsWindowEnabled(GetMainWindow()));
            EXPECT_EQ(GetFocus(), FindTracksQuery());
            // With no query there are no rows, so Show has nothing to act on and stays disabled.
            EXPECT_TRUE(ResultRows(0).empty());
            EXPECT_FALSE(IsWindowEnabled(FindTracksShowButton()));

            // Case and width ignored; the artist of another playlist matches too.
            SetWindowTextW(FindTracksQuery(), L"monday");
            // "monday" matches the title "Blue Monday" in Mix and the full-width artist of the
            // Archive track; Mix's match comes first.
            EXPECT_EQ(ResultRows(0), (std::vector<std::wstring>{L"Blue Monday", L"さくら"}));
            EXPECT_EQ(ResultRows(3), (std::vector<std::wstring>{L"Mix", L"Archive"}));
            EXPECT_EQ(GetWindowTextOf(FindTracksCount()), L"2 tracks found");
            EXPECT_EQ(GetSelectedRows(FindTracksResults()), std::vector<int>{0});

            // Katakana finds hiragana.
            SetWindowTextW(FindTracksQuery(), L"サクラ");
            EXPECT_EQ(ResultRows(0), std::vector<std::wstring>{L"さくら"});
            EXPECT_EQ(GetWindowTextOf(FindTracksCount()), L"1 track found");
            // The query is set back to "monday" so that the Down key below has two rows to move
            // over.
            SetWindowTextW(FindTracksQuery(), L"monday");
            // Down in the query box moves through the results; Enter shows the chosen one.
            PostMessageW(FindTracksQuery(), WM_KEYDOWN, VK_DOWN, 1);
        },
        [] {
            // The posted Down has run by now and moved the selection from row 0 to row 1, the
            // Archive track; Enter below shows it and closes the window.
            EXPECT_EQ(GetSelectedRows(FindTracksResults()), std::vector<int>{1});
            PostMessageW(FindTracksQuery(), WM_KEYDOWN, VK_RETURN, 1);
        },
    });
    EXPECT_EQ(FindTracksWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetMainWindow()));
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 1);
    EXPECT_TRUE(currentLibrary.playlistGroups[1].expanded) << "the playlist's group is opened to show it";
    // The pane lists New, Mix, Old, then Archive, giving row 3.
    EXPECT_EQ(GetSelectedRows(GetPlaylistListView()), std::vector<int>{3}) << "Archive, below the group Old";
    // The found track is Archive's third, index 2; it is both selected and focused, and the track
    // list takes the keyboard focus.
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), std::vector<int>{2});
    EXPECT_EQ(SendMessageW(GetTrackListView(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2);
    EXPECT_EQ(GetFocus(), GetTrackListView());
    // Finding and showing change no playlist, so nothing is added to the undo history.
    EXPECT_TRUE(libraryHistory.undoSteps.empty()) << "finding changes no playlist";
}

TEST_F(FindWindowTest, ADoubleClickShowsTheTrackAndEscapeShowsNothing) {
    StartWith(MakeFindLibrary());
    RunFindWindow({
        [] {
            SetWindowTextW(FindTracksQuery(), L"two");
            ASSERT_EQ(ResultRows(0), std::vector<std::wstring>{L"Two"});
            // With left set to LVIR_BOUNDS, LVM_GETITEMRECT fills row with the bounds of all of
            // row 0, the only result.
            RECT row{};
            row.left = LVIR_BOUNDS;
            SendMessageW(FindTracksResults(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
            // 20 pixels in from the row's left and halfway down: a point inside the first column
            // of the row.
            const LPARAM point = MAKELPARAM(row.left + 20, (row.top + row.bottom) / 2);
            // Down, up, double click, up is the order of messages a real double click produces;
            // each is sent, so it is handled before the next one goes.
            SendMessageW(FindTracksResults(), WM_LBUTTONDOWN, MK_LBUTTON, point);
            SendMessageW(FindTracksResults(), WM_LBUTTONUP, 0, point);
            SendMessageW(FindTracksResults(), WM_LBUTTONDBLCLK, MK_LBUTTON, point);
            SendMessageW(FindTracksResults(), WM_LBUTTONUP, 0, point);
        },
    });
    // "Two" is Archive's second track, so Archive becomes the main window's playlist with its row
    // 1 selected.
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 1);
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), std::vector<int>{1});

    RunFindWindow({
        [] {
            SetWindowTextW(FindTracksQuery(), L"blue");
            // "blue" finds a track of Mix, so had anything been shown, the playlist would be back
            // at index 0.
            PostMessageW(FindTracksQuery(), WM_KEYDOWN, VK_ESCAPE, 1);
        },
    });
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 1) << "Esc closes without showing anything";
}

// Empties a playlist the way any step does, while the window is open.
void EmptyPlaylist(int playlistIndex) {
    // One entry per track, 0 to n - 1, so the step deletes every track of the playlist; an empty
    // playlist gives an empty list.
    std::vector<int> rows(currentLibrary.playlists[static_cast<std::size_t>(playlistIndex)].tracks.size());
    for (std::size_t row = 0; row < rows.size(); ++row) {
        rows[row] = static_cast<int>(row);
    }
    // rows is captured by reference, so it must stay alive for as long as RunLibraryStep may call
    // the lambda.
    RunLibraryStep(LibraryStepKind::DeleteTracks, static_cast<int>(rows.size()), {playlistIndex, rows},
                   [&](Library& library) { return DeleteTracks(library, playlistIndex, rows); });
}

// Runs the window's messages until its count reads expected, or a second has passed.
void WaitForCount(const std::wstring& expected) {
    // At most 50 rounds of 20 ms; on a timeout it returns quietly and the EXPECT after each call
    // reports the count.
    for (int wait = 0; wait < 50 && GetWindowTextOf(FindTracksCount()) != expected; ++wait) {
        PumpMessages();
        Sleep(20);
    }
}

TEST_F(FindWindowTest, TheResultsAndTheirCountFollowTracksThatGoWhileItIsOpen) {
    StartWith(MakeFindLibrary());
    RunFindWindow({
        [] {
            SetWindowTextW(FindTracksQuery(), L"monday");
            ASSERT_EQ(GetWindowTextOf(FindTracksCount()), L"2 tracks found");
            // Emptying Mix removes "Blue Monday", leaving only the Archive match.
            EmptyPlaylist(0);
            WaitForCount(L"1 track found");
            EXPECT_EQ(GetWindowTextOf(FindTracksCount()), L"1 track found");
            EXPECT_EQ(ResultRows(0), std::vector<std::wstring>{L"さくら"});
            EXPECT_EQ(ResultRows(3), std::vector<std::wstring>{L"Archive"});

            EmptyPlaylist(1);
            // With Archive emptied too, no track matches, and Show is disabled as it was with no
            // query.
            WaitForCount(L"0 tracks found");
            EXPECT_EQ(GetWindowTextOf(FindTracksCount()), L"0 tracks found");
            EXPECT_TRUE(ResultRows(0).empty());
            EXPECT_FALSE(IsWindowEnabled(FindTracksShowButton()));
            PostMessageW(FindTracksQuery(), WM_KEYDOWN, VK_ESCAPE, 1);
        },
    });
    // Escape shows nothing, so Mix, index 0, stays selected.
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 0);
}

TEST_F(FindWindowTest, CtrlFOpensIt) {
    StartWith(MakeFindLibrary());
    // The track list must hold the focus before the real key press.
    ASSERT_TRUE(FocusForRealKeys(GetTrackListView()));
    // A thread timer with no window runs from whichever loop dispatches this thread's messages,
    // which, once Ctrl+F has opened the find window, is that window's own; after 100 ms it closes
    // the window, or records a failure if none opened.
    SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR timer, DWORD) {
        KillTimer(nullptr, timer);
        if (FindTracksWindow() != nullptr) {
            PostMessageW(FindTracksWindow(), WM_CLOSE, 0, 0);
        } else {
            ADD_FAILURE() << "Ctrl+F opened no find window";
        }
    });
    PressRealKey('F', {VK_CONTROL});
    EXPECT_EQ(FindTracksWindow(), nullptr);
}

}  // namespace
