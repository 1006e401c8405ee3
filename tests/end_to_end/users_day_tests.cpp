// A new user's first day with the real velmora.exe, in one scenario: a first start, a playlist made and
// named, audio files added through Wine's Open dialog, playlist files imported both ways, tracks moved and
// deleted, metadata read, a group made in the organizer, a Send To application registered and used, a
// column shown, the EXTINF format changed, the playlist exported through the Save dialog, the language
// switched; and after a restart everything is as the user left it.

#include "end_to_end_fixture.h"

#include "app_state/app_state.h"

#include "support/test_files.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Wine's Open and Save dialogs (comdlg32's Explorer-style dialog) give their file name box one of these
// ids: an edit box, or an extended combo box with an edit box inside.
constexpr int FileNameEditId = 0x480;
constexpr int FileNameComboId = 0x47C;

// The row of the Path column in the track columns window: the columns' default order.
constexpr int PathColumnRow = 5;
// The track list holds only the shown columns: Title, Artist, Album, Duration and, once shown, Path.
constexpr int ArtistSubItem = 1;
constexpr int AlbumSubItem = 2;
constexpr int DurationSubItem = 3;
constexpr int PathSubItem = 4;

// What the tagged fixtures' tags hold (tests/playlist/fixtures/audio; the same values the metadata
// reader's own tests expect), and what the others are.
const std::wstring TaggedTitle = L"夜明けの歌";
const std::wstring TaggedArtist = L"Émilie Brûlé";
const std::wstring TaggedAlbum = L"Sunrise 🌅 Sessions";
const std::wstring TaggedDuration = L"00:02";
constexpr int TaggedSeconds = 2;
// Half a second of sound without a tag.
const std::wstring UntaggedDuration = L"00:00";
constexpr int UntaggedSeconds = 0;

// The format the user writes: album before the title, artist after it.
const std::wstring CustomFormat = L"{album} - {title} - {artist}";

fs::path FixtureFolder() { return ExecutableFolder() / L"fixtures" / L"audio"; }
std::wstring Fixture(const wchar_t* name) { return (FixtureFolder() / name).wstring(); }

// A point on the text of a row, where a click selects it (and misses its check box, if it has one).
POINT RowPoint(HANDLE process, HWND listView, int row) {
    const RECT rect = ListViewItemScreenRect(process, listView, row);
    return POINT{rect.left + 12, (rect.top + rect.bottom) / 2};
}

// The texts of one column of a list once they equal expected, or what it last showed.
std::vector<std::string> WaitForColumn(HANDLE process, HWND listView, int subItem,
                                       const std::vector<std::wstring>& expected) {
    std::vector<std::string> seen;
    const auto wanted = ToUtf8All(expected);
    WaitFor(
        [&] {
            seen = ToUtf8All(ListViewItemTexts(process, listView, subItem));
            return seen == wanted;
        },
        SettleTimeout);
    return seen;
}

std::vector<std::string> WaitForRows(HANDLE process, HWND listView, const std::vector<std::wstring>& expected) {
    return WaitForColumn(process, listView, 0, expected);
}

std::vector<int> WaitForSelection(HWND listView, const std::vector<int>& expected) {
    std::vector<int> seen;
    WaitFor(
        [&] {
            seen = ListViewSelectedRows(listView);
            return seen == expected;
        },
        SettleTimeout);
    return seen;
}

// The titles of the shown columns of a list, left to right.
std::vector<std::string> ShownColumns(HANDLE process, HWND listView) {
    std::vector<std::string> shown;
    for (const ListViewColumn& column : ListViewColumns(process, listView)) {
        if (column.width > 0) {
            shown.push_back(ToUtf8(column.title));
        }
    }
    return shown;
}

// Each child's class, id and visibility, for a failure message.
std::string DescribeControls(HWND window) {
    std::string text;
    for (const HWND child : ChildWindows(window)) {
        text += ToUtf8(ClassNameOf(child)) + " " + std::to_string(GetDlgCtrlID(child)) +
                (IsWindowVisible(child) ? "" : " (hidden)") + "; ";
    }
    return text;
}

// The edit box the user types a file name into, or null when the dialog has none (yet).
HWND FileNameBox(HWND dialog) {
    if (const HWND edit = GetDlgItem(dialog, FileNameEditId); edit != nullptr && IsWindowVisible(edit)) {
        return edit;
    }
    // Wine makes it a ComboBoxEx32, whose edit box sits inside its inner combo box.
    if (const HWND combo = GetDlgItem(dialog, FileNameComboId); combo != nullptr) {
        DWORD_PTR edit = 0;
        SendMessageTimeoutW(combo, CBEM_GETEDITCONTROL, 0, 0, SMTO_ABORTIFHUNG, 5000, &edit);
        return reinterpret_cast<HWND>(edit);
    }
    return nullptr;
}

// The names the dialog's folder view shows (the shell view's list view).
std::vector<std::wstring> FolderViewNames(HANDLE process, HWND dialog) {
    for (const HWND child : ChildWindows(dialog)) {
        if (ClassNameOf(child) == L"SHELLDLL_DefView") {
            for (const HWND view : ChildWindows(child)) {
                if (ClassNameOf(view) == WC_LISTVIEWW) {
                    return ListViewItemTexts(process, view);
                }
            }
        }
    }
    return {};
}

