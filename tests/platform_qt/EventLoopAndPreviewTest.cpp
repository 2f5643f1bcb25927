// Qt's event loop (timers, calls posted from other threads) and the preview window on the
// offscreen display.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <thread>
#include <vector>

#include "QtTestSupport.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtPreviewView.h"
#include "res/Resources.h"

namespace korvane::qt {
namespace {

using testing::ProcessEventsUntil;

// The poster thread is joined before this thread handles events, so all 200 calls are waiting at
// once and ran is filled by this thread alone, which is why it needs no lock. Each call carries
// its own i, so the stored numbers show the order of running.
TEST(QtEventLoopTest, CallsPostedFromAnotherThreadRunInOrderOnThisThread) {
    QtEventLoop loop;
    constexpr int kCount = 200;
    std::vector<std::pair<int, std::thread::id>> ran;
    std::thread poster([&] {
        for (int i = 0; i < kCount; ++i) {
            loop.Post([&ran, i] { ran.emplace_back(i, std::this_thread::get_id()); });
        }
    });
    poster.join();
    EXPECT_TRUE(ran.empty());  // nothing before the event loop runs
    ASSERT_TRUE(ProcessEventsUntil([&] { return ran.size() == static_cast<std::size_t>(kCount); }));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(ran[static_cast<std::size_t>(i)].first, i);
        EXPECT_EQ(ran[static_cast<std::size_t>(i)].second, std::this_thread::get_id());
    }
}

TEST(QtEventLoopTest, TimersTickUntilStoppedEvenFromTheirOwnTick) {
    QtEventLoop loop;
    int ones = 0;
    int twos = 0;
    TimerId first = 0;
    // The callback captures first by reference, because the id is known only after StartTimer has
    // returned. By the first tick, which comes from the event loop, the assignment is done.
    first = loop.StartTimer(5, [&] {
        ++ones;
        loop.StopTimer(first);  // stopping a timer from its own tick is allowed
    });
    const TimerId second = loop.StartTimer(5, [&] { ++twos; });
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    // Both timers have the same 5 ms interval, so by the third tick of the second one the first
    // would have ticked again had its stop not worked.
    ASSERT_TRUE(ProcessEventsUntil([&] { return twos >= 3; }));
    EXPECT_EQ(ones, 1);
    loop.StopTimer(second);
    loop.StopTimer(second);  // twice, and unknown ids, are ignored
    loop.StopTimer(0);
    const int total = twos;
    // The condition never holds, so the helper simply lets events run for its whole time limit,
    // long enough for a timer that still lived to change the count.
    ProcessEventsUntil([] { return false; }, 30);
    EXPECT_EQ(twos, total);
    // Two readings may fall in the same millisecond, so the clock is asked not to go back rather
    // than to advance.
    const std::uint64_t now = loop.NowMs();
    EXPECT_GE(loop.NowMs(), now);
}

TEST(QtEventLoopTest, CallsPostedBeforeTheLoopGoesAreDropped) {
    int ran = 0;
    {
        QtEventLoop loop;
        loop.Post([&] { ++ran; });
    }
    // The loop object is gone by now, with its call still waiting. The counter lives outside the
    // inner scope, so a call that did run would be counted here instead of touching a dead
    // variable.
    ProcessEventsUntil([] { return false; }, 30);
    EXPECT_EQ(ran, 0);
}

// Until a window manager has framed the shown window: a place read before that lacks the frame.
// The xcb runs of these tests go through run_under_openbox.py; offscreen, windows have no frame.
bool FramedByTheWindowManager(const QWidget* widget) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return true;
    }
    // windowHandle() is null until the native window exists, so the widget must have been shown
    // first. On a timeout the result is false, and callers assert it before they read a place.
    return ProcessEventsUntil([widget] { return !widget->windowHandle()->frameMargins().isNull(); },
                              20000);
}

class QtPreviewViewTest : public ::testing::Test {
  protected:
    // Rect holds left, top, right and bottom, so this window is 320 by 240. The callbacks write
    // into the fixture, which outlives the view each test keeps in a local variable.
    std::unique_ptr<PreviewView> Create() {
        PreviewCallbacks callbacks;
        callbacks.closeRequested = [this] { ++closeRequests; };
        callbacks.keyUp = [this](PreviewKey key) { keys.push_back(key); };
        callbacks.buttonUp = [this](MouseButton button, Point at) { ups.emplace_back(button, at); };
        return views.CreatePreviewView(PreviewSpec{"Video Window", Rect{100, 5, 420, 245}},
                                       std::move(callbacks));
    }

    QtPreviewViews views;
    int closeRequests = 0;
    std::vector<PreviewKey> keys;
    std::vector<std::pair<MouseButton, Point>> ups;
};

