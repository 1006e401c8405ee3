/*
 * Plays a long seeded run of random user actions on the main window and its secondary windows.
 * After each action it checks the model's invariants, that the panes and status line show the
 * model, and that the undo history matches what the test saw; at intervals it also checks that the
 * state file reads back as the session. Message boxes, task dialogs and file dialogs go through
 * uiSeam to answerers that reply at random or from queued answers. Secondary windows run their own
 * modal loops, so their actions are played from a thread timer that ticks inside those loops.
 */
#include "main_window_fixture.h"
#include "secondary_window_access.h"

#include "library/track_editing.h"
#include "library/missing_tracks.h"
#include "main/panes/missing_check.h"
#include "main/panes/track_clipboard.h"
#include "main/session/app_session.h"
#include "main/windows/organizer_window.h"
#include "main/windows/send_to_windows.h"
#include "main/app/startup.h"
#include "main/windows/track_columns_window.h"
#include "main/win32/ui_seam.h"
#include "support/test_files.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <deque>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// A user at random: many thousands of menu commands, keys, clicks, drops, imports and edits in the
// secondary windows, each followed by a check that the model is sound and the window shows it.
// The seed is fixed, so a failure repeats; VELMORA_RANDOM_SEED and VELMORA_RANDOM_STEPS change
// the run. A failure (or a crash) prints the seed, the step and the last actions.

namespace {

namespace fs = std::filesystem;

// The seed and step count used when the environment gives none, or gives one that
// ReadNumberFromEnvironment rejects.
constexpr unsigned DefaultSeed = 20261216;
constexpr long DefaultSteps = 20000;
// The number of recent actions that DescribeRun prints.
constexpr std::size_t RememberedActions = 20;
// Steps between forced saves and state-file comparisons in the main loop.
constexpr long StateFileCheckInterval = 250;
// Small enough for cheap checks, large enough for scrolling lists and interesting moves.
constexpr std::size_t MaximumTracks = 40;
// Caps that the adding actions check first, which keeps the library small.
constexpr std::size_t MaximumPlaylists = 14;
constexpr std::size_t MaximumGroups = 8;

// --- The run: its random source, its log and its first failure ---------------------------------

std::mt19937 engine;
// runSeed is kept for the reports; stepNumber counts BeginAction calls, so it also counts actions
// that stopped early at a cap.
unsigned runSeed = DefaultSeed;
long stepNumber = 0;
std::deque<std::string> recentActions;
// Empty while nothing has failed; Fail keeps only the first problem.
std::string firstFailure;
// The answers given to message boxes since the last clear.
std::vector<int> givenAnswers;

// Uniform over [0, count - 1]. A count of 0 or 1 gives 0 without drawing, so Pick(0) is 0 and uses
// no randomness, which keeps a seeded run's later draws unchanged.
int Pick(int count) {
    return count <= 1 ? 0 : std::uniform_int_distribution<int>(0, count - 1)(engine);
}

// Pick(100) gives 0 to 99, so Chance(30) is true for 30 of the 100 values and Chance(0) is never
// true.
bool Chance(int percent) {
    return Pick(100) < percent;
}

// Converts to UTF-8 for the logs in two calls: the first, with no buffer, returns the byte count,
// and the second fills a string of that size. A count of 0 gives an empty string.
std::string Narrow(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string result(static_cast<std::size_t>(std::max(0, length)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length, nullptr,
                        nullptr);
    return result;
}

std::string Quoted(const std::wstring& text) {
    // Keeps the first 60 characters and turns bytes below 0x20 into '?' so that a log entry stays
    // on one line; UTF-8 continuation bytes are 0x80 or above and stay as they are. A longer text
    // gets "..." before the closing quote.
    std::string shown = Narrow(text.substr(0, 60));
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20) {
            c = '?';
        }
    }
    return "\"" + shown + (text.size() > 60 ? "...\"" : "\"");
}

// Where the run's time goes, by kind of action (checks included), printed at the end.
struct ActionTime {
    // Calls and total seconds for one kind of action.
    long count = 0;
    double seconds = 0;
};
// Keyed by action name. An action may rename timedAction partway through, for example to "select
// tracks: click", so that clicks are timed apart from key presses.
std::map<std::string, ActionTime> actionTimes;
std::string timedAction;
std::chrono::steady_clock::time_point timedActionStart;

// Adds the time since timedActionStart to the named entry and clears the name, so a second call
// before the next BeginAction adds nothing.
void StopTimingAction() {
    const auto now = std::chrono::steady_clock::now();
    if (!timedAction.empty()) {
        ActionTime& time = actionTimes[timedAction];
        ++time.count;
        time.seconds += std::chrono::duration<double>(now - timedActionStart).count();
    }
    timedAction.clear();
}

// Ends the timing of the previous action, starts timing this one, counts the step and logs it,
// dropping the oldest entries beyond RememberedActions.
void BeginAction(const std::string& name) {
    StopTimingAction();
    timedAction = name;
    timedActionStart = std::chrono::steady_clock::now();
    ++stepNumber;
    recentActions.push_back("step " + std::to_string(stepNumber) + ": " + name);
    while (recentActions.size() > RememberedActions) {
        recentActions.pop_front();
    }
}

// Adds a detail to the current action.
void Note(const std::string& detail) {
    // Appends to the most recent log entry; before the first BeginAction there is none, and the
    // detail is dropped.
    if (!recentActions.empty()) {
        recentActions.back() += "; " + detail;
    }
}

// Later problems are ignored; the main loop stops at the next check of Failed.
void Fail(const std::string& problem) {
    if (firstFailure.empty()) {
        firstFailure = problem;
    }
}

// Also true after a googletest expectation fails inside a fixture helper, so those failures stop
// the run too.
bool Failed() {
    return !firstFailure.empty() || ::testing::Test::HasFailure();
}

// The report gives the seed as the environment setting that reruns it, then the logged actions,
// oldest first.
std::string DescribeRun() {
    std::ostringstream text;
    text << "seed " << runSeed << " (VELMORA_RANDOM_SEED=" << runSeed << "), step " << stepNumber
         << "\nlast actions:\n";
    for (const std::string& action : recentActions) {
        text << "  " << action << "\n";
    }
    return text.str();
}

// A crash ends the program, or the test, before any report; these print where the run was first.
bool crashReported = false;

// Reports only the listed fatal exception codes, and only once; any other code passes without a
// word. EXCEPTION_CONTINUE_SEARCH hands the exception on to the next handler, so the crash goes on
// as it would have.
LONG WINAPI PrintRunOnCrash(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    const bool fatal = code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_STACK_OVERFLOW ||
                       code == EXCEPTION_ILLEGAL_INSTRUCTION || code == EXCEPTION_INT_DIVIDE_BY_ZERO ||
                       code == EXCEPTION_ARRAY_BOUNDS_EXCEEDED || code == EXCEPTION_PRIV_INSTRUCTION;
    if (fatal && !crashReported) {
        crashReported = true;
        std::fprintf(stderr, "\nrandom use test crashed (exception 0x%08lx) at %s\n", static_cast<unsigned long>(code),
                     DescribeRun().c_str());
        std::fflush(stderr);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

// Installed for SIGABRT: it prints where the run was and returns.
void PrintRunOnAbort(int) {
    std::fprintf(stderr, "\nrandom use test aborted at %s\n", DescribeRun().c_str());
    std::fflush(stderr);
}

// Accepts only a whole non-negative decimal: "500" gives 500, while an unset variable, "", "12x"
// or "-3" all give the fallback.
long ReadNumberFromEnvironment(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != nullptr && *end == '\0' && value >= 0 ? value : fallback;
}

// --- Answers to the questions and dialogs the program asks -------------------------------------

const char* AnswerName(int answer) {
    // Names the reply for the log; any other id shows as "?".
    switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
    }
}

// Tries the editor, the Send To settings, the organizer and the columns window in that order and
// returns the first that exists; when both Send To windows exist, the editor therefore counts as
// the one on top.
HWND TopSecondaryWindow() {
    for (HWND window : {SendToEditorWindow(), SendToSettingsWindow(), OrganizerWindow(), TrackColumnsWindow()}) {
        if (window != nullptr && IsWindow(window)) {
            return window;
        }
    }
    return nullptr;
}

// The window the user works in now: a secondary window when one is open, else the main window.
// Dialogs must be owned by it.
HWND TopWindow() {
    HWND top = TopSecondaryWindow();
    return top != nullptr ? top : GetMainWindow();
}

// Any answer the box's buttons offer.
int AnswerMessageBoxAtRandom(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) {
    // The box is recorded first so that actions can scan the styles afterwards, for example for an
    // MB_ICONERROR box after an import.
    askedMessageBoxes.push_back({owner, text, caption, style});
    int answer = IDOK;
    // Only the button bits decide. MB_OK gets IDOK, two-button boxes an even choice, and
    // Yes/No/Cancel one of three; any other set fails the run and is answered IDOK.
    switch (style & MB_TYPEMASK) {
    case MB_OK: answer = IDOK; break;
    case MB_OKCANCEL: answer = Chance(50) ? IDOK : IDCANCEL; break;
    case MB_YESNO: answer = Chance(50) ? IDYES : IDNO; break;
    case MB_YESNOCANCEL: {
        const int answers[] = {IDYES, IDNO, IDCANCEL};
        answer = answers[Pick(3)];
        break;
    }
    default:
        Fail("a message box with unexpected buttons: " + Quoted(text));
        break;
    }
    // Only the first line goes to the log; with no newline, find gives npos and substr keeps the
    // whole text.
    std::wstring firstLine = text;
    firstLine = firstLine.substr(0, firstLine.find(L'\n'));
    Note("asked " + Quoted(firstLine) + " -> " + AnswerName(answer));
    // givenAnswers lets DeletePlaylist and RemoveDuplicateTracks tell a refused question from an
    // accepted one.
    givenAnswers.push_back(answer);
    // The box is modal to the window the user works in.
    if (owner != TopWindow()) {
        Fail("a message box " + Quoted(text) + " is not owned by the window on top");
    }
    return answer;
}

// Any of the task dialog's buttons; it too is modal to the window the user works in.
HRESULT AnswerTaskDialogAtRandom(const TASKDIALOGCONFIG* config, int* button, int*, BOOL*) {
    *button = config->pButtons[Pick(static_cast<int>(config->cButtons))].nButtonID;
    // The reply is drawn from the dialog's own buttons by position; missing content text is logged
    // as empty.
    Note("asked " + Quoted(config->pszContent != nullptr ? config->pszContent : L"") + " -> button " +
         std::to_string(*button));
    // Ownership is checked against the window on top, the same rule the message boxes follow.
    if (config->hwndParent != TopWindow()) {
        Fail("a task dialog is not owned by the window on top");
    }
    // Only the pressed button is filled; the other two outputs are left as they are.
    return S_OK;
}

// One queued reply to an Open or Save dialog, where accepted false stands for Cancel. For several
// files the buffer holds the folder, then each name, each followed by a NUL.
struct DialogAnswer {
    std::wstring buffer;  // may hold NULs: a folder, names and the closing empty string
    bool accepted = true;
};

// Filled just before a command that shows a dialog and cleared just after, so a dialog nobody
// expected finds the queue empty and fails the run.
std::deque<DialogAnswer> dialogAnswers;

// Takes the front answer, and a cancel returns FALSE as the real dialog does. The text plus its
// NUL must fit below nMaxFile, and the buffer is zeroed first, so at least two NULs follow the
// copy: "folder\0a\0b\0" then ends with the empty string a multi-file list needs.
BOOL AnswerFileDialog(OPENFILENAMEW* dialog) {
    if (dialogAnswers.empty()) {
        Fail("an unexpected file dialog");
        return FALSE;
    }
    const DialogAnswer answer = dialogAnswers.front();
    dialogAnswers.pop_front();
    if (!answer.accepted) {
        return FALSE;
    }
    if (answer.buffer.size() + 1 >= dialog->nMaxFile) {
        Fail("a dialog answer longer than the dialog's buffer");
        return FALSE;
    }
    std::fill(dialog->lpstrFile, dialog->lpstrFile + dialog->nMaxFile, L'\0');
    std::copy(answer.buffer.begin(), answer.buffer.end(), dialog->lpstrFile);
    return TRUE;
}

// Returning 0 means no error, so a dialog that returns FALSE reads as a plain cancel.
DWORD NoDialogError() {
    return 0;
}

// --- What the test expects to see, worked out from the model ----------------------------------

std::wstring TwoDigits(long long value) {
    // Pads only values below 10: 7 gives "07", 42 stays "42" and 123 stays "123".
    return (value < 10 ? L"0" : L"") + std::to_wstring(value);
}

// A negative value means the length is unknown and shows nothing. Hours appear only when nonzero:
// 215 gives "03:35" and 3700 gives "01:01:40".
std::wstring ExpectedDurationText(int seconds) {
    if (seconds < 0) {
        return {};
    }
    const int hours = seconds / 3600;
    const std::wstring minutesAndSeconds = TwoDigits(seconds / 60 % 60) + L":" + TwoDigits(seconds % 60);
    return hours > 0 ? TwoDigits(hours) + L":" + minutesAndSeconds : minutesAndSeconds;
}

// Divides by 1024 up to TB. Under 1024 bytes the exact count shows ("512 B"); above it, one
// decimal: 1536 gives "1.5 KB" and 1048576 gives "1.0 MB".
std::wstring ExpectedFileSize(std::uint64_t bytes) {
    const wchar_t* units[] = {L"B", L"KB", L"MB", L"GB", L"TB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    while (value >= 1024.0 && unit < 4) {
        value /= 1024.0;
        ++unit;
    }
    if (unit == 0) {
        return std::to_wstring(bytes) + L" B";
    }
    wchar_t number[64];
    std::swprintf(number, 64, L"%.1f", value);
    return std::wstring(number) + L" " + units[unit];
}

// The title, else the playlist file's, else the file name without folder and extension.
std::wstring ExpectedTitle(const Track& track) {
    // The EXTINF title is used only when the tag title is empty. Otherwise the name after the last
    // slash or backslash loses its extension: "C:\Music\one.mp3" gives "one", ".hidden" keeps its
    // dot because a dot at position 0 is skipped, and an empty result falls back to the whole
    // path.
    if (!track.title.empty() || !track.extinfText.empty()) {
        return track.title.empty() ? track.extinfText : track.title;
    }
    std::wstring name = track.path.substr(track.path.find_last_of(L"\\/") + 1);
    if (const std::size_t dot = name.rfind(L'.'); dot != std::wstring::npos && dot > 0) {
        name.erase(dot);
    }
    return name.empty() ? track.path : name;
}

// Builds each column's expected text. Duration falls back to the EXTINF length, bitrate and sample
// rate below 0 show empty (320 gives "320 kbps"), and the size shows only when the track has one.
std::wstring ExpectedCell(const Track& track, TrackColumnId id) {
    switch (id) {
    case TrackColumnId::Title: return ExpectedTitle(track);
    case TrackColumnId::Artist: return track.artist;
    case TrackColumnId::Album: return track.album;
    case TrackColumnId::Duration:
        return track.duration.empty() ? ExpectedDurationText(track.extinfDuration) : track.duration;
    case TrackColumnId::Comment: return track.comment;
    case TrackColumnId::Path: return track.path;
    case TrackColumnId::TrackNumber: return track.trackNumber;
    case TrackColumnId::Year: return track.year;
    case TrackColumnId::Genre: return track.genre;
    case TrackColumnId::AlbumArtist: return track.albumArtist;
    case TrackColumnId::DiscNumber: return track.discNumber;
    case TrackColumnId::Format: return track.format;
    case TrackColumnId::Bitrate: return track.bitrate < 0 ? L"" : std::to_wstring(track.bitrate) + L" kbps";
    case TrackColumnId::SampleRate: return track.sampleRate < 0 ? L"" : std::to_wstring(track.sampleRate) + L" Hz";
    case TrackColumnId::FileSize: return track.hasFileSize ? ExpectedFileSize(track.fileSize) : L"";
    case TrackColumnId::DateModified: return track.dateModified;
    }
    return {};
}

// What a list cell can show of a text: up to the first NUL, within the reader's buffer.
std::wstring AsShownInList(const std::wstring& text) {
    // Cut at the first NUL (npos if none) and at 1023 characters, so a 2000-character name is
    // compared by its first 1023.
    return text.substr(0, std::min(text.find(L'\0'), static_cast<std::size_t>(1023)));
}

// Counts the given rows, or every track when rows is null, and adds up their lengths, preferring
// the read length over the EXTINF one. Any unknown length appends "+": tracks of 61 s and of
// unknown length give "2 tracks / 00:01:01+". The hours are not limited to two digits.
std::wstring ExpectedSummary(const Playlist* playlist, const std::vector<int>* rows) {
    std::size_t count = 0;
    long long seconds = 0;
    bool unknown = false;
    const auto add = [&](const Track& track) {
        ++count;
        const int length = track.durationSeconds >= 0 ? track.durationSeconds : track.extinfDuration;
        if (length < 0) {
            unknown = true;
        } else {
            seconds += length;
        }
    };
    if (playlist != nullptr) {
        if (rows == nullptr) {
            for (const Track& track : playlist->tracks) {
                add(track);
            }
        } else {
            for (int row : *rows) {
                add(playlist->tracks[static_cast<std::size_t>(row)]);
            }
        }
    }
    return std::to_wstring(count) + (count == 1 ? L" track / " : L" tracks / ") + TwoDigits(seconds / 3600) + L":" + TwoDigits(seconds / 60 % 60) +
           L":" + TwoDigits(seconds % 60) + (unknown ? L"+" : L"");
}

// Compares with towlower one character at a time, so "Road" equals "ROAD", while texts of
// different lengths never match.
bool SameNameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return towlower(x) == towlower(y); });
}

