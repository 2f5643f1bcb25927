/*
 * Gives widgets numeric handles and passes messages to the handler registered with each. A paint
 * goes from ExposureWatch or a caller to RequestPaint, which queues DeliverPaint on the event loop
 * to send WM_PAINT; FlushPaint delivers it without the wait. Handles are looked up afresh at each
 * stage, because a window can disappear while a request waits or a handler runs.
 */
#include "platform/qt/QtWindowSystem.h"

#include <QWindow>

#include "platform/qt/QtPreviewView.h"

namespace korvane::qt {

namespace {

QtWindowSystem* g_windowSystem = nullptr;

// QRect's right() is the last column inside, so left plus width is used: left 10 and width 100
// give 110, not 109.
Rect ToRect(const QRect& r) {
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Requests a WM_PAINT whenever the native window is exposed.
class ExposureWatch : public QObject {
  public:
    ExposureWatch(QtWindowSystem& system, WindowHandle window) : system_(system), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            auto* nativeWindow = qobject_cast<QWindow*>(watched);
            // Qt also sends Expose when a window stops being exposed, hence the test.
            if (nativeWindow != nullptr && nativeWindow->isExposed()) {
                system_.RequestPaint(window_);
            }
        }
        return false;
    }

  private:
    QtWindowSystem& system_;
    WindowHandle window_;
};

}  // namespace

QWidget* WidgetFromHandle(WindowHandle window) {
    return g_windowSystem != nullptr ? g_windowSystem->Widget(window) : nullptr;
}

QtWindowSystem::QtWindowSystem() {
    g_windowSystem = this;
}

QtWindowSystem::~QtWindowSystem() {
    // A later QtWindowSystem may have taken over the global, which must then stay as it is.
    if (g_windowSystem == this) {
        g_windowSystem = nullptr;
    }
    while (!entries_.empty()) {
        DropEntry(entries_.begin()->first);
    }
}

QWidget* QtWindowSystem::Widget(WindowHandle window) const {
    const Entry* entry = Find(window);
    return entry != nullptr ? entry->widget.data() : nullptr;
}

WindowHandle QtWindowSystem::HandleOf(const QWidget* widget) const {
    for (const auto& [handle, entry] : entries_) {
        if (entry.widget == widget) {
            return handle;
        }
    }
    return kNoWindow;
}

WindowHandle QtWindowSystem::Register(QWidget* widget, MessageHandler& handler) {
    const WindowHandle handle = nextHandle_++;
    Entry& entry = entries_[handle];
    entry.widget = widget;
    entry.handler = &handler;
    return handle;
}

void QtWindowSystem::Unregister(WindowHandle window) {
    DropEntry(window);
}

void QtWindowSystem::DropEntry(WindowHandle window) {
    auto it = entries_.find(window);
    if (it == entries_.end()) {
        return;
    }
    // Taken out of the map first, so the handle is already unknown while the watch is destroyed.
    Entry entry = std::move(it->second);
    entries_.erase(it);
    entry.exposureWatch.reset();
}

// An entry whose widget was deleted counts as missing, though it stays in the map until dropped.
QtWindowSystem::Entry* QtWindowSystem::Find(WindowHandle window) {
    auto it = entries_.find(window);
    return it == entries_.end() || it->second.widget.isNull() ? nullptr : &it->second;
}

const QtWindowSystem::Entry* QtWindowSystem::Find(WindowHandle window) const {
    auto it = entries_.find(window);
    return it == entries_.end() || it->second.widget.isNull() ? nullptr : &it->second;
}

std::intptr_t QtWindowSystem::Send(WindowHandle window, const Message& message) {
    Entry* entry = Find(window);
    if (entry == nullptr || entry->handler == nullptr) {
        return 0;
    }
    return entry->handler->HandleMessage(window, message);
}

void QtWindowSystem::RequestPaint(WindowHandle window) {
    Entry* entry = Find(window);
    if (entry == nullptr || entry->paintPending) {
        return;
    }
    entry->paintPending = true;
    // Captures the handle rather than the entry, which may be gone when the call runs. Qt discards
    // calls still queued when dispatcher_ is destroyed.
    QMetaObject::invokeMethod(
        &dispatcher_, [this, window] { DeliverPaint(window); }, Qt::QueuedConnection);
}

void QtWindowSystem::FlushPaint(WindowHandle window) {
    Entry* entry = Find(window);
    if (entry != nullptr && entry->paintPending) {
        DeliverPaint(window);
    }
}

// After a FlushPaint the queued call still arrives, finds paintPending false and does nothing.
void QtWindowSystem::DeliverPaint(WindowHandle window) {
    Entry* entry = Find(window);
    if (entry == nullptr || !entry->paintPending) {
        return;
    }
    // Cleared before sending, so a paint requested by the handler is queued anew. The entry is not
    // touched afterwards, as the handler may unregister the window.
    entry->paintPending = false;
    Send(window, Message{WM_PAINT, 0, 0});
}

void QtWindowSystem::WatchExposure(WindowHandle window) {
    Entry* entry = Find(window);
    if (entry == nullptr || entry->exposureWatch) {
        return;
    }
    QWindow* nativeWindow = entry->widget->windowHandle();
    // A widget has no native window until Qt creates one; the call then changes nothing and can be
    // repeated later.
    if (nativeWindow == nullptr) {
        return;
    }
    entry->exposureWatch = std::make_unique<ExposureWatch>(*this, window);
    nativeWindow->installEventFilter(entry->exposureWatch.get());
    // A window already on screen may have had its Expose event, so a paint is requested here.
    if (nativeWindow->isExposed()) {
        RequestPaint(window);
    }
}

QMargins QtWindowSystem::FrameMargins(const QWidget* widget) const {
    return FrameMarginsOf(widget);
}

bool QtWindowSystem::GetWindowRect(WindowHandle window, Rect& rect) const {
    const QWidget* widget = Widget(window);
    if (widget == nullptr) {
        return false;
    }
    rect = ToRect(widget->geometry().marginsAdded(FrameMargins(widget)));
    return true;
}

void QtWindowSystem::UpdateWindow(WindowHandle window) {
    if (QWidget* widget = Widget(window)) {
        FlushPaint(window);
        // The handler may have removed the window during the flush, so the handle is looked up
        // again before widget is used.
        if (Widget(window) != nullptr && widget->isVisible()) {
            widget->repaint();
        }
    }
}

}  // namespace korvane::qt
