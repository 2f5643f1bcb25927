#include "platform/qt/QtWindowSystem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "platform/qt/QtIcons.h"

namespace korvane::qt {

namespace {

QtWindowSystem* g_windowSystem = nullptr;

Rect ToRect(const QRect& r) {
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

std::uintptr_t MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    std::uintptr_t state = 0;
    if (buttons & Qt::LeftButton)
        state |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        state |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        state |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        state |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        state |= MK_CONTROL;
    return state;
}

// Requests a WM_PAINT whenever the native window is exposed.
class ExposureWatch : public QObject {
  public:
    ExposureWatch(QtWindowSystem& system, WindowHandle window) : system_(system), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            auto* nativeWindow = qobject_cast<QWindow*>(watched);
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

// A top-level window whose user actions go to its MessageHandler as numbered messages. Closing it
// only asks: the handler decides what happens.
class TopLevelWindow : public QWidget {
  public:
    explicit TopLevelWindow(QtWindowSystem& system)
        : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
          system_(system) {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }
    void SetHandle(WindowHandle window) { window_ = window; }

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        system_.Send(window_, Message{WM_CLOSE, 0, 0});
    }
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        system_.OnShown(window_);
        system_.WatchExposure(window_);
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        system_.Send(window_, Message{WM_SIZE, isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED,
                                      MakePointParam(width(), height())});
    }
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        const QPoint origin = mapToGlobal(QPoint(0, 0));
        system_.Send(window_, Message{WM_MOVE, 0, MakePointParam(origin.x(), origin.y())});
    }
    void mouseMoveEvent(QMouseEvent* event) override { Mouse(WM_MOUSEMOVE, event); }
    void mousePressEvent(QMouseEvent* event) override {
        switch (event->button()) {
            case Qt::LeftButton:
                Mouse(WM_LBUTTONDOWN, event);
                break;
            case Qt::RightButton:
                Mouse(WM_RBUTTONDOWN, event);
                break;
            case Qt::MiddleButton:
                Mouse(WM_MBUTTONDOWN, event);
                break;
            default:
                break;
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        switch (event->button()) {
            case Qt::LeftButton:
                Mouse(WM_LBUTTONUP, event);
                break;
            case Qt::RightButton:
                Mouse(WM_RBUTTONUP, event);
                break;
            case Qt::MiddleButton:
                Mouse(WM_MBUTTONUP, event);
                break;
            default:
                break;
        }
    }
    void keyPressEvent(QKeyEvent* event) override { Key(WM_KEYDOWN, event); }
    void keyReleaseEvent(QKeyEvent* event) override {
        if (!event->isAutoRepeat()) {
            Key(WM_KEYUP, event);
        }
    }

  private:
    void Mouse(unsigned message, QMouseEvent* event) {
        const QPoint point = event->position().toPoint();
        system_.Send(window_, Message{message, MouseKeyState(event->buttons(), event->modifiers()),
                                      MakePointParam(point.x(), point.y())});
    }
    void Key(unsigned message, QKeyEvent* event) {
        const unsigned key = VirtualKeyOf(event->key());
        if (key == 0) {
            event->ignore();
            return;
        }
        system_.Send(window_, Message{message, key, 1});
    }

    QtWindowSystem& system_;
    WindowHandle window_ = kNoWindow;
};

}  // namespace

QWidget* WidgetFromHandle(WindowHandle window) {
    return g_windowSystem != nullptr ? g_windowSystem->Widget(window) : nullptr;
}

std::intptr_t MakePointParam(int x, int y) {
    const auto low = static_cast<std::uint32_t>(static_cast<std::uint16_t>(x));
    const auto high = static_cast<std::uint32_t>(static_cast<std::uint16_t>(y));
    return static_cast<std::intptr_t>((high << 16) | low);
}

