#include "cli/cli_tags.h"

#include "cli/cli_support.h"
#include "cli/json_output.h"
#include "playlist/playlist.h"

namespace {

// All fifteen flags set.
constexpr MetadataRequest EveryField{true, true, true, true, true, true, true, true,
                                     true, true, true, true, true, true, true};

}  // namespace

CliResult PrintTrackTags(const std::vector<std::wstring>& paths) {
    const MetadataRequest& request = EveryField;
    std::wstring json = L"[";
    bool allRead = true;
    for (size_t i = 0; i < paths.size(); ++i) {
        Track track;
        track.path = GetFullFilePath(paths[i]);
        // A fresh track always gains the size of an existing file, so false means the file was
        // missing, a folder, or its attributes could not be queried.
        const bool read = UpdateTrackMetadata(track, request);
        allRead = allRead && read;
        json += i == 0 ? L"\n  " : L",\n  ";
        AppendTrackMetadataJson(json, track, read);
    }
    json += paths.empty() ? L"]\n" : L"\n]\n";

    CliResult result;
    if (!TryConvertToUtf8(json, result.output)) {
        return CliResult{CliExitFailure, {}, "The tags cannot be written as UTF-8.\n"};
    }
    if (!allRead) {
        result.exitCode = CliExitFailure;
        result.error = "Some files could not be read.\n";
    }
    return result;
}
