// The marks: their order and limits, every change undone and redone, the selection, the times the
// table shows, and the marks table kept in step both ways.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Times.h"
#include "tests/fakes/FakeMarksTableView.h"
#include "ui/Marks.h"
#include "ui/MarksTable.h"

namespace korvane {
namespace {

// "frame:label" for each mark, a "*" before the selected ones.
std::string Shown(const Marks& marks) {
    std::string text;
    for (std::size_t i = 0; i < marks.Count(); ++i) {
        text += (text.empty() ? "" : " ") + std::string(marks.IsSelected(i) ? "*" : "") +
                std::to_string(marks.List()[i].frame) + ":" + marks.List()[i].label;
    }
    return text;
}

// Every change, one undo step each; undo and redo walk back and forth through them, and a new
// change after an undo forgets what could have been redone.
TEST(Marks, EveryChangeIsUndoneAndRedoneInOneStep) {
    Marks marks;
    marks.Reset(1000);
    int told = 0;
    marks.Subscribe([&] { ++told; });

    struct Step {
        const char* name;
        std::function<bool(Marks&)> change;
        bool changes;
        const char* after;
    };
    const Step steps[] = {
        {"add", [](Marks& m) { return m.Add(500); }, true, "*500:"},
        {"add before", [](Marks& m) { return m.Add(100, "intro"); }, true, "*100:intro 500:"},
        {"add on a taken frame", [](Marks& m) { return m.Add(100); }, false, "*100:intro 500:"},
        {"add past the end", [](Marks& m) { return m.Add(5000); }, true, "100:intro 500: *1000:"},
        {"label", [](Marks& m) { return m.SetLabel(1, "middle"); }, true,
         "100:intro 500:middle *1000:"},
        {"same label", [](Marks& m) { return m.SetLabel(1, "middle"); }, false,
         "100:intro 500:middle *1000:"},
        {"nudge at the end", [](Marks& m) { return m.NudgeSelected(10); }, false,
         "100:intro 500:middle *1000:"},
        {"nudge two, limited by the first",
         [](Marks& m) {
             m.Select({0, 1});
             return m.NudgeSelected(-150);
         },
         true, "*0:intro *400:middle 1000:"},
        {"nudge onto a mark that stays",
         [](Marks& m) {
             m.SelectOnly(1);
             return m.NudgeSelected(600);
         },
         false, "0:intro *400:middle 1000:"},
        {"nudge past another",
         [](Marks& m) {
             m.SelectOnly(0);
             return m.NudgeSelected(500);
         },
         true, "400:middle *500:intro 1000:"},
        {"remove", [](Marks& m) { return m.RemoveSelected(); }, true, "400:middle 1000:"},
        {"remove none", [](Marks& m) { return m.RemoveSelected(); }, false, "400:middle 1000:"},
        {"batch",
         [](Marks& m) {
             return m.AddBatch({{300, "x"}, {1000, "end"}, {200, ""}});
         },
         true, "*200: *300:x 400:middle 1000:end"},
        {"replace",
         [](Marks& m) {
             return m.ReplaceAll({{700, "b"}, {600, "a"}, {700, "c"}});
         },
         true, "600:a 700:b"},
    };
    std::vector<std::string> history{""};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const int before = told;
        EXPECT_EQ(s.change(marks), s.changes);
        EXPECT_EQ(Shown(marks), s.after);
        if (s.changes) {
            EXPECT_GT(told, before);
            history.push_back(s.after);
        }
    }
    // Undo back to the start (each step gives back its marks and their selection)...
    for (auto it = history.rbegin() + 1; it != history.rend(); ++it) {
        ASSERT_TRUE(marks.Undo());
        // The selection of a step is the one before it was made; compare the marks alone.
        std::string plain = Shown(marks);
        std::erase(plain, '*');
        std::string expected = *it;
        std::erase(expected, '*');
        EXPECT_EQ(plain, expected);
    }
    EXPECT_FALSE(marks.Undo());
    // ... and redo to the end.
    for (std::size_t i = 1; i < history.size(); ++i) {
        ASSERT_TRUE(marks.Redo());
        std::string plain = Shown(marks);
        std::erase(plain, '*');
        std::string expected = history[i];
        std::erase(expected, '*');
        EXPECT_EQ(plain, expected);
    }
    EXPECT_FALSE(marks.Redo());

    marks.Undo();
    marks.Undo();
    EXPECT_TRUE(marks.CanRedo());
    marks.Add(5);
    EXPECT_FALSE(marks.CanRedo());

