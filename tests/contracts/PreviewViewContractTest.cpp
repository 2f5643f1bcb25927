// The preview window's contract, run on the fake window and on the Qt window: placement, full
// screen, showing, activation and what the user's keys, mouse, close box and popup menus hand
// back. User actions are played as the user makes them: the fake's helpers on one side, window
// system events on the other.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/qt/QtPreviewView.h"
#include "tests/contracts/ContractSupport.h"
#include "tests/fakes/FakePreviewViews.h"

namespace korvane {

// GoogleTest finds this by argument-dependent lookup, so it stays in the named namespace; inside
// the anonymous one below it would not be found, and a failed comparison would print less readable
// values.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
// The container, pair and optional printers of GoogleTest reach this for each element, so a failed
// comparison of recorded moves lists points such as "(10, 20)".
void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}

namespace {

// The keys the user holds down and lets go of.
enum class UserKey { Escape, LetterA, Space, Return };

// A menu item as the user sees it: "-" for a separator, the text, then " (grayed)" and
// " (checked)" where they hold.
std::string Shown(bool separator, const std::string& text, bool grayed, bool checked) {
    // A separator wins over everything else: its text and flags are dropped. Otherwise the marks
    // come in a fixed order, so a grayed and checked "Close" gives "Close (grayed) (checked)".
    return separator ? std::string("-")
                     : text + (grayed ? " (grayed)" : "") + (checked ? " (checked)" : "");
}

// Plays the user on the fake views. It shares no base class with QtDriver; the typed tests simply
// call the same member names on both, so a member a test uses has to exist in both with a matching
// signature.
class FakeDriver {
  public:
    PreviewViews& Views() { return views_; }
    // There is no waiting on this side: the fake has to be in its new state as soon as a call
    // returns, and SettlesTo accordingly asks its condition just once.
    void Settle() {}
    bool SettlesTo(const std::function<bool()>& done) { return done(); }

    void PressCloseBox(PreviewView& view) { Fake(view).PressCloseBox(); }
    // The fake knows no held keys: a key comes up once.
    void HoldAndReleaseKey(PreviewView& view, UserKey key, int /*repeats*/) {
        // Only Escape is told apart; the other keys fold into Other, which is the same two-way
        // answer the tests expect from the Qt window.
        Fake(view).ReleaseKey(key == UserKey::Escape ? PreviewKey::Escape : PreviewKey::Other);
    }
    void ClickButton(PreviewView& view, MouseButton button, Point at) {
        Fake(view).ReleaseButton(button, at);
    }
    void MoveMouse(PreviewView& view, Point at) { Fake(view).MoveMouse(at); }
    void Minimize(PreviewView& view) { Fake(view).Minimize(); }

    bool IsMinimized(PreviewView& view) { return Fake(view).minimized; }
    bool IsTopmost(PreviewView& view) { return Fake(view).topmost; }
    bool IsCursorVisible(PreviewView& view) { return Fake(view).cursorVisible; }
    bool IsActive(PreviewView& view) { return views_.active == &view; }

    // Shows the menu and clicks the item with the given text (nothing: dismisses it); the items
    // shown and where, in client pixels, land in shownItems and shownAt.
    std::optional<int> ShowPopupMenuAndClick(PreviewView& view, const std::vector<MenuItem>& items,
                                             Point at, const char* clicked) {
        fakes::FakePreviewView& fake = Fake(view);
        // The answer has to be in place before the menu is asked for. Clearing it first keeps the
        // choice of an earlier call from leaking into a menu that is to be dismissed.
        fake.popupAnswer.reset();
        for (const MenuItem& item : items) {
            // The first item with the text is taken, grayed or not: "Play" sets 13 as the answer
            // although it is grayed, and refusing it is left to the fake's ShowPopupMenu.
            if (clicked != nullptr && item.text == clicked) {
                fake.popupAnswer = item.commandId;
                break;
            }
        }
        // Comparing the count before and after tells whether this call brought up a menu. Without
        // that, an empty item list would report the items of the previous menu.
        const std::size_t before = fake.popups.size();
        const std::optional<int> chosen = view.ShowPopupMenu(items, at);
        shownItems.clear();
        shownAt.reset();
        if (fake.popups.size() > before) {
            for (const MenuItem& item : fake.popups.back()) {
                // Command id 0 alone makes a separator here, so an item {0, "ignored"} is listed
                // as "-" and its text never shows.
                shownItems.push_back(
                    Shown(item.commandId == 0, item.text, item.grayed, item.checked));
            }
            shownAt = fake.popupAt;
        }
        return chosen;
    }
    std::vector<std::string> shownItems;
    std::optional<Point> shownAt;