// Returns the selected playlist when selectedPlaylistIndex is in range and null otherwise,
// including the -1 that means no selection.
const Playlist* SelectedPlaylistOrNull() {
    if (currentLibrary.selectedPlaylistIndex >= 0 &&
        static_cast<std::size_t>(currentLibrary.selectedPlaylistIndex) < currentLibrary.playlists.size()) {
        return &currentLibrary.playlists[static_cast<std::size_t>(currentLibrary.selectedPlaylistIndex)];
    }
    return nullptr;
}

// The visible column ids in catalogue order, which is the order the track list must show.
std::vector<TrackColumnId> ExpectedVisibleColumns() {
    std::vector<TrackColumnId> columns;
    for (const TrackColumnConfig& config : currentLibrary.trackColumns) {
        if (config.visible) {
            columns.push_back(config.id);
        }
    }
    return columns;
}

// --- The checks after every step ----------------------------------------------------------------

void CheckModel() {
    // The first group is fixed as id 0 named "New"; without it the other model checks are skipped.
    if (currentLibrary.playlistGroups.empty() || currentLibrary.playlistGroups[0].id != 0 ||
        currentLibrary.playlistGroups[0].name != L"New") {
        Fail("the first group is not \"New\" with id 0");
        return;
    }
    // Each later group needs an id in (0, nextGroupId), and both its id and its name, ignoring
    // case, must differ from every group before it.
    for (std::size_t i = 1; i < currentLibrary.playlistGroups.size(); ++i) {
        const PlaylistGroup& group = currentLibrary.playlistGroups[i];
        if (group.id <= 0) {
            Fail("group " + Quoted(group.name) + " has id " + std::to_string(group.id));
        }
        if (group.id >= currentLibrary.nextGroupId) {
            Fail("group " + Quoted(group.name) + " has an id not below nextGroupId");
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (currentLibrary.playlistGroups[j].id == group.id) {
                Fail("two groups have id " + std::to_string(group.id));
            }
            if (SameNameIgnoringCase(currentLibrary.playlistGroups[j].name, group.name)) {
                Fail("two groups are named " + Quoted(group.name));
            }
        }
    }
    for (const Playlist& playlist : currentLibrary.playlists) {
        if (FindPlaylistGroupById(currentLibrary.playlistGroups, playlist.groupId) == nullptr) {
            Fail("playlist " + Quoted(playlist.name) + " is in a missing group " + std::to_string(playlist.groupId));
        }
    }
    // -1 is the only value allowed outside [0, playlist count).
    if (currentLibrary.selectedPlaylistIndex < -1 ||
        currentLibrary.selectedPlaylistIndex >= static_cast<int>(currentLibrary.playlists.size())) {
        Fail("selectedPlaylistIndex " + std::to_string(currentLibrary.selectedPlaylistIndex) + " with " +
             std::to_string(currentLibrary.playlists.size()) + " playlists");
    }
    // Send To names must be unique ignoring case, and their number must stay within
    // MaximumSendToApplications.
    if (currentLibrary.sendToApplications.size() > MaximumSendToApplications) {
        Fail("more Send To applications than allowed");
    }
    for (std::size_t i = 0; i < currentLibrary.sendToApplications.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (SameNameIgnoringCase(currentLibrary.sendToApplications[i].name,
                                     currentLibrary.sendToApplications[j].name)) {
                Fail("two Send To applications are named " + Quoted(currentLibrary.sendToApplications[i].name));
            }
        }
    }
    std::vector<TrackColumnId> ids;
    for (const TrackColumnConfig& config : currentLibrary.trackColumns) {
        ids.push_back(config.id);
        if (config.id == TrackColumnId::Title && !config.visible) {
            Fail("the Title column is hidden");
        }
    }
    std::sort(ids.begin(), ids.end());
    // Sorting then adjacent_find finds any repeat; 16 entries with none repeated means each of the
    // 16 ids handled in ExpectedCell appears once.
    if (ids.size() != 16 || std::adjacent_find(ids.begin(), ids.end()) != ids.end()) {
        Fail("the column catalogue lost or repeated a column");
    }
}

// Each group gives a header row marked open or closed; an open group is followed by its playlists
// in library order, indented four spaces, and a closed group hides them.
std::vector<std::wstring> ExpectedPlaylistPaneRows() {
    std::vector<std::wstring> rows;
    for (const PlaylistGroup& group : currentLibrary.playlistGroups) {
        rows.push_back((group.expanded ? L"\u25BC " : L"\u25B6 ") + group.name);
        if (!group.expanded) {
            continue;
        }
        for (const Playlist& playlist : currentLibrary.playlists) {
            if (playlist.groupId == group.id) {
                rows.push_back(L"    " + playlist.name);
            }
        }
    }
    return rows;
}

// The shown playlist's files have been looked up: the worker that asks about them has ended.
void WaitForMissingFileCheck() {
    // Waits up to 2000 rounds of pumping and 5 ms sleeps for the missing-file worker to end; the
    // pumping lets its results reach the window.
    for (int wait = 0; wait < 2000 && GetMainWindowParts().missingFiles.worker.joinable(); ++wait) {
        PumpMessages();
        Sleep(5);
    }
}

// A track is expected missing only when its path is one the program checks and no file is there;
// other paths never carry the mark.
bool IsExpectedMissing(const Track& track) {
    return IsCheckableTrackPath(track.path) && !DoesTrackFileExist(track.path);
}

void CheckTrackList() {
    // The missing mark and the missing count depend on the worker's lookup, so the lookup must end
    // before cells and the status line are compared.
    WaitForMissingFileCheck();
    const Playlist* playlist = SelectedPlaylistOrNull();
    const std::vector<TrackColumnId> columns = ExpectedVisibleColumns();
    // The columns are compared first because the cell checks pick columns by position; on a
    // mismatch the rest is skipped.
    if (GetVisibleTrackColumnIds() != columns) {
        Fail("the track list's columns are not the visible ones in their order");
        return;
    }
    HWND header = reinterpret_cast<HWND>(SendMessageW(GetTrackListView(), LVM_GETHEADER, 0, 0));
    if (static_cast<std::size_t>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) != columns.size()) {
        Fail("the track list has " + std::to_string(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) + " columns, not " +
             std::to_string(columns.size()));
        return;
    }
    const std::size_t expectedRows = playlist != nullptr ? playlist->tracks.size() : 0;
    const auto rowCount = static_cast<std::size_t>(SendMessageW(GetTrackListView(), LVM_GETITEMCOUNT, 0, 0));
    if (rowCount != expectedRows) {
        Fail("the track list shows " + std::to_string(rowCount) + " rows for " + std::to_string(expectedRows) +
             " tracks");
        return;
    }
    // Every row's first column, and one other column chosen at random.
    const int otherColumn = Pick(static_cast<int>(columns.size()));
    for (std::size_t row = 0; row < rowCount; ++row) {
        // rowCount equals the track count here, so with no playlist the loop runs zero times and
        // playlist is never used.
        const Track& track = playlist->tracks[row];
        for (int column : {0, otherColumn}) {
            const std::wstring shown = GetListItemText(GetTrackListView(), static_cast<int>(row), column);
            // Only the first column carries MissingTrackMark, placed in front of the cell text of
            // a missing track.
            const std::wstring mark = column == 0 && IsExpectedMissing(track) ? MissingTrackMark : L"";
            const std::wstring expected =
                AsShownInList(mark + ExpectedCell(track, columns[static_cast<std::size_t>(column)]));
            if (shown != expected) {
                Fail("track row " + std::to_string(row) + " column " + std::to_string(column) + " shows " +
                     Quoted(shown) + ", not " + Quoted(expected));
                return;
            }
        }
    }
    const std::vector<int> selected = GetSelectedRows(GetTrackListView());
    // With rows 0 and 1 of tracks of 61, 10 and 0 s selected, the line is "Selected: 2 tracks /
    // 00:01:11 | Playlist: 3 tracks / 00:01:11  ", plus " | N missing" before the two spaces when
    // any are missing; with no playlist both summaries read "0 tracks / 00:00:00".
    const std::size_t missing = playlist != nullptr ? static_cast<std::size_t>(std::count_if(
                                                          playlist->tracks.begin(), playlist->tracks.end(), IsExpectedMissing))
                                                    : 0;
    const std::wstring missingText = missing > 0 ? L" | " + std::to_wstring(missing) + L" missing" : L"";
    const std::wstring expectedStatus = L"Selected: " + ExpectedSummary(playlist, playlist ? &selected : nullptr) +
                                        L" | Playlist: " + ExpectedSummary(playlist, nullptr) + missingText + L"  ";
    const std::wstring status = GetWindowTextOf(GetStatusText());
    if (status != expectedStatus) {
        Fail("the status line shows " + Quoted(status) + ", not " + Quoted(expectedStatus));
    }
}

void CheckPlaylistPane() {
    const std::vector<std::wstring> rows = GetListRows(GetPlaylistListView());
    if (rows != ExpectedPlaylistPaneRows()) {
        Fail("the playlist pane's rows are not the groups and playlists of the model");
        return;
    }
    // The highlighted row is the selected playlist's, or a group row the keyboard went to.
    const std::vector<int> highlighted = GetSelectedRows(GetPlaylistListView());
    for (int row : highlighted) {
        // Playlist rows start with four spaces and anything else is a group row, which the
        // keyboard may highlight on its own.
        const bool isGroupRow = rows[static_cast<std::size_t>(row)].rfind(L"    ", 0) != 0;
        // The visible-row table maps a pane row to its playlist index, and a highlighted playlist
        // row must point at the selected playlist.
        const PlaylistListRow& entry = GetVisiblePlaylistRows()[static_cast<std::size_t>(row)];
        if (!isGroupRow && entry.playlistIndex != currentLibrary.selectedPlaylistIndex) {
            Fail("the playlist pane highlights row " + std::to_string(row) + " but playlist " +
                 std::to_string(currentLibrary.selectedPlaylistIndex) + " is selected");
        }
    }
    // Finds the selected playlist's row; when it is shown (its group open), something must be
    // highlighted, and the loop above has already tied that to this playlist or to a group row.
    int selectedRow = -1;
    for (std::size_t row = 0; row < GetVisiblePlaylistRows().size(); ++row) {
        if (GetVisiblePlaylistRows()[row].type == PlaylistListRowType::Playlist &&
            GetVisiblePlaylistRows()[row].playlistIndex == currentLibrary.selectedPlaylistIndex) {
            selectedRow = static_cast<int>(row);
        }
    }
    if (selectedRow >= 0 && highlighted.empty()) {
        Fail("the selected playlist's row " + std::to_string(selectedRow) + " is shown but not highlighted");
    }
}

