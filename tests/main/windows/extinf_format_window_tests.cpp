/*
 * Tests the EXTINF format window and its custom-format editor by choosing the menu command from
 * the main window and playing scripted steps through RunModalScript, one per timer tick, inside
 * whichever modal loop is current. Each test seeds the state with MakeLibrary through StartWith,
 * then checks the checked radio, the read-only custom text, whether Edit is enabled and the
 * preview line. A step that opens or closes a window must end there, because the next step runs in
 * the other loop. Steps reset the shared appStateDirty and askedMessageBoxes before a click, so a
 * check sees only that click's effect.
 */
#include "main_window_fixture.h"
#include "secondary_window_access.h"

#include "main/session/app_session.h"
#include "main/windows/extinf_format_window.h"
#include "main/panes/track_pane.h"

#include <commctrl.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The EXTINF format window and the custom format editor, worked by a scripted user: each step
// runs on a timer tick inside whichever of the two modal loops is running at that moment.

namespace {

HWND FormatControl(int id) {
    return GetDlgItem(ExtinfFormatWindow(), id);
}

HWND EditorControl(int id) {
    return GetDlgItem(CustomExtinfEditorWindow(), id);
}

// Each of these is a whole step: after OpenEditor the next step runs inside the editor's modal
// loop, so checks on the editor always go in a step of their own.
const auto CloseFormatWindow = [] { Click(FormatControl(ExtinfCloseButtonId)); };
const auto OpenEditor = [] { Click(ExtinfEditButton()); };

// The ids of the checked preset radio buttons.
std::vector<int> CheckedRadios() {
    std::vector<int> ids;
    // Walks the id range from the first to the last preset radio, so the four radio ids must be
    // consecutive. Returning every checked id, not the first, lets a test catch none or two
    // checked at once.
    for (int id = ExtinfArtistTitleRadioId; id <= ExtinfCustomRadioId; ++id) {
        if (SendMessageW(FormatControl(id), BM_GETCHECK, 0, 0) == BST_CHECKED) {
            ids.push_back(id);
        }
    }
    return ids;
}

int RadioIdOf(ExtinfFormatPreset preset) {
    // Offsets from the first radio by the enum's value, e.g. a preset with value 2 maps to
    // ExtinfArtistTitleRadioId + 2; this holds only while enum order matches radio order.
    return ExtinfArtistTitleRadioId + static_cast<int>(preset);
}

std::vector<std::wstring> ChildTexts(HWND window) {
    std::vector<std::wstring> texts;
    // Visits direct children only, in z-order; texts keep their mnemonic ampersands, so checks
    // compare strings such as "&Close".
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        texts.push_back(GetWindowTextOf(child));
    }
    return texts;
}

bool Contains(const std::vector<std::wstring>& texts, const std::wstring& text) {
    for (const std::wstring& candidate : texts) {
        if (candidate == text) {
            return true;
        }
    }
    return false;
}

