#include "main_window_fixture.h"

#include "main/app/startup.h"
#include "main/panes/track_pane.h"
#include "main/session/app_session.h"
#include "main/win32/dpi.h"

#include <commctrl.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// The main window on a screen of another DPI: Windows sends WM_DPICHANGED with the new DPI and a
// suggested rectangle, and the window lays itself out again from its 96-DPI numbers. The library
// keeps the splitter and the column widths in 96-DPI units whatever the screen.

namespace {

AppState MakeLibraryWithWidths() {
    AppState library;
    library.playlists = {MakePlaylist(L"Songs", 0, {MakeTrack(L"One", 60, L"C:\\Music\\one.mp3")})};
    library.selectedPlaylistIndex = 0;
    library.splitterX = 240;
    for (TrackColumnConfig& column : library.trackColumns) {
        column.visible = column.id == TrackColumnId::Title || column.id == TrackColumnId::Artist ||
                         column.id == TrackColumnId::Duration;
        if (column.id == TrackColumnId::Title) {
            column.width = 200;
        } else if (column.id == TrackColumnId::Artist) {
            column.width = 150;
        }
    }
    return library;
}

// What Windows sends when the window reaches a screen of dpi: the new DPI and where the window
// should now stand.
void MoveToScreenOfDpi(int dpi, const RECT& suggested) {
    SendMessageW(GetMainWindow(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    PumpMessages();
}

LONG FontHeight(HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(font), &font);
    return font.lfHeight;
}

int ColumnWidth(int column) {
    return static_cast<int>(SendMessageW(GetTrackListView(), LVM_GETCOLUMNWIDTH, column, 0));
}

// The end of a divider drag as the header reports it to the main window.
void EndDividerDrag(int column) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(GetTrackListView(), LVM_GETHEADER, 0, 0));
    NMHEADERW notice{};
    notice.hdr.hwndFrom = header;
    notice.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(header));
    notice.hdr.code = HDN_ENDTRACKW;
    notice.iItem = column;
    SendMessageW(GetMainWindow(), WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
}

