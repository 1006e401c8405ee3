#pragma once

// What every end-to-end test needs beside remote_windows.h: the parts of Velmora's main window, its
// message boxes, its menus driven with the keyboard, and a fixture that gives each test a library that
// has never been used.

#include "remote_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

std::vector<std::string> ToUtf8All(const std::vector<std::wstring>& texts);

// An empty file of this name in a folder the test program owns, for a track whose row must not be
// marked missing; its full path.
std::wstring MakeExistingFile(const std::wstring& name);

// Wine's message box, like Windows', gives its text control this id.
inline constexpr int MessageBoxTextId = 0xFFFF;

// The menus on the main window's bar, by their place on it.
inline constexpr int FileMenu = 0;
inline constexpr int EditMenu = 1;
inline constexpr int PlaylistMenu = 2;
inline constexpr int TrackMenu = 3;
inline constexpr int SettingsMenu = 4;
inline constexpr int HelpMenu = 5;
// Find Missing Files... by its place among the Playlist menu's items (the organizer stays last).
inline constexpr int FindMissingFilesItem = 5;

// Controls of Velmora's own windows, by the ids the program gives them.
inline constexpr int OrganizerGroupListId = 2001;
inline constexpr int OrganizerPlaylistListId = 2002;
inline constexpr int OrganizerNewGroupButtonId = 2003;
inline constexpr int OrganizerCloseButtonId = 2004;
inline constexpr int SendToListId = 3001;
inline constexpr int SendToAddButtonId = 3002;
inline constexpr int SendToCloseButtonId = 3005;
inline constexpr int SendToEditorNameId = 3101;
inline constexpr int SendToEditorExecutableId = 3102;
inline constexpr int SendToEditorArgumentsId = 3104;
inline constexpr int SendToEditorOkId = 3105;
inline constexpr int SendToEditorCancelId = 3106;
inline constexpr int TrackColumnsListId = 4001;
inline constexpr int TrackColumnsCloseButtonId = 4004;
inline constexpr int ExtinfCustomRadioId = 5004;
inline constexpr int ExtinfCustomTextId = 5005;
inline constexpr int ExtinfEditButtonId = 5006;
inline constexpr int ExtinfCloseButtonId = 5008;
inline constexpr int CustomExtinfEditId = 5101;
inline constexpr int CustomExtinfOkId = 5102;
inline constexpr int CustomExtinfCancelId = 5103;

// The parts of the main window a user looks at.
struct MainWindow {
    HWND window = nullptr;
    HWND playlists = nullptr;
    HWND tracks = nullptr;
    HWND status = nullptr;
};

// The two list views side by side and the status line below them, told apart by where they are.
MainWindow FindParts(HWND window);

// What a message box shows.
struct MessageBoxView {
    std::string caption;
    std::string text;
    std::vector<HWND> buttons;
};

MessageBoxView ReadMessageBox(HWND box);
// Presses OK as a click on it would, and waits until the box has gone.
void PressOk(HWND box);

// Opens the menu at menuPosition on the menu bar with the keyboard, as a user without a mouse would, and
// moves through it with the keys given before pressing Enter: the menu key opens the bar at its first
// menu, Right moves along it, and Down opens the menu with its first item chosen. (The menu itself cannot
// be read from here under Wine; see end_to_end_tests.cpp.)
void ChooseMenuItemWithKeys(HWND window, int menuPosition, const std::vector<WPARAM>& keysInMenu);
// The item at itemIndex among the menu's items (separators are passed over).
void ChooseMenuItem(HWND window, int menuPosition, int itemIndex);
// Up from the first item wraps round to the last.
void ChooseLastItemOfMenu(HWND window, int menuPosition);

// Nothing but the program's own windows is on the display, so a window it brings up is the one the
// user's keys reach; waits until Wine agrees that window is in front.
bool WaitForForeground(HWND window);

// Clicks the button with this id in window, as the mouse would.
void ClickButton(HWND window, int buttonId);

// Waits for the visible window of process with className titled title, and checks that owner is disabled
// behind it, as a modal window's owner is.
HWND WaitForModal(const ChildProcess& process, const wchar_t* className, const wchar_t* title, HWND owner);
// Checks that window closes and gives owner its input back; what names it in failures.
void ExpectClosed(HWND window, HWND owner, const char* what);

// Real input, made with SendInput as the mouse and keyboard make it: Wine hands it to the window under the
// pointer and to the focused window of the program in the foreground. Needed where Velmora asks the
// keyboard's state (GetKeyState), which posted messages do not change.
bool ClickAt(POINT screenPoint);
// Presses key while holding the modifiers, and lets go of all in reverse order.
bool PressKey(WORD key, const std::vector<WORD>& modifiers = {});
// Types text into an edit box as the keyboard would, one WM_CHAR per character, replacing what it holds.
void TypeInto(HWND edit, const std::wstring& text);
// Presses Enter in a control: a label edit box ends its edit, a dialog's box presses the default button.
void PressEnterIn(HWND control);

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& StatePath() const { return statePath_; }
    std::filesystem::path StateFolder() const { return statePath_.parent_path(); }

    static std::filesystem::path VelmoraProgram();

    // Waits for the visible main window of process and its three panes.
    static MainWindow WaitForMainWindow(const ChildProcess& process);
    // The text of window once it equals expected, or what it last showed when it does not within the timeout.
    static std::string WaitForText(HWND window, const std::string& expected);
    // Closes the main window as its close button would; a clean exit returns 0.
    static void CloseAndExpectCleanExit(const ChildProcess& process, HWND window);

private:
    void ClearStateFolder() const;

    std::filesystem::path statePath_;
};
