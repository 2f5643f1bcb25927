// The piece writer under faults: whatever stops a piece, its size fields describe what it holds.

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>

#include "engine/ByteIo.h"
#include "engine/Mapping.h"
#include "engine/PieceWriter.h"
#include "engine/Probe.h"
#include "engine/WavLayout.h"
#include "tests/engine/RecordingReporter.h"
#include "tests/support/Faults.h"
#include "tests/support/WavFixtures.h"

namespace korvane {
namespace {

using test::Bytes;
using test::ReadLe32;

// Ten seconds of 16-bit stereo: two copy buffers.
struct Source {
    Bytes bytes = test::MakeTenSecondWav();
    WavLayout layout;
    Source() {
        MemorySource probe(bytes);
        EXPECT_EQ(ProbeLayout(probe, static_cast<std::int64_t>(bytes.size()), layout).code,
                  ErrorCode::kNone);
    }
};

// The piece's RIFF and data sizes match its length, and its samples are the source's from start.
void ExpectHonestPiece(const Bytes& piece, const Bytes& source, std::size_t start) {
    ASSERT_GE(piece.size(), 44U);
    EXPECT_EQ(ReadLe32(piece, 4), piece.size() - 8);
    EXPECT_EQ(ReadLe32(piece, 40), piece.size() - 44);
    EXPECT_TRUE(std::equal(piece.begin() + 44, piece.end(),
                           source.begin() + static_cast<std::ptrdiff_t>(start)));
}

struct FaultCase {
    const char* name;
    std::int64_t sinkFailsAt;    // -1: never
    std::int64_t sourceShrinks;  // -1: never
    bool sourceFails;            // the source gives a read error instead of ending
    int stopAfterChecks;         // -1: never; else the reporter stops after this many checks
    ErrorCode failure;           // kNone when it was written whole
    int error;
    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class PieceFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PieceFaultTest, ThePieceClaimsOnlyWhatItHolds) {
    const FaultCase& c = GetParam();
    Source source;
    MemorySource file(source.bytes);
    test::ShrinkingSource shrinking(file, c.sourceShrinks < 0 ? INT64_MAX : c.sourceShrinks,
                                    c.sourceFails);
    test::FailingSink sink(c.sinkFailsAt < 0 ? INT64_MAX : c.sinkFailsAt);
    test::RecordingReporter reporter;
    reporter.stopAfterChecks = c.stopAfterChecks;
    CutSession session(reporter.Hooks(), 0);
    const CutRange range{44 + 4000, static_cast<std::int64_t>(source.bytes.size())};

    const Failure result = WritePiece(shrinking, sink, range, source.layout, session);
    EXPECT_EQ(result.code, c.failure);
    EXPECT_EQ(result.systemError, c.error);
    ExpectHonestPiece(sink.Bytes(), source.bytes, 44 + 4000);
    EXPECT_TRUE(reporter.calls.empty()) << "the writer reports nothing itself";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PieceFaultTest,
    ::testing::Values(
        FaultCase{"Whole", -1, -1, false, -1, ErrorCode::kNone, 0},
        FaultCase{"DiskFullInTheData", 700'000, -1, false, -1, ErrorCode::kCanNotWriteOutput,
                  ENOSPC},
        FaultCase{"DiskFullRightAfterTheHeader", 44, -1, false, -1, ErrorCode::kCanNotWriteOutput,
                  ENOSPC},
        FaultCase{"SourceShrinks", -1, 900'000, false, -1, ErrorCode::kSourceEndedEarly, 0},
        FaultCase{"SourceReadError", -1, 900'000, true, -1, ErrorCode::kCanNotReadSource, EIO},
        FaultCase{"Stopped", -1, -1, false, 0, ErrorCode::kStopped, 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PieceFaultTest, AHeaderCutShortClaimsNoSampleByte) {
    Source source;
    MemorySource file(source.bytes);
    test::FailingSink sink(30);  // inside the header
    test::RecordingReporter reporter;
    CutSession session(reporter.Hooks(), 0);
    const Failure result = WritePiece(file, sink, CutRange{10'044, 20'044}, source.layout, session);
    EXPECT_EQ(result.code, ErrorCode::kCanNotWriteOutput);
    ASSERT_EQ(sink.Bytes().size(), 30U);
    EXPECT_EQ(ReadLe32(sink.Bytes(), 4), 36U) << "the RIFF size of a piece with no samples";
}

TEST(FactChunkTest, EachPieceCountsItsOwnFrames) {
    // Float stereo with a fact chunk, and an ADPCM-like layout of 256-byte blocks of 505 frames.
    WavLayout pcm;
    pcm.nHeaderSize = 100;
    pcm.nBlockAlign = 8;
    pcm.nFormatTag = kFormatFloat;
    pcm.nFactFrames = 1000;
    EXPECT_EQ(FramesInRange(pcm, 100, 100 + 8 * 250, 8100), 250);
    EXPECT_EQ(FramesInRange(pcm, 100 + 8 * 250, 8100, 8100), 750);

    WavLayout adpcm = pcm;
    adpcm.nFormatTag = 0x11;
    adpcm.nBlockAlign = 256;
    adpcm.nSamplesPerBlock = 505;
    adpcm.nFactFrames = 505 * 3 + 100;  // the last block is not full
    const std::int64_t end = 100 + 4 * 256;
    EXPECT_EQ(FramesInRange(adpcm, 100, 100 + 2 * 256, end), 1010);
    EXPECT_EQ(FramesInRange(adpcm, 100 + 2 * 256, end, end), 505 + 100);

    WavLayout other = adpcm;
    other.nFormatTag = 0x55;
    other.nSamplesPerBlock = 0;
    other.nFactFrames = 999;
    // Shares of the count that add up to it.
    EXPECT_EQ(FramesInRange(other, 100, 100 + 512, end) + FramesInRange(other, 100 + 512, end, end),
              999);

    // A codec whose fmt chunk claims one sample per block is still counted by its fact chunk:
    // the pieces' counts add up to the source's.
    WavLayout onePerBlock = adpcm;
    onePerBlock.nFormatTag = 2;
    onePerBlock.nSamplesPerBlock = 1;
    onePerBlock.nFactFrames = 200;
    EXPECT_EQ(TotalFrames(onePerBlock, end), 200);
    EXPECT_EQ(FramesInRange(onePerBlock, 100, 100 + 256, end) +
                  FramesInRange(onePerBlock, 100 + 256, end, end),
              200);
}

}  // namespace
}  // namespace korvane
