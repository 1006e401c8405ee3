#include "app_state/app_state.h"
#include "app_state/state_file.h"
#include "support/test_files.h"
#include "support/test_tracks.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The state file on disk: the one-step replacement on save, and what a load accepts, refuses
// and leaves alone. Everything runs against real files and real Windows calls.

namespace {

namespace fs = std::filesystem;

constexpr std::string_view Bom = "\xEF\xBB\xBF";

Track MakeTrack(const std::wstring& title, const std::wstring& path) {
    Track track;
    track.title = title;
    track.artist = L"Nils Frahm";
    track.album = L"Spaces";
    track.comment = L"Tab\there, \"quoted\"";
    track.duration = L"08:15";
    track.durationSeconds = 495;
    track.path = path;
    track.extinfText = L"Nils Frahm - " + title;
    track.extinfDuration = 495;
    track.trackNumber = L"3/9";
    track.year = L"2013";
    track.genre = L"Ambient";
    track.albumArtist = L"Nils Frahm";
    track.discNumber = L"1";
    track.format = L"FLAC";
    track.bitrate = 912;
    track.sampleRate = 44100;
    track.fileSize = 56473829;
    track.hasFileSize = true;
    track.dateModified = L"2023-11-05 21:14";
    return track;
}

// A state with something in every part and already in the form a load produces, so it comes back
// unchanged and a load that touched it on failure would show.
AppState MakeRichState() {
    AppState state;
    state.playlistGroups = {{0, L"New", true}, {3, L"Chill", false}, {7, Utf8ToWide("日本語"), true}};
    Playlist trip;
    trip.name = L"Road Trip";
    trip.filePath = L"C:\\Lists\\Road Trip.m3u8";
    trip.groupId = 3;
    trip.tracks = {MakeTrack(L"Says", L"C:\\Music\\Says.flac"),
                   MakeTrack(Utf8ToWide("夜明け \xF0\x9F\x8C\x85"), Utf8ToWide("D:\\音楽\\夜明け.mp3"))};
    Playlist empty;
    empty.name = L"Empty";
    empty.groupId = 0;
    empty.isModified = true;
    state.playlists = {trip, empty};
    state.sendToApplications = {{L"Player", L"C:\\Program Files\\Player\\player.exe", L"/add \"%files%\""},
                                {L"Explorer", L"C:\\Windows\\explorer.exe", L"%folder%"}};
    state.selectedPlaylistIndex = 1;
    state.splitterX = 312;
    state.windowX = -8;
    state.windowY = 40;
    state.hasWindowPosition = true;
    state.windowWidth = 1280;
    state.windowHeight = 720;
    std::reverse(state.trackColumns.begin(), state.trackColumns.end());
    state.trackColumns[3].visible = true;
    state.trackColumns[3].width = 333;
    state.extinfFormatPreset = ExtinfFormatPreset::Custom;
    state.customExtinfFormat = L"{title} - {album}";
    state.language = AppLanguage::Japanese;
    return state;
}

std::string StateBytes(const AppState& state) {
    return EncodeUtf8(SerializeState(state));
}

std::vector<std::wstring> FileNamesIn(const fs::path& folder) {
    std::vector<std::wstring> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().wstring());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(StateFileTest, RichStateIsAlreadyInLoadedForm) {
    // The other tests compare loads with MakeRichState() directly, which holds only if this does.
    const AppState state = MakeRichState();
    EXPECT_EQ(DeserializeState(SerializeState(state)), state);
}

TEST(StateFileSaveTest, CreatesMissingFoldersAndLeavesOnlyTheStateFile) {
    TemporaryFolder folder;
    const fs::path filePath = folder.Path() / L"Velmora" / Utf8ToWide("設定") / L"state.json";
    const AppState state = MakeRichState();

    ASSERT_TRUE(SaveAppStateToFile(state, filePath));

    const std::string bytes = ReadFileBytes(filePath);
    EXPECT_EQ(bytes, StateBytes(state));
    EXPECT_NE(bytes.substr(0, Bom.size()), Bom);
    EXPECT_EQ(FileNamesIn(filePath.parent_path()), std::vector<std::wstring>{L"state.json"});

    AppState loaded;
    EXPECT_EQ(LoadAppStateFromFile(filePath, loaded), AppStateLoadResult::Loaded);
    EXPECT_EQ(loaded, state);
}

TEST(StateFileSaveTest, ReplacesALongerFileAndAStaleTemporaryFile) {
    TemporaryFolder folder;
    const fs::path filePath = folder.Path() / L"state.json";
    // A longer old file shows a replacement rather than an overwrite that keeps its tail; the
    // .tmp is what a save interrupted before its rename leaves behind.
    WriteFileBytes(filePath, std::string(200000, 'x'));
    WriteFileBytes(folder.File(L"state.json.tmp"), "{\"version\": 2, \"half");
    AppState state;
    state.windowWidth = 1024;

    ASSERT_TRUE(SaveAppStateToFile(state, filePath));
    EXPECT_EQ(ReadFileBytes(filePath), StateBytes(state));
    EXPECT_EQ(FileNamesIn(folder.Path()), std::vector<std::wstring>{L"state.json"});
}

TEST(StateFileSaveTest, RefusedReplacementKeepsTheOldFile) {
    const AppState previous = MakeRichState();
    AppState next = previous;
    next.playlists.pop_back();
    next.selectedPlaylistIndex = 0;

    // Windows renames over a file only when every open handle on it allows deleting.
    for (const DWORD sharing : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
        SCOPED_TRACE(sharing);
        TemporaryFolder folder;
        const fs::path filePath = folder.Path() / L"state.json";
        ASSERT_TRUE(SaveAppStateToFile(previous, filePath));
        const std::string oldBytes = ReadFileBytes(filePath);

        OpenedFile reader(filePath, GENERIC_READ, sharing);
        ASSERT_TRUE(reader.IsOpen()) << GetLastError();
        AppStateSaveFailure failure;
        EXPECT_FALSE(SaveAppStateToFile(next, filePath, &failure));
        EXPECT_EQ(failure.reason, "Failed to replace the state file.");
        EXPECT_NE(failure.systemError, 0u);
        EXPECT_EQ(ReadFileBytes(filePath), oldBytes);
        EXPECT_EQ(FileNamesIn(folder.Path()), std::vector<std::wstring>{L"state.json"});

        // Nothing is left stuck: once the other handle is gone the next save goes through.
        reader.Close();
        EXPECT_TRUE(SaveAppStateToFile(next, filePath));
        EXPECT_EQ(ReadFileBytes(filePath), StateBytes(next));
        EXPECT_EQ(FileNamesIn(folder.Path()), std::vector<std::wstring>{L"state.json"});
    }
}

TEST(StateFileSaveTest, FailuresBeforeTheRenameLeaveEverythingAsItWas) {
    const AppState state = MakeRichState();
    {
        // The temporary file is held by someone else, so it cannot be created.
        TemporaryFolder folder;
        const fs::path filePath = folder.Path() / L"state.json";
        WriteFileBytes(filePath, "old");
        WriteFileBytes(folder.File(L"state.json.tmp"), "someone else's");
        OpenedFile holder(folder.File(L"state.json.tmp"), GENERIC_READ, 0);
        ASSERT_TRUE(holder.IsOpen()) << GetLastError();
        AppStateSaveFailure failure;
        EXPECT_FALSE(SaveAppStateToFile(state, filePath, &failure));
        EXPECT_EQ(failure.reason, "Failed to create the temporary state file.");
        EXPECT_EQ(failure.systemError, static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(ReadFileBytes(filePath), "old");
        holder.Close();
        EXPECT_EQ(ReadFileBytes(folder.File(L"state.json.tmp")), "someone else's");
    }
    {
        // A folder stands where the state file should be: the rename fails and the .tmp goes.
        TemporaryFolder folder;
        const fs::path filePath = folder.Path() / L"state.json";
        fs::create_directory(filePath);
        WriteFileBytes(filePath / L"inside.txt", "kept");
        AppStateSaveFailure failure;
        EXPECT_FALSE(SaveAppStateToFile(state, filePath, &failure));
        EXPECT_EQ(failure.reason, "Failed to replace the state file.");
        EXPECT_NE(failure.systemError, 0u);
        EXPECT_TRUE(fs::is_directory(filePath));
        EXPECT_EQ(ReadFileBytes(filePath / L"inside.txt"), "kept");
        EXPECT_EQ(FileNamesIn(folder.Path()), std::vector<std::wstring>{L"state.json"});
    }
    {
        // A file stands where a folder would have to be created.
        TemporaryFolder folder;
        WriteFileBytes(folder.File(L"Velmora"), "a file");
        AppStateSaveFailure failure;
        EXPECT_FALSE(SaveAppStateToFile(state, folder.Path() / L"Velmora" / L"state.json", &failure));
        EXPECT_EQ(failure.reason, "Failed to create the state folder.");
        EXPECT_EQ(ReadFileBytes(folder.File(L"Velmora")), "a file");
        EXPECT_EQ(FileNamesIn(folder.Path()), std::vector<std::wstring>{L"Velmora"});
    }
}

TEST(StateFileSaveTest, ReadOnlyStateFileIsReplacedWholeOrKept) {
    // Windows refuses to rename over a read-only file, Wine replaces it. Either way the file
    // must hold one complete save and nothing may be left beside it.
    TemporaryFolder folder;
    const fs::path filePath = folder.Path() / L"state.json";
    const AppState previous = MakeRichState();
    ASSERT_TRUE(SaveAppStateToFile(previous, filePath));
    ASSERT_TRUE(SetFileAttributesW(filePath.c_str(), FILE_ATTRIBUTE_READONLY));
    AppState next;
    next.splitterX = 500;

    const bool saved = SaveAppStateToFile(next, filePath);
    EXPECT_EQ(ReadFileBytes(filePath), StateBytes(saved ? next : previous));
    EXPECT_EQ(FileNamesIn(folder.Path()), std::vector<std::wstring>{L"state.json"});
    SetFileAttributesW(filePath.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Windows lets a file name hold half of a surrogate pair. Such a name once made every save fail;
// now it is written as an escape and comes back from the file unchanged, wherever it stands.
TEST(StateFileSaveTest, UnpairedSurrogateAnywhereSurvivesASaveAndALoad) {
    const std::wstring highAtEnd = std::wstring(L"Song ") + wchar_t(0xD83C);
    const std::wstring lowAlone = std::wstring(L"a") + wchar_t(0xDFB5) + L"b";
    const std::wstring highThenText = std::wstring(1, wchar_t(0xD83C)) + L"x";
    const std::wstring reversed = std::wstring(1, wchar_t(0xDFB5)) + wchar_t(0xD83C);
    const struct {
        const char* where;
        void (*damage)(AppState&, const std::wstring&);
    } places[] = {
        {"track title", [](AppState& s, const std::wstring& t) { s.playlists[0].tracks.EditTrack(1).title = t; }},
        {"track artist", [](AppState& s, const std::wstring& t) { s.playlists[0].tracks.EditTrack(1).artist = t; }},
        {"track album", [](AppState& s, const std::wstring& t) { s.playlists[0].tracks.EditTrack(0).album = t; }},
        {"track comment", [](AppState& s, const std::wstring& t) { s.playlists[0].tracks.EditTrack(0).comment = t; }},
        {"track duration", [](AppState& s, const std::wstring& t) { s.playlists[0].tracks.EditTrack(0).duration = t; }},
        {"track path", [](AppState& s, const std::wstring& t) { s.playlists[0].tracks.EditTrack(0).path = t; }},
        {"track EXTINF text",
         [](AppState& s, const std::wstring& t) { s.playlists[0].tracks.EditTrack(0).extinfText = t; }},
        {"track number", [](AppState& s, const std::wstring& t) { s.playlists[0].tracks.EditTrack(0).trackNumber = t; }},
        {"track year", [](AppState& s, const std::wstring& t) { s.playlists[0].tracks.EditTrack(0).year = t; }},
        {"track genre", [](AppState& s, const std::wstring& t) { s.playlists[0].tracks.EditTrack(0).genre = t; }},
        {"track album artist",
         [](AppState& s, const std::wstring& t) { s.playlists[0].tracks.EditTrack(0).albumArtist = t; }},
        {"track disc", [](AppState& s, const std::wstring& t) { s.playlists[0].tracks.EditTrack(0).discNumber = t; }},
        {"track format", [](AppState& s, const std::wstring& t) { s.playlists[0].tracks.EditTrack(0).format = t; }},
        {"track date", [](AppState& s, const std::wstring& t) { s.playlists[0].tracks.EditTrack(0).dateModified = t; }},
        {"playlist name", [](AppState& s, const std::wstring& t) { s.playlists[1].name = t; }},
        {"playlist file", [](AppState& s, const std::wstring& t) { s.playlists[0].filePath = t; }},
        // The first group is always "New", whatever its name was; every other group keeps its own.
        {"group name", [](AppState& s, const std::wstring& t) { s.playlistGroups[2].name = t; }},
        {"Send To name", [](AppState& s, const std::wstring& t) { s.sendToApplications[0].name = t; }},
        {"Send To program", [](AppState& s, const std::wstring& t) { s.sendToApplications[0].executablePath = t; }},
        {"Send To arguments", [](AppState& s, const std::wstring& t) { s.sendToApplications[1].arguments = t; }},
        {"export profile name and the last profile",
         [](AppState& s, const std::wstring& t) {
             s.exportProfiles = {ExportProfile{t, {}}};
             s.lastExportProfileName = t;
         }},
        {"replacement from",
         [](AppState& s, const std::wstring& t) {
             s.exportProfiles = {ExportProfile{L"Phone", {}}};
             s.exportProfiles[0].options.replacements = {{t, L"/music/"}};
         }},
        {"replacement to",
         [](AppState& s, const std::wstring& t) {
             s.exportProfiles = {ExportProfile{L"Phone", {}}};
             s.exportProfiles[0].options.replacements = {{L"C:\\Music\\", t}};
         }},
    };
    TemporaryFolder folder;
    const fs::path filePath = folder.Path() / L"state.json";
    for (const auto& place : places) {
        for (const std::wstring& text : {highAtEnd, lowAlone, highThenText, reversed}) {
            SCOPED_TRACE(place.where);
            SCOPED_TRACE(testing::PrintToString(text));
            AppState state = MakeRichState();
            place.damage(state, text);
            AppStateSaveFailure failure;
            ASSERT_TRUE(SaveAppStateToFile(state, filePath, &failure)) << failure.reason;
            const std::string bytes = ReadFileBytes(filePath);
            EXPECT_EQ(bytes, StateBytes(state));
            EXPECT_EQ(FileNamesIn(folder.Path()), std::vector<std::wstring>{L"state.json"});
            AppState loaded;
            std::string reason;
            ASSERT_EQ(LoadAppStateFromFile(filePath, loaded, &reason), AppStateLoadResult::Loaded) << reason;
            EXPECT_EQ(loaded, state);
            // Saved again, the loaded state gives the same bytes.
            ASSERT_TRUE(SaveAppStateToFile(loaded, filePath));
            EXPECT_EQ(ReadFileBytes(filePath), bytes);
        }
    }

    // A custom format cannot hold one and stay valid (it is {field} items joined by " - " and
    // nothing else): the file saves, and the load puts the default format in its place as for any
    // invalid format.
    AppState state = MakeRichState();
    state.customExtinfFormat = L"{title}" + highThenText;
    ASSERT_TRUE(SaveAppStateToFile(state, filePath));
    AppState loaded;
    ASSERT_EQ(LoadAppStateFromFile(filePath, loaded), AppStateLoadResult::Loaded);
    EXPECT_EQ(loaded.customExtinfFormat, DefaultCustomExtinfFormat);
}

TEST(StateFileSaveTest, UnpairedSurrogateDeepInALargeFileIsWrittenAsAnEscape) {
    // Large enough that the save has written several pieces of its temporary file before it meets
    // the unpaired surrogate in the last track.
    AppState state = MakeRichState();
    Track track = state.playlists[0].tracks[0];
    track.comment = std::wstring(1000, L'\u00E9');
    state.playlists[0].tracks = std::vector<Track>(4000, track);
    TemporaryFolder folder;
    const fs::path existing = folder.Path() / L"state.json";
    ASSERT_TRUE(SaveAppStateToFile(MakeRichState(), existing));

    state.playlists[0].tracks.EditTrack(state.playlists[0].tracks.size() - 1).title = std::wstring(L"Song ") + wchar_t(0xD83C);
    ASSERT_TRUE(SaveAppStateToFile(state, existing));
    const std::string bytes = ReadFileBytes(existing);
    ASSERT_GT(bytes.size(), 3 * StatePieceSize);
    EXPECT_EQ(bytes, SerializeUtf8State(state));
    EXPECT_NE(bytes.find("\"title\": \"Song \\uD83C\",\n"), std::string::npos);
    EXPECT_EQ(FileNamesIn(folder.Path()), std::vector<std::wstring>{L"state.json"});
    AppState loaded;
    ASSERT_EQ(LoadAppStateFromFile(existing, loaded), AppStateLoadResult::Loaded);
    EXPECT_TRUE(loaded == state);
}

TEST(StateFileLoadTest, MissingFileIsNotFoundAndTouchesNothing) {
    TemporaryFolder folder;
    const AppState previous = MakeRichState();
    for (const fs::path& filePath :
         {folder.Path() / L"state.json", folder.Path() / L"missing folder" / L"state.json"}) {
        SCOPED_TRACE(filePath.string());
        AppState state = previous;
        std::string reason = "untouched";
        EXPECT_EQ(LoadAppStateFromFile(filePath, state, &reason), AppStateLoadResult::NotFound);
        EXPECT_EQ(state, previous);
        EXPECT_EQ(reason, "untouched");
        EXPECT_FALSE(fs::exists(filePath));
    }
}

TEST(StateFileLoadTest, ByteOrderMarkIsSkipped) {
    TemporaryFolder folder;
    const fs::path filePath = folder.Path() / L"state.json";
    const AppState saved = MakeRichState();
    WriteFileBytes(filePath, std::string(Bom) + StateBytes(saved));
    AppState state;
    EXPECT_EQ(LoadAppStateFromFile(filePath, state), AppStateLoadResult::Loaded);
    EXPECT_EQ(state, saved);
}

TEST(StateFileLoadTest, UnreadableFilesFailWithAReasonAndTouchNothing) {
    const std::string valid = StateBytes(AppState{});
    const std::size_t titleAt = valid.find("\"title\"");
    ASSERT_NE(titleAt, std::string::npos);
    // Invalid UTF-8 inside a string value, where a lenient decoder would quietly take it.
    const auto withBytesInTitle = [&](std::string_view bytes) {
        return std::string(valid).insert(titleAt + 2, bytes);
    };
    constexpr char NotUtf8[] = "State file is not valid UTF-8.";
    constexpr char Unsupported[] = "Unsupported or incomplete state file.";
    std::string version3 = valid;
    version3.replace(version3.find("\"version\": 2"), 12, "\"version\": 3");
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;  // null: any one-line reason
    } cases[] = {
        {"empty file", "", nullptr},
        {"byte-order mark only", std::string(Bom), nullptr},
        {"blanks only", " \r\n\t ", nullptr},
        {"missing comma", std::string(valid).erase(valid.find(','), 1), nullptr},
        {"cut short", valid.substr(0, valid.size() / 2), nullptr},
        {"text after the document", valid + "{}", nullptr},
        {"two byte-order marks", std::string(Bom) + std::string(Bom) + valid, nullptr},
        {"version 3", version3, Unsupported},
        {"empty object", "{}", Unsupported},
        {"stray continuation byte", withBytesInTitle("\x80"), NotUtf8},
        {"sequence cut short", withBytesInTitle("\xE6\x97"), NotUtf8},
        {"overlong slash", withBytesInTitle("\xC0\xAF"), NotUtf8},
        {"encoded surrogate", withBytesInTitle("\xED\xA0\x80"), NotUtf8},
        {"beyond U+10FFFF", withBytesInTitle("\xF4\x90\x80\x80"), NotUtf8},
        {"byte FF", withBytesInTitle("\xFF"), NotUtf8},
        {"Latin-1 text", withBytesInTitle("Caf\xE9"), NotUtf8},
        {"UTF-16 with its mark", std::string("\xFF\xFE{\0}\0", 6), NotUtf8},
        {"invalid at the very end", valid + "\xC3", NotUtf8},
    };
    TemporaryFolder folder;
    const fs::path filePath = folder.Path() / L"state.json";
    const AppState previous = MakeRichState();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        WriteFileBytes(filePath, testCase.bytes);
        AppState state = previous;
        std::string reason;
        EXPECT_EQ(LoadAppStateFromFile(filePath, state, &reason), AppStateLoadResult::Failed);
        EXPECT_EQ(state, previous);
        if (testCase.reason != nullptr) {
            EXPECT_EQ(reason, testCase.reason);
        } else {
            EXPECT_FALSE(reason.empty());
            EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
        }
        // The reason is optional.
        EXPECT_EQ(LoadAppStateFromFile(filePath, state), AppStateLoadResult::Failed);
        EXPECT_EQ(state, previous);
    }
}

TEST(StateFileLoadTest, FolderOrLockedFileFailsAndTouchesNothing) {
    TemporaryFolder folder;
    const AppState previous = MakeRichState();
    const fs::path folderPath = folder.Path() / L"state.json";
    fs::create_directory(folderPath);
    const fs::path lockedPath = folder.Path() / L"locked.json";
    WriteFileBytes(lockedPath, StateBytes(AppState{}));
    OpenedFile lock(lockedPath, GENERIC_READ | GENERIC_WRITE, 0);
    ASSERT_TRUE(lock.IsOpen()) << GetLastError();

    const struct {
        fs::path filePath;
        const char* reason;
    } cases[] = {
        {folderPath, "The state file is a folder."},
        {lockedPath, "Failed to open the state file."},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.filePath.string());
        AppState state = previous;
        std::string reason;
        EXPECT_EQ(LoadAppStateFromFile(testCase.filePath, state, &reason), AppStateLoadResult::Failed);
        EXPECT_EQ(state, previous);
        EXPECT_EQ(reason, testCase.reason);
    }
}

TEST(StateFileLoadTest, LoadedReplacesTheWholeTarget) {
    // Nothing of the previous state may survive a load, not even parts the file leaves out.
    TemporaryFolder folder;
    const fs::path filePath = folder.Path() / L"state.json";
    WriteFileBytes(filePath,
                   "{\"version\": 1, \"selectedPlaylistIndex\": 0, \"playlists\": [],"
                   " \"gui\": {\"splitterX\": 200, \"windowWidth\": 800, \"windowHeight\": 500}}");
    AppState state = MakeRichState();
    std::string reason = "untouched";
    ASSERT_EQ(LoadAppStateFromFile(filePath, state, &reason), AppStateLoadResult::Loaded) << reason;

    AppState expected;
    expected.splitterX = 200;
    expected.windowWidth = 800;
    expected.windowHeight = 500;
    EXPECT_EQ(state, expected);
}

// A library past the old 128 MiB read limit, as about 200,000 tracks make it: saved by the writer,
// it must load again, or the next start would lose it.
TEST(StateFileSizeLimitTest, ALibraryLargerThan128MiBIsSavedAndLoadedAgain) {
    TemporaryFolder folder;
    const fs::path filePath = folder.Path() / L"state.json";
    AppState saved = MakeRichState();
    saved.playlists[0].tracks = MakeLibraryTracks(200000);
    ASSERT_TRUE(SaveAppStateToFile(saved, filePath));
    EXPECT_GT(fs::file_size(filePath), std::uintmax_t{128} << 20);

    AppState loaded;
    std::string reason;
    ASSERT_EQ(LoadAppStateFromFile(filePath, loaded, &reason), AppStateLoadResult::Loaded) << reason;
    EXPECT_TRUE(loaded == saved);
}

// The rich state with 1024 tracks whose comments fill its file to exactly size bytes. U+0001 is
// written as an escape of six bytes, so even a file at the limit takes a third of its size in memory.
AppState MakeStateOfFileSize(std::uint64_t size) {
    AppState state = MakeRichState();
    state.playlists[0].tracks = std::vector<Track>(1024, state.playlists[0].tracks[0]);
    for (std::size_t index = 0; index < state.playlists[0].tracks.size(); ++index) {
        state.playlists[0].tracks.EditTrack(index).comment.clear();
    }
    const std::uint64_t missing = size - SerializeUtf8State(state).size();
    const std::uint64_t escapes = missing / 6;
    TrackList& tracks = state.playlists[0].tracks;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        tracks.EditTrack(i).comment.assign(static_cast<std::size_t>(escapes / tracks.size() + (i < escapes % tracks.size())),
                                 L'\x01');
    }
    tracks.EditTrack(0).comment.append(static_cast<std::size_t>(missing % 6), L'a');
    return state;
}

