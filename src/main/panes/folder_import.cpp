#include "main/panes/folder_import.h"

#include "main/panes/duplicate_tracks.h"
#include "main/panes/metadata_job.h"
#include "main/panes/track_pane.h"
#include "main/session/app_session.h"
#include "main/session/session.h"
#include "main/win32/secondary_window.h"
#include "main/win32/ui_seam.h"

#include <process.h>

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

}  // namespace

unsigned __stdcall FolderImportWorkerThread(void* argument) {
    FolderImportJob& job = *static_cast<FolderImportJob*>(argument);
    FolderListingControl control;
    control.cancel = &job.cancelRequested;
    control.reportProgress = [&job](std::size_t filesFound, const std::wstring&) {
        PostMessageW(job.progressWindow, MessageMetadataProgress, static_cast<WPARAM>(filesFound), -1);
    };
    job.listing = ListAudioFilesUnderFolder(job.folder, control);
    const std::size_t total = job.listing.paths.size();
    if (job.listing.outcome == FolderListingOutcome::Listed) {
        job.tracks.reserve(total);
        for (std::size_t index = 0; index < total && !job.cancelRequested.load(); ++index) {
            // One troublesome file must not stop the others: it comes in without tags.
            try {
                job.tracks.push_back(CreateTrackFromFile(job.listing.paths[index]));
            } catch (...) {
                Track track;
                track.path = job.listing.paths[index];
                job.tracks.push_back(std::move(track));
            }
            if ((index + 1) % ReadReportInterval == 0) {
                PostMessageW(job.progressWindow, MessageMetadataProgress, static_cast<WPARAM>(index + 1),
                             static_cast<LPARAM>(total));
            }
        }
    }
    if (job.cancelRequested.load()) {
        job.listing.outcome = FolderListingOutcome::Cancelled;
        job.tracks.clear();
    }
    PostMessageW(job.progressWindow, MessageMetadataComplete, static_cast<WPARAM>(job.tracks.size()),
                 static_cast<LPARAM>(total));
    return 0;
}

void AddFolderToSelectedPlaylist(MainWindowState& state) {
    if (GetSelectedPlaylist() == nullptr) {
        ShowFolderMessage(state.window, T(UiText::CreatePlaylistFirst), MB_ICONINFORMATION);
        return;
    }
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
    const int playlistIndex = currentLibrary.selectedPlaylistIndex;
    FolderImportJob job;
    job.folder = folder;
    job.progressWindow =
        OpenProgressWindow(owner, RemoveAccessKey(T(UiText::AddFolder)), T(UiText::AddingFolder), -1, &job.cancelRequested);
    if (job.progressWindow == nullptr) {
        ShowFolderMessage(owner, T(UiText::MetadataWorkerStartFailed), MB_ICONERROR);
        return;
    }
    const std::uintptr_t thread = _beginthreadex(nullptr, 0, FolderImportWorkerThread, &job, 0, nullptr);
    if (thread == 0) {
        CloseSecondaryWindow(job.progressWindow);
        ReturnToOwnerWindow(owner);
        ShowFolderMessage(owner, T(UiText::MetadataWorkerStartFailed), MB_ICONERROR);
        return;
    }
    const ModalLoopEnd loopEnd = RunModalLoop(job.progressWindow);
    const auto worker = reinterpret_cast<HANDLE>(thread);
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    if (IsWindow(job.progressWindow)) {
        CloseSecondaryWindow(job.progressWindow);
    }
    ReturnToOwnerWindow(owner);

    // Commands posted meanwhile may have changed the playlists: the one chosen must still be there.
    MainWindowState* window = IsWindow(owner) ? GetMainWindowState(owner) : nullptr;
    const bool playlistKept = window != nullptr && currentLibrary.selectedPlaylistIndex == playlistIndex &&
                              GetSelectedPlaylist() != nullptr;
    const AudioFolderListing& listing = job.listing;
    if (loopEnd.quitReceived || !playlistKept || listing.outcome == FolderListingOutcome::Cancelled) {
        if (loopEnd.quitReceived) {
            PostQuitMessage(loopEnd.quitCode);
        }
        return;
    }
    if (listing.outcome != FolderListingOutcome::Listed) {
        ShowFolderMessage(owner, T(UiText::FolderUnreadable), MB_ICONERROR);
        return;
    }
    if (job.tracks.empty()) {
        ShowFolderMessage(owner, T(UiText::NoAudioFilesInFolder), MB_ICONINFORMATION);
    } else if (ResolveDuplicateTracks(owner, GetSelectedPlaylist()->tracks, job.tracks) && !job.tracks.empty()) {
        const LibraryChange change = RunLibraryStep(
            LibraryStepKind::AddTracks, static_cast<int>(job.tracks.size()), LibraryFocus{playlistIndex, {}},
            [&](Library& library) { return AddTracks(library, playlistIndex, std::move(job.tracks)); });
        if (change.applied) {
            MarkAppStateDirty();
            RefreshSelectedTrackList(*window);
            SetFocus(window->trackPane.list);
        }
    }
    if (!listing.unreadableFolders.empty()) {
        ShowFolderMessage(owner,
                          T(UiText::SkippedFoldersPrefix) + std::to_wstring(listing.unreadableFolders.size()) +
                              T(UiText::SkippedFoldersSuffix),
                          MB_ICONWARNING);
    }
}
