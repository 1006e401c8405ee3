/*
 * Turns state-file JSON into a normalized AppState. ReadState walks the top-level object with
 * JsonReader and hands each known member to a reader for the GUI, groups, playlists and their
 * tracks, columns, EXTINF format, send-to applications or export profiles; unknown members are
 * skipped. Each object reader sets a bit per required member it has seen and either throws or
 * reports failure when one is missing, while optional members keep their defaults. Members added
 * after the first format go through ReadAddedMember, which rewinds, skips and records a value of
 * the wrong kind. Once the document has ended, ReadState checks the version and required members,
 * then normalizes groups, window size and the selected index.
 */
#include "app_state/json_reader.h"
#include "app_state/state_file.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace std::literals;

namespace {

// A column width outside 24 through 4096 is not clamped but ignored, so the column keeps the width
// it already had.
constexpr int MinimumColumnWidth = 24;
constexpr int MaximumColumnWidth = 4096;
// Window sizes are clamped into these ranges by ReadState: a width of 100 becomes 360, and 20000
// becomes 16384.
constexpr int MinimumWindowWidth = 360;
constexpr int MinimumWindowHeight = 240;
constexpr int MaximumWindowSize = 16384;

// Bits of the required members each object reader has seen.
constexpr unsigned int TopVersion = 1, TopSelectedPlaylistIndex = 2, TopGui = 4, TopPlaylists = 8, TopGroups = 16;
// Splitter position, width and height are required; X and Y are optional but only count together,
// as hasWindowPosition.
constexpr unsigned int GuiSplitterX = 1, GuiWindowWidth = 2, GuiWindowHeight = 4, GuiWindowX = 8, GuiWindowY = 16;
// The eight bits 1 through 128 that ReadTrack sets for title, artist, album, duration,
// durationSeconds, path, extinfText and extinfDuration; all set gives 255.
constexpr unsigned int TrackRequiredMembers = 255;
constexpr unsigned int PlaylistName = 1, PlaylistFilePath = 2, PlaylistTracks = 4;
// The full mask for the group, send-to application and column readers, which each need three
// members.
constexpr unsigned int AllThree = 7;

// ReadAddedMember catches the std::runtime_error thrown here and by JsonReader, so inside an added
// member these failures drop that member rather than the file.
[[noreturn]] void Fail(const char* message) {
    throw std::runtime_error(message);
}

bool IsUsableColumnWidth(int width) {
    return width >= MinimumColumnWidth && width <= MaximumColumnWidth;
}

// The catalogue is built once, on first use, and indexed by the column id's numeric value.
TrackColumnConfig GetCatalogueColumn(TrackColumnId id) {
    static const std::vector<TrackColumnConfig> catalogue = MakeDefaultTrackColumnConfigs();
    return catalogue[static_cast<std::size_t>(id)];
}

// Members other than the eight required ones keep Track's defaults when absent. A repeated key
// overwrites the earlier value, and its bit is simply set again.
Track ReadTrack(JsonReader& reader) {
    Track track;
    unsigned int seen = 0;
    reader.ReadObject([&](const std::wstring& key) {
        const std::wstring_view name = key;
        if (name == L"title"sv) {
            track.title = reader.ReadString();
            seen |= 1;
        } else if (name == L"artist"sv) {
            track.artist = reader.ReadString();
            seen |= 2;
        } else if (name == L"album"sv) {
            track.album = reader.ReadString();
            seen |= 4;
        } else if (name == L"comment"sv) {
            track.comment = reader.ReadString();
        } else if (name == L"duration"sv) {
            track.duration = reader.ReadString();
            seen |= 8;
        } else if (name == L"durationSeconds"sv) {
            // ReadInt throws for a value outside int, and track members are not read under
            // ReadAddedMember, so such a value fails the whole file.
            track.durationSeconds = ReadInt(reader);
            seen |= 16;
        } else if (name == L"path"sv) {
            track.path = reader.ReadString();
            seen |= 32;
        } else if (name == L"extinfText"sv) {
            track.extinfText = reader.ReadString();
            seen |= 64;
        } else if (name == L"extinfDuration"sv) {
            track.extinfDuration = ReadInt(reader);
            seen |= 128;
        } else if (name == L"trackNumber"sv) {
            track.trackNumber = reader.ReadString();
        } else if (name == L"year"sv) {
            track.year = reader.ReadString();
        } else if (name == L"genre"sv) {
            track.genre = reader.ReadString();
        } else if (name == L"albumArtist"sv) {
            track.albumArtist = reader.ReadString();
        } else if (name == L"discNumber"sv) {
            track.discNumber = reader.ReadString();
        } else if (name == L"format"sv) {
            track.format = reader.ReadString();
        } else if (name == L"bitrate"sv) {
            track.bitrate = ReadInt(reader);
        } else if (name == L"sampleRate"sv) {
            track.sampleRate = ReadInt(reader);
        } else if (name == L"fileSize"sv) {
            // The whole unsigned range, since the writer writes any size a track holds.
            if (!reader.ReadUnsignedInteger(track.fileSize)) {
                // Only a nonzero negative is refused; "-0" is read as 0.
                Fail("Invalid file size.");
            }
        } else if (name == L"hasFileSize"sv) {
            track.hasFileSize = reader.ReadBoolean();
        } else if (name == L"dateModified"sv) {
            track.dateModified = reader.ReadString();
        } else {
            reader.SkipValue(0);
        }
    });
    // Exact equality with 255: any of the eight bits left unset fails the file.
    if (seen != TrackRequiredMembers) {
        Fail("Track state is incomplete.");
    }
    return track;
}

// Each completed track reports the reader's position, just past that track, so the caller can
// release the bytes before it. Tracks are never read under ReadAddedMember, so no ReturnTo goes
// back into released bytes.
Playlist ReadPlaylist(JsonReader& reader, const std::function<void(std::size_t)>& releaseConsumed) {
    Playlist playlist;
    unsigned int seen = 0;
    reader.ReadObject([&](const std::wstring& key) {
        if (key == L"name"sv) {
            playlist.name = reader.ReadString();
            seen |= PlaylistName;
        } else if (key == L"filePath"sv) {
            playlist.filePath = reader.ReadString();
            seen |= PlaylistFilePath;
        } else if (key == L"groupId"sv) {
            // groupId is optional; whatever it holds is reconciled with the groups by
            // NormalizePlaylistGroups in ReadState.
            playlist.groupId = ReadInt(reader);
        } else if (key == L"isModified"sv) {
            playlist.isModified = reader.ReadBoolean();
        } else if (key == L"tracks"sv) {
            reader.ReadArray([&] {
                playlist.tracks.push_back(ReadTrack(reader));
                if (releaseConsumed) {
                    releaseConsumed(reader.GetPosition());
                }
            });
            seen |= PlaylistTracks;
        } else {
            reader.SkipValue(0);
        }
    });
    // An empty tracks array still counts as present.
    if (seen != (PlaylistName | PlaylistFilePath | PlaylistTracks)) {
        Fail("Playlist state is incomplete.");
    }
    return playlist;
}

PlaylistGroup ReadPlaylistGroup(JsonReader& reader) {
    // The defaults matter only while reading, since all three members are required.
    PlaylistGroup group{-1, L"", true};
    unsigned int seen = 0;
    reader.ReadObject([&](const std::wstring& key) {
        if (key == L"id"sv) {
            group.id = ReadInt(reader);
            seen |= 1;
        } else if (key == L"name"sv) {
            group.name = reader.ReadString();
            seen |= 2;
        } else if (key == L"expanded"sv) {
            group.expanded = reader.ReadBoolean();
            seen |= 4;
        } else {
            reader.SkipValue(0);
        }
    });
    if (seen != AllThree) {
        Fail("Playlist group state is incomplete.");
    }
    return group;
}

// Names, paths and argument templates are checked where they are edited and launched, not here.
bool ReadSendToApplication(JsonReader& reader, SendToApplication& application) {
    // Unlike tracks, an incomplete application is reported through the return value and its caller
    // drops it instead of failing the file.
    unsigned int seen = 0;
    reader.ReadObject([&](const std::wstring& key) {
        if (key == L"name"sv) {
            application.name = reader.ReadString();
            seen |= 1;
        } else if (key == L"executablePath"sv) {
            application.executablePath = reader.ReadString();
            seen |= 2;
        } else if (key == L"arguments"sv) {
            application.arguments = reader.ReadString();
            seen |= 4;
        } else {
            reader.SkipValue(0);
        }
    });
    return seen == AllThree;
}

// Returns false, so the caller drops the entry, when a member is missing or the id names no known
// column. Otherwise the column starts from the catalogue entry, so members not in the file keep
// their catalogue values.
bool ReadTrackColumn(JsonReader& reader, TrackColumnConfig& column) {
    std::wstring idName;
    bool visible = false;
    int width = 0;
    unsigned int seen = 0;
    reader.ReadObject([&](const std::wstring& key) {
        if (key == L"id"sv) {
            idName = reader.ReadString();
            seen |= 1;
        } else if (key == L"visible"sv) {
            visible = reader.ReadBoolean();
            seen |= 2;
        } else if (key == L"width"sv) {
            width = ReadInt(reader);
            seen |= 4;
        } else {
            reader.SkipValue(0);
        }
    });
    // Only a placeholder; TryParseTrackColumnId sets it when the name is known.
    TrackColumnId id = TrackColumnId::Title;
    if (seen != AllThree || !TryParseTrackColumnId(idName, id)) {
        return false;
    }
    column = GetCatalogueColumn(id);
    column.visible = visible;
    // For example, a width of 10 is ignored and the catalogue width stays.
    if (IsUsableColumnWidth(width)) {
        column.width = width;
    }
    return true;
}

// The older form of the column widths: five or six numbers for a fixed set of columns.
void ApplyTrackColumnWidths(const std::vector<int>& widths, std::vector<TrackColumnConfig>& columns) {
    static constexpr TrackColumnId FiveColumns[] = {TrackColumnId::Title, TrackColumnId::Artist, TrackColumnId::Album,
                                                    TrackColumnId::Duration, TrackColumnId::Path};
    static constexpr TrackColumnId SixColumns[] = {TrackColumnId::Title,   TrackColumnId::Artist,
                                                   TrackColumnId::Album,   TrackColumnId::Comment,
                                                   TrackColumnId::Duration, TrackColumnId::Path};
    // ReadGui calls this only for five or six widths, so ids is indexed within its own length.
    // With five, the fourth width belongs to Duration; with six, to Comment.
    const TrackColumnId* ids = widths.size() == 5 ? FiveColumns : SixColumns;
    for (std::size_t index = 0; index < widths.size(); ++index) {
        if (!IsUsableColumnWidth(widths[index])) {
            continue;
        }
        // A column missing from columns is passed over rather than added.
        const auto column = std::find_if(columns.begin(), columns.end(),
                                          [&](const TrackColumnConfig& entry) { return entry.id == ids[index]; });
        if (column != columns.end()) {
            column->width = widths[index];
        }
    }
}

// trackColumns wins over trackColumnWidths in either order: if the widths come first they adjust
// state.trackColumns, which trackColumns then replaces; if they come second, hasTrackColumns makes
// them ignored.
void ReadGui(JsonReader& reader, AppState& state) {
    unsigned int seen = 0;
    bool hasTrackColumns = false;
    reader.ReadObject([&](const std::wstring& key) {
        if (key == L"splitterX"sv) {
            state.splitterX = ReadInt(reader);
            seen |= GuiSplitterX;
        } else if (key == L"windowX"sv) {
            state.windowX = ReadInt(reader);
            seen |= GuiWindowX;
        } else if (key == L"windowY"sv) {
            state.windowY = ReadInt(reader);
            seen |= GuiWindowY;
        } else if (key == L"windowWidth"sv) {
            state.windowWidth = ReadInt(reader);
            seen |= GuiWindowWidth;
        } else if (key == L"windowHeight"sv) {
            state.windowHeight = ReadInt(reader);
            seen |= GuiWindowHeight;
        } else if (key == L"windowMaximized"sv) {
            state.windowMaximized = reader.ReadBoolean();
        } else if (key == L"trackColumns"sv) {
            std::vector<TrackColumnConfig> columns;
            reader.ReadArray([&] {
                TrackColumnConfig column;
                if (ReadTrackColumn(reader, column)) {
                    columns.push_back(column);
                }
            });
            // Dropped or duplicate entries are fixed at once, so the stored list always holds each
            // catalogue column.
            NormalizeTrackColumns(columns);
            state.trackColumns = std::move(columns);
            hasTrackColumns = true;
        } else if (key == L"trackColumnWidths"sv) {
            std::vector<int> widths;
            // Every width is read with ReadInt even when it will be ignored, so a non-integer
            // element fails the file.
            reader.ReadArray([&] { widths.push_back(ReadInt(reader)); });
            if (!hasTrackColumns && (widths.size() == 5 || widths.size() == 6)) {
                ApplyTrackColumnWidths(widths, state.trackColumns);
            }
        } else {
            reader.SkipValue(0);
        }
    });
    // X and Y may be missing; a missing splitter position, width or height fails the file.
    if ((seen & (GuiSplitterX | GuiWindowWidth | GuiWindowHeight)) != (GuiSplitterX | GuiWindowWidth | GuiWindowHeight)) {
        Fail("GUI state is incomplete.");
    }
    state.hasWindowPosition = (seen & (GuiWindowX | GuiWindowY)) == (GuiWindowX | GuiWindowY);
    // Also normalizes the list when the file gave no trackColumns, or only widths applied to the
    // existing columns.
    NormalizeTrackColumns(state.trackColumns);
}

// The presets and custom format are optional; missing members leave ArtistTitle and the default
// custom format.
void ReadExtinfFormat(JsonReader& reader, AppState& state) {
    ExtinfFormatPreset preset = ExtinfFormatPreset::ArtistTitle;
    std::wstring custom = DefaultCustomExtinfFormat;
    reader.ReadObject([&](const std::wstring& key) {
        if (key == L"preset"sv) {
            TryParseExtinfFormatPreset(reader.ReadString(), preset);
        } else if (key == L"custom"sv) {
            custom = reader.ReadString();
        } else {
            reader.SkipValue(0);
        }
    });
    // An unusable custom format falls back to the default; a Custom preset is kept with it.
    if (!ValidateExtinfFormat(custom)) {
        custom = DefaultCustomExtinfFormat;
    }
    state.extinfFormatPreset = preset;
    state.customExtinfFormat = std::move(custom);
}

using DroppedMembers = std::vector<DroppedStateMember>;

// Reads the value of a member added to the file after its first format through read. An older
// program skips such a member, so one of them damaged must not cost the rest of the library: a value
// of the wrong kind is passed over and named in dropped (nameMember() gives its name), and read must
// then leave the state as it was. A value that is no JSON at all still fails the whole file, as
// passing over it does.
template <typename Read, typename NameMember>
void ReadAddedMember(JsonReader& reader, DroppedMembers* dropped, NameMember&& nameMember, Read&& read) {
    // Taken before read runs, because read may already have consumed part of the value when it
    // throws.
    const std::size_t start = reader.GetPosition();
    try {
        // Nested calls catch at the innermost level, so a damaged profile is dropped alone while
        // its list and the enclosing object are kept.
        read();
    } catch (const std::runtime_error& error) {
        // The message is copied before SkipValue, which may throw again.
        std::string reason = error.what();
        // Going back and skipping the whole value keeps the reader at the member's end, where
        // ReadObject expects a comma or a closing brace. If the value is not JSON at all,
        // SkipValue throws outside this catch and the file fails.
        reader.ReturnTo(start);
        reader.SkipValue(0);
        if (dropped != nullptr) {
            // nameMember is called only on failure, so a name such as a profile index is built
            // only for members actually dropped.
            dropped->push_back(DroppedStateMember{nameMember(), std::move(reason)});
        }
    }
}

// A pair without both of its sides is dropped later, with the other unusable profile parts.
ExportRootReplacement ReadRootReplacement(JsonReader& reader) {
    // A missing side stays empty.
    ExportRootReplacement replacement;
    reader.ReadObject([&](const std::wstring& key) {
        if (key == L"from"sv) {
            replacement.from = reader.ReadString();
        } else if (key == L"to"sv) {
            replacement.to = reader.ReadString();
        } else {
            reader.SkipValue(0);
        }
    });
    return replacement;
}

// Every option has its default when it is missing or names nothing known, as a newer program may
// write a value this one does not know; only the name is required.
bool ReadExportProfile(JsonReader& reader, ExportProfile& profile) {
    // Without a name the profile is discarded silently: it returns false, which is not an
    // exception, so nothing is added to dropped.
    bool hasName = false;
    ExportOptions& options = profile.options;
    reader.ReadObject([&](const std::wstring& key) {
        if (key == L"name"sv) {
            profile.name = reader.ReadString();
            hasName = true;
        } else if (key == L"paths"sv) {
            TryParseExportPathStyle(reader.ReadString(), options.paths);
        } else if (key == L"replacements"sv) {
            reader.ReadArray([&] { options.replacements.push_back(ReadRootReplacement(reader)); });
        } else if (key == L"separator"sv) {
            TryParseExportSeparator(reader.ReadString(), options.separator);
        } else if (key == L"encoding"sv) {
            TryParseExportEncoding(reader.ReadString(), options.encoding);
        } else if (key == L"lineEnds"sv) {
            TryParseExportLineEnds(reader.ReadString(), options.lineEnds);
        } else if (key == L"extinf"sv) {
            options.extinf = reader.ReadBoolean();
        } else {
            reader.SkipValue(0);
        }
    });
    return hasName;
}

// Each part is left out on its own when damaged: the last profile's name, the list, or one profile.
void ReadExportProfiles(JsonReader& reader, AppState& state, DroppedMembers* dropped) {
    // Three levels are wrapped separately: last, the profiles list, and each profile within it.
    reader.ReadObject([&](const std::wstring& key) {
        if (key == L"last"sv) {
            ReadAddedMember(reader, dropped, [] { return std::string("exportProfiles.last"); },
                            [&] { state.lastExportProfileName = reader.ReadString(); });
        } else if (key == L"profiles"sv) {
            ReadAddedMember(reader, dropped, [] { return std::string("exportProfiles.profiles"); }, [&] {
                std::size_t index = 0;
                reader.ReadArray([&] {
                    // Captures index by value as it was when the element began, and index advances
                    // for dropped elements too, so the third element, if damaged, is named
                    // exportProfiles.profiles[2].
                    const auto name = [index] {
                        return "exportProfiles.profiles[" + std::to_string(index) + "]";
                    };
                    ReadAddedMember(reader, dropped, name, [&] {
                        ExportProfile profile;
                        if (ReadExportProfile(reader, profile)) {
                            state.exportProfiles.push_back(std::move(profile));
                        }
                    });
                    ++index;
                });
            });
        } else {
            reader.SkipValue(0);
        }
    });
    // Runs after the whole object, so the name in last is checked against profiles that come after
    // it in the file.
    NormalizeExportProfiles(state.exportProfiles, state.lastExportProfileName);
}

}  // namespace

