// Music moved while Velmora was closed, repaired with the real velmora.exe: the track list marks the
// tracks missing, Find Missing Files relinks them to the folder the user picks in the system's folder
// dialog, Ctrl+Z and Ctrl+Y take the repair back and forth, and the library saved on closing holds the
// new paths with the tags the user had.

#include "end_to_end_fixture.h"

#include "app_state/app_state.h"

#include "support/test_files.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Controls of the Find Missing Files window.
constexpr int MissingListId = 5603;
constexpr int MissingReplaceButtonId = 5605;
constexpr int MissingProgressTextId = 5610;
constexpr int MissingCloseButtonId = 5612;

// The track list with the Path column shown: Title, Artist, Album, Duration, Path.
constexpr int PathSubItem = 4;

const std::wstring MissingMark = L"\u00D7 ";

// The fixtures copied, and the tags the library holds for them: not the files' own, so a relink that
// read the files again would show.
struct MovedTrack {
    const wchar_t* fixture;
    const wchar_t* title;
    const wchar_t* artist;
    const wchar_t* album;
};

const MovedTrack MovedTracks[] = {
    {L"tagged.mp3", L"Morning", L"Ana Côté", L"Rooms"},
    {L"untagged.flac", L"夕方", L"Kei", L"Rooms"},
    {L"tagged.ogg", L"Night", L"Ana Côté", L""},
};

fs::path FixtureFolder() { return ExecutableFolder() / L"fixtures" / L"audio"; }

std::vector<std::wstring> PathsIn(const fs::path& folder) {
    std::vector<std::wstring> paths;
    for (const MovedTrack& moved : MovedTracks) {
        paths.push_back((folder / moved.fixture).wstring());
    }
    return paths;
}

std::vector<std::wstring> Titles(const std::wstring& prefix) {
    std::vector<std::wstring> titles;
    for (const MovedTrack& moved : MovedTracks) {
        titles.push_back(prefix + moved.title);
    }
    return titles;
}

// One playlist of the moved tracks, at their old paths, with the Path column shown.
AppState MakeLibrary(const std::vector<std::wstring>& paths) {
    Playlist playlist;
    playlist.name = L"Moved";
    for (std::size_t index = 0; index < paths.size(); ++index) {
        Track track;
        track.title = MovedTracks[index].title;
        track.artist = MovedTracks[index].artist;
        track.album = MovedTracks[index].album;
        track.path = paths[index];
        playlist.tracks.push_back(track);
    }
    AppState state;
    state.playlists = {playlist};
    state.selectedPlaylistIndex = 0;
    for (TrackColumnConfig& column : state.trackColumns) {
        column.visible = column.visible || column.id == TrackColumnId::Path;
    }
    return state;
}

std::vector<std::string> WaitForColumn(HANDLE process, HWND listView, int subItem,
                                       const std::vector<std::wstring>& expected) {
    std::vector<std::string> seen;
    WaitFor(
        [&] {
            seen = ToUtf8All(ListViewItemTexts(process, listView, subItem));
            return seen == ToUtf8All(expected);
        },
        SettleTimeout);
    return seen;
}

// The status line once its missing count is (or, with 0, is no longer) the one expected.
std::string WaitForMissingCount(HWND status, int count) {
    std::string seen;
    const std::string part = " | " + std::to_string(count) + " missing";
    WaitFor(
        [&] {
            seen = ToUtf8(TextOf(status));
            return count == 0 ? !seen.empty() && seen.find(" missing") == std::string::npos
                              : seen.find(part) != std::string::npos;
        },
        SettleTimeout);
    return seen;
}

// The visible child of window with this class, or null.
HWND FindVisibleChild(HWND window, const wchar_t* className) {
    for (const HWND child : ChildWindows(window)) {
        if (ClassNameOf(child) == className && IsWindowVisible(child)) {
            return child;
        }
    }
    return nullptr;
}

std::string DescribeChildren(HWND window) {
    std::string text;
    for (const HWND child : ChildWindows(window)) {
        text += ToUtf8(ClassNameOf(child)) + " " + std::to_string(GetDlgCtrlID(child)) + " \"" +
                ToUtf8(TextOf(child)) + "\"" + (IsWindowVisible(child) ? "" : " (hidden)") + "; ";
    }
    return text;
}

