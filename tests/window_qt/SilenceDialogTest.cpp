// The real "Find silences" dialog on the offscreen display, driven by its controller and by the
// keyboard alone: values typed into the focused boxes, Tab between them, Enter for OK and Escape
// for Cancel; and what assistive technology reads of its controls.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtSilenceDialogView.h"
#include "tests/engine/SampleFixtures.h"
#include "tests/window_qt/WindowQtSupport.h"
#include "ui/SilenceFinder.h"

namespace korvane {
namespace {

constexpr std::uint32_t kRate = 8000;

// One second tones with gaps of 1.5, 3 and 0.6 s between them.
test::Bytes ToneWav() {
    test::Channels values(1);
    // The lengths decide the counts expected below: 1.5 and 3 s make the first 2 gaps, and 0.6 s
    // joins them once the minimum is 0.5.
    for (const auto& [seconds, tone] : std::vector<std::pair<double, bool>>{{1.0, true},
                                                                            {1.5, false},
                                                                            {1.0, true},
                                                                            {3.0, false},
                                                                            {1.0, true},
                                                                            {0.6, false},
                                                                            {1.0, true}}) {
        // The 0.6 s gap becomes 4800 frames. f restarts with each part, so a tone begins at phase
        // zero; its peak of 0.5, about -6 dB, stays well above a -40 dB threshold, while gaps are
        // exact zeros.
        for (int f = 0; f < static_cast<int>(seconds * kRate); ++f) {
            values[0].push_back(tone ? 0.5 * std::sin(2 * std::numbers::pi * 440.0 * f / kRate)
                                     : 0.0);
        }
    }
    return test::MakeSampleWav(test::PcmFormat{1, kRate, 16, 1}, values);
}

// Waits up to 500 times 10 ms, about 5 s. qWait runs the event loop, so the dialog can react
// meanwhile. The last call of done counts a condition met during the final wait, so done must bear
// being called again after it has returned true.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) {
        QTest::qWait(10);
    }
    return done();
}

// Records what the finder's callbacks bring: accepted_ keeps the cuts of each call, closed_ counts
// the closings. finder_ is declared after the platform it uses, so it is destroyed before it.
class SilenceDialogTest : public ::testing::Test {
  protected:
    void Open() {
        const test::Bytes wav = ToneWav();
        SilenceFinderCallbacks callbacks;
        callbacks.accepted = [this](const std::vector<Mark>& cuts) { accepted_.push_back(cuts); };
        callbacks.closed = [this] { ++closed_; };
        finder_ = std::make_unique<CSilenceFinder>(
            platform_.platform(), nullptr,
            SilenceFinderSource{std::make_shared<MemorySource>(wav), test::LayoutOf(wav),
                                static_cast<std::int64_t>(wav.size()), nullptr},
            callbacks);
    }
    // Searches by title among the visible top-level windows and gives null while there is none,
    // which lets the tests poll it until the dialog appears.
    QDialog* Dialog() const {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(top);
                dialog != nullptr && dialog->isVisible() &&
                dialog->windowTitle().toStdString() == kSilenceDialogTitle) {
                return dialog;
            }
        }
        return nullptr;
    }
    static void TypeIntoFocus(const char* text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // Selects the old value so that the typed keys replace it; otherwise they would be added
        // to it.
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus, text);
    }

    qt::QtEventLoop events_;
    windowtest::StillMediaBackend media_;
    qt::QtPlatform platform_{events_, media_};
    std::unique_ptr<CSilenceFinder> finder_;
    std::vector<std::vector<Mark>> accepted_;
    int closed_ = 0;
};

TEST_F(SilenceDialogTest, EveryControlHasItsAccessibleName) {
    Open();
    QDialog* dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = Dialog()) != nullptr; }));
    std::set<std::string> names;
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(dialog);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->text(QAccessible::Name).toStdString(), kSilenceDialogTitle);
    // Walks the accessibility tree with a stack, from the dialog down through all children. The
    // set merges equal names, so a count of 1 below means present, not unique.
    std::vector<QAccessibleInterface*> pending{top};
    while (!pending.empty()) {
        QAccessibleInterface* node = pending.back();
        pending.pop_back();
        names.insert(node->text(QAccessible::Name).toStdString());
        for (int i = 0; i < node->childCount(); ++i) {
            pending.push_back(node->child(i));
        }
    }
    for (const std::string_view name :
         {kSilenceThresholdName, kSilenceMinimumName, kSilenceCutAtName, kSilenceStatusName,
          kSilenceOkName, kSilenceCancelName}) {
        EXPECT_TRUE(names.count(std::string(name)) == 1) << name;
    }
}

TEST_F(SilenceDialogTest, TypedValuesRecountAndEnterHandsTheCuts) {
    Open();
    QDialog* dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = Dialog()) != nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() != nullptr; }));
    // Looks the status up by its accessible name on each poll and reads its text as a Qt property,
    // so the test needs no widget class. A missing status counts as not yet.
    auto statusIs = [dialog](const char* text) {
        return WaitFor([&] {
            for (QWidget* widget : dialog->findChildren<QWidget*>()) {
                QAccessibleInterface* info = QAccessible::queryAccessibleInterface(widget);
                if (info != nullptr &&
                    info->text(QAccessible::Name).toStdString() == kSilenceStatusName) {
                    return widget->property("text").toString().toStdString() == text;
                }
            }
            return false;
        });
    };
    EXPECT_TRUE(statusIs("2 gaps found"));
    // The focus starts on the threshold; Tab goes on to the shortest silence.
    TypeIntoFocus("-40");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->accessibleName().toStdString(), kSilenceMinimumName);
    TypeIntoFocus("0.5");
    // Waiting for the new count before Enter makes sure that the 0.5 s minimum has taken effect,
    // so that the accepted cuts include the 0.6 s gap.
    EXPECT_TRUE(statusIs("3 gaps found"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return closed_ == 1; }));
    ASSERT_EQ(accepted_.size(), 1U);
    ASSERT_EQ(accepted_[0].size(), 3U);
    // Labels number the cuts from 1, so the third and last is "3".
    EXPECT_EQ(accepted_[0][0].label, "1");
    EXPECT_EQ(accepted_[0][2].label, "3");
    EXPECT_FALSE(dialog->isVisible());
    // The options are read after the dialog has closed, which works because finder_ still holds
    // the finder.
    EXPECT_EQ(finder_->Options().thresholdDb, -40.0);
}

TEST_F(SilenceDialogTest, EscapeClosesWithoutCuts) {
    Open();
    QDialog* dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = Dialog()) != nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() != nullptr; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Once closed has been reported, an empty accepted_ shows that Escape handed over nothing, not
    // merely that the answer was still on its way.
    ASSERT_TRUE(WaitFor([&] { return closed_ == 1; }));
    EXPECT_TRUE(accepted_.empty());
    EXPECT_FALSE(dialog->isVisible());
    finder_.reset();  // the window drops it from closed
}

}  // namespace
}  // namespace korvane