  private:
    // The cast is unchecked, so the view must be one that views_ created.
    static fakes::FakePreviewView& Fake(PreviewView& view) {
        return static_cast<fakes::FakePreviewView&>(view);
    }
    fakes::FakePreviewViews views_;
};

// Plays the user on the real widgets. Events are sent to the widget or its native window, so what
// a test records has passed through the view's own event handling. Results may arrive later, which
// is why the tests call Settle or SettlesTo before they look.
class QtDriver {
  public:
    PreviewViews& Views() { return views_; }
    void Settle() {
        // The condition never holds, so the events are run for the whole limit rather than until
        // something happens. It suits checks that nothing more arrives.
        contract::RunQtUntil([] { return false; }, 30);
    }
    // Ends as soon as the condition holds; the limit of 3000 only matters on failure. Use it where
    // the window system answers in its own time, as with geometry and activation.
    bool SettlesTo(const std::function<bool()>& done) { return contract::RunQtUntil(done, 3000); }

    // As the window system asks: a close event to the native window.
    void PressCloseBox(PreviewView& view) {
        // sendEvent delivers synchronously, so the event can live on the stack.
        QCloseEvent close;
        QApplication::sendEvent(Window(view), &close);
    }
    // Held down, the key repeats: more presses and releases marked as repeats, then the last
    // release.
    void HoldAndReleaseKey(PreviewView& view, UserKey key, int repeats) {
        const int code = key == UserKey::Escape    ? Qt::Key_Escape
                         : key == UserKey::LetterA ? Qt::Key_A
                         : key == UserKey::Space   ? Qt::Key_Space
                                                   : Qt::Key_Return;
        QWidget* widget = Widget(view);
        // Events go straight to the widget, so the keys arrive whichever widget has the focus. The
        // last constructor argument marks an event as a repeat.
        const auto send = [&](QEvent::Type type, bool autoRepeat) {
            QKeyEvent event(type, code, Qt::NoModifier, QString(), autoRepeat);
            QApplication::sendEvent(widget, &event);
        };
        send(QEvent::KeyPress, false);
        // With two repeats the widget gets three presses and three releases, of which only the
        // final release is not marked as a repeat. A view that ignored the mark would report three
        // keys instead of one.
        for (int i = 0; i < repeats; ++i) {
            send(QEvent::KeyRelease, true);
            send(QEvent::KeyPress, true);
        }
        send(QEvent::KeyRelease, false);
    }
    void ClickButton(PreviewView& view, MouseButton button, Point at) {
        const Qt::MouseButton qtButton = button == MouseButton::Left    ? Qt::LeftButton
                                         : button == MouseButton::Right ? Qt::RightButton
                                                                        : Qt::MiddleButton;
        // Sends both the press and the release, at a point relative to the window's client area;
        // the view reports on the release.
        QTest::mouseClick(Window(view), qtButton, {}, QPoint(at.x, at.y));
    }
    // Through the window system, as the mouse moves with no button down.
    void MoveMouse(PreviewView& view, Point at) {
        QTest::mouseMove(Window(view), QPoint(at.x, at.y));
    }
    void Minimize(PreviewView& view) { Widget(view)->showMinimized(); }

    bool IsMinimized(PreviewView& view) { return Widget(view)->isMinimized(); }
    bool IsTopmost(PreviewView& view) {
        // Reads the flag the widget carries, not how the window system really stacks the windows.
        return Widget(view)->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    }
    bool IsCursorVisible(PreviewView& view) {
        // A hidden cursor is recognised by the blank shape set on the widget; any other shape
        // counts as visible.
        return Widget(view)->cursor().shape() != Qt::BlankCursor;
    }
    bool IsActive(PreviewView& view) { return QApplication::activeWindow() == Widget(view); }

