// The waveform's logic on the fake view and the virtual clock: which frames show, zoom around the
// pointer down to one frame per pixel, panning, the keys, clicks and drags, marks on the waveform,
// pulling columns while the summary grows and following the play position.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/fakes/FakeEventLoop.h"
#include "tests/fakes/FakeWaveformView.h"
#include "ui/Marks.h"
#include "ui/WaveformController.h"

namespace korvane {
namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::int64_t kSecond = kRate;
constexpr std::int64_t kTotal = 10 * kSecond;  // ten seconds
constexpr int kWidth = 1000;

class RecordingOwner : public WaveformOwner {
  public:
    void OnWaveSeek(std::int64_t frame) override { seeks.push_back(frame); }
    void OnWaveSpan(std::int64_t first, std::int64_t end) override {
        spans.emplace_back(first, end);
    }
    std::vector<std::int64_t> seeks;
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
};

// A file whose column i over any range holds the frame its column starts at, scaled, so that a
// test can tell which frames a column was asked for; known up to knownFrames.
struct ScriptedSource {
    int channels = 2;
    std::int64_t knownFrames = kTotal;
    struct Ask {
        std::int64_t first;
        std::int64_t end;
        int columns;
    };
    std::vector<Ask> asks;

    ColumnSource Source() {
        return [this](std::int64_t first, std::int64_t end, int columns, WaveColumns& out) {
            asks.push_back({first, end, columns});
            out.channels = channels;
            out.columns = columns;
            out.knownColumns = 0;
            const std::size_t cells =
                static_cast<std::size_t>(channels) * static_cast<std::size_t>(columns);
            out.minimum.assign(cells, 0.0F);
            out.maximum.assign(cells, 0.0F);
            for (int i = 0; i < columns; ++i) {
                const std::int64_t c1 = first + (end - first) * (i + 1) / columns;
                if (c1 > knownFrames) {
                    break;
                }
                for (int c = 0; c < channels; ++c) {
                    const std::size_t at =
                        static_cast<std::size_t>(c) * static_cast<std::size_t>(columns) +
                        static_cast<std::size_t>(i);
                    out.minimum[at] = -0.1F * static_cast<float>(c + 1);
                    out.maximum[at] = 0.1F * static_cast<float>(c + 1);
                }
                out.knownColumns = i + 1;
            }
        };
    }
};

class WaveformTest : public ::testing::Test {
  protected:
    WaveformTest() { marks.Reset(kTotal); }

    void Open(std::int64_t total = kTotal, std::vector<std::string> names = {}) {
        marks.Reset(total);
        wave.Open(WaveSource{total, kRate, source.Source(), std::move(names)});
    }
    // The frame each pixel's column starts at, and the pixel of each frame, agree.
    void ExpectPixelsAndFramesAgree() const {
        for (const int x : {0, 1, kWidth / 3, kWidth - 1}) {
            const std::int64_t f = wave.FrameAtX(x);
            EXPECT_EQ(wave.XOfFrame(f), x) << x;
            EXPECT_EQ(wave.XOfFrame(wave.FrameAtX(x + 1) - 1), x) << x;
        }
    }

