#pragma once

// The time ruler's ticks: for the frames the waveform shows, labelled ticks at a round step of
// time (hours down to milliseconds) far enough apart to read, or of sample frames at the finest
// zooms (where labels would stand less than 5 ms apart), with shorter ticks between them.

#include <cstdint>
#include <vector>

#include "platform/TimeRulerView.h"

namespace korvane {

// The frames [first, first + spanFrames) over width pixel columns, at sampleRate.
struct RulerScale {
    std::int64_t first = 0;
    std::int64_t spanFrames = 0;
    int width = 0;
    std::uint32_t sampleRate = 0;
    bool operator==(const RulerScale&) const = default;
};

// Labelled ticks stand at least this far apart.
inline constexpr int kRulerLabelPixels = 90;

// The ticks of scale, left to right; none for an empty scale or a rate of 0. x is the column
// that holds the tick's frame, as the waveform places it.
std::vector<RulerTick> RulerTicks(const RulerScale& scale);

// Keeps a ruler showing the ticks of the scale it was last given.
class TimeRuler {
  public:
    explicit TimeRuler(TimeRulerView& view) : m_view(view) {}
    void Show(const RulerScale& scale);
    void ShowFlags(const std::vector<RulerFlag>& flags);

  private:
    TimeRulerView& m_view;
    RulerScale m_shown{-1, 0, 0, 0};
};

}  // namespace korvane
