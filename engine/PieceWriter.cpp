#include "engine/PieceWriter.h"

#include <algorithm>
#include <array>

namespace korvane {

namespace {

constexpr std::size_t kCopyBufferSize = std::size_t{1} << 20;
constexpr std::int64_t kProgressStep = std::int64_t{4} << 20;
constexpr std::int64_t kLargestSizeField = 0xFFFFFFFFLL;
constexpr std::int64_t kRiffSizeOffset = 4;
constexpr std::int64_t kRiffHeadBytes = 8;  // "RIFF" and the size field itself

// How a copy ended: all bytes, or where and why it stopped.
struct Copied {
    std::int64_t bytes = 0;
    PieceResult result;
};

// A little-endian 32-bit field of the piece's header and the value it gets.
struct Field {
    std::int64_t offset = -1;  // -1: no such field
    std::uint32_t value = 0;
};
using HeaderFields = std::array<Field, 3>;

// The RIFF size, the data size (the 4 bytes right before the first sample byte) and, with a fact
// chunk, the frame count: for dataBytes of sample data from the source's dataFrom on.
HeaderFields FieldsFor(const WavLayout& layout, std::int64_t dataFrom, std::int64_t dataBytes,
                       std::int64_t dataEnd) {
    const std::int64_t headerSize = layout.nHeaderSize;
    HeaderFields fields;
    fields[0] = {kRiffSizeOffset,
                 static_cast<std::uint32_t>(headerSize + dataBytes - kRiffHeadBytes)};
    fields[1] = {headerSize - 4, static_cast<std::uint32_t>(dataBytes)};
    if (layout.nFactOffset >= 0) {
        fields[2] = {layout.nFactOffset, static_cast<std::uint32_t>(FramesInRange(
                                             layout, dataFrom, dataFrom + dataBytes, dataEnd))};
    }
    return fields;
}

// Puts into buffer, which holds the header's bytes from at on, the parts of the fields it covers.
void PatchFields(const HeaderFields& fields, std::int64_t at, char* buffer, std::int64_t size) {
    for (const Field& field : fields) {
        for (std::int64_t i = 0; field.offset >= 0 && i < 4; ++i) {
            const std::int64_t position = field.offset + i - at;
            if (position >= 0 && position < size) {
                buffer[position] = static_cast<char>(field.value >> (8 * i));
            }
        }
    }
}

bool WriteFields(ByteSink& output, const HeaderFields& fields) {
    for (const Field& field : fields) {
        char bytes[4];
        PatchFields({field}, field.offset, bytes, sizeof bytes);
        if (field.offset >= 0 && !output.WriteAt(field.offset, bytes, sizeof bytes)) {
            return false;
        }
    }
    return true;
}

// Copies source bytes [from, to) to the output's end, which lies at outputAt; header fields that
// fall inside are written with their values on the way. The first step is shortened so that every
// later write starts on a buffer boundary of the output. Sample data (headerFields null) is
// counted as progress and can be stopped after every buffer.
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
            PatchFields(*headerFields, position, buffer.data(), got);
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

std::int64_t PieceLength(const CutRange& range, const WavLayout& layout) {
    // A range from the file's beginning holds the header itself: its samples start after it.
    const std::int64_t dataFrom = std::max(range.nStart, layout.nHeaderSize);
    return layout.nHeaderSize + std::max<std::int64_t>(range.nEnd - dataFrom, 0);
}

bool PieceFitsSizeFields(const CutRange& range, const WavLayout& layout) {
    return PieceLength(range, layout) - kRiffHeadBytes <= kLargestSizeField;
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
                       const WavLayout& layout, CutSession& session) {
    const std::int64_t headerSize = layout.nHeaderSize;
    const std::int64_t dataEnd = SampleDataEnd(layout, source.Size());
    const std::int64_t dataFrom = std::max(range.nStart, headerSize);
    // Until its data is in, the piece claims none: whatever is cut short, nothing claims more.
    const HeaderFields empty = FieldsFor(layout, dataFrom, 0, dataEnd);
    const Copied header = CopyBytes(source, 0, headerSize, output, 0, &empty, session);
    if (header.result.outcome != PieceOutcome::kWritten) {
        return header.result;
    }
    const Copied data =
        CopyBytes(source, dataFrom, range.nEnd, output, headerSize, nullptr, session);
    // After a failure or a stop too, the fields tell what the piece holds: a failed write may
    // have left part of its bytes.
    const std::int64_t held = data.result.outcome == PieceOutcome::kWritten
                                  ? data.bytes
                                  : std::max<std::int64_t>(output.Size() - headerSize, 0);
    if (!WriteFields(output, FieldsFor(layout, dataFrom, held, dataEnd)) &&
        data.result.outcome == PieceOutcome::kWritten) {
        return {PieceOutcome::kFailed, false, output.SystemError()};
    }
    return data.result;
}

}  // namespace korvane
