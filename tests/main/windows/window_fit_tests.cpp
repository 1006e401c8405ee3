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

// A control, in its parent's client area, and the window's scroll range along bar (0 without a bar).
RECT ChildPlace(HWND child) {
    return GetChildRect(child);
}

int GetScrollRange(HWND window, int bar) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE;
    const LONG_PTR shown = GetWindowLongPtrW(window, GWL_STYLE) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL);
    if (shown == 0 || !GetScrollInfo(window, bar, &info)) {
        return 0;
    }
    return std::max(0, info.nMax - info.nMin + 1 - static_cast<int>(info.nPage));
}

int GetScrollPosition(HWND window, int bar) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    return GetScrollInfo(window, bar, &info) ? info.nPos : 0;
}

bool IsWhollyShown(HWND control) {
    RECT client{};
    GetClientRect(GetParent(control), &client);
    const RECT place = ChildPlace(control);
    return place.left >= 0 && place.top >= 0 && place.right <= client.right && place.bottom <= client.bottom;
}

// A control shows whole, or, where it is wider or higher than the client area, from its left or top
// edge on.
bool IsShownAsFarAsItFits(HWND control) {
    RECT client{};
    GetClientRect(GetParent(control), &client);
    const RECT place = ChildPlace(control);
    const auto fits = [](LONG start, LONG end, LONG size) {
        return end - start > size ? start == 0 : start >= 0 && end <= size;
    };
    return fits(place.left, place.right, client.right) && fits(place.top, place.bottom, client.bottom);
}

std::vector<HWND> GetShownControls(HWND window) {
    std::vector<HWND> controls;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child)) {
            controls.push_back(child);
        }
    }
    return controls;
}

// The control that can take the keyboard's focus highest up in window, or lowest down.
HWND FindFocusableControl(HWND window, bool lowest) {
    HWND found = nullptr;
    for (HWND control : GetShownControls(window)) {
        if ((GetWindowLongPtrW(control, GWL_STYLE) & WS_TABSTOP) == 0 || !IsWindowEnabled(control)) {
            continue;
        }
        const RECT place = ChildPlace(control);
        if (found == nullptr || (lowest ? place.bottom > ChildPlace(found).bottom : place.top < ChildPlace(found).top)) {
            found = control;
        }
    }
    return found;
}

// The control that has the keyboard's focus, or its parent control (a combo box's edit box).
HWND GetFocusedControl(HWND window) {
    HWND focus = GetFocus();
    while (focus != nullptr && GetParent(focus) != window) {
        focus = GetParent(focus);
    }
    return focus;
}

// Moves the keyboard's focus between the highest and the lowest control that take it: to the lowest
// unless it has the focus already.
void MoveFocusAcrossWindow(HWND window) {
    HWND lowest = FindFocusableControl(window, true);
    HWND target = GetFocusedControl(window) == lowest ? FindFocusableControl(window, false) : lowest;
    if (target != nullptr) {
        SetFocus(target);
    }
}

// A window that fits or scrolls, checked in three steps of its modal loop, which is what brings a
// focused control into view.
// One: the window lies inside the work area of its monitor, and each control inside its client
// area or within what the scroll bars reach; the focus moves (MoveFocusAcrossWindow).
void ExpectInsideWorkAreaAndReachable(HWND window, const std::string& where) {
    ASSERT_NE(window, nullptr) << where;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor));
    RECT frame{};
    GetWindowRect(window, &frame);
    const RECT& work = monitor.rcWork;
    EXPECT_TRUE(frame.left >= work.left && frame.top >= work.top && frame.right <= work.right &&
                frame.bottom <= work.bottom)
        << where << ": the window (" << frame.left << ", " << frame.top << ") to (" << frame.right << ", "
        << frame.bottom << ") leaves the work area (" << work.left << ", " << work.top << ") to (" << work.right
        << ", " << work.bottom << ")";
    SendMessageW(window, WM_VSCROLL, SB_TOP, 0);
    SendMessageW(window, WM_HSCROLL, SB_LEFT, 0);
    RECT client{};
    GetClientRect(window, &client);
    const int across = GetScrollRange(window, SB_HORZ);
    const int down = GetScrollRange(window, SB_VERT);
    for (HWND control : GetShownControls(window)) {
        const RECT place = ChildPlace(control);
        EXPECT_TRUE(place.left >= 0 && place.top >= 0 && place.right <= client.right + across &&
                    place.bottom <= client.bottom + down)
            << where << ": control " << GetDlgCtrlID(control) << " at (" << place.left << ", " << place.top
            << ") to (" << place.right << ", " << place.bottom << ") is out of reach of a client area of "
            << client.right << " x " << client.bottom << " scrolled by up to " << across << " x " << down;
    }
    MoveFocusAcrossWindow(window);
}

