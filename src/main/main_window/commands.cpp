/*
 * Defines every main-window command once, in a table giving its id, menu text, action, enabling
 * rule and shortcut, and builds from that table the menu bar, the playlist and track context
 * menus, the accelerator table and the keys handled inside the two lists. Menus are put together
 * from item lists that name commands or submenus. Before a menu is shown, a CommandState snapshot
 * of the selection and undo history grays its items, and the Send To, Add to Playlist and Sort By
 * submenus are refilled. WM_COMMAND ids reach RunMainWindowCommand, which maps the Send To, Sort
 * By and Add to Playlist id blocks first and otherwise looks the id up in the table.
 * TranslateMainWindowShortcut routes each key to Tab focus cycling, the filter box or the
 * accelerator table; the library, its history and the active language are shared globals.
 */
#include "main/main_window/commands.h"

#include "main/panes/metadata_job.h"
#include "main/panes/missing_check.h"
#include "main/panes/playlist_export.h"
#include "main/panes/playlist_pane.h"
#include "main/panes/send_to.h"
#include "main/panes/send_to_rules.h"
#include "main/panes/shell_commands.h"
#include "main/panes/duplicate_tracks.h"
#include "main/panes/folder_import.h"
#include "main/panes/track_clipboard.h"
#include "main/panes/track_commands.h"
#include "main/panes/track_filter.h"
#include "main/panes/track_import.h"
#include "main/panes/track_pane.h"
#include "main/panes/track_sorting.h"
#include "main/panes/undo_commands.h"
#include "main/session/app_session.h"
#include "main/session/session.h"
#include "main/win32/handle_owners.h"
#include "main/win32/list_view.h"
#include "main/win32/popup_menu.h"
#include "main/win32/ui_seam.h"
#include "main/windows/export_profile_windows.h"
#include "main/windows/export_window.h"
#include "main/windows/missing_files_window.h"
#include "main/windows/extinf_format_window.h"
#include "main/windows/find_window.h"
#include "main/windows/organizer_window.h"
#include "main/windows/send_to_windows.h"
#include "main/windows/track_columns_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>

namespace {

// Placed in the About box between the prefix and suffix texts.
constexpr wchar_t ProgramVersionText[] = L"1.03";
// Opened through the shell by OpenOnlineManual, so whatever handles the scheme on this machine
// opens it.
constexpr wchar_t OnlineManualUrl[] = L"https://velmora.app/velmora/manual";

// Decides two things: whether a command's menu item is grayed, and whether a command that arrives
// from a shortcut key actually runs (see RunMainWindowCommand).
enum class EnableRule : std::int32_t {
    Always,
    Playlist,         // a playlist is selected
    Tracks,           // tracks are selected
    ShellOperations,  // 1 to 10 tracks are selected
    Undo,             // a step can be undone
    Redo,             // an undone step can be done again
};

// The place decides the route a key takes. MainWindow keys go into the accelerator table.
// PlaylistList and TrackList keys are looked up by FindListKeyCommand only when that list reports
// the key.
struct Shortcut {
    WORD key = 0;  // virtual key; 0 for none
    BYTE modifiers = 0;
    ShortcutPlace place = ShortcutPlace::MainWindow;
};

// One row of the command table; run is a plain function pointer, so the table's lambdas must
// capture nothing.
struct Command {
    UINT id;
    UiText text;  // UiText::Count for a command without a menu item
    void (*run)(MainWindowState& state);
    EnableRule rule;
    Shortcut shortcut;
    std::wstring (*name)() = nullptr;  // a name that changes, in place of text
};

// The body is the prefix text, the version and the suffix text joined with no separators.
void ShowAboutBox(MainWindowState& state) {
    std::wstring text = T(UiText::AboutBodyPrefix);
    text += ProgramVersionText;
    text += T(UiText::AboutBodySuffix);
    ShowMessageBox(state.window, text, T(UiText::AboutTitle), MB_ICONINFORMATION);
}

void OpenOnlineManual(MainWindowState& state) {
    // ShellExecuteW returns a value above 32 on success, so 32 or less means the manual could not
    // be opened, and that is reported.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(state.window, L"open", OnlineManualUrl, nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32) {
        ShowMessageBox(state.window, T(UiText::OnlineManualOpenFailed), WindowTitle, MB_ICONERROR);
    }
}

// The window speaks the new language at once; the choice is saved at once too, as the next start
// reads it. A setting, so no step to undo.
void ChooseLanguage(MainWindowState& state, AppLanguage language) {
    // The handle is read first and used for the message box at the end, after
    // MessageLanguageChanged has been handled.
    HWND window = state.window;
    // When the setting reports no change to the library, for instance when the language already
    // chosen is picked again, nothing is sent, marked or saved.
    if (!ChangesLibrary(SetLanguageSetting(currentLibrary, language))) {
        return;
    }
    activeLanguage = language;
    // Sent, not posted, so the window has already switched its texts before the save is tried.
    SendMessageW(window, MessageLanguageChanged, 0, 0);
    MarkAppStateDirty();
    // A failed save is only reported: the window keeps the new language for this run.
    if (!SaveCurrentAppState()) {
        ShowMessageBox(window, T(UiText::LanguageSaveFailed), WindowTitle, MB_ICONERROR);
    }
}

void ToggleExpandOnlyOneGroup(MainWindowState& state) {
    // The groups flag of the result says whether the playlist list's grouping changed; only then
    // is the list rebuilt. The check mark below is set either way, from the value the library now
    // holds.
    if (SetExpandOnlyOneGroup(currentLibrary, !currentLibrary.expandOnlyOneGroup).groups) {
        RefreshPlaylistList(state.playlistPane);
    }
    CheckMenuItem(state.menus.settings, CommandExpandOnlyOneGroup,
                  MF_BYCOMMAND | (currentLibrary.expandOnlyOneGroup ? MF_CHECKED : MF_UNCHECKED));
    MarkAppStateDirty();
}

void SelectAllTracks(MainWindowState& state) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    // Row -1 addresses every row: one change, however long the playlist.
    SendMessageW(state.trackPane.list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    // The status bar shows the selection count, so it is refreshed after the selection changes.
    RefreshStatusBar(state);
}

