/*
 * Checks how export profiles travel through the state file. SerializeState writes an
 * "exportProfiles" object holding "last" and "profiles" between "extinfFormat" and "groups", but
 * only while the profile list is non-empty. DeserializeState, the UTF-8 variants and the file load
 * and save all read the profiles back unchanged. On load, unusable profiles and replacements are
 * dropped, unknown option strings fall back to defaults, and damaged parts are reported as
 * DroppedStateMember path and reason pairs while the rest of the state still loads. Text that is
 * not valid JSON still throws. The name rules behind IsExportProfileNameAvailable and
 * FindExportProfile are checked as well.
 */
#include "app_state/app_state.h"
#include "app_state/state_file.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

// Export profiles in the state file: a member of their own, written only while there is a profile,
// read back tolerantly, and normalized to what an export can use.

namespace {

// Sets every option away from its default. The Server profile's expected output shows those
// defaults: absolute paths, no replacements, backslash separator, crlf line ends and extinf on.
ExportProfile Phone() {
    ExportProfile profile;
    profile.name = L"Phone";
    profile.options.paths = ExportPathStyle::Relative;
    profile.options.replacements = {{L"C:\\Music\\", L"/storage/emulated/0/Music/"}};
    profile.options.separator = ExportSeparator::Slash;
    profile.options.encoding = ExportEncoding::Utf8WithByteOrderMark;
    profile.options.lineEnds = ExportLineEnds::Lf;
    profile.options.extinf = false;
    return profile;
}

ExportProfile Server() {
    ExportProfile profile;
    // The embedded quotes test escaping: the name must be written as "Server \"NAS\"".
    profile.name = L"Server \"NAS\"";
    profile.options.encoding = ExportEncoding::SystemCodePage;
    return profile;
}

// Two profiles with the first named as the last one used, which the writer emits as "last":
// "Phone".
AppState StateWithProfiles() {
    AppState state;
    state.exportProfiles = {Phone(), Server()};
    state.lastExportProfileName = L"Phone";
    return state;
}

// A state document with the given exportProfiles member in place of the one written.
std::wstring WithProfilesMember(const std::wstring& member) {
    // Splices the member in just before the writer's "groups" line, with a trailing comma, so the
    // result stays valid JSON. This relies on the writer emitting that exact two-space-indented
    // anchor.
    std::wstring text = SerializeState(AppState{});
    const std::wstring anchor = L"  \"groups\": ";
    text.insert(text.find(anchor), L"  \"exportProfiles\": " + member + L",\n");
    return text;
}

TEST(ExportProfilesStateTest, WrittenAfterTheExtinfFormatOnlyWhileThereIsAProfile) {
    const std::string bytes = EncodeUtf8(SerializeState(StateWithProfiles()));
    // Pins the exact layout: two-space indentation, each replacement on one line, and the enum
    // spellings "relative", "slash", "utf8-bom", "lf", "absolute", "backslash", "ansi" for
    // SystemCodePage, and "crlf".
    constexpr char Expected[] = R"(  "extinfFormat": {
    "preset": "artistTitle",
    "custom": "{artist} - {title} - {comment} - {album}"
  },
  "exportProfiles": {
    "last": "Phone",
    "profiles": [
      {
        "name": "Phone",
        "paths": "relative",
        "replacements": [
          {"from": "C:\\Music\\", "to": "/storage/emulated/0/Music/"}
        ],
        "separator": "slash",
        "encoding": "utf8-bom",
        "lineEnds": "lf",
        "extinf": false
      },
      {
        "name": "Server \"NAS\"",
        "paths": "absolute",
        "replacements": [],
        "separator": "backslash",
        "encoding": "ansi",
        "lineEnds": "crlf",
        "extinf": true
      }
    ]
  },
  "groups": [
)";
    EXPECT_NE(bytes.find(Expected), std::string::npos) << bytes;
    // SerializeUtf8State must give the same bytes as encoding SerializeState's text.
    EXPECT_EQ(SerializeUtf8State(StateWithProfiles()), bytes);

