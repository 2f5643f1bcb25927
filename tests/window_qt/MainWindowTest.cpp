// The real main window on Qt: built from its template, shown, and worked with mouse clicks.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "WindowQtSupport.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtMainWindow.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtSettings.h"
#include "res/Resources.h"
#include "tests/support/WavFixtures.h"
#include "ui/MainApp.h"
#include "ui/MainDlg.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using windowtest::BoxAnswerer;
using windowtest::WaitUntil;

// One value per mode radio. ShownIn, NameOf and RadioOf translate it, so a new mode needs a case
// in each of them; without one it falls through to the by-sample answer.
enum class Mode { BySample, BySize, ByTime, ByMarks };

// Which controls each mode shows; every other control with an id is hidden.
const std::set<int> kAlwaysShown = {
    res::IDC_OPEN_WAV,       res::IDC_TITLE,
    res::IDC_MODE_BY_SAMPLE, res::IDC_MODE_BY_SIZE,
    res::IDC_MODE_BY_TIME,   res::IDC_HOMEPAGE,
    res::IDC_HELP,           res::IDC_MODE_BY_MARKS,
    res::IDC_WAVEFORM,       res::IDC_MARKS,
    res::IDC_ADD_MARK,       res::IDC_IMPORT_MARKS,
    res::IDC_EXPORT_MARKS,   res::IDC_FIND_SILENCES,
    res::IDC_SAVE_MARKS,     res::IDC_SAVE_MARKS_COPY,
    res::IDC_ADD_REGION,     res::IDC_CLEAR_MARKS,
    res::IDC_SEEK,           res::IDC_POSITION,
    res::IDC_PLAY,           res::IDC_PAUSE,
    res::IDC_STOP,
};
// Holds just what by-sample adds to kAlwaysShown. ModeRadiosShowTheirControls compares visibility
// both ways, so a control with its own id that stands in neither set is expected to be hidden.
const std::set<int> kBySampleShown = {
    res::IDC_START_TIME,         res::IDC_END_TIME,     res::IDC_START_HOUR,
    res::IDC_START_SEP1,         res::IDC_START_MINUTE, res::IDC_START_SEP2,
    res::IDC_START_SECOND,       res::IDC_END_HOUR,     res::IDC_END_SEP1,
    res::IDC_END_MINUTE,         res::IDC_END_SEP2,     res::IDC_END_SECOND,
    res::IDC_OUTPUT_FILE_LABEL,  res::IDC_OUTPUT_FILE,  res::IDC_START_BY_SAMPLE,
    res::IDC_BROWSE_OUTPUT_FILE,
};
// The output folder's label, field and browse button are also in the by-time and by-marks sets,
// because those modes write into a folder too. A check that "the other modes' controls are hidden"
// has to leave such shared ids out.
const std::set<int> kBySizeShown = {
    res::IDC_SPLIT_COUNT_LABEL,   res::IDC_SPLIT_COUNT,   res::IDC_SPLIT_COUNT_SPIN,
    res::IDC_EACH_SIZE_LABEL,     res::IDC_EACH_SIZE,     res::IDC_START_BY_SIZE,
    res::IDC_OUTPUT_FOLDER_LABEL, res::IDC_OUTPUT_FOLDER, res::IDC_BROWSE_FOLDER,
};
const std::set<int> kByTimeShown = {
    res::IDC_SPLIT_SECONDS_LABEL, res::IDC_SPLIT_SECONDS, res::IDC_SPLIT_SECONDS_SPIN,
    res::IDC_SECONDS_LABEL,       res::IDC_START_BY_TIME, res::IDC_OUTPUT_FOLDER_LABEL,
    res::IDC_OUTPUT_FOLDER,       res::IDC_BROWSE_FOLDER,
};

// By-marks names its pieces from a template field, so it has neither a count nor a seconds field,
// but shares the three folder controls.
const std::set<int> kByMarksShown = {
    res::IDC_NAME_TEMPLATE_LABEL, res::IDC_NAME_TEMPLATE, res::IDC_START_BY_MARKS,
    res::IDC_OUTPUT_FOLDER_LABEL, res::IDC_OUTPUT_FOLDER, res::IDC_BROWSE_FOLDER,
};

// Gives the mode's own controls without kAlwaysShown, which callers add where they need it.
// BySample breaks out to the last return, so each path returns a set, and having no default lets a
// compiler warn about an enumerator without a case.
const std::set<int>& ShownIn(Mode mode) {
    switch (mode) {
        case Mode::ByMarks:
            return kByMarksShown;
        case Mode::BySize:
            return kBySizeShown;
        case Mode::ByTime:
            return kByTimeShown;
        case Mode::BySample:
            break;
    }
    return kBySampleShown;
}