    std::optional<int> ShowPopupMenuAndClick(PreviewView& view, const std::vector<MenuItem>& items,
                                             Point at, const char* clicked) {
        // Cleared before anything else, so that when no menu comes up the test sees no items and
        // no place instead of those of the last call.
        shownItems.clear();
        shownAt.reset();
        QWidget* widget = Widget(view);
        // Waits for the menu; if none comes within a second, there is nothing to answer.
        QTimer poll;
        int polls = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Null when no popup is open and also when the open one is not a menu; both count as
            // "not there yet".
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                if (++polls > 100) {
                    poll.stop();
                }
                return;
            }
            // Stopped before the menu is touched, so that no further tick answers the same menu a
            // second time.
            poll.stop();
            // The menu's position is in screen coordinates; mapped into the widget it can be
            // compared with the client point the test passed in.
            const QPoint corner = widget->mapFromGlobal(menu->pos());
            shownAt = Point{corner.x(), corner.y()};
            QAction* target = nullptr;
            // The items are read before any click, while the menu is still up. The search does not
            // stop at a match, so the last item with the text is clicked, whereas FakeDriver takes
            // the first; item texts in a test should therefore be unique.
            for (QAction* action : menu->actions()) {
                shownItems.push_back(Shown(action->isSeparator(), action->text().toStdString(),
                                           !action->isEnabled(), action->isChecked()));
                if (clicked != nullptr && !action->isSeparator() && action->text() == clicked) {
                    target = action;
                }
            }
            if (target != nullptr) {
                // The click aims at the middle of the item as laid out. The mouse moves there
                // first, as a user's would, so that the menu can take the item as its current one.
                const QPoint middle = menu->actionGeometry(target).center();
                QTest::mouseMove(menu, middle);
                QTest::mouseClick(menu, Qt::LeftButton, {}, middle);
            }
            // An item that takes no click leaves the menu open: the user dismisses it.
            if (menu->isVisible()) {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
            // Still open after Escape, the menu would keep ShowPopupMenu from returning and the
            // test would hang, so the failure is recorded and the menu is closed by force.
            if (menu->isVisible()) {
                ADD_FAILURE() << "the menu stayed open";
                menu->close();
            }
        });
        // Started before the blocking call below; the other way round nobody would be there to
        // answer the menu.
        poll.start(10);
        return view.ShowPopupMenu(items, at);
    }
    std::vector<std::string> shownItems;
    std::optional<Point> shownAt;

  private:
    // The cast is unchecked, so the view must come from this driver's views_.
    static QWidget* Widget(PreviewView& view) {
        return static_cast<qt::QtPreviewView&>(view).Widget();
    }
    static QWindow* Window(PreviewView& view) {
        // Closing and the mouse are played on the native window, one step nearer to the window
        // system than the widget. A widget has no window handle until its native window exists.
        QWidget* widget = Widget(view);
        widget->winId();  // the native window, also before the first show
        return widget->windowHandle();
    }
    qt::QtPreviewViews views_;
};

// Holds one driver and the lists into which the callbacks record. GoogleTest builds a fresh
// fixture for each test, so the records start empty, but views created within one test share them,
// and a record does not say which view it came from.
template <typename Driver>
class PreviewViewContract : public ::testing::Test {
  protected:
    // The callbacks capture the fixture, so a view must not outlive it; tests keep the returned
    // pointer in a local. The default place is 320 wide and 260 high, with its corner at (100,
    // 40).
    std::unique_ptr<PreviewView> Create(const PreviewSpec& spec = {"Video Window",
                                                                   Rect{100, 40, 420, 300}}) {
        PreviewCallbacks callbacks;
        callbacks.closeRequested = [this] { ++closeRequests_; };
        callbacks.keyUp = [this](PreviewKey key) { keys_.push_back(key); };
        callbacks.buttonUp = [this](MouseButton button, Point at) {
            buttons_.emplace_back(button, at);
        };
        callbacks.mouseMoved = [this](Point at) { moves_.push_back(at); };
        return driver_.Views().CreatePreviewView(spec, std::move(callbacks));
    }
    // Settled before it is returned, so that the sizes a test reads next include the frame the
    // shown window really has.
    std::unique_ptr<PreviewView> CreateShown() {
        auto view = Create();
        view->Show(true);
        driver_.Settle();
        return view;
    }
    // The frame's width and height: the outer rectangle less the client area.
    static Point FrameOf(const PreviewView& view) {
        // Only sizes are subtracted, so the result does not depend on where the window stands.
        return Point{view.OuterRect().Width() - view.ClientRect().Width(),
                     view.OuterRect().Height() - view.ClientRect().Height()};
    }
    // Client rectangles start at (0, 0), so the screen's size is moved to that origin. The
    // comparison then holds even for a screen whose own corner lies elsewhere.
    Rect ScreenClient() {
        const Rect screen = driver_.Views().PrimaryScreen();
        return Rect{0, 0, screen.Width(), screen.Height()};
    }

