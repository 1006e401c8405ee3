/*
 * Drives the main window's playlist pane the way a user would and checks both the stored library
 * and what the window shows. Most tests start the window from one fixed grouped library, send it
 * clicks, keys, drags or WM_COMMAND messages, and then read `currentLibrary`, the list rows, the
 * track list, the status line, menus and the undo history. The shared fixture state
 * (`currentLibrary`, `appStateDirty`, `messageBoxAnswers`, `askedMessageBoxes`, `libraryHistory`)
 * carries results between the window and the assertions. The drag helpers send mouse messages in
 * the order the list view needs to report a begin-drag, and route them to whichever window holds
 * the capture.
 */
#include "main_window_fixture.h"

#include "main/session/app_session.h"
#include "main/panes/playlist_pane.h"
#include "main/app/startup.h"

#include <commctrl.h>

#include <string>
#include <vector>

// The playlist pane as the user works it: rows and markers, selection, create, rename, delete,
// move, group toggles and the context menu.

namespace {

// Group ids are kept different from group positions (Evening is group index 1, Road index 2), so a
// test that mixes up id and index fails.
constexpr int EveningGroupId = 3;
constexpr int RoadGroupId = 7;

// New: A, C; Evening: B, D (interleaved in the vector); Road: E (collapsed).
AppState MakeGroupedLibrary() {
    AppState state;
    // Pushed after the New group that already sits at index 0 of `playlistGroups`, as the group
    // indexes in the expected rows show; Evening starts expanded and Road collapsed.
    state.playlistGroups.push_back(PlaylistGroup{EveningGroupId, L"Evening", true});
    state.playlistGroups.push_back(PlaylistGroup{RoadGroupId, L"Road", false});
    // Vector order is A(0), B(1), C(2), D(3), E(4), but rows are grouped, so a playlist's row
    // differs from its index: B is row 4 and D is row 5. E has no row because Road is collapsed.
    state.playlists = {
        MakePlaylist(L"A", 0, {MakeTrack(L"a1", 60)}),
        MakePlaylist(L"B", EveningGroupId, {MakeTrack(L"b1", 60), MakeTrack(L"b2", 60)}),
        MakePlaylist(L"C", 0),
        MakePlaylist(L"D", EveningGroupId),
        MakePlaylist(L"E", RoadGroupId, {MakeTrack(L"e1", 60)}),
    };
    state.selectedPlaylistIndex = 0;
    return state;
}

// The seven rows of the grouped library: three group rows, each with its open or closed marker,
// and the playlists of the open groups, indented by four spaces.
const std::vector<std::wstring> GroupedRows{L"\u25BC New",     L"    A", L"    C", L"\u25BC Evening",
                                            L"    B",          L"    D", L"\u25B6 Road"};

// Reads names in vector order, not row order, so moves and deletes are checked against what is
// stored.
std::vector<std::wstring> PlaylistNames() {
    std::vector<std::wstring> names;
    for (const Playlist& playlist : currentLibrary.playlists) {
        names.push_back(playlist.name);
    }
    return names;
}

TEST_F(MainWindowTest, GroupsShowTheirMarkersAndExpandedGroupsTheirPlaylists) {
    StartWith(MakeGroupedLibrary());
    EXPECT_EQ(GetListRows(GetPlaylistListView()), GroupedRows);
    // Each tuple is {row type, group index, playlist index}, and group rows carry -1 as their
    // playlist. Row 5 maps to playlist 3 (D).
    const std::vector<PlaylistListRow> expectedRows{
        {PlaylistListRowType::Group, 0, -1},    {PlaylistListRowType::Playlist, 0, 0},
        {PlaylistListRowType::Playlist, 0, 2},  {PlaylistListRowType::Group, 1, -1},
        {PlaylistListRowType::Playlist, 1, 1},  {PlaylistListRowType::Playlist, 1, 3},
        {PlaylistListRowType::Group, 2, -1},
    };
    EXPECT_EQ(GetVisiblePlaylistRows(), expectedRows);
    EXPECT_EQ(FindVisibleRowForPlaylist(GetPlaylistPane(), 3), 5);
    // E (index 4) sits in the collapsed Road group, so the lookup finds no row and gives -1.
    EXPECT_EQ(FindVisibleRowForPlaylist(GetPlaylistPane(), 4), -1) << "a playlist of a collapsed group has no row";
    // Row 3 is the Evening group row. It gives -1 as a playlist and 1 as a group, and row 7 lies
    // past the seven rows, so it gives no group.
    EXPECT_EQ(GetPlaylistIndexFromVisibleRow(GetPlaylistPane(), 3), -1);
    EXPECT_EQ(GetGroupIndexFromVisibleRow(GetPlaylistPane(), 3), 1);
    EXPECT_EQ(GetGroupIndexFromVisibleRow(GetPlaylistPane(), 7), -1);
}

TEST_F(MainWindowTest, SelectingAPlaylistRowShowsItsTracksAndAGroupRowChangesNothing) {
    StartWith(MakeGroupedLibrary());
    // Row 4 is B (index 1), whose two tracks of 60 seconds each give the two-minute total.
    SelectListRow(GetPlaylistListView(), 4);
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 1);
    EXPECT_TRUE(appStateDirty);
    EXPECT_EQ(GetListRows(GetTrackListView()), (std::vector<std::wstring>{L"b1", L"b2"}));
    EXPECT_EQ(GetWindowTextOf(GetStatusText()),
              L"Selected: 0 tracks / 00:00:00 | Playlist: 2 tracks / 00:02:00  ");

