// Writing markers into a WAV file on disk: in place, or into a new copy.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/Failure.h"
#include "engine/MarkerWriter.h"
#include "engine/OpenWav.h"

namespace korvane {

namespace {

constexpr const char* kCanNotWriteMarkers = "Can not write the markers into the WAV file!";
constexpr std::size_t kCopyBuffer = std::size_t{1} << 20;

// Symbolic links are resolved first, so the folder checked is the one that really holds the file
// and not the one holding the link. When that fails the path is taken as given; a bare name such
// as "a.wav" then has no parent and yields ".".
std::string FolderOf(const std::string& path) {
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error) {
        real = path;
    }
    const std::filesystem::path folder = real.parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// A file, its folder or its file system that says it is read-only is refused before anything.
Failure CheckWritable(const std::string& path) {
    // Links are followed here, so the mode bits are those of the file itself. A default Failure,
    // returned at the end, means nothing stood in the way.
    struct stat file {};
    if (stat(path.c_str(), &file) != 0) {
        return {ErrorCode::kCanNotOpenSource, path, errno};
    }
    // Refused when nobody at all has write permission. Opening alone would not tell, since a
    // privileged user may open such a file for writing. A file writable for some other user passes
    // here and is left to open to reject.
    if ((file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return {ErrorCode::kRefused, path, 0,
                "The WAV file is read-only, its markers can not be written!"};
    }
    const std::string folder = FolderOf(path);
    struct stat folderStatus {};
    // A folder whose status can not be read is no reason to refuse; the same goes for the file
    // system below.
    if (stat(folder.c_str(), &folderStatus) == 0 &&
        (folderStatus.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return {ErrorCode::kRefused, folder, 0,
                "The folder of the WAV file is read-only, its markers can not be written!"};
    }
    struct statvfs system {};
    if (statvfs(path.c_str(), &system) == 0 && (system.f_flag & ST_RDONLY) != 0) {
        return {ErrorCode::kRefused, path, EROFS,
                "The WAV file lies on a read-only file system, its markers can not be written!"};
    }
    return {};
}

// The markers written into the open file fd, which holds the bytes of wav.
Failure WriteInto(int fd, const OpenedWav& wav, const std::vector<WavMarker>& markers,
                  const std::string& path) {
    DescriptorMarkerFile file(fd);
    WavMarkers old;
    // The old markers are read through fd itself, so when a copy is written they come from the
    // copy, at the offsets the plan will change.
    if (!ReadWavMarkers(file, wav.layout, wav.dataEnd, old)) {
        return {ErrorCode::kCanNotReadSource, path, file.SystemError()};
    }
    // Every marker is checked before the first write, so one bad marker leaves the file untouched.
    // With 1000 frames a point at 1000 is accepted, while a region from 900 to 1001 is refused.
    for (const WavMarker& marker : markers) {
        if (marker.firstFrame < 0 || marker.endFrame < marker.firstFrame ||
            marker.endFrame > wav.totalFrames) {
            return {ErrorCode::kRefused, path, 0,
                    "A marker lies outside the sample data, no marker is written!"};
        }
    }
    // Planning works on memory alone, so a refusal still comes before any change. A plan without
    // steps, as for no markers in a file that has none to clear, succeeds without writing.
    const MarkerWritePlan plan = PlanMarkerWrite(wav.layout, old, markers, file.Size());
    if (!plan.refusal.empty()) {
        return {ErrorCode::kRefused, path, 0, plan.refusal};
    }
    if (!ApplyMarkerWrites(file, plan)) {
        return {ErrorCode::kCanNotWriteOutput, path, file.SystemError(), kCanNotWriteMarkers};
    }
    return {};
}

// Device and inode together identify a file whatever its path. If either status can not be read
// the answer is false, which makes the caller refuse.
bool SameFile(int a, int b) {
    struct stat first {};
    struct stat second {};
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Copies every byte of from into to (both at offset 0); false with errno set.
bool CopyBytes(int from, int to, std::int64_t size) {
    std::int64_t done = 0;
    bool systemCopies = true;
    std::vector<char> buffer;
    while (done < size) {
        // One request asks for 1 GiB at most; the loop also takes up short copies by going on from
        // done.
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size - done, 1 << 30));
        if (systemCopies) {
            // Explicit offsets leave both descriptors' own file positions alone, so the buffered
            // way below can go on at the same done.
            loff_t in = done;
            loff_t out = done;
            const ssize_t copied = copy_file_range(from, &in, to, &out, want, 0);
            if (copied > 0) {
                done += copied;
                continue;
            }
            // Zero bytes before size is reached means the source has become shorter; errno says
            // nothing then, so EIO is set. The four listed errors mean that this call does not
            // serve these files, and anything else ends the copy.
            if (copied == 0 ||
                (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)) {
                if (copied == 0) {
                    errno = EIO;
                }
                return false;
            }
            // From here on the rest goes through the buffer, and the system call is not tried
            // again. Bytes copied so far are kept.
            systemCopies = false;
        }
        buffer.resize(kCopyBuffer);
        const std::int64_t got = ReadFileAt(from, done, buffer.data(), buffer.size());
        if (got <= 0) {
            // An early end of the source is again reported as EIO, since a read of zero bytes sets
            // no errno.
            errno = got == 0 ? EIO : errno;
            return false;
        }
        DescriptorMarkerFile out(to);
        if (!out.WriteAt(done, buffer.data(), static_cast<std::size_t>(got))) {
            // The writer keeps its error to itself, while the callers of CopyBytes look in errno.
            errno = out.SystemError();
            return false;
        }
        done += got;
    }
    return true;
}

// Gives the finished file at temporary the name copy, never replacing a file of that name.
Failure TakeName(const std::string& temporary, const std::string& copy) {
    // A link fails when the name is taken, in one step with the check, whereas rename would
    // replace the file. Afterwards the temporary name is dropped and the data stays under the new
    // one.
    if (link(temporary.c_str(), copy.c_str()) == 0) {
        (void)unlink(temporary.c_str());
        return {};
    }
    const int error = errno;
    struct stat existing {};
    // The second test catches a taken name where the file system gave another error than EEXIST,
    // and so keeps the rename below from replacing it.
    if (error == EEXIST || lstat(copy.c_str(), &existing) == 0) {
        return {ErrorCode::kRefused, copy, EEXIST, "The copy exists already, it is not replaced!"};
    }
    // File systems without links (FAT) take the name by a rename, checked right before.
    if ((error == EPERM || error == EOPNOTSUPP) && rename(temporary.c_str(), copy.c_str()) == 0) {
        return {};
    }
    return {ErrorCode::kCanNotWriteOutput, copy, error, "Can not write the copy of the WAV file!"};
}

}  // namespace

Failure WriteMarkersInPlace(const std::string& path, const std::vector<WavMarker>& markers) {
    const OpenWavResult opened = OpenWav(path);
    if (opened.failure) {
        return {opened.failure.code, path, opened.failure.systemError};
    }
    if (Failure failure = CheckWritable(path)) {
        return failure;
    }
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return {ErrorCode::kCanNotOpenOutput, path, errno,
                "Can not open the WAV file for writing!"};
    }
    Failure failure;
    // The layout was read through the source's descriptor, but path has been opened anew and may
    // name another file by now, where the planned offsets would hit unrelated bytes.
    if (!SameFile(fd, opened.wav.source->Descriptor())) {
        failure = {ErrorCode::kRefused, path, 0,
                   "The WAV file was replaced while it was read, no marker is written!"};
    } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Two writers at once would both put their chunks at the same end.
        failure = {ErrorCode::kRefused, path, errno,
                   "Markers are being written into the WAV file already, no marker is written!"};
    } else {
        failure = WriteInto(fd, opened.wav, markers, path);
    }
    // Closing also gives up the lock. Its error is reported only if nothing failed earlier, so the
    // first cause is kept.
    if (close(fd) != 0 && !failure) {
        failure = {ErrorCode::kCanNotWriteOutput, path, errno, kCanNotWriteMarkers};
    }
    return failure;
}

