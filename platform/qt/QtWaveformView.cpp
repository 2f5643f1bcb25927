/*
 * Shows a waveform with its ruler, scroll bar and selection bar, and turns the user's actions on
 * it into calls on a WaveformInput. Data comes in through the view's setters, which store it in
 * the canvas and schedule a repaint; paintEvent then layers it around a cached image of the
 * columns. Mouse, wheel, key and scroll events go the other way, to input, which may be null. The
 * canvas does not act on them itself: what is shown changes when a setter is called.
 */
#include "platform/qt/QtWaveformView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QString>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace korvane::qt {

namespace {

constexpr int kDragDistance = 3;  // a press that moves further is a drag
constexpr int kWheelStep = 120;   // one notch of a wheel, in eighths of a degree

// A key without a value here goes to the base class in keyPressEvent. Equal zooms in like Plus, so
// on layouts where they share a key it works without Shift.
std::optional<WaveKey> KeyOf(int key) {
    switch (key) {
        case Qt::Key_Left:
            return WaveKey::Left;
        case Qt::Key_Right:
            return WaveKey::Right;
        case Qt::Key_PageUp:
            return WaveKey::PageUp;
        case Qt::Key_PageDown:
            return WaveKey::PageDown;
        case Qt::Key_Home:
            return WaveKey::Home;
        case Qt::Key_End:
            return WaveKey::End;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            return WaveKey::ZoomIn;
        case Qt::Key_Minus:
            return WaveKey::ZoomOut;
        case Qt::Key_Delete:
            return WaveKey::Delete;
        default:
            return std::nullopt;
    }
}

}  // namespace

class WaveCanvas;

// Announced as a drawing that takes the focus, not as a plain filler between controls, with the
// play position in seconds as its value.
class WaveAccessibility final : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit WaveAccessibility(WaveCanvas* canvas);
    // The cast has to name the value interface: this class has two bases, and a void pointer
    // carries no type by which to adjust the address.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override;
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override { return 0.0; }
    // Matches the three decimals that text() gives.
    QVariant minimumStepSize() const override { return 0.001; }

  private:
    WaveCanvas* canvas_;
};

// The public members are the state that QtWaveformView writes and paintEvent reads; the private
// ones hold the cached image and the press, drag or wheel turn in progress.
class WaveCanvas final : public QWidget {
  public:
    explicit WaveCanvas(QWidget* parent) : QWidget(parent) {
        setObjectName("waveform");
        setAccessibleName("Waveform");
        QAccessible::registerAccessibleInterface(new WaveAccessibility(this));
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumHeight(48);
        // Qt then does not clear the background, so paintEvent has to cover every pixel; its first
        // fill does that.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Moves with no button down arrive only with tracking on, and OnWaveHover depends on them.
        setMouseTracking(true);
    }

    QSize sizeHint() const override { return {640, 140}; }

    WaveformInput* input = nullptr;
    WavePointer pointer = WavePointer::Normal;
    WaveColumns columns;
    int playLine = -1;
    PixelSpan span;
    std::vector<MarkLine> marks;
    std::vector<RegionSpan> regions;
    std::vector<PixelSpan> gaps;
    std::vector<std::string> laneNames;
    WaveAccessible accessible;