// Replaces the whole field as typing over a selected text or pasting does.
void TypeOverField(HWND edit, const std::wstring& text) {
    // Selecting 0 to -1 selects all, and EM_REPLACESEL goes through the edit's text limit as a
    // paste would, which is why the 3000-character text later ends at 2048.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

Track MakeTaggedTrack(const std::wstring& artist, const std::wstring& title, const std::wstring& album,
                      const std::wstring& path) {
    // Only artist and album are added on top of MakeTrack; an empty title is kept, for the
    // file-name fallback in the preview.
    Track track = MakeTrack(title, 120, path);
    track.artist = artist;
    track.album = album;
    return track;
}

// "Mix" with three tagged tracks (the third without a title), and an empty playlist.
AppState MakeLibrary() {
    AppState state;
    // The custom format "{title} - {album}" is 17 characters, the selection end checked in the
    // editor test; for the first track it renders "One - First".
    state.playlists = {
        MakePlaylist(L"Mix", 0,
                     {MakeTaggedTrack(L"Ann", L"One", L"First", L"C:\\Music\\one.mp3"),
                      MakeTaggedTrack(L"Bob", L"Two", L"Second", L"C:\\Music\\two.mp3"),
                      MakeTaggedTrack(L"Cy", L"", L"", L"C:\\Music\\three.mp3")}),
        MakePlaylist(L"Empty", 0),
    };
    state.selectedPlaylistIndex = 0;
    state.customExtinfFormat = L"{title} - {album}";
    return state;
}

class ExtinfFormatWindowTest : public MainWindowTest {
protected:
    void TearDown() override {
        // Base teardown runs first; any test that leaves either window open then fails the two
        // checks below.
        MainWindowTest::TearDown();
        EXPECT_EQ(ExtinfFormatWindow(), nullptr);
        EXPECT_EQ(CustomExtinfEditorWindow(), nullptr);
    }

    // Chooses Settings > EXTINF Format... and plays the steps, one per tick, while the windows
    // are open; returns when the window is closed again.
    void RunExtinfWindow(std::vector<std::function<void()>> steps) {
        // The last lambda returns the editor while it exists, else the format window, so each step
        // is aimed at whichever window is in front.
        RunModalScript(CommandExtinfFormat, std::move(steps), [] {
            return CustomExtinfEditorWindow() != nullptr ? CustomExtinfEditorWindow() : ExtinfFormatWindow();
        });
    }
};

TEST_F(ExtinfFormatWindowTest, TheWindowOpensOverTheDisabledMainWindowWithItsControls) {
    StartWith(MakeLibrary());

    RunExtinfWindow({
        [&] {
            ASSERT_NE(ExtinfFormatWindow(), nullptr);
            // Expects the main window disabled under the modal window and the window 570 by 390.
            ExpectModalOverMainWindow(ExtinfFormatWindow(), L"EXTINF Format", 570, 390);

            const std::vector<std::wstring> texts = ChildTexts(ExtinfFormatWindow());
            for (const wchar_t* text : {L"Preset:", L"&Artist - Title", L"&Title", L"Artist - Title - A&lbum", L"C&ustom",
                                        L"Custom:", L"&Edit...", L"Preview:", L"&Close"}) {
                EXPECT_TRUE(Contains(texts, text)) << ::testing::PrintToString(std::wstring(text));
            }
            // Radios stand 27 apart from top 43 at left 30: the fourth, i = 3, is at top 124.
            for (int i = 0; i < 4; ++i) {
                const RECT radio = GetChildRect(FormatControl(ExtinfArtistTitleRadioId + i));
                EXPECT_EQ(radio.left, 30);
                EXPECT_EQ(radio.top, 43 + 27 * i);
            }
            EXPECT_EQ(GetChildRect(ExtinfPreviewText()).top, 259);
            EXPECT_EQ(GetFocus(), FormatControl(ExtinfArtistTitleRadioId)) << "the keyboard starts at the preset";

            // Asked again while open, the window only comes to the front; a second one would block here.
            HWND open = ExtinfFormatWindow();
            // Asking again from inside a step must return at once with the same handle; a second
            // modal loop would not return until its window closed.
            ShowExtinfFormatSettings(GetMainWindow());
            EXPECT_EQ(ExtinfFormatWindow(), open);
        },
        CloseFormatWindow,
    });
    // Once closed, the control accessors return null, the main window is enabled again and merely
    // opening the window marked nothing dirty.
    EXPECT_EQ(ExtinfCustomText(), nullptr);
    EXPECT_EQ(ExtinfEditButton(), nullptr);
    EXPECT_EQ(ExtinfPreviewText(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetMainWindow()));
    EXPECT_FALSE(appStateDirty);
}

TEST_F(ExtinfFormatWindowTest, TheWindowShowsTheChosenPresetTheCustomFormatAndThePreview) {
    StartWith(MakeLibrary());
    const struct {
        ExtinfFormatPreset preset;
        const wchar_t* preview;
        bool editEnabled;
    } cases[] = {
        {ExtinfFormatPreset::ArtistTitle, L"Ann - One", false},
        {ExtinfFormatPreset::Title, L"One", false},
        {ExtinfFormatPreset::ArtistTitleAlbum, L"Ann - One - First", false},
        {ExtinfFormatPreset::Custom, L"One - First", true},
    };
    // Each pass sets the preset directly on currentLibrary before opening, so the window reads it
    // at open time; Edit is expected enabled only for Custom.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.preset));
        currentLibrary.extinfFormatPreset = c.preset;
        RunExtinfWindow({
            [&] {
                EXPECT_EQ(CheckedRadios(), std::vector<int>{RadioIdOf(c.preset)});
                EXPECT_EQ(GetWindowTextOf(ExtinfCustomText()), L"{title} - {album}") << "shown whatever the preset";
                // The custom text is shown but read-only; it changes only through the editor.
                EXPECT_NE(GetWindowLongPtrW(ExtinfCustomText(), GWL_STYLE) & ES_READONLY, 0);
                EXPECT_EQ(IsWindowEnabled(ExtinfEditButton()) != FALSE, c.editEnabled);
                EXPECT_EQ(GetWindowTextOf(ExtinfPreviewText()), c.preview);
            },
            CloseFormatWindow,
        });
    }
    EXPECT_FALSE(appStateDirty);
}