    Driver driver_;
    int closeRequests_ = 0;
    std::vector<PreviewKey> keys_;
    std::vector<std::pair<MouseButton, Point>> buttons_;
    std::vector<Point> moves_;
};

using Drivers = ::testing::Types<FakeDriver, QtDriver>;
// Each test below is compiled and run once per driver. As the fixture is a dependent base class,
// its members have to be reached through this->.
TYPED_TEST_SUITE(PreviewViewContract, Drivers);

// Checks the two stages of a new window: as created, hidden but with its caption and rectangle
// already readable, and then as shown, with the same outer rectangle.
TYPED_TEST(PreviewViewContract, CreatedHiddenWithTheCaptionAndPlaceAskedFor) {
    const Rect screen = this->driver_.Views().PrimaryScreen();
    const Rect work = this->driver_.Views().WorkArea();
    EXPECT_GT(screen.Width(), 0);
    EXPECT_GT(screen.Height(), 0);
    // The work area may equal the screen, but may not stick out on any side.
    EXPECT_TRUE(work.left >= screen.left && work.top >= screen.top && work.right <= screen.right &&
                work.bottom <= screen.bottom);

    // The specs cover a place away from the origin, one at the origin with a caption outside
    // ASCII, and an empty caption on a window of 301 by 301 (30 to 331, 60 to 361).
    const PreviewSpec specs[] = {
        {"Video Window", Rect{100, 5, 420, 245}},
        {"Bände – 夜.avi", Rect{0, 0, 640, 480}},
        {"", Rect{30, 60, 31 + 300, 60 + 301}},
    };
    for (const PreviewSpec& spec : specs) {
        SCOPED_TRACE(spec.caption);
        auto view = this->Create(spec);
        this->driver_.Settle();
        EXPECT_FALSE(view->IsVisible());
        EXPECT_FALSE(view->IsFullScreen());
        EXPECT_EQ(view->Caption(), spec.caption);
        EXPECT_EQ(view->OuterRect(), spec.rect);
        // Shown, the window keeps its place with the window system's real frame.
        view->Show(true);
        this->driver_.Settle();
        EXPECT_TRUE(view->IsVisible());
        EXPECT_EQ(view->OuterRect(), spec.rect);
        // A frame of size zero is allowed, since a window system may draw none; a client area
        // larger than the outer rectangle is not.
        EXPECT_GE(this->FrameOf(*view).x, 0);
        EXPECT_GE(this->FrameOf(*view).y, 0);

        // Captions must come back character for character: the two trailing spaces of the first
        // are kept, and an empty one replaces what was there.
        for (const std::string caption : {"clip.avi  ", "Ä ö ü – ✓", ""}) {
            view->SetCaption(caption);
            EXPECT_EQ(view->Caption(), caption);
        }
        view->Show(false);
        this->driver_.Settle();
        EXPECT_FALSE(view->IsVisible());
    }
}

// Placement keeps the outer rectangle asked for; an empty or inverted one gives an empty client
// area at its left and top, the outer rectangle then being just the frame.
TYPED_TEST(PreviewViewContract, MoveToKeepsTheRectangleAndAnEmptyOneLeavesOnlyTheFrame) {
    // Where empty is set, only the corner, the frame and an empty client area are checked, as the
    // outer rectangle cannot match the one asked for.
    struct Case {
        const char* name;
        Rect asked;
        bool empty;
    };
    // The last case works out in integers: (0 - 5) * 4 / 3 is -20 / 3, which truncates to -6. Its
    // right side lies left of 100 and its bottom of 0 above 5, so it is inverted both ways.
    const Case cases[] = {
        {"ordinary", Rect{50, 60, 450, 360}, false},
        {"one pixel inside", Rect{10, 20, 10 + 400, 20 + 300}, false},
        {"no size", Rect{70, 80, 70, 80}, true},
        {"inverted", Rect{10, 20, 5, 0}, true},
        {"narrower than the frame", Rect{40, 50, 43, 400}, true},
        {"the player's empty start", Rect{100, 5, (0 - 5) * 4 / 3, 0}, true},
    };
    for (const bool shown : {false, true}) {
        auto view = this->Create();
        if (shown) {
            view->Show(true);
        }
        this->driver_.Settle();
        // Measured once, before any move. Every case is held against this value, so a frame that
        // changed with the placement would fail.
        const Point frame = this->FrameOf(*view);
        // The cases run one after another on the same window, so "inverted" starts from a window
        // that "no size" has already shrunk to its frame.
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (shown ? " shown" : " hidden"));
            view->MoveTo(c.asked);
            this->driver_.Settle();
            const Rect outer = view->OuterRect();
            const Rect client = view->ClientRect();
            EXPECT_EQ(outer.left, c.asked.left);
            EXPECT_EQ(outer.top, c.asked.top);
            EXPECT_EQ(client.left, 0);
            EXPECT_EQ(client.top, 0);
            EXPECT_GE(client.Width(), 0);
            EXPECT_GE(client.Height(), 0);
            // Outer less client must still be the frame when the client area is empty, so the
            // outer rectangle never gets smaller than the frame.
            EXPECT_EQ(frame.x, outer.Width() - client.Width());
            EXPECT_EQ(frame.y, outer.Height() - client.Height());
            if (c.empty) {
                // One empty side is enough: "narrower than the frame" asks for 3 by 350, which
                // uses up the width but may leave height.
                EXPECT_TRUE(client.Width() == 0 || client.Height() == 0);
            } else {
                EXPECT_EQ(outer, c.asked);
            }
            // Placing a window neither shows a hidden one nor hides a shown one.
            EXPECT_EQ(view->IsVisible(), shown);
        }
    }
}

