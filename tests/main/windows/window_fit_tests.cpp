#include "main_window_fixture.h"
#include "secondary_window_access.h"
#include "window_fit.h"

#include "main/app/startup.h"
#include "main/panes/track_pane.h"
#include "main/session/app_session.h"
#include "main/win32/dpi.h"
#include "main/win32/ui_seam.h"
#include "main/windows/export_profile_windows.h"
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
                        ExportWindow()}) {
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

TEST_F(ScreenDpiTest, EverySecondaryWindowShowsItsWholeTextsAtTheScreensDpi) {
    ForEachLanguage([](const std::string& language) {
        RunModalScript(CommandExtinfFormat,
                       {
                           [&] {
                               CheckWindow(ExtinfFormatWindow(), language + " EXTINF Format");
                               Click(ExtinfEditButton());
                           },
                           [&] {
                               CheckWindow(CustomExtinfEditorWindow(), language + " Custom EXTINF Format");
                               SendClose(CustomExtinfEditorWindow());
                           },
                           [] { SendClose(ExtinfFormatWindow()); },
                       },
                       TopOpenWindow);
        RunModalScript(CommandSendToApplications,
                       {
                           [&] {
                               CheckWindow(SendToSettingsWindow(), language + " Send To Applications");
                               Click(SendToAddButton());
                           },
                           [&] {
                               CheckWindow(SendToEditorWindow(), language + " Send To editor");
                               SendClose(SendToEditorWindow());
                           },
                           [] { SendClose(SendToSettingsWindow()); },
                       },
                       TopOpenWindow);
        RunModalScript(CommandTrackColumns,
                       {[&] {
                           CheckWindow(TrackColumnsWindow(), language + " Track Columns");
                           SendClose(TrackColumnsWindow());
                       }},
                       TopOpenWindow);
        RunModalScript(CommandOrganizePlaylists,
                       {[&] {
                           CheckWindow(OrganizerWindow(), language + " Playlist Organizer");
                           SendClose(OrganizerWindow());
                       }},
                       TopOpenWindow);
        for (UINT command : {CommandExportM3U8, CommandExportAllPlaylists}) {
            RunModalScript(command,
                           {[&] {
                               CheckWindow(ExportWindow(), language + " Export " + std::to_string(command));
                               SendClose(ExportWindow());
                           }},
                           TopOpenWindow);
        }
        RunModalScript(CommandExportProfiles,
                       {
                           [&] {
                               CheckWindow(ExportProfilesWindow(), language + " Export Profiles");
                               Click(GetDlgItem(ExportProfilesWindow(), ExportProfileAddId));
                           },
                           [&] {
                               CheckWindow(ExportProfileEditorWindow(), language + " Export Profile editor");
                               SendClose(ExportProfileEditorWindow());
                           },
                           [] { SendClose(ExportProfilesWindow()); },
                       },
                       TopOpenWindow);
    });
}

}  // namespace
