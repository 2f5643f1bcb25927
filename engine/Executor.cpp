// The executor: checks every output of a plan, then writes each piece aside and renames it in.

#include "engine/Executor.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/CaseFolding.h"
#include "engine/Messages.h"
#include "engine/Paths.h"
#include "engine/PieceHeader.h"
#include "engine/PieceMetadata.h"
#include "engine/PieceWriter.h"

namespace korvane {

namespace {

// Links followed at one output path before it is refused as a loop (the system's own limit).
constexpr int kMostLinks = 40;
constexpr int kMostTemporaryNames = 100;
// Of a piece's name, in its temporary name: room for the dot and the suffix within 255 bytes.
constexpr std::size_t kLongestNameKept = 200;

// An open folder descriptor, closed when it goes.
class Folder {
  public:
    Folder() = default;
    explicit Folder(int fd) : fd_(fd) {}
    ~Folder() {
        if (fd_ >= 0) {
            (void)::close(fd_);
        }
    }
    Folder(Folder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Folder& operator=(Folder&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

// The folders a plan writes into, each opened once however many pieces go there (a plan of
// thousands of pieces must not hold thousands of descriptors).
using Folders = std::map<std::string, std::shared_ptr<Folder>>;

// Where one piece goes: its folder, open, and its name there.
struct Output {
    std::shared_ptr<Folder> folder;
    std::string name;
    bool exists = false;
    mode_t mode = 0;  // the existing file's
    // What it is: the existing file's device and inode, or the folder's and the name.
    dev_t device = 0;
    ino_t inode = 0;
    bool byName = false;
};

bool SameOutput(const Output& a, const Output& b) {
    return a.device == b.device && a.inode == b.inode && a.byName == b.byName &&
           (!a.byName || a.name == b.name);
}

// The folder part of path ("." without one) and the name after its last "/".
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    folder = FolderOf(path);
    name = EntryNameOf(path);
}

// Follows a link at path to what it names, as the system would when opening it: a relative
// target is read from the link's folder. Nothing is normalised by text: the system resolves each
// "..", after the links before it.
Failure FollowLinks(const std::string& given, std::string& path) {
    path = given;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return {};
        }
        if (hops == kMostLinks) {
            return {ErrorCode::kCanNotOpenOutput, given, ELOOP};
        }
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
        if (length < 0) {
            return {ErrorCode::kCanNotOpenOutput, given, errno};
        }
        const std::string text(target.data(), static_cast<std::size_t>(length));
        std::string folder;
        std::string name;
        SplitPath(path, folder, name);
        if (!text.empty() && text.front() == '/') {
            path = text;
        } else {
            path = std::move(folder);
            path += '/';
            path += text;
        }
    }
}

Failure ResolveOutput(const std::string& given, const struct stat& source, bool folderToBeMade,
                      Folders& folders, Output& output) {
    if (given.empty()) {
        return {ErrorCode::kOutputFolderEmpty, given, 0};
    }
    std::string path;
    if (Failure failure = FollowLinks(given, path)) {
        return failure;
    }
    std::string folderPath;
    SplitPath(path, folderPath, output.name);
    std::shared_ptr<Folder>& opened = folders[folderPath];
    if (!opened) {
        const int fd = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && folderToBeMade) {
            // A folder that the cut makes first: its pieces are new files, told apart by name.
            folders.erase(folderPath);
            output.byName = true;
            return {};
        }
        if (fd < 0) {
            const int error = errno;
            folders.erase(folderPath);
            return {
                error == ENOENT ? ErrorCode::kOutputFolderMissing : ErrorCode::kCanNotOpenOutput,
                given, error == ENOENT ? 0 : error};
        }
        opened = std::make_shared<Folder>(fd);
    }
    output.folder = opened;
    const int folder = opened->fd();
    // A name of nothing, "." or ".." names the folder itself.
    if (output.name.empty() || output.name == "." || output.name == "..") {
        return {ErrorCode::kOutputNotRegular, given, 0};
    }
    struct stat info {};
    if (::fstatat(folder, output.name.c_str(), &info, 0) == 0) {
        if (!S_ISREG(info.st_mode)) {
            return {ErrorCode::kOutputNotRegular, given, 0};
        }
        if (info.st_dev == source.st_dev && info.st_ino == source.st_ino) {
            return {ErrorCode::kOutputIsSource, given, 0};
        }
        output.exists = true;
        output.mode = info.st_mode;
        output.device = info.st_dev;
        output.inode = info.st_ino;
        return {};
    }
    if (errno != ENOENT) {
        return {ErrorCode::kCanNotOpenOutput, given, errno};
    }
    if (::fstat(folder, &info) != 0) {
        return {ErrorCode::kCanNotOpenOutput, given, errno};
    }
    output.device = info.st_dev;
    output.inode = info.st_ino;
    output.byName = true;
    return {};
}

std::uint64_t RandomNumber() {
    std::uint64_t value = 0;
    if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
        static std::uint64_t counter = 0;
        value = static_cast<std::uint64_t>(::getpid()) << 32 ^ ++counter;
    }
    return value;
}

