#include "main/panes/track_filter.h"

#include "main/panes/track_pane.h"
#include "main/panes/track_rows.h"
#include "main/panes/track_text.h"
#include "main/session/session.h"
#include "main/win32/secondary_window.h"
#include "main/win32/ui_seam.h"

#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

namespace {

bool HasVisibleCharacter(const std::wstring& text) {
    return std::any_of(text.begin(), text.end(), [](wchar_t unit) { return !std::iswspace(unit); });
}

// The list shows the rows for the query in effect; the tracks that were selected and still show
// stay selected.
void ShowFilteredRows(MainWindowState& state, const std::vector<int>& selectedTracks) {
    static const Playlist noPlaylist;
    const Playlist* playlist = GetSelectedPlaylist();
    RefreshTrackList(state.trackPane, playlist != nullptr ? *playlist : noPlaylist);
    RefreshStatusBar(state);
    RestoreTrackSelection(state, selectedTracks);
}

}  // namespace

HWND CreateTrackFilterBox(HWND window, HINSTANCE instance) {
    // Only version 6 of the edit control shows a cue banner; the executable's second manifest asks
    // for it, activated around this box alone so that the other controls keep their look. Without
    // that manifest (a test program) the box is the plain edit control.
    ACTCTXW request{};
    request.cbSize = sizeof(request);
    request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.hModule = GetModuleHandleW(nullptr);
    request.lpResourceName = MAKEINTRESOURCEW(CommonControlsManifestResource);
    HANDLE context = FindResourceW(request.hModule, request.lpResourceName, RT_MANIFEST) != nullptr
                         ? CreateActCtxW(&request)
                         : INVALID_HANDLE_VALUE;
    ULONG_PTR cookie = 0;
    const bool activated = context != INVALID_HANDLE_VALUE && ActivateActCtx(context, &cookie) != FALSE;
    if (activated) {
        // Stays loaded for the rest of the run, with the classes it registered.
        LoadLibraryW(L"comctl32.dll");
    }
    HWND box = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0,
                               0, 0, 0, window, nullptr, instance, nullptr);
    if (activated) {
        DeactivateActCtx(0, cookie);
    }
    if (context != INVALID_HANDLE_VALUE) {
        ReleaseActCtx(context);
    }
    SetTrackFilterCueBanner(box);
    return box;
}

void SetTrackFilterCueBanner(HWND box) {
    if (box != nullptr) {
        // The banner shows even while the box has the keyboard, so the empty box still says what it is.
        SendMessageW(box, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(T(UiText::FilterCueBanner)));
    }
}

void OnTrackFilterTextChanged(MainWindowState& state) {
    const Playlist* playlist = GetSelectedPlaylist();
    if (playlist != nullptr && playlist->tracks.size() > FilterAtOnceTrackCount) {
        // Setting the timer again starts its wait again.
        SetTimer(state.window, FilterTimerId, FilterDelayMilliseconds, nullptr);
        return;
    }
    ApplyTrackFilterText(state);
}

void OnTrackFilterTimer(MainWindowState& state) {
    KillTimer(state.window, FilterTimerId);
    ApplyTrackFilterText(state);
}

void ApplyTrackFilterText(MainWindowState& state) {
    TrackPane& pane = state.trackPane;
    if (pane.filterBox == nullptr) {
        return;
    }
    KillTimer(state.window, FilterTimerId);
    const std::wstring text = GetControlText(pane.filterBox);
    const bool filtered = HasVisibleCharacter(text);
    if (filtered == pane.isFiltered && (!filtered || text == pane.filterQuery)) {
        return;
    }
    const std::vector<int> selectedTracks = GetSelectedTrackIndices(pane);
    pane.isFiltered = filtered;
    pane.filterQuery = filtered ? text : std::wstring();
    pane.filteredPlaylistIndex = currentLibrary.selectedPlaylistIndex;
    ShowFilteredRows(state, selectedTracks);
}

bool ClearTrackFilter(MainWindowState& state) {
    TrackPane& pane = state.trackPane;
    KillTimer(state.window, FilterTimerId);
    const bool wasFiltered = pane.isFiltered;
    const std::vector<int> selectedTracks = wasFiltered ? GetSelectedTrackIndices(pane) : std::vector<int>();
    // The folded texts take as much memory as the tracks' own: kept while the user types, let go
    // once the filter is put away.
    DropTrackFilterQuery(pane);
    if (wasFiltered) {
        ShowFilteredRows(state, selectedTracks);
    }
    return wasFiltered;
}

bool HandleTrackFilterKey(MainWindowState& state, const MSG& message) {
    if (message.message != WM_KEYDOWN || message.hwnd != state.trackPane.filterBox) {
        return false;
    }
    switch (message.wParam) {
    case VK_ESCAPE:
        ClearTrackFilter(state);
        return true;
    case VK_RETURN:
    case VK_DOWN:
    case VK_NEXT:
        SetFocus(state.trackPane.list);
        return true;
    default:
        return false;
    }
}

void FocusTrackFilterBox(const MainWindowState& state) {
    if (state.trackPane.filterBox != nullptr) {
        SetFocus(state.trackPane.filterBox);
        SendMessageW(state.trackPane.filterBox, EM_SETSEL, 0, -1);
    }
}
