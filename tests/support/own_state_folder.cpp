// Linked into each test program that saves the state: its state file lives in a folder of its own
// under the temporary folder, named by the process, so that test programs running side by side never
// share one. The folder goes when the program ends.

#include "app_state/app_state.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

class OwnStateFolder : public ::testing::Environment {
public:
    void SetUp() override {
        std::error_code error;
        folder_ = std::filesystem::temp_directory_path(error) /
                  (L"velmora-state-" + std::to_wstring(GetCurrentProcessId()));
        std::filesystem::remove_all(folder_, error);
        ASSERT_TRUE(std::filesystem::create_directories(folder_, error)) << error.message();
        SetAppStateFolder(folder_);
    }

    void TearDown() override {
        SetAppStateFolder({});
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::filesystem::path folder_;
};

[[maybe_unused]] ::testing::Environment* const ownStateFolder =
    ::testing::AddGlobalTestEnvironment(new OwnStateFolder);

}  // namespace
