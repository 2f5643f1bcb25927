// A redraw of the waveform after a zoom, after a scroll, and after a move of the play line, at
// 1920 pixels: the logic pulls the new columns from a level summary of one hour of 44.1 kHz sound
// of eight channels (or CHANNELS; min/max per 256 frames and levels of 16 below it, as the engine
// keeps them), hands them to the Qt widget, which draws a lane per channel, and the widget paints
// at once. Prints the median, 95th percentile and worst of each. A benchmark, not a test: run it
// by hand (QT_QPA_PLATFORM=offscreen for no screen).
//
//   korvane-waveform-bench [WIDTH] [ROUNDS] [CHANNELS]   (defaults: 1920, 300, 8)

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtWaveformView.h"
#include "ui/Marks.h"
#include "ui/WaveformController.h"

namespace {

using korvane::WaveColumns;

constexpr std::int64_t kRate = 44100;
constexpr std::int64_t kFrames = kRate * 3600;
constexpr std::int64_t kBlock = 256;
constexpr std::int64_t kFactor = 16;

// All columns of channel 0 come first, then all of channel 1: with 1920 columns, column 5 of
// channel 1 is at 1925.
std::size_t Cell(int channel, int columns, int column) {
    return static_cast<std::size_t>(channel) * static_cast<std::size_t>(columns) +
           static_cast<std::size_t>(column);
}

// Extremes in 16-bit steps per block and per coarser level, built from noise whose loudness
// changes slowly, so that columns differ.
class Pyramid {
  public:
    explicit Pyramid(int channels) : channels_(channels) {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> spread(0.7, 1.0);
        std::int64_t blocks = (kFrames + kBlock - 1) / kBlock;
        std::vector<std::int16_t> level(static_cast<std::size_t>(blocks * channels_ * 2));
        for (std::int64_t b = 0; b < blocks; ++b) {
            const double loud = 0.5 + 0.45 * std::sin(static_cast<double>(b) / 3000.0);
            for (int c = 0; c < channels_; ++c) {
                const auto peak = static_cast<std::int16_t>(loud * 32767 * spread(random));
                level[static_cast<std::size_t>((b * channels_ + c) * 2)] =
                    static_cast<std::int16_t>(-peak);
                level[static_cast<std::size_t>((b * channels_ + c) * 2 + 1)] = peak;
            }
        }
        std::int64_t frames = kBlock;
        levels_.push_back({frames, blocks, std::move(level)});
        while (blocks > kFactor) {
            const Level& fine = levels_.back();
            const std::int64_t coarse = (blocks + kFactor - 1) / kFactor;
            std::vector<std::int16_t> next(static_cast<std::size_t>(coarse * channels_ * 2));
            for (std::int64_t b = 0; b < coarse; ++b) {
                for (int c = 0; c < channels_; ++c) {
                    std::int16_t low = 32767;
                    std::int16_t high = -32768;
                    for (std::int64_t k = b * kFactor; k < std::min(blocks, (b + 1) * kFactor);
                         ++k) {
                        low = std::min(
                            low, fine.extremes[static_cast<std::size_t>((k * channels_ + c) * 2)]);
                        high = std::max(
                            high,
                            fine.extremes[static_cast<std::size_t>((k * channels_ + c) * 2 + 1)]);
                    }
                    next[static_cast<std::size_t>((b * channels_ + c) * 2)] = low;
                    next[static_cast<std::size_t>((b * channels_ + c) * 2 + 1)] = high;
                }
            }
            frames *= kFactor;
            blocks = coarse;
            levels_.push_back({frames, blocks, std::move(next)});
        }
    }

    // As the engine's summary answers: the coarsest level no longer than a column; each column
    // takes every entry it touches. (Finer zooms read samples; left out here.)
    void Columns(std::int64_t first, std::int64_t end, int columns, WaveColumns& out) const {
        out.channels = channels_;
        out.columns = columns;
        out.knownColumns = columns;
        out.minimum.assign(static_cast<std::size_t>(channels_) * static_cast<std::size_t>(columns),
                           0.0F);
        out.maximum.assign(static_cast<std::size_t>(channels_) * static_cast<std::size_t>(columns),
                           0.0F);
        const std::int64_t perColumn = (end - first) / columns;
        std::size_t l = 0;
        while (l + 1 < levels_.size() && levels_[l + 1].frames <= perColumn) {
            ++l;
        }
        const Level& level = levels_[l];
        for (int i = 0; i < columns; ++i) {
            const std::int64_t c0 = first + (end - first) * i / columns;
            const std::int64_t c1 = std::max(first + (end - first) * (i + 1) / columns, c0 + 1);
            const std::int64_t b0 = c0 / level.frames;
            const std::int64_t b1 = std::min((c1 + level.frames - 1) / level.frames, level.blocks);
            for (int c = 0; c < channels_; ++c) {
                std::int16_t low = 32767;
                std::int16_t high = -32768;
                for (std::int64_t b = b0; b < b1; ++b) {
                    low = std::min(
                        low, level.extremes[static_cast<std::size_t>((b * channels_ + c) * 2)]);
                    high = std::max(
                        high,
                        level.extremes[static_cast<std::size_t>((b * channels_ + c) * 2 + 1)]);
                }
                out.minimum[Cell(c, columns, i)] = low / 32768.0F;
                out.maximum[Cell(c, columns, i)] = high / 32768.0F;
            }
        }
    }