    // Without a profile the file is the one every earlier version wrote, whatever was used last.
    AppState none = StateWithProfiles();
    // lastExportProfileName is still "Phone" here, yet nothing is written, because a last name
    // without any profile does not bring the member back.
    none.exportProfiles.clear();
    EXPECT_EQ(EncodeUtf8(SerializeState(none)), EncodeUtf8(SerializeState(AppState{})));
    EXPECT_EQ(EncodeUtf8(SerializeState(none)).find("exportProfiles"), std::string::npos);
}

TEST(ExportProfilesStateTest, ProfilesReadBackAsTheyWereWritten) {
    const AppState state = StateWithProfiles();
    // The round trip runs three ways: through wide text, through UTF-8 bytes, and through a real
    // file.
    const AppState loaded = DeserializeState(SerializeState(state));
    EXPECT_EQ(loaded.exportProfiles, state.exportProfiles);
    EXPECT_EQ(loaded.lastExportProfileName, L"Phone");
    const std::string bytes = SerializeUtf8State(state);
    EXPECT_EQ(DeserializeUtf8State(bytes).exportProfiles, state.exportProfiles);

    // Through the file as the program saves and loads it.
    TemporaryFolder folder;
    const std::filesystem::path path = folder.Path() / L"state.json";
    ASSERT_TRUE(SaveAppStateToFile(state, path));
    AppState fromFile;
    ASSERT_EQ(LoadAppStateFromFile(path, fromFile), AppStateLoadResult::Loaded);
    EXPECT_EQ(fromFile.exportProfiles, state.exportProfiles);
    EXPECT_EQ(fromFile.lastExportProfileName, state.lastExportProfileName);
}

// What a hand-edited or newer file may hold: only what an export can use is kept, and nothing else
// of the state is lost for it.
TEST(ExportProfilesStateTest, UnusablePartsAreDroppedAndUnknownValuesFallBack) {
    // Unknown option strings ("sideways", "pipe", "utf16", "cr") fall back to defaults, and
    // unknown keys are ignored. A replacement with an empty "to" or without "from" is dropped.
    // "car" is dropped as a case-insensitive duplicate of "Car", and both the blank-named and the
    // nameless profile are dropped.
    const std::wstring member = LR"({
      "future": [1, 2],
      "last": "Gone",
      "profiles": [
        {"name": "Car", "paths": "sideways", "separator": "pipe", "encoding": "utf16", "lineEnds": "cr",
         "extinf": false, "colour": "red",
         "replacements": [{"from": "C:\\", "to": ""}, {"to": "X:\\"}, {"from": "D:\\", "to": "E:\\", "x": 1}]},
        {"name": "car", "paths": "relative"},
        {"name": "   "},
        {"paths": "relative"},
        {"name": "Home", "separator": "slash"}
      ]
    })";
    const AppState loaded = DeserializeState(WithProfilesMember(member));
    ExportProfile car;
    car.name = L"Car";
    car.options.extinf = false;
    car.options.replacements = {{L"D:\\", L"E:\\"}};
    ExportProfile home;
    home.name = L"Home";
    home.options.separator = ExportSeparator::Slash;
    EXPECT_EQ(loaded.exportProfiles, (std::vector<ExportProfile>{car, home}));
    // "Gone" names no surviving profile, so the last name is cleared.
    EXPECT_EQ(loaded.lastExportProfileName, L"") << "a last profile that is gone is the plain export";
    EXPECT_EQ(loaded.playlistGroups, AppState{}.playlistGroups);

    // A last name that matches a kept profile survives the load.
    EXPECT_EQ(DeserializeState(WithProfilesMember(LR"({"last": "Home", "profiles": [{"name": "Home"}]})"))
                  .lastExportProfileName,
              L"Home");
}

ExportProfile Named(const std::wstring& name) {
    ExportProfile profile;
    profile.name = name;
    return profile;
}

