/*
 * Builds a real file system for a test out of an ordinary file, and asks the kernel how much of a
 * file's storage is shared. The constructor goes through privilege check, image, format and mount
 * in that order, and the first step that fails leaves its reason in why_ and the object not ready.
 * The external tools run through RunProgram, whose non-zero result means failure. The destructor
 * undoes whatever was reached.
 */
#include "tests/support/LoopMount.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace korvane::test {

namespace fs = std::filesystem;

// args must hold at least the program's name, which becomes argv[0]. A program that can not be
// started gives -1 or a non-zero exit status, depending on the C library.
int RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) {
        // The pointers borrow from args, which outlives the call; the cast is only there because
        // posix_spawnp takes char* elements.
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    // A signal can interrupt the wait, so EINTR tries again; giving up there would lose the exit
    // status and leave the child unreaped.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    // A child ended by a signal has no exit status and counts as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

LoopMount::LoopMount(const fs::path& folder, const std::vector<std::string>& mkfs,
                     std::uint64_t imageBytes, const std::string& type)
    : image_(folder / "fs.img"), mountPoint_(folder / "mnt") {
    if (::geteuid() != 0) {
        why_ = "mounting a file system image needs root";
        return;
    }
    if (!fs::exists("/dev/loop-control") && !fs::exists("/dev/loop0")) {
        why_ = "no loop devices";
        return;
    }
    {
        const int fd = ::open(image_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // Setting the length writes no data, so a large image takes hardly any disk space until
        // mkfs fills parts of it.
        const bool sized = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(imageBytes)) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        if (!sized) {
            why_ = "can not make the image file";
            return;
        }
    }
    std::vector<std::string> format = mkfs;
    format.push_back(image_.string());
    if (RunProgram(format) != 0) {
        why_ = mkfs.front() + " is missing or failed";
        return;
    }
    fs::create_directory(mountPoint_);
    std::vector<std::string> mount{"mount", "-o", "loop", image_.string(), mountPoint_.string()};
    if (!type.empty()) {
        // Position 1 is just behind the program's name: type "ext4" gives mount -t ext4 -o loop,
        // then the image and the folder.
        mount.insert(mount.begin() + 1, {"-t", type});
    }
    if (RunProgram(mount) != 0) {
        why_ = "mounting a loop device" + (type.empty() ? "" : " as " + type) + " failed";
        return;
    }
    // Set only after mount succeeded, since the destructor unmounts on the strength of it.
    mounted_ = true;
}

LoopMount::~LoopMount() {
    // A loop device set up by mount is freed by umount. A lazy unmount if something still holds
    // the file system, so that no mount outlives the test.
    if (mounted_ && RunProgram({"umount", mountPoint_.string()}) != 0) {
        (void)RunProgram({"umount", "-l", mountPoint_.string()});
    }
    std::error_code ignored;
    // Removes an empty folder only, never a tree, so a file system still mounted there keeps its
    // contents. The error code overload keeps the destructor from throwing.
    fs::remove(mountPoint_, ignored);
    fs::remove(image_, ignored);
}

// Returns 0 too when the file can not be opened or the file system does not support the query.
std::uint64_t SharedBytes(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    constexpr std::size_t kExtents = 256;
    // The kernel's structure ends in an array of extents, so header and array share one buffer.
    std::vector<char> buffer(sizeof(fiemap) + kExtents * sizeof(fiemap_extent));
    std::uint64_t shared = 0;
    std::uint64_t start = 0;
    for (bool last = false; !last;) {
        auto* map = reinterpret_cast<fiemap*>(buffer.data());
        std::memset(map, 0, sizeof(fiemap));
        map->fm_start = start;
        map->fm_length = FIEMAP_MAX_OFFSET - start;
        // Flushes the file first, so that data not yet written out has its extents by the time
        // they are listed.
        map->fm_flags = FIEMAP_FLAG_SYNC;
        map->fm_extent_count = kExtents;
        if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0) {
            break;
        }
        for (std::uint32_t i = 0; i < map->fm_mapped_extents; ++i) {
            const fiemap_extent& extent = map->fm_extents[i];
            if ((extent.fe_flags & FIEMAP_EXTENT_SHARED) != 0) {
                shared += extent.fe_length;
            }
            // After the batch this holds the flag of its final extent. A file of 300 extents takes
            // two calls, 256 and then 44, the second starting where the first batch ended.
            last = (extent.fe_flags & FIEMAP_EXTENT_LAST) != 0;
            start = extent.fe_logical + extent.fe_length;
        }
    }
    ::close(fd);
    return shared;
}

}  // namespace korvane::test