// Short names so the shortcut entries in the table stay readable.
constexpr BYTE Control = ControlModifier;
constexpr BYTE Alt = AltModifier;
constexpr BYTE Shift = ShiftModifier;

// The commands in no particular order; the menus below give the order they are shown in.
constexpr Command Commands[] = {
    {CommandNewPlaylist, UiText::NewPlaylist, CreateNewPlaylist,
     EnableRule::Always, {'N', Control, ShortcutPlace::MainWindow}},
    {CommandRenamePlaylist, UiText::RenamePlaylist,
     [](MainWindowState& state) { RenameSelectedPlaylist(state.playlistPane); },
     EnableRule::Playlist, {VK_F2, 0, ShortcutPlace::PlaylistList}},
    {CommandDeletePlaylist, UiText::DeletePlaylist, DeleteSelectedPlaylist,
     EnableRule::Playlist, {VK_DELETE, 0, ShortcutPlace::PlaylistList}},
    {CommandExportM3U8, UiText::ExportM3U8,
     [](MainWindowState& state) { ExportSelectedPlaylistWithProfile(state.window); },
     EnableRule::Playlist, {'E', Control, ShortcutPlace::MainWindow}},
    {CommandExportAllPlaylists, UiText::ExportAllPlaylists,
     [](MainWindowState& state) { ExportAllPlaylists(state.window); }, EnableRule::Always, {}},
    {CommandExportProfiles, UiText::ExportProfilesCommand,
     [](MainWindowState& state) { ShowExportProfiles(state.window); }, EnableRule::Always, {}},
    {CommandGetTrackMetadata, UiText::GetMetadata,
     [](MainWindowState& state) { GetMetadataForSelectedTracks(state.window); },
     EnableRule::Tracks, {'M', Control, ShortcutPlace::MainWindow}},
    {CommandDeleteTracks, UiText::Delete, DeleteSelectedTracks,
     EnableRule::Tracks, {VK_DELETE, 0, ShortcutPlace::TrackList}},
    {CommandOpenTracksInExplorer, UiText::OpenInExplorer,
     [](MainWindowState& state) { OpenSelectedTracksInExplorer(state); },
     EnableRule::ShellOperations, {}},
    {CommandShowTrackProperties, UiText::Properties, [](MainWindowState& state) { ShowSelectedTrackProperties(state); },
     EnableRule::ShellOperations, {VK_RETURN, Alt, ShortcutPlace::MainWindow}},
    {CommandOpenAudioFiles, UiText::OpenAudioFiles, OpenAudioFiles,
     EnableRule::Always, {'O', Control, ShortcutPlace::MainWindow}},
    {CommandImportPlaylist, UiText::ImportPlaylist, ImportPlaylistFromDialog,
     EnableRule::Always, {'I', Control, ShortcutPlace::MainWindow}},
    {CommandExit, UiText::Exit, [](MainWindowState& state) { SendMessageW(state.window, WM_CLOSE, 0, 0); },
     EnableRule::Always, {}},
    {CommandOrganizePlaylists, UiText::OrganizePlaylists,
     [](MainWindowState& state) { ShowPlaylistOrganizer(state.window); },
     EnableRule::Always, {}},
    {CommandSendToApplications, UiText::SendToApplications,
     [](MainWindowState& state) { ShowSendToApplications(state.window); },
     EnableRule::Always, {}},
    {CommandTrackColumns, UiText::Columns, [](MainWindowState& state) { ShowTrackColumns(state.window); },
     EnableRule::Always, {}},
    {CommandExtinfFormat, UiText::ExtinfFormat, [](MainWindowState& state) { ShowExtinfFormatSettings(state.window); },
     EnableRule::Always, {}},
    {CommandAbout, UiText::AboutVelmora, ShowAboutBox, EnableRule::Always, {}},
    {CommandLanguageEnglish, UiText::EnglishLanguage,
     [](MainWindowState& state) { ChooseLanguage(state, AppLanguage::English); },
     EnableRule::Always, {}},
    {CommandLanguageJapanese, UiText::JapaneseLanguage,
     [](MainWindowState& state) { ChooseLanguage(state, AppLanguage::Japanese); },
     EnableRule::Always, {}},
    {CommandOnlineManual, UiText::OnlineManual, OpenOnlineManual, EnableRule::Always, {}},
    {CommandExpandOnlyOneGroup, UiText::ExpandOnlyOneGroup, ToggleExpandOnlyOneGroup, EnableRule::Always, {}},
    {CommandSelectAllTracks, UiText::Count, SelectAllTracks,
     EnableRule::Always, {'A', Control, ShortcutPlace::TrackList}},
    {CommandUndo, UiText::UndoCommand, UndoLastLibraryStep,
     EnableRule::Undo, {'Z', Control, ShortcutPlace::MainWindow}, GetUndoCommandName},
    {CommandRedo, UiText::RedoCommand, RedoLastLibraryStep,
     EnableRule::Redo, {'Y', Control, ShortcutPlace::MainWindow}, GetRedoCommandName},
    {CommandRedoAgain, UiText::Count, RedoLastLibraryStep,
     EnableRule::Redo, {'Z', Control | Shift, ShortcutPlace::MainWindow}},
    {CommandReverseOrder, UiText::ReverseOrderCommand, ReverseSelectedPlaylist, EnableRule::Playlist, {}},
    {CommandShuffleTracks, UiText::ShuffleCommand, ShuffleSelectedPlaylist, EnableRule::Playlist, {}},
    {CommandFindTracks, UiText::FindCommand, [](MainWindowState& state) { ShowFindWindow(state.window); },
     EnableRule::Always, {'F', Control, ShortcutPlace::MainWindow}},
    {CommandCutTracks, UiText::EditCut, CutSelectedTracks, EnableRule::Tracks, {'X', Control, ShortcutPlace::TrackList}},
    {CommandCopyTracks, UiText::EditCopy, [](MainWindowState& state) { CopySelectedTracks(state); },
     EnableRule::Tracks, {'C', Control, ShortcutPlace::TrackList}},
    {CommandPasteTracks, UiText::EditPaste, PasteTracks, EnableRule::Playlist, {'V', Control, ShortcutPlace::TrackList}},
    {CommandRemoveDuplicates, UiText::RemoveDuplicates, RemoveDuplicatesFromSelectedPlaylist, EnableRule::Playlist, {}},
    {CommandAddFolder, UiText::AddFolder, AddFolderToSelectedPlaylist, EnableRule::Always, {}},
    {CommandCheckMissingFiles, UiText::CheckMissingFilesCommand,
     [](MainWindowState& state) {
         // The status bar is refreshed after the check, so it shows what the check found.
         CheckTrackFilesAgain(state);
         RefreshStatusBar(state);
     },
     EnableRule::Playlist, {VK_F5, 0, ShortcutPlace::MainWindow}},
    {CommandFindMissingFiles, UiText::FindMissingFilesCommand,
     [](MainWindowState& state) { ShowMissingFilesWindow(state.window); }, EnableRule::Always, {}},
    {CommandNewPlaylistFromSelection, UiText::NewPlaylistFromSelection, CreatePlaylistFromSelectedTracks,
     EnableRule::Tracks, {'N', Control | Shift, ShortcutPlace::MainWindow}},
    // F3 as in Explorer, where it also puts the keyboard in the search box.
    {CommandFilterTracks, UiText::FilterTracksCommand,
     [](MainWindowState& state) { FocusTrackFilterBox(state); }, EnableRule::Always, {VK_F3, 0, ShortcutPlace::MainWindow}},
};

