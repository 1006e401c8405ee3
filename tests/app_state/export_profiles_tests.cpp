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
    profile.name = L"Server \"NAS\"";
    profile.options.encoding = ExportEncoding::SystemCodePage;
    return profile;
}

AppState StateWithProfiles() {
    AppState state;
    state.exportProfiles = {Phone(), Server()};
    state.lastExportProfileName = L"Phone";
    return state;
}

// A state document with the given exportProfiles member in place of the one written.
std::wstring WithProfilesMember(const std::wstring& member) {
    std::wstring text = SerializeState(AppState{});
    const std::wstring anchor = L"  \"groups\": ";
    text.insert(text.find(anchor), L"  \"exportProfiles\": " + member + L",\n");
    return text;
}

TEST(ExportProfilesStateTest, WrittenAfterTheExtinfFormatOnlyWhileThereIsAProfile) {
    const std::string bytes = EncodeUtf8(SerializeState(StateWithProfiles()));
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
    EXPECT_EQ(SerializeUtf8State(StateWithProfiles()), bytes);

    // Without a profile the file is the one every earlier version wrote, whatever was used last.
    AppState none = StateWithProfiles();
    none.exportProfiles.clear();
    EXPECT_EQ(EncodeUtf8(SerializeState(none)), EncodeUtf8(SerializeState(AppState{})));
    EXPECT_EQ(EncodeUtf8(SerializeState(none)).find("exportProfiles"), std::string::npos);
}

TEST(ExportProfilesStateTest, ProfilesReadBackAsTheyWereWritten) {
    const AppState state = StateWithProfiles();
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
    EXPECT_EQ(loaded.lastExportProfileName, L"") << "a last profile that is gone is the plain export";
    EXPECT_EQ(loaded.playlistGroups, AppState{}.playlistGroups);

    EXPECT_EQ(DeserializeState(WithProfilesMember(LR"({"last": "Home", "profiles": [{"name": "Home"}]})"))
                  .lastExportProfileName,
              L"Home");
    // A member of the wrong kind is a damaged file, refused as a whole like any other.
    EXPECT_THROW(DeserializeState(WithProfilesMember(L"[]")), std::runtime_error);
    EXPECT_THROW(DeserializeState(WithProfilesMember(LR"({"profiles": [{"name": 7}]})")), std::runtime_error);
}

TEST(ExportProfileNamesTest, NamesAreVisibleAndUniqueWithoutRegardToCase) {
    const std::vector<ExportProfile> profiles = {Phone(), Server()};
    struct Case {
        std::wstring name;
        int exceptIndex;
        bool available;
    };
    const Case cases[] = {
        {L"Car", -1, true},       {L"phone", -1, false}, {L"PHONE", 0, true},   {L"PHONE", 1, false},
        {L"", -1, false},         {L" \t", -1, false},   {L"Phone ", -1, true}, {L"\u00C9t\u00E9", -1, true},
        {L"server \"nas\"", -1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsExportProfileNameAvailable(profiles, c.name, c.exceptIndex), c.available)
            << testing::PrintToString(c.name) << " except " << c.exceptIndex;
    }
    EXPECT_EQ(FindExportProfile(profiles, L"Phone"), &profiles[0]);
    EXPECT_EQ(FindExportProfile(profiles, L"phone"), nullptr) << "the last profile is named exactly";
}

}  // namespace
