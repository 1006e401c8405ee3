/*
 * Keeps the playlist model's data rules: duration text, a copy-on-write track list, and playlist
 * groups with their ids and names. TrackList holds a shared vector of shared tracks. Copies share
 * both until a change goes through EditEntries, which clones the vector, and then EditTrack, which
 * clones the one track, so one copy never sees another's edits. Group names are checked by
 * IsPlaylistGroupNameAvailable, which CreatePlaylistGroup, GenerateNewGroupName and
 * NormalizePlaylistGroups all use. NormalizePlaylistGroups repairs groups in a fixed order: first
 * the id-0 group "New", then ids, then names, then the next-id counter, and last the playlists
 * that point at missing groups.
 */
#include "playlist/playlist.h"

#include <algorithm>
#include <climits>
#include <cwctype>
#include <stdexcept>
#include <utility>

namespace {

// "New" is the name of the group with id 0, and IsPlaylistGroupNameAvailable refuses it in any
// case form for every other group.
constexpr wchar_t NewGroupName[] = L"New";
constexpr wchar_t GeneratedGroupName[] = L"New Group";

// True when at least one character is not whitespace, so empty and blank names are refused.
bool HasVisibleGroupName(const std::wstring& name) {
    return std::any_of(name.begin(), name.end(), [](wchar_t c) { return !std::iswspace(c); });
}

// Same length and the same code units after towlower: no trimming, no Unicode folding.
bool EqualGroupNames(const std::wstring& left, const std::wstring& right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (size_t i = 0; i < left.size(); ++i) {
        if (std::towlower(left[i]) != std::towlower(right[i])) {
            return false;
        }
    }
    return true;
}

// Pads values below 10 with a leading zero and prints larger values in full, so 123 gives "123".
void AppendTwoDigits(std::wstring& text, int value) {
    if (value < 10) {
        text += L'0';
    }
    text += std::to_wstring(value);
}

bool HasGroupWithId(const std::vector<PlaylistGroup>& groups, int id) {
    return FindPlaylistGroupById(groups, id) != nullptr;
}

}  // namespace

// Negative input gives an empty string. The hour field appears only when it is nonzero: 3725
// splits into 1, 2 and 5 and gives "01:02:05", 125 gives "02:05", and 360000 gives "100:00:00".
std::wstring FormatDuration(int totalSeconds) {
    if (totalSeconds < 0) {
        return {};
    }
    const int hours = totalSeconds / 3600;
    const int minutes = (totalSeconds / 60) % 60;
    const int seconds = totalSeconds % 60;
    std::wstring text;
    if (hours > 0) {
        AppendTwoDigits(text, hours);
        text += L':';
    }
    AppendTwoDigits(text, minutes);
    text += L':';
    AppendTwoDigits(text, seconds);
    return text;
}

TrackList::TrackList(std::vector<Track> tracks) {
    reserve(tracks.size());
    for (Track& track : tracks) {
        push_back(std::move(track));
    }
}

TrackList::TrackList(std::initializer_list<Track> tracks) {
    reserve(tracks.size());
    for (const Track& track : tracks) {
        push_back(track);
    }
}

// Unlike operator[], this checks the index and throws std::out_of_range.
const Track& TrackList::at(std::size_t index) const {
    if (index >= size()) {
        throw std::out_of_range("The track index is outside the playlist.");
    }
    return (*this)[index];
}

void TrackList::reserve(std::size_t count) {
    EditEntries().reserve(count);
}

void TrackList::push_back(Track track) {
    // Made as a changeable object, so EditTrack may change one that no other copy holds.
    EditEntries().push_back(std::make_shared<Track>(std::move(track)));
}

// Drops only this list's reference; other copies keep the vector they share.
void TrackList::clear() {
    entries.reset();
}

// Puts a new track object in the slot, so a copy that shared the old track is left untouched.
void TrackList::SetTrack(std::size_t index, Track track) {
    EditEntries()[index] = std::make_shared<Track>(std::move(track));
}

// EditEntries first makes the vector private to this list. The track itself is copied only when
// another list still holds it, so the returned reference changes this list alone.
Track& TrackList::EditTrack(std::size_t index) {
    SharedTrack& entry = EditEntries()[index];
    if (entry.use_count() > 1) {
        entry = std::make_shared<Track>(*entry);
    }
    return const_cast<Track&>(*entry);
}

std::vector<SharedTrack>& TrackList::EditEntries() {
    // A count of one means no other copy can reach the list, whatever other threads do with theirs.
    if (!entries) {
        entries = std::make_shared<std::vector<SharedTrack>>();
    } else if (entries.use_count() > 1) {
        // Copies only the pointers, so the tracks stay shared until EditTrack copies one.
        entries = std::make_shared<std::vector<SharedTrack>>(*entries);
    }
    return *entries;
}

// Lists that share one vector are equal at once. Otherwise each pair of entries counts as equal
// when both point to the same track or the two tracks compare equal.
bool operator==(const TrackList& a, const TrackList& b) {
    if (a.entries == b.entries) {
        return true;
    }
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t index = 0; index < a.size(); ++index) {
        const SharedTrack& left = a.GetEntry(index);
        const SharedTrack& right = b.GetEntry(index);
        if (left != right && !(*left == *right)) {
            return false;
        }
    }
    return true;
}