    marks.Reset(200);  // another file: empty, no history
    EXPECT_EQ(marks.Count(), 0U);
    EXPECT_FALSE(marks.CanUndo());
    EXPECT_EQ(marks.TotalFrames(), 200);
}

TEST(Marks, ADragIsOneStepAndStopsShortOfOtherMarks) {
    Marks marks;
    marks.Reset(1000);
    marks.AddBatch({{100, "a"}, {200, "b"}, {300, "c"}});
    int told = 0;
    marks.Subscribe([&told] { ++told; });
    marks.BeginDrag(0);
    marks.DragTo(150);
    marks.DragTo(200);  // taken: stays at 150
    EXPECT_EQ(Shown(marks), "*150:a 200:b 300:c");
    marks.DragTo(250);  // past b
    EXPECT_EQ(marks.DraggedIndex(), 1);
    marks.DragTo(-20);
    marks.DragTo(2000);
    EXPECT_FALSE(marks.Undo());  // not while dragging
    marks.EndDrag();
    EXPECT_GT(told, 3);  // every move is shown at once
    EXPECT_EQ(Shown(marks), "200:b 300:c *1000:a");
    ASSERT_TRUE(marks.Undo());
    EXPECT_EQ(Shown(marks), "*100:a 200:b 300:c");
    ASSERT_TRUE(marks.Undo());  // the batch
    EXPECT_EQ(marks.Count(), 0U);

    // A drag that ends where it began leaves no step.
    marks.Redo();
    marks.BeginDrag(1);
    marks.DragTo(250);
    marks.DragTo(200);
    marks.EndDrag();
    EXPECT_TRUE(marks.CanRedo());  // the history is as it was
    marks.Undo();
    EXPECT_EQ(marks.Count(), 0U);
}

class MarksTableTest : public ::testing::Test {
  protected:
    MarksTableTest() {
        marks.Reset(441000);
        table.SetSampleRate(44100);
    }
    Marks marks;
    fakes::FakeMarksTableView view;
    MarksTable table{view, marks};
};

// A mark placed by a time in milliseconds shows that time, and the time shown reads back to the
// mark's own frame, at every common rate.
TEST(MarksTableTimes, AMarksShownTimeReadsBackToItsFrame) {
    for (const std::uint32_t rate : {8000U, 11025U, 22050U, 44100U, 48000U, 96000U, 192000U}) {
        Marks marks;
        marks.Reset(std::int64_t{rate} * 7200);
        fakes::FakeMarksTableView view;
        MarksTable table{view, marks};
        table.SetSampleRate(rate);
        const std::vector<std::string> typed = {"0:00:00.001", "0:00:00.999", "0:00:10.450",
                                                "0:59:59.999", "1:02:03.457"};
        std::vector<Mark> added;
        added.reserve(typed.size());
        for (const std::string& time : typed) {
            added.push_back({*ParseFrame(time, rate, 0), ""});
        }
        marks.AddBatch(added);
        ASSERT_EQ(view.rows.size(), typed.size());
        for (std::size_t i = 0; i < typed.size(); ++i) {
            EXPECT_EQ(view.rows[i].start, typed[i]) << rate;
            EXPECT_EQ(*ParseFrame(view.rows[i].start, rate, 0), marks.List()[i].frame)
                << typed[i] << " at " << rate;
        }
    }
}

TEST_F(MarksTableTest, RowsShowTheMarksAndTheSelectionGoesBothWays) {
    EXPECT_EQ(view.input, &table);
    marks.AddBatch({{441, "one"}, {44100 * 9 + 4410, ""}});
    EXPECT_EQ(view.rows, (std::vector<MarkRow>{{"1", "0:00:00.010", "", "", "one", ""},
                                               {"2", "0:00:09.100", "", "", "", ""}}));
    EXPECT_EQ(view.selection, (std::vector<int>{0, 1}));
    EXPECT_FALSE(view.namesShown);

    view.SelectRows({1});
    EXPECT_EQ(marks.SelectedIndices(), std::vector<std::size_t>{1});
    marks.SelectOnly(0);
    EXPECT_EQ(view.selection, std::vector<int>{0});

    // A label edit is a change of the marks, undone like any.
    view.EditLabel(1, "two");
    EXPECT_EQ(marks.List()[1].label, "two");
    marks.Undo();
    EXPECT_EQ(view.rows[1].label, "");

    // Delete removes the selected rows' marks; the numbers follow, and the next row is selected
    // so that Delete can go on.
    view.SelectRows({0});
    view.PressDelete();
    EXPECT_EQ(view.rows, (std::vector<MarkRow>{{"1", "0:00:09.100", "", "", "", ""}}));
    EXPECT_EQ(view.selection, std::vector<int>{0});

    // The names of the pieces show in their own column while there are some.
    table.SetPieceNames({"Song_1.wav"});
    EXPECT_TRUE(view.namesShown);
    EXPECT_EQ(view.rows[0].name, "Song_1.wav");
    table.SetPieceNames({});
    EXPECT_FALSE(view.namesShown);
    // A refused template says why on every row.
    table.SetNamesRefused("Can not name the pieces: two pieces are named x.wav");
    EXPECT_TRUE(view.namesShown);
    EXPECT_EQ(view.rows[0].name, "Can not name the pieces: two pieces are named x.wav");
}

TEST_F(MarksTableTest, RegionsShowTheirEndAndLengthAndARowClickSeeks) {
    std::vector<std::int64_t> sought;
    table.SetSeek([&sought](std::int64_t frame) { sought.push_back(frame); });
    marks.AddBatch({{22050, "take", std::int64_t{44100} * 3}, {std::int64_t{44100} * 5, "point"}});
    EXPECT_EQ(view.rows,
              (std::vector<MarkRow>{{"1", "0:00:00.500", "0:00:03.000", "0:00:02.500", "take", ""},
                                    {"2", "0:00:05.000", "", "", "point", ""}}));
    view.SelectRows({1});
    view.SelectRows({0, 1});  // several rows: no seek
    EXPECT_EQ(sought, std::vector<std::int64_t>{std::int64_t{44100} * 5});
    // Deleting the last row selects the one that is now last.
    view.SelectRows({1});
    view.PressDelete();
    EXPECT_EQ(view.selection, std::vector<int>{0});
}

// "frame-end:label" for each mark ("frame:label" for a point).
std::string Spans(const Marks& marks) {
    std::string text;
    for (const Mark& mark : marks.List()) {
        text += (text.empty() ? "" : " ") + std::to_string(mark.frame) +
                (mark.end ? "-" + std::to_string(*mark.end) : "") + ":" + mark.label;
    }
    return text;
}

TEST(Marks, RegionsAreAddedLimitedMovedAndDraggedByEitherEnd) {
    Marks marks;
    marks.Reset(1000, {{900, "r", 5000}, {50, "p"}, {990, "gone", 990}});
    EXPECT_EQ(Spans(marks), "50:p 900-1000:r 990:gone");  // limited; an empty region is a point
    marks.Reset(1000);

    EXPECT_TRUE(marks.AddRegion(100, 300, "take"));
    EXPECT_FALSE(marks.AddRegion(100, 200));    // a mark starts there
    EXPECT_FALSE(marks.AddRegion(400, 400));    // empty
    EXPECT_FALSE(marks.AddRegion(1200, 1500));  // nothing left inside the range
    EXPECT_TRUE(marks.Add(500));
    EXPECT_EQ(Spans(marks), "100-300:take 500:");

    // A nudge moves a region whole and stops at the end of the range.
    marks.Select({0, 1});
    EXPECT_TRUE(marks.NudgeSelected(10000));
    EXPECT_EQ(Spans(marks), "600-800:take 1000:");

    // Each end drags on its own and never crosses the other; one undo step each.
    marks.BeginDrag(0, MarkEdge::End);
    marks.DragTo(250);
    marks.DragTo(100);
    marks.EndDrag();
    EXPECT_EQ(Spans(marks), "600-601:take 1000:");
    marks.BeginDrag(0, MarkEdge::Start);
    marks.DragTo(800);
    EXPECT_EQ(Spans(marks), "600-601:take 1000:");  // would pass its end
    marks.DragTo(20);
    marks.EndDrag();
    EXPECT_EQ(Spans(marks), "20-601:take 1000:");
    ASSERT_TRUE(marks.Undo());
    EXPECT_EQ(Spans(marks), "600-601:take 1000:");
    ASSERT_TRUE(marks.Undo());
    EXPECT_EQ(Spans(marks), "600-800:take 1000:");

    // Replacing by the same marks is no step; an empty batch clears them, undone in one step.
    EXPECT_FALSE(marks.ReplaceAll(marks.List()));
    EXPECT_TRUE(marks.ReplaceAll({}));
    EXPECT_EQ(marks.Count(), 0U);
    ASSERT_TRUE(marks.Undo());
    EXPECT_EQ(Spans(marks), "600-800:take 1000:");
}

}  // namespace
}  // namespace korvane
