// The time ruler's ticks at every zoom, the waveform's regions and the marks' flags on the ruler,
// and the selection bar: what it shows and what typing in it selects.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/fakes/FakeEventLoop.h"
#include "tests/fakes/FakeWaveformView.h"
#include "ui/Marks.h"
#include "ui/SelectionBar.h"
#include "ui/TimeRuler.h"
#include "ui/WaveformController.h"

namespace korvane {
namespace {

// Feeds zooms, drags and typed text to the ruler, the waveform controller and the selection bar,
// and checks what reaches their fake views. RulerTicks is a plain function of a scale, tested
// directly and again through the controller, which fills the view's ruler. Drags on the fake
// waveform come back as spans to an owner or as edits of the shared marks, and edits of the marks
// show up again as regions and flags. The selection bar reports accepted text through a callback
// and refuses bad text with a note. This rate turns seconds into frames throughout.
constexpr std::uint32_t kRate = 44100;

// Keeps the labelled ticks' texts in order and drops the ticks that have none.
std::vector<std::string> Labels(const std::vector<RulerTick>& ticks) {
    std::vector<std::string> labels;
    for (const RulerTick& tick : ticks) {
        if (!tick.label.empty()) {
            labels.push_back(tick.label);
        }
    }
    return labels;
}

TEST(TimeRuler, LabelsFollowTheZoomFromHoursToFrames) {
    struct Case {
        const char* name;
        RulerScale scale;
        std::vector<std::string> firstLabels;
    };
    // Each scale is first frame, frame count, width in pixels and rate. Two hours over 900 pixels
    // is 8 s a pixel, so labels 15 minutes apart stand 112.5 pixels apart. A tenth of a second
    // over 1000 pixels puts 10 ms, or 441 frames, on 100 pixels. At one frame a pixel the labels
    // turn into frame numbers.
    const std::vector<Case> cases{
        {"two hours", {0, std::int64_t{7200} * kRate, 900, kRate}, {"0:00:00", "0:15:00"}},
        {"ten seconds", {0, std::int64_t{10} * kRate, 1000, kRate}, {"0:00:00", "0:00:01"}},
        {"a tenth of a second, from 1.5 s",
         {kRate * 3 / 2, kRate / 10, 1000, kRate},
         {"0:00:01.500", "0:00:01.510"}},
        {"one frame a pixel", {441000, 1000, 1000, kRate}, {"441000", "441100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RulerTick> ticks = RulerTicks(c.scale);
        const std::vector<std::string> labels = Labels(ticks);
        // Guards begin() + 2 below, which needs at least two labels.
        ASSERT_GE(labels.size(), c.firstLabels.size());
        EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 2), c.firstLabels);
        // Labels stand far enough apart to read, ticks inside the view, left to right.
        int lastLabel = -kRulerLabelPixels;
        int lastX = -1;
        for (const RulerTick& tick : ticks) {
            EXPECT_GT(tick.x, lastX);
            EXPECT_LT(tick.x, c.scale.width);
            lastX = tick.x;
            if (!tick.label.empty()) {
                // The one pixel of slack is for rounding to whole columns: a spacing of 112.5
                // pixels can't give equal gaps.
                EXPECT_GE(tick.x - lastLabel, kRulerLabelPixels - 1);
                lastLabel = tick.x;
            }
        }
    }
    // With no width or no rate there is no scale to compute, and the result is an empty list.
    EXPECT_TRUE(RulerTicks({0, 100, 0, kRate}).empty());
    EXPECT_TRUE(RulerTicks({0, 100, 100, 0}).empty());
}

// Keeps the last span the controller reported and ignores seeks. The span stays unset until a drag
// selects something, so a test can tell "nothing reported" from a range.
class Owner : public WaveformOwner {
  public:
    void OnWaveSeek(std::int64_t /*frame*/) override {}
    void OnWaveSpan(std::int64_t first, std::int64_t end) override { span = {first, end}; }
    std::optional<FrameRange> span;
};

TEST(TimeRuler, ATickStandsInTheColumnThatHoldsItsFrame) {
    // 13.91 s over 1391 columns of 441 frames: second s in column 100 s, as the waveform has it.
    fakes::FakeEventLoop loop;
    fakes::FakeWaveformView view(1391);
    Marks marks;
    Owner owner;
    WaveformController waveform(view, loop, marks, owner);
    waveform.Open(WaveSource{613431, kRate, nullptr, {}});
    int labelled = 0;
    for (const RulerTick& tick : view.ruler.ticks) {
        if (!tick.label.empty()) {
            // The count of labels so far is also the second expected next, so a skipped or doubled
            // label fails at once.
            const int second = labelled++;
            EXPECT_EQ(tick.label,
                      "0:00:" + std::string(second < 10 ? "0" : "") + std::to_string(second));
            EXPECT_EQ(tick.x, waveform.XOfFrame(second * std::int64_t{kRate}));
        }
    }
    // Seconds 0 to 13 fit; second 14 would stand in column 1400, past the last of 1391. The count
    // also fails if no label was drawn at all, when the loop would check nothing.
    EXPECT_EQ(labelled, 14);
}

// 1000 frames on 1000 columns make one frame a column, so the drag positions can be read as frame
// numbers.
TEST(WaveformRegions, RegionsShadeAndFlagTheRulerAndTheirEndsDrag) {
    fakes::FakeEventLoop loop;
    fakes::FakeWaveformView view(1000);
    Marks marks;
    Owner owner;
    WaveformController waveform(view, loop, marks, owner);
    marks.Reset(1000);
    waveform.Open(WaveSource{1000, kRate, nullptr, {}});
    EXPECT_FALSE(view.ruler.ticks.empty());

    // A region of the span dragged out.
    view.Drag(200, {300, 400});
    ASSERT_TRUE(owner.span);
    marks.AddRegion(owner.span->first, owner.span->second);
    ASSERT_EQ(marks.Count(), 1U);
    EXPECT_EQ(marks.List()[0].frame, 200);
    EXPECT_EQ(marks.List()[0].end, 400);
    marks.Add(700, "seven");
    // Clears the selection so that the expected regions and flags below don't depend on which mark
    // was touched last.
    marks.ClearSelection();
    EXPECT_EQ(view.regions, (std::vector<RegionSpan>{{{200, 400}, false}}));
    // A region without a label is flagged with its number, here "1". The mark at 700 has no end,
    // so its flag carries -1 and it adds no shaded region above.
    EXPECT_EQ(view.ruler.flags,
              (std::vector<RulerFlag>{{200, 400, "1", false}, {700, -1, "seven", false}}));

    // Its end drags on its own; undo brings it back.
    view.Drag(400, {450, 500});
    EXPECT_EQ(marks.List()[0].frame, 200);
    EXPECT_EQ(marks.List()[0].end, 500);
    // A single undo goes back to 400 and not to 450, the drag's halfway point, so a whole drag is
    // one step.
    marks.Undo();
    EXPECT_EQ(marks.List()[0].end, 400);
}

class SelectionBarTest : public ::testing::Test {
  protected:
    SelectionBarTest() { bar.Open(std::int64_t{10} * kRate + 4410, kRate); }  // 10.1 s
    fakes::FakeSelectionBarView view;
    std::vector<FrameRange> typed;
    // Declared after view and typed because it holds on to both: they are built before it and
    // outlive it.
    SelectionBar bar{view, [this](FrameRange range) { typed.push_back(range); }};

