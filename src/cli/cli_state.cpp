#include "cli/cli_state.h"

#include "app_state/app_state.h"
#include "cli/cli_support.h"

#include <string>

namespace {

CliResult Failure(const std::string& reason) {
    return CliResult{CliExitFailure, {}, reason + "\n"};
}

CliResult PrintStateFilePath() {
    const std::filesystem::path filePath = GetAppStateFilePath();
    if (filePath.empty()) {
        return Failure("The local application data folder cannot be determined.");
    }
    CliResult result;
    if (!TryConvertToUtf8(filePath.native() + L"\n", result.output)) {
        return Failure("The state file path cannot be written as UTF-8.");
    }
    return result;
}

// Loads the way the program starts and saves the way it saves, so OUTPUT is what the program
// would write next for INPUT: version 2, normalized, in the one fixed layout.
CliResult NormalizeStateFile(const std::wstring& inputPath, const std::wstring& outputPath) {
    AppState state;
    std::string reason;
    switch (LoadAppStateFromFile(GetFullPath(inputPath), state, &reason)) {
        case AppStateLoadResult::Loaded:
            break;
        case AppStateLoadResult::NotFound:
            return Failure("The state file does not exist.");
        case AppStateLoadResult::Failed:
        default:
            return Failure(reason.empty() ? "The state file cannot be read." : reason);
    }
    AppStateSaveFailure failure;
    if (!SaveAppStateToFile(state, GetFullPath(outputPath), &failure)) {
        std::string message = failure.reason.empty() ? "Failed to save the state file." : failure.reason;
        if (failure.systemError != 0) {
            message += " (Windows error " + std::to_string(failure.systemError) + ")";
        }
        return Failure(message);
    }
    return CliResult{};
}

}  // namespace

CliResult RunStateCommand(const std::vector<std::wstring>& arguments) {
    if (arguments.size() == 1 && arguments[0] == L"path") {
        return PrintStateFilePath();
    }
    if (arguments.size() == 3 && arguments[0] == L"normalize") {
        return NormalizeStateFile(arguments[1], arguments[2]);
    }
    return CliResult{CliExitUsage, {}, {}};
}
