#pragma once

// What the benchmarks that run the real program share: failing with a message, answering and
// collecting message boxes, running the message queue, and putting the user's state file aside.

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace benchmark_session {

class BenchmarkFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline void Require(bool condition, const std::string& message) {
    if (!condition) {
        throw BenchmarkFailure(message);
    }
}

inline std::string Narrow(const std::wstring& text) {
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr,
                        nullptr);
    return bytes;
}

// Every message box the program asked for; a run that asks for one has gone wrong.
inline std::vector<std::wstring> askedMessageBoxes;

// Answers a message box as OK and remembers it; the program's seam for message boxes takes it.
inline int AnswerMessageBox(HWND, const wchar_t* text, const wchar_t* caption, UINT) {
    askedMessageBoxes.push_back(std::wstring(caption != nullptr ? caption : L"") + L": " +
                                (text != nullptr ? text : L""));
    return IDOK;
}

// Fails, naming them, when the program asked for any message box.
inline void RequireNoMessageBoxes() {
    if (!askedMessageBoxes.empty()) {
        for (const std::wstring& asked : askedMessageBoxes) {
            std::fprintf(stderr, "message box: %s\n", Narrow(asked).c_str());
        }
        throw BenchmarkFailure("the program asked for message boxes");
    }
}

inline void PumpMessages() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Destroying the main window posts a quit; the benchmark goes on regardless.
        if (message.message == WM_QUIT) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Puts the user's state file aside for the run and back afterwards, and removes what the run wrote.
class StateFileGuard {
public:
    explicit StateFileGuard(std::filesystem::path file)
        : file(std::move(file)), backup(this->file.native() + L".benchmark-backup") {
        std::error_code error;
        folderExisted = std::filesystem::exists(this->file.parent_path(), error);
        if (std::filesystem::exists(this->file, error)) {
            hasBackup = MoveFileExW(this->file.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
            Require(hasBackup, "the existing state file could not be put aside");
        }
        std::filesystem::create_directories(this->file.parent_path(), error);
    }

    ~StateFileGuard() {
        std::error_code error;
        if (!folderExisted) {
            std::filesystem::remove_all(file.parent_path(), error);
            return;
        }
        std::filesystem::remove(file, error);
        if (hasBackup && !MoveFileExW(backup.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            std::fprintf(stderr, "the state file could not be put back; it is at %s\n",
                         Narrow(backup.native()).c_str());
        }
    }

    StateFileGuard(const StateFileGuard&) = delete;
    StateFileGuard& operator=(const StateFileGuard&) = delete;

private:
    std::filesystem::path file;
    std::filesystem::path backup;
    bool folderExisted = false;
    bool hasBackup = false;
};

}  // namespace benchmark_session
