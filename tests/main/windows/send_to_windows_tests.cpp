/*
 * Drives the Send To applications window and its editor through the main window's test fixture,
 * with a scripted user whose steps are lambdas that RunSendToWindow plays while the windows are
 * open. The Open dialog and its error report are swapped in through uiSeam: AnswerOpenDialog and
 * AnswerCommonDialogError record every request in askedOpenDialogs and take canned replies from
 * openDialogAnswers in order. SetUp resets these globals and lastOpenDialogError before each test.
 * The library helpers build AppState values whose executables are this test program, so the
 * editor's existence check passes. The tests then check currentLibrary, appStateDirty, the list's
 * rows and selection, button states, message boxes and where controls are placed.
 */
#include "main_window_fixture.h"
#include "secondary_window_access.h"

#include "main/panes/send_to_rules.h"
#include "main/win32/dpi.h"
#include "main/windows/send_to_windows.h"
#include "main/win32/ui_seam.h"

#include <cderr.h>
#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// The Send To applications window and its editor, worked by a scripted user: each step runs on a
// timer tick inside whichever of the two modal loops is running at that moment.

namespace {

// --- The scripted Open dialog ------------------------------------------------------------------

struct AskedOpenDialog {
    // Each field is copied from the OPENFILENAMEW that the code under test passes in, so a test
    // can inspect the request after the dialog call has returned.
    HWND owner = nullptr;
    std::wstring filter;  // with its separating nulls
    std::wstring title;
    std::wstring defaultExtension;
    // The text in lpstrFile on entry. The Browse tests expect it to be the executable field's
    // text, or empty when that text cannot be handed to the dialog.
    std::wstring initialFile;
    DWORD flags = 0;
    DWORD maximumFile = 0;
    DWORD filterIndex = 0;
};

// One canned reply. When chosen is false the dialog returns FALSE, and error tells a cancel (0)
// apart from a failure code.
struct OpenDialogAnswer {
    bool chosen = false;
    std::wstring path;  // when chosen
    DWORD error = 0;    // what CommDlgExtendedError then reports
};

// These live at namespace scope and outlast a single test, so SetUp clears them. Replies are
// consumed from the front of the queue, one per dialog asked.
std::vector<AskedOpenDialog> askedOpenDialogs;
std::deque<OpenDialogAnswer> openDialogAnswers;
// Every AnswerOpenDialog call overwrites this, and AnswerCommonDialogError reads it back, so the
// error reported always belongs to the latest dialog.
DWORD lastOpenDialogError = 0;

// Copies a filter string made of null-separated parts up to its closing pair of nulls. For
// example, "A\0*.a\0\0" yields "A\0*.a\0", so the result can be compared with a std::wstring
// literal that keeps its embedded nulls.
std::wstring ReadDoubleNullTerminated(const wchar_t* text) {
    std::wstring result;
    if (text == nullptr) {
        return result;
    }
    // The loop stops at the first index where both this character and the next are null. Inner
    // single nulls, which separate the parts, are copied like any other character.
    for (std::size_t i = 0; text[i] != L'\0' || text[i + 1] != L'\0'; ++i) {
        result.push_back(text[i]);
    }
    // The loop stops before the closing pair, so one null is appended here. An empty filter "\0\0"
    // therefore comes back as a single null.
    return result + L'\0';
}

// Stands in for GetOpenFileNameW. It records the request first, so even an unexpected call is
// visible in askedOpenDialogs, and then plays the next queued reply.
BOOL AnswerOpenDialog(OPENFILENAMEW* dialog) {
    AskedOpenDialog asked;
    asked.owner = dialog->hwndOwner;
    asked.filter = ReadDoubleNullTerminated(dialog->lpstrFilter);
    asked.title = dialog->lpstrTitle != nullptr ? dialog->lpstrTitle : L"";
    asked.defaultExtension = dialog->lpstrDefExt != nullptr ? dialog->lpstrDefExt : L"";
    asked.initialFile = dialog->lpstrFile != nullptr ? dialog->lpstrFile : L"";
    asked.flags = dialog->Flags;
    asked.maximumFile = dialog->nMaxFile;
    asked.filterIndex = dialog->nFilterIndex;
    askedOpenDialogs.push_back(asked);
    // An empty queue means the code opened a dialog the test did not script. The test fails, and
    // the dialog reports a plain cancel with error 0.
    if (openDialogAnswers.empty()) {
        ADD_FAILURE() << "unexpected Open dialog";
        lastOpenDialogError = 0;
        return FALSE;
    }
    const OpenDialogAnswer answer = openDialogAnswers.front();
    openDialogAnswers.pop_front();
    // The error is set before any return, so a refusal and a success both leave the matching value
    // for AnswerCommonDialogError.
    lastOpenDialogError = answer.error;
    if (!answer.chosen) {
        return FALSE;
    }
    // Uses >= because the terminating null needs its own slot. With nMaxFile 32768, the longest
    // path accepted is 32767 characters.
    if (answer.path.size() >= dialog->nMaxFile) {
        ADD_FAILURE() << "the answer does not fit the dialog's buffer";
        return FALSE;
    }
    // The chosen path is written into the caller's buffer, as the real dialog does. The code under
    // test reads the result from there.
    std::copy(answer.path.begin(), answer.path.end(), dialog->lpstrFile);
    dialog->lpstrFile[answer.path.size()] = L'\0';
    return TRUE;
}

// Stands in for CommDlgExtendedError and reports the error of the most recent scripted dialog.
DWORD AnswerCommonDialogError() {
    return lastOpenDialogError;
}

// --- What the user does and sees ---------------------------------------------------------------

std::wstring ThisProgramPath() {
    // This test program's own path. Every helper-made application uses it as its executable, so
    // the check that the file exists passes.
    wchar_t path[MAX_PATH]{};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Arguments default to the files placeholder, so a made application passes the editor's argument
// rule unless a test says otherwise.
SendToApplication MakeApplication(const std::wstring& name, const std::wstring& arguments = L"%files%") {
    return SendToApplication{name, ThisProgramPath(), arguments};
}

AppState MakeLibraryWith(std::vector<SendToApplication> applications) {
    AppState state;
    state.sendToApplications = std::move(applications);
    return state;
}

// Names run "App 1" to "App count". A count of 0 gives an empty list, which the Add and Browse
// tests start from.
AppState MakeLibraryOf(int count) {
    std::vector<SendToApplication> applications;
    for (int i = 1; i <= count; ++i) {
        applications.push_back(MakeApplication(L"App " + std::to_wstring(i)));
    }
    return MakeLibraryWith(std::move(applications));
}

// Reads the stored library, not the list view, so it shows what the windows actually saved.
std::vector<std::wstring> ApplicationNames() {
    std::vector<std::wstring> names;
    for (const SendToApplication& application : currentLibrary.sendToApplications) {
        names.push_back(application.name);
    }
    return names;
}

// The selected rows; none once the window is gone.
std::vector<int> SelectedListRows() {
    // The null check matters because tests call this after the window has closed; the list handle
    // is then null.
    return SendToList() != nullptr ? GetSelectedRows(SendToList()) : std::vector<int>{};
}

HWND EditorControl(int id) {
    return GetDlgItem(SendToEditorWindow(), id);
}

void FillEditor(const std::wstring& name, const std::wstring& executable, const std::wstring& arguments) {
    SetWindowTextW(SendToEditorName(), name.c_str());
    SetWindowTextW(SendToEditorExecutable(), executable.c_str());
    SetWindowTextW(SendToEditorArguments(), arguments.c_str());
}

// Returns name, executable and arguments, in the same order that FillEditor takes them.
std::vector<std::wstring> EditorFields() {
    return {GetWindowTextOf(SendToEditorName()), GetWindowTextOf(SendToEditorExecutable()),
            GetWindowTextOf(SendToEditorArguments())};
}

// Add, Edit, Remove, move up, move down; Close is always enabled.
std::vector<bool> SettingsButtonStates() {
    // The button order matches the comment above, so expected vectors read Add, Edit, Remove, up,
    // down.
    std::vector<bool> states;
    for (HWND button :
         {SendToAddButton(), SendToEditButton(), SendToRemoveButton(), SendToMoveUpButton(), SendToMoveDownButton()}) {
        states.push_back(IsWindowEnabled(button) != FALSE);
    }
    return states;
}

int ColumnWidth(HWND listView, int column) {
    return static_cast<int>(SendMessageW(listView, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

// A double click at a point of the list's client area, as the mouse sends it.
void DoubleClickList(POINT point) {
    // MAKELPARAM packs client coordinates in the form mouse messages carry them.
    const LPARAM position = MAKELPARAM(point.x, point.y);
    // The release is posted, so it waits in the queue, while the double click is sent and handled
    // at once. The list therefore sees the release after the double click, in the order a mouse
    // produces them.
    PostMessageW(SendToList(), WM_LBUTTONUP, 0, position);
    SendMessageW(SendToList(), WM_LBUTTONDBLCLK, MK_LBUTTON, position);
}

POINT RowCentre(int row) {
    RECT bounds{};
    // For LVM_GETITEMRECT, the left member carries the part of the item wanted on input;
    // LVIR_LABEL asks for the label's rectangle.
    bounds.left = LVIR_LABEL;
    SendMessageW(SendToList(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    // Integer halving gives the middle pixel of the label, which lies inside the row the test
    // wants to hit.
    return POINT{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
}

// A point of the list below its last row.
POINT EmptyListPoint() {
    RECT client{};
    GetClientRect(SendToList(), &client);
    // A point 5 pixels above the client area's bottom. It misses every row only while the rows
    // leave room at the bottom of the list.
    return POINT{client.right / 2, client.bottom - 5};
}

// A control's place in its parent's client area and its size. ExpectLayout compares it with
// GetChildRect's result.
struct Box {
    int x;
    int y;
    int width;
    int height;
};

// name is printed with any failing comparison, so a wrong place points to the control by name.
struct ExpectedPlace {
    HWND control;
    const char* name;
    Box box;
};

// The size a window's layout has: its client area and what its scroll bars reach beyond it.
SIZE GetScrolledLayoutSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    // Starts from the client size. A shown scroll bar can only enlarge a dimension, never shrink
    // it.
    SIZE size{client.right, client.bottom};
    // The same check runs for both axes. Each tuple pairs a bar with its style bit and the SIZE
    // member it may widen.
    for (const auto& [bar, style, extent] : {std::tuple<int, LONG_PTR, LONG*>{SB_HORZ, WS_HSCROLL, &size.cx},
                                             std::tuple<int, LONG_PTR, LONG*>{SB_VERT, WS_VSCROLL, &size.cy}}) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE;
        // A bar counts only while its style bit is set. Its range nMax - nMin + 1 is the laid-out
        // extent, so a range of 0 to 527 reports a width of 528.
        if ((GetWindowLongPtrW(window, GWL_STYLE) & style) != 0 && GetScrollInfo(window, bar, &info)) {
            *extent = std::max<LONG>(*extent, info.nMax - info.nMin + 1);
        }
    }
    return size;
}

// All four measures of every control are checked, so one run reports every misplaced control, not
// just the first.
void ExpectLayout(const std::vector<ExpectedPlace>& expected) {
    for (const ExpectedPlace& e : expected) {
        const RECT actual = GetChildRect(e.control);
        EXPECT_EQ(actual.left, e.box.x) << e.name;
        EXPECT_EQ(actual.top, e.box.y) << e.name;
        EXPECT_EQ(actual.right - actual.left, e.box.width) << e.name << " width";
        EXPECT_EQ(actual.bottom - actual.top, e.box.height) << e.name << " height";
    }
}

// The main window with the scripted user and Open dialog; the windows' globals start null.
class SendToWindowsTest : public MainWindowTest {
protected:
    // The base SetUp runs first. The scripted dialog's globals are then emptied, because they
    // survive from earlier tests.
    void SetUp() override {
        MainWindowTest::SetUp();
        askedOpenDialogs.clear();
        openDialogAnswers.clear();
        lastOpenDialogError = 0;
        // Routes the windows' Open dialog and error calls through the seam to the scripted
        // versions, so no real dialog ever opens.
        uiSeam.getOpenFileName = AnswerOpenDialog;
        uiSeam.getCommonDialogError = AnswerCommonDialogError;
    }

    void TearDown() override {
        MainWindowTest::TearDown();
    }

    // Starts the program on library with a clean state, so every change below is the windows'.
    void StartLibrary(const AppState& library) {
        StartWith(library);
        appStateDirty = false;
    }

    // Chooses Settings > Send To Applications... and plays the steps, one per tick, while the
    // windows are open; returns when the window is closed again.
    void RunSendToWindow(std::vector<std::function<void()>> steps) {
        // The last argument is asked which window is in front: the editor while one exists,
        // otherwise the settings window.
        RunModalScript(CommandSendToApplications, std::move(steps),
                       [] { return SendToEditorWindow() != nullptr ? SendToEditorWindow() : SendToSettingsWindow(); });
    }
};

// Used as the last step of most scripts, so the window closes and RunSendToWindow returns.
const auto CloseSettings = [] { Click(SendToCloseButton()); };

// --- Opening, showing and closing --------------------------------------------------------------

TEST_F(SendToWindowsTest, TheWindowListsNamesAndExecutablesOverTheDisabledMainWindow) {
    // The blanks around " Tagger ", the space in the path and the quoted arguments check that the
    // list shows stored text unchanged.
    AppState library = MakeLibraryWith(
        {SendToApplication{L"Player", L"C:\\Apps\\player.exe", L"%files%"},
         SendToApplication{L" Tagger ", L"D:\\Tools\\tag ger.exe", L"--dir \"%folder%\""}});
    StartLibrary(library);

    RunSendToWindow({
        [&] {
            ASSERT_NE(SendToSettingsWindow(), nullptr);
            ExpectModalOverMainWindow(SendToSettingsWindow(), L"Send To Applications", 760, 460);

            EXPECT_EQ(GetColumnHeadings(SendToList()),
                      (std::vector<std::wstring>{L"Name", L"Executable", L"Arguments"}));
            EXPECT_EQ(GetListRows(SendToList(), 0), (std::vector<std::wstring>{L"Player", L" Tagger "}));
            EXPECT_EQ(GetListRows(SendToList(), 1),
                      (std::vector<std::wstring>{L"C:\\Apps\\player.exe", L"D:\\Tools\\tag ger.exe"}));
            EXPECT_TRUE(SelectedListRows().empty());
            EXPECT_EQ(GetSelectedSendToApplicationIndex(), -1);

            const std::vector<std::pair<HWND, std::wstring>> buttons{
                {SendToAddButton(), L"&Add"},        {SendToEditButton(), L"&Edit"},
                {SendToRemoveButton(), L"&Remove"},  {SendToMoveUpButton(), L"\u2191"},
                {SendToMoveDownButton(), L"\u2193"}, {SendToCloseButton(), L"&Close"}};
            for (const auto& [button, text] : buttons) {
                EXPECT_EQ(GetWindowTextOf(button), text);
                EXPECT_EQ(GetParent(button), SendToSettingsWindow());
            }
            // With nothing selected, only Add is enabled.
            EXPECT_EQ(SettingsButtonStates(), (std::vector<bool>{true, false, false, false, false}));
            EXPECT_TRUE(IsWindowEnabled(SendToCloseButton()));
            // The control ids resolve to the same handles that the accessors return.
            EXPECT_EQ(GetDlgItem(SendToSettingsWindow(), SendToListId), SendToList());
            EXPECT_EQ(GetDlgItem(SendToSettingsWindow(), SendToCloseButtonId), SendToCloseButton());

            // One row at a time: selecting a second row drops the first.
            SelectListRow(SendToList(), 0);
            SelectListRow(SendToList(), 1);
            EXPECT_EQ(SelectedListRows(), std::vector<int>{1});
            EXPECT_EQ(GetSelectedSendToApplicationIndex(), 1);
        },
        CloseSettings,
    });

    // Once the window closes, every handle the accessors return is null again.
    for (HWND handle : {SendToSettingsWindow(), SendToList(), SendToAddButton(), SendToEditButton(),
                        SendToRemoveButton(), SendToCloseButton(), SendToMoveUpButton(), SendToMoveDownButton()}) {
        EXPECT_EQ(handle, nullptr);
    }
    EXPECT_TRUE(IsWindowEnabled(GetMainWindow()));
    EXPECT_EQ(GetForegroundWindow(), GetMainWindow());
    EXPECT_EQ(GetSelectedSendToApplicationIndex(), -1) << "no list, no selection";
    EXPECT_FALSE(appStateDirty) << "looking changes nothing";
    EXPECT_TRUE(askedMessageBoxes.empty());
}

// Each program's arguments show in the list, and the editor says under the Arguments box which
// placeholders the arguments take, one line each, every one the rules accept.
TEST_F(SendToWindowsTest, TheListShowsTheArgumentsAndTheEditorListsThePlaceholders) {
    StartLibrary(MakeLibraryWith({SendToApplication{L"Player", L"C:\\Apps\\player.exe", L"/add %files%"},
                                  SendToApplication{L"Tagger", L"D:\\Tools\\tagger.exe", L"--dir \"%folder%\""}}));
    RunSendToWindow({
        [] {
            EXPECT_EQ(GetColumnHeadings(SendToList()),
                      (std::vector<std::wstring>{L"Name", L"Executable", L"Arguments"}));
            // Column 2 holds the stored arguments as typed, quotes included.
            EXPECT_EQ(GetListRows(SendToList(), 2), (std::vector<std::wstring>{L"/add %files%", L"--dir \"%folder%\""}));
            // The three columns share the list's width: no column runs past its right edge.
            RECT client{};
            GetClientRect(SendToList(), &client);
            // The sum of the three column widths must fit the client width; the arguments column
            // still gets at least 100.
            const int total = ColumnWidth(SendToList(), 0) + ColumnWidth(SendToList(), 1) + ColumnWidth(SendToList(), 2);
            EXPECT_LE(total, client.right);
            EXPECT_GE(ColumnWidth(SendToList(), 2), 100);
            Click(SendToAddButton());
        },
        [] {
            ASSERT_NE(SendToEditorWindow(), nullptr);
            const int lineIds[] = {SendToEditorPlaceholdersHeadingId, SendToEditorFilesPlaceholderId,
                                   SendToEditorFolderPlaceholderId};
            std::vector<std::wstring> lines;
            const RECT arguments = GetChildRect(SendToEditorArguments());
            const RECT ok = GetChildRect(EditorControl(SendToEditorOkId));
            // top follows the bottom of the previous line, so each line is checked to lie below
            // both the box and the line before it.
            LONG top = arguments.bottom;
            for (int id : lineIds) {
                HWND line = EditorControl(id);
                ASSERT_NE(line, nullptr) << id;
                lines.push_back(GetWindowTextOf(line));
                const RECT place = GetChildRect(line);
                EXPECT_EQ(place.left, arguments.left) << id << ": under the box, where the fields start";
                EXPECT_GE(place.top, top) << id << ": below the box and the line before";
                EXPECT_LE(place.bottom, ok.top) << id << ": above the buttons";
                EXPECT_GE(place.right - place.left, GetControlTextNeed(line).cx) << id << ": the whole line shows";
                top = place.bottom;
            }
            EXPECT_EQ(lines, (std::vector<std::wstring>{L"The arguments hold exactly one of these:",
                                                         L"%files%  the selected tracks' paths, each in quotes",
                                                         L"%folder%  the folder of the one selected track"}));
            // Every placeholder the rules accept is named at the start of its own line.
            for (const wchar_t* placeholder : {SendToFilesPlaceholder, SendToFolderPlaceholder}) {
                // A count of exactly one means each placeholder opens one line and is not
                // repeated.
                EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                        [&](const std::wstring& text) { return text.starts_with(placeholder); }),
                          1)
                    << placeholder;
            }
            Click(EditorControl(SendToEditorCancelId));
        },
        CloseSettings,
    });
}

TEST_F(SendToWindowsTest, TheKeyboardWorksTheWindowAsADialogBox) {
    StartLibrary(MakeLibraryOf(2));
    RunSendToWindow({
        [] {
            EXPECT_EQ(GetFocus(), SendToList()) << "the list has the focus first";
            // Keys are posted, not sent, so they go through the running loop's message handling as
            // a real key press would.
            PostMessageW(SendToList(), WM_KEYDOWN, VK_TAB, 1);
        },
        [] {
            EXPECT_EQ(GetFocus(), SendToAddButton()) << "Tab goes on to Add";
            // Enter presses the focused button...
            SelectListRow(SendToList(), 1);
            SetFocus(SendToRemoveButton());
            // No answers the Remove question, so App 2 stays and the window remains open for the
            // next step.
            messageBoxAnswers = {IDNO};
            PostMessageW(SendToRemoveButton(), WM_KEYDOWN, VK_RETURN, 1);
        },
        [] {
            ASSERT_EQ(askedMessageBoxes.size(), 1u);
            EXPECT_EQ(askedMessageBoxes[0].text, L"Remove \"App 2\" from Send To applications?");
            // ...and elsewhere the default button, Close.
            SetFocus(SendToList());
            // Enter on the list goes to the default button, Close. That ends this run, so no step
            // follows.
            PostMessageW(SendToList(), WM_KEYDOWN, VK_RETURN, 1);
        },
    });
    EXPECT_EQ(SendToSettingsWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetMainWindow()));

    // Esc and the close box close it too.
    RunSendToWindow({[] { PostMessageW(SendToList(), WM_KEYDOWN, VK_ESCAPE, 1); }});
    EXPECT_EQ(SendToSettingsWindow(), nullptr);
    RunSendToWindow({[] { SendMessageW(SendToSettingsWindow(), WM_SYSCOMMAND, SC_CLOSE, 0); }});
    EXPECT_EQ(SendToSettingsWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetMainWindow()));
    // Both applications remain, because the only Remove was answered No.
    EXPECT_EQ(currentLibrary.sendToApplications.size(), 2u);
}

TEST_F(SendToWindowsTest, TheSettingsLayoutFollowsTheClientArea) {
    StartLibrary(MakeLibraryOf(2));
    RunSendToWindow({
        [] {
            // At 700 x 400 the list is 700 - 2 * 12 = 676 wide and 338 high. The buttons sit 8
            // below it at 358, are 30 high and end 12 above the bottom (358 + 30 + 12 = 400). Add,
            // Edit and Remove step by 98 from the left. Close ends 12 from the right (598 + 90 =
            // 688), with the arrows 8 apart before it. At the least size of 528 x 142 the list is
            // 504 wide and 80 high.
            const struct {
                int width;
                int height;
                std::vector<ExpectedPlace> controls;
                int nameColumn;
                int executableColumn;
            } cases[] = {
                {700, 400,
                 {{SendToList(), "list", {12, 12, 676, 338}},
                  {SendToAddButton(), "Add", {12, 358, 90, 30}},
                  {SendToEditButton(), "Edit", {110, 358, 90, 30}},
                  {SendToRemoveButton(), "Remove", {208, 358, 90, 30}},
                  {SendToMoveUpButton(), "move up", {486, 358, 48, 30}},
                  {SendToMoveDownButton(), "move down", {542, 358, 48, 30}},
                  {SendToCloseButton(), "Close", {598, 358, 90, 30}}},
                 150, 309},
                // Too small for the buttons and the list's least height: laid out at 528 x 142, the
                // least size, and scrolled.
                {240, 50,
                 {{SendToList(), "list", {12, 12, 504, 80}},
                  {SendToMoveUpButton(), "move up", {314, 100, 48, 30}},
                  {SendToCloseButton(), "Close", {426, 100, 90, 30}}},
                 110, 227},
            };
            for (const auto& c : cases) {
                // Each case resizes the same window, so the layout must follow both growth and
                // shrinkage.
                ResizeClientArea(SendToSettingsWindow(), c.width, c.height);
                const SIZE layout = GetScrolledLayoutSize(SendToSettingsWindow());
                // Below 528 x 142 the layout keeps the least size, and the scroll bar ranges
                // report it.
                EXPECT_EQ(layout.cx, std::max(c.width, 528)) << c.width;
                EXPECT_EQ(layout.cy, std::max(c.height, 142)) << c.width;
                ExpectLayout(c.controls);
                EXPECT_EQ(ColumnWidth(SendToList(), 0), c.nameColumn) << c.width;
                EXPECT_EQ(ColumnWidth(SendToList(), 1), c.executableColumn) << c.width;
            }
        },
        CloseSettings,
    });
}

// --- Adding and editing ------------------------------------------------------------------------

TEST_F(SendToWindowsTest, AddingThroughTheEditorAppendsSelectsAndMarksTheStateDirty) {
    StartLibrary(MakeLibraryOf(2));
    const std::wstring program = ThisProgramPath();
    RunSendToWindow({
        [] {
            // Row 0 is selected first, to show that adding moves the selection to the new row.
            SelectListRow(SendToList(), 0);
            Click(SendToAddButton());
        },
        [&] {
            ASSERT_NE(SendToEditorWindow(), nullptr);
            EXPECT_EQ(GetWindowTextOf(SendToEditorWindow()), L"Add Send To Application");
            EXPECT_EQ(GetWindow(SendToEditorWindow(), GW_OWNER), SendToSettingsWindow());
            EXPECT_FALSE(IsWindowEnabled(SendToSettingsWindow()));
            // An index of -1 marks the editor as adding, not editing.
            EXPECT_EQ(SendToEditorIndex(), -1);
            EXPECT_EQ(EditorFields(), (std::vector<std::wstring>{L"", L"", L""}));
            EXPECT_EQ(GetFocus(), SendToEditorName());
            const std::vector<std::pair<int, std::wstring>> texts{
                {SendToEditorNameLabelId, L"Name:"}, {SendToEditorExecutableLabelId, L"Executable:"},
                {SendToEditorArgumentsLabelId, L"Arguments:"}, {SendToEditorBrowseId, L"&Browse..."},
                {SendToEditorOkId, L"OK"}, {SendToEditorCancelId, L"Cancel"}};
            for (const auto& [id, text] : texts) {
                EXPECT_EQ(GetWindowTextOf(EditorControl(id)), text) << id;
            }
            EXPECT_EQ(EditorControl(SendToEditorNameId), SendToEditorName());
            EXPECT_EQ(EditorControl(SendToEditorExecutableId), SendToEditorExecutable());
            EXPECT_EQ(EditorControl(SendToEditorArgumentsId), SendToEditorArguments());

            // Blanks around the name are the user's: stored as typed.
            FillEditor(L"  Echo  ", program, L"--add %files%");
            Click(EditorControl(SendToEditorOkId));
            // OK closes the editor during the click itself, before the next step runs.
            EXPECT_EQ(SendToEditorWindow(), nullptr);
        },
        [&] {
            EXPECT_TRUE(askedMessageBoxes.empty());
            ASSERT_EQ(currentLibrary.sendToApplications.size(), 3u);
            EXPECT_EQ(currentLibrary.sendToApplications[2],
                      (SendToApplication{L"  Echo  ", program, L"--add %files%"}));
            EXPECT_TRUE(appStateDirty);
            EXPECT_EQ(GetListRows(SendToList(), 0), (std::vector<std::wstring>{L"App 1", L"App 2", L"  Echo  "}));
            EXPECT_EQ(GetListItemText(SendToList(), 2, 1), program);
            EXPECT_EQ(SelectedListRows(), std::vector<int>{2});
            // The new row is last, so move down is disabled and everything else is enabled.
            EXPECT_EQ(SettingsButtonStates(), (std::vector<bool>{true, true, true, true, false}));
            EXPECT_TRUE(IsWindowEnabled(SendToSettingsWindow()));
            EXPECT_EQ(GetForegroundWindow(), SendToSettingsWindow());
            EXPECT_FALSE(IsWindowEnabled(GetMainWindow()));
            EXPECT_EQ(SendToEditorIndex(), -1) << "kept after the editor closed";
        },
        CloseSettings,
    });
    // Closing the settings window also leaves every editor handle null.
    for (HWND handle : {SendToEditorWindow(), SendToEditorName(), SendToEditorExecutable(), SendToEditorArguments()}) {
        EXPECT_EQ(handle, nullptr);
    }

    // The Track menu's Send To submenu shows the new list when it opens next.
    SendMessageW(GetMainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetTrackMenu()), 1);
    // The submenu has one item per application, in list order, with the new one last.
    ASSERT_EQ(GetMenuItemCount(GetTrackSendToMenu()), 3);
    EXPECT_EQ(GetMenuItemText(GetTrackSendToMenu(), 2, MF_BYPOSITION), L"  Echo  ");
}

TEST_F(SendToWindowsTest, EditingFillsTheFieldsAndReplacesTheRecordInPlace) {
    AppState library = MakeLibraryOf(3);
    // App 2 gets its own arguments, so the editor can be checked to show the stored record rather
    // than defaults.
    library.sendToApplications[1].arguments = L"\"%folder%\"";
    StartLibrary(library);
    const std::wstring program = ThisProgramPath();
    RunSendToWindow({
        [] {
            SelectListRow(SendToList(), 1);
            Click(SendToEditButton());
        },
        [&] {
            ASSERT_NE(SendToEditorWindow(), nullptr);
            EXPECT_EQ(GetWindowTextOf(SendToEditorWindow()), L"Edit Send To Application");
            EXPECT_EQ(SendToEditorIndex(), 1);
            // Edit fills all three fields from the stored record, executable and quotes included.
            EXPECT_EQ(EditorFields(), (std::vector<std::wstring>{L"App 2", program, L"\"%folder%\""}));
            // Unchanged: its own name is no duplicate.
            Click(EditorControl(SendToEditorOkId));
            EXPECT_EQ(SendToEditorWindow(), nullptr);
        },
        [&] {
            EXPECT_TRUE(askedMessageBoxes.empty());
            // An unchanged edit leaves the selection on the edited row.
            EXPECT_EQ(SelectedListRows(), std::vector<int>{1});
            // A double click on a row edits that row.
            SelectListRow(SendToList(), 2);
            // The double click lands on the centre of row 2's label, the row that was just
            // selected.
            DoubleClickList(RowCentre(2));
        },
        [&] {
            ASSERT_NE(SendToEditorWindow(), nullptr);
            EXPECT_EQ(SendToEditorIndex(), 2);
            EXPECT_EQ(GetWindowTextOf(SendToEditorWindow()), L"Edit Send To Application");
            EXPECT_EQ(GetWindowTextOf(SendToEditorName()), L"App 3");
            // Letter case of its own name may change.
            FillEditor(L"APP 3 ", program, L" %files% --queue");
            Click(EditorControl(SendToEditorOkId));
        },
        [&] {
            EXPECT_TRUE(askedMessageBoxes.empty());
            EXPECT_EQ(ApplicationNames(), (std::vector<std::wstring>{L"App 1", L"App 2", L"APP 3 "}));
            EXPECT_EQ(currentLibrary.sendToApplications[2].arguments, L" %files% --queue");
            EXPECT_EQ(GetListRows(SendToList(), 0), (std::vector<std::wstring>{L"App 1", L"App 2", L"APP 3 "}));
            EXPECT_EQ(SelectedListRows(), std::vector<int>{2});
            EXPECT_TRUE(appStateDirty);
        },
        CloseSettings,
    });
}

TEST_F(SendToWindowsTest, CancelTheCloseBoxAndEscapeLeaveTheListAsItWas) {
    StartLibrary(MakeLibraryOf(2));
    // A fresh copy of the same two applications, to compare against after each way of leaving.
    const std::vector<SendToApplication> before = MakeLibraryOf(2).sendToApplications;
    // The three ways of leaving the editor without saving: the Cancel button, the close box, and
    // Escape posted as a key press.
    const std::vector<std::function<void()>> ways{
        [] { Click(EditorControl(SendToEditorCancelId)); },
        [] { SendMessageW(SendToEditorWindow(), WM_SYSCOMMAND, SC_CLOSE, 0); },
        [] { PostMessageW(SendToEditorName(), WM_KEYDOWN, VK_ESCAPE, 1); },
    };
    for (const auto& leave : ways) {
        RunSendToWindow({
            [] {
                SelectListRow(SendToList(), 0);
                Click(SendToEditButton());
            },
            [&] {
                ASSERT_NE(SendToEditorWindow(), nullptr);
                FillEditor(L"Changed", L"C:\\nowhere.exe", L"%files%");
                // The fields hold a changed record when the editor is left, so any save would show
                // up in the list.
                leave();
            },
            [] {
                EXPECT_EQ(SendToEditorWindow(), nullptr);
                EXPECT_TRUE(IsWindowEnabled(SendToSettingsWindow()));
                EXPECT_EQ(GetForegroundWindow(), SendToSettingsWindow());
                EXPECT_EQ(GetListRows(SendToList(), 0), (std::vector<std::wstring>{L"App 1", L"App 2"}));
            },
            CloseSettings,
        });
        // Checked after every way, because each run starts from the library left by the one
        // before.
        EXPECT_EQ(currentLibrary.sendToApplications, before);
        EXPECT_FALSE(appStateDirty);
        EXPECT_TRUE(askedMessageBoxes.empty());
    }
}

TEST_F(SendToWindowsTest, TabGoesThroughTheFieldsInOrderAndEnterInAFieldPressesOk) {
    // An empty library, so the new record is the only one afterwards.
    StartLibrary(MakeLibraryOf(0));
    const std::wstring program = ThisProgramPath();
    RunSendToWindow({
        [] { Click(SendToAddButton()); },
        [] {
            EXPECT_EQ(GetFocus(), SendToEditorName());
            PostMessageW(SendToEditorName(), WM_KEYDOWN, VK_TAB, 1);
        },
        [] {
            EXPECT_EQ(GetFocus(), SendToEditorExecutable());
            PostMessageW(SendToEditorExecutable(), WM_KEYDOWN, VK_TAB, 1);
        },
        [] {
            EXPECT_EQ(GetFocus(), SendToEditorArguments());
            PostMessageW(SendToEditorArguments(), WM_KEYDOWN, VK_TAB, 1);
        },
        [&] {
            // Browse comes after the three fields in Tab order. Enter in the arguments field then
            // presses OK.
            EXPECT_EQ(GetFocus(), EditorControl(SendToEditorBrowseId));
            FillEditor(L"Keyboard", program, L"%files%");
            SetFocus(SendToEditorArguments());
            PostMessageW(SendToEditorArguments(), WM_KEYDOWN, VK_RETURN, 1);
        },
        [] { EXPECT_EQ(SendToEditorWindow(), nullptr); },
        CloseSettings,
    });
    EXPECT_EQ(ApplicationNames(), std::vector<std::wstring>{L"Keyboard"});
}

TEST_F(SendToWindowsTest, AFailedCheckShowsItsMessageAndKeepsTheEditorWithTheInput) {
    AppState library = MakeLibraryOf(1);
    // The only name becomes "Player", so "pLAYER" can check that names are compared without regard
    // to case.
    library.sendToApplications[0].name = L"Player";
    StartLibrary(library);
    const std::wstring program = ThisProgramPath();
    RunSendToWindow({
        [] { Click(SendToAddButton()); },
        [&] {
            ASSERT_NE(SendToEditorWindow(), nullptr);
            // Each case breaks one rule. The name check is blind to case, but the placeholder
            // check is not, so "%FILES%" fails. A leading blank on the executable makes it a
            // missing file, so the field is not trimmed. Holding both placeholders fails like
            // holding neither.
            const struct {
                std::wstring name;
                std::wstring executable;
                std::wstring arguments;
                const wchar_t* message;
            } cases[] = {
                {L"", program, L"%files%", L"Name is required."},
                {L" \t ", program, L"%files%", L"Name is required."},
                {L"pLAYER", program, L"%files%", L"Application names must be unique."},
                {L"Other", L"  ", L"%files%", L"Executable is required."},
                {L"Other", program + L".missing", L"%files%", L"Executable must be an existing file."},
                {L"Other", L" " + program, L"%files%", L"Executable must be an existing file."},
                {L"Other", program, L"   ",
                 L"Arguments are required: they hold %files% or %folder%, as listed under the box."},
                {L"Other", program, L"%FILES%", L"Arguments must contain exactly one of:\n%files%\n%folder%"},
                {L"Other", program, L"%files% %folder%", L"Arguments must contain exactly one of:\n%files%\n%folder%"},
            };
            for (const auto& c : cases) {
                // Cleared per case, so each case must raise exactly one message box of its own.
                askedMessageBoxes.clear();
                FillEditor(c.name, c.executable, c.arguments);
                Click(EditorControl(SendToEditorOkId));
                ASSERT_EQ(askedMessageBoxes.size(), 1u) << ::testing::PrintToString(c.message);
                EXPECT_EQ(askedMessageBoxes[0].text, c.message);
                EXPECT_EQ(askedMessageBoxes[0].caption, L"Send To Applications");
                EXPECT_EQ(askedMessageBoxes[0].owner, SendToEditorWindow());
                EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_ICONINFORMATION | MB_OK));
                // The editor stays open after a refused OK, and the typed fields come back
                // unchanged.
                ASSERT_NE(SendToEditorWindow(), nullptr) << "the editor stays open";
                EXPECT_EQ(EditorFields(), (std::vector<std::wstring>{c.name, c.executable, c.arguments}));
            }
            // Nothing is stored and nothing is marked dirty while every check fails.
            EXPECT_EQ(ApplicationNames(), std::vector<std::wstring>{L"Player"});
            EXPECT_FALSE(appStateDirty);

            // Put right, the same editor stores it.
            askedMessageBoxes.clear();
            // The same editor now accepts a valid record, stores it and closes.
            FillEditor(L"Other", program, L"%folder%");
            Click(EditorControl(SendToEditorOkId));
            EXPECT_TRUE(askedMessageBoxes.empty());
            EXPECT_EQ(SendToEditorWindow(), nullptr);
        },
        CloseSettings,
    });
    EXPECT_EQ(ApplicationNames(), (std::vector<std::wstring>{L"Player", L"Other"}));
}