    fakes::FakeWaveformView view{kWidth};
    fakes::FakeEventLoop loop;
    Marks marks;
    RecordingOwner owner;
    ScriptedSource source;
    WaveformController wave{view, loop, marks, owner};
};

TEST_F(WaveformTest, OpensOnTheWholeFileAndAsksForOneColumnPerPixel) {
    EXPECT_EQ(view.input, &wave);
    EXPECT_EQ(view.columns.columns, 0);  // nothing open: nothing drawn
    Open();
    EXPECT_EQ(wave.FirstFrame(), 0);
    EXPECT_EQ(wave.EndFrame(), kTotal);
    ASSERT_FALSE(source.asks.empty());
    EXPECT_EQ(source.asks.back().first, 0);
    EXPECT_EQ(source.asks.back().end, kTotal);
    EXPECT_EQ(source.asks.back().columns, kWidth);
    EXPECT_EQ(view.columns.columns, kWidth);
    EXPECT_EQ(view.columns.channels, 2);
    EXPECT_EQ(view.scroll, (WaveScroll{0, static_cast<int>(kTotal), 0}));
    EXPECT_EQ(view.playLine, 0);
    ExpectPixelsAndFramesAgree();

    wave.Close();
    EXPECT_EQ(view.columns.columns, 0);
    EXPECT_EQ(view.playLine, -1);
}

// A file shorter than the view shows one frame per pixel from the left; the pixels past its end
// stay empty (fewer columns asked for).
TEST_F(WaveformTest, AFileShorterThanTheViewShowsOneFramePerPixel) {
    Open(600);
    EXPECT_EQ(wave.FramesPerPixel(), 1.0);
    EXPECT_EQ(source.asks.back().end, 600);
    EXPECT_EQ(source.asks.back().columns, 600);
    EXPECT_EQ(view.columns.columns, 600);
    view.Wheel(300, 5);
    EXPECT_EQ(wave.FramesPerPixel(), 1.0);
    EXPECT_EQ(wave.FirstFrame(), 0);
}

TEST_F(WaveformTest, ZoomKeepsTheFrameUnderThePointerDownToOneFramePerPixel) {
    Open();
    struct Step {
        int x;
        int steps;
    };
    const Step steps[] = {{500, 1}, {123, 3}, {900, 2}, {10, 4}, {777, -2}, {400, 5}, {600, 9}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.x) + " by " + std::to_string(s.steps));
        const std::int64_t under = wave.FrameAtX(s.x);
        const double before = wave.FramesPerPixel();
        view.Wheel(s.x, s.steps);
        EXPECT_EQ(wave.FrameAtX(s.x), under);
        if (s.steps > 0) {
            EXPECT_LT(wave.FramesPerPixel(), before);
        } else {
            EXPECT_GT(wave.FramesPerPixel(), before);
        }
        // The columns drawn are those of the new view.
        EXPECT_EQ(source.asks.back().first, wave.FirstFrame());
        EXPECT_EQ(source.asks.back().end, wave.EndFrame());
        ExpectPixelsAndFramesAgree();
    }
    // Further in stops at one frame per pixel, still around the pointer.
    const std::int64_t under = wave.FrameAtX(250);
    view.Wheel(250, 40);
    EXPECT_EQ(wave.FramesPerPixel(), 1.0);
    EXPECT_EQ(wave.EndFrame() - wave.FirstFrame(), kWidth);
    EXPECT_EQ(wave.FrameAtX(250), under);
    EXPECT_EQ(wave.FrameAtX(251), under + 1);
    const std::size_t asked = source.asks.size();
    view.Wheel(250, 1);
    EXPECT_EQ(source.asks.size(), asked);  // nothing changed, nothing pulled

    // Out all the way: the whole file again, near the edges limited to the file.
    view.Wheel(990, -60);
    EXPECT_EQ(wave.FirstFrame(), 0);
    EXPECT_EQ(wave.EndFrame(), kTotal);
}

TEST_F(WaveformTest, PlusAndMinusZoomAroundThePlayLine) {
    Open();
    wave.SetPlayPosition(kTotal / 4);
    const int line = view.playLine;
    view.Press(WaveKey::ZoomIn);
    EXPECT_LT(wave.FramesPerPixel(), static_cast<double>(kTotal) / kWidth);
    EXPECT_EQ(view.playLine, line);
    view.Press(WaveKey::ZoomOut);
    EXPECT_EQ(wave.EndFrame() - wave.FirstFrame(), kTotal);
}

