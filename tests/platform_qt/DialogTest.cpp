/*
 * Tests the Qt dialogs built from resource templates against the behaviour of the Win32 dialogs
 * they stand for. Most tests build the main dialog through the factory, drive its widgets with
 * simulated mouse and key events, and then compare the messages that reached a recording handler.
 * Others check the geometry, tab order and accessible names against the template itself. Where a
 * modal dialog or a popup menu runs its own event loop, the test queues its action on a zero timer
 * beforehand, so that it fires inside that loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <array>

#include "QtTestSupport.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtWindowSystem.h"
#include "res/Resources.h"

namespace korvane::qt {
namespace {

using testing::ProcessEventsUntil;
using testing::RecordingHandler;

// Builds a fresh main dialog for each test. The dialog is declared last and so destroyed first,
// while the window system, the factory and the handler it was given still exist.
class MainDialogTest : public ::testing::Test {
  protected:
    MainDialogTest() : factory_(windows_) {
        auto created = factory_.CreateDialog(res::IDD_MAIN, kNoWindow, handler_);
        // Ownership passes to dialog_ as the concrete Qt type, which the tests need to reach the
        // widgets behind the ids.
        dialog_.reset(static_cast<QtDialogWindow*>(created.release()));
    }

    template <typename T>
    T* Widget(int id) const {
        // The result is null when the control is of another widget type, so a test can check a
        // control's type by comparing with nullptr.
        return qobject_cast<T*>(dialog_->Control(id));
    }

    // The arrows have no ids of their own, so they are found among the up-down's child buttons by
    // accessible name, "Up" or "Down". Gives nullptr when no name matches.
    QToolButton* Arrow(int upDownId, const char* name) const {
        for (auto* button : dialog_->Control(upDownId)->findChildren<QToolButton*>()) {
            if (button->accessibleName() == QLatin1String(name)) {
                return button;
            }
        }
        return nullptr;
    }

    QtWindowSystem windows_;
    QtDialogFactory factory_;
    RecordingHandler handler_;
    std::unique_ptr<QtDialogWindow> dialog_;
};

TEST(DialogUnitsTest, MapsEachEdgeWithRounding) {
    const DialogBaseUnits units{5, 13};
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height: 277 * 5 / 4 = 346.25 and 213 * 13 / 8 = 346.125, both rounded to 346.
    EXPECT_EQ(MapDialogRect(units, 0, 0, 277, 213), QRect(0, 0, 346, 346));
    // Edges are mapped one by one, so neighbours stay neighbours: 65..105 and 105..116.
    const QRect edit = MapDialogRect(units, 65, 80, 40, 14);
    const QRect upDown = MapDialogRect(units, 105, 80, 11, 14);
    // Left is 65 * 5 / 4 = 81.25, so 81, and right is 105 * 5 / 4 = 131.25, so 131: 50 wide. Top
    // is 130 and bottom 94 * 13 / 8 = 152.75, so 153: 23 high. Rounding the height by itself would
    // give the same 23 here, but separately rounded sizes can leave gaps between neighbours.
    EXPECT_EQ(edit, QRect(81, 130, 50, 23));
    // QRect::right() is the last column inside, here 130, so the next control starts at 131.
    EXPECT_EQ(edit.right() + 1, upDown.left());
    EXPECT_EQ(MulDiv(3, 5, 4), 4);    // 3.75
    EXPECT_EQ(MulDiv(1, 1, 2), 1);    // a half rounds away from zero
    EXPECT_EQ(MulDiv(-3, 5, 4), -4);  // on both sides
    // The product, 6,000,000,000, does not fit in 32 bits, so it has to be formed in a wider type
    // before the division.
    EXPECT_EQ(MulDiv(2'000'000'000, 3, 4), 1'500'000'000);
}

TEST_F(MainDialogTest, BuildsEveryControlWithItsTextSizeAndTabOrder) {
    const res::DialogTemplate* spec = res::FindDialogTemplate(res::IDD_MAIN);
    ASSERT_NE(spec, nullptr);
    const DialogBaseUnits units = dialog_->BaseUnits();
    EXPECT_EQ(dialog_->Dialog()->size(), MapDialogRect(units, 0, 0, spec->cx, spec->cy).size());
    EXPECT_EQ(dialog_->Dialog()->windowTitle(), QStringLiteral("Korvane"));

    const std::vector<QWidget*> widgets = dialog_->Controls();
    // The loop below uses one index for both lists, so a difference in size has to end the test
    // here.
    ASSERT_EQ(widgets.size(), spec->controls.size());
    std::vector<QWidget*> tabStops;
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const res::ControlTemplate& control = spec->controls[i];
        SCOPED_TRACE(control.id);
        // Controls with IDC_STATIC skip the lookups by id, but their geometry and tab stop are
        // still checked below.
        if (control.id != res::IDC_STATIC) {
            EXPECT_EQ(dialog_->Control(control.id), widgets[i]);
            EXPECT_EQ(dialog_->GetItemText(control.id), std::string(control.text));
            EXPECT_TRUE(dialog_->IsItemVisible(control.id));  // all are created visible
        }
        // Up-downs take their place inside the buddy's right edge; the rest sit where they say.
        const QRect rect = MapDialogRect(units, control.x, control.y, control.cx, control.cy);
        if (control.kind == res::ControlKind::UpDown) {
            // The buddy is the control just before the up-down in the template. If the buddy's
            // last column is R and the up-down is w wide, ending at R + w means it begins at R +
            // 1, right against the buddy.
            EXPECT_EQ(widgets[i]->geometry().right(),
                      widgets[i - 1]->geometry().right() + widgets[i]->width());
        } else if (i + 1 < widgets.size() &&
                   spec->controls[i + 1].kind == res::ControlKind::UpDown) {
            // A buddy gives up part of its width to the up-down, so only its corner can be
            // compared with the template.
            EXPECT_EQ(widgets[i]->geometry().topLeft(), rect.topLeft());
        } else {
            EXPECT_EQ(widgets[i]->geometry(), rect);
        }
        if ((control.style & res::kTabStop) != 0) {
            tabStops.push_back(widgets[i]);
        }
    }
    // Tab order: the tab stops in template order, then round again.
    QWidget* widget = tabStops.front();
    for (std::size_t i = 1; i <= tabStops.size(); ++i) {
        // The focus chain also holds widgets that Tab does not stop at; these are passed over.
        do {
            widget = widget->nextInFocusChain();
        } while (!(widget->focusPolicy() & Qt::TabFocus));
        // The modulo closes the ring: with 3 tab stops the expected indices are 1, 2 and then 0,
        // the one the walk started from.
        EXPECT_EQ(widget, tabStops[i % tabStops.size()]) << "tab stop " << i;
    }
    EXPECT_NE(Widget<QPushButton>(res::IDC_OPEN_WAV), nullptr);
    EXPECT_NE(Widget<QRadioButton>(res::IDC_MODE_BY_SIZE), nullptr);
    // Click focus leaves this radio button out of the Tab order while a click can still focus it.
    EXPECT_EQ(Widget<QRadioButton>(res::IDC_MODE_BY_SIZE)->focusPolicy(), Qt::ClickFocus);
    EXPECT_NE(Widget<QSlider>(res::IDC_SEEK), nullptr);
    EXPECT_EQ(Widget<QLineEdit>(res::IDC_SPLIT_COUNT)->alignment() & Qt::AlignHCenter,
              Qt::AlignHCenter);
}

TEST_F(MainDialogTest, EveryLabelShowsItsWholeText) {
    // The dialog font here is wider than the one the template was laid out for: the window
    // widens rather than clipping a label.
    const res::DialogTemplate* spec = res::FindDialogTemplate(res::IDD_MAIN);
    const std::vector<QWidget*> widgets = dialog_->Controls();
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const auto* label = qobject_cast<const QLabel*>(widgets[i]);
        if (label == nullptr || label->text().isEmpty()) {
            continue;
        }
        // Both sides are in pixels: the width the text needs in the label's own font against the
        // width the label was given.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
            << label->text().toStdString();
    }
    const DialogBaseUnits units{4, 8, 100};
    const std::array<res::ControlTemplate, 1> tooNarrow{
        res::ControlTemplate{1, res::ControlKind::Static, "A label far too long", 0, 0, 4, 8, 0}};
    // At a base width of 4, a control 4 units wide is 4 * 4 / 4 = 4 pixels, far too few for a text
    // of 20 characters, so the percentage must rise above 100.
    EXPECT_GT(WidenPercentToFit(units, widgets[0]->font(), tooNarrow), 100);
    // With no controls to fit, the width stays at 100 percent.
    EXPECT_EQ(WidenPercentToFit(units, widgets[0]->font(), spec->controls.subspan(0, 0)), 100);
}

TEST_F(MainDialogTest, EveryFieldUpDownAndSliderHasAnAccessibleName) {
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
    };
    for (const auto& [id, name] : names) {
        // The names are literals here, not taken from the template, so a change to the naming rule
        // or to a label shows up as a failure.
        EXPECT_EQ(dialog_->Control(id)->accessibleName(), QString::fromUtf8(name)) << id;
    }
    for (QWidget* widget : dialog_->Controls()) {
        // Push buttons and radio buttons both derive from QAbstractButton, so the one cast covers
        // both.
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QSlider*>(widget) ||
            qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
        }
    }
    res::ControlTemplate mnemonic{1, res::ControlKind::Static, "&Save && go", 0, 0, 1, 1, 0};
    // A single & marks the mnemonic and is dropped, while a doubled one stands for a real
    // ampersand.
    EXPECT_EQ(res::AccessibleName(mnemonic), "Save & go");
}

TEST_F(MainDialogTest, ClicksAndKeysReachTheHandlerAsCommands) {
    dialog_->Dialog()->show();
    QTest::mouseClick(Widget<QPushButton>(res::IDC_PLAY), Qt::LeftButton);
    QTest::mouseClick(Widget<QRadioButton>(res::IDC_MODE_BY_TIME), Qt::LeftButton);

    dialog_->SetFocusItem(res::IDC_OUTPUT_FILE);
    EXPECT_EQ(dialog_->FocusedItem(), res::IDC_OUTPUT_FILE);
    // The keys go to an edit field, not to a button, so this checks that the dialog turns Return,
    // Escape and F1 into IDOK, IDCANCEL and ID_HELP wherever the focus is among its fields.
    QTest::keyClick(dialog_->Control(res::IDC_OUTPUT_FILE), Qt::Key_Return);
    QTest::keyClick(dialog_->Control(res::IDC_OUTPUT_FILE), Qt::Key_Escape);
    QTest::keyClick(dialog_->Control(res::IDC_OUTPUT_FILE), Qt::Key_F1);
    dialog_->Dialog()->close();  // the close box asks; the dialog stays

    std::vector<std::uintptr_t> commands;
    for (const auto& entry : handler_.Of(WM_COMMAND)) {
        EXPECT_EQ(entry.window, dialog_->Handle());
        commands.push_back(entry.message.wParam);
    }
    // The whole list is compared, order included, so an extra command, for example one sent by
    // SetFocusItem, would fail the test too.
    EXPECT_EQ(commands, (std::vector<std::uintptr_t>{
                            MakeCommand(res::IDC_PLAY), MakeCommand(res::IDC_MODE_BY_TIME),
                            MakeCommand(IDOK), MakeCommand(IDCANCEL), MakeCommand(ID_HELP)}));
    EXPECT_EQ(handler_.Of(WM_CLOSE).size(), 1u);
    EXPECT_TRUE(dialog_->Dialog()->isVisible());
    EXPECT_TRUE(dialog_->GetCheck(res::IDC_MODE_BY_TIME));

    // Radios are one exclusive group, yet the dialog may clear them.
    dialog_->SetCheck(res::IDC_MODE_BY_SAMPLE, true);
    EXPECT_FALSE(dialog_->GetCheck(res::IDC_MODE_BY_TIME));
    // Qt does not let the checked button of an exclusive group be unchecked directly, so SetCheck
    // has to do more than pass the false on.
    dialog_->SetCheck(res::IDC_MODE_BY_SAMPLE, false);
    EXPECT_FALSE(dialog_->GetCheck(res::IDC_MODE_BY_SAMPLE));
}

TEST_F(MainDialogTest, UpDownAsksBeforeEachStepAndWritesItsBuddy) {
    dialog_->Dialog()->show();
    dialog_->SetRange(res::IDC_SPLIT_COUNT_SPIN, 1, 10000, true);
    dialog_->SetItemText(res::IDC_SPLIT_COUNT, "2");

    // One click must ask the handler first, with the old position 2 and the step +1, and only then
    // write 3 into the buddy. The handler has no reply set here, and the step goes ahead.
    QTest::mouseClick(Arrow(res::IDC_SPLIT_COUNT_SPIN, "Up"), Qt::LeftButton);
    ASSERT_EQ(handler_.Of(WM_NOTIFY).size(), 1u);
    const auto step = handler_.Of(WM_NOTIFY).front();
    EXPECT_EQ(step.message.wParam, static_cast<std::uintptr_t>(res::IDC_SPLIT_COUNT_SPIN));
    EXPECT_EQ(step.notifyId, res::IDC_SPLIT_COUNT_SPIN);
    EXPECT_EQ(step.notifyCode, UDN_DELTAPOS);
    EXPECT_EQ(step.iPos, 2);  // read from the buddy's text
    EXPECT_EQ(step.iDelta, 1);
    EXPECT_EQ(dialog_->GetItemText(res::IDC_SPLIT_COUNT), "3");
    EXPECT_EQ(dialog_->GetPos(res::IDC_SPLIT_COUNT_SPIN), 3);

    // A non-zero answer keeps the position.
    handler_.reply = [](const testing::Received&) { return 1; };
    QTest::mouseClick(Arrow(res::IDC_SPLIT_COUNT_SPIN, "Down"), Qt::LeftButton);
    EXPECT_EQ(handler_.Of(WM_NOTIFY).back().iDelta, -1);
    EXPECT_EQ(dialog_->GetItemText(res::IDC_SPLIT_COUNT), "3");
    // The refusal must be taken back, or the later steps in this test would be blocked as well.
    handler_.reply = nullptr;

    // The arrow keys in the buddy step too; the range stops the arrows, not the asking.
    dialog_->SetItemText(res::IDC_SPLIT_COUNT, "1");
    // The position is already the lower limit 1, so the handler is asked with iPos 1 but the text
    // does not change.
    QTest::keyClick(dialog_->Control(res::IDC_SPLIT_COUNT), Qt::Key_Down);
    EXPECT_EQ(handler_.Of(WM_NOTIFY).back().iPos, 1);
    EXPECT_EQ(dialog_->GetItemText(res::IDC_SPLIT_COUNT), "1");

    // Thousands separators for 1025 only.
    QString separator = QLocale::system().groupSeparator();
    if (separator.isEmpty()) {
        separator = QStringLiteral(",");
    }
    dialog_->SetItemText(res::IDC_SPLIT_COUNT, "999");
    // Stepping from 999 to 1000 is the first point at which a separator appears.
    QTest::keyClick(dialog_->Control(res::IDC_SPLIT_COUNT), Qt::Key_Up);
    EXPECT_EQ(QString::fromStdString(dialog_->GetItemText(res::IDC_SPLIT_COUNT)),
              QStringLiteral("1") + separator + QStringLiteral("000"));
    QTest::keyClick(dialog_->Control(res::IDC_SPLIT_COUNT), Qt::Key_Up);
    // If the separator stopped the parsing, the position reported here would not be 1000.
    EXPECT_EQ(handler_.Of(WM_NOTIFY).back().iPos, 1000);  // its own separators are read back

    dialog_->SetRange(res::IDC_SPLIT_SECONDS_SPIN, 1, 10000, true);
    dialog_->SetPos(res::IDC_SPLIT_SECONDS_SPIN, 999, true);
    EXPECT_EQ(dialog_->GetItemText(res::IDC_SPLIT_SECONDS), "999");
    // The same step from 999 on the other up-down gives a plain 1000, which shows that separators
    // are a property of the single control and not of up-downs in general.
    QTest::mouseClick(Arrow(res::IDC_SPLIT_SECONDS_SPIN, "Up"), Qt::LeftButton);
    EXPECT_EQ(dialog_->GetItemText(res::IDC_SPLIT_SECONDS), "1000");
    dialog_->SetPos(res::IDC_SPLIT_SECONDS_SPIN, 20000, true);  // kept within the range
    EXPECT_EQ(dialog_->GetItemText(res::IDC_SPLIT_SECONDS), "10000");
}

TEST_F(MainDialogTest, SliderReportsPressAndReleaseButNotKeys) {
    dialog_->Dialog()->show();
    auto* slider = Widget<QSlider>(res::IDC_SEEK);
    dialog_->SetRange(res::IDC_SEEK, 0, 600, false);
    dialog_->SetPos(res::IDC_SEEK, 0, true);
    // The page step is a fifth of the range: 600 / 5 = 120.
    EXPECT_EQ(slider->pageStep(), 120);

    QTest::mousePress(slider, Qt::LeftButton, {}, slider->rect().center());
    // Exactly one code is expected after the press, so SetRange and SetPos above must not have
    // sent notifications of their own.
    EXPECT_EQ(handler_.NotifyCodes(), std::vector<int>{NM_SLIDER_LBUTTONDOWN});
    QTest::mouseRelease(slider, Qt::LeftButton, {}, slider->rect().center());
    EXPECT_EQ(handler_.NotifyCodes(),
              (std::vector<int>{NM_SLIDER_LBUTTONDOWN, NM_SLIDER_LBUTTONUP, NM_RELEASEDCAPTURE}));
    for (const auto& entry : handler_.Of(WM_NOTIFY)) {
        EXPECT_EQ(entry.notifyId, res::IDC_SEEK);
    }

    const int before = dialog_->GetPos(res::IDC_SEEK);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_PageUp);
    EXPECT_NE(dialog_->GetPos(res::IDC_SEEK), before);
    // Still the 3 notifications from the mouse: the key moved the slider without adding one.
    EXPECT_EQ(handler_.Of(WM_NOTIFY).size(), 3u);
}

TEST_F(MainDialogTest, RunModalFocusesFirstVisibleTabStopAndEndsWithTheResult) {
    // With this field hidden, it may not be chosen for the initial focus.
    dialog_->ShowItem(res::IDC_SPLIT_COUNT, false);
    int focusedAtStart = -1;
    // Queued before RunModal, this fires inside the modal loop. EndDialog is what lets RunModal
    // return; the -1 would remain if the timer had not fired.
    QTimer::singleShot(0, dialog_->Dialog(), [this, &focusedAtStart] {
        focusedAtStart = dialog_->FocusedItem();
        dialog_->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(factory_.RunModal(*dialog_), IDCANCEL);
    EXPECT_EQ(focusedAtStart, res::IDC_OPEN_WAV);
    EXPECT_FALSE(dialog_->Dialog()->isVisible());
    // Ending the dialog sends WM_DESTROY once and takes its handle out of the window system, while
    // the C++ object stays alive in dialog_ and can still be queried.
    EXPECT_EQ(handler_.Of(WM_DESTROY).size(), 1u);
    EXPECT_EQ(windows_.Widget(dialog_->Handle()), nullptr);
}

TEST_F(MainDialogTest, InvalidationsPileUpIntoOnePaintFromTheEventLoop) {
    dialog_->Dialog()->show();
    // The condition is never true, so this simply runs events for the given 50 ms. The record is
    // cleared afterwards so that the paints from showing the dialog are not counted.
    ProcessEventsUntil([] { return false; }, 50);  // the first exposure's paint
    handler_.received.clear();

    dialog_->Invalidate(true);
    dialog_->Invalidate(true);
    EXPECT_TRUE(handler_.Of(WM_PAINT).empty());  // not from inside the call
    ProcessEventsUntil([this] { return !handler_.Of(WM_PAINT).empty(); });
    // The first wait ends at the first paint; these further 50 ms give a second one the chance to
    // arrive and be caught.
    ProcessEventsUntil([] { return false; }, 50);
    EXPECT_EQ(handler_.Of(WM_PAINT).size(), 1u);
}

TEST_F(MainDialogTest, WindowMenuItemSendsItsSystemCommand) {
    dialog_->AppendWindowMenuItem(res::IDM_ABOUTBOX, res::LoadString(res::IDS_ABOUTBOX));
    dialog_->Dialog()->show();
    // The menu is open while sendEvent is still running, so the choice has to be queued before the
    // event is sent.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                EXPECT_EQ(action->text(), QStringLiteral("&About Korvane"));
                // Return triggers the active entry, so the entry must be made active first.
                menu->setActiveAction(action);
            }
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                            dialog_->Dialog()->mapToGlobal(QPoint(2, 2)));
    // sendEvent delivers the event directly and returns after the menu has closed, so the command
    // can be checked at once.
    QApplication::sendEvent(dialog_->Dialog(), &event);
    const auto commands = handler_.Of(WM_SYSCOMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands.front().message.wParam, res::IDM_ABOUTBOX);
}

// The mnemonic in control 10 must pass over control 11, a plain text, and bind to the edit field
// 12. Control 13 is also followed by a tab stop, but with kNoPrefix its & is an ordinary
// character, so it gets no buddy.
TEST(StaticTextTest, MnemonicsBindToTheNextTabStopUnlessShownAsIs) {
    const std::array controls = {
        res::ControlTemplate{10, res::ControlKind::Static, "&Name", 0, 0, 30, 8, res::kNone},
        res::ControlTemplate{11, res::ControlKind::Static, "(any)", 0, 10, 30, 8, res::kNone},
        res::ControlTemplate{12, res::ControlKind::Edit, "", 40, 0, 30, 12, res::kTabStop},
        res::ControlTemplate{13, res::ControlKind::Static, "R&B", 0, 20, 30, 8, res::kNoPrefix},
        res::ControlTemplate{14, res::ControlKind::PushButton, "OK", 40, 20, 30, 12, res::kTabStop},
    };
    // The template only refers to the controls array, which must therefore outlive it.
    const res::DialogTemplate spec{1, "Test", 80, 40, "", 0, false, false, controls};
    QtWindowSystem windows;
    RecordingHandler handler;
    QtDialogWindow dialog(windows, spec, nullptr, handler);
    auto* name = qobject_cast<QLabel*>(dialog.Control(10));
    auto* shownAsIs = qobject_cast<QLabel*>(dialog.Control(13));
    EXPECT_EQ(name->buddy(), dialog.Control(12));
    EXPECT_EQ(name->accessibleName(), QStringLiteral("Name"));
    EXPECT_EQ(shownAsIs->buddy(), nullptr);
    EXPECT_EQ(shownAsIs->text(), QStringLiteral("R&B"));
    EXPECT_EQ(shownAsIs->accessibleName(), QStringLiteral("R&B"));
    // Texts set later are shown as they are, never as markup.
    dialog.SetItemText(11, "<b>a&b</b>.wav");
    // As rich text the tags would be interpreted and vanish from the label; a file name containing
    // them has to stay readable.
    EXPECT_EQ(qobject_cast<QLabel*>(dialog.Control(11))->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.GetItemText(11), "<b>a&b</b>.wav");
}

TEST(AboutDialogTest, HasItsIconTextsAndDefaultButton) {
    QtWindowSystem windows;
    QtDialogFactory factory(windows);
    RecordingHandler handler;
    auto created = factory.CreateDialog(res::IDD_ABOUTBOX, kNoWindow, handler);
    auto* about = static_cast<QtDialogWindow*>(created.get());
    // Casting a null pointer leaves it null, so this also catches a failed creation.
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->Dialog()->windowTitle(), QStringLiteral("About Korvane"));
    auto* ok = qobject_cast<QPushButton*>(about->Control(IDOK));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    // The icon is taken by position, as the first control of the template.
    auto* icon = qobject_cast<QLabel*>(about->Controls().front());
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
    // An id without a template gives a null dialog.
    EXPECT_EQ(factory.CreateDialog(999, kNoWindow, handler), nullptr);
}

}  // namespace
}  // namespace korvane::qt