// Sizes are given for the client area, so the outer rectangle has to grow by the frame while its
// left and top stay put.
TYPED_TEST(PreviewViewContract, SetClientSizeKeepsTheTopLeftCorner) {
    struct Case {
        int width;
        int height;
        Rect client;
    };
    // Each side is limited to zero on its own: -5 by 10 gives a client area 0 wide and still 10
    // high.
    const Case cases[] = {
        {320, 240, Rect{0, 0, 320, 240}}, {1, 1, Rect{0, 0, 1, 1}},
        {1600, 64, Rect{0, 0, 1600, 64}}, {0, 0, Rect{0, 0, 0, 0}},
        {-5, 10, Rect{0, 0, 0, 10}},
    };
    for (const bool shown : {false, true}) {
        auto view = this->Create();
        if (shown) {
            view->Show(true);
        }
        this->driver_.Settle();
        const Point frame = this->FrameOf(*view);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                         (shown ? " shown" : " hidden"));
            // Puts the window back to a known corner before each size, so that the expected outer
            // rectangle does not depend on the case before.
            view->MoveTo(Rect{100, 40, 420, 300});
            view->SetClientSize(c.width, c.height);
            this->driver_.Settle();
            EXPECT_EQ(view->ClientRect(), c.client);
            const Rect outer = view->OuterRect();
            // For 320 by 240 that is 100 + 320 + frame.x on the right and 40 + 240 + frame.y at
            // the bottom.
            EXPECT_EQ(outer, (Rect{100, 40, 100 + c.client.right + frame.x,
                                   40 + c.client.bottom + frame.y}));
        }
        if (!shown) {
            // The size asked for while hidden is the client's once shown, with the real frame.
            view->SetClientSize(160, 120);
            // The frame reported while hidden may differ from the real one, so here the client
            // size and the corner are fixed and the outer size is left open.
            view->Show(true);
            this->driver_.Settle();
            EXPECT_EQ(view->ClientRect(), (Rect{0, 0, 160, 120}));
            EXPECT_EQ(view->OuterRect().left, 100);
            EXPECT_EQ(view->OuterRect().top, 40);
        }
    }
}