// The name goes into failure traces and also into the screenshot file names, by-size giving
// main-by-size.png. Two modes with the same name would overwrite each other's picture.
const char* NameOf(Mode mode) {
    switch (mode) {
        case Mode::BySize:
            return "by-size";
        case Mode::ByTime:
            return "by-time";
        case Mode::ByMarks:
            return "by-marks";
        case Mode::BySample:
            break;
    }
    return "by-sample";
}

// Maps a mode to the id of the radio that selects it. The tests use it both to press a radio and
// to check that the other three are unchecked.
int RadioOf(Mode mode) {
    switch (mode) {
        case Mode::BySize:
            return res::IDC_MODE_BY_SIZE;
        case Mode::ByTime:
            return res::IDC_MODE_BY_TIME;
        case Mode::ByMarks:
            return res::IDC_MODE_BY_MARKS;
        case Mode::BySample:
            break;
    }
    return res::IDC_MODE_BY_SAMPLE;
}

// The lookup result is dereferenced straight away, so the resources must contain IDD_MAIN. The
// tests take their expectations from this template rather than from the widgets.
const res::DialogTemplate& MainTemplate() {
    return *res::FindDialogTemplate(res::IDD_MAIN);
}

// Tries the widget classes in turn; the button branch covers push buttons and radios alike,
// through their common base. A null pointer or a widget of another class, such as a slider, gives
// an empty string.
std::string TextOf(const QWidget* widget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text().toStdString();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text().toStdString();
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
        return box->title().toStdString();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->text().toStdString();
    }
    return {};
}

// Text for failure messages: the id and the template's own text, for instance control 12 "Play"
// for a control with that id and text. The id is needed because some controls have an empty text.
std::string Describe(const res::ControlTemplate& control) {
    return "control " + std::to_string(control.id) + " \"" + std::string(control.text) + "\"";
}

// Runs the event loop until done() holds or a generous limit passes; returns done().
// The main window of a CMainApp over the Qt platform, created and initialised as the modal run
// does it, then shown without a modal loop of its own.
class MainWindowTest : public ::testing::Test {
  protected:
    // Only wires the objects together. The window is made in SetUp, because the ASSERT macros
    // return from the function they stand in and so can't be used in a constructor.
    MainWindowTest()
        : platform_(events_, media_),
          app_(platform_.platform()),
          dlg_(platform_.platform(), app_) {}

    // The registry key is set before the window is created, so that settings read during creation
    // already come from under that key. The final size check matters to the helpers below: they
    // pair controls_[i] with the template's control i, which holds only if both lists have the
    // same length.
    void SetUp() override {
        platform_.platform().settings.SetRegistryKey("Morrowlake");
        window_ = windowtest::CreateAndShow(dlg_);
        ASSERT_NE(window_, nullptr);
        ASSERT_EQ(qt::WidgetOf(dlg_.OwnerWindow()), window_->Widget());
        controls_ = window_->Form().Controls();
        ASSERT_EQ(controls_.size(), MainTemplate().controls.size());
    }

    // GoogleTest calls this even when SetUp failed at an ASSERT, so it may run with window_ still
    // null and goes through dlg_ instead.
    void TearDown() override { dlg_.DestroyWindow(); }

    QWidget* Control(int id) const { return window_->Form().Control(id); }
    QWidget* Dialog() const { return window_->Widget(); }