// Keeps the first of each known column in the user's order, appends missing catalogue columns in
// catalogue order, and makes Title visible. For example, Artist, Title, Artist becomes Artist,
// Title, then the remaining catalogue columns.
void NormalizeTrackColumns(std::vector<TrackColumnConfig>& columns) {
    std::vector<TrackColumnConfig> normalized;
    bool present[16] = {};
    for (const TrackColumnConfig& column : columns) {
        TrackColumnId parsed = TrackColumnId::Title;
        // The name round trip drops an id that maps to no known column name before it is used to
        // index present.
        if (!TryParseTrackColumnId(GetTrackColumnIdName(column.id), parsed) || parsed != column.id) {
            continue;
        }
        const auto index = static_cast<std::size_t>(column.id);
        if (!present[index]) {
            present[index] = true;
            normalized.push_back(column);
        }
    }
    for (const TrackColumnConfig& column : MakeDefaultTrackColumnConfigs()) {
        if (!present[static_cast<std::size_t>(column.id)]) {
            normalized.push_back(column);
        }
    }
    for (TrackColumnConfig& column : normalized) {
        if (column.id == TrackColumnId::Title) {
            column.visible = true;
        }
    }
    columns = std::move(normalized);
}

namespace {

// Members may appear in any order; the checks that depend on several of them run after the whole
// object has been read.
AppState ReadState(JsonReader& reader, const std::function<void(std::size_t)>& releaseConsumed,
                   DroppedMembers* dropped) {
    AppState state;
    // Groups come only from the file or, below, from normalization.
    state.playlistGroups.clear();
    unsigned int seen = 0;
    reader.ReadObject([&](const std::wstring& key) {
        if (key == L"version"sv) {
            state.version = ReadInt(reader);
            seen |= TopVersion;
        } else if (key == L"language"sv) {
            // An unknown language is reset to English.
            if (!TryParseAppLanguage(reader.ReadString(), state.language)) {
                state.language = AppLanguage::English;
            }
        } else if (key == L"expandOnlyOneGroup"sv) {
            state.expandOnlyOneGroup = reader.ReadBoolean();
        } else if (key == L"readTagsAfterImport"sv) {
            ReadAddedMember(reader, dropped, [] { return std::string("readTagsAfterImport"); },
                            [&] { state.readTagsAfterImport = reader.ReadBoolean(); });
        } else if (key == L"selectedPlaylistIndex"sv) {
            state.selectedPlaylistIndex = ReadInt(reader);
            seen |= TopSelectedPlaylistIndex;
        } else if (key == L"gui"sv) {
            ReadGui(reader, state);
            seen |= TopGui;
        } else if (key == L"extinfFormat"sv) {
            ReadExtinfFormat(reader, state);
        } else if (key == L"exportProfiles"sv) {
            ReadAddedMember(reader, dropped, [] { return std::string("exportProfiles"); },
                            [&] { ReadExportProfiles(reader, state, dropped); });
        } else if (key == L"groups"sv) {
            reader.ReadArray([&] { state.playlistGroups.push_back(ReadPlaylistGroup(reader)); });
            seen |= TopGroups;
        } else if (key == L"sendToApplications"sv) {
            reader.ReadArray([&] {
                SendToApplication application;
                if (ReadSendToApplication(reader, application) &&
                    state.sendToApplications.size() < MaximumSendToApplications) {
                    state.sendToApplications.push_back(std::move(application));
                }
            });
        } else if (key == L"playlists"sv) {
            reader.ReadArray([&] { state.playlists.push_back(ReadPlaylist(reader, releaseConsumed)); });
            seen |= TopPlaylists;
        } else {
            reader.SkipValue(0);
        }
    });
    // Checked before the version, so trailing data fails even a file that is otherwise complete.
    reader.EnsureEnd();

    // Version 1 or 2 only, and version 2 also requires groups; version 1 files get their groups
    // from NormalizePlaylistGroups.
    const unsigned int required = TopVersion | TopSelectedPlaylistIndex | TopGui | TopPlaylists;
    if ((seen & required) != required || (state.version != 1 && state.version != 2) ||
        (state.version == 2 && (seen & TopGroups) == 0)) {
        Fail("Unsupported or incomplete state file.");
    }

    // A starting value that NormalizePlaylistGroups takes by reference; it is not used afterwards.
    int nextGroupId = 1;
    NormalizePlaylistGroups(state.playlistGroups, state.playlists, nextGroupId);
    const auto expandedCount = std::count_if(state.playlistGroups.begin(), state.playlistGroups.end(),
                                             [](const PlaylistGroup& group) { return group.expanded; });
    // When only one group may be open but the file has several open, all are collapsed rather than
    // one chosen.
    if (state.expandOnlyOneGroup && expandedCount > 1) {
        for (PlaylistGroup& group : state.playlistGroups) {
            group.expanded = false;
        }
    }
    // Whatever was read is held as version 2 from here on.
    state.version = 2;
    state.windowWidth = std::clamp(state.windowWidth, MinimumWindowWidth, MaximumWindowSize);
    state.windowHeight = std::clamp(state.windowHeight, MinimumWindowHeight, MaximumWindowSize);
    // Capped so the size fits int before the comparison. With three playlists, an index of 5 or -2
    // becomes 0; with none, the index becomes -1.
    const int playlistCount = static_cast<int>(std::min<std::size_t>(state.playlists.size(), INT32_MAX));
    if (playlistCount == 0) {
        state.selectedPlaylistIndex = -1;
    } else if (state.selectedPlaylistIndex < 0 || state.selectedPlaylistIndex >= playlistCount) {
        state.selectedPlaylistIndex = 0;
    }
    return state;
}

}  // namespace

// The reader keeps its own re-encoded copy, so there are no caller-owned bytes to release and no
// callback.
AppState DeserializeState(const std::wstring& text, DroppedMembers* dropped) {
    JsonReader reader(text);
    return ReadState(reader, nullptr, dropped);
}

// The bytes are read in place, so they must stay valid until the call returns, except those
// already handed to releaseConsumed.
AppState DeserializeUtf8State(std::string_view bytes, const std::function<void(std::size_t)>& releaseConsumed,
                              DroppedMembers* dropped) {
    JsonReader reader(bytes);
    return ReadState(reader, releaseConsumed, dropped);
}