    // Just marks the image stale. The next paint redraws it, so several changes before a paint
    // cost one drawing.
    void ColumnsChanged() {
        dirty_ = true;
        update();
    }
    // Asks for a repaint of the old strip while playLine still holds the old column, then of the
    // new one.
    void MovePlayLine(int x) {
        if (x == playLine) {
            return;
        }
        UpdateLine(playLine);
        playLine = x;
        UpdateLine(playLine);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        if (dirty_ || image_.size() != size()) {
            DrawColumns();
        }
        QPainter painter(this);
        painter.setClipRegion(event->region());
        const QPalette& colors = palette();
        // From back to front: the shading goes under the image, whose clear background lets it
        // show through, while marks, play line and focus frame go over the ink, so a loud passage
        // cannot hide them.
        painter.fillRect(rect(), colors.color(QPalette::Base));
        const int h = height();
        QColor gapShade = colors.color(QPalette::Mid);
        gapShade.setAlpha(90);
        for (const PixelSpan& gap : gaps) {
            painter.fillRect(gap.left, 0, gap.right - gap.left, h, gapShade);
        }
        if (span.right > span.left) {
            QColor spanShade = colors.color(QPalette::Highlight);
            spanShade.setAlpha(70);
            painter.fillRect(span.left, 0, span.right - span.left, h, spanShade);
        }
        for (const RegionSpan& region : regions) {
            QColor band = region.selected ? QColor(210, 40, 30) : QColor(230, 140, 20);
            band.setAlpha(45);
            const PixelSpan& p = region.pixels;
            painter.fillRect(p.left, 0, p.right - p.left, h, band);
            band.setAlpha(255);
            // The opaque right edge lies inside the range: a region from 100 to 180 shades columns
            // 100 to 179, and 179 is the edge.
            painter.fillRect(p.right - 1, 0, 1, h, band);
        }
        painter.drawImage(0, 0, image_);
        PaintLaneNames(painter);
        for (const MarkLine& mark : marks) {
            // A selected mark stays centred on its column: at x 50 it covers 49 to 51.
            painter.fillRect(mark.selected ? mark.x - 1 : mark.x, 0, mark.selected ? 3 : 1, h,
                             mark.selected ? QColor(210, 40, 30) : QColor(230, 140, 20));
        }
        if (playLine >= 0) {
            painter.fillRect(playLine, 0, 1, h, colors.color(QPalette::Text));
        }
        if (hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.backgroundColor = colors.color(QPalette::Base);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    }

    void resizeEvent(QResizeEvent* event) override {
        dirty_ = true;
        // Columns are drawn one per pixel of width, so only a new width is reported; a new height
        // just rescales the same columns.
        if (event->size().width() != event->oldSize().width() && input != nullptr) {
            input->OnWaveResize(event->size().width());
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) {
            QWidget::mousePressEvent(event);
            return;
        }
        pressed_ = true;
        dragging_ = false;
        pressX_ = XOf(event);
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const int x = XOf(event);
        // With no left press begun here, or the left button no longer down, a move is at most a
        // hover, and that only with no button down at all.
        if (!pressed_ || !event->buttons().testFlag(Qt::LeftButton)) {
            if (event->buttons() == Qt::NoButton && input != nullptr) {
                input->OnWaveHover(x);
            }
            return;
        }
        // Pressed at 100, a move to 103 may still become a click; a move to 104 starts a drag from
        // 100, and the move to 104 is reported right after. From then on it stays a drag, even
        // back at 100.
        if (!dragging_ && std::abs(x - pressX_) > kDragDistance) {
            dragging_ = true;
            if (input != nullptr) {
                input->OnWaveDragStart(pressX_);
            }
        }
        if (dragging_ && input != nullptr) {
            input->OnWaveDragMove(x);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !pressed_) {
            QWidget::mouseReleaseEvent(event);
            return;
        }
        pressed_ = false;
        const int x = XOf(event);
        if (input == nullptr) {
            return;
        }
        if (dragging_) {
            dragging_ = false;
            input->OnWaveDragEnd(x);
        } else {
            // The click counts where the button went down, so a slip of up to three pixels does
            // not shift it.
            input->OnWaveClick(pressX_);
        }
    }
    void wheelEvent(QWheelEvent* event) override {
        const QPoint delta = event->angleDelta();
        // Small turns add up until they make a notch: three events of 50 give no step, no step,
        // then one step with 30 carried over. Division truncates toward zero, so negative turns
        // add up the same way. The sideways delta counts only when the vertical one is zero.
        wheel_ += delta.y() != 0 ? delta.y() : delta.x();
        const int steps = wheel_ / kWheelStep;
        wheel_ -= steps * kWheelStep;
        if (steps != 0 && input != nullptr) {
            input->OnWaveWheel(static_cast<int>(std::floor(event->position().x())), steps,
                               event->modifiers().testFlag(Qt::ShiftModifier));
        }
        // Accepted even before a notch is full, so a partial turn does not go on to scroll a
        // parent.
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Shift and the keypad flag do not stop a key from counting here; any other modifier, such
        // as Ctrl or Alt, leaves it to the base class.
        const Qt::KeyboardModifiers others =
            event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const std::optional<WaveKey> key = KeyOf(event->key());
        if (!key || others != Qt::NoModifier) {
            QWidget::keyPressEvent(event);
            return;
        }
        event->accept();
        if (input != nullptr) {
            // Plus is itself typed with Shift on many keyboards, so Shift is not reported with it.
            input->OnWaveKey(*key, event->modifiers().testFlag(Qt::ShiftModifier) &&
                                       event->key() != Qt::Key_Plus);
        }
    }
    // Over a lane too low for its label, the label shows as the tooltip.
    bool event(QEvent* event) override {
        if (event->type() != QEvent::ToolTip) {
            return QWidget::event(event);
        }
        const auto* help = static_cast<QHelpEvent*>(event);
        const int lanes = columns.channels;
        const int laneHeight = LaneHeight(lanes);
        // At height 140 two lanes are 69 pixels high and repeat every 70, so y 69, the dividing
        // line, counts to lane 0 and y 70 to lane 1. Rows left over at the bottom can give a lane
        // past the last, which the next test rejects.
        const int lane = laneHeight > 0 ? help->pos().y() / (laneHeight + 1) : -1;
        if (lane >= 0 && lane < lanes && lane < static_cast<int>(laneNames.size())) {
            QToolTip::showText(help->globalPos(),
                               QString::fromStdString(laneNames[static_cast<std::size_t>(lane)]),
                               this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    void focusInEvent(QFocusEvent* event) override {
        update();
        QWidget::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        update();
        QWidget::focusOutEvent(event);
    }

  private:
    // Lane i's top row and height: the lanes share the height, a pixel apart.
    int LaneHeight(int lanes) const { return lanes > 0 ? (height() - (lanes - 1)) / lanes : 0; }

    // The lanes' labels, and a line in the pixel between two lanes.
    void PaintLaneNames(QPainter& painter) const {
        const int lanes = columns.channels;
        const int laneHeight = LaneHeight(lanes);
        for (int lane = 1; lane < lanes && laneHeight > 0; ++lane) {
            painter.fillRect(0, lane * (laneHeight + 1) - 1, width(), 1,
                             palette().color(QPalette::Midlight));
        }
        const int textHeight = fontMetrics().height();
        if (laneNames.empty() || laneHeight < textHeight) {
            return;  // no room for a label
        }
        painter.setPen(palette().color(QPalette::Text));
        for (int lane = 0; lane < lanes && lane < static_cast<int>(laneNames.size()); ++lane) {
            const QRect box(4, lane * (laneHeight + 1), width() - 8, textHeight);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop,
                             QString::fromStdString(laneNames[static_cast<std::size_t>(lane)]));
        }
    }

    static int XOf(const QMouseEvent* event) {
        // Floor, because a plain cast rounds toward zero: a drag past the left edge at -0.5 gives
        // -1, not column 0.
        return static_cast<int>(std::floor(event->position().x()));
    }
    void UpdateLine(int x) {
        if (x >= 0) {
            update(x - 1, 0, 3, height());
        }
    }

    // The columns as an image with a clear background: each lane's column a vertical run of
    // pixels from its highest to its lowest value, silence a single pixel on the lane's middle;
    // columns not known yet hatched as pending.
    void DrawColumns() {
        // Cleared before the early returns, so an image left clear counts as up to date and is not
        // redrawn at each paint.
        dirty_ = false;
        if (image_.size() != size()) {
            image_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        }
        image_.fill(Qt::transparent);
        const int w = width();
        const int h = height();
        const int lanes = columns.channels;
        if (lanes <= 0 || w <= 0 || h <= 0) {
            return;
        }
        const QRgb ink = palette().color(QPalette::Highlight).rgba();
        const int laneHeight = LaneHeight(lanes);
        if (laneHeight <= 0) {
            return;
        }
        // The columns may be meant for another width than the present one, so the smallest count
        // wins. With 300 of 640 known and a width of 500, 300 are drawn and 300 to 499 hatched.
        const int count = std::min({columns.knownColumns, columns.columns, w});
        DrawPending(count, std::min(columns.columns, w));
        const auto bytesPerLine = static_cast<std::size_t>(image_.bytesPerLine());
        // Taken once DrawPending's painter has ended, as the loop writes the pixels directly. An
        // opaque ink has the same value in the premultiplied format and needs no conversion.
        uchar* bits = image_.bits();
        // In a lane of 69 rows half is 34, so the value 1 lands on row 0, 0 on row 34 and -1 on
        // row 68.
        const float half = static_cast<float>(laneHeight - 1) / 2.0F;
        for (int lane = 0; lane < lanes; ++lane) {
            const int top = lane * (laneHeight + 1);
            // The lanes' values lie one after another, each columns.columns long whatever the
            // number known: with 640 columns, lane 1 starts at index 640.
            const float* low =
                columns.minimum.data() +
                static_cast<std::size_t>(lane) * static_cast<std::size_t>(columns.columns);
            const float* high =
                columns.maximum.data() +
                static_cast<std::size_t>(lane) * static_cast<std::size_t>(columns.columns);
            for (int x = 0; x < count; ++x) {
                const float hi = std::clamp(high[x], -1.0F, 1.0F);
                // Held at or below hi, so y0 never exceeds y1 and the column gets at least one
                // pixel.
                const float lo = std::clamp(low[x], -1.0F, hi);
                const int y0 = top + static_cast<int>(std::lround((1.0F - hi) * half));
                const int y1 = top + static_cast<int>(std::lround((1.0F - lo) * half));
                for (int y = y0; y <= y1; ++y) {
                    reinterpret_cast<QRgb*>(bits + static_cast<std::size_t>(y) * bytesPerLine)[x] =
                        ink;
                }
            }
        }
    }

    void DrawPending(int from, int to) {
        if (to <= from) {
            return;
        }
        QPainter painter(&image_);
        QColor hatch = palette().color(QPalette::Mid);
        hatch.setAlpha(110);
        painter.fillRect(from, 0, to - from, height(), QBrush(hatch, Qt::BDiagPattern));
    }

    QImage image_;
    bool dirty_ = true;
    bool pressed_ = false;
    bool dragging_ = false;
    int pressX_ = 0;
    int wheel_ = 0;
};

WaveAccessibility::WaveAccessibility(WaveCanvas* canvas)
    : QAccessibleWidget(canvas, QAccessible::Canvas), canvas_(canvas) {}

QString WaveAccessibility::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value) {
        // A position of 12.5 reads as "12.500".
        return QString::number(canvas_->accessible.position, 'f', 3);
    }
    return QAccessibleWidget::text(kind);
}

QVariant WaveAccessibility::currentValue() const {
    return canvas_->accessible.position;
}

QVariant WaveAccessibility::maximumValue() const {
    return canvas_->accessible.length;
}

// Hands the request to input and leaves the stored position alone; SetAccessible changes that. A
// value that is not a number is dropped.
void WaveAccessibility::setCurrentValue(const QVariant& value) {
    bool number = false;
    const double seconds = value.toDouble(&number);
    if (number && canvas_->input != nullptr) {
        canvas_->input->OnWaveValueSet(seconds);
    }
}

QtWaveformView::QtWaveformView(QWidget* parent)
    : container_(std::make_unique<QWidget>(parent)),
      ruler_(std::make_unique<QtTimeRulerView>(container_.get())) {
    auto* layout = new QVBoxLayout(container_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    canvas_ = new WaveCanvas(container_.get());
    scrollBar_ = new QScrollBar(Qt::Horizontal, container_.get());
    scrollBar_->setAccessibleName("Waveform scroll");
    scrollBar_->setRange(0, 0);
    selectionBar_ = std::make_unique<QtSelectionBarView>(container_.get());
    layout->addWidget(ruler_->Widget());
    layout->addWidget(canvas_, 1);
    layout->addWidget(scrollBar_);
    layout->addWidget(selectionBar_->Widget());
    // The bar emits valueChanged for changes made by code too; settingScroll_ keeps those of
    // SetScroll from reaching input as if the user had scrolled.
    QObject::connect(scrollBar_, &QScrollBar::valueChanged, container_.get(), [this](int value) {
        if (!settingScroll_ && canvas_->input != nullptr) {
            canvas_->input->OnWaveScroll(value);
        }
    });
}

// Members go in reverse order of declaration, so the selection bar and ruler views are destroyed
// before container_, which takes its remaining child widgets, canvas and scroll bar among them,
// with it.
QtWaveformView::~QtWaveformView() = default;

QWidget* QtWaveformView::Canvas() const {
    return canvas_;
}

std::vector<QWidget*> QtWaveformView::MoreTabStops() const {
    std::vector<QWidget*> stops;
    for (const SelectionField field :
         {SelectionField::Start, SelectionField::End, SelectionField::Length}) {
        stops.push_back(selectionBar_->Edit(field));
    }
    stops.push_back(selectionBar_->UnitsBox());
    return stops;
}

void QtWaveformView::SetInput(WaveformInput* input) {
    canvas_->input = input;
}

int QtWaveformView::Width() const {
    return canvas_->width();
}

void QtWaveformView::SetColumns(const WaveColumns& columns) {
    canvas_->columns = columns;
    canvas_->ColumnsChanged();
}

void QtWaveformView::SetPlayLine(int x) {
    // A column outside the canvas becomes -1: the line is not drawn, and PlayLine() returns -1.
    canvas_->MovePlayLine(x >= 0 && x < canvas_->width() ? x : -1);
}

void QtWaveformView::SetSpan(PixelSpan span) {
    // Empty and reversed spans all become the default one, so a change between two of them
    // compares as equal and repaints nothing.
    span = span.right > span.left ? span : PixelSpan{};
    if (span != canvas_->span) {
        canvas_->span = span;
        canvas_->update();
    }
}

void QtWaveformView::SetMarkLines(const std::vector<MarkLine>& marks) {
    if (marks != canvas_->marks) {
        canvas_->marks = marks;
        canvas_->update();
    }
}

void QtWaveformView::SetRegions(const std::vector<RegionSpan>& regions) {
    // Regions without width are dropped before the comparison, so Regions() can return fewer than
    // were set.
    std::vector<RegionSpan> shown;
    for (const RegionSpan& region : regions) {
        if (region.pixels.right > region.pixels.left) {
            shown.push_back(region);
        }
    }
    if (shown != canvas_->regions) {
        canvas_->regions = std::move(shown);
        canvas_->update();
    }
}

std::vector<RegionSpan> QtWaveformView::Regions() const {
    return canvas_->regions;
}

void QtWaveformView::SetGaps(const std::vector<PixelSpan>& gaps) {
    std::vector<PixelSpan> shown;
    for (const PixelSpan& gap : gaps) {
        if (gap.right > gap.left) {
            shown.push_back(gap);
        }
    }
    if (shown != canvas_->gaps) {
        canvas_->gaps = std::move(shown);
        canvas_->update();
    }
}

void QtWaveformView::SetScroll(const WaveScroll& scroll) {
    // Set before the range, since a smaller maximum can already move the value and emit
    // valueChanged.
    settingScroll_ = true;
    const int maximum = std::max(scroll.maximum, 0);
    const int page = std::max(scroll.page, 1);
    scrollBar_->setRange(0, maximum);
    scrollBar_->setPageStep(page);
    scrollBar_->setSingleStep(std::max(1, page / 10));
    // Comes after the range because the bar cuts a value to its present limits: 500 would become 0
    // while the maximum is still 0.
    scrollBar_->setValue(scroll.value);
    settingScroll_ = false;
}

void QtWaveformView::SetLaneNames(const std::vector<std::string>& names) {
    if (names != canvas_->laneNames) {
        canvas_->laneNames = names;
        canvas_->update();
    }
}

void QtWaveformView::SetAccessible(const WaveAccessible& accessible) {
    WaveAccessible& shown = canvas_->accessible;
    if (accessible.description != shown.description) {
        canvas_->setAccessibleDescription(QString::fromStdString(accessible.description));
    }
    // Compared before the stored state is overwritten. The event goes out after that, so a client
    // that answers it by asking for currentValue gets the new position.
    const bool moved = accessible.position != shown.position;
    shown = accessible;
    if (moved && QAccessible::isActive()) {
        QAccessibleValueChangeEvent change(canvas_, accessible.position);
        QAccessible::updateAccessibility(&change);
    }
}

std::vector<std::string> QtWaveformView::LaneNames() const {
    return canvas_->laneNames;
}

WaveAccessible QtWaveformView::Accessible() const {
    return canvas_->accessible;
}

void QtWaveformView::SetPointer(WavePointer pointer) {
    if (pointer == canvas_->pointer) {
        return;
    }
    canvas_->pointer = pointer;
    if (pointer == WavePointer::MoveMark) {
        canvas_->setCursor(Qt::SizeHorCursor);
    } else {
        canvas_->unsetCursor();
    }
}

WavePointer QtWaveformView::Pointer() const {
    return canvas_->pointer;
}

int QtWaveformView::PlayLine() const {
    return canvas_->playLine;
}

PixelSpan QtWaveformView::Span() const {
    return canvas_->span;
}

std::vector<MarkLine> QtWaveformView::MarkLines() const {
    return canvas_->marks;
}

std::vector<PixelSpan> QtWaveformView::Gaps() const {
    return canvas_->gaps;
}

WaveScroll QtWaveformView::Scroll() const {
    // Read from the bar, so the values are those left after its limits were applied.
    return WaveScroll{scrollBar_->maximum(), scrollBar_->pageStep(), scrollBar_->value()};
}

}  // namespace korvane::qt