TEST_F(ExtinfFormatWindowTest, ChoosingAPresetStoresItAtOnceAndTheCurrentOneChangesNothing) {
    StartWith(MakeLibrary());
    const struct {
        ExtinfFormatPreset clicked;
        bool dirty;
        const wchar_t* preview;
        bool editEnabled;
    } clicks[] = {
        {ExtinfFormatPreset::ArtistTitle, false, L"Ann - One", false},
        {ExtinfFormatPreset::Title, true, L"One", false},
        {ExtinfFormatPreset::Title, false, L"One", false},
        {ExtinfFormatPreset::Custom, true, L"One - First", true},
        {ExtinfFormatPreset::Custom, false, L"One - First", true},
        {ExtinfFormatPreset::ArtistTitleAlbum, true, L"Ann - One - First", false},
    };
    std::vector<std::function<void()>> steps;
    // The table pairs each change with a click on the same preset again: from the starting
    // ArtistTitle, clicking ArtistTitle marks nothing, Title marks dirty, and Title again does
    // not.
    for (const auto& c : clicks) {
        // Captures c by reference into clicks, which outlives the steps because RunExtinfWindow
        // returns before the test does.
        steps.push_back([&c] {
            SCOPED_TRACE(static_cast<int>(c.clicked));
            // Cleared per click so only this click can set it.
            appStateDirty = false;
            Click(FormatControl(RadioIdOf(c.clicked)));
            EXPECT_EQ(currentLibrary.extinfFormatPreset, c.clicked);
            EXPECT_EQ(appStateDirty, c.dirty);
            EXPECT_EQ(CheckedRadios(), std::vector<int>{RadioIdOf(c.clicked)});
            EXPECT_EQ(GetWindowTextOf(ExtinfPreviewText()), c.preview);
            EXPECT_EQ(IsWindowEnabled(ExtinfEditButton()) != FALSE, c.editEnabled);
        });
        // A step of its own: had the click opened the editor, this would run inside it.
        steps.push_back([] {
            EXPECT_EQ(CustomExtinfEditorWindow(), nullptr) << "choosing a preset opens no editor";
            EXPECT_TRUE(IsWindowEnabled(ExtinfFormatWindow()));
        });
    }
    steps.push_back(CloseFormatWindow);
    RunExtinfWindow(std::move(steps));
    // After closing, both the live library and a fresh capture hold the last preset clicked.
    EXPECT_EQ(currentLibrary.extinfFormatPreset, ExtinfFormatPreset::ArtistTitleAlbum);
    EXPECT_EQ(CaptureCurrentAppState().extinfFormatPreset, ExtinfFormatPreset::ArtistTitleAlbum);
}

