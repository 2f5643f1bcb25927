#pragma once

#include <memory>
#include <vector>

#include "platform/TimeRulerView.h"

class QWidget;

namespace korvane::qt {

class RulerWidget;

// The time ruler as a QWidget (accessible name "Time ruler"), painted from its ticks and flags.
class QtTimeRulerView final : public TimeRulerView {
  public:
    explicit QtTimeRulerView(QWidget* parent);
    ~QtTimeRulerView() override;
    QtTimeRulerView(const QtTimeRulerView&) = delete;
    QtTimeRulerView& operator=(const QtTimeRulerView&) = delete;

    QWidget* Widget() const;

    void SetTicks(const std::vector<RulerTick>& ticks) override;
    void SetFlags(const std::vector<RulerFlag>& flags) override;
    std::vector<RulerTick> Ticks() const override;
    std::vector<RulerFlag> Flags() const override;

  private:
    RulerWidget* widget_;  // owned by its parent
};

}  // namespace korvane::qt
