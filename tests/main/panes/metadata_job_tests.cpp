/*
 * Drives Get Metadata through the main window and watches it from outside. A thread hook records
 * every progress window created, each new counter text, and whether the main window was enabled at
 * that moment. A message-only probe window runs queued actions from inside the job's own message
 * loop. Each command is guarded by a time limit that destroys the progress window if the job runs
 * too long. Stale tracks that point at tagged fixtures are selected, the command is sent, and the
 * merged playlist, dirty flags, focus and undo are compared with what reading the files directly
 * gives. The last test calls the worker function on its own and records the messages it posts.
 */
#include "main_window_fixture.h"
#include "secondary_window_access.h"

#include "main/panes/metadata_job.h"
#include "main/panes/track_pane.h"
#include "support/test_files.h"
#include "support/test_tracks.h"

#include <commctrl.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Get Metadata as the user meets it: the progress window over the disabled main window, the
// tracks read on the worker, and what comes back into the playlist afterwards.

namespace {

namespace fs = std::filesystem;

// Posted to the probe window; its wParam is the index into probeActions of the action to run.
constexpr UINT MessageRunProbeAction = WM_APP + 40;
constexpr wchar_t ProbeWindowClassName[] = L"VelmoraMetadataJobTestProbe";
// Long enough for any job here; when it passes, the job is ended by force and the test fails.
constexpr UINT JobTimeLimitMs = 30000;

fs::path AudioFixture(const wchar_t* name) {
    return ExecutableFolder() / L"fixtures" / L"audio" / name;
}

// A stale track per fixture, in this order.
std::vector<Track> StaleFixtureTracks(const std::vector<const wchar_t*>& files) {
    std::vector<Track> tracks;
    for (const wchar_t* file : files) {
        tracks.push_back(StaleTrack(AudioFixture(file).wstring()));
    }
    return tracks;
}

// Five different formats, so a job over all of them counts from "0 / 5" up to "5 / 5".
const std::vector<const wchar_t*> FiveTaggedFiles{L"tagged.mp3", L"tagged.flac", L"tagged.wav", L"tagged.m4a",
                                                  L"tagged.ogg"};

AppState MakeLibrary(std::vector<Playlist> playlists, int selectedPlaylist = 0) {
    AppState state;
    state.playlists = std::move(playlists);
    state.selectedPlaylistIndex = selectedPlaylist;
    return state;
}

// What reading the track with that request gives, straight from the file.
Track ReadAsRequested(Track track, const MetadataRequest& request) {
    UpdateTrackMetadata(track, request);
    return track;
}

void SelectAllTrackRows() {
    SelectListRows(GetTrackListView(), {-1});
}

// A column is shown only if its id appears in columns; the OR in the inner loop makes duplicate
// ids harmless, and an empty list hides every column. The list is then rebuilt so the job sees the
// new visibility.
void ShowOnlyTrackColumns(const std::vector<TrackColumnId>& columns) {
    for (TrackColumnConfig& config : currentLibrary.trackColumns) {
        config.visible = false;
        for (TrackColumnId id : columns) {
            config.visible = config.visible || config.id == id;
        }
    }
    RebuildTrackListColumns(GetMainWindowParts());
}

std::wstring ClassNameOf(HWND window) {
    // The buffer is zeroed, so a failed call yields an empty name; longer class names are cut to
    // fit.
    wchar_t name[128]{};
    GetClassNameW(window, name, 128);
    return name;
}

// What the user saw of the progress window, caught by a hook on this thread's window procedures.
struct ProgressRecord {
    // Counts WM_CREATE of windows of the progress class, so a second job would show up as 2.
    int windowsCreated = 0;
    std::vector<std::wstring> counterTexts;   // every text the counter showed, in order
    std::vector<bool> ownerEnabledAtCounter;  // whether the main window took input at each of them
    // Read at WM_DESTROY, while the counter control still exists, so it is the last count the user
    // saw.
    std::wstring counterWhenDestroyed;
};

// Null outside a test's SetUp/TearDown pair, and then the hook records nothing.
ProgressRecord* activeRecord = nullptr;
HHOOK windowProcedureHook = nullptr;
// Indexed by the wParam of the probe message, and cleared after each job so indices start from 0
// again.
std::vector<std::function<void()>> probeActions;

// A WH_CALLWNDPROC hook sees each message sent to a window of this thread before that window's
// procedure does, so WM_SETTEXT's lParam holds the new text before the control shows it. The call
// is always passed down the hook chain.
LRESULT CALLBACK WatchProgressWindow(int code, WPARAM wParam, LPARAM lParam) {
    const auto& call = *reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && activeRecord != nullptr) {
        if (call.message == WM_CREATE && ClassNameOf(call.hwnd) == MetadataProgressWindowClassName) {
            ++activeRecord->windowsCreated;
        } else if (call.message == WM_SETTEXT && MetadataProgressCount() != nullptr &&
                   call.hwnd == MetadataProgressCount()) {
            // The same text again is no change the user could see.
            const std::wstring text = reinterpret_cast<const wchar_t*>(call.lParam);
            // Example: "1 / 5" set twice in a row is recorded once, so the list holds exactly the
            // distinct steps.
            if (activeRecord->counterTexts.empty() || activeRecord->counterTexts.back() != text) {
                activeRecord->counterTexts.push_back(text);
                activeRecord->ownerEnabledAtCounter.push_back(IsWindowEnabled(GetMainWindow()) != FALSE);
            }
        } else if (call.message == WM_DESTROY && MetadataProgressWindow() != nullptr &&
                   call.hwnd == MetadataProgressWindow()) {
            activeRecord->counterWhenDestroyed = GetWindowTextOf(MetadataProgressCount());
        }
    }
    return CallNextHookEx(windowProcedureHook, code, wParam, lParam);
}