// The Wine Open or Save dialog of the process, once it shows its file name box.
HWND WaitForFileDialog(const ChildProcess& process, const wchar_t* title) {
    const HWND dialog = process.WaitForVisibleWindow(L"#32770", title, SettleTimeout);
    EXPECT_NE(dialog, nullptr) << "no dialog \"" << ToUtf8(title) << "\"; " << process.Describe();
    if (dialog == nullptr) {
        return nullptr;
    }
    EXPECT_TRUE(WaitFor([&] { return FileNameBox(dialog) != nullptr; }, SettleTimeout))
        << "the dialog has no file name box; its controls: " << DescribeControls(dialog);
    return dialog;
}

// Types text into the dialog's file name box and presses Enter, as a user does.
void EnterFileName(HWND dialog, const std::wstring& text) {
    const HWND box = FileNameBox(dialog);
    ASSERT_NE(box, nullptr);
    TypeInto(box, text);
    PressEnterIn(box);
}

// A message box of the process with this text, read once it shows.
HWND WaitForMessageBox(const ChildProcess& process, const std::wstring& text) {
    HWND box = nullptr;
    WaitFor(
        [&] {
            box = process.WaitForVisibleWindow(L"#32770", L"Velmora", 0ms);
            return box != nullptr && ReadMessageBox(box).text == ToUtf8(text);
        },
        SettleTimeout);
    EXPECT_TRUE(box != nullptr && ReadMessageBox(box).text == ToUtf8(text))
        << "no message \"" << ToUtf8(text) << "\"; " << process.Describe()
        << (box == nullptr ? std::string() : "; it says \"" + ReadMessageBox(box).text + "\"");
    return box;
}

// The task dialog asking how a playlist file comes in: a dialog whose buttons are named, found by
// its text and the labels of its buttons.
HWND WaitForTaskDialog(const ChildProcess& process, const std::wstring& text, const std::vector<std::wstring>& labels) {
    const auto matches = [&](HWND dialog) {
        bool hasText = false;
        std::vector<std::wstring> shown;
        for (const HWND child : ChildWindows(dialog)) {
            const std::wstring className = ClassNameOf(child);
            hasText = hasText || (className == L"Static" && TextOf(child) == text);
            if (className == L"Button" && IsWindowVisible(child)) {
                shown.push_back(TextOf(child));
            }
        }
        return hasText && std::is_permutation(shown.begin(), shown.end(), labels.begin(), labels.end());
    };
    HWND dialog = nullptr;
    WaitFor(
        [&] {
            dialog = process.WaitForVisibleWindow(L"#32770", L"Velmora", 0ms);
            return dialog != nullptr && matches(dialog);
        },
        SettleTimeout);
    EXPECT_TRUE(dialog != nullptr && matches(dialog))
        << "no question \"" << ToUtf8(text) << "\"; " << process.Describe();
    return dialog;
}

// Clicks the row first of a list, then extends the selection down to the row last with Shift+Down, as a
// user does. (Not with Shift held during a second click: on a fresh display Wine sometimes delivered that
// click without Shift, as if it took the modifiers from the X server's pointer events, where input sent
// by SendInput never pressed a key.)
void SelectRows(HANDLE process, HWND listView, int first, int last) {
    ASSERT_TRUE(ClickAt(RowPoint(process, listView, first)));
    ASSERT_EQ(WaitForSelection(listView, {first}), std::vector<int>{first});
    std::vector<int> rows{first};
    for (int row = first + 1; row <= last; ++row) {
        ASSERT_TRUE(PressKey(VK_DOWN, {VK_SHIFT}));
        rows.push_back(row);
        ASSERT_EQ(WaitForSelection(listView, rows), rows);
    }
}

// The arguments argument_echo was started with, once it has written them: its file holds the command
// line and then each argument, each ending in U+0000.
std::vector<std::string> WaitForEchoedArguments(const fs::path& file) {
    if (!WaitFor([&] { return fs::exists(file); }, SettleTimeout)) {
        return {"(argument_echo wrote nothing)"};
    }
    const std::string bytes = ReadFileBytes(file);
    const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    std::vector<std::wstring> pieces;
    std::size_t start = 0;
    for (std::size_t end = text.find(L'\0'); end != std::wstring::npos; end = text.find(L'\0', start)) {
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (!pieces.empty()) {
        pieces.erase(pieces.begin());
    }
    return ToUtf8All(pieces);
}

class UsersDay : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        // Velmora passes its environment on to the programs it starts, and argument_echo writes here.
        echoFile_ = music_.Path() / L"echo.bin";
        SetEnvironmentVariableW(L"VELMORA_ARGUMENT_ECHO_FILE", echoFile_.c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"VELMORA_ARGUMENT_ECHO_FILE", nullptr);
        EndToEnd::TearDown();
    }

    TemporaryFolder music_;
    fs::path echoFile_;
};