TEST_F(WaveformTest, ZoomToFramesFitAndTheCommandsZoomAroundThePlayLineOrTheMiddle) {
    Open();
    // Two seconds fill the view; a span narrower than the width is centred at a frame per pixel.
    wave.ZoomToFrames(kSecond * 3, kSecond * 5);
    EXPECT_EQ(wave.FirstFrame(), kSecond * 3);
    EXPECT_EQ(wave.EndFrame(), kSecond * 5);
    EXPECT_EQ(source.asks.back().first, kSecond * 3);
    wave.ZoomToFrames(50000, 50100);
    EXPECT_EQ(wave.FirstFrame(), 50050 - kWidth / 2);
    EXPECT_EQ(wave.EndFrame() - wave.FirstFrame(), kWidth);
    wave.ZoomToFrames(600, 600);  // empty: nothing changes
    EXPECT_EQ(wave.FirstFrame(), 50050 - kWidth / 2);
    wave.ZoomToFrames(kTotal - 10, kTotal + 5000);  // limited to the file
    EXPECT_EQ(wave.EndFrame(), kTotal);
    wave.ZoomToFit();
    EXPECT_EQ(wave.FirstFrame(), 0);
    EXPECT_EQ(wave.EndFrame(), kTotal);

    // The play line stays where it shows; out of view, the middle frame stays in the middle.
    wave.SetPlayPosition(kTotal / 4);
    const int line = view.playLine;
    wave.ZoomBy(2);
    EXPECT_EQ(view.playLine, line);
    EXPECT_EQ(wave.EndFrame() - wave.FirstFrame(), kTotal / 2);
    wave.ScrollTo(kTotal / 2);
    ASSERT_EQ(view.playLine, -1);
    const std::int64_t middle = wave.FrameAtX(kWidth / 2);
    wave.ZoomBy(1);
    EXPECT_NEAR(static_cast<double>(wave.FrameAtX(kWidth / 2)), static_cast<double>(middle),
                wave.FramesPerPixel());
}

TEST_F(WaveformTest, WhilePlayingEveryZoomKeepsThePlayLineInView) {
    Open();
    wave.SetFollowing(true);
    wave.SetPlayPosition(kTotal / 3);
    const int line = view.playLine;
    view.Wheel(900, 4);  // the pointer far from the play line: the play line stays put
    EXPECT_EQ(view.playLine, line);
    wave.ScrollTo(0);
    ASSERT_EQ(view.playLine, -1);
    wave.ZoomBy(1);  // out of view: it comes back, in the middle
    EXPECT_EQ(view.playLine, kWidth / 2);
    wave.SetFollowing(false);
    view.Wheel(10, 1);  // no longer playing: around the pointer
    EXPECT_NE(view.playLine, kWidth / 2);
}

TEST_F(WaveformTest, ShiftAndTheWheelPanATenthOfTheView) {
    Open();
    wave.ZoomToFrames(kSecond * 4, kSecond * 6);
    view.Wheel(300, -2, true);  // towards the user: later
    EXPECT_EQ(wave.FirstFrame(), kSecond * 4 + 2 * (2 * kSecond / 10));
    EXPECT_EQ(wave.EndFrame() - wave.FirstFrame(), 2 * kSecond);
    view.Wheel(300, 100, true);  // far away: the start
    EXPECT_EQ(wave.FirstFrame(), 0);
    EXPECT_EQ(view.scroll.value, 0);
}

TEST_F(WaveformTest, AssistiveTechnologyReadsThePositionAndWhatShows) {
    Open();
    EXPECT_EQ(view.accessible.length, 10.0);
    EXPECT_EQ(view.accessible.description,
              "No selection, no marks, no regions, zoom 1.0x showing 0:00:00.000 to 0:00:10.000");
    marks.Add(kSecond);
    marks.Add(kSecond * 2);
    marks.AddRegion(kSecond * 3, kSecond * 4);
    wave.SetSpan(std::make_pair(kSecond / 2, kSecond * 3 / 2));
    wave.ZoomToFrames(kSecond * 2, kSecond * 7);
    wave.SetPlayPosition(kSecond * 5 / 2);
    EXPECT_EQ(view.accessible.position, 2.5);
    EXPECT_EQ(view.accessible.description,
              "Selection 0:00:00.500 to 0:00:01.500, 2 marks, 1 region, zoom 2.0x showing "
              "0:00:02.000 to 0:00:07.000");
    // Set by assistive technology: the play position moves there, and the owner seeks.
    view.SetValueByAssistiveTechnology(8.25);
    EXPECT_EQ(wave.PlayPosition(), kSecond * 33 / 4);
    EXPECT_EQ(owner.seeks.back(), kSecond * 33 / 4);
    view.SetValueByAssistiveTechnology(-3.0);
    EXPECT_EQ(wave.PlayPosition(), 0);
    wave.Close();
    EXPECT_EQ(view.accessible, WaveAccessible{});
}

