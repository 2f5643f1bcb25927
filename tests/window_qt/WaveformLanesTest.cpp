// The waveform's lanes and zoom on the real window: a 6-channel file (each channel a tone of its
// own loudness) is drawn in six lanes, one above the other, each labelled with its speaker; a
// selection dragged across the end of a tone fills the view after Ctrl+E, the scroll bar pans it,
// and Ctrl+F shows the whole file again; while the file plays, the wheel keeps the play line in
// view.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "RealWindowFixture.h"
#include "WindowQtSupport.h"
#include "res/Resources.h"
#include "tests/support/WavFixtures.h"

namespace korvane {
namespace {

using windowtest::WaitUntil;

constexpr std::int64_t kRate = 8000;
constexpr std::int64_t kFrames = 4 * kRate;
constexpr int kChannels = 6;

// Channel c's loudness of channels: the last at 6 / 7 of full scale, each one above it a seventh
// quieter, so that each lane's ink is taller than the one above it.
double Loudness(int channel, int channels) {
    return (channel + 7 - channels) / 7.0;
}

// 16-bit extensible WAV of 5.1 speakers (FL FR FC LFE BL BR); the tones sound for [from, to) and
// silence is elsewhere.
test::Bytes Tones(int channels, std::int64_t from, std::int64_t to) {
    test::WavBuilder builder;
    const test::PcmFormat format{static_cast<std::uint16_t>(channels),
                                 static_cast<std::uint32_t>(kRate), 16, 1};
    test::Bytes wav = builder.Fmt(format, 40).Data(static_cast<std::uint32_t>(kFrames)).Build();
    test::WriteLe32(wav, 20 + 20, 0x3F);
    std::size_t at = builder.DataOffset();
    for (std::int64_t frame = 0; frame < kFrames; ++frame) {
        for (int c = 0; c < channels; ++c) {
            const double phase = 2 * M_PI * 400.0 * static_cast<double>(frame) / kRate;
            const double value =
                frame >= from && frame < to ? Loudness(c, channels) * std::sin(phase) : 0;
            const auto sample =
                static_cast<std::uint16_t>(static_cast<std::int16_t>(value * 32767));
            wav[at++] = static_cast<std::uint8_t>(sample & 0xFF);
            wav[at++] = static_cast<std::uint8_t>(sample >> 8);
        }
    }
    return wav;
}

class WaveformLanesTest : public windowtest::RealWindowTest {
  protected:
    QWidget* Canvas() const { return window_->QtWaveform().Canvas(); }
    const WaveformController& Wave() const { return *dlg_.Waveform(); }

    // Opens source through "Open WAV..." in a window tall enough for six lanes, and waits for
    // the whole summary.
    void Open(const test::Bytes& source) {
        ShowWindowFor(source);
        window_->Widget()->resize(1000, 900);
        Click(res::IDC_OPEN_WAV);
        ASSERT_NE(dlg_.Player(), nullptr);
        ASSERT_TRUE(WaitUntil([&] { return Wave().HasWholeSummary(); }));
        QTest::qWait(50);
    }

    // The runs of rows [first, end) of column x that are in the waveform's ink.
    std::vector<std::pair<int, int>> InkRuns(const QImage& image, int x) const {
        const QRgb ink = Canvas()->palette().color(QPalette::Highlight).rgb();
        std::vector<std::pair<int, int>> runs;
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != ink) {
                continue;
            }
            if (!runs.empty() && runs.back().second == y) {
                runs.back().second = y + 1;
            } else {
                runs.emplace_back(y, y + 1);
            }
        }
        return runs;
    }
};

TEST_F(WaveformLanesTest, SixChannelsAreDrawnInSixLabelledLanes) {
    Open(Tones(kChannels, 0, kFrames));
    EXPECT_EQ(Wave().LaneNames(), (std::vector<std::string>{"FL", "FR", "FC", "LFE", "BL", "BR"}));
    const QImage image = Canvas()->grab().toImage();
    const int laneHeight = (image.height() - (kChannels - 1)) / kChannels;
    ASSERT_GT(laneHeight, 40);
    for (const int x : {image.width() / 3, image.width() * 2 / 3}) {
        SCOPED_TRACE(x);
        const std::vector<std::pair<int, int>> runs = InkRuns(image, x);
        ASSERT_EQ(runs.size(), static_cast<std::size_t>(kChannels));
        for (int c = 0; c < kChannels; ++c) {
            // Inside its lane, around the lane's middle, as tall as the channel is loud.
            const auto [first, end] = runs[static_cast<std::size_t>(c)];
            const int top = c * (laneHeight + 1);
            EXPECT_GE(first, top);
            EXPECT_LE(end, top + laneHeight);
            EXPECT_NEAR((first + end) / 2.0, top + laneHeight / 2.0, 2.0);
            EXPECT_NEAR(end - first, Loudness(c, kChannels) * laneHeight, 3.0) << "lane " << c;
        }
    }
    // Each lane's label is written at its top left corner.
    const QRgb text = Canvas()->palette().color(QPalette::Text).rgb();
    for (int c = 0; c < kChannels; ++c) {
        const int top = c * (laneHeight + 1);
        int written = 0;
        for (int y = top; y < top + Canvas()->fontMetrics().height(); ++y) {
            for (int x = 0; x < 40; ++x) {
                written += image.pixel(x, y) == text ? 1 : 0;
            }
        }
        EXPECT_GT(written, 5) << "label of lane " << c;
    }
    const std::filesystem::path shots = KORVANE_SCREENSHOT_DIR;
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(window_->Widget()->grab().toImage().save(
        QString::fromStdString((shots / "six-lanes.png").string())));
}