// The main window must exist and be enabled, since between steps no modal secondary window is
// open. The pane checks run only while nothing has failed, as they assume a sound model.
void CheckMainWindow() {
    if (GetMainWindow() == nullptr || !IsWindow(GetMainWindow())) {
        Fail("the main window is gone");
        return;
    }
    if (!IsWindowEnabled(GetMainWindow())) {
        Fail("the main window stays disabled with no secondary window open");
    }
    CheckModel();
    if (firstFailure.empty()) {
        CheckPlaylistPane();
    }
    if (firstFailure.empty()) {
        CheckTrackList();
    }
}

void CheckOrganizer() {
    CheckModel();
    // Skipped while the organizer is closed or a group name is being edited in its list.
    if (OrganizerWindow() == nullptr || LabelEditBox(OrganizerGroupList()) != nullptr) {
        return;
    }
    std::vector<std::wstring> names;
    for (const PlaylistGroup& group : currentLibrary.playlistGroups) {
        names.push_back(group.name);
    }
    if (GetListRows(OrganizerGroupList()) != names) {
        Fail("the organizer's groups are not those of the model");
        return;
    }
    // The organizer must show a valid group, and its playlist list the playlists of that group in
    // library order, along with their library indices.
    const int shownGroup = OrganizerSelectedGroupIndex();
    if (shownGroup < 0 || shownGroup >= static_cast<int>(currentLibrary.playlistGroups.size())) {
        Fail("the organizer shows group " + std::to_string(shownGroup));
        return;
    }
    const int groupId = currentLibrary.playlistGroups[static_cast<std::size_t>(shownGroup)].id;
    std::vector<std::wstring> playlistNames;
    std::vector<int> indices;
    for (std::size_t index = 0; index < currentLibrary.playlists.size(); ++index) {
        if (currentLibrary.playlists[index].groupId == groupId) {
            playlistNames.push_back(currentLibrary.playlists[index].name);
            indices.push_back(static_cast<int>(index));
        }
    }
    if (GetListRows(OrganizerPlaylistList()) != playlistNames || OrganizerVisiblePlaylistIndices() != indices) {
        Fail("the organizer's playlists are not those of the shown group");
    }
}

// Column 0 must list the names and column 1 the programs, both in model order; nothing more is
// checked while the Send To list is not open.
void CheckSendToWindow() {
    CheckModel();
    if (SendToList() == nullptr) {
        return;
    }
    std::vector<std::wstring> names;
    std::vector<std::wstring> programs;
    for (const SendToApplication& application : currentLibrary.sendToApplications) {
        names.push_back(application.name);
        programs.push_back(application.executablePath);
    }
    if (GetListRows(SendToList(), 0) != names || GetListRows(SendToList(), 1) != programs) {
        Fail("the Send To list is not the applications of the model");
    }
}

// Each row's check box must equal the visible flag of the column at the same index. The track list
// is checked again because it follows each change while this window stays open.
void CheckTrackColumnsWindow() {
    CheckModel();
    if (TrackColumnsList() == nullptr) {
        return;
    }
    const int rows = static_cast<int>(SendMessageW(TrackColumnsList(), LVM_GETITEMCOUNT, 0, 0));
    if (rows != static_cast<int>(currentLibrary.trackColumns.size())) {
        Fail("the columns window lists " + std::to_string(rows) + " columns");
        return;
    }
    for (int row = 0; row < rows; ++row) {
        const bool checked = ListView_GetCheckState(TrackColumnsList(), row) != 0;
        if (checked != currentLibrary.trackColumns[static_cast<std::size_t>(row)].visible) {
            Fail("the check of column row " + std::to_string(row) + " differs from its visibility");
            return;
        }
    }
    // The track list follows each change at once.
    if (firstFailure.empty()) {
        CheckTrackList();
    }
}

// The state file holds the session, as a load gives it back.
AppState AsReadBack(AppState state) {
    // Works on a copy. With Expand Only One Group on and more than one group open, all groups
    // close; an empty library reads back with -1 selected, and an index out of range becomes 0, so
    // 3 playlists with index 5 read back as 0.
    const auto expanded = std::count_if(state.playlistGroups.begin(), state.playlistGroups.end(),
                                        [](const PlaylistGroup& group) { return group.expanded; });
    if (state.expandOnlyOneGroup && expanded > 1) {
        for (PlaylistGroup& group : state.playlistGroups) {
            group.expanded = false;
        }
    }
    if (state.playlists.empty()) {
        state.selectedPlaylistIndex = -1;
    } else if (state.selectedPlaylistIndex < 0 ||
               state.selectedPlaylistIndex >= static_cast<int>(state.playlists.size())) {
        state.selectedPlaylistIndex = 0;
    }
    return state;
}

// Lists the parts that differ for the failure text. For playlists it details only the first that
// differs, and within it only the first differing track.
std::string DescribeDifference(const AppState& file, const AppState& session) {
    std::string text;
    if (file.playlistGroups != session.playlistGroups) text += " groups";
    if (file.playlists.size() != session.playlists.size()) {
        text += " playlist count";
    } else {
        for (std::size_t i = 0; i < file.playlists.size(); ++i) {
            const Playlist& a = file.playlists[i];
            const Playlist& b = session.playlists[i];
            if (a == b) {
                continue;
            }
            text += " playlist " + std::to_string(i) + " (" + Quoted(b.name) + ":";
            if (a.name != b.name) text += " name " + Quoted(a.name);
            if (a.filePath != b.filePath) text += " filePath";
            if (a.groupId != b.groupId) text += " group";
            if (a.isModified != b.isModified) text += " isModified";
            if (a.tracks.size() != b.tracks.size()) {
                text += " track count";
            } else {
                for (std::size_t t = 0; t < a.tracks.size(); ++t) {
                    if (a.tracks[t] != b.tracks[t]) {
                        text += " track " + std::to_string(t) + " " + Quoted(b.tracks[t].title) + "/" +
                                Quoted(b.tracks[t].path) + " read back as " + Quoted(a.tracks[t].title) + "/" +
                                Quoted(a.tracks[t].path);
                        break;
                    }
                }
            }
            text += ")";
            break;
        }
    }
    if (file.sendToApplications != session.sendToApplications) text += " sendTo";
    if (file.selectedPlaylistIndex != session.selectedPlaylistIndex) text += " selectedPlaylistIndex";
    if (file.splitterX != session.splitterX) text += " splitter";
    if (file.windowX != session.windowX || file.windowY != session.windowY || file.windowWidth != session.windowWidth ||
        file.windowHeight != session.windowHeight || file.hasWindowPosition != session.hasWindowPosition) {
        text += " window";
    }
    if (file.trackColumns != session.trackColumns) text += " columns";
    if (file.expandOnlyOneGroup != session.expandOnlyOneGroup) text += " expandOnlyOneGroup";
    if (file.extinfFormatPreset != session.extinfFormatPreset ||
        file.customExtinfFormat != session.customExtinfFormat) {
        text += " extinf";
    }
    if (file.language != session.language) text += " language";
    return text;
}

void CheckStateFileHoldsSession(const char* when) {
    AppState loaded;
    const AppStateLoadResult result = LoadAppState(loaded);
    if (result != AppStateLoadResult::Loaded) {
        Fail(std::string("the state file does not load ") + when);
        return;
    }
    // The session is normalized as a load would return it before comparing.
    const AppState expected = AsReadBack(CaptureCurrentAppState());
    if (loaded != expected) {
        Fail(std::string("the state file differs from the session ") + when + ":" +
             DescribeDifference(loaded, expected));
    }
}

// --- Files the user picks ------------------------------------------------------------------------

const TemporaryFolder* workFolder = nullptr;
// The files that dialogs and drops may offer: five copied fixtures and three made-up files, filled
// by PrepareAudioFiles once workFolder is set.
std::vector<std::wstring> audioFiles;

// Valid only while workFolder points at the run's folder; TearDown resets it.
std::wstring WorkFile(const std::wstring& name) {
    return workFolder->File(name);
}

void PrepareAudioFiles() {
    // The fixtures are copied into the work folder so that every path the run uses lies there;
    // overwrite_existing lets a copy replace a file already present.
    const fs::path fixtures = ExecutableFolder() / L"fixtures" / L"audio";
    for (const wchar_t* name : {L"tagged.mp3", L"untagged.flac", L"tagged.ogg", L"garbage.mp3", L"tagged.wav"}) {
        const fs::path copy = workFolder->Path() / name;
        fs::copy_file(fixtures / name, copy, fs::copy_options::overwrite_existing);
        audioFiles.push_back(copy.wstring());
    }
    // An empty file and random bytes under audio names; a text file the Open dialog may also give.
    WriteFileBytes(WorkFile(L"empty.mp3"), "");
    std::string noise;
    // The 300 noise bytes come from the seeded engine, so the same seed writes the same file.
    for (int i = 0; i < 300; ++i) {
        noise += static_cast<char>(Pick(256));
    }
    WriteFileBytes(WorkFile(L"noise.flac"), noise);
    WriteFileBytes(WorkFile(L"notes.txt"), "not audio");
    audioFiles.push_back(WorkFile(L"empty.mp3"));
    audioFiles.push_back(WorkFile(L"noise.flac"));
    audioFiles.push_back(WorkFile(L"notes.txt"));
}

// Names that stress the label edit and the uniqueness checks: case variants of one name, blanks
// and empty text, a tab and a control character, quotes and backslashes, text beyond ASCII and a
// code point above U+FFFF, which takes two UTF-16 units.
std::wstring RandomName() {
    static const wchar_t* const names[] = {
        L"Mix", L"mix", L"New", L"New Group", L"New Playlist", L"Road", L"ROAD", L"  ", L"", L" padded ",
        L"Rock & Roll", L"\u591c\u660e\u3051", L"tab\there", L"quote \" and \\ slash", L"line\x01" L"control",
        L"\U0001F3B5 notes", L"Evening", L"evening", L"A", L"B", L"C", L"Caf\u00e9", L"{braces}", L"%files%",
    };
    // 10% get a number appended, and 2% become 200 to 299 'x' characters, far past the 60
    // characters the log shows.
    std::wstring name = names[Pick(static_cast<int>(std::size(names)))];
    if (Chance(10)) {
        name += L" " + std::to_wstring(Pick(100));
    }
    if (Chance(2)) {
        name = std::wstring(200 + Pick(100), L'x');
    }
    return name;
}

// One playlist entry: an optional EXTINF line and a path of some kind.
std::string RandomEntry() {
    // Lengths include unusable text, a fraction, zero, -1 and very large values; paths include
    // relative, absolute, URL, percent-encoded, UNC and leading-space forms. 70% get an EXTINF
    // line, 10% a comment, and 20% end with a bare LF instead of CRLF.
    static const char* const titles[] = {"Says", "", "Artist - Title", "\xE5\xA4\x9C\xE6\x98\x8E\xE3\x81\x91",
                                         "comma, inside", "  spaced  ", "caf\xC3\xA9"};
    static const char* const lengths[] = {"-1", "0", "59", "215", "3600", "100000", "abc", "12.5"};
    static const char* const paths[] = {"a.mp3", "sub\\b.flac", "C:\\Music\\c.ogg", "http://example.com/s.mp3",
                                        "file:///C:/x%20y.mp3", "..\\up.wav", "%E5%A4%9C.mp3", "  spaced.mp3",
                                        "\\\\velmora-test\\share\\n.mp3", "caf\xC3\xA9.mp3"};
    std::string entry;
    if (Chance(70)) {
        entry += std::string("#EXTINF:") + lengths[Pick(static_cast<int>(std::size(lengths)))] + "," +
                 titles[Pick(static_cast<int>(std::size(titles)))] + "\r\n";
    }
    if (Chance(10)) {
        entry += "# a comment\r\n";
    }
    entry += paths[Pick(static_cast<int>(std::size(paths)))];
    entry += Chance(80) ? "\r\n" : "\n";
    return entry;
}

// A playlist file of a random kind, valid or damaged; returns its path (which may not exist).
std::wstring WriteRandomPlaylistFile() {
    // File names vary in case, extension and script; "exported.m3u8" is the file ExportPlaylist
    // writes, and 60% of the time it is offered as written rather than overwritten.
    static const wchar_t* const names[] = {L"Road Trip.m3u8", L"mix.m3u", L"\u65e5\u672c.m3u8", L"LIST.M3U8",
                                           L"exported.m3u8"};
    const std::wstring path = WorkFile(names[Pick(static_cast<int>(std::size(names)))]);
    if (path == WorkFile(L"exported.m3u8") && fs::exists(path) && Chance(60)) {
        Note("the exported file");
        return path;
    }
    std::string bytes;
    // One in ten each for invalid UTF-8, a cut-short file, random bytes, a missing path, an empty
    // file and ANSI bytes; the other four in ten write a valid list.
    switch (Pick(10)) {
    case 0:
        Note("invalid UTF-8");
        bytes = "#EXTM3U\r\n\xFF\xFE\xC0\xAF.mp3\r\n";
        break;
    case 1: {
        Note("truncated");
        bytes = "#EXTM3U\r\n#EXTINF:10,\xE5\xA4\x9C\xE6\x98\x8E\r\n\xE5\xA4\x9C.mp3\r\n";
        // Cut to a random length from 0 to one less than its size, which may fall inside a
        // multi-byte sequence.
        bytes.resize(static_cast<std::size_t>(Pick(static_cast<int>(bytes.size()))));
        break;
    }
    case 2: {
        Note("binary junk");
        const int length = 1 + Pick(200);
        for (int i = 0; i < length; ++i) {
            bytes += static_cast<char>(Pick(256));
        }
        break;
    }
    case 3:
        // The named file is removed and ".gone" is appended, so the returned path does not exist
        // either way.
        Note("missing file");
        fs::remove(path);
        return path + L".gone";
    case 4:
        Note("empty");
        break;
    case 5:
        Note("ANSI bytes");
        bytes = "#EXTINF:61,Caf\xE9\r\ncaf\xE9.mp3\r\n";
        break;
    default: {
        Note("valid");
        // Valid lists vary in the header line and a leading UTF-8 byte order mark, and hold 0 to 6
        // entries.
        bytes = Chance(50) ? "#EXTM3U\r\n" : "";
        if (Chance(20)) {
            bytes = "\xEF\xBB\xBF" + bytes;
        }
        const int entries = Pick(7);
        for (int i = 0; i < entries; ++i) {
            bytes += RandomEntry();
        }
        break;
    }
    }
    WriteFileBytes(path, bytes);
    return path;
}

