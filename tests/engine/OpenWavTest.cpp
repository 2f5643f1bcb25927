// Opening sources whose fmt chunk needs a second look: ambisonic sub-formats read as the samples
// they are, a block alignment or a format that would be cut inside frames refused in words, and a
// fact count that the blocks can not hold replaced by what they hold.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/Executor.h"
#include "engine/OpenWav.h"
#include "engine/PlanBuilders.h"
#include "tests/support/WavFixtures.h"

namespace korvane {
namespace {

using test::Bytes;
using test::PcmFormat;
using test::WavBuilder;

// The fmt chunk's body starts at 20; its sub-format GUID at 24 of the body.
constexpr std::size_t kFmtBody = 20;
// The GUID's first two bytes, at 44 and 45, are the format tag. The other 14 start here and run to
// the end of a 40-byte fmt body, at 60.
constexpr std::size_t kSubFormatTail = kFmtBody + 26;

// The path is the same for each call, so a caller uses one folder per source and keeps it alive
// while it still cuts the opened file.
OpenWavResult OpenBytes(const test::TempFolder& folder, const Bytes& bytes) {
    const std::filesystem::path path = folder / "source.wav";
    test::WriteFile(path, bytes);
    return OpenWav(path.string());
}

TEST(OpenWavFormatTest, AmbisonicBFormatIsReadAsThePcmOrFloatItHolds) {
    const Bytes ambisonicTail{0x00, 0x00, 0x21, 0x07, 0xD3, 0x11, 0x86,
                              0x44, 0xC8, 0xC1, 0xCA, 0x00, 0x00, 0x00};
    for (const PcmFormat format :
         {PcmFormat{4, 44100, 16, kFormatPcm}, PcmFormat{4, 44100, 32, kFormatFloat}}) {
        Bytes wav = WavBuilder().Fmt(format, 40).Data(220'500).Build();
        // Only the tail is overwritten: the tag in front of it stays as built, and that is what
        // nFormatTag must show.
        std::copy(ambisonicTail.begin(), ambisonicTail.end(), wav.begin() + kSubFormatTail);
        test::TempFolder folder;
        const OpenWavResult opened = OpenBytes(folder, wav);
        ASSERT_FALSE(opened.failure) << FailureText(opened.failure);
        EXPECT_EQ(opened.wav.layout.nFormatTag, format.formatTag);
        EXPECT_EQ(opened.wav.totalFrames, 220'500);
        EXPECT_EQ(opened.wav.wholeSeconds, 5);
        // 220,500 frames at 44,100 Hz are the five seconds above; a third of them is 73,500, where
        // piece 1 starts.
        const BuiltPlan parts = BuildPartsPlanFrames(opened.wav, 3, folder.path().string());
        ASSERT_FALSE(parts.failure);
        EXPECT_EQ(parts.plan.pieces[1].firstFrame, 73'500);
    }
}

struct RefusalCase {
    const char* name;
    Bytes wav;
    ErrorCode code;
    const char* text;
};

// Sets the little-endian field at bytes 32 and 33 of the file, which holds only while fmt is the
// first chunk. The bytes are taken by value, so the wav passed in stays as it was.
Bytes WithBlockAlign(Bytes wav, std::uint16_t blockAlign) {
    wav[kFmtBody + 12] = static_cast<std::uint8_t>(blockAlign);
    wav[kFmtBody + 13] = static_cast<std::uint8_t>(blockAlign >> 8);
    return wav;
}

TEST(OpenWavFormatTest, FormatsThatWouldBeCutInsideFramesAreRefusedInWords) {
    const PcmFormat stereo16{2, 44100, 16};
    const RefusalCase cases[] = {
        {"NarrowBlockAlign", WithBlockAlign(test::MakeCanonicalWav(stereo16, 44100), 2),
         ErrorCode::kBlockAlignContradicts,
         "The wav file head is not right, its block alignment is 2, but 2 channels of 16 bits take "
         "4 bytes a frame, it can not be split!"},
        {"WideFloatBlockAlign",
         WithBlockAlign(test::MakeCanonicalWav(PcmFormat{1, 48000, 32, kFormatFloat}, 100), 8),
         ErrorCode::kBlockAlignContradicts,
         "The wav file head is not right, its block alignment is 8, but 1 channels of 32 bits take "
         "4 bytes a frame, it can not be split!"},
        {"Mp3", test::MakeCanonicalWav(PcmFormat{2, 44100, 16, kFormatMpegLayer3}, 1000),
         ErrorCode::kFramesNotBlocks,
         "The WAV file holds MP3 (format 0x0055) audio, whose frames are not blocks of one size, "
         "it "
         "can not be split!"},
        {"Mpeg", test::MakeCanonicalWav(PcmFormat{2, 44100, 16, kFormatMpeg}, 1000),
         ErrorCode::kFramesNotBlocks,
         "The WAV file holds MPEG (format 0x0050) audio, whose frames are not blocks of one size, "
         "it can not be split!"},
    };
    for (const RefusalCase& c : cases) {
        test::TempFolder folder;
        const OpenWavResult opened = OpenBytes(folder, c.wav);
        // A refusal is checked three ways: the code, the full sentence, and that no source is
        // handed out with it. EXPECT lets the later cases still run.
        EXPECT_EQ(opened.failure.code, c.code) << c.name;
        EXPECT_EQ(FailureText(opened.failure), c.text) << c.name;
        EXPECT_FALSE(opened.wav.source) << c.name;
    }
}

TEST(OpenWavFactTest, ACountTheBlocksCanNotHoldIsReplacedByWhatTheyHold) {
    // fact is the count written into the file, frames the count the opened wav must report.
    struct Case {
        std::uint32_t fact;
        std::int64_t frames;
        bool replaced;
    };
    // 183 blocks hold 58,560 frames; the last block may be partly used.
    for (const Case c : {Case{100'000'000, 58'560, true}, Case{100, 58'560, true},
                         Case{58'560 - 319, 58'560 - 319, false}, Case{58'560, 58'560, false}}) {
        test::TempFolder folder;
        // 58,560 - 319 = 58,241 frames still reach one frame into the last of the 183 blocks, so
        // that count is kept; 100 lies below this range and 100,000,000 above it.
        OpenWavResult opened = OpenBytes(folder, test::MakeBlockFormatWav({}, 183, c.fact));
        ASSERT_FALSE(opened.failure) << FailureText(opened.failure);
        OpenedWav& wav = opened.wav;
        EXPECT_EQ(wav.totalFrames, c.frames) << c.fact;
        // claimedFactFrames holds the file's own count, and only where it was replaced.
        EXPECT_EQ(wav.claimedFactFrames.has_value(), c.replaced) << c.fact;
        if (!c.replaced) {
            continue;
        }
        EXPECT_EQ(*wav.claimedFactFrames, c.fact);
        // The length follows from the replaced count: 58,560 frames at 8000 a second, in units of
        // 100 ns.
        EXPECT_EQ(wav.length100Ns, 73'200'000) << "7.32 s";

        // Every piece's fact chunk counts the frames its blocks hold.
        const BuiltPlan parts = BuildPartsPlan(wav, 3, folder.path().string());
        ASSERT_FALSE(parts.failure);
        ASSERT_TRUE(ExecutePlan(wav, parts.plan, {}).Done());
        std::int64_t sum = 0;
        for (const PlannedPiece& piece : parts.plan.pieces) {
            const Bytes bytes = test::ReadFile(piece.outputPath);
            const std::int64_t frames = test::ReadLe32(bytes, 48);  // the fact chunk's count
            // A block is 65 bytes and 320 frames, and pieces are cut between blocks, so the
            // division leaves no remainder: 61 blocks are 3,965 bytes and 19,520 frames.
            EXPECT_EQ(frames, (piece.bytes.nEnd - piece.bytes.nStart) / 65 * 320);
            sum += frames;
        }
        EXPECT_EQ(sum, 58'560);
    }
}

}  // namespace
}  // namespace korvane
