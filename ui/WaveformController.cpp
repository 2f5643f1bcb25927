/*
 * Maps a range of sample frames onto pixel columns and keeps the view's columns, lines, ruler and
 * scroll bar in step with it. The visible range is m_first and m_spanFrames; zooming and scrolling
 * pass through SetView, which limits both and redraws, while opening, closing and resizing set
 * them directly and then redraw. FrameAtX and XOfFrame convert between columns and frames for both
 * drawing and pointer input. Mark edits go to the shared Marks object, whose subscription redraws
 * the lines. While the level summary is still growing, a timer pulls the columns again until those
 * in view are known.
 */
#include "ui/WaveformController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/Times.h"

namespace korvane {

namespace {

// Rounds towards minus infinity (the frames left of the view have negative offsets).
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // C++ division truncates towards zero: -7 / 4 gives -1, and the correction makes it -2.
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Many channels are drawn in one lane: the lowest and highest of any channel.
void MixToOneLane(const WaveColumns& in, WaveColumns& out) {
    out.channels = 1;
    out.columns = in.columns;
    out.knownColumns = in.knownColumns;
    // Columns past knownColumns keep this 0.
    out.minimum.assign(static_cast<std::size_t>(in.columns), 0.0F);
    out.maximum.assign(static_cast<std::size_t>(in.columns), 0.0F);
    for (int i = 0; i < in.knownColumns; ++i) {
        float low = std::numeric_limits<float>::max();
        float high = std::numeric_limits<float>::lowest();
        for (int c = 0; c < in.channels; ++c) {
            // The values lie channel after channel: with 800 columns, column 5 of channel 2 is at
            // 1605.
            const std::size_t at =
                static_cast<std::size_t>(c) * static_cast<std::size_t>(in.columns) +
                static_cast<std::size_t>(i);
            low = std::min(low, in.minimum[at]);
            high = std::max(high, in.maximum[at]);
        }
        out.minimum[static_cast<std::size_t>(i)] = low;
        out.maximum[static_cast<std::size_t>(i)] = high;
    }
}

// "3 marks", "1 region", "no marks".
std::string Counted(std::size_t count, const char* one, const char* many) {
    if (count == 0) {
        return std::string("no ") + many;
    }
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

WaveformController::WaveformController(WaveformView& view, EventLoop& loop, Marks& marks,
                                       WaveformOwner& owner)
    : m_view(view), m_loop(loop), m_marks(marks), m_owner(owner), m_ruler(view.Ruler()) {
    m_marksSubscription = m_marks.Subscribe([this] { ShowLines(); });
    // The width must be known before Close, which sizes the empty view from it through MaxSpan.
    m_width = std::max(m_view.Width(), 0);
    m_view.SetInput(this);
    Close();
}

WaveformController::~WaveformController() {
    // The view, the subscription and the timer each hold a way back to this object, so they are
    // undone before it goes.
    m_view.SetInput(nullptr);
    m_marks.Unsubscribe(m_marksSubscription);
    m_loop.StopTimer(m_growTimer);
}

void WaveformController::Open(WaveSource source) {
    m_source = std::move(source);
    m_open = true;
    // Must come before ShowWhole, which takes the span from the frame count.
    m_source.totalFrames = std::max<std::int64_t>(m_source.totalFrames, 0);
    // Lets PullColumns start the timer again, which Close had ruled out.
    m_summaryEnded = false;
    ShowWhole();
    ShowLaneNames();
    PullColumns();
    ShowLines();
    ShowScroll();
}

void WaveformController::ShowLaneNames() {
    const std::vector<std::string>& names = m_source.channelNames;
    m_laneNames.clear();
    // The same limit decides in PullColumns whether the channels are mixed, so names and lanes
    // agree.
    if (names.size() > static_cast<std::size_t>(kMaxLanes)) {
        m_laneNames.push_back("Mix of " + std::to_string(names.size()) + " channels");
    } else {
        for (std::size_t c = 0; c < names.size(); ++c) {
            m_laneNames.push_back(names[c].empty() ? "Channel " + std::to_string(c + 1) : names[c]);
        }
    }
    m_view.SetLaneNames(m_laneNames);
}

// Resets the state without drawing; callers push the columns, lines and scroll position
// afterwards.
void WaveformController::ShowWhole() {
    m_play = 0;
    m_span.reset();
    m_gaps.clear();
    m_drag = Drag::None;
    m_first = 0;
    m_spanFrames = MaxSpan();
}

void WaveformController::Close() {
    m_loop.StopTimer(m_growTimer);
    m_growTimer = 0;
    // Cleared before ShowWhole, so that the span is worked out for 0 frames and not for the old
    // file.
    m_source = {};
    m_open = false;
    m_summaryEnded = true;
    m_following = false;
    ShowWhole();
    ShowLaneNames();
    m_view.SetColumns(WaveColumns{});
    ShowLines();
    ShowScroll();
}

void WaveformController::SummaryEnded() {
    // Set before the last pull, which would otherwise find incomplete columns and start the timer
    // again.
    m_summaryEnded = true;
    if (IsOpen()) {
        PullColumns();
    }
    m_loop.StopTimer(m_growTimer);
    m_growTimer = 0;
}

// At least one frame a column, so a file of 300 frames in 800 columns has a span of 800 and fills
// the left 300. The 1 keeps divisions by the span valid when both other values are 0.
std::int64_t WaveformController::MaxSpan() const {
    return std::max<std::int64_t>({m_source.totalFrames, m_width, 1});
}

std::int64_t WaveformController::ClampFrame(std::int64_t frame) const {
    return std::clamp<std::int64_t>(frame, 0, m_source.totalFrames);
}

double WaveformController::FramesPerPixel() const {
    return m_width > 0 ? static_cast<double>(m_spanFrames) / m_width : 0.0;
}

// Gives the first frame of the column. With m_first 1000 and 1600 frames over 800 columns, x = 3
// gives 1006. A negative x gives frames before the view, so callers clamp where that matters.
std::int64_t WaveformController::FrameAtX(int x) const {
    if (m_width <= 0) {
        return m_first;
    }
    return m_first + FloorDiv(static_cast<std::int64_t>(x) * m_spanFrames, m_width);
}

int WaveformController::XOfFrame(std::int64_t frame) const {
    if (m_width <= 0 || m_spanFrames <= 0) {
        return -1;
    }
    // The largest x whose column starts at or before frame.
    const std::int64_t x = FloorDiv((frame - m_first + 1) * m_width - 1, m_spanFrames);
    // Half the int range leaves room for callers to add 1 or subtract a column without overflow.
    return static_cast<int>(std::clamp<std::int64_t>(x, std::numeric_limits<int>::min() / 2,
                                                     std::numeric_limits<int>::max() / 2));
}

PixelSpan WaveformController::PixelsOf(std::int64_t first, std::int64_t end) const {
    if (end <= first || end <= m_first || first >= EndFrame()) {
        return {};
    }
    // The right edge is one past the column of the last frame, so a span with a single visible
    // frame still covers one column.
    return PixelSpan{std::clamp(XOfFrame(first), 0, m_width),
                     std::clamp(XOfFrame(end - 1) + 1, 0, m_width)};
}

void WaveformController::SetView(std::int64_t first, std::int64_t spanFrames) {
    const std::int64_t maxSpan = MaxSpan();
    // Zooming in stops at one frame a column and zooming out at the whole file.
    spanFrames =
        std::clamp<std::int64_t>(spanFrames, std::min<std::int64_t>(m_width, maxSpan), maxSpan);
    spanFrames = std::max<std::int64_t>(spanFrames, 1);
    // Limited after the span, because the last possible start depends on it. Callers may therefore
    // pass starts before 0 or past the end.
    first = std::clamp<std::int64_t>(first, 0, maxSpan - spanFrames);
    // Skips the redraw, so a caller that changed something else, such as the play position, must
    // call ShowLines itself.
    if (first == m_first && spanFrames == m_spanFrames) {
        return;
    }
    m_first = first;
    m_spanFrames = spanFrames;
    PullColumns();
    ShowLines();
    ShowScroll();
}

void WaveformController::ZoomAt(int x, int steps) {
    // While following, the pointer's column is ignored and the play position is the anchor.
    if (m_following) {
        ZoomBy(steps);
    } else {
        ZoomAround(FrameAtX(x), x, steps);
    }
}

void WaveformController::ZoomBy(int steps) {
    const int middle = m_width / 2;
    // A visible play line stays in its column. When following with the line out of view, the zoom
    // brings it to the middle; otherwise the middle of the view stays put.
    if (m_play >= m_first && m_play < EndFrame()) {
        ZoomAround(m_play, XOfFrame(m_play), steps);
    } else if (m_following) {
        ZoomAround(m_play, middle, steps);
    } else {
        ZoomAround(FrameAtX(middle), middle, steps);
    }
}

void WaveformController::ZoomToFit() {
    if (IsOpen()) {
        SetView(0, MaxSpan());
    }
}

void WaveformController::ZoomToFrames(std::int64_t first, std::int64_t end) {
    first = ClampFrame(first);
    end = ClampFrame(end);
    if (!IsOpen() || m_width <= 0 || end <= first) {
        return;
    }
    // A range shorter than the width is widened and centred: frames 1000 to 1200 in 800 columns
    // give a span of 800 starting at 1000 - 300 = 700.
    const std::int64_t spanFrames = std::max<std::int64_t>(end - first, m_width);
    SetView(first - (spanFrames - (end - first)) / 2, spanFrames);
}

void WaveformController::ZoomAround(std::int64_t anchor, int x, int steps) {
    if (!IsOpen() || m_width <= 0 || steps == 0) {
        return;
    }
    // Positive steps divide the span and so magnify; negative steps widen it.
    const double wanted = static_cast<double>(m_spanFrames) / std::pow(kZoomStep, steps);
    const auto spanFrames = static_cast<std::int64_t>(std::clamp(
        std::llround(wanted), static_cast<long long>(m_width), static_cast<long long>(MaxSpan())));
    // Puts the anchor back at column x: anchor 5000 at x = 200 of 800 with a new span of 4000
    // gives a start of 5000 - 1000 = 4000. SetView may shift that at the ends of the file.
    SetView(anchor - FloorDiv(static_cast<std::int64_t>(x) * spanFrames, m_width), spanFrames);
}

void WaveformController::ScrollTo(std::int64_t first) {
    SetView(first, m_spanFrames);
}

void WaveformController::PullColumns() {
    bool complete = true;
    // The view may reach past the data when the file has fewer frames than the view has columns.
    const std::int64_t dataEnd = std::min(EndFrame(), m_source.totalFrames);
    if (!IsOpen() || !m_source.columns || m_width <= 0 || dataEnd <= m_first) {
        m_view.SetColumns(WaveColumns{});
    } else {
        // Asks for just the columns that hold data: 300 frames in a view of 800 frames and 800
        // columns need 299 + 1 = 300.
        const int columns =
            dataEnd == EndFrame() ? m_width : std::min(XOfFrame(dataEnd - 1) + 1, m_width);
        m_source.columns(m_first, dataEnd, std::max(columns, 1), m_pulled);
        // Fewer known columns than asked for means the levels are still being gathered, so the
        // pull has to be repeated.
        complete = m_pulled.knownColumns >= m_pulled.columns;
        if (m_pulled.channels > kMaxLanes) {
            MixToOneLane(m_pulled, m_shown);
            m_view.SetColumns(m_shown);
        } else {
            m_view.SetColumns(m_pulled);
        }
    }
    UpdateGrowTimer(complete);
}

// Keeps at most one timer: it starts when none runs and stops once the view is complete or the
// summary has ended. PullColumns calls this after each pull, so zooming into an unread part can
// start it again.
void WaveformController::UpdateGrowTimer(bool complete) {
    if (complete || m_summaryEnded) {
        m_loop.StopTimer(m_growTimer);
        m_growTimer = 0;
    } else if (m_growTimer == 0) {
        m_growTimer = m_loop.StartTimer(kGrowPeriodMs, [this] { PullColumns(); });
    }
}

void WaveformController::ShowLines() {
    const bool visible = IsOpen() && m_width > 0;
    // The play line is given as -1 whenever it lies outside the view.
    m_view.SetPlayLine(visible && m_play >= m_first && m_play < EndFrame() ? XOfFrame(m_play) : -1);
    m_view.SetSpan(visible && m_span ? PixelsOf(m_span->first, m_span->second) : PixelSpan{});
    std::vector<MarkLine> lines;
    std::vector<PixelSpan> gaps;
    if (visible) {
        const std::vector<Mark>& marks = m_marks.List();
        // The binary search relies on the marks being sorted by frame. The index from the start of
        // the list is needed for IsSelected.
        const auto from =
            std::lower_bound(marks.begin(), marks.end(), m_first,
                             [](const Mark& m, std::int64_t f) { return m.frame < f; });
        for (auto it = from; it != marks.end() && it->frame < EndFrame(); ++it) {
            lines.push_back(
                MarkLine{XOfFrame(it->frame),
                         m_marks.IsSelected(static_cast<std::size_t>(it - marks.begin()))});
        }
        for (const auto& [first, end] : m_gaps) {
            const PixelSpan pixels = PixelsOf(first, end);
            // Gaps outside the view come back empty from PixelsOf and are dropped.
            if (pixels.right > pixels.left) {
                gaps.push_back(pixels);
            }
        }
    }
    m_view.SetMarkLines(lines);
    m_view.SetGaps(gaps);
    ShowRegionsAndRuler();
    ShowAccessible();
}

void WaveformController::ShowAccessible() {
    // A rate of 0 would make the divisions below meaningless.
    if (!IsOpen() || m_source.sampleRate == 0) {
        m_view.SetAccessible(WaveAccessible{});
        return;
    }
    const double rate = m_source.sampleRate;
    m_view.SetAccessible(WaveAccessible{static_cast<double>(m_play) / rate,
                                        static_cast<double>(m_source.totalFrames) / rate,
                                        Description()});
}

std::string WaveformController::Description() const {
    const std::uint32_t rate = m_source.sampleRate;
    std::string text = m_span && m_span->first < m_span->second
                           ? "Selection " + FrameToDisplayTime(m_span->first, rate) + " to " +
                                 FrameToDisplayTime(m_span->second, rate)
                           : std::string("No selection");
    const std::vector<Mark>& marks = m_marks.List();
    // A mark with an end counts as a region, and the remainder as plain marks.
    const auto regions = static_cast<std::size_t>(
        std::count_if(marks.begin(), marks.end(), [](const Mark& m) { return m.end.has_value(); }));
    text += ", " + Counted(marks.size() - regions, "mark", "marks") + ", " +
            Counted(regions, "region", "regions");
    // The zoom: how many times the whole file is magnified, and which part of it shows.
    const double zoom = static_cast<double>(MaxSpan()) / static_cast<double>(m_spanFrames);
    // Rounded to whole tenths and put together from integers, so 2.46 becomes 25 and reads "2.5x".
    const long long tenths = std::llround(zoom * 10.0);
    text += ", zoom " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) +
            "x showing " + FrameToDisplayTime(m_first, rate) + " to " +
            FrameToDisplayTime(std::min(EndFrame(), m_source.totalFrames), rate);
    return text;
}

void WaveformController::ShowRegionsAndRuler() {
    const bool visible = IsOpen() && m_width > 0;
    m_ruler.Show(visible ? RulerScale{m_first, m_spanFrames, m_width, m_source.sampleRate}
                         : RulerScale{});
    std::vector<RegionSpan> regions;
    std::vector<RulerFlag> flags;
    const std::vector<Mark>& marks = visible ? m_marks.List() : std::vector<Mark>{};
    // Starts at the first mark, not at the first one in view, because a region that began earlier
    // may reach into the view. Sorted marks let the loop stop at the view's end.
    for (std::size_t i = 0; i < marks.size() && marks[i].frame < EndFrame(); ++i) {
        const Mark& mark = marks[i];
        const bool selected = m_marks.IsSelected(i);
        // The number is the position in the full list, so an unlabelled mark keeps it while the
        // view scrolls.
        const std::string text = mark.label.empty() ? std::to_string(i + 1) : mark.label;
        // A region that ended before the view fails both tests and gets no flag.
        if (mark.end && *mark.end > m_first) {
            const PixelSpan pixels = PixelsOf(mark.frame, *mark.end);
            regions.push_back(RegionSpan{pixels, selected});
            flags.push_back(RulerFlag{pixels.left, pixels.right, text, selected});
        } else if (mark.frame >= m_first) {
            // A right edge of -1 tells a plain mark's flag from a region's.
            flags.push_back(RulerFlag{XOfFrame(mark.frame), -1, text, selected});
        }
    }
    m_view.SetRegions(regions);
    m_ruler.ShowFlags(flags);
}

// Frames per scroll step, rounded up so that the bar's values stay within 2^30 and fit an int.
// Files up to that many frames use a unit of 1; three times as many use 3.
std::int64_t WaveformController::ScrollUnit() const {
    constexpr std::int64_t kMaxScroll = std::int64_t{1} << 30;
    return std::max<std::int64_t>(1, (MaxSpan() + kMaxScroll - 1) / kMaxScroll);
}

void WaveformController::ShowScroll() {
    const std::int64_t unit = ScrollUnit();
    // The largest position, the page size and the current position, in scroll units. The page is
    // at least 1 even when the view is smaller than a unit.
    m_view.SetScroll(WaveScroll{static_cast<int>((MaxSpan() - m_spanFrames) / unit),
                                static_cast<int>(std::max<std::int64_t>(1, m_spanFrames / unit)),
                                static_cast<int>(m_first / unit)});
}

// Moves the line without scrolling and without telling the owner, unlike SeekTo.
void WaveformController::SetPlayPosition(std::int64_t frame) {
    m_play = ClampFrame(frame);
    ShowLines();
}

void WaveformController::SetSpan(std::optional<std::pair<std::int64_t, std::int64_t>> span) {
    m_span = span;
    ShowLines();
}

void WaveformController::SetGaps(std::vector<std::pair<std::int64_t, std::int64_t>> gaps) {
    m_gaps = std::move(gaps);
    ShowLines();
}

WaveformController::MarkHit WaveformController::HitAt(int x) const {
    const std::vector<Mark>& marks = m_marks.List();
    MarkHit best;
    // One more than the reach, so that a mark exactly kHitPixels away still counts.
    int bestDistance = kHitPixels + 1;
    const auto consider = [&](std::size_t index, std::int64_t frame, MarkEdge edge) {
        const int distance = std::abs(XOfFrame(frame) - x);
        // The strict comparison lets the first candidate win a tie: the earlier mark, and a
        // region's start before its own end.
        if (distance < bestDistance) {
            best = MarkHit{static_cast<int>(index), edge};
            bestDistance = distance;
        }
    };
    // A mark starting at or after this frame is out of reach, and so is its end. Regions starting
    // far to the left are still looked at, since their end may be near.
    const std::int64_t right = FrameAtX(x + kHitPixels + 1);
    for (std::size_t i = 0; i < marks.size() && marks[i].frame < right; ++i) {
        consider(i, marks[i].frame, MarkEdge::Start);
        if (marks[i].end) {
            consider(i, *marks[i].end, MarkEdge::End);
        }
    }
    return best;
}

void WaveformController::KeepInSight(std::int64_t frame) {
    if (frame < m_first || frame >= EndFrame()) {
        // Puts the frame in the middle of the view; SetView limits the start near the ends of the
        // file.
        ScrollTo(frame - m_spanFrames / 2);
    }
}

void WaveformController::SeekTo(std::int64_t frame) {
    // Set before scrolling, so that the redraw inside SetView already has the new position.
    // ShowLines follows because nothing is redrawn there when the view did not move.
    m_play = ClampFrame(frame);
    KeepInSight(m_play);
    ShowLines();
    m_owner.OnWaveSeek(m_play);
}

void WaveformController::OnWaveClick(int x) {
    if (!IsOpen()) {
        return;
    }
    const int mark = MarkAt(x);
    // A click on a mark selects it and leaves the play position alone.
    if (mark >= 0) {
        m_marks.SelectOnly(static_cast<std::size_t>(mark));
        return;
    }
    m_marks.ClearSelection();
    SeekTo(FrameAtX(x));
}

void WaveformController::OnWaveDragStart(int x) {
    if (!IsOpen()) {
        return;
    }
    const MarkHit hit = HitAt(x);
    if (hit.index >= 0) {
        m_drag = Drag::Mark;
        // The mark keeps its distance to the pointer, so it does not jump to the pixel's start.
        const Mark& mark = m_marks.List()[static_cast<std::size_t>(hit.index)];
        // HitAt reports the End edge just for marks that have an end, so the dereference holds.
        const std::int64_t at = hit.edge == MarkEdge::End ? *mark.end : mark.frame;
        // Here the anchor is a distance, while for a span it is a frame. A mark at 1007 in a
        // column starting at 1006 gives 1, which OnWaveDragMove adds back.
        m_dragAnchor = at - FrameAtX(x);
        m_marks.BeginDrag(static_cast<std::size_t>(hit.index), hit.edge);
    } else {
        m_drag = Drag::Span;
        m_dragAnchor = ClampFrame(FrameAtX(x));
    }
}

void WaveformController::OnWaveDragMove(int x) {
    if (m_drag == Drag::Mark) {
        m_marks.DragTo(FrameAtX(x) + m_dragAnchor);
    } else if (m_drag == Drag::Span) {
        const std::int64_t frame = ClampFrame(FrameAtX(x));
        // Ordered by min and max, so the drag may go to either side of where it began.
        m_span = std::make_pair(std::min(m_dragAnchor, frame), std::max(m_dragAnchor, frame));
        ShowLines();
    }
}

void WaveformController::OnWaveDragEnd(int x) {
    const Drag drag = m_drag;
    // Takes in the final position while m_drag is still set; after the reset this call would do
    // nothing.
    OnWaveDragMove(x);
    m_drag = Drag::None;
    if (drag == Drag::Mark) {
        m_marks.EndDrag();
    } else if (drag == Drag::Span && m_span && m_span->first < m_span->second) {
        m_owner.OnWaveSpan(m_span->first, m_span->second);
    }
}

void WaveformController::OnWaveHover(int x) {
    m_view.SetPointer(IsOpen() && MarkAt(x) >= 0 ? WavePointer::MoveMark : WavePointer::Normal);
}

void WaveformController::OnWaveWheel(int x, int steps, bool shift) {
    if (!shift) {
        ZoomAt(x, steps);
        return;
    }
    // Away from the user pans towards the start, as a scroll bar's wheel does.
    const std::int64_t step = std::max<std::int64_t>(1, m_spanFrames / kScrollSteps);
    ScrollTo(m_first - steps * step);
}

void WaveformController::OnWaveValueSet(double seconds) {
    // NaN and infinity are refused, and the value is limited while still a double, because
    // converting one that does not fit an integer is undefined.
    if (IsOpen() && std::isfinite(seconds)) {
        const double frame = std::round(seconds * m_source.sampleRate);
        SeekTo(static_cast<std::int64_t>(
            std::clamp(frame, 0.0, static_cast<double>(m_source.totalFrames))));
    }
}

void WaveformController::OnWaveKey(WaveKey key, bool shift) {
    if (!IsOpen()) {
        return;
    }
    // One column's worth of frames, at least 1; the inner max avoids dividing by a width of 0.
    const std::int64_t pixel = std::max<std::int64_t>(1, m_spanFrames / std::max(m_width, 1));
    // Ten milliseconds rounded to the nearest frame: 44100 gives 441 and 22050 gives 221.
    const std::int64_t tenMs = std::max<std::int64_t>(1, (m_source.sampleRate + 50) / 100);
    switch (key) {
        case WaveKey::Left:
        case WaveKey::Right: {
            const std::int64_t sign = key == WaveKey::Left ? -1 : 1;
            // Selected marks take the arrow keys before the play position does. Shift makes either
            // move a single frame.
            if (m_marks.AnySelected()) {
                m_marks.NudgeSelected(sign * (shift ? 1 : tenMs));
            } else {
                SeekTo(m_play + sign * (shift ? 1 : pixel));
            }
            break;
        }
        case WaveKey::PageUp:
            // Moves the play position by one view's length; SeekTo limits it to the file and
            // scrolls after it.
            SeekTo(m_play - m_spanFrames);
            break;
        case WaveKey::PageDown:
            SeekTo(m_play + m_spanFrames);
            break;
        case WaveKey::Home:
            SeekTo(0);
            break;
        case WaveKey::End:
            SeekTo(m_source.totalFrames);
            break;
        case WaveKey::ZoomIn:
        case WaveKey::ZoomOut:
            ZoomBy(key == WaveKey::ZoomIn ? 1 : -1);
            break;
        case WaveKey::Delete:
            m_marks.RemoveSelected();
            break;
    }
}

void WaveformController::OnWaveResize(int width) {
    width = std::max(width, 0);
    if (width == m_width) {
        return;
    }
    // The same frames stay in view, as far as the new width allows.
    const bool whole = m_first == 0 && m_spanFrames >= MaxSpan();
    // Assigned after the test for the whole file, because MaxSpan depends on the width.
    m_width = width;
    const std::int64_t maxSpan = MaxSpan();
    m_spanFrames = whole ? maxSpan
                         : std::clamp<std::int64_t>(
                               m_spanFrames, std::min<std::int64_t>(width, maxSpan), maxSpan);
    m_first = std::clamp<std::int64_t>(m_first, 0, maxSpan - m_spanFrames);
    // Redrawn directly and not through SetView, which would return early if the frames in view
    // stayed the same although the number of columns changed.
    PullColumns();
    ShowLines();
    ShowScroll();
}

void WaveformController::OnWaveScroll(int value) {
    // The bar's end is the file's end, also where the frames per step do not divide it.
    const std::int64_t unit = ScrollUnit();
    const std::int64_t last = MaxSpan() - m_spanFrames;
    // With a last start of 1000 and a unit of 3, the bar ends at 333, which would give 999; the
    // comparison makes it 1000.
    ScrollTo(value >= last / unit ? last : static_cast<std::int64_t>(value) * unit);
}

}  // namespace korvane
