/*
 * Shows three number fields with a status line, OK and Cancel, and turns what the user does into
 * callbacks. OK, Cancel, Escape and the close box all end in Accept or Reject, which only call
 * back; the dialog stays up until Close is called. Three flags decide what gets through: setting_
 * mutes changes made by SetValues, busy_ mutes changes and OK but not Cancel, and closed_ mutes
 * everything for good. The owner's widget may delete the dialog first, so dialog_ is a QPointer,
 * and the plain widget pointers are valid only while it is set.
 */
#include "platform/qt/QtSilenceDialogView.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "platform/qt/QtMainWindow.h"
#include "platform/qt/QtTemplateForm.h"

namespace korvane::qt {

// The dialog widget: Enter, Escape and the close box reach the view instead of closing it.
class QtSilenceDialogView::Form final : public QDialog {
  public:
    // CustomizeWindowHint drops the default decorations, so the title bar gets just the ones
    // listed here.
    Form(QWidget* parent, QtSilenceDialogView& view)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
          view_(view) {}

    // The base versions are not called, as they would hide the dialog before the controller has
    // decided.
    void accept() override { view_.Accept(); }
    void reject() override { view_.Reject(); }

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        view_.Reject();
    }

  private:
    QtSilenceDialogView& view_;
};

namespace {

// The box and its label are made without a parent; addRow hands them to the widget that the layout
// belongs to. The accessible name is the plain label, without the "&" of the visible text.
QDoubleSpinBox* AddSpinBox(QFormLayout& layout, std::string_view label, std::string_view mnemonic,
                           const SilenceValueRange& range, double step) {
    auto* box = new QDoubleSpinBox;
    box->setRange(range.lowest, range.highest);
    box->setDecimals(range.decimals);
    box->setSingleStep(step);
    box->setAccessibleName(ToQString(label));
    auto* text = new QLabel(ToQString(mnemonic));
    text->setBuddy(box);
    text->setWordWrap(true);
    layout.addRow(text, box);
    return box;
}

// Where the dialog of the given size stands clear of the waveform (global rectangle), kept on
// the screen: below it, else above, right of or left of it; the first place that fits wins, and
// when none does, the one that covers the least of the waveform.
QPoint ClearOfWaveform(const QRect& wave, const QSize& size, const QRect& screen) {
    constexpr int kGap = 8;
    // QRect's right() and bottom() are the last pixel inside, hence the + 1. A waveform at y 500
    // and 400 high has bottom() 899, so the place below starts at 908 and leaves rows 900 to 907
    // free.
    const std::array<QPoint, 4> places{
        QPoint(wave.left(), wave.bottom() + 1 + kGap),
        QPoint(wave.left(), wave.top() - kGap - size.height()),
        QPoint(wave.right() + 1 + kGap, wave.top()),
        QPoint(wave.left() - kGap - size.width(), wave.top()),
    };
    QPoint best;
    qint64 leastCovered = -1;
    for (const QPoint& place : places) {
        QRect rect(place, size);
        // Kept on the screen: pushed back inside it, left and top winning.
        rect.moveLeft(
            std::max(screen.left(), std::min(rect.left(), screen.right() + 1 - size.width())));
        // On a screen with rows 0 to 1079, a dialog 300 high wanted at 908 is moved up to 780. One
        // 1200 high would get -120, which max turns into 0, so its title bar stays in view.
        rect.moveTop(
            std::max(screen.top(), std::min(rect.top(), screen.bottom() + 1 - size.height())));
        const QRect covered = rect.intersected(wave);
        const qint64 area = covered.isEmpty() ? 0 : qint64{covered.width()} * covered.height();
        // The strict comparison keeps the earlier place on a tie. With the waveform at rows 500 to
        // 899, a 400 by 300 dialog pushed up to 780 covers 120 rows, or 48000 pixels if its whole
        // width overlaps; the place above, at 192, covers none and wins.
        if (leastCovered < 0 || area < leastCovered) {
            leastCovered = area;
            best = rect.topLeft();
        }
        if (area == 0) {
            break;
        }
    }
    return best;
}

}  // namespace