TEST_F(ExtinfFormatWindowTest, ThePreviewShowsTheFirstSelectedTrackElseTheFirstTrack) {
    StartWith(MakeLibrary());
    const struct {
        const char* name;
        std::function<void()> arrange;
        const wchar_t* preview;
    } cases[] = {
        {"no playlist selected",
         [] {
             currentLibrary.selectedPlaylistIndex = -1;
             // Clearing the index alone does not refresh the track list; the refresh empties it so
             // the preview has no track.
             RefreshSelectedTrackList(GetMainWindowParts());
         },
         L""},
        {"an empty playlist", [] { SelectListRow(GetPlaylistListView(), 2); }, L""},
        {"no track selected", [] { SelectListRow(GetPlaylistListView(), 1); }, L"Ann - One"},
        {"two tracks selected", [] { SelectListRows(GetTrackListView(), {2, 1}); }, L"Bob - Two"},
        // Without a title the file name stands in.
        {"the third track selected", [] { SelectListRows(GetTrackListView(), {2}); }, L"Cy - three"},
    };
    // The cases build on each other: selecting Mix again clears its track selection, then rows {2,
    // 1} give "Bob - Two", the lowest selected row, not the first one passed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        RunExtinfWindow({
            [&] { EXPECT_EQ(GetWindowTextOf(ExtinfPreviewText()), c.preview); },
            CloseFormatWindow,
        });
    }
}

