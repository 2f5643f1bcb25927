// The Qt waveform on the offscreen display: a recording of three tones parted by silence, made in
// code and measured column by column, is drawn where the tones are and blank in the gaps; the
// play line and marks show over it; it is named and takes the focus.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/qt/QtWaveformView.h"
#include "tests/platform_qt/QtTestSupport.h"

namespace korvane::qt {
namespace {

constexpr int kRate = 8000;
constexpr int kWidth = 600;
constexpr int kHeight = 150;

// Six seconds of stereo: tones in [0.5, 1.5), [2.5, 3.5) and [4.5, 5.5) seconds, silence between.
struct Recording {
    static constexpr double kTones[3][2] = {{0.5, 1.5}, {2.5, 3.5}, {4.5, 5.5}};
    std::int64_t frames = std::int64_t{6} * kRate;
    std::vector<float> left;
    std::vector<float> right;

    Recording() {
        left.assign(static_cast<std::size_t>(frames), 0.0F);
        right.assign(static_cast<std::size_t>(frames), 0.0F);
        for (const auto& tone : kTones) {
            for (auto f = static_cast<std::int64_t>(tone[0] * kRate);
                 f < static_cast<std::int64_t>(tone[1] * kRate); ++f) {
                const double phase = 2 * std::numbers::pi * 440.0 * static_cast<double>(f) / kRate;
                left[static_cast<std::size_t>(f)] = static_cast<float>(0.8 * std::sin(phase));
                right[static_cast<std::size_t>(f)] = static_cast<float>(0.4 * std::sin(phase));
            }
        }
    }
    // The extremes of each of columns columns over the whole recording, measured directly.
    WaveColumns Columns(int columns) const {
        WaveColumns out{2, columns, columns,
                        std::vector<float>(2 * static_cast<std::size_t>(columns)),
                        std::vector<float>(2 * static_cast<std::size_t>(columns))};
        for (int i = 0; i < columns; ++i) {
            const std::int64_t c0 = frames * i / columns;
            const std::int64_t c1 = frames * (i + 1) / columns;
            for (int c = 0; c < 2; ++c) {
                const std::vector<float>& s = c == 0 ? left : right;
                const auto [lo, hi] = std::minmax_element(s.begin() + c0, s.begin() + c1);
                out.minimum[static_cast<std::size_t>(c) * static_cast<std::size_t>(columns) +
                            static_cast<std::size_t>(i)] = *lo;
                out.maximum[static_cast<std::size_t>(c) * static_cast<std::size_t>(columns) +
                            static_cast<std::size_t>(i)] = *hi;
            }
        }
        return out;
    }
    bool InTone(double seconds, double margin) const {
        return std::any_of(std::begin(kTones), std::end(kTones), [&](const auto& tone) {
            return seconds >= tone[0] - margin && seconds < tone[1] + margin;
        });
    }
};

class WaveformPicture : public ::testing::Test {
  protected:
    WaveformPicture() {
        view.Widget()->resize(kWidth, kHeight + 20);
        view.Widget()->show();
        testing::ProcessEventsUntil([this] { return view.Width() == kWidth; });
    }
    QImage Picture() const {
        return view.Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Pixels in column x that differ from the background, away from each lane's middle row.
    static int InkAwayFromTheMiddle(const QImage& image, int x, QRgb background) {
        const int height = image.height();
        const int lane = (height - 1) / 2;
        int ink = 0;
        for (int y = 2; y < height - 2; ++y) {
            if (y == lane) {
                continue;  // the line between the lanes
            }
            const int inLane = y < lane ? y : y - lane - 1;
            if (std::abs(inLane - (lane - 1) / 2) <= 2) {
                continue;
            }
            ink += image.pixel(x, y) != background ? 1 : 0;
        }
        return ink;
    }

    QtWaveformView view;
    Recording recording;
};

TEST_F(WaveformPicture, TheTonesAreDrawnAndTheGapsStayBlank) {
    ASSERT_EQ(view.Width(), kWidth);
    view.SetColumns(recording.Columns(kWidth));
    const QImage image = Picture();
    ASSERT_EQ(image.width(), kWidth);
    const QRgb background = view.Canvas()->palette().color(QPalette::Base).rgb();
    int toneColumns = 0;
    int gapColumns = 0;
    for (int x = 1; x < kWidth - 1; ++x) {
        const double seconds = (x + 0.5) * 6.0 / kWidth;
        if (recording.InTone(seconds, -0.02)) {
            EXPECT_GT(InkAwayFromTheMiddle(image, x, background), kHeight / 4) << x;
            ++toneColumns;
        } else if (!recording.InTone(seconds, 0.02)) {
            EXPECT_EQ(InkAwayFromTheMiddle(image, x, background), 0) << x;
            ++gapColumns;
        }
    }
    EXPECT_GT(toneColumns, 250);
    EXPECT_GT(gapColumns, 250);

    // Columns not known yet are hatched as pending: the third tone gives way to the hatch, in
    // none of the waveform's ink.
    WaveColumns pending = recording.Columns(kWidth);
    pending.knownColumns = kWidth * 4 / 6;
    view.SetColumns(pending);
    const QImage partial = Picture();
    const QRgb ink = view.Canvas()->palette().color(QPalette::Highlight).rgb();
    const auto inkIn = [&](int x) {
        int count = 0;
        for (int y = 0; y < partial.height(); ++y) {
            count += partial.pixel(x, y) == ink ? 1 : 0;
        }
        return count;
    };
    EXPECT_GT(inkIn(kWidth * 3 / 6), kHeight / 4);
    int hatched = 0;
    for (int x = kWidth * 9 / 12; x < kWidth * 11 / 12; ++x) {
        EXPECT_EQ(inkIn(x), 0) << x;
        hatched += InkAwayFromTheMiddle(partial, x, background) > 0 ? 1 : 0;
    }
    EXPECT_GT(hatched, kWidth / 12);
}

TEST_F(WaveformPicture, ThePlayLineAndMarksShowOverTheSilence) {
    view.SetColumns(recording.Columns(kWidth));
    const QRgb background = view.Canvas()->palette().color(QPalette::Base).rgb();
    const int gap = kWidth * 2 / 6;  // two seconds: silence
    view.SetPlayLine(gap);
    view.SetMarkLines({{gap + 10, false}, {gap + 20, true}});
    QImage image = Picture();
    for (const int x : {gap, gap + 10, gap + 19, gap + 20, gap + 21}) {
        EXPECT_NE(image.pixel(x, 10), background) << x;
    }
    for (const int x : {gap - 2, gap + 5, gap + 15, gap + 25}) {
        EXPECT_EQ(image.pixel(x, 10), background) << x;
    }
    // The line moves: the old place is blank again.
    view.SetPlayLine(gap + 40);
    image = Picture();
    EXPECT_EQ(image.pixel(gap, 10), background);
    EXPECT_NE(image.pixel(gap + 40, 10), background);
    // A span shades the background.
    view.SetSpan({gap - 30, gap - 5});
    image = Picture();
    EXPECT_NE(image.pixel(gap - 20, 10), background);
    EXPECT_EQ(image.pixel(gap - 2, 10), background);
}

TEST_F(WaveformPicture, ItIsNamedAndTakesTheFocus) {
    QWidget* canvas = view.Canvas();
    EXPECT_EQ(canvas->accessibleName(), "Waveform");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(canvas);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Waveform");
    EXPECT_EQ(canvas->focusPolicy(), Qt::StrongFocus);
    view.Widget()->activateWindow();
    canvas->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(testing::ProcessEventsUntil([canvas] { return canvas->hasFocus(); }));
}

}  // namespace
}  // namespace korvane::qt