    std::vector<std::string> Texts() const { return {view.texts[0], view.texts[1], view.texts[2]}; }
};

TEST_F(SelectionBarTest, ShowsTheSelectionInTimeOrFrames) {
    EXPECT_EQ(Texts(), (std::vector<std::string>{"", "", ""}));
    EXPECT_TRUE(view.editable);
    // 22 frames are just under half a millisecond, so the end still reads 8.000 s. Switching to
    // frames shows the exact 352822, and a length of 352822 - 176400 = 176422.
    bar.Show(FrameRange{4 * kRate, 8 * kRate + 22});
    EXPECT_EQ(Texts(), (std::vector<std::string>{"0:00:04.000", "0:00:08.000", "0:00:04.000"}));
    view.ChooseUnits(SelectionUnits::Frames);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"176400", "352822", "176422"}));
    bar.Open(0, 0);  // closed
    EXPECT_FALSE(view.editable);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"", "", ""}));
}

TEST_F(SelectionBarTest, TypedSpellingsSelectExactFramesAndBadTextIsRefusedWithANote) {
    struct Step {
        SelectionField field;
        const char* text;
        std::optional<FrameRange> selected;  // nothing: refused
    };
    const std::int64_t total = std::int64_t{10} * kRate + 4410;
    // The steps run in order on one bar, each starting from the selection the last accepted step
    // left. Length 1.25 s ends the range at 5.25 s; start 9 s then lies beyond that, and the end
    // becomes the file's end, frame 445,410. In the last step, start 4 s lies before that end,
    // which stays where it is.
    const std::vector<Step> steps{
        {SelectionField::Start, "4", FrameRange{4 * kRate, total}},  // no selection yet: to the end
        {SelectionField::End, "0:08.5", FrameRange{4 * kRate, 8 * kRate + kRate / 2}},
        {SelectionField::Length, "1.25", FrameRange{4 * kRate, 4 * kRate + 55125}},
        {SelectionField::End, "1000s", std::nullopt},  // before the start: empty
        {SelectionField::Start, "0:00:09", FrameRange{9 * kRate, total}},  // keeps the length
        {SelectionField::End, "end", std::nullopt},   // unchanged selection: still typed
        {SelectionField::End, "11", std::nullopt},    // past the end
        {SelectionField::Start, "-1", std::nullopt},  // no sign
        {SelectionField::Start, "0:0:4", FrameRange{4 * kRate, total}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        // Only the recorded results are cleared; the bar keeps its selection for the next step.
        typed.clear();
        view.note.clear();
        view.Type(step.field, step.text);
        // An accepted step makes exactly one callback and leaves no note; a refused one makes no
        // callback and leaves a note. The text "end" is left out of both checks, as it is valid
        // but names the end already selected.
        if (step.selected) {
            ASSERT_EQ(typed.size(), 1U);
            EXPECT_EQ(typed[0], *step.selected);
            EXPECT_EQ(view.note, "");
        } else if (std::string(step.text) != "end") {
            EXPECT_TRUE(typed.empty());
            EXPECT_NE(view.note, "");
        }
    }
    // In frames, a plain number counts frames.
    view.ChooseUnits(SelectionUnits::Frames);
    view.Type(SelectionField::Length, "441");
    // The range still starts at 4 s from the last step, so the end is 176,400 + 441 = 176,841.
    // back() is needed because typed still holds that step's range.
    EXPECT_EQ(typed.back(), (FrameRange{4 * kRate, 4 * kRate + 441}));
    EXPECT_EQ(view.texts[2], "441");
}

}  // namespace
}  // namespace korvane