TEST_F(QtPreviewViewTest, PlacementCaptionAndInput) {
    auto view = Create();
    auto* qtView = static_cast<QtPreviewView*>(view.get());
    QWidget* widget = qtView->Widget();
    EXPECT_FALSE(view->IsVisible());  // created hidden
    EXPECT_EQ(view->Caption(), "Video Window");
    view->SetCaption("clip.avi");
    EXPECT_EQ(view->Caption(), "clip.avi");
    EXPECT_FALSE(widget->windowIcon().isNull());
    EXPECT_EQ(widget->palette().color(QPalette::Window), QColor(Qt::black));

    EXPECT_EQ(view->OuterRect(), (Rect{100, 5, 420, 245}));
    // Right 5 lies left of 10 and bottom 0 lies above 20, so both sides would be negative. The
    // client area must come out empty, not with a negative size.
    view->MoveTo(Rect{10, 20, 5, 0});  // inverted: no size, kept in place
    EXPECT_EQ(view->ClientRect(), (Rect{0, 0, 0, 0}));

    view->MoveTo(Rect{50, 60, 450, 360});
    view->Show(true);
    EXPECT_TRUE(view->IsVisible());
    EXPECT_EQ(view->OuterRect(), (Rect{50, 60, 450, 360}));
    // The window was 400 by 300 at 50,60. Setting the client size must move the right and bottom
    // edges alone, so left and top are checked again below.
    view->SetClientSize(320, 240);
    EXPECT_EQ(view->ClientRect(), (Rect{0, 0, 320, 240}));
    EXPECT_EQ(view->OuterRect().left, 50);
    EXPECT_EQ(view->OuterRect().top, 60);

    widget->close();  // asks only
    EXPECT_EQ(closeRequests, 1);
    EXPECT_TRUE(view->IsVisible());

    // A click is a press and a release, yet one entry is expected: the view reports the release,
    // with the position in the widget's own coordinates.
    QTest::mouseClick(widget, Qt::RightButton, {}, QPoint(7, 9));
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups.front().first, MouseButton::Right);
    EXPECT_EQ(ups.front().second, (Point{7, 9}));
    QTest::keyClick(widget, Qt::Key_Escape);
    QTest::keyClick(widget, Qt::Key_A);
    EXPECT_EQ(keys, (std::vector<PreviewKey>{PreviewKey::Escape, PreviewKey::Other}));

    view->SetTopmost(true);
    EXPECT_TRUE(widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    view->SetTopmost(false);
    EXPECT_FALSE(widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    view->SetCursorVisible(false);
    EXPECT_EQ(widget->cursor().shape(), Qt::BlankCursor);
    view->SetCursorVisible(true);
    EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(QtPreviewViewTest, PopupMenuAnswersTheChosenCommand) {
    auto view = Create();
    view->Show(true);
    // The two flags are grayed and checked, in that order, as the expected texts at the end show.
    // The entry with id 0 and an empty text becomes a separator.
    const std::vector<MenuItem> items = {
        {res::ID_PREVIEW_FULL_SCREEN, "Full screen", false, true},
        {0, "", false, false},
        {res::ID_PREVIEW_PLAY, "Play", true, false},
        {res::ID_PREVIEW_STOP, "Stop", false, false},
    };
    QStringList shown;
    // ShowPopupMenu does not return until the menu closes, so the code that answers it is queued
    // first and runs inside the menu's own event loop.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            // One string is built for each action, with its state as a suffix, so a single list
            // comparison covers order, text, separator, grayed and checked.
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text()) +
                         (action->isEnabled() ? QString() : QStringLiteral(" (grayed)")) +
                         (action->isChecked() ? QStringLiteral(" (checked)") : QString());
            // Making Stop the active action is what lets the Return key below choose it. The key
            // is sent after the loop, once every action has been recorded.
            if (action->text() == QStringLiteral("Stop")) {
                menu->setActiveAction(action);
            }
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    EXPECT_EQ(view->ShowPopupMenu(items, Point{3, 4}), std::optional<int>(res::ID_PREVIEW_STOP));
    EXPECT_EQ(shown, (QStringList{"Full screen (checked)", "-", "Play (grayed)", "Stop"}));
}

TEST_F(QtPreviewViewTest, FramesArePaintedScaledIntoTheVideoRectangleOnBlack) {
    auto view = Create();
    auto* qtView = static_cast<QtPreviewView*>(view.get());
    view->SetClientSize(160, 120);
    view->Show(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(qtView->Widget()));
    // No sizing border.
    EXPECT_EQ(qtView->Widget()->minimumSize(), QSize(160, 120));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(qtView->Widget()->maximumSize(), QSize(160, 120));

    // Two by two pixels, blue green red x, with a padded stride; lent for the call only.
    std::vector<std::uint8_t> pixels = {0,   0, 255, 0, 0, 0, 255, 0, 9, 9, 0, 0,
                                        255, 0, 0,   0, 0, 0, 255, 0, 9, 9, 9, 9};
    // Each row is 12 bytes: two pixels of 4 bytes and 4 bytes of padding. The top row is red, red
    // and the bottom row blue, red. Reading the rows without the padding would shift the second
    // one and spoil its colours.
    view->ShowFrame(VideoFrame{VideoSize{2, 2}, 12, pixels});
    // The buffer is cleared before the window is grabbed, so the red found below must come from
    // the view's own copy of the frame.
    pixels.assign(pixels.size(), 0);
    const QImage whole = qtView->Widget()->grab().toImage();
    EXPECT_EQ(whole.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(whole.pixelColor(150, 110), QColor(Qt::red));

    // The rectangle is 80 by 60, so each source pixel covers 40 by 30. Point 50,80 is 10 right and
    // 50 down from its corner, which is column 0, row 1: the blue pixel.
    view->SetVideoRect(Rect{40, 30, 120, 90});
    const QImage placed = qtView->Widget()->grab().toImage();
    EXPECT_EQ(placed.pixelColor(50, 40), QColor(Qt::red));
    EXPECT_EQ(placed.pixelColor(110, 40), QColor(Qt::red));
    EXPECT_EQ(placed.pixelColor(50, 80), QColor(Qt::blue));
    // Right and bottom are exclusive. The picture covers x 40 to 119, so 39 and 120 are the
    // nearest columns outside it, and y 95 lies below its end at 90.
    for (const QPoint outside : {QPoint(5, 5), QPoint(39, 60), QPoint(120, 60), QPoint(80, 95)}) {
        EXPECT_EQ(placed.pixelColor(outside), QColor(Qt::black))
            << outside.x() << "," << outside.y();
    }
}

TEST_F(QtPreviewViewTest, FullScreenLiftsTheFixedSizeAndGivesItBack) {
    auto view = Create();
    auto* qtView = static_cast<QtPreviewView*>(view.get());
    view->SetClientSize(160, 120);
    view->Show(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(qtView->Widget()));
    ASSERT_TRUE(FramedByTheWindowManager(qtView->Widget()));
    // Taken once the frame is known, since the outer rectangle includes it. MoveTo gets the same
    // value back later, and the client area must then be 160 by 120 again.
    const Rect outer = view->OuterRect();

    view->SetFullScreen(true);
    EXPECT_TRUE(view->IsFullScreen());
    const Rect screen = views.PrimaryScreen();
    // The window system may resize the window later than the call, so the size is awaited. It can
    // reach the screen's size only if the fixed 160 by 120 limit was lifted.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return view->ClientRect() == Rect{0, 0, screen.Width(), screen.Height()};
    }));

    view->SetFullScreen(false);
    view->MoveTo(outer);
    EXPECT_FALSE(view->IsFullScreen());
    ASSERT_TRUE(ProcessEventsUntil([&] { return view->OuterRect() == outer; }));
    EXPECT_EQ(view->ClientRect(), (Rect{0, 0, 160, 120}));
    EXPECT_EQ(qtView->Widget()->maximumSize(), QSize(160, 120));
}

