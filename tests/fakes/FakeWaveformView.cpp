/*
 * Turns played user actions into calls on the input, and keeps what the view is given as plain
 * data. With no input set nothing is reported, though Resize and MoveScrollBar still change the
 * fake's own state, which they do before reporting. The setters never call the input, so it can
 * use them inside its callbacks without being called again.
 */
#include "tests/fakes/FakeWaveformView.h"

#include <algorithm>
#include <cstdlib>

namespace korvane::fakes {

void FakeWaveformView::Click(int x) const {
    if (input != nullptr) {
        input->OnWaveClick(x);
    }
}

void FakeWaveformView::Drag(int from, const std::vector<int>& through) const {
    bool dragging = false;
    int last = from;
    for (const int x : through) {
        last = x;
        if (input == nullptr) {
            continue;
        }
        // The start is reported at the press point: from 10, a move to 13 gives nothing, then 14
        // gives start 10 and move 14. After that, coming back near 10 is still a drag.
        if (!dragging && std::abs(x - from) > kDragDistance) {
            dragging = true;
            input->OnWaveDragStart(from);
        }
        if (dragging) {
            input->OnWaveDragMove(x);
        }
    }
    if (input != nullptr) {
        if (dragging) {
            input->OnWaveDragEnd(last);
        } else {
            // An empty through also ends here, as a press and release in place.
            input->OnWaveClick(from);
        }
    }
}

void FakeWaveformView::Wheel(int x, int steps, bool shift) const {
    if (input != nullptr && steps != 0) {
        input->OnWaveWheel(x, steps, shift);
    }
}

void FakeWaveformView::Hover(int x) const {
    if (input != nullptr) {
        input->OnWaveHover(x);
    }
}

void FakeWaveformView::Press(WaveKey key, bool shift) const {
    if (input != nullptr) {
        input->OnWaveKey(key, shift);
    }
}

void FakeWaveformView::Resize(int width) {
    width_ = std::max(width, 0);
    if (input != nullptr) {
        input->OnWaveResize(width_);
    }
}

void FakeWaveformView::MoveScrollBar(int value) {
    // Limiting comes before the comparison, so with value and maximum both 100 a move to 150
    // reports nothing.
    value = std::clamp(value, 0, scroll.maximum);
    if (value == scroll.value) {
        return;
    }
    scroll.value = value;
    if (input != nullptr) {
        input->OnWaveScroll(value);
    }
}

void FakeWaveformView::SetValueByAssistiveTechnology(double seconds) const {
    if (input != nullptr) {
        input->OnWaveValueSet(seconds);
    }
}

void FakeWaveformView::SetColumns(const WaveColumns& to) {
    columns = to;
    ++columnUpdates;
}

void FakeWaveformView::SetPlayLine(int x) {
    // Outside the current width there is no line, stored as -1; a later Resize does not check it
    // again.
    playLine = x >= 0 && x < width_ ? x : -1;
}

void FakeWaveformView::SetSpan(PixelSpan to) {
    span = to.right > to.left ? to : PixelSpan{};
}

void FakeWaveformView::SetRegions(const std::vector<RegionSpan>& to) {
    regions.clear();
    for (const RegionSpan& region : to) {
        if (region.pixels.right > region.pixels.left) {
            regions.push_back(region);
        }
    }
}

void FakeWaveformView::SetGaps(const std::vector<PixelSpan>& to) {
    gaps.clear();
    for (const PixelSpan& gap : to) {
        if (gap.right > gap.left) {
            gaps.push_back(gap);
        }
    }
}

void FakeWaveformView::SetScroll(const WaveScroll& to) {
    // The maximum is stored first because the value is limited to it, and std::clamp needs it to
    // be at least 0.
    scroll.maximum = std::max(to.maximum, 0);
    scroll.page = std::max(to.page, 1);
    scroll.value = std::clamp(to.value, 0, scroll.maximum);
}

}  // namespace korvane::fakes
