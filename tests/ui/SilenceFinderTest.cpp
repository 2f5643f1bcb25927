// The "Find silences" dialog's controller against the fake dialog, boxes and event loop, on a WAV
// of tones and gaps made here: the count follows the settings (from the level summary and from the
// file), OK hands the cuts, Cancel nothing, and no callback outlives a change or the finder.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/LevelSummary.h"
#include "tests/engine/SampleFixtures.h"
#include "tests/fakes/FakePlatform.h"
#include "ui/SilenceFinder.h"

namespace korvane {
namespace {

using test::Bytes;
using test::Channels;
using test::PcmFormat;

constexpr std::uint32_t kRate = 8000;

// Tones of 1 s at -6 dBFS with gaps of 1.5, 3 and 0.6 s between them.
struct ToneSet {
    Bytes wav;
    std::vector<FrameSpan> gaps;  // every gap, the short one too
};

ToneSet MakeToneSet() {
    ToneSet set;
    Channels values(2);
    auto add = [&](double seconds, bool tone) {
        const auto frames = static_cast<std::int64_t>(seconds * kRate);
        const auto first = static_cast<std::int64_t>(values[0].size());
        for (std::int64_t f = 0; f < frames; ++f) {
            const double v =
                tone ? 0.5 * std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(f) / kRate)
                     : 0.0;
            values[0].push_back(v);
            values[1].push_back(-v);
        }
        if (!tone) {
            set.gaps.push_back({first, first + frames});
        }
    };
    add(1.0, true);
    add(1.5, false);
    add(1.0, true);
    add(3.0, false);
    add(1.0, true);
    add(0.6, false);
    add(1.0, true);
    set.wav = test::MakeSampleWav(PcmFormat{2, kRate, 16, 1}, values);
    return set;
}

// A source that takes its time over every read.
class SlowSource final : public ByteSource {
  public:
    SlowSource(Bytes bytes, std::chrono::milliseconds delay)
        : inner_(std::move(bytes)), delay_(delay) {}
    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::size_t size) override {
        std::this_thread::sleep_for(delay_);
        return inner_.ReadAt(offset, buffer, size);
    }
    std::int64_t Size() override { return inner_.Size(); }

  private:
    MemorySource inner_;
    std::chrono::milliseconds delay_;
};

class SilenceFinderTest : public ::testing::Test {
  protected:
    SilenceFinderTest() : set_(MakeToneSet()), layout_(test::LayoutOf(set_.wav)) {}

    // Opens the finder on the tone set; with a summary, one that is complete.
    void Open(bool withSummary, std::shared_ptr<ByteSource> source = nullptr) {
        if (!source) {
            source = std::make_shared<MemorySource>(set_.wav);
        }
        const auto dataEnd = static_cast<std::int64_t>(set_.wav.size());
        if (withSummary) {
            summary_ = LevelSummary::Start(source, layout_, dataEnd);
            ASSERT_NE(summary_, nullptr);
            summary_->Wait();
        }
        SilenceFinderCallbacks callbacks;
        callbacks.gapsChanged = [this](const std::vector<FrameSpan>& gaps) {
            shaded_.push_back(gaps);
        };
        callbacks.accepted = [this](const std::vector<Mark>& cuts) { accepted_.push_back(cuts); };
        callbacks.closed = [this] { ++closed_; };
        finder_ = std::make_unique<CSilenceFinder>(
            fake_.platform, &owner_, SilenceFinderSource{source, layout_, dataEnd, summary_.get()},
            callbacks);
    }
    fakes::FakeSilenceDialog& Dialog() { return *fake_.silenceDialogs.last; }

    // Runs posted calls until done() holds (the workers post from their own threads).
    bool RunUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < limit) {
            fake_.events.DeliverPosted();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    bool StatusBecomes(const std::string& text) {
        return RunUntil([&] { return Dialog().status == text; });
    }

    ToneSet set_;
    WavLayout layout_;
    fakes::FakePlatform fake_;
    struct : Window {
    } owner_;
    std::unique_ptr<LevelSummary> summary_;
    std::unique_ptr<CSilenceFinder> finder_;
    std::vector<std::vector<FrameSpan>> shaded_;
    std::vector<std::vector<Mark>> accepted_;
    int closed_ = 0;
};