// A linear search of the table; the first entry with the id wins, and an id that is not in the
// table gives nullptr.
const Command* FindCommand(UINT id) {
    for (const Command& command : Commands) {
        if (command.id == id) {
            return &command;
        }
    }
    return nullptr;
}

// Send To items use a block of ids starting at SendToApplicationCommandBase; id minus base is the
// application's index in the library.
bool IsSendToApplicationCommand(UINT command) {
    return command >= SendToApplicationCommandBase &&
           command < SendToApplicationCommandBase + MaximumSendToApplications;
}

// Any value not listed in the switch counts as not met, so the command is grayed and its key does
// nothing.
bool IsRuleMet(EnableRule rule, const CommandState& state) {
    switch (rule) {
    case EnableRule::Always: return true;
    case EnableRule::Playlist: return state.hasPlaylist;
    case EnableRule::Tracks: return state.selectedTrackCount > 0;
    case EnableRule::ShellOperations: return state.canUseShellOperations;
    case EnableRule::Undo: return state.canUndo;
    case EnableRule::Redo: return state.canRedo;
    }
    return false;
}

// Letters and digits use their own character, since their virtual-key codes equal their ASCII
// codes. Function keys are numbered from VK_F1: VK_F5 gives "F" plus 5 minus 1 plus 1, so "F5".
// Keys not handled here give an empty name.
std::wstring GetKeyName(WORD key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        return std::wstring(1, static_cast<wchar_t>(key));
    }
    if (key >= VK_F1 && key <= VK_F24) {
        return L"F" + std::to_wstring(key - VK_F1 + 1);
    }
    switch (key) {
    case VK_RETURN: return T(UiText::EnterKey);
    case VK_DELETE: return T(UiText::DeleteKey);
    default: return {};
    }
}

// The modifier texts always come in the order Control, Shift, Alt, each followed by '+'. For the
// Redo-again entry (Control|Shift, 'Z') the result is the Control text, '+', the Shift text, '+',
// then "Z".
std::wstring GetShortcutText(const Shortcut& shortcut) {
    std::wstring text;
    if ((shortcut.modifiers & ControlModifier) != 0) {
        text += T(UiText::ControlKey);
        text += L'+';
    }
    if ((shortcut.modifiers & ShiftModifier) != 0) {
        text += T(UiText::ShiftKey);
        text += L'+';
    }
    if ((shortcut.modifiers & AltModifier) != 0) {
        text += T(UiText::AltKey);
        text += L'+';
    }
    return text + GetKeyName(shortcut.key);
}

// Modifiers held now, as the thread's keyboard state has them for the message being handled.
BYTE GetHeldModifiers() {
    // The high bit of GetKeyState means the key is down.
    BYTE modifiers = 0;
    if ((GetKeyState(VK_CONTROL) & 0x8000) != 0) {
        modifiers |= ControlModifier;
    }
    if ((GetKeyState(VK_MENU) & 0x8000) != 0) {
        modifiers |= AltModifier;
    }
    if ((GetKeyState(VK_SHIFT) & 0x8000) != 0) {
        modifiers |= ShiftModifier;
    }
    return modifiers;
}

// Every kind except Command and Separator stands for a submenu, whose handle comes from the
// Submenus passed to AppendMenuItems.
enum class MenuItemKind : std::int32_t {
    Command,
    Separator,
    SendToMenu,
    LanguageMenu,
    SortByMenu,
    AddToPlaylistMenu,
};

struct MenuItem {
    MenuItemKind kind;
    // Read only for Command items; the submenu kinds take their handle and text from elsewhere.
    UINT command = 0;
};

// Separators carry no command id: ApplyCommandState skips items whose id is 0.
constexpr MenuItem Separator{MenuItemKind::Separator};

// The File menu's order, with Exit set apart below a separator.
constexpr MenuItem FileMenuItems[] = {
    {MenuItemKind::Command, CommandOpenAudioFiles},
    {MenuItemKind::Command, CommandAddFolder},
    {MenuItemKind::Command, CommandImportPlaylist},
    {MenuItemKind::Command, CommandExportM3U8},
    {MenuItemKind::Command, CommandExportAllPlaylists},
    Separator,
    {MenuItemKind::Command, CommandExit},
};

// Undo and Redo are the items UpdateMainMenuState renames after each step.
constexpr MenuItem EditMenuItems[] = {
    {MenuItemKind::Command, CommandUndo},
    {MenuItemKind::Command, CommandRedo},
    Separator,
    {MenuItemKind::Command, CommandCutTracks},
    {MenuItemKind::Command, CommandCopyTracks},
    {MenuItemKind::Command, CommandPasteTracks},
    Separator,
    {MenuItemKind::Command, CommandFindTracks},
    {MenuItemKind::Command, CommandFilterTracks},
};

