#pragma once

// The waveform: a widget that draws what it is given, in its own pixel columns, and reports what
// the user does to it as raw input. What a pixel means (which frames, which mark) is decided by
// the logic that drives it.

#include <string>
#include <vector>

#include "platform/SelectionBarView.h"
#include "platform/TimeRulerView.h"

namespace korvane {

// The lowest and highest value of each pixel column of each lane, each in [-1, 1]. Lanes are drawn
// one above the other, sharing the height (one per channel; the logic mixes many into one).
struct WaveColumns {
    int channels = 0;  // lanes
    int columns = 0;   // from pixel 0; pixels past them are past the data and stay empty
    // Columns [0, knownColumns) hold values; the rest are not known yet and drawn as pending.
    int knownColumns = 0;
    std::vector<float> minimum;  // lane c, column i at [c * columns + i]
    std::vector<float> maximum;
};

// A run of pixels [left, right); right <= left draws nothing.
struct PixelSpan {
    int left = 0;
    int right = 0;
    bool operator==(const PixelSpan&) const = default;
};

// A mark's line.
struct MarkLine {
    int x = 0;
    bool selected = false;
    bool operator==(const MarkLine&) const = default;
};

// A region's span, drawn as a band over the waveform with a line at each end.
struct RegionSpan {
    PixelSpan pixels;
    bool selected = false;
    bool operator==(const RegionSpan&) const = default;
};

// The horizontal scroll bar: values [0, maximum], page the visible part in the same units.
struct WaveScroll {
    int maximum = 0;
    int page = 1;
    int value = 0;
    bool operator==(const WaveScroll&) const = default;
};

enum class WaveKey {
    Left,
    Right,
    PageUp,
    PageDown,
    Home,
    End,
    ZoomIn,   // + (also =, the key + shares on many layouts)
    ZoomOut,  // -
    Delete,
};

// What assistive technology reads of the waveform: its value, the play position in seconds (from 0
// to the length), and a description of what it shows.
struct WaveAccessible {
    double position = 0.0;
    double length = 0.0;
    std::string description;
    bool operator==(const WaveAccessible&) const = default;
};

// The pointer's shape over the waveform: over a mark it shows that the mark can be dragged.
enum class WavePointer { Normal, MoveMark };

// What the user does to the waveform. Each runs on the user-interface thread, from inside the
// widget's own event handling: a handler must not destroy the view it came from. x is in the
// widget's pixels and may lie outside [0, width) while a drag holds the pointer.
class WaveformInput {
  public:
    virtual ~WaveformInput() = default;
    // The left button went down and came up without moving further than a few pixels.
    virtual void OnWaveClick(int x) = 0;
    // The left button went down at x and the pointer moved away: a drag begins (reported once
    // the pointer has moved a few pixels), moves, and ends where the button came up.
    virtual void OnWaveDragStart(int x) = 0;
    virtual void OnWaveDragMove(int x) = 0;
    virtual void OnWaveDragEnd(int x) = 0;
    // The pointer moved over x with no button down.
    virtual void OnWaveHover(int x) = 0;
    // The wheel turned over x: steps > 0 away from the user, < 0 towards; shift: with Shift held
    // (which scrolls, where the wheel alone zooms).
    virtual void OnWaveWheel(int x, int steps, bool shift) = 0;
    // A key went down (and each repeat of a held key) while the waveform had the focus.
    virtual void OnWaveKey(WaveKey key, bool shift) = 0;
    // The drawing area became width pixels wide (also when first shown).
    virtual void OnWaveResize(int width) = 0;
    // The user moved the scroll bar to value (never for SetScroll's own changes).
    virtual void OnWaveScroll(int value) = 0;
    // Assistive technology set the value: the play position to seconds.
    virtual void OnWaveValueSet(double seconds) = 0;
};

// Accessible name "Waveform", its value and description as SetAccessible gives them; takes the
// keyboard focus by click and by Tab. The time ruler is drawn
// above it, in its pixel columns, and the selection bar below it.
class WaveformView {
  public:
    virtual ~WaveformView() = default;

    // Where input goes; nullptr: nowhere.
    virtual void SetInput(WaveformInput* input) = 0;
    // The drawing area's width in pixels (the scroll bar is below it).
    virtual int Width() const = 0;

    // What is drawn. Each call redraws only what it changes.
    virtual void SetColumns(const WaveColumns& columns) = 0;
    // The play position's line; a negative x (or one past the width) shows none.
    virtual void SetPlayLine(int x) = 0;
    // The shaded span (the range to cut); an empty one shows none.
    virtual void SetSpan(PixelSpan span) = 0;
    virtual void SetMarkLines(const std::vector<MarkLine>& marks) = 0;
    // Regions in view, drawn below the marks' lines and above the gaps.
    virtual void SetRegions(const std::vector<RegionSpan>& regions) = 0;
    // Shaded gaps (silences found), drawn below the marks.
    virtual void SetGaps(const std::vector<PixelSpan>& gaps) = 0;
    virtual void SetScroll(const WaveScroll& scroll) = 0;
    virtual void SetPointer(WavePointer pointer) = 0;
    // Each lane's label, top to bottom, written at its top left corner.
    virtual void SetLaneNames(const std::vector<std::string>& names) = 0;
    virtual void SetAccessible(const WaveAccessible& accessible) = 0;

    // Read back, for the logic's tests and the contract.
    virtual int PlayLine() const = 0;
    virtual PixelSpan Span() const = 0;
    virtual std::vector<MarkLine> MarkLines() const = 0;
    virtual std::vector<RegionSpan> Regions() const = 0;
    virtual std::vector<PixelSpan> Gaps() const = 0;
    virtual WaveScroll Scroll() const = 0;
    virtual WavePointer Pointer() const = 0;
    virtual std::vector<std::string> LaneNames() const = 0;
    virtual WaveAccessible Accessible() const = 0;

    // The pieces beside the drawing area.
    virtual TimeRulerView& Ruler() = 0;
    virtual SelectionBarView& SelectionBar() = 0;
};

}  // namespace korvane
