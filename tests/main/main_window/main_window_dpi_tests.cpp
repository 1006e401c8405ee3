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
