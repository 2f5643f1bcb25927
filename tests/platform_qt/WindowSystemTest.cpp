/*
 * Drives a QtWindowSystem through its message-style calls and checks what reaches the handler.
 * Windows come from the fixture's Create, and what they receive is logged by the RecordingHandler,
 * which the tests query by message id. Posted messages and timer ticks arrive only while the event
 * loop runs, so tests pump it with ProcessEventsUntil before reading the log. Destroy, close,
 * mouse and key messages are expected in the log as soon as the call that causes them returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <thread>

#include "QtTestSupport.h"
#include "platform/qt/QtWindowSystem.h"
#include "res/Resources.h"

namespace korvane::qt {
namespace {

using testing::ProcessEventsUntil;
using testing::RecordingHandler;

class WindowSystemTest : public ::testing::Test {
  protected:
    // The rectangle holds left, top, right and bottom, so this window is 320 by 240 with its
    // corner at (100, 5). It starts hidden; tests that need it on screen show it themselves.
    WindowHandle Create() {
        TopLevelWindowSpec spec;
        spec.caption = "Video Window";
        spec.rect = Rect{100, 5, 420, 245};
        spec.iconId = res::IDR_MAINFRAME;
        spec.blackBackground = true;
        return windows_.CreateTopLevelWindow(spec, handler_);
    }

    QtWindowSystem windows_;
    RecordingHandler handler_;
};

TEST_F(WindowSystemTest, MessagesPostedFromAnotherThreadArriveInOrderOnThisThread) {
    const WindowHandle window = Create();
    ASSERT_TRUE(windows_.IsWindow(window));
    constexpr int kCount = 200;
    std::atomic<int> accepted = 0;
    std::thread poster([&] {
        for (int i = 0; i < kCount; ++i) {
            accepted += windows_.PostMessage(window, Message{WM_GRAPHNOTIFY, 0, i}) ? 1 : 0;
        }
    });
    // Joining first means all 200 posts are done while this thread has not yet run its loop. The
    // check for an empty log then cannot race with the poster, and it proves that posting only
    // queues.
    poster.join();
    EXPECT_EQ(accepted, kCount);
    EXPECT_TRUE(handler_.Of(WM_GRAPHNOTIFY).empty());  // nothing before the event loop runs
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return handler_.Of(WM_GRAPHNOTIFY).size() == static_cast<std::size_t>(kCount); }));
    const auto received = handler_.Of(WM_GRAPHNOTIFY);
    for (int i = 0; i < kCount; ++i) {
        // lParam carries the loop index, so finding i at place i among exactly 200 entries rules
        // out loss, duplicates and reordering at once.
        EXPECT_EQ(received[static_cast<std::size_t>(i)].message.lParam, i);
        EXPECT_EQ(received[static_cast<std::size_t>(i)].thread, std::this_thread::get_id());
        EXPECT_EQ(received[static_cast<std::size_t>(i)].window, window);
    }
}

TEST_F(WindowSystemTest, DestroyingAWindowDropsItsQueueAndTimers) {
    const WindowHandle window = Create();
    // A message is queued and a short timer started before the window goes, so that both are
    // pending when it is destroyed.
    ASSERT_TRUE(windows_.PostMessage(window, Message{WM_POSITIONTICK, 0, 0}));
    windows_.SetTimer(window, 2, 1);
    windows_.DestroyWindow(window);
    // WM_DESTROY is already logged here, without the event loop having run.
    EXPECT_EQ(handler_.Of(WM_DESTROY).size(), 1u);
    EXPECT_FALSE(windows_.IsWindow(window));
    EXPECT_FALSE(windows_.PostMessage(window, Message{WM_POSITIONTICK, 0, 0}));
    // The condition never holds, so this pumps events until the time limit. A leftover message or
    // timer would have ample time to show up.
    ProcessEventsUntil([] { return false; }, 50);
    EXPECT_TRUE(handler_.Of(WM_POSITIONTICK).empty());
    EXPECT_TRUE(handler_.Of(WM_TIMER).empty());
    // A new window never gets the old handle.
    EXPECT_NE(Create(), window);
}

TEST_F(WindowSystemTest, TimersFireByIdUntilKilled) {
    const WindowHandle window = Create();
    windows_.SetTimer(window, 2, 5);
    windows_.SetTimer(window, 1, 5);
    // The hook runs while a message is being handled, so timer 1 is killed from inside its own
    // first tick while timer 2 goes on.
    handler_.reply = [&](const testing::Received& entry) -> std::intptr_t {
        // Killing a timer from its own tick is allowed.
        if (entry.message.id == WM_TIMER && entry.message.wParam == 1) {
            windows_.KillTimer(window, 1);
        }
        return 0;
    };
    // Both timers have the same interval, so waiting for three ticks of timer 2 also gives timer 1
    // time to repeat if the kill had not worked.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        std::size_t ticks = 0;
        for (const auto& entry : handler_.Of(WM_TIMER)) {
            ticks += entry.message.wParam == 2 ? 1 : 0;
        }
        return ticks >= 3;
    }));
    std::size_t ones = 0;
    for (const auto& entry : handler_.Of(WM_TIMER)) {
        EXPECT_EQ(entry.window, window);
        ones += entry.message.wParam == 1 ? 1 : 0;
    }
    // Exactly one: zero would mean that timer 1 never fired, two or more that it outlived its
    // kill.
    EXPECT_EQ(ones, 1u);
    windows_.KillTimer(window, 2);
    // The total is taken after the kill and compared again after more pumping, so a late tick of
    // either timer would show as growth.
    const std::size_t total = handler_.Of(WM_TIMER).size();
    ProcessEventsUntil([] { return false; }, 30);
    EXPECT_EQ(handler_.Of(WM_TIMER).size(), total);
}

TEST_F(WindowSystemTest, TopLevelWindowPlacementCaptionAndInput) {
    const WindowHandle window = Create();
    QWidget* widget = windows_.Widget(window);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(WidgetFromHandle(window), widget);
    EXPECT_FALSE(windows_.IsWindowVisible(window));  // created hidden
    EXPECT_EQ(windows_.GetWindowText(window), "Video Window");
    windows_.SetWindowText(window, "clip.avi");
    EXPECT_EQ(windows_.GetWindowText(window), "clip.avi");
    EXPECT_FALSE(widget->windowIcon().isNull());

    Rect rect;
    ASSERT_TRUE(windows_.GetWindowRect(window, rect));
    EXPECT_EQ(rect, (Rect{100, 5, 420, 245}));
    // Right 5 lies left of 10 and bottom 0 above 20, so the plain differences would be -5 and -20;
    // both are expected to become 0.
    windows_.MoveWindow(window, Rect{10, 20, 5, 0});  // inverted: no size, kept in place
    ASSERT_TRUE(windows_.GetClientRect(window, rect));
    EXPECT_EQ(rect, (Rect{0, 0, 0, 0}));

    // A real size again, 400 by 300, so that the click at (7, 9) further down lands inside the
    // window.
    windows_.MoveWindow(window, Rect{50, 60, 450, 360});
    windows_.ShowWindow(window, ShowCommand::ShowNormal);
    EXPECT_TRUE(windows_.IsWindowVisible(window));
    ASSERT_TRUE(windows_.GetWindowRect(window, rect));
    EXPECT_EQ(rect, (Rect{50, 60, 450, 360}));

    widget->close();  // asks only
    EXPECT_EQ(handler_.Of(WM_CLOSE).size(), 1u);
    EXPECT_TRUE(windows_.IsWindowVisible(window));

    QTest::mouseClick(widget, Qt::RightButton, {}, QPoint(7, 9));
    const auto ups = handler_.Of(WM_RBUTTONUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups.front().message.lParam, MakePointParam(7, 9));
    // x fills the low 16 bits and y the high ones. The -1 must be cut to 0xFFFF before it is
    // combined, or its sign bits would overwrite the y of 2.
    EXPECT_EQ(MakePointParam(-1, 2), (2 << 16) | 0xFFFF);
    QTest::keyClick(widget, Qt::Key_Escape);
    const auto keys = handler_.Of(WM_KEYUP);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.front().message.wParam, VK_ESCAPE);
}

TEST_F(WindowSystemTest, PopupMenuPostsTheChosenCommand) {
    const WindowHandle window = Create();
    windows_.ShowWindow(window, ShowCommand::Show);
    // Each entry gives command, text, grayed and checked. Command 0 with no text becomes a
    // separator.
    const std::vector<MenuItemState> items = {
        {res::ID_PREVIEW_FULL_SCREEN, "Full screen", false, true},
        {0, "", false, false},
        {res::ID_PREVIEW_PLAY, "Play", true, false},
        {res::ID_PREVIEW_STOP, "Stop", false, false},
    };
    QStringList shown;
    // TrackPopupMenu returns only once the menu is closed, so the answer has to be queued
    // beforehand. The zero timer fires inside the menu's own event loop, notes the entries, makes
    // "Stop" the active one and presses Return. Without it the call below would wait for a user.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text()) +
                         (action->isEnabled() ? QString() : QStringLiteral(" (grayed)")) +
                         (action->isChecked() ? QStringLiteral(" (checked)") : QString());
            if (action->text() == QStringLiteral("Stop")) {
                menu->setActiveAction(action);
            }
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The choice comes back twice: as the return value here, and as a WM_COMMAND that arrives once
    // the loop runs.
    EXPECT_EQ(windows_.TrackPopupMenu(window, items, 3, 4), res::ID_PREVIEW_STOP);
    EXPECT_EQ(shown, (QStringList{"Full screen (checked)", "-", "Play (grayed)", "Stop"}));
    EXPECT_TRUE(handler_.Of(WM_COMMAND).empty());  // posted, not sent
    ASSERT_TRUE(ProcessEventsUntil([&] { return !handler_.Of(WM_COMMAND).empty(); }));
    EXPECT_EQ(handler_.Of(WM_COMMAND).front().message.wParam, MakeCommand(res::ID_PREVIEW_STOP));
}

// ShowCursor returns the new count, which goes 0, -1, -2, -1, 0 here. Hides and shows must
// balance: after two hides the blank override cursor is gone only when the second show brings the
// count back to 0.
TEST_F(WindowSystemTest, CursorCountHidesBelowZero) {
    EXPECT_EQ(windows_.ShowCursor(false), -1);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    EXPECT_EQ(windows_.ShowCursor(false), -2);
    EXPECT_EQ(windows_.ShowCursor(true), -1);
    EXPECT_EQ(windows_.ShowCursor(true), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    const std::uint32_t first = windows_.TickCount();
    EXPECT_GE(windows_.TickCount(), first);
}

}  // namespace
}  // namespace korvane::qt
