// Probe, mapping and piece writer on any bytes: the ranges the three cut commands derive, every
// piece written into memory and checked against the source byte for byte.
//
// The input is a source file followed by a trailer of kTrailerSize bytes that picks the command,
// its numbers and a fault (see Trailer).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/Mapping.h"
#include "engine/PieceSplits.h"
#include "engine/PieceWriter.h"
#include "engine/Plan.h"
#include "engine/Probe.h"
#include "engine/WavLayout.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/Faults.h"

namespace {

using korvane::CutRange;
using korvane::WavLayout;
using Bytes = std::vector<std::uint8_t>;

// One session for all inputs: its 1 MiB copy buffer is made once, and bytes a piece before left in
// it can only make a wrong piece show.
korvane::CutSession& Session() {
    static korvane::CutSession session(korvane::CutHooks{}, std::int64_t{1} << 62);
    return session;
}

enum class Fault { kNone, kFullDisk, kSourceShrinks, kSourceFails };

std::uint64_t LeField(const Bytes& bytes, std::int64_t at, int length) {
    const auto i = static_cast<std::size_t>(at);
    std::uint64_t value = 0;
    for (auto b = static_cast<std::size_t>(length); b-- > 0;) {
        value = value << 8 | bytes[i + b];
    }
    return value;
}

std::uint32_t Le32(const Bytes& bytes, std::int64_t at) {
    return static_cast<std::uint32_t>(LeField(bytes, at, 4));
}

std::uint64_t Le64(const Bytes& bytes, std::int64_t at) {
    return LeField(bytes, at, 8);
}

bool TagIs(const Bytes& bytes, std::int64_t at, const char* tag) {
    return at >= 0 && at + 4 <= static_cast<std::int64_t>(bytes.size()) &&
           std::equal(tag, tag + 4, bytes.begin() + at);
}

bool IsRf64Wave(const Bytes& bytes) {
    return (TagIs(bytes, 0, "RF64") || TagIs(bytes, 0, "BW64")) && TagIs(bytes, 8, "WAVE");
}

constexpr std::uint64_t kLargest32 = 0xFFFFFFFFU;

// The ds64 chunk's body: the 64-bit RIFF size, data size and frame count, in that order.
std::int64_t Ds64Body(const WavLayout& layout) {
    return layout.nDs64Offset + 8;
}

// Whether byte at lies in one of the header's size fields (RIFF size, data size, frame count).
bool InSizeField(std::int64_t at, const WavLayout& layout) {
    const auto within = [at](std::int64_t field) {
        return field >= 0 && at >= field && at < field + 4;
    };
    return within(4) || within(layout.nHeaderSize - 4) || within(layout.nFactOffset);
}

// A piece of an RF64 (or BW64) source is a plain WAV file while its sizes and frame count fit the
// 32-bit fields: "RIFF", and its ds64 chunk a JUNK chunk of the same size with the three 64-bit
// values zeroed. Otherwise it keeps the source's id and ds64 chunk, holds its sizes there and all
// ones in the 32-bit fields. A piece cut short in its header is still plain: it claims nothing.
bool StaysRf64(const Bytes& piece, const WavLayout& layout) {
    return layout.nDs64Offset >= 0 && !TagIs(piece, 0, "RIFF");
}

// The byte a piece's header holds at, outside its size fields.
std::uint8_t ExpectedHeaderByte(std::int64_t at, const Bytes& source, const WavLayout& layout,
                                bool staysRf64) {
    const auto sourceByte = source[static_cast<std::size_t>(at)];
    if (layout.nDs64Offset < 0 || staysRf64) {
        return sourceByte;
    }
    const std::int64_t ds64 = layout.nDs64Offset;
    if (at < 4) {
        return static_cast<std::uint8_t>("RIFF"[at]);
    }
    if (at >= ds64 && at < ds64 + 4) {
        return static_cast<std::uint8_t>("JUNK"[at - ds64]);
    }
    return at >= ds64 + 8 && at < ds64 + 32 ? 0 : sourceByte;
}

// The frame count a finished piece gives: its fact chunk's, or the ds64 chunk's where it stayed
// RF64.
std::uint64_t PieceFrames(const Bytes& piece, const WavLayout& layout) {
    return StaysRf64(piece, layout) ? Le64(piece, Ds64Body(layout) + 16)
                                    : Le32(piece, layout.nFactOffset);
}

// The length of a whole piece of range: the header, the sample bytes and the pad byte that
// follows odd-sized sample data.
std::int64_t PaddedLength(const CutRange& range, const WavLayout& layout) {
    const std::int64_t sampleBytes = range.nEnd - range.nStart;
    return layout.nHeaderSize + sampleBytes + (sampleBytes & 1);
}

// What a piece holds, whole or cut short: the source's header with only its size fields (and the
// RF64 form, see StaysRf64) changed, then the source's bytes from range.nStart on; its sizes tell
// exactly that much.
void CheckPieceDescribesItself(const Bytes& piece, const Bytes& source, const CutRange& range,
                               const WavLayout& layout) {
    const std::int64_t headerSize = layout.nHeaderSize;
    const auto held = static_cast<std::int64_t>(piece.size());
    const bool staysRf64 = held >= headerSize && StaysRf64(piece, layout);
    const auto inDs64Sizes = [&](std::int64_t at) {
        return staysRf64 && at >= Ds64Body(layout) && at < Ds64Body(layout) + 24;
    };
    for (std::int64_t at = 0; at < std::min(held, headerSize); ++at) {
        if (!InSizeField(at, layout) && !inDs64Sizes(at)) {
            FUZZ_CHECK(piece[static_cast<std::size_t>(at)] ==
                       ExpectedHeaderByte(at, source, layout, staysRf64));
        }
    }
    if (held < headerSize) {
        return;
    }
    // Odd-sized sample data is followed by its pad byte, a zero.
    std::int64_t sampleBytes = held - headerSize;
    const std::uint64_t claimed =
        staysRf64 ? Le64(piece, Ds64Body(layout) + 8) : Le32(piece, headerSize - 4);
    if (claimed % 2 == 1 && static_cast<std::uint64_t>(sampleBytes) == claimed + 1) {
        FUZZ_CHECK(piece.back() == 0);
        --sampleBytes;
    }
    FUZZ_CHECK(range.nStart + sampleBytes <= range.nEnd);
    FUZZ_CHECK(std::equal(piece.begin() + headerSize, piece.begin() + headerSize + sampleBytes,
                          source.begin() + range.nStart));
    if (staysRf64) {
        FUZZ_CHECK(std::equal(piece.begin(), piece.begin() + 4, source.begin()));
        FUZZ_CHECK(Le32(piece, 4) == kLargest32);
        FUZZ_CHECK(Le32(piece, headerSize - 4) == kLargest32);
        FUZZ_CHECK(Le64(piece, Ds64Body(layout)) == static_cast<std::uint64_t>(held - 8));
        FUZZ_CHECK(Le64(piece, Ds64Body(layout) + 8) == static_cast<std::uint64_t>(sampleBytes));
        // Only what does not fit 32 bits keeps a piece RF64, and every piece here is far below
        // 4 GiB: its frame count must be the reason.
        FUZZ_CHECK(layout.nFactOffset >= 0 && Le32(piece, layout.nFactOffset) == kLargest32);
        FUZZ_CHECK(PieceFrames(piece, layout) > kLargest32);
    } else {
        FUZZ_CHECK(Le32(piece, 4) == static_cast<std::uint32_t>(held - 8));
        FUZZ_CHECK(Le32(piece, headerSize - 4) == static_cast<std::uint32_t>(sampleBytes));
    }
    if (layout.nFactOffset >= 0 && korvane::IsPcmLayout(layout)) {
        FUZZ_CHECK(PieceFrames(piece, layout) ==
                   static_cast<std::uint64_t>(sampleBytes / layout.nBlockAlign));
    }
}

// The last bytes of the input: the cut command and its numbers, and a fault for the first piece.
struct Trailer {
    int command = 0;  // 0 range, 1 equal parts, 2 fixed length
    Fault fault = Fault::kNone;
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    std::uint16_t third = 0;
    std::uint16_t faultAt = 0;  // the byte of the piece (or the source) where the fault strikes
};
constexpr std::size_t kTrailerSize = 10;

Trailer ReadTrailer(const std::uint8_t* bytes) {
    const auto le16 = [bytes](int at) {
        return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
    };
    return {bytes[0] % 3, static_cast<Fault>(bytes[1] % 4), le16(2), le16(4), le16(6), le16(8)};
}

// The ranges a command would cut, in order, as its piece loop maps them.
struct Plan {
    std::vector<CutRange> ranges;
    bool wholeData = false;  // the pieces are meant to cover the sample data to its end
};

Plan MakePlan(const Trailer& trailer, std::int64_t size, const WavLayout& layout) {
    Plan plan;
    if (trailer.command == 0) {
        // The range cut: whole seconds 0 <= start < end <= total.
        const std::int64_t total = 1 + trailer.first % 600;
        const std::int64_t start = trailer.second % total;
        const std::int64_t end = start + 1 + trailer.third % (total - start);
        const double totalSeconds = static_cast<double>(total);
        plan.ranges.push_back(korvane::MapRange(static_cast<double>(start) / totalSeconds,
                                                static_cast<double>(end) / totalSeconds, size,
                                                layout));
        plan.wholeData = start == 0 && end == total;
        return plan;
    }
    std::int32_t count = 0;
    korvane::FractionRule fractions;
    if (trailer.command == 1) {
        count = 1 + trailer.first % 64;
        fractions = korvane::EqualPartsFractions(count);
    } else {
        const std::int32_t total = 1 + trailer.first % 600;
        const std::int32_t pieceSeconds = 1 + trailer.second % (2 * total);
        count = korvane::FixedLengthPieceCount(total, pieceSeconds);
        fractions = korvane::FixedLengthFractions(total, pieceSeconds);
    }
    for (std::int32_t i = 0; i < count; ++i) {
        plan.ranges.push_back(korvane::SplitPieceRange(fractions, i, count, size, layout));
    }
    plan.wholeData = true;
    return plan;
}

// Writes the piece with the fault asked for and checks that the piece tells what it holds.
void WriteWithFault(const Trailer& trailer, korvane::MemorySource& source, const Bytes& original,
                    const CutRange& range, const WavLayout& layout) {
    korvane::CutSession& session = Session();
    const std::int64_t pieceLength = PaddedLength(range, layout);
    Bytes piece;
    korvane::Failure result;
    if (trailer.fault == Fault::kFullDisk) {
        korvane::test::FailingSink full(trailer.faultAt);
        result = korvane::WritePiece(source, full, range, layout, session);
        piece = full.Bytes();
        FUZZ_CHECK(!result == (trailer.faultAt >= pieceLength));
    } else {
        korvane::test::ShrinkingSource shrinking(source, trailer.faultAt,
                                                 trailer.fault == Fault::kSourceFails);
        korvane::MemorySink sink;
        result = korvane::WritePiece(shrinking, sink, range, layout, session);
        piece = sink.Bytes();
        FUZZ_CHECK(!result.Stopped());
    }
    if (!result) {
        FUZZ_CHECK(static_cast<std::int64_t>(piece.size()) == pieceLength);
    }
    CheckPieceDescribesItself(piece, original, range, layout);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kTrailerSize + 47) {
        return 0;
    }
    const Trailer trailer = ReadTrailer(data + size - kTrailerSize);
    const Bytes original(data, data + size - kTrailerSize);
    korvane::MemorySource source{Bytes(original)};
    const auto fileSize = static_cast<std::int64_t>(original.size());
    WavLayout layout;
    if (korvane::ProbeLayout(source, fileSize, layout).code != korvane::ErrorCode::kNone) {
        return 0;
    }
    layout.nFileSize = fileSize;
    FUZZ_CHECK((layout.nDs64Offset >= 0) == IsRf64Wave(original));
    const std::int64_t headerSize = layout.nHeaderSize;
    const std::int64_t dataEnd = korvane::SampleDataEnd(layout, fileSize);
    // Where a cut to the data's end stops: after the last whole frame.
    const std::int64_t framesEnd = headerSize + std::max<std::int64_t>(dataEnd - headerSize, 0) /
                                                    layout.nBlockAlign * layout.nBlockAlign;