// --- Acting on the main window --------------------------------------------------------------------

// Answers an open label edit: a typed name and Enter, or Escape.
void AnswerLabelEdit(HWND list) {
    PumpMessages();  // the posted preparation fills the box
    // With no edit box the command started no rename, and there is nothing to answer.
    HWND edit = LabelEditBox(list);
    if (edit == nullptr) {
        Note("no label edit");
        return;
    }
    // Of all edits, 8% stay open, about 14% end with Escape (15% of the other 92%), and the rest
    // type a random name and press Enter.
    if (Chance(8)) {
        // The user turns to something else; the next action ends the edit as it does.
        Note("left open");
        return;
    }
    if (Chance(15)) {
        Note("Escape");
        SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 1);
    } else {
        const std::wstring name = RandomName();
        Note("typed " + Quoted(name));
        // The text is set directly and Enter commits it, so names with control characters reach
        // the program as they are.
        SetWindowTextW(edit, name.c_str());
        SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    }
    PumpMessages();
}

// A menu command, sent only when the menu shows it enabled, as a user can choose only those.
bool ChooseMenuCommand(HMENU menu, UINT command) {
    // WM_INITMENUPOPUP lets the window set the item's state first. The command is sent only when
    // the item is enabled, and pumping runs whatever it posted; the result tells whether it was
    // sent.
    SendMessageW(GetMainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    if (!IsMenuItemEnabled(menu, command, MF_BYCOMMAND)) {
        Note("disabled");
        return false;
    }
    SendMessageW(GetMainWindow(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
    PumpMessages();
    return true;
}

// Alt+Up or Alt+Down with the focus on list, through the message loop's own handling.
void PressAltArrow(HWND list, UINT key) {
    // The focus and Alt are set for this one message. HandleAltArrowKey gets it first, as in the
    // message loop, and when it declines the key goes the normal way through translate and
    // dispatch.
    SetFocus(list);
    SetModifierKeys(true, false, false);
    MSG message{list, WM_SYSKEYDOWN, key, 0x20000001, 0, {}};
    if (!HandleAltArrowKey(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    SetModifierKeys(false, false, false);
    PumpMessages();
}

int RowCount(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

// Scrolls the row into view first so that the click lands on it.
void ClickRowInView(HWND list, int row) {
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    ClickListRow(list, row);
}

// Four equally likely cases: a block of 1 to 5 rows from a random start, cut at the end; each row
// by a 30% chance; one row; or none. With count 3 and start 2 the block is only row 2, since
// Pick(1) is 0. Rows always come out ascending.
std::vector<int> RandomRows(int count) {
    std::vector<int> rows;
    if (count == 0) {
        return rows;
    }
    switch (Pick(4)) {
    case 0: {  // a contiguous block
        const int first = Pick(count);
        const int last = first + Pick(std::min(count - first, 5));
        for (int row = first; row <= last; ++row) {
            rows.push_back(row);
        }
        break;
    }
    case 1:  // scattered
        for (int row = 0; row < count; ++row) {
            if (Chance(30)) {
                rows.push_back(row);
            }
        }
        break;
    case 2:
        rows.push_back(Pick(count));
        break;
    default:
        break;  // none
    }
    return rows;
}

// Formats rows for the log, such as "[3,4,55]".
std::string RowsText(const std::vector<int>& rows) {
    std::string text = "[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += std::to_string(rows[i]);
    }
    text += ']';
    return text;
}

// The selected playlist, writable as currentLibrary is; null with no selection.
Playlist* SelectedPlaylist() {
    return const_cast<Playlist*>(SelectedPlaylistOrNull());
}

// True at MaximumTracks (40) or more, where the adding actions stop and DeleteTracks usually
// selects everything first.
bool SelectedPlaylistIsFull() {
    const Playlist* playlist = SelectedPlaylistOrNull();
    return playlist != nullptr && playlist->tracks.size() >= MaximumTracks;
}

void SelectPlaylistRow() {
    BeginAction("select in the playlist pane");
    const int rows = RowCount(GetPlaylistListView());
    // 60% click a random pane row, group or playlist; otherwise an arrow key moves within the
    // pane.
    if (Chance(60)) {
        const int row = Pick(rows);
        // Renaming timedAction times clicks apart from arrow keys.
        timedAction = "select in the playlist pane: click";
        Note("click row " + std::to_string(row));
        ClickRowInView(GetPlaylistListView(), row);
    } else {
        const UINT key = Chance(50) ? VK_DOWN : VK_UP;
        Note(key == VK_DOWN ? "Down" : "Up");
        SetFocus(GetPlaylistListView());
        PressKey(GetPlaylistListView(), key);
    }
}

void NewPlaylist() {
    BeginAction("new playlist");
    // Stops at the playlist cap; otherwise the command starts a name edit that AnswerLabelEdit
    // ends.
    if (currentLibrary.playlists.size() >= MaximumPlaylists) {
        Note("enough playlists");
        return;
    }
    ChooseMenuCommand(GetPlaylistMenu(), CommandNewPlaylist);
    AnswerLabelEdit(GetPlaylistListView());
}

void RenamePlaylist() {
    // F2 or the menu command, then the same label-edit answer as for a new playlist.
    BeginAction("rename playlist");
    if (Chance(50)) {
        Note("F2");
        SetFocus(GetPlaylistListView());
        PressKey(GetPlaylistListView(), VK_F2);
    } else {
        ChooseMenuCommand(GetPlaylistMenu(), CommandRenamePlaylist);
    }
    AnswerLabelEdit(GetPlaylistListView());
}

void DeletePlaylist() {
    BeginAction("delete playlist");
    const std::vector<Playlist> before = currentLibrary.playlists;
    const int selected = currentLibrary.selectedPlaylistIndex;
    // Cleared so that only the replies to this delete are looked at.
    givenAnswers.clear();
    if (Chance(50)) {
        Note("Delete key");
        SetFocus(GetPlaylistListView());
        PressKey(GetPlaylistListView(), VK_DELETE);
    } else {
        ChooseMenuCommand(GetPlaylistMenu(), CommandDeletePlaylist);
    }
    // A refused question keeps every playlist; otherwise exactly the selected one goes.
    const bool refused = std::find(givenAnswers.begin(), givenAnswers.end(), IDNO) != givenAnswers.end();
    if (refused && currentLibrary.playlists != before) {
        Fail("a refused delete changed the playlists");
    }
    // An accepted delete must leave the old list minus the playlist at the index selected before
    // the key; an unchanged list is not checked further.
    if (!refused && currentLibrary.playlists != before) {
        std::vector<Playlist> expected = before;
        expected.erase(expected.begin() + selected);
        if (currentLibrary.playlists != expected) {
            Fail("deleting a playlist removed another one");
        }
    }
}

// Alt+Up or Alt+Down in the pane, judged only by the general checks after the step.
void MovePlaylist() {
    BeginAction("move playlist");
    const UINT key = Chance(50) ? VK_UP : VK_DOWN;
    Note(key == VK_UP ? "Alt+Up" : "Alt+Down");
    PressAltArrow(GetPlaylistListView(), key);
}

void ToggleGroup() {
    // Group rows are those without the four-space indent; a click on one toggles it, and the pane
    // check afterwards compares the marks and hidden playlists with the model.
    BeginAction("toggle group");
    std::vector<int> groupRows;
    const std::vector<std::wstring> rows = GetListRows(GetPlaylistListView());
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows[row].rfind(L"    ", 0) != 0) {
            groupRows.push_back(static_cast<int>(row));
        }
    }
    const int row = groupRows[static_cast<std::size_t>(Pick(static_cast<int>(groupRows.size())))];
    Note("click row " + std::to_string(row));
    ClickRowInView(GetPlaylistListView(), row);
}

// Flips the setting through the menu, if the item is enabled.
void ToggleExpandOnlyOneGroup() {
    BeginAction("toggle Expand Only One Group");
    ChooseMenuCommand(GetSettingsMenu(), CommandExpandOnlyOneGroup);
}

void SelectTracks() {
    BeginAction("select tracks");
    const int count = RowCount(GetTrackListView());
    switch (Pick(4)) {
    case 0: {
        // With no rows there is nothing to click.
        if (count == 0) {
            return;
        }
        const int row = Pick(count);
        timedAction = "select tracks: click";
        Note("click row " + std::to_string(row));
        ClickRowInView(GetTrackListView(), row);
        break;
    }
    case 1: {
        // Plain arrows only: Wine's owner-data list reports no range selection (Shift+arrow,
        // Shift+click) at all, where Windows sends LVN_ODSTATECHANGED.
        const UINT key = Chance(50) ? VK_DOWN : VK_UP;
        Note(key == VK_DOWN ? "Down" : "Up");
        SetFocus(GetTrackListView());
        PressKey(GetTrackListView(), key);
        break;
    }
    default: {
        // Half of all selections set a random row set directly; 10% of those, when rows exist,
        // become {-1}, the form DeleteTracks also uses to select every row.
        std::vector<int> rows = RandomRows(count);
        if (Chance(10) && count > 0) {
            rows = {-1};
        }
        Note("rows " + RowsText(rows));
        SelectListRows(GetTrackListView(), rows);
        break;
    }
    }
}

void MoveTracks() {
    BeginAction("move tracks");
    // The playlist and its tracks are taken before the keys so the move can be checked against
    // them.
    Playlist* playlist = SelectedPlaylist();
    const std::vector<int> selected = GetSelectedRows(GetTrackListView());
    const TrackList before = playlist != nullptr ? playlist->tracks : TrackList{};
    const UINT key = Chance(50) ? VK_UP : VK_DOWN;
    Note((key == VK_UP ? "Alt+Up of " : "Alt+Down of ") + RowsText(selected));
    PressAltArrow(GetTrackListView(), key);
    // Nothing to compare when no playlist was selected or the keys moved the selection to another
    // playlist.
    if (playlist == nullptr || SelectedPlaylist() != playlist) {
        return;
    }
    // The block trades places with its neighbour when it is contiguous and away from the edge.
    std::vector<Track> expected(before.begin(), before.end());
    const int direction = key == VK_UP ? -1 : 1;
    // Otherwise, with scattered rows, no rows, or a block at the edge, expected stays the old
    // order, so nothing may move.
    const bool contiguous =
        !selected.empty() && selected.back() - selected.front() + 1 == static_cast<int>(selected.size());
    if (contiguous && selected.front() + direction >= 0 &&
        selected.back() + direction < static_cast<int>(before.size())) {
        // With rows A B C D E and C, D selected: up rotates [B C D] to give A C D B E with the
        // selection at 1, 2; down rotates [C D E] to give A B E C D with the selection at 3, 4.
        const auto begin = expected.begin();
        if (direction < 0) {
            std::rotate(begin + selected.front() - 1, begin + selected.front(), begin + selected.back() + 1);
        } else {
            std::rotate(begin + selected.front(), begin + selected.back() + 1, begin + selected.back() + 2);
        }
        std::vector<int> moved = selected;
        for (int& row : moved) {
            row += direction;
        }
        if (GetSelectedRows(GetTrackListView()) != moved) {
            Fail("the moved tracks are not selected where they went");
        }
    }
    if (playlist->tracks != expected) {
        Fail("moving tracks gave another order than the block's move");
    }
}

void DeleteTracks() {
    BeginAction("delete tracks");
    Playlist* playlist = SelectedPlaylist();
    // At the 40-track cap, 70% select every row first so the playlist shrinks well below it.
    if (SelectedPlaylistIsFull() && Chance(70)) {
        Note("select all first");
        SelectListRows(GetTrackListView(), {-1});
    }
    const std::vector<int> selected = GetSelectedRows(GetTrackListView());
    const TrackList before = playlist != nullptr ? playlist->tracks : TrackList{};
    Note("of " + RowsText(selected));
    if (Chance(50)) {
        Note("Delete key");
        SetFocus(GetTrackListView());
        PressKey(GetTrackListView(), VK_DELETE);
    } else {
        ChooseMenuCommand(GetTrackMenu(), CommandDeleteTracks);
    }
    if (playlist == nullptr) {
        return;
    }
    // Expected is the old list minus the rows selected before the key, in order; with nothing
    // selected it must stay the same.
    std::vector<Track> expected;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (std::find(selected.begin(), selected.end(), static_cast<int>(i)) == selected.end()) {
            expected.push_back(before[i]);
        }
    }
    if (playlist->tracks != expected) {
        Fail("deleting tracks kept or removed the wrong ones");
    }
}

// Sorting by a column heading or the Sort By menu, reversing or shuffling: the same tracks in
// another order, one undoable step, the selected tracks still selected.
void ReorderTracks() {
    BeginAction("reorder tracks");
    // The tracks and selection are recorded before the reorder, so the result can be checked
    // against them.
    Playlist* playlist = SelectedPlaylist();
    const TrackList before = playlist != nullptr ? playlist->tracks : TrackList{};
    const std::vector<int> selected = GetSelectedRows(GetTrackListView());
    const std::vector<TrackColumnId> columns = GetVisibleTrackColumnIds();
    const int column = Pick(static_cast<int>(columns.size()));
    switch (Pick(4)) {
    case 0:
        Note("click heading " + std::to_string(column));
        ClickColumnHeader(GetTrackListView(), column);
        break;
    case 1:
        Note("Sort By column " + std::to_string(column));
        // Sort command ids are CommandSortByColumnBase plus the column's id value, not its
        // position.
        ChooseMenuCommand(GetTrackMenu(), CommandSortByColumnBase + static_cast<UINT>(columns[static_cast<std::size_t>(column)]));
        break;
    case 2:
        Note("Reverse Order");
        ChooseMenuCommand(GetTrackMenu(), CommandReverseOrder);
        break;
    default:
        Note("Shuffle");
        ChooseMenuCommand(GetTrackMenu(), CommandShuffleTracks);
        break;
    }
    if (playlist == nullptr || SelectedPlaylist() != playlist) {
        return;
    }
    // Every track is still there, once: the shared tracks of before, in some order.
    std::vector<const Track*> was;
    std::vector<const Track*> is;
    for (std::size_t row = 0; row < before.size(); ++row) {
        // The entries' addresses, sorted, are compared, so the same objects must all be there,
        // each once; equal copies would not pass.
        was.push_back(before.GetEntry(row).get());
    }
    for (std::size_t row = 0; row < playlist->tracks.size(); ++row) {
        is.push_back(playlist->tracks.GetEntry(row).get());
    }
    // The selected tracks are known by object too, so their new rows can be found whatever the
    // order.
    std::vector<const Track*> selectedTracks;
    for (int row : selected) {
        selectedTracks.push_back(was[static_cast<std::size_t>(row)]);
    }
    std::sort(was.begin(), was.end());
    std::sort(is.begin(), is.end());
    if (was != is) {
        Fail("reordering the tracks lost or added some");
    }
    std::vector<const Track*> nowSelected;
    for (int row : GetSelectedRows(GetTrackListView())) {
        nowSelected.push_back(playlist->tracks.GetEntry(static_cast<std::size_t>(row)).get());
    }
    std::sort(selectedTracks.begin(), selectedTracks.end());
    std::sort(nowSelected.begin(), nowSelected.end());
    // Only when the order changed must the selection have followed the tracks.
    if (playlist->tracks != before && selectedTracks != nowSelected) {
        Fail("the selected tracks are not selected where the reordering put them");
    }
}

void AddAudioFiles() {
    // 10% cancel; otherwise half a single path, half a multi-file answer of the folder and 2 to 4
    // names, which may repeat.
    BeginAction("open audio files");
    if (SelectedPlaylistIsFull()) {
        Note("playlist full");
        return;
    }
    DialogAnswer answer;
    if (Chance(10)) {
        answer.accepted = false;
        Note("cancel");
    } else if (Chance(50)) {
        answer.buffer = audioFiles[static_cast<std::size_t>(Pick(static_cast<int>(audioFiles.size())))];
        Note(Quoted(fs::path(answer.buffer).filename().wstring()));
    } else {
        // The folder and each name end with a NUL, as the dialog returns several files.
        answer.buffer = workFolder->Path().wstring() + L'\0';
        const int count = 2 + Pick(3);
        for (int i = 0; i < count; ++i) {
            const std::wstring name =
                fs::path(audioFiles[static_cast<std::size_t>(Pick(static_cast<int>(audioFiles.size())))])
                    .filename()
                    .wstring();
            answer.buffer += name + L'\0';
            Note(Quoted(name));
        }
    }
    dialogAnswers = {answer};
    ChooseMenuCommand(GetFileMenu(), CommandOpenAudioFiles);
    // Cleared afterwards, so an answer the command never asked for cannot feed a later dialog.
    dialogAnswers.clear();
}

// The centre of a child window as GetChildRect reports it; DropFiles takes the point in those
// coordinates.
POINT CentreOf(HWND child) {
    const RECT rectangle = GetChildRect(child);
    return POINT{(rectangle.left + rectangle.right) / 2, (rectangle.top + rectangle.bottom) / 2};
}

void DropRandomFiles() {
    // 1 to 3 paths, each a playlist file of any kind (possibly missing) with 25% chance, else an
    // audio file; 85% land on the track list. Only the general checks judge the outcome.
    BeginAction("drop files");
    if (SelectedPlaylistIsFull()) {
        Note("playlist full");
        return;
    }
    std::vector<std::wstring> paths;
    const int count = 1 + Pick(3);
    for (int i = 0; i < count; ++i) {
        if (Chance(25)) {
            paths.push_back(WriteRandomPlaylistFile());
        } else {
            paths.push_back(audioFiles[static_cast<std::size_t>(Pick(static_cast<int>(audioFiles.size())))]);
        }
        Note(Quoted(fs::path(paths.back()).filename().wstring()));
    }
    const bool onTracks = Chance(85);
    Note(onTracks ? "on the track list" : "on the playlist pane");
    DropFiles(paths, CentreOf(onTracks ? GetTrackListView() : GetPlaylistListView()));
}

void ImportPlaylist() {
    BeginAction("import playlist");
    // An import may add a playlist or append to the selected one, so either cap stops it.
    if (SelectedPlaylistIsFull() || currentLibrary.playlists.size() >= MaximumPlaylists) {
        Note("enough tracks");
        return;
    }
    const std::wstring path = WriteRandomPlaylistFile();
    const std::vector<Playlist> before = currentLibrary.playlists;
    const int selectedBefore = currentLibrary.selectedPlaylistIndex;
    // Cleared so that only boxes asked during this import count as a reported failure.
    askedMessageBoxes.clear();
    dialogAnswers = {DialogAnswer{path}};
    ChooseMenuCommand(GetFileMenu(), CommandImportPlaylist);
    dialogAnswers.clear();
    // A file that cannot be read is reported and changes nothing.
    const bool reportedFailure =
        std::any_of(askedMessageBoxes.begin(), askedMessageBoxes.end(),
                    [](const AskedMessageBox& box) { return (box.style & MB_ICONMASK) == MB_ICONERROR; });
    if (reportedFailure &&
        (currentLibrary.playlists != before || currentLibrary.selectedPlaylistIndex != selectedBefore)) {
        Fail("a failed import changed the playlists");
    }
    // A new playlist must be selected, and it is the last one: with 3 playlists before and 4
    // after, the index must be 3.
    if (!reportedFailure && currentLibrary.playlists.size() == before.size() + 1 &&
        currentLibrary.selectedPlaylistIndex + 1 != static_cast<int>(currentLibrary.playlists.size())) {
        Fail("an imported playlist is not the selected one");
    }
    // The same count with no error box is taken as an append to the playlist selected before,
    // whose old tracks must still lead in order; an unchanged list passes as well.
    if (currentLibrary.playlists.size() == before.size() && selectedBefore >= 0 && !reportedFailure) {
        // An append keeps the tracks that were there, in front.
        const auto& now = currentLibrary.playlists[static_cast<std::size_t>(selectedBefore)].tracks;
        const auto& was = before[static_cast<std::size_t>(selectedBefore)].tracks;
        if (now.size() < was.size() || !std::equal(was.begin(), was.end(), now.begin())) {
            Fail("an appended import lost tracks");
        }
    }
}

// Ctrl+C, Ctrl+X and Ctrl+V as the track list takes them, or the Edit menu's items.
void RunClipboardCommand(UINT command, WORD key) {
    // Half the time the Edit menu item, if enabled; otherwise Ctrl plus the letter goes to the
    // focused track list with Ctrl faked around the press.
    if (Chance(50)) {
        ChooseMenuCommand(GetEditMenu(), command);
        return;
    }
    Note(std::string("Ctrl+") + static_cast<char>(key));
    SetFocus(GetTrackListView());
    SetModifierKeys(false, true, false);
    PressKey(GetTrackListView(), key);
    SetModifierKeys(false, false, false);
}

// The focused track row, or -1 when no row has the focus; GetPasteRow turns it into the row where
// a paste goes.
int FocusedTrackRow() {
    return static_cast<int>(
        SendMessageW(GetTrackListView(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED, 0)));
}

// Whether part, in its order, is found in whole.
bool IsInOrderWithin(const std::vector<Track>& part, const std::vector<Track>& whole) {
    // A greedy subsequence test: [A, C] is within [A, B, C] but [C, A] is not, and an empty part
    // always is.
    std::size_t next = 0;
    for (const Track& track : whole) {
        if (next < part.size() && part[next] == track) {
            ++next;
        }
    }
    return next == part.size();
}

// The tracks Velmora's own format holds on the clipboard, with the clipboard's sequence number;
// nothing when it holds none.
struct ClipboardTracks {
    // tracks is empty when the clipboard holds nothing in the track format or it does not decode;
    // opened false means the clipboard stayed busy and nothing was read.
    std::optional<std::vector<Track>> tracks;
    DWORD sequence = 0;
    bool opened = true;
};

ClipboardTracks ReadClipboardTracks() {
    ClipboardTracks read;
    // The sequence number is read before opening, so a later read that differs reveals a write in
    // between.
    read.sequence = GetClipboardSequenceNumber();
    // Another program may hold the clipboard open for a moment, as the program itself allows for.
    bool opened = false;
    // Up to 50 tries, 20 ms apart.
    for (int attempt = 0; attempt < 50 && !opened; ++attempt) {
        opened = OpenClipboard(GetMainWindow()) != FALSE;
        if (!opened) {
            Sleep(20);
        }
    }
    if (!opened) {
        read.opened = false;
        return read;
    }
    if (HANDLE block = GetClipboardData(GetTrackClipboardFormat()); block != nullptr) {
        if (const void* bytes = GlobalLock(block); bytes != nullptr) {
            read.tracks = DecodeClipboardTracks(std::string_view(static_cast<const char*>(bytes), GlobalSize(block)));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return read;
}

// True only when the clipboard's owner window belongs to this process.
bool IsClipboardThisProgramsOwn() {
    DWORD process = 0;
    HWND owner = GetClipboardOwner();
    return owner != nullptr && GetWindowThreadProcessId(owner, &process) != 0 && process == GetCurrentProcessId();
}

// Formats track paths for the failure text.
std::string PathsText(const std::vector<Track>& tracks) {
    std::string text = "[";
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        text += (i > 0 ? ", " : "") + Quoted(tracks[i].path);
    }
    return text + "]";
}

// The selected tracks copied or cut, then pasted here or into another playlist: the paste comes in
// whole after the focused row, or at the end, less those the duplicate question skipped.
void CopyAndPasteTracks() {
    BeginAction("copy and paste tracks");
    // An action on its own: the clipboard commands and the paste, checked step by step against the
    // copied rows.
    const Playlist* source = SelectedPlaylist();
    const std::vector<int> selected = GetSelectedRows(GetTrackListView());
    if (source == nullptr || selected.empty()) {
        Note("nothing to copy");
        return;
    }
    // The selected tracks in row order, which the clipboard should hold after the copy or cut.
    std::vector<Track> copied;
    for (int row : selected) {
        copied.push_back(source->tracks[static_cast<std::size_t>(row)]);
    }
    const int sourceIndex = currentLibrary.selectedPlaylistIndex;
    const TrackList sourceBefore = source->tracks;
    const bool cut = Chance(30);
    Note((cut ? "cut " : "copy ") + RowsText(selected));
    RunClipboardCommand(cut ? CommandCutTracks : CommandCopyTracks, cut ? 'X' : 'C');
    const ClipboardTracks afterCopy = ReadClipboardTracks();
    // An error box during the copy means the clipboard could not be opened; a cut must then have
    // taken nothing away.
    const bool refused =
        std::any_of(askedMessageBoxes.begin(), askedMessageBoxes.end(),
                    [](const AskedMessageBox& box) { return (box.style & MB_ICONMASK) == MB_ICONERROR; });
    if (refused) {
        Note("the clipboard could not be opened");
        if (currentLibrary.playlists[static_cast<std::size_t>(sourceIndex)].tracks != sourceBefore) {
            Fail("a cut the clipboard refused took tracks away");
        }
        return;
    }
    // Another program (another random user, say) may have written to the clipboard right after the
    // copy: the clipboard then is its window's.
    if (afterCopy.tracks != copied && (!afterCopy.opened || !IsClipboardThisProgramsOwn())) {
        Note("another program wrote to the clipboard after the copy");
        return;
    }
    // The clipboard is ours and still does not hold the copied tracks, so the copy itself went
    // wrong.
    if (afterCopy.tracks != copied) {
        Fail("the clipboard does not hold the copied tracks: it holds " +
             (afterCopy.tracks ? PathsText(*afterCopy.tracks) : std::string("none")) + ", copied " +
             PathsText(copied));
        return;
    }
    // A cut leaves the old list minus the selected rows, in order.
    if (cut) {
        std::vector<Track> expected;
        for (std::size_t row = 0; row < sourceBefore.size(); ++row) {
            if (std::find(selected.begin(), selected.end(), static_cast<int>(row)) == selected.end()) {
                expected.push_back(sourceBefore[row]);
            }
        }
        if (currentLibrary.playlists[static_cast<std::size_t>(sourceIndex)].tracks != TrackList(expected)) {
            Fail("a cut did not take away exactly the selected tracks");
        }
    }
    // Half the time the paste goes to another pane row; SelectPlaylistRow logs as a step of its
    // own, so this action's later notes attach to it.
    if (Chance(50)) {
        Note("to another playlist");
        SelectPlaylistRow();
    }
    const Playlist* target = SelectedPlaylist();
    if (target == nullptr || SelectedPlaylistIsFull()) {
        Note("nowhere to paste");
        return;
    }
    const std::vector<Track> before(target->tracks.begin(), target->tracks.end());
    // The expected insertion row comes from the program's GetPasteRow, given the focused row and
    // the track count.
    const int row = GetPasteRow(FocusedTrackRow(), static_cast<int>(before.size()));
    Note("paste at row " + std::to_string(row));
    // The clipboard is the whole session's: should anything else have written to it meanwhile, the
    // paste is judged by what it held then.
    const ClipboardTracks beforePaste = ReadClipboardTracks();
    if (beforePaste.sequence != afterCopy.sequence) {
        Note("the clipboard changed meanwhile (sequence " + std::to_string(afterCopy.sequence) + " -> " +
             std::to_string(beforePaste.sequence) + ")");
        if (!beforePaste.tracks) {
            Note("no tracks to check");
            RunClipboardCommand(CommandPasteTracks, 'V');
            return;
        }
        // A clipboard changed by someone else but still holding tracks becomes the new
        // expectation; one holding none is pasted with no check.
        copied = *beforePaste.tracks;
    }
    RunClipboardCommand(CommandPasteTracks, 'V');
    target = SelectedPlaylist();
    if (target == nullptr) {
        return;
    }
    if (GetClipboardSequenceNumber() != beforePaste.sequence) {
        Note("the clipboard changed during the paste: what it brought in is not known");
        return;
    }
    const std::vector<Track> now(target->tracks.begin(), target->tracks.end());
    // A paste may add fewer tracks than were copied, because the duplicate question can skip some,
    // but never more: 3 copied into 10 leaves 10 to 13.
    if (now.size() < before.size() || now.size() > before.size() + copied.size()) {
        Fail("a paste brought in another number of tracks than was copied");
        return;
    }
    const std::size_t added = now.size() - before.size();
    const auto at = static_cast<std::ptrdiff_t>(row);
    // The old tracks before the row stay in front, and the rest follow after the added block: with
    // row 2, [A B C D] and one added X, the result must be [A B X C D].
    const bool around = std::equal(before.begin(), before.begin() + at, now.begin()) &&
                        std::equal(before.begin() + at, before.end(), now.begin() + at + static_cast<std::ptrdiff_t>(added));
    const std::vector<Track> pasted(now.begin() + at, now.begin() + at + static_cast<std::ptrdiff_t>(added));
    // The pasted block must be the copied tracks in their order, some possibly skipped.
    if (!around || !IsInOrderWithin(pasted, copied)) {
        Fail("the pasted tracks are not the copied ones after the focused row: pasted " + PathsText(pasted) +
             " at " + std::to_string(row) + ", copied " + PathsText(copied) + ", clipboard sequence " +
             std::to_string(afterCopy.sequence) + " -> " + std::to_string(GetClipboardSequenceNumber()));
    }
}

// Remove Duplicates keeps the first of each file, or changes nothing when the user says No.
void RemoveDuplicateTracks() {
    // The first of each file is kept and the rest go, but only after a yes.
    BeginAction("remove duplicates");
    const Playlist* playlist = SelectedPlaylist();
    const TrackList before = playlist != nullptr ? playlist->tracks : TrackList{};
    const std::size_t answersBefore = givenAnswers.size();
    ChooseMenuCommand(GetPlaylistMenu(), CommandRemoveDuplicates);
    if (playlist == nullptr) {
        return;
    }
    // Paths are compared by MakeTrackPathKey, so two spellings with the same key count as one
    // file; tracks with empty paths are all kept.
    std::vector<Track> expected;
    std::vector<std::wstring> seen;
    for (const Track& track : before) {
        const std::wstring key = MakeTrackPathKey(track.path);
        if (track.path.empty() || std::find(seen.begin(), seen.end(), key) == seen.end()) {
            seen.push_back(key);
            expected.push_back(track);
        }
    }
    // Only a last reply of IDYES given during this command counts; with no question or with No,
    // nothing may change.
    const bool saidYes = givenAnswers.size() > answersBefore && givenAnswers.back() == IDYES;
    if (playlist->tracks != (saidYes ? TrackList(expected) : before)) {
        Fail(saidYes ? "removing duplicates did not keep exactly the first of each file"
                     : "removing duplicates changed the playlist without a yes");
    }
}

// A point in a list's row, in main-window client coordinates; the row is scrolled into view first.
POINT PointInListRow(HWND list, int row, bool lowerHalf) {
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    RECT bounds{};
    // LVM_GETITEMRECT reads which part to measure from left; LVIR_BOUNDS asks for the whole row.
    bounds.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    // 12 pixels in from the left and 2 from the top or bottom edge, so the point lies inside the
    // row, in the chosen half.
    POINT point{bounds.left + 12, lowerHalf ? bounds.bottom - 2 : bounds.top + 2};
    MapWindowPoints(list, GetMainWindow(), &point, 1);
    return point;
}

// The selected tracks dragged with the mouse to a row of the list (they move there together) or
// onto a playlist of the pane (copied, or moved with Shift).
void DragTracks() {
    // Plays a drag as its messages: the begin notification, a move with the button down, and the
    // release.
    BeginAction("drag tracks");
    const Playlist* playlist = SelectedPlaylist();
    const std::vector<int> selected = GetSelectedRows(GetTrackListView());
    if (playlist == nullptr || selected.empty()) {
        Note("nothing to drag");
        return;
    }
    const std::vector<Track> before(playlist->tracks.begin(), playlist->tracks.end());
    const int sourceIndex = currentLibrary.selectedPlaylistIndex;
    // The notification the track list would send as the mouse starts dragging its first selected
    // row; the main window then takes the mouse messages in its client coordinates.
    NMLISTVIEW notification{};
    notification.hdr.hwndFrom = GetTrackListView();
    notification.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(GetTrackListView()));
    notification.hdr.code = LVN_BEGINDRAG;
    notification.iItem = selected.front();
    SendMessageW(GetMainWindow(), WM_NOTIFY, notification.hdr.idFrom, reinterpret_cast<LPARAM>(&notification));
    // A drop onto the pane needs another playlist to exist; 30% of drags aim there.
    const bool toPlaylist = Chance(30) && currentLibrary.playlists.size() > 1;
    const bool shift = Chance(50);
    if (!toPlaylist) {
        // Releasing in the lower half of row r means before row r + 1: with 5 rows, the lower half
        // of row 4 gives 5, the end.
        const int row = Pick(static_cast<int>(before.size()));
        const bool lowerHalf = Chance(50);
        const int dropRow = row + (lowerHalf ? 1 : 0);
        Note(RowsText(selected) + " before row " + std::to_string(dropRow));
        const POINT point = PointInListRow(GetTrackListView(), row, lowerHalf);
        SendMessageW(GetMainWindow(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        SendMessageW(GetMainWindow(), WM_LBUTTONUP, shift ? MK_SHIFT : 0, MAKELPARAM(point.x, point.y));
        PumpMessages();
        // The non-dragged tracks stay in order with an empty Track as a marker at dropRow, which
        // is then replaced by the block: [A B C D E] with B and D dropped before row 4 gives [A C
        // B D E].
        std::vector<Track> expected;
        std::vector<Track> block;
        for (std::size_t index = 0; index < before.size(); ++index) {
            const bool dragged = std::find(selected.begin(), selected.end(), static_cast<int>(index)) != selected.end();
            if (static_cast<int>(index) == dropRow) {
                expected.push_back(Track{});  // where the block goes
            }
            (dragged ? block : expected).push_back(before[index]);
        }
        if (dropRow == static_cast<int>(before.size())) {
            expected.push_back(Track{});
        }
        const auto hole = std::find(expected.begin(), expected.end(), Track{});
        const auto at = hole - expected.begin();
        expected.erase(hole);
        expected.insert(expected.begin() + at, block.begin(), block.end());
        if (currentLibrary.playlists[static_cast<std::size_t>(sourceIndex)].tracks != TrackList(expected)) {
            Fail("dragging tracks gave another order than the rows' move");
        }
        return;
    }
    const std::vector<PlaylistListRow>& rows = GetVisiblePlaylistRows();
    const int paneRow = Pick(static_cast<int>(rows.size()));
    const int targetIndex = rows[static_cast<std::size_t>(paneRow)].playlistIndex;
    Note(RowsText(selected) + " onto pane row " + std::to_string(paneRow) + (shift ? " with Shift" : ""));
    const std::vector<Playlist> playlistsBefore = currentLibrary.playlists;
    const POINT point = PointInListRow(GetPlaylistListView(), paneRow, false);
    SendMessageW(GetMainWindow(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    SendMessageW(GetMainWindow(), WM_LBUTTONUP, shift ? MK_SHIFT : 0, MAKELPARAM(point.x, point.y));
    PumpMessages();
    // A group row gives index -1, and nothing may change. On its own playlist, a plain drop may
    // change the playlists, while a Shift drop must change nothing.
    if (targetIndex < 0 || targetIndex == sourceIndex) {
        if (currentLibrary.playlists != playlistsBefore && !(targetIndex == sourceIndex && !shift)) {
            Fail("a drop onto a group's row or a move onto its own playlist changed the playlists");
        }
        return;
    }
    const auto target = static_cast<std::size_t>(targetIndex);
    const TrackList& targetNow = currentLibrary.playlists[target].tracks;
    const TrackList& targetWas = playlistsBefore[target].tracks;
    // added is how many tracks the target gained, 0 if it shrank; arrived is what follows its old
    // tracks.
    const std::size_t added = targetNow.size() - std::min(targetNow.size(), targetWas.size());
    const std::vector<Track> arrived(targetNow.begin() + static_cast<std::ptrdiff_t>(targetWas.size()), targetNow.end());
    std::vector<Track> dragged;
    for (int row : selected) {
        dragged.push_back(before[static_cast<std::size_t>(row)]);
    }
    // The target's old tracks must lead unchanged, and what arrived must be dragged tracks in
    // order, possibly fewer.
    if (targetNow.size() < targetWas.size() || !std::equal(targetWas.begin(), targetWas.end(), targetNow.begin()) ||
        !IsInOrderWithin(arrived, dragged)) {
        Fail("a drop onto a playlist did not append the dragged tracks");
    }
    const std::size_t sourceNow = currentLibrary.playlists[static_cast<std::size_t>(sourceIndex)].tracks.size();
    // A Shift drop takes from the source as many tracks as arrived; a plain drop leaves the
    // source's count as it was.
    if (sourceNow != before.size() - (shift ? added : 0)) {
        Fail(shift ? "a move to a playlist did not take the tracks away" : "a copy to a playlist changed its source");
    }
}

void ExportPlaylist() {
    // 80% save to "exported.m3u8" in the work folder, which WriteRandomPlaylistFile may later
    // offer again; otherwise cancel.
    BeginAction("export playlist");
    dialogAnswers = {Chance(80) ? DialogAnswer{WorkFile(L"exported.m3u8")} : DialogAnswer{L"", false}};
    ChooseMenuCommand(GetFileMenu(), CommandExportM3U8);
    dialogAnswers.clear();
}

void TimerTick() {
    // A timer save must leave nothing waiting. The file is compared with the session after a save
    // that had work to do and on 20% of the others.
    BeginAction("autosave timer");
    const bool wasDirty = appStateDirty;
    TickSaveTimer();
    if (appStateDirty) {
        Fail("the timer's save failed");
    }
    if (wasDirty || Chance(20)) {
        CheckStateFileHoldsSession("after the timer");
    }
}

// A right click's or the menu key's pop-up menu: read from inside its loop, then closed.
struct PopupReading {
    // Item ids and states of the pop-up and of the first submenu in it, filled by
    // ReadAndClosePopup while the menu's loop runs.
    std::vector<UINT> commands;
    std::vector<bool> enabled;
    std::vector<UINT> submenuCommands;
    std::vector<bool> submenuEnabled;
};
PopupReading popupReading;

// Appends each item's id and state by position, and a null menu adds nothing; a submenu item
// reports -1 as its id.
void ReadMenuInto(HMENU menu, std::vector<UINT>& commands, std::vector<bool>& enabled) {
    for (int position = 0; menu != nullptr && position < GetMenuItemCount(menu); ++position) {
        commands.push_back(GetMenuItemID(menu, position));
        enabled.push_back(IsMenuItemEnabled(menu, static_cast<UINT>(position), MF_BYPOSITION));
    }
}

// Runs as a thread timer inside the pop-up's modal loop. It kills itself so it fires only once,
// finds the open menu by the system menu class, reads it and its first submenu, then EndMenu
// closes the pop-up with no command chosen.
void CALLBACK ReadAndClosePopup(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND menuWindow = FindWindowW(L"#32768", nullptr);
    auto menu = menuWindow != nullptr ? reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0)) : nullptr;
    if (menu != nullptr) {
        ReadMenuInto(menu, popupReading.commands, popupReading.enabled);
        for (int position = 0; position < GetMenuItemCount(menu); ++position) {
            if (HMENU submenu = GetSubMenu(menu, position)) {
                ReadMenuInto(submenu, popupReading.submenuCommands, popupReading.submenuEnabled);
                break;
            }
        }
    }
    EndMenu();
}

PopupReading ReadContextMenu(HWND window, HWND list, LPARAM position) {
    popupReading = {};
    // The timer must be set before WM_CONTEXTMENU, whose handler returns only when the pop-up
    // closes; it is killed afterwards in case no menu appeared.
    const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, ReadAndClosePopup);
    SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), position);
    KillTimer(nullptr, timer);
    PumpMessages();
    return popupReading;
}

// One of the enabled commands among those allowed; 0 when there is none.
UINT PickEnabledCommand(const std::vector<UINT>& commands, const std::vector<bool>& enabled,
                        const std::vector<UINT>& allowed) {
    // Keeps the enabled items whose id is allowed and picks one at random; with none it returns 0.
    std::vector<UINT> choices;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (enabled[i] && std::find(allowed.begin(), allowed.end(), commands[i]) != allowed.end()) {
            choices.push_back(commands[i]);
        }
    }
    return choices.empty() ? 0 : choices[static_cast<std::size_t>(Pick(static_cast<int>(choices.size())))];
}

