#pragma once

// The waveform's logic: which frames the view shows (the whole file at first, zoomed around the
// pointer down to one frame per pixel, to the selection or back to the whole, panned by the scroll
// bar and Shift+wheel), what each pixel column holds (pulled from a column source such as the
// engine's level summary, again while it grows; a lane per channel up to kMaxLanes), the play
// position, the span to cut, the marks and the gaps as lines and shading, what clicks, drags,
// the wheel and keys do, and what assistive technology reads of it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/WaveformView.h"
#include "ui/Marks.h"
#include "ui/TimeRuler.h"

namespace korvane {

// Fills out with columns columns (at least 1) over frames [first, end) of the file, column i
// holding frames [first + (end - first) * i / columns, first + (end - first) * (i + 1) / columns),
// one lane per channel; columns past what is known yet are left out of knownColumns.
using ColumnSource =
    std::function<void(std::int64_t first, std::int64_t end, int columns, WaveColumns& out)>;

struct WaveSource {
    std::int64_t totalFrames = 0;
    std::uint32_t sampleRate = 0;
    ColumnSource columns;
    // Each channel's name (a track's or a speaker's), from the first; an empty or missing one
    // shows the channel's number.
    std::vector<std::string> channelNames;
};

// What the waveform asks of its owner (the main window's logic).
class WaveformOwner {
  public:
    virtual ~WaveformOwner() = default;
    // Move the play position to frame (a click, Left/Right, Page Up/Down, Home, End); the
    // waveform already shows it there.
    virtual void OnWaveSeek(std::int64_t frame) = 0;
    // The user dragged out the frames [first, end) (the By sample start and end); the waveform
    // already shades it.
    virtual void OnWaveSpan(std::int64_t first, std::int64_t end) = 0;
};

class WaveformController final : public WaveformInput {
  public:
    static constexpr unsigned kGrowPeriodMs = 100;           // pulls again while the summary grows
    static constexpr int kHitPixels = 4;                     // a mark this near the pointer is hit
    static constexpr double kZoomStep = 1.4142135623730951;  // one wheel step or + / -
    static constexpr int kMaxLanes = 8;      // more channels than this are mixed into one lane
    static constexpr int kScrollSteps = 10;  // one Shift+wheel step pans a tenth of the view

    WaveformController(WaveformView& view, EventLoop& loop, Marks& marks, WaveformOwner& owner);
    ~WaveformController() override;
    WaveformController(const WaveformController&) = delete;
    WaveformController& operator=(const WaveformController&) = delete;

    // A file opened (without columns: a file with no summary, whose positions and marks still
    // show): the whole of it shows, the play position at 0, no span, no gaps. Until
    // SummaryEnded, the columns are pulled again every kGrowPeriodMs while some are unknown.
    void Open(WaveSource source);
    // The file closed: nothing shows.
    void Close();
    bool IsOpen() const { return m_open; }
    // The source will not grow any more (its summary is done, failed or cancelled).
    void SummaryEnded();
    bool HasWholeSummary() const { return m_summaryEnded; }

    void SetPlayPosition(std::int64_t frame);
    std::int64_t PlayPosition() const { return m_play; }
    // The span to shade (the By sample start and end); nothing: none.
    void SetSpan(std::optional<std::pair<std::int64_t, std::int64_t>> span);
    std::optional<std::pair<std::int64_t, std::int64_t>> Span() const { return m_span; }
    // Gaps to shade (silences found), [first, end) each.
    void SetGaps(std::vector<std::pair<std::int64_t, std::int64_t>> gaps);