Failure WriteMarkersToCopy(const std::string& source, const std::string& copy,
                           const std::vector<WavMarker>& markers) {
    const OpenWavResult opened = OpenWav(source);
    if (opened.failure) {
        return {opened.failure.code, source, opened.failure.systemError};
    }
    struct stat existing {};
    // lstat also sees a dangling link as a taken name. This early test spares a useless copy;
    // TakeName decides again at the end.
    if (lstat(copy.c_str(), &existing) == 0) {
        return {ErrorCode::kRefused, copy, EEXIST, "The copy exists already, it is not replaced!"};
    }
    const std::filesystem::path folder = std::filesystem::path(copy).parent_path();
    // The temporary file lies in the folder of the copy because neither a link nor a rename can
    // cross file systems.
    std::string temporary =
        (folder.empty() ? std::filesystem::path(".") : folder) / ".korvane-markers-XXXXXX";
    // The X characters are overwritten in place, so temporary holds the real name afterwards.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return {ErrorCode::kCanNotWriteOutput, copy, errno,
                "Can not write the copy of the WAV file!"};
    }
    Failure failure;
    // The copy is readable as the source is (a temporary file starts private).
    struct stat status {};
    if (fstat(opened.wav.source->Descriptor(), &status) == 0) {
        (void)fchmod(fd, status.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO));
    }
    if (!CopyBytes(opened.wav.source->Descriptor(), fd, opened.wav.layout.nFileSize)) {
        failure = {ErrorCode::kCanNotWriteOutput, copy, errno,
                   "Can not write the copy of the WAV file!"};
    } else {
        failure = WriteInto(fd, opened.wav, markers, copy);
    }
    if (close(fd) != 0 && !failure) {
        failure = {ErrorCode::kCanNotWriteOutput, copy, errno,
                   "Can not write the copy of the WAV file!"};
    }
    // The final name is given only after markers and close have succeeded, so a half-written copy
    // never appears under it.
    if (!failure) {
        failure = TakeName(temporary, copy);
    }
    // Reached with a failure from any step since the temporary file was made, TakeName included.
    if (failure) {
        (void)unlink(temporary.c_str());
    }
    return failure;
}

}  // namespace korvane