// Moves the tree's selection from the item selected to its child at index with the keys: Right expands
// a closed item, Right again goes to its first child, Down on to the next.
void GoToChild(HWND tree, HTREEITEM child, std::size_t index) {
    const HTREEITEM parent = TreeViewSelection(tree);
    if (!TreeViewItemExpanded(tree, parent)) {
        ASSERT_TRUE(PressKey(VK_RIGHT));
        ASSERT_TRUE(WaitFor([&] { return TreeViewItemExpanded(tree, parent); }, SettleTimeout));
    }
    ASSERT_TRUE(PressKey(VK_RIGHT));
    ASSERT_TRUE(WaitFor([&] { return TreeViewSelection(tree) != parent; }, SettleTimeout));
    for (std::size_t step = 0; step < index; ++step) {
        const HTREEITEM from = TreeViewSelection(tree);
        ASSERT_TRUE(PressKey(VK_DOWN));
        ASSERT_TRUE(WaitFor([&] { return TreeViewSelection(tree) != from; }, SettleTimeout));
    }
    ASSERT_EQ(TreeViewSelection(tree), child) << "the keys went elsewhere";
}

// The children of the selected item, once the tree has been asked to expand it.
std::vector<TreeViewItem> ExpandSelected(HANDLE process, HWND tree) {
    const HTREEITEM parent = TreeViewSelection(tree);
    if (!TreeViewItemExpanded(tree, parent)) {
        PressKey(VK_RIGHT);
        WaitFor([&] { return TreeViewItemExpanded(tree, parent); }, SettleTimeout);
    }
    return TreeViewChildren(process, tree, parent);
}

std::string DescribeItems(const std::vector<TreeViewItem>& items) {
    std::string text;
    for (const TreeViewItem& item : items) {
        text += '"';
        text += ToUtf8(item.text);
        text += "\" ";
    }
    return text;
}

bool IsSameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// From the desktop at the tree's top down to folder: the computer, the drive, then each folder by name.
void ChooseFolderInTree(HANDLE process, HWND tree, const fs::path& folder) {
    // Nothing is chosen at first: a click on the desktop, the top item, chooses it.
    std::vector<TreeViewItem> top;
    ASSERT_TRUE(WaitFor(
        [&] {
            top = TreeViewChildren(process, tree, TVI_ROOT);
            return !top.empty();
        },
        SettleTimeout));
    if (TreeViewSelection(tree) != top[0].handle) {
        const RECT label = TreeViewItemScreenRect(process, tree, top[0].handle);
        ASSERT_TRUE(ClickAt(POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2}));
        ASSERT_TRUE(WaitFor([&] { return TreeViewSelection(tree) == top[0].handle; }, SettleTimeout))
            << "the click on \"" << ToUtf8(top[0].text) << "\" chose nothing";
    }
    const auto choose = [&](const std::string& what, auto fits) {
        const std::vector<TreeViewItem> children = ExpandSelected(process, tree);
        for (std::size_t index = 0; index < children.size(); ++index) {
            if (fits(children[index].text)) {
                GoToChild(tree, children[index].handle, index);
                return;
            }
        }
        FAIL() << "no " << what << " among " << DescribeItems(children);
    };
    choose("computer", [](const std::wstring& text) { return text.find(L"Computer") != std::wstring::npos; });
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    const std::wstring drive = L"(" + folder.root_name().wstring() + L")";
    choose(ToUtf8(drive), [&](const std::wstring& text) { return text.find(drive) != std::wstring::npos; });
    for (const fs::path& part : folder.relative_path()) {
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        choose(ToUtf8(part.wstring()), [&](const std::wstring& text) { return IsSameName(text, part.wstring()); });
    }
}