// Leaving full screen gives the window its windowed size and place back, and keeps them once the
// window system has settled: a window manager restores the frame in its own time, and a place
// taken before that came out a few pixels short. Run offscreen and, through
// run_under_openbox.py, under a real window manager; several rounds, as the fault came and went.
TEST_F(QtPreviewViewTest, LeavingFullScreenGivesTheWindowedSizeBackAndKeepsIt) {
    auto view = Create();
    auto* qtView = static_cast<QtPreviewView*>(view.get());
    view->SetClientSize(320, 240);
    view->Show(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(qtView->Widget()));
    ASSERT_TRUE(ProcessEventsUntil([&] { return view->ClientRect() == Rect{0, 0, 320, 240}; }));
    ASSERT_TRUE(FramedByTheWindowManager(qtView->Widget()));
    // Read once, before the first round, and compared in every round, so a shift of a few pixels
    // that adds up from round to round is caught too.
    const Rect outer = view->OuterRect();
    const Rect screen = views.PrimaryScreen();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        view->SetFullScreen(true);
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return view->ClientRect() == Rect{0, 0, screen.Width(), screen.Height()};
        }));
        view->SetFullScreen(false);
        EXPECT_FALSE(view->IsFullScreen());
        // No MoveTo follows here, unlike in the test above: the view itself has to bring back both
        // the size and the place.
        EXPECT_TRUE(ProcessEventsUntil([&] {
            return view->ClientRect() == Rect{0, 0, 320, 240} && view->OuterRect() == outer;
        }));
        // qWait keeps handling events, so a late move or resize by the window manager arrives
        // before the second look at the same values.
        QTest::qWait(500);
        const Rect client = view->ClientRect();
        EXPECT_EQ(client, (Rect{0, 0, 320, 240})) << client.Width() << "x" << client.Height();
        EXPECT_EQ(view->OuterRect(), outer);
        EXPECT_EQ(qtView->Widget()->maximumSize(), QSize(320, 240));
    }
}

}  // namespace
}  // namespace korvane::qt