unsigned VirtualKeyOf(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 0x41 + static_cast<unsigned>(qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 0x30 + static_cast<unsigned>(qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return 0x70 + static_cast<unsigned>(qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Backspace:
            return 0x08;
        case Qt::Key_Tab:
            return 0x09;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 0x0D;
        case Qt::Key_Shift:
            return 0x10;
        case Qt::Key_Control:
            return 0x11;
        case Qt::Key_Alt:
            return 0x12;
        case Qt::Key_Pause:
            return 0x13;
        case Qt::Key_Space:
            return 0x20;
        case Qt::Key_PageUp:
            return 0x21;
        case Qt::Key_PageDown:
            return 0x22;
        case Qt::Key_End:
            return 0x23;
        case Qt::Key_Home:
            return 0x24;
        case Qt::Key_Left:
            return 0x25;
        case Qt::Key_Up:
            return 0x26;
        case Qt::Key_Right:
            return 0x27;
        case Qt::Key_Down:
            return 0x28;
        case Qt::Key_Insert:
            return 0x2D;
        case Qt::Key_Delete:
            return 0x2E;
        default:
            return 0;
    }
}

QtWindowSystem::QtWindowSystem() {
    clock_.start();
    g_windowSystem = this;
}

QtWindowSystem::~QtWindowSystem() {
    if (g_windowSystem == this) {
        g_windowSystem = nullptr;
    }
    std::vector<WindowHandle> handles;
    for (const auto& [handle, entry] : entries_) {
        handles.push_back(handle);
    }
    for (WindowHandle handle : handles) {
        DropEntry(handle);
    }
    for (QPointer<QWidget>& widget : doomed_) {
        delete widget.data();
    }
    retiredTimers_.clear();
    while (cursorCount_ < 0) {
        ShowCursor(true);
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
    std::lock_guard lock(liveMutex_);
    live_.insert(handle);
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
    {
        std::lock_guard lock(liveMutex_);
        live_.erase(window);
    }
    Entry entry = std::move(it->second);
    entries_.erase(it);
    for (auto& [id, timer] : entry.timers) {
        RetireTimer(std::move(timer));
    }
    entry.exposureWatch.reset();
    if (entry.ownsWidget && entry.widget) {
        entry.widget->hide();
        entry.widget->deleteLater();
        doomed_.push_back(entry.widget);
    }
    std::erase_if(doomed_, [](const QPointer<QWidget>& widget) { return widget.isNull(); });
}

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

void QtWindowSystem::Deliver(WindowHandle window, const Message& message) {
    Send(window, message);
}

void QtWindowSystem::RequestPaint(WindowHandle window) {
    Entry* entry = Find(window);
    if (entry == nullptr || entry->paintPending) {
        return;
    }
    entry->paintPending = true;
    QMetaObject::invokeMethod(
        &dispatcher_, [this, window] { DeliverPaint(window); }, Qt::QueuedConnection);
}

void QtWindowSystem::FlushPaint(WindowHandle window) {
    Entry* entry = Find(window);
    if (entry != nullptr && entry->paintPending) {
        DeliverPaint(window);
    }
}

void QtWindowSystem::DeliverPaint(WindowHandle window) {
    Entry* entry = Find(window);
    if (entry == nullptr || !entry->paintPending) {
        return;
    }
    entry->paintPending = false;
    Send(window, Message{WM_PAINT, 0, 0});
}

void QtWindowSystem::WatchExposure(WindowHandle window) {
    Entry* entry = Find(window);
    if (entry == nullptr || entry->exposureWatch) {
        return;
    }
    QWindow* nativeWindow = entry->widget->windowHandle();
    if (nativeWindow == nullptr) {
        return;
    }
    entry->exposureWatch = std::make_unique<ExposureWatch>(*this, window);
    nativeWindow->installEventFilter(entry->exposureWatch.get());
    if (nativeWindow->isExposed()) {
        RequestPaint(window);
    }
}

WindowHandle QtWindowSystem::CreateTopLevelWindow(const TopLevelWindowSpec& spec,
                                                  MessageHandler& handler) {
    auto* widget = new TopLevelWindow(*this);
    widget->setWindowTitle(QString::fromStdString(spec.caption));
    if (spec.iconId != 0) {
        widget->setWindowIcon(IconFromResource(spec.iconId));
    }
    if (spec.blackBackground) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, Qt::black);
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
    const WindowHandle handle = Register(widget, handler);
    entries_[handle].ownsWidget = true;
    widget->SetHandle(handle);
    MoveWindow(handle, spec.rect);
    return handle;
}

void QtWindowSystem::DestroyWindow(WindowHandle window) {
    Entry* entry = Find(window);
    if (entry == nullptr || !entry->ownsWidget) {
        return;  // dialogs end through EndDialog
    }
    Send(window, Message{WM_DESTROY, 0, 0});
    DropEntry(window);
}

bool QtWindowSystem::IsWindow(WindowHandle window) const {
    return Find(window) != nullptr;
}

bool QtWindowSystem::PostMessage(WindowHandle window, const Message& message) {
    {
        std::lock_guard lock(liveMutex_);
        if (!live_.contains(window)) {
            return false;
        }
    }
    // Queued onto the dispatcher's thread; the handle is looked up again on delivery, so a message
    // for a window destroyed in between is dropped.
    QMetaObject::invokeMethod(
        &dispatcher_, [this, window, message] { Deliver(window, message); }, Qt::QueuedConnection);
    return true;
}

void QtWindowSystem::SetTimer(WindowHandle window, unsigned id, unsigned periodMs) {
    Entry* entry = Find(window);
    if (entry == nullptr) {
        return;
    }
    std::unique_ptr<QTimer>& timer = entry->timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, &dispatcher_, [this, window, id] {
            retiredTimers_.clear();  // none of them is running now
            Send(window, Message{WM_TIMER, id, 0});
        });
    }
    timer->start(static_cast<int>(std::min<unsigned>(periodMs, 0x7FFFFFFF)));
}