// Full screen covers the primary screen without a frame; placement asked for meanwhile is the
// windowed one, which leaving full screen gives back. Neither way shows or hides the window; a
// hidden one shown afterwards is in its windowed place.
TYPED_TEST(PreviewViewContract, FullScreenCoversThePrimaryScreenAndGivesThePlaceBack) {
    // A case is judged by the outer rectangle in windowedAfter, unless clientAfter is set; then
    // the client size and the old corner are checked instead.
    struct Case {
        const char* name;
        std::function<void(PreviewView&)> meanwhile;  // while full screen
        Rect windowedAfter;                           // nothing asked: the one before
        std::optional<Rect> clientAfter;
        bool shown;
    };
    const Rect before{100, 40, 420, 300};
    // "sized meanwhile" leaves windowedAfter as an empty Rect. It differs from the starting place,
    // so the check against windowedClient further down is skipped for it.
    const Case cases[] = {
        {"shown", [](PreviewView&) {}, before, std::nullopt, true},
        {"hidden", [](PreviewView&) {}, before, std::nullopt, false},
        {"moved meanwhile",
         [](PreviewView& v) {
             v.MoveTo(Rect{200, 90, 600, 400});
         },
         Rect{200, 90, 600, 400}, std::nullopt, true},
        {"sized meanwhile", [](PreviewView& v) { v.SetClientSize(160, 120); }, Rect{},
         Rect{0, 0, 160, 120}, true},
        {"entered twice", [](PreviewView& v) { v.SetFullScreen(true); }, before, std::nullopt,
         true},
        {"hidden meanwhile", [](PreviewView& v) { v.Show(false); }, before, std::nullopt, true},
    };
    // Another window stays shown, as the main window does in the program.
    auto other = this->CreateShown();
    // Taken from the window that stays in its place; each view under test must have this same
    // frame again after leaving full screen.
    const Point frame = this->FrameOf(*other);
    const Rect windowedClient{0, 0, before.Width() - frame.x, before.Height() - frame.y};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = this->Create(PreviewSpec{"full", before});
        view->Show(c.shown);
        this->driver_.Settle();

        view->SetFullScreen(true);
        // The state is asked for at once, without settling: it follows the call, while the
        // geometry may take until the window system has answered.
        EXPECT_TRUE(view->IsFullScreen());
        EXPECT_EQ(view->IsVisible(), c.shown);
        if (c.shown) {
            EXPECT_TRUE(this->driver_.SettlesTo(
                [&] { return view->ClientRect() == this->ScreenClient(); }));
            // Equal to the screen just as the client area is, which leaves no room for a frame.
            EXPECT_EQ(view->OuterRect(), this->driver_.Views().PrimaryScreen());
        }
        c.meanwhile(*view);
        this->driver_.Settle();
        // Read after the case's own step, because "hidden meanwhile" turns a shown window into a
        // hidden one. Leaving full screen is then held against this value and not against c.shown.
        const bool visible = view->IsVisible();
        if (visible) {
            EXPECT_EQ(view->ClientRect(), this->ScreenClient()) << "still full screen";
        }
        EXPECT_TRUE(view->IsFullScreen());

        view->SetFullScreen(false);
        EXPECT_FALSE(view->IsFullScreen());
        EXPECT_EQ(view->IsVisible(), visible);
        // Shown in every case, so that the windowed place is checked with the real frame also for
        // windows that were hidden until now.
        view->Show(true);
        this->driver_.Settle();
        if (c.clientAfter) {
            EXPECT_TRUE(
                this->driver_.SettlesTo([&] { return view->ClientRect() == *c.clientAfter; }));
            EXPECT_EQ(view->OuterRect().left, before.left);
            EXPECT_EQ(view->OuterRect().top, before.top);
        } else {
            EXPECT_TRUE(
                this->driver_.SettlesTo([&] { return view->OuterRect() == c.windowedAfter; }));
        }
        // Where the old place is expected back, the client area must be the 320 by 260 less the
        // frame, not just the outer rectangle the same.
        if (c.windowedAfter == before) {
            EXPECT_EQ(view->ClientRect(), windowedClient);
        }
        EXPECT_EQ(this->FrameOf(*view).x, frame.x);
        EXPECT_EQ(this->FrameOf(*view).y, frame.y);

        // Leaving once more changes nothing.
        const Rect outer = view->OuterRect();
        view->SetFullScreen(false);
        this->driver_.Settle();
        EXPECT_EQ(view->OuterRect(), outer);
        EXPECT_TRUE(view->IsVisible());
    }
}

