#include "main/panes/metadata_job.h"

#include "main/panes/main_window_state.h"
#include "main/panes/track_pane.h"
#include "main/session/app_session.h"
#include "main/session/session.h"
#include "main/win32/dpi.h"
#include "main/win32/secondary_window.h"
#include "main/win32/ui_seam.h"

#include <commctrl.h>
#include <process.h>

#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sizes at 96 DPI, scaled for the window's.
constexpr int ProgressWindowWidth = 300;
constexpr int ProgressWindowHeight = 200;
constexpr int ProgressTextX = 18;
constexpr int ProgressTextWidth = 264;
constexpr int ProgressLabelY = 20;
constexpr int ProgressLabelHeight = 24;
constexpr int ProgressCountY = 62;
constexpr int ProgressCountHeight = 28;
constexpr int ProgressBarY = 96;
constexpr int ProgressBarHeight = 16;
constexpr int CancelButtonY = 124;
constexpr int CancelButtonHeight = 26;
constexpr int CancelButtonMinimumWidth = 88;

bool IsIndexIn(int index, std::size_t size) {
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

// Only what the track list shows is read: a hidden column's field keeps its value.
MetadataRequest BuildMetadataRequestFromColumns() {
    MetadataRequest request;
    request.title = IsTrackColumnVisible(TrackColumnId::Title);
    request.artist = IsTrackColumnVisible(TrackColumnId::Artist);
    request.album = IsTrackColumnVisible(TrackColumnId::Album);
    request.comment = IsTrackColumnVisible(TrackColumnId::Comment);
    request.trackNumber = IsTrackColumnVisible(TrackColumnId::TrackNumber);
    request.year = IsTrackColumnVisible(TrackColumnId::Year);
    request.genre = IsTrackColumnVisible(TrackColumnId::Genre);
    request.albumArtist = IsTrackColumnVisible(TrackColumnId::AlbumArtist);
    request.discNumber = IsTrackColumnVisible(TrackColumnId::DiscNumber);
    request.duration = IsTrackColumnVisible(TrackColumnId::Duration);
    request.format = IsTrackColumnVisible(TrackColumnId::Format);
    request.bitrate = IsTrackColumnVisible(TrackColumnId::Bitrate);
    request.sampleRate = IsTrackColumnVisible(TrackColumnId::SampleRate);
    request.fileSize = IsTrackColumnVisible(TrackColumnId::FileSize);
    request.dateModified = IsTrackColumnVisible(TrackColumnId::DateModified);
    return request;
}

void ShowMetadataStartFailure(HWND owner) {
    ShowMessageBox(owner, T(UiText::MetadataWorkerStartFailed), WindowTitle, MB_ICONERROR);
}

// Puts back every track the worker changed; true when any was replaced. The window was disabled,
// but posted commands still run meanwhile: a playlist that is gone gets nothing, and a row that
// no longer holds the file that was read keeps its track rather than lose it to another's data.
bool MergeMetadataJob(MetadataJob& job) {
    const LibraryChange change = RunLibraryStep(
        LibraryStepKind::GetMetadata, static_cast<int>(job.trackIndices.size()),
        LibraryFocus{job.playlistIndex, job.trackIndices}, [&job](Library& library) {
            return MergeReadMetadata(library, job.playlistIndex, job.trackIndices, job.tracks, job.updatedTracks);
        });
    if (!ChangesLibrary(change)) {
        return false;
    }
    MarkAppStateDirty();
    return true;
}

// Runs the worker over job behind the progress window over owner, disabled meanwhile; returns once
// the worker has ended. False when it could not start.
bool RunMetadataWorker(HWND owner, MetadataJob& job, ModalLoopEnd& loopEnd) {
    const HWND progressWindow = OpenProgressWindow(owner, RemoveAccessKey(T(UiText::GetMetadata)),
                                                   T(UiText::GettingMetadata), static_cast<int>(job.tracks.size()),
                                                   &job.cancelRequested);
    if (progressWindow == nullptr) {
        return false;
    }
    job.progressWindow = progressWindow;

    // The job is complete before the thread starts, and nothing of it is touched until the join.
    const std::uintptr_t thread = _beginthreadex(nullptr, 0, MetadataWorkerThread, &job, 0, nullptr);
    if (thread == 0) {
        CloseSecondaryWindow(progressWindow);
        return false;
    }

    // A quit ends the loop early; the job still waits for the worker before passing it on.
    loopEnd = RunModalLoop(progressWindow);
    const auto worker = reinterpret_cast<HANDLE>(thread);
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    if (IsWindow(progressWindow)) {
        CloseSecondaryWindow(progressWindow);
    }
    return true;
}

LRESULT OnProgressWindowCreate(MetadataProgressWindowState& state, HWND window, const std::wstring& label) {
    state.window = window;
    const DWORD style = SS_CENTER;
    const auto scale = [window](int value) { return ScaleForWindow(window, value); };
    const bool created = CreateControls(
        window, {
                    {L"Static", label, style, 0, MetadataProgressLabelId,
                     {scale(ProgressTextX), scale(ProgressLabelY), scale(ProgressTextWidth), scale(ProgressLabelHeight)}},
                    {L"Static", L"0 / 0", style, 0, MetadataProgressCountId,
                     {scale(ProgressTextX), scale(ProgressCountY), scale(ProgressTextWidth), scale(ProgressCountHeight)}},
                    {PROGRESS_CLASSW, L"", PBS_SMOOTH, 0, MetadataProgressBarId,
                     {scale(ProgressTextX), scale(ProgressBarY), scale(ProgressTextWidth), scale(ProgressBarHeight)}},
                    {L"Button", T(UiText::Cancel), BS_PUSHBUTTON | WS_TABSTOP, 0, MetadataProgressCancelId,
                     {scale(ProgressTextX), scale(CancelButtonY), scale(CancelButtonMinimumWidth),
                      scale(CancelButtonHeight)}},
                });
    if (!created) {
        return -1;
    }
    state.count = GetDlgItem(window, MetadataProgressCountId);
    state.bar = GetDlgItem(window, MetadataProgressBarId);
    // The button, wide enough for its text in its font, sits in the middle under the bar.
    const int buttonWidth = GetWidestTextNeed(window, {MetadataProgressCancelId}, scale(CancelButtonMinimumWidth));
    SetWindowPos(GetDlgItem(window, MetadataProgressCancelId), nullptr,
                 scale(ProgressTextX) + (scale(ProgressTextWidth) - buttonWidth) / 2, scale(CancelButtonY), buttonWidth,
                 scale(CancelButtonHeight), SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

// The job stops at its next track and the window closes when it has; the button cannot be pressed twice.
void RequestCancel(MetadataProgressWindowState& state) {
    if (state.cancel != nullptr) {
        state.cancel->store(true);
    }
    EnableWindow(GetDlgItem(state.window, MetadataProgressCancelId), FALSE);
}

LRESULT HandleProgressWindowMessage(MetadataProgressWindowState& state, HWND window, UINT message, WPARAM wParam,
                                    LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnProgressWindowCreate(state, window, state.label);
    case MessageMetadataProgress:
        SetMetadataProgressText(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case MessageMetadataComplete:
        SetMetadataProgressText(static_cast<int>(wParam), static_cast<int>(lParam));
        CloseSecondaryWindow(window);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == MetadataProgressCancelId) {
            RequestCancel(state);
        }
        return 0;
    case WM_DESTROY:
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

MetadataProgressWindowState* FindMetadataProgressWindow() {
    return FindWindowState<MetadataProgressWindowState>(MetadataProgressWindowClassName);
}

HWND OpenProgressWindow(HWND owner, const std::wstring& title, const std::wstring& label, int total,
                        std::atomic<bool>* cancel) {
    // No system menu: the window closes when the job ends; Cancel ends it early.
    auto state = std::make_unique<MetadataProgressWindowState>();
    state->frame.userCanClose = false;
    state->frame.cancelCommandId = MetadataProgressCancelId;
    state->label = label;
    const HWND progressWindow = CreateSecondaryWindow(
        owner, {MetadataProgressWindowClassName, title, WS_EX_DLGMODALFRAME, WS_POPUP | WS_CAPTION,
                ScaleForWindow(owner, ProgressWindowWidth), ScaleForWindow(owner, ProgressWindowHeight)},
        std::move(state));
    if (progressWindow == nullptr) {
        return nullptr;
    }
    FindMetadataProgressWindow()->cancel = cancel;
    SetMetadataProgressText(0, total);
    if (owner != nullptr) {
        EnableWindow(owner, FALSE);
    }
    ShowWindow(progressWindow, SW_SHOW);
    UpdateWindow(progressWindow);
    return progressWindow;
}

void GetMetadataForSelectedTracks(HWND owner) {
    // One job at a time: the command can arrive again while this one's loop runs.
    if (FindMetadataProgressWindow() != nullptr) {
        return;
    }
    const MainWindowState* mainState = GetMainWindowState(owner);
    if (mainState == nullptr) {
        return;
    }
    MetadataJob job;
    try {
        const Playlist* playlist = GetSelectedPlaylist();
        if (playlist == nullptr) {
            return;
        }
        job.trackIndices = GetSelectedTrackIndices(mainState->trackPane);
        if (job.trackIndices.empty()) {
            return;
        }
        job.playlistIndex = currentLibrary.selectedPlaylistIndex;
        job.request = BuildMetadataRequestFromColumns();
        job.tracks.reserve(job.trackIndices.size());
        for (int row : job.trackIndices) {
            const bool inPlaylist = IsIndexIn(row, playlist->tracks.size());
            job.tracks.push_back(inPlaylist ? playlist->tracks[static_cast<std::size_t>(row)] : Track{});
        }
        job.updatedTracks.assign(job.tracks.size(), false);
    } catch (const std::exception&) {
        ShowMetadataStartFailure(owner);
        return;
    }

    ModalLoopEnd loopEnd;
    if (!RunMetadataWorker(owner, job, loopEnd)) {
        ShowMetadataStartFailure(owner);
        return;
    }

    MergeMetadataJob(job);
    // Commands posted meanwhile may have closed the main window: its record is asked for again.
    MainWindowState* mainAfterJob = IsWindow(owner) ? GetMainWindowState(owner) : nullptr;
    if (mainAfterJob != nullptr) {
        RefreshSelectedTrackList(*mainAfterJob);
        RestoreTrackSelection(*mainAfterJob, job.trackIndices);
    }
    ReturnToOwnerWindow(owner);
    if (mainAfterJob != nullptr) {
        SetFocus(mainAfterJob->trackPane.list);
    }
    // The quit was meant for the main loop, which would otherwise never see it.
    if (loopEnd.quitReceived) {
        PostQuitMessage(loopEnd.quitCode);
    }
}

bool ReadTrackTagsWithProgress(HWND owner, std::vector<Track>& tracks) {
    if (tracks.empty()) {
        return true;
    }
    // One job at a time: the progress window is shared.
    if (FindMetadataProgressWindow() != nullptr) {
        return false;
    }
    MetadataJob job;
    try {
        job.request = BuildMetadataRequestFromColumns();
        job.tracks = tracks;
        job.updatedTracks.assign(job.tracks.size(), false);
    } catch (const std::exception&) {
        ShowMetadataStartFailure(owner);
        return false;
    }
    ModalLoopEnd loopEnd;
    if (!RunMetadataWorker(owner, job, loopEnd)) {
        ShowMetadataStartFailure(owner);
        return false;
    }
    for (std::size_t index = 0; index < tracks.size(); ++index) {
        if (job.updatedTracks[index]) {
            tracks[index] = std::move(job.tracks[index]);
        }
    }
    ReturnToOwnerWindow(owner);
    if (loopEnd.quitReceived) {
        PostQuitMessage(loopEnd.quitCode);
    }
    return true;
}

unsigned __stdcall MetadataWorkerThread(void* argument) {
    MetadataJob& job = *static_cast<MetadataJob*>(argument);
    const std::size_t total = job.tracks.size();
    std::size_t position = 0;
    for (; position < total && !job.cancelRequested.load(); ++position) {
        bool updated = false;
        // One unreadable or troublesome file must not stop the others.
        try {
            updated = UpdateTrackMetadata(job.tracks[position], job.request);
        } catch (...) {
            updated = false;
        }
        if (position < job.updatedTracks.size()) {
            job.updatedTracks[position] = updated;
        }
        PostMessageW(job.progressWindow, MessageMetadataProgress, static_cast<WPARAM>(position + 1),
                     static_cast<LPARAM>(total));
    }
    PostMessageW(job.progressWindow, MessageMetadataComplete, static_cast<WPARAM>(position), static_cast<LPARAM>(total));
    return 0;
}

void SetMetadataProgressText(int completed, int total) {
    const MetadataProgressWindowState* state = FindMetadataProgressWindow();
    if (state == nullptr || state->count == nullptr) {
        return;
    }
    const auto found = static_cast<std::uint64_t>(std::max(completed, 0));
    const std::wstring text =
        total < 0 ? std::to_wstring(completed) + GetUiCountText(UiText::FilesFoundSuffix, found, activeLanguage)
                  : std::to_wstring(completed) + L" / " + std::to_wstring(total);
    SetWindowTextW(state->count, text.c_str());
    UpdateWindow(state->count);
    if (state->bar != nullptr && total >= 0) {
        SendMessageW(state->bar, PBM_SETRANGE32, 0, std::max(total, 1));
        SendMessageW(state->bar, PBM_SETPOS, static_cast<WPARAM>(completed), 0);
        UpdateWindow(state->bar);
    }
}

LRESULT CALLBACK MetadataProgressWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchSecondaryWindowMessage<MetadataProgressWindowState>(window, message, wParam, lParam,
                                                                       HandleProgressWindowMessage);
}