    // Selects a mode the way a user does, then runs the events the click has queued, so that
    // visibility can be checked as soon as this returns. A failed ASSERT here leaves this helper
    // but not the test that called it.
    void ClickRadio(Mode mode) {
        auto* radio = qobject_cast<QRadioButton*>(Control(RadioOf(mode)));
        ASSERT_NE(radio, nullptr);
        // On the indicator: a click anywhere on the button's own area counts.
        QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(4, radio->height() / 2));
        QCoreApplication::processEvents();
    }

    // The button has to be on the screen, so a test must first choose the mode that shows it:
    // IDC_START_BY_SIZE needs ClickRadio(Mode::BySize). Events are processed once afterwards; for
    // anything that comes later, such as a message box, the caller waits itself.
    void Click(int id) {
        auto* button = qobject_cast<QAbstractButton*>(Control(id));
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isVisible()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // The template's tab stops that are on the screen, and the checked mode radio, in template
    // order.
    std::vector<QWidget*> ExpectedTabOrder() const {
        // Built from the widgets' present state, so the result holds for the current mode only and
        // must be asked for again after each ClickRadio.
        std::vector<QWidget*> order;
        const auto controls = MainTemplate().controls;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const auto* radio = qobject_cast<const QRadioButton*>(controls_[i]);
            // A radio counts when it is checked even if its template style has no tab stop, since
            // the Tab key enters a radio group at its checked button.
            const bool tabStop = (controls[i].style & res::kTabStop) != 0 ||
                                 (radio != nullptr && radio->isChecked());
            if (tabStop && controls_[i]->isVisible()) {
                // The waveform is taken by the widgets inside it that focus: its drawing area,
                // then its selection bar's fields and units.
                const std::size_t before = order.size();
                if (controls[i].kind == res::ControlKind::Waveform) {
                    for (QWidget* child : controls_[i]->findChildren<QWidget*>()) {
                        // Strong focus means that both Tab and a click can focus the widget.
                        // Children with a weaker policy are left out, as the Tab key would pass
                        // them by or they are mere parts of another widget.
                        if (child->focusPolicy() == Qt::StrongFocus) {
                            order.push_back(child);
                        }
                    }
                }
                // Nothing was added for this control, so it is a stop itself. That is the case for
                // each control other than the waveform, and for a waveform without a focusable
                // child.
                if (order.size() == before) {
                    order.push_back(controls_[i]);
                }
            }
        }
        return order;
    }

    // Climbs through the parents until it meets a widget listed in controls_, then uses its index
    // to find the template entry. The widget must be a control or lie inside one; for any other
    // the climb ends at null and there is no entry to return.
    const res::ControlTemplate& SpecOf(const QWidget* widget) const {
        // A widget inside a control (the waveform's drawing area) stands for that control.
        while (widget != nullptr &&
               std::find(controls_.begin(), controls_.end(), widget) == controls_.end()) {
            widget = widget->parentWidget();
        }
        const auto at = std::find(controls_.begin(), controls_.end(), widget);
        return MainTemplate().controls[static_cast<std::size_t>(at - controls_.begin())];
    }

    // Compares in template units, so no conversion to pixels is needed. The comparisons are
    // strict, so rectangles that merely touch don't overlap: with p from 10 to 30 and q starting
    // at 30, q.x < p.x + p.cx is 30 < 30, which is false.
    bool TemplateRectsOverlap(const QWidget* a, const QWidget* b) const {
        const res::ControlTemplate& p = SpecOf(a);
        const res::ControlTemplate& q = SpecOf(b);
        return p.x < q.x + q.cx && q.x < p.x + p.cx && p.y < q.y + q.cy && q.y < p.y + p.cy;
    }

    // Lists accessible names, since several tab stops, such as edit fields and the slider, have no
    // caption of their own to tell them apart in a failure message.
    std::string Names(const std::vector<QWidget*>& widgets) const {
        std::string names;
        for (QWidget* widget : widgets) {
            names += " [" + widget->accessibleName().toStdString() + "]";
        }
        return names;
    }

    // The order of these members is the order of construction: platform_ takes events_ and media_,
    // app_ takes the platform, and dlg_ takes both the platform and app_. Destruction runs
    // backwards, so each object outlives those built on it. Moving a line here would break that.
    qt::QtEventLoop events_;
    windowtest::StillMediaBackend media_;
    qt::QtPlatform platform_;
    CMainApp app_;
    CMainDlg dlg_;
    // Null until SetUp has created the window, so neither Control nor Dialog may be called before
    // that.
    qt::QtMainWindowView* window_ = nullptr;
    std::vector<QWidget*> controls_;  // in template order
};

// What the window puts into its fields at start; every control's own text, place, accessible
// role and name are the view's (tests/platform_qt), the tab order per mode is below.
TEST_F(MainWindowTest, FieldsShowWhatTheWindowStartsWith) {
    EXPECT_EQ(Dialog()->windowTitle().toStdString(), "Korvane");
    // The default output paths are expected to lie in the scratch home folder, so the expected
    // texts are built from it and not written out.
    const std::string home = windowtest::ScratchHome().string();
    const std::map<int, std::string> fieldTexts = {
        {res::IDC_START_HOUR, "0"},
        {res::IDC_START_MINUTE, "0"},
        {res::IDC_START_SECOND, "0"},
        {res::IDC_END_HOUR, "0"},
        {res::IDC_END_MINUTE, "0"},
        {res::IDC_END_SECOND, "0"},
        {res::IDC_OUTPUT_FILE, home + "/clip1.wav"},
        {res::IDC_SPLIT_COUNT, "2"},
        {res::IDC_OUTPUT_FOLDER, home + "/"},
        {res::IDC_SPLIT_SECONDS, "60"},
        {res::IDC_TITLE, ""},
        {res::IDC_EACH_SIZE, ""},
    };
    for (const auto& [id, text] : fieldTexts) {
        EXPECT_EQ(TextOf(Control(id)), text) << id;
    }
    // With no file open there is nothing to close. isHidden looks at the widget's own flag, so the
    // answer doesn't depend on whether its parent is on the screen.
    EXPECT_TRUE(Control(res::IDC_CLOSE_FILE)->isHidden());
}