TEST_F(UsersDay, EverythingDoneOnTheFirstDayIsThereAfterARestart) {
    const std::wstring taggedOgg = Fixture(L"tagged.ogg");
    const std::wstring taggedWav = Fixture(L"tagged.wav");
    const std::wstring untaggedMp3 = Fixture(L"untagged.mp3");
    const std::wstring garbageMp3 = Fixture(L"garbage.mp3");
    // Playlist files as another program writes them: UTF-8 with #EXTINF titles and lengths.
    const fs::path evening = music_.Path() / L"Evening.m3u8";
    WriteFileBytes(evening, ToUtf8(L"#EXTM3U\r\n#EXTINF:5,Sea Breeze\r\n" + untaggedMp3 + L"\r\n#EXTINF:3,Dawn\r\n" +
                                     taggedOgg + L"\r\n"));
    const fs::path extra = music_.Path() / L"Extra.m3u8";
    WriteFileBytes(extra, ToUtf8(L"#EXTM3U\r\n#EXTINF:7,Field Notes\r\n" + taggedWav +
                                   L"\r\n#EXTINF:9,Static Noise\r\n" + garbageMp3 + L"\r\n"));
    const fs::path exported = music_.Path() / L"Evening for the car.m3u8";

    {
        // 1. The first start: no state folder.
        ASSERT_FALSE(fs::exists(StateFolder()));
        ChildProcess velmora(VelmoraProgram());
        ASSERT_TRUE(velmora.Started()) << "CreateProcessW failed with " << velmora.StartError();
        const HANDLE process = velmora.Handle();
        const MainWindow main = WaitForMainWindow(velmora);
        ASSERT_NE(main.tracks, nullptr);
        ASSERT_NE(main.status, nullptr);
        ASSERT_EQ(WaitForRows(process, main.playlists, {L"▼ New", L"    New Playlist"}),
                  ToUtf8All({L"▼ New", L"    New Playlist"}));

        // 2. Playlist > New Playlist: the new row's name is edited in place.
        ChooseMenuItem(main.window, PlaylistMenu, 0);
        HWND nameBox = nullptr;
        ASSERT_TRUE(WaitFor(
            [&] {
                nameBox = reinterpret_cast<HWND>(SendMessageW(main.playlists, LVM_GETEDITCONTROL, 0, 0));
                return nameBox != nullptr;
            },
            SettleTimeout))
            << "no name box; " << velmora.Describe();
        TypeInto(nameBox, L"Morning Walk");
        PressEnterIn(nameBox);
        ASSERT_EQ(WaitForRows(process, main.playlists, {L"▼ New", L"    New Playlist", L"    Morning Walk"}),
                  ToUtf8All({L"▼ New", L"    New Playlist", L"    Morning Walk"}));

        // 3. File > Open Audio Files...: the user goes to the fixtures' folder and picks three files.
        ChooseMenuItem(main.window, FileMenu, 0);
        HWND open = WaitForFileDialog(velmora, L"Open Audio Files");
        ASSERT_NE(open, nullptr);
        EnterFileName(open, FixtureFolder().wstring());
        // Several names are looked up in the folder the dialog shows, so the user waits until it shows it.
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto names = FolderViewNames(process, open);
                return std::find(names.begin(), names.end(), L"zero-track-year.flac") != names.end();
            },
            SettleTimeout))
            << "the dialog did not go into the folder; it shows "
            << ::testing::PrintToString(ToUtf8All(FolderViewNames(process, open)));
        EnterFileName(open, L"\"tagged.mp3\" \"zero-track-year.flac\" \"untagged.ogg\"");
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(open); }, SettleTimeout)) << "the Open dialog stays open";
        // Adding reads each file's tag and length at once; the file without tags shows its name.
        EXPECT_EQ(WaitForRows(process, main.tracks, {TaggedTitle, L"Zero", L"untagged"}),
                  ToUtf8All({TaggedTitle, L"Zero", L"untagged"}));
        EXPECT_EQ(WaitForColumn(process, main.tracks, DurationSubItem, {L"00:02", L"00:01", L"00:00"}),
                  ToUtf8All({L"00:02", L"00:01", L"00:00"}));

        // 4. File > Import Playlist... twice: first as a new playlist, then appended to it.
        const auto importPlaylist = [&](const fs::path& file, int answer) {
            ChooseMenuItem(main.window, FileMenu, 2);
            const HWND dialog = WaitForFileDialog(velmora, L"Import Playlist");
            ASSERT_NE(dialog, nullptr);
            EnterFileName(dialog, file.wstring());
            // Its check box, left unchecked, keeps the titles the file gives.
            const HWND question =
                WaitForTaskDialog(velmora, L"Load this playlist file?\n\n" + file.wstring(),
                                  {L"&New Playlist", L"&Append", L"Cancel", L"&Read the tags of the imported files"});
            ASSERT_NE(question, nullptr);
            ClickButton(question, answer);
            ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }, SettleTimeout));
        };
        const int newPlaylist = 1001;
        const int append = 1002;
        importPlaylist(evening, newPlaylist);
        ASSERT_EQ(WaitForRows(process, main.playlists,
                              {L"▼ New", L"    New Playlist", L"    Morning Walk", L"    Evening"}),
                  ToUtf8All({L"▼ New", L"    New Playlist", L"    Morning Walk", L"    Evening"}));
        // Imported entries show the titles and lengths the file gave them.
        EXPECT_EQ(WaitForRows(process, main.tracks, {L"Sea Breeze", L"Dawn"}), ToUtf8All({L"Sea Breeze", L"Dawn"}));
        EXPECT_EQ(WaitForColumn(process, main.tracks, DurationSubItem, {L"00:05", L"00:03"}),
                  ToUtf8All({L"00:05", L"00:03"}));
        importPlaylist(extra, append);
        EXPECT_EQ(WaitForRows(process, main.tracks, {L"Sea Breeze", L"Dawn", L"Field Notes", L"Static Noise"}),
                  ToUtf8All({L"Sea Breeze", L"Dawn", L"Field Notes", L"Static Noise"}));
        EXPECT_EQ(ListViewItemCount(main.playlists), 4);

        // 5. The mouse selects, the keyboard deletes and moves: Delete, then Alt+Up, then Alt+Down.
        ASSERT_TRUE(WaitForForeground(main.window));
        SelectRows(process, main.tracks, 3, 3);
        ASSERT_TRUE(PressKey(VK_DELETE));
        EXPECT_EQ(WaitForRows(process, main.tracks, {L"Sea Breeze", L"Dawn", L"Field Notes"}),
                  ToUtf8All({L"Sea Breeze", L"Dawn", L"Field Notes"}));
        SelectRows(process, main.tracks, 2, 2);
        ASSERT_TRUE(PressKey(VK_UP, {VK_MENU}));
        EXPECT_EQ(WaitForRows(process, main.tracks, {L"Sea Breeze", L"Field Notes", L"Dawn"}),
                  ToUtf8All({L"Sea Breeze", L"Field Notes", L"Dawn"}));
        // The moved track stays selected.
        EXPECT_EQ(WaitForSelection(main.tracks, {1}), std::vector<int>{1});
        SelectRows(process, main.tracks, 0, 1);
        ASSERT_TRUE(PressKey(VK_DOWN, {VK_MENU}));
        EXPECT_EQ(WaitForRows(process, main.tracks, {L"Dawn", L"Sea Breeze", L"Field Notes"}),
                  ToUtf8All({L"Dawn", L"Sea Breeze", L"Field Notes"}));
        EXPECT_EQ(WaitForSelection(main.tracks, {1, 2}), (std::vector<int>{1, 2}));

        // 6. Track > Get Metadata on all three: the progress window comes and goes, and the rows show the tags.
        SelectRows(process, main.tracks, 0, 2);
        ChooseMenuItem(main.window, TrackMenu, 0);
        // Three short files are read in a moment, so the progress window may have gone before it is seen.
        EXPECT_TRUE(WaitFor(
            [&] {
                const auto artists = ListViewItemTexts(process, main.tracks, ArtistSubItem);
                return FindTopLevelWindow(velmora.Id(), L"VelmoraMetadataProgressWindow", nullptr) == nullptr &&
                       IsWindowEnabled(main.window) && !artists.empty() && artists[0] == TaggedArtist;
            },
            SettleTimeout))
            << "the progress window stays or nothing was read; " << velmora.Describe();
        // An untagged file has no title to show, so its row keeps the playlist file's.
        EXPECT_EQ(WaitForRows(process, main.tracks, {TaggedTitle, L"Sea Breeze", TaggedTitle}),
                  ToUtf8All({TaggedTitle, L"Sea Breeze", TaggedTitle}));
        EXPECT_EQ(WaitForColumn(process, main.tracks, ArtistSubItem, {TaggedArtist, L"", TaggedArtist}),
                  ToUtf8All({TaggedArtist, L"", TaggedArtist}));
        EXPECT_EQ(WaitForColumn(process, main.tracks, AlbumSubItem, {TaggedAlbum, L"", TaggedAlbum}),
                  ToUtf8All({TaggedAlbum, L"", TaggedAlbum}));
        EXPECT_EQ(WaitForColumn(process, main.tracks, DurationSubItem, {TaggedDuration, UntaggedDuration, TaggedDuration}),
                  ToUtf8All({TaggedDuration, UntaggedDuration, TaggedDuration}));

        // 7. Playlist > Organize Playlists...: a new group, named in place, and Evening moved into it.
        ChooseLastItemOfMenu(main.window, PlaylistMenu);
        const HWND organizer = WaitForModal(velmora, L"VelmoraOrganizerWindow", L"Playlist Organizer", main.window);
        ASSERT_NE(organizer, nullptr);
        const HWND groups = GetDlgItem(organizer, OrganizerGroupListId);
        const HWND groupPlaylists = GetDlgItem(organizer, OrganizerPlaylistListId);
        ClickButton(organizer, OrganizerNewGroupButtonId);
        HWND groupNameBox = nullptr;
        ASSERT_TRUE(WaitFor(
            [&] {
                groupNameBox = reinterpret_cast<HWND>(SendMessageW(groups, LVM_GETEDITCONTROL, 0, 0));
                return groupNameBox != nullptr;
            },
            SettleTimeout))
            << "the new group's name is not being edited";
        TypeInto(groupNameBox, L"Evenings");
        PressEnterIn(groupNameBox);
        ASSERT_EQ(WaitForRows(process, groups, {L"New", L"Evenings"}), ToUtf8All({L"New", L"Evenings"}));
        ASSERT_TRUE(WaitForForeground(organizer));
        ASSERT_TRUE(ClickAt(RowPoint(process, groups, 0)));
        ASSERT_EQ(WaitForRows(process, groupPlaylists, {L"New Playlist", L"Morning Walk", L"Evening"}),
                  ToUtf8All({L"New Playlist", L"Morning Walk", L"Evening"}));
        SelectRows(process, groupPlaylists, 2, 2);
        // The context menu key, then Move to > Evenings. The menu opens with nothing chosen: Down chooses
        // Move to, Right opens its submenu at the first group (New, the one shown, grayed), Down goes on.
        ASSERT_TRUE(PressKey(VK_APPS));
        ASSERT_TRUE(WaitFor(
            [&] {
                const HWND menu = FindTopLevelWindow(velmora.Id(), L"#32768", nullptr);
                return menu != nullptr && IsWindowVisible(menu);
            },
            SettleTimeout))
            << "no context menu; " << velmora.Describe();
        for (const WORD key : {VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}) {
            ASSERT_TRUE(PressKey(key));
        }
        EXPECT_EQ(WaitForRows(process, groupPlaylists, {L"New Playlist", L"Morning Walk"}),
                  ToUtf8All({L"New Playlist", L"Morning Walk"}));
        ClickButton(organizer, OrganizerCloseButtonId);
        ExpectClosed(organizer, main.window, "the organizer");
        const std::vector<std::wstring> playlistRows = {L"▼ New", L"    New Playlist", L"    Morning Walk",
                                                        L"▼ Evenings", L"    Evening"};
        EXPECT_EQ(WaitForRows(process, main.playlists, playlistRows), ToUtf8All(playlistRows));

        // 7b. Morning Walk deleted by mistake: Ctrl+Z brings it back with its tracks, Ctrl+Y deletes it
        // again, and Ctrl+Z once more.
        ASSERT_TRUE(WaitForForeground(main.window));
        ASSERT_TRUE(ClickAt(RowPoint(process, main.playlists, 2)));
        EXPECT_EQ(WaitForRows(process, main.tracks, {TaggedTitle, L"Zero", L"untagged"}), ToUtf8All({TaggedTitle, L"Zero", L"untagged"}));
        ASSERT_TRUE(PressKey(VK_DELETE));
        const HWND deleteQuestion = WaitForMessageBox(
            velmora, L"Delete playlist \"Morning Walk\"?\n\nAudio files will not be deleted.");
        ASSERT_NE(deleteQuestion, nullptr);
        ClickButton(deleteQuestion, IDYES);
        const std::vector<std::wstring> withoutMorningWalk = {L"▼ New", L"    New Playlist", L"▼ Evenings",
                                                              L"    Evening"};
        EXPECT_EQ(WaitForRows(process, main.playlists, withoutMorningWalk), ToUtf8All(withoutMorningWalk));
        ASSERT_TRUE(WaitForForeground(main.window));
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(PressKey('Z', {VK_CONTROL}));
            EXPECT_EQ(WaitForRows(process, main.playlists, playlistRows), ToUtf8All(playlistRows));
            EXPECT_EQ(WaitForSelection(main.playlists, {2}), std::vector<int>{2});
            EXPECT_EQ(WaitForRows(process, main.tracks, {TaggedTitle, L"Zero", L"untagged"}),
                      ToUtf8All({TaggedTitle, L"Zero", L"untagged"}));
            if (round == 0) {
                ASSERT_TRUE(PressKey('Y', {VK_CONTROL}));
                EXPECT_EQ(WaitForRows(process, main.playlists, withoutMorningWalk), ToUtf8All(withoutMorningWalk));
            }
        }
        ASSERT_TRUE(ClickAt(RowPoint(process, main.playlists, 4)));
        EXPECT_EQ(WaitForRows(process, main.tracks, {TaggedTitle, L"Sea Breeze", TaggedTitle}),
                  ToUtf8All({TaggedTitle, L"Sea Breeze", TaggedTitle}));

        // 8. Settings > Send To Applications...: argument_echo added, then the tracks sent to it.
        ChooseMenuItem(main.window, SettingsMenu, 1);
        const HWND sendTo = WaitForModal(velmora, L"VelmoraSendToSettingsWindow", L"Send To Applications", main.window);
        ASSERT_NE(sendTo, nullptr);
        ClickButton(sendTo, SendToAddButtonId);
        const HWND editor = WaitForModal(velmora, L"VelmoraSendToEditorWindow", L"Add Send To Application", sendTo);
        ASSERT_NE(editor, nullptr);
        const std::wstring echoProgram = (ExecutableFolder() / L"argument_echo.exe").wstring();
        TypeInto(GetDlgItem(editor, SendToEditorNameId), L"Echo");
        TypeInto(GetDlgItem(editor, SendToEditorExecutableId), echoProgram);
        TypeInto(GetDlgItem(editor, SendToEditorArgumentsId), L"--tracks %files%");
        ClickButton(editor, SendToEditorOkId);
        ExpectClosed(editor, sendTo, "the Send To editor");
        const HWND sendToList = GetDlgItem(sendTo, SendToListId);
        EXPECT_EQ(WaitForRows(process, sendToList, {L"Echo"}), ToUtf8All({L"Echo"}));
        ClickButton(sendTo, SendToCloseButtonId);
        ExpectClosed(sendTo, main.window, "the Send To window");
        ASSERT_TRUE(WaitForForeground(main.window));
        SelectRows(process, main.tracks, 0, 1);
        // Track > Send to (the fourth item) > Echo.
        ChooseMenuItemWithKeys(main.window, TrackMenu, {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT});
        EXPECT_EQ(WaitForEchoedArguments(echoFile_), ToUtf8All({L"--tracks", taggedOgg, untaggedMp3}));

        // 9. Settings > Columns...: the Path column ticked with a click and the space bar.
        ChooseMenuItem(main.window, SettingsMenu, 2);
        const HWND columns = WaitForModal(velmora, L"VelmoraTrackColumnsWindow", L"Track Columns", main.window);
        ASSERT_NE(columns, nullptr);
        const HWND columnList = GetDlgItem(columns, TrackColumnsListId);
        ASSERT_EQ(ListViewItemTexts(process, columnList).at(PathColumnRow), L"Path");
        ASSERT_TRUE(WaitForForeground(columns));
        SelectRows(process, columnList, PathColumnRow, PathColumnRow);
        ASSERT_TRUE(PressKey(VK_SPACE));
        EXPECT_TRUE(WaitFor([&] { return ListViewItemChecked(columnList, PathColumnRow); }, SettleTimeout));
        ClickButton(columns, TrackColumnsCloseButtonId);
        ExpectClosed(columns, main.window, "the track columns window");
        const auto englishColumns = ToUtf8All({L"Title", L"Artist", L"Album", L"Duration", L"Path"});
        EXPECT_EQ(ShownColumns(process, main.tracks), englishColumns);
        EXPECT_EQ(WaitForColumn(process, main.tracks, PathSubItem, {taggedOgg, untaggedMp3, taggedWav}),
                  ToUtf8All({taggedOgg, untaggedMp3, taggedWav}));

        // 10. Settings > EXTINF Format...: Custom, with a format the user writes.
        ChooseMenuItem(main.window, SettingsMenu, 3);
        const HWND extinf = WaitForModal(velmora, L"VelmoraExtinfFormatWindow", L"EXTINF Format", main.window);
        ASSERT_NE(extinf, nullptr);
        ClickButton(extinf, ExtinfCustomRadioId);
        ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(extinf, ExtinfEditButtonId)) != FALSE; },
                            SettleTimeout));
        ClickButton(extinf, ExtinfEditButtonId);
        const HWND custom =
            WaitForModal(velmora, L"VelmoraCustomExtinfEditorWindow", L"Custom EXTINF Format", extinf);
        ASSERT_NE(custom, nullptr);
        TypeInto(GetDlgItem(custom, CustomExtinfEditId), CustomFormat);
        ClickButton(custom, CustomExtinfOkId);
        ExpectClosed(custom, extinf, "the custom EXTINF editor");
        EXPECT_EQ(WaitForText(GetDlgItem(extinf, ExtinfCustomTextId), ToUtf8(CustomFormat)), ToUtf8(CustomFormat));
        ClickButton(extinf, ExtinfCloseButtonId);
        ExpectClosed(extinf, main.window, "the EXTINF window");

        // 11. File > Export M3U8...: the Save dialog, a new name typed, Enter.
        ChooseMenuItem(main.window, FileMenu, 3);
        const HWND save = WaitForFileDialog(velmora, L"Export Playlist as M3U8");
        ASSERT_NE(save, nullptr);
        // It proposes the file the playlist came from, in its folder.
        EXPECT_EQ(WaitForText(FileNameBox(save), "Evening.m3u8"), "Evening.m3u8");
        const auto shown = FolderViewNames(process, save);
        EXPECT_NE(std::find(shown.begin(), shown.end(), L"Evening.m3u8"), shown.end())
            << ::testing::PrintToString(ToUtf8All(shown));
        EnterFileName(save, exported.wstring());
        const HWND exportedBox = WaitForMessageBox(velmora, L"The playlist was exported successfully.");
        ASSERT_NE(exportedBox, nullptr);
        PressOk(exportedBox);

        // 12. Settings > Language > 日本語: the window speaks Japanese at once, and the choice is saved.
        ChooseMenuItemWithKeys(main.window, SettingsMenu, {VK_RIGHT, VK_DOWN});
        const auto japaneseColumns = ToUtf8All({L"タイトル", L"アーティスト", L"アルバム", L"長さ", L"パス"});
        EXPECT_TRUE(WaitFor([&] { return ShownColumns(process, main.tracks) == japaneseColumns; }, SettleTimeout))
            << ::testing::PrintToString(ShownColumns(process, main.tracks));

        // 13. Closed.
        CloseAndExpectCleanExit(velmora, main.window);
    }

    // The next start finds everything as it was left, in Japanese.
    ChildProcess velmora(VelmoraProgram());
    ASSERT_TRUE(velmora.Started()) << "CreateProcessW failed with " << velmora.StartError();
    const HANDLE process = velmora.Handle();
    const MainWindow main = WaitForMainWindow(velmora);
    ASSERT_NE(main.tracks, nullptr);
    const std::vector<std::wstring> playlistRows = {L"▼ New", L"    New Playlist", L"    Morning Walk",
                                                    L"▼ Evenings", L"    Evening"};
    EXPECT_EQ(WaitForRows(process, main.playlists, playlistRows), ToUtf8All(playlistRows));
    EXPECT_EQ(WaitForRows(process, main.tracks, {TaggedTitle, L"Sea Breeze", TaggedTitle}),
              ToUtf8All({TaggedTitle, L"Sea Breeze", TaggedTitle}));
    EXPECT_EQ(WaitForColumn(process, main.tracks, DurationSubItem, {TaggedDuration, UntaggedDuration, TaggedDuration}),
              ToUtf8All({TaggedDuration, UntaggedDuration, TaggedDuration}));
    EXPECT_EQ(WaitForColumn(process, main.tracks, PathSubItem, {taggedOgg, untaggedMp3, taggedWav}),
              ToUtf8All({taggedOgg, untaggedMp3, taggedWav}));
    EXPECT_EQ(ShownColumns(process, main.tracks), ToUtf8All({L"タイトル", L"アーティスト", L"アルバム", L"長さ", L"パス"}));
    const std::string japaneseStatus = ToUtf8(L"選択: 0曲 / 00:00:00 | プレイリスト: 3曲 / 00:00:04  ");
    EXPECT_EQ(WaitForText(main.status, japaneseStatus), japaneseStatus);

    // The other playlist kept the files added through the Open dialog.
    ASSERT_TRUE(WaitForForeground(main.window));
    ASSERT_TRUE(ClickAt(RowPoint(process, main.playlists, 2)));
    EXPECT_EQ(WaitForRows(process, main.tracks, {TaggedTitle, L"Zero", L"untagged"}), ToUtf8All({TaggedTitle, L"Zero", L"untagged"}));
    EXPECT_EQ(WaitForColumn(process, main.tracks, PathSubItem,
                            {Fixture(L"tagged.mp3"), Fixture(L"zero-track-year.flac"), Fixture(L"untagged.ogg")}),
              ToUtf8All({Fixture(L"tagged.mp3"), Fixture(L"zero-track-year.flac"), Fixture(L"untagged.ogg")}));

    // 設定 > アプリに送る一覧... still lists Echo.
    ChooseMenuItem(main.window, SettingsMenu, 1);
    const HWND sendTo = WaitForModal(velmora, L"VelmoraSendToSettingsWindow", L"アプリに送る一覧", main.window);
    ASSERT_NE(sendTo, nullptr);
    EXPECT_EQ(WaitForRows(process, GetDlgItem(sendTo, SendToListId), {L"Echo"}), ToUtf8All({L"Echo"}));
    EXPECT_EQ(ToUtf8All(ListViewItemTexts(process, GetDlgItem(sendTo, SendToListId), 1)),
              ToUtf8All({(ExecutableFolder() / L"argument_echo.exe").wstring()}));
    ClickButton(sendTo, SendToCloseButtonId);
    ExpectClosed(sendTo, main.window, "the Send To window");

    // 設定 > EXTINF形式... still has the custom format chosen.
    ChooseMenuItem(main.window, SettingsMenu, 3);
    const HWND extinf = WaitForModal(velmora, L"VelmoraExtinfFormatWindow", L"EXTINF形式", main.window);
    ASSERT_NE(extinf, nullptr);
    EXPECT_EQ(SendMessageW(GetDlgItem(extinf, ExtinfCustomRadioId), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(WaitForText(GetDlgItem(extinf, ExtinfCustomTextId), ToUtf8(CustomFormat)), ToUtf8(CustomFormat));
    ClickButton(extinf, ExtinfCloseButtonId);
    ExpectClosed(extinf, main.window, "the EXTINF window");

    // ファイル > M3U8形式でエクスポート... on Evening proposes the file it was exported to; the user cancels.
    ASSERT_TRUE(WaitForForeground(main.window));
    ASSERT_TRUE(ClickAt(RowPoint(process, main.playlists, 4)));
    EXPECT_EQ(WaitForRows(process, main.tracks, {TaggedTitle, L"Sea Breeze", TaggedTitle}),
              ToUtf8All({TaggedTitle, L"Sea Breeze", TaggedTitle}));
    ChooseMenuItem(main.window, FileMenu, 3);
    const HWND save = WaitForFileDialog(velmora, L"プレイリストをM3U8形式でエクスポート");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(WaitForText(FileNameBox(save), ToUtf8(exported.filename().wstring())),
              ToUtf8(exported.filename().wstring()));
    ClickButton(save, IDCANCEL);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(save); }, SettleTimeout)) << "the Save dialog stays open";
    CloseAndExpectCleanExit(velmora, main.window);

    // The exported file, byte for byte: UTF-8 without a byte-order mark, CR LF after every line, each
    // track's length and its text by the custom format (album - title - artist); the untagged track has no
    // field to write, so it keeps the title its playlist file gave it.
    const std::wstring taggedText = TaggedAlbum + L" - " + TaggedTitle + L" - " + TaggedArtist;
    const std::wstring expected = L"#EXTM3U\r\n#EXTINF:" + std::to_wstring(TaggedSeconds) + L"," + taggedText + L"\r\n" +
                                  taggedOgg + L"\r\n#EXTINF:" + std::to_wstring(UntaggedSeconds) + L",Sea Breeze\r\n" +
                                  untaggedMp3 + L"\r\n#EXTINF:" + std::to_wstring(TaggedSeconds) + L"," + taggedText +
                                  L"\r\n" + taggedWav + L"\r\n";
    EXPECT_EQ(ReadFileBytes(exported), ToUtf8(expected));
}

