/*
 * Hands the files of selected tracks to the Windows shell: an Explorer window on the file's folder
 * with the file selected, or the file's Properties sheet. Each single-file function first requires
 * an existing regular file and returns only whether the shell accepted the request. The two
 * selection commands share ForEachSelectedTrackFile, which matches the track pane's selected rows
 * against the selected playlist. It calls the operation once for each file and ignores the result.
 * Shell calls go through uiSeam.
 */
#include "main/panes/shell_commands.h"

#include "main/panes/send_to_rules.h"
#include "main/panes/track_pane.h"
#include "main/session/session.h"
#include "main/win32/handle_owners.h"
#include "main/win32/ui_seam.h"

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <shellapi.h>

#include <cstddef>
#include <vector>

namespace {

void ForEachSelectedTrackFile(const MainWindowState& state, bool (*operation)(HWND owner, const std::wstring& path)) {
    const Playlist* playlist = GetSelectedPlaylist();
    HWND trackListView = state.trackPane.list;
    // Nothing happens without a selected playlist, or when CanOperateSelectedTracks refuses the
    // list view.
    if (playlist == nullptr || !CanOperateSelectedTracks(trackListView)) {
        return;
    }
    // One request per track, even for files of one folder; a refused one does not stop the rest.
    for (int index : GetSelectedTrackIndices(state.trackPane)) {
        // Rows outside the playlist are skipped rather than ending the loop.
        if (index >= 0 && static_cast<std::size_t>(index) < playlist->tracks.size()) {
            operation(state.window, playlist->tracks[static_cast<std::size_t>(index)].path);
        }
    }
}

}  // namespace

bool OpenFileInExplorer(const std::wstring& path) {
    if (!IsUsableTrackFile(path)) {
        return false;
    }
    ItemListOwner fileItem;
    // The absolute item list of the file is parsed from its path; ItemListOwner frees it on every
    // return.
    if (FAILED(SHParseDisplayName(path.c_str(), nullptr, fileItem.Receive(), 0, nullptr)) ||
        fileItem.Get() == nullptr) {
        return false;
    }
    // The folder's item list is a clone with its last ID removed: for C:\Music\a.mp3 the clone
    // names C:\Music, and the last ID names a.mp3.
    const ItemListOwner folderItem(ILClone(fileItem.Get()));
    if (folderItem.Get() == nullptr || !ILRemoveLastID(folderItem.Get())) {
        return false;
    }
    // Points into fileItem; freed with it.
    PCUITEMID_CHILD childItem = ILFindLastID(fileItem.Get());
    // The child ID is relative to the folder: one item selected, with no flags.
    return SUCCEEDED(uiSeam.openFolderAndSelectItems(folderItem.Get(), 1, &childItem, 0));
}

bool ShowFileProperties(HWND owner, const std::wstring& path) {
    if (!IsUsableTrackFile(path)) {
        return false;
    }
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof(request);
    // No error dialogs of the shell's own: a file that cannot be shown is skipped in silence.
    request.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_FLAG_NO_UI;
    request.hwnd = owner;
    request.lpVerb = L"properties";
    request.lpFile = path.c_str();
    request.nShow = SW_SHOW;
    return uiSeam.shellExecuteEx(&request) != FALSE;
}

void OpenSelectedTracksInExplorer(const MainWindowState& state) {
    // The lambda fits the owner-less function to the operation's signature; the owner is not used.
    ForEachSelectedTrackFile(state, [](HWND, const std::wstring& path) { return OpenFileInExplorer(path); });
}

void ShowSelectedTrackProperties(const MainWindowState& state) {
    ForEachSelectedTrackFile(state, ShowFileProperties);
}