TEST_F(MainWindowTest, ModeRadiosShowTheirControls) {
    auto* startHour = qobject_cast<QLineEdit*>(Control(res::IDC_START_HOUR));
    ASSERT_NE(startHour, nullptr);
    // Any value other than the starting "0" will do: if switching modes reset the field, the check
    // at the end would see it.
    startHour->setText(QStringLiteral("7"));

    // A radio's command runs on every click, the selected one's included.
    for (Mode mode : {Mode::BySample, Mode::BySize, Mode::ByTime, Mode::ByMarks, Mode::ByTime,
                      Mode::BySize, Mode::BySample}) {
        SCOPED_TRACE(NameOf(mode));
        ClickRadio(mode);
        for (Mode radio : {Mode::BySample, Mode::BySize, Mode::ByTime, Mode::ByMarks}) {
            // Checks all four radios after each click, so a second one left checked is noticed as
            // well as the chosen one left unchecked.
            EXPECT_EQ(qobject_cast<QAbstractButton*>(Control(RadioOf(radio)))->isChecked(),
                      radio == mode)
                << NameOf(radio);
        }
        const std::set<int>& shown = ShownIn(mode);
        std::vector<QWidget*> visible;
        for (const res::ControlTemplate& spec : MainTemplate().controls) {
            // IDC_STATIC doesn't name one particular control, so there is no single widget to look
            // up by it; such entries are passed over.
            QWidget* widget = spec.id == res::IDC_STATIC ? nullptr : Control(spec.id);
            if (widget == nullptr) {
                continue;
            }
            // An exact match is wanted: a control missing from the screen fails just as one left
            // over from the previous mode does.
            const bool expected = kAlwaysShown.count(spec.id) != 0 || shown.count(spec.id) != 0;
            EXPECT_EQ(widget->isVisible(), expected) << Describe(spec);
            if (widget->isVisible()) {
                visible.push_back(widget);
            }
        }
        // Controls on the screen cover one another only where their template rectangles do.
        for (std::size_t a = 0; a < visible.size(); ++a) {
            // Starting at a + 1 compares each pair once and never a widget with itself.
            for (std::size_t b = a + 1; b < visible.size(); ++b) {
                if (visible[a]->geometry().intersects(visible[b]->geometry())) {
                    EXPECT_TRUE(TemplateRectsOverlap(visible[a], visible[b]))
                        << visible[a]->accessibleName().toStdString() << " and "
                        << visible[b]->accessibleName().toStdString();
                }
            }
        }
    }
    // Fields keep their text while hidden.
    EXPECT_EQ(startHour->text().toStdString(), "7");
}

// Real key presses need the window to be active, because keyboard focus moves only within the
// active window; hence the wait before the first mode.
TEST_F(MainWindowTest, TabKeyVisitsTheVisibleTabStopsInTemplateOrder) {
    Dialog()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Dialog()));
    for (Mode mode : {Mode::BySample, Mode::BySize, Mode::ByTime}) {
        SCOPED_TRACE(NameOf(mode));
        ClickRadio(mode);
        const std::vector<QWidget*> expected = ExpectedTabOrder();
        ASSERT_FALSE(expected.empty());
        // Focus is put on the first expected stop, so the walk has a known start whatever
        // ClickRadio left focused.
        expected.front()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == expected.front(); }));
        std::vector<QWidget*> visited = {QApplication::focusWidget()};
        // Presses Tab as often as there are stops, which gives one more entry than stops: with A,
        // B and C the visited list is A, B, C, A. The last press shows that the order wraps and
        // has no further stop at its end.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The focused widget is asked for anew at each step, since the previous key has just
            // moved the focus.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.push_back(QApplication::focusWidget());
        }
        std::vector<QWidget*> round = expected;
        round.push_back(expected.front());  // and round again
        EXPECT_EQ(visited, round) << "visited:" << Names(visited) << "\nexpected:" << Names(round);
    }
}

