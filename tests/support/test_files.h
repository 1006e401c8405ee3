#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A fresh folder under the system temporary folder, removed with everything in it
// when the value goes out of scope.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The full path of a name inside the folder, as text.
    std::wstring File(std::wstring_view name) const;

private:
    std::filesystem::path path_;
};

// Another program's handle on an existing file, as a sync tool or a virus scanner holds one; closed
// when the value goes out of scope.
class OpenedFile {
public:
    OpenedFile(const std::filesystem::path& path, unsigned long access, unsigned long sharing);
    ~OpenedFile();
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    bool IsOpen() const;
    void Close();

private:
    void* handle_;
};

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);
// A file of size bytes made by moving its end, so that even gigabytes cost neither time nor disk
// (the file is sparse where the platform allows it); it reads as zeros.
void MakeFileOfSize(const std::filesystem::path& path, std::uint64_t size);
std::string ReadFileBytes(const std::filesystem::path& path);

// The folder of the running test program (fixtures are copied beside it).
std::filesystem::path ExecutableFolder();

// UTF-8 text as UTF-16, for readable expectations with non-ASCII text.
std::wstring Utf8ToWide(std::string_view utf8);

// The platform's strict UTF-8 conversion of bytes; nothing when it refuses them.
std::optional<std::wstring> DecodeUtf8ByPlatform(std::string_view bytes);
