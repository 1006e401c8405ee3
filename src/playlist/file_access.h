#pragma once

// File helpers shared by the playlist reader and writer.

#include <windows.h>

#include <string>

// Owns a kernel file handle and closes it when it goes out of scope.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

// The file name without its folder and its last extension ("song" for C:\M\song.mp3).
std::wstring GetFileStem(const std::wstring& path);