// By sample answers with a box when no file is open; the other two start buttons stay silent. None
// of the three may write a file.
TEST_F(MainWindowTest, StartButtonsWithoutASource) {
    // Has to exist before the click, so that it is already in place when the box opens.
    BoxAnswerer answerer;
    Click(res::IDC_START_BY_SAMPLE);
    ASSERT_TRUE(WaitUntil([&] { return !answerer.Boxes().empty(); }));
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{"Please open a WAV file first!"});

    ClickRadio(Mode::BySize);
    Click(res::IDC_START_BY_SIZE);
    ClickRadio(Mode::ByTime);
    Click(res::IDC_START_BY_TIME);
    // That a box does not appear can't be waited for as a condition, so the test gives one 100 ms
    // to turn up and then checks that the count is still the 1 from before.
    QTest::qWait(100);
    EXPECT_EQ(answerer.Boxes().size(), 1u);
    EXPECT_FALSE(windowtest::AnyMessageBoxVisible());
    std::string left;
    // Collects the paths instead of counting them, so that a failure names the files that were
    // written.
    for (const auto& entry : fs::recursive_directory_iterator(windowtest::ScratchHome())) {
        left += entry.path().string() + "\n";
    }
    EXPECT_TRUE(left.empty()) << left;
}

TEST_F(MainWindowTest, EqualPartsStartWritesThePiecesIntoTheFolderField) {
    // The source and the output have a folder each, so that the count of files at the end sees
    // only what the cut wrote.
    const test::TempFolder source;
    const test::TempFolder output;
    const test::Bytes wav = test::MakeTenSecondWav();
    const fs::path path = source / "Song.wav";
    test::WriteFile(path, wav);

    dlg_.OpenSourceFile(path.string());
    EXPECT_EQ(TextOf(Control(res::IDC_TITLE)), "Song.wav  (00:00:10)");

    ClickRadio(Mode::BySize);
    auto* folder = qobject_cast<QLineEdit*>(Control(res::IDC_OUTPUT_FOLDER));
    ASSERT_NE(folder, nullptr);
    // The field already holds the home folder; with its text selected, the typed path replaces it
    // instead of being added to it.
    folder->selectAll();
    QTest::keyClicks(folder, QString::fromStdString(output.path().string() + "/"));

    BoxAnswerer answerer;
    Click(res::IDC_START_BY_SIZE);
    ASSERT_TRUE(WaitUntil([&] { return !answerer.Boxes().empty(); }));
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{"Splitting is done!"});

    // Two halves of the 1,764,000 sample bytes, each behind its own copy of the header.
    constexpr std::size_t kHalf = 882'000;
    for (std::size_t i = 0; i < 2; ++i) {
        const fs::path piece = output / ("Song_" + std::to_string(i) + ".wav");
        ASSERT_TRUE(fs::exists(piece)) << piece;
        const test::Bytes bytes = test::ReadFile(piece);
        ASSERT_EQ(bytes.size(), 44 + kHalf) << piece;
        // The size at offset 4 of a RIFF file leaves out the 8 bytes of the tag and of the size
        // itself: a piece of 882,044 bytes says 882,036. The size at offset 40 counts the samples
        // alone, 882,000.
        EXPECT_EQ(test::ReadLe32(bytes, 4), bytes.size() - 8);
        EXPECT_EQ(test::ReadLe32(bytes, 40), kHalf);
        // Where this piece's samples begin in the source: 44 for piece 0 and 882,044 for piece 1.
        // The second piece then ends at 1,764,044, the end of the source, so the two together
        // cover it without a gap or an overlap.
        const auto halfStart = static_cast<std::ptrdiff_t>(44 + i * kHalf);
        EXPECT_TRUE(std::equal(bytes.begin() + 44, bytes.end(), wav.begin() + halfStart)) << piece;
    }
    // Exactly two entries: no third piece and no temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(output.path()), fs::directory_iterator()), 2);
}