void UseContextMenu() {
    BeginAction("context menu");
    const bool onTracks = Chance(50);
    HWND list = onTracks ? GetTrackListView() : GetPlaylistListView();
    // (-1, -1) is the position WM_CONTEXTMENU carries when the keyboard, not the mouse, opened the
    // menu.
    LPARAM position = MAKELPARAM(-1, -1);
    const int rows = RowCount(list);
    if (rows > 0 && Chance(60)) {
        const int row = Pick(rows);
        // 60% of the time, when rows exist, the point is the centre of a row's label in screen
        // coordinates, as a right click reports it.
        SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
        RECT bounds{};
        bounds.left = LVIR_LABEL;
        SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
        POINT point{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
        ClientToScreen(list, &point);
        position = MAKELPARAM(point.x, point.y);
        Note(std::string(onTracks ? "track" : "playlist") + " row " + std::to_string(row));
    } else {
        Note(std::string(onTracks ? "track" : "playlist") + " list, from the keyboard");
    }
    const PopupReading menu = ReadContextMenu(GetMainWindow(), list, position);
    // Only commands whose follow-up the test can play are chosen: Delete on tracks; New, Rename
    // and Delete on playlists.
    const std::vector<UINT> allowed =
        onTracks ? std::vector<UINT>{CommandDeleteTracks}
                 : std::vector<UINT>{CommandNewPlaylist, CommandRenamePlaylist, CommandDeletePlaylist};
    const UINT command = PickEnabledCommand(menu.commands, menu.enabled, allowed);
    if (command == 0) {
        Note("nothing chosen");
        return;
    }
    Note("command " + std::to_string(command));
    // New Playlist is not sent at the playlist cap, even when the menu offers it.
    if (command == CommandNewPlaylist && currentLibrary.playlists.size() >= MaximumPlaylists) {
        return;
    }
    SendMessageW(GetMainWindow(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
    PumpMessages();
    if (command == CommandNewPlaylist || command == CommandRenamePlaylist) {
        AnswerLabelEdit(GetPlaylistListView());
    }
}

// --- The secondary windows, driven from timer ticks inside their own loops ----------------------

struct WindowSession {
    // operationsLeft counts the actions still to play before the window is closed; ticks counts
    // the handled ticks, and past 400 the window is closed.
    int operationsLeft = 0;
    int ticks = 0;
    std::vector<HWND> busyWindows;  // the windows whose tick is running, innermost last
};
WindowSession windowSession;

// Runs the check of whichever secondary window is on top; the editor and the settings window share
// the Send To check.
void CheckWindowOnTop(HWND top) {
    if (top == OrganizerWindow()) {
        CheckOrganizer();
    } else if (top == SendToSettingsWindow() || top == SendToEditorWindow()) {
        CheckSendToWindow();
    } else if (top == TrackColumnsWindow()) {
        CheckTrackColumnsWindow();
    }
}

void PostAltArrow(HWND list) {
    // Alt stays down until the next tick releases it, so the posted key still finds it when the
    // window's loop handles the message.
    const UINT key = Chance(50) ? VK_UP : VK_DOWN;
    Note(key == VK_UP ? "Alt+Up" : "Alt+Down");
    // Queued, so that it passes through the window's own loop; its effect shows at the next tick.
    SetFocus(list);
    SetModifierKeys(true, false, false);
    PostMessageW(list, WM_SYSKEYDOWN, key, 0x20000001);
}

// The main window's playlist as it was before an organizer operation; it stays selected wherever
// it goes, and only its deletion ends the selection.
struct SelectionBefore {
    // any false means nothing was selected and nothing is checked; playlist is a whole copy, so
    // any change other than its group shows.
    bool any = false;
    Playlist playlist;
    std::size_t playlistCount = 0;
};
SelectionBefore selectionBefore;

// Records the selected playlist and the playlist count at each tick, for the next tick to compare.
void RememberSelection() {
    const Playlist* selected = SelectedPlaylistOrNull();
    selectionBefore.any = selected != nullptr;
    selectionBefore.playlist = selected != nullptr ? *selected : Playlist{};
    selectionBefore.playlistCount = currentLibrary.playlists.size();
}

// Losing the selection is allowed only when the playlist count changed. Otherwise the selected
// playlist must equal the recorded one with only groupId free, which a move to another group may
// change.
void CheckSelectionFollowed() {
    if (!selectionBefore.any) {
        return;
    }
    const Playlist* selected = SelectedPlaylistOrNull();
    if (selected == nullptr) {
        if (currentLibrary.playlists.size() == selectionBefore.playlistCount) {
            Fail("the selection was lost though no playlist was deleted");
        }
        return;
    }
    // Only its group may change.
    Playlist expected = selectionBefore.playlist;
    expected.groupId = selected->groupId;
    if (*selected != expected) {
        Fail("the selection moved from " + Quoted(selectionBefore.playlist.name) + " to " + Quoted(selected->name));
    }
}

void PlayOrganizerOperation() {
    // Eleven equally likely cases: choosing a group and selecting playlists have two each; new
    // group, rename, delete group, move to group, delete playlists, move group and move playlists
    // have one each.
    const int groupCount = RowCount(OrganizerGroupList());
    switch (Pick(11)) {
    case 0:
    case 1: {
        BeginAction("organizer: choose group");
        const int row = Pick(groupCount);
        Note("row " + std::to_string(row));
        SelectListRow(OrganizerGroupList(), row);
        break;
    }
    case 2: {
        BeginAction("organizer: new group");
        if (currentLibrary.playlistGroups.size() >= MaximumGroups) {
            Note("enough groups");
            break;
        }
        // The button and the command it sends both start a name edit in the group list.
        if (Chance(50)) {
            SendMessageW(OrganizerNewGroupButton(), BM_CLICK, 0, 0);
        } else {
            SendMessageW(OrganizerWindow(), WM_COMMAND, MAKEWPARAM(OrganizerCommandNewGroup, 0), 0);
        }
        AnswerLabelEdit(OrganizerGroupList());
        break;
    }
    case 3:
        BeginAction("organizer: rename group (F2)");
        SetFocus(OrganizerGroupList());
        PressKey(OrganizerGroupList(), VK_F2);
        AnswerLabelEdit(OrganizerGroupList());
        break;
    case 4:
        BeginAction("organizer: delete group (Delete key)");
        SetFocus(OrganizerGroupList());
        PressKey(OrganizerGroupList(), VK_DELETE);
        break;
    case 5:
    case 6: {
        BeginAction("organizer: select playlists");
        const std::vector<int> rows = RandomRows(RowCount(OrganizerPlaylistList()));
        Note(RowsText(rows));
        SelectListRows(OrganizerPlaylistList(), rows);
        break;
    }
    case 7: {
        BeginAction("organizer: move to group");
        // The pop-up is opened as from the keyboard, and its first submenu read; its commands are
        // OrganizerMoveToGroupCommandBase plus a position in OrganizerMoveMenuGroupIds.
        const PopupReading menu = ReadContextMenu(OrganizerWindow(), OrganizerPlaylistList(), MAKELPARAM(-1, -1));
        std::vector<UINT> allowed;
        for (std::size_t i = 0; i < OrganizerMoveMenuGroupIds().size(); ++i) {
            allowed.push_back(OrganizerMoveToGroupCommandBase + static_cast<UINT>(i));
        }
        const UINT command = PickEnabledCommand(menu.submenuCommands, menu.submenuEnabled, allowed);
        if (command == 0) {
            Note("no menu or no target");
            break;
        }
        Note("to group item " + std::to_string(command - OrganizerMoveToGroupCommandBase));
        SendMessageW(OrganizerWindow(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
        PumpMessages();
        break;
    }
    case 8:
        BeginAction("organizer: delete playlists (Delete key)");
        Note(RowsText(GetSelectedRows(OrganizerPlaylistList())));
        SetFocus(OrganizerPlaylistList());
        PressKey(OrganizerPlaylistList(), VK_DELETE);
        break;
    case 9:
        BeginAction("organizer: move group");
        PostAltArrow(OrganizerGroupList());
        break;
    default:
        BeginAction("organizer: move playlists");
        Note(RowsText(GetSelectedRows(OrganizerPlaylistList())));
        PostAltArrow(OrganizerPlaylistList());
        break;
    }
}

// The test program's own path, a program that exists, used as a Send To program.
std::wstring ThisProgramPath() {
    wchar_t path[MAX_PATH]{};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Clicks only a button a user could click, one present and enabled; otherwise notes it.
void ClickIfEnabled(HWND button) {
    if (button != nullptr && IsWindowEnabled(button)) {
        SendMessageW(button, BM_CLICK, 0, 0);
        PumpMessages();
    } else {
        Note("disabled");
    }
}

void PlaySendToSettingsOperation() {
    // Eight cases: select (two), Add (two), Edit, Remove, Up and Down.
    switch (Pick(8)) {
    case 0:
    case 1: {
        BeginAction("Send To: select");
        // Pick(count + 1) - 1 gives -1 to count - 1, and -1 clears the selection: with 3 rows, one
        // chance in four.
        const int row = Pick(RowCount(SendToList()) + 1) - 1;
        Note("row " + std::to_string(row));
        if (row < 0) {
            SelectListRows(SendToList(), {});
        } else {
            SelectListRow(SendToList(), row);
        }
        break;
    }
    case 2:
    case 3:
        BeginAction("Send To: Add");
        ClickIfEnabled(SendToAddButton());
        break;
    case 4:
        BeginAction("Send To: Edit");
        ClickIfEnabled(SendToEditButton());
        break;
    case 5:
        BeginAction("Send To: Remove");
        ClickIfEnabled(SendToRemoveButton());
        break;
    case 6:
        BeginAction("Send To: Up");
        ClickIfEnabled(SendToMoveUpButton());
        break;
    default:
        BeginAction("Send To: Down");
        ClickIfEnabled(SendToMoveDownButton());
        break;
    }
}

void PlaySendToEditorOperation() {
    // 15% cancel. Otherwise the name changes 70% of the time, the program 50% (mostly this
    // program, else a missing file) or Browse on about 10%, and the arguments 60%, then OK.
    BeginAction("Send To editor");
    if (Chance(15)) {
        Note("Cancel");
        SendMessageW(GetDlgItem(SendToEditorWindow(), SendToEditorCancelId), BM_CLICK, 0, 0);
        return;
    }
    // Placeholders in several forms and in upper case, empty text and text with no placeholder.
    static const wchar_t* const arguments[] = {L"%files%", L"%folder%", L"--play %files% --now", L"", L"none",
                                               L"%files% %folder%", L"%FILES%"};
    if (Chance(70)) {
        const std::wstring name = RandomName();
        Note("name " + Quoted(name));
        SetWindowTextW(SendToEditorName(), name.c_str());
    }
    if (Chance(50)) {
        // 80% this program, else a file that does not exist.
        const std::wstring program = Chance(80) ? ThisProgramPath() : WorkFile(L"missing.exe");
        Note("program " + Quoted(fs::path(program).filename().wstring()));
        SetWindowTextW(SendToEditorExecutable(), program.c_str());
    } else if (Chance(20)) {
        Note("Browse");
        dialogAnswers = {Chance(80) ? DialogAnswer{ThisProgramPath()} : DialogAnswer{L"", false}};
        SendMessageW(GetDlgItem(SendToEditorWindow(), SendToEditorBrowseId), BM_CLICK, 0, 0);
        dialogAnswers.clear();
    }
    if (Chance(60)) {
        const std::wstring text = arguments[Pick(static_cast<int>(std::size(arguments)))];
        Note("arguments " + Quoted(text));
        SetWindowTextW(SendToEditorArguments(), text.c_str());
    }
    Note("OK");
    SendMessageW(GetDlgItem(SendToEditorWindow(), SendToEditorOkId), BM_CLICK, 0, 0);
    PumpMessages();
}

void PlayTrackColumnsOperation() {
    // Seven cases: flipping a check box, selecting (two), Space, Up, and Down (two, as the default
    // takes 5 and 6).
    const int rows = RowCount(TrackColumnsList());
    switch (Pick(7)) {
    case 0: {
        BeginAction("columns: click a check box");
        const int row = Pick(rows);
        Note("row " + std::to_string(row));
        // What a click on the box does: the list flips the row's state image and reports it.
        ListView_SetCheckState(TrackColumnsList(), row, ListView_GetCheckState(TrackColumnsList(), row) ? FALSE : TRUE);
        PumpMessages();
        break;
    }
    case 1:
    case 2: {
        BeginAction("columns: select");
        const int row = Pick(rows);
        Note("row " + std::to_string(row));
        SelectListRow(TrackColumnsList(), row);
        break;
    }
    case 3:
        BeginAction("columns: Space");
        SetFocus(TrackColumnsList());
        PressKey(TrackColumnsList(), VK_SPACE);
        break;
    case 4:
        BeginAction("columns: Up");
        ClickIfEnabled(TrackColumnsUpButton());
        break;
    default:
        BeginAction("columns: Down");
        ClickIfEnabled(TrackColumnsDownButton());
        break;
    }
}

// Closes the top window with its own Cancel or Close button, or for the organizer with an IDCANCEL
// command half the time.
void CloseWindowAsUser(HWND top) {
    if (top == SendToEditorWindow()) {
        BeginAction("Send To editor: close");
        SendMessageW(GetDlgItem(top, SendToEditorCancelId), BM_CLICK, 0, 0);
    } else if (top == SendToSettingsWindow()) {
        BeginAction("Send To: Close");
        SendMessageW(SendToCloseButton(), BM_CLICK, 0, 0);
    } else if (top == OrganizerWindow()) {
        BeginAction("organizer: close");
        if (Chance(50)) {
            SendMessageW(OrganizerWindow(), WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        } else {
            SendMessageW(OrganizerCloseButton(), BM_CLICK, 0, 0);
        }
    } else if (top == TrackColumnsWindow()) {
        BeginAction("columns: Close");
        SendMessageW(TrackColumnsCloseButton(), BM_CLICK, 0, 0);
    }
    // A window still open after its close fails the run and is destroyed, so its loop and the
    // session can end.
    if (IsWindow(top)) {
        Fail("a secondary window did not close");
        DestroyWindow(top);
    }
}

// One tick of a window session: check the window on top, follow the selection, then play one
// operation or close the window.
void CALLBACK PlayWindowSessionTick(HWND, UINT, UINT_PTR, DWORD) {
    const HWND top = TopSecondaryWindow();
    // A running step's own window delivers this tick (a menu loop): it waits.
    if (top == nullptr || (!windowSession.busyWindows.empty() && windowSession.busyWindows.back() == top)) {
        return;
    }
    // The window is marked busy for this tick, so a loop nested inside it (a menu, or the editor
    // opened from the settings window) makes later ticks wait here or act in the inner window.
    windowSession.busyWindows.push_back(top);
    // A posted Alt+arrow left Alt faked, and it is released before the checks.
    SetModifierKeys(false, false, false);
    CheckWindowOnTop(top);
    // A rename left open in the main window ends as the window opens, and selects its playlist:
    // the selection is followed from the first tick on.
    if (windowSession.ticks > 0) {
        CheckSelectionFollowed();
    }
    RememberSelection();
    ++windowSession.ticks;
    // The window closes after a failure, once its operations are spent, or after 400 ticks.
    if (Failed() || windowSession.operationsLeft <= 0 || windowSession.ticks > 400) {
        CloseWindowAsUser(top);
    } else {
        --windowSession.operationsLeft;
        if (top == OrganizerWindow()) {
            PlayOrganizerOperation();
        } else if (top == SendToSettingsWindow()) {
            PlaySendToSettingsOperation();
        } else if (top == SendToEditorWindow()) {
            PlaySendToEditorOperation();
        } else if (top == TrackColumnsWindow()) {
            PlayTrackColumnsOperation();
        }
    }
    windowSession.busyWindows.pop_back();
}

// Opens a secondary window by its command and lets the ticks play it until it closes.
void RunWindowSession(const char* name, UINT command, int operations) {
    BeginAction(std::string("open ") + name);
    windowSession = WindowSession{};
    windowSession.operationsLeft = operations;
    selectionBefore = SelectionBefore{};
    // The thread timer must be running before the command, since WM_COMMAND returns only when the
    // window's modal loop ends; the selection is checked once more after that.
    const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, PlayWindowSessionTick);
    SendMessageW(GetMainWindow(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
    KillTimer(nullptr, timer);
    SetModifierKeys(false, false, false);
    PumpMessages();
    CheckSelectionFollowed();
    if (TopSecondaryWindow() != nullptr) {
        Fail(std::string(name) + " is still open after its loop ended");
    }
}

// --- Undo and redo ----------------------------------------------------------------------------------

// The parts of the library that undo brings back; which groups are open is the view's.
struct LibraryPicture {
    // Compared with == at each undo or redo; playlists are compared whole, tracks included.
    std::vector<std::pair<int, std::wstring>> groups;
    std::vector<Playlist> playlists;

    bool operator==(const LibraryPicture&) const = default;
};

LibraryPicture TakeLibraryPicture() {
    LibraryPicture picture;
    for (const PlaylistGroup& group : currentLibrary.playlistGroups) {
        picture.groups.emplace_back(group.id, group.name);
    }
    picture.playlists = currentLibrary.playlists;
    return picture;
}

// The library before each step the program keeps, as the test saw it, in the program's order; a
// step whose start the test did not see (the second of two made by one action) has none.
std::vector<std::optional<LibraryPicture>> undoPictures;
// The library after each step that can be redone, with the same empty entries; its back is the
// next redo.
std::vector<std::optional<LibraryPicture>> redoPictures;
// Set by an undo or a redo, which follows kept steps itself, so the main loop does not follow them
// a second time.
bool historyActionPlayed = false;
// The library as the action now playing found it, and the steps kept until then.
LibraryPicture actionStartPicture;
// libraryHistory.keptStepCount when the action began; the difference afterwards is how many steps
// the action kept.
std::uint64_t actionStartKeptSteps = 0;

// After an action that is not an undo or a redo: the steps it kept.
void FollowKeptSteps(LibraryPicture before, std::uint64_t keptBefore) {
    // The first kept step gets the picture from the action's start, and later ones an empty one.
    // Any new step drops the redo pictures. Two kept on top of 3 pictures give 5, then the oldest
    // are dropped down to the program's undo count.
    const std::uint64_t kept = libraryHistory.keptStepCount - keptBefore;
    if (kept == 0) {
        return;
    }
    redoPictures.clear();
    undoPictures.push_back(std::move(before));
    for (std::uint64_t extra = 1; extra < kept; ++extra) {
        undoPictures.emplace_back();
    }
    // The oldest steps go beyond the program's limits.
    while (undoPictures.size() > libraryHistory.undoSteps.size()) {
        undoPictures.erase(undoPictures.begin());
    }
}

// Only the sizes are compared here; the contents are checked at each undo or redo.
void CheckHistoryAgrees() {
    if (undoPictures.size() != libraryHistory.undoSteps.size() ||
        redoPictures.size() != libraryHistory.redoSteps.size()) {
        Fail("the undo history has " + std::to_string(libraryHistory.undoSteps.size()) + " and " +
             std::to_string(libraryHistory.redoSteps.size()) + " steps, not " + std::to_string(undoPictures.size()) +
             " and " + std::to_string(redoPictures.size()));
    }
}

// Ctrl+Z, Ctrl+Y or Ctrl+Shift+Z through the message loop's shortcuts, or the Edit menu.
void RunHistoryCommand(bool undo, HWND focus) {
    // Half the time the Edit menu; otherwise a key-down message built by hand goes through
    // TranslateMainWindowShortcut with Ctrl, and Shift for Ctrl+Shift+Z, faked around it.
    if (Chance(50)) {
        ChooseMenuCommand(GetEditMenu(), undo ? CommandUndo : CommandRedo);
        return;
    }
    const bool shiftZ = !undo && Chance(50);
    Note(undo ? "Ctrl+Z" : shiftZ ? "Ctrl+Shift+Z" : "Ctrl+Y");
    SetModifierKeys(false, true, shiftZ);
    // Ctrl+Shift+Z and Ctrl+Z share the 'Z' key; only the Shift state tells redo from undo.
    MSG message{focus, WM_KEYDOWN, static_cast<WPARAM>(undo || shiftZ ? 'Z' : 'Y'), 1, 0, {}};
    if (!TranslateMainWindowShortcut(message)) {
        Fail("the shortcut was not taken");
    }
    SetModifierKeys(false, false, false);
    PumpMessages();
}

// Plays one undo or redo and checks that the library matches the picture of the step it took, then
// that the step's playlist and rows are shown.
void UndoOrRedo(bool undo) {
    BeginAction(undo ? "undo" : "redo");
    historyActionPlayed = true;
    // The focus goes to a list first, as the user's click would: a name left open in its edit box
    // is kept then, as a step of its own before the undo.
    HWND list = Chance(50) ? GetTrackListView() : GetPlaylistListView();
    SetFocus(list);
    PumpMessages();
    // Steps kept by that focus change, such as a committed rename, are followed first so the
    // pictures match the history before the command.
    FollowKeptSteps(std::move(actionStartPicture), actionStartKeptSteps);
    // from is the side the command takes a step from, to the side it adds one to; the library just
    // before the command becomes the new picture on that side.
    auto& from = undo ? undoPictures : redoPictures;
    auto& to = undo ? redoPictures : undoPictures;
    const bool possible = !from.empty();
    LibraryPicture before = TakeLibraryPicture();
    RunHistoryCommand(undo, list);
    // With nothing on that side, the command must leave the library as it was.
    if (!possible) {
        if (!(TakeLibraryPicture() == before)) {
            Fail("a step with nothing to take changed the library");
        }
        return;
    }
    // A step whose start was not seen has an empty picture and is not compared.
    if (from.back().has_value() && !(TakeLibraryPicture() == *from.back())) {
        Fail(undo ? "the undo did not bring back the library before the step"
                  : "the redo did not bring back the library after the step");
    }
    from.pop_back();
    to.push_back(std::move(before));
    if (!appStateDirty) {
        Fail("an undone step is not waiting for a save");
    }
    // What came back is shown: its playlist selected, and its rows when the step had rows.
    const LibraryStep& step = undo ? libraryHistory.redoSteps.back() : libraryHistory.undoSteps.back();
    const LibraryFocus& focus = undo ? step.undoFocus : step.redoFocus;
    // The step's playlist must be selected only when that index is valid now.
    if (currentLibrary.selectedPlaylistIndex != focus.playlistIndex &&
        IsValidPlaylistIndex(currentLibrary, focus.playlistIndex)) {
        Fail("the playlist of the step is not selected");
    }
    // Rows past the list are dropped and the rest compared sorted: focus rows {55, 3, 4} in a
    // 60-row list expect [3, 4, 55].
    std::vector<int> rows;
    for (int row : focus.rows) {
        if (row >= 0 && row < RowCount(GetTrackListView())) {
            rows.push_back(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    if (!rows.empty() && GetSelectedRows(GetTrackListView()) != rows) {
        Fail("the rows of the step are not selected");
    }
}

void Undo() {
    UndoOrRedo(true);
}

void Redo() {
    UndoOrRedo(false);
}

// --- The run -------------------------------------------------------------------------------------

struct Action {
    // weight is the action's share of all draws; play runs it.
    int weight;
    void (*play)();
};

// 10 to 23 operations, after which the file the organizer saved on opening must load.
void OpenOrganizer() {
    RunWindowSession("the organizer", CommandOrganizePlaylists, 10 + Pick(14));
    if (!Failed()) {
        // Opening saved the session as it was; what the organizer changed is waiting for a save.
        AppState loaded;
        if (LoadAppState(loaded) != AppStateLoadResult::Loaded) {
            Fail("the state the organizer saved on opening does not load");
        }
    }
}

// 2 to 9 operations.
void OpenSendToApplications() {
    RunWindowSession("Send To applications", CommandSendToApplications, 2 + Pick(8));
}

// 1 to 3 operations.
void OpenTrackColumns() {
    RunWindowSession("track columns", CommandTrackColumns, 1 + Pick(3));
}

// The weights add up to 79, so SelectTracks, at 10, runs about once in eight actions, and each
// action of weight 1 about once in 79.
const Action actions[] = {
    {9, SelectPlaylistRow},  {4, ToggleGroup},      {4, NewPlaylist},      {3, RenamePlaylist},
    {3, DeletePlaylist},     {4, MovePlaylist},     {10, SelectTracks},    {6, MoveTracks},
    {3, DeleteTracks},       {2, AddAudioFiles},    {1, DropRandomFiles},  {5, ImportPlaylist},
    {1, ExportPlaylist},     {3, TimerTick},        {1, ToggleExpandOnlyOneGroup},
    {1, UseContextMenu},     {1, OpenOrganizer},    {1, OpenSendToApplications},
    {1, OpenTrackColumns},   {4, Undo},             {2, Redo},             {3, ReorderTracks},
    {3, CopyAndPasteTracks}, {1, RemoveDuplicateTracks}, {3, DragTracks},
};

// Walks the table subtracting weights: with choice 12, SelectPlaylistRow (9) is passed, leaving 3,
// which falls within ToggleGroup (4).
void PlayRandomAction() {
    int total = 0;
    for (const Action& action : actions) {
        total += action.weight;
    }
    int choice = Pick(total);
    for (const Action& action : actions) {
        if (choice < action.weight) {
            action.play();
            return;
        }
        choice -= action.weight;
    }
}

// Points the dialog hooks of uiSeam at the random answerers for the whole test; TearDown drops the
// work-folder pointer and any queued answers before the fixture's own teardown.
class RandomUseTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        uiSeam.showMessageBox = AnswerMessageBoxAtRandom;
        uiSeam.showTaskDialog = AnswerTaskDialogAtRandom;
        uiSeam.getOpenFileName = AnswerFileDialog;
        uiSeam.getSaveFileName = AnswerFileDialog;
        uiSeam.getCommonDialogError = NoDialogError;
    }

    void TearDown() override {
        workFolder = nullptr;
        audioFiles.clear();
        dialogAnswers.clear();
        MainWindowTest::TearDown();
    }
};

TEST_F(RandomUseTest, RandomUserActionsKeepTheModelTheWindowsAndTheStateFileInAgreement) {
    // Seed and step count may come from the environment; a value ReadNumberFromEnvironment rejects
    // falls back to the defaults.
    runSeed = static_cast<unsigned>(ReadNumberFromEnvironment("VELMORA_RANDOM_SEED", DefaultSeed));
    const long steps = ReadNumberFromEnvironment("VELMORA_RANDOM_STEPS", DefaultSteps);
    engine.seed(runSeed);
    // The run's globals keep their values between tests in one process, so they are reset here.
    stepNumber = 0;
    actionTimes.clear();
    timedAction.clear();
    recentActions.clear();
    firstFailure.clear();
    undoPictures.clear();
    redoPictures.clear();
    std::printf("random use: seed %u, %ld steps\n", runSeed, steps);
    std::fflush(stdout);
    // First in line, so that it speaks even when the test framework catches the exception.
    PVOID crashHandler = AddVectoredExceptionHandler(1, PrintRunOnCrash);
    // Prints the run's place on abort; the default handler comes back at the end of the test.
    std::signal(SIGABRT, PrintRunOnAbort);

    // The folder lives until the test ends; TearDown clears workFolder so it never points at a
    // folder that is gone.
    TemporaryFolder folder;
    workFolder = &folder;
    PrepareAudioFiles();

    // A small library to start from: two groups, a few tracks, one Send To application.
    AppState state;
    // Playlists in the fixed "New" group and in a second group with id 4.
    state.playlistGroups.push_back(PlaylistGroup{4, L"Evening", true});
    state.playlists = {
        MakePlaylist(L"Mix", 0, {MakeTrack(L"One", 61, L"C:\\Music\\one.mp3"), MakeTrack(L"Two", -1)}),
        MakePlaylist(L"Late", 4, {MakeTrack(L"Three", 3700)}),
    };
    state.selectedPlaylistIndex = 0;
    state.sendToApplications = {{L"Player", ThisProgramPath(), L"%files%"}};
    StartWith(state);
    CheckMainWindow();

    const auto started = std::chrono::steady_clock::now();
    long nextStateFileCheck = StateFileCheckInterval;
    while (stepNumber < steps && !Failed()) {
        // Before each action the boxes are forgotten, and the library and the kept-step count are
        // recorded, so FollowKeptSteps can give new steps their starting picture.
        askedMessageBoxes.clear();
        actionStartPicture = TakeLibraryPicture();
        actionStartKeptSteps = libraryHistory.keptStepCount;
        historyActionPlayed = false;
        PlayRandomAction();
        PumpMessages();
        // An undo or redo has already followed its steps.
        if (!historyActionPlayed) {
            FollowKeptSteps(std::move(actionStartPicture), actionStartKeptSteps);
        }
        CheckHistoryAgrees();
        // An action must never leave a secondary window open.
        if (TopSecondaryWindow() != nullptr) {
            Fail("a secondary window stayed open");
        }
        if (!Failed()) {
            // The checks are timed as an entry of their own, apart from the action.
            StopTimingAction();
            timedAction = "(checks of the main window)";
            timedActionStart = std::chrono::steady_clock::now();
            CheckMainWindow();
            StopTimingAction();
        }
        if (!Failed() && stepNumber >= nextStateFileCheck) {
            // The next check is due 250 steps on. Before saving, a session with nothing pending
            // must already be in an existing file; after the save it must be there in any case.
            nextStateFileCheck = stepNumber + StateFileCheckInterval;
            // A clean session is one the file already holds; a save makes any session clean.
            if (!appStateDirty && fs::exists(StateFilePath())) {
                CheckStateFileHoldsSession("while the session is clean");
            }
            TickSaveTimer();
            CheckStateFileHoldsSession("after a save");
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    StopTimingAction();
    std::printf("random use: %ld steps in %.1f s\n", stepNumber, seconds);
    for (const auto& [name, time] : actionTimes) {
        // Average milliseconds per kind of action: total seconds over count, times 1000.
        std::printf("  %-45s %6ld x %6.2f ms\n", name.c_str(), time.count, 1000 * time.seconds / time.count);
    }

    RemoveVectoredExceptionHandler(crashHandler);
    std::signal(SIGABRT, SIG_DFL);
    // The first recorded problem, or a googletest failure raised elsewhere, is reported with the
    // seed and the recent actions.
    if (!firstFailure.empty()) {
        ADD_FAILURE() << firstFailure << "\nat " << DescribeRun();
    } else if (::testing::Test::HasFailure()) {
        ADD_FAILURE() << "at " << DescribeRun();
    }
}

}  // namespace
