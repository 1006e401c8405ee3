#include "app_state/state_file.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>

namespace {

constexpr DWORD MaximumChunkSize = 1u << 24;

// Closes a file handle on every way out of the function that opened it.
struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// Strict UTF-8 to UTF-16. A state file is mostly ASCII (keys, indentation, numbers, paths), which
// is widened here directly; only the runs of other bytes go through the platform's conversion. An
// ASCII byte is never part of a longer sequence, so cutting the text there keeps every sequence,
// valid or not, whole inside one run, and the platform refuses exactly what it would refuse in
// the whole text.
std::wstring DecodeUtf8(std::string_view bytes) {
    if (bytes.size() > 2 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    if (bytes.empty()) {
        return {};
    }
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        throw std::runtime_error("State file is too large.");
    }
    // UTF-16 never takes more code units than UTF-8 takes bytes.
    std::wstring text(bytes.size(), L'\0');
    wchar_t* output = text.data();
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t index = 0;
    while (index < size) {
        while (index < size && static_cast<unsigned char>(data[index]) < 0x80) {
            *output++ = static_cast<wchar_t>(data[index++]);
        }
        const std::size_t runStart = index;
        while (index < size && static_cast<unsigned char>(data[index]) >= 0x80) {
            ++index;
        }
        if (index == runStart) {
            break;
        }
        const int runLength = static_cast<int>(index - runStart);
        const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, data + runStart, runLength, nullptr, 0);
        if (length == 0) {
            throw std::runtime_error("State file is not valid UTF-8.");
        }
        if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, data + runStart, runLength, output, length) == 0) {
            throw std::runtime_error("State UTF-8 decoding failed.");
        }
        output += length;
    }
    text.resize(static_cast<std::size_t>(output - text.data()));
    return text;
}

bool WriteAll(HANDLE file, const std::string& bytes) {
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - offset, MaximumChunkSize));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + offset, chunk, &written, nullptr) || written != chunk) {
            return false;
        }
        offset += written;
    }
    return true;
}

// Reads at most size bytes; false when the file cannot be read or holds more than it did when sized.
bool ReadAll(HANDLE file, std::uintmax_t size, std::string& bytes) {
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - offset, MaximumChunkSize));
        DWORD read = 0;
        if (!ReadFile(file, bytes.data() + offset, chunk, &read, nullptr)) {
            return false;
        }
        if (read == 0) {
            break;
        }
        offset += read;
    }
    bytes.resize(offset);
    return true;
}

bool WriteStateFile(const AppState& state, const std::filesystem::path& filePath) {
    std::error_code error;
    const std::filesystem::path folder = filePath.parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, error);
        if (error) {
            return false;
        }
    }
    const std::string bytes = EncodeUtf8(SerializeState(state));
    const std::wstring temporaryPath = filePath.native() + L".tmp";
    const HANDLE opened =
        CreateFileW(temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return false;
    }
    UniqueHandle file(opened);
    // Flushed to the disk before the rename, so a crash right after it cannot leave an empty file.
    const bool written = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
    if (!CloseHandle(file.release()) || !written) {
        return false;
    }
    if (!MoveFileExW(temporaryPath.c_str(), filePath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporaryPath.c_str());
        return false;
    }
    return true;
}

AppStateLoadResult ReportFailure(std::string* failureReason, const char* reason) {
    if (failureReason != nullptr) {
        *failureReason = reason;
    }
    return AppStateLoadResult::Failed;
}

AppStateLoadResult ReadStateFile(const std::filesystem::path& filePath, AppState& state, std::string* failureReason) {
    std::error_code error;
    const bool exists = std::filesystem::exists(filePath, error);
    if (error) {
        return ReportFailure(failureReason, "Failed to check whether the state file exists.");
    }
    if (!exists) {
        return AppStateLoadResult::NotFound;
    }
    const std::uintmax_t size = std::filesystem::file_size(filePath, error);
    if (error) {
        return ReportFailure(failureReason, "Failed to get the size of the state file.");
    }
    if (size > MaximumStateFileSize) {
        return ReportFailure(failureReason, "State file is too large.");
    }
    std::string bytes;
    {
        const HANDLE opened = CreateFileW(filePath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (opened == INVALID_HANDLE_VALUE) {
            return ReportFailure(failureReason, "Failed to open the state file.");
        }
        const UniqueHandle file(opened);
        // One byte beyond the size shows a file that grew past the limit since it was sized.
        if (!ReadAll(file.get(), size + 1, bytes)) {
            return ReportFailure(failureReason, "Failed to read the state file.");
        }
    }
    if (bytes.size() > MaximumStateFileSize) {
        return ReportFailure(failureReason, "State file is too large.");
    }
    std::wstring text = DecodeUtf8(bytes);
    std::string().swap(bytes);
    state = DeserializeState(text);
    return AppStateLoadResult::Loaded;
}

}  // namespace

std::filesystem::path GetAppStateFilePath() {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) {
        return {};
    }
    return std::filesystem::path(folder) / L"Velmora" / L"state.json";
}

bool SaveAppStateToFile(const AppState& state, const std::filesystem::path& filePath) {
    try {
        return WriteStateFile(state, filePath);
    } catch (...) {
        return false;
    }
}

AppStateLoadResult LoadAppStateFromFile(const std::filesystem::path& filePath, AppState& state,
                                        std::string* failureReason) {
    try {
        return ReadStateFile(filePath, state, failureReason);
    } catch (const std::bad_alloc&) {
        return ReportFailure(failureReason, "Out of memory.");
    } catch (const std::exception& error) {
        if (failureReason != nullptr) {
            *failureReason = error.what();
        }
        return AppStateLoadResult::Failed;
    } catch (...) {
        return ReportFailure(failureReason, "Failed to read the state file.");
    }
}

bool SaveAppState(const AppState& state) {
    const std::filesystem::path filePath = GetAppStateFilePath();
    return !filePath.empty() && SaveAppStateToFile(state, filePath);
}

AppStateLoadResult LoadAppState(AppState& state) {
    const std::filesystem::path filePath = GetAppStateFilePath();
    if (filePath.empty()) {
        return AppStateLoadResult::Failed;
    }
    return LoadAppStateFromFile(filePath, state);
}
