/*
 * Entry point of velmora-cli. It hands the arguments to RunCliCommand, prints the command's output
 * and error text to the standard handles, and returns its exit code. A console receives UTF-16
 * text, while a pipe or a file receives the UTF-8 bytes unchanged.
 */
#include "cli/cli_commands.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A console shows UTF-16 through WriteConsoleW whatever its code page; pipes and files get the UTF-8 bytes.
void WriteToStandardHandle(DWORD which, const std::string& utf8) {
    if (utf8.empty()) {
        return;
    }
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, so redirected output takes the byte path
    // below.
    if (GetConsoleMode(handle, &mode)) {
        const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
        std::wstring text(static_cast<size_t>(length), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
        DWORD written = 0;
        WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    size_t offset = 0;
    while (offset < utf8.size()) {
        // Writes are capped at 1 MiB each so the count fits in a DWORD. A write that fails or
        // writes 0 bytes ends the loop, so it cannot spin forever.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(utf8.size() - offset, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(handle, utf8.data() + offset, chunk, &written, nullptr) || written == 0) {
            return;
        }
        offset += written;
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // argv[0] is the program name, which the commands do not take.
    std::vector<std::wstring> arguments(argv + 1, argv + argc);
    const CliResult result = RunCliCommand(arguments);
    // Output is written before errors, so a console shows the results first and the messages after
    // them.
    WriteToStandardHandle(STD_OUTPUT_HANDLE, result.output);
    WriteToStandardHandle(STD_ERROR_HANDLE, result.error);
    return result.exitCode;
}
