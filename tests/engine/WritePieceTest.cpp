// The piece writer on pieces made in memory: the size fields of what it writes.

#include <gtest/gtest.h>

#include <algorithm>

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

// WritePiece copies a byte range of a WAV into a sink behind a header whose size fields must match
// what was written. The tests give it a layout, either filled in by hand or read from the source,
// together with a CutRange of source offsets and a CutSession sized to the sample bytes. They then
// read the size fields back from the output at fixed offsets: the RIFF size at 4 and the data size
// in the last four bytes before the samples. The ranges cover one that includes the source's
// header, a longer fmt chunk, and odd sizes with and without a failing sink.
TEST(WritePieceTest, APieceFromTheBeginningGetsSizeFieldsThatDescribeIt) {
    test::TempFolder folder;
    const Bytes source = test::MakeTenSecondWav();
    test::WriteFile(folder / "s.wav", source);
    WavLayout layout;
    layout.nFmtSize = 16;
    layout.nHeaderSize = 44;
    MemorySource stream(source);
    MemorySink output;
    test::RecordingReporter reporter;
    CutSession session(reporter.Hooks(), 1000);
    // The range starts at 0 and so takes in the 44 header bytes; they must not be counted as
    // samples or written twice. That leaves 1044 - 44 = 1000 data bytes and a RIFF size of 1044 -
    // 8 = 1036.
    ASSERT_EQ(WritePiece(stream, output, CutRange{0, 1044}, layout, session).code,
              ErrorCode::kNone);
    const Bytes& piece = output.Bytes();
    ASSERT_EQ(piece.size(), 1044U);
    EXPECT_EQ(ReadLe32(piece, 4), 1036U);
    EXPECT_EQ(ReadLe32(piece, 40), 1000U);
    EXPECT_TRUE(std::equal(source.begin() + 44, source.begin() + 1044, piece.begin() + 44));
}

TEST(WritePieceTest, AnEighteenByteFmtMovesTheDataSizeField) {
    test::TempFolder folder;
    test::WavBuilder builder;
    const Bytes source = builder.Fmt(test::PcmFormat{}, 18).Data(1000).Build();
    test::WriteFile(folder / "s.wav", source);
    test::RecordingReporter reporter;
    WavLayout layout;
    ASSERT_TRUE(test::ReadWavLayout((folder / "s.wav").string(), layout, reporter));
    // 12 bytes of RIFF header, 8 + 18 for the fmt chunk and 8 for the data chunk's header make 46.
    // The checks below rely on this.
    ASSERT_EQ(layout.nHeaderSize, 46);
    MemorySource stream(source);
    MemorySink output;
    CutSession session(reporter.Hooks(), 400);
    ASSERT_EQ(WritePiece(stream, output, CutRange{446, 846}, layout, session).code,
              ErrorCode::kNone);
    const Bytes& piece = output.Bytes();
    // The data size sits 4 bytes before the samples, at 46 - 4 = 42 instead of the usual 40. The
    // piece is 46 + 400 bytes long, so its RIFF size is 438.
    EXPECT_EQ(ReadLe32(piece, 42), 400U);
    EXPECT_EQ(ReadLe32(piece, 4), 400U + 38);
}

// RIFF chunks take an even number of bytes: odd-sized sample data is followed by a pad byte that
// the RIFF size counts, unless a failed write left it out.
TEST(WritePieceTest, OddSizedSampleDataIsFollowedByItsPadByte) {
    const Bytes source = test::MakeCanonicalWav(test::PcmFormat{1, 8000, 8}, 1001);
    MemorySource stream(source);
    WavLayout layout;
    ASSERT_EQ(ProbeLayout(stream, static_cast<std::int64_t>(source.size()), layout).code,
              ErrorCode::kNone);
    struct Case {
        CutRange range;
        std::int64_t sinkFailsAt;  // -1: never
        std::size_t length;
    };
    // The first case writes 1001 samples and a pad byte, 1046 bytes in all; the second has an even
    // 500 and needs none. In the third the sink gives out at byte 1045, after the last sample, so
    // only the pad byte is lost.
    for (const Case c : {Case{{44, 1045}, -1, 44 + 1001 + 1}, Case{{44, 544}, -1, 44 + 500},
                         Case{{44, 1045}, 44 + 1001, 44 + 1001}}) {
        test::FailingSink output(c.sinkFailsAt < 0 ? INT64_MAX : c.sinkFailsAt);
        CutSession session(CutHooks{}, c.range.nEnd - c.range.nStart);
        const Failure result = WritePiece(stream, output, c.range, layout, session);
        // Losing the pad byte alone is still reported as a failed write, although all the samples
        // arrived.
        EXPECT_EQ(result.code,
                  c.sinkFailsAt < 0 ? ErrorCode::kNone : ErrorCode::kCanNotWriteOutput);
        const Bytes& piece = output.Bytes();
        ASSERT_EQ(piece.size(), c.length);
        // The RIFF size follows the bytes really present: 1038 with the pad byte and 1037 without
        // it. The data size on the next line stays 1001 in both, since it does not count the pad.
        EXPECT_EQ(ReadLe32(piece, 4), piece.size() - 8);
        EXPECT_EQ(ReadLe32(piece, 40), c.range.nEnd - c.range.nStart);
        EXPECT_TRUE(
            std::equal(source.begin() + 44, source.begin() + c.range.nEnd, piece.begin() + 44));
        // Only the first case passes both conditions: 1046 is even and above 544, while 544 is not
        // above itself and 1045 is odd.
        if (c.length % 2 == 0 && c.length > 44 + 500) {
            EXPECT_EQ(piece.back(), 0);
        }
    }
}

}  // namespace
}  // namespace korvane