// Profiles came after the first format, so damage in them costs only the damaged part: it is left out
// and named with the reader's reason, and everything else loads as it would without it.
TEST(ExportProfilesStateTest, ADamagedPartIsLeftOutNamedAndTheRestLoads) {
    // The reasons reported for dropped parts are the JSON reader's own failure sentences.
    constexpr char Token[] = "Unexpected JSON token.";
    constexpr char String[] = "Expected JSON string.";
    constexpr char Boolean[] = "Expected JSON boolean.";
    struct Case {
        const char* what;
        std::wstring member;
        std::vector<ExportProfile> profiles;
        std::wstring last;
        std::vector<DroppedStateMember> dropped;
    };
    // The dropped path narrows to the smallest damaged part. A non-object member drops everything;
    // a bad "last" drops only the name; a bad "profiles" drops every profile, and with it the last
    // name. A bad profile is reported by its raw array index: Bus is index 6 even though five
    // earlier profiles were dropped. When "exportProfiles" appears twice, the later value 5 is
    // reported and the first one's profiles stay.
    const Case cases[] = {
        {"an array", L"[{\"name\": \"Home\"}]", {}, L"", {{"exportProfiles", Token}}},
        {"null", L"null", {}, L"", {{"exportProfiles", Token}}},
        {"a string", L"\"Home\"", {}, L"", {{"exportProfiles", Token}}},
        {"a number", L"-7", {}, L"", {{"exportProfiles", Token}}},
        {"a boolean", L"true", {}, L"", {{"exportProfiles", Token}}},
        {"last of the wrong kind", LR"({"last": ["Home"], "profiles": [{"name": "Home"}]})", {Named(L"Home")}, L"",
         {{"exportProfiles.last", String}}},
        {"profiles an object", LR"({"last": "Home", "profiles": {"name": "Home"}})", {}, L"",
         {{"exportProfiles.profiles", Token}}},
        {"profiles null", LR"({"profiles": null, "last": "Home"})", {}, L"", {{"exportProfiles.profiles", Token}}},
        {"extinf a string", LR"({"last": "Home", "profiles": [{"name": "Car", "extinf": "yes"}, {"name": "Home"}]})",
         {Named(L"Home")}, L"Home", {{"exportProfiles.profiles[0]", Boolean}}},
        // A profile left out takes no name: a later one of the same name is kept.
        {"a left-out name is free", LR"({"profiles": [{"name": "Car", "extinf": 1}, {"name": "car"}]})",
         {Named(L"car")}, L"", {{"exportProfiles.profiles[0]", Boolean}}},
        {"each damaged profile on its own",
         LR"({"last": "Work", "profiles": [{"name": 7}, null, [], {"name": "Home", "replacements": {"from": "C:/"}},
              {"name": "Car", "replacements": [{"from": 1, "to": "x"}]}, {"name": "Work"},
              {"name": "Bus", "paths": false}]})",
         {Named(L"Work")}, L"Work",
         {{"exportProfiles.profiles[0]", String}, {"exportProfiles.profiles[1]", Token},
          {"exportProfiles.profiles[2]", Token}, {"exportProfiles.profiles[3]", Token},
          {"exportProfiles.profiles[4]", String}, {"exportProfiles.profiles[6]", String}}},
        {"a later member again", LR"({"profiles": [{"name": "Home"}]}, "exportProfiles": 5)", {Named(L"Home")}, L"",
         {{"exportProfiles", Token}}},
    };
    // A non-default group, playlist and selection show that the rest of the state loads untouched
    // beside a damaged profile member.
    AppState withPlaylist;
    withPlaylist.hasWindowPosition = true;  // the writer always writes the position
    withPlaylist.playlistGroups.push_back(PlaylistGroup{4, L"Trips", false});
    withPlaylist.playlists.push_back(Playlist{});
    withPlaylist.playlists[0].name = L"Road";
    withPlaylist.playlists[0].groupId = 4;
    withPlaylist.selectedPlaylistIndex = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring text = SerializeState(withPlaylist);
        const std::wstring anchor = L"  \"groups\": ";
        text.insert(text.find(anchor), L"  \"exportProfiles\": " + c.member + L",\n");
        AppState expected = withPlaylist;
        expected.exportProfiles = c.profiles;
        expected.lastExportProfileName = c.last;
        std::vector<DroppedStateMember> dropped;
        AppState loaded;
        // Damage inside the profiles must never escape as an exception.
        ASSERT_NO_THROW(loaded = DeserializeState(text, &dropped));
        EXPECT_EQ(loaded, expected);
        EXPECT_EQ(dropped, c.dropped);
        // The bytes as a load reads them give the same, without anyone asking what was left out.
        dropped.clear();
        // The null second argument is passed through while the dropped list is still filled.
        EXPECT_EQ(DeserializeUtf8State(EncodeUtf8(text), nullptr, &dropped), expected);
        EXPECT_EQ(dropped, c.dropped);
        // The same state must come back when no dropped list is passed at all.
        EXPECT_EQ(DeserializeState(text), expected);
    }

    // What is not JSON at all is a damaged file, refused as a whole as before.
    for (const std::wstring& broken : {std::wstring(LR"({"profiles": [{"name": "Car", "extinf": tru}]})"),
                                       std::wstring(LR"({"profiles": [{"name": "Car"})"),
                                       std::wstring(LR"({"last": "Car" "profiles": []})"), std::wstring(L"[1, 2")}) {
        SCOPED_TRACE(testing::PrintToString(broken));
        std::vector<DroppedStateMember> dropped;
        EXPECT_THROW(DeserializeState(WithProfilesMember(broken), &dropped), std::runtime_error);
    }
}

