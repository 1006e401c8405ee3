/*
 * Builds the main window's menu bar from pop-up menus whose handles live in shared variables
 * (fileMenu, trackMenu, trackSendToMenu and the rest), fills them from fixed tables and direct
 * appends, and attaches the bar to a window. CreateMainMenuBar must succeed before
 * UpdateMainMenuState does anything useful; on failure it destroys what it made and nulls every
 * handle through ForgetMainMenus, so later updates skip the missing menus. UpdateMainMenuState
 * reads the selected playlist and the track list's selection to gray items, and rebuilds the Send
 * to submenu from the library's applications on every call. ShowPopupMenuForCommand runs a context
 * menu, destroys it and sends the chosen id back to its owner as WM_COMMAND.
 */
#include "main/main_window/main_window.h"

#include "main/panes/send_to_rules.h"
#include "main/session/session.h"
#include "main/panes/track_pane.h"

#include <commctrl.h>

#include <cstddef>

namespace {

// Position of "Send to" in the Track menu; the submenu item has no command id of its own.
constexpr UINT TrackSendToMenuPosition = 3;

// One row of a static menu table; a row whose command is 0 becomes a separator, and its text
// (UiText::Count) is never read.
struct MenuItem {
    UiText text;
    UINT command;  // 0: a separator
};

constexpr MenuItem FileMenuItems[] = {
    {UiText::OpenAudioFiles, CommandOpenAudioFiles},
    {UiText::ImportPlaylist, CommandImportPlaylist},
    {UiText::ExportM3U8, CommandExportM3U8},
    {UiText::Count, 0},
    {UiText::Exit, CommandExit},
};

constexpr MenuItem PlaylistMenuItems[] = {
    {UiText::NewPlaylist, CommandNewPlaylist},
    {UiText::RenamePlaylist, CommandRenamePlaylist},
    {UiText::DeletePlaylist, CommandDeletePlaylist},
    {UiText::Count, 0},
    {UiText::OrganizePlaylists, CommandOrganizePlaylists},
};

constexpr MenuItem HelpMenuItems[] = {
    {UiText::OnlineManual, CommandOnlineManual},
    {UiText::AboutVelmora, CommandAbout},
};

// Appends the rows in table order; the array reference lets Count be deduced, so each table needs
// no separate length.
template <std::size_t Count>
void AppendMenuItems(HMENU menu, const MenuItem (&items)[Count]) {
    for (const MenuItem& item : items) {
        if (item.command == 0) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(menu, MF_STRING, item.command, T(item.text));
        }
    }
}

void AppendPopup(HMENU parent, HMENU popup, UiText text) {
    // MF_POPUP takes the pop-up's handle in place of a command id; once attached, the pop-up is
    // destroyed along with its parent.
    AppendMenuW(parent, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), T(text));
}

}  // namespace

// Only clears the handles, destroying nothing: callers use it after the menus are gone, so
// SetMenuCommandEnabled and the null checks in UpdateMainMenuState then skip them.
void ForgetMainMenus() {
    fileMenu = nullptr;
    playlistMenu = nullptr;
    trackMenu = nullptr;
    trackSendToMenu = nullptr;
    settingsMenu = nullptr;
    helpMenu = nullptr;
    languageMenu = nullptr;
}