// The Playlist menu's order; all of its commands are taken from the shared command table.
constexpr MenuItem PlaylistMenuItems[] = {
    {MenuItemKind::Command, CommandNewPlaylist},
    {MenuItemKind::Command, CommandRenamePlaylist},
    {MenuItemKind::Command, CommandDeletePlaylist},
    {MenuItemKind::Command, CommandRemoveDuplicates},
    Separator,
    {MenuItemKind::Command, CommandCheckMissingFiles},
    {MenuItemKind::Command, CommandFindMissingFiles},
    Separator,
    {MenuItemKind::Command, CommandOrganizePlaylists},
};

// Also the track list's context menu: it offers the same commands under the same rules.
constexpr MenuItem TrackMenuItems[] = {
    {MenuItemKind::Command, CommandGetTrackMetadata},
    {MenuItemKind::Command, CommandOpenTracksInExplorer},
    {MenuItemKind::Command, CommandShowTrackProperties},
    {MenuItemKind::SendToMenu},
    {MenuItemKind::AddToPlaylistMenu},
    {MenuItemKind::Command, CommandNewPlaylistFromSelection},
    Separator,
    {MenuItemKind::Command, CommandDeleteTracks},
    Separator,
    {MenuItemKind::SortByMenu},
    {MenuItemKind::Command, CommandReverseOrder},
    {MenuItemKind::Command, CommandShuffleTracks},
};

// The track list's context menu puts the clipboard's commands before the Track menu's.
constexpr MenuItem TrackClipboardMenuItems[] = {
    {MenuItemKind::Command, CommandCutTracks},
    {MenuItemKind::Command, CommandCopyTracks},
    {MenuItemKind::Command, CommandPasteTracks},
    Separator,
};

// Opens the language submenu first; every command here uses EnableRule::Always.
constexpr MenuItem SettingsMenuItems[] = {
    {MenuItemKind::LanguageMenu},
    {MenuItemKind::Command, CommandSendToApplications},
    {MenuItemKind::Command, CommandTrackColumns},
    {MenuItemKind::Command, CommandExtinfFormat},
    {MenuItemKind::Command, CommandExportProfiles},
    {MenuItemKind::Command, CommandExpandOnlyOneGroup},
};

// Both commands here use EnableRule::Always.
constexpr MenuItem HelpMenuItems[] = {
    {MenuItemKind::Command, CommandOnlineManual},
    {MenuItemKind::Command, CommandAbout},
};

// FillMenus puts a radio check on one of these two by command id, reading the library's language.
constexpr MenuItem LanguageMenuItems[] = {
    {MenuItemKind::Command, CommandLanguageEnglish},
    {MenuItemKind::Command, CommandLanguageJapanese},
};

// ShowPlaylistContextMenu grays the playlist items here by whether the menu was opened on a
// playlist.
constexpr MenuItem PlaylistContextMenuItems[] = {
    {MenuItemKind::Command, CommandNewPlaylist},
    Separator,
    {MenuItemKind::Command, CommandRenamePlaylist},
    {MenuItemKind::Command, CommandDeletePlaylist},
    Separator,
    {MenuItemKind::Command, CommandExportM3U8},
};

// The submenus a menu's items may open.
struct Submenus {
    // A null handle means the menu has no such submenu; ApplyCommandState then does not look for
    // one.
    HMENU sendTo = nullptr;
    HMENU language = nullptr;
    HMENU sortBy = nullptr;
    HMENU addToPlaylist = nullptr;
};

// With MF_POPUP the submenu's handle goes in the slot for the item id, which hangs the submenu
// under the new item.
void AppendPopup(HMENU parent, HMENU popup, UiText text) {
    AppendMenuW(parent, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), T(text));
}

void AppendMenuItems(HMENU menu, std::span<const MenuItem> items, const Submenus& submenus) {
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItemKind::Command:
            // The text is built from the table entry, with the shortcut after a tab so that
            // Windows aligns it on the right.
            AppendMenuW(menu, MF_STRING, item.command, GetCommandMenuText(item.command).c_str());
            break;
        case MenuItemKind::Separator:
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            break;
        case MenuItemKind::SendToMenu:
            AppendPopup(menu, submenus.sendTo, UiText::SendTo);
            break;
        case MenuItemKind::LanguageMenu:
            AppendPopup(menu, submenus.language, UiText::LanguageMenu);
            break;
        case MenuItemKind::SortByMenu:
            AppendPopup(menu, submenus.sortBy, UiText::SortByMenu);
            break;
        case MenuItemKind::AddToPlaylistMenu:
            AppendPopup(menu, submenus.addToPlaylist, UiText::AddToPlaylist);
            break;
        }
    }
}

// One item per Send To application, enabled when it can take selectedCount tracks.
void FillSendToMenu(HMENU menu, int selectedCount) {
    // Rebuilt on each use, as the application list and the selection count change between
    // openings.
    while (GetMenuItemCount(menu) > 0) {
        DeleteMenu(menu, 0, MF_BYPOSITION);
    }
    for (std::size_t index = 0; index < currentLibrary.sendToApplications.size(); ++index) {
        const SendToApplication& application = currentLibrary.sendToApplications[index];
        const bool usable = CanUseSendToApplication(application, selectedCount);
        // The item's id is base plus the application's index, which RunMainWindowCommand turns
        // back into that index.
        AppendMenuW(menu, MF_STRING | (usable ? MF_ENABLED : MF_GRAYED),
                    SendToApplicationCommandBase + static_cast<UINT>(index), application.name.c_str());
    }
}

