#pragma once

// The time ruler above the waveform: ticks and their labels, and a flag for each mark (its number
// or label), all at x in the waveform's own pixel columns. It draws what it is given.

#include <string>
#include <vector>

namespace korvane {

struct RulerTick {
    int x = 0;
    std::string label;  // empty for a minor tick, which is drawn shorter
    bool operator==(const RulerTick&) const = default;
};

// A mark on the ruler; a region's flag spans [x, endX).
struct RulerFlag {
    int x = 0;
    int endX = -1;  // past x for a region, else -1
    std::string text;
    bool selected = false;
    bool operator==(const RulerFlag&) const = default;
};

// Accessible name "Time ruler"; it takes no focus (the waveform below it does).
class TimeRulerView {
  public:
    virtual ~TimeRulerView() = default;
    virtual void SetTicks(const std::vector<RulerTick>& ticks) = 0;
    virtual void SetFlags(const std::vector<RulerFlag>& flags) = 0;
    virtual std::vector<RulerTick> Ticks() const = 0;
    virtual std::vector<RulerFlag> Flags() const = 0;
};

}  // namespace korvane
