#include "main/session/app_session.h"

#include "main/session/session.h"
#include "main/panes/track_pane.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

constexpr int MaximumUnreadableCopies = 10000;

int SaturatedSum(int value, int addend) {
    const std::int64_t sum = static_cast<std::int64_t>(value) + addend;
    return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// Clamps into [low, high]; when the range is empty (a work area smaller than the visible part),
// the low end wins, which keeps the window's left or top edge on the work area.
int ClampIntoRange(int value, std::int64_t low, std::int64_t high) {
    std::int64_t result = std::min<std::int64_t>(value, high);
    result = std::max(result, low);
    return static_cast<int>(std::clamp<std::int64_t>(result, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

}  // namespace

void MarkAppStateDirty() {
    if (appStateTrackingEnabled) {
        appStateDirty = true;
    }
}

namespace {

// Everything the state file holds but the playlists.
AppState CaptureSessionSettings() {
    SaveCurrentTrackColumnWidths();
    AppState state;
    state.playlistGroups = playlistGroups;
    state.sendToApplications = sendToApplications;
    state.selectedPlaylistIndex = selectedPlaylistIndex;
    state.splitterX = splitterX;
    RECT rectangle{};
    if (mainWindow != nullptr && !IsIconic(mainWindow) && GetWindowRect(mainWindow, &rectangle)) {
        state.windowX = rectangle.left;
        state.windowY = rectangle.top;
        state.hasWindowPosition = true;
        state.windowWidth = rectangle.right - rectangle.left;
        state.windowHeight = rectangle.bottom - rectangle.top;
    } else {
        state.windowX = savedWindowX;
        state.windowY = savedWindowY;
        state.hasWindowPosition = hasSavedWindowPosition;
        state.windowWidth = savedWindowWidth;
        state.windowHeight = savedWindowHeight;
    }
    state.trackColumns = trackColumnConfigs;
    state.extinfFormatPreset = extinfFormatPreset;
    state.customExtinfFormat = customExtinfFormat;
    state.language = languageSetting;
    state.expandOnlyOneGroup = expandOnlyOneGroup;
    return state;
}

// Lends the session's playlists to a captured state for as long as it lives, and takes them back
// even when a save throws. Copying a large library would cost the user more than writing it.
class LentPlaylists {
public:
    explicit LentPlaylists(AppState& state) : state_(state) { state_.playlists.swap(playlists); }
    ~LentPlaylists() { state_.playlists.swap(playlists); }
    LentPlaylists(const LentPlaylists&) = delete;
    LentPlaylists& operator=(const LentPlaylists&) = delete;

private:
    AppState& state_;
};

}  // namespace

AppState CaptureCurrentAppState() {
    AppState state = CaptureSessionSettings();
    state.playlists = playlists;
    return state;
}

bool WriteCurrentAppState() {
    AppState state = CaptureSessionSettings();
    const LentPlaylists lent(state);
    if (!SaveAppState(state)) {
        return false;
    }
    appStateDirty = false;
    return true;
}

bool SaveCurrentAppState() {
    return !appStateDirty || WriteCurrentAppState();
}

void ApplyLoadedAppState(AppState state) {
    playlistGroups = std::move(state.playlistGroups);
    playlists = std::move(state.playlists);
    sendToApplications = std::move(state.sendToApplications);
    NormalizePlaylistGroups(playlistGroups, playlists, nextGroupId);
    selectedPlaylistIndex = state.selectedPlaylistIndex;
    splitterX = state.splitterX;
    savedWindowX = state.windowX;
    savedWindowY = state.windowY;
    hasSavedWindowPosition = state.hasWindowPosition;
    savedWindowWidth = state.windowWidth;
    savedWindowHeight = state.windowHeight;
    trackColumnConfigs = std::move(state.trackColumns);
    extinfFormatPreset = state.extinfFormatPreset;
    customExtinfFormat = std::move(state.customExtinfFormat);
    activeLanguage = state.language;
    languageSetting = state.language;
    expandOnlyOneGroup = state.expandOnlyOneGroup;
}

void ResetToDefaultAppState() {
    playlistGroups = {PlaylistGroup{0, L"New", true}};
    nextGroupId = 1;
    playlists = {Playlist{L"New Playlist", L"", 0, {}, false}};
    sendToApplications.clear();
    selectedPlaylistIndex = 0;
    splitterX = DefaultSplitterX;
    savedWindowX = 0;
    savedWindowY = 0;
    hasSavedWindowPosition = false;
    savedWindowWidth = DefaultWindowWidth;
    savedWindowHeight = DefaultWindowHeight;
    trackColumnConfigs = MakeDefaultTrackColumnConfigs();
    extinfFormatPreset = ExtinfFormatPreset::ArtistTitle;
    customExtinfFormat = DefaultCustomExtinfFormat;
    activeLanguage = AppLanguage::English;
    languageSetting = AppLanguage::English;
    expandOnlyOneGroup = false;
    appStateDirty = false;
}

void KeepSavedWindowPositionOnScreen() {
    if (!hasSavedWindowPosition) {
        return;
    }
    const RECT saved{savedWindowX, savedWindowY, SaturatedSum(savedWindowX, savedWindowWidth),
                     SaturatedSum(savedWindowY, savedWindowHeight)};
    HMONITOR monitor = MonitorFromRect(&saved, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) {
        hasSavedWindowPosition = false;
        return;
    }
    const RECT& work = info.rcWork;
    const int visibleWidth = std::min(savedWindowWidth, MinimumVisibleTitleWidth);
    const int x = ClampIntoRange(savedWindowX,
                                 static_cast<std::int64_t>(work.left) - savedWindowWidth + visibleWidth,
                                 static_cast<std::int64_t>(work.right) - visibleWidth);
    const int y = ClampIntoRange(savedWindowY, work.top,
                                 static_cast<std::int64_t>(work.bottom) - VisibleTitleHeight);
    if (x != savedWindowX || y != savedWindowY) {
        savedWindowX = x;
        savedWindowY = y;
        // Tracking is not on yet at start-up, so MarkAppStateDirty would not record the move.
        appStateDirty = true;
    }
}

std::filesystem::path KeepUnreadableStateFile(const std::filesystem::path& stateFilePath) {
    if (stateFilePath.empty()) {
        return {};
    }
    const std::filesystem::path folder = stateFilePath.parent_path();
    for (int number = 1; number <= MaximumUnreadableCopies; ++number) {
        const std::filesystem::path copy = folder / (L"state-unreadable-" + std::to_wstring(number) + L".json");
        if (GetFileAttributesW(copy.c_str()) != INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        // Refusing to overwrite keeps an earlier copy even if one appears between the test and the copy.
        if (CopyFileW(stateFilePath.c_str(), copy.c_str(), TRUE)) {
            return copy;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) {
            return {};
        }
    }
    return {};
}

std::wstring FormatStateLoadFailedMessage(const std::filesystem::path& keptCopy) {
    std::wstring text = T(UiText::StateLoadFailed);
    if (keptCopy.empty()) {
        text += T(UiText::UnreadableStateNotKept);
    } else {
        text += T(UiText::UnreadableStateKeptPrefix);
        text += keptCopy.wstring();
        text += T(UiText::UnreadableStateKeptSuffix);
    }
    return text;
}