// Showing restores a minimised window; a full-screen one stays full screen.
TYPED_TEST(PreviewViewContract, ShowRestoresAMinimisedWindowAndKeepsFullScreen) {
    // The flags are applied in a fixed order: full screen first, then minimised, then hidden.
    // "full screen, minimised" is therefore a full-screen window that was minimised, not the
    // reverse.
    struct Case {
        const char* name;
        bool minimised;
        bool fullScreen;
        bool hiddenFirst;
    };
    const Case cases[] = {
        {"hidden", false, false, true},
        {"shown", false, false, false},
        {"minimised", true, false, false},
        {"full screen", false, true, false},
        {"full screen, minimised", true, true, false},
        {"full screen, hidden", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = this->CreateShown();
        // Remembered before any change; for cases without full screen the window must return to
        // exactly this rectangle after being minimised or hidden.
        const Rect windowed = view->OuterRect();
        if (c.fullScreen) {
            view->SetFullScreen(true);
            this->driver_.Settle();
        }
        if (c.minimised) {
            this->driver_.Minimize(*view);
            this->driver_.Settle();
            // Makes sure the window really was minimised; otherwise the check after Show would
            // pass without having tested anything.
            EXPECT_TRUE(this->driver_.IsMinimized(*view));
        }
        if (c.hiddenFirst) {
            view->Show(false);
            this->driver_.Settle();
        }
        view->Show(true);
        this->driver_.Settle();
        EXPECT_TRUE(view->IsVisible());
        EXPECT_FALSE(this->driver_.IsMinimized(*view));
        EXPECT_EQ(view->IsFullScreen(), c.fullScreen);
        if (c.fullScreen) {
            EXPECT_TRUE(this->driver_.SettlesTo(
                [&] { return view->ClientRect() == this->ScreenClient(); }));
        } else {
            EXPECT_EQ(view->OuterRect(), windowed);
        }
        // Hiding has to work from whichever state the case ended in, full screen included.
        view->Show(false);
        this->driver_.Settle();
        EXPECT_FALSE(view->IsVisible());
    }
}

TYPED_TEST(PreviewViewContract, TopmostCursorAndActivation) {
    auto first = this->CreateShown();
    auto second = this->CreateShown();
    // Goes on, off and on again, so both directions are covered. The cursor is switched the
    // opposite way each time, which shows that the two settings do not follow each other.
    for (const bool on : {true, false, true}) {
        first->SetTopmost(on);
        first->SetCursorVisible(!on);
        EXPECT_EQ(this->driver_.IsTopmost(*first), on);
        EXPECT_FALSE(this->driver_.IsTopmost(*second));
        EXPECT_EQ(this->driver_.IsCursorVisible(*first), !on);
        EXPECT_TRUE(this->driver_.IsCursorVisible(*second));
    }
    // Changing the window flags of a Qt widget hides it, so the view has to show it again
    // afterwards; this catches one that does not.
    EXPECT_TRUE(first->IsVisible()) << "topmost or not, still shown";

    struct Step {
        PreviewView* activated;
        PreviewView* active;
    };
    auto hidden = this->Create();
    // The steps build on each other: the last one relies on first being active from the step
    // before, since activating hidden must leave that as it is.
    const Step steps[] = {
        {first.get(), first.get()},
        {second.get(), second.get()},
        {first.get(), first.get()},
        {hidden.get(), first.get()},  // a hidden window is not activated
    };
    for (const Step& step : steps) {
        step.activated->Activate();
        // In the last step this holds at once, as first is already active. The second look after
        // settling is the one that would notice the activation moving away late.
        EXPECT_TRUE(this->driver_.SettlesTo([&] { return this->driver_.IsActive(*step.active); }));
        this->driver_.Settle();
        EXPECT_TRUE(this->driver_.IsActive(*step.active));
    }
}

// A press is only passed on to the callback; the window stays up. The second press shows that the
// first did not use up the close box.
TYPED_TEST(PreviewViewContract, TheCloseBoxOnlyAsks) {
    auto view = this->CreateShown();
    this->driver_.PressCloseBox(*view);
    this->driver_.Settle();
    EXPECT_EQ(this->closeRequests_, 1);
    EXPECT_TRUE(view->IsVisible());
    this->driver_.PressCloseBox(*view);
    this->driver_.Settle();
    EXPECT_EQ(this->closeRequests_, 2);
    EXPECT_TRUE(view->IsVisible());
}

TYPED_TEST(PreviewViewContract, KeysComeUpOnceEachEscapeApart) {
    struct Case {
        UserKey key;
        int repeats;
        PreviewKey comesUp;
    };
    const Case cases[] = {
        {UserKey::Escape, 0, PreviewKey::Escape}, {UserKey::Escape, 5, PreviewKey::Escape},
        {UserKey::LetterA, 0, PreviewKey::Other}, {UserKey::LetterA, 3, PreviewKey::Other},
        {UserKey::Space, 1, PreviewKey::Other},   {UserKey::Return, 0, PreviewKey::Other},
    };
    auto view = this->CreateShown();
    view->Activate();
    this->driver_.Settle();
    for (const Case& c : cases) {
        // Packs key and repeats into one number for the failure message: LetterA is 1, so with
        // three repeats the trace reads 103.
        SCOPED_TRACE(static_cast<int>(c.key) * 100 + c.repeats);
        this->keys_.clear();
        this->driver_.HoldAndReleaseKey(*view, c.key, c.repeats);
        this->driver_.Settle();
        // Compares the whole list, so a second report fails as much as a wrong key. Escape with 5
        // repeats sends six releases to the Qt window and must still give one entry.
        EXPECT_EQ(this->keys_, std::vector<PreviewKey>{c.comesUp});
    }
    EXPECT_EQ(this->closeRequests_, 0) << "Escape does not close the window";
    EXPECT_TRUE(view->IsVisible());
}

TYPED_TEST(PreviewViewContract, MouseButtonsAndMovesComeWithTheClientPoint) {
    struct Case {
        MouseButton button;
        Point at;
    };
    const Case cases[] = {
        {MouseButton::Left, Point{7, 9}},
        {MouseButton::Right, Point{0, 1}},  // QTest takes (0, 0) for the middle
        {MouseButton::Middle, Point{159, 119}},
        {MouseButton::Left, Point{80, 60}},
    };
    auto view = this->CreateShown();
    // Fixes the client area so that the points are known to be inside: (159, 119) is its last
    // pixel.
    view->SetClientSize(160, 120);
    this->driver_.Settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        this->buttons_.clear();
        this->driver_.ClickButton(*view, c.button, c.at);
        this->driver_.Settle();
        // Ends the test on failure, because front() on an empty vector below would be undefined.
        ASSERT_EQ(this->buttons_.size(), 1u);
        EXPECT_EQ(this->buttons_.front().first, c.button);
        EXPECT_EQ(this->buttons_.front().second, c.at);
    }
    // With no button down, each move reports where the mouse is.
    this->moves_.clear();
    const std::vector<Point> path = {Point{10, 20}, Point{11, 20}, Point{150, 100}, Point{1, 0}};
    for (const Point at : path) {
        // Settled after each move, so that every position is delivered before the next one is
        // made.
        this->driver_.MoveMouse(*view, at);
        this->driver_.Settle();
    }
    // Order and number both count: the single pixel from (10, 20) to (11, 20) has to be reported,
    // and no point twice.
    EXPECT_EQ(this->moves_, path);
    EXPECT_EQ(this->closeRequests_, 0);
    EXPECT_TRUE(this->keys_.empty());
}