// "New Playlist..." first, then a submenu per group, in the groups' order, each with its playlists;
// the selected playlist is offered grayed, as its tracks are already there.
void FillAddToPlaylistMenu(HMENU menu) {
    // Deleting a pop-up item destroys its submenu too.
    while (GetMenuItemCount(menu) > 0) {
        // Each group's submenu is created anew below, so the old ones have to go first.
        DeleteMenu(menu, 0, MF_BYPOSITION);
    }
    // The same id as the table's New Playlist from Selection command, so choosing it runs that
    // command and ApplyCommandState can gray it under that command's rule.
    AppendMenuW(menu, MF_STRING, CommandNewPlaylistFromSelection, T(UiText::NewPlaylistInAddToPlaylist));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    for (const PlaylistGroup& group : currentLibrary.playlistGroups) {
        const std::vector<int> indices = GetGroupPlaylistIndices(currentLibrary, group.id);
        HMENU groupMenu = CreatePopupMenu();
        // When a group's submenu cannot be created, the groups after it are left out of this
        // opening.
        if (groupMenu == nullptr) {
            return;
        }
        for (int index : indices) {
            // A playlist whose index would give an id past the Add to Playlist block is left out,
            // as RunMainWindowCommand would not recognize that id.
            if (static_cast<UINT>(index) >= MaximumAddToPlaylistItems) {
                continue;
            }
            const bool selected = index == currentLibrary.selectedPlaylistIndex;
            AppendMenuW(groupMenu, MF_STRING | (selected ? MF_GRAYED : MF_ENABLED),
                        AddToPlaylistCommandBase + static_cast<UINT>(index),
                        currentLibrary.playlists[static_cast<std::size_t>(index)].name.c_str());
        }
        // A group with no items, because it is empty or all its playlists were left out, is shown
        // grayed rather than opening an empty submenu.
        const UINT groupState = GetMenuItemCount(groupMenu) > 0 ? MF_ENABLED : MF_GRAYED;
        AppendMenuW(menu, MF_STRING | MF_POPUP | groupState, reinterpret_cast<UINT_PTR>(groupMenu),
                    group.name.c_str());
    }
}

// The id minus AddToPlaylistCommandBase is the playlist's index in the library.
bool IsAddToPlaylistCommand(UINT command) {
    return command >= AddToPlaylistCommandBase && command < AddToPlaylistCommandBase + MaximumAddToPlaylistItems;
}

// Enables every item of menu by the rules for state; the Send To and Add to Playlist submenus, when
// menu holds them, are refilled for the selected tracks. A submenu is found by its handle, wherever
// it stands.
void ApplyCommandState(HMENU menu, const CommandState& state, const Submenus& submenus) {
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        const auto item = static_cast<UINT>(position);
        // GetSubMenu gives null for items that open no submenu, so the comparisons below match
        // only the pop-up items.
        HMENU submenu = GetSubMenu(menu, position);
        if (submenus.sendTo != nullptr && submenu == submenus.sendTo) {
            FillSendToMenu(submenus.sendTo, state.selectedTrackCount);
            // Send To opens only when tracks are selected and at least one application accepts
            // that many.
            EnableMenuItem(menu, item, MF_BYPOSITION | (IsSendToMenuEnabled(state) ? MF_ENABLED : MF_GRAYED));
            continue;
        }
        if (submenus.addToPlaylist != nullptr && submenu == submenus.addToPlaylist) {
            FillAddToPlaylistMenu(submenus.addToPlaylist);
            // Applied after the refill, since the refill recreates that item as enabled.
            SetMenuCommandEnabled(submenus.addToPlaylist, CommandNewPlaylistFromSelection,
                                  IsCommandEnabled(CommandNewPlaylistFromSelection, state));
            EnableMenuItem(menu, item, MF_BYPOSITION | (state.selectedTrackCount > 0 ? MF_ENABLED : MF_GRAYED));
            continue;
        }
        // GetMenuItemID gives 0 for a separator and -1 for an item that opens a submenu; neither
        // is a command, so both are left as they are.
        const UINT command = GetMenuItemID(menu, position);
        if (command != 0 && command != static_cast<UINT>(-1)) {
            EnableMenuItem(menu, item, MF_BYPOSITION | (IsCommandEnabled(command, state) ? MF_ENABLED : MF_GRAYED));
        }
    }
}

// The Sort By submenu, wherever menu holds it: the list's columns, open while a playlist is selected.
void ApplySortByMenuState(HMENU menu, HMENU sortByMenu, const CommandState& state, const TrackPane& pane) {
    // Kept apart from ApplyCommandState because filling Sort By needs the track pane's columns.
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        if (sortByMenu != nullptr && GetSubMenu(menu, position) == sortByMenu) {
            FillSortByMenu(sortByMenu, pane);
            EnableMenuItem(menu, static_cast<UINT>(position),
                           MF_BYPOSITION | (state.hasPlaylist ? MF_ENABLED : MF_GRAYED));
        }
    }
}

// Ids from the base through the base plus TrackColumnId::DateModified map to column ids by
// subtracting the base.
bool IsSortByCommand(UINT command) {
    return command >= CommandSortByColumnBase &&
           command <= CommandSortByColumnBase + static_cast<UINT>(TrackColumnId::DateModified);
}

void FillMenus(HMENU bar, const MainMenus& menus) {
    // No Add to Playlist or Send To menus outside the Track menu: the bar's Track menu uses its
    // own trackSendTo, trackSortBy and trackAddToPlaylist pop-ups.
    const Submenus submenus{menus.trackSendTo, menus.language, menus.trackSortBy, menus.trackAddToPlaylist};
    AppendMenuItems(menus.file, FileMenuItems, submenus);
    AppendMenuItems(menus.edit, EditMenuItems, submenus);
    AppendMenuItems(menus.playlist, PlaylistMenuItems, submenus);
    AppendMenuItems(menus.track, TrackMenuItems, submenus);
    AppendMenuItems(menus.language, LanguageMenuItems, submenus);
    const UINT chosenLanguage =
        currentLibrary.language == AppLanguage::Japanese ? CommandLanguageJapanese : CommandLanguageEnglish;
    // Uses the library's language at the time the bar is built; a language change is shown by
    // RebuildMainMenuBar building a new bar.
    CheckMenuRadioItem(menus.language, CommandLanguageEnglish, CommandLanguageJapanese, chosenLanguage, MF_BYCOMMAND);
    AppendMenuItems(menus.settings, SettingsMenuItems, submenus);
    CheckMenuItem(menus.settings, CommandExpandOnlyOneGroup,
                  MF_BYCOMMAND | (currentLibrary.expandOnlyOneGroup ? MF_CHECKED : MF_UNCHECKED));
    AppendMenuItems(menus.help, HelpMenuItems, submenus);

    // Appended after the pop-ups are filled, in the order the bar shows them.
    AppendPopup(bar, menus.file, UiText::FileMenu);
    AppendPopup(bar, menus.edit, UiText::EditMenu);
    AppendPopup(bar, menus.playlist, UiText::PlaylistMenu);
    AppendPopup(bar, menus.track, UiText::TrackMenu);
    AppendPopup(bar, menus.settings, UiText::SettingsMenu);
    AppendPopup(bar, menus.help, UiText::HelpMenu);
}