TEST_F(ExtinfFormatWindowTest, TheEditorStoresAValidFormatAndTheWindowShowsIt) {
    AppState library = MakeLibrary();
    library.extinfFormatPreset = ExtinfFormatPreset::Custom;
    StartWith(library);

    RunExtinfWindow({
        OpenEditor,
        [] {
            ASSERT_NE(CustomExtinfEditorWindow(), nullptr);
            EXPECT_EQ(GetWindowTextOf(CustomExtinfEditorWindow()), L"Custom EXTINF Format");
            // The editor is owned by the format window, which stays disabled until the editor
            // closes.
            EXPECT_EQ(GetWindow(CustomExtinfEditorWindow(), GW_OWNER), ExtinfFormatWindow());
            EXPECT_FALSE(IsWindowEnabled(ExtinfFormatWindow()));
            RECT rect{};
            GetWindowRect(CustomExtinfEditorWindow(), &rect);
            EXPECT_EQ(rect.right - rect.left, 620);
            EXPECT_EQ(rect.bottom - rect.top, 205);
            const std::vector<std::wstring> texts = ChildTexts(CustomExtinfEditorWindow());
            for (const wchar_t* text : {L"Format:", L"OK", L"Cancel"}) {
                EXPECT_TRUE(Contains(texts, text)) << ::testing::PrintToString(std::wstring(text));
            }
            EXPECT_TRUE(Contains(texts, T(UiText::FieldsHelpOne)));
            EXPECT_TRUE(Contains(texts, T(UiText::FieldsHelpTwo)));

            // The current format, all of it selected, in the field that has the keyboard.
            EXPECT_EQ(GetWindowTextOf(CustomExtinfEdit()), L"{title} - {album}");
            EXPECT_EQ(GetFocus(), CustomExtinfEdit());
            // Seeded with values EM_GETSEL cannot return together, so a call that fills nothing
            // fails the checks.
            DWORD start = 1;
            DWORD end = 0;
            SendMessageW(CustomExtinfEdit(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                         reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(start, 0u);
            EXPECT_EQ(end, 17u);

            TypeOverField(CustomExtinfEdit(), L"{artist} - {title}");
            // Reset just before OK, so only accepting the new text can mark the state dirty.
            appStateDirty = false;
            Click(EditorControl(CustomExtinfOkId));
            // OK closes the editor inside the click, so the next step already runs in the format
            // window's loop.
            EXPECT_EQ(CustomExtinfEditorWindow(), nullptr);
            EXPECT_EQ(CustomExtinfEdit(), nullptr);
        },
        [] {
            EXPECT_EQ(currentLibrary.customExtinfFormat, L"{artist} - {title}");
            EXPECT_TRUE(appStateDirty);
            EXPECT_TRUE(askedMessageBoxes.empty());
            EXPECT_TRUE(IsWindowEnabled(ExtinfFormatWindow()));
            EXPECT_EQ(GetWindowTextOf(ExtinfCustomText()), L"{artist} - {title}");
            // The stored format is applied at once: "{artist} - {title}" on the first track gives
            // "Ann - One".
            EXPECT_EQ(GetWindowTextOf(ExtinfPreviewText()), L"Ann - One");
            EXPECT_EQ(currentLibrary.extinfFormatPreset, ExtinfFormatPreset::Custom);
        },
        CloseFormatWindow,
    });
    EXPECT_EQ(CaptureCurrentAppState().customExtinfFormat, L"{artist} - {title}");
}

TEST_F(ExtinfFormatWindowTest, AnInvalidFormatIsRefusedAndTheEditorStaysOpen) {
    AppState library = MakeLibrary();
    library.extinfFormatPreset = ExtinfFormatPreset::Custom;
    StartWith(library);
    // Each of these is refused when OK is pressed.
    const std::wstring invalidFormats[] = {L"{artist}", L"", L"{title}-{artist}", L"{title} - {Title}"};

    RunExtinfWindow({
        OpenEditor,
        [&] {
            // All four tries share one step because the editor stays open after each refusal; an
            // ASSERT failure ends only this step's lambda.
            for (const std::wstring& format : invalidFormats) {
                SCOPED_TRACE(::testing::PrintToString(format));
                askedMessageBoxes.clear();
                appStateDirty = false;
                TypeOverField(CustomExtinfEdit(), format);
                Click(EditorControl(CustomExtinfOkId));
                ASSERT_EQ(askedMessageBoxes.size(), 1u);
                EXPECT_EQ(askedMessageBoxes[0].text, L"The EXTINF format is invalid.");
                EXPECT_EQ(askedMessageBoxes[0].caption, L"Custom EXTINF Format");
                EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_ICONINFORMATION));
                // The message box is owned by the editor, not the format window.
                EXPECT_EQ(askedMessageBoxes[0].owner, CustomExtinfEditorWindow());
                ASSERT_NE(CustomExtinfEditorWindow(), nullptr) << "the editor stays open";
                EXPECT_EQ(GetWindowTextOf(CustomExtinfEdit()), format) << "kept as typed";
                EXPECT_EQ(GetFocus(), CustomExtinfEdit());
                // A refused format leaves the stored one and the dirty flag untouched.
                EXPECT_EQ(currentLibrary.customExtinfFormat, L"{title} - {album}");
                EXPECT_FALSE(appStateDirty);
            }
        },
        [] { Click(EditorControl(CustomExtinfCancelId)); },
        [] {
            EXPECT_EQ(CustomExtinfEditorWindow(), nullptr);
            EXPECT_EQ(GetWindowTextOf(ExtinfCustomText()), L"{title} - {album}");
            // After Cancel the window still shows the old format and its preview.
            EXPECT_EQ(GetWindowTextOf(ExtinfPreviewText()), L"One - First");
        },
        CloseFormatWindow,
    });
    EXPECT_EQ(currentLibrary.customExtinfFormat, L"{title} - {album}");
}