// A hidden name beside name, no longer than a file name may be.
std::string TemporaryName(const std::string& name) {
    char suffix[32];
    (void)std::snprintf(suffix, sizeof suffix, ".%016llx.part",
                        static_cast<unsigned long long>(RandomNumber()));
    return "." + name.substr(0, kLongestNameKept) + suffix;
}

// A file being written aside: an unnamed O_TMPFILE, or one under a hidden temporary name.
class PieceFile {
  public:
    PieceFile(const Output& output) : output_(output) {}
    ~PieceFile() { Discard(); }
    PieceFile(const PieceFile&) = delete;
    PieceFile& operator=(const PieceFile&) = delete;

    // Opens it; the system's error number on failure.
    int Open() {
        const int folder = output_.folder->fd();
        int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0) {
            // Not every file system has O_TMPFILE: a hidden name of our own, then.
            for (int tries = 0; fd < 0 && tries < kMostTemporaryNames; ++tries) {
                temporary_ = TemporaryName(output_.name);
                fd = ::openat(folder, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              0666);
                if (fd < 0 && errno != EEXIST) {
                    temporary_.clear();
                    return errno;
                }
            }
            if (fd < 0) {
                temporary_.clear();
                return EEXIST;
            }
        }
        sink_ = FileSink::Adopt(fd);
        if (output_.exists) {
            // The replaced file's permissions, as far as the system lets us keep them.
            (void)::fchmod(fd, output_.mode & 07777);
        }
        return 0;
    }

    FileSink& Sink() { return *sink_; }

    // Gives the finished file its name; the system's error number on failure (the file is then
    // discarded and whatever had the name is untouched).
    int Finish() {
        const int folder = output_.folder->fd();
        if (temporary_.empty()) {
            // Linked in under a hidden name first: renaming it over the name is atomic.
            const std::string path = "/proc/self/fd/" + std::to_string(sink_->Descriptor());
            int error = EEXIST;
            for (int tries = 0; error == EEXIST && tries < kMostTemporaryNames; ++tries) {
                const std::string name = TemporaryName(output_.name);
                if (::linkat(sink_->Descriptor(), "", folder, name.c_str(), AT_EMPTY_PATH) == 0 ||
                    ::linkat(AT_FDCWD, path.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) ==
                        0) {
                    temporary_ = name;
                    error = 0;
                } else {
                    error = errno;
                }
            }
            if (error != 0) {
                return error;
            }
        }
        // Some file systems report a failed write only when the file is closed.
        if (!sink_->Close()) {
            return sink_->SystemError();
        }
        // Only a file that was there at the checks (and confirmed, where the plan asks) is
        // replaced: one that took the name since then, or another piece's that the folder takes
        // for this name, is never.
        const int renamed =
            output_.exists
                ? (::renameat(folder, temporary_.c_str(), folder, output_.name.c_str()) == 0
                       ? 0
                       : errno)
                : RenameWithoutReplacing(folder, temporary_, output_.name);
        if (renamed != 0) {
            return renamed;
        }
        temporary_.clear();
        return 0;
    }

    void Discard() {
        sink_.reset();  // an unnamed file goes with its descriptor
        if (!temporary_.empty()) {
            (void)::unlinkat(output_.folder->fd(), temporary_.c_str(), 0);
            temporary_.clear();
        }
    }

  private:
    const Output& output_;
    std::unique_ptr<FileSink> sink_;
    std::string temporary_;
};

std::int64_t PieceSampleBytes(const PlannedPiece& piece, const WavLayout& layout) {
    return piece.bytes.nEnd - std::max(piece.bytes.nStart, layout.nHeaderSize);
}

// Asks about every existing output; the first No refuses the cut.
Failure ConfirmReplacing(const std::vector<std::string>& paths, const std::vector<Output>& outputs,
                         const CutHooks& hooks) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (outputs[i].exists && !(hooks.confirmReplace && hooks.confirmReplace(paths[i]))) {
            return {ErrorCode::kNotReplaced, paths[i], 0};
        }
    }
    return {};
}

