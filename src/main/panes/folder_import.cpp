/*
 * Reads audio files into tracks on a worker thread while a modal progress window runs its loop on
 * the UI thread. ReadTracksWithProgress reads a given list of paths. AddFolderTracks first has the
 * worker list a folder, then read what it found. Each job record is shared between the threads:
 * the worker fills in the listing and the tracks and posts progress and completion messages to the
 * progress window, while cancelRequested is the flag the worker checks and is also passed to the
 * progress window. RunWorkerBehindProgress waits for the worker to end before returning, so the
 * job on the caller's stack outlives the thread. Only one job can run at a time, which is checked
 * through FindMetadataProgressWindow.
 */
#include "main/panes/folder_import.h"

#include "main/panes/duplicate_tracks.h"
#include "main/panes/metadata_job.h"
#include "main/panes/track_pane.h"
#include "main/session/app_session.h"
#include "main/session/session.h"
#include "main/win32/secondary_window.h"
#include "main/win32/ui_seam.h"

#include <process.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace {

// Reports are posted every so many files: a queue holds only so many messages.
constexpr std::size_t ReadReportInterval = 32;

// The folder the dialog last chose, for the next time; kept for the run only.
std::wstring lastChosenFolder;

void ShowFolderMessage(HWND window, const std::wstring& text, UINT style) {
    ShowMessageBox(window, text, WindowTitle, style);
}

// Reads each path into tracks until cancel is set, reporting every so many files to progressWindow.
void ReadTracksOfFiles(const std::vector<std::wstring>& paths, std::vector<Track>& tracks,
                       const std::atomic<bool>& cancel, HWND progressWindow) {
    const std::size_t total = paths.size();
    tracks.reserve(total);
    // Cancel is only checked between files, so a file already being read is finished first.
    for (std::size_t index = 0; index < total && !cancel.load(); ++index) {
        // One troublesome file must not stop the others: it comes in without tags.
        try {
            tracks.push_back(CreateTrackFromFile(paths[index]));
        } catch (...) {
            Track track;
            track.path = paths[index];
            tracks.push_back(std::move(track));
        }
        // wParam is the count read and lParam the total. With 100 files, reports go out at 32, 64
        // and 96, and the completion message covers the rest.
        if ((index + 1) % ReadReportInterval == 0) {
            PostMessageW(progressWindow, MessageMetadataProgress, static_cast<WPARAM>(index + 1),
                         static_cast<LPARAM>(total));
        }
    }
}

// Starts worker on job behind progressWindow, already open over owner, and runs the window's loop
// until the worker has ended; false (the window closed and the user told) when it could not start.
bool RunWorkerBehindProgress(HWND owner, HWND progressWindow, unsigned(__stdcall* worker)(void*), void* job,
                             ModalLoopEnd& loopEnd) {
    const std::uintptr_t thread = _beginthreadex(nullptr, 0, worker, job, 0, nullptr);
    // _beginthreadex returns 0 when the thread could not be created.
    if (thread == 0) {
        CloseSecondaryWindow(progressWindow);
        ReturnToOwnerWindow(owner);
        ShowFolderMessage(owner, T(UiText::MetadataWorkerStartFailed), MB_ICONERROR);
        return false;
    }
    // The job is not read until the worker has ended, because the worker writes its fields until
    // then.
    loopEnd = RunModalLoop(progressWindow);
    const auto workerHandle = reinterpret_cast<HANDLE>(thread);
    WaitForSingleObject(workerHandle, INFINITE);
    CloseHandle(workerHandle);
    // The window may already have been destroyed while the loop ran, so it is closed only if it
    // still exists.
    if (IsWindow(progressWindow)) {
        CloseSecondaryWindow(progressWindow);
    }
    ReturnToOwnerWindow(owner);
    return true;
}

}  // namespace

unsigned __stdcall FolderImportWorkerThread(void* argument) {
    FolderImportJob& job = *static_cast<FolderImportJob*>(argument);
    FolderListingControl control;
    control.cancel = &job.cancelRequested;
    control.reportProgress = [&job](std::size_t filesFound, const std::wstring&) {
        // lParam -1 marks the listing phase, whose total is not yet known. It matches the -1 total
        // the progress window opens with.
        PostMessageW(job.progressWindow, MessageMetadataProgress, static_cast<WPARAM>(filesFound), -1);
    };
    job.listing = ListAudioFilesUnderFolder(job.folder, control);
    const std::size_t total = job.listing.paths.size();
    // Files are read only when listing succeeded. Other outcomes pass through with no tracks.
    if (job.listing.outcome == FolderListingOutcome::Listed) {
        ReadTracksOfFiles(job.listing.paths, job.tracks, job.cancelRequested, job.progressWindow);
    }
    // A cancel at any point, even after the last file, turns the outcome into Cancelled and drops
    // every track read.
    if (job.cancelRequested.load()) {
        job.listing.outcome = FolderListingOutcome::Cancelled;
        job.tracks.clear();
    }
    // wParam is the number of tracks kept and lParam the number of files listed.
    PostMessageW(job.progressWindow, MessageMetadataComplete, static_cast<WPARAM>(job.tracks.size()),
                 static_cast<LPARAM>(total));
    return 0;
}

