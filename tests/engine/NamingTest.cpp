/*
 * Checks piece names and time fields against fixed values. A name is built from what follows the
 * last slash or backslash of the source path: the part before its last dot, then an underscore,
 * the piece number and .wav. Hours, minutes and seconds are weighted by 3600, 60 and 1 and summed
 * in 64 bits.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/Naming.h"
#include "engine/PieceSplits.h"

namespace korvane {
namespace {

// Pieces count from 0 and the number gets no leading zeros, so the first piece of Song.wav is
// Song_0.wav.
struct NameCase {
    const char* sourcePath;
    std::int32_t piece;
    const char* name;
    friend void PrintTo(const NameCase& c, std::ostream* os) {
        *os << c.sourcePath << " #" << c.piece;
    }
};

class MakePieceNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(MakePieceNameTest, CutsTheFileNameAtItsLastDot) {
    EXPECT_EQ(MakePieceName(GetParam().sourcePath, GetParam().piece), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Paths, MakePieceNameTest,
                         ::testing::Values(NameCase{"/music/Song.wav", 0, "Song_0.wav"},
                                           NameCase{"/music/Song.wav", 12, "Song_12.wav"},
                                           NameCase{"/music/Song.final.wav", 0, "Song.final_0.wav"},
                                           // a folder's dot never shortens the name
                                           NameCase{"/my.dir/Song", 0, "Song_0.wav"},
                                           NameCase{"/home/u/sess.v2/take", 3, "take_3.wav"},
                                           NameCase{"C:\\my.dir\\Song", 0, "Song_0.wav"},
                                           NameCase{"C:\\Music\\Song.wav", 1, "Song_1.wav"},
                                           NameCase{"Song", 2, "Song_2.wav"}));

TEST(HmsToSecondsTest, FieldsAboveFiftyNineSimplyAdd) {
    EXPECT_EQ(HmsToSeconds(0, 1, 30), 90);
    EXPECT_EQ(HmsToSeconds(0, 0, 95), 95);
    // 75 minutes are 4500 seconds; the sum is 8175.
    EXPECT_EQ(HmsToSeconds(1, 75, 75), 3600 + 4500 + 75);
    // Far beyond 32 bits without overflowing.
    EXPECT_EQ(HmsToSeconds(2'000'000'000, 0, 0), std::int64_t{7'200'000'000'000});
}

}  // namespace
}  // namespace korvane