void QtWindowSystem::KillTimer(WindowHandle window, unsigned id) {
    Entry* entry = Find(window);
    if (entry == nullptr) {
        return;
    }
    auto it = entry->timers.find(id);
    if (it != entry->timers.end()) {
        RetireTimer(std::move(it->second));
        entry->timers.erase(it);
    }
}

void QtWindowSystem::RetireTimer(std::unique_ptr<QTimer> timer) {
    // Not deleted at once: this may run inside the timer's own timeout.
    timer->stop();
    retiredTimers_.push_back(std::move(timer));
}

void QtWindowSystem::ShowWindow(WindowHandle window, ShowCommand command) {
    QWidget* widget = Widget(window);
    if (widget == nullptr) {
        return;
    }
    switch (command) {
        case ShowCommand::Hide:
            widget->hide();
            break;
        case ShowCommand::ShowNormal:
            widget->showNormal();
            break;
        case ShowCommand::Show:
            widget->show();
            break;
    }
}

bool QtWindowSystem::IsWindowVisible(WindowHandle window) const {
    const QWidget* widget = Widget(window);
    return widget != nullptr && widget->isVisible();
}

void QtWindowSystem::SetWindowText(WindowHandle window, std::string_view text) {
    if (QWidget* widget = Widget(window)) {
        widget->setWindowTitle(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
}

std::string QtWindowSystem::GetWindowText(WindowHandle window) const {
    const QWidget* widget = Widget(window);
    return widget != nullptr ? widget->windowTitle().toStdString() : std::string();
}

QMargins QtWindowSystem::EstimatedFrameMargins() const {
    for (const auto& [handle, entry] : entries_) {
        if (entry.widget && entry.widget->isVisible() && entry.widget->windowHandle() != nullptr) {
            const QMargins margins = entry.widget->windowHandle()->frameMargins();
            if (!margins.isNull()) {
                return margins;
            }
        }
    }
    const QStyle* style = QApplication::style();
    const int frame = style != nullptr ? style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth) : 4;
    const int caption = style != nullptr ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 23;
    return QMargins(frame, frame + caption, frame, frame);
}

QMargins QtWindowSystem::FrameMargins(const QWidget* widget) const {
    if (widget->windowHandle() != nullptr) {
        const QMargins margins = widget->windowHandle()->frameMargins();
        if (!margins.isNull()) {
            return margins;
        }
    }
    return EstimatedFrameMargins();
}

bool QtWindowSystem::GetWindowRect(WindowHandle window, Rect& rect) const {
    const QWidget* widget = Widget(window);
    if (widget == nullptr) {
        return false;
    }
    rect = ToRect(widget->geometry().marginsAdded(FrameMargins(widget)));
    return true;
}

bool QtWindowSystem::GetClientRect(WindowHandle window, Rect& rect) const {
    const QWidget* widget = Widget(window);
    if (widget == nullptr) {
        return false;
    }
    rect = Rect{0, 0, widget->width(), widget->height()};
    return true;
}

void QtWindowSystem::OnShown(WindowHandle window) {
    Entry* entry = Find(window);
    if (entry == nullptr || !entry->placedUnshown) {
        return;
    }
    const Rect rect = *entry->placedUnshown;
    entry->placedUnshown.reset();
    MoveWindow(window, rect);
}

void QtWindowSystem::MoveWindow(WindowHandle window, const Rect& rect) {
    Entry* entry = Find(window);
    if (entry == nullptr) {
        return;
    }
    QWidget* widget = entry->widget;
    if (entry->ownsWidget && !widget->isVisible()) {
        entry->placedUnshown = rect;
    }
    // An empty or inverted rectangle gives a window of no size at its left and top.
    const QMargins margins = FrameMargins(widget);
    const int width = std::max(0, rect.Width() - margins.left() - margins.right());
    const int height = std::max(0, rect.Height() - margins.top() - margins.bottom());
    widget->setGeometry(rect.left + margins.left(), rect.top + margins.top(), width, height);
}

void QtWindowSystem::SetTopmost(WindowHandle window, bool topmost) {
    QWidget* widget = Widget(window);
    if (widget == nullptr) {
        return;
    }
    const Qt::WindowFlags flags = topmost ? widget->windowFlags() | Qt::WindowStaysOnTopHint
                                          : widget->windowFlags() & ~Qt::WindowStaysOnTopHint;
    if (flags == widget->windowFlags()) {
        return;
    }
    if (QWindow* nativeWindow = widget->windowHandle()) {
        // Changing the flags of the widget would hide and re-create its native window.
        widget->overrideWindowFlags(flags);
        nativeWindow->setFlags(flags);
    } else {
        widget->setWindowFlags(flags);
    }
}

void QtWindowSystem::UpdateWindow(WindowHandle window) {
    if (QWidget* widget = Widget(window)) {
        FlushPaint(window);
        if (Widget(window) != nullptr && widget->isVisible()) {
            widget->repaint();
        }
    }
}

void QtWindowSystem::InvalidateWindow(WindowHandle window, bool /*erase*/) {
    if (QWidget* widget = Widget(window)) {
        widget->update();
        RequestPaint(window);
    }
}

void QtWindowSystem::SetForegroundWindow(WindowHandle window) {
    if (QWidget* widget = Widget(window)) {
        widget->raise();
        widget->activateWindow();
    }
}

void QtWindowSystem::SetFocus(WindowHandle window) {
    if (QWidget* widget = Widget(window)) {
        widget->setFocus(Qt::OtherFocusReason);
    }
}

Rect QtWindowSystem::WorkArea() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? ToRect(screen->availableGeometry()) : Rect{};
}