// The shortcuts anywhere in the main window, owned by its menus.
AcceleratorTableOwner CreateShortcutTable() {
    // Built from the same table as the menu text, so a key and the shortcut shown beside its item
    // stay the same.
    std::vector<ACCEL> accelerators = GetMainWindowAccelerators();
    return AcceleratorTableOwner(CreateAcceleratorTableW(accelerators.data(), static_cast<int>(accelerators.size())));
}

bool IsEditBox(HWND window) {
    // Class names are compared case-insensitively with "Edit"; the buffer holds 15 characters and
    // the terminator.
    wchar_t className[16]{};
    return GetClassNameW(window, className, 16) > 0 &&
           CompareStringOrdinal(className, -1, L"Edit", -1, TRUE) == CSTR_EQUAL;
}

// Where a keyboard-requested track menu opens: below the first selected row, else near the
// list's corner.
POINT GetTrackKeyboardMenuPosition(HWND trackListView) {
    // GetRowMenuPoint fills position when the row can give a point; otherwise the list's corner is
    // used.
    const int firstSelected = GetFirstSelectedListRow(trackListView);
    POINT position{};
    return GetRowMenuPoint(trackListView, firstSelected, position) ? position : GetListCornerMenuPoint(trackListView);
}

void SelectOnlyTrackRow(MainWindowState& state, int row) {
    // With stateMask LVIS_SELECTED and state 0, row -1 clears the selection from every row in one
    // message.
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    SendMessageW(state.trackPane.list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    // The row is turned into its track index, and the selection is restored by track.
    RestoreTrackSelection(state, {GetTrackIndexOfRow(state.trackPane, row)});
}

// Tab goes from the playlists to the filter box to the tracks and round again, as between the
// panes of Explorer; Shift+Tab goes the other way.
bool MoveFocusBetweenPanes(const MainWindowState& state, const MSG& message) {
    const BYTE modifiers = GetHeldModifiers();
    // Only a plain Tab or Shift+Tab moves between panes; with Control or Alt held the key is left
    // to other handling.
    if (message.message != WM_KEYDOWN || message.wParam != VK_TAB || (modifiers & (Control | Alt)) != 0) {
        return false;
    }
    std::vector<HWND> stops;
    for (HWND stop : {state.playlistPane.list, state.trackPane.filterBox, state.trackPane.list}) {
        // Missing panes are skipped, so the cycle still works with fewer stops.
        if (stop != nullptr) {
            stops.push_back(stop);
        }
    }
    const auto at = std::find(stops.begin(), stops.end(), message.hwnd);
    // Focus outside the three stops, for instance in an in-place edit, leaves Tab to normal
    // handling.
    if (at == stops.end()) {
        return false;
    }
    const std::size_t position = static_cast<std::size_t>(at - stops.begin());
    // Adding size minus 1 modulo size steps back by one. With three stops and focus on the
    // playlists (0), Shift gives (0 + 2) % 3 = 2, the track list.
    const std::size_t step = (modifiers & Shift) != 0 ? stops.size() - 1 : 1;
    SetFocus(stops[(position + step) % stops.size()]);
    return true;
}

// Keys the filter box keeps, as any edit box does: taking back what was typed.
bool IsTextUndoKey(const MSG& message) {
    // Checks only the key and Control; the caller has already made sure the message is a key-down.
    return (message.wParam == 'Z' || message.wParam == 'Y') && (GetHeldModifiers() & Control) != 0;
}

// Clears the menu handles and destroys the accelerator table; the menus themselves go with the
// window that holds the bar.
void ForgetMainMenus(MainMenus& menus) {
    menus = MainMenus{};
}

}  // namespace

// A snapshot taken at the time of the call; menus and key checks each take a fresh one so that
// they follow the current selection and history.
CommandState GetCommandState(const MainWindowState& window) {
    HWND trackListView = window.trackPane.list;
    CommandState state;
    state.hasPlaylist = HasSelectedPlaylist();
    // Without a track list, no tracks count as selected and the shell operations are off.
    state.selectedTrackCount =
        trackListView != nullptr ? static_cast<int>(SendMessageW(trackListView, LVM_GETSELECTEDCOUNT, 0, 0)) : 0;
    state.canUseShellOperations = trackListView != nullptr && CanOperateSelectedTracks(trackListView);
    for (const SendToApplication& application : currentLibrary.sendToApplications) {
        // True when at least one Send To application accepts the current number of selected
        // tracks.
        state.anySendToUsable = state.anySendToUsable || CanUseSendToApplication(application, state.selectedTrackCount);
    }
    state.canUndo = CanUndoLibraryStep(libraryHistory);
    state.canRedo = CanRedoLibraryStep(libraryHistory);
    return state;
}

// An id missing from the table, such as a Send To or Add to Playlist item, is treated as enabled
// here; those items are grayed by their own fill functions.
bool IsCommandEnabled(UINT command, const CommandState& state) {
    const Command* entry = FindCommand(command);
    return entry == nullptr || IsRuleMet(entry->rule, state);
}

bool IsSendToMenuEnabled(const CommandState& state) {
    return state.selectedTrackCount > 0 && state.anySendToUsable;
}

UINT FindListKeyCommand(ShortcutPlace place, WORD key, BYTE modifiers) {
    // Main-window keys go through the accelerator table instead, so a list never matches them
    // here.
    if (place == ShortcutPlace::MainWindow) {
        return 0;
    }
    for (const Command& command : Commands) {
        // The modifiers must match exactly: Control+Shift+A does not find the Control+A entry.
        if (command.shortcut.place == place && command.shortcut.key == key && command.shortcut.modifiers == modifiers) {
            return command.id;
        }
    }
    return 0;
}

