/*
 * Moves bytes between callers and either file descriptors or vectors in memory, behind one source
 * and one sink interface. The free functions repeat pread, write or pwrite until the request is
 * met, the end is reached or an error comes, and the file classes add to them the keeping of errno
 * for SystemError(). A file sink appends at the descriptor's position and patches at explicit
 * offsets, which leave that position alone, so fields can be rewritten between appends. Sharing
 * blocks between files is a shortcut that may be refused: a result of 0 leaves the copying to the
 * caller.
 */
#include "engine/ByteIo.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korvane {

namespace {

// Why what path names (links followed) is not read as a source; kNone for a regular file.
ErrorCode RefusalOfKind(const struct stat& info) {
    if (S_ISREG(info.st_mode)) {
        return ErrorCode::kNone;
    }
    return S_ISDIR(info.st_mode) ? ErrorCode::kSourceIsFolder : ErrorCode::kSourceNotRegular;
}

}  // namespace

std::int64_t ReadFileAt(int fd, std::int64_t offset, void* buffer, std::size_t size) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    // One pread may give less than asked, so the loop goes on behind what has come: asked for 100
    // bytes and given 60, it asks for 40 more at offset + 60.
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes + done, size - done,
                                  static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

int WriteFileAt(int fd, std::int64_t offset, const void* buffer, std::size_t size) {
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        // write() moves the descriptor's position itself, so done is added to the buffer alone;
        // pwrite() leaves the position where it was and needs done added to the offset too.
        const ssize_t n = offset < 0
                              ? ::write(fd, bytes + done, size - done)
                              : ::pwrite(fd, bytes + done, size - done,
                                         static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write of 0 bytes makes no progress: the disk is full.
            return n < 0 ? errno : ENOSPC;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

std::int64_t FileSizeOf(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_size : -1;
}

// --- FileSource ---------------------------------------------------------------------------------

std::unique_ptr<FileSource> FileSource::Open(const std::string& path, Failure& failure) {
    // Cleared first, because the test of failure below decides whether the descriptor is kept.
    failure = {};
    // Non-blocking: a FIFO must not wait for a writer before it can be refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failure = {ErrorCode::kCanNotOpenSource, path, errno};
        return nullptr;
    }
    struct stat info {};
    // The kind is asked of the open descriptor, not of the path, so the file checked is the file
    // read even if the path is renamed meanwhile.
    if (::fstat(fd, &info) != 0) {
        failure = {ErrorCode::kCanNotOpenSource, path, errno};
    } else if (const ErrorCode refused = RefusalOfKind(info); refused != ErrorCode::kNone) {
        failure = {refused, path, 0};
    }
    if (failure) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileSource>(new FileSource(fd));
}

FileSource::~FileSource() {
    // Only ever read from: nothing is lost if closing fails.
    (void)::close(fd_);
}

std::int64_t FileSource::ReadAt(std::int64_t offset, void* buffer, std::size_t size) {
    const std::int64_t got = ReadFileAt(fd_, offset, buffer, size);
    if (got < 0) {
        // A later read that succeeds does not clear this.
        error_ = errno;
    }
    return got;
}

std::int64_t FileSource::Size() {
    const std::int64_t size = FileSizeOf(fd_);
    if (size < 0) {
        error_ = errno;
    }
    return size;
}

// --- FileSink -----------------------------------------------------------------------------------

FileSink::~FileSink() {
    if (fd_ >= 0) {
        (void)::close(fd_);
    }
}

bool FileSink::Write(const void* buffer, std::size_t size) {
    return WriteAllAt(-1, buffer, size);
}

bool FileSink::WriteAt(std::int64_t offset, const void* buffer, std::size_t size) {
    return WriteAllAt(offset, buffer, size);
}

bool FileSink::WriteAllAt(std::int64_t offset, const void* buffer, std::size_t size) {
    const int error = WriteFileAt(fd_, offset, buffer, size);
    if (error != 0) {
        error_ = error;
    }
    return error == 0;
}

std::int64_t FileSink::AppendShared(ByteSource& source, std::int64_t offset, std::int64_t size) {
    const auto* file = dynamic_cast<const FileSource*>(&source);
    if (file == nullptr || size <= 0) {
        return 0;
    }
    // Everything so far was appended with write(): the file's position is its end.
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) {
        return 0;
    }
    if (!cloneRefused_) {
        struct file_clone_range range {};
        range.src_fd = file->Descriptor();
        range.src_offset = static_cast<std::uint64_t>(offset);
        range.src_length = static_cast<std::uint64_t>(size);
        range.dest_offset = static_cast<std::uint64_t>(end);
        if (::ioctl(fd_, FICLONERANGE, &range) == 0) {
            // A clone does not move the file's position, so it is set behind the new bytes for the
            // next write(): an end of 4096 and a size of 8192 give 12288.
            return ::lseek(fd_, end + size, SEEK_SET) == end + size ? size : 0;
        }
        cloneRefused_ = true;
    }
    if (!copyRangeRefused_) {
        // The system advances this copy of the offset, not the source's own position; the null
        // output offset makes it append at the sink's position, which the seek above put at the
        // end.
        off_t from = offset;
        ssize_t copied = 0;
        do {
            copied = ::copy_file_range(file->Descriptor(), &from, fd_, nullptr,
                                       static_cast<std::size_t>(size), 0);
        } while (copied < 0 && errno == EINTR);
        if (copied > 0) {
            return copied;
        }
        // Refused, or the source ended early: the caller's copy finds out which.
        copyRangeRefused_ = true;
    }
    return 0;
}

std::int64_t FileSink::Size() {
    return std::max<std::int64_t>(FileSizeOf(fd_), 0);
}

bool FileSink::Close() {
    const int fd = fd_;
    // Forgotten before close() is tried: Linux frees the descriptor even when close() reports an
    // error, and closing the number again could hit a file opened since.
    fd_ = -1;
    if (::close(fd) != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

// --- Memory -------------------------------------------------------------------------------------

std::int64_t MemorySource::ReadAt(std::int64_t offset, void* buffer, std::size_t size) {
    const auto length = static_cast<std::int64_t>(bytes_.size());
    if (offset < 0 || offset >= length || size == 0) {
        return 0;
    }
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(size), length - offset));
    std::memcpy(buffer, bytes_.data() + offset, count);
    return static_cast<std::int64_t>(count);
}

bool MemorySink::Write(const void* buffer, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    bytes_.insert(bytes_.end(), bytes, bytes + size);
    return true;
}

bool MemorySink::WriteAt(std::int64_t offset, const void* buffer, std::size_t size) {
    // The vector is not grown here: with 44 bytes held, 4 bytes at offset 40 fit and 4 bytes at 41
    // are refused.
    if (offset < 0 || static_cast<std::size_t>(offset) + size > bytes_.size()) {
        return false;
    }
    std::memcpy(bytes_.data() + offset, buffer, size);
    return true;
}

}  // namespace korvane
