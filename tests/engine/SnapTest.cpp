// Snapping cut points to zero crossings, CD sectors and quiet stretches, on files of known
// values.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/OpenWav.h"
#include "engine/Snap.h"
#include "tests/engine/SampleFixtures.h"

namespace korvane::test {
namespace {

constexpr std::uint32_t kRate = 44100;
constexpr PcmFormat kFloatMono{1, kRate, 32, 3};
constexpr PcmFormat kFloatStereo{2, kRate, 32, 3};

// A 100 Hz sine (441 frames a period) shifted by 0.3 of a frame: it changes sign between frames
// 220 and 221 (220 is nearer to zero) and between 440 and 441 (441 is nearer).
std::vector<double> Sine(std::size_t frames, double amplitude = 0.8) {
    std::vector<double> values(frames);
    for (std::size_t n = 0; n < frames; ++n) {
        values[n] =
            amplitude * std::sin(2 * std::numbers::pi * (static_cast<double>(n) + 0.3) / 441.0);
    }
    return values;
}

// An opened WAV file of the values, written into folder.
OpenedWav OpenMade(const TempFolder& folder, const std::string& name, const PcmFormat& format,
                   const Channels& values) {
    const auto path = folder / name;
    WriteFile(path, MakeSampleWav(format, values));
    OpenWavResult opened = OpenWav(path.string());
    EXPECT_FALSE(opened.failure);
    return std::move(opened.wav);
}

std::int64_t SnapOne(const Bytes& wav, const SnapOptions& options, std::int64_t frame,
                     std::int64_t low = 1, std::int64_t high = 1'000'000) {
    MemorySource source(wav);
    const WavLayout layout = LayoutOf(wav);
    const std::int64_t dataEnd = static_cast<std::int64_t>(wav.size());
    Snapper snapper(source, layout, dataEnd, TotalFrames(layout, dataEnd), options);
    const std::optional<std::int64_t> to = snapper.Snap(frame, low, high);
    EXPECT_TRUE(to.has_value());
    return to.value_or(-1);
}

TEST(SnapTest, AZeroCrossingIsTheNearestSignChangeOfTheChannelsSum) {
    const Bytes mono = MakeSampleWav(kFloatMono, {Sine(2000)});
    // Left the sine, right a constant 0.5: their sum crosses zero where the sine is -0.5, at
    // frames 256.95 and 403.95 (past the left channel's own crossing at 220).
    const Bytes stereo = MakeSampleWav(kFloatStereo, {Sine(2000, 1.0), std::vector(2000, 0.5)});
    struct Case {
        const Bytes* wav;
        std::int64_t cut;
        std::int64_t expected;
    };
    for (const Case& c : {Case{&mono, 300, 220}, Case{&mono, 350, 441}, Case{&mono, 441, 441},
                          Case{&mono, 330, 220}, Case{&stereo, 300, 257}, Case{&stereo, 340, 404},
                          Case{&stereo, 220, 257}}) {
        EXPECT_EQ(SnapOne(*c.wav, {}, c.cut), c.expected) << "cut at " << c.cut;
    }
    // The bounds the cuts beside it leave: the crossing at 220 is out of reach, 441 is taken;
    // where they leave only the farther frame of a crossing (221 of 220 and 221), it is taken.
    EXPECT_EQ(SnapOne(mono, {}, 300, 250, 1000), 441);
    EXPECT_EQ(SnapOne(mono, {}, 300, 221, 1000), 221);
}

TEST(SnapTest, WithoutACrossingWithin10MsTheFrameOfLeastAbsoluteSumIsTaken) {
    // 0.5 throughout; a dip to 0.1 200 frames after the cut, a zero 600 frames after it (past
    // the 441 frames of 10 ms).
    std::vector<double> values(3000, 0.5);
    values[1200] = 0.1;
    values[1600] = 0.0;
    const Bytes wav = MakeSampleWav(kFloatMono, {values});
    EXPECT_EQ(SnapOne(wav, {}, 1000), 1200);
    // Digital silence is zero everywhere: the cut stays.
    const Bytes silence = MakeSampleWav(kFloatMono, {std::vector(3000, 0.0)});
    EXPECT_EQ(SnapOne(silence, {}, 1234), 1234);
}

TEST(SnapTest, ACdCutGoesToTheNearestSectorStart) {
    const Bytes wav = MakeSampleWav(kFloatMono, {std::vector(5000, 0.1)});
    const SnapOptions cd{SnapRule::kCdSector};
    // 1000 lies 176 before 1176 and 412 after 588; 882 lies halfway: the earlier start.
    for (const auto& [cut, expected] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {1000, 1176}, {880, 588}, {882, 588}, {1176, 1176}, {1, 588}}) {
        EXPECT_EQ(SnapOne(wav, cd, cut), expected) << "cut at " << cut;
    }
    MemorySource source(wav);
    Snapper snapper(source, LayoutOf(wav), static_cast<std::int64_t>(wav.size()), 5000, cd);
    EXPECT_FALSE(snapper.Snap(600, 590, 1100).has_value());  // no sector starts there
    EXPECT_FALSE(snapper.ReadFailed());
}

TEST(SnapTest, ASilenceCutGoesToTheMiddleOfTheQuietest10MsWithinItsWindow) {
    // A tone of constant energy (+-0.5 each frame), quiet (+-0.01) for 20 ms from frame 60000.
    std::vector<double> values(120'000);
    for (std::size_t n = 0; n < values.size(); ++n) {
        const double level = n >= 60'000 && n < 60'882 ? 0.01 : 0.5;
        values[n] = n % 2 == 0 ? level : -level;
    }
    const Bytes wav = MakeSampleWav(kFloatStereo, {values, values});
    // Every 10 ms inside the quiet stretch is as quiet: the one nearest to the cut, whose middle
    // lies 220 frames into it.
    EXPECT_EQ(SnapOne(wav, {SnapRule::kQuietest}, 20'000), 60'220);
    EXPECT_EQ(SnapOne(wav, {SnapRule::kQuietest}, 100'000), 60'882 - 441 + 220);
    // A window of half a second does not reach it: all is as loud, the cut stays.
    EXPECT_EQ(SnapOne(wav, {SnapRule::kQuietest, 0.5}, 20'000), 20'000);
}

TEST(SnapTest, SnappedFramesKeepTheirOrderAndTheDataEndsStay) {
    TempFolder folder;
    const OpenedWav wav = OpenMade(folder, "sine.wav", kFloatMono, {Sine(2000)});
    // 300 and 305 both want the crossing at 220; 0 and the end are no cuts; the same cut twice
    // moves alike.
    std::vector<std::int64_t> frames{0, 300, 305, 305, 1200, 2000};
    ASSERT_FALSE(SnapFrames(wav, {}, frames));
    EXPECT_EQ(frames[0], 0);
    EXPECT_EQ(frames[1], 220);
    EXPECT_GT(frames[2], 220);  // the nearest crossing left to it
    EXPECT_LT(frames[2], 1200);
    EXPECT_EQ(frames[3], frames[2]);
    EXPECT_EQ(frames[5], 2000);
}

TEST(SnapTest, APlansCutsMoveWithTheirBytesAndShiftsSayHowFar) {
    TempFolder folder;
    const OpenedWav wav = OpenMade(folder, "sine.wav", kFloatMono, {Sine(2000)});
    CutPlan plan;
    plan.pieces = {PieceOfFrames(wav.layout, wav.dataEnd, 0, 300),
                   PieceOfFrames(wav.layout, wav.dataEnd, 300, 2000)};
    plan.pieces[1].label = "kept";
    const SnapResult result = SnapPlan(wav, {}, plan);
    ASSERT_FALSE(result.failure);
    EXPECT_EQ(result.shifts, (std::vector<SnapShift>{{0, -80}, {-80, 0}}));
    EXPECT_EQ(plan.pieces[0].endFrame, 220);
    EXPECT_EQ(plan.pieces[1].firstFrame, 220);
    EXPECT_EQ(plan.pieces[1].bytes.nStart, wav.layout.nHeaderSize + std::int64_t{220} * 4);
    EXPECT_EQ(plan.pieces[1].label, "kept");
}

TEST(SnapTest, FormatsWhoseSamplesCanNotBeReadOrPlacedAreRefused) {
    TempFolder folder;
    const auto gsmPath = folder / "gsm.wav";
    WriteFile(gsmPath, MakeBlockFormatWav({}, 100, 32'000));
    const OpenWavResult gsm = OpenWav(gsmPath.string());
    ASSERT_FALSE(gsm.failure);
    const auto mulawPath = folder / "mulaw.wav";
    WriteFile(mulawPath, MakeCanonicalWav({1, kRate, 8, 7}, 8000));
    const OpenWavResult mulaw = OpenWav(mulawPath.string());
    ASSERT_FALSE(mulaw.failure);
    const OpenedWav pcm48k = OpenMade(folder, "48k.wav", {1, 48000, 16, 1}, {Sine(2000)});
    struct Case {
        const WavLayout* layout;
        SnapRule rule;
        ErrorCode expected;
    };
    for (const Case& c : {Case{&gsm.wav.layout, SnapRule::kZeroCrossing, ErrorCode::kCutsOnBlocks},
                          Case{&gsm.wav.layout, SnapRule::kCdSector, ErrorCode::kCutsOnBlocks},
                          Case{&mulaw.wav.layout, SnapRule::kQuietest, ErrorCode::kNotMeasurable},
                          Case{&mulaw.wav.layout, SnapRule::kCdSector, ErrorCode::kNone},
                          Case{&pcm48k.layout, SnapRule::kCdSector, ErrorCode::kNotCdRate},
                          Case{&pcm48k.layout, SnapRule::kZeroCrossing, ErrorCode::kNone}}) {
        EXPECT_EQ(CheckSnappable(*c.layout, {c.rule}).code, c.expected);
    }
    // Three cuts within two sectors leave one of them without a sector start of its own.
    const OpenedWav cdWav = OpenMade(folder, "cd.wav", kFloatMono, {std::vector(5000, 0.1)});
    std::vector<std::int64_t> frames{1000, 1100, 1150};
    EXPECT_EQ(SnapFrames(cdWav, {SnapRule::kCdSector}, frames).code, ErrorCode::kCutsShareSector);
    EXPECT_EQ(frames, (std::vector<std::int64_t>{1000, 1100, 1150}));
}

TEST(SnapTest, AStopLeavesEveryFrameWhereItWas) {
    TempFolder folder;
    const OpenedWav wav = OpenMade(folder, "sine.wav", kFloatMono, {Sine(20'000)});
    for (const SnapRule rule : {SnapRule::kZeroCrossing, SnapRule::kQuietest}) {
        // Asked once before each cut and after each read: the second cut stops.
        int asked = 0;
        SnapOptions options{rule, 2.0, [&asked] { return ++asked > 1; }};
        std::vector<std::int64_t> frames{300, 5000};
        EXPECT_EQ(SnapFrames(wav, options, frames).code, ErrorCode::kStopped);
        EXPECT_EQ(frames, (std::vector<std::int64_t>{300, 5000}));
    }
}

}  // namespace
}  // namespace korvane::test