TEST_F(WaveformTest, TheScrollBarPansAndFollowsTheView) {
    Open();
    view.Wheel(0, 8);  // a sixteenth of the file, from its start
    const std::int64_t span = wave.EndFrame() - wave.FirstFrame();
    EXPECT_EQ(wave.FirstFrame(), 0);
    EXPECT_EQ(view.scroll,
              (WaveScroll{static_cast<int>(kTotal - span), static_cast<int>(span), 0}));

    view.MoveScrollBar(100000);
    EXPECT_EQ(wave.FirstFrame(), 100000);
    EXPECT_EQ(wave.EndFrame() - wave.FirstFrame(), span);
    EXPECT_EQ(source.asks.back().first, 100000);
    view.MoveScrollBar(view.scroll.maximum + 50);
    EXPECT_EQ(wave.EndFrame(), kTotal);

    // A zoom moves the bar with the view.
    view.Wheel(500, -1);
    EXPECT_EQ(view.scroll.value, wave.FirstFrame());
    EXPECT_EQ(view.scroll.page, wave.EndFrame() - wave.FirstFrame());
}

// Files longer than the scroll bar's numbers pan in steps of several frames.
TEST_F(WaveformTest, AVeryLongFilePansInCoarserSteps) {
    const std::int64_t total = std::int64_t{5} << 30;
    Open(total);
    view.Wheel(0, 20);
    EXPECT_LE(view.scroll.maximum, 1 << 30);
    view.MoveScrollBar(view.scroll.maximum);
    EXPECT_EQ(wave.EndFrame(), total);
    view.MoveScrollBar(1000);
    EXPECT_EQ(wave.FirstFrame(), 1000 * 5);
}

TEST_F(WaveformTest, KeysMoveThePlayPositionAndKeepItInSight) {
    Open();
    view.Wheel(0, 10);  // a thirty-second of the file, 13 frames per pixel
    const std::int64_t pixel = (wave.EndFrame() - wave.FirstFrame()) / kWidth;
    ASSERT_GT(pixel, 1);
    struct Case {
        WaveKey key;
        bool shift;
        std::int64_t expected;  // from 1000
    };
    const Case cases[] = {
        {WaveKey::Right, false, 1000 + pixel},
        {WaveKey::Left, false, 1000 - pixel},
        {WaveKey::Right, true, 1001},
        {WaveKey::Left, true, 999},
        {WaveKey::Home, false, 0},
        {WaveKey::End, false, kTotal},
    };
    for (const Case& c : cases) {
        wave.SetPlayPosition(1000);
        owner.seeks.clear();
        view.Press(c.key, c.shift);
        EXPECT_EQ(wave.PlayPosition(), c.expected);
        EXPECT_EQ(owner.seeks, std::vector<std::int64_t>{c.expected});
    }
    // End: the view went to the end of the file; Home back to its start.
    EXPECT_EQ(wave.EndFrame(), kTotal);
    view.Press(WaveKey::Home);
    EXPECT_EQ(wave.FirstFrame(), 0);
    EXPECT_EQ(view.playLine, 0);
    // Page Down moves by the visible frames, and the view comes along.
    const std::int64_t span = wave.EndFrame() - wave.FirstFrame();
    view.Press(WaveKey::PageDown);
    view.Press(WaveKey::PageDown);
    EXPECT_EQ(wave.PlayPosition(), 2 * span);
    EXPECT_GE(view.playLine, 0);
    view.Press(WaveKey::PageUp);
    EXPECT_EQ(wave.PlayPosition(), span);
    // Left at the start stays there.
    view.Press(WaveKey::Home);
    view.Press(WaveKey::Left);
    EXPECT_EQ(wave.PlayPosition(), 0);
}

