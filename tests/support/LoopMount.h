#pragma once

// A file system of a given type in an image file, mounted on a loop device for one test and
// unmounted again (which frees the loop device) however the test ends. Needs root, the file
// system's mkfs program and loop devices; where any is missing the mount is not ready and says why.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korvane::test {

// Runs a program found on PATH with args (no shell), its output discarded; its exit status, or -1.
int RunProgram(const std::vector<std::string>& args);

class LoopMount {
  public:
    // Makes an image of imageBytes (sparse) in folder, formats it with mkfs (the image's path is
    // appended to it) and mounts it, as the type given where there is one (a user-space driver's,
    // such as exfat-fuse).
    LoopMount(const std::filesystem::path& folder, const std::vector<std::string>& mkfs,
              std::uint64_t imageBytes, const std::string& type = {});
    ~LoopMount();
    LoopMount(const LoopMount&) = delete;
    LoopMount& operator=(const LoopMount&) = delete;

    bool Ready() const { return mounted_; }
    const std::string& WhyNotReady() const { return why_; }
    const std::filesystem::path& path() const { return mountPoint_; }

  private:
    std::filesystem::path image_;
    std::filesystem::path mountPoint_;
    bool mounted_ = false;
    std::string why_;
};

// Bytes of path's extents that the file system marks as shared with another file.
std::uint64_t SharedBytes(const std::filesystem::path& path);

}  // namespace korvane::test