std::vector<ACCEL> GetMainWindowAccelerators() {
    std::vector<ACCEL> accelerators;
    for (const Command& command : Commands) {
        if (command.shortcut.key != 0 && command.shortcut.place == ShortcutPlace::MainWindow) {
            // The command id is the accelerator's id, so an accelerator key arrives as WM_COMMAND
            // with that id and a high word of 1.
            accelerators.push_back(ACCEL{static_cast<BYTE>(FVIRTKEY | command.shortcut.modifiers), command.shortcut.key,
                                         static_cast<WORD>(command.id)});
        }
    }
    return accelerators;
}

std::wstring GetCommandMenuText(UINT command) {
    const Command* entry = FindCommand(command);
    if (entry == nullptr) {
        return {};
    }
    // A name function, as for Undo and Redo, takes the place of the fixed text.
    std::wstring text = entry->name != nullptr ? entry->name() : std::wstring(T(entry->text));
    if (entry->shortcut.key != 0) {
        text += L'\t';
        text += GetShortcutText(entry->shortcut);
    }
    return text;
}

bool CreateMainMenuBar(MainWindowState& state) {
    MainMenus& menus = state.menus;
    // Every one of these ten handles gets its own pop-up below, in this order.
    HMENU* const popupHandles[] = {&menus.file,     &menus.edit, &menus.playlist, &menus.track,
                                   &menus.trackSendTo, &menus.settings, &menus.help, &menus.language,
                                   &menus.trackSortBy, &menus.trackAddToPlaylist};
    MenuOwner bar(CreateMenu());
    std::vector<MenuOwner> popups;
    bool complete = bar.Get() != nullptr;
    for (HMENU* handle : popupHandles) {
        // Each new pop-up is owned at once, so an early failure destroys those already created.
        popups.emplace_back(CreatePopupMenu());
        *handle = popups.back().Get();
        complete = complete && *handle != nullptr;
    }
    menus.shortcuts = CreateShortcutTable();
    // On failure the handles are cleared, so no caller keeps a handle whose menu the owners have
    // destroyed.
    if (!complete || menus.shortcuts.Get() == nullptr) {
        ForgetMainMenus(menus);
        return false;
    }
    FillMenus(bar.Get(), menus);
    // Every pop-up now hangs in the bar, directly or through another pop-up: the bar owns them.
    for (MenuOwner& popup : popups) {
        popup.Release();
    }
    // Until SetMenu succeeds the bar is still owned here, and a failure destroys it together with
    // the pop-ups it now holds.
    if (!SetMenu(state.window, bar.Get())) {
        ForgetMainMenus(menus);
        return false;
    }
    bar.Release();
    // Gives the new bar the enabled states and Undo and Redo names of the moment.
    UpdateMainMenuState(state);
    return true;
}

bool RebuildMainMenuBar(MainWindowState& state) {
    // Read before CreateMainMenuBar, whose SetMenu replaces the window's bar with the new one.
    HMENU oldBar = GetMenu(state.window);
    MainMenus oldMenus = std::move(state.menus);
    state.menus = MainMenus{};
    if (!CreateMainMenuBar(state)) {
        // The old bar is still the window's, and still right but for its language.
        state.menus = std::move(oldMenus);
        return false;
    }
    if (oldBar != nullptr) {
        // Destroyed only once the window holds the new bar; destroying a menu also destroys its
        // submenus.
        DestroyMenu(oldBar);
    }
    // A window's bar is not redrawn by SetMenu alone.
    DrawMenuBar(state.window);
    return true;
}

// Matches the Add to Playlist menu itself or one of its group submenus, one level down.
bool IsAddToPlaylistMenu(const MainWindowState& state, HMENU menu) {
    HMENU addToPlaylist = state.menus.trackAddToPlaylist;
    if (menu == nullptr || addToPlaylist == nullptr) {
        return false;
    }
    if (menu == addToPlaylist) {
        return true;
    }
    // The group submenus are found anew each time, as FillAddToPlaylistMenu replaces them on every
    // opening.
    const int count = GetMenuItemCount(addToPlaylist);
    for (int position = 0; position < count; ++position) {
        if (GetSubMenu(addToPlaylist, position) == menu) {
            return true;
        }
    }
    return false;
}