// Every check made before anything is written.
// Two pieces whose names differ only in case go to one file in a folder that folds case: refused,
// naming both, where the folder says it does.
Failure CheckFoldedNames(const CutPlan& plan, const std::vector<Output>& outputs) {
    std::map<std::tuple<dev_t, ino_t, std::string>, std::size_t> seen;
    std::map<const Folder*, bool> folds;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        struct stat folder {};
        if (!outputs[i].folder || ::fstat(outputs[i].folder->fd(), &folder) != 0) {
            continue;
        }
        const auto [at, added] =
            seen.emplace(std::tuple{folder.st_dev, folder.st_ino, FoldCase(outputs[i].name)}, i);
        if (added || outputs[at->second].name == outputs[i].name) {
            continue;
        }
        const Folder* key = outputs[i].folder.get();
        if (folds.find(key) == folds.end()) {
            folds[key] = FolderFoldsCase(key->fd());
        }
        if (folds[key]) {
            char text[1024];
            (void)std::snprintf(text, sizeof text, msg::kNamesFoldTogetherNamed,
                                outputs[at->second].name.c_str(), outputs[i].name.c_str());
            return {ErrorCode::kNamesFoldTogether, plan.pieces[i].outputPath, 0, text};
        }
    }
    return {};
}

Failure CheckPlan(const OpenedWav& wav, const CutPlan& plan, const CutHooks& hooks,
                  const ExecuteOptions& options, std::vector<Output>& outputs) {
    struct stat source {};
    if (::fstat(wav.source->Descriptor(), &source) != 0) {
        return {ErrorCode::kCanNotReadSource, wav.path, errno};
    }
    outputs.resize(plan.pieces.size());
    Folders folders;
    for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
        const PlannedPiece& piece = plan.pieces[i];
        // A piece holds sample bytes, and none past the data's end (no trailing chunk as audio).
        if (PieceSampleBytes(piece, wav.layout) <= 0 || piece.bytes.nEnd > wav.dataEnd) {
            return {ErrorCode::kEmptyPiece, piece.outputPath, 0};
        }
        if (Failure failure = ResolveOutput(piece.outputPath, source, options.foldersToBeMade,
                                            folders, outputs[i])) {
            return failure;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (SameOutput(outputs[i], outputs[j])) {
                return {ErrorCode::kSameOutputTwice, piece.outputPath, 0};
            }
        }
    }
    if (Failure failure = CheckFoldedNames(plan, outputs)) {
        return failure;
    }
    // A dry run asks nothing: the question is the user's answer to come, not a check.
    if (plan.askBeforeReplacing && !options.checkOnly) {
        std::vector<std::string> paths;
        for (const PlannedPiece& piece : plan.pieces) {
            paths.push_back(piece.outputPath);
        }
        return ConfirmReplacing(paths, outputs, hooks);
    }
    return {};
}

// Every piece's shape and the plan's sample bytes; a piece too large for its size fields is
// refused. Headers are composed again as each piece is written: a large header (an iXML chunk of
// hundreds of KB) kept for thousands of pieces would take gigabytes.
Failure ShapePieces(const OpenedWav& wav, const CutPlan& plan, const SourceMetadata& metadata,
                    const std::vector<Output>& outputs, const ExecuteOptions& options,
                    std::vector<PieceShape>& shapes, std::int64_t& totalBytes) {
    for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
        const PlannedPiece& piece = plan.pieces[i];
        const HeaderImage image = ComposePieceHeader(metadata, piece);
        // The JUNK chunk puts the piece's first sample byte at the source's offset within a block.
        const std::int64_t block = options.shareExtents && outputs[i].folder
                                       ? SharingBlockSizeOf(outputs[i].folder->fd())
                                       : 0;
        const std::int64_t dataFrom = std::max(piece.bytes.nStart, wav.layout.nHeaderSize);
        shapes.push_back(block > 0
                             ? PieceShape{JunkBytesToAlign(image.layout, dataFrom, block), block}
                             : PieceShape{});
        const std::int64_t bytes = PieceSampleBytes(piece, wav.layout);
        if (!PieceFitsSizeFields(image.layout, shapes.back().junkBytes, bytes)) {
            return {ErrorCode::kPieceTooLarge, piece.outputPath, 0};
        }
        totalBytes += bytes;
    }
    return {};
}

}  // namespace