TEST_F(WaveformTest, AClickSeeksAndADragSelectsASpan) {
    Open();
    view.Click(250);
    EXPECT_EQ(owner.seeks, std::vector<std::int64_t>{wave.FrameAtX(250)});
    EXPECT_EQ(view.playLine, 250);

    view.Drag(100, {110, 200, 300});
    ASSERT_EQ(owner.spans.size(), 1U);
    EXPECT_EQ(owner.spans[0], std::make_pair(wave.FrameAtX(100), wave.FrameAtX(300)));
    EXPECT_EQ(view.span, (PixelSpan{100, 300}));
    EXPECT_EQ(owner.seeks.size(), 1U);  // a drag does not seek

    // Leftwards and past the view's edge: the span is limited to the file.
    view.Drag(400, {300, -50});
    EXPECT_EQ(owner.spans.back(), std::make_pair(std::int64_t{0}, wave.FrameAtX(400)));
    EXPECT_EQ(view.span, (PixelSpan{0, 400}));

    // A few pixels of wobble are still a click.
    view.Drag(500, {501, 502});
    EXPECT_EQ(owner.seeks.back(), wave.FrameAtX(500));
    EXPECT_EQ(owner.spans.size(), 2U);

    // The span given by the owner is shown in the present view.
    wave.SetSpan(std::make_pair(kTotal / 2, kTotal));
    EXPECT_EQ(view.span, (PixelSpan{kWidth / 2, kWidth}));
    wave.SetSpan(std::nullopt);
    EXPECT_EQ(view.span, PixelSpan{});
}

TEST_F(WaveformTest, MarksShowAsLinesAndAreClickedAndDragged) {
    Open();
    marks.AddBatch({{kTotal / 4, "a"}, {kTotal / 2, "b"}, {kTotal, "end"}});
    marks.ClearSelection();
    // A mark on the last frame lies past the view's last column.
    EXPECT_EQ(view.markLines, (std::vector<MarkLine>{{250, false}, {500, false}}));

    // Over a mark, the pointer shows it can be dragged.
    view.Hover(253);
    EXPECT_EQ(view.pointer, WavePointer::MoveMark);
    view.Hover(260);
    EXPECT_EQ(view.pointer, WavePointer::Normal);

    // A click near a mark selects it and does not seek.
    view.Click(502);
    EXPECT_EQ(marks.SelectedIndices(), std::vector<std::size_t>{1});
    EXPECT_EQ(view.markLines, (std::vector<MarkLine>{{250, false}, {500, true}}));
    EXPECT_TRUE(owner.seeks.empty());
    // A click away from marks drops the selection and seeks.
    view.Click(700);
    EXPECT_FALSE(marks.AnySelected());
    EXPECT_EQ(owner.seeks.size(), 1U);

    // Dragging a mark moves it by the pointer's travel, past another mark, in one undo step.
    const std::int64_t perPixel = kTotal / kWidth;
    view.Drag(249, {260, 400, 600});
    EXPECT_EQ(marks.List()[0].frame, kTotal / 2);
    EXPECT_EQ(marks.List()[1].frame, kTotal / 4 + 351 * perPixel);
    EXPECT_EQ(marks.List()[1].label, "a");
    EXPECT_TRUE(owner.spans.empty());  // no span was dragged
    EXPECT_TRUE(marks.Undo());
    EXPECT_EQ(marks.List()[0].frame, kTotal / 4);
    EXPECT_EQ(marks.List()[0].label, "a");
}

TEST_F(WaveformTest, ArrowsNudgeTheSelectedMarkAndDeleteRemovesIt) {
    Open();
    wave.SetPlayPosition(kRate);
    ASSERT_TRUE(marks.Add(kRate));
    EXPECT_TRUE(marks.IsSelected(0));  // a new mark is selected: arrows nudge it
    view.Press(WaveKey::Right);
    EXPECT_EQ(marks.List()[0].frame, kRate + 441);  // 10 ms
    view.Press(WaveKey::Left, true);
    EXPECT_EQ(marks.List()[0].frame, kRate + 440);  // one frame
    EXPECT_EQ(wave.PlayPosition(), kRate);          // the play position stayed
    EXPECT_TRUE(owner.seeks.empty());
    view.Press(WaveKey::Delete);
    EXPECT_EQ(marks.Count(), 0U);
    marks.Undo();
    EXPECT_EQ(marks.List()[0].frame, kRate + 440);
}