void SetMenuCommandEnabled(HMENU menu, UINT command, bool enabled) {
    if (menu != nullptr) {
        EnableMenuItem(menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    }
}

void UpdateMainMenuState(const MainWindowState& window) {
    const CommandState state = GetCommandState(window);
    const MainMenus& menus = window.menus;
    if (menus.edit != nullptr) {
        // The items name the step they would take, which changes with every step.
        for (UINT command : {CommandUndo, CommandRedo}) {
            // Rewrites each item's text; the id stays the same, so its enabled state is set in the
            // loop below.
            ModifyMenuW(menus.edit, command, MF_BYCOMMAND | MF_STRING, command, GetCommandMenuText(command).c_str());
        }
    }
    // Settings and Help are not updated here; all their commands use EnableRule::Always.
    for (HMENU menu : {menus.file, menus.edit, menus.playlist, menus.track}) {
        if (menu != nullptr) {
            // Language and Sort By are left out: Sort By is filled by ApplySortByMenuState, which
            // needs the pane.
            ApplyCommandState(menu, state, Submenus{menus.trackSendTo, nullptr, nullptr, menus.trackAddToPlaylist});
        }
    }
    if (menus.track != nullptr) {
        ApplySortByMenuState(menus.track, menus.trackSortBy, state, window.trackPane);
    }
}

void ShowPlaylistContextMenu(MainWindowState& window, LPARAM lParam) {
    const PlaylistPane& pane = window.playlistPane;
    POINT position = PointFromLParam(lParam);
    bool hasTarget = false;
    // A menu opened from the keyboard points at the selected playlist's row. When that row cannot
    // give a point, the corner is used and no playlist is the target.
    if (IsKeyboardMenuPoint(position)) {
        hasTarget =
            GetRowMenuPoint(pane.list, FindVisibleRowForPlaylist(pane, currentLibrary.selectedPlaylistIndex), position);
        if (!hasTarget) {
            position = GetListCornerMenuPoint(pane.list);
        }
    } else {
        // A right click on a playlist selects it; a click on empty space leaves the selection as
        // it is but makes no playlist the target.
        const int playlistIndex = GetPlaylistIndexFromVisibleRow(pane, HitTestListRow(pane.list, position));
        if (playlistIndex >= 0) {
            SelectPlaylist(window, playlistIndex);
            hasTarget = true;
        }
    }

    MenuOwner menu(CreatePopupMenu());
    if (menu.Get() == nullptr) {
        return;
    }
    AppendMenuItems(menu.Get(), PlaylistContextMenuItems, {});
    // The menu is about the playlist it was opened on: without one, nothing acts on a playlist.
    CommandState state = GetCommandState(window);
    // Overrides the snapshot: when there is no target, the playlist items are grayed even if a
    // playlist is selected.
    state.hasPlaylist = hasTarget;
    ApplyCommandState(menu.Get(), state, {});
    ShowCommandPopupMenu(window.window, std::move(menu), position);
}

void ShowTrackContextMenu(MainWindowState& window, LPARAM lParam) {
    HWND trackListView = window.trackPane.list;
    POINT position = PointFromLParam(lParam);
    if (IsKeyboardMenuPoint(position)) {
        position = GetTrackKeyboardMenuPosition(trackListView);
    } else {
        const int row = HitTestListRow(trackListView, position);
        // A right click on a row outside the selection makes that row the selection.
        if (row >= 0 && (SendMessageW(trackListView, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) &
                         LVIS_SELECTED) == 0) {
            SelectOnlyTrackRow(window, row);
        }
    }
    // The track list gets the focus, as the keyboard menu position and the list's keys expect.
    SetFocus(trackListView);

    MenuOwner menu(CreatePopupMenu());
    MenuOwner sendToMenu(CreatePopupMenu());
    MenuOwner sortByMenu(CreatePopupMenu());
    MenuOwner addToPlaylistMenu(CreatePopupMenu());
    // On failure all four owners still hold their menus, and returning destroys them.
    if (menu.Get() == nullptr || sendToMenu.Get() == nullptr || sortByMenu.Get() == nullptr ||
        addToPlaylistMenu.Get() == nullptr) {
        return;
    }
    const Submenus submenus{sendToMenu.Get(), nullptr, sortByMenu.Get(), addToPlaylistMenu.Get()};
    // Clipboard items first, then the Track menu's items, both in the same menu.
    AppendMenuItems(menu.Get(), TrackClipboardMenuItems, submenus);
    AppendMenuItems(menu.Get(), TrackMenuItems, submenus);
    // Attached, the submenus go with the menu.
    sendToMenu.Release();
    sortByMenu.Release();
    addToPlaylistMenu.Release();
    const CommandState state = GetCommandState(window);
    // The rules grayed the bar's menus, so the context menu shows the same states.
    ApplyCommandState(menu.Get(), state, submenus);
    ApplySortByMenuState(menu.Get(), submenus.sortBy, state, window.trackPane);
    ShowCommandPopupMenu(window.window, std::move(menu), position);
}

bool RunMainWindowCommand(MainWindowState& state, WPARAM wParam) {
    const UINT id = LOWORD(wParam);
    // The three id blocks are checked before the table; an id in a block always counts as handled.
    if (IsSendToApplicationCommand(id)) {
        SendSelectedTracksToApplication(state, static_cast<int>(id - SendToApplicationCommandBase));
        return true;
    }
    if (IsSortByCommand(id)) {
        SortTracksByColumn(state, static_cast<TrackColumnId>(id - CommandSortByColumnBase));
        return true;
    }
    if (IsAddToPlaylistCommand(id)) {
        AddSelectedTracksToPlaylist(state, static_cast<int>(id - AddToPlaylistCommandBase), false);
        return true;
    }
    const Command* command = FindCommand(id);
    if (command == nullptr) {
        // Unknown ids report false, so the caller can handle them in some other way.
        return false;
    }
    const bool fromKey = HIWORD(wParam) == 1;
    // A high word of 1 marks an accelerator or a list key. Those are not grayed like menu items,
    // so the rule is checked again here. Menu clicks run at once, as a disabled item cannot be
    // chosen.
    if (!fromKey || IsRuleMet(command->rule, GetCommandState(state))) {
        command->run(state);
    }
    return true;
}

void RunListKey(MainWindowState& state, ShortcutPlace place, WORD key) {
    const UINT command = FindListKeyCommand(place, key, GetHeldModifiers());
    if (command != 0) {
        // Posed as an accelerator (high word 1) so that RunMainWindowCommand checks the command's
        // rule first.
        RunMainWindowCommand(state, MAKEWPARAM(command, 1));
    }
}

bool TranslateMainWindowShortcut(MSG& message) {
    // WM_SYSKEYDOWN is also taken, as keys held with Alt, such as Alt+Enter, arrive that way.
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) {
        return false;
    }
    // The key goes where the focus is: into an edit box (a name edited in place) it stays its own.
    // The filter box keeps only its editing keys: the window's shortcuts work from it too.
    HWND focus = GetFocus();
    MainWindowState* state = focus != nullptr ? FindMainWindowState() : nullptr;
    // Until the bar and its table exist there is nothing to translate.
    if (state == nullptr || state->menus.shortcuts.Get() == nullptr) {
        return false;
    }
    const bool inFilterBox = focus == state->trackPane.filterBox;
    if (IsEditBox(focus) && !inFilterBox) {
        return false;
    }
    HWND mainWindow = state->window;
    // Keys in other top-level windows, such as the tool windows, are left to them.
    if (focus != mainWindow && !IsChild(mainWindow, focus)) {
        return false;
    }
    // Tab cycling comes first, then the filter box's own keys.
    if (MoveFocusBetweenPanes(*state, message) || (inFilterBox && HandleTrackFilterKey(*state, message))) {
        return true;
    }
    // Control+Z and Control+Y in the filter box undo its text rather than the library, so they
    // stay out of the accelerator table.
    if (inFilterBox && IsTextUndoKey(message)) {
        return false;
    }
    return TranslateAcceleratorW(mainWindow, state->menus.shortcuts.Get(), &message) != 0;
}