unsigned __stdcall FileReadWorkerThread(void* argument) {
    FileReadJob& job = *static_cast<FileReadJob*>(argument);
    ReadTracksOfFiles(job.paths, job.tracks, job.cancelRequested, job.progressWindow);
    if (job.cancelRequested.load()) {
        job.tracks.clear();
    }
    PostMessageW(job.progressWindow, MessageMetadataComplete, static_cast<WPARAM>(job.tracks.size()),
                 static_cast<LPARAM>(job.paths.size()));
    return 0;
}

std::optional<std::vector<Track>> ReadTracksWithProgress(HWND owner, std::vector<std::wstring> paths) {
    // One job at a time: a command can arrive while another's loop runs.
    if (FindMetadataProgressWindow() != nullptr) {
        return std::nullopt;
    }
    FileReadJob job;
    job.paths = std::move(paths);
    // The progress window takes an int total, so the count is capped at INT_MAX.
    const int total = static_cast<int>(std::min<std::size_t>(job.paths.size(), INT_MAX));
    job.progressWindow = OpenProgressWindow(owner, T(UiText::AddFilesTitle), T(UiText::ReadingFiles), total,
                                            &job.cancelRequested);
    if (job.progressWindow == nullptr) {
        ShowFolderMessage(owner, T(UiText::MetadataWorkerStartFailed), MB_ICONERROR);
        return std::nullopt;
    }
    ModalLoopEnd loopEnd;
    if (!RunWorkerBehindProgress(owner, job.progressWindow, FileReadWorkerThread, &job, loopEnd)) {
        return std::nullopt;
    }
    // The modal loop consumed WM_QUIT, so it is posted again for the main loop to end too.
    if (loopEnd.quitReceived) {
        PostQuitMessage(loopEnd.quitCode);
        return std::nullopt;
    }
    if (job.cancelRequested.load()) {
        return std::nullopt;
    }
    return std::move(job.tracks);
}

void AddFolderToSelectedPlaylist(MainWindowState& state) {
    if (GetSelectedPlaylist() == nullptr) {
        ShowFolderMessage(state.window, T(UiText::CreatePlaylistFirst), MB_ICONINFORMATION);
        return;
    }
    // The dialog starts at the folder last chosen, which is updated only when the user confirms.
    std::wstring folder = lastChosenFolder;
    if (!AskForFolder(state.window, T(UiText::AddFolderTitle), folder)) {
        return;
    }
    lastChosenFolder = folder;
    AddFolderTracks(state, folder);
}

void AddFolderTracks(MainWindowState& state, const std::wstring& folder) {
    HWND owner = state.window;
    // One job at a time, this or Get Metadata: the command can arrive while another's loop runs.
    if (GetSelectedPlaylist() == nullptr || FindMetadataProgressWindow() != nullptr) {
        return;
    }
    // Kept so that, once the loop ends, the code can check that the same playlist is still
    // selected.
    const int playlistIndex = currentLibrary.selectedPlaylistIndex;
    FolderImportJob job;
    job.folder = folder;
    job.progressWindow =
        OpenProgressWindow(owner, RemoveAccessKey(T(UiText::AddFolder)), T(UiText::AddingFolder), -1, &job.cancelRequested);
    if (job.progressWindow == nullptr) {
        ShowFolderMessage(owner, T(UiText::MetadataWorkerStartFailed), MB_ICONERROR);
        return;
    }
    ModalLoopEnd loopEnd;
    if (!RunWorkerBehindProgress(owner, job.progressWindow, FolderImportWorkerThread, &job, loopEnd)) {
        return;
    }

    // Commands posted meanwhile may have changed the playlists: the one chosen must still be there.
    MainWindowState* window = IsWindow(owner) ? GetMainWindowState(owner) : nullptr;
    const bool playlistKept = window != nullptr && currentLibrary.selectedPlaylistIndex == playlistIndex &&
                              GetSelectedPlaylist() != nullptr;
    const AudioFolderListing& listing = job.listing;
    // Quit, a changed selection or a cancel all end the command with no message.
    if (loopEnd.quitReceived || !playlistKept || listing.outcome == FolderListingOutcome::Cancelled) {
        if (loopEnd.quitReceived) {
            PostQuitMessage(loopEnd.quitCode);
        }
        return;
    }
    // Any outcome other than Listed or Cancelled is reported as an unreadable folder.
    if (listing.outcome != FolderListingOutcome::Listed) {
        ShowFolderMessage(owner, T(UiText::FolderUnreadable), MB_ICONERROR);
        return;
    }
    if (job.tracks.empty()) {
        ShowFolderMessage(owner, T(UiText::NoAudioFilesInFolder), MB_ICONINFORMATION);
    } else if (ResolveDuplicateTracks(owner, GetSelectedPlaylist()->tracks, job.tracks) && !job.tracks.empty()) {
        // The count is taken before the lambda runs, which is where the tracks are moved into the
        // library.
        const LibraryChange change = RunLibraryStep(
            LibraryStepKind::AddTracks, static_cast<int>(job.tracks.size()), LibraryFocus{playlistIndex, {}},
            [&](Library& library) { return AddTracks(library, playlistIndex, std::move(job.tracks)); });
        if (change.applied) {
            MarkAppStateDirty();
            RefreshSelectedTrackList(*window);
            SetFocus(window->trackPane.list);
        }
    }
    // Skipped subfolders are reported after any adding, and also when no audio was found.
    if (!listing.unreadableFolders.empty()) {
        ShowFolderMessage(owner,
                          T(UiText::SkippedFoldersPrefix) + std::to_wstring(listing.unreadableFolders.size()) +
                              T(UiText::SkippedFoldersSuffix),
                          MB_ICONWARNING);
    }
}