std::string ReadStateFile() {
    std::ifstream file(StateFilePath(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

TEST_F(MainWindowTest, OnAScreenOfAnotherDpiTheLayoutIsScaledFrom96Dpi) {
    StartWith(MakeLibraryWithWidths());
    const LONG listFontAt96 = FontHeight(GetTrackListView());
    const LONG statusFontAt96 = FontHeight(GetStatusText());
    ASSERT_LT(listFontAt96, 0) << "a character height";
    EXPECT_LT(statusFontAt96, listFontAt96) << "the status line's text is the larger";
    const struct {
        int dpi;
        int splitter;
        int trackListLeft;
        int playlistColumn;
        int titleColumn;
        int artistColumn;
    } cases[] = {
        {144, 360, 369, 354, 300, 225},
        {192, 480, 492, 472, 400, 300},
        {120, 300, 308, 295, 250, 188},  // MulDiv rounds halves up
        {96, 240, 246, 236, 200, 150},
    };
    for (const auto& c : cases) {
        const RECT suggested{40, 30, 40 + 1200, 30 + 800};
        MoveToScreenOfDpi(c.dpi, suggested);
        EXPECT_EQ(GetWindowDpi(GetMainWindow()), c.dpi);
        RECT frame{};
        GetWindowRect(GetMainWindow(), &frame);
        EXPECT_TRUE(EqualRect(&frame, &suggested)) << c.dpi << ": the window takes the suggested rectangle";

        const RECT left = GetChildRect(GetPlaylistListView());
        const RECT right = GetChildRect(GetTrackListView());
        EXPECT_EQ(left.right, c.splitter) << c.dpi;
        EXPECT_EQ(right.left, c.trackListLeft) << c.dpi;
        EXPECT_EQ(SendMessageW(GetPlaylistListView(), LVM_GETCOLUMNWIDTH, 0, 0), c.playlistColumn) << c.dpi;
        EXPECT_EQ(ColumnWidth(0), c.titleColumn) << c.dpi;
        EXPECT_EQ(ColumnWidth(1), c.artistColumn) << c.dpi;
        EXPECT_EQ(currentLibrary.splitterX, 240) << c.dpi << ": the library keeps 96-DPI units";
        EXPECT_EQ(FindTrackColumnConfig(TrackColumnId::Title)->width, 200) << c.dpi;
        EXPECT_EQ(FindTrackColumnConfig(TrackColumnId::Artist)->width, 150) << c.dpi;

        // The fonts are made again for the screen; rounding of the point size allows a pixel.
        EXPECT_NEAR(FontHeight(GetTrackListView()), MulDiv(listFontAt96, c.dpi, 96), 1) << c.dpi;
        EXPECT_NEAR(FontHeight(GetPlaylistListView()), MulDiv(listFontAt96, c.dpi, 96), 1) << c.dpi;
        EXPECT_NEAR(FontHeight(GetStatusText()), MulDiv(statusFontAt96, c.dpi, 96), 1) << c.dpi;
        EXPECT_EQ(GetChildRect(GetStatusText()).bottom - GetChildRect(GetStatusText()).top, GetStatusHeight());
        EXPECT_GT(GetStatusHeight(), -FontHeight(GetStatusText())) << c.dpi;

        // The smallest size keeps both panes at 120 96-DPI pixels beside the splitter.
        MINMAXINFO limits{};
        SendMessageW(GetMainWindow(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        RECT client{};
        GetClientRect(GetMainWindow(), &client);
        const int frameWidth = (frame.right - frame.left) - client.right;
        EXPECT_EQ(limits.ptMinTrackSize.x, std::max(MulDiv(360, c.dpi, 96), MulDiv(246, c.dpi, 96) + frameWidth))
            << c.dpi;

        // The splitter's grip is as wide as the gap between the panes.
        EXPECT_TRUE(IsPointOnSplitter(GetMainWindow(), POINT{c.splitter, 10})) << c.dpi;
        EXPECT_TRUE(IsPointOnSplitter(GetMainWindow(), POINT{c.trackListLeft - 1, 10})) << c.dpi;
        EXPECT_FALSE(IsPointOnSplitter(GetMainWindow(), POINT{c.trackListLeft, 10})) << c.dpi;
    }
}

// The width a heading's text takes in the list's font, measured apart from the program's own code.
int HeadingTextWidth(int column) {
    wchar_t text[128]{};
    LVCOLUMNW item{};
    item.mask = LVCF_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    SendMessageW(GetTrackListView(), LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&item));
    HDC context = GetDC(GetTrackListView());
    const HGDIOBJ old =
        SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(GetTrackListView(), WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(context, text, lstrlenW(text), &extent);
    SelectObject(context, old);
    ReleaseDC(GetTrackListView(), context);
    return extent.cx;
}

// Every column at its default width shows its whole heading, with the header's margins, in both
// languages at every DPI; the widening is the window's alone, so the library keeps the default widths
// (and a saved file its bytes), and a width the user chose stays however narrow.
TEST_F(MainWindowTest, DefaultColumnWidthsFitTheirHeadingsInBothLanguagesAtEveryDpi) {
    for (AppLanguage language : {AppLanguage::English, AppLanguage::Japanese}) {
        AppState library = MakeLibraryWithWidths();
        library.language = language;
        for (TrackColumnConfig& column : library.trackColumns) {
            column.visible = true;
            if (column.id == TrackColumnId::Year) {
                column.width = 30;  // the user's, narrower than its heading
            }
        }
        StartWith(library);
        const std::vector<TrackColumnConfig> stored = currentLibrary.trackColumns;
        for (int dpi : {96, 120, 144, 192}) {
            MoveToScreenOfDpi(dpi, RECT{0, 0, 1500, 900});
            for (std::size_t column = 0; column < library.trackColumns.size(); ++column) {
                const TrackColumnConfig& config = library.trackColumns[column];
                if (config.id == TrackColumnId::Year) {
                    EXPECT_EQ(ColumnWidth(static_cast<int>(column)), MulDiv(30, dpi, 96)) << dpi;
                    continue;
                }
                // The header leaves at least six pixels at 96 DPI on either side of its text.
                EXPECT_GE(ColumnWidth(static_cast<int>(column)), HeadingTextWidth(static_cast<int>(column)) +
                                                                      MulDiv(12, dpi, 96))
                    << "column " << column << " at " << dpi << " DPI, language " << static_cast<int>(language);
            }
            SendMessageW(GetMainWindow(), MessageStoreWindowLayout, 0, 0);
            EXPECT_EQ(currentLibrary.trackColumns, stored) << dpi << " DPI: the library keeps the widths it had";
        }
        EXPECT_EQ(CaptureCurrentAppState().trackColumns, library.trackColumns);
        DestroyWindow(GetMainWindow());
        PumpMessages();
        UnregisterWindowClasses(GetModuleHandleW(nullptr));
        ResetSessionForTest();
        RemoveStateFiles();
    }
}

// The suggested rectangle keeps the window's size in inches; on a screen of a higher DPI that can
// be larger than the screen, and the window is kept inside its work area instead, laid out there.
TEST_F(MainWindowTest, MovedToAScreenTooSmallForTheSuggestedRectangleTheWindowStaysInsideIt) {
    StartWith(MakeLibraryWithWidths());
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(GetMainWindow(), MONITOR_DEFAULTTONEAREST), &info));
    const RECT work = info.rcWork;
    const struct {
        const char* name;
        RECT suggested;
        RECT expected;
    } cases[] = {
        {"larger than the work area", {300, 200, 300 + 2400, 200 + 1600}, work},
        {"past the bottom-right corner", {work.right - 500, work.bottom - 300, work.right + 300, work.bottom + 200},
         {work.right - 800, work.bottom - 500, work.right, work.bottom}},
    };
    for (const auto& c : cases) {
        MoveToScreenOfDpi(192, c.suggested);
        RECT frame{};
        GetWindowRect(GetMainWindow(), &frame);
        EXPECT_TRUE(EqualRect(&frame, &c.expected))
            << c.name << ": (" << frame.left << ", " << frame.top << ") to (" << frame.right << ", " << frame.bottom
            << ")";
        RECT client{};
        GetClientRect(GetMainWindow(), &client);
        EXPECT_EQ(GetChildRect(GetTrackListView()).right, client.right) << c.name << ": laid out in the window";
    }
}

TEST_F(MainWindowTest, WidthsDraggedAt192DpiAreStoredIn96DpiUnits) {
    StartWith(MakeLibraryWithWidths());
    MoveToScreenOfDpi(192, RECT{0, 0, 1600, 1000});
    ASSERT_EQ(GetChildRect(GetPlaylistListView()).right, 480);

    // The splitter, gripped two pixels into it and let go at 602.
    SendMessageW(GetMainWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(482, 50));
    SendMessageW(GetMainWindow(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(602, 50));
    SendMessageW(GetMainWindow(), WM_LBUTTONUP, 0, MAKELPARAM(602, 50));
    EXPECT_EQ(currentLibrary.splitterX, 300);
    EXPECT_EQ(GetChildRect(GetPlaylistListView()).right, 600);

    // A column divider dragged to 444 pixels.
    SendMessageW(GetTrackListView(), LVM_SETCOLUMNWIDTH, 1, 444);
    EndDividerDrag(1);
    EXPECT_EQ(FindTrackColumnConfig(TrackColumnId::Artist)->width, 222);
    EXPECT_EQ(FindTrackColumnConfig(TrackColumnId::Title)->width, 200) << "an untouched column keeps its width";

    Close();
    const std::string saved = ReadStateFile();
    EXPECT_NE(saved.find("\"splitterX\": 300"), std::string::npos) << saved;
    EXPECT_NE(saved.find("222"), std::string::npos);
    EXPECT_EQ(saved.find("444"), std::string::npos);
    EXPECT_EQ(saved.find("\"splitterX\": 600"), std::string::npos);

    // Started again on a 96-DPI screen, the widths are what they were in 96-DPI pixels.
    PumpMessages();
    UnregisterWindowClasses(GetModuleHandleW(nullptr));
    ResetSessionForTest();
    Start();
    EXPECT_EQ(GetChildRect(GetPlaylistListView()).right, 300);
    EXPECT_EQ(ColumnWidth(1), 222);
    EXPECT_EQ(ColumnWidth(0), 200);
}

}  // namespace