namespace {

void FillMenus(HMENU bar) {
    AppendMenuItems(fileMenu, FileMenuItems);
    AppendMenuItems(playlistMenu, PlaylistMenuItems);

    // These three items take positions 0 to 2, which puts Send to at TrackSendToMenuPosition 3;
    // reordering them means changing that constant.
    AppendMenuW(trackMenu, MF_STRING, CommandGetTrackMetadata, T(UiText::GetMetadata));
    AppendMenuW(trackMenu, MF_STRING, CommandOpenTracksInExplorer, T(UiText::OpenInExplorer));
    AppendMenuW(trackMenu, MF_STRING, CommandShowTrackProperties, T(UiText::Properties));
    AppendPopup(trackMenu, trackSendToMenu, UiText::SendTo);
    AppendMenuW(trackMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(trackMenu, MF_STRING, CommandDeleteTracks, T(UiText::Delete));

    AppendMenuW(languageMenu, MF_STRING, CommandLanguageEnglish, T(UiText::EnglishLanguage));
    AppendMenuW(languageMenu, MF_STRING, CommandLanguageJapanese, T(UiText::JapaneseLanguage));
    // Marks one of the two language items as a radio choice; any language other than Japanese
    // checks English.
    CheckMenuRadioItem(languageMenu, CommandLanguageEnglish, CommandLanguageJapanese,
                       currentLibrary.language == AppLanguage::Japanese ? CommandLanguageJapanese : CommandLanguageEnglish,
                       MF_BYCOMMAND);
    AppendPopup(settingsMenu, languageMenu, UiText::LanguageMenu);
    AppendMenuW(settingsMenu, MF_STRING, CommandSendToApplications, T(UiText::SendToApplications));
    AppendMenuW(settingsMenu, MF_STRING, CommandTrackColumns, T(UiText::Columns));
    AppendMenuW(settingsMenu, MF_STRING, CommandExtinfFormat, T(UiText::ExtinfFormat));
    AppendMenuW(settingsMenu, MF_STRING | (currentLibrary.expandOnlyOneGroup ? MF_CHECKED : MF_UNCHECKED), CommandExpandOnlyOneGroup,
                T(UiText::ExpandOnlyOneGroup));

    AppendMenuItems(helpMenu, HelpMenuItems);

    AppendPopup(bar, fileMenu, UiText::FileMenu);
    AppendPopup(bar, playlistMenu, UiText::PlaylistMenu);
    AppendPopup(bar, trackMenu, UiText::TrackMenu);
    AppendPopup(bar, settingsMenu, UiText::SettingsMenu);
    AppendPopup(bar, helpMenu, UiText::HelpMenu);
}

}  // namespace

bool CreateMainMenuBar(HWND window) {
    HMENU bar = CreateMenu();
    fileMenu = CreatePopupMenu();
    playlistMenu = CreatePopupMenu();
    trackMenu = CreatePopupMenu();
    trackSendToMenu = CreatePopupMenu();
    settingsMenu = CreatePopupMenu();
    helpMenu = CreatePopupMenu();
    languageMenu = CreatePopupMenu();
    // Pointers to the handles let one loop test all eight and another destroy the ones that exist.
    HMENU* const created[] = {&bar,          &fileMenu, &playlistMenu, &trackMenu,
                              &trackSendToMenu, &settingsMenu, &helpMenu, &languageMenu};
    bool complete = true;
    for (HMENU* menu : created) {
        // Stays true only if every handle is non-null. For example, if only helpMenu fails, the
        // other seven are destroyed one by one, since nothing has been attached to the bar yet.
        complete = complete && *menu != nullptr;
    }
    if (!complete) {
        for (HMENU* menu : created) {
            if (*menu != nullptr) {
                DestroyMenu(*menu);
            }
        }
        ForgetMainMenus();
        return false;
    }
    FillMenus(bar);
    // FillMenus has already attached every pop-up to the bar, so one DestroyMenu on the bar frees
    // them all.
    if (!SetMenu(window, bar)) {
        // Destroying the bar destroys the pop-ups attached to it.
        DestroyMenu(bar);
        ForgetMainMenus();
        return false;
    }
    UpdateMainMenuState();
    return true;
}

void SetMenuCommandEnabled(HMENU menu, UINT command, bool enabled) {
    if (menu != nullptr) {
        EnableMenuItem(menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    }
}

// Application at index i gets id SendToApplicationCommandBase + i (index 2 gives 12002). Each item
// is grayed on its own when CanUseSendToApplication rejects the count; the result says whether any
// item was left enabled.
bool AppendSendToApplications(HMENU menu, int selectedCount) {
    bool anyUsable = false;
    for (std::size_t index = 0; index < currentLibrary.sendToApplications.size(); ++index) {
        const SendToApplication& application = currentLibrary.sendToApplications[index];
        const bool usable = CanUseSendToApplication(application, selectedCount);
        anyUsable = anyUsable || usable;
        AppendMenuW(menu, MF_STRING | (usable ? MF_ENABLED : MF_GRAYED),
                    SendToApplicationCommandBase + static_cast<UINT>(index), application.name.c_str());
    }
    return anyUsable;
}

void UpdateMainMenuState() {
    const bool hasPlaylist = HasSelectedPlaylist();
    const int selectedCount =
        trackListView != nullptr ? static_cast<int>(SendMessageW(trackListView, LVM_GETSELECTEDCOUNT, 0, 0)) : 0;
    const bool hasTracks = selectedCount != 0;
    const bool canUseShellOperations = trackListView != nullptr && CanOperateSelectedTracks(trackListView);

    SetMenuCommandEnabled(fileMenu, CommandExportM3U8, hasPlaylist);
    SetMenuCommandEnabled(playlistMenu, CommandRenamePlaylist, hasPlaylist);
    SetMenuCommandEnabled(playlistMenu, CommandDeletePlaylist, hasPlaylist);
    SetMenuCommandEnabled(trackMenu, CommandGetTrackMetadata, hasTracks);
    SetMenuCommandEnabled(trackMenu, CommandDeleteTracks, hasTracks);
    SetMenuCommandEnabled(trackMenu, CommandOpenTracksInExplorer, canUseShellOperations);
    SetMenuCommandEnabled(trackMenu, CommandShowTrackProperties, canUseShellOperations);

    if (trackSendToMenu == nullptr) {
        return;
    }
    // Deletes position 0 until the submenu is empty, then refills it, so added or renamed
    // applications and the new selection count show every time.
    while (GetMenuItemCount(trackSendToMenu) > 0) {
        DeleteMenu(trackSendToMenu, 0, MF_BYPOSITION);
    }
    const bool anyUsable = AppendSendToApplications(trackSendToMenu, selectedCount);
    if (trackMenu != nullptr) {
        // The Send to item has no command id, so it is enabled by position; it needs selected
        // tracks and at least one usable application.
        EnableMenuItem(trackMenu, TrackSendToMenuPosition,
                       MF_BYPOSITION | (hasTracks && anyUsable ? MF_ENABLED : MF_GRAYED));
    }
}

void ShowPopupMenuForCommand(HWND owner, HMENU menu, POINT position) {
    // Bringing the owner to the foreground before tracking lets the menu close when the user
    // clicks elsewhere.
    SetForegroundWindow(owner);
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, position.x, position.y, 0, owner, nullptr));
    DestroyMenu(menu);
    // TPM_RETURNCMD returns the chosen id and posts nothing; 0 means the menu was dismissed. The
    // high word 0 marks the command as coming from a menu.
    if (command != 0) {
        SendMessageW(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    }
}
