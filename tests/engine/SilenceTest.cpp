// The silence search on recordings made in code (tones, music-like noise, fades, a noise floor, a
// DC offset, in several widths): cuts fall in the gaps and never in sound, pieces cover the data;
// and the choice of cuts and pieces from a list of gaps.

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <numbers>
#include <optional>
#include <ostream>
#include <random>

#include "engine/Silence.h"
#include "tests/engine/SampleFixtures.h"
#include "tests/support/Faults.h"

namespace korvane {
namespace {

using test::Bytes;
using test::Channels;
using test::PcmFormat;

// At 8000 frames a second, the 1 s that a pause must last to count as a gap is 8000 frames, and
// the 0.8 s pause of the pattern is 6400.
constexpr std::uint32_t kRate = 8000;

// The shape of one stretch of the recording. kGap adds nothing of its own, so a gap holds just the
// noise floor and the DC offset that every frame gets.
enum class Kind { kTone, kNoise, kFadeIn, kFadeOut, kGap };
// One step of kPattern. A repeat of the pattern lasts 26 s, or 208,000 frames, with four gaps of 1
// s or more and two shorter ones. It ends in noise and starts with a fade-in, so the seam between
// two repeats adds no gap.
struct Segment {
    Kind kind;
    double seconds;
};

// Gaps of 0.5 to 4 s between sounds; the ones of 1 s or more are the gaps to find.
const std::vector<Segment> kPattern = {
    {Kind::kFadeIn, 2.0}, {Kind::kGap, 1.5}, {Kind::kTone, 3.0},    {Kind::kGap, 0.5},
    {Kind::kNoise, 2.0},  {Kind::kGap, 4.0}, {Kind::kNoise, 3.0},   {Kind::kGap, 0.8},
    {Kind::kTone, 2.0},   {Kind::kGap, 2.0}, {Kind::kFadeOut, 2.5}, {Kind::kGap, 1.2},
    {Kind::kNoise, 1.5},
};

// A recording together with the answers expected for it. Each channel in values holds exactly
// frames samples, and the spans are half-open: endFrame is the first frame after the gap.
struct TestSet {
    Channels values;
    std::vector<FrameSpan> gaps;       // the gaps of 1 s or more
    std::vector<FrameSpan> shortGaps;  // the shorter ones
    // Also the start of the next segment while the set is being made.
    std::int64_t frames = 0;
};

// The pattern repeats times times: sounds over a noise floor of -70 dBFS, plus dc everywhere.
TestSet MakeTestSet(int channels, int repeats, double dc) {
    TestSet set;
    set.values.resize(static_cast<std::size_t>(channels));
    // The fixed seed makes equal arguments give equal samples, so a failure can be repeated.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    // -70 dBFS as an amplitude: 10 to the power of -3.5, about 0.0003 of full scale.
    const double floor = std::pow(10.0, -70.0 / 20.0);
    for (int r = 0; r < repeats; ++r) {
        for (const Segment& segment : kPattern) {
            const auto n = static_cast<std::int64_t>(segment.seconds * kRate);
            // The span is noted before frames moves on by n, so frames is still the gap's first
            // frame here.
            if (segment.kind == Kind::kGap) {
                (segment.seconds >= 1.0 ? set.gaps : set.shortGaps)
                    .push_back({set.frames, set.frames + n});
            }
            for (std::int64_t i = 0; i < n; ++i) {
                // Time restarts at 0 in each segment, so its waves begin at the same phase
                // wherever the segment stands in the pattern.
                const double t = static_cast<double>(i) / kRate;
                const double fraction = static_cast<double>(i) / static_cast<double>(n);
                for (int c = 0; c < channels; ++c) {
                    const double phase = 2 * std::numbers::pi * t;
                    double v = 0;
                    switch (segment.kind) {
                        case Kind::kTone:
                            // The channel number shifts the phase by a radian a channel, so the
                            // channels of a stereo file differ.
                            v = 0.5 * std::sin(phase * 440 + c);
                            break;
                        case Kind::kNoise:
                            // The factor swings between 0.2 and 1.0, 2.5 times a second, so the
                            // loudness varies as in music without ever fading out. The steady 220
                            // Hz tone keeps sound under the softest parts.
                            v = 0.4 * noise(random) * (0.6 + 0.4 * std::sin(phase * 2.5)) +
                                0.1 * std::sin(phase * 220);
                            break;
                        case Kind::kFadeIn:
                            v = 0.5 * fraction * std::sin(phase * 330);
                            break;
                        case Kind::kFadeOut:
                            v = 0.4 * (1 - fraction) * noise(random);
                            break;
                        case Kind::kGap:
                            break;
                    }
                    // Each channel draws its own floor noise. The offset is added last and to
                    // every kind of segment, gaps included, so a search that took the offset for
                    // sound would find no silence.
                    set.values[static_cast<std::size_t>(c)].push_back(v + floor * noise(random) +
                                                                      dc);
                }
            }
            set.frames += n;
        }
    }
    return set;
}

// Every cut in a gap of 1 s or more, one per gap, none elsewhere; pieces cover the data.
void ExpectCutsInGaps(const SilenceResult& result, const TestSet& set, std::int64_t frameBytes) {
    // A failed ASSERT leaves only this helper and the calling test goes on. The size checks must
    // come before the loops, which index cuts and gaps side by side.
    ASSERT_EQ(result.failure.code, ErrorCode::kNone);
    ASSERT_EQ(result.cuts.size(), set.gaps.size());
    for (std::size_t i = 0; i < set.gaps.size(); ++i) {
        EXPECT_GE(result.cuts[i].frame, set.gaps[i].firstFrame) << "cut " << i;
        EXPECT_LT(result.cuts[i].frame, set.gaps[i].endFrame) << "cut " << i;
        // Labels count from 1 in the order of the cuts.
        EXPECT_EQ(result.cuts[i].label, std::to_string(i + 1));
    }
    ASSERT_EQ(result.pieces.size(), set.gaps.size() + 1);
    std::int64_t bytes = 0;
    // Where the next piece must begin. Starting from 0 and moving to each piece's end, it rules
    // out overlaps and holes; the byte total after the loop then proves that the last piece ends
    // at the last frame.
    std::int64_t at = 0;
    for (const FrameSpan& piece : result.pieces) {
        EXPECT_EQ(piece.firstFrame, at);
        EXPECT_GT(piece.endFrame, piece.firstFrame);
        bytes += (piece.endFrame - piece.firstFrame) * frameBytes;
        at = piece.endFrame;
    }
    EXPECT_EQ(bytes, set.frames * frameBytes);
}

// A sample format to write the recording in and the offset to add. An offset of 0.05 is about -26
// dBFS, far above the -70 dBFS floor, so those cases pass only if the level is judged apart from
// the offset.
struct SetCase {
    const char* name;
    PcmFormat format;
    double dc;
    friend void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }
};

class SilenceSetTest : public ::testing::TestWithParam<SetCase> {};

// One recording goes through four searches: by peak, by RMS, from the level summary and with
// trimming. Each is held against the same list of true gaps, which for five repeats means 20 cuts
// and 21 pieces.
TEST_P(SilenceSetTest, CutsFallInTheGapsAndPiecesCoverTheData) {
    const SetCase& c = GetParam();
    // Over two minutes: measured in two parts where two threads run.
    const TestSet set = MakeTestSet(c.format.channels, 5, c.dc);
    const Bytes wav = test::MakeSampleWav(c.format, set.values);
    const WavLayout layout = test::LayoutOf(wav);
    const std::int64_t dataEnd = SampleDataEnd(layout, static_cast<std::int64_t>(wav.size()));
    MemorySource source(wav);
    const std::int64_t frameBytes = layout.nBlockAlign;

    // The progress values in the order they were reported. The vector has no lock, so the test
    // relies on the callback not running on two threads at once.
    std::vector<std::int64_t> told;
    const SilenceResult middle =
        FindSilences(source, layout, dataEnd, {}, [&](std::int64_t done, std::int64_t total) {
            // The total is counted in frames, not bytes, and does not change between calls.
            EXPECT_EQ(total, set.frames);
            told.push_back(done);
            return true;
        });
    ExpectCutsInGaps(middle, set, frameBytes);
    ASSERT_FALSE(told.empty());
    // Progress may repeat a value but must not go back, even when several parts are measured side
    // by side.
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_LE(told.back(), set.frames);
    // The found gaps hold the true ones and reach past them by no more than a fade's quiet end.
    ASSERT_EQ(middle.gaps.size(), set.gaps.size());
    // A fade of 2.5 s from 0.4 stays below -48 dBFS for its last 25 ms.
    const std::int64_t slack = kRate / 25;
    // Of the four long gaps in a repeat, only the one of 1.2 s follows a fade-out. Its quiet end,
    // 0.4 * 0.025 / 2.5 = 0.004, may add about 200 frames to the front of the gap, which fits in
    // the slack of 320.
    for (std::size_t i = 0; i < set.gaps.size(); ++i) {
        EXPECT_LE(middle.gaps[i].firstFrame, set.gaps[i].firstFrame + 1) << "gap " << i;
        EXPECT_GE(middle.gaps[i].firstFrame, set.gaps[i].firstFrame - slack) << "gap " << i;
        EXPECT_GE(middle.gaps[i].endFrame, set.gaps[i].endFrame) << "gap " << i;
        EXPECT_LE(middle.gaps[i].endFrame, set.gaps[i].endFrame + slack) << "gap " << i;
    }

    // The RMS finds the same gaps; the summary's count agrees, its gaps inside the true ones.
    SilenceOptions rms;
    rms.measure = LevelMeasure::kRms;
    ExpectCutsInGaps(FindSilences(source, layout, dataEnd, rms), set, frameBytes);
    auto summary = LevelSummary::Start(std::make_shared<MemorySource>(wav), layout, dataEnd);
    // The summary is filled in the background, so the estimate has to wait until it is complete.
    summary->Wait();
    const SilenceResult estimate = EstimateSilences(*summary, {});
    ExpectCutsInGaps(estimate, set, frameBytes);
    for (std::size_t i = 0; i < set.gaps.size(); ++i) {
        EXPECT_GE(estimate.gaps[i].firstFrame, set.gaps[i].firstFrame - slack);
        EXPECT_LE(estimate.gaps[i].endFrame, set.gaps[i].endFrame + slack);
    }

    // Trimmed to a padding of 0.1 s: the pieces skip each long gap's middle and hold all sound.
    SilenceOptions trim;
    // 0.1 s is 800 frames on each side. The shortest long gap has 9600 frames, so at least its
    // middle is left out.
    trim.trimPaddingSeconds = 0.1;
    const SilenceResult trimmed = FindSilences(source, layout, dataEnd, trim);
    ASSERT_EQ(trimmed.pieces.size(), set.gaps.size() + 1);
    // A gap found up to 320 frames early still ends the piece after the true start of the gap,
    // because the padding of 800 frames is larger. The bounds therefore show that no sound is lost
    // on either side.
    for (std::size_t i = 0; i < set.gaps.size(); ++i) {
        const std::int64_t gapMiddle = (set.gaps[i].firstFrame + set.gaps[i].endFrame) / 2;
        EXPECT_LE(trimmed.pieces[i].endFrame, gapMiddle);
        EXPECT_GE(trimmed.pieces[i].endFrame, set.gaps[i].firstFrame);
        EXPECT_GT(trimmed.pieces[i + 1].firstFrame, gapMiddle);
        EXPECT_LE(trimmed.pieces[i + 1].firstFrame, set.gaps[i].endFrame);
    }
}

// The braces give channels, rate, bits and format tag; tag 1 is integer PCM and 3 is float.
// GoogleTest puts the names into the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, SilenceSetTest,
    ::testing::Values(SetCase{"Int16Stereo", {2, kRate, 16, 1}, 0.0},
                      SetCase{"Int8Mono", {1, kRate, 8, 1}, 0.0},
                      SetCase{"Int24Stereo", {2, kRate, 24, 1}, 0.0},
                      SetCase{"Float32Stereo", {2, kRate, 32, 3}, 0.0},
                      SetCase{"Int16StereoWithDcOffset", {2, kRate, 16, 1}, 0.05},
                      SetCase{"Int8MonoWithDcOffset", {1, kRate, 8, 1}, -0.03}),
    [](const auto& param) { return std::string(param.param.name); });