    // Row 3 is the Evening header. Selecting it leaves both the selected index and the track list
    // on B.
    SelectListRow(GetPlaylistListView(), 3);
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 1) << "a group row holds no playlist";
    EXPECT_EQ(GetListRows(GetTrackListView()).size(), 2u);
}

// Numbering starts at 2 and takes the lowest free number. Only exact matches count as taken: a
// different case or a trailing space leaves the bare name free, and "New Playlist 2" alone does
// not block the bare name.
TEST_F(MainWindowTest, NewPlaylistNamesSkipTakenOnesExactly) {
    const struct {
        std::vector<std::wstring> existing;
        const wchar_t* expected;
    } cases[] = {
        {{}, L"New Playlist"},
        {{L"New Playlist"}, L"New Playlist 2"},
        {{L"New Playlist", L"New Playlist 2"}, L"New Playlist 3"},
        {{L"New Playlist 2"}, L"New Playlist"},
        {{L"new playlist"}, L"New Playlist"},
        {{L"New Playlist", L"New Playlist 3"}, L"New Playlist 2"},
        {{L"New Playlist ", L"New Playlist"}, L"New Playlist 2"},
    };
    // Each case replaces the playlists in place, because `MakeNewPlaylistName` reads
    // `currentLibrary`.
    for (const auto& c : cases) {
        currentLibrary.playlists.clear();
        for (const std::wstring& name : c.existing) {
            currentLibrary.playlists.push_back(MakePlaylist(name, 0));
        }
        EXPECT_EQ(MakeNewPlaylistName(), c.expected) << ::testing::PrintToString(c.existing);
    }
}

TEST_F(MainWindowTest, ANewPlaylistLandsInTheNewGroupAndIsRenamedInPlace) {
    // New is collapsed and B is selected. The new playlist must still join New (group id 0) and
    // open it, rather than joining B's group.
    AppState library = MakeGroupedLibrary();
    library.playlistGroups[0].expanded = false;
    library.selectedPlaylistIndex = 1;
    StartWith(library);

    SendMessageW(GetMainWindow(), WM_COMMAND, CommandNewPlaylist, 0);
    PumpMessages();
    // Appended at index 5. Its row is 3, after New's header and A and C at rows 1 and 2.
    ASSERT_EQ(currentLibrary.playlists.size(), 6u);
    EXPECT_EQ(currentLibrary.playlists[5].name, L"New Playlist");
    EXPECT_EQ(currentLibrary.playlists[5].groupId, 0);
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 5);
    EXPECT_TRUE(currentLibrary.playlistGroups[0].expanded) << "the group New opens for its new playlist";
    EXPECT_EQ(GetListRows(GetPlaylistListView())[3], L"    New Playlist");
    EXPECT_TRUE(GetListRows(GetTrackListView()).empty());

    // The edit box holds the bare name, all of it selected, so typing replaces it.
    HWND edit = LabelEditBox(GetPlaylistListView());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetWindowTextOf(edit), L"New Playlist");
    // Seeded with values EM_GETSEL cannot return, so an unanswered message fails the checks. The
    // end of 12 is the length of "New Playlist".
    DWORD start = 1;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 12u);

    // Leading and trailing spaces are kept. The row shows the four-space indent followed by the
    // two typed spaces, six in all.
    TypeLabelAndPressEnter(GetPlaylistListView(), L"  Sunday ");
    EXPECT_EQ(currentLibrary.playlists[5].name, L"  Sunday ") << "stored exactly as typed";
    EXPECT_TRUE(currentLibrary.playlists[5].isModified);
    EXPECT_EQ(GetListRows(GetPlaylistListView())[3], L"      Sunday ");
}

