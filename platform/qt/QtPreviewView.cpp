#include "platform/qt/QtPreviewView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "platform/DialogTemplate.h"
#include "platform/qt/QtIcons.h"
#include "platform/qt/QtStacking.h"

namespace korvane::qt {

namespace {

Rect ToRect(const QRect& r) {
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QMargins EstimatedFrameMargins() {
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowHandle() != nullptr) {
            const QMargins margins = widget->windowHandle()->frameMargins();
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

}  // namespace

QMargins FrameMarginsOf(const QWidget* widget) {
    if (widget->windowHandle() != nullptr) {
        const QMargins margins = widget->windowHandle()->frameMargins();
        if (!margins.isNull()) {
            return margins;
        }
    }
    return EstimatedFrameMargins();
}

// The window itself: paints the newest frame over black and hands the user's input over.
class PreviewWidget : public QWidget {
  public:
    explicit PreviewWidget(PreviewCallbacks callbacks)
        : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
          callbacks_(std::move(callbacks)) {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        QPalette black = palette();
        black.setColor(QPalette::Window, Qt::black);
        setPalette(black);
        setAutoFillBackground(true);
        setWindowIcon(IconFromResource(form::kApplicationIcon));
    }

    // The outer rectangle with the frame; full screen has none.
    Rect Outer() const {
        return ToRect(isFullScreen() ? geometry() : geometry().marginsAdded(Margins()));
    }

    // Places the outer rectangle. Asked for while hidden, it is done again at the next show, once
    // the window system has given the window its real frame; asked for in full screen, it is the
    // windowed place that leaving full screen gives back.
    void Place(const Rect& rect) {
        if (!isVisible() || isFullScreen() || restoring_) {
            deferredOuter_ = rect;
            deferredClient_.reset();
            windowed_.reset();
        }
        if (isFullScreen()) {
            return;
        }
        // An empty or inverted rectangle gives a window of no size at its left and top.
        const QMargins margins = Margins();
        const int width = std::max(0, rect.Width() - margins.left() - margins.right());
        const int height = std::max(0, rect.Height() - margins.top() - margins.bottom());
        // The user cannot size the window: it has the size of its video.
        setFixedSize(width, height);
        setGeometry(rect.left + margins.left(), rect.top + margins.top(), width, height);
    }

    // Keeps the outer top-left corner; deferred as Place is.
    void SetClientSize(int width, int height) {
        if (isFullScreen() || (restoring_ && windowed_)) {
            if (windowed_) {
                windowed_->setSize(QSize(width, height));  // its top-left corner stays
                if (restoring_) {
                    PlaceWindowed(false);
                }
            } else {
                deferredClient_ = QSize(width, height);
            }
            return;
        }
        const QMargins margins = Margins();
        const Rect outer = Outer();
        Place(Rect{outer.left, outer.top, outer.left + width + margins.left() + margins.right(),
                   outer.top + height + margins.top() + margins.bottom()});
        if (!isVisible() || restoring_) {
            deferredClient_ = QSize(width, height);
        }
    }

    // Shown, not minimised; full screen stays.
    void ShowRestored() {
        if (isFullScreen()) {
            showFullScreen();
        } else {
            showNormal();
        }
    }

    // Lifts the fixed size for the window system's full screen, which sizes the window itself.
    // A hidden window goes full screen when it is next shown.
    void EnterFullScreen() {
        if (isFullScreen()) {
            return;
        }
        if (!deferredOuter_ && !deferredClient_) {
            // The windowed client rectangle itself: given back as it was, whatever frame the
            // window system draws around it at that moment.
            windowed_ = geometry();
        }
        restoring_ = false;
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (!isVisible()) {
            setWindowState(windowState() | Qt::WindowFullScreen);
            return;
        }
        // Window managers make a window full screen on the screen it is on.
        QScreen* primary = QGuiApplication::primaryScreen();
        if (primary != nullptr && windowHandle() != nullptr &&
            windowHandle()->screen() != primary) {
            windowHandle()->setScreen(primary);
            move(primary->geometry().topLeft());
        }
        showFullScreen();
    }

    // Back to the windowed place: the one before full screen or the last asked for since. A
    // window on the screen is placed now, and again once the window system reports that it has
    // left full screen (its first resize after this) and once more when that has settled: a
    // window manager restores the window, and its frame, in its own time, and a place computed
    // from the frame before that comes out short.
    void LeaveFullScreen() {
        if (!isFullScreen()) {
            return;
        }
        if (!isVisible()) {
            setWindowState(windowState() & ~Qt::WindowFullScreen);
            PlaceWindowed();
            return;
        }
        showNormal();
        restoring_ = true;
        PlaceWindowed(false);
        const int generation = ++restoreGeneration_;
        QTimer::singleShot(kRestoreSettleMs, this, [this, generation] {
            if (restoring_ && generation == restoreGeneration_) {
                restoring_ = false;
                PlaceWindowed();
            }
        });
    }

    void SetVideoRect(const std::optional<Rect>& placement) {
        videoRect_ = placement;
        update();
    }

    void SetFrame(const VideoFrame& frame) {
        image_ = QImage(frame.pixels.data(), frame.size.width, frame.size.height, frame.stride,
                        QImage::Format_RGB32)
                     .copy();
        update();
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The window system's own resize after leaving full screen: the window and its frame are
        // windowed again.
        if (restoring_ && event->spontaneous() && !isFullScreen()) {
            PlaceWindowed(false);
        }
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (callbacks_.closeRequested) {
            callbacks_.closeRequested();
        }
    }
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (!isFullScreen()) {
            PlaceDeferred();
        }
    }
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (!image_.isNull()) {
            QPainter painter(this);
            const QRect target = videoRect_ ? QRect(videoRect_->left, videoRect_->top,
                                                    videoRect_->Width(), videoRect_->Height())
                                            : rect();
            painter.drawImage(target, image_);
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (callbacks_.mouseMoved) {
            const QPoint at = event->position().toPoint();
            callbacks_.mouseMoved(Point{at.x(), at.y()});
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        std::optional<MouseButton> button;
        switch (event->button()) {
            case Qt::LeftButton:
                button = MouseButton::Left;
                break;
            case Qt::RightButton:
                button = MouseButton::Right;
                break;
            case Qt::MiddleButton:
                button = MouseButton::Middle;
                break;
            default:
                break;
        }
        if (button && callbacks_.buttonUp) {
            const QPoint at = event->position().toPoint();
            callbacks_.buttonUp(*button, Point{at.x(), at.y()});
        }
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        if (event->isAutoRepeat() || !callbacks_.keyUp) {
            return;
        }
        callbacks_.keyUp(event->key() == Qt::Key_Escape ? PreviewKey::Escape : PreviewKey::Other);
    }

  private:
    // The window system's frame around the window; where it reports none (before the window is
    // mapped, or for a while after full screen, whose window has no frame), the frame it reported
    // last, else the estimate.
    QMargins Margins() const {
        if (!isFullScreen() && windowHandle() != nullptr) {
            const QMargins margins = windowHandle()->frameMargins();
            if (!margins.isNull()) {
                knownMargins_ = margins;
                return margins;
            }
        }
        return knownMargins_ ? *knownMargins_ : FrameMarginsOf(this);
    }

    // How long after leaving full screen the windowed place is given once more.
    static constexpr int kRestoreSettleMs = 250;

    // Gives the windowed place back: the client rectangle kept at full screen, else the place
    // asked for since. With finish, the place is done and forgotten; without, it is kept for the
    // next time.
    void PlaceWindowed(bool finish = true) {
        if (windowed_) {
            const QRect windowed = *windowed_;
            setFixedSize(windowed.size());
            setGeometry(windowed);
            if (finish) {
                windowed_.reset();
            }
            return;
        }
        if (finish) {
            PlaceDeferred();
            return;
        }
        const std::optional<Rect> outer = deferredOuter_;
        const std::optional<QSize> client = deferredClient_;
        PlaceDeferred();
        deferredOuter_ = outer;
        deferredClient_ = client;
    }

    void PlaceDeferred() {
        const std::optional<Rect> outer = std::exchange(deferredOuter_, std::nullopt);
        const std::optional<QSize> client = std::exchange(deferredClient_, std::nullopt);
        if (outer) {
            Place(*outer);
        }
        if (client) {
            SetClientSize(client->width(), client->height());
        }
    }

    PreviewCallbacks callbacks_;
    std::optional<Rect> deferredOuter_;
    std::optional<QSize> deferredClient_;  // the last size asked for was the client's
    mutable std::optional<QMargins> knownMargins_;
    std::optional<QRect> windowed_;  // the client rectangle before full screen, to give back
    bool restoring_ = false;         // left full screen; the window system has yet to settle
    int restoreGeneration_ = 0;
    std::optional<Rect> videoRect_;  // client pixels; nothing: the whole client area
    QImage image_;
};

QtPreviewView::QtPreviewView(const PreviewSpec& spec, PreviewCallbacks callbacks)
    : widget_(std::make_unique<PreviewWidget>(std::move(callbacks))) {
    SetCaption(spec.caption);
    widget_->Place(spec.rect);
}

QtPreviewView::~QtPreviewView() {
    widget_->hide();
}

QWidget* QtPreviewView::Widget() const {
    return widget_.get();
}

void QtPreviewView::Show(bool show) {
    if (show) {
        widget_->ShowRestored();
    } else {
        widget_->hide();
    }
}

bool QtPreviewView::IsVisible() const {
    return widget_->isVisible();
}

void QtPreviewView::SetCaption(std::string_view caption) {
    widget_->setWindowTitle(
        QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

std::string QtPreviewView::Caption() const {
    return widget_->windowTitle().toStdString();
}

Rect QtPreviewView::OuterRect() const {
    return widget_->Outer();
}

Rect QtPreviewView::ClientRect() const {
    return Rect{0, 0, widget_->width(), widget_->height()};
}

void QtPreviewView::MoveTo(const Rect& outer) {
    widget_->Place(outer);
}

void QtPreviewView::SetClientSize(int width, int height) {
    widget_->SetClientSize(width, height);
}

void QtPreviewView::SetTopmost(bool topmost) {
    SetStaysOnTop(widget_.get(), topmost);
}

void QtPreviewView::Activate() {
    widget_->raise();
    widget_->activateWindow();
    widget_->setFocus(Qt::OtherFocusReason);
}

void QtPreviewView::SetFullScreen(bool fullScreen) {
    if (fullScreen) {
        widget_->EnterFullScreen();
    } else {
        widget_->LeaveFullScreen();
    }
}

bool QtPreviewView::IsFullScreen() const {
    return widget_->isFullScreen();
}

void QtPreviewView::SetCursorVisible(bool visible) {
    widget_->setCursor(visible ? Qt::ArrowCursor : Qt::BlankCursor);
}

std::optional<int> QtPreviewView::ShowPopupMenu(const std::vector<MenuItem>& items, Point at) {
    if (items.empty()) {
        return std::nullopt;
    }
    QMenu menu(widget_.get());
    std::vector<std::pair<QAction*, int>> actions;
    for (const MenuItem& item : items) {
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
    const QAction* chosen = menu.exec(widget_->mapToGlobal(QPoint(at.x, at.y)));
    for (const auto& [action, commandId] : actions) {
        if (action == chosen) {
            return commandId;
        }
    }
    return std::nullopt;
}

void QtPreviewView::SetVideoRect(const std::optional<Rect>& placement) {
    widget_->SetVideoRect(placement);
}

void QtPreviewView::ShowFrame(const VideoFrame& frame) {
    widget_->SetFrame(frame);
}

std::unique_ptr<PreviewView> QtPreviewViews::CreatePreviewView(const PreviewSpec& spec,
                                                               PreviewCallbacks callbacks) {
    return std::make_unique<QtPreviewView>(spec, std::move(callbacks));
}

Rect QtPreviewViews::WorkArea() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? ToRect(screen->availableGeometry()) : Rect{};
}

Rect QtPreviewViews::PrimaryScreen() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? ToRect(screen->geometry()) : Rect{};
}

}  // namespace korvane::qt
