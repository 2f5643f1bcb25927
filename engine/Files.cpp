/*
 * Wraps POSIX and stdio calls so that callers get a plain result instead of partial transfers and
 * interrupted calls. ReadAt and WriteAllAt loop until the whole size is moved, and WriteAll is
 * WriteAllAt without an offset.
 */
#include "engine/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace korvane {

void CloseStream::operator()(std::FILE* stream) const {
    // Only ever a stream that was read from: nothing is lost if closing fails.
    (void)std::fclose(stream);
}

StreamPtr OpenForReading(const std::string& path) {
    return StreamPtr(std::fopen(path.c_str(), "rb"));
}

bool FileExists(const std::string& path) {
    // Non-blocking so that a FIFO does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // If fstat fails, the opened path still counts as a file.
    const bool isFolder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    ::close(fd);
    return !isFolder;
}

bool NamesSameFile(const std::string& pathA, const std::string& pathB) {
    struct stat a {};
    struct stat b {};
    // stat follows symbolic links; if either path is missing the answer is false.
    if (::stat(pathA.c_str(), &a) != 0 || ::stat(pathB.c_str(), &b) != 0) {
        return false;
    }
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int OpenOutputFile(const std::string& path) {
    // O_TRUNC empties an existing file at once, so any check on it must come before this call.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

std::int64_t ReadAt(int fd, std::int64_t offset, void* buffer, std::size_t size) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // Bytes read before the error are not reported.
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

bool WriteAll(int fd, const void* buffer, std::size_t size) {
    return WriteAllAt(fd, -1, buffer, size);
}

bool WriteAllAt(int fd, std::int64_t offset, const void* buffer, std::size_t size) {
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        // pwrite leaves the descriptor's position alone, while write moves it on.
        const ssize_t n =
            offset < 0 ? ::write(fd, bytes + done, size - done)
                       : ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too, or the loop could spin without progress.
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace korvane