TEST_F(WaveformTest, ColumnsArePulledAgainWhileTheSummaryGrows) {
    source.knownFrames = 0;
    Open();
    EXPECT_EQ(view.columns.knownColumns, 0);
    const std::size_t first = source.asks.size();
    source.knownFrames = kTotal / 2;
    loop.Advance(WaveformController::kGrowPeriodMs);
    EXPECT_EQ(source.asks.size(), first + 1);
    EXPECT_EQ(view.columns.knownColumns, kWidth / 2);
    source.knownFrames = kTotal;
    loop.Advance(WaveformController::kGrowPeriodMs);
    EXPECT_EQ(view.columns.knownColumns, kWidth);
    // Complete: no more pulls.
    const std::size_t complete = source.asks.size();
    loop.Advance(std::uint64_t{10} * WaveformController::kGrowPeriodMs);
    EXPECT_EQ(source.asks.size(), complete);
    EXPECT_EQ(loop.TimerCount(), 0U);

    // A summary that ends short (failed, cancelled) pulls once more and stops.
    source.knownFrames = kTotal / 3;
    Open();
    EXPECT_EQ(loop.TimerCount(), 1U);
    wave.SummaryEnded();
    EXPECT_EQ(loop.TimerCount(), 0U);
    wave.Close();
    EXPECT_EQ(loop.TimerCount(), 0U);
}

TEST_F(WaveformTest, EachChannelHasItsNamedLaneUpToEightAndMoreAreMixed) {
    struct Case {
        int channels;
        std::vector<std::string> names;
        std::vector<std::string> lanes;
    };
    const Case cases[] = {
        {2, {"FL", "FR"}, {"FL", "FR"}},
        {6,
         {"Boom", "Lav 1", "", "FC", "LFE", "BL"},
         {"Boom", "Lav 1", "Channel 3", "FC", "LFE", "BL"}},
        {8,
         std::vector<std::string>(8),
         {"Channel 1", "Channel 2", "Channel 3", "Channel 4", "Channel 5", "Channel 6", "Channel 7",
          "Channel 8"}},
        {10, std::vector<std::string>(10, "x"), {"Mix of 10 channels"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        source.channels = c.channels;
        Open(kTotal, c.names);
        EXPECT_EQ(view.laneNames, c.lanes);
        ASSERT_EQ(view.columns.channels, static_cast<int>(c.lanes.size()));
        EXPECT_EQ(view.columns.columns, kWidth);
        // A lane per channel holds that channel; the mix the lowest and highest of any channel.
        const int last = view.columns.channels - 1;
        const float loudest = 0.1F * static_cast<float>(c.channels <= 8 ? last + 1 : c.channels);
        EXPECT_FLOAT_EQ(view.columns.minimum[static_cast<std::size_t>(last * kWidth)], -loudest);
        EXPECT_FLOAT_EQ(view.columns.maximum[static_cast<std::size_t>(last * kWidth + kWidth - 1)],
                        loudest);
    }
    wave.Close();
    EXPECT_TRUE(view.laneNames.empty());
}

TEST_F(WaveformTest, AResizeKeepsTheFramesInViewAndTheWholeFileWhole) {
    Open();
    view.Resize(2000);
    EXPECT_EQ(wave.EndFrame(), kTotal);
    EXPECT_EQ(source.asks.back().columns, 2000);
    view.Wheel(1000, 6);
    const std::int64_t first = wave.FirstFrame();
    const std::int64_t span = wave.EndFrame() - first;
    view.Resize(1500);
    EXPECT_EQ(wave.FirstFrame(), first);
    EXPECT_EQ(wave.EndFrame() - first, span);
    // Gaps are shaded where they fall in the present view.
    wave.SetGaps({{first, first + span / 2}, {0, 10}});
    EXPECT_EQ(view.gaps, (std::vector<PixelSpan>{{0, 750}}));
}

}  // namespace
}  // namespace korvane
