#include "main/panes/playlist_export.h"

#include "main/session/app_session.h"
#include "main/session/session.h"
#include "main/win32/ui_seam.h"
#include "playlist/playlist.h"

#include <commdlg.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr DWORD SaveDialogBufferLength = 32768;
constexpr DWORD SaveDialogFlags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;

// A file imported from list.m3u is proposed as list.m3u8 in the same folder.
std::wstring WithM3U8Extension(const std::wstring& path) {
    if (IsM3U8Path(path)) {
        return path;
    }
    const std::size_t nameStart = path.find_last_of(L"\\/");
    const std::size_t dot = path.rfind(L'.');
    const bool hasExtension = dot != std::wstring::npos && (nameStart == std::wstring::npos || dot > nameStart) &&
                              dot != (nameStart == std::wstring::npos ? 0 : nameStart + 1);
    return (hasExtension ? path.substr(0, dot) : path) + L".m3u8";
}

// Names the first track the export cannot write, so the user can find it before choosing a file.
std::wstring FormatUnwritableTrackMessage(const Playlist& playlist, std::ptrdiff_t trackIndex) {
    std::wstring text = T(UiText::UnwritableTrackPrefix);
    text += std::to_wstring(trackIndex + 1);
    text += T(UiText::UnwritableTrackSuffix);
    text += ReplaceUnpairedSurrogates(playlist.tracks[static_cast<std::size_t>(trackIndex)].path);
    return text;
}

}  // namespace

std::wstring MakeSafeExportFileName(const std::wstring& playlistName) {
    std::wstring name = playlistName;
    for (wchar_t& c : name) {
        if (std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos) {
            c = L'_';
        }
    }
    while (!name.empty() && (name.back() == L' ' || name.back() == L'.')) {
        name.pop_back();
    }
    if (name.empty()) {
        name = L"Playlist";
    }
    return name + L".m3u8";
}

void ExportSelectedPlaylist(HWND window) {
    const Playlist* playlist = GetSelectedPlaylist();
    const int playlistIndex = currentLibrary.selectedPlaylistIndex;
    if (playlist == nullptr) {
        ShowMessageBox(window, T(UiText::NoPlaylistSelected), WindowTitle, MB_ICONINFORMATION);
        return;
    }
    const std::ptrdiff_t unwritable =
        FindTrackNotWritableAsUtf8(*playlist, currentLibrary.extinfFormatPreset, currentLibrary.customExtinfFormat);
    if (unwritable >= 0) {
        ShowMessageBox(window, FormatUnwritableTrackMessage(*playlist, unwritable), WindowTitle, MB_ICONERROR);
        return;
    }
    const std::wstring proposal =
        WithM3U8Extension(playlist->filePath.empty() ? MakeSafeExportFileName(playlist->name) : playlist->filePath);
    std::vector<wchar_t> buffer(SaveDialogBufferLength, L'\0');
    std::copy_n(proposal.begin(), std::min<std::size_t>(proposal.size(), SaveDialogBufferLength - 1), buffer.begin());
    OPENFILENAMEW dialog = MakeFileDialogRequest(window, T(UiText::M3U8FilesFilter), buffer,
                                                 T(UiText::ExportPlaylistTitle), L"m3u8", SaveDialogFlags);
    dialog.nFilterIndex = 1;
    if (!uiSeam.getSaveFileName(&dialog)) {
        if (uiSeam.getCommonDialogError() != 0) {
            ShowMessageBox(window, T(UiText::SaveDialogFailed), WindowTitle, MB_ICONERROR);
        }
        return;
    }
    const std::wstring chosen = buffer.data();
    try {
        SaveM3U8(*playlist, chosen, currentLibrary.extinfFormatPreset, currentLibrary.customExtinfFormat);
    } catch (const std::exception&) {
        ShowMessageBox(window, T(UiText::ExportFailed), WindowTitle, MB_ICONERROR);
        return;
    }
    RunLibraryStep(LibraryStepKind::ExportPlaylist, 1, LibraryFocus{playlistIndex, {}},
                   [&](Library& library) { return RecordPlaylistExport(library, playlistIndex, chosen); });
    MarkAppStateDirty();
    ShowMessageBox(window, T(UiText::ExportSucceeded), WindowTitle, MB_ICONINFORMATION);
}
