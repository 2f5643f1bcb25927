// Times and piece numbers to frame-aligned byte ranges, with the ten-second example:
// 1,764,044 bytes, a 44-byte header, 4-byte frames, T = 10.

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/Mapping.h"
#include "engine/PieceSplits.h"
#include "engine/WavLayout.h"

namespace korvane {
namespace {

constexpr std::int64_t kSize = 1'764'044;

// Tests below reuse this layout with other sizes. nFileSize then disagrees with the size argument,
// and the expected ends follow the argument.
WavLayout TenSecondLayout() {
    WavLayout layout;
    layout.nFmtSize = 16;
    layout.nHeaderSize = 44;
    layout.nBlockAlign = 4;
    layout.nFileSize = kSize;
    return layout;
}

// Boundaries of consecutive pieces: start of each piece, then the last end.
std::vector<std::int64_t> Boundaries(int pieces, const FractionRule& rule) {
    std::vector<std::int64_t> result;
    for (int i = 0; i < pieces; ++i) {
        const auto [start, end] = rule(i);
        const CutRange range = MapRange(start, end, kSize, TenSecondLayout());
        // From the second piece on, the previous end is checked against this start and then
        // dropped, so a shared boundary stands in the result once: three pieces give four offsets.
        if (i > 0) {
            EXPECT_EQ(range.nStart, result.back()) << "piece " << i << " leaves a gap or overlaps";
            result.pop_back();
        }
        result.push_back(range.nStart);
        result.push_back(range.nEnd);
    }
    return result;
}

TEST(MapRangeTest, RangeCutOfTheTenSecondExample) {
    // 0.3 of the 1,764,000 sample bytes is 529,200, and the header's 44 bytes make it 529,244; 0.7
    // gives 1,234,800 + 44.
    const CutRange threeToSeven = MapRange(3.0 / 10.0, 7.0 / 10.0, kSize, TenSecondLayout());
    EXPECT_EQ(threeToSeven.nStart, 529'244);
    EXPECT_EQ(threeToSeven.nEnd, 1'234'844);

    const CutRange whole = MapRange(0.0 / 10.0, 10.0 / 10.0, kSize, TenSecondLayout());
    EXPECT_EQ(whole.nStart, 44);
    EXPECT_EQ(whole.nEnd, kSize);
}

TEST(MapRangeTest, EqualPartsAreContiguous) {
    // A piece's end and the next one's start come from the same expression, so both are the same
    // double and map to the same byte.
    const auto rule = [](int i) { return std::pair{i / 3.0, (i + 1) / 3.0}; };
    EXPECT_EQ(Boundaries(3, rule), (std::vector<std::int64_t>{44, 588'044, 1'176'044, kSize}));
}

TEST(MapRangeTest, FixedLengthDividesByTBeforeMultiplyingByS) {
    // (3 / 10) x 3 lies just below 0.9: that boundary truncates to 1,587,643 and aligns to
    // 1,587,640.
    const auto rule = [](int i) { return std::pair{(i / 10.0) * 3.0, ((i + 1) / 10.0) * 3.0}; };
    // The last piece asks for 0.9 to 1.2 of the source; its end is held at the file size, so it is
    // about one second long instead of three.
    EXPECT_EQ(Boundaries(4, rule),
              (std::vector<std::int64_t>{44, 529'244, 1'058'444, 1'587'640, kSize}));
}

TEST(MapRangeTest, AnEndFarBeyondTheFileBecomesItsSize) {
    // A piece length of 100,000 s on a one-second source.
    const CutRange range = MapRange(0.0, (1.0 / 1.0) * 100'000.0, 176'444, TenSecondLayout());
    EXPECT_EQ(range.nStart, 44);
    // Before it is limited, the end would be 44 + 100,000 x 176,400 bytes, past 2^33.
    EXPECT_EQ(range.nEnd, 176'444);
}

TEST(MapRangeTest, OffsetsBeyondTwoGibibytesKeepTheirValue) {
    // Six hours of 16-bit stereo lie beyond 2^31 bytes.
    const std::int64_t size = 44 + std::int64_t{6} * 3600 * 176'400;
    const CutRange lastHour = MapRange(5.0 / 6.0, 6.0 / 6.0, size, TenSecondLayout());
    // Five hours are 3,175,200,000 sample bytes. The std::int64_t factor keeps the test's own
    // products from overflowing int.
    EXPECT_EQ(lastHour.nStart, 44 + std::int64_t{5} * 3600 * 176'400);
    EXPECT_EQ(lastHour.nEnd, size);
}

struct AlignCase {
    std::int64_t offset;
    std::int64_t headerSize;
    std::int32_t blockAlign;
    std::int64_t aligned;
    friend void PrintTo(const AlignCase& c, std::ostream* os) {
        *os << c.offset << "/H" << c.headerSize << "/B" << c.blockAlign;
    }
};

class AlignToFrameTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(AlignToFrameTest, FindsTheBoundaryAtOrBefore) {
    const AlignCase& c = GetParam();
    EXPECT_EQ(AlignToFrame(c.offset, c.headerSize, c.blockAlign), c.aligned);
}

// Distances are taken from the header's end, not from byte 0: 50 is 44 + 2 x 3 and stays, although
// it is no multiple of 3, while 51 and 52 fall back to it.
INSTANTIATE_TEST_SUITE_P(
    Offsets, AlignToFrameTest,
    ::testing::Values(AlignCase{1'587'643, 44, 4, 1'587'640},  //
                      AlignCase{67, 44, 32, 44},               //
                      // 24 bytes past a boundary: a window of 24 candidates would give 0.
                      AlignCase{68, 44, 32, 44},  //
                      AlignCase{44 + 32 * 1000 + 31, 44, 32, 44 + 32 * 1000},
                      AlignCase{50, 44, 3, 50},                            // mono 24-bit
                      AlignCase{51, 44, 3, 50},                            //
                      AlignCase{52, 44, 3, 50},                            //
                      AlignCase{44 + 5 * 32 + 20, 44, 32, 44 + 5 * 32}));  // 8 channels, 32-bit

TEST(FractionToOffsetTest, EndsMapToTheFirstSampleByteAndTheSize) {
    EXPECT_EQ(FractionToOffset(0.0, kSize, 44), 44);
    EXPECT_EQ(FractionToOffset(1.0, kSize, 44), kSize);
    // No alignment happens in this step: the result lies three bytes into a frame, and the first
    // AlignToFrame case above takes it on to 1,587,640.
    EXPECT_EQ(FractionToOffset((3.0 / 10.0) * 3.0, kSize, 44), 1'587'643);
}

}  // namespace
}  // namespace korvane