FILETIME GetLastWriteTime(const fs::path& filePath) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(filePath.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// The largest file a load reads is the largest a save writes, so whatever is saved loads again: a
// library one byte larger is refused, and the file on disk is not touched.
TEST(StateFileSizeLimitTest, AStateOneByteBeyondTheLimitIsNotSavedAndTheOldFileIsKept) {
    TemporaryFolder folder;
    const fs::path filePath = folder.Path() / L"state.json";
    ASSERT_TRUE(SaveAppStateToFile(MakeRichState(), filePath));
    const std::string oldBytes = ReadFileBytes(filePath);
    const FILETIME written = GetLastWriteTime(filePath);

    AppStateSaveFailure failure;
    EXPECT_FALSE(SaveAppStateToFile(MakeStateOfFileSize(MaximumStateFileSize + 1), filePath, &failure));
    EXPECT_EQ(failure.reason,
              "The library is too large to save: the state file would be larger than 2147483647 bytes.");
    EXPECT_EQ(failure.systemError, 0u);
    EXPECT_EQ(ReadFileBytes(filePath), oldBytes);
    const FILETIME afterwards = GetLastWriteTime(filePath);
    EXPECT_EQ(CompareFileTime(&written, &afterwards), 0);
    EXPECT_EQ(FileNamesIn(folder.Path()), std::vector<std::wstring>{L"state.json"});
}

// A file beyond the limit is refused by its size, before a byte of it is read; the files are sparse,
// so they cost nothing unless a load reads them.
TEST(StateFileSizeLimitTest, AFileBeyondTheLimitIsRefusedWithoutReadingIt) {
    TemporaryFolder folder;
    const fs::path filePath = folder.Path() / L"state.json";
    for (const std::uint64_t size : {std::uint64_t{MaximumStateFileSize} + 1, std::uint64_t{4} << 30}) {
        SCOPED_TRACE(size);
        MakeFileOfSize(filePath, size);
        AppState state = MakeRichState();
        std::string reason;
        EXPECT_EQ(LoadAppStateFromFile(filePath, state, &reason), AppStateLoadResult::Failed);
        EXPECT_EQ(reason, "State file is too large.");
        EXPECT_EQ(state, MakeRichState());
    }
}

// Noon of a day in local time, as the file time Windows stores: noon stays on its day whatever the
// daylight rule.
FILETIME LocalNoon(WORD year, WORD month, WORD day) {
    SYSTEMTIME local{};
    local.wYear = year;
    local.wMonth = month;
    local.wDay = day;
    local.wHour = 12;
    SYSTEMTIME universal{};
    FILETIME time{};
    EXPECT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal));
    EXPECT_TRUE(SystemTimeToFileTime(&universal, &time));
    return time;
}