CutResult ExecutePlan(const OpenedWav& wav, const CutPlan& plan, const CutHooks& hooks,
                      const ExecuteOptions& options) {
    CutResult result;
    result.pieceCount = static_cast<int>(plan.pieces.size());
    if (!wav.source) {
        result.failure = {ErrorCode::kCanNotOpenSource, wav.path, EBADF};
        return result;
    }
    std::vector<Output> outputs;
    if (Failure failure = CheckPlan(wav, plan, hooks, options, outputs)) {
        result.failure = std::move(failure);
        return result;
    }
    SourceMetadata metadata;
    if (!ReadSourceMetadata(*wav.source, wav.layout, metadata)) {
        result.failure = {ErrorCode::kCanNotReadSource, wav.path, wav.source->SystemError()};
        return result;
    }
    std::vector<PieceShape> shapes;
    std::int64_t totalBytes = 0;
    if (Failure failure = ShapePieces(wav, plan, metadata, outputs, options, shapes, totalBytes)) {
        result.failure = std::move(failure);
        return result;
    }
    if (options.checkOnly) {
        return result;
    }

    CutSession session(hooks, totalBytes, options.shareExtents);
    for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
        const PlannedPiece& piece = plan.pieces[i];
        if (session.StopRequested()) {
            result.failure.code = ErrorCode::kStopped;
            return result;
        }
        if (hooks.writingPiece) {
            hooks.writingPiece(piece, static_cast<int>(i) + 1, result.pieceCount);
        }
        PieceFile file(outputs[i]);
        if (const int error = file.Open(); error != 0) {
            result.failure = {ErrorCode::kCanNotOpenOutput, piece.outputPath, error};
            return result;
        }
        if (Failure written =
                WritePieceImage(*wav.source, file.Sink(), ComposePieceHeader(metadata, piece),
                                piece.bytes, wav.layout, wav.dataEnd, session, shapes[i])) {
            if (!written.Stopped()) {
                written.path =
                    written.code == ErrorCode::kCanNotWriteOutput ? piece.outputPath : wav.path;
            }
            result.failure = std::move(written);
            return result;
        }
        if (const int error = file.Finish(); error != 0) {
            result.failure = {
                error == EEXIST ? ErrorCode::kOutputAppeared : ErrorCode::kCanNotWriteOutput,
                piece.outputPath, error == EEXIST ? 0 : error};
            return result;
        }
        ++result.piecesWritten;
    }
    return result;
}

namespace {

// The checks of ExecuteOutputs: every output against every source and against each other.
Failure CheckOutputs(const OutputsRequest& request, const CutHooks& hooks,
                     std::vector<Output>& outputs) {
    std::vector<struct stat> sources(request.sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const OpenedWav& wav = *request.sources[i];
        if (!wav.source || ::fstat(wav.source->Descriptor(), &sources[i]) != 0) {
            return {ErrorCode::kCanNotReadSource, wav.path, wav.source ? errno : EBADF};
        }
    }
    outputs.resize(request.outputPaths.size());
    Folders folders;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::string& path = request.outputPaths[i];
        if (Failure failure = ResolveOutput(path, sources.front(), false, folders, outputs[i])) {
            return failure;
        }
        for (const struct stat& source : sources) {
            if (outputs[i].exists && source.st_dev == outputs[i].device &&
                source.st_ino == outputs[i].inode) {
                return {ErrorCode::kOutputIsSource, path, 0};
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (SameOutput(outputs[i], outputs[j])) {
                return {ErrorCode::kSameOutputTwice, path, 0};
            }
        }
    }
    // Names that fold together where the folder folds case, as for a plan's pieces.
    CutPlan named;
    for (const std::string& path : request.outputPaths) {
        PlannedPiece piece;
        piece.outputPath = path;
        named.pieces.push_back(std::move(piece));
    }
    if (Failure failure = CheckFoldedNames(named, outputs)) {
        return failure;
    }
    return request.askBeforeReplacing ? ConfirmReplacing(request.outputPaths, outputs, hooks)
                                      : Failure{};
}

}  // namespace

CutResult ExecuteOutputs(const OutputsRequest& request, const CutHooks& hooks,
                         const OutputsWriter& write) {
    CutResult result;
    result.pieceCount = static_cast<int>(request.outputPaths.size());
    std::vector<Output> outputs;
    if (request.sources.empty()) {
        result.failure = {ErrorCode::kCanNotOpenSource, {}, EBADF};
        return result;
    }
    if (Failure failure = CheckOutputs(request, hooks, outputs)) {
        result.failure = std::move(failure);
        return result;
    }
    std::vector<std::unique_ptr<PieceFile>> files;
    std::vector<ByteSink*> sinks;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        files.push_back(std::make_unique<PieceFile>(outputs[i]));
        if (const int error = files.back()->Open(); error != 0) {
            result.failure = {ErrorCode::kCanNotOpenOutput, request.outputPaths[i], error};
            return result;
        }
        sinks.push_back(&files.back()->Sink());
    }
    result.failure = write(sinks);
    if (result.failure) {
        return result;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (const int error = files[i]->Finish(); error != 0) {
            result.failure = {ErrorCode::kCanNotWriteOutput, request.outputPaths[i], error};
            return result;
        }
        ++result.piecesWritten;
    }
    return result;
}

}  // namespace korvane
