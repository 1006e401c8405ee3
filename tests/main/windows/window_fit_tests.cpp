#include "main_window_fixture.h"
#include "secondary_window_access.h"
#include "window_fit.h"

#include "main/app/startup.h"
#include "main/panes/track_pane.h"
#include "main/session/app_session.h"
#include "main/win32/dpi.h"
#include "main/win32/ui_seam.h"
#include "main/windows/export_profile_windows.h"
#include "main/windows/extinf_format_window.h"
#include "main/windows/find_window.h"
#include "main/windows/missing_files_window.h"
#include "main/windows/send_to_windows.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// Every window at the screen's DPI in both languages: the texts whole, the controls inside their
// window and apart, the message font everywhere. The default run is at 96 DPI; ctest runs these
// tests again in processes started at 144 and 192 DPI (LogPixels), with VELMORA_TEST_DPI saying
// which.

namespace {

AppState MakeFullLibrary(AppLanguage language) {
    AppState library;
    library.language = language;
    library.playlists = {MakePlaylist(L"Songs", 0, {MakeTrack(L"One", 60, L"C:\\Music\\one.mp3")})};
    library.selectedPlaylistIndex = 0;
    library.sendToApplications = {SendToApplication{L"Player", L"C:\\Apps\\player.exe", L"%files%"}};
    // With the custom format the EXTINF window's Edit button opens the editor.
    library.extinfFormatPreset = ExtinfFormatPreset::Custom;
    ExportProfile profile;
    profile.name = L"Phone";
    library.exportProfiles = {profile};
    // With a profile proposed the export opens its window rather than the save dialog.
    library.lastExportProfileName = L"Phone";
    return library;
}

// The export asks where to write before its window opens.
BOOL AnswerSaveDialog(OPENFILENAMEW* dialog) {
    const std::wstring file = L"C:\\Lists\\Songs.m3u8";
    if (dialog->nMaxFile <= file.size()) {
        return FALSE;
    }
    file.copy(dialog->lpstrFile, file.size());
    dialog->lpstrFile[file.size()] = L'\0';
    return TRUE;
}

void SendClose(HWND window) {
    SendMessageW(window, WM_CLOSE, 0, 0);
}

HWND TopOpenWindow() {
    for (HWND window : {CustomExtinfEditorWindow(), ExtinfFormatWindow(), SendToEditorWindow(), SendToSettingsWindow(),
                        TrackColumnsWindow(), OrganizerWindow(), ExportProfileEditorWindow(), ExportProfilesWindow(),
                        ExportWindow(), FindTracksWindow(), MissingFilesWindow()}) {
        if (window != nullptr && IsWindow(window)) {
            return window;
        }
    }
    return nullptr;
}

class ScreenDpiTest : public MainWindowTest {
protected:
    // Starts the program in language, runs check, and closes it again for the next language.
    void ForEachLanguage(const std::function<void(const std::string& language)>& check) {
        for (AppLanguage language : {AppLanguage::English, AppLanguage::Japanese}) {
            StartWith(MakeFullLibrary(language));
            uiSeam.getSaveFileName = AnswerSaveDialog;
            check(language == AppLanguage::English ? "English" : "Japanese");
            DestroyWindow(GetMainWindow());
            PumpMessages();
            UnregisterWindowClasses(GetModuleHandleW(nullptr));
            ResetSessionForTest();
            RemoveStateFiles();
        }
    }
};

void CheckWindow(HWND window, const std::string& where) {
    ExpectEveryTextFits(window, where);
    ExpectLabelsLevelWithTheirRows(window, where);
    ExpectMessageFontEverywhere(window, GetExpectedScreenDpi(), where);
}

TEST_F(ScreenDpiTest, AFirstStartScalesTheDefaultSizeWithinTheScreen) {
    const int dpi = GetExpectedScreenDpi();
    Start();
    EXPECT_EQ(GetWindowDpi(GetMainWindow()), dpi);
    RECT frame{};
    GetWindowRect(GetMainWindow(), &frame);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(frame.right - frame.left, std::min<LONG>(MulDiv(900, dpi, 96), work.right - work.left));
    EXPECT_EQ(frame.bottom - frame.top, std::min<LONG>(MulDiv(600, dpi, 96), work.bottom - work.top));
}

TEST_F(ScreenDpiTest, TheMainWindowIsLaidOutAtTheScreensDpi) {
    const int dpi = GetExpectedScreenDpi();
    ForEachLanguage([dpi](const std::string& language) {
        EXPECT_EQ(GetWindowDpi(GetMainWindow()), dpi) << language;
        EXPECT_EQ(GetChildRect(GetPlaylistListView()).right, MulDiv(240, dpi, 96)) << language;
        EXPECT_EQ(GetChildRect(GetTrackListView()).left, MulDiv(246, dpi, 96)) << language;
        EXPECT_EQ(SendMessageW(GetTrackListView(), LVM_GETCOLUMNWIDTH, 0, 0),
                  MulDiv(FindTrackColumnConfig(TrackColumnId::Title)->width, dpi, 96))
            << language;
        // The lists speak in the message font; the status line in a larger one.
        ExpectMessageFont(GetPlaylistListView(), dpi, language);
        ExpectMessageFont(GetTrackListView(), dpi, language);
        LOGFONTW status{};
        LOGFONTW list{};
        GetObjectW(GetStatusFont(), sizeof(status), &status);
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(GetTrackListView(), WM_GETFONT, 0, 0)), sizeof(list), &list);
        EXPECT_LT(status.lfHeight, list.lfHeight) << language << ": character heights are negative";
    });
}

