// The waveform fed by the engine: a WAV made in code (three tones parted by silence), its level
// summary built on the worker, and the columns the waveform gets at the whole-file view (from the
// summary) and at one frame per pixel (from the samples) show the tones and the silence.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/LevelSummary.h"
#include "engine/Probe.h"
#include "engine/WavLayout.h"
#include "tests/fakes/FakeEventLoop.h"
#include "tests/fakes/FakeWaveformView.h"
#include "tests/support/WavFixtures.h"
#include "ui/LevelColumns.h"
#include "ui/Marks.h"
#include "ui/WaveformController.h"

namespace korvane {
namespace {

constexpr std::uint32_t kRate = 8000;
constexpr std::int64_t kFrames = std::int64_t{6} * kRate;
constexpr int kWidth = 600;

// 16-bit mono: tones in seconds [0.5, 1.5), [2.5, 3.5), [4.5, 5.5) at half scale, silence between.
test::Bytes ThreeTones() {
    test::Bytes samples;
    for (std::int64_t f = 0; f < kFrames; ++f) {
        const double seconds = static_cast<double>(f) / kRate;
        const bool tone = std::fmod(seconds, 2.0) >= 0.5 && std::fmod(seconds, 2.0) < 1.5;
        const double value =
            tone ? 0.5 * std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(f) / kRate)
                 : 0.0;
        test::AppendLe16(samples, static_cast<std::uint16_t>(
                                      static_cast<std::int16_t>(std::lround(value * 32767))));
    }
    return test::WavBuilder().Fmt(test::PcmFormat{1, kRate, 16}).Chunk("data", samples).Build();
}

class NoOwner : public WaveformOwner {
  public:
    void OnWaveSeek(std::int64_t frame) override { seeks.push_back(frame); }
    void OnWaveSpan(std::int64_t, std::int64_t) override {}
    std::vector<std::int64_t> seeks;
};

class LevelColumnsTest : public ::testing::Test {
  protected:
    // Whether column x holds more than silence.
    bool Loud(int x) const {
        return view.columns.maximum[static_cast<std::size_t>(x)] > 0.25F &&
               view.columns.minimum[static_cast<std::size_t>(x)] < -0.25F;
    }
    bool Silent(int x) const {
        return view.columns.maximum[static_cast<std::size_t>(x)] == 0.0F &&
               view.columns.minimum[static_cast<std::size_t>(x)] == 0.0F;
    }

    fakes::FakeWaveformView view{kWidth};
    fakes::FakeEventLoop loop;
    Marks marks;
    NoOwner owner;
    WaveformController wave{view, loop, marks, owner};
};

TEST_F(LevelColumnsTest, TheSummaryAndTheSamplesShowTheTonesAndTheSilence) {
    const test::Bytes bytes = ThreeTones();
    auto source = std::make_shared<MemorySource>(bytes);
    WavLayout layout;
    ASSERT_EQ(ProbeLayout(*source, static_cast<std::int64_t>(bytes.size()), layout).code,
              ErrorCode::kNone);
    const auto dataEnd = static_cast<std::int64_t>(bytes.size());
    std::shared_ptr<LevelSummary> summary = LevelSummary::Start(source, layout, dataEnd);
    ASSERT_NE(summary, nullptr);
    summary->Wait();

    wave.Open({kFrames, kRate, LevelColumns(summary, source, layout, dataEnd), {}});
    wave.SummaryEnded();
    ASSERT_EQ(view.columns.knownColumns, kWidth);
    ASSERT_EQ(view.columns.channels, 1);
    // 80 frames per column: the summary's blocks of 256 blur the edges by up to 4 columns.
    for (int x = 0; x < kWidth; ++x) {
        const double seconds = (x + 0.5) * 6.0 / kWidth;
        const double inPeriod = std::fmod(seconds, 2.0);
        if (inPeriod > 0.56 && inPeriod < 1.44) {
            EXPECT_TRUE(Loud(x)) << x;
        } else if (inPeriod < 0.44 || inPeriod > 1.56) {
            EXPECT_TRUE(Silent(x)) << x;
        }
    }

    // At one frame per pixel the columns are the samples: the first tone starts exactly at its
    // frame (the pixel's column holds one frame; a sine starts at 0, so look one frame on).
    wave.ZoomAt(kWidth / 2, 40);
    wave.ScrollTo(kRate / 2 - kWidth / 2);
    ASSERT_EQ(wave.FramesPerPixel(), 1.0);
    const int edge = wave.XOfFrame(kRate / 2);
    ASSERT_EQ(edge, kWidth / 2);
    ASSERT_EQ(view.columns.knownColumns, kWidth);
    EXPECT_TRUE(Silent(edge - 1));
    EXPECT_NE(view.columns.maximum[static_cast<std::size_t>(edge + 2)], 0.0F);
}

TEST_F(LevelColumnsTest, AFileWithoutASummaryShowsNoPictureButSeeksAndMarks) {
    wave.Open({kFrames, kRate, LevelColumns(nullptr, nullptr, WavLayout{}, 0), {}});
    EXPECT_EQ(view.columns.channels, 0);
    EXPECT_EQ(loop.TimerCount(), 0U);  // nothing to wait for
    view.Click(300);
    EXPECT_EQ(owner.seeks, std::vector<std::int64_t>{kFrames / 2});
    marks.Reset(kFrames);
    marks.Add(wave.PlayPosition());
    EXPECT_EQ(view.markLines, (std::vector<MarkLine>{{300, true}}));
}

}  // namespace
}  // namespace korvane