    const Plan plan = MakePlan(trailer, dataEnd, layout);
    korvane::CutSession& session = Session();
    std::int64_t expectedStart = headerSize;
    bool allWritten = true;
    std::uint64_t factFrames = 0;  // the pieces' frame counts added up
    for (const CutRange& range : plan.ranges) {
        // An empty piece ends the command before anything is written for it.
        if (range.nEnd <= range.nStart) {
            allWritten = false;
            break;
        }
        FUZZ_CHECK(range.nStart >= headerSize && range.nEnd <= dataEnd);
        FUZZ_CHECK((range.nStart - headerSize) % layout.nBlockAlign == 0);
        FUZZ_CHECK((range.nEnd - headerSize) % layout.nBlockAlign == 0);
        if (plan.wholeData) {
            FUZZ_CHECK(range.nStart == expectedStart);
        }
        expectedStart = range.nEnd;
        if (trailer.fault != Fault::kNone) {
            WriteWithFault(trailer, source, original, range, layout);
            FUZZ_CHECK(source.Bytes() == original);
            return 0;
        }
        korvane::MemorySink sink;
        const korvane::Failure result = korvane::WritePiece(source, sink, range, layout, session);
        FUZZ_CHECK(!result);
        FUZZ_CHECK(static_cast<std::int64_t>(sink.Bytes().size()) == PaddedLength(range, layout));
        CheckPieceDescribesItself(sink.Bytes(), original, range, layout);
        if (layout.nFactOffset >= 0) {
            factFrames += PieceFrames(sink.Bytes(), layout);
        }
    }
    if (allWritten && plan.wholeData) {
        FUZZ_CHECK(expectedStart == framesEnd);
        // Pieces that cover the data to its very end count the source's frames between them: a
        // codec's by its fact chunk, a one-frame format's by its bytes, whatever its fact says.
        if (layout.nFactOffset >= 0 && !korvane::IsPcmLayout(layout) && framesEnd == dataEnd) {
            const std::int64_t frames = korvane::IsOneFrameFormat(layout)
                                            ? (dataEnd - headerSize) / layout.nBlockAlign
                                            : layout.nFactFrames;
            FUZZ_CHECK(factFrames == static_cast<std::uint64_t>(frames));
        }
    }
    FUZZ_CHECK(source.Bytes() == original);
    return 0;
}