HWND ExportProfileAddButton() {
    return GetDlgItem(ExportProfilesWindow(), ExportProfileAddId);
}

// A window opened by a command, and the window its button opens in turn (none: null).
struct WindowToCheck {
    UINT command;
    const char* name;
    HWND (*window)();
    HWND (*openingButton)();
    const char* innerName;
    HWND (*innerWindow)();
};

const WindowToCheck WindowsToCheck[] = {
    {CommandExtinfFormat, "EXTINF Format", ExtinfFormatWindow, ExtinfEditButton, "Custom EXTINF Format",
     CustomExtinfEditorWindow},
    {CommandSendToApplications, "Send To Applications", SendToSettingsWindow, SendToAddButton, "Send To editor",
     SendToEditorWindow},
    {CommandTrackColumns, "Track Columns", TrackColumnsWindow, nullptr, nullptr, nullptr},
    {CommandOrganizePlaylists, "Playlist Organizer", OrganizerWindow, nullptr, nullptr, nullptr},
    {CommandExportM3U8, "Export Playlist", ExportWindow, nullptr, nullptr, nullptr},
    {CommandExportAllPlaylists, "Export All Playlists", ExportWindow, nullptr, nullptr, nullptr},
    {CommandExportProfiles, "Export Profiles", ExportProfilesWindow, ExportProfileAddButton, "Export Profile editor",
     ExportProfileEditorWindow},
    {CommandFindTracks, "Find", FindTracksWindow, nullptr, nullptr, nullptr},
    {CommandFindMissingFiles, "Find Missing Files", MissingFilesWindow, nullptr, nullptr, nullptr},
};

TEST_F(ScreenDpiTest, EverySecondaryWindowShowsItsWholeTextsAtTheScreensDpi) {
    ForEachLanguage([](const std::string& language) {
        for (const WindowToCheck& entry : WindowsToCheck) {
            std::vector<std::function<void()>> steps = {[&] {
                CheckWindow(entry.window(), language + " " + entry.name);
                if (entry.openingButton != nullptr) {
                    Click(entry.openingButton());
                }
            }};
            if (entry.innerWindow != nullptr) {
                steps.push_back([&] {
                    CheckWindow(entry.innerWindow(), language + " " + entry.innerName);
                    SendClose(entry.innerWindow());
                });
            }
            steps.push_back([&] { SendClose(entry.window()); });
            RunModalScript(entry.command, std::move(steps), TopOpenWindow);
        }
    });
}

