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
#include "engine/Engine.h"
#include "engine/PieceWriter.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/Faults.h"

namespace {

using korvane::CutRange;
using korvane::WavLayout;
using Bytes = std::vector<std::uint8_t>;

class SilentReporter final : public korvane::Reporter {
  public:
    bool AskYesNo(std::string_view, std::string_view) override { return false; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

  protected:
    void ShowDialogBox(std::string_view, std::string_view, const korvane::BoxSubject&) override {}
    void ShowApplicationBox(std::string_view, const korvane::BoxSubject&) override {}
};

// One session for all inputs: its 1 MiB copy buffer is made once, and bytes a piece before left in
// it can only make a wrong piece show.
korvane::CutSession& Session() {
    static SilentReporter reporter;
    static korvane::CutSession session(reporter, std::int64_t{1} << 62);
    return session;
}

enum class Fault { kNone, kFullDisk, kSourceShrinks, kSourceFails };

std::uint32_t Le32(const Bytes& bytes, std::int64_t at) {
    const auto i = static_cast<std::size_t>(at);
    std::uint32_t value = 0;
    for (std::size_t b = 4; b-- > 0;) {
        value = value << 8 | bytes[i + b];
    }
    return value;
}

// Whether byte at lies in one of the header's size fields (RIFF size, data size, frame count).
bool InSizeField(std::int64_t at, const WavLayout& layout) {
    const auto within = [at](std::int64_t field) {
        return field >= 0 && at >= field && at < field + 4;
    };
    return within(4) || within(layout.nHeaderSize - 4) || within(layout.nFactOffset);
}

// What a piece holds, whole or cut short: the source's header with only its size fields changed,
// then the source's bytes from range.nStart on; its RIFF and data sizes tell exactly that much.
void CheckPieceDescribesItself(const Bytes& piece, const Bytes& source, const CutRange& range,
                               const WavLayout& layout) {
    const std::int64_t headerSize = layout.nHeaderSize;
    const auto held = static_cast<std::int64_t>(piece.size());
    for (std::int64_t at = 0; at < std::min(held, headerSize); ++at) {
        if (!InSizeField(at, layout)) {
            FUZZ_CHECK(piece[static_cast<std::size_t>(at)] == source[static_cast<std::size_t>(at)]);
        }
    }
    if (held < headerSize) {
        return;
    }
    const std::int64_t sampleBytes = held - headerSize;
    FUZZ_CHECK(range.nStart + sampleBytes <= range.nEnd);
    FUZZ_CHECK(std::equal(piece.begin() + headerSize, piece.end(), source.begin() + range.nStart));
    FUZZ_CHECK(Le32(piece, 4) == static_cast<std::uint32_t>(held - 8));
    FUZZ_CHECK(Le32(piece, headerSize - 4) == static_cast<std::uint32_t>(sampleBytes));
    if (layout.nFactOffset >= 0 && korvane::IsPcmLayout(layout)) {
        FUZZ_CHECK(Le32(piece, layout.nFactOffset) ==
                   static_cast<std::uint32_t>(sampleBytes / layout.nBlockAlign));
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
    const std::int64_t pieceLength = layout.nHeaderSize + range.nEnd - range.nStart;
    Bytes piece;
    korvane::PieceResult result;
    if (trailer.fault == Fault::kFullDisk) {
        korvane::test::FailingSink full(trailer.faultAt);
        result = korvane::WritePiece(source, full, range, layout, session);
        piece = full.Bytes();
        FUZZ_CHECK((result.outcome == korvane::PieceOutcome::kWritten) ==
                   (trailer.faultAt >= pieceLength));
    } else {
        korvane::test::ShrinkingSource shrinking(source, trailer.faultAt,
                                                 trailer.fault == Fault::kSourceFails);
        korvane::MemorySink sink;
        result = korvane::WritePiece(shrinking, sink, range, layout, session);
        piece = sink.Bytes();
        FUZZ_CHECK(result.outcome != korvane::PieceOutcome::kStopped);
    }
    if (result.outcome == korvane::PieceOutcome::kWritten) {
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
    // RF64 and BW64 sources (ds64 sizes, pieces rewritten to plain WAV) are not checked here yet.
    if (std::equal(original.begin(), original.begin() + 4, "RF64") ||
        std::equal(original.begin(), original.begin() + 4, "BW64")) {
        return 0;
    }
    korvane::MemorySource source{Bytes(original)};
    const auto fileSize = static_cast<std::int64_t>(original.size());
    WavLayout layout;
    if (korvane::ProbeLayout(source, fileSize, layout) != korvane::ProbeFailure::kNone) {
        return 0;
    }
    layout.nFileSize = fileSize;
    const std::int64_t headerSize = layout.nHeaderSize;
    const std::int64_t dataEnd = korvane::SampleDataEnd(layout, fileSize);
    // Where a cut to the data's end stops: after the last whole frame.
    const std::int64_t framesEnd = headerSize + std::max<std::int64_t>(dataEnd - headerSize, 0) /
                                                    layout.nBlockAlign * layout.nBlockAlign;

    const Plan plan = MakePlan(trailer, dataEnd, layout);
    korvane::CutSession& session = Session();
    std::int64_t expectedStart = headerSize;
    bool allWritten = true;
    std::int64_t factFrames = 0;  // the pieces' frame counts added up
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
        const korvane::PieceResult result =
            korvane::WritePiece(source, sink, range, layout, session);
        FUZZ_CHECK(result.outcome == korvane::PieceOutcome::kWritten);
        FUZZ_CHECK(static_cast<std::int64_t>(sink.Bytes().size()) ==
                   headerSize + range.nEnd - range.nStart);
        CheckPieceDescribesItself(sink.Bytes(), original, range, layout);
        if (layout.nFactOffset >= 0) {
            factFrames += Le32(sink.Bytes(), layout.nFactOffset);
        }
    }
    if (allWritten && plan.wholeData) {
        FUZZ_CHECK(expectedStart == framesEnd);
        // Pieces that cover the data to its very end count the source's frames between them.
        if (layout.nFactOffset >= 0 && !korvane::IsPcmLayout(layout) && framesEnd == dataEnd) {
            FUZZ_CHECK(factFrames == layout.nFactFrames);
        }
    }
    FUZZ_CHECK(source.Bytes() == original);
    return 0;
}