// Each gap found lies over one of the set's gaps (the summary's within 256 frames of its edges).
void ExpectGapsMatch(const std::vector<FrameSpan>& found, const std::vector<FrameSpan>& expected,
                     std::int64_t slack) {
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(found[i].firstFrame),
                    static_cast<double>(expected[i].firstFrame), static_cast<double>(slack));
        EXPECT_NEAR(static_cast<double>(found[i].endFrame),
                    static_cast<double>(expected[i].endFrame), static_cast<double>(slack));
    }
}

class SilenceFinderCountTest : public SilenceFinderTest,
                               public ::testing::WithParamInterface<bool> {};

TEST_P(SilenceFinderCountTest, CountFollowsTheSettings) {
    const bool withSummary = GetParam();
    Open(withSummary);
    EXPECT_TRUE(Dialog().visible);
    EXPECT_EQ(Dialog().owner, &owner_);
    EXPECT_EQ(Dialog().values.thresholdDb, -48.0);
    EXPECT_EQ(Dialog().values.minSilenceSeconds, 1.0);
    EXPECT_EQ(Dialog().values.cutAt, 0.5);
    if (withSummary) {
        // A complete summary answers at once, without a worker.
        EXPECT_EQ(Dialog().status, "2 gaps found");
    }
    ASSERT_TRUE(StatusBecomes("2 gaps found"));
    const std::int64_t slack = withSummary ? LevelSummary::kBlockFrames : 1;
    ExpectGapsMatch(shaded_.back(), {set_.gaps[0], set_.gaps[1]}, slack);

    Dialog().TypeMinimum(0.5);
    ASSERT_TRUE(StatusBecomes("3 gaps found"));
    ExpectGapsMatch(shaded_.back(), set_.gaps, slack);

    Dialog().TypeMinimum(2.0);
    ASSERT_TRUE(StatusBecomes("1 gap found"));
    ExpectGapsMatch(shaded_.back(), {set_.gaps[1]}, slack);

    Dialog().TypeMinimum(5.0);
    ASSERT_TRUE(StatusBecomes("No gaps found: no silence is that long."));
    EXPECT_TRUE(shaded_.back().empty());

    Dialog().TypeThreshold(-3.0);  // above the tones
    ASSERT_TRUE(StatusBecomes("All silence: nothing reaches the threshold."));
    EXPECT_TRUE(finder_->IsOpen());
    EXPECT_EQ(finder_->Options().thresholdDb, -3.0);
    EXPECT_EQ(finder_->Options().minSilenceSeconds, 5.0);
}

INSTANTIATE_TEST_SUITE_P(SummaryOrFile, SilenceFinderCountTest, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Summary" : "File"; });

TEST_F(SilenceFinderTest, OkHandsOneCutInsideEachGapAndCloses) {
    Open(true);
    Dialog().TypeCutAt(0.25);
    Dialog().PressOk();
    EXPECT_TRUE(Dialog().busy);
    ASSERT_TRUE(RunUntil([&] { return closed_ == 1; }));
    ASSERT_EQ(accepted_.size(), 1U);
    const std::vector<Mark>& cuts = accepted_[0];
    ASSERT_EQ(cuts.size(), 2U);
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const FrameSpan& gap = set_.gaps[i];
        EXPECT_EQ(cuts[i].label, std::to_string(i + 1));
        EXPECT_GT(cuts[i].frame, gap.firstFrame);
        EXPECT_LT(cuts[i].frame, gap.endFrame);
        // A quarter of the way in, exact to the frame or so.
        EXPECT_NEAR(static_cast<double>(cuts[i].frame - gap.firstFrame),
                    0.25 * static_cast<double>(gap.endFrame - gap.firstFrame), 2.0);
    }
    EXPECT_FALSE(Dialog().visible);
    EXPECT_TRUE(shaded_.back().empty());  // the shading goes with the dialog
    EXPECT_FALSE(finder_->IsOpen());
    EXPECT_TRUE(fake_.boxes.ProgressBoxes().empty());  // quick: no progress box
}