TEST_F(MainWindowTest, RenamingKeepsTheOldNameForBlankOrCancelledEdits) {
    StartWith(MakeGroupedLibrary());
    SetFocus(GetPlaylistListView());
    PressKey(GetPlaylistListView(), VK_F2);
    ASSERT_NE(LabelEditBox(GetPlaylistListView()), nullptr);
    // A name of only blanks and a tab is refused, so the playlist is neither renamed nor marked
    // modified.
    TypeLabelAndPressEnter(GetPlaylistListView(), L" \t ");
    EXPECT_EQ(currentLibrary.playlists[0].name, L"A");
    EXPECT_FALSE(currentLibrary.playlists[0].isModified);

    // The menu command opens the edit on the selected playlist, A. Escape then discards the text
    // set into the box.
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandRenamePlaylist, 0);
    PumpMessages();
    ASSERT_NE(LabelEditBox(GetPlaylistListView()), nullptr);
    SetWindowTextW(LabelEditBox(GetPlaylistListView()), L"Changed");
    SendMessageW(LabelEditBox(GetPlaylistListView()), WM_KEYDOWN, VK_ESCAPE, 1);
    PumpMessages();
    EXPECT_EQ(currentLibrary.playlists[0].name, L"A");
    EXPECT_EQ(GetListRows(GetPlaylistListView()), GroupedRows);

    SendMessageW(GetMainWindow(), WM_COMMAND, CommandRenamePlaylist, 0);
    PumpMessages();
    // Renaming A to "C" is accepted even though index 2 already holds that name.
    TypeLabelAndPressEnter(GetPlaylistListView(), L"C");
    EXPECT_EQ(PlaylistNames(), (std::vector<std::wstring>{L"C", L"B", L"C", L"D", L"E"}))
        << "two playlists may share a name";
}

