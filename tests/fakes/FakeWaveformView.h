#pragma once

#include <string>
#include <vector>

#include "platform/WaveformView.h"
#include "tests/fakes/FakeSelectionBarView.h"
#include "tests/fakes/FakeTimeRulerView.h"

namespace korvane::fakes {

// A waveform without a screen: what it is given is plain data for the tests, and the user's
// actions are played with the helpers, which call the input as the real widget does.
class FakeWaveformView : public WaveformView {
  public:
    explicit FakeWaveformView(int width = 0) : width_(width) {}

    // The user's side.
    void Click(int x) const;
    // Presses at from, moves through each of the points, and lets go at the last one. A drag
    // that never gets further than kDragDistance pixels from where it started is a click.
    void Drag(int from, const std::vector<int>& through) const;
    void Wheel(int x, int steps, bool shift = false) const;
    void Hover(int x) const;
    void Press(WaveKey key, bool shift = false) const;
    void Resize(int width);
    // Moves the scroll bar to value, limited as the real one is; reported when it moved.
    void MoveScrollBar(int value);
    // Assistive technology sets the value (the play position in seconds).
    void SetValueByAssistiveTechnology(double seconds) const;

    static constexpr int kDragDistance = 3;  // the widget's start of a drag, at least

    WaveColumns columns;
    int columnUpdates = 0;  // SetColumns calls: pulls of new columns
    int playLine = -1;
    PixelSpan span;
    std::vector<MarkLine> markLines;
    std::vector<RegionSpan> regions;
    std::vector<PixelSpan> gaps;
    FakeTimeRulerView ruler;
    FakeSelectionBarView selectionBar;
    WaveScroll scroll;
    WavePointer pointer = WavePointer::Normal;
    std::vector<std::string> laneNames;
    WaveAccessible accessible;
    WaveformInput* input = nullptr;

    // WaveformView
    void SetInput(WaveformInput* to) override { input = to; }
    int Width() const override { return width_; }
    void SetColumns(const WaveColumns& to) override;
    void SetPlayLine(int x) override;
    void SetSpan(PixelSpan to) override;
    void SetMarkLines(const std::vector<MarkLine>& to) override { markLines = to; }
    void SetRegions(const std::vector<RegionSpan>& to) override;
    void SetGaps(const std::vector<PixelSpan>& to) override;
    void SetScroll(const WaveScroll& to) override;
    void SetPointer(WavePointer to) override { pointer = to; }
    void SetLaneNames(const std::vector<std::string>& to) override { laneNames = to; }
    void SetAccessible(const WaveAccessible& to) override { accessible = to; }
    int PlayLine() const override { return playLine; }
    PixelSpan Span() const override { return span; }
    std::vector<MarkLine> MarkLines() const override { return markLines; }
    std::vector<RegionSpan> Regions() const override { return regions; }
    std::vector<PixelSpan> Gaps() const override { return gaps; }
    WaveScroll Scroll() const override { return scroll; }
    WavePointer Pointer() const override { return pointer; }
    std::vector<std::string> LaneNames() const override { return laneNames; }
    WaveAccessible Accessible() const override { return accessible; }
    TimeRulerView& Ruler() override { return ruler; }
    SelectionBarView& SelectionBar() override { return selectionBar; }

  private:
    int width_ = 0;
};

}  // namespace korvane::fakes
