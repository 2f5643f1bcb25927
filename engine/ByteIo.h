#pragma once

// Where the engine reads and writes bytes: a source read at offsets and a sink written front to
// back and patched at offsets. Files are one implementation, memory another, so that tests and
// fuzzers can feed any bytes and inject any fault without touching the disk.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Failure.h"

namespace korvane {

class ByteSource {
  public:
    virtual ~ByteSource() = default;

    // Reads up to size bytes at offset into buffer: fewer only at the end of the source, -1 on a
    // read error (SystemError() then tells why).
    virtual std::int64_t ReadAt(std::int64_t offset, void* buffer, std::size_t size) = 0;
    // The source's size now; -1 when it can not be measured.
    virtual std::int64_t Size() = 0;
    // The system's error number of the last failure, 0 when there is none to tell.
    virtual int SystemError() const { return 0; }
};

class ByteSink {
  public:
    virtual ~ByteSink() = default;

    // Appends size bytes; false on any error, a short write included.
    virtual bool Write(const void* buffer, std::size_t size) = 0;
    // Overwrites size bytes at offset, which lies inside what was written; false on any error.
    virtual bool WriteAt(std::int64_t offset, const void* buffer, std::size_t size) = 0;
    // Appends up to size bytes of source from offset by sharing the source's disk blocks (or by a
    // copy the system makes itself); offset, size and the sink's end lie on the file system's
    // block boundaries. Returns the bytes appended: 0 where the sink or the system refuses, and
    // the caller copies them instead.
    virtual std::int64_t AppendShared(ByteSource& source, std::int64_t offset, std::int64_t size) {
        (void)source;
        (void)offset;
        (void)size;
        return 0;
    }
    // How many bytes the sink holds now (a failed write may have left part of its bytes).
    virtual std::int64_t Size() = 0;
    // Finishes the sink; false when the last writes failed only now (some file systems tell then).
    virtual bool Close() = 0;
    virtual int SystemError() const { return 0; }
};

// Reads up to size bytes at offset; fewer only at the end; -1 on a read error. EINTR is retried.
std::int64_t ReadFileAt(int fd, std::int64_t offset, void* buffer, std::size_t size);
// Writes all size bytes at offset (at the file's position where offset is negative), retrying
// EINTR: 0 when every byte is in, else the error number (ENOSPC where a write took no byte).
int WriteFileAt(int fd, std::int64_t offset, const void* buffer, std::size_t size);
// The size of the file open as fd; -1 on an error (errno tells why).
std::int64_t FileSizeOf(int fd);

// --- Files --------------------------------------------------------------------------------------

class FileSource final : public ByteSource {
  public:
    // Opens path for reading without ever blocking (a FIFO does not wait for a writer); only a
    // regular file, or a link to one, is opened. Null otherwise, with failure saying why:
    // kSourceIsFolder, kSourceNotRegular (a device, FIFO or socket) or kCanNotOpenSource.
    static std::unique_ptr<FileSource> Open(const std::string& path, Failure& failure);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::size_t size) override;
    std::int64_t Size() override;
    int SystemError() const override { return error_.load(std::memory_order_relaxed); }
    int Descriptor() const { return fd_; }

  private:
    explicit FileSource(int fd) : fd_(fd) {}
    int fd_;
    // Reads may come from several threads at once (the window's cut beside the level summary).
    std::atomic<int> error_{0};
};

class FileSink final : public ByteSink {
  public:
    // Takes over fd, a regular file open for writing and positioned at its end (a new file is
    // empty: nothing to truncate).
    static std::unique_ptr<FileSink> Adopt(int fd) {
        return std::unique_ptr<FileSink>(new FileSink(fd));
    }
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    bool Write(const void* buffer, std::size_t size) override;
    bool WriteAt(std::int64_t offset, const void* buffer, std::size_t size) override;
    // Clones the blocks (FICLONERANGE) where the file system shares extents, else lets the
    // system copy them (copy_file_range); each is tried until it is first refused.
    std::int64_t AppendShared(ByteSource& source, std::int64_t offset, std::int64_t size) override;
    std::int64_t Size() override;
    bool Close() override;
    int SystemError() const override { return error_; }
    int Descriptor() const { return fd_; }

  private:
    explicit FileSink(int fd) : fd_(fd) {}
    bool WriteAllAt(std::int64_t offset, const void* buffer, std::size_t size);
    int fd_;
    int error_ = 0;
    bool cloneRefused_ = false;
    bool copyRangeRefused_ = false;
};

// --- Memory -------------------------------------------------------------------------------------

class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::size_t size) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }

    std::vector<std::uint8_t>& Bytes() { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

class MemorySink final : public ByteSink {
  public:
    bool Write(const void* buffer, std::size_t size) override;
    bool WriteAt(std::int64_t offset, const void* buffer, std::size_t size) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
    bool Close() override { return true; }

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace korvane