// A command chosen from the menu bar leaves the label edit open; the rebuilt list must not hand
// the typed name to whichever playlist now stands on the edited row.
TEST_F(MainWindowTest, ARenameLeftOpenWhenTheListIsRebuiltRenamesNoOtherPlaylist) {
    StartWith(MakeGroupedLibrary());
    const struct {
        const char* label;
        UINT command;
        std::vector<std::wstring> names;
    } cases[] = {
        // A goes; C moves up onto A's row.
        {"Delete Playlist", CommandDeletePlaylist, {L"B", L"C", L"D", L"E"}},
        // Every group closes; the edited row becomes the next group's.
        {"Expand Only One Group", CommandExpandOnlyOneGroup, {L"A", L"B", L"C", L"D", L"E"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts over from the grouped library. The option is forced off so that the
        // Expand Only One Group command switches it on and closes every group.
        ApplyLoadedAppState(MakeGroupedLibrary());
        currentLibrary.expandOnlyOneGroup = false;
        RefreshPlaylistList(GetPlaylistPane());
        SelectPlaylist(GetMainWindowParts(), 0);
        SetFocus(GetPlaylistListView());
        PressKey(GetPlaylistListView(), VK_F2);
        ASSERT_NE(LabelEditBox(GetPlaylistListView()), nullptr);
        SetWindowTextW(LabelEditBox(GetPlaylistListView()), L"Typed");
        // Answers the delete confirmation that A, which holds a track, asks for. The expand case
        // asks nothing.
        messageBoxAnswers = {IDYES};
        SendMessageW(GetMainWindow(), WM_COMMAND, c.command, 0);
        PumpMessages();
        EXPECT_EQ(LabelEditBox(GetPlaylistListView()), nullptr) << "the rebuilt list has no edit open";
        // Whatever is still open ends as the user leaves it.
        SetFocus(GetTrackListView());
        PumpMessages();
        EXPECT_EQ(PlaylistNames(), c.names);
        // The list shows exactly as many rows as the pane's row mapping holds, so nothing is left
        // stale after the rebuild.
        EXPECT_EQ(GetListRows(GetPlaylistListView()).size(), GetVisiblePlaylistRows().size());
    }
}

// A click on another playlist ends a rename left open; whichever of the two ends up selected, the
// panes show the same one.
TEST_F(MainWindowTest, ARenameEndedByAClickOnAnotherPlaylistLeavesThePanesInAgreement) {
    StartWith(MakeGroupedLibrary());
    SetFocus(GetPlaylistListView());
    PressKey(GetPlaylistListView(), VK_F2);
    ASSERT_NE(LabelEditBox(GetPlaylistListView()), nullptr);
    SetWindowTextW(LabelEditBox(GetPlaylistListView()), L"Typed");
    // Row 4 is B. The click both ends the edit on A and asks to select B.
    ClickListRow(GetPlaylistListView(), 4);  // B, with two tracks
    PumpMessages();

    EXPECT_EQ(PlaylistNames(), (std::vector<std::wstring>{L"Typed", L"B", L"C", L"D", L"E"}));
    // Either outcome is allowed. What follows checks only that the track list, the selected row
    // and the status line all name the same playlist.
    ASSERT_TRUE(currentLibrary.selectedPlaylistIndex == 0 || currentLibrary.selectedPlaylistIndex == 1)
        << currentLibrary.selectedPlaylistIndex;
    std::vector<std::wstring> titles;
    for (const Track& track :
         currentLibrary.playlists[static_cast<std::size_t>(currentLibrary.selectedPlaylistIndex)].tracks) {
        titles.push_back(track.title);
    }
    EXPECT_EQ(GetListRows(GetTrackListView()), titles);
    EXPECT_EQ(GetSelectedRows(GetPlaylistListView()),
              std::vector<int>{FindVisibleRowForPlaylist(GetPlaylistPane(), currentLibrary.selectedPlaylistIndex)});
    const std::wstring count = std::to_wstring(titles.size());
    // Each track lasts 60 seconds, so the minutes equal the track count. A gives "1 track /
    // 00:01:00" and B gives "2 tracks / 00:02:00".
    EXPECT_EQ(GetWindowTextOf(GetStatusText()),
              L"Selected: 0 tracks / 00:00:00 | Playlist: " + count + (titles.size() == 1 ? L" track" : L" tracks") +
                  L" / 00:0" + count + L":00  ");
}

TEST_F(MainWindowTest, GroupRowsCannotBeRenamedOrDeletedFromTheKeyboard) {
    StartWith(MakeGroupedLibrary());
    // LVM_EDITLABELW returns the edit control's handle, so 0 means no edit opened on the Evening
    // row.
    EXPECT_EQ(SendMessageW(GetPlaylistListView(), LVM_EDITLABELW, 3, 0), 0) << "group names are not edited here";

    SetFocus(GetPlaylistListView());
    // With the Evening header selected, F2 opens nothing, and Delete neither deletes nor asks a
    // question.
    SelectListRow(GetPlaylistListView(), 3);
    PressKey(GetPlaylistListView(), VK_F2);
    EXPECT_EQ(LabelEditBox(GetPlaylistListView()), nullptr);
    PressKey(GetPlaylistListView(), VK_DELETE);
    EXPECT_EQ(currentLibrary.playlists.size(), 5u);
    EXPECT_TRUE(askedMessageBoxes.empty());
}

TEST_F(MainWindowTest, DeletingAskOnlyForPlaylistsWithTracksAndSelectsTheFollowingOne) {
    StartWith(MakeGroupedLibrary());
    // A holds a track: No keeps it.
    messageBoxAnswers = {IDNO};
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandDeletePlaylist, 0);
    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].owner, GetMainWindow());
    EXPECT_EQ(askedMessageBoxes[0].caption, L"Velmora");
    EXPECT_EQ(askedMessageBoxes[0].text, L"Delete playlist \"A\"?\n\nAudio files will not be deleted.");
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter keeps the playlist.
    EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
    EXPECT_EQ(currentLibrary.playlists.size(), 5u);

    // Yes deletes it; the playlist that followed it in the vector (of another group) is selected.
    messageBoxAnswers = {IDYES};
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandDeletePlaylist, 0);
    EXPECT_EQ(PlaylistNames(), (std::vector<std::wstring>{L"B", L"C", L"D", L"E"}));
    // Index 0 now holds B, the playlist that followed A in the vector even though it belongs to
    // Evening, so B's tracks are shown.
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 0);
    EXPECT_EQ(GetListRows(GetTrackListView()), (std::vector<std::wstring>{L"b1", L"b2"}));

    // An empty playlist goes without a question; deleting the last one selects the new last.
    SelectListRow(GetPlaylistListView(), FindVisibleRowForPlaylist(GetPlaylistPane(), 2));
    askedMessageBoxes.clear();
    PressKey(GetPlaylistListView(), VK_DELETE);
    EXPECT_TRUE(askedMessageBoxes.empty());
    EXPECT_EQ(PlaylistNames(), (std::vector<std::wstring>{L"B", L"C", L"E"}));
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 2);
}

TEST_F(MainWindowTest, DeletingTheOnlyPlaylistLeavesNoSelection) {
    // Starts the window without a library given, and the single delete then leaves no playlists at
    // all.
    Start();
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandDeletePlaylist, 0);
    EXPECT_TRUE(currentLibrary.playlists.empty());
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, -1);
    // Only the New group's header remains, and no row is selected.
    EXPECT_EQ(GetListRows(GetPlaylistListView()), std::vector<std::wstring>{L"\u25BC New"});
    EXPECT_TRUE(GetSelectedRows(GetPlaylistListView()).empty());
    EXPECT_EQ(GetWindowTextOf(GetStatusText()), L"Selected: 0 tracks / 00:00:00 | Playlist: 0 tracks / 00:00:00  ");
    // Sent so that the menu's enabled states are worked out again, as when the user opens the
    // menu.
    SendMessageW(GetMainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetPlaylistMenu()), 0);
    EXPECT_FALSE(IsMenuItemEnabled(GetPlaylistMenu(), CommandRenamePlaylist, MF_BYCOMMAND));
    EXPECT_FALSE(IsMenuItemEnabled(GetPlaylistMenu(), CommandDeletePlaylist, MF_BYCOMMAND));
    EXPECT_FALSE(IsMenuItemEnabled(GetFileMenu(), CommandExportM3U8, MF_BYCOMMAND));
}

