#include "main/panes/shell_commands.h"

#include "drag_drop/drag_drop.h"
#include "main/panes/playlist_pane.h"
#include "main/panes/send_to_rules.h"
#include "main/session/session.h"
#include "main/panes/track_pane.h"
#include "main/win32/ui_seam.h"

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <shellapi.h>

#include <cstddef>
#include <vector>

namespace {

void ForEachSelectedTrackFile(bool (*operation)(const std::wstring& path)) {
    const Playlist* playlist = GetSelectedPlaylist();
    if (playlist == nullptr || !CanOperateSelectedTracks(trackListView)) {
        return;
    }
    // One request per track, even for files of one folder; a refused one does not stop the rest.
    for (int index : GetSelectedTrackIndices(trackListView)) {
        if (index >= 0 && static_cast<std::size_t>(index) < playlist->tracks.size()) {
            operation(playlist->tracks[static_cast<std::size_t>(index)].path);
        }
    }
}

}  // namespace

bool OpenFileInExplorer(const std::wstring& path) {
    if (!IsUsableTrackFile(path)) {
        return false;
    }
    PIDLIST_ABSOLUTE fileItem = nullptr;
    if (FAILED(SHParseDisplayName(path.c_str(), nullptr, &fileItem, 0, nullptr)) || fileItem == nullptr) {
        return false;
    }
    PIDLIST_ABSOLUTE folderItem = ILClone(fileItem);
    if (folderItem == nullptr || !ILRemoveLastID(folderItem)) {
        CoTaskMemFree(folderItem);
        CoTaskMemFree(fileItem);
        return false;
    }
    // Points into fileItem; freed with it.
    PCUITEMID_CHILD childItem = ILFindLastID(fileItem);
    const HRESULT result = uiSeam.openFolderAndSelectItems(folderItem, 1, &childItem, 0);
    CoTaskMemFree(folderItem);
    CoTaskMemFree(fileItem);
    return SUCCEEDED(result);
}

bool ShowFileProperties(const std::wstring& path) {
    if (!IsUsableTrackFile(path)) {
        return false;
    }
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof(request);
    // No error dialogs of the shell's own: a file that cannot be shown is skipped in silence.
    request.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_FLAG_NO_UI;
    request.hwnd = mainWindow;
    request.lpVerb = L"properties";
    request.lpFile = path.c_str();
    request.nShow = SW_SHOW;
    return uiSeam.shellExecuteEx(&request) != FALSE;
}

void OpenSelectedTracksInExplorer() {
    ForEachSelectedTrackFile(OpenFileInExplorer);
}

void ShowSelectedTrackProperties() {
    ForEachSelectedTrackFile(ShowFileProperties);
}

void StartSelectedTrackDrag(int dragItemIndex) {
    if (!oleDragDropAvailable || GetSelectedPlaylist() == nullptr || dragItemIndex < 0) {
        return;
    }
    const auto row = static_cast<WPARAM>(dragItemIndex);
    if ((SendMessageW(trackListView, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) == 0) {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED;
        SendMessageW(trackListView, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(trackListView, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    }
    const std::vector<std::wstring> paths = GetSelectedExistingTrackPaths();
    if (!paths.empty()) {
        StartExternalFileDrag(paths);
    }
}