void SetLastWriteTime(const fs::path& filePath, const FILETIME& time) {
    const HANDLE file = CreateFileW(filePath.c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
}

std::wstring BackupName(int year, int month, int day) {
    const auto twoDigits = [](int value) { return (value < 10 ? L"0" : L"") + std::to_wstring(value); };
    return L"state-" + std::to_wstring(year) + L"-" + twoDigits(month) + L"-" + twoDigits(day) + L".json";
}

// A save keeps the file it replaces, named after the day that file was written, when that day has
// no backup yet; a day that has its backup keeps the one it has.
TEST(StateBackupTest, FirstSaveOfADayKeepsTheReplacedFileOnce) {
    TemporaryFolder folder;
    const fs::path filePath = folder.Path() / L"state.json";
    const fs::path backups = folder.Path() / L"backups";
    AppState state = MakeRichState();

    // No file to replace: nothing is kept. Then a file written today is kept as today's, once.
    ASSERT_TRUE(SaveAppStateToFileWithBackup(state, filePath));
    EXPECT_FALSE(fs::exists(backups));
    const std::string firstBytes = ReadFileBytes(filePath);
    state.splitterX = 301;
    ASSERT_TRUE(SaveAppStateToFileWithBackup(state, filePath));
    const std::vector<fs::path> today = FindStateBackups(filePath);
    ASSERT_EQ(today.size(), 1u);
    EXPECT_EQ(ReadFileBytes(today.front()), firstBytes);
    state.splitterX = 300;
    ASSERT_TRUE(SaveAppStateToFileWithBackup(state, filePath));
    EXPECT_EQ(FindStateBackups(filePath), today);
    EXPECT_EQ(ReadFileBytes(today.front()), firstBytes);
    const std::wstring todayName = today.front().filename().wstring();

    const FILETIME march5 = LocalNoon(2024, 3, 5);
    SetLastWriteTime(filePath, march5);
    const std::string march5Bytes = ReadFileBytes(filePath);
    state.splitterX = 302;
    ASSERT_TRUE(SaveAppStateToFileWithBackup(state, filePath));
    EXPECT_EQ(ReadFileBytes(filePath), StateBytes(state));
    EXPECT_EQ(FileNamesIn(folder.Path()), (std::vector<std::wstring>{L"backups", L"state.json"}));
    EXPECT_EQ(FileNamesIn(backups), (std::vector<std::wstring>{BackupName(2024, 3, 5), todayName}));
    EXPECT_EQ(ReadFileBytes(backups / BackupName(2024, 3, 5)), march5Bytes);
    const FILETIME backupTime = GetLastWriteTime(backups / BackupName(2024, 3, 5));
    EXPECT_EQ(CompareFileTime(&backupTime, &march5), 0);

    // The next save replaces a file written today, which has its backup.
    state.splitterX = 303;
    ASSERT_TRUE(SaveAppStateToFileWithBackup(state, filePath));
    EXPECT_EQ(FileNamesIn(backups), (std::vector<std::wstring>{BackupName(2024, 3, 5), todayName}));

    // Another file of a day that has its backup does not replace that backup.
    SetLastWriteTime(filePath, march5);
    state.splitterX = 304;
    ASSERT_TRUE(SaveAppStateToFileWithBackup(state, filePath));
    EXPECT_EQ(FileNamesIn(backups), (std::vector<std::wstring>{BackupName(2024, 3, 5), todayName}));
    EXPECT_EQ(ReadFileBytes(backups / BackupName(2024, 3, 5)), march5Bytes);

    // The plain save, which the command-line tool uses on any file, keeps nothing.
    SetLastWriteTime(filePath, LocalNoon(2024, 3, 6));
    state.splitterX = 305;
    ASSERT_TRUE(SaveAppStateToFile(state, filePath));
    EXPECT_EQ(FileNamesIn(backups), (std::vector<std::wstring>{BackupName(2024, 3, 5), todayName}));
}

TEST(StateBackupTest, KeepsTheNewestFourteenAndDeletesOnlyAfterANewCopy) {
    TemporaryFolder folder;
    const fs::path filePath = folder.Path() / L"state.json";
    const fs::path backups = folder.Path() / L"backups";
    fs::create_directory(backups);
    for (int day = 15; day <= 28; ++day) {
        WriteFileBytes(backups / BackupName(2024, 2, day), "February " + std::to_string(day));
    }
    // Files that are not backups are neither counted nor deleted.
    const std::vector<std::wstring> others = {L"notes.txt", L"state-2024-01-01.json.bak", L"state-2024-1-1.json",
                                              BackupName(2023, 12, 31)};
    for (const std::wstring& name : others) {
        if (name == BackupName(2023, 12, 31)) {
            fs::create_directory(backups / name);
        } else {
            WriteFileBytes(backups / name, "not a backup");
        }
    }
    ASSERT_TRUE(SaveAppStateToFile(MakeRichState(), filePath));
    SetLastWriteTime(filePath, LocalNoon(2024, 3, 5));
    const std::string march5Bytes = ReadFileBytes(filePath);
    std::vector<fs::path> fourteen;
    for (int day = 28; day >= 15; --day) {
        fourteen.push_back(backups / BackupName(2024, 2, day));
    }
    ASSERT_EQ(FindStateBackups(filePath), fourteen);

    AppState next = MakeRichState();
    next.splitterX = 400;
    {
        // Another program holds the state file so that it cannot be copied (nor replaced): with no
        // new backup, no old one goes.
        OpenedFile holder(filePath, GENERIC_READ, 0);
        ASSERT_TRUE(holder.IsOpen()) << GetLastError();
        EXPECT_FALSE(SaveAppStateToFileWithBackup(next, filePath));
        EXPECT_EQ(FindStateBackups(filePath), fourteen);
    }

    ASSERT_TRUE(SaveAppStateToFileWithBackup(next, filePath));
    std::vector<fs::path> kept = fourteen;
    kept.insert(kept.begin(), backups / BackupName(2024, 3, 5));
    kept.pop_back();
    EXPECT_EQ(FindStateBackups(filePath), kept);
    EXPECT_EQ(ReadFileBytes(backups / BackupName(2024, 3, 5)), march5Bytes);
    EXPECT_EQ(ReadFileBytes(backups / BackupName(2024, 2, 16)), "February 16");
    EXPECT_FALSE(fs::exists(backups / BackupName(2024, 2, 15)));
    for (const std::wstring& name : others) {
        EXPECT_TRUE(fs::exists(backups / name)) << testing::PrintToString(name);
    }
    EXPECT_EQ(FileNamesIn(backups).size(), KeptStateBackupCount + others.size());
}

// The local calendar day days away from today.
SYSTEMTIME LocalDay(int days) {
    SYSTEMTIME today{};
    GetLocalTime(&today);
    today.wHour = 12;
    today.wMinute = today.wSecond = today.wMilliseconds = 0;
    FILETIME time{};
    EXPECT_TRUE(SystemTimeToFileTime(&today, &time));
    ULARGE_INTEGER value{};
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    value.QuadPart += static_cast<std::int64_t>(days) * 864000000000LL;
    time.dwLowDateTime = value.LowPart;
    time.dwHighDateTime = value.HighPart;
    SYSTEMTIME day{};
    EXPECT_TRUE(FileTimeToSystemTime(&time, &day));
    return day;
}

std::wstring BackupNameOfDay(int days) {
    const SYSTEMTIME day = LocalDay(days);
    return BackupName(day.wYear, day.wMonth, day.wDay);
}

std::vector<std::wstring> BackupNamesOfDays(int first, int last) {
    std::vector<std::wstring> names;
    for (int days = first; days <= last; ++days) {
        names.push_back(BackupNameOfDay(days));
    }
    return names;
}

std::vector<std::wstring> Joined(std::vector<std::wstring> names, const std::vector<std::wstring>& more) {
    names.insert(names.end(), more.begin(), more.end());
    std::sort(names.begin(), names.end());
    return names;
}

// Which files a save with a new backup leaves in the backups folder, with a clock that went back,
// backups dated after today, and names that are no backups. The new backup always stays, a date
// after today never pushes out an older one, and what is no backup is never counted nor removed.
TEST(StateBackupTest, OnlyRealDatesCountAndTheNewBackupAndLaterDatesStay) {
    const std::vector<std::wstring> futureJunk = [] {
        std::vector<std::wstring> names;
        for (int day = 1; day <= 14; ++day) {
            names.push_back(BackupName(9999, 12, day));
        }
        return names;
    }();
    const std::vector<std::wstring> invalidDates = {
        L"state-2026-13-45.json", L"state-2026-02-30.json", L"state-2025-02-29.json", L"state-2100-02-29.json",
        L"state-2024-04-31.json", L"state-2024-00-10.json", L"state-2024-06-00.json", L"state-0000-01-01.json"};
    const std::vector<std::wstring> junkNames = {L"state-2024-1-01.json", L"state-abcd-ef-gh.json",
                                                 L"state-2024-01-01.json.bak", L"state-+024-01-01.json",
                                                 L"state-2024-01-01-1.json", L"notes.txt"};
    struct Case {
        const char* what;
        std::vector<std::wstring> present;  // before the save
        int stateDay;                       // when state.json was last written, from today
        std::vector<std::wstring> removed;  // by the save
    };
    const std::vector<Case> cases = {
        {"fourteen older backups: the oldest goes", BackupNamesOfDays(-20, -7), -1, {BackupNameOfDay(-20)}},
        {"clock back: fourteen newer past backups, the new one stays", BackupNamesOfDays(-29, -16), -30,
         {BackupNameOfDay(-29)}},
        {"clock back: fourteen backups after today all stay", BackupNamesOfDays(1, 14), 0, {}},
        {"the state file itself dated after today", BackupNamesOfDays(-13, 0), 3, {}},
        {"backups after today do not count against today's", Joined(BackupNamesOfDays(-13, -1), BackupNamesOfDays(2, 5)),
         0, {}},
        {"fourteen junk years after today", Joined(futureJunk, BackupNamesOfDays(-20, -7)), -1,
         {BackupNameOfDay(-20)}},
        {"junk years alone", futureJunk, 0, {}},
        {"invalid dates are no backups", Joined(invalidDates, BackupNamesOfDays(-20, -7)), -1, {BackupNameOfDay(-20)}},
        {"invalid dates alone", invalidDates, -1, {}},
        {"a real leap day counts", Joined({BackupName(2024, 2, 29)}, BackupNamesOfDays(-20, -8)), -1,
         {BackupName(2024, 2, 29)}},
        {"junk names", Joined(junkNames, BackupNamesOfDays(-20, -7)), -1, {BackupNameOfDay(-20)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        const fs::path filePath = folder.Path() / L"state.json";
        const fs::path backups = folder.Path() / L"backups";
        fs::create_directory(backups);
        for (const std::wstring& name : c.present) {
            WriteFileBytes(backups / name, "kept " + fs::path(name).string());
        }
        ASSERT_TRUE(SaveAppStateToFile(MakeRichState(), filePath));
        const SYSTEMTIME stateDay = LocalDay(c.stateDay);
        SetLastWriteTime(filePath, LocalNoon(stateDay.wYear, stateDay.wMonth, stateDay.wDay));
        const std::string previousBytes = ReadFileBytes(filePath);
        AppState next = MakeRichState();
        next.splitterX = 400;
        ASSERT_TRUE(SaveAppStateToFileWithBackup(next, filePath));

        const std::wstring made = BackupNameOfDay(c.stateDay);
        std::vector<std::wstring> expected = Joined(c.present, {made});
        for (const std::wstring& name : c.removed) {
            expected.erase(std::find(expected.begin(), expected.end(), name));
        }
        EXPECT_EQ(FileNamesIn(backups), expected);
        EXPECT_EQ(ReadFileBytes(backups / made), previousBytes);
        for (const std::wstring& name : c.present) {
            if (fs::exists(backups / name)) {
                EXPECT_EQ(ReadFileBytes(backups / name), "kept " + fs::path(name).string());
            }
        }
        // The listing holds exactly the real dates that are left, newest first.
        std::vector<fs::path> listed;
        for (auto name = expected.rbegin(); name != expected.rend(); ++name) {
            const bool junk = std::find(invalidDates.begin(), invalidDates.end(), *name) != invalidDates.end() ||
                              std::find(junkNames.begin(), junkNames.end(), *name) != junkNames.end();
            if (!junk) {
                listed.push_back(backups / *name);
            }
        }
        EXPECT_EQ(FindStateBackups(filePath), listed);
    }
}

TEST(StateBackupTest, ABackupThatCannotBeMadeNeverStopsTheSave) {
    TemporaryFolder folder;
    const fs::path filePath = folder.Path() / L"state.json";
    // A file stands where the backups folder would be made.
    WriteFileBytes(folder.Path() / L"backups", "a file");
    ASSERT_TRUE(SaveAppStateToFile(MakeRichState(), filePath));
    SetLastWriteTime(filePath, LocalNoon(2024, 3, 5));
    AppState next = MakeRichState();
    next.splitterX = 400;

    AppStateSaveFailure failure;
    EXPECT_TRUE(SaveAppStateToFileWithBackup(next, filePath, &failure)) << failure.reason;
    EXPECT_EQ(ReadFileBytes(filePath), StateBytes(next));
    EXPECT_EQ(ReadFileBytes(folder.Path() / L"backups"), "a file");
    EXPECT_EQ(FileNamesIn(folder.Path()), (std::vector<std::wstring>{L"backups", L"state.json"}));
    EXPECT_TRUE(FindStateBackups(filePath).empty());
}

std::wstring KnownLocalAppDataFolder() {
    PWSTR folder = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder))) {
        return {};
    }
    std::wstring text(folder);
    CoTaskMemFree(folder);
    return text;
}