TEST_F(MainWindowTest, PlaylistsMovePastTheirNeighbourInTheSameGroupOnly) {
    StartWith(MakeGroupedLibrary());
    // B (index 1) moves down past D (index 3); C, of another group, keeps its place between them.
    SelectListRow(GetPlaylistListView(), 4);
    appStateDirty = false;
    EXPECT_TRUE(MoveSelectedPlaylist(GetPlaylistPane(), 1));
    EXPECT_EQ(PlaylistNames(), (std::vector<std::wstring>{L"A", L"D", L"C", L"B", L"E"}));
    // The selection follows B to index 3, which is shown on row 5, and focus stays in the list.
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 3);
    EXPECT_EQ(GetSelectedRows(GetPlaylistListView()), std::vector<int>{5});
    EXPECT_TRUE(appStateDirty);
    EXPECT_EQ(GetFocus(), GetPlaylistListView());

    // B is now Evening's last member. A on row 1 is New's first, so moving it up fails, and only
    // steps of +1 or -1 are accepted.
    EXPECT_FALSE(MoveSelectedPlaylist(GetPlaylistPane(), 1)) << "last of its group";
    SelectListRow(GetPlaylistListView(), 1);
    EXPECT_FALSE(MoveSelectedPlaylist(GetPlaylistPane(), -1)) << "first of its group";
    EXPECT_FALSE(MoveSelectedPlaylist(GetPlaylistPane(), 2));
    EXPECT_FALSE(MoveSelectedPlaylist(GetPlaylistPane(), 0));
    EXPECT_EQ(PlaylistNames(), (std::vector<std::wstring>{L"A", L"D", L"C", L"B", L"E"}));

    // Without a selected row (the playlist's group collapsed), nothing moves.
    currentLibrary.selectedPlaylistIndex = 4;
    RefreshPlaylistList(GetPlaylistPane());
    EXPECT_FALSE(MoveSelectedPlaylist(GetPlaylistPane(), -1));
}

TEST_F(MainWindowTest, AltArrowsMoveTheSelectedPlaylistAndAreAlwaysConsumedInTheList) {
    StartWith(MakeGroupedLibrary());
    // Row 2 is C (index 2). Alt+Up swaps it with A, the previous New member at index 0, and leaves
    // B at 1.
    SelectListRow(GetPlaylistListView(), 2);
    SetFocus(GetPlaylistListView());
    MSG up{GetPlaylistListView(), WM_SYSKEYDOWN, VK_UP, 0, 0, {}};
    MSG down{GetPlaylistListView(), WM_SYSKEYDOWN, VK_DOWN, 0, 0, {}};

    SetModifierKeys(true, false, false);
    EXPECT_TRUE(HandleAltArrowKey(up));
    EXPECT_EQ(PlaylistNames(), (std::vector<std::wstring>{L"C", L"B", L"A", L"D", L"E"}));
    // C is now first in New, yet the key is still reported as handled so the list does not move
    // its own selection.
    EXPECT_TRUE(HandleAltArrowKey(up)) << "consumed even when nothing can move";
    EXPECT_EQ(PlaylistNames()[0], L"C");

    const struct {
        bool alt;
        bool control;
        bool shift;
    } passing[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
    for (const auto& keys : passing) {
        SetModifierKeys(keys.alt, keys.control, keys.shift);
        EXPECT_FALSE(HandleAltArrowKey(down)) << keys.alt << keys.control << keys.shift;
    }
    SetModifierKeys(true, false, false);
    MSG left{GetPlaylistListView(), WM_SYSKEYDOWN, VK_LEFT, 0, 0, {}};
    // Only Up and Down key-down messages count. Left, or a WM_CHAR carrying the same key code,
    // passes through.
    EXPECT_FALSE(HandleAltArrowKey(left));
    MSG character{GetPlaylistListView(), WM_CHAR, VK_DOWN, 0, 0, {}};
    EXPECT_FALSE(HandleAltArrowKey(character));

    // While a name is edited, the key belongs to the edit box.
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandRenamePlaylist, 0);
    PumpMessages();
    ASSERT_NE(LabelEditBox(GetPlaylistListView()), nullptr);
    SetFocus(LabelEditBox(GetPlaylistListView()));
    // Focus is in the label edit box, so the key is not taken and nothing moves.
    EXPECT_FALSE(HandleAltArrowKey(down));
    EXPECT_EQ(PlaylistNames()[0], L"C");
}

