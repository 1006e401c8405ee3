/*
 * Exports playlists to M3U files. ExportSelectedPlaylist checks the selected playlist before
 * asking for a file: no playlist, a track not writable as UTF-8 with the chosen EXTINF format,
 * then a path that cannot be an entry. It then asks for a file with AskForExportFile and writes it
 * with SaveM3U8. SaveExportedPlaylist and SaveExportedPlaylists write bytes prepared elsewhere.
 * Every successful write ends in RecordExport or one RecordPlaylistExports step, and each outcome
 * is shown in a message box.
 */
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

// Length of the Save dialog's path buffer in wide characters; a longer proposal is cut to fit.
constexpr DWORD SaveDialogBufferLength = 32768;
constexpr DWORD SaveDialogFlags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;

// A file imported from list.m3u is proposed as list.m3u8 in the same folder, and one exported as .m3u8
// as .m3u for a profile that writes the system code page.
std::wstring WithExportExtension(const std::wstring& path, const wchar_t* extension) {
    // A path that already has the wanted extension is kept as it is, so "list.m3u8" is not
    // renamed.
    if (std::wstring_view(extension) == L".m3u" ? IsM3UPath(path) : IsM3U8Path(path)) {
        return path;
    }
    // A dot counts as an extension only inside the last name, and not as its first letter.
    // "C:\a.b\list" becomes "C:\a.b\list.m3u8", "C:\music\.hidden" becomes
    // "C:\music\.hidden.m3u8", and "C:\music\list.m3u" becomes "C:\music\list.m3u8".
    const std::size_t nameStart = path.find_last_of(L"\\/");
    const std::size_t dot = path.rfind(L'.');
    const bool hasExtension = dot != std::wstring::npos && (nameStart == std::wstring::npos || dot > nameStart) &&
                              dot != (nameStart == std::wstring::npos ? 0 : nameStart + 1);
    return (hasExtension ? path.substr(0, dot) : path) + extension;
}

// Remembers the file in the playlist as one library step focused on that playlist, and marks the
// app state to be saved.
void RecordExport(int playlistIndex, const std::wstring& filePath) {
    RunLibraryStep(LibraryStepKind::ExportPlaylist, 1, LibraryFocus{playlistIndex, {}},
                   [&](Library& library) { return RecordPlaylistExport(library, playlistIndex, filePath); });
    MarkAppStateDirty();
}

// Names the first track the export cannot write, so the user can find it before choosing a file.
std::wstring FormatUnwritableTrackMessage(const Playlist& playlist, std::ptrdiff_t trackIndex) {
    std::wstring text = T(UiText::UnwritableTrackPrefix);
    // trackIndex counts from zero and the message counts from one, so track 0 is shown as "1".
    text += std::to_wstring(trackIndex + 1);
    text += T(UiText::UnwritableTrackSuffix);
    text += ReplaceUnpairedSurrogates(playlist.tracks[static_cast<std::size_t>(trackIndex)].path);
    return text;
}

// The same for a path that cannot be an entry of the file: empty, or holding a control character
// (shown by its picture, so the message keeps its lines).
std::wstring FormatUnwritablePathMessage(const Playlist& playlist, const ExportProblem& problem) {
    std::wstring text = T(UiText::UnwritablePathPrefix);
    text += std::to_wstring(problem.trackIndex + 1);
    // An empty path has nothing to show, so the message ends without it.
    if (problem.kind == ExportProblemKind::EmptyPath) {
        return text + T(UiText::UnwritableEmptyPathSuffix);
    }
    text += T(UiText::UnwritableControlCharacterSuffix);
    text += MakeVisibleText(playlist.tracks[static_cast<std::size_t>(problem.trackIndex)].path);
    return text;
}

}  // namespace