TEST(AppStatePathTest, IsStateJsonInTheVelmoraFolderOfLocalAppData) {
    // The program keeps its own state folder while it runs; the usual place is only looked at here.
    const fs::path ownFolder = GetAppStateFilePath().parent_path();
    SetAppStateFolder({});
    const fs::path filePath = GetAppStateFilePath();
    SetAppStateFolder(ownFolder);
    EXPECT_EQ(GetAppStateFilePath(), ownFolder / L"state.json");
    ASSERT_FALSE(filePath.empty());
    EXPECT_TRUE(filePath.is_absolute());
    EXPECT_TRUE(filePath.wstring().ends_with(L"\\Velmora\\state.json")) << filePath.string();

    const std::wstring localAppData = KnownLocalAppDataFolder();
    ASSERT_FALSE(localAppData.empty());
    EXPECT_EQ(filePath.parent_path().parent_path().wstring(), localAppData);
    wchar_t variable[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", variable, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        EXPECT_EQ(CompareStringOrdinal(variable, -1, localAppData.c_str(), -1, TRUE), CSTR_EQUAL) << variable;
    }
}

// Puts back whatever was at the real state file's place, so the test leaves no trace behind.
class RealStateFileGuard {
public:
    explicit RealStateFileGuard(fs::path filePath) : filePath_(std::move(filePath)) {
        folderExisted_ = fs::exists(filePath_.parent_path());
        if (fs::exists(filePath_)) {
            oldBytes_ = ReadFileBytes(filePath_);
        }
    }
    ~RealStateFileGuard() {
        std::error_code ignored;
        if (oldBytes_) {
            WriteFileBytes(filePath_, *oldBytes_);
        } else {
            fs::remove(filePath_, ignored);
        }
        if (!folderExisted_) {
            fs::remove(filePath_.parent_path(), ignored);
        }
    }
    RealStateFileGuard(const RealStateFileGuard&) = delete;
    RealStateFileGuard& operator=(const RealStateFileGuard&) = delete;

private:
    fs::path filePath_;
    bool folderExisted_ = false;
    std::optional<std::string> oldBytes_;
};