// Controls of the export window, by the ids the program gives them.
constexpr int ExportFolderEditId = 6002;
constexpr int ExportProfileComboId = 6005;
constexpr int ExportPreviewTextId = 6006;
constexpr int ExportProblemListId = 6007;
constexpr int ExportButtonId = 6008;

// The lines of a list box in another process: the system carries the text across.
std::vector<std::string> ListBoxLines(HWND list) {
    std::vector<std::string> lines;
    DWORD_PTR count = 0;
    SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count);
    for (WPARAM row = 0; row < count; ++row) {
        DWORD_PTR length = 0;
        SendMessageTimeoutW(list, LB_GETTEXTLEN, row, 0, SMTO_ABORTIFHUNG, 5000, &length);
        std::wstring text(length + 1, L'\0');
        SendMessageTimeoutW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                            nullptr);
        text.resize(length);
        lines.push_back(ToUtf8(text));
    }
    return lines;
}

// A phone profile kept from an earlier day: the export window proposes it, shows what it will write and
// the track it cannot make relative, and writes only once the user has said yes to that; then Export
// All writes the whole library into a folder with it.
TEST_F(UsersDay, AnExportForThePhoneGoesThroughItsProfile) {
    fs::create_directories(music_.Path() / L"Lists");
    fs::create_directories(music_.Path() / L"Phone");
    const std::wstring nearby = (music_.Path() / L"Music" / L"a.mp3").wstring();
    AppState state;
    Playlist road;
    road.name = L"Road";
    for (const std::wstring& path : {nearby, std::wstring(L"Q:\\far.mp3")}) {
        Track track;
        track.title = path == nearby ? L"Near" : L"Far";
        track.durationSeconds = 61;
        track.path = path;
        road.tracks.push_back(track);
    }
    Playlist radio;
    radio.name = L"Radio: Live";
    Track stream;
    stream.title = L"Stream";
    stream.path = L"http://radio.example/live";
    radio.tracks.push_back(stream);
    state.playlists = {road, radio};
    state.selectedPlaylistIndex = 0;
    ExportProfile phone;
    phone.name = L"Phone";
    phone.options.paths = ExportPathStyle::Relative;
    phone.options.separator = ExportSeparator::Slash;
    phone.options.lineEnds = ExportLineEnds::Lf;
    state.exportProfiles = {phone};
    state.lastExportProfileName = L"Phone";
    fs::create_directories(StateFolder());
    ASSERT_TRUE(SaveAppStateToFile(state, StatePath()));
    const fs::path exported = music_.Path() / L"Lists" / L"Road.m3u8";

    ChildProcess velmora(VelmoraProgram());
    ASSERT_TRUE(velmora.Started()) << "CreateProcessW failed with " << velmora.StartError();
    const MainWindow main = WaitForMainWindow(velmora);
    ASSERT_TRUE(WaitForForeground(main.window));

    // File > Export M3U8...: the Save dialog, then the export window for the file chosen.
    ChooseMenuItem(main.window, FileMenu, 3);
    const HWND save = WaitForFileDialog(velmora, L"Export Playlist as M3U8");
    ASSERT_NE(save, nullptr);
    EnterFileName(save, exported.wstring());
    const HWND window = WaitForModal(velmora, L"VelmoraExportWindow", L"Export Playlist", main.window);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WaitForText(GetDlgItem(window, ExportProfileComboId), "Phone"), "Phone");
    EXPECT_EQ(ToUtf8(TextOf(GetDlgItem(window, ExportPreviewTextId))),
              "#EXTM3U\r\n#EXTINF:61,Near\r\n../Music/a.mp3\r\n#EXTINF:61,Far\r\nQ:/far.mp3\r\n");
    EXPECT_EQ(ListBoxLines(GetDlgItem(window, ExportProblemListId)),
              std::vector<std::string>{
                  "Track 2: on another drive or share, so it stays an absolute path: Q:\\far.mp3"});
    EXPECT_FALSE(fs::exists(exported)) << "nothing is written before the user exports";
    ClickButton(window, ExportButtonId);
    const HWND question =
        WaitForMessageBox(velmora, L"Problems found: 1. It is listed in the window. Write the files with it?");
    ASSERT_NE(question, nullptr);
    ClickButton(question, IDYES);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(window); }, SettleTimeout)) << "the export window stays open";
    // The file is written once the window has closed; its message box holds the main window till OK.
    const HWND done = WaitForMessageBox(velmora, L"The playlist was exported successfully.");
    ASSERT_NE(done, nullptr);
    PressOk(done);
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(main.window) != FALSE; }, SettleTimeout));
    EXPECT_EQ(ReadFileBytes(exported), "#EXTM3U\n#EXTINF:61,Near\n../Music/a.mp3\n#EXTINF:61,Far\nQ:/far.mp3\n");

    // File > Export All Playlists...: a folder typed in, every playlist written with the profile.
    ASSERT_TRUE(WaitForForeground(main.window));
    ChooseMenuItem(main.window, FileMenu, 4);
    const HWND all = WaitForModal(velmora, L"VelmoraExportWindow", L"Export All Playlists", main.window);
    ASSERT_NE(all, nullptr);
    TypeInto(GetDlgItem(all, ExportFolderEditId), (music_.Path() / L"Phone").wstring());
    ClickButton(all, ExportButtonId);
    const HWND allQuestion =
        WaitForMessageBox(velmora, L"Problems found: 1. It is listed in the window. Write the files with it?");
    ASSERT_NE(allQuestion, nullptr);
    ClickButton(allQuestion, IDYES);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(all); }, SettleTimeout)) << "the Export All window stays open";
    const HWND allDone =
        WaitForMessageBox(velmora, L"Exported 2 playlists to:\n" + (music_.Path() / L"Phone").wstring());
    ASSERT_NE(allDone, nullptr);
    PressOk(allDone);
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(main.window) != FALSE; }, SettleTimeout));
    EXPECT_EQ(ReadFileBytes(music_.Path() / L"Phone" / L"Road.m3u8"),
              "#EXTM3U\n#EXTINF:61,Near\n../Music/a.mp3\n#EXTINF:61,Far\nQ:/far.mp3\n");
    EXPECT_EQ(ReadFileBytes(music_.Path() / L"Phone" / L"Radio_ Live.m3u8"),
              "#EXTM3U\n#EXTINF:-1,Stream\nhttp://radio.example/live\n");
    CloseAndExpectCleanExit(velmora, main.window);

    // Each playlist remembers its file, and the profile stays the one proposed next.
    AppState saved;
    ASSERT_EQ(LoadAppStateFromFile(StatePath(), saved), AppStateLoadResult::Loaded);
    ASSERT_EQ(saved.playlists.size(), 2u);
    EXPECT_EQ(saved.playlists[0].filePath, (music_.Path() / L"Phone" / L"Road.m3u8").wstring());
    EXPECT_EQ(saved.playlists[1].filePath, (music_.Path() / L"Phone" / L"Radio_ Live.m3u8").wstring());
    EXPECT_EQ(saved.exportProfiles, state.exportProfiles);
    EXPECT_EQ(saved.lastExportProfileName, L"Phone");
}

}  // namespace