void ExportSelectedPlaylist(HWND window) {
    const Playlist* playlist = GetSelectedPlaylist();
    // Read up front because RecordExport needs the index of the playlist that was written.
    const int playlistIndex = currentLibrary.selectedPlaylistIndex;
    if (playlist == nullptr) {
        ShowMessageBox(window, T(UiText::NoPlaylistSelected), WindowTitle, MB_ICONINFORMATION);
        return;
    }
    // A negative result means every track can be written.
    const std::ptrdiff_t unwritable =
        FindTrackNotWritableAsUtf8(*playlist, currentLibrary.extinfFormatPreset, currentLibrary.customExtinfFormat);
    if (unwritable >= 0) {
        ShowMessageBox(window, FormatUnwritableTrackMessage(*playlist, unwritable), WindowTitle, MB_ICONERROR);
        return;
    }
    if (const ExportProblem withoutPath = FindTrackWithoutWritablePath(*playlist); withoutPath.trackIndex >= 0) {
        ShowMessageBox(window, FormatUnwritablePathMessage(*playlist, withoutPath), WindowTitle, MB_ICONERROR);
        return;
    }
    std::wstring chosen;
    if (!AskForExportFile(window, *playlist, L".m3u8", chosen)) {
        return;
    }
    // A failed write is reported and nothing is recorded in the library.
    try {
        SaveM3U8(*playlist, chosen, currentLibrary.extinfFormatPreset, currentLibrary.customExtinfFormat);
    } catch (const std::exception&) {
        ShowMessageBox(window, T(UiText::ExportFailed), WindowTitle, MB_ICONERROR);
        return;
    }
    RecordExport(playlistIndex, chosen);
    ShowMessageBox(window, T(UiText::ExportSucceeded), WindowTitle, MB_ICONINFORMATION);
}

bool AskForExportFile(HWND window, const Playlist& playlist, const wchar_t* extension, std::wstring& chosen) {
    const std::wstring proposal = WithExportExtension(
        playlist.filePath.empty() ? MakeSafeExportFileName(playlist.name, extension) : playlist.filePath, extension);
    std::vector<wchar_t> buffer(SaveDialogBufferLength, L'\0');
    // At most length minus one characters are copied, so the buffer always ends in a null.
    std::copy_n(proposal.begin(), std::min<std::size_t>(proposal.size(), SaveDialogBufferLength - 1), buffer.begin());
    OPENFILENAMEW dialog = MakeFileDialogRequest(window, T(UiText::M3U8FilesFilter), buffer,
                                                 T(UiText::ExportPlaylistTitle), extension + 1, SaveDialogFlags);
    dialog.nFilterIndex = 1;
    if (!uiSeam.getSaveFileName(&dialog)) {
        // A zero error code means the user cancelled, which needs no message.
        if (uiSeam.getCommonDialogError() != 0) {
            ShowMessageBox(window, T(UiText::SaveDialogFailed), WindowTitle, MB_ICONERROR);
        }
        return false;
    }
    chosen = buffer.data();
    return true;
}

void SaveExportedPlaylist(HWND window, int playlistIndex, const std::wstring& filePath, std::string_view bytes) {
    try {
        WritePlaylistFile(filePath, bytes);
    } catch (const std::exception&) {
        ShowMessageBox(window, T(UiText::ExportFailed), WindowTitle, MB_ICONERROR);
        return;
    }
    RecordExport(playlistIndex, filePath);
    ShowMessageBox(window, T(UiText::ExportSucceeded), WindowTitle, MB_ICONINFORMATION);
}

void SaveExportedPlaylists(HWND window, const std::wstring& folder, const std::vector<int>& playlistIndices,
                           const std::vector<FolderExportFile>& files) {
    std::vector<PlaylistExportRecord> written;
    std::wstring failed;
    for (const FolderExportFile& file : files) {
        try {
            WritePlaylistFile(file.filePath, file.content.bytes);
            // playlistIndex indexes playlistIndices, which gives the library's playlist for the
            // file.
            written.push_back({playlistIndices[file.playlistIndex], file.filePath});
        } catch (const std::exception&) {
            // Each failed path goes on its own line for the final message, and the loop goes on
            // with the next file.
            failed += L"\n" + file.filePath;
        }
    }
    // Nothing is recorded when no file was written; otherwise every written file is recorded in
    // one step counted by the number of files.
    if (!written.empty()) {
        RunLibraryStep(LibraryStepKind::ExportPlaylists, static_cast<int>(written.size()), GetPlaylistFocus(),
                       [&](Library& library) { return RecordPlaylistExports(library, written); });
        MarkAppStateDirty();
    }
    // The suffix is chosen by the count and the active language; any failure turns the icon into a
    // warning.
    std::wstring text = T(UiText::ExportAllDonePrefix) + std::to_wstring(written.size()) +
                        GetUiCountText(UiText::ExportAllDoneSuffix, written.size(), activeLanguage) + folder;
    if (!failed.empty()) {
        text += T(UiText::ExportAllFailedFiles) + failed;
    }
    ShowMessageBox(window, text, WindowTitle, failed.empty() ? MB_ICONINFORMATION : MB_ICONWARNING);
}
