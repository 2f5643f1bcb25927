#include "engine/PieceWriter.h"

#include <unistd.h>

#include <algorithm>

#include "engine/Files.h"
#include "engine/Messages.h"

namespace korvane {

namespace {

constexpr std::size_t kCopyBufferSize = std::size_t{1} << 20;
constexpr std::int64_t kProgressStep = std::int64_t{4} << 20;
constexpr std::int64_t kLargestSizeField = 0xFFFFFFFFLL;
constexpr std::int64_t kRiffSizeOffset = 4;
constexpr std::int64_t kRiffHeadBytes = 8;  // "RIFF" and the size field itself

enum class CopyKind { kHeader, kSampleData };

// Copies source bytes [from, to) to the output's current position, outputAt. The header must come
// whole; sample data that ends early (the source shrank) stops the copy without failing it. The
// first step is shortened so that every later write starts on a buffer boundary of the output.
bool CopyBytes(int source, std::int64_t from, std::int64_t to, int output, std::int64_t outputAt,
               CopyKind kind, CutSession& session) {
    std::vector<char>& buffer = session.CopyBuffer();
    const auto bufferSize = static_cast<std::int64_t>(buffer.size());
    std::int64_t step = bufferSize - outputAt % bufferSize;
    for (std::int64_t position = from; position < to; step = bufferSize) {
        const auto wanted = static_cast<std::size_t>(std::min(step, to - position));
        const std::int64_t got = ReadAt(source, position, buffer.data(), wanted);
        if (got < 0 || !WriteAll(output, buffer.data(), static_cast<std::size_t>(got))) {
            return false;
        }
        if (kind == CopyKind::kSampleData) {
            session.AddCopiedSampleBytes(got);
        }
        if (got < static_cast<std::int64_t>(wanted)) {
            return kind == CopyKind::kSampleData;
        }
        position += got;
    }
    return true;
}

bool WriteSizeField(int output, std::int64_t offset, std::int64_t value) {
    const auto field = static_cast<std::uint32_t>(value);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(field), static_cast<unsigned char>(field >> 8),
        static_cast<unsigned char>(field >> 16), static_cast<unsigned char>(field >> 24)};
    return WriteAllAt(output, offset, bytes, sizeof bytes);
}

bool CopyPiece(int source, int output, const CutRange& range, const WavLayout& layout,
               CutSession& session) {
    const std::int64_t headerSize = layout.nHeaderSize;
    // A piece from 0 carries the source's header within its range.
    if (range.nStart != 0 &&
        !CopyBytes(source, 0, headerSize, output, 0, CopyKind::kHeader, session)) {
        return false;
    }
    const std::int64_t dataAt = range.nStart != 0 ? headerSize : 0;
    if (!CopyBytes(source, range.nStart, range.nEnd, output, dataAt, CopyKind::kSampleData,
                   session)) {
        return false;
    }
    // The data size field is the 4 bytes right before the first sample byte.
    const std::int64_t length = PieceLength(range, layout);
    return WriteSizeField(output, headerSize - 4, length - headerSize) &&
           WriteSizeField(output, kRiffSizeOffset, length - kRiffHeadBytes);
}

}  // namespace

CutSession::CutSession(Reporter& reporter, std::int64_t totalSampleBytes)
    : reporter_(reporter), totalSampleBytes_(totalSampleBytes) {}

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

void CutSession::DialogBox(std::string_view text, std::string_view caption) {
    EndWaitCursor();
    reporter_.DialogBox(text, caption);
}

void CutSession::ApplicationBox(std::string_view text) {
    EndWaitCursor();
    reporter_.ApplicationBox(text);
}

void CutSession::AddCopiedSampleBytes(std::int64_t bytes) {
    copiedSampleBytes_ += bytes;
    const bool allDone = copiedSampleBytes_ >= totalSampleBytes_;
    if (copiedSampleBytes_ - lastReported_ >= kProgressStep || (allDone && bytes > 0)) {
        lastReported_ = copiedSampleBytes_;
        reporter_.Progress(copiedSampleBytes_, totalSampleBytes_);
    }
}

std::vector<char>& CutSession::CopyBuffer() {
    if (copyBuffer_.empty()) {
        copyBuffer_.resize(kCopyBufferSize);
    }
    return copyBuffer_;
}

std::int64_t PieceLength(const CutRange& range, const WavLayout& layout) {
    if (range.nStart == 0) {
        return range.nEnd;
    }
    return layout.nHeaderSize + (range.nEnd - range.nStart);
}

bool PieceFitsSizeFields(const CutRange& range, const WavLayout& layout) {
    return PieceLength(range, layout) - kRiffHeadBytes <= kLargestSizeField;
}

bool WritePiece(std::FILE* source, int output, const CutRange& range, const WavLayout& layout,
                CutSession& session) {
    if (!PieceFitsSizeFields(range, layout)) {
        ::close(output);
        session.ApplicationBox(msg::kPieceTooLarge);
        return false;
    }
    const bool copied = CopyPiece(::fileno(source), output, range, layout, session);
    // Some file systems report a failed write only when the file is closed.
    const bool closed = ::close(output) == 0;
    if (copied && closed) {
        return true;
    }
    session.ApplicationBox(msg::kCanNotWriteOutput);
    return false;
}

}  // namespace korvane
