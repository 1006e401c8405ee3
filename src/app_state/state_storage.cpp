#include "app_state/json_reader.h"
#include "app_state/state_file.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {

constexpr DWORD MaximumChunkSize = 1u << 24;
constexpr char NoLocalAppDataFolder[] = "The local application data folder cannot be determined.";

// Closes a file handle on every way out of the function that opened it.
struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

struct SearchCloser {
    void operator()(HANDLE search) const { FindClose(search); }
};
using UniqueSearch = std::unique_ptr<void, SearchCloser>;

// The file's text after any byte-order mark, checked as strict UTF-8 before any of it is parsed,
// so a file that is not UTF-8 fails as such however its syntax looks.
std::string_view CheckUtf8(std::string_view bytes) {
    if (bytes.size() > 2 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        throw std::runtime_error("State file is too large.");
    }
    if (!IsStrictUtf8(bytes)) {
        throw std::runtime_error("State file is not valid UTF-8.");
    }
    return bytes;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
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

// The bytes of a state file being loaded, in memory of their own, so that the part the parser is
// done with can be given back while the loaded state grows: a load then never holds the whole file
// and the whole state at once.
class LoadedBytes {
public:
    explicit LoadedBytes(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {
        data_ = static_cast<char*>(VirtualAlloc(nullptr, capacity_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (data_ == nullptr) {
            throw std::bad_alloc();
        }
        SYSTEM_INFO system{};
        GetSystemInfo(&system);
        pageSize_ = std::max<std::size_t>(system.dwPageSize, 1);
    }
    ~LoadedBytes() { VirtualFree(data_, 0, MEM_RELEASE); }
    LoadedBytes(const LoadedBytes&) = delete;
    LoadedBytes& operator=(const LoadedBytes&) = delete;

    char* Data() const { return data_; }
    std::size_t Capacity() const { return capacity_; }
    std::size_t Size() const { return size_; }
    void SetSize(std::size_t size) { size_ = size; }

    // Gives back the whole pages before offset, 16 MiB at a time (fewer, larger calls cost less);
    // nothing there is read again.
    void ReleaseBefore(std::size_t offset) {
        constexpr std::size_t ReleaseStep = 16u << 20;
        const std::size_t end = std::min(offset, size_) / pageSize_ * pageSize_;
        if (end >= released_ + ReleaseStep) {
            VirtualFree(data_ + released_, end - released_, MEM_DECOMMIT);
            released_ = end;
        }
    }

private:
    char* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    std::size_t pageSize_ = 4096;
    std::size_t released_ = 0;
};

// Reads until the buffer is full or the file ends; false when the file cannot be read.
bool ReadAll(HANDLE file, LoadedBytes& bytes) {
    std::size_t offset = 0;
    while (offset < bytes.Capacity()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.Capacity() - offset, MaximumChunkSize));
        DWORD read = 0;
        if (!ReadFile(file, bytes.Data() + offset, chunk, &read, nullptr)) {
            return false;
        }
        if (read == 0) {
            break;
        }
        offset += read;
    }
    bytes.SetSize(offset);
    return true;
}

// Records why a save failed; false, for the failing step to return.
bool ReportSaveFailure(AppStateSaveFailure* failure, std::string reason, std::uint32_t systemError = 0) {
    if (failure != nullptr) {
        failure->reason = std::move(reason);
        failure->systemError = systemError;
    }
    return false;
}

// The folder part of a path, cut at its last separator on the text itself: MinGW's filesystem
// library mishandles \\server\share paths.
std::wstring GetFolderText(const std::wstring& filePath) {
    const std::size_t separator = filePath.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : filePath.substr(0, separator);
}

std::wstring GetBackupFolder(const std::filesystem::path& stateFilePath) {
    const std::wstring folder = GetFolderText(stateFilePath.native());
    return folder.empty() ? std::wstring(L"backups") : folder + L"\\backups";
}

void AppendDigits(std::wstring& text, unsigned int value, int width) {
    std::wstring digits;
    for (int index = 0; index < width; ++index, value /= 10) {
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + value % 10));
    }
    text += digits;
}