// --- The limit of fifteen ----------------------------------------------------------------------

TEST_F(SendToWindowsTest, FifteenApplicationsDisableAddAndRefuseEveryWayToAddMore) {
    // 14 applications, so exactly one more can be added before the limit.
    StartLibrary(MakeLibraryOf(14));
    const std::wstring program = ThisProgramPath();
    RunSendToWindow({
        [] {
            EXPECT_TRUE(IsWindowEnabled(SendToAddButton()));
            Click(SendToAddButton());
        },
        [&] {
            FillEditor(L"Fifteenth", program, L"%files%");
            Click(EditorControl(SendToEditorOkId));
        },
        [] {
            ASSERT_EQ(currentLibrary.sendToApplications.size(), 15u);
            EXPECT_FALSE(IsWindowEnabled(SendToAddButton()));
            // The command itself, and a double click with nothing selected, open nothing.
            SendMessageW(SendToSettingsWindow(), WM_COMMAND, MAKEWPARAM(SendToAddButtonId, BN_CLICKED),
                         reinterpret_cast<LPARAM>(SendToAddButton()));
            EXPECT_EQ(SendToEditorWindow(), nullptr);
            LVITEMW none{};
            none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            // Index -1 applies the state to every item. A state of 0 under this mask clears both
            // selection and focus.
            SendMessageW(SendToList(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
            ASSERT_TRUE(SelectedListRows().empty());
            // With nothing selected, a double click on empty space would otherwise open an Add
            // editor.
            DoubleClickList(EmptyListPoint());
        },
        [] {
            EXPECT_EQ(SendToEditorWindow(), nullptr);
            // Calling the function directly with -1 is refused the same way at the limit.
            ShowSendToApplicationEditor(-1);
            EXPECT_EQ(SendToEditorWindow(), nullptr);
            // Editing any of the fifteen is still fine.
            SelectListRow(SendToList(), 14);
            Click(SendToEditButton());
        },
        [] {
            ASSERT_NE(SendToEditorWindow(), nullptr);
            SetWindowTextW(SendToEditorName(), L"Last");
            Click(EditorControl(SendToEditorOkId));
            EXPECT_EQ(SendToEditorWindow(), nullptr);
        },
        CloseSettings,
    });
    EXPECT_TRUE(askedMessageBoxes.empty());
    ASSERT_EQ(currentLibrary.sendToApplications.size(), 15u);
    EXPECT_EQ(currentLibrary.sendToApplications[13].name, L"App 14");
    EXPECT_EQ(currentLibrary.sendToApplications[14].name, L"Last");
}

TEST_F(SendToWindowsTest, AnEditorForANewApplicationIsRefusedWhenTheListFillsMeanwhile) {
    StartLibrary(MakeLibraryOf(14));
    const std::wstring program = ThisProgramPath();
    RunSendToWindow({
        [] { Click(SendToAddButton()); },
        [&] {
            // The list reaches 15 behind the open editor's back, so the limit is checked again
            // when OK is pressed, not only when the editor opens.
            currentLibrary.sendToApplications.push_back(MakeApplication(L"Sneaked in"));
            FillEditor(L"Sixteenth", program, L"%files%");
            Click(EditorControl(SendToEditorOkId));
            ASSERT_EQ(askedMessageBoxes.size(), 1u);
            // The refusal is shown, and the editor stays open until it is cancelled.
            EXPECT_EQ(askedMessageBoxes[0].text, L"Up to 15 applications can be registered.");
            ASSERT_NE(SendToEditorWindow(), nullptr);
            Click(EditorControl(SendToEditorCancelId));
        },
        CloseSettings,
    });
    // 14 plus the one added behind the editor's back; the editor's record was not stored.
    EXPECT_EQ(currentLibrary.sendToApplications.size(), 15u);
}

TEST_F(SendToWindowsTest, ADoubleClickWithNothingSelectedAddsAndOpensOnlyValidEditors) {
    StartLibrary(MakeLibraryOf(1));
    RunSendToWindow({
        [] {
            ASSERT_TRUE(SelectedListRows().empty());
            // With nothing selected, a double click on empty space opens the Add editor.
            DoubleClickList(EmptyListPoint());
        },
        [] {
            ASSERT_NE(SendToEditorWindow(), nullptr);
            EXPECT_EQ(GetWindowTextOf(SendToEditorWindow()), L"Add Send To Application");
            EXPECT_EQ(SendToEditorIndex(), -1);
            // A second editor never opens over the first.
            ShowSendToApplicationEditor(0);
            EXPECT_EQ(SendToEditorIndex(), -1);
            Click(EditorControl(SendToEditorCancelId));
        },
        [] {
            // Indexes outside the list open nothing and leave the last index alone.
            for (int index : {-2, 1, 7}) {
                ShowSendToApplicationEditor(index);
                EXPECT_EQ(SendToEditorWindow(), nullptr) << index;
                EXPECT_EQ(SendToEditorIndex(), -1) << index;
            }
        },
        CloseSettings,
    });
    EXPECT_EQ(currentLibrary.sendToApplications.size(), 1u);
}

// --- Removing ----------------------------------------------------------------------------------

TEST_F(SendToWindowsTest, RemovingAsksFirstAndSelectsTheRowThatTakesItsPlace) {
    StartLibrary(MakeLibraryWith({MakeApplication(L"A"), MakeApplication(L"B"), MakeApplication(L"C")}));
    RunSendToWindow({
        [] {
            // No keeps it.
            SelectListRow(SendToList(), 2);
            messageBoxAnswers = {IDNO};
            Click(SendToRemoveButton());
            ASSERT_EQ(askedMessageBoxes.size(), 1u);
            EXPECT_EQ(askedMessageBoxes[0].text, L"Remove \"C\" from Send To applications?");
            EXPECT_EQ(askedMessageBoxes[0].caption, L"Send To Applications");
            EXPECT_EQ(askedMessageBoxes[0].owner, SendToSettingsWindow());
            // The question asks Yes or No, and the second button, No, is the default.
            EXPECT_EQ(askedMessageBoxes[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
            EXPECT_EQ(ApplicationNames(), (std::vector<std::wstring>{L"A", L"B", L"C"}));
            EXPECT_EQ(SelectedListRows(), std::vector<int>{2});
            EXPECT_FALSE(appStateDirty);

            // Yes on the last row: the new last row is selected.
            messageBoxAnswers = {IDYES};
            Click(SendToRemoveButton());
            EXPECT_EQ(ApplicationNames(), (std::vector<std::wstring>{L"A", L"B"}));
            EXPECT_EQ(GetListRows(SendToList(), 0), (std::vector<std::wstring>{L"A", L"B"}));
            EXPECT_EQ(SelectedListRows(), std::vector<int>{1});
            EXPECT_TRUE(appStateDirty);

            // The first row: the row after it moves up into the selection.
            SelectListRow(SendToList(), 0);
            messageBoxAnswers = {IDYES};
            Click(SendToRemoveButton());
            EXPECT_EQ(ApplicationNames(), std::vector<std::wstring>{L"B"});
            EXPECT_EQ(SelectedListRows(), std::vector<int>{0});

            // The only row: nothing is left to select or act on.
            messageBoxAnswers = {IDYES};
            Click(SendToRemoveButton());
            EXPECT_TRUE(currentLibrary.sendToApplications.empty());
            EXPECT_TRUE(GetListRows(SendToList()).empty());
            EXPECT_EQ(SettingsButtonStates(), (std::vector<bool>{true, false, false, false, false}));
            EXPECT_EQ(GetFocus(), SendToList()) << "the disabled button hands the focus to the list";

            // Nothing selected: nothing asked.
            askedMessageBoxes.clear();
            // Called directly, because the Remove button is disabled once the list is empty.
            RemoveSelectedSendToApplication(SendToSettingsWindow());
            EXPECT_TRUE(askedMessageBoxes.empty());
        },
        CloseSettings,
    });
}

// --- Reordering --------------------------------------------------------------------------------

TEST_F(SendToWindowsTest, MovingSwapsWithTheNeighbourKeepsTheSelectionAndStopsAtTheEdges) {
    StartLibrary(MakeLibraryWith({MakeApplication(L"A"), MakeApplication(L"B"), MakeApplication(L"C")}));
    RunSendToWindow({
        [] {
            SelectListRow(SendToList(), 0);
            EXPECT_EQ(SettingsButtonStates(), (std::vector<bool>{true, true, true, false, true}));
            SelectListRow(SendToList(), 1);
            EXPECT_EQ(SettingsButtonStates(), (std::vector<bool>{true, true, true, true, true}));
            SelectListRow(SendToList(), 2);
            EXPECT_EQ(SettingsButtonStates(), (std::vector<bool>{true, true, true, true, false}));

            SelectListRow(SendToList(), 0);
            Click(SendToMoveDownButton());
            EXPECT_EQ(ApplicationNames(), (std::vector<std::wstring>{L"B", L"A", L"C"}));
            EXPECT_EQ(GetListRows(SendToList(), 0), (std::vector<std::wstring>{L"B", L"A", L"C"}));
            EXPECT_EQ(SelectedListRows(), std::vector<int>{1});
            EXPECT_TRUE(appStateDirty);

            Click(SendToMoveDownButton());
            EXPECT_EQ(ApplicationNames(), (std::vector<std::wstring>{L"B", L"C", L"A"}));
            EXPECT_EQ(SelectedListRows(), std::vector<int>{2});
            EXPECT_EQ(SettingsButtonStates(), (std::vector<bool>{true, true, true, true, false}));
            EXPECT_EQ(GetFocus(), SendToList()) << "the disabled button hands the focus to the list";

            // Past the edge, or by more than one step, nothing moves.
            appStateDirty = false;
            // On the last row, moving down is past the edge, and -2 is more than one step; neither
            // moves anything or marks the state dirty.
            MoveSelectedSendToApplication(1);
            MoveSelectedSendToApplication(-2);
            EXPECT_EQ(ApplicationNames(), (std::vector<std::wstring>{L"B", L"C", L"A"}));
            EXPECT_FALSE(appStateDirty);

            Click(SendToMoveUpButton());
            Click(SendToMoveUpButton());
            EXPECT_EQ(ApplicationNames(), (std::vector<std::wstring>{L"A", L"B", L"C"}));
            EXPECT_EQ(SelectedListRows(), std::vector<int>{0});
            EXPECT_EQ(SettingsButtonStates(), (std::vector<bool>{true, true, true, false, true}));
            // On the first row, moving up is past the edge, and the order stays.
            MoveSelectedSendToApplication(-1);
            EXPECT_EQ(ApplicationNames(), (std::vector<std::wstring>{L"A", L"B", L"C"}));
        },
        CloseSettings,
    });
    // The menus follow the new order.
    SendMessageW(GetMainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetTrackMenu()), 1);
    // Looks the item up by command id. The base id carries "A", the first application in the new
    // order.
    EXPECT_EQ(GetMenuItemText(GetTrackSendToMenu(), SendToApplicationCommandBase, MF_BYCOMMAND), L"A");
}

// --- Browse ------------------------------------------------------------------------------------

TEST_F(SendToWindowsTest, BrowseAsksForAnApplicationAndPutsTheChoiceInTheExecutableField) {
    StartLibrary(MakeLibraryOf(0));
    RunSendToWindow({
        [] { Click(SendToAddButton()); },
        [] {
            ASSERT_NE(SendToEditorWindow(), nullptr);
            HWND browse = EditorControl(SendToEditorBrowseId);
            SetWindowTextW(SendToEditorExecutable(), L"C:\\Old\\player.exe");
            // One reply that chooses a path. A path with a space checks that the choice is put
            // into the field unquoted.
            openDialogAnswers = {{true, L"D:\\New Apps\\tagger.exe", 0}};
            Click(browse);
            ASSERT_EQ(askedOpenDialogs.size(), 1u);
            const AskedOpenDialog& asked = askedOpenDialogs[0];
            EXPECT_EQ(asked.owner, SendToEditorWindow());
            EXPECT_EQ(asked.initialFile, L"C:\\Old\\player.exe");
            using namespace std::string_literals;
            // The s suffix makes a std::wstring that keeps the embedded nulls, matching what
            // ReadDoubleNullTerminated returns.
            EXPECT_EQ(asked.filter, L"Applications (*.exe)\0*.exe\0All Files (*.*)\0*.*\0"s);
            EXPECT_EQ(asked.title, L"Select Application");
            EXPECT_EQ(asked.defaultExtension, L"exe");
            EXPECT_EQ(asked.flags, 0x1804u);
            // A buffer of 32768 characters, so a starting text must be at most 32767 characters
            // long to be handed over.
            EXPECT_EQ(asked.maximumFile, 32768u);
            EXPECT_EQ(asked.filterIndex, 0u);
            EXPECT_EQ(GetWindowTextOf(SendToEditorExecutable()), L"D:\\New Apps\\tagger.exe");

            // Cancel, or a dialog that fails, changes nothing and says nothing.
            const struct {
                DWORD error;
                const char* what;
            } refusals[] = {{0, "cancelled"}, {CDERR_DIALOGFAILURE, "failed"}, {FNERR_BUFFERTOOSMALL, "too small"}};
            for (const auto& refusal : refusals) {
                askedOpenDialogs.clear();
                openDialogAnswers = {{false, L"", refusal.error}};
                Click(browse);
                EXPECT_EQ(askedOpenDialogs.size(), 1u) << refusal.what;
                EXPECT_EQ(GetWindowTextOf(SendToEditorExecutable()), L"D:\\New Apps\\tagger.exe") << refusal.what;
            }
            EXPECT_TRUE(askedMessageBoxes.empty());
            ASSERT_NE(SendToEditorWindow(), nullptr);
            Click(EditorControl(SendToEditorCancelId));
        },
        CloseSettings,
    });
    EXPECT_TRUE(currentLibrary.sendToApplications.empty());
}

TEST_F(SendToWindowsTest, BrowseStartsAfreshWhenTheTypedTextIsNoFileName) {
    StartLibrary(MakeLibraryOf(0));
    RunSendToWindow({
        [] { Click(SendToAddButton()); },
        [] {
            HWND browse = EditorControl(SendToEditorBrowseId);
            // The dialog refuses a text like this one before it opens; the user still gets to choose.
            SetWindowTextW(SendToEditorExecutable(), L"\"C:\\Apps\\player.exe\"");
            // Two replies are queued: the refusal of the quoted text, then the user's choice from
            // a second dialog started empty.
            openDialogAnswers = {{false, L"", FNERR_INVALIDFILENAME}, {true, L"C:\\Apps\\player.exe", 0}};
            Click(browse);
            ASSERT_EQ(askedOpenDialogs.size(), 2u);
            EXPECT_EQ(askedOpenDialogs[0].initialFile, L"\"C:\\Apps\\player.exe\"");
            EXPECT_EQ(askedOpenDialogs[1].initialFile, L"");
            EXPECT_EQ(GetWindowTextOf(SendToEditorExecutable()), L"C:\\Apps\\player.exe");

            // A text too long for the dialog's buffer is not handed to it.
            askedOpenDialogs.clear();
            // 32768 characters plus the terminator do not fit the 32768-character buffer, so the
            // dialog starts empty instead.
            const std::wstring tooLong(32768, L'x');
            SetWindowTextW(SendToEditorExecutable(), tooLong.c_str());
            openDialogAnswers = {{false, L"", 0}};
            Click(browse);
            ASSERT_EQ(askedOpenDialogs.size(), 1u);
            EXPECT_EQ(askedOpenDialogs[0].initialFile, L"");
            // The typed text stays in the field even though it was not passed to the dialog.
            EXPECT_EQ(GetWindowTextLengthW(SendToEditorExecutable()), 32768);
            Click(EditorControl(SendToEditorCancelId));
        },
        CloseSettings,
    });
}

// --- Layout of the editor ----------------------------------------------------------------------

TEST_F(SendToWindowsTest, TheEditorOpensCentredOnTheWindowAndLaysOutItsRows) {
    StartLibrary(MakeLibraryOf(1));
    RunSendToWindow({
        [] { Click(SendToAddButton()); },
        [] {
            ASSERT_NE(SendToEditorWindow(), nullptr);
            RECT owner{};
            RECT rect{};
            GetWindowRect(SendToSettingsWindow(), &owner);
            GetWindowRect(SendToEditorWindow(), &rect);
            EXPECT_EQ(rect.right - rect.left, 650);
            EXPECT_EQ(rect.bottom - rect.top, 260);
            // The editor is centred on the settings window; the halves use integer division of the
            // size difference.
            EXPECT_EQ(rect.left, owner.left + (owner.right - owner.left - 650) / 2);
            EXPECT_EQ(rect.top, owner.top + (owner.bottom - owner.top - 260) / 2);
            const LONG_PTR style = GetWindowLongPtrW(SendToEditorWindow(), GWL_STYLE);
            // The frame is resizable, but there are no minimise or maximise boxes.
            EXPECT_NE(style & WS_THICKFRAME, 0);
            EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);

            const struct {
                int width;
                int height;
                std::vector<ExpectedPlace> controls;
            } cases[] = {
                // Rows of 25 at 14, 51 and 88: each caption's line of 13 is centred on its row, as
                // Browse's text is, and each field's text, 3 inside its top, stands level with it.
                // The placeholders' three lines of 13 under the Arguments box, 4 below it, and the
                // buttons 12 under them: 210 is the least height.
                {600, 210,
                 {{EditorControl(SendToEditorNameLabelId), "Name caption", {14, 20, 82, 13}},
                  {SendToEditorName(), "name", {96, 17, 490, 21}},
                  {EditorControl(SendToEditorExecutableLabelId), "Executable caption", {14, 57, 82, 13}},
                  {SendToEditorExecutable(), "executable", {96, 54, 396, 21}},
                  {EditorControl(SendToEditorBrowseId), "Browse", {498, 51, 88, 25}},
                  {EditorControl(SendToEditorArgumentsLabelId), "Arguments caption", {14, 94, 82, 13}},
                  {SendToEditorArguments(), "arguments", {96, 91, 490, 21}},
                  {EditorControl(SendToEditorOkId), "OK", {420, 168, 78, 28}},
                  {EditorControl(SendToEditorCancelId), "Cancel", {504, 168, 82, 28}}}},
            };
            for (const auto& c : cases) {
                // After the resize the client area must match exactly, so the places below are
                // measured against a known size.
                ResizeClientArea(SendToEditorWindow(), c.width, c.height);
                RECT client{};
                GetClientRect(SendToEditorWindow(), &client);
                ASSERT_EQ(client.right, c.width);
                ASSERT_EQ(client.bottom, c.height);
                ExpectLayout(c.controls);
            }
            // Narrow and low: the window scrolls a layout whose fields keep at least their least
            // widths (80, and 40 for the executable beside Browse), with the buttons at its
            // bottom-right corner.
            ResizeClientArea(SendToEditorWindow(), 150, 160);
            // Both scroll bars appear, because the client area is below the least size on both
            // axes.
            EXPECT_NE(GetWindowLongPtrW(SendToEditorWindow(), GWL_STYLE) & WS_HSCROLL, 0);
            EXPECT_NE(GetWindowLongPtrW(SendToEditorWindow(), GWL_STYLE) & WS_VSCROLL, 0);
            const SIZE layout = GetScrolledLayoutSize(SendToEditorWindow());
            EXPECT_EQ(layout.cy, 210);
            // The field width comes from the laid-out width less the left column of 96 and the
            // right margin of 14.
            const int fieldWidth = layout.cx - 96 - 14;
            // The executable field keeps its least width of 80, plus the 6 gap and Browse's 88, so
            // the name field is never narrower than 174.
            EXPECT_GE(fieldWidth, 80 + 6 + 88);
            // In the narrow layout the executable field shrinks by Browse and its gap, Browse
            // stays at the field's right end, and OK and Cancel keep their 14 and 6 gaps from the
            // layout's right edge.
            ExpectLayout({{SendToEditorName(), "narrow name", {96, 17, fieldWidth, 21}},
                          {SendToEditorExecutable(), "narrow executable", {96, 54, fieldWidth - 88 - 6, 21}},
                          {EditorControl(SendToEditorBrowseId), "narrow Browse", {96 + fieldWidth - 88, 51, 88, 25}},
                          {EditorControl(SendToEditorOkId), "narrow OK", {layout.cx - 14 - 82 - 6 - 78, 168, 78, 28}},
                          {EditorControl(SendToEditorCancelId), "narrow Cancel", {layout.cx - 14 - 82, 168, 82, 28}}});
            Click(EditorControl(SendToEditorCancelId));
        },
        CloseSettings,
    });
}

}  // namespace
