#pragma once

// Runs the real main window inside the test program: the session is reset, the state file is
// the real one (in the test session's own Wine prefix), message boxes are answered by script,
// and the window is driven with the messages a user's actions produce.

#include "app_state/app_state.h"
#include "main/main_window/commands.h"
#include "main/main_window/main_window.h"
#include "main/panes/main_window_state.h"
#include "main/session/session.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// One message box the program asked for.
struct AskedMessageBox {
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT style = 0;
};

// The message boxes asked so far, and the answers the next ones get (IDOK once they run out).
extern std::vector<AskedMessageBox> askedMessageBoxes;
extern std::deque<int> messageBoxAnswers;

// One task dialog the program asked: its owner, title, text and buttons (id and label, in order).
struct AskedTaskDialog {
    HWND owner = nullptr;
    std::wstring title;
    std::wstring text;
    std::vector<std::pair<int, std::wstring>> buttons;
    int defaultButton = 0;
    std::wstring checkBoxText;  // the verification check box's text; empty when there is none
    bool checkBoxChecked = false;  // whether it was shown checked
};

// The task dialogs asked so far, and the buttons the next ones answer with (IDCANCEL once they run out).
extern std::vector<AskedTaskDialog> askedTaskDialogs;
extern std::deque<int> taskDialogAnswers;
// The states the next dialogs' check boxes are left in; once they run out a box is left as shown.
extern std::deque<bool> taskDialogCheckBoxAnswers;

// Puts the session back to a process's start values and answers message boxes and task dialogs
// by script.
void ResetSessionForTest();

// The open main window of this thread and its parts, found as the program finds them: the one
// place the tests know where the window keeps them. While no main window is open the handles are
// null, and the records an empty stand-in.
HWND GetMainWindow();
MainWindowState& GetMainWindowParts();
PlaylistPane& GetPlaylistPane();
TrackPane& GetTrackPane();
HWND GetPlaylistListView();
HWND GetTrackListView();
HWND GetStatusText();
int GetStatusHeight();
HFONT GetStatusFont();
ListTooltipState& GetPlaylistTooltipState();
ListTooltipState& GetTrackTooltipState();
HWND GetPlaylistTooltip();
HMENU GetFileMenu();
HMENU GetEditMenu();
HMENU GetPlaylistMenu();
HMENU GetTrackMenu();
HMENU GetTrackSendToMenu();
HMENU GetSettingsMenu();
HMENU GetHelpMenu();
HMENU GetLanguageMenu();
bool IsDraggingSplitter();
const std::vector<PlaylistListRow>& GetVisiblePlaylistRows();
const std::vector<TrackColumnId>& GetVisibleTrackColumnIds();

// Dispatches everything queued for this thread, except a quit.
void PumpMessages();

// The save timer's tick, and the wait for the write it hands to the writer thread.
void TickSaveTimer();

std::filesystem::path StateFilePath();
std::filesystem::path StateFolder();
// Removes state.json and every kept unreadable copy.
void RemoveStateFiles();

// A track with a title, a length and a path.
Track MakeTrack(const std::wstring& title, int durationSeconds, const std::wstring& path = L"");
Playlist MakePlaylist(const std::wstring& name, int groupId, std::vector<Track> tracks = {});

// Texts and states the user sees.
std::vector<std::wstring> GetListRows(HWND listView, int column = 0);
std::wstring GetListItemText(HWND listView, int row, int column);
std::vector<int> GetSelectedRows(HWND listView);
std::wstring GetWindowTextOf(HWND window);
std::wstring GetMenuItemText(HMENU menu, UINT item, UINT flags);
bool IsMenuItemEnabled(HMENU menu, UINT item, UINT flags);
bool IsMenuItemChecked(HMENU menu, UINT item, UINT flags);
// A child's rectangle in its parent's client coordinates.
RECT GetChildRect(HWND child);

// What an open pop-up menu showed, read from inside its loop; the menu is then closed without a
// choice. The submenu is that of the first item that has one.
struct OpenMenuReading {
    bool found = false;
    std::vector<std::wstring> texts;
    std::vector<bool> enabled;
    std::vector<std::wstring> submenuTexts;
    std::vector<bool> submenuEnabled;
};

