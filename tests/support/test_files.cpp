/*
 * Filesystem and text helpers for the tests. TemporaryFolder owns a folder with a unique name and
 * deletes it with its contents on destruction. OpenedFile holds a raw Win32 handle on an existing
 * file, with the access and sharing a test chooses, so a test can meet a file that is held open
 * elsewhere. The free functions write, size and read files, find the program's folder where the
 * fixtures are, and convert UTF-8 through MultiByteToWideChar.
 */
#include "support/test_files.h"

#include <windows.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder() {
    // The counter is shared by every folder in the process, and the process id is joined to it, so
    // names do not repeat within one program or across programs running side by side.
    static std::atomic<unsigned> counter{0};
    const fs::path base = fs::temp_directory_path();
    for (;;) {
        fs::path candidate = base / (L"velmora-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                     std::to_wstring(counter++));
        // create_directory returns false when the name already exists, for example when a folder
        // is left from an earlier run that had the same process id; the loop then tries the next
        // number. Other errors throw.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // Errors are ignored so that the destructor never throws.
    fs::remove_all(path_, ignored);
}

std::wstring TemporaryFolder::File(std::wstring_view name) const {
    return (path_ / name).wstring();
}

OpenedFile::OpenedFile(const fs::path& path, unsigned long access, unsigned long sharing)
    : handle_(CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}

OpenedFile::~OpenedFile() {
    Close();
}

bool OpenedFile::IsOpen() const {
    return handle_ != INVALID_HANDLE_VALUE;
}

void OpenedFile::Close() {
    if (IsOpen()) {
        CloseHandle(handle_);
        // The handle is reset so that a later Close, or the destructor, does not close it a second
        // time.
        handle_ = INVALID_HANDLE_VALUE;
    }
}

void WriteFileBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed write leaves the stream in a failed state, so checking the result of flush also
    // covers the write.
    if (!stream.flush()) {
        throw std::runtime_error("cannot write test file");
    }
}

void MakeFileOfSize(const fs::path& path, std::uint64_t size) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot create test file");
    }
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    // Moving the pointer to size and then calling SetEndOfFile sets the file's length; size 0
    // gives an empty file. The handle is closed before the throw so that it is not left open.
    const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    if (!sized) {
        throw std::runtime_error("cannot size test file");
    }
}

std::string ReadFileBytes(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        throw std::runtime_error("cannot open test file");
    }
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

fs::path ExecutableFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // When the path does not fit, GetModuleFileNameW returns the full buffer size, so a length
        // equal to the size means the buffer is doubled and the call retried: 260, then 520, and
        // so on.
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return fs::path(buffer).parent_path();
}

std::wstring Utf8ToWide(std::string_view utf8) {
    // Empty input returns early because MultiByteToWideChar fails when it is given zero input
    // bytes.
    if (utf8.empty()) {
        return {};
    }
    // The first call has no output buffer and returns the number of UTF-16 units needed.
    // MB_ERR_INVALID_CHARS makes it return 0 on malformed input, which is then thrown as an error.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0) {
        throw std::runtime_error("invalid UTF-8 in a test literal");
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

// Works like Utf8ToWide, but a refusal gives nullopt instead of an exception. Empty input is a
// valid empty text here, not a refusal.
std::optional<std::wstring> DecodeUtf8ByPlatform(std::string_view bytes) {
    if (bytes.empty()) {
        return std::wstring();
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (length == 0) {
        return std::nullopt;
    }
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        length);
    return text;
}