TEST_F(MainWindowTest, ClickingAGroupRowTogglesIt) {
    StartWith(MakeGroupedLibrary());
    // Row 3 is Evening. Collapsing it shifts Road up to row 4.
    ClickListRow(GetPlaylistListView(), 3);
    EXPECT_FALSE(currentLibrary.playlistGroups[1].expanded);
    EXPECT_EQ(GetListRows(GetPlaylistListView()),
              (std::vector<std::wstring>{L"\u25BC New", L"    A", L"    C", L"\u25B6 Evening", L"\u25B6 Road"}));
    EXPECT_TRUE(appStateDirty);
    // Row 4 is now Road, which opens to show E. New stays open, leaving six rows: New, A, C,
    // Evening, Road, E.
    ClickListRow(GetPlaylistListView(), 4);
    EXPECT_TRUE(currentLibrary.playlistGroups[2].expanded);
    EXPECT_TRUE(currentLibrary.playlistGroups[0].expanded) << "without the option, other groups stay open";
    ClickListRow(GetPlaylistListView(), 1);
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 0) << "a click on a playlist row toggles nothing";
    EXPECT_EQ(GetListRows(GetPlaylistListView()).size(), 6u);
}

TEST_F(MainWindowTest, ExpandOnlyOneGroupKeepsASingleGroupOpen) {
    StartWith(MakeGroupedLibrary());
    // Turning the option on closes every group, and the list then has no selected row.
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExpandOnlyOneGroup, 0);
    EXPECT_TRUE(currentLibrary.expandOnlyOneGroup);
    EXPECT_TRUE(IsMenuItemChecked(GetSettingsMenu(), CommandExpandOnlyOneGroup, MF_BYCOMMAND));
    EXPECT_EQ(GetListRows(GetPlaylistListView()),
              (std::vector<std::wstring>{L"\u25B6 New", L"\u25B6 Evening", L"\u25B6 Road"}));
    EXPECT_TRUE(GetSelectedRows(GetPlaylistListView()).empty());
    // The library keeps A selected, so its track stays listed.
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 0) << "a collapsed group keeps its playlist selected";
    EXPECT_EQ(GetListRows(GetTrackListView()), std::vector<std::wstring>{L"a1"});

    // Opening Road first and then Evening shows that opening one group closes the other.
    ClickListRow(GetPlaylistListView(), 2);
    ClickListRow(GetPlaylistListView(), 1);
    EXPECT_EQ(GetListRows(GetPlaylistListView()), (std::vector<std::wstring>{L"\u25B6 New", L"\u25BC Evening", L"    B",
                                                                        L"    D", L"\u25B6 Road"}));
    ClickListRow(GetPlaylistListView(), 1);
    EXPECT_EQ(GetListRows(GetPlaylistListView()),
              (std::vector<std::wstring>{L"\u25B6 New", L"\u25B6 Evening", L"\u25B6 Road"}))
        << "clicking the open group closes it";

    // Turning the option off leaves the groups as they are.
    ClickListRow(GetPlaylistListView(), 0);
    SendMessageW(GetMainWindow(), WM_COMMAND, CommandExpandOnlyOneGroup, 0);
    EXPECT_FALSE(currentLibrary.expandOnlyOneGroup);
    EXPECT_FALSE(IsMenuItemChecked(GetSettingsMenu(), CommandExpandOnlyOneGroup, MF_BYCOMMAND));
    EXPECT_TRUE(currentLibrary.playlistGroups[0].expanded);
    EXPECT_FALSE(currentLibrary.playlistGroups[1].expanded);
    EXPECT_FALSE(currentLibrary.playlistGroups[2].expanded);
}

TEST_F(MainWindowTest, RenamingAPlaylistOfACollapsedGroupOpensTheGroupFirst) {
    AppState library = MakeGroupedLibrary();
    // E sits in the collapsed Road group, so the list has no selected row.
    library.selectedPlaylistIndex = 4;
    StartWith(library);
    EXPECT_TRUE(GetSelectedRows(GetPlaylistListView()).empty());
    EXPECT_EQ(GetListRows(GetTrackListView()), std::vector<std::wstring>{L"e1"});
    SetFocus(GetPlaylistListView());
    SetModifierKeys(true, false, false);
    MSG up{GetPlaylistListView(), WM_SYSKEYDOWN, VK_UP, 0, 0, {}};
    // The key is consumed, but with no selected row E stays at index 4.
    EXPECT_TRUE(HandleAltArrowKey(up));
    EXPECT_EQ(PlaylistNames()[4], L"E");
    SetModifierKeys(false, false, false);

    SendMessageW(GetMainWindow(), WM_COMMAND, CommandRenamePlaylist, 0);
    PumpMessages();
    // Renaming first opens Road so that E has a row to edit, and the opening marks the state
    // dirty.
    EXPECT_TRUE(currentLibrary.playlistGroups[2].expanded);
    EXPECT_TRUE(appStateDirty);
    EXPECT_EQ(GetListRows(GetPlaylistListView()).back(), L"    E");
    EXPECT_NE(LabelEditBox(GetPlaylistListView()), nullptr);
}

