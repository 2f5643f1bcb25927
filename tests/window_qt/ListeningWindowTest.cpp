// Listening to a selection in the real window, through GStreamer with a fake sink that keeps
// time: played once it stops at its end; in a loop it starts again from its start until stopped.

#include <gtest/gtest.h>

#include <QLabel>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "RealWindowFixture.h"
#include "WindowQtSupport.h"
#include "player/MediaPlayer.h"
#include "res/Resources.h"

namespace korvane {
namespace {

using windowtest::WaitUntil;

constexpr std::int64_t kRate = 44'100;
constexpr std::int64_t kMs = kUnitsPerSecond / 1000;

class ListeningWindowTest : public windowtest::RealWindowTest {
  protected:
    void SetUp() override {
        ShowWindowFor(test::MakeCanonicalWav(test::PcmFormat{}, 5 * 44'100));  // 5 s
        Click(res::IDC_OPEN_WAV);
        ASSERT_NE(dlg_.Player(), nullptr);
    }
    const CMediaPlayer& Player() const { return *dlg_.Player(); }
    std::string Readout() const { return window_->Form().Text(res::IDC_POSITION); }
};

TEST_F(ListeningWindowTest, PlaySelectionStopsAtTheSelectionsEnd) {
    dlg_.OnWaveSpan(kRate, 2 * kRate + kRate / 2);  // 1 s to 2.5 s
    dlg_.OnPlaySelection();
    EXPECT_EQ(Player().State(), PlayerState::STATE_RUNNING);
    ASSERT_TRUE(WaitUntil([&] { return Player().State() == PlayerState::STATE_PAUSED; }, 5000));
    EXPECT_FALSE(Player().PlaysRange());
    EXPECT_NEAR(static_cast<double>(Player().GetCurrentPos()), 2500.0 * kMs, 1.0 * kMs);
    EXPECT_EQ(Readout(), "00:00:02");
    // The play line follows at the window's next 20 ms tick.
    EXPECT_TRUE(WaitUntil(
        [&] { return std::abs(dlg_.Waveform()->PlayPosition() - 5 * kRate / 2) <= 44; }, 200))
        << dlg_.Waveform()->PlayPosition();
    // It stays there.
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(Player().State(), PlayerState::STATE_PAUSED);
    EXPECT_NEAR(static_cast<double>(Player().GetCurrentPos()), 2500.0 * kMs, 1.0 * kMs);
}

TEST_F(ListeningWindowTest, LoopSelectionPlaysItTwiceAndOnUntilStopped) {
    const std::int64_t first = 3 * kRate;
    const std::int64_t end = first + 3 * kRate / 10;  // 3 s to 3.3 s
    dlg_.OnWaveSpan(first, end);
    dlg_.OnLoopSelection();
    std::int64_t lowest = Player().GetCurrentPos();
    std::int64_t highest = lowest;
    ASSERT_TRUE(WaitUntil(
        [&] {
            lowest = std::min(lowest, Player().GetCurrentPos());
            highest = std::max(highest, Player().GetCurrentPos());
            return Player().RangeRepeats() >= 2;
        },
        5000));
    EXPECT_EQ(Player().State(), PlayerState::STATE_RUNNING);
    // Never outside the selection (the position is read every 20 ms).
    EXPECT_GE(lowest, 3000 * kMs - 1);
    EXPECT_LE(highest, 3300 * kMs + 1);
    EXPECT_GT(highest, 3200 * kMs);

    dlg_.OnStop();
    EXPECT_EQ(Player().State(), PlayerState::STATE_STOPPED);
    EXPECT_FALSE(Player().PlaysRange());
}

TEST_F(ListeningWindowTest, AKeyOnTheSliderShowsTheNewPositionAtOnce) {
    auto* slider = qobject_cast<QSlider*>(window_->Form().Control(res::IDC_SEEK));
    ASSERT_NE(slider, nullptr);
    // The length is known from the first tick on.
    ASSERT_TRUE(WaitUntil([&] { return Player().GetStopPos() > 0; }, 3000));
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_PageUp);  // a fifth of the way: 1 s
    // Shown within the key's own handling, not at the next tick.
    EXPECT_EQ(Readout(), "00:00:01");
    EXPECT_EQ(window_->Status(StatusField::Position), "0:00:01.000");
    EXPECT_EQ(dlg_.Waveform()->PlayPosition(), kRate);
}

}  // namespace
}  // namespace korvane
