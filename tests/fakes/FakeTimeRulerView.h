#pragma once

#include <vector>

#include "platform/TimeRulerView.h"

namespace korvane::fakes {

// The time ruler without a screen: what it is given, as plain data.
class FakeTimeRulerView : public TimeRulerView {
  public:
    std::vector<RulerTick> ticks;
    std::vector<RulerFlag> flags;

    void SetTicks(const std::vector<RulerTick>& to) override { ticks = to; }
    void SetFlags(const std::vector<RulerFlag>& to) override { flags = to; }
    std::vector<RulerTick> Ticks() const override { return ticks; }
    std::vector<RulerFlag> Flags() const override { return flags; }
};

}  // namespace korvane::fakes
