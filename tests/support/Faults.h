#pragma once

// Faults made to order: a file-size limit for the whole process, a source that shrinks while it is
// read, and a sink that fails at a given byte.

#include <sys/resource.h>

#include <cstdint>
#include <functional>

#include "engine/ByteIo.h"

namespace korvane::test {

// While it lives, no file of this process may grow past bytes: a write beyond fails with EFBIG
// (the signal that would end the process is ignored meanwhile), as on a full disk.
class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(std::uint64_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

  private:
    struct rlimit saved_ {};
    void (*savedHandler_)(int) = nullptr;
};

// Reads from another source; once a read has reached shrinkAt, the source ends there (as when
// another program truncates the file), or fails with EIO when failInstead is set.
class ShrinkingSource final : public ByteSource {
  public:
    ShrinkingSource(ByteSource& inner, std::int64_t shrinkAt, bool failInstead = false)
        : inner_(inner), shrinkAt_(shrinkAt), failInstead_(failInstead) {}

    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::size_t size) override;
    std::int64_t Size() override { return inner_.Size(); }
    int SystemError() const override { return error_; }

  private:
    ByteSource& inner_;
    std::int64_t shrinkAt_;
    bool failInstead_;
    bool shrunk_ = false;
    int error_ = 0;
};

// Keeps what is written in memory; appending fails once the sink would pass failAt bytes (what
// fits is kept, as a full disk keeps a short write). Patches inside what is held still work.
class FailingSink final : public ByteSink {
  public:
    explicit FailingSink(std::int64_t failAt) : failAt_(failAt) {}

    bool Write(const void* buffer, std::size_t size) override;
    bool WriteAt(std::int64_t offset, const void* buffer, std::size_t size) override {
        return held_.WriteAt(offset, buffer, size);
    }
    std::int64_t Size() override { return held_.Size(); }
    bool Close() override { return true; }
    int SystemError() const override { return error_; }

    const std::vector<std::uint8_t>& Bytes() const { return held_.Bytes(); }

  private:
    MemorySink held_;
    std::int64_t failAt_;
    int error_ = 0;
};

}  // namespace korvane::test
