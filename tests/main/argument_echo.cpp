// Started by the Send To tests in place of a real application: writes back the command line it
// received and its arguments as CommandLineToArgvW splits them, so a test can compare both.
// Output (UTF-16): the command line, then each argument after the program's own, each ending in
// U+0000, in the file named by VELMORA_ARGUMENT_ECHO_FILE. Written beside and renamed, so the test
// never reads half a file.

#include <windows.h>
#include <shellapi.h>

#include <string>

int wmain() {
    wchar_t target[MAX_PATH]{};
    if (GetEnvironmentVariableW(L"VELMORA_ARGUMENT_ECHO_FILE", target, MAX_PATH) == 0) {
        return 2;
    }
    const wchar_t* commandLine = GetCommandLineW();
    std::wstring output = commandLine;
    output += L'\0';
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(commandLine, &count);
    if (arguments == nullptr) {
        return 3;
    }
    for (int index = 1; index < count; ++index) {
        output += arguments[index];
        output += L'\0';
    }
    LocalFree(arguments);

    const std::wstring partial = std::wstring(target) + L".partial";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 4;
    }
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(output.size() * sizeof(wchar_t));
    const bool complete = WriteFile(file, output.data(), size, &written, nullptr) && written == size;
    CloseHandle(file);
    if (!complete || !MoveFileExW(partial.c_str(), target, MOVEFILE_REPLACE_EXISTING)) {
        return 5;
    }
    return 0;
}