Rect QtWindowSystem::ScreenRect() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? ToRect(screen->geometry()) : Rect{};
}

int QtWindowSystem::FrameWidth() const {
    return EstimatedFrameMargins().left();
}

int QtWindowSystem::FrameHeight() const {
    return EstimatedFrameMargins().bottom();
}

int QtWindowSystem::CaptionHeight() const {
    const QMargins margins = EstimatedFrameMargins();
    return margins.top() - margins.bottom();
}

int QtWindowSystem::ShowCursor(bool show) {
    const int before = cursorCount_;
    cursorCount_ += show ? 1 : -1;
    if (before >= 0 && cursorCount_ < 0) {
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    } else if (before < 0 && cursorCount_ >= 0) {
        QGuiApplication::restoreOverrideCursor();
    }
    return cursorCount_;
}

std::uint32_t QtWindowSystem::TickCount() const {
    return static_cast<std::uint32_t>(clock_.elapsed());
}

unsigned QtWindowSystem::TrackPopupMenu(WindowHandle window,
                                        const std::vector<MenuItemState>& items, int x, int y) {
    QWidget* widget = Widget(window);
    if (widget == nullptr || items.empty()) {
        return 0;
    }
    QMenu menu(widget);
    std::vector<std::pair<QAction*, unsigned>> actions;
    for (const MenuItemState& item : items) {
        if (item.commandId == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        action->setEnabled(!item.grayed);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        actions.emplace_back(action, item.commandId);
    }
    const QAction* chosen = menu.exec(widget->mapToGlobal(QPoint(x, y)));
    for (const auto& [action, commandId] : actions) {
        if (action == chosen) {
            PostMessage(window, Message{WM_COMMAND, MakeCommand(static_cast<int>(commandId)), 0});
            return commandId;
        }
    }
    return 0;
}

}  // namespace korvane::qt