TEST_F(ExtinfFormatWindowTest, TheEditorChangesNothingUnlessANewFormatIsAccepted) {
    AppState library = MakeLibrary();
    library.extinfFormatPreset = ExtinfFormatPreset::Custom;
    StartWith(library);

    RunExtinfWindow({
        // OK with the text as it was: closed, nothing marked.
        OpenEditor,
        [] {
            appStateDirty = false;
            Click(EditorControl(CustomExtinfOkId));
            EXPECT_EQ(CustomExtinfEditorWindow(), nullptr);
            EXPECT_FALSE(appStateDirty);
        },
        // Cancel after typing.
        OpenEditor,
        [] {
            TypeOverField(CustomExtinfEdit(), L"{title}");
            Click(EditorControl(CustomExtinfCancelId));
            EXPECT_EQ(CustomExtinfEditorWindow(), nullptr);
            EXPECT_EQ(currentLibrary.customExtinfFormat, L"{title} - {album}");
            EXPECT_FALSE(appStateDirty);
        },
        // The field takes no more than 2048 characters, typed or pasted.
        OpenEditor,
        [] {
            // The limit is the edit's own: 3000 characters typed over are cut to 2048, and a
            // further WM_CHAR on a full field adds nothing.
            EXPECT_EQ(SendMessageW(CustomExtinfEdit(), EM_GETLIMITTEXT, 0, 0), 2048);
            TypeOverField(CustomExtinfEdit(), std::wstring(3000, L'x'));
            EXPECT_EQ(GetWindowTextLengthW(CustomExtinfEdit()), 2048);
            SendMessageW(CustomExtinfEdit(), WM_CHAR, L'y', 1);
            EXPECT_EQ(GetWindowTextLengthW(CustomExtinfEdit()), 2048);
            // Enter presses OK: a valid format is taken and the editor closes.
            TypeOverField(CustomExtinfEdit(), L"{title} - {artist}");
            // Posted, not sent, so the key reaches the editor through its message loop like a real
            // key press; its effects are checked in the next step.
            PostMessageW(CustomExtinfEdit(), WM_KEYDOWN, VK_RETURN, 1);
        },
        [] {
            EXPECT_EQ(CustomExtinfEditorWindow(), nullptr);
            EXPECT_EQ(currentLibrary.customExtinfFormat, L"{title} - {artist}");
            EXPECT_TRUE(appStateDirty);
            // The new format is applied to the first track: "{title} - {artist}" gives "One -
            // Ann".
            EXPECT_EQ(GetWindowTextOf(ExtinfPreviewText()), L"One - Ann");
        },
        // Escape cancels.
        OpenEditor,
        [] {
            appStateDirty = false;
            TypeOverField(CustomExtinfEdit(), L"{title} - {year}");
            // Escape closes the editor without storing the typed text, so the format stays
            // "{title} - {artist}" and nothing is marked.
            PostMessageW(CustomExtinfEdit(), WM_KEYDOWN, VK_ESCAPE, 1);
        },
        [] {
            EXPECT_EQ(CustomExtinfEditorWindow(), nullptr);
            EXPECT_EQ(currentLibrary.customExtinfFormat, L"{title} - {artist}");
            EXPECT_FALSE(appStateDirty);
        },
        CloseFormatWindow,
    });
    // No step in this test raised a message box.
    EXPECT_TRUE(askedMessageBoxes.empty());
}

TEST_F(ExtinfFormatWindowTest, ANewCustomFormatShowsInThePreviewOnlyWhileCustomIsChosen) {
    AppState library = MakeLibrary();
    library.extinfFormatPreset = ExtinfFormatPreset::Custom;
    StartWith(library);

    RunExtinfWindow({
        OpenEditor,
        [] {
            TypeOverField(CustomExtinfEdit(), L"{album} - {title}");
            Click(EditorControl(CustomExtinfOkId));
        },
        [] {
            EXPECT_EQ(GetWindowTextOf(ExtinfPreviewText()), L"First - One");
            // Switching to Title changes only the preview and disables Edit; the custom text stays
            // as last stored.
            Click(FormatControl(ExtinfTitleRadioId));
            EXPECT_EQ(GetWindowTextOf(ExtinfPreviewText()), L"One");
            EXPECT_EQ(GetWindowTextOf(ExtinfCustomText()), L"{album} - {title}");
            EXPECT_FALSE(IsWindowEnabled(ExtinfEditButton()));
        },
        CloseFormatWindow,
    });
    // Both values persist past closing: the preset chosen last and the custom format accepted
    // earlier.
    EXPECT_EQ(currentLibrary.extinfFormatPreset, ExtinfFormatPreset::Title);
    EXPECT_EQ(currentLibrary.customExtinfFormat, L"{album} - {title}");
}

}  // namespace