  private:
    struct Level {
        // Frames covered by one entry; blocks is the number of entries, and extremes holds blocks
        // * kChannels * 2 values.
        std::int64_t frames;
        std::int64_t blocks;
        std::vector<std::int16_t> extremes;
    };
    int channels_;
    std::vector<Level> levels_;
};

// Drops what the controller reports, so that no reaction of an owner enters the timings.
class NoOwner : public korvane::WaveformOwner {
  public:
    void OnWaveSeek(std::int64_t) override {}
    void OnWaveSpan(std::int64_t, std::int64_t) override {}
};

// Counts the paints that reach the widget, so that a redraw the window system skipped shows.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        // The event is passed on, so the widget still paints.
        return QObject::eventFilter(watched, event);
    }
};

struct Figures {
    double median;
    double p95;
    double worst;
};

// Sorts its own copy. It needs at least one value; for 300 rounds it picks the entries 150, 285
// and 299.
Figures Summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back()};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int width = argc > 1 ? std::atoi(argv[1]) : 1920;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 300;
    const int channels = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 8) : 8;

    const Pyramid pyramid(channels);
    korvane::qt::QtEventLoop loop;
    korvane::qt::QtWaveformView view;
    view.Widget()->resize(width, 600);
    view.Widget()->show();
    while (view.Width() != width || view.Widget()->windowHandle() == nullptr ||
           !view.Widget()->windowHandle()->isExposed()) {
        QApplication::processEvents();
    }
    korvane::Marks marks;
    marks.Reset(kFrames);
    for (int m = 1; m < 40; ++m) {
        marks.Add(kFrames * m / 40);
    }
    NoOwner owner;
    korvane::WaveformController wave(view, loop, marks, owner);
    wave.Open({kFrames, static_cast<std::uint32_t>(kRate),
               [&pyramid](std::int64_t first, std::int64_t end, int columns, WaveColumns& out) {
                   pyramid.Columns(first, end, columns, out);
               },
               std::vector<std::string>(static_cast<std::size_t>(channels), "Channel")});
    wave.SummaryEnded();
    view.Canvas()->repaint();

    PaintCounter counter;
    view.Canvas()->installEventFilter(&counter);

    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    };
    std::mt19937 random(1);
    std::uniform_int_distribution<int> anyX(0, width - 1);
    std::vector<double> zooms;
    std::vector<double> pulls;
    std::vector<double> scrolls;
    std::vector<double> lines;
    int direction = 1;
    for (int r = 0; r < rounds; ++r) {
        // In towards a few hundred frames per pixel and back out to the whole hour.
        if (wave.FramesPerPixel() < 300) {
            direction = -1;
        } else if (wave.FramesPerPixel() >= static_cast<double>(kFrames) / width) {
            direction = 1;
        }
        const int x = anyX(random);
        auto t = Clock::now();
        wave.ZoomAt(x, direction);
        pulls.push_back(since(t));
        view.Canvas()->repaint();
        zooms.push_back(since(t));

        // A tenth of the view on or back, as one Shift+wheel step pans it.
        t = Clock::now();
        wave.OnWaveWheel(x, (r & 1) != 0 ? 1 : -1, true);
        view.Canvas()->repaint();
        scrolls.push_back(since(t));

        t = Clock::now();
        wave.SetPlayPosition(wave.FrameAtX(anyX(random)));
        view.Canvas()->repaint();
        lines.push_back(since(t));
    }
    const Figures zoom = Summarise(zooms);
    const Figures pull = Summarise(pulls);
    const Figures line = Summarise(lines);
    const Figures scroll = Summarise(scrolls);
    std::printf("waveform %d x %d px, one hour of 44.1 kHz, %d lanes, %d rounds, %d paints\n",
                width, view.Canvas()->height(), channels, rounds, counter.paints);
    std::printf("  zoom step, pull and paint: median %.2f ms, 95%% %.2f ms, worst %.2f ms\n",
                zoom.median, zoom.p95, zoom.worst);
    std::printf("    of which the pull:        median %.2f ms, 95%% %.2f ms, worst %.2f ms\n",
                pull.median, pull.p95, pull.worst);
    std::printf("  scroll step, pull and paint: median %.2f ms, 95%% %.2f ms, worst %.2f ms\n",
                scroll.median, scroll.p95, scroll.worst);
    std::printf("  play line move and paint:  median %.2f ms, 95%% %.2f ms, worst %.2f ms\n",
                line.median, line.p95, line.worst);
    return 0;
}
