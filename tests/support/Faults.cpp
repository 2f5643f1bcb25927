/*
 * Makes reads and writes fail at a chosen byte, through a process-wide limit or through wrappers
 * around a source and a memory sink.
 */
#include "tests/support/Faults.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace korvane::test {

ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Ignored before the limit is lowered, so that no write meets the new limit with the default
    // action in place.
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved_;
    // Only the soft limit moves; an unprivileged process could not raise a lowered hard limit
    // again.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    (void)std::signal(SIGXFSZ, savedHandler_);
}

std::int64_t ShrinkingSource::ReadAt(std::int64_t offset, void* buffer, std::size_t size) {
    if (shrunk_ && failInstead_) {
        error_ = EIO;
        return -1;
    }
    const std::int64_t limit = shrunk_ ? shrinkAt_ : inner_.Size();
    const std::int64_t wanted =
        std::clamp<std::int64_t>(limit - offset, 0, static_cast<std::int64_t>(size));
    const std::int64_t got = inner_.ReadAt(offset, buffer, static_cast<std::size_t>(wanted));
    // Set after the read, so the read that reaches shrinkAt_ still gets its bytes. With shrinkAt_
    // 100, 50 bytes at 60 arrive whole; the next read at 110 gets 0.
    if (offset + static_cast<std::int64_t>(size) >= shrinkAt_) {
        shrunk_ = true;
    }
    return got;
}

bool FailingSink::Write(const void* buffer, std::size_t size) {
    const auto held = static_cast<std::int64_t>(held_.Bytes().size());
    // With failAt_ 10 and 8 bytes held, a write of 5 keeps 2 and fails.
    const std::int64_t fits =
        std::clamp<std::int64_t>(failAt_ - held, 0, static_cast<std::int64_t>(size));
    held_.Write(buffer, static_cast<std::size_t>(fits));
    if (fits < static_cast<std::int64_t>(size)) {
        error_ = ENOSPC;
        return false;
    }
    return true;
}

}  // namespace korvane::test
