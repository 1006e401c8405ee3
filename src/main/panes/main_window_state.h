#pragma once

// The main window's own record: its child windows, menus and short-lived view state, grouped by
// the part of the window they belong to. The main window creates it at WM_NCCREATE, keeps it in its
// GWLP_USERDATA and deletes it at WM_NCDESTROY. It is declared here, below the main window, so
// that the panes, which the main window uses, can work on their own parts of it.

#include "app_state/app_state.h"
#include "library/track_find.h"
#include "library/track_sort.h"
#include "main/win32/handle_owners.h"
#include "main/win32/list_tooltips.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

enum class PlaylistListRowType : std::int32_t {
    Group = 0,
    Playlist = 1,
};

// One row of the playlist pane.
struct PlaylistListRow {
    PlaylistListRowType type = PlaylistListRowType::Group;
    int groupIndex = -1;
    int playlistIndex = -1;  // -1 for a group row

    bool operator==(const PlaylistListRow&) const = default;
};

// The left pane: groups and their playlists.
struct PlaylistPane {
    HWND list = nullptr;
    ListTooltipState tooltip;
    std::vector<PlaylistListRow> rows;  // row i of the list is rows[i]
    // Set while the program rebuilds the list: its notifications then are not the user's.
    bool isRefreshing = false;
    // The letters of a name being typed to find its row, and when the last came.
    std::wstring typedName;
    DWORD typedAt = 0;
};

// The right pane: the selected playlist's tracks, an owner-data list.
struct TrackPane {
    HWND list = nullptr;
    ListTooltipState tooltip;
    std::vector<TrackColumnId> columns;  // column i of the list shows columns[i]
    // Set while the program changes the list's rows or selection: its notifications then are not the user's.
    bool isRefreshing = false;
    // The last column is widened to the list's edge: its own width, and the width it was given (-1
    // while not widened). A width that differs from the given one is the user's.
    int lastColumnOwnWidth = 0;
    int lastColumnFilledWidth = -1;
    // The column the header's arrow shows the tracks sorted by, while the list shows the very
    // tracks that sort left (their storage); null when no arrow shows.
    TrackColumnId sortColumn = TrackColumnId::Title;
    TrackSortDirection sortDirection = TrackSortDirection::Ascending;
    const void* sortedTracks = nullptr;
    // Titles taken from the file name are drawn with this italic form of the list's font.
    FontOwner italicFont;
    HFONT italicFontBase = nullptr;
    // The DPI the columns' pixel widths were made for; the library keeps them in 96-DPI units.
    int columnDpi = 96;
    // Per column of the list: the width a column at its default width was widened to so that its
    // heading shows whole, or -1. While the column keeps that width, the library keeps the default.
    std::vector<int> fittedColumnWidths;
    // The filter box above the list. While it holds a query, row i of the list shows track
    // shownTracks[i] (ascending) of the playlist filteredPlaylistIndex; otherwise row i is track i.
    HWND filterBox = nullptr;
    std::wstring filterQuery;  // what the list is filtered by; set with isFiltered
    bool isFiltered = false;
    std::vector<int> shownTracks;
    int filteredPlaylistIndex = -1;
    // The folded texts of the shown columns that the filter scans, made on the first query and kept
    // while the playlist's list (its storage and length) and the columns stay as they were.
    TrackSearchIndex filterIndex;
    const void* filterIndexedList = nullptr;
    std::size_t filterIndexedSize = 0;
    std::vector<TrackColumnId> filterIndexedColumns;
};

// The line below both panes with the selection's and the playlist's length.
struct StatusLine {
    HWND text = nullptr;
    FontOwner font;  // null when the stock font is used
    int height = 32;
    // Explains the "+" after a total; its text is empty, and so it shows nothing, while no total has one.
    HWND unknownLengthTip = nullptr;
};

// The menu bar's pop-ups, owned by the bar (and so by the window), and the shortcuts.
struct MainMenus {
    HMENU file = nullptr;
    HMENU edit = nullptr;
    HMENU playlist = nullptr;
    HMENU track = nullptr;
    HMENU trackSendTo = nullptr;
    HMENU trackSortBy = nullptr;
    HMENU trackAddToPlaylist = nullptr;  // a submenu per group, each listing its playlists
    HMENU settings = nullptr;
    HMENU help = nullptr;
    HMENU language = nullptr;
    AcceleratorTableOwner shortcuts;
};

// A drag of the splitter between the panes, from the button going down to its release.
struct SplitterDrag {
    bool isDragging = false;
    int offset = 0;  // from the splitter's left edge to the cursor
    int xAtStart = DefaultSplitterX;
    int x = 0;  // where the layout last put the splitter, in pixels
};

// A drag of selected tracks inside the main window, from the list's begin-drag to the button's
// release; the main window holds the mouse meanwhile. Leaving the window hands it to the system's
// drag, so other programs get the files.
struct TrackDrag {
    bool isDragging = false;
    std::vector<int> rows;       // the dragged rows, ascending
    int dropRow = -1;            // where the rows would land in the track list (-1: not over it)
    int targetPlaylistRow = -1;  // the playlist pane's row shown as the drop target (-1: none)
};

// A drag of a playlist within the playlist pane, from the list's begin-drag to the button's release;
// the main window holds the mouse meanwhile.
struct PlaylistDrag {
    bool isDragging = false;
    int playlistIndex = -1;       // the dragged playlist
    int targetRow = -1;           // the pane's row shown as the drop target (-1: none)
    bool afterTargetRow = false;  // the mark stands after that row rather than before it
};

// Which files of the shown playlists exist, asked on a worker thread (missing_check.h): the answers
// are kept for the session, so a playlist shown again is marked at once.
struct MissingFileCheck {
    std::unordered_map<std::wstring, bool> existence;  // by the path as the track holds it
    std::thread worker;
    std::shared_ptr<std::atomic<bool>> cancel;
    std::uint64_t generation = 0;  // answers of an earlier generation were asked before a "check again"
    bool checkAgain = false;       // the shown playlist changed while the worker ran
    std::size_t shownMissingCount = 0;
};

struct MainWindowState {
    HWND window = nullptr;
    PlaylistPane playlistPane;
    TrackPane trackPane;
    StatusLine statusLine;
    MainMenus menus;
    SplitterDrag splitter;
    TrackDrag trackDrag;
    PlaylistDrag playlistDrag;
    MissingFileCheck missingFiles;
    FontOwner font;  // the lists' message font, made for the window's DPI
    // Set once WM_CREATE has succeeded. A window whose creation failed is destroyed at once, and its
    // WM_DESTROY must not end the message loop: the start-up failure box still has to be answered.
    bool created = false;
};

// The record of the main window window, or null (before WM_NCCREATE, after WM_NCDESTROY).
MainWindowState* GetMainWindowState(HWND window);

// The record of this thread's main window, or null; for code that has no window at hand.
MainWindowState* FindMainWindowState();