TEST(AppStatePathTest, SaveAndLoadUseThatFile) {
    const fs::path filePath = GetAppStateFilePath();
    ASSERT_FALSE(filePath.empty());
    const RealStateFileGuard guard(filePath);
    fs::remove(filePath);

    AppState state = MakeRichState();
    EXPECT_EQ(LoadAppState(state), AppStateLoadResult::NotFound);
    EXPECT_EQ(state, MakeRichState());

    AppState saved = MakeRichState();
    saved.splitterX = 271;
    ASSERT_TRUE(SaveAppState(saved));
    EXPECT_EQ(ReadFileBytes(filePath), StateBytes(saved));
    EXPECT_FALSE(fs::exists(filePath.native() + L".tmp"));

    // The program's save keeps the daily backup beside that file.
    const fs::path backups = filePath.parent_path() / L"backups";
    const bool backupsExisted = fs::exists(backups);
    const fs::path backup = backups / BackupName(2001, 2, 3);
    SetLastWriteTime(filePath, LocalNoon(2001, 2, 3));
    const std::string oldBytes = ReadFileBytes(filePath);
    saved.splitterX = 272;
    ASSERT_TRUE(SaveAppState(saved));
    EXPECT_EQ(ReadFileBytes(filePath), StateBytes(saved));
    EXPECT_EQ(ReadFileBytes(backup), oldBytes);
    std::error_code ignored;
    fs::remove(backup, ignored);
    if (!backupsExisted) {
        fs::remove(backups, ignored);
    }

    AppState loaded;
    EXPECT_EQ(LoadAppState(loaded), AppStateLoadResult::Loaded);
    EXPECT_EQ(loaded, saved);

    WriteFileBytes(filePath, "{");
    EXPECT_EQ(LoadAppState(loaded), AppStateLoadResult::Failed);
    EXPECT_EQ(loaded, saved);
}

}  // namespace
