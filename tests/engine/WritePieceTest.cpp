// The piece writer on pieces made in memory: the size fields of what it writes.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ByteIo.h"
#include "engine/Mapping.h"
#include "engine/PieceWriter.h"
#include "engine/WavLayout.h"
#include "tests/engine/RecordingReporter.h"
#include "tests/support/WavFixtures.h"

namespace korvane {
namespace {

using test::Bytes;
using test::ReadLe32;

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
    ASSERT_EQ(WritePiece(stream, output, CutRange{0, 1044}, layout, session).outcome,
              PieceOutcome::kWritten);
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
    ASSERT_EQ(layout.nHeaderSize, 46);
    MemorySource stream(source);
    MemorySink output;
    CutSession session(reporter.Hooks(), 400);
    ASSERT_EQ(WritePiece(stream, output, CutRange{446, 846}, layout, session).outcome,
              PieceOutcome::kWritten);
    const Bytes& piece = output.Bytes();
    EXPECT_EQ(ReadLe32(piece, 42), 400U);
    EXPECT_EQ(ReadLe32(piece, 4), 400U + 38);
}

}  // namespace
}  // namespace korvane
