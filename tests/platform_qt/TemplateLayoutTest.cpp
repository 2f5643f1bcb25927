// The main window's controls as the window grows: the left column and the marks beside it share
// the extra width, the waveform takes it all, and nothing that stood apart comes to overlap. And
// the seek slider as assistive technology reads and sets it.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QSlider>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "QtTestSupport.h"
#include "platform/qt/QtMainWindow.h"
#include "res/Resources.h"
#include "tests/support/MainTemplate.h"

namespace korvane::qt {
namespace {

using testing::ProcessEventsUntil;
using testing::RecordingController;

std::vector<QRect> Geometries(const TemplateForm& form) {
    std::vector<QRect> rects;
    for (const QWidget* widget : form.Controls()) {
        rects.push_back(widget->geometry());
    }
    return rects;
}

TEST(MainWindowLayoutTest, AWiderWindowWidensTheLeftColumnAndTheMarksAlike) {
    RecordingController controller;
    QtMainWindowView view(mainwindow::MainTemplate(), controller);
    const TemplateForm& form = view.Form();
    QWidget* host = form.Control(res::IDC_SEEK)->parentWidget();
    view.Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.Widget()));
    const QSize smallest = view.Widget()->size();
    const QSize baseHost = host->size();
    const std::vector<QRect> base = Geometries(form);
    const std::vector<QWidget*> widgets = form.Controls();
    const auto baseOf = [&](int id) {
        for (std::size_t i = 0; i < widgets.size(); ++i) {
            if (widgets[i] == form.Control(id)) {
                return base[i];
            }
        }
        return QRect();
    };

    for (const QSize grow : {QSize(301, 0), QSize(240, 130), QSize(0, 0)}) {
        SCOPED_TRACE(grow.width());
        view.Widget()->resize(smallest + grow);
        ASSERT_TRUE(ProcessEventsUntil([&] { return host->size() == baseHost + grow; }));
        const int wider = grow.width();
        const int half = wider / 2;
        // Each control: how much wider it is and how far right it has moved.
        struct Expected {
            int id;
            int widens;
            int moves;
        };
        const Expected expected[] = {
            {res::IDC_SEEK, half, 0},
            {res::IDC_NAME_TEMPLATE, half, 0},
            {res::IDC_OUTPUT_FOLDER, half, 0},
            {res::IDC_OUTPUT_FILE, half, 0},
            {res::IDC_POSITION, 0, half},
            {res::IDC_BROWSE_FOLDER, 0, half},
            {res::IDC_BROWSE_OUTPUT_FILE, 0, half},
            {res::IDC_HELP, 0, half},
            {res::IDC_HOMEPAGE, 0, half},
            {res::IDC_PLAY, 0, 0},
            {res::IDC_START_BY_SAMPLE, 0, 0},
            {res::IDC_MARKS, wider - half, half},
            {res::IDC_SAVE_MARKS, 0, half},
            {res::IDC_ADD_MARK, 0, half},
            {res::IDC_WAVEFORM, wider, 0},
            {res::IDC_TITLE, wider, 0},
        };
        for (const Expected& e : expected) {
            SCOPED_TRACE(e.id);
            const QRect now = form.Control(e.id)->geometry();
            const QRect was = baseOf(e.id);
            EXPECT_EQ(now.width() - was.width(), e.widens);
            EXPECT_EQ(now.left() - was.left(), e.moves);
        }
        // The marks column ends where the waveform ends, at the window's right margin.
        EXPECT_EQ(form.Control(res::IDC_MARKS)->geometry().right(),
                  form.Control(res::IDC_WAVEFORM)->geometry().right());

        const std::vector<QRect> now = Geometries(form);
        for (std::size_t i = 0; i < now.size(); ++i) {
            EXPECT_TRUE(host->rect().contains(now[i])) << "control " << i << " leaves the window";
            for (std::size_t j = i + 1; j < now.size(); ++j) {
                if (!base[i].intersects(base[j])) {
                    EXPECT_FALSE(now[i].intersects(now[j]))
                        << "controls " << i << " and " << j << " come to overlap";
                }
            }
        }
    }
}

// The slider's value reads as the time the window gives for its position (a plain number while
// it gives none); a value set through assistive technology is a step, seeking as the keys do.
TEST(SeekSliderAccessTest, ItsValueReadsAsATimeAndSettingItSteps) {
    RecordingController controller;
    QtMainWindowView view(mainwindow::MainTemplate(), controller);
    auto* slider = qobject_cast<QSlider*>(view.Form().Control(mainwindow::kSeekSlider));
    ASSERT_NE(slider, nullptr);
    view.SetSeekRange(0, 600);
    view.SetSeekPos(150);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(slider);
    ASSERT_NE(access, nullptr);
    ASSERT_NE(access->valueInterface(), nullptr);
    EXPECT_EQ(access->role(), QAccessible::Slider);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Play position"));
    EXPECT_EQ(access->text(QAccessible::Value), QStringLiteral("150"));

    controller.seekPosText = [](int pos) { return "0:00:" + std::to_string(pos / 10); };
    EXPECT_EQ(access->text(QAccessible::Value), QStringLiteral("0:00:15"));
    EXPECT_EQ(access->text(QAccessible::Description), QStringLiteral("0:00:15"));
    EXPECT_EQ(access->valueInterface()->currentValue().toInt(), 150);
    EXPECT_EQ(access->valueInterface()->maximumValue().toInt(), 600);

    int seenAtStep = -1;
    controller.onSeekStepped = [&] { seenAtStep = view.SeekPos(); };
    for (const auto& [set, lands] : {std::pair{420, 420}, std::pair{900, 600}}) {
        controller.calls.clear();
        access->valueInterface()->setCurrentValue(set);
        EXPECT_EQ(controller.calls, std::vector<std::string>{"OnSeekStepped"});
        EXPECT_EQ(seenAtStep, lands) << "the step is reported once the thumb is there";
    }
    EXPECT_EQ(access->text(QAccessible::Value), QStringLiteral("0:00:60"));
}

}  // namespace
}  // namespace korvane::qt