// Runs the queued action named by wParam: posted before the command, it runs inside the job's
// loop ahead of the worker's first report.
LRESULT CALLBACK ProbeWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The bounds check lets a probe message that was never run, and outlived a clear, arrive later
    // without doing anything.
    if (message == MessageRunProbeAction && wParam < probeActions.size()) {
        probeActions[wParam]();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// One posted message from the worker; the defaulted == compares all three fields, so the order and
// the counts must match exactly.
struct WorkerReport {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const WorkerReport&) const = default;
};

std::vector<WorkerReport> workerReports;

LRESULT CALLBACK RecordWorkerReport(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only the worker's two messages are kept; everything else the message-only window receives
    // goes to the default procedure.
    if (message == MessageMetadataProgress || message == MessageMetadataComplete) {
        workerReports.push_back({message, wParam, lParam});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void CALLBACK EndOverlongJob(HWND, UINT, UINT_PTR timer, DWORD) {
    // The timer is stopped first so it fails the test only once; destroying the progress window is
    // how the overlong job is ended.
    KillTimer(nullptr, timer);
    ADD_FAILURE() << "the job did not end in time";
    if (MetadataProgressWindow() != nullptr) {
        DestroyWindow(MetadataProgressWindow());
    }
}

class MetadataJobTest : public MainWindowTest {
protected:
    // Registers the probe class and makes a message-only window (HWND_MESSAGE), which is never
    // shown. The hook is installed for this thread only and after activeRecord points at record,
    // so its first call already has somewhere to write.
    void SetUp() override {
        MainWindowTest::SetUp();
        WNDCLASSEXW probeClass{};
        probeClass.cbSize = sizeof(probeClass);
        probeClass.lpfnWndProc = ProbeWindowProcedure;
        probeClass.hInstance = GetModuleHandleW(nullptr);
        probeClass.lpszClassName = ProbeWindowClassName;
        RegisterClassExW(&probeClass);
        probe_ = CreateWindowExW(0, ProbeWindowClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(probe_, nullptr);
        probeActions.clear();
        activeRecord = &record;
        windowProcedureHook = SetWindowsHookExW(WH_CALLWNDPROC, WatchProgressWindow, nullptr, GetCurrentThreadId());
        ASSERT_NE(windowProcedureHook, nullptr);
    }

    void TearDown() override {
        // Unhooked before activeRecord is cleared, so the hook never runs against a null record
        // midway; after the base teardown no progress window may be left.
        UnhookWindowsHookEx(windowProcedureHook);
        windowProcedureHook = nullptr;
        activeRecord = nullptr;
        DestroyWindow(probe_);
        UnregisterClassW(ProbeWindowClassName, GetModuleHandleW(nullptr));
        probeActions.clear();
        MainWindowTest::TearDown();
        EXPECT_EQ(MetadataProgressWindow(), nullptr);
    }

    // Runs action inside the next job's loop, before the worker's first report is handled.
    void AtJobStart(std::function<void()> action) {
        // The action is posted, not sent. Since ChooseGetMetadata enters through SendMessageW, the
        // first loop to dispatch it is the job's own, ahead of the worker's first report.
        probeActions.push_back(std::move(action));
        PostMessageW(probe_, MessageRunProbeAction, probeActions.size() - 1, 0);
    }

    // The Track menu's command; returns when the job has merged.
    void ChooseGetMetadata() {
        // Reset before each job, so every check reads only this job's record.
        record = ProgressRecord{};
        const UINT_PTR limit = SetTimer(nullptr, 0, JobTimeLimitMs, EndOverlongJob);
        // Returns only after the whole job, including its merge, has finished, because the job's
        // loop runs inside this call.
        SendMessageW(GetMainWindow(), WM_COMMAND, MAKEWPARAM(CommandGetTrackMetadata, 0), 0);
        KillTimer(nullptr, limit);
        // Actions that were never run are dropped so that a later job cannot pick them up by
        // index.
        probeActions.clear();
    }

    HWND probe_ = nullptr;
    ProgressRecord record;
};

TEST_F(MetadataJobTest, TheProgressWindowShowsTheCountOverTheDisabledMainWindow) {
    StartWith(MakeLibrary({MakePlaylist(L"Tagged", 0, StaleFixtureTracks(FiveTaggedFiles))}));
    // An owner whose size minus the window's is odd: the centring divides with truncation.
    SetWindowPos(GetMainWindow(), nullptr, 41, 29, 901, 603, SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages();
    SelectListRows(GetTrackListView(), {0, 1, 2, 3, 4});

    bool sawWindow = false;
    AtJobStart([&sawWindow] {
        const HWND window = MetadataProgressWindow();
        ASSERT_NE(window, nullptr);
        sawWindow = true;
        EXPECT_EQ(ClassNameOf(window), MetadataProgressWindowClassName);
        EXPECT_EQ(GetWindowTextOf(window), L"Get Metadata");
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(GetWindow(window, GW_OWNER), GetMainWindow());
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
        EXPECT_NE(style & WS_POPUP, 0u);
        EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
        EXPECT_EQ(style & WS_SYSMENU, 0u) << "no system menu, so no close box";
        EXPECT_NE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);

        RECT owner{};
        RECT own{};
        GetWindowRect(GetMainWindow(), &owner);
        GetWindowRect(window, &own);
        EXPECT_EQ(own.right - own.left, 300);
        EXPECT_EQ(own.bottom - own.top, 200);
        // The expected offset is computed with the same integer division, so a rounding rather
        // than truncating placement would be one pixel off.
        EXPECT_EQ(own.left, owner.left + (owner.right - owner.left - 300) / 2);
        EXPECT_EQ(own.top, owner.top + (owner.bottom - owner.top - 200) / 2);

        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
        const struct {
            int id;
            const wchar_t* text;
            RECT rectangle;
        } controls[] = {
            {MetadataProgressLabelId, L"Getting metadata", {18, 20, 282, 44}},
            {MetadataProgressCountId, L"0 / 5", {18, 62, 282, 90}},
        };
        for (const auto& expected : controls) {
            SCOPED_TRACE(expected.id);
            const HWND control = GetDlgItem(window, expected.id);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(ClassNameOf(control), L"Static");
            EXPECT_EQ(GetWindowTextOf(control), expected.text);
            const RECT rectangle = GetChildRect(control);
            EXPECT_EQ(rectangle.left, expected.rectangle.left);
            EXPECT_EQ(rectangle.top, expected.rectangle.top);
            EXPECT_EQ(rectangle.right, expected.rectangle.right);
            EXPECT_EQ(rectangle.bottom, expected.rectangle.bottom);
            EXPECT_TRUE(IsWindowVisible(control));
            EXPECT_EQ(GetWindowLongPtrW(control, GWL_STYLE) & SS_TYPEMASK, SS_CENTER);
            // The system's message font, not the bold font of a control left without one.
            LOGFONTW font{};
            ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(font), &font),
                      0);
            EXPECT_EQ(font.lfHeight, metrics.lfMessageFont.lfHeight);
            EXPECT_EQ(std::wstring(font.lfFaceName), metrics.lfMessageFont.lfFaceName);
        }
        EXPECT_EQ(GetDlgItem(window, MetadataProgressCountId), MetadataProgressCount());
        // Below the counter, the bar across the same width and a Cancel button under it, centred,
        // wide enough for its text and inside the window.
        const HWND bar = GetDlgItem(window, MetadataProgressBarId);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(ClassNameOf(bar), PROGRESS_CLASSW);
        const RECT barRectangle = GetChildRect(bar);
        EXPECT_EQ(barRectangle.left, 18);
        EXPECT_EQ(barRectangle.right, 282);
        EXPECT_GE(barRectangle.top, 90);
        // With wParam FALSE, PBM_GETRANGE returns the upper limit, which must equal the 5 selected
        // tracks.
        EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 5);
        const HWND cancel = GetDlgItem(window, MetadataProgressCancelId);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(GetWindowTextOf(cancel), L"Cancel");
        EXPECT_TRUE(IsWindowEnabled(cancel));
        const RECT button = GetChildRect(cancel);
        EXPECT_GE(button.top, barRectangle.bottom);
        // left + right equal to 300 puts the button's midpoint at 150.
        EXPECT_EQ(button.left + button.right, 300) << "centred";
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_LE(button.bottom, client.bottom);
        EXPECT_FALSE(IsWindowEnabled(GetMainWindow()));
    });
    ChooseGetMetadata();

    EXPECT_TRUE(sawWindow);
    EXPECT_EQ(record.windowsCreated, 1);
    EXPECT_EQ(record.counterTexts,
              (std::vector<std::wstring>{L"0 / 5", L"1 / 5", L"2 / 5", L"3 / 5", L"4 / 5", L"5 / 5"}));
    EXPECT_EQ(record.counterWhenDestroyed, L"5 / 5");
    ASSERT_EQ(record.ownerEnabledAtCounter.size(), 6u);
    // Index 0 is skipped: the first "0 / 5" may be set before the main window is disabled.
    for (std::size_t i = 1; i < record.ownerEnabledAtCounter.size(); ++i) {
        EXPECT_FALSE(record.ownerEnabledAtCounter[i]) << "the main window takes input while the job runs (" << i << ")";
    }

    // Afterwards: the window is gone, the main window takes input again with the same rows
    // selected in the track list, which has the keyboard focus.
    EXPECT_EQ(MetadataProgressWindow(), nullptr);
    EXPECT_EQ(MetadataProgressCount(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetMainWindow()));
    EXPECT_EQ(GetSelectedRows(GetTrackListView()), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(GetFocus(), GetTrackListView());
    EXPECT_TRUE(askedMessageBoxes.empty());
    MSG quit{};
    // The job must leave no WM_QUIT behind in the queue.
    EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "no quit was asked for";
}

TEST_F(MetadataJobTest, TheProgressWindowCannotBeClosed) {
    StartWith(MakeLibrary({MakePlaylist(L"Tagged", 0, StaleFixtureTracks(FiveTaggedFiles))}));
    SelectAllTrackRows();

    const struct {
        const char* name;
        UINT message;
        WPARAM wParam;
    } attempts[] = {
        {"WM_CLOSE", WM_CLOSE, 0},
        {"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE},
    };
    AtJobStart([&attempts] {
        const HWND window = MetadataProgressWindow();
        ASSERT_NE(window, nullptr);
        for (const auto& attempt : attempts) {
            // Both attempts are sent from inside the job's loop; the window has to survive each
            // one with the counter still at its first value.
            SendMessageW(window, attempt.message, attempt.wParam, 0);
            EXPECT_TRUE(IsWindow(window)) << attempt.name;
            EXPECT_EQ(MetadataProgressWindow(), window) << attempt.name;
            EXPECT_EQ(GetWindowTextOf(MetadataProgressCount()), L"0 / 5") << attempt.name;
        }
    });
    ChooseGetMetadata();

    // Even after both close attempts the job went on to read every track, and the merge took
    // place.
    EXPECT_EQ(record.counterWhenDestroyed, L"5 / 5") << "the job ran to its end";
    EXPECT_EQ(currentLibrary.playlists[0].tracks[0].title, Utf8ToWide("夜明けの歌"));
}

// Each column reads its own fields, and only while it is shown.
struct ColumnCase {
    TrackColumnId column;
    bool MetadataRequest::*flag;  // null: the column reads nothing
};

// One entry per track column; only Path has no field of its own to read.
const ColumnCase ColumnCases[] = {
    {TrackColumnId::Title, &MetadataRequest::title},
    {TrackColumnId::Artist, &MetadataRequest::artist},
    {TrackColumnId::Album, &MetadataRequest::album},
    {TrackColumnId::Duration, &MetadataRequest::duration},
    {TrackColumnId::Comment, &MetadataRequest::comment},
    {TrackColumnId::Path, nullptr},
    {TrackColumnId::TrackNumber, &MetadataRequest::trackNumber},
    {TrackColumnId::Year, &MetadataRequest::year},
    {TrackColumnId::Genre, &MetadataRequest::genre},
    {TrackColumnId::AlbumArtist, &MetadataRequest::albumArtist},
    {TrackColumnId::DiscNumber, &MetadataRequest::discNumber},
    {TrackColumnId::Format, &MetadataRequest::format},
    {TrackColumnId::Bitrate, &MetadataRequest::bitrate},
    {TrackColumnId::SampleRate, &MetadataRequest::sampleRate},
    {TrackColumnId::FileSize, &MetadataRequest::fileSize},
    {TrackColumnId::DateModified, &MetadataRequest::dateModified},
};

TEST_F(MetadataJobTest, OnlyTheFieldsOfVisibleColumnsAreRead) {
    const std::vector<Track> stale = StaleFixtureTracks(FiveTaggedFiles);
    StartWith(MakeLibrary({MakePlaylist(L"Tagged", 0, stale)}));

    for (const ColumnCase& c : ColumnCases) {
        SCOPED_TRACE(GetTrackColumnIdName(c.column));
        // Each case starts from the stale tracks with both dirty flags cleared, so any change is
        // down to this case alone.
        currentLibrary.playlists[0].tracks = stale;
        currentLibrary.playlists[0].isModified = false;
        appStateDirty = false;
        ShowOnlyTrackColumns({c.column});
        SelectAllTrackRows();
        ChooseGetMetadata();

        EXPECT_EQ(record.counterWhenDestroyed, L"5 / 5") << "the job runs whatever the columns";
        MetadataRequest request;
        // Path leaves the request as it was default-constructed, and the tracks must then match a
        // read with that request.
        if (c.flag != nullptr) {
            request.*c.flag = true;
        }
        ASSERT_EQ(currentLibrary.playlists[0].tracks.size(), stale.size());
        for (std::size_t i = 0; i < stale.size(); ++i) {
            EXPECT_TRUE(currentLibrary.playlists[0].tracks[i] == ReadAsRequested(stale[i], request)) << "track " << i;
        }
        // Only a column with a field to read can modify the playlist and mark the state dirty.
        EXPECT_EQ(currentLibrary.playlists[0].isModified, c.flag != nullptr);
        EXPECT_EQ(appStateDirty, c.flag != nullptr);
    }

    // Two columns together, checked against what the files hold; the list shows the new texts.
    currentLibrary.playlists[0].tracks = stale;
    ShowOnlyTrackColumns({TrackColumnId::Title, TrackColumnId::Bitrate});
    // Only rows 0 and 1 are selected, so row 2 must come through unread.
    SelectListRows(GetTrackListView(), {0, 1});
    ChooseGetMetadata();
    const Track& mp3 = currentLibrary.playlists[0].tracks[0];
    EXPECT_EQ(mp3.title, Utf8ToWide("夜明けの歌"));
    EXPECT_EQ(mp3.bitrate, 33);
    EXPECT_EQ(currentLibrary.playlists[0].tracks[1].bitrate, 1);
    Track keptFields = stale[0];
    keptFields.title = mp3.title;
    keptFields.bitrate = mp3.bitrate;
    // The expected track is the stale one with just the two read fields copied in, so any other
    // field that changed would fail the comparison.
    EXPECT_TRUE(mp3 == keptFields) << "a hidden column's field keeps its value";
    EXPECT_TRUE(currentLibrary.playlists[0].tracks[2] == stale[2]) << "a track not selected is not read";
    EXPECT_EQ(GetListItemText(GetTrackListView(), 0, GetVisibleTrackColumn(TrackColumnId::Title)), Utf8ToWide("夜明けの歌"));
    // Row 2 was not read, so its text in the list is still the stale one.
    EXPECT_EQ(GetListItemText(GetTrackListView(), 2, GetVisibleTrackColumn(TrackColumnId::Title)), L"stale title");
}

TEST_F(MetadataJobTest, AMissingFileKeepsItsTrackAndModifiesNothingByItself) {
    TemporaryFolder folder;
    const Track missing = StaleTrack(folder.File(L"gone.mp3"));
    const Track tagged = StaleTrack(AudioFixture(L"tagged.ogg").wstring());
    const struct {
        const char* name;
        std::vector<int> rows;
        bool modified;
    } cases[] = {
        {"the missing file alone", {0}, false},
        {"with a readable file", {0, 1}, true},
    };
    StartWith(MakeLibrary({MakePlaylist(L"Mixed", 0, {missing, tagged})}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        currentLibrary.playlists[0].tracks = {missing, tagged};
        currentLibrary.playlists[0].isModified = false;
        appStateDirty = false;
        SelectListRows(GetTrackListView(), c.rows);
        ChooseGetMetadata();

        const std::wstring count = std::to_wstring(c.rows.size());
        // The counter reaches n / n even when a file is missing, so every track counts whether or
        // not it was read.
        EXPECT_EQ(record.counterWhenDestroyed, count + L" / " + count);
        EXPECT_TRUE(currentLibrary.playlists[0].tracks[0] == missing);
        // The readable track changes only when it was selected, and only then is the playlist
        // marked modified.
        EXPECT_EQ(currentLibrary.playlists[0].tracks[1].title, c.modified ? Utf8ToWide("夜明けの歌") : L"stale title");
        EXPECT_EQ(currentLibrary.playlists[0].isModified, c.modified);
        EXPECT_EQ(appStateDirty, c.modified);
        EXPECT_TRUE(askedMessageBoxes.empty());
    }
}

TEST_F(MetadataJobTest, ChoosingTheCommandAgainWhileAJobRunsDoesNothing) {
    StartWith(MakeLibrary({MakePlaylist(L"Tagged", 0, StaleFixtureTracks(FiveTaggedFiles))}));
    SelectAllTrackRows();
    AtJobStart([this] {
        const HWND window = MetadataProgressWindow();
        ASSERT_NE(window, nullptr);
        // Sent re-entrantly from inside the running job's loop; the command must return without
        // opening a second window.
        SendMessageW(GetMainWindow(), WM_COMMAND, MAKEWPARAM(CommandGetTrackMetadata, 0), 0);
        // A second job would have run to its end inside that call, taking this window with it.
        EXPECT_EQ(MetadataProgressWindow(), window);
        EXPECT_TRUE(IsWindow(window));
        EXPECT_EQ(GetWindowTextOf(MetadataProgressCount()), L"0 / 5");
        EXPECT_EQ(record.windowsCreated, 1);
    });
    ChooseGetMetadata();

    EXPECT_EQ(record.windowsCreated, 1);
    ASSERT_FALSE(record.counterTexts.empty());
    EXPECT_EQ(record.counterTexts.front(), L"0 / 5");
    EXPECT_EQ(record.counterWhenDestroyed, L"5 / 5");
    EXPECT_EQ(currentLibrary.playlists[0].tracks[4].title, Utf8ToWide("夜明けの歌"));
    EXPECT_TRUE(IsWindowEnabled(GetMainWindow()));
}

TEST_F(MetadataJobTest, AQuitDuringAJobWaitsForTheMergeAndIsThenPassedOn) {
    // Text under an MP3 name: the reader scans all of it for an audio frame and finds none. Read
    // first, it keeps the worker busy while the quit arrives.
    TemporaryFolder folder;
    const std::wstring slow = folder.File(L"slow.mp3");
    // One MiB of 'x' placed first in the list, so the worker is still reading it when the quit
    // arrives.
    WriteFileBytes(slow, std::string(1024 * 1024, 'x'));
    std::vector<Track> tracks = StaleFixtureTracks(FiveTaggedFiles);
    tracks.insert(tracks.begin(), StaleTrack(slow));
    StartWith(MakeLibrary({MakePlaylist(L"Tagged", 0, tracks)}));
    SelectAllTrackRows();

    // The quit is queued before the worker's first report is handled.
    AtJobStart([] { PostQuitMessage(0); });
    ChooseGetMetadata();

    // The counter stopped short of 6 / 6, yet tracks 1 to 5 are merged below, so the job waited
    // for the worker to finish before merging.
    EXPECT_NE(record.counterWhenDestroyed, L"6 / 6") << "the quit should have ended the job's loop early";
    for (std::size_t i = 1; i < tracks.size(); ++i) {
        EXPECT_EQ(currentLibrary.playlists[0].tracks[i].title, Utf8ToWide("夜明けの歌"))
            << "track " << i << " was not merged";
    }
    EXPECT_TRUE(currentLibrary.playlists[0].isModified);
    EXPECT_TRUE(appStateDirty);
    EXPECT_TRUE(IsWindowEnabled(GetMainWindow()));
    EXPECT_EQ(MetadataProgressWindow(), nullptr);
    MSG quit{};
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit was not passed on";
    // The quit is posted again with the same exit code, 0, for the outer loop to see.
    EXPECT_EQ(quit.wParam, 0u);
}

TEST_F(MetadataJobTest, NothingIsMergedWhenTheJobsPlaylistIsGone) {
    const std::vector<Track> first = StaleFixtureTracks({L"tagged.mp3", L"tagged.flac"});
    const std::vector<Track> second = StaleFixtureTracks({L"tagged.ogg", L"tagged.m4a"});
    const struct {
        const char* name;
        int jobPlaylist;
        std::vector<Track> remaining;  // the playlist left when the job's own is deleted
    } cases[] = {
        {"the last playlist: its index is past the end", 1, first},
        {"the first playlist: another one takes its index", 0, second},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartWith(MakeLibrary({MakePlaylist(L"First", 0, first), MakePlaylist(L"Second", 0, second)}, c.jobPlaylist));
        SelectAllTrackRows();
        // A command posted to the disabled main window still runs: the job's playlist is deleted.
        messageBoxAnswers = {IDYES};
        AtJobStart([] { SendMessageW(GetMainWindow(), WM_COMMAND, MAKEWPARAM(CommandDeletePlaylist, 0), 0); });
        ChooseGetMetadata();

        EXPECT_EQ(record.counterWhenDestroyed, L"2 / 2");
        ASSERT_EQ(currentLibrary.playlists.size(), 1u);
        EXPECT_TRUE(currentLibrary.playlists[0].tracks == c.remaining)
            << "the remaining playlist got the job's results";
        EXPECT_FALSE(currentLibrary.playlists[0].isModified);
        EXPECT_TRUE(IsWindowEnabled(GetMainWindow()));
        // The next case starts the program afresh.
        MainWindowTest::TearDown();
        MainWindowTest::SetUp();
    }
}

TEST_F(MetadataJobTest, WithoutAPlaylistOrASelectionNothingStarts) {
    const std::vector<Track> stale = StaleFixtureTracks(FiveTaggedFiles);
    StartWith(MakeLibrary({MakePlaylist(L"Tagged", 0, stale)}));
    // With no rows selected, no progress window is created.
    SelectListRows(GetTrackListView(), {});
    ChooseGetMetadata();
    EXPECT_EQ(record.windowsCreated, 0);

    SelectAllTrackRows();
    // With no playlist selected, no job starts, even though the track rows are still selected.
    currentLibrary.selectedPlaylistIndex = -1;
    ChooseGetMetadata();
    EXPECT_EQ(record.windowsCreated, 0);

    EXPECT_TRUE(currentLibrary.playlists[0].tracks == stale);
    EXPECT_TRUE(askedMessageBoxes.empty());
    EXPECT_TRUE(IsWindowEnabled(GetMainWindow()));
}

TEST_F(MetadataJobTest, AJobWhoseWindowCannotOpenTellsTheUserAndChangesNothing) {
    const std::vector<Track> stale = StaleFixtureTracks(FiveTaggedFiles);
    StartWith(MakeLibrary({MakePlaylist(L"Tagged", 0, stale)}));
    SelectAllTrackRows();
    // With its window class gone the progress window cannot be created, which is the failure path
    // under test.
    ASSERT_TRUE(UnregisterClassW(MetadataProgressWindowClassName, GetModuleHandleW(nullptr)));
    ChooseGetMetadata();

    ASSERT_EQ(askedMessageBoxes.size(), 1u);
    EXPECT_EQ(askedMessageBoxes[0].owner, GetMainWindow());
    EXPECT_EQ(askedMessageBoxes[0].text, L"Unable to start metadata retrieval.");
    EXPECT_EQ(askedMessageBoxes[0].caption, L"Velmora");
    EXPECT_EQ(askedMessageBoxes[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_TRUE(currentLibrary.playlists[0].tracks == stale);
    EXPECT_FALSE(currentLibrary.playlists[0].isModified);
    EXPECT_TRUE(IsWindowEnabled(GetMainWindow()));
    EXPECT_EQ(MetadataProgressWindow(), nullptr);
}

// The worker on its own: one report per track in order, then the end, and a flag for each
// track it changed.
// Cancel while many files are read: the job ends early, what was read before stays as one step,
// and the rest is untouched.
TEST_F(MetadataJobTest, CancelKeepsWhatWasReadSoFarAsOneStep) {
    std::vector<Track> tracks;
    for (int round = 0; round < 400; ++round) {
        for (const Track& track : StaleFixtureTracks(FiveTaggedFiles)) {
            tracks.push_back(track);
        }
    }
    const std::size_t total = tracks.size();
    StartWith(MakeLibrary({MakePlaylist(L"Many", 0, tracks)}));
    SelectAllTrackRows();
    AtJobStart([] {
        const HWND cancel = GetDlgItem(MetadataProgressWindow(), MetadataProgressCancelId);
        Click(cancel);
        // The first click disables Cancel, so it cannot be pressed a second time.
        EXPECT_FALSE(IsWindowEnabled(cancel)) << "pressed once";
    });
    ChooseGetMetadata();

    EXPECT_EQ(MetadataProgressWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetMainWindow()));
    const TrackList& after = currentLibrary.playlists[0].tracks;
    std::size_t read = 0;
    // Every track here is stale and tagged, so each one read differs from the original; read ends
    // as the length of the changed prefix.
    while (read < total && !(after[read] == tracks[read])) {
        ++read;
    }
    EXPECT_LT(read, total) << "the job ran to its end";
    // Every track after that prefix must be unchanged, which means nothing was read after the
    // cancel.
    for (std::size_t index = read; index < total; ++index) {
        ASSERT_TRUE(after[index] == tracks[index]) << "track " << index << " was read after the cancel";
    }
    EXPECT_EQ(record.counterWhenDestroyed, std::to_wstring(read) + L" / " + std::to_wstring(total));
    // When the cancel came before any track was read there is nothing to undo, so the check is
    // skipped.
    if (read > 0) {
        EXPECT_TRUE(currentLibrary.playlists[0].isModified);
        SendMessageW(GetMainWindow(), WM_COMMAND, MAKEWPARAM(CommandUndo, 0), 0);
        EXPECT_TRUE(currentLibrary.playlists[0].tracks == TrackList(tracks)) << "one step takes it all back";
    }
}

// Calls the worker function directly on this thread, with the recorder window in place of a
// progress window; its posted reports are collected by pumping messages afterwards.
TEST_F(MetadataJobTest, TheWorkerReportsEachTrackAndFlagsTheChangedOnes) {
    WNDCLASSEXW recorderClass{};
    recorderClass.cbSize = sizeof(recorderClass);
    recorderClass.lpfnWndProc = RecordWorkerReport;
    recorderClass.hInstance = GetModuleHandleW(nullptr);
    recorderClass.lpszClassName = L"VelmoraMetadataJobTestRecorder";
    ASSERT_NE(RegisterClassExW(&recorderClass), 0);
    const HWND recorder = CreateWindowExW(0, recorderClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          recorderClass.hInstance, nullptr);
    ASSERT_NE(recorder, nullptr);
    workerReports.clear();

    TemporaryFolder folder;
    MetadataJob job;
    job.progressWindow = recorder;
    job.tracks = {StaleTrack(AudioFixture(L"tagged.mp3").wstring()), StaleTrack(folder.File(L"gone.mp3")),
                  StaleTrack(AudioFixture(L"garbage.flac").wstring()), Track{},
                  StaleTrack(AudioFixture(L"untagged.ogg").wstring())};
    // updatedTracks must have one entry per track before the worker runs, because the worker
    // writes its flags by index.
    job.updatedTracks.assign(job.tracks.size(), false);
    job.request.title = true;
    job.request.sampleRate = true;
    const std::vector<Track> before = job.tracks;

    EXPECT_EQ(MetadataWorkerThread(&job), 0u);
    PumpMessages();

    const std::vector<WorkerReport> expected{
        {MessageMetadataProgress, 1, 5}, {MessageMetadataProgress, 2, 5}, {MessageMetadataProgress, 3, 5},
        {MessageMetadataProgress, 4, 5}, {MessageMetadataProgress, 5, 5}, {MessageMetadataComplete, 5, 5},
    };
    EXPECT_TRUE(workerReports == expected);
    // Read: the tagged file and the untagged one (its title is cleared). Unchanged: a missing
    // file, a file no reader accepts, a track without a path.
    EXPECT_EQ(job.updatedTracks, (std::vector<bool>{true, false, false, false, true}));
    EXPECT_EQ(job.tracks[0].title, Utf8ToWide("夜明けの歌"));
    EXPECT_EQ(job.tracks[0].sampleRate, 22050);
    EXPECT_EQ(job.tracks[4].title, L"");
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_TRUE(job.tracks[i] == before[i]) << "track " << i;
    }

    // Cancelled before it starts, the worker reads nothing and says how far it came.
    workerReports.clear();
    MetadataJob cancelled;
    cancelled.progressWindow = recorder;
    cancelled.tracks = {StaleTrack(AudioFixture(L"tagged.mp3").wstring())};
    cancelled.updatedTracks = {false};
    cancelled.request.title = true;
    // Set before the call, so the worker sends only its completion: 0 tracks done out of 1.
    cancelled.cancelRequested = true;
    EXPECT_EQ(MetadataWorkerThread(&cancelled), 0u);
    PumpMessages();
    EXPECT_TRUE(workerReports == (std::vector<WorkerReport>{{MessageMetadataComplete, 0, 1}}));
    EXPECT_EQ(cancelled.updatedTracks, std::vector<bool>{false});
    // The window is destroyed before its class is unregistered, since a class still in use cannot
    // be unregistered.
    DestroyWindow(recorder);
    UnregisterClassW(recorderClass.lpszClassName, recorderClass.hInstance);
}

}  // namespace
