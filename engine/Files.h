#pragma once

// Small POSIX file helpers shared by the probe, the piece writer and the cut commands.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace korvane {

struct CloseStream {
    void operator()(std::FILE* stream) const;
};
using StreamPtr = std::unique_ptr<std::FILE, CloseStream>;

// Opens path for binary reading; empty when it can not be opened.
StreamPtr OpenForReading(const std::string& path);

// True when path can be opened for reading now. A folder, or a file that can not be read, counts
// as absent.
bool FileExists(const std::string& path);

// True when both paths name one existing file, however reached: another spelling, a symbolic
// link or a hard link (same device and inode).
bool NamesSameFile(const std::string& pathA, const std::string& pathB);

// Opens path for writing, created or truncated, without buffering in between; -1 on failure.
int OpenOutputFile(const std::string& path);

// Reads up to size bytes at offset, fewer only at the end of the file; -1 on a read error.
std::int64_t ReadAt(int fd, std::int64_t offset, void* buffer, std::size_t size);

// Writes all size bytes at the current position; false on any error (a short write included).
bool WriteAll(int fd, const void* buffer, std::size_t size);

// Writes all size bytes at offset (a negative offset: at the current position); false on any
// error.
bool WriteAllAt(int fd, std::int64_t offset, const void* buffer, std::size_t size);

}  // namespace korvane