QtSilenceDialogView::QtSilenceDialogView(QWidget* parent, const SilenceDialogValues& values,
                                         SilenceDialogCallbacks callbacks)
    : callbacks_(std::move(callbacks)) {
    auto* dialog = new Form(parent, *this);
    dialog_ = dialog;
    dialog->setWindowTitle(ToQString(kSilenceDialogTitle));
    dialog->setAccessibleName(ToQString(kSilenceDialogTitle));
    dialog->setWindowModality(Qt::WindowModal);

    auto* outer = new QVBoxLayout(dialog);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    threshold_ =
        AddSpinBox(*form, kSilenceThresholdName, "&Threshold (dBFS):", kSilenceThresholdRange, 1.0);
    minimum_ = AddSpinBox(*form, kSilenceMinimumName,
                          "&Shortest silence (seconds):", kSilenceMinimumRange, 0.1);
    cutAt_ = AddSpinBox(*form, kSilenceCutAtName,
                        "C&ut position (0 = where the sound ends, 1 = where the next begins):",
                        kSilenceCutAtRange, 0.05);
    status_ = new QLabel;
    status_->setAccessibleName(ToQString(kSilenceStatusName));
    status_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Must follow setTextInteractionFlags, which sets a focus policy of its own.
    status_->setFocusPolicy(Qt::TabFocus);  // reachable by Tab, so a screen reader reads it
    outer->addWidget(status_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setAccessibleName(ToQString(kSilenceOkName));
    ok_->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(ToQString(kSilenceCancelName));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [this] { Accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, [this] { Reject(); });
    outer->addWidget(buttons);

    // The starting values go in before valueChanged is connected, so they cause no callback.
    QtSilenceDialogView::SetValues(values);
    for (QDoubleSpinBox* box : {threshold_, minimum_, cutAt_}) {
        QObject::connect(box, &QDoubleSpinBox::valueChanged, dialog, [this] { Changed(); });
    }
}

// closed_ is set first so that a signal sent while the widgets are torn down calls nothing. If the
// parent has already deleted the dialog, the pointer is null and delete does nothing.
QtSilenceDialogView::~QtSilenceDialogView() {
    closed_ = true;
    delete dialog_.data();
}

void QtSilenceDialogView::Show() {
    if (closed_ || !dialog_) {
        return;
    }
    // Placed only when it is not yet visible: showing it again must not undo a move by the user.
    if (!dialog_->isVisible()) {
        PlaceClearOfWaveform();
    }
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
    threshold_->setFocus(Qt::OtherFocusReason);
    threshold_->selectAll();
}

void QtSilenceDialogView::PlaceClearOfWaveform() {
    QWidget* owner = dialog_->parentWidget();
    const QWidget* wave = owner ? owner->findChild<QWidget*>(QStringLiteral("waveform")) : nullptr;
    if (!wave || !wave->isVisible()) {
        return;  // the desktop's own place
    }
    const QRect waveRect(wave->mapToGlobal(QPoint(0, 0)), wave->size());
    const QScreen* screen = owner->screen();
    // A dialog not shown before has no final size yet, so it is laid out before it is measured.
    // move() sets the corner of the frame, hence the frame's size; until the window is mapped that
    // may be no more than the client size.
    dialog_->adjustSize();
    const QSize frame = dialog_->frameGeometry().size().expandedTo(dialog_->size());
    dialog_->move(ClearOfWaveform(waveRect, frame, screen->availableGeometry()));
}

// Final: Show does nothing afterwards. The widget is hidden, not deleted, so it can be closed from
// within one of its own callbacks.
void QtSilenceDialogView::Close() {
    closed_ = true;
    if (dialog_) {
        dialog_->hide();
    }
}

bool QtSilenceDialogView::IsVisible() const {
    return dialog_ && dialog_->isVisible();
}

SilenceDialogValues QtSilenceDialogView::Values() const {
    return SilenceDialogValues{threshold_->value(), minimum_->value(), cutAt_->value()};
}

// The boxes clamp to their ranges and round to their decimals, so Values() may differ slightly
// from what was passed.
void QtSilenceDialogView::SetValues(const SilenceDialogValues& values) {
    setting_ = true;
    threshold_->setValue(values.thresholdDb);
    minimum_->setValue(values.minSilenceSeconds);
    cutAt_->setValue(values.cutAt);
    setting_ = false;
}

void QtSilenceDialogView::SetStatus(std::string_view text) {
    status_->setText(ToQString(text));
    // The line is announced by its name; what it tells goes with it as its description.
    status_->setAccessibleDescription(ToQString(text));
}

std::string QtSilenceDialogView::Status() const {
    return status_->text().toStdString();
}

void QtSilenceDialogView::SetBusy(bool busy) {
    // Set before the boxes are disabled: one that loses the focus may take up half-typed text and
    // emit valueChanged, which Changed then drops.
    busy_ = busy;
    for (QWidget* widget : {static_cast<QWidget*>(threshold_), static_cast<QWidget*>(minimum_),
                            static_cast<QWidget*>(cutAt_), static_cast<QWidget*>(ok_)}) {
        widget->setEnabled(!busy);
    }
}

// Sends all three values whichever box changed.
void QtSilenceDialogView::Changed() {
    if (!setting_ && !closed_ && !busy_ && callbacks_.valuesChanged) {
        callbacks_.valuesChanged(Values());
    }
}

void QtSilenceDialogView::Accept() {
    if (closed_ || busy_) {
        return;
    }
    // A value still being typed counts as typed.
    for (QDoubleSpinBox* box : {threshold_, minimum_, cutAt_}) {
        // This may change a value and so call valuesChanged, which therefore comes before ok; ok
        // carries no values, and Values() is up to date by then.
        box->interpretText();
    }
    if (callbacks_.ok) {
        callbacks_.ok();
    }
}

// busy_ is not checked, so the user can still cancel while the fields and OK are disabled.
void QtSilenceDialogView::Reject() {
    if (!closed_ && callbacks_.cancel) {
        callbacks_.cancel();
    }
}

std::unique_ptr<SilenceDialogView> QtSilenceDialogViews::CreateSilenceDialog(
    const Window* owner, const SilenceDialogValues& values, SilenceDialogCallbacks callbacks) {
    return std::make_unique<QtSilenceDialogView>(WidgetOf(owner), values, std::move(callbacks));
}

}  // namespace korvane::qt