// Faults of the window as a new user met them, each mended.
// Each mode in turn, a mode left and chosen again among them: a radio the group unchecked is no
// less choosable.
TEST_F(MainWindowTest, AccessibleToggleOnAModeRadioSwitchesTheMode) {
    for (Mode mode : {Mode::BySize, Mode::BySample, Mode::ByTime, Mode::BySize, Mode::BySample}) {
        SCOPED_TRACE(NameOf(mode));
        auto* radio = qobject_cast<QRadioButton*>(Control(RadioOf(mode)));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(radio);
        ASSERT_NE(accessible, nullptr);
        ASSERT_NE(accessible->actionInterface(), nullptr);
        // Runs the action that assistive technology would call, with no mouse or key event, so the
        // mode has to follow the change of the radio and not the click.
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCoreApplication::processEvents();
        EXPECT_TRUE(radio->isChecked());
        for (Mode other : {Mode::BySample, Mode::BySize, Mode::ByTime}) {
            for (int id : ShownIn(other)) {
                // Ids that the chosen mode shows too are skipped: after By size, IDC_OUTPUT_FOLDER
                // is in the by-time set but rightly visible. When other is the mode itself, this
                // leaves nothing to check, so it needs no exception.
                if (kAlwaysShown.count(id) == 0 && ShownIn(mode).count(id) == 0) {
                    EXPECT_FALSE(Control(id)->isVisible()) << id;
                }
            }
        }
        for (int id : ShownIn(mode)) {
            EXPECT_TRUE(Control(id)->isVisible()) << id;
        }
    }
}

TEST_F(MainWindowTest, TheCheckedModeRadioIsATabStopAndArrowsMoveWithinTheGroup) {
    auto* bySample = qobject_cast<QRadioButton*>(Control(res::IDC_MODE_BY_SAMPLE));
    auto* bySize = qobject_cast<QRadioButton*>(Control(res::IDC_MODE_BY_SIZE));
    // The policy is a set of flags and may include focus by click as well, so the Tab flag is
    // masked out and compared alone.
    EXPECT_EQ(bySample->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    EXPECT_NE(bySize->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    Dialog()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Dialog()));
    bySample->setFocus(Qt::TabFocusReason);
    // One arrow key is expected to do three things: check the next radio, move the focus to it and
    // switch the mode, which the visible start button shows.
    QTest::keyClick(bySample, Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_TRUE(bySize->isChecked());
    EXPECT_TRUE(bySize->hasFocus());
    EXPECT_TRUE(Control(res::IDC_START_BY_SIZE)->isVisible());
    // The tab stop has moved along with the check mark, the reverse of the state before the key.
    EXPECT_EQ(bySize->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    EXPECT_NE(bySample->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}

// Enter in any field, and Escape anywhere, never end the window; Escape stops playback; Enter
// presses the focused button (Space plays). Keys reach the widgets as the window system delivers
// them: to the focused one.
TEST_F(MainWindowTest, EnterAndEscapeNeverCloseTheWindowAndEscapeStopsPlayback) {
    // A file has to be open, as the dialog has a player to start and stop only then.
    const test::TempFolder source;
    const fs::path path = source / "Song.wav";
    test::WriteFile(path, test::MakeTenSecondWav());
    dlg_.OpenSourceFile(path.string());
    ASSERT_NE(dlg_.Player(), nullptr);
    Dialog()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Dialog()));

    BoxAnswerer answerer;
    for (Mode mode : {Mode::BySample, Mode::BySize, Mode::ByTime}) {
        SCOPED_TRACE(NameOf(mode));
        ClickRadio(mode);
        // The list is made once the mode has been chosen, so it includes the fields that this mode
        // shows.
        for (QWidget* widget : ExpectedTabOrder()) {
            widget->setFocus(Qt::TabFocusReason);
            const bool button = qobject_cast<QAbstractButton*>(widget) != nullptr;
            // Qt reports the main Return key and the keypad's Enter as two different keys, so both
            // are tried; the keypad one carries its modifier.
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                // Enter on a button, radios included, would run its command and could change the
                // mode or start a cut in the middle of the loop. Escape is still sent to it.
                if (button && key != Qt::Key_Escape) {
                    continue;  // pressed below
                }
                QTest::keyClick(QApplication::focusWidget(), key,
                                key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
                QCoreApplication::processEvents();
                EXPECT_TRUE(Dialog()->isVisible()) << Describe(SpecOf(widget)) << " key " << key;
            }
        }
    }
    EXPECT_TRUE(answerer.Boxes().empty()) << "Enter in a field pressed a button";

    // Enter on the focused Play button plays; Escape in a field stops and leaves the window up.
    ClickRadio(Mode::BySample);
    Control(res::IDC_PLAY)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Must hold before Escape is tried: a player that had not been running would make the check
    // for STATE_STOPPED prove nothing.
    ASSERT_EQ(dlg_.Player()->State(), PlayerState::STATE_RUNNING);
    // Moves the focus off the Play button, so that Escape arrives through an edit field, where it
    // could be swallowed.
    Control(res::IDC_START_HOUR)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg_.Player()->State(), PlayerState::STATE_STOPPED);
    EXPECT_TRUE(Dialog()->isVisible());
}

