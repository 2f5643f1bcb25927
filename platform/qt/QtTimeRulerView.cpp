/*
 * Paints a time ruler in two text rows, tick labels above and flag tags below, from two lists that
 * the widget holds. The view keeps no lists of its own: its setters write the widget's, and its
 * getters return copies of them. A setter given an equal list does nothing; otherwise it stores
 * the list and schedules a repaint, and new ticks also renew the description for assistive
 * technology.
 */
#include "platform/qt/QtTimeRulerView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace korvane::qt {

namespace {

QString ToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Outside the unnamed namespace because the header forward-declares it.
class RulerWidget final : public QWidget {
  public:
    explicit RulerWidget(QWidget* parent) : QWidget(parent) {
        setObjectName("timeRuler");
        setAccessibleName("Time ruler");
        // Qt's accessibility cache takes over the interface, so nothing here deletes it.
        QAccessible::registerAccessibleInterface(new QAccessibleWidget(this, QAccessible::Canvas));
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Two text rows and 4 pixels more: a font 16 pixels high gives 36.
        setFixedHeight(fontMetrics().height() * 2 + 4);
    }

    std::vector<RulerTick> ticks;
    std::vector<RulerFlag> flags;

    // What the ruler shows, for assistive technology: the first and last labels in view.
    void Describe() {
        QString first;
        QString last;
        // The first label found stays in first and each later one overwrites last: 0:00, 0:05 and
        // 0:10 give "0:00 - 0:10", a single label just itself.
        for (const RulerTick& tick : ticks) {
            if (!tick.label.empty()) {
                (first.isEmpty() ? first : last) = ToQString(tick.label);
            }
        }
        setAccessibleDescription(first.isEmpty() ? QString()
                                                 : first + (last.isEmpty() ? "" : " - " + last));
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setClipRegion(event->region());
        const QPalette& colors = palette();
        painter.fillRect(rect(), colors.color(QPalette::Window));
        const int line = fontMetrics().height();
        const int h = height();
        painter.setPen(colors.color(QPalette::WindowText));
        painter.drawLine(0, h - 1, width(), h - 1);
        for (const RulerTick& tick : ticks) {
            const bool major = !tick.label.empty();
            painter.drawLine(tick.x, major ? line : h - 5, tick.x, h - 1);
            if (major) {
                painter.drawText(tick.x + 2, line - fontMetrics().descent(), ToQString(tick.label));
            }
        }
        for (const RulerFlag& flag : flags) {
            const QColor color = flag.selected ? QColor(210, 40, 30) : QColor(230, 140, 20);
            const QString text = ToQString(flag.text);
            const int textWidth = fontMetrics().horizontalAdvance(text) + 4;
            // A flag that ends after it starts also gets a translucent band: x 100 and endX 180
            // shade 80 columns. The tag is painted after it and so stays solid.
            if (flag.endX > flag.x) {
                QColor band = color;
                band.setAlpha(60);
                painter.fillRect(flag.x, line, flag.endX - flag.x, h - line, band);
            }
            painter.fillRect(flag.x, line, textWidth, line, color);
            painter.setPen(Qt::white);
            painter.drawText(flag.x + 2, 2 * line - fontMetrics().descent(), text);
        }
    }
};

QtTimeRulerView::QtTimeRulerView(QWidget* parent) : widget_(new RulerWidget(parent)) {}

QtTimeRulerView::~QtTimeRulerView() = default;

QWidget* QtTimeRulerView::Widget() const {
    return widget_;
}

void QtTimeRulerView::SetTicks(const std::vector<RulerTick>& ticks) {
    if (ticks != widget_->ticks) {
        widget_->ticks = ticks;
        // Describe reads the stored ticks, so it has to follow the assignment.
        widget_->Describe();
        widget_->update();
    }
}

void QtTimeRulerView::SetFlags(const std::vector<RulerFlag>& flags) {
    if (flags != widget_->flags) {
        widget_->flags = flags;
        widget_->update();
    }
}

std::vector<RulerTick> QtTimeRulerView::Ticks() const {
    return widget_->ticks;
}

std::vector<RulerFlag> QtTimeRulerView::Flags() const {
    return widget_->flags;
}

}  // namespace korvane::qt