TEST_F(SilenceFinderTest, OkWithNothingToCutStaysOpenAndTellsWhy) {
    Open(true);
    Dialog().TypeThreshold(-3.0);
    Dialog().PressOk();
    ASSERT_TRUE(StatusBecomes("All silence: nothing reaches the threshold."));
    EXPECT_FALSE(Dialog().busy);
    EXPECT_TRUE(Dialog().visible);
    EXPECT_TRUE(accepted_.empty());
    EXPECT_EQ(closed_, 0);
}

TEST_F(SilenceFinderTest, CancelHandsNothingEvenDuringACount) {
    Open(false, std::make_shared<SlowSource>(set_.wav, std::chrono::milliseconds(50)));
    Dialog().TypeThreshold(-40.0);  // a count is running
    Dialog().PressCancel();
    EXPECT_FALSE(Dialog().visible);
    EXPECT_TRUE(shaded_.back().empty());
    EXPECT_EQ(closed_, 0);  // handed on from the event loop
    ASSERT_TRUE(RunUntil([&] { return closed_ == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    fake_.events.DeliverPosted();
    EXPECT_TRUE(accepted_.empty());
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(shaded_.size(), 1U);  // only the clearing: the count never showed
}

TEST_F(SilenceFinderTest, ANewerChangeReplacesTheRunningCount) {
    Open(false, std::make_shared<SlowSource>(set_.wav, std::chrono::milliseconds(30)));
    Dialog().TypeMinimum(0.5);
    Dialog().TypeMinimum(2.0);  // before the first count could be shown
    ASSERT_TRUE(StatusBecomes("1 gap found"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    fake_.events.DeliverPosted();
    ASSERT_EQ(shaded_.size(), 1U);  // the older counts were dropped, not shown late
    ExpectGapsMatch(shaded_[0], {set_.gaps[1]}, 1);
    EXPECT_EQ(Dialog().status, "1 gap found");
}

TEST_F(SilenceFinderTest, DestroyedDuringARunCallsNothing) {
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact search" : "count");
        Open(false, std::make_shared<SlowSource>(set_.wav, std::chrono::milliseconds(50)));
        if (exact) {
            Dialog().PressOk();
        }
        finder_.reset();  // stops and waits for the worker
        EXPECT_EQ(fake_.silenceDialogs.last, nullptr);
        fake_.events.DeliverPosted();
        fake_.events.Advance(1000);
        EXPECT_TRUE(shaded_.empty());
        EXPECT_TRUE(accepted_.empty());
        EXPECT_EQ(closed_, 0);
    }
}

TEST_F(SilenceFinderTest, ALongSearchShowsProgressWhoseCancelGoesBackToTheSettings) {
    Open(true, std::make_shared<SlowSource>(set_.wav, std::chrono::milliseconds(300)));
    Dialog().PressOk();
    fake_.events.Advance(400);
    EXPECT_TRUE(fake_.boxes.ProgressBoxes().empty());
    fake_.events.Advance(150);
    ASSERT_EQ(fake_.boxes.ProgressBoxes().size(), 1U);
    EXPECT_EQ(fake_.boxes.ProgressBoxes()[0].owner, &owner_);
    fake_.boxes.PressCancel();
    fake_.events.Advance(50);
    ASSERT_TRUE(StatusBecomes("Stopped."));
    EXPECT_FALSE(fake_.boxes.ProgressBoxes()[0].open);
    EXPECT_FALSE(Dialog().busy);
    EXPECT_TRUE(Dialog().visible);
    EXPECT_TRUE(accepted_.empty());

    // A second OK, left alone, hands the cuts.
    Dialog().PressOk();
    ASSERT_TRUE(RunUntil([&] { return closed_ == 1; }));
    ASSERT_EQ(accepted_.size(), 1U);
    EXPECT_EQ(accepted_[0].size(), 2U);
}

}  // namespace
}  // namespace korvane