    // The visible frames [FirstFrame(), EndFrame()) over Width() pixels (EndFrame may lie past a
    // file shorter than the width: never fewer than one frame per pixel).
    std::int64_t FirstFrame() const { return m_first; }
    std::int64_t EndFrame() const { return m_first + m_spanFrames; }
    int Width() const { return m_width; }
    double FramesPerPixel() const;
    // The first frame of pixel column x (x may lie outside the view).
    std::int64_t FrameAtX(int x) const;
    // The column that holds frame.
    int XOfFrame(std::int64_t frame) const;
    // Zooms by steps (> 0 in) around pixel x, keeping the frame under x where it is.
    void ZoomAt(int x, int steps);
    // Shows frames from first on at the present zoom (limited to the file).
    void ScrollTo(std::int64_t first);
    // Zooms by steps around the play line where it shows (or while following it), else around
    // the middle of the view.
    void ZoomBy(int steps);
    // The whole file in view.
    void ZoomToFit();
    // Frames [first, end) fill the view (a span shorter than the width is centred at one frame
    // per pixel); nothing for an empty span.
    void ZoomToFrames(std::int64_t first, std::int64_t end);
    // While the play position is followed (the file plays), every zoom keeps it in view.
    void SetFollowing(bool following) { m_following = following; }
    // The names of the lanes shown: one per channel, or one for the mix.
    const std::vector<std::string>& LaneNames() const { return m_laneNames; }

    // WaveformInput
    void OnWaveClick(int x) override;
    void OnWaveDragStart(int x) override;
    void OnWaveDragMove(int x) override;
    void OnWaveDragEnd(int x) override;
    void OnWaveHover(int x) override;
    void OnWaveWheel(int x, int steps, bool shift) override;
    void OnWaveKey(WaveKey key, bool shift) override;
    void OnWaveResize(int width) override;
    void OnWaveScroll(int value) override;
    void OnWaveValueSet(double seconds) override;

  private:
    // Zooms by steps keeping anchor at pixel x.
    void ZoomAround(std::int64_t anchor, int x, int steps);
    void ShowLaneNames();
    // The value (play position) and the description (selection, marks, regions, zoom) that
    // assistive technology reads.
    void ShowAccessible();
    std::string Description() const;
    // The frames the widest view shows: the file, or one per pixel for a file shorter than that.
    std::int64_t MaxSpan() const;
    std::int64_t ScrollUnit() const;
    void SetView(std::int64_t first, std::int64_t spanFrames);
    // The whole file in view, the play position at its start, no span, gaps or drag.
    void ShowWhole();
    void PullColumns();
    void ShowLines();
    void ShowScroll();
    void UpdateGrowTimer(bool complete);
    // The mark nearest x within kHitPixels (its start, or a region's end), or -1.
    struct MarkHit {
        int index = -1;
        MarkEdge edge = MarkEdge::Start;
    };
    MarkHit HitAt(int x) const;
    int MarkAt(int x) const { return HitAt(x).index; }
    // The regions, the ruler's ticks and the marks' flags on it, for the frames in view.
    void ShowRegionsAndRuler();
    std::int64_t ClampFrame(std::int64_t frame) const;
    // Moves the play position (and the view, to keep it in sight) and tells the owner.
    void SeekTo(std::int64_t frame);
    void KeepInSight(std::int64_t frame);
    PixelSpan PixelsOf(std::int64_t first, std::int64_t end) const;

    WaveformView& m_view;
    EventLoop& m_loop;
    Marks& m_marks;
    WaveformOwner& m_owner;
    TimeRuler m_ruler;
    int m_marksSubscription = 0;

    WaveSource m_source;
    bool m_open = false;  // a file is open (it may have no columns to show)
    bool m_summaryEnded = false;
    bool m_following = false;
    std::vector<std::string> m_laneNames;
    int m_width = 0;
    std::int64_t m_first = 0;
    std::int64_t m_spanFrames = 0;
    std::int64_t m_play = 0;
    std::optional<std::pair<std::int64_t, std::int64_t>> m_span;
    std::vector<std::pair<std::int64_t, std::int64_t>> m_gaps;

    enum class Drag { None, Span, Mark };
    Drag m_drag = Drag::None;
    std::int64_t m_dragAnchor = 0;

    TimerId m_growTimer = 0;
    WaveColumns m_pulled;  // reused between pulls
    WaveColumns m_shown;
};

}  // namespace korvane
