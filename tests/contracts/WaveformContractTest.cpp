// The waveform's and the marks table's contracts, run on the fakes and on the Qt widgets: what
// they are given reads back as the logic expects, and the user's clicks, drags, wheel, keys,
// scroll bar, edits and selections come back as the same reports. User actions are played as the
// user makes them: the fake's helpers on one side, window system events on the other.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/qt/QtMarksTableView.h"
#include "platform/qt/QtWaveformView.h"
#include "tests/contracts/ContractSupport.h"
#include "tests/fakes/FakeMarksTableView.h"
#include "tests/fakes/FakeWaveformView.h"

namespace korvane {
namespace {

// Both drivers start at this width, so the same pixels and the same expected reports hold for
// both. The last pixel is 639.
constexpr int kWidth = 640;

// The keys the user presses on the waveform, and what each reports (nothing for Ctrl+Z).
struct UserKey {
    // Shown by SCOPED_TRACE when a check on this key fails.
    const char* name;
    Qt::Key key;
    // What the fake is told to report and what the test expects. Where reported is false it is not
    // used and its value means nothing.
    WaveKey wave;
    Qt::KeyboardModifiers modifiers;
    // False for keys the waveform has to leave alone; the test then expects no report whatever.
    bool reported;
    // The flag expected in the report, which is not the same as Shift being held: "+" is pressed
    // with ShiftModifier but reports no shift.
    bool shift;
};
// The keypad modifier must not stop a key from being reported, while Ctrl must: Left alone is
// reported, Ctrl+Left is not.
const UserKey kKeys[] = {
    {"Left", Qt::Key_Left, WaveKey::Left, Qt::NoModifier, true, false},
    {"Shift+Right", Qt::Key_Right, WaveKey::Right, Qt::ShiftModifier, true, true},
    {"Page Up", Qt::Key_PageUp, WaveKey::PageUp, Qt::NoModifier, true, false},
    {"Page Down", Qt::Key_PageDown, WaveKey::PageDown, Qt::NoModifier, true, false},
    {"Home", Qt::Key_Home, WaveKey::Home, Qt::NoModifier, true, false},
    {"End", Qt::Key_End, WaveKey::End, Qt::NoModifier, true, false},
    {"+", Qt::Key_Plus, WaveKey::ZoomIn, Qt::ShiftModifier, true, false},
    {"=", Qt::Key_Equal, WaveKey::ZoomIn, Qt::NoModifier, true, false},
    {"keypad -", Qt::Key_Minus, WaveKey::ZoomOut, Qt::KeypadModifier, true, false},
    // M adds a mark anywhere in the window: the main window's shortcut, not the waveform's key.
    {"M", Qt::Key_M, WaveKey::Delete, Qt::NoModifier, false, false},
    {"Delete", Qt::Key_Delete, WaveKey::Delete, Qt::NoModifier, true, false},
    {"Ctrl+Z", Qt::Key_Z, WaveKey::Delete, Qt::ControlModifier, false, false},
    {"Ctrl+Left", Qt::Key_Left, WaveKey::Left, Qt::ControlModifier, false, false},
};

// Writes each report as a line of text in the order it arrives. Comparing the whole list then
// checks values, order and the absence of further reports in one step.
class RecordingInput : public WaveformInput {
  public:
    std::vector<std::string> calls;
    void OnWaveClick(int x) override { calls.push_back("click " + std::to_string(x)); }
    void OnWaveDragStart(int x) override { calls.push_back("start " + std::to_string(x)); }
    void OnWaveDragMove(int x) override { calls.push_back("move " + std::to_string(x)); }
    void OnWaveDragEnd(int x) override { calls.push_back("end " + std::to_string(x)); }
    void OnWaveHover(int x) override { calls.push_back("hover " + std::to_string(x)); }
    void OnWaveWheel(int x, int steps, bool shift) override {
        calls.push_back("wheel " + std::to_string(x) + " " + std::to_string(steps) +
                        (shift ? " shift" : ""));
    }
    // The key is written as its enum number; KeysAreReportedWithShift builds its expected text
    // with the same cast, so the two agree whatever the numbers are.
    void OnWaveKey(WaveKey key, bool shift) override {
        calls.push_back("key " + std::to_string(static_cast<int>(key)) + (shift ? " shift" : ""));
    }
    void OnWaveResize(int width) override { calls.push_back("resize " + std::to_string(width)); }
    void OnWaveScroll(int value) override { calls.push_back("scroll " + std::to_string(value)); }
    void OnWaveValueSet(double seconds) override {
        // std::to_string prints a double with six decimals, so 4.25 is recorded as "value
        // 4.250000".
        calls.push_back("value " + std::to_string(seconds));
    }
};

// Has the same method names as QtWaveDriver, since the typed tests call whichever driver they are
// built with. A method added for a test is needed in both.
class FakeWaveDriver {
  public:
    WaveformView& View() { return view_; }
    // Nothing to wait for here; the Qt driver runs its event loop at this point.
    void Settle() {}
    void Click(int x) { view_.Click(x); }
    void Drag(int from, const std::vector<int>& through) { view_.Drag(from, through); }
    void Wheel(int x, int notches, bool shift = false) { view_.Wheel(x, notches, shift); }
    void Hover(int x) { view_.Hover(x); }
    void Press(const UserKey& key) {
        // The fake is handed a WaveKey and not a real key, so it cannot be tried with one that has
        // none. Leaving such keys out makes their rows pass trivially here; the Qt driver is the
        // one that puts them to the test.
        if (key.reported) {
            view_.Press(key.wave, key.shift);
        }
    }
    void Resize(int width) { view_.Resize(width); }
    void MoveScrollBar(int value) { view_.MoveScrollBar(value); }
    // What assistive technology reads (value, its range, description) and sets.
    std::tuple<double, double, std::string> ReadAccessible() const {
        return {view_.accessible.position, view_.accessible.length, view_.accessible.description};
    }
    void SetAccessibleValue(double seconds) { view_.SetValueByAssistiveTechnology(seconds); }
    void TypeInBar(SelectionField field, const std::string& text) {
        view_.selectionBar.Type(field, text);
    }
    void ChooseUnits(SelectionUnits units) { view_.selectionBar.ChooseUnits(units); }

