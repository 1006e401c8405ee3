/*
 * Edits an in-memory Library of playlists, playlist groups, tracks and settings through free
 * functions, each of which checks its arguments, changes the library and returns a LibraryChange
 * saying what to refresh. A rejected request returns a default LibraryChange and leaves the
 * library untouched. An accepted one starts from Applied() and sets the groups, playlistList,
 * tracks, selection or settings flags, plus playlistIndex, groupIndex or rowsToSelect where one
 * item or some rows should be shown. The shared selectedPlaylistIndex is carried along by every
 * reorder and delete, so it keeps naming the same playlist or becomes -1. Playlists join groups by
 * groupId, and new or imported playlists always go to group id 0.
 */
#include "library/library.h"

#include <algorithm>
#include <cstddef>
#include <cwctype>
#include <iterator>
#include <utility>

namespace {

// The sign is tested before the cast, so a negative index cannot wrap to a huge size_t and pass
// the upper bound.
bool IsIndexIn(int index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

// Moves only step by one place, so any other value makes the move functions reject the request.
bool IsDirection(int direction) {
    return direction == -1 || direction == 1;
}

// An empty list is not consecutive. Rows must rise by exactly one: [3,4,5] passes, while [3,5] and
// [5,4] fail. Callers can then treat front() as the first row and back() as the last.
bool AreRowsConsecutive(const std::vector<int>& rows) {
    if (rows.empty()) {
        return false;
    }
    for (std::size_t index = 1; index < rows.size(); ++index) {
        if (rows[index] != rows[index - 1] + 1) {
            return false;
        }
    }
    return true;
}

// Moves items[first..last] one place in direction; the neighbour on that side lands on the block's
// far end. The block's own order is kept. The caller has checked the bounds.
template <typename Item>
void RotateBlock(std::vector<Item>& items, int first, int last, int direction) {
    const auto begin = items.begin();
    if (direction < 0) {
        // Direction -1 with first=2, last=4 rotates items 1..4 from a,B,C,D to B,C,D,a.
        std::rotate(begin + (first - 1), begin + first, begin + (last + 1));
    } else {
        // Direction +1 with first=2, last=4 rotates items 2..5 from B,C,D,e to e,B,C,D.
        std::rotate(begin + first, begin + (last + 1), begin + (last + 2));
    }
}

// Trades items[index] with its neighbour in direction; false, changing nothing, past either end.
template <typename Item>
bool SwapWithNeighbour(std::vector<Item>& items, int index, int direction) {
    // Both the moving index and its destination must lie in the vector, and the direction must be
    // ±1.
    const int destination = index + direction;
    if (!IsDirection(direction) || !IsIndexIn(index, items.size()) || !IsIndexIn(destination, items.size())) {
        return false;
    }
    std::swap(items[static_cast<std::size_t>(index)], items[static_cast<std::size_t>(destination)]);
    return true;
}

// Where row ends up after RotateBlock: block rows move with the block, the neighbour to the far end.
int RowAfterRotation(int row, int first, int last, int direction) {
    // With first=2, last=4 and direction -1, row 3 goes to 2, row 1 (the displaced neighbour) goes
    // to 4, and row 5 stays 5.
    if (row >= first && row <= last) {
        return row + direction;
    }
    if (direction < 0 && row == first - 1) {
        return last;
    }
    if (direction > 0 && row == last + 1) {
        return first;
    }
    return row;
}

// Linear, exact and case-sensitive comparison against every playlist name.
bool PlaylistNameExists(const Library& library, const std::wstring& name) {
    return std::any_of(library.playlists.begin(), library.playlists.end(),
                       [&name](const Playlist& playlist) { return playlist.name == name; });
}

// Accepted, but with nothing to refresh. Every other change builder starts from this value.
LibraryChange Applied() {
    LibraryChange change;
    change.applied = true;
    return change;
}

// playlistIndex -1 tells the caller there is no single playlist to focus.
LibraryChange PlaylistListChanged(int playlistIndex) {
    LibraryChange change = Applied();
    change.playlistList = true;
    change.playlistIndex = playlistIndex;
    return change;
}

LibraryChange TracksChanged(int playlistIndex) {
    LibraryChange change = Applied();
    change.tracks = true;
    change.playlistIndex = playlistIndex;
    return change;
}

LibraryChange GroupsChanged(int groupIndex) {
    LibraryChange change = Applied();
    change.groups = true;
    change.groupIndex = groupIndex;
    return change;
}

LibraryChange SettingsChanged() {
    LibraryChange change = Applied();
    change.settings = true;
    return change;
}

// Assigns value when it differs; applied either way, a change only when it differed.
template <typename Value>
LibraryChange SetSetting(Value& setting, const Value& value) {
    // Uses Value's operator==, so a repeated call with the same value reports no settings change.
    if (setting == value) {
        return Applied();
    }
    setting = value;
    return SettingsChanged();
}

// The playlist becomes the last, selected, in the group "New", which is expanded.
LibraryChange AppendNewPlaylist(Library& library, Playlist playlist) {
    // Any incoming groupId, including an imported one, is overwritten with group 0.
    playlist.groupId = 0;
    library.playlists.push_back(std::move(playlist));
    const int index = static_cast<int>(library.playlists.size()) - 1;
    LibraryChange change = PlaylistListChanged(index);
    change.tracks = true;
    // The selection flag is set only when the selection actually moves. Tracks are always flagged
    // because the selected playlist's tracks are now the new playlist's.
    change.selection = library.selectedPlaylistIndex != index;
    library.selectedPlaylistIndex = index;
    // ExpandGroup returns a default change when group 0 is missing or already expanded, so groups
    // is flagged only when that group actually opened.
    change.groups = ExpandGroup(library, 0).groups;
    return change;
}

// Replaces the playlists by a new order, the selection following its playlist (-1 when it left).
LibraryChange ReplacePlaylists(Library& library, std::vector<Playlist> reordered, int newSelectedIndex) {
    // The selection is compared before assignment. When the index differs it is flagged, even if
    // the same playlist stays selected.
    LibraryChange change = PlaylistListChanged(-1);
    change.selection = newSelectedIndex != library.selectedPlaylistIndex;
    library.playlists = std::move(reordered);
    library.selectedPlaylistIndex = newSelectedIndex;
    return change;
}

// Returns the first column with the id. The pointer points into trackColumns and lasts only while
// that vector is not resized.
TrackColumnConfig* FindColumn(Library& library, TrackColumnId id) {
    for (TrackColumnConfig& config : library.trackColumns) {
        if (config.id == id) {
            return &config;
        }
    }
    return nullptr;
}

}  // namespace

Library MakeFirstRunLibrary() {
    Library library;
    // Exactly one playlist, with the base name, selected.
    library.playlists.push_back(Playlist{NewPlaylistBaseName, L"", 0, {}, false});
    library.selectedPlaylistIndex = 0;
    return library;
}

Library MakeLibraryFromState(AppState state) {
    Library library;
    // Library derives from AppState. The state is moved into that base part, then groups,
    // playlists and nextGroupId go through NormalizePlaylistGroups before the library is used.
    static_cast<AppState&>(library) = std::move(state);
    NormalizePlaylistGroups(library.playlistGroups, library.playlists, library.nextGroupId);
    return library;
}

bool ChangesLibrary(const LibraryChange& change) {
    // Applied alone does not count: an accepted no-op returns false.
    return change.groups || change.playlistList || change.tracks || change.selection || change.settings;
}

bool IsValidPlaylistIndex(const Library& library, int playlistIndex) {
    return IsIndexIn(playlistIndex, library.playlists.size());
}

bool IsValidGroupIndex(const Library& library, int groupIndex) {
    return IsIndexIn(groupIndex, library.playlistGroups.size());
}

Playlist* FindSelectedPlaylist(Library& library) {
    // Null both when nothing is selected (-1) and when the index is stale.
    if (!IsValidPlaylistIndex(library, library.selectedPlaylistIndex)) {
        return nullptr;
    }
    return &library.playlists[static_cast<std::size_t>(library.selectedPlaylistIndex)];
}

const Playlist* FindSelectedPlaylist(const Library& library) {
    // Reuses the non-const overload, which only reads.
    return FindSelectedPlaylist(const_cast<Library&>(library));
}

// Linear search. Returns -1 when no group has the id.
int FindGroupIndexById(const Library& library, int groupId) {
    for (std::size_t index = 0; index < library.playlistGroups.size(); ++index) {
        if (library.playlistGroups[index].id == groupId) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

// Indices come out in ascending library order. Row n of a group is the nth entry here, which the
// row-based move functions rely on.
std::vector<int> GetGroupPlaylistIndices(const Library& library, int groupId) {
    std::vector<int> indices;
    for (std::size_t index = 0; index < library.playlists.size(); ++index) {
        if (library.playlists[index].groupId == groupId) {
            indices.push_back(static_cast<int>(index));
        }
    }
    return indices;
}

bool IsPlaylistGroupEmpty(const Library& library, int groupId) {
    return std::none_of(library.playlists.begin(), library.playlists.end(),
                        [groupId](const Playlist& playlist) { return playlist.groupId == groupId; });
}

bool CanDeletePlaylistGroup(const Library& library, int groupId) {
    // Group id 0 can never be deleted. Any other group must exist and hold no playlists.
    return groupId != 0 && FindGroupIndexById(library, groupId) >= 0 && IsPlaylistGroupEmpty(library, groupId);
}

bool HasVisibleName(const std::wstring& name) {
    // Empty and all-whitespace names fail. iswspace follows the current C locale.
    return std::any_of(name.begin(), name.end(), [](wchar_t c) { return !std::iswspace(c); });
}

std::wstring MakeNewPlaylistName(const Library& library) {
    if (!PlaylistNameExists(library, NewPlaylistBaseName)) {
        return NewPlaylistBaseName;
    }
    // Tries suffixes " 2", " 3", …: if the base name and base+" 2" are taken, base+" 3" is
    // returned. It ends because only finitely many names exist, and each try rescans every
    // playlist.
    for (std::size_t number = 2;; ++number) {
        std::wstring name = std::wstring(NewPlaylistBaseName) + L" " + std::to_wstring(number);
        if (!PlaylistNameExists(library, name)) {
            return name;
        }
    }
}

LibraryChange CreatePlaylist(Library& library) {
    Playlist playlist;
    playlist.name = MakeNewPlaylistName(library);
    return AppendNewPlaylist(library, std::move(playlist));
}

LibraryChange AddImportedPlaylist(Library& library, Playlist playlist) {
    // The imported playlist keeps its own name and tracks but is put into group 0 like a new one.
    return AppendNewPlaylist(library, std::move(playlist));
}

LibraryChange RenamePlaylist(Library& library, int playlistIndex, const std::wstring& name) {
    // Names are not trimmed, and duplicate playlist names are allowed.
    if (!IsValidPlaylistIndex(library, playlistIndex) || !HasVisibleName(name)) {
        return {};
    }
    Playlist& playlist = library.playlists[static_cast<std::size_t>(playlistIndex)];
    playlist.name = name;
    playlist.isModified = true;
    return PlaylistListChanged(playlistIndex);
}

LibraryChange DeletePlaylist(Library& library, int playlistIndex) {
    if (!IsValidPlaylistIndex(library, playlistIndex)) {
        return {};
    }
    // Erases first, then fixes the selection. If selected is 3 and playlist 1 is deleted, selected
    // becomes 2.
    library.playlists.erase(library.playlists.begin() + playlistIndex);
    LibraryChange change = PlaylistListChanged(playlistIndex);
    const int previous = library.selectedPlaylistIndex;
    int& selected = library.selectedPlaylistIndex;
    if (selected > playlistIndex) {
        --selected;
    }
    if (library.playlists.empty()) {
        selected = -1;
    } else if (selected >= static_cast<int>(library.playlists.size())) {
        // Deleting the selected last playlist moves the selection to the new last one. Deleting a
        // selected middle playlist keeps the index, which now names the next playlist.
        selected = static_cast<int>(library.playlists.size()) - 1;
    }
    // The selected playlist is another one whenever the deleted one was selected.
    change.selection = selected != previous || previous == playlistIndex;
    // Tracks are flagged only when the shown playlist was the deleted one.
    change.tracks = previous == playlistIndex;
    return change;
}

LibraryChange DeletePlaylists(Library& library, std::vector<int> playlistIndices) {
    // Sorting and removing duplicates lets one forward pass match the indices and keeps the
    // reserve below from going negative.
    std::sort(playlistIndices.begin(), playlistIndices.end());
    playlistIndices.erase(std::unique(playlistIndices.begin(), playlistIndices.end()), playlistIndices.end());
    // Any out-of-range index rejects the whole request, so nothing is deleted.
    if (playlistIndices.empty() || playlistIndices.front() < 0 ||
        !IsValidPlaylistIndex(library, playlistIndices.back())) {
        return {};
    }
    std::vector<Playlist> kept;
    kept.reserve(library.playlists.size() - playlistIndices.size());
    // Unlike DeletePlaylist, a deleted selection becomes -1 instead of moving to a neighbour.
    int newSelectedIndex = -1;
    auto deleted = playlistIndices.begin();
    for (std::size_t index = 0; index < library.playlists.size(); ++index) {
        if (deleted != playlistIndices.end() && *deleted == static_cast<int>(index)) {
            ++deleted;
            continue;
        }
        if (static_cast<int>(index) == library.selectedPlaylistIndex) {
            newSelectedIndex = static_cast<int>(kept.size());
        }
        kept.push_back(std::move(library.playlists[index]));
    }
    return ReplacePlaylists(library, std::move(kept), newSelectedIndex);
}

LibraryChange MovePlaylistInGroup(Library& library, int playlistIndex, int direction) {
    if (!IsDirection(direction) || !IsValidPlaylistIndex(library, playlistIndex)) {
        return {};
    }
    const int groupId = library.playlists[static_cast<std::size_t>(playlistIndex)].groupId;
    // Skips playlists of other groups. For [A1,B1,A2], moving A1 by +1 passes over B1 and swaps A1
    // with A2 at index 2.
    int destination = playlistIndex + direction;
    while (IsValidPlaylistIndex(library, destination) &&
           library.playlists[static_cast<std::size_t>(destination)].groupId != groupId) {
        destination += direction;
    }
    if (!IsValidPlaylistIndex(library, destination)) {
        return {};
    }
    std::swap(library.playlists[static_cast<std::size_t>(playlistIndex)],
              library.playlists[static_cast<std::size_t>(destination)]);
    int& selected = library.selectedPlaylistIndex;
    LibraryChange change = PlaylistListChanged(destination);
    // The selection follows whichever of the two swapped playlists it was on.
    if (selected == playlistIndex || selected == destination) {
        selected = selected == playlistIndex ? destination : playlistIndex;
        change.selection = true;
    }
    return change;
}

// Rows count positions inside the group (0 is the group's first playlist), not library indices.
LibraryChange MovePlaylistRowsInGroup(Library& library, int groupId, const std::vector<int>& rows, int direction) {
    if (!IsDirection(direction) || FindGroupIndexById(library, groupId) < 0 || !AreRowsConsecutive(rows)) {
        return {};
    }
    const std::vector<int> positions = GetGroupPlaylistIndices(library, groupId);
    const int rowCount = static_cast<int>(positions.size());
    const int first = rows.front();
    const int last = rows.back();
    // The block must lie inside the group and have a neighbour on the side it moves toward.
    if (first < 0 || last >= rowCount || (direction < 0 && first == 0) || (direction > 0 && last + 1 >= rowCount)) {
        return {};
    }
    std::vector<Playlist> groupPlaylists;
    groupPlaylists.reserve(positions.size());
    int selectedRow = -1;
    for (int row = 0; row < rowCount; ++row) {
        const int index = positions[static_cast<std::size_t>(row)];
        if (index == library.selectedPlaylistIndex) {
            selectedRow = row;
        }
        // Playlists are moved out of the library. The loop below must put every one back before
        // returning.
        groupPlaylists.push_back(std::move(library.playlists[static_cast<std::size_t>(index)]));
    }
    RotateBlock(groupPlaylists, first, last, direction);
    // Back into the positions the group held, so that other groups' playlists stay where they are.
    for (int row = 0; row < rowCount; ++row) {
        library.playlists[static_cast<std::size_t>(positions[static_cast<std::size_t>(row)])] =
            std::move(groupPlaylists[static_cast<std::size_t>(row)]);
    }
    LibraryChange change = PlaylistListChanged(-1);
    if (selectedRow >= 0) {
        const int newIndex =
            positions[static_cast<std::size_t>(RowAfterRotation(selectedRow, first, last, direction))];
        change.selection = newIndex != library.selectedPlaylistIndex;
        library.selectedPlaylistIndex = newIndex;
    }
    for (int row : rows) {
        // rowsToSelect holds group rows, not library indices.
        change.rowsToSelect.push_back(row + direction);
    }
    return change;
}

LibraryChange MovePlaylistsToGroup(Library& library, const std::vector<int>& playlistIndices, int fromGroupId,
                                   int targetGroupId) {
    // Both groups must exist and differ. An empty list is rejected.
    if (FindGroupIndexById(library, targetGroupId) < 0 || FindGroupIndexById(library, fromGroupId) < 0 ||
        fromGroupId == targetGroupId || playlistIndices.empty()) {
        return {};
    }
    // Flags rather than a list, so duplicate indices are harmless. One invalid index rejects the
    // whole request.
    std::vector<bool> isMoving(library.playlists.size(), false);
    for (int index : playlistIndices) {
        if (!IsValidPlaylistIndex(library, index)) {
            return {};
        }
        isMoving[static_cast<std::size_t>(index)] = true;
    }
    // Each playlist keeps its position before the move, so the selection can follow it.
    struct IndexedPlaylist {
        int originalIndex = -1;
        Playlist playlist;
    };
    std::vector<IndexedPlaylist> moving;
    std::vector<IndexedPlaylist> remaining;
    // Every playlist is moved out here. Moving playlists keep their relative order.
    for (std::size_t index = 0; index < library.playlists.size(); ++index) {
        IndexedPlaylist entry{static_cast<int>(index), std::move(library.playlists[index])};
        if (isMoving[index]) {
            entry.playlist.groupId = targetGroupId;
            moving.push_back(std::move(entry));
        } else {
            remaining.push_back(std::move(entry));
        }
    }
    // Right behind the target group's last playlist, else at the end.
    std::size_t insertionPoint = remaining.size();
    // Scans from the back for the target group's last remaining playlist. Groups [A,T,A] with T as
    // target put the moved playlists at position 2, right after T.
    for (std::size_t index = remaining.size(); index > 0; --index) {
        if (remaining[index - 1].playlist.groupId == targetGroupId) {
            insertionPoint = index;
            break;
        }
    }
    const int previousSelectedIndex = library.selectedPlaylistIndex;
    int newSelectedIndex = -1;
    std::vector<Playlist> reordered;
    reordered.reserve(library.playlists.size());
    const auto append = [&](IndexedPlaylist& entry) {
        // Matches by original index, so the selection follows its playlist wherever it lands, or
        // stays -1.
        if (previousSelectedIndex >= 0 && entry.originalIndex == previousSelectedIndex) {
            newSelectedIndex = static_cast<int>(reordered.size());
        }
        reordered.push_back(std::move(entry.playlist));
    };
    for (std::size_t index = 0; index < insertionPoint; ++index) {
        append(remaining[index]);
    }
    for (IndexedPlaylist& entry : moving) {
        append(entry);
    }
    for (std::size_t index = insertionPoint; index < remaining.size(); ++index) {
        append(remaining[index]);
    }
    return ReplacePlaylists(library, std::move(reordered), newSelectedIndex);
}

LibraryChange MovePlaylistIntoGroup(Library& library, int playlistIndex, int targetGroupId, int beforePlaylistIndex) {
    // A playlist cannot be placed before itself.
    if (!IsValidPlaylistIndex(library, playlistIndex) || FindGroupIndexById(library, targetGroupId) < 0 ||
        beforePlaylistIndex == playlistIndex) {
        return {};
    }
    std::vector<Playlist>& playlists = library.playlists;
    // -1 means after the target group's last playlist. Any other index must be a playlist already
    // in the target group.
    if (beforePlaylistIndex != -1 && (!IsValidPlaylistIndex(library, beforePlaylistIndex) ||
                                      playlists[static_cast<std::size_t>(beforePlaylistIndex)].groupId != targetGroupId)) {
        return {};
    }
    // Positions are counted in the list without the moving playlist.
    const int from = playlistIndex;
    // For [a,b,c,d], moving 0 before 3 gives to = 2 and then b,c,a,d. Moving 3 before 1 gives to =
    // 1 and then a,d,b,c.
    const auto withoutMoving = [from](int index) { return index > from ? index - 1 : index; };
    int to = static_cast<int>(playlists.size()) - 1;
    if (beforePlaylistIndex != -1) {
        to = withoutMoving(beforePlaylistIndex);
    } else {
        // When the group holds no other playlist, to stays at the last index, which is the end of
        // the list.
        for (int index = static_cast<int>(playlists.size()) - 1; index >= 0; --index) {
            if (index != from && playlists[static_cast<std::size_t>(index)].groupId == targetGroupId) {
                to = withoutMoving(index) + 1;
                break;
            }
        }
    }
    // Already in place within the target group: nothing to do. At the same place but in another
    // group, only the group changes below.
    if (to == from && playlists[static_cast<std::size_t>(from)].groupId == targetGroupId) {
        return {};
    }
    const auto begin = playlists.begin();
    if (to < from) {
        std::rotate(begin + to, begin + from, begin + (from + 1));
    } else if (to > from) {
        std::rotate(begin + from, begin + (from + 1), begin + (to + 1));
    }
    // The group is set after the rotation, on the playlist's new index.
    playlists[static_cast<std::size_t>(to)].groupId = targetGroupId;

    LibraryChange change = PlaylistListChanged(to);
    int& selected = library.selectedPlaylistIndex;
    if (selected >= 0) {
        // Other playlists are first counted without the moved one, then pushed back one if at or
        // after to. In the [a,b,c,d] example with from=0 and to=2, selection 3 stays 3, selection
        // 1 becomes 0, and selection 0 becomes 2.
        const int moved = selected == from ? to : withoutMoving(selected) + (withoutMoving(selected) >= to ? 1 : 0);
        change.selection = moved != selected;
        selected = moved;
    }
    return change;
}

LibraryChange SelectPlaylist(Library& library, int playlistIndex) {
    if (!IsValidPlaylistIndex(library, playlistIndex)) {
        return {};
    }
    LibraryChange change = Applied();
    // playlistIndex is set even when the selection does not change, so the caller can still focus
    // that playlist.
    change.playlistIndex = playlistIndex;
    if (library.selectedPlaylistIndex != playlistIndex) {
        library.selectedPlaylistIndex = playlistIndex;
        change.selection = true;
    }
    return change;
}

LibraryChange ClearInvalidPlaylistSelection(Library& library) {
    // -1 is a valid "nothing selected" and is left as it is.
    if (library.selectedPlaylistIndex == -1 || IsValidPlaylistIndex(library, library.selectedPlaylistIndex)) {
        return Applied();
    }
    library.selectedPlaylistIndex = -1;
    LibraryChange change = Applied();
    change.selection = true;
    return change;
}

LibraryChange CreateGroup(Library& library) {
    const std::wstring name = GenerateNewGroupName(library.playlistGroups);
    // A negative result from CreatePlaylistGroup rejects the request. On success the new group is
    // the last one, so prev(end) below is valid.
    if (CreatePlaylistGroup(library.playlistGroups, library.nextGroupId, name) < 0) {
        return {};
    }
    // With single-expand on, the new group starts collapsed whenever some earlier group is open.
    if (library.expandOnlyOneGroup &&
        std::any_of(library.playlistGroups.begin(), std::prev(library.playlistGroups.end()),
                    [](const PlaylistGroup& group) { return group.expanded; })) {
        library.playlistGroups.back().expanded = false;
    }
    return GroupsChanged(static_cast<int>(library.playlistGroups.size()) - 1);
}

LibraryChange RenameGroup(Library& library, int groupIndex, const std::wstring& name) {
    // The group at index 0 cannot be renamed.
    if (groupIndex <= 0 || !IsValidGroupIndex(library, groupIndex)) {
        return {};
    }
    // The name is checked against every other group, so renaming a group to its current name is
    // accepted.
    std::vector<PlaylistGroup> others = library.playlistGroups;
    others.erase(others.begin() + groupIndex);
    if (!IsPlaylistGroupNameAvailable(others, name)) {
        return {};
    }
    library.playlistGroups[static_cast<std::size_t>(groupIndex)].name = name;
    return GroupsChanged(groupIndex);
}

LibraryChange DeleteGroup(Library& library, int groupId) {
    if (!CanDeletePlaylistGroup(library, groupId)) {
        return {};
    }
    const int index = FindGroupIndexById(library, groupId);
    library.playlistGroups.erase(library.playlistGroups.begin() + index);
    // The group that took the deleted group's place is focused, or the new last one when the last
    // was deleted: index 3 of 4 gives 2.
    return GroupsChanged(std::min(index, static_cast<int>(library.playlistGroups.size()) - 1));
}

LibraryChange MoveGroup(Library& library, int groupIndex, int direction) {
    // The first group stays first.
    if (groupIndex <= 0 || groupIndex + direction <= 0 ||
        !SwapWithNeighbour(library.playlistGroups, groupIndex, direction)) {
        return {};
    }
    return GroupsChanged(groupIndex + direction);
}

LibraryChange ToggleGroupExpanded(Library& library, int groupIndex) {
    if (!IsValidGroupIndex(library, groupIndex)) {
        return {};
    }
    PlaylistGroup& group = library.playlistGroups[static_cast<std::size_t>(groupIndex)];
    // Under single-expand, opening a group closes every other one. Closing just toggles.
    if (library.expandOnlyOneGroup && !group.expanded) {
        for (PlaylistGroup& other : library.playlistGroups) {
            other.expanded = false;
        }
        group.expanded = true;
    } else {
        group.expanded = !group.expanded;
    }
    return GroupsChanged(groupIndex);
}

// Takes a group id, not an index. It returns a default change when the group is already open, so
// callers can read the groups flag.
LibraryChange ExpandGroup(Library& library, int groupId) {
    const int index = FindGroupIndexById(library, groupId);
    if (index < 0 || library.playlistGroups[static_cast<std::size_t>(index)].expanded) {
        return {};
    }
    library.playlistGroups[static_cast<std::size_t>(index)].expanded = true;
    return GroupsChanged(index);
}

LibraryChange SetExpandOnlyOneGroup(Library& library, bool enabled) {
    if (library.expandOnlyOneGroup == enabled) {
        return Applied();
    }
    library.expandOnlyOneGroup = enabled;
    LibraryChange change = SettingsChanged();
    // Turning the option on collapses every group, including an open one.
    if (enabled) {
        for (PlaylistGroup& group : library.playlistGroups) {
            group.expanded = false;
        }
        change.groups = true;
    }
    return change;
}

LibraryChange AddTracks(Library& library, int playlistIndex, std::vector<Track> tracks) {
    // An empty track list is rejected.
    if (!IsValidPlaylistIndex(library, playlistIndex) || tracks.empty()) {
        return {};
    }
    Playlist& playlist = library.playlists[static_cast<std::size_t>(playlistIndex)];
    playlist.tracks.reserve(playlist.tracks.size() + tracks.size());
    for (Track& track : tracks) {
        // Each track goes through AddTrack instead of being pushed directly.
        AddTrack(playlist, std::move(track));
    }
    return TracksChanged(playlistIndex);
}

// Entries are appended through EditEntries, one GetEntry per row of the source list.
LibraryChange AppendImportedTracks(Library& library, int playlistIndex, const TrackList& tracks) {
    if (!IsValidPlaylistIndex(library, playlistIndex)) {
        return {};
    }
    Playlist& playlist = library.playlists[static_cast<std::size_t>(playlistIndex)];
    std::vector<SharedTrack>& entries = playlist.tracks.EditEntries();
    entries.reserve(entries.size() + tracks.size());
    for (std::size_t index = 0; index < tracks.size(); ++index) {
        entries.push_back(tracks.GetEntry(index));
    }
    // An empty file still counts as an import into the playlist.
    playlist.isModified = true;
    return TracksChanged(playlistIndex);
}

LibraryChange MoveTracks(Library& library, int playlistIndex, const std::vector<int>& rows, int direction) {
    // Rows are positions in this playlist's track list, rising by one.
    if (!IsDirection(direction) || !IsValidPlaylistIndex(library, playlistIndex) || !AreRowsConsecutive(rows)) {
        return {};
    }
    Playlist& playlist = library.playlists[static_cast<std::size_t>(playlistIndex)];
    const int first = rows.front();
    const int last = rows.back();
    const int trackCount = static_cast<int>(playlist.tracks.size());
    // With 5 tracks, rows [3,4] cannot move down and rows [0,1] cannot move up.
    if (first < 0 || last >= trackCount || (direction < 0 && first == 0) ||
        (direction > 0 && last == trackCount - 1)) {
        return {};
    }
    RotateBlock(playlist.tracks.EditEntries(), first, last, direction);
    playlist.isModified = true;
    LibraryChange change = TracksChanged(playlistIndex);
    // The moved rows stay selected at their new positions.
    for (int row : rows) {
        change.rowsToSelect.push_back(row + direction);
    }
    return change;
}

LibraryChange DeleteTracks(Library& library, int playlistIndex, const std::vector<int>& rows) {
    if (!IsValidPlaylistIndex(library, playlistIndex)) {
        return {};
    }
    Playlist& playlist = library.playlists[static_cast<std::size_t>(playlistIndex)];
    // Out-of-range rows are ignored. The request is rejected only when no row is valid.
    int firstRow = -1;
    for (int row : rows) {
        if (IsIndexIn(row, playlist.tracks.size()) && (firstRow < 0 || row < firstRow)) {
            firstRow = row;
        }
    }
    if (firstRow < 0) {
        return {};
    }
    // One pass over the playlist: erasing scattered rows one by one would move the tail each time.
    std::vector<bool> doomed(playlist.tracks.size(), false);
    for (int row : rows) {
        if (IsIndexIn(row, doomed.size())) {
            doomed[static_cast<std::size_t>(row)] = true;
        }
    }
    std::vector<SharedTrack>& entries = playlist.tracks.EditEntries();
    std::size_t kept = 0;
    // A stable compaction: kept tracks keep their order and each moves at most once.
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (!doomed[index]) {
            if (kept != index) {
                entries[kept] = std::move(entries[index]);
            }
            ++kept;
        }
    }
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
    playlist.isModified = true;
    LibraryChange change = TracksChanged(playlistIndex);
    if (!playlist.tracks.empty()) {
        // Selects the row where the first deletion was, clamped to the end. Deleting rows 3 and 4
        // of 5 tracks leaves 3 tracks and selects row 2.
        change.rowsToSelect = {std::min(firstRow, static_cast<int>(playlist.tracks.size()) - 1)};
    }
    return change;
}

// readTracks, trackIndices and updated are parallel by position. Every entry that is used is moved
// out of readTracks.
LibraryChange MergeReadMetadata(Library& library, int playlistIndex, const std::vector<int>& trackIndices,
                                std::vector<Track>& readTracks, const std::vector<bool>& updated) {
    if (!IsValidPlaylistIndex(library, playlistIndex)) {
        return {};
    }
    Playlist& playlist = library.playlists[static_cast<std::size_t>(playlistIndex)];
    bool replaced = false;
    for (std::size_t position = 0; position < readTracks.size(); ++position) {
        if (position >= updated.size() || position >= trackIndices.size() || !updated[position]) {
            continue;
        }
        const int row = trackIndices[position];
        if (!IsIndexIn(row, playlist.tracks.size())) {
            continue;
        }
        // Skips a row whose path no longer matches, so a track moved or removed since the read is
        // never overwritten.
        if (playlist.tracks[static_cast<std::size_t>(row)].path != readTracks[position].path) {
            continue;
        }
        playlist.tracks.SetTrack(static_cast<std::size_t>(row), std::move(readTracks[position]));
        replaced = true;
    }
    if (!replaced) {
        // Nothing was replaced: accepted, with no refresh.
        return Applied();
    }
    playlist.isModified = true;
    return TracksChanged(playlistIndex);
}

LibraryChange RecordPlaylistExport(Library& library, int playlistIndex, const std::wstring& filePath) {
    if (!IsValidPlaylistIndex(library, playlistIndex)) {
        return {};
    }
    Playlist& playlist = library.playlists[static_cast<std::size_t>(playlistIndex)];
    playlist.filePath = filePath;
    // After an export the playlist counts as matching its file.
    playlist.isModified = false;
    // Nothing shown changes, but the state file keeps both.
    LibraryChange change = Applied();
    change.playlistList = true;
    change.playlistIndex = playlistIndex;
    return change;
}

LibraryChange AddSendToApplication(Library& library, SendToApplication application) {
    // Adding past MaximumSendToApplications is rejected.
    if (library.sendToApplications.size() >= MaximumSendToApplications) {
        return {};
    }
    library.sendToApplications.push_back(std::move(application));
    return SettingsChanged();
}

LibraryChange ReplaceSendToApplication(Library& library, int index, SendToApplication application) {
    // Only an existing slot can be replaced.
    if (!IsIndexIn(index, library.sendToApplications.size())) {
        return {};
    }
    library.sendToApplications[static_cast<std::size_t>(index)] = std::move(application);
    return SettingsChanged();
}

LibraryChange RemoveSendToApplication(Library& library, int index) {
    if (!IsIndexIn(index, library.sendToApplications.size())) {
        return {};
    }
    library.sendToApplications.erase(library.sendToApplications.begin() + index);
    return SettingsChanged();
}

LibraryChange MoveSendToApplication(Library& library, int index, int direction) {
    // Rejected at either end or for a direction other than ±1.
    return SwapWithNeighbour(library.sendToApplications, index, direction) ? SettingsChanged() : LibraryChange{};
}

LibraryChange SetTrackColumnVisible(Library& library, int columnIndex, bool visible) {
    if (!IsIndexIn(columnIndex, library.trackColumns.size())) {
        return {};
    }
    TrackColumnConfig& config = library.trackColumns[static_cast<std::size_t>(columnIndex)];
    // The Title column can never be hidden. Showing it again is accepted.
    if (config.id == TrackColumnId::Title && !visible) {
        return {};
    }
    return SetSetting(config.visible, visible);
}

LibraryChange MoveTrackColumn(Library& library, int columnIndex, int direction) {
    // Swaps by position in trackColumns, which is also the display order.
    return SwapWithNeighbour(library.trackColumns, columnIndex, direction) ? SettingsChanged() : LibraryChange{};
}

LibraryChange SetTrackColumnWidth(Library& library, TrackColumnId id, int width) {
    // Found by column id, not by position. The width bounds are inclusive.
    TrackColumnConfig* config = FindColumn(library, id);
    if (config == nullptr || width < MinimumTrackColumnWidth || width > MaximumTrackColumnWidth) {
        return {};
    }
    return SetSetting(config->width, width);
}

LibraryChange RecordPlaylistExports(Library& library, const std::vector<PlaylistExportRecord>& exports) {
    // Every index is checked first, so one bad record leaves every playlist unchanged.
    for (const PlaylistExportRecord& record : exports) {
        if (!IsValidPlaylistIndex(library, record.playlistIndex)) {
            return {};
        }
    }
    LibraryChange change = Applied();
    for (const PlaylistExportRecord& record : exports) {
        Playlist& playlist = library.playlists[static_cast<std::size_t>(record.playlistIndex)];
        playlist.filePath = record.filePath;
        playlist.isModified = false;
    }
    // An empty list is accepted but flags nothing.
    change.playlistList = !exports.empty();
    return change;
}

LibraryChange SetExtinfFormatPreset(Library& library, ExtinfFormatPreset preset) {
    return SetSetting(library.extinfFormatPreset, preset);
}

LibraryChange SetCustomExtinfFormat(Library& library, const std::wstring& format) {
    return SetSetting(library.customExtinfFormat, format);
}

LibraryChange SetLanguageSetting(Library& library, AppLanguage language) {
    return SetSetting(library.language, language);
}

LibraryChange SetReadTagsAfterImport(Library& library, bool read) {
    return SetSetting(library.readTagsAfterImport, read);
}

LibraryChange SetSplitterPosition(Library& library, int splitterX) {
    return SetSetting(library.splitterX, splitterX);
}

LibraryChange RecordWindowPosition(Library& library, int x, int y) {
    // The first recorded position counts as a change even if the coordinates equal the stored
    // ones.
    if (library.hasWindowPosition && library.windowX == x && library.windowY == y) {
        return Applied();
    }
    library.windowX = x;
    library.windowY = y;
    library.hasWindowPosition = true;
    return SettingsChanged();
}

LibraryChange ForgetWindowPosition(Library& library) {
    // Only the flag is cleared. The stored coordinates stay.
    return SetSetting(library.hasWindowPosition, false);
}

LibraryChange RecordWindowSize(Library& library, int width, int height) {
    // Sizes are stored as given, without any bounds check.
    if (library.windowWidth == width && library.windowHeight == height) {
        return Applied();
    }
    library.windowWidth = width;
    library.windowHeight = height;
    return SettingsChanged();
}

LibraryChange RecordWindowMaximized(Library& library, bool maximized) {
    return SetSetting(library.windowMaximized, maximized);
}

LibraryChange SetExportProfiles(Library& library, std::vector<ExportProfile> profiles) {
    std::wstring last = library.lastExportProfileName;
    // A renamed profile: the one at the same place under another name, while the old name is gone.
    const ExportProfile* lastProfile = FindExportProfile(library.exportProfiles, last);
    if (lastProfile != nullptr && FindExportProfile(profiles, last) == nullptr) {
        const auto position = static_cast<std::size_t>(lastProfile - library.exportProfiles.data());
        // A profile counts as renamed only when the count is unchanged. Old [A,B] with last B and
        // new [A,C] makes last C.
        if (profiles.size() == library.exportProfiles.size() && position < profiles.size()) {
            last = profiles[position].name;
        }
    }
    NormalizeExportProfiles(profiles, last);
    // Compared after normalization, so an edit that normalizes back to the stored profiles reports
    // no settings change.
    if (profiles == library.exportProfiles && last == library.lastExportProfileName) {
        return Applied();
    }
    library.exportProfiles = std::move(profiles);
    library.lastExportProfileName = std::move(last);
    return SettingsChanged();
}

LibraryChange SetLastExportProfile(Library& library, const std::wstring& name) {
    // An empty name clears the choice. Any other name must be an existing profile.
    if (!name.empty() && FindExportProfile(library.exportProfiles, name) == nullptr) {
        return {};
    }
    return SetSetting(library.lastExportProfileName, name);
}
