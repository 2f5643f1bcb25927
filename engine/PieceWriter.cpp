#include "engine/PieceWriter.h"

#include <sys/statvfs.h>

#include <algorithm>

#include "engine/PieceHeader.h"

namespace korvane {

namespace {

constexpr std::size_t kCopyBufferSize = std::size_t{1} << 20;
constexpr std::int64_t kProgressStep = std::int64_t{4} << 20;
constexpr std::int64_t kLargestSizeField = 0xFFFFFFFFLL;
constexpr std::int64_t kRiffHeadBytes = 8;  // "RIFF" and the size field itself
constexpr std::int64_t kChunkHeaderBytes = 8;
// Shared in steps, so that progress moves and a stop is heard within a fraction of a second even
// where sharing falls back to a copy inside the kernel.
constexpr std::int64_t kShareStep = std::int64_t{64} << 20;
constexpr std::int64_t kDefaultShareBlock = 4096;
constexpr std::int64_t kSmallestShareBlock = 512;
constexpr std::int64_t kLargestShareBlock = std::int64_t{64} << 10;

// How a copy ended: all bytes, or where and why it stopped.
struct Copied {
    std::int64_t bytes = 0;
    PieceResult result;
};

bool WriteFields(ByteSink& output, const HeaderFields& fields) {
    for (const HeaderField& field : fields) {
        char bytes[8];
        PatchFields({field}, field.offset, bytes, field.length);
        if (field.offset >= 0 &&
            !output.WriteAt(field.offset, bytes, static_cast<std::size_t>(field.length))) {
            return false;
        }
    }
    return true;
}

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
            copied.result = {PieceOutcome::kFailed, true, source.SystemError()};
            return copied;
        }
        if (headerFields != nullptr) {
            PatchFields(*headerFields, position - from + outputAt, buffer.data(), got);
        }
        if (!output.Write(buffer.data(), static_cast<std::size_t>(got))) {
            copied.result = {PieceOutcome::kFailed, false, output.SystemError()};
            return copied;
        }
        copied.bytes += got;
        if (headerFields == nullptr) {
            session.AddCopiedSampleBytes(got);
        }
        if (got < static_cast<std::int64_t>(wanted)) {
            // The source ended early: it shrank since it was measured.
            copied.result = {PieceOutcome::kFailed, true, 0};
            return copied;
        }
        position += got;
        if (headerFields == nullptr && position < to && session.StopRequested()) {
            copied.result.outcome = PieceOutcome::kStopped;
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
            shared.result.outcome = PieceOutcome::kStopped;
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
    if (copied.result.outcome != PieceOutcome::kWritten) {
        return copied;
    }
    const Copied shared = ShareBytes(source, firstWhole, lastWhole, output, session);
    copied.bytes += shared.bytes;
    if (shared.result.outcome != PieceOutcome::kWritten) {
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

CutSession::CutSession(Reporter& reporter, std::int64_t totalSampleBytes, bool shareExtents)
    : reporter_(reporter), totalSampleBytes_(totalSampleBytes), shareExtents_(shareExtents) {}

void CutSession::BeginWaitCursor() {
    if (!waitCursorBegun_) {
        waitCursorBegun_ = true;
        reporter_.BeginWaitCursor();
    }
}

void CutSession::EndWaitCursor() {
    if (waitCursorBegun_ && !waitCursorEnded_) {
        waitCursorEnded_ = true;
        reporter_.EndWaitCursor();
    }
}

void CutSession::DialogBox(std::string_view text, std::string_view caption,
                           const BoxSubject& about) {
    EndWaitCursor();
    reporter_.DialogBox(text, caption, about);
}

void CutSession::ApplicationBox(std::string_view text, const BoxSubject& about) {
    EndWaitCursor();
    reporter_.ApplicationBox(text, about);
}

void CutSession::AddCopiedSampleBytes(std::int64_t bytes) {
    copiedSampleBytes_ += bytes;
    const bool allDone = copiedSampleBytes_ >= totalSampleBytes_;
    if (copiedSampleBytes_ - lastReported_ >= kProgressStep || (allDone && bytes > 0)) {
        lastReported_ = copiedSampleBytes_;
        reporter_.Progress(copiedSampleBytes_, totalSampleBytes_);
    }
}

bool CutSession::StopRequested() {
    return reporter_.StopRequested();
}

std::vector<char>& CutSession::CopyBuffer() {
    if (copyBuffer_.empty()) {
        copyBuffer_.resize(kCopyBufferSize);
    }
    return copyBuffer_;
}

std::int64_t PieceLength(const CutRange& range, const WavLayout& layout, std::int64_t junkBytes) {
    // A range from the file's beginning holds the header itself: its samples start after it.
    const std::int64_t dataFrom = std::max(range.nStart, layout.nHeaderSize);
    return layout.nHeaderSize + junkBytes + std::max<std::int64_t>(range.nEnd - dataFrom, 0);
}

bool PieceFitsSizeFields(const CutRange& range, const WavLayout& layout, std::int64_t junkBytes) {
    return IsRf64Layout(layout) ||
           PieceLength(range, layout, junkBytes) - kRiffHeadBytes <= kLargestSizeField;
}

std::int64_t SharingBlockSize(const std::string& outputPath) {
    const std::size_t slash = outputPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : outputPath.substr(0, slash);
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) {
        return 0;
    }
    const auto block = static_cast<std::int64_t>(info.f_bsize);
    const bool powerOfTwo = block > 0 && (block & (block - 1)) == 0;
    return powerOfTwo && block >= kSmallestShareBlock && block <= kLargestShareBlock
               ? block
               : kDefaultShareBlock;
}

PieceShape SharingShape(const CutRange& range, const WavLayout& layout, std::int64_t blockSize) {
    const std::int64_t dataFrom = std::max(range.nStart, layout.nHeaderSize);
    return {JunkBytesToAlign(layout, dataFrom, blockSize), blockSize};
}

std::int64_t FramesInRange(const WavLayout& layout, std::int64_t from, std::int64_t to,
                           std::int64_t dataEnd) {
    const std::int64_t headerSize = layout.nHeaderSize;
    const std::int64_t blockAlign = std::max<std::int64_t>(layout.nBlockAlign, 1);
    // Frames before a sample offset: whole frames for PCM, whole blocks for ADPCM, a share of the
    // fact count for other codecs; the data's end always counts the source's own total.
    const auto framesBefore = [&](std::int64_t offset) -> std::int64_t {
        const std::int64_t bytes = std::clamp<std::int64_t>(
            offset - headerSize, 0, std::max<std::int64_t>(dataEnd - headerSize, 0));
        if (IsPcmLayout(layout)) {
            return bytes / blockAlign;
        }
        const std::int64_t total = layout.nFactFrames;
        if (offset >= dataEnd) {
            return total;
        }
        if (layout.nSamplesPerBlock > 0) {
            return std::min(total, bytes / blockAlign * layout.nSamplesPerBlock);
        }
        const long double share =
            static_cast<long double>(bytes) / static_cast<long double>(dataEnd - headerSize);
        return static_cast<std::int64_t>(share * static_cast<long double>(total));
    };
    return framesBefore(to) - framesBefore(from);
}

PieceResult WritePiece(ByteSource& source, ByteSink& output, const CutRange& range,
                       const WavLayout& layout, CutSession& session, const PieceShape& shape) {
    const std::int64_t headerSize = layout.nHeaderSize;
    const std::int64_t junkBytes = shape.junkBytes;
    const std::int64_t pieceHeaderSize = headerSize + junkBytes;
    const std::int64_t dataEnd = SampleDataEnd(layout, source.Size());
    const std::int64_t dataFrom = std::max(range.nStart, headerSize);
    // Until its data is in, the piece claims none: whatever is cut short, nothing claims more.
    const HeaderFields empty = PieceHeaderFields(layout, junkBytes, dataFrom, 0, dataEnd);
    if (junkBytes == 0) {
        const Copied header = CopyBytes(source, 0, headerSize, output, 0, &empty, session);
        if (header.result.outcome != PieceOutcome::kWritten) {
            return header.result;
        }
    } else {
        // The source's header up to its data chunk, the JUNK chunk, then the data chunk's header.
        const std::int64_t dataChunk = headerSize - kChunkHeaderBytes;
        const Copied front = CopyBytes(source, 0, dataChunk, output, 0, &empty, session);
        if (front.result.outcome != PieceOutcome::kWritten) {
            return front.result;
        }
        const std::vector<char> junk = JunkChunk(junkBytes);
        if (!output.Write(junk.data(), junk.size())) {
            return {PieceOutcome::kFailed, false, output.SystemError()};
        }
        const Copied back = CopyBytes(source, dataChunk, headerSize, output, dataChunk + junkBytes,
                                      &empty, session);
        if (back.result.outcome != PieceOutcome::kWritten) {
            return back.result;
        }
    }
    const Copied data =
        CopySampleData(source, dataFrom, range.nEnd, output, pieceHeaderSize, shape, session);
    // After a failure or a stop too, the fields tell what the piece holds: a failed write may
    // have left part of its bytes.
    const std::int64_t held = data.result.outcome == PieceOutcome::kWritten
                                  ? data.bytes
                                  : std::max<std::int64_t>(output.Size() - pieceHeaderSize, 0);
    if (!WriteFields(output, PieceHeaderFields(layout, junkBytes, dataFrom, held, dataEnd)) &&
        data.result.outcome == PieceOutcome::kWritten) {
        return {PieceOutcome::kFailed, false, output.SystemError()};
    }
    return data.result;
}

}  // namespace korvane