// YYYY-MM-DD of an instant in local time, with the daylight rule of that date; empty when it
// cannot be converted.
std::wstring GetLocalDate(const FILETIME& instant) {
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    if (!FileTimeToSystemTime(&instant, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) {
        return {};
    }
    std::wstring date;
    AppendDigits(date, local.wYear, 4);
    date += L'-';
    AppendDigits(date, local.wMonth, 2);
    date += L'-';
    AppendDigits(date, local.wDay, 2);
    return date;
}

bool IsDigitText(std::wstring_view text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t unit) { return unit >= L'0' && unit <= L'9'; });
}

unsigned int ReadDigits(std::wstring_view digits) {
    unsigned int value = 0;
    for (const wchar_t unit : digits) {
        value = value * 10 + static_cast<unsigned int>(unit - L'0');
    }
    return value;
}

bool IsLeapYear(unsigned int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// state-YYYY-MM-DD.json with a date that exists, the name of a daily backup. A name such as
// state-2026-13-45.json was never made by a save, so it is no backup and is never removed.
bool IsBackupName(std::wstring_view name) {
    if (name.size() != 21 || name.substr(0, 6) != L"state-" || !IsDigitText(name.substr(6, 4)) ||
        name[10] != L'-' || !IsDigitText(name.substr(11, 2)) || name[13] != L'-' ||
        !IsDigitText(name.substr(14, 2)) || name.substr(16) != L".json") {
        return false;
    }
    static constexpr unsigned int DaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const unsigned int year = ReadDigits(name.substr(6, 4));
    const unsigned int month = ReadDigits(name.substr(11, 2));
    const unsigned int day = ReadDigits(name.substr(14, 2));
    if (year == 0 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    return day <= DaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

// The date part of a backup's name, which orders backups as their dates do.
std::wstring_view GetBackupDate(const std::filesystem::path& backup) {
    const std::wstring_view path = backup.native();
    return path.substr(path.size() - 15, 10);
}

// Removes the oldest backups beyond KeptStateBackupCount among those dated today or earlier; made,
// the backup just made, always stays. A backup dated after today comes from a clock that was set
// wrong (or went back since), so it neither counts nor goes: it must not push out today's.
void RemoveOldBackups(const std::filesystem::path& filePath, const std::wstring& made) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const std::wstring today = GetLocalDate(now);
    if (today.empty()) {
        return;
    }
    const std::wstring_view madeDate = std::wstring_view(made).substr(made.size() - 15, 10);
    std::size_t counted = madeDate <= today ? 1 : 0;
    for (const std::filesystem::path& backup : FindStateBackups(filePath)) {
        const std::wstring_view date = GetBackupDate(backup);
        if (date > today || date == madeDate) {
            continue;
        }
        if (counted < KeptStateBackupCount) {
            ++counted;
        } else {
            DeleteFileW(backup.c_str());
        }
    }
}

// Keeps the state file that a save is about to replace, as SaveAppStateToFileWithBackup describes.
// Every failure ends the attempt quietly.
void KeepDailyBackup(const std::filesystem::path& filePath) {
    WIN32_FILE_ATTRIBUTE_DATA existing{};
    if (!GetFileAttributesExW(filePath.c_str(), GetFileExInfoStandard, &existing) ||
        (existing.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return;
    }
    const std::wstring date = GetLocalDate(existing.ftLastWriteTime);
    if (date.empty()) {
        return;
    }
    const std::wstring folder = GetBackupFolder(filePath);
    const std::wstring backup = folder + L"\\state-" + date + L".json";
    if (GetFileAttributesW(backup.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return;
    }
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return;
    }
    // Copied under a working name and then named, so a copy cut short is never taken for a backup;
    // the next copy overwrites what such a one leaves.
    const std::wstring copying = folder + L"\\backup.tmp";
    if (!CopyFileW(filePath.c_str(), copying.c_str(), FALSE) ||
        !MoveFileExW(copying.c_str(), backup.c_str(), MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(copying.c_str());
        return;
    }
    RemoveOldBackups(filePath, backup);
}

bool WriteStateFile(const AppState& state, const std::filesystem::path& filePath, bool keepBackup,
                    AppStateSaveFailure* failure) {
    std::error_code error;
    const std::filesystem::path folder = filePath.parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, error);
        if (error) {
            return ReportSaveFailure(failure, "Failed to create the state folder.");
        }
    }
    const std::wstring temporaryPath = filePath.native() + L".tmp";
    const HANDLE opened =
        CreateFileW(temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return ReportSaveFailure(failure, "Failed to create the temporary state file.", GetLastError());
    }
    UniqueHandle file(opened);
    // Written as it is made, so a large library is never held twice in memory during a save, and
    // counted as it goes: a file that a load would refuse is never finished, so it never replaces
    // the old one. Flushed to the disk before the rename, so a crash right after it cannot leave
    // an empty file.
    std::string reason;
    DWORD systemError = 0;
    const auto noteWriteFailure = [&] {
        reason = "Failed to write the temporary state file.";
        systemError = GetLastError();
    };
    try {
        std::uint64_t size = 0;
        WriteUtf8State(state, [&](std::string_view piece) {
            size += piece.size();
            if (size > MaximumStateFileSize) {
                static_assert(MaximumStateFileSize == 2147483647, "the sentence names the limit");
                reason = "The library is too large to save: the state file would be larger than 2147483647 bytes.";
                return false;
            }
            if (!WriteAll(file.get(), piece)) {
                noteWriteFailure();
                return false;
            }
            return true;
        });
        if (!FlushFileBuffers(file.get())) {
            noteWriteFailure();
        }
    } catch (const std::bad_alloc&) {
        reason = "Out of memory.";
    } catch (const std::exception& thrown) {
        // The writer's own sentence, unless the sink already said why it stopped.
        if (reason.empty()) {
            reason = thrown.what();
        }
    }
    if (!CloseHandle(file.release()) && reason.empty()) {
        noteWriteFailure();
    }
    if (!reason.empty()) {
        DeleteFileW(temporaryPath.c_str());
        return ReportSaveFailure(failure, std::move(reason), systemError);
    }
    if (keepBackup) {
        // Only now that the new file is complete, so a save that fails earlier copies nothing.
        try {
            KeepDailyBackup(filePath);
        } catch (...) {
            // Out of memory for a path: the save goes on without its backup.
        }
    }
    if (!MoveFileExW(temporaryPath.c_str(), filePath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD moveError = GetLastError();
        DeleteFileW(temporaryPath.c_str());
        return ReportSaveFailure(failure, "Failed to replace the state file.", moveError);
    }
    return true;
}

bool SaveStateFile(const AppState& state, const std::filesystem::path& filePath, bool keepBackup,
                   AppStateSaveFailure* failure) {
    try {
        return WriteStateFile(state, filePath, keepBackup, failure);
    } catch (const std::bad_alloc&) {
        return ReportSaveFailure(failure, "Out of memory.");
    } catch (...) {
        return ReportSaveFailure(failure, "Failed to save the state file.");
    }
}

AppStateLoadResult ReportFailure(std::string* failureReason, const char* reason) {
    if (failureReason != nullptr) {
        *failureReason = reason;
    }
    return AppStateLoadResult::Failed;
}

AppStateLoadResult ReadStateFile(const std::filesystem::path& filePath, AppState& state, std::string* failureReason,
                                 std::vector<DroppedStateMember>* dropped) {
    std::error_code error;
    const bool exists = std::filesystem::exists(filePath, error);
    if (error) {
        return ReportFailure(failureReason, "Failed to check whether the state file exists.");
    }
    if (!exists) {
        return AppStateLoadResult::NotFound;
    }
    if (std::filesystem::is_directory(filePath, error)) {
        return ReportFailure(failureReason, "The state file is a folder.");
    }
    const std::uintmax_t size = std::filesystem::file_size(filePath, error);
    if (error) {
        return ReportFailure(failureReason, "Failed to get the size of the state file.");
    }
    if (size > MaximumStateFileSize) {
        return ReportFailure(failureReason, "State file is too large.");
    }
    const HANDLE opened = CreateFileW(filePath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return ReportFailure(failureReason, "Failed to open the state file.");
    }
    UniqueHandle file(opened);
    // One byte beyond the size shows a file that grew past the limit since it was sized.
    LoadedBytes bytes(static_cast<std::size_t>(size + 1));
    if (!ReadAll(file.get(), bytes)) {
        return ReportFailure(failureReason, "Failed to read the state file.");
    }
    file.reset();
    if (bytes.Size() > MaximumStateFileSize) {
        return ReportFailure(failureReason, "State file is too large.");
    }
    const std::string_view text = CheckUtf8(std::string_view(bytes.Data(), bytes.Size()));
    const std::size_t textStart = static_cast<std::size_t>(text.data() - bytes.Data());
    std::vector<DroppedStateMember> droppedHere;
    state = DeserializeUtf8State(
        text, [&bytes, textStart](std::size_t consumed) { bytes.ReleaseBefore(textStart + consumed); },
        &droppedHere);
    if (dropped != nullptr) {
        *dropped = std::move(droppedHere);
    }
    return AppStateLoadResult::Loaded;
}

// Empty while the state lives in the user's local application data folder.
std::filesystem::path chosenStateFolder;

}  // namespace

void SetAppStateFolder(const std::filesystem::path& folder) {
    chosenStateFolder = folder;
}

std::filesystem::path GetAppStateFilePath() {
    if (!chosenStateFolder.empty()) {
        return chosenStateFolder / L"state.json";
    }
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) {
        return {};
    }
    return std::filesystem::path(folder) / L"Velmora" / L"state.json";
}

bool SaveAppStateToFile(const AppState& state, const std::filesystem::path& filePath, AppStateSaveFailure* failure) {
    return SaveStateFile(state, filePath, false, failure);
}

bool SaveAppStateToFileWithBackup(const AppState& state, const std::filesystem::path& filePath,
                                  AppStateSaveFailure* failure) {
    return SaveStateFile(state, filePath, true, failure);
}

std::vector<std::filesystem::path> FindStateBackups(const std::filesystem::path& stateFilePath) {
    std::vector<std::filesystem::path> backups;
    try {
        const std::wstring folder = GetBackupFolder(stateFilePath);
        WIN32_FIND_DATAW found{};
        const HANDLE opened = FindFirstFileW((folder + L"\\state-*.json").c_str(), &found);
        if (opened == INVALID_HANDLE_VALUE) {
            return backups;
        }
        const UniqueSearch search(opened);
        std::vector<std::wstring> names;
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && IsBackupName(found.cFileName)) {
                names.emplace_back(found.cFileName);
            }
        } while (FindNextFileW(search.get(), &found));
        // The date is the name's only variable part, and fixed in width, so the names sort by date.
        std::sort(names.begin(), names.end(), std::greater<>());
        for (const std::wstring& name : names) {
            backups.emplace_back(folder + L"\\" + name);
        }
    } catch (...) {
        backups.clear();
    }
    return backups;
}

AppStateLoadResult LoadAppStateFromFile(const std::filesystem::path& filePath, AppState& state,
                                        std::string* failureReason, std::vector<DroppedStateMember>* dropped) {
    try {
        return ReadStateFile(filePath, state, failureReason, dropped);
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

bool SaveAppState(const AppState& state, AppStateSaveFailure* failure) {
    const std::filesystem::path filePath = GetAppStateFilePath();
    if (filePath.empty()) {
        return ReportSaveFailure(failure, NoLocalAppDataFolder);
    }
    return SaveAppStateToFileWithBackup(state, filePath, failure);
}

AppStateLoadResult LoadAppState(AppState& state, std::string* failureReason,
                                std::vector<DroppedStateMember>* dropped) {
    const std::filesystem::path filePath = GetAppStateFilePath();
    if (filePath.empty()) {
        return ReportFailure(failureReason, NoLocalAppDataFolder);
    }
    return LoadAppStateFromFile(filePath, state, failureReason, dropped);
}