void AddTrack(Playlist& playlist, Track&& track) {
    playlist.tracks.push_back(std::move(track));
    playlist.isModified = true;
}

PlaylistGroup* FindPlaylistGroupById(std::vector<PlaylistGroup>& groups, int groupId) {
    for (PlaylistGroup& group : groups) {
        if (group.id == groupId) {
            return &group;
        }
    }
    return nullptr;
}

const PlaylistGroup* FindPlaylistGroupById(const std::vector<PlaylistGroup>& groups, int groupId) {
    for (const PlaylistGroup& group : groups) {
        if (group.id == groupId) {
            return &group;
        }
    }
    return nullptr;
}

// Refuses blank names, any case form of "New" such as "new", and any name a group already uses,
// all compared with EqualGroupNames.
bool IsPlaylistGroupNameAvailable(const std::vector<PlaylistGroup>& groups, const std::wstring& name) {
    if (!HasVisibleGroupName(name) || EqualGroupNames(name, NewGroupName)) {
        return false;
    }
    return std::none_of(groups.begin(), groups.end(),
                        [&](const PlaylistGroup& group) { return EqualGroupNames(group.name, name); });
}

// Tries "New Group", then "New Group 2", "New Group 3" and so on, and returns the first one that
// is available.
std::wstring GenerateNewGroupName(const std::vector<PlaylistGroup>& groups) {
    std::wstring name = GeneratedGroupName;
    for (long long number = 2; !IsPlaylistGroupNameAvailable(groups, name); ++number) {
        name = std::wstring(GeneratedGroupName) + L' ' + std::to_wstring(number);
    }
    return name;
}

// Returns -1 without changes when the name is refused. Otherwise ids start at 1, because 0 belongs
// to "New": with groups 1 and 2 and nextGroupId 1, the search passes 1 and 2, returns 3 and leaves
// nextGroupId at 4.
int CreatePlaylistGroup(std::vector<PlaylistGroup>& groups, int& nextGroupId, const std::wstring& name) {
    if (!IsPlaylistGroupNameAvailable(groups, name)) {
        return -1;
    }
    nextGroupId = std::max(nextGroupId, 1);
    while (HasGroupWithId(groups, nextGroupId)) {
        // Past the largest id the search starts again from 1 rather than overflowing.
        nextGroupId = nextGroupId == INT_MAX ? 1 : nextGroupId + 1;
    }
    const int id = nextGroupId;
    // At INT_MAX the counter stays there, so the next call finds that id taken and its search
    // wraps to 1.
    nextGroupId = id == INT_MAX ? INT_MAX : id + 1;
    groups.push_back(PlaylistGroup{id, name, true});
    return id;
}

void NormalizePlaylistGroups(std::vector<PlaylistGroup>& groups, std::vector<Playlist>& playlists,
                             int& nextGroupId) {
    // The group "New" stands first, with its exact name; the groups before it keep their order behind it.
    const auto newGroup =
        std::find_if(groups.begin(), groups.end(), [](const PlaylistGroup& group) { return group.id == 0; });
    if (newGroup == groups.end()) {
        groups.insert(groups.begin(), PlaylistGroup{0, NewGroupName, true});
    } else {
        newGroup->name = NewGroupName;
        // rotate moves the found group to the front and shifts each group before it one place
        // back.
        std::rotate(groups.begin(), newGroup, newGroup + 1);
    }

    // Ids: 0, negative and repeated ids get fresh ones from a counter that never goes back.
    int availableId = 1;
    // Index 0 is the id-0 group here. An id counts as repeated only when an earlier group has it,
    // so its first holder keeps it: with ids 0, 3, 3, -1, the second 3 becomes 1 and -1 becomes 2.
    // HasGroupWithId scans every group, later ones too, so a fresh id never clashes with one kept
    // further on.
    for (size_t i = 1; i < groups.size(); ++i) {
        const int id = groups[i].id;
        const bool repeated = std::any_of(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(i),
                                          [id](const PlaylistGroup& earlier) { return earlier.id == id; });
        if (id > 0 && !repeated) {
            continue;
        }
        while (HasGroupWithId(groups, availableId)) {
            ++availableId;
        }
        groups[i].id = availableId++;
    }

    // Names: each group is judged against the names the earlier groups ended with.
    std::vector<PlaylistGroup> checked{groups.front()};
    checked.reserve(groups.size());
    for (size_t i = 1; i < groups.size(); ++i) {
        if (!IsPlaylistGroupNameAvailable(checked, groups[i].name)) {
            groups[i].name = GenerateNewGroupName(checked);
        }
        checked.push_back(groups[i]);
    }

    int largestId = 0;
    for (const PlaylistGroup& group : groups) {
        largestId = std::max(largestId, group.id);
    }
    // The next id is one past the largest, and it stays at INT_MAX when that id is in use.
    nextGroupId = largestId == INT_MAX ? INT_MAX : largestId + 1;

    // Playlists whose group no longer exists fall back to group 0.
    for (Playlist& playlist : playlists) {
        if (!HasGroupWithId(groups, playlist.groupId)) {
            playlist.groupId = 0;
        }
    }
}