// Square waves that start and end on a loud frame and true digital silence: the gaps' edges are
// found to the frame, with either measure, at any cut position.
TEST(SilenceTest, GapEdgesLieOnTheExactFrame) {
    // Sounds as first frame and end. The gaps between them have 12,656, 11,111 and 18,800 frames,
    // all over 1 s. The third sound lasts only 89 frames and must still part two gaps. The silence
    // after 70,003 is also over 1 s, but no sound follows it, so it is not a gap.
    const std::vector<std::pair<std::int64_t, std::int64_t>> sounds = {
        {0, 12'345}, {25'001, 30'000}, {41'111, 41'200}, {60'000, 70'003}};
    const std::int64_t frames = 80'000;
    Channels values(2, std::vector<double>(frames, 0.0));
    for (const auto& [first, end] : sounds) {
        for (std::int64_t f = first; f < end; ++f) {
            // The sign flips on each frame, so every frame is at full level up to the edge and the
            // mean stays near zero.
            values[0][static_cast<std::size_t>(f)] = f % 2 == 0 ? 0.5 : -0.5;
        }
    }
    // The frame lies inside the third sound, so it moves none of the expected edges.
    values[1][41'150] = 0.9;  // sound on one channel only counts
    const Bytes wav = test::MakeSampleWav({2, kRate, 16, 1}, values);
    const WavLayout layout = test::LayoutOf(wav);
    MemorySource source(wav);
    for (const LevelMeasure measure : {LevelMeasure::kPeak, LevelMeasure::kRms}) {
        // With 0.25 the second gap is cut 2777.75 frames after its start at 30,000, rounded to
        // frame 32,778. With 1.0 the cut is the first frame of the next sound.
        for (const double at : {0.0, 0.25, 1.0}) {
            SilenceOptions options;
            options.measure = measure;
            options.cutAt = at;
            const SilenceResult result =
                FindSilences(source, layout,
                             SampleDataEnd(layout, static_cast<std::int64_t>(wav.size())), options);
            ASSERT_EQ(result.failure.code, ErrorCode::kNone);
            EXPECT_EQ(result.sound.firstFrame, 0);
            EXPECT_EQ(result.sound.endFrame, 70'003);
            ASSERT_EQ(result.gaps.size(), 3U);
            ASSERT_EQ(result.cuts.size(), 3U);
            for (std::size_t i = 0; i < 3; ++i) {
                const FrameSpan gap{sounds[i].second, sounds[i + 1].first};
                EXPECT_EQ(result.gaps[i].firstFrame, gap.firstFrame);
                EXPECT_EQ(result.gaps[i].endFrame, gap.endFrame);
                EXPECT_EQ(result.cuts[i].frame,
                          gap.firstFrame + std::llround(at * static_cast<double>(gap.endFrame -
                                                                                 gap.firstFrame)));
            }
            // The silence after the last sound stays in the last piece when nothing is trimmed.
            EXPECT_EQ(result.pieces.back().endFrame, frames);
        }
    }
}

TEST(SilenceTest, SilenceNoGapNoSamplesAndUnreadableFormatsAreTold) {
    struct Case {
        const char* name;
        std::vector<double> values;
        bool allSilence;
        std::size_t pieces;
    };
    // Five seconds at about -70 dBFS: not digital zero, yet still silence.
    const std::vector<double> hum(40'000, 0.0003);
    std::vector<double> tone(40'000);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = 0.3 * std::sin(static_cast<double>(i) * 0.3);
    }
    std::vector<double> shortPause = tone;
    std::fill(shortPause.begin() + 10'000, shortPause.begin() + 17'000, 0.0);  // 0.875 s
    for (const Case& c : {Case{"all silence", hum, true, 0}, Case{"one sound", tone, false, 1},
                          Case{"a pause too short", shortPause, false, 1}}) {
        const Bytes wav = test::MakeSampleWav({1, kRate, 16, 1}, {c.values});
        MemorySource source(wav);
        const SilenceResult result =
            FindSilences(source, test::LayoutOf(wav), static_cast<std::int64_t>(wav.size()), {});
        EXPECT_EQ(result.failure.code, ErrorCode::kNone) << c.name;
        EXPECT_EQ(result.AllSilence(), c.allSilence) << c.name;
        EXPECT_TRUE(result.cuts.empty()) << c.name;
        EXPECT_EQ(result.pieces.size(), c.pieces) << c.name;
    }
    const Bytes empty = test::MakeSampleWav({1, kRate, 16, 1}, {{}});
    MemorySource emptySource(empty);
    // A data end of 44 leaves no frame after the header.
    EXPECT_EQ(FindSilences(emptySource, test::LayoutOf(empty), 44, {}).failure.code,
              ErrorCode::kNoSamples);
    WavLayout adpcm = test::LayoutOf(empty);
    adpcm.nFormatTag = 2;
    adpcm.nBitsPerSample = 4;
    // The data is as empty as before, but the answer is now the format's error: the format is
    // checked before the number of samples.
    EXPECT_EQ(FindSilences(emptySource, adpcm, 44, {}).failure.code, ErrorCode::kNotMeasurable);
}

// Both ways to end early must give a failure code and not a partial result that looks complete.
TEST(SilenceTest, AStopOrAReadErrorEndsTheSearch) {
    const TestSet set = MakeTestSet(2, 1, 0.0);
    const Bytes wav = test::MakeSampleWav({2, kRate, 16, 1}, set.values);
    const WavLayout layout = test::LayoutOf(wav);
    const auto size = static_cast<std::int64_t>(wav.size());
    MemorySource source(wav);
    int calls = 0;
    const SilenceResult stopped = FindSilences(source, layout, size, {}, [&](auto, auto) {
        ++calls;
        return false;
    });
    EXPECT_EQ(stopped.failure.code, ErrorCode::kStopped);
    // After the callback has returned false it is not asked again.
    EXPECT_EQ(calls, 1);
    for (const bool failInstead : {true, false}) {
        // The recording takes about 832,000 bytes, so the source gives out well before its end.
        test::ShrinkingSource shrinking(source, 300'000, failInstead);
        const SilenceResult failed = FindSilences(shrinking, layout, size, {});
        EXPECT_EQ(failed.failure.code, ErrorCode::kCanNotReadSource);
        // A read that fails passes on its errno. A source that merely ends too soon has none, so
        // the same failure code comes with 0.
        EXPECT_EQ(failed.failure.systemError, failInstead ? EIO : 0);
    }
}

TEST(SilenceTest, AFileIsReadFromSeveralThreadsWithTheSameResult) {
    const TestSet set = MakeTestSet(2, 5, 0.0);
    const Bytes wav = test::MakeSampleWav({2, kRate, 24, 1}, set.values);
    const WavLayout layout = test::LayoutOf(wav);
    const auto size = static_cast<std::int64_t>(wav.size());
    test::TempFolder folder;
    test::WriteFile(folder / "set.wav", wav);
    Failure failure;
    std::shared_ptr<ByteSource> file = FileSource::Open(folder / "set.wav", failure);
    // The pointer is used right below, so a failed open must end the test here.
    ASSERT_NE(file, nullptr);
    MemorySource memory(wav);
    const SilenceResult fromFile = FindSilences(*file, layout, size, {});
    const SilenceResult fromMemory = FindSilences(memory, layout, size, {});
    ExpectCutsInGaps(fromFile, set, layout.nBlockAlign);
    // Equal counts first, since the loop indexes both lists.
    ASSERT_EQ(fromFile.cuts.size(), fromMemory.cuts.size());
    for (std::size_t i = 0; i < fromFile.cuts.size(); ++i) {
        EXPECT_EQ(fromFile.cuts[i].frame, fromMemory.cuts[i].frame);
    }
    // The summary keeps the file open while it works, after the caller lets go of it.
    auto summary = LevelSummary::Start(std::move(file), layout, size);
    // The file pointer was moved into the summary and is empty from here on, which is why the
    // searches that use it come before.
    summary->Wait();
    EXPECT_TRUE(summary->Done());
    EXPECT_EQ(EstimateSilences(*summary, {}).cuts.size(), set.gaps.size());
}

// --- The choice of cuts and pieces --------------------------------------------------------------

struct PlanCase {
    const char* name;
    // Where in its gap a cut falls: 0 is the gap's start, 1 its end.
    double at = 0.5;
    // The number of pieces wanted; 0 sets no number, so every gap is cut.
    int expected = 0;
    // In seconds; at 100 frames a second, 1.3 means 130 frames.
    double minPiece = 0;
    // Padding in seconds. No value means no trimming, which differs from a padding of 0.
    std::optional<double> trim;
    std::vector<std::int64_t> cuts;
    std::vector<FrameSpan> pieces;  // empty: the pieces run from cut to cut
    friend void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }
};

class PlanSilenceCutsTest : public ::testing::TestWithParam<PlanCase> {};

// 100 frames a second; sound from 10 to 990 of 1000 frames, gaps of 50, 100, 20 and 200 frames.
TEST_P(PlanSilenceCutsTest, ChoosesCutsAndPieces) {
    const PlanCase& c = GetParam();
    SilenceOptions options;
    options.cutAt = c.at;
    options.expectedPieces = c.expected;
    options.minPieceSeconds = c.minPiece;
    options.trimPaddingSeconds = c.trim;
    const std::vector<FrameSpan> gaps = {{100, 150}, {300, 400}, {420, 440}, {700, 900}};
    // The arguments after the gaps are the span of the sound, the frames in total and the rate.
    const SilenceResult result = PlanSilenceCuts(gaps, {10, 990}, 1000, 100, options);
    EXPECT_EQ(result.failure.code, ErrorCode::kNone);
    // All four gaps are reported, also when fewer are cut.
    EXPECT_EQ(result.gaps.size(), gaps.size());
    std::vector<std::int64_t> cuts;
    for (const Mark& mark : result.cuts) {
        cuts.push_back(mark.frame);
    }
    EXPECT_EQ(cuts, c.cuts);
    std::vector<FrameSpan> pieces = c.pieces;
    // Untrimmed pieces run from frame 0 to 1000, not from 10 to 990: the silence before the first
    // sound and after the last one stays in.
    if (pieces.empty()) {
        std::int64_t from = 0;
        for (const std::int64_t cut : c.cuts) {
            pieces.push_back({from, cut});
            from = cut;
        }
        pieces.push_back({from, 1000});
    }
    ASSERT_EQ(result.pieces.size(), pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(result.pieces[i].firstFrame, pieces[i].firstFrame) << "piece " << i;
        EXPECT_EQ(result.pieces[i].endFrame, pieces[i].endFrame) << "piece " << i;
    }
}

// Uncut, the pieces have 125, 225, 80, 370 and 200 frames. A minimum of 1.0 s removes the 80 by
// dropping the cut at 430; 1.3 s then also finds 125 too short and drops the cut at 125. A padding
// of 0.05 s is 5 frames: the first piece runs from 10 - 5 to 100 + 5, the last from 900 - 5 to 990
// + 5. A padding of 10 s would overlap its neighbours, so it stops at the cuts and the data's
// ends.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanSilenceCutsTest,
    ::testing::Values(
        PlanCase{"Middle", 0.5, 0, 0, {}, {125, 350, 430, 800}, {}},
        PlanCase{"WhereTheSoundEnds", 0.0, 0, 0, {}, {100, 300, 420, 700}, {}},
        PlanCase{"WhereTheNextBegins", 1.0, 0, 0, {}, {150, 400, 440, 900}, {}},
        PlanCase{"ThreePiecesTakeTheTwoLongestGaps", 0.5, 3, 0, {}, {350, 800}, {}},
        PlanCase{"MorePiecesThanGapsTakeAll", 0.5, 10, 0, {}, {125, 350, 430, 800}, {}},
        PlanCase{"OnePieceCutsNothing", 0.5, 1, 0, {}, {}, {}},
        // [350, 430) joins across its shorter gap (20 frames, not 100).
        PlanCase{"AShortPieceJoinsAcrossItsShorterGap", 0.5, 0, 1.0, {}, {125, 350, 800}, {}},
        // Then [0, 125) is short too: the first piece can only join the next.
        PlanCase{"JoinsRepeatShortestFirst", 0.5, 0, 1.3, {}, {350, 800}, {}},
        PlanCase{"AllTooShortLeavesOnePiece", 0.5, 0, 20.0, {}, {}, {}},
        PlanCase{"TrimmedToAPadding",
                 0.5,
                 0,
                 0,
                 0.05,
                 {125, 350, 430, 800},
                 {{5, 105}, {145, 305}, {395, 425}, {435, 705}, {895, 995}}},
        PlanCase{"TrimmingKeepsTheGapsNotCut",
                 0.5,
                 3,
                 0,
                 0.05,
                 {350, 800},
                 {{5, 305}, {395, 705}, {895, 995}}},
        PlanCase{"APaddingNeverReachesPastTheCut", 0.5, 0, 0, 10.0, {125, 350, 430, 800}, {}}),
    [](const auto& param) { return std::string(param.param.name); });

// An empty sound span gives no piece at all, although there are 1000 frames. The suite name can be
// used again here because the parameterized tests are registered with the prefix Cases/.
TEST(PlanSilenceCutsTest, NoSoundIsAllSilence) {
    const SilenceResult result = PlanSilenceCuts({}, {0, 0}, 1000, 100, {});
    EXPECT_TRUE(result.AllSilence());
    EXPECT_TRUE(result.pieces.empty());
}

}  // namespace
}  // namespace korvane