  private:
    fakes::FakeWaveformView view_{kWidth};
};

class QtWaveDriver {
  public:
    QtWaveDriver() {
        // The size is set before showing, and the wait lasts until the view itself has the width,
        // because Qt lays widgets out from its event loop. All this happens before the fixture
        // sets its input, so the first layout is not among the recorded reports.
        view_.Widget()->resize(kWidth, 160);
        view_.Widget()->show();
        contract::RunQtUntil([this] { return view_.Width() == kWidth; }, 3000);
    }
    WaveformView& View() { return view_; }
    void Settle() {
        // Runs the loop for the full 20 ms, as the condition stays false, so that anything Qt has
        // queued is delivered before a test checks that nothing was reported.
        contract::RunQtUntil([] { return false; }, 20);
    }
    // The tests speak of x alone; y is fixed at 20, well inside the 160 pixel high widget.
    void Click(int x) { QTest::mouseClick(Canvas(), Qt::LeftButton, {}, QPoint(x, 20)); }
    // The button goes down, the pointer moves through each point holding it, and it comes up.
    void Drag(int from, const std::vector<int>& through) {
        QTest::mousePress(Canvas(), Qt::LeftButton, {}, QPoint(from, 20));
        for (const int x : through) {
            // A move changes no button, hence NoButton, but it carries the left button as held.
            // That second value is what tells a drag from a hover.
            QMouseEvent move(QEvent::MouseMove, QPointF(x, 20),
                             Canvas()->mapToGlobal(QPointF(x, 20)), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            // Sent straight to the canvas and handled before the call returns, so the points
            // arrive one by one, also those outside the widget such as -20.
            QApplication::sendEvent(Canvas(), &move);
        }
        // The button comes up at the last point, or where it went down if the pointer did not
        // move.
        QTest::mouseRelease(Canvas(), Qt::LeftButton, {},
                            QPoint(through.empty() ? from : through.back(), 20));
    }
    void Wheel(int x, int notches, bool shift = false) {
        const QPointF at(x, 20);
        // Qt counts 120 for one notch of a common wheel, so notches -2 become an angle of -240 and
        // have to be reported as -2 steps.
        QWheelEvent wheel(at, Canvas()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, shift ? Qt::ShiftModifier : Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(Canvas(), &wheel);
    }
    // Keys with no report expected are sent as well: the widget has to ignore them by itself.
    void Press(const UserKey& key) { QTest::keyClick(Canvas(), key.key, key.modifiers); }
    // The pointer moves with no button down.
    void Hover(int x) {
        // Neither the changed nor the held button is set, so this must be taken for a hover even
        // right after a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 20), Canvas()->mapToGlobal(QPointF(x, 20)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Canvas(), &move);
    }
    void Resize(int width) {
        view_.Widget()->resize(width, 160);
        // Waits for the view's own width, which follows the outer widget's once the layout has
        // run.
        contract::RunQtUntil([this, width] { return view_.Width() == width; }, 3000);
    }
    std::tuple<double, double, std::string> ReadAccessible() {
        // Asks through Qt's accessibility interface, as a screen reader would, and not through the
        // view's Accessible(), which could read back well while nothing reached the platform.
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(Canvas());
        QAccessibleValueInterface* value = access->valueInterface();
        return {value->currentValue().toDouble(), value->maximumValue().toDouble(),
                access->text(QAccessible::Description).toStdString()};
    }
    void SetAccessibleValue(double seconds) {
        // Takes the road opposite to ReadAccessible: the new value enters through the
        // accessibility interface and should come out as OnWaveValueSet.
        QAccessible::queryAccessibleInterface(Canvas())->valueInterface()->setCurrentValue(seconds);
    }
    // As the user drags the thumb there.
    void MoveScrollBar(int value) {
        // QAbstractSlider emits sliderMoved from setSliderPosition only while the slider is down,
        // so without this the change would not look like the user's. It also keeps the position
        // within its range and does nothing if the position is unchanged.
        view_.ScrollBar()->setSliderDown(true);
        view_.ScrollBar()->setSliderPosition(value);
        view_.ScrollBar()->setSliderDown(false);
    }

    // Clicks into the field, selects its text, types the new text and presses Enter.
    void TypeInBar(SelectionField field, const std::string& text) {
        QLineEdit* edit = view_.QtSelectionBar().Edit(field);
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        // Typed one character at a time, so a view that reported on every change would give
        // several reports where the test expects one, after Enter.
        QTest::keyClicks(edit, QString::fromStdString(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void ChooseUnits(SelectionUnits units) {
        QComboBox* box = view_.QtSelectionBar().UnitsBox();
        box->setFocus();
        // Down moves from Time to Frames and Up moves back, so the box has to stand on the other
        // entry first. Changing it by key makes QComboBox emit activated, which setCurrentIndex
        // does not.
        QTest::keyClick(box, units == SelectionUnits::Frames ? Qt::Key_Down : Qt::Key_Up);
    }

  private:
    // Mouse and key events go to this widget, not to the outer one, so the x in the tests and in
    // the reports counts from the canvas's left edge.
    QWidget* Canvas() { return view_.Canvas(); }
    qt::QtWaveformView view_;
};

template <typename Driver>
class WaveformContract : public ::testing::Test {
  protected:
    // The driver is complete by now, so whatever the view did while it was being built and shown
    // is not recorded.
    WaveformContract() { driver_.View().SetInput(&input_); }
    // input_ is declared after driver_ and so destroyed before it. Without this the view would go
    // on pointing at a dead recorder while it is torn down.
    ~WaveformContract() override { driver_.View().SetInput(nullptr); }
    Driver driver_;
    RecordingInput input_;
};

using WaveDrivers = ::testing::Types<FakeWaveDriver, QtWaveDriver>;
TYPED_TEST_SUITE(WaveformContract, WaveDrivers);

TYPED_TEST(WaveformContract, WhatItIsGivenReadsBackAndNothingIsReported) {
    WaveformView& view = this->driver_.View();
    EXPECT_EQ(view.Width(), kWidth);
    // Two lanes of 640 columns make 1280 values in each vector. The columns are not read back;
    // setting them just has to go unreported.
    WaveColumns columns{2, kWidth, kWidth / 2, std::vector<float>(std::size_t{2} * kWidth, -0.5F),
                        std::vector<float>(std::size_t{2} * kWidth, 0.5F)};
    view.SetColumns(columns);

    // Pairs of the line given and the line read back. Pixels 0 to 639 are kept; 640 and -3 lie
    // outside and read as -1, which stands for no line.
    const std::pair<int, int> lines[] = {
        {10, 10}, {0, 0}, {kWidth - 1, kWidth - 1}, {kWidth, -1}, {-3, -1}};
    for (const auto& [given, shown] : lines) {
        view.SetPlayLine(given);
        EXPECT_EQ(view.PlayLine(), shown) << given;
    }
    view.SetSpan({5, 50});
    EXPECT_EQ(view.Span(), (PixelSpan{5, 50}));
    // A reversed span is not turned round: it reads back as the default PixelSpan, and the earlier
    // span from 5 to 50 is gone.
    view.SetSpan({50, 5});
    EXPECT_EQ(view.Span(), PixelSpan{});
    view.SetMarkLines({{3, false}, {300, true}});
    EXPECT_EQ(view.MarkLines(), (std::vector<MarkLine>{{3, false}, {300, true}}));
    view.SetPointer(WavePointer::MoveMark);
    EXPECT_EQ(view.Pointer(), WavePointer::MoveMark);
    view.SetPointer(WavePointer::Normal);
    EXPECT_EQ(view.Pointer(), WavePointer::Normal);
    const std::vector<std::string> lanes{"FL", "FR"};
    view.SetLaneNames(lanes);
    EXPECT_EQ(view.LaneNames(), lanes);
    const WaveAccessible accessible{1.5, 13.91, "No selection, 2 marks"};
    view.SetAccessible(accessible);
    EXPECT_EQ(view.Accessible(), accessible);
    // A span with equal ends covers no pixel and is dropped, so {9, 9} is missing from what reads
    // back while its neighbours keep their order.
    view.SetGaps({{1, 4}, {9, 9}, {100, 200}});
    EXPECT_EQ(view.Gaps(), (std::vector<PixelSpan>{{1, 4}, {100, 200}}));
    // The same rule as for gaps. The last region ends at 640, one past the last pixel, and is kept
    // as given.
    view.SetRegions({{{10, 90}, true}, {{95, 95}, false}, {{200, 640}, false}});
    EXPECT_EQ(view.Regions(), (std::vector<RegionSpan>{{{10, 90}, true}, {{200, 640}, false}}));
    // A tick with an empty label is still a tick and has to read back, unlike an empty gap or
    // region.
    const std::vector<RulerTick> ticks{{0, "0:00:00"}, {45, ""}, {90, "0:00:01"}};
    view.Ruler().SetTicks(ticks);
    EXPECT_EQ(view.Ruler().Ticks(), ticks);
    // An end of -1 comes back unchanged and is not treated as a reversed span; the label also
    // checks text beyond ASCII.
    const std::vector<RulerFlag> flags{{10, 90, "Take – 1", true}, {300, -1, "2", false}};
    view.Ruler().SetFlags(flags);
    EXPECT_EQ(view.Ruler().Flags(), flags);

    // Pairs given and shown. The position is held between 0 and the first number, so 5000 becomes
    // 1000 and -7 becomes 0. A first number of -5 is raised to 0 and a second of 0 to 1.
    const std::pair<WaveScroll, WaveScroll> scrolls[] = {
        {{1000, 100, 400}, {1000, 100, 400}},
        {{1000, 100, 5000}, {1000, 100, 1000}},
        {{-5, 0, 3}, {0, 1, 0}},
        {{50, 10, -7}, {50, 10, 0}},
    };
    for (const auto& [given, shown] : scrolls) {
        view.SetScroll(given);
        EXPECT_EQ(view.Scroll(), shown);
    }
    // Reports that Qt delivers later would otherwise be missed by the check for none.
    this->driver_.Settle();
    EXPECT_EQ(this->input_.calls, std::vector<std::string>{});
}

TYPED_TEST(WaveformContract, ClicksDragsAndTheWheelReportTheirPixels) {
    this->driver_.Click(37);
    // The pointer strays at most 2 pixels from 50, too little for a drag, so one "click 50" is
    // expected with no start, move or end.
    this->driver_.Drag(50, {51, 52, 51});  // a wobble is a click where it went down
    // 102 is still within the wobble and brings no report. At 110 the drag begins, and it is
    // reported from the pixel of the press: "start 100", then "move 110".
    this->driver_.Drag(100, {102, 110, 200});
    // Pixels past the edge are reported as they are, "move -20" and "end -20"; keeping them within
    // the view is left to the receiver.
    this->driver_.Drag(300, {250, -20});  // past the left edge
    this->driver_.Wheel(70, 1);
    this->driver_.Wheel(600, -2);
    this->driver_.Wheel(80, 1, true);
    this->driver_.Hover(12);
    // Each drag closes with an end at its last point, and the first "start" comes after the two
    // clicks, so the order of the gestures is checked too.
    EXPECT_EQ(
        this->input_.calls,
        (std::vector<std::string>{"click 37", "click 50", "start 100", "move 110", "move 200",
                                  "end 200", "start 300", "move 250", "move -20", "end -20",
                                  "wheel 70 1", "wheel 600 -2", "wheel 80 1 shift", "hover 12"}));
}

TYPED_TEST(WaveformContract, KeysAreReportedWithShift) {
    for (const UserKey& key : kKeys) {
        SCOPED_TRACE(key.name);
        // Emptied before every key, so that a report from one row cannot pass for that of the
        // next.
        this->input_.calls.clear();
        this->driver_.Press(key);
        if (key.reported) {
            EXPECT_EQ(this->input_.calls,
                      std::vector<std::string>{"key " + std::to_string(static_cast<int>(key.wave)) +
                                               (key.shift ? " shift" : "")});
        } else {
            // Ctrl+Z and its like must bring no report of any kind, not just no wrong key.
            EXPECT_EQ(this->input_.calls, std::vector<std::string>{});
        }
    }
}

// The bar reports through an input interface of its own. Fields and units are written as enum
// numbers: End is the 1 in "typed 1" and Frames the 1 in "units 1".
class RecordingBarInput : public SelectionBarInput {
  public:
    std::vector<std::string> calls;
    void OnSelectionTyped(SelectionField field, const std::string& text) override {
        calls.push_back("typed " + std::to_string(static_cast<int>(field)) + " " + text);
    }
    void OnSelectionUnitsChosen(SelectionUnits units) override {
        calls.push_back("units " + std::to_string(static_cast<int>(units)));
    }
};

TYPED_TEST(WaveformContract, TheSelectionBarShowsItsTextsAndReportsTyping) {
    SelectionBarView& bar = this->driver_.View().SelectionBar();
    RecordingBarInput input;
    // Set before the texts are, so that the check for no calls covers the writes that follow.
    bar.SetInput(&input);
    bar.SetText(SelectionField::Start, "0:00:04.000");
    bar.SetText(SelectionField::Length, "0:00:04.000");
    // Switched there and back: both changes have to stay unreported, and the box ends on Time,
    // from where ChooseUnits can step down to Frames.
    bar.SetUnits(SelectionUnits::Frames);
    bar.SetUnits(SelectionUnits::Time);
    bar.SetNote("Marks of an older version of the file were not restored");
    EXPECT_EQ(bar.Text(SelectionField::Start), "0:00:04.000");
    // A field that was not set reads as empty; setting Start and Length does not fill in the End.
    EXPECT_EQ(bar.Text(SelectionField::End), "");
    EXPECT_EQ(bar.Units(), SelectionUnits::Time);
    EXPECT_EQ(bar.Note(), "Marks of an older version of the file were not restored");
    EXPECT_TRUE(bar.Editable());
    this->driver_.Settle();
    EXPECT_EQ(input.calls, std::vector<std::string>{});  // the logic's own writes

    this->driver_.TypeInBar(SelectionField::End, "0:0:8");
    this->driver_.ChooseUnits(SelectionUnits::Frames);
    this->driver_.Settle();
    // The text arrives just as typed, "0:0:8", with no parsing or padding by the view.
    EXPECT_EQ(input.calls, (std::vector<std::string>{"typed 1 0:0:8", "units 1"}));
    bar.SetEditable(false);
    EXPECT_FALSE(bar.Editable());
    // input is a local of this test while the bar lives on in the fixture, so the bar has to let
    // go of it first.
    bar.SetInput(nullptr);
}

TYPED_TEST(WaveformContract, AssistiveTechnologyReadsThePositionAndSetsIt) {
    this->driver_.View().SetAccessible({2.5, 13.91, "Selection 0:00:01.000 to 0:00:02.000"});
    // An exact comparison is fine here, as the numbers are handed through without any arithmetic.
    EXPECT_EQ(this->driver_.ReadAccessible(),
              std::make_tuple(2.5, 13.91, std::string("Selection 0:00:01.000 to 0:00:02.000")));
    this->driver_.SetAccessibleValue(4.25);
    EXPECT_EQ(this->input_.calls, std::vector<std::string>{"value 4.250000"});
}

TYPED_TEST(WaveformContract, TheUsersScrollAndResizeAreReported) {
    WaveformView& view = this->driver_.View();
    // Set by the logic, so it is not in the expected list, which starts with "scroll 250".
    view.SetScroll({1000, 100, 0});
    this->driver_.MoveScrollBar(250);
    this->driver_.MoveScrollBar(250);  // no move, no report
    // Past the end: the position stops at 1000, and the report has to carry that value and not the
    // 4000 asked for.
    this->driver_.MoveScrollBar(4000);
    EXPECT_EQ(view.Scroll(), (WaveScroll{1000, 100, 1000}));
    this->driver_.Resize(500);
    EXPECT_EQ(view.Width(), 500);
    EXPECT_EQ(this->input_.calls,
              (std::vector<std::string>{"scroll 250", "scroll 1000", "resize 500"}));
}

// --- The marks table ----------------------------------------------------------------------------

class RecordingTableInput : public MarksTableInput {
  public:
    std::vector<std::string> calls;
    void OnMarkLabelEdited(int row, const std::string& label) override {
        calls.push_back("label " + std::to_string(row) + " " + label);
    }
    void OnMarkSelectionChanged(const std::vector<int>& rows) override {
        // {1, 2} becomes "select 1 2"; an empty selection would be the bare word "select".
        std::string text = "select";
        for (const int r : rows) {
            text += " " + std::to_string(r);
        }
        calls.push_back(text);
    }
    void OnMarksDeleteKey() override { calls.push_back("delete"); }
};

class FakeTableDriver {
  public:
    MarksTableView& View() { return view_; }
    void EditLabel(int row, const std::string& text) { view_.EditLabel(row, text); }
    // Clicks the first row, then adds each further one with Ctrl held.
    void ClickRows(const std::vector<int>& rows) {
        std::vector<int> chosen;
        for (const int r : rows) {
            // The list grows by a row at a time and is passed on whole, so {1, 2} reports "select
            // 1" and then "select 1 2", just as two clicks do in the Qt table.
            chosen.push_back(r);
            view_.SelectRows(chosen);
        }
    }
    void PressDelete() { view_.PressDelete(); }

  private:
    fakes::FakeMarksTableView view_;
};

class QtTableDriver {
  public:
    QtTableDriver() {
        // The table needs a size and has to be shown because ClickRows aims at where its cells are
        // on screen.
        view_.Widget()->resize(500, 300);
        view_.Widget()->show();
        contract::RunQtUntil([this] { return view_.Widget()->isVisible(); }, 3000);
    }
    MarksTableView& View() { return view_; }
    // Opens the label's editor, enters the text as an input method commits it (any script) and
    // presses Enter.
    void EditLabel(int row, const std::string& text) {
        QTableWidget* table = view_.Widget();
        table->editItem(table->item(row, 4));  // "Label"
        // While a cell is being edited, its editor is a child of the table's viewport. It is
        // looked up there, as editItem does not return it.
        auto* editor = table->viewport()->findChild<QLineEdit*>();
        // A failed ASSERT leaves this helper but not the test that called it; the test goes on and
        // is marked as failed.
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QInputMethodEvent typed;
        // The commit replaces the selected text in one go. Key clicks could not stand in for it,
        // since a text such as "夜" is not typed with single keys.
        typed.setCommitString(QString::fromStdString(text));
        QApplication::sendEvent(editor, &typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt deletes a closed editor later, from the event loop. Running it now keeps the old line
        // edit from being found by the next findChild.
        contract::RunQtUntil([] { return false; }, 10);
    }
    void ClickRows(const std::vector<int>& rows) {
        QTableWidget* table = view_.Widget();
        bool first = true;
        for (const int r : rows) {
            // visualRect gives viewport coordinates, so the click is sent to the viewport. Column
            // 1 is used, which keeps the clicks away from the label that EditLabel opens.
            const QPoint at = table->visualRect(table->model()->index(r, 1)).center();
            // A plain click replaces the selection, and with Ctrl held a click adds its row to it.
            QTest::mouseClick(table->viewport(), Qt::LeftButton,
                              first ? Qt::NoModifier : Qt::ControlModifier, at);
            first = false;
        }
    }
    void PressDelete() { QTest::keyClick(view_.Widget(), Qt::Key_Delete); }

  private:
    qt::QtMarksTableView view_;
};

template <typename Driver>
class MarksTableContract : public ::testing::Test {
  protected:
    MarksTableContract() { driver_.View().SetInput(&input_); }
    // Detached for the same reason as in WaveformContract: input_ is destroyed before the view.
    ~MarksTableContract() override { driver_.View().SetInput(nullptr); }
    Driver driver_;
    RecordingTableInput input_;
};

using TableDrivers = ::testing::Types<FakeTableDriver, QtTableDriver>;
TYPED_TEST_SUITE(MarksTableContract, TableDrivers);

TYPED_TEST(MarksTableContract, RowsAndSelectionReadBackUnreported) {
    MarksTableView& view = this->driver_.View();
    // Empty ends, lengths, labels and names have to survive reading back, and so does a label that
    // mixes scripts.
    const std::vector<MarkRow> rows{
        {"1", "0:00:01.000", "", "", "Intro", "Song_1.wav"},
        {"2", "0:03:10.250", "0:04:00.000", "0:00:49.750", "", "Song_2.wav"},
        {"3", "1:02:03.004", "", "", "Ä – 夜", ""}};
    view.SetRows(rows);
    EXPECT_EQ(view.Rows(), rows);
    // Read back sorted and within the table: of {2, 0, 7}, row 7 does not exist among three rows
    // and is left out.
    view.SetSelection({2, 0, 7});
    EXPECT_EQ(view.Selection(), (std::vector<int>{0, 2}));
    // New rows drop the selection; fewer rows drop the rest.
    view.SetRows({rows[1]});
    EXPECT_EQ(view.Rows(), std::vector<MarkRow>{rows[1]});
    // The old selection held row 0, which still exists after the change, so it is the new rows
    // themselves that clear it and not the lack of a row.
    EXPECT_EQ(view.Selection(), std::vector<int>{});
    EXPECT_FALSE(view.NamesShown());
    view.SetNamesShown(true);
    EXPECT_TRUE(view.NamesShown());
    view.SetNamesShown(false);
    EXPECT_FALSE(view.NamesShown());
    // Setting rows, dropping the selection with them and showing names were all the logic's own
    // acts and must not come back as the user's.
    EXPECT_EQ(this->input_.calls, std::vector<std::string>{});
}

TYPED_TEST(MarksTableContract, TheUsersSelectionEditsAndDeleteAreReported) {
    MarksTableView& view = this->driver_.View();
    view.SetRows({{"1", "0:00:01.000", "", "", "a", ""},
                  {"2", "0:00:02.000", "", "", "b", ""},
                  {"3", "0:00:03.000", "", "", "c", ""}});
    this->driver_.ClickRows({1, 2});
    EXPECT_EQ(view.Selection(), (std::vector<int>{1, 2}));
    this->driver_.PressDelete();
    this->driver_.EditLabel(0, "Intro – 夜");
    // Row 0 is edited while rows 1 and 2 are selected, and no further "select" is expected between
    // "delete" and "label 0": opening an editor must not be reported as a change of selection.
    EXPECT_EQ(this->input_.calls,
              (std::vector<std::string>{"select 1", "select 1 2", "delete", "label 0 Intro – 夜"}));
}

}  // namespace
}  // namespace korvane