TEST_F(MainWindowTest, IsANormalTopLevelWindow) {
    // Compares the whole type, so a dialog, whose type includes the window flag plus one more,
    // would fail here.
    EXPECT_EQ(Dialog()->windowType(), Qt::Window);
    EXPECT_EQ(qobject_cast<QDialog*>(Dialog()), nullptr);
    EXPECT_FALSE(Dialog()->isModal());
    EXPECT_EQ(Dialog()->parentWidget(), nullptr);
    // The native window exists because SetUp has shown the widget; the next line needs it.
    ASSERT_NE(Dialog()->windowHandle(), nullptr);
    // A transient parent would tie the window to another one, and the window manager might then
    // keep it above that window or leave it out of the task list.
    EXPECT_EQ(Dialog()->windowHandle()->transientParent(), nullptr);
    EXPECT_FALSE(Dialog()->windowIcon().isNull());
}

TEST_F(MainWindowTest, NoButtonLooksLikeTheDefaultSinceEnterPressesTheFocusedOne) {
    for (auto* button : Dialog()->findChildren<QPushButton*>()) {
        // In a dialog, a button with autoDefault becomes the default when it gets the focus, so
        // each button is asked while it is focused.
        button->setFocus();
        EXPECT_FALSE(button->isDefault()) << button->text().toStdString();
        EXPECT_FALSE(button->autoDefault()) << button->text().toStdString();
    }
}

TEST_F(MainWindowTest, ALongFileNameIsShortenedInTheMiddleAndKeepsTheLength) {
    auto* title = qobject_cast<QLabel*>(Control(res::IDC_TITLE));
    const std::string name =
        "A very long recording of an evening concert in the old town hall, "
        "second half with the encore and the applause at the end.wav";
    // The title as the window shows it for an open source; the tool tip names the whole path.
    title->setToolTip(QString::fromStdString("/music/" + name));
    qt::QtMainWindowView* view = window_;
    // Has the form that an opened file gives the title, two spaces and then the length in
    // brackets, as in "Song.wav  (00:00:10)".
    view->SetText(MainField::Title, name + "  (01:02:03)");
    const QString shown = title->text();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("  (01:02:03)"))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("A very"))) << shown.toStdString();
    // The ellipsis character stands for the part left out. With the start and the end checked
    // above, it must be in the middle.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    // Measured in pixels with the label's own font, since the number of characters says little
    // about the width.
    EXPECT_LE(title->fontMetrics().horizontalAdvance(shown), title->width());
    // The window still knows the whole title.
    EXPECT_EQ(view->Text(MainField::Title), name + "  (01:02:03)");
}

TEST_F(MainWindowTest, ModeRadiosSitInTheMiddleOfTheirFrame) {
    QGroupBox* frame = Dialog()->findChild<QGroupBox*>();
    ASSERT_NE(frame, nullptr);
    // The style alone knows how much room the frame's title takes, so it is asked through the same
    // kind of option that it draws with.
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = frame->title();
    const QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxLabel, frame);
    // The label's rectangle is relative to the frame, so frame->y() is added to compare it with
    // the radios' geometry. A frame at y 10 whose label ends at 15 gives 26, the first row below
    // the title.
    const int top = frame->y() + label.bottom() + 1;
    const int bottom = frame->geometry().bottom();
    for (int id : {res::IDC_MODE_BY_SAMPLE, res::IDC_MODE_BY_SIZE, res::IDC_MODE_BY_TIME}) {
        const QRect radio = Control(id)->geometry();
        EXPECT_GT(radio.top(), top) << id;
        // Compares the space above with the space below. Between 26 and 75, a radio from 41 to 60
        // has 15 on both sides. One pixel lower gives 16 and 14, a difference of 2, which still
        // passes; two pixels lower gives 4 and fails.
        EXPECT_LE(std::abs((radio.top() - top) - (bottom - radio.bottom())), 2) << id;
    }
}