// Through the file: the load reports what it left out, and a file without damage reports nothing.
TEST(ExportProfilesStateTest, TheFileLoadNamesWhatItLeftOut) {
    TemporaryFolder folder;
    const std::filesystem::path path = folder.Path() / L"state.json";
    WriteFileBytes(path, EncodeUtf8(WithProfilesMember(LR"({"profiles": [{"name": "Car", "extinf": "yes"}]})")));
    AppState loaded;
    // The list starts with a stale entry, so the check below proves the load replaces the list's
    // contents rather than appending to them.
    std::vector<DroppedStateMember> dropped{{"stale", "stale"}};
    ASSERT_EQ(LoadAppStateFromFile(path, loaded, nullptr, &dropped), AppStateLoadResult::Loaded);
    EXPECT_EQ(dropped, (std::vector<DroppedStateMember>{{"exportProfiles.profiles[0]", "Expected JSON boolean."}}));
    AppState fresh;
    // A state loaded from a saved file always has its position set, because the writer writes the
    // position.
    fresh.hasWindowPosition = true;
    EXPECT_EQ(loaded, fresh);

    ASSERT_TRUE(SaveAppStateToFile(StateWithProfiles(), path));
    // The same list, already filled by the previous load, must come back empty for an undamaged
    // file.
    ASSERT_EQ(LoadAppStateFromFile(path, loaded, nullptr, &dropped), AppStateLoadResult::Loaded);
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(loaded.exportProfiles, StateWithProfiles().exportProfiles);
}

TEST(ExportProfileNamesTest, NamesAreVisibleAndUniqueWithoutRegardToCase) {
    const std::vector<ExportProfile> profiles = {Phone(), Server()};
    struct Case {
        std::wstring name;
        int exceptIndex;
        bool available;
    };
    // exceptIndex leaves that profile out of the comparison, so profile 0 may be renamed "PHONE"
    // but profile 1 may not take that name, and -1 leaves out none. Empty and whitespace-only
    // names are refused. A trailing space makes a distinct name. Case-insensitive comparison
    // covers accented and quoted names too.
    const Case cases[] = {
        {L"Car", -1, true},       {L"phone", -1, false}, {L"PHONE", 0, true},   {L"PHONE", 1, false},
        {L"", -1, false},         {L" \t", -1, false},   {L"Phone ", -1, true}, {L"\u00C9t\u00E9", -1, true},
        {L"server \"nas\"", -1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsExportProfileNameAvailable(profiles, c.name, c.exceptIndex), c.available)
            << testing::PrintToString(c.name) << " except " << c.exceptIndex;
    }
    // The lookup returns a pointer into the vector itself, and it matches only the exact case.
    EXPECT_EQ(FindExportProfile(profiles, L"Phone"), &profiles[0]);
    EXPECT_EQ(FindExportProfile(profiles, L"phone"), nullptr) << "the last profile is named exactly";
}

}  // namespace