// Moved to a screen of twice the DPI, a window takes the suggested rectangle, makes its font again
// and lays its controls out for it. Only the 96-DPI run has a screen large enough for twice its size.
class DpiChangeTest : public ScreenDpiTest {};

// Windows whose layout stretches a list to the window, each moved to twice the DPI: the texts fit
// at the new DPI and the list takes the larger window. The screen may keep the window smaller than
// suggested, so the list is only expected to grow by half.
struct StretchedListWindow {
    UINT command;
    const char* name;
    HWND (*window)();
    int listId;
};

const StretchedListWindow StretchedListWindows[] = {
    {CommandFindTracks, "Find", FindTracksWindow, FindResultsListId},
    {CommandFindMissingFiles, "Find Missing Files", MissingFilesWindow, MissingListId},
};

TEST_F(DpiChangeTest, WindowsWithStretchedListsFollowTheirScreensDpiChange) {
    ForEachLanguage([](const std::string& language) {
        for (const StretchedListWindow& entry : StretchedListWindows) {
            RunModalScript(entry.command,
                           {[&] {
                               HWND window = entry.window();
                               const int dpi = 2 * GetExpectedScreenDpi();
                               const std::string where = language + " " + entry.name + " at twice the DPI";
                               RECT before{};
                               GetWindowRect(window, &before);
                               const RECT listBefore = GetChildRect(GetDlgItem(window, entry.listId));
                               const RECT suggested{before.left, before.top,
                                                    before.left + 2 * (before.right - before.left),
                                                    before.top + 2 * (before.bottom - before.top)};
                               SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                                            reinterpret_cast<LPARAM>(&suggested));
                               const RECT listAfter = GetChildRect(GetDlgItem(window, entry.listId));
                               EXPECT_GE(2 * (listAfter.right - listAfter.left),
                                         3 * (listBefore.right - listBefore.left))
                                   << where;
                               EXPECT_GE(2 * (listAfter.bottom - listAfter.top),
                                         3 * (listBefore.bottom - listBefore.top))
                                   << where;
                               ExpectMessageFontEverywhere(window, dpi, where);
                               ExpectEveryTextFits(window, where, dpi);
                               SendClose(window);
                           }},
                           TopOpenWindow);
        }
    });
}

TEST_F(DpiChangeTest, ASecondaryWindowFollowsItsScreensDpiChange) {
    ForEachLanguage([](const std::string& language) {
        RunModalScript(CommandExtinfFormat,
                       {[&] {
                           HWND window = ExtinfFormatWindow();
                           const int dpi = 2 * GetExpectedScreenDpi();
                           RECT before{};
                           GetWindowRect(window, &before);
                           const RECT radioBefore = GetChildRect(GetDlgItem(window, ExtinfArtistTitleRadioId));
                           const RECT suggested{before.left, before.top, before.left + 2 * (before.right - before.left),
                                                before.top + 2 * (before.bottom - before.top)};
                           SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                                        reinterpret_cast<LPARAM>(&suggested));
                           RECT after{};
                           GetWindowRect(window, &after);
                           EXPECT_EQ(after.left, suggested.left) << language;
                           EXPECT_GE(after.right - after.left, suggested.right - suggested.left) << language;
                           EXPECT_GE(after.bottom - after.top, suggested.bottom - suggested.top) << language;
                           const RECT radioAfter = GetChildRect(GetDlgItem(window, ExtinfArtistTitleRadioId));
                           EXPECT_NEAR(radioAfter.left, 2 * radioBefore.left, 1) << language;
                           EXPECT_NEAR(radioAfter.top, 2 * radioBefore.top, 1) << language;  // MulDiv rounds halves up
                           ExpectMessageFontEverywhere(window, dpi, language + " EXTINF Format at twice the DPI");
                           ExpectEveryTextFits(window, language + " EXTINF Format at twice the DPI", dpi);
                           SendClose(window);
                       }},
                       TopOpenWindow);
    });
}

}  // namespace