// The menu shows its items as given (id 0: a separator), and hands back the id of the item
// clicked; a grayed item takes no click, and a dismissed menu gives nothing.
TYPED_TEST(PreviewViewContract, PopupMenuShowsTheItemsAndGivesTheChoice) {
    // The fields are the command id, the text, grayed and checked. The second separator carries a
    // text to show that id 0 decides and the text is not displayed.
    const std::vector<MenuItem> items = {
        {11, "Full screen", false, true},
        {12, "Normal size", false, false},
        {0, "", false, false},
        {13, "Play", true, false},
        {14, "Stop", false, false},
        {0, "ignored", false, false},
        {15, "Close", true, true},
    };
    const std::vector<std::string> shown = {"Full screen (checked)",   "Normal size", "-",
                                            "Play (grayed)",           "Stop",        "-",
                                            "Close (grayed) (checked)"};
    // An empty chosen stands for no choice, whether the menu was dismissed or the item clicked was
    // grayed.
    struct Case {
        const char* clicked;
        std::optional<int> chosen;
    };
    const Case cases[] = {
        {"Stop", 14},
        {"Full screen", 11},
        {"Normal size", 12},
        {nullptr, std::nullopt},  // dismissed
        {"Play", std::nullopt},   // grayed
        {"Close", std::nullopt},  // grayed, though checked
    };
    auto view = this->CreateShown();
    // Keeps the menu's point (30, 40) inside the client area.
    view->SetClientSize(320, 240);
    this->driver_.Settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked != nullptr ? c.clicked : "dismissed");
        EXPECT_EQ(this->driver_.ShowPopupMenuAndClick(*view, items, Point{30, 40}, c.clicked),
                  c.chosen);
        // Compared in every case, also when nothing is chosen, so the items must come up the same
        // each time the menu is opened.
        EXPECT_EQ(this->driver_.shownItems, shown);
        EXPECT_EQ(this->driver_.shownAt, (std::optional<Point>{Point{30, 40}}));
        this->driver_.Settle();
    }
    // No items: no menu.
    EXPECT_EQ(this->driver_.ShowPopupMenuAndClick(*view, {}, Point{30, 40}, nullptr), std::nullopt);
    // Tells an absent menu from a dismissed one: both give no choice, but only a menu that was
    // shown leaves a place behind.
    EXPECT_FALSE(this->driver_.shownAt.has_value());
    EXPECT_TRUE(view->IsVisible());
}

}  // namespace
}  // namespace korvane