// Sends the main window WM_CONTEXTMENU for a list, with the screen point packed as the system
// does ((-1, -1) from the keyboard), and reads the menu that opens.
OpenMenuReading ShowContextMenu(HWND listView, LPARAM position);

// Selects one row the way a click does: the list view notifies the main window.
void SelectListRow(HWND listView, int row);
// Selects exactly these rows, as Ctrl+clicks do, with the focus on the last; row -1 selects all.
void SelectListRows(HWND listView, const std::vector<int>& rows);
// A left click at a row's centre, as the mouse sends it.
void ClickListRow(HWND listView, int row);
// The label edit box open in listView, or null.
HWND LabelEditBox(HWND listView);
// Types a name into the label edit box open in listView and presses Enter, as the user does.
void TypeLabelAndPressEnter(HWND listView, const std::wstring& name);
// Resizes window so that its client area is width by height.
void ResizeClientArea(HWND window, int width, int height);
// A click on a report list's column heading, as the mouse gives it to the header control.
void ClickColumnHeader(HWND listView, int column);
// The sort arrow a column's heading shows: HDF_SORTUP, HDF_SORTDOWN or 0.
int GetColumnSortArrow(HWND listView, int column);
// The headings of a report list's columns, in the order they are shown.
std::vector<std::wstring> GetColumnHeadings(HWND listView);
// A click on a button as the mouse gives it; a disabled button is not clicked but reported.
void Click(HWND button);
// A secondary window as it opens: its title, shown, owned by the disabled main window, of its size
// and centred over the main window.
void ExpectModalOverMainWindow(HWND window, const std::wstring& title, int width, int height);

// Sends command to the main window and plays the steps, one per timer tick, inside the modal loops
// it runs; returns when its window is closed again. A step that opens a further window returns
// only once that window has closed: the next steps play in that window's loop as soon as it is on
// top. topWindow gives the window on top, null when none is open; one still open after the last
// step is closed, so a failing test cannot hang, and reported.
void RunModalScript(UINT command, std::vector<std::function<void()>> steps, HWND (*topWindow)());
// A key pressed while the window has the focus.
void PressKey(HWND window, UINT virtualKey);
// Sets the keyboard state the message loop reads for modifiers.
void SetModifierKeys(bool alt, bool control, bool shift);

// Real keys, as the keyboard gives them (SendInput), handled by what the program's message loop
// does with each message. The main window is brought to the front with the focus on control first;
// false when the system would not give it.
bool FocusForRealKeys(HWND control);
// Key presses and releases in order, then the loop run until nothing more comes. A menu that takes
// the keyboard meanwhile (the menu bar after Alt alone) is closed and fails the test.
struct RealKey {
    WORD key = 0;
    bool up = false;
};
void PlayRealKeys(const std::vector<RealKey>& keys);
// Presses key with the modifiers held around it.
void PressRealKey(WORD key, const std::vector<WORD>& modifiers = {});
// Runs the message loop's handling of everything queued, until the queue has stayed empty a moment.
void RunMessageLoopUntilIdle();

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program as wWinMain does, after writing state (when given) as the state file.
    void Start(const AppState* state = nullptr);
    void StartWith(const AppState& state) { Start(&state); }
    // Closes the window the way the user does (WM_CLOSE), then runs what is queued.
    void Close();
    // Resizes the main window so that its client area has the given size.
    void SetClientSize(int width, int height);
};

// A drop as Explorer makes it: a DROPFILES block of wide paths, the point in the main window's
// client coordinates, sent to the main window and its follow-up messages run.
void DropFiles(const std::vector<std::wstring>& paths, POINT point);
// That block, caller frees (or hands it to the clipboard or a drop).
HGLOBAL MakeFileDropBlock(const std::vector<std::wstring>& paths, POINT point);
// Puts the block Explorer makes for copied files on the clipboard.
void PutExplorerFilesOnClipboard(const std::vector<std::wstring>& paths);
// The track list's column showing id, or -1 when it is not shown.
int GetVisibleTrackColumn(TrackColumnId id);
