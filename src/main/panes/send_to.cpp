/*
 * Validates Send To application records before they are stored, and starts a stored application on
 * a list of track paths. ValidateSendToApplication checks the fields in a fixed order and shows a
 * message only for the first check that fails. SendTrackPathsToApplication checks the application
 * index, the template's mode, the paths and the executable. It then expands the template with the
 * rules from send_to_rules, prefixes the quoted executable, checks the length limit and calls
 * CreateProcessW. Problems with the stored application or with the launch are reported through
 * ShowSendToFailure, while a selection that does not suit the template returns false without a
 * message. The two track-based entry points only turn track rows into paths of existing files
 * before calling it.
 */
#include "main/panes/send_to.h"

#include "main/panes/send_to_rules.h"
#include "main/panes/track_pane.h"
#include "main/session/session.h"
#include "main/win32/system_error.h"
#include "main/win32/ui_seam.h"

#include <cstddef>
#include <string>

namespace {

// A folder that exists, asked of the system directly: a share's root keeps its separator, which
// the runtime's stat does not take.
bool IsExistingDirectory(const std::wstring& path) {
    // An empty folder text, which GetSendToFolderText gives for a bare file name, is not a folder.
    if (path.empty()) {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Returns false so that each check in ValidateSendToApplication can report and reject in one
// return statement.
bool ShowValidationMessage(HWND owner, UiText text) {
    ShowMessageBox(owner, T(text), T(UiText::SendToWindowTitle), MB_ICONINFORMATION | MB_OK);
    return false;
}

}  // namespace

bool ValidateSendToApplication(HWND owner, const SendToApplication& application, int ignoreIndex) {
    // The checks run in this order: name, then its uniqueness (case ignored), executable,
    // arguments, and the limit last.
    if (!HasNonWhitespaceText(application.name)) {
        return ShowValidationMessage(owner, UiText::NameRequired);
    }
    if (!IsSendToNameAvailable(application.name, ignoreIndex)) {
        return ShowValidationMessage(owner, UiText::ApplicationNamesUnique);
    }
    if (!HasNonWhitespaceText(application.executablePath)) {
        return ShowValidationMessage(owner, UiText::ExecutableRequired);
    }
    // The executable must be an existing regular file; a folder or a web address fails here.
    if (!IsUsableTrackFile(application.executablePath)) {
        return ShowValidationMessage(owner, UiText::ExecutableMustExist);
    }
    if (!HasNonWhitespaceText(application.arguments)) {
        return ShowValidationMessage(owner, UiText::ArgumentsRequired);
    }
    // Exactly one placeholder, used once, must appear; "%files% %files%" or one of each kind is
    // refused.
    if (!IsValidSendToArguments(application.arguments)) {
        return ShowValidationMessage(owner, UiText::ArgumentsPlaceholderRequired);
    }
    // Last, so a new record with a fault in its fields reports that fault even when the list is full.
    if (ignoreIndex < 0 && currentLibrary.sendToApplications.size() >= MaximumSendToApplications) {
        // Editing a stored record (ignoreIndex of 0 or more) is never refused for the limit, since
        // it adds nothing.
        return ShowValidationMessage(owner, UiText::ApplicationLimit);
    }
    return true;
}

// The message is prefix, application name, suffix, then the detail after a blank line when there
// is one; the title is the main window's, not the Send To one.
void ShowSendToFailure(HWND owner, const SendToApplication& application, const std::wstring& detail) {
    std::wstring text = T(UiText::SendFailedPrefix);
    text += application.name;
    text += T(UiText::SendFailedSuffix);
    if (!detail.empty()) {
        text += L"\n\n";
        text += detail;
    }
    ShowMessageBox(owner, text, WindowTitle, MB_ICONERROR | MB_OK);
}

bool SendTrackPathsToApplication(HWND owner, const std::vector<std::wstring>& paths, int applicationIndex) {
    // A negative or too large index starts nothing and shows nothing.
    if (applicationIndex < 0 ||
        static_cast<std::size_t>(applicationIndex) >= currentLibrary.sendToApplications.size()) {
        return false;
    }
    // The message boxes below run a nested loop in which the list may change; the launch keeps its own copy.
    const SendToApplication application = currentLibrary.sendToApplications[static_cast<std::size_t>(applicationIndex)];
    // The stored template is checked again here; an invalid one is reported, unlike a selection
    // that merely does not suit it.
    const SendToArgumentMode mode = GetSendToArgumentMode(application.arguments);
    if (mode == SendToArgumentMode::Invalid) {
        ShowSendToFailure(owner, application, T(UiText::ArgumentsPlaceholderRequired));
        return false;
    }
    // Files mode takes any positive count and Folder mode exactly one, so two paths sent to a
    // %folder% application return false silently.
    if (paths.empty() || !CanUseSendToApplication(application, static_cast<int>(paths.size()))) {
        return false;
    }
    // One path that is not a usable file cancels the whole send instead of being dropped.
    for (const std::wstring& path : paths) {
        if (!IsUsableTrackFile(path)) {
            return false;
        }
    }
    // For %folder%, the track's folder must exist as a directory; roots keep their separator, such
    // as "D:\".
    if (mode == SendToArgumentMode::Folder && !IsExistingDirectory(GetSendToFolderText(paths.front()))) {
        return false;
    }
    if (!IsUsableTrackFile(application.executablePath)) {
        ShowSendToFailure(owner, application, T(UiText::ConfiguredExecutableMissing));
        return false;
    }
    std::wstring arguments;
    // Expansion fails only when the paths do not suit the mode, or when the folder text is empty.
    if (!ExpandSendToArguments(application.arguments, paths, arguments)) {
        ShowSendToFailure(owner, application, T(UiText::SelectedTracksExpandFailed));
        return false;
    }
    // The executable is quoted so that a path with blanks stays one argument; the expanded
    // arguments follow after one blank and are not quoted again.
    std::wstring commandLine = QuoteWindowsCommandLineArgument(application.executablePath);
    if (!arguments.empty()) {
        commandLine += L' ';
        commandLine += arguments;
    }
    // The +1 counts the terminating null that the limit includes: 32766 characters still fit,
    // 32767 do not.
    if (commandLine.size() + 1 > MaximumWindowsCommandLineLength) {
        ShowSendToFailure(owner, application, T(UiText::TooManyTracks));
        return false;
    }
    // CreateProcessW may write into its command line. The program is named by its stored path, so
    // no search path decides which program runs.
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    // The vector is built from the string's characters only, so the terminator is added by hand.
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // No inherited handles, no creation flags, and this process's environment and current folder;
    // success only means the process started.
    if (CreateProcessW(application.executablePath.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, &startup, &process)) {
        // Both handles are closed at once: nothing waits for or follows the started program.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return true;
    }
    // The error code is read straight after the failed call, before another call can change it.
    const DWORD error = GetLastError();
    std::wstring detail = GetWindowsErrorMessage(error);
    // When the system has no text for the code, the number is shown after a prefix instead.
    if (detail.empty()) {
        detail = T(UiText::WindowsErrorPrefix) + std::to_wstring(error) + L".";
    }
    ShowSendToFailure(owner, application, detail);
    return false;
}

bool SendTracksToApplication(HWND owner, const std::vector<int>& trackIndices, int applicationIndex) {
    // A selection whose files are all missing becomes an empty list, which starts nothing and
    // shows nothing.
    return SendTrackPathsToApplication(owner, GetExistingTrackPaths(trackIndices), applicationIndex);
}

bool SendSelectedTracksToApplication(const MainWindowState& state, int applicationIndex) {
    // The main window owns any message box, and the rows are the track pane's current selection.
    return SendTracksToApplication(state.window, GetSelectedTrackIndices(state.trackPane), applicationIndex);
}