// A point in a row of the playlist pane's list (upper or lower half), in the list's coordinates.
POINT PointInPlaylistRow(int row, bool lowerHalf) {
    // LVM_GETITEMRECT reads the wanted part of the rectangle from `left`, so LVIR_BOUNDS must be
    // written there before sending.
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    SendMessageW(GetPlaylistListView(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    // Twenty pixels in from the left keeps the point inside the row. Two pixels from the top or
    // bottom picks the upper or lower half.
    return POINT{bounds.left + 20, lowerHalf ? bounds.bottom - 2 : bounds.top + 2};
}

// A mouse message at a point of the playlist list, sent where the system sends it: to the window
// holding the mouse, else to the list.
void SendMouseMessage(UINT message, WPARAM keys, POINT listPoint) {
    // While a drag holds the mouse capture, the messages go to the capturing window. The point is
    // mapped into that window's client coordinates.
    HWND target = GetCapture() != nullptr ? GetCapture() : GetPlaylistListView();
    POINT point = listPoint;
    MapWindowPoints(GetPlaylistListView(), target, &point, 1);
    SendMessageW(target, message, keys, MAKELPARAM(point.x, point.y));
}

// A user's drag in the playlist pane: the button goes down on fromRow, the mouse moves past the
// drag distance within the row (where the list itself reports a begin-drag), on to the target, and
// the button comes up there, unless escape is pressed first.
void DragPlaylistRow(int fromRow, int toRow, bool lowerHalf, bool escape = false) {
    const POINT from = PointInPlaylistRow(fromRow, false);
    const POINT to = PointInPlaylistRow(toRow, lowerHalf);
    SendMouseMessage(WM_LBUTTONDOWN, MK_LBUTTON, from);
    // Four times the system drag width, on the same row, is far enough for the list to report a
    // begin-drag before the mouse reaches the target.
    SendMouseMessage(WM_MOUSEMOVE, MK_LBUTTON, POINT{from.x + 4 * GetSystemMetrics(SM_CXDRAG), from.y});
    SendMouseMessage(WM_MOUSEMOVE, MK_LBUTTON, to);
    if (escape) {
        // Pressed while the button is still down, so the button-up afterwards must drop nothing.
        PressKey(GetPlaylistListView(), VK_ESCAPE);
    }
    SendMouseMessage(WM_LBUTTONUP, 0, to);
    PumpMessages();
}

TEST_F(MainWindowTest, APlaylistDroppedOnAGroupOrAmongItsPlaylistsMovesThereAsOneUndoStep) {
    // Rows and names are what the pane and library should show after the drop. The undo text tells
    // a move between groups from a move within one group.
    struct Case {
        const char* what;
        int fromRow;
        int toRow;
        bool lowerHalf;
        std::vector<std::wstring> namesAfter;  // empty: nothing changes
        std::vector<std::wstring> rowsAfter;
        const wchar_t* undoText;
    };
    // C onto Evening joins at the group's end. B onto Road moves to the vector's end with Road
    // still closed. A onto B's lower half lands between B and D. D onto B's upper half stays in
    // Evening, before B.
    const Case cases[] = {
        {"C onto the open group Evening: at its end, the group still open", 2, 3, false,
         {L"A", L"B", L"D", L"C", L"E"},
         {L"\u25BC New", L"    A", L"\u25BC Evening", L"    B", L"    D", L"    C", L"\u25B6 Road"},
         L"&Undo Move to Group\tCtrl+Z"},
        {"B onto the closed group Road: into it, the group still closed", 4, 6, true,
         {L"A", L"C", L"D", L"E", L"B"}, {L"\u25BC New", L"    A", L"    C", L"\u25BC Evening", L"    D", L"\u25B6 Road"},
         L"&Undo Move to Group\tCtrl+Z"},
        {"A onto the lower half of B: into Evening after B", 1, 4, true, {L"B", L"C", L"A", L"D", L"E"},
         {L"\u25BC New", L"    C", L"\u25BC Evening", L"    B", L"    A", L"    D", L"\u25B6 Road"},
         L"&Undo Move to Group\tCtrl+Z"},
        {"D onto the upper half of B, in its own group: before B", 5, 4, false, {L"A", L"D", L"B", L"C", L"E"},
         {L"\u25BC New", L"    A", L"    C", L"\u25BC Evening", L"    D", L"    B", L"\u25B6 Road"},
         L"&Undo Move Playlist\tCtrl+Z"},
        {"C onto its own group New: it is there already", 2, 0, false, {}, GroupedRows, nullptr},
        {"C onto itself", 2, 2, true, {}, GroupedRows, nullptr},
    };
    StartWith(MakeGroupedLibrary());
    // Cleared so that the drops that change nothing can be checked to leave no undo step.
    ClearLibraryHistory(libraryHistory);
    const std::vector<std::wstring> namesBefore = PlaylistNames();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // The name is read before the drop because the drop changes indexes. The selection is then
        // checked to still point at that name.
        const std::wstring dragged = currentLibrary.playlists[static_cast<std::size_t>(
            GetPlaylistIndexFromVisibleRow(GetPlaylistPane(), test.fromRow))].name;
        appStateDirty = false;
        DragPlaylistRow(test.fromRow, test.toRow, test.lowerHalf);
        EXPECT_NE(GetCapture(), GetMainWindow()) << "the mouse is given back";
        EXPECT_EQ(GetListRows(GetPlaylistListView()), test.rowsAfter);
        EXPECT_EQ(currentLibrary.playlists[static_cast<std::size_t>(currentLibrary.selectedPlaylistIndex)].name, dragged)
            << "the dragged playlist stays selected";
        if (test.namesAfter.empty()) {
            EXPECT_EQ(PlaylistNames(), namesBefore);
            EXPECT_FALSE(CanUndoLibraryStep(libraryHistory));
            continue;
        }
        EXPECT_EQ(PlaylistNames(), test.namesAfter);
        EXPECT_TRUE(appStateDirty);
        EXPECT_EQ(GetCommandMenuText(CommandUndo), test.undoText);

        SetFocus(GetPlaylistListView());
        // A real Ctrl+Z must restore the whole drop in one step. The history is cleared so the
        // next case also starts with nothing to undo.
        PressRealKey('Z', {VK_CONTROL});
        EXPECT_EQ(PlaylistNames(), namesBefore);
        EXPECT_EQ(GetListRows(GetPlaylistListView()), GroupedRows);
        EXPECT_FALSE(CanUndoLibraryStep(libraryHistory)) << "one step";
        ClearLibraryHistory(libraryHistory);
    }

    // Escape ends a drag with nothing moved and nothing opened or closed.
    DragPlaylistRow(2, 3, false, true);
    EXPECT_EQ(PlaylistNames(), namesBefore);
    EXPECT_EQ(GetListRows(GetPlaylistListView()), GroupedRows);
    EXPECT_NE(GetCapture(), GetMainWindow());
}

OpenMenuReading ShowContextMenuAt(POINT screen) {
    // Screen coordinates are packed into an lParam as WM_CONTEXTMENU carries them, where (-1, -1)
    // means the menu was opened from the keyboard.
    return ShowContextMenu(GetPlaylistListView(), MAKELPARAM(screen.x, screen.y));
}

POINT RowCentreOnScreen(int row) {
    RECT bounds{};
    // Asks for the label rectangle, whose centre is then converted to screen coordinates as a
    // right click reports it.
    bounds.left = LVIR_LABEL;
    SendMessageW(GetPlaylistListView(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    POINT point{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    ClientToScreen(GetPlaylistListView(), &point);
    return point;
}

TEST_F(MainWindowTest, TheContextMenuActsOnThePlaylistUnderTheCursor) {
    StartWith(MakeGroupedLibrary());
    // The empty entries at positions 1 and 4 are separators, so the enabled checks use positions
    // 0, 2, 3 and 5.
    const std::vector<std::wstring> texts{L"&New Playlist\tCtrl+N", L"", L"&Rename Playlist\tF2",
                                          L"&Delete Playlist\tDel", L"", L"&Export M3U8...\tCtrl+E"};

    // Row 3 is the Evening header. Rename, Delete and Export are disabled there, and A stays
    // selected.
    OpenMenuReading onGroup = ShowContextMenuAt(RowCentreOnScreen(3));
    ASSERT_TRUE(onGroup.found);
    EXPECT_EQ(onGroup.texts, texts);
    EXPECT_TRUE(onGroup.enabled[0]);
    EXPECT_FALSE(onGroup.enabled[2]);
    EXPECT_FALSE(onGroup.enabled[3]);
    EXPECT_FALSE(onGroup.enabled[5]);
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 0);

    // Row 5 is D (index 3). The right click selects it before the menu opens, so all three
    // commands are enabled.
    OpenMenuReading onPlaylist = ShowContextMenuAt(RowCentreOnScreen(5));
    ASSERT_TRUE(onPlaylist.found);
    EXPECT_TRUE(onPlaylist.enabled[2]);
    EXPECT_TRUE(onPlaylist.enabled[3]);
    EXPECT_TRUE(onPlaylist.enabled[5]);
    EXPECT_EQ(currentLibrary.selectedPlaylistIndex, 3) << "a right click selects the playlist first";
    EXPECT_EQ(GetSelectedRows(GetPlaylistListView()), std::vector<int>{5});

    OpenMenuReading fromKeyboard = ShowContextMenuAt(POINT{-1, -1});
    ASSERT_TRUE(fromKeyboard.found);
    EXPECT_TRUE(fromKeyboard.enabled[2]) << "from the keyboard the selected playlist is the target";
}

}  // namespace