// Two: the focused control shows; scrolled to the end, the last control (lowest, then farthest
// right: the window's closing button) shows whole, moved by as much as the bars moved; the focus
// moves again, to the other end.
void ExpectScrolledEndReachable(HWND window, const std::string& where) {
    ASSERT_NE(window, nullptr) << where;
    if (HWND focus = GetFocusedControl(window); focus != nullptr) {
        EXPECT_TRUE(IsShownAsFarAsItFits(focus)) << where << ": the focused control " << GetDlgCtrlID(focus)
                                                 << " is out of sight";
    }
    SendMessageW(window, WM_VSCROLL, SB_TOP, 0);
    SendMessageW(window, WM_HSCROLL, SB_LEFT, 0);
    const std::vector<HWND> controls = GetShownControls(window);
    ASSERT_FALSE(controls.empty()) << where;
    HWND last = controls.front();
    for (HWND control : controls) {
        const RECT place = ChildPlace(control);
        const RECT lastPlace = ChildPlace(last);
        if (place.bottom > lastPlace.bottom || (place.bottom == lastPlace.bottom && place.right > lastPlace.right)) {
            last = control;
        }
    }
    const RECT atStart = ChildPlace(last);
    SendMessageW(window, WM_VSCROLL, SB_BOTTOM, 0);
    SendMessageW(window, WM_HSCROLL, SB_RIGHT, 0);
    const int across = GetScrollRange(window, SB_HORZ);
    const int down = GetScrollRange(window, SB_VERT);
    EXPECT_EQ(GetScrollPosition(window, SB_VERT), down) << where;
    EXPECT_EQ(GetScrollPosition(window, SB_HORZ), across) << where;
    const RECT atEnd = ChildPlace(last);
    EXPECT_EQ(atStart.left - atEnd.left, across) << where << ": the controls move with the scroll bar";
    EXPECT_EQ(atStart.top - atEnd.top, down) << where << ": the controls move with the scroll bar";
    EXPECT_TRUE(IsWhollyShown(last)) << where << ": control " << GetDlgCtrlID(last)
                                     << " does not show scrolled to the end";
    MoveFocusAcrossWindow(window);
}

// Three: the focused control shows.
void ExpectFocusShown(HWND window, const std::string& where) {
    HWND focus = GetFocusedControl(window);
    ASSERT_NE(focus, nullptr) << where;
    EXPECT_TRUE(IsShownAsFarAsItFits(focus)) << where << ": the focused control " << GetDlgCtrlID(focus)
                                             << " is out of sight";
}

// Opens entry's window, and the window it opens, and checks each: inside the work area with every
// control reachable, its end reachable by scrolling, a focused control brought into view. prepare
// and prepareInner (when given) run on each window before its checks.
void CheckWindowsStayInsideTheWorkArea(const WindowToCheck& entry, const std::string& where,
                                       const std::string& innerWhere, const std::function<void(HWND)>& prepare,
                                       const std::function<void(HWND)>& prepareInner) {
    std::vector<std::function<void()>> steps = {[&] {
                                                    if (prepare) {
                                                        prepare(entry.window());
                                                    }
                                                    ExpectInsideWorkAreaAndReachable(entry.window(), where);
                                                },
                                                [&] { ExpectScrolledEndReachable(entry.window(), where); },
                                                [&] {
                                                    ExpectFocusShown(entry.window(), where);
                                                    if (entry.openingButton != nullptr) {
                                                        Click(entry.openingButton());
                                                    }
                                                }};
    if (entry.innerWindow != nullptr) {
        steps.push_back([&] {
            if (prepareInner) {
                prepareInner(entry.innerWindow());
            }
            ExpectInsideWorkAreaAndReachable(entry.innerWindow(), innerWhere);
        });
        steps.push_back([&] { ExpectScrolledEndReachable(entry.innerWindow(), innerWhere); });
        steps.push_back([&] {
            ExpectFocusShown(entry.innerWindow(), innerWhere);
            SendClose(entry.innerWindow());
        });
    }
    steps.push_back([&] { SendClose(entry.window()); });
    RunModalScript(entry.command, std::move(steps), TopOpenWindow);
}

// Every window, and the window it opens, stays inside the work area at the screen's DPI, each
// control reachable; the 192-DPI run has a screen of 1280 x 1024 pixels, small for that DPI.
TEST_F(ScreenDpiTest, EverySecondaryWindowStaysInsideTheWorkAreaWithEveryControlReachable) {
    ForEachLanguage([](const std::string& language) {
        for (const WindowToCheck& entry : WindowsToCheck) {
            const std::string where = language + " " + entry.name;
            const std::string innerWhere = language + " " + (entry.innerName != nullptr ? entry.innerName : "");
            CheckWindowsStayInsideTheWorkArea(entry, where, innerWhere, nullptr, nullptr);
        }
    });
}

// Moved to a screen of twice the DPI, a window takes the suggested rectangle, makes its font again
// and lays its controls out for it. Only the 96-DPI run has a screen large enough for twice its size.
class DpiChangeTest : public ScreenDpiTest {};

// Moved to a screen of three times the DPI, where the suggested rectangle is larger than the
// screen (as a window moved to a 192-DPI screen of 853 x 683 pixels), every window shrinks into the
// work area and keeps every control reachable.
TEST_F(DpiChangeTest, EveryWindowMovedToAScreenTooSmallForItStaysInsideItsWorkArea) {
    ForEachLanguage([](const std::string& language) {
        const int dpi = 3 * GetExpectedScreenDpi();
        const auto moveToSmallScreen = [dpi](HWND window) {
            RECT before{};
            GetWindowRect(window, &before);
            const RECT suggested{before.left, before.top, before.left + 3 * (before.right - before.left),
                                 before.top + 3 * (before.bottom - before.top)};
            SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        };
        for (const WindowToCheck& entry : WindowsToCheck) {
            const std::string where = language + " " + entry.name + " at three times the DPI";
            const std::string innerWhere =
                language + " " + (entry.innerName != nullptr ? entry.innerName : "") + " at three times the DPI";
            CheckWindowsStayInsideTheWorkArea(
                entry, where, innerWhere,
                [&](HWND window) {
                    moveToSmallScreen(window);
                    ExpectMessageFontEverywhere(window, dpi, where);
                },
                moveToSmallScreen);
        }
    });
}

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
                           // From the work area's corner, where twice the window still fits.
                           MONITORINFO monitor{};
                           monitor.cbSize = sizeof(monitor);
                           GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
                           const POINT corner{monitor.rcWork.left, monitor.rcWork.top};
                           const RECT suggested{corner.x, corner.y, corner.x + 2 * (before.right - before.left),
                                                corner.y + 2 * (before.bottom - before.top)};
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
