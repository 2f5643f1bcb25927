#include "ui/TimeRuler.h"

#include <array>
#include <string>

namespace korvane {

namespace {

// Steps of time in milliseconds, from the finest to the coarsest.
constexpr std::array<std::int64_t, 25> kTimeStepsMs{
    1,      2,      5,       10,      20,      50,       100,     200,    500,
    1000,   2000,   5000,    10000,   15000,   30000,    60000,   120000, 300000,
    600000, 900000, 1800000, 3600000, 7200000, 18000000, 36000000};

// Finer than a label every this many milliseconds, the labels count frames.
constexpr std::int64_t kFramesBelowMs = 5;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::string Padded(std::int64_t value, std::size_t digits) {
    std::string text = std::to_string(value);
    return std::string(digits > text.size() ? digits - text.size() : 0, '0') + text;
}

// H:MM:SS, and .mmm when the step is finer than a second.
std::string TimeLabel(std::int64_t ms, bool millis) {
    std::string text = std::to_string(ms / 3600000) + ":" + Padded(ms / 60000 % 60, 2) + ":" +
                       Padded(ms / 1000 % 60, 2);
    return millis ? text + "." + Padded(ms % 1000, 3) : text;
}

// How many shorter ticks divide a step: halves of 1, 10, 100, ... would be too few.
int Divisions(std::int64_t step) {
    while (step % 10 == 0) {
        step /= 10;
    }
    return step == 2 ? 4 : step == 15 || step == 3 ? 3 : 5;
}

class TickPlacer {
  public:
    explicit TickPlacer(const RulerScale& scale) : scale_(scale) {}
    // The column of frame, as the waveform's XOfFrame gives it.
    int XOf(std::int64_t frame) const {
        return static_cast<int>(
            FloorDiv((frame - scale_.first + 1) * scale_.width - 1, scale_.spanFrames));
    }
    std::int64_t End() const { return scale_.first + scale_.spanFrames; }

  private:
    const RulerScale& scale_;
};

// Ticks every minorMs milliseconds, each divisions-th labelled.
std::vector<RulerTick> TimeTicks(const RulerScale& scale, std::int64_t stepMs) {
    const int divisions = Divisions(stepMs);
    const std::int64_t minorMs = stepMs % divisions == 0 ? stepMs / divisions : stepMs;
    const std::int64_t rate = scale.sampleRate;
    const TickPlacer placer(scale);
    std::vector<RulerTick> ticks;
    // The first tick at or after the first frame shown.
    for (std::int64_t k = FloorDiv(scale.first * 1000, rate * minorMs);; ++k) {
        const std::int64_t ms = k * minorMs;
        const std::int64_t frame = (ms * rate + 500) / 1000;
        if (frame >= placer.End()) {
            break;
        }
        if (frame < scale.first) {
            continue;
        }
        ticks.push_back(
            RulerTick{placer.XOf(frame), ms % stepMs == 0 ? TimeLabel(ms, stepMs < 1000) : ""});
    }
    return ticks;
}

std::vector<RulerTick> FrameTicks(const RulerScale& scale, std::int64_t step) {
    const int divisions = Divisions(step);
    const std::int64_t minor = step % divisions == 0 ? step / divisions : step;
    const TickPlacer placer(scale);
    std::vector<RulerTick> ticks;
    for (std::int64_t frame = (scale.first + minor - 1) / minor * minor; frame < placer.End();
         frame += minor) {
        ticks.push_back(
            RulerTick{placer.XOf(frame), frame % step == 0 ? std::to_string(frame) : ""});
    }
    return ticks;
}

}  // namespace

std::vector<RulerTick> RulerTicks(const RulerScale& scale) {
    if (scale.width <= 0 || scale.spanFrames <= 0 || scale.sampleRate == 0 || scale.first < 0) {
        return {};
    }
    // The frames that kRulerLabelPixels columns hold, at the least.
    const std::int64_t wanted =
        (scale.spanFrames * kRulerLabelPixels + scale.width - 1) / scale.width;
    const std::int64_t rate = scale.sampleRate;
    if (wanted * 1000 < kFramesBelowMs * rate) {
        // Near one frame a pixel, where a few milliseconds fill the view: round numbers of
        // frames.
        std::int64_t step = 1;
        for (std::int64_t decade = 1;; decade *= 10) {
            if (decade >= wanted || 2 * decade >= wanted || 5 * decade >= wanted) {
                step = decade >= wanted ? decade : 2 * decade >= wanted ? 2 * decade : 5 * decade;
                break;
            }
        }
        return FrameTicks(scale, step);
    }
    std::int64_t stepMs = kTimeStepsMs.back();
    for (const std::int64_t candidate : kTimeStepsMs) {
        if (candidate * rate >= wanted * 1000) {
            stepMs = candidate;
            break;
        }
    }
    // Past the longest step, whole multiples of it.
    while (stepMs * rate < wanted * 1000) {
        stepMs *= 2;
    }
    return TimeTicks(scale, stepMs);
}

void TimeRuler::Show(const RulerScale& scale) {
    if (scale == m_shown) {
        return;
    }
    m_shown = scale;
    m_view.SetTicks(RulerTicks(scale));
}

void TimeRuler::ShowFlags(const std::vector<RulerFlag>& flags) {
    m_view.SetFlags(flags);
}

}  // namespace korvane