TEST_F(EndToEnd, MusicMovedWhileClosedIsRelinkedToTheFolderChosenAndTheRepairUndoes) {
    // The music is copied in, listed, then its folder renamed before Velmora starts.
    TemporaryFolder music;
    const fs::path before = music.Path() / L"Before";
    const fs::path after = music.Path() / L"After 後";
    fs::create_directories(before);
    for (const MovedTrack& moved : MovedTracks) {
        fs::copy_file(FixtureFolder() / moved.fixture, before / moved.fixture);
    }
    const std::vector<std::wstring> oldPaths = PathsIn(before);
    const std::vector<std::wstring> newPaths = PathsIn(after);
    const AppState library = MakeLibrary(oldPaths);
    fs::create_directories(StateFolder());
    ASSERT_TRUE(SaveAppStateToFile(library, StatePath()));
    fs::rename(before, after);

    ChildProcess velmora(VelmoraProgram());
    ASSERT_TRUE(velmora.Started()) << "CreateProcessW failed with " << velmora.StartError();
    const MainWindow main = WaitForMainWindow(velmora);
    ASSERT_NE(main.tracks, nullptr);
    ASSERT_NE(main.status, nullptr);
    ASSERT_TRUE(WaitForForeground(main.window));
    const HANDLE process = velmora.Handle();
    ASSERT_EQ(WaitForColumn(process, main.tracks, 0, Titles(MissingMark)), ToUtf8All(Titles(MissingMark)));
    EXPECT_EQ(WaitForColumn(process, main.tracks, PathSubItem, oldPaths), ToUtf8All(oldPaths));
    EXPECT_NE(WaitForMissingCount(main.status, 3).find(" | 3 missing"), std::string::npos);

    // Playlist > Find Missing Files..., then Replace With... for the one folder.
    ChooseMenuItem(main.window, PlaylistMenu, FindMissingFilesItem);
    const HWND window = WaitForModal(velmora, L"VelmoraMissingFilesWindow", L"Find Missing Files", main.window);
    ASSERT_NE(window, nullptr);
    // The window looks the files up after it opens; its buttons wait for the rows.
    ASSERT_EQ(WaitFor([&] { return ListViewItemCount(GetDlgItem(window, MissingListId)); }, SettleTimeout), 3);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(window, MissingReplaceButtonId)));
    ClickButton(window, MissingReplaceButtonId);

    // The system's folder dialog. Wine's has no edit box to type the path into (it leaves out
    // BIF_EDITBOX's), so the folder is chosen in its tree with the keys, as a user without a mouse would.
    const HWND dialog = velmora.WaitForVisibleWindow(L"#32770", L"Browse for Folder", SettleTimeout);
    ASSERT_NE(dialog, nullptr) << "no folder dialog; " << velmora.Describe();
    const HWND tree = FindVisibleChild(dialog, WC_TREEVIEWW);
    ASSERT_NE(tree, nullptr) << "the folder dialog has no tree; its controls: " << DescribeChildren(dialog);
    ASSERT_TRUE(WaitForForeground(dialog));
    ChooseFolderInTree(process, tree, after);
    if (HasFatalFailure()) {
        return;
    }
    ClickButton(dialog, IDOK);

    // The preview: all three are there.
    HWND question = nullptr;
    const std::string expected = "Files found in the new folder: 3 of 3.\n\nRelink them?";
    WaitFor(
        [&] {
            question = velmora.WaitForVisibleWindow(L"#32770", L"Velmora", 0ms);
            return question != nullptr && ReadMessageBox(question).text == expected;
        },
        SettleTimeout);
    ASSERT_TRUE(question != nullptr && ReadMessageBox(question).text == expected)
        << velmora.Describe() << (question == nullptr ? std::string() : "; it says " + ReadMessageBox(question).text)
        << (IsWindow(dialog) ? "; the folder dialog stays: " + DescribeChildren(dialog) : std::string());
    ClickButton(question, IDYES);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(question); }, SettleTimeout));

    EXPECT_EQ(WaitForColumn(process, main.tracks, 0, Titles(L"")), ToUtf8All(Titles(L"")));
    EXPECT_EQ(WaitForColumn(process, main.tracks, PathSubItem, newPaths), ToUtf8All(newPaths));
    EXPECT_EQ(WaitForMissingCount(main.status, 0).find(" missing"), std::string::npos);
    // The lookup after the repair ends with none missing.
    EXPECT_EQ(WaitForText(GetDlgItem(window, MissingProgressTextId), "No files are missing."), "No files are missing.");
    EXPECT_EQ(ListViewItemCount(GetDlgItem(window, MissingListId)), 0) << "the window still lists missing files";
    ClickButton(window, MissingCloseButtonId);
    ExpectClosed(window, main.window, "the Find Missing Files window");
    ASSERT_TRUE(WaitForForeground(main.window));

    // Ctrl+Z puts the old paths back, missing again; Ctrl+Y the repair.
    ASSERT_TRUE(PressKey('Z', {VK_CONTROL}));
    EXPECT_EQ(WaitForColumn(process, main.tracks, PathSubItem, oldPaths), ToUtf8All(oldPaths));
    EXPECT_EQ(WaitForColumn(process, main.tracks, 0, Titles(MissingMark)), ToUtf8All(Titles(MissingMark)));
    EXPECT_NE(WaitForMissingCount(main.status, 3).find(" | 3 missing"), std::string::npos);
    ASSERT_TRUE(PressKey('Y', {VK_CONTROL}));
    EXPECT_EQ(WaitForColumn(process, main.tracks, PathSubItem, newPaths), ToUtf8All(newPaths));
    EXPECT_EQ(WaitForColumn(process, main.tracks, 0, Titles(L"")), ToUtf8All(Titles(L"")));
    EXPECT_EQ(WaitForMissingCount(main.status, 0).find(" missing"), std::string::npos);

    CloseAndExpectCleanExit(velmora, main.window);
    AppState saved;
    ASSERT_EQ(LoadAppStateFromFile(StatePath(), saved), AppStateLoadResult::Loaded);
    ASSERT_EQ(saved.playlists.size(), 1u);
    const TrackList& tracks = saved.playlists[0].tracks;
    ASSERT_EQ(tracks.size(), std::size(MovedTracks));
    for (std::size_t index = 0; index < tracks.size(); ++index) {
        Track wanted = library.playlists[0].tracks[index];
        wanted.path = newPaths[index];
        EXPECT_EQ(tracks[index], wanted) << "track " << index << ": only its path changes";
    }
}

}  // namespace
