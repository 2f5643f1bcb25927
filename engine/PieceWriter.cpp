#include "engine/PieceWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "engine/Paths.h"
#include "engine/PieceHeader.h"
#include "engine/Plan.h"
#include "engine/Probe.h"

namespace korvane {

namespace {

constexpr std::size_t kCopyBufferSize = std::size_t{1} << 20;
constexpr std::int64_t kProgressStep = std::int64_t{4} << 20;
// Shared in steps, so that progress moves and a stop is heard within a fraction of a second even
// where sharing falls back to a copy inside the kernel.
constexpr std::int64_t kShareStep = std::int64_t{8} << 20;
constexpr std::int64_t kDefaultShareBlock = 4096;
constexpr std::int64_t kSmallestShareBlock = 512;
constexpr std::int64_t kLargestShareBlock = std::int64_t{64} << 10;

// How a copy ended: all bytes, or where and why it stopped.
// The source could not give every byte planned: a read error, or it ended early.
Failure SourceFailed(int systemError) {
    return {systemError == 0 ? ErrorCode::kSourceEndedEarly : ErrorCode::kCanNotReadSource,
            {},
            systemError};
}

Failure OutputFailed(int systemError) {
    return {ErrorCode::kCanNotWriteOutput, {}, systemError};
}

struct Copied {
    std::int64_t bytes = 0;
    Failure result;
};

// Copies source bytes [from, to) to the output's end, which lies at outputAt; header fields (at
// offsets of the piece) that fall inside are written with their values on the way. The first step
// is shortened so that every later write starts on a buffer boundary of the output. Sample data
// (headerFields null) is counted as progress and can be stopped after every buffer.
Copied CopyBytes(ByteSource& source, std::int64_t from, std::int64_t to, ByteSink& output,
                 std::int64_t outputAt, const HeaderFields* headerFields, CutSession& session) {
    std::vector<char>& buffer = session.CopyBuffer();
    const auto bufferSize = static_cast<std::int64_t>(buffer.size());
    Copied copied;
    std::int64_t step = bufferSize - outputAt % bufferSize;
    for (std::int64_t position = from; position < to; step = bufferSize) {
        const auto wanted = static_cast<std::size_t>(std::min(step, to - position));
        const std::int64_t got = source.ReadAt(position, buffer.data(), wanted);
        if (got < 0) {
            copied.result = SourceFailed(source.SystemError());
            return copied;
        }
        if (headerFields != nullptr) {
            PatchFields(*headerFields, position - from + outputAt, buffer.data(), got);
        }
        if (!output.Write(buffer.data(), static_cast<std::size_t>(got))) {
            copied.result = OutputFailed(output.SystemError());
            return copied;
        }
        copied.bytes += got;
        if (headerFields == nullptr) {
            session.AddCopiedSampleBytes(got);
        }
        if (got < static_cast<std::int64_t>(wanted)) {
            // The source ended early: it shrank since it was measured.
            copied.result = SourceFailed(0);
            return copied;
        }
        position += got;
        if (headerFields == nullptr && position < to && session.StopRequested()) {
            copied.result.code = ErrorCode::kStopped;
            return copied;
        }
    }
    return copied;
}

// Shares source bytes [from, to), whole blocks at block-aligned offsets of both files, onto the
// output's end; stops where the output can share no more (the caller copies the rest) or where a
// stop is asked for.
Copied ShareBytes(ByteSource& source, std::int64_t from, std::int64_t to, ByteSink& output,
                  CutSession& session) {
    Copied shared;
    for (std::int64_t position = from; position < to;) {
        const std::int64_t got =
            output.AppendShared(source, position, std::min(kShareStep, to - position));
        if (got <= 0) {
            break;
        }
        shared.bytes += got;
        position += got;
        session.AddCopiedSampleBytes(got);
        if (position < to && session.StopRequested()) {
            shared.result.code = ErrorCode::kStopped;
            break;
        }
    }
    return shared;
}

// Copies the sample bytes [from, to) to the output's end at outputAt, sharing the whole blocks
// between the first and the last partial block when shape asks for it.
Copied CopySampleData(ByteSource& source, std::int64_t from, std::int64_t to, ByteSink& output,
                      std::int64_t outputAt, const PieceShape& shape, CutSession& session) {
    const std::int64_t block = shape.shareBlock;
    const bool aligned = block > 0 && (outputAt - from) % block == 0;
    const std::int64_t firstWhole = aligned ? (from + block - 1) / block * block : to;
    const std::int64_t lastWhole = aligned ? to / block * block : to;
    if (!aligned || firstWhole >= lastWhole) {
        return CopyBytes(source, from, to, output, outputAt, nullptr, session);
    }
    Copied copied = CopyBytes(source, from, firstWhole, output, outputAt, nullptr, session);
    if (copied.result) {
        return copied;
    }
    const Copied shared = ShareBytes(source, firstWhole, lastWhole, output, session);
    copied.bytes += shared.bytes;
    if (shared.result) {
        copied.result = shared.result;
        return copied;
    }
    // The last partial block, and whatever the output refused to share.
    const std::int64_t rest = firstWhole + shared.bytes;
    const Copied tail =
        CopyBytes(source, rest, to, output, outputAt + (rest - from), nullptr, session);
    copied.bytes += tail.bytes;
    copied.result = tail.result;
    return copied;
}

}  // namespace

CutSession::CutSession(CutHooks hooks, std::int64_t totalSampleBytes, bool shareExtents)
    : hooks_(std::move(hooks)), totalSampleBytes_(totalSampleBytes), shareExtents_(shareExtents) {}

void CutSession::AddCopiedSampleBytes(std::int64_t bytes) {
    copiedSampleBytes_ += bytes;
    const bool allDone = copiedSampleBytes_ >= totalSampleBytes_;
    if (copiedSampleBytes_ - lastReported_ >= kProgressStep || (allDone && bytes > 0)) {
        lastReported_ = copiedSampleBytes_;
        if (hooks_.progress) {
            hooks_.progress(copiedSampleBytes_, totalSampleBytes_);
        }
    }
}

bool CutSession::StopRequested() {
    return hooks_.stopRequested && hooks_.stopRequested();
}

std::vector<char>& CutSession::CopyBuffer() {
    if (copyBuffer_.empty()) {
        copyBuffer_.resize(kCopyBufferSize);
    }
    return copyBuffer_;
}

bool PieceFitsSizeFields(const WavLayout& pieceLayout, std::int64_t junkBytes,
                         std::int64_t sampleBytes) {
    if (IsRf64Layout(pieceLayout)) {
        return true;
    }
    // Odd-sized sample data is followed by its pad byte.
    const std::int64_t length =
        pieceLayout.nHeaderSize + junkBytes + sampleBytes + (sampleBytes & 1);
    return static_cast<std::uint64_t>(length - kRiffHeadBytes) <= kLargestSizeField;
}

namespace {

std::int64_t UsableShareBlock(const struct statvfs& info) {
    const auto block = static_cast<std::int64_t>(info.f_bsize);
    const bool powerOfTwo = block > 0 && (block & (block - 1)) == 0;
    return powerOfTwo && block >= kSmallestShareBlock && block <= kLargestShareBlock
               ? block
               : kDefaultShareBlock;
}

}  // namespace

std::int64_t SharingBlockSize(const std::string& outputPath) {
    const std::string folder = FolderOf(outputPath);
    struct statvfs info {};
    return ::statvfs(folder.c_str(), &info) == 0 ? UsableShareBlock(info) : 0;
}

std::int64_t SharingBlockSizeOf(int folder) {
    struct statvfs info {};
    return ::fstatvfs(folder, &info) == 0 ? UsableShareBlock(info) : 0;
}

PieceShape SharingShape(const CutRange& range, const WavLayout& layout, std::int64_t blockSize) {
    const std::int64_t dataFrom = std::max(range.nStart, layout.nHeaderSize);
    return {JunkBytesToAlign(layout, dataFrom, blockSize), blockSize};
}

int RenameWithoutReplacing(int folder, const std::string& from, const std::string& to) {
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    struct stat taken {};
    if (::fstatat(folder, to.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
        return EEXIST;
    }
    if (errno != ENOENT) {
        return errno;
    }
    return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
}

std::int64_t FramesInRange(const WavLayout& layout, std::int64_t from, std::int64_t to,
                           std::int64_t dataEnd) {
    const std::int64_t headerSize = layout.nHeaderSize;
    const std::int64_t blockAlign = std::max<std::int64_t>(layout.nBlockAlign, 1);
    const std::int64_t perBlock = FramesPerBlock(layout);
    const std::int64_t total = TotalFrames(layout, dataEnd);
    // Frames before a sample offset: whole frames for PCM and the one-frame formats, whole blocks
    // for a format that gives its samples per block, a share of the fact count for other codecs;
    // the data's end always counts the source's own total.
    const auto framesBefore = [&](std::int64_t offset) -> std::int64_t {
        const std::int64_t bytes = std::clamp<std::int64_t>(
            offset - headerSize, 0, std::max<std::int64_t>(dataEnd - headerSize, 0));
        if (IsOneFrameFormat(layout)) {
            return bytes / blockAlign;
        }
        if (offset >= dataEnd) {
            return total;
        }
        if (perBlock > 0) {
            return std::min(total, bytes / blockAlign * perBlock);
        }
        const long double share =
            static_cast<long double>(bytes) / static_cast<long double>(dataEnd - headerSize);
        return static_cast<std::int64_t>(share * static_cast<long double>(total));
    };
    return framesBefore(to) - framesBefore(from);
}

Failure WritePieceImage(ByteSource& source, ByteSink& output, const HeaderImage& image,
                        const CutRange& range, const WavLayout& sourceLayout, std::int64_t dataEnd,
                        CutSession& session, const PieceShape& shape) {
    const WavLayout& layout = image.layout;
    const std::int64_t junkBytes = shape.junkBytes;
    const std::int64_t pieceHeaderSize = layout.nHeaderSize + junkBytes;
    const std::int64_t dataFrom = std::max(range.nStart, sourceLayout.nHeaderSize);
    // The image, with the JUNK chunk before its data chunk's header; until its data is in, the
    // piece claims none: whatever is cut short, nothing claims more than it holds.
    std::vector<char> header(image.bytes.begin(), image.bytes.end());
    if (junkBytes > 0) {
        const std::vector<char> junk = JunkChunk(junkBytes);
        header.insert(header.end() - kChunkHeaderBytes, junk.begin(), junk.end());
    }
    PatchFields(PieceHeaderFields(layout, junkBytes, 0, 0), 0, header.data(),
                static_cast<std::int64_t>(header.size()));
    if (!output.Write(header.data(), header.size())) {
        return OutputFailed(output.SystemError());
    }
    const Copied data =
        CopySampleData(source, dataFrom, range.nEnd, output, pieceHeaderSize, shape, session);
    // After a failure or a stop too, the fields tell what the piece holds: a failed write may
    // have left part of its bytes.
    const std::int64_t held =
        !data.result ? data.bytes : std::max<std::int64_t>(output.Size() - pieceHeaderSize, 0);
    const std::int64_t frames = FramesInRange(sourceLayout, dataFrom, dataFrom + held, dataEnd);
    // RIFF chunks take an even number of bytes: odd-sized data is followed by a pad byte.
    const bool padded = WritePadByte(output, held);
    const bool fieldsWritten =
        WriteHeaderFields(output, PieceHeaderFields(layout, junkBytes, held, frames, padded));
    if ((!padded || !fieldsWritten) && !data.result) {
        return OutputFailed(output.SystemError());
    }
    return data.result;
}

Failure WritePiece(ByteSource& source, ByteSink& output, const CutRange& range,
                   const WavLayout& layout, CutSession& session, const PieceShape& shape) {
    HeaderImage image;
    image.layout = layout;
    image.bytes.resize(static_cast<std::size_t>(layout.nHeaderSize));
    const std::int64_t got = source.ReadAt(0, image.bytes.data(), image.bytes.size());
    if (got != layout.nHeaderSize) {
        return SourceFailed(got < 0 ? source.SystemError() : 0);
    }
    return WritePieceImage(source, output, image, range, layout,
                           SampleDataEnd(layout, source.Size()), session, shape);
}

}  // namespace korvane