// Pictures of the window in each mode and of the About box, for a person to look at.
TEST_F(MainWindowTest, SavesScreenshotsOfEachModeAndTheAboutBox) {
    const fs::path folder = KORVANE_SCREENSHOT_DIR;
    fs::create_directories(folder);
    for (Mode mode : {Mode::BySample, Mode::BySize, Mode::ByTime, Mode::ByMarks}) {
        ClickRadio(mode);
        // Gives the window time to lay out and paint the new mode before it is grabbed.
        QTest::qWait(20);
        const fs::path file = folder / (std::string("main-") + NameOf(mode) + ".png");
        const QImage image = Dialog()->grab().toImage();
        // grab works in device pixels and size() in logical ones, so this equality expects a
        // device pixel ratio of 1.
        EXPECT_EQ(image.size(), Dialog()->size());
        EXPECT_TRUE(image.save(QString::fromStdString(file.string()))) << file;
    }

    // The About box runs modally: photographed and closed from inside its loop.
    bool saved = false;
    std::string caption;
    // Has to be running before the About command is given, because that call doesn't return until
    // the box has been closed; the timer's ticks arrive inside the box's own loop.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Ticks come before the box is up and possibly after its picture has been taken; both are
        // ignored, so the picture is saved once.
        if (about == nullptr || about == Dialog() || !about->isVisible() || saved) {
            return;
        }
        if (!QTest::qWaitForWindowExposed(about)) {
            return;
        }
        caption = about->windowTitle().toStdString();
        const fs::path file = folder / "about.png";
        saved = about->grab().toImage().save(QString::fromStdString(file.string()));
        // Ends the modal loop, whether or not the picture could be saved, and lets OnSysCommand
        // return.
        about->reject();
    });
    poll.start();
    dlg_.OnSysCommand(res::IDM_ABOUTBOX);
    poll.stop();
    EXPECT_TRUE(saved);
    EXPECT_EQ(caption, "About Korvane");
}

// The whole application: the window runs with the focus on "Open WAV", and its close box ends it
// after the output folder has gone into the settings store.
TEST(MainApplicationTest, RunsTheWindowUntilItsCloseBox) {
    // Doesn't use the fixture, since here the application creates and runs its own window. The
    // test doesn't set the registry key either; the check of the store below shows that the
    // application has done so.
    qt::QtEventLoop events;
    windowtest::StillMediaBackend media;
    qt::QtPlatform platform(events, media);
    CMainApp app(platform.platform());

    std::string focused;
    std::string folderField;
    bool bySampleChecked = false;
    bool closed = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = nullptr;
        // InitInstance hands out no pointer to its window, so it is found among the top-level
        // widgets by its title.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowTitle() == QLatin1String("Korvane") && widget->isVisible()) {
                modal = widget;
            }
        }
        // Waits for the focus as well as for the window, since the focused widget is one of the
        // things to be recorded. After the close, later ticks must not overwrite the results.
        if (closed || modal == nullptr || modal->focusWidget() == nullptr) {
            return;
        }
        focused = TextOf(modal->focusWidget());
        for (auto* radio : modal->findChildren<QRadioButton*>()) {
            if (radio->text() == QLatin1String("By sample")) {
                bySampleChecked = radio->isChecked();
            }
        }
        for (auto* edit : modal->findChildren<QLineEdit*>()) {
            // The test has no access to control ids here, so the field is recognised by the name
            // that a screen reader would say.
            if (edit->accessibleName() == QLatin1String("Output directory")) {
                folderField = edit->text().toStdString();
            }
        }
        closed = true;
        // Sent last, after the texts have been copied into the test's own strings, so that nothing
        // is read from a window that is going away.
        modal->close();
    });
    poll.start();
    // Blocks while the window is open, and so depends on the timer above to close it. False is the
    // expected answer after a finished run.
    EXPECT_FALSE(app.InitInstance());
    poll.stop();

    const std::string home = windowtest::ScratchHome().string();
    EXPECT_TRUE(closed);
    EXPECT_EQ(focused, "Open WAV");
    EXPECT_TRUE(bySampleChecked);
    EXPECT_EQ(folderField, home + "/");
    // A second store with the same key reads the folder back, so the value must have been written
    // by the application. Had it not been, the default "none" would come back.
    qt::QtSettingsStore settings;
    settings.SetRegistryKey("Morrowlake");
    EXPECT_EQ(settings.GetProfileString("Option", "output_folder", "none"), home + "/");
    // The store lies in the scratch settings folder.
    bool inScratch = false;
    // Looks for an entry directly inside a folder named after the registry key, wherever that
    // folder lies below the scratch settings.
    for (const auto& entry : fs::recursive_directory_iterator(windowtest::ScratchSettings())) {
        inScratch = inScratch || entry.path().parent_path().filename() == "Morrowlake";
    }
    EXPECT_TRUE(inScratch);
}

}  // namespace
}  // namespace korvane