TEST_F(WaveformLanesTest, ZoomToTheSelectionFillsTheViewAndTheScrollBarPans) {
    Open(Tones(1, kRate, 2 * kRate));  // one second of tone, from 1 s to 2 s
    // Drag from 1.75 s to 2.25 s: half tone, half silence.
    const int from = Wave().XOfFrame(kRate * 7 / 4);
    const int to = Wave().XOfFrame(kRate * 9 / 4);
    const int y = Canvas()->height() / 2;
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, QPoint(from, y));
    for (int x = from; x <= to; x += 5) {
        QTest::mouseMove(Canvas(), QPoint(x, y));
    }
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, QPoint(to, y));
    ASSERT_TRUE(dlg_.Selection().has_value());
    const auto [first, end] = *dlg_.Selection();

    QTest::keyClick(window_->Widget(), Qt::Key_E, Qt::ControlModifier);  // View > Zoom to selection
    EXPECT_EQ(Wave().FirstFrame(), first);
    EXPECT_EQ(Wave().EndFrame(), end);
    QImage image;
    const int width = Canvas()->width();
    const int toneEnd = Wave().XOfFrame(2 * kRate);
    EXPECT_NEAR(toneEnd, width / 2.0, width / 20.0);
    // A few frames a pixel: a cycle of the tone spans a few columns, which reach from its
    // lowest to its highest value together.
    const auto reach = [&](int x) {
        int top = image.height();
        int bottom = 0;
        for (int column = x; column < x + 10; ++column) {
            for (const auto& [runTop, runEnd] : InkRuns(image, column)) {
                top = std::min(top, runTop);
                bottom = std::max(bottom, runEnd);
            }
        }
        return std::max(bottom - top, 0);
    };
    ASSERT_TRUE(WaitUntil([&] {
        image = Canvas()->grab().toImage();
        return reach(toneEnd / 2) > Canvas()->height() * 2 / 3;
    }));
    EXPECT_LE(reach((toneEnd + width) / 2), 1);

    // The scroll bar pans the zoomed view half a page on: the tone's end moves left with it.
    QScrollBar* bar = window_->QtWaveform().ScrollBar();
    EXPECT_EQ(bar->value(), static_cast<int>(first));
    bar->setValue(bar->value() + bar->pageStep() / 2);
    EXPECT_EQ(Wave().EndFrame() - Wave().FirstFrame(), end - first);
    EXPECT_NEAR(Wave().XOfFrame(2 * kRate), toneEnd - width / 2.0, 2.0);

    QTest::keyClick(window_->Widget(), Qt::Key_F, Qt::ControlModifier);  // View > Fit
    EXPECT_EQ(Wave().FirstFrame(), 0);
    EXPECT_EQ(Wave().EndFrame(), kFrames);
}

// While the file plays, the wheel zooms around the play line wherever the pointer is, so the
// play line stays in view however far in it goes.
TEST_F(WaveformLanesTest, WhilePlayingTheWheelZoomsAroundThePlayLine) {
    Open(Tones(1, 0, kFrames));
    Click(res::IDC_PLAY);
    ASSERT_TRUE(WaitUntil([&] { return Wave().PlayPosition() > kRate / 4; }));
    const QPointF far(Canvas()->width() - 5, Canvas()->height() / 2.0);
    for (int notch = 0; notch < 10; ++notch) {
        QWheelEvent wheel(far, Canvas()->mapToGlobal(far), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Canvas(), &wheel);
        const std::int64_t play = Wave().PlayPosition();
        EXPECT_TRUE(play >= Wave().FirstFrame() && play < Wave().EndFrame())
            << "notch " << notch << ": " << play << " outside " << Wave().FirstFrame() << " to "
            << Wave().EndFrame();
        QTest::qWait(20);
    }
    EXPECT_LT(Wave().EndFrame() - Wave().FirstFrame(), kFrames / 20);
    Click(res::IDC_STOP);
}

}  // namespace
}  // namespace korvane
