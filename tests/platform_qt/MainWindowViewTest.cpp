/*
 * Drives the Qt main window, the template form beneath it and the About box through simulated
 * input, and checks what the user, the controller and assistive technology would get. The window
 * is built from a dialog template, and the expected places, texts and names are mostly worked out
 * from that same template. A recording controller turns each handler call into a string, so a test
 * compares whole call lists; OnPaint is usually filtered out because paints arrive in their own
 * time. Menus and modal dialogs block their caller, so the code that answers them is queued on a
 * zero timer beforehand and runs in their nested event loop.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <map>

#include "QtTestSupport.h"
#include "platform/qt/QtMainWindow.h"
#include "res/Commands.h"
#include "res/Resources.h"
#include "tests/support/MainTemplate.h"

namespace korvane::qt {
namespace {

using testing::ProcessEventsUntil;
using testing::RecordingController;

// The controller is declared before the view that is given it, so it is built first and destroyed
// last. Swapping the two members would hand the view a controller that does not exist yet.
class MainDialogTest : public ::testing::Test {
  protected:
    MainDialogTest()
        : view_(std::make_unique<QtMainWindowView>(mainwindow::MainTemplate(), controller_)) {
        view_->SetCommands(res::WindowCommands());
    }

    // The cast yields null when the control is of another widget class, so a test can check the
    // class by comparing with null. Elsewhere the result is used directly and the id must fit the
    // type.
    template <typename T>
    T* Widget(int id) const {
        return qobject_cast<T*>(view_->Form().Control(id));
    }
    QWidget* Window() const { return view_->Widget(); }

    // An up-down's two arrows have no ids of their own, so they are told apart by accessible name,
    // "Up" or "Down". The up-down's id must exist in the form; an unknown name gives null.
    QToolButton* Arrow(int upDownId, const char* name) const {
        for (auto* button : view_->Form().Control(upDownId)->findChildren<QToolButton*>()) {
            if (button->accessibleName() == QLatin1String(name)) {
                return button;
            }
        }
        return nullptr;
    }

    RecordingController controller_;
    std::unique_ptr<QtMainWindowView> view_;
};

TEST(DialogUnitsTest, MapsEachEdgeWithRounding) {
    const DialogBaseUnits units{5, 13};
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height: 277 * 5 / 4 is 346.25 and 213 * 13 / 8 is 346.125, so both round to 346.
    EXPECT_EQ(MapDialogRect(units, 0, 0, 277, 213), QRect(0, 0, 346, 346));
    // Edges are mapped one by one, so neighbours stay neighbours: 65..105 and 105..116.
    const QRect edit = MapDialogRect(units, 65, 80, 40, 14);
    const QRect upDown = MapDialogRect(units, 105, 80, 11, 14);
    // Left 65 * 5 / 4 is 81.25, so 81, and right 105 * 5 / 4 is 131.25, so 131, which leaves a
    // width of 50. Top is 130 and bottom 94 * 13 / 8 is 152.75, so 153, which leaves a height of
    // 23.
    EXPECT_EQ(edit, QRect(81, 130, 50, 23));
    // QRect::right() is the last column inside the rectangle, here 130, hence the 1 added to reach
    // the neighbour's left edge at 131.
    EXPECT_EQ(edit.right() + 1, upDown.left());
    EXPECT_EQ(MulDiv(3, 5, 4), 4);    // 3.75
    EXPECT_EQ(MulDiv(1, 1, 2), 1);    // a half rounds away from zero
    EXPECT_EQ(MulDiv(-3, 5, 4), -4);  // on both sides
    // The product, 6,000,000,000, does not fit in 32 bits, so the multiplication has to be done in
    // a wider type before the division.
    EXPECT_EQ(MulDiv(2'000'000'000, 3, 4), 1'500'000'000);
}

TEST_F(MainDialogTest, BuildsEveryControlWithItsTextSizeAndTabOrder) {
    const res::DialogTemplate* spec = res::FindDialogTemplate(res::IDD_MAIN);
    ASSERT_NE(spec, nullptr);
    const DialogBaseUnits units = view_->Form().BaseUnits();
    EXPECT_EQ(view_->Page()->size(), MapDialogRect(units, 0, 0, spec->cx, spec->cy).size());
    EXPECT_EQ(Window()->windowTitle(), QStringLiteral("Korvane"));

    const std::vector<QWidget*> widgets = view_->Form().Controls();
    // The widgets come in template order, and the loop below pairs them with the template by
    // index. It therefore must not start unless both lists are equally long.
    ASSERT_EQ(widgets.size(), spec->controls.size());
    std::vector<QWidget*> tabStops;
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const res::ControlTemplate& control = spec->controls[i];
        SCOPED_TRACE(control.id);
        // IDC_STATIC is the customary id for labels that no code addresses, so these are not
        // looked up by id and only their geometry is checked.
        if (control.id != res::IDC_STATIC) {
            EXPECT_EQ(view_->Form().Control(control.id), widgets[i]);
            EXPECT_EQ(view_->Form().Text(control.id), std::string(control.text));
            // All are created visible but the hidden Close button.
            EXPECT_EQ(widgets[i]->isHidden(), control.id == res::IDC_CLOSE_FILE);
        }
        // Up-downs take their place inside the buddy's right edge; the rest sit where they say.
        const QRect rect = MapDialogRect(units, control.x, control.y, control.cx, control.cy);
        // The template lists an up-down right after its buddy, so the buddy is widget i - 1. The
        // buddy gives up room for the arrows, which leaves the two right edges exactly one up-down
        // width apart.
        if (control.kind == res::ControlKind::UpDown) {
            EXPECT_EQ(widgets[i]->geometry().right(),
                      widgets[i - 1]->geometry().right() + widgets[i]->width());
        } else if (i + 1 < widgets.size() &&
                   spec->controls[i + 1].kind == res::ControlKind::UpDown) {
            // The buddy has been narrowed for its arrows, so its width no longer matches the
            // template and only its top left corner is compared.
            EXPECT_EQ(widgets[i]->geometry().topLeft(), rect.topLeft());
        } else if (control.kind == res::ControlKind::AutoRadioButton) {
            // Moved up or down only, to the middle of their frame.
            EXPECT_EQ(widgets[i]->x(), rect.x());
            EXPECT_EQ(widgets[i]->size(), rect.size());
        } else {
            EXPECT_EQ(widgets[i]->geometry(), rect);
        }
        if ((control.style & res::kTabStop) != 0) {
            tabStops.push_back(widgets[i]);
        }
    }
    // Tab order: the tab stops in template order, then round again.
    QWidget* widget = tabStops.front();
    // The count runs up to and including the number of stops, and the modulo turns the last step
    // into a return to the first. With three stops the expected indexes are 1, 2 and 0.
    for (std::size_t i = 1; i <= tabStops.size(); ++i) {
        // Qt's focus chain also holds widgets that Tab passes over, such as labels, so the walk
        // skips to the next one that accepts Tab.
        do {
            widget = widget->nextInFocusChain();
        } while (!(widget->focusPolicy() & Qt::TabFocus));
        // A composite control (the waveform) takes the focus on the widgets inside it, one
        // after the other.
        QWidget* expected = tabStops[i % tabStops.size()];
        // The focus is still inside the previous stop, so this step does not count. Decreasing i
        // cancels the loop's increment, and the same stop is expected again from the next widget.
        // As i starts at 1, it drops to 0 at the lowest and does not wrap.
        if (expected != widget && tabStops[(i - 1) % tabStops.size()]->isAncestorOf(widget)) {
            --i;
            continue;
        }
        EXPECT_TRUE(widget == expected || expected->isAncestorOf(widget)) << "tab stop " << i;
    }
    EXPECT_NE(Widget<QPushButton>(res::IDC_OPEN_WAV), nullptr);
    EXPECT_NE(Widget<QRadioButton>(res::IDC_MODE_BY_SIZE), nullptr);
    // Of the mode radios only the checked one is a tab stop; none is checked yet.
    EXPECT_EQ(Widget<QRadioButton>(res::IDC_MODE_BY_SIZE)->focusPolicy(), Qt::ClickFocus);
    EXPECT_NE(Widget<QSlider>(res::IDC_SEEK), nullptr);
    EXPECT_EQ(Widget<QLineEdit>(res::IDC_SPLIT_COUNT)->alignment() & Qt::AlignHCenter,
              Qt::AlignHCenter);
}

TEST_F(MainDialogTest, EveryLabelShowsItsWholeText) {
    // The dialog font here is wider than the one the template was laid out for: the window
    // widens rather than clipping a label.
    const res::DialogTemplate* spec = res::FindDialogTemplate(res::IDD_MAIN);
    const std::vector<QWidget*> widgets = view_->Form().Controls();
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const auto* label = qobject_cast<const QLabel*>(widgets[i]);
        if (label == nullptr || label->text().isEmpty()) {
            continue;
        }
        // The text's width in the label's own font is the measure, so the check holds whichever
        // font the machine running the test uses.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
            << label->text().toStdString();
    }
    const DialogBaseUnits units{4, 8, 100};
    const std::array<res::ControlTemplate, 1> tooNarrow{
        res::ControlTemplate{1, res::ControlKind::Static, "A label far too long", 0, 0, 4, 8, 0}};
    // With base units of 4 and 8 a template unit is one pixel, so this label is 4 pixels wide, far
    // less than its text needs. The answer is a percentage, and anything above 100 means widening.
    EXPECT_GT(WidenPercentToFit(units, widgets[0]->font(), tooNarrow), 100);
    // An empty list of controls asks for no widening, so the answer stays at 100.
    EXPECT_EQ(WidenPercentToFit(units, widgets[0]->font(), spec->controls.subspan(0, 0)), 100);
}

// What assistive technology is given, straight from Qt's accessibility layer: every control's
// role and name; the AT-SPI check (tests/window_qt) reads the same over the desktop's bus.
TEST_F(MainDialogTest, EveryControlHasTheAccessibleRoleAndNameOfItsKind) {
    // Waveform and MarksTable are left out on purpose: their roles are checked separately in the
    // loop, and being absent here is what sends them to the plain name check.
    const std::map<res::ControlKind, QAccessible::Role> roles = {
        {res::ControlKind::PushButton, QAccessible::Button},
        {res::ControlKind::DefPushButton, QAccessible::Button},
        {res::ControlKind::AutoRadioButton, QAccessible::RadioButton},
        {res::ControlKind::GroupBox, QAccessible::Grouping},
        {res::ControlKind::Edit, QAccessible::EditableText},
        {res::ControlKind::Static, QAccessible::StaticText},
        {res::ControlKind::Icon, QAccessible::Graphic},
        {res::ControlKind::UpDown, QAccessible::SpinBox},
        {res::ControlKind::Trackbar, QAccessible::Slider},
    };
    const res::DialogTemplate* spec = res::FindDialogTemplate(res::IDD_MAIN);
    const std::vector<QWidget*> widgets = view_->Form().Controls();
    ASSERT_EQ(widgets.size(), spec->controls.size());
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const res::ControlTemplate& control = spec->controls[i];
        QWidget* widget = widgets[i];
        if (control.kind == res::ControlKind::Waveform) {
            // A nameless container: the drawing, which takes the focus, and its scroll bar.
            widget = view_->QtWaveform().Canvas();
            ASSERT_TRUE(widgets[i]->isAncestorOf(widget));
            EXPECT_EQ(QAccessible::queryAccessibleInterface(widget)->role(), QAccessible::Canvas);
            EXPECT_EQ(widget->focusPolicy(), Qt::StrongFocus);
            auto* scroll = widgets[i]->findChild<QScrollBar*>();
            ASSERT_NE(scroll, nullptr);
            EXPECT_EQ(QAccessible::queryAccessibleInterface(scroll)->role(),
                      QAccessible::ScrollBar);
            EXPECT_EQ(scroll->accessibleName(), QStringLiteral("Waveform scroll"));
        } else if (control.kind == res::ControlKind::MarksTable) {
            EXPECT_EQ(QAccessible::queryAccessibleInterface(widget)->role(), QAccessible::Table);
            EXPECT_NE(widget->focusPolicy() & Qt::TabFocus, 0);
        }
        // These kinds have had their role checked above. Their name is read from the widget, while
        // for the others it is read through the accessibility interface, as a screen reader would
        // get it.
        if (roles.count(control.kind) == 0) {
            EXPECT_EQ(widget->accessibleName().toStdString(), res::AccessibleName(control));
            continue;
        }
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        // Qt gives null for a widget it has no interface for, and the next lines would dereference
        // it, so the test stops here in that case.
        ASSERT_NE(accessible, nullptr) << control.id;
        EXPECT_EQ(accessible->role(), roles.at(control.kind)) << control.id;
        EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), res::AccessibleName(control))
            << control.id;
    }
}

TEST_F(MainDialogTest, EveryFieldUpDownAndSliderHasAnAccessibleName) {
    // The names are spelled out rather than taken from res::AccessibleName, so a change in that
    // function or in the template's wording shows up here, though the test above would follow it
    // unnoticed.
    const std::vector<std::pair<int, const char*>> names = {
        {res::IDC_START_HOUR, "Start hours"},
        {res::IDC_START_MINUTE, "Start minutes"},
        {res::IDC_START_SECOND, "Start seconds"},
        {res::IDC_END_HOUR, "End hours"},
        {res::IDC_END_MINUTE, "End minutes"},
        {res::IDC_END_SECOND, "End seconds"},
        {res::IDC_OUTPUT_FILE, "Output File"},
        {res::IDC_SPLIT_COUNT, "Split file number"},
        {res::IDC_SPLIT_COUNT_SPIN, "Split file number up-down"},
        {res::IDC_SPLIT_SECONDS, "Split file time seconds"},
        {res::IDC_SPLIT_SECONDS_SPIN, "Split file time seconds up-down"},
        {res::IDC_OUTPUT_FOLDER, "Output directory"},
        {res::IDC_SEEK, "Play position"},
        {res::IDC_OPEN_WAV, "Open WAV"},
        {res::IDC_MODE_BY_MARKS, "By marks"},
        {res::IDC_NAME_TEMPLATE, "Name template"},
        {res::IDC_ADD_MARK, "Add mark"},
        {res::IDC_ADD_REGION, "Add region"},
        {res::IDC_CLEAR_MARKS, "Clear marks"},
        {res::IDC_IMPORT_MARKS, "Import marks..."},
        {res::IDC_EXPORT_MARKS, "Export marks..."},
        {res::IDC_FIND_SILENCES, "Find silences..."},
    };
    for (const auto& [id, name] : names) {
        EXPECT_EQ(view_->Form().Control(id)->accessibleName(), QString::fromUtf8(name)) << id;
    }
    // A second pass over the whole form catches a line edit, slider or button that was added to
    // the template but not to the list above.
    for (QWidget* widget : view_->Form().Controls()) {
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QSlider*>(widget) ||
            qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
        }
    }
    res::ControlTemplate mnemonic{1, res::ControlKind::Static, "&Save && go", 0, 0, 1, 1, 0};
    // A single ampersand only marks the shortcut letter and is dropped, while a doubled one stands
    // for a real ampersand.
    EXPECT_EQ(res::AccessibleName(mnemonic), "Save & go");
}

TEST_F(MainDialogTest, ClicksAndKeysCallTheirHandlers) {
    Window()->show();
    Window()->activateWindow();  // the window's keys work in the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    QTest::mouseClick(Widget<QPushButton>(res::IDC_PLAY), Qt::LeftButton);
    QTest::mouseClick(Widget<QRadioButton>(res::IDC_MODE_BY_TIME), Qt::LeftButton);
    // The button is already checked, so its state does not change, yet the handler has to be
    // called again. That is why OnModeByTime appears twice in the expected list.
    QTest::mouseClick(Widget<QRadioButton>(res::IDC_MODE_BY_TIME), Qt::LeftButton);  // again

    view_->SetFocus(MainField::OutputFile);
    EXPECT_EQ(Window()->focusWidget(), view_->Form().Control(res::IDC_OUTPUT_FILE));
    // Return in this field calls no handler: the expected list goes straight from the second
    // OnModeByTime to OnCancel, which comes from Escape. F1 then gives OnOpenHelp.
    QTest::keyClick(view_->Form().Control(res::IDC_OUTPUT_FILE), Qt::Key_Return);
    QTest::keyClick(view_->Form().Control(res::IDC_OUTPUT_FILE), Qt::Key_Escape);
    QTest::keyClick(view_->Form().Control(res::IDC_OUTPUT_FILE), Qt::Key_F1);
    Window()->close();  // the close box asks; the window stays

    EXPECT_EQ(controller_.Without("OnPaint"),
              (std::vector<std::string>{"OnPlay", "OnModeByTime", "OnModeByTime", "OnCancel",
                                        "OnOpenHelp", "OnClose"}));
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_TRUE(Widget<QRadioButton>(res::IDC_MODE_BY_TIME)->isChecked());

    // Checking a mode from the program shows its controls and calls no handler.
    controller_.calls.clear();
    // The list was cleared just before, so the empty list at the end proves that setting the radio
    // button from code is not taken for a click.
    view_->ShowMode(SplitMode::BySize);
    EXPECT_TRUE(Widget<QRadioButton>(res::IDC_MODE_BY_SIZE)->isChecked());
    EXPECT_FALSE(Widget<QRadioButton>(res::IDC_MODE_BY_TIME)->isChecked());
    // isVisible() is true only when the parents are visible too, so this works because the window
    // was shown at the start of the test.
    EXPECT_TRUE(Widget<QLineEdit>(res::IDC_SPLIT_COUNT)->isVisible());
    EXPECT_FALSE(Widget<QLineEdit>(res::IDC_SPLIT_SECONDS)->isVisible());
    EXPECT_TRUE(controller_.Without("OnPaint").empty());
}

TEST_F(MainDialogTest, UpDownAsksBeforeEachStepAndWritesItsBuddy) {
    Window()->show();
    view_->SetUpDownRange(MainUpDown::SplitCount, 1, 10000);
    view_->SetText(MainField::SplitCount, "2");

    // The handler is asked before the step, with the current position and the change: 2 and 1. The
    // text becomes 3 only after it has agreed.
    QTest::mouseClick(Arrow(res::IDC_SPLIT_COUNT_SPIN, "Up"), Qt::LeftButton);
    // The position is read from the buddy's text.
    EXPECT_EQ(controller_.Without("OnPaint"), std::vector<std::string>{"OnDeltaposSplitCount 2 1"});
    EXPECT_EQ(view_->Text(MainField::SplitCount), "3");

    // A refusal keeps the position.
    controller_.allowStep = [](int, int) { return false; };
    QTest::mouseClick(Arrow(res::IDC_SPLIT_COUNT_SPIN, "Down"), Qt::LeftButton);
    EXPECT_EQ(controller_.Without("OnPaint").back(), "OnDeltaposSplitCount 3 -1");
    EXPECT_EQ(view_->Text(MainField::SplitCount), "3");
    // With the refusal removed, steps are allowed again, which the step from 999 to 1000 below
    // depends on.
    controller_.allowStep = nullptr;

    // The arrow keys in the buddy step too; the range stops the arrows, not the asking.
    view_->SetText(MainField::SplitCount, "1");
    // At the lower end of the range the handler is still asked, with 1 and -1, and the text stays
    // at 1 although the step was allowed.
    QTest::keyClick(view_->Form().Control(res::IDC_SPLIT_COUNT), Qt::Key_Down);
    EXPECT_EQ(controller_.Without("OnPaint").back(), "OnDeltaposSplitCount 1 -1");
    EXPECT_EQ(view_->Text(MainField::SplitCount), "1");

    // Thousands separators for the split count only.
    QString separator = QLocale::system().groupSeparator();
    // Some locales have no group separator. A comma is expected then, so the test does not depend
    // on the machine's settings.
    if (separator.isEmpty()) {
        separator = QStringLiteral(",");
    }
    view_->SetText(MainField::SplitCount, "999");
    QTest::keyClick(view_->Form().Control(res::IDC_SPLIT_COUNT), Qt::Key_Up);
    EXPECT_EQ(QString::fromStdString(view_->Text(MainField::SplitCount)),
              QStringLiteral("1") + separator + QStringLiteral("000"));
    // The field now reads 1000 with a separator in it. Being asked with position 1000 shows that
    // the whole number was read, not just the digits before the separator.
    QTest::keyClick(view_->Form().Control(res::IDC_SPLIT_COUNT), Qt::Key_Up);
    // Its own separators are read back.
    EXPECT_EQ(controller_.Without("OnPaint").back(), "OnDeltaposSplitCount 1000 1");

    // The split-seconds up-down asks nobody.
    controller_.calls.clear();
    view_->SetUpDownRange(MainUpDown::SplitSeconds, 1, 10000);
    view_->SetText(MainField::SplitSeconds, "999");
    QTest::mouseClick(Arrow(res::IDC_SPLIT_SECONDS_SPIN, "Up"), Qt::LeftButton);
    // The same step from 999 as above, but written without a separator.
    EXPECT_EQ(view_->Text(MainField::SplitSeconds), "1000");
    view_->SetText(MainField::SplitSeconds, "10000");
    QTest::mouseClick(Arrow(res::IDC_SPLIT_SECONDS_SPIN, "Up"), Qt::LeftButton);
    EXPECT_EQ(view_->Text(MainField::SplitSeconds), "10000");  // kept within the range
    EXPECT_TRUE(controller_.Without("OnPaint").empty());
}

TEST_F(MainDialogTest, SliderReportsPressReleaseAndEveryKeyStep) {
    Window()->show();
    auto* slider = Widget<QSlider>(res::IDC_SEEK);
    view_->SetSeekRange(0, 600);
    view_->SetSeekPos(0);
    // The page step follows from the range that was set: 120 out of 600, a fifth. The Page Up and
    // Page Down rows below rely on it.
    EXPECT_EQ(slider->pageStep(), 120);
    controller_.calls.clear();

    QTest::mousePress(slider, Qt::LeftButton, {}, slider->rect().center());
    // The press is checked on its own before the release, so a report that came only once the
    // button was let go would fail here.
    EXPECT_EQ(controller_.Without("OnPaint"), std::vector<std::string>{"OnSeekButtonDown"});
    QTest::mouseRelease(slider, Qt::LeftButton, {}, slider->rect().center());
    EXPECT_EQ(
        controller_.Without("OnPaint"),
        (std::vector<std::string>{"OnSeekButtonDown", "OnSeekButtonUp", "OnReleasedCaptureSeek"}));

    // Each key step is reported once the thumb is where the key put it.
    view_->SetSeekPos(300);
    slider->setFocus();
    // The rows form a chain, each starting where the one before ended: 300, 301, 300, 420, 300,
    // 600, 0. Page Up raises the position, and reordering the rows would make the expected numbers
    // wrong.
    const std::pair<Qt::Key, int> steps[] = {
        {Qt::Key_Right, 301},    {Qt::Key_Left, 300}, {Qt::Key_PageUp, 420},
        {Qt::Key_PageDown, 300}, {Qt::Key_End, 600},  {Qt::Key_Home, 0},
    };
    for (const auto& [key, pos] : steps) {
        controller_.calls.clear();
        std::vector<int> seen;
        // The position is read inside the handler. Reading it after the key press would miss a
        // report sent before the thumb had moved.
        controller_.onSeekStepped = [&] { seen.push_back(view_->SeekPos()); };
        QTest::keyClick(slider, key);
        // The callback refers to seen, which ends with this round of the loop, so it is taken away
        // before then.
        controller_.onSeekStepped = nullptr;
        EXPECT_EQ(controller_.Without("OnPaint"), std::vector<std::string>{"OnSeekStepped"}) << key;
        EXPECT_EQ(seen, std::vector<int>{pos}) << key;
    }
    view_->SetSeekPos(900);  // kept within the range
    EXPECT_EQ(view_->SeekPos(), 600);
}

TEST_F(MainDialogTest, RunFocusesFirstVisibleTabStopAndEndsWithTheResult) {
    // With this field hidden, the starting focus must be on a stop that can be seen, which the
    // check below expects to be the Open WAV button.
    view_->Form().Control(res::IDC_SPLIT_COUNT)->hide();
    QWidget* focusedAtStart = nullptr;
    // Run blocks until EndDialog is called, so the look at the focus and the call that ends the
    // dialog are queued first. With the window as context, Qt drops the call if the window is
    // destroyed.
    QTimer::singleShot(0, Window(), [this, &focusedAtStart] {
        focusedAtStart = Window()->focusWidget();
        view_->EndDialog(DialogResult::Cancel);
    });
    EXPECT_EQ(view_->Run(), DialogResult::Cancel);
    EXPECT_EQ(focusedAtStart, view_->Form().Control(res::IDC_OPEN_WAV));
    EXPECT_FALSE(Window()->isVisible());
}

TEST_F(MainDialogTest, InvalidationsPileUpIntoOnePaintFromTheEventLoop) {
    Window()->show();
    // Showing the window causes paints of its own. They are let through and cleared here so that
    // the counts below start from zero.
    ProcessEventsUntil([] { return false; }, 50);  // the first exposure's paint
    controller_.calls.clear();

    view_->Invalidate();
    view_->Invalidate();
    EXPECT_TRUE(controller_.calls.empty());  // not from inside the call
    ProcessEventsUntil([this] { return !controller_.calls.empty(); });
    // The wait above ends at the first paint. This one leaves time for a second, which would show
    // that the two invalidations were not merged.
    ProcessEventsUntil([] { return false; }, 50);
    EXPECT_EQ(controller_.calls, std::vector<std::string>{"OnPaint"});

    // UpdateNow delivers a waiting paint at once, and only once.
    view_->Invalidate();
    view_->UpdateNow();
    // One call is left from the first part and one comes from UpdateNow. No events were handled in
    // between, so the paint was delivered inside the call.
    EXPECT_EQ(controller_.calls.size(), 2u);
    // Whatever the invalidation had queued now runs, and it must find nothing left to paint, so
    // the count stays at 2.
    ProcessEventsUntil([] { return false; }, 50);
    EXPECT_EQ(controller_.calls.size(), 2u);
}

TEST_F(MainDialogTest, WindowMenuItemCallsOnSysCommand) {
    view_->AddWindowMenuItem(res::IDM_ABOUTBOX, res::LoadString(res::IDS_ABOUTBOX));
    Window()->show();
    // Opening the menu blocks inside sendEvent further down, so the choice is queued before the
    // event is sent.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            // The text is compared for each action that is not a separator, so an unexpected extra
            // item would fail the test as well.
            if (!action->isSeparator()) {
                EXPECT_EQ(action->text(), QStringLiteral("&About Korvane"));
                menu->setActiveAction(action);
            }
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The event carries the same point twice, in window and in screen coordinates, since a handler
    // may read either one.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                            Window()->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(Window(), &event);
    EXPECT_EQ(controller_.Without("OnPaint"),
              std::vector<std::string>{"OnSysCommand " + std::to_string(res::IDM_ABOUTBOX)});
}

TEST(StaticTextTest, MnemonicsBindToTheNextTabStopUnlessShownAsIs) {
    // The order matters, because a label's shortcut goes to a control listed after it. Label 11
    // sits between 10 and the edit to show that controls which are not tab stops are passed over.
    const std::array controls = {
        res::ControlTemplate{10, res::ControlKind::Static, "&Name", 0, 0, 30, 8, res::kNone},
        res::ControlTemplate{11, res::ControlKind::Static, "(any)", 0, 10, 30, 8, res::kNone},
        res::ControlTemplate{12, res::ControlKind::Edit, "", 40, 0, 30, 12, res::kTabStop},
        res::ControlTemplate{13, res::ControlKind::Static, "R&B", 0, 20, 30, 8, res::kNoPrefix},
        res::ControlTemplate{14, res::ControlKind::PushButton, "OK", 40, 20, 30, 12, res::kTabStop},
    };
    const res::DialogTemplate spec{1, "Test", 80, 40, "", 0, false, false, controls};
    QWidget host;
    TemplateForm dialog(host, spec, {});
    auto* name = qobject_cast<QLabel*>(dialog.Control(10));
    auto* shownAsIs = qobject_cast<QLabel*>(dialog.Control(13));
    // Searching on from label 10, the form skips 11, a label without kTabStop, and binds to the
    // edit, 12.
    EXPECT_EQ(name->buddy(), dialog.Control(12));
    EXPECT_EQ(name->accessibleName(), QStringLiteral("Name"));
    // kNoPrefix makes the ampersand ordinary text, so label 13 gets no buddy although a tab stop,
    // 14, comes right after it.
    EXPECT_EQ(shownAsIs->buddy(), nullptr);
    EXPECT_EQ(shownAsIs->text(), QStringLiteral("R&B"));
    EXPECT_EQ(shownAsIs->accessibleName(), QStringLiteral("R&B"));
    // Texts set later are shown as they are, never as markup.
    dialog.SetText(11, "<b>a&b</b>.wav");
    // Qt labels detect rich text by default and would show this file name in bold with its tags
    // gone. The plain format prevents that, and the text reads back unchanged.
    EXPECT_EQ(qobject_cast<QLabel*>(dialog.Control(11))->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.Text(11), "<b>a&b</b>.wav");
}

TEST(AboutDialogTest, HasItsIconTextsDefaultButtonAndTheHomePageGiven) {
    // Set at the end of the callback. A failed ASSERT there leaves only the callback, and a
    // callback that never ran would report nothing, so the flag is checked after the dialog has
    // closed.
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->windowTitle(), QStringLiteral("About Korvane"));
        QPushButton* ok = nullptr;
        bool iconShown = false;
        QStringList texts;
        for (auto* button : about->findChildren<QPushButton*>()) {
            ok = button;
        }
        for (auto* label : about->findChildren<QLabel*>()) {
            // The icon is a label with a picture, so one label that has a pixmap is enough,
            // whatever its position among the others.
            iconShown = iconShown || !label->pixmap().isNull();
            texts << label->text();
        }
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        EXPECT_TRUE(ok->isDefault());
        EXPECT_TRUE(iconShown);
        EXPECT_TRUE(texts.contains(QStringLiteral("Web: https://example.org/k")))
            << texts.join(QLatin1Char('|')).toStdString();
        checked = true;
        // Closing the dialog is also what lets RunAboutBox return, so without this key press the
        // test would hang.
        QTest::keyClick(about, Qt::Key_Return);  // Enter presses OK
    });
    QtWindowFactory factory;
    // The address is passed in by the caller together with the template and the ids of the button
    // and the label, and the test expects to see it after the "Web: " prefix.
    factory.RunAboutBox(nullptr, AboutBoxContent{"https://example.org/k",
                                                 res::FindDialogTemplate(res::IDD_ABOUTBOX),
                                                 res::IDC_ABOUT_OK, res::IDC_ABOUT_WEB});
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace korvane::qt
