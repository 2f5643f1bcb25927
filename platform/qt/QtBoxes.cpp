#include "platform/qt/QtBoxes.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>

#include "platform/qt/QtMainWindow.h"

namespace korvane::qt {

namespace {

// The dialog's bar is set directly: QProgressDialog::setValue of a modal dialog would run the
// event loop inside the caller. The caller updates it from its own posted calls and timers.
class QtProgressBox final : public ProgressBox {
  public:
    QtProgressBox(QWidget* parent, std::string_view caption)
        : dialog_(parent), bar_(new QProgressBar(&dialog_)) {
        dialog_.setBar(bar_);  // the dialog owns it
        dialog_.setWindowTitle(ToQString(caption));
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setRange(0, 100);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setMinimumDuration(0);  // the caller decides when work is long enough to show
        bar_->setValue(0);
        dialog_.show();
    }

    void Update(std::string_view text, int percent) override {
        dialog_.setLabelText(ToQString(text));
        bar_->setValue(percent);
    }

    bool CancelPressed() override { return dialog_.wasCanceled(); }

  private:
    QProgressDialog dialog_;
    QProgressBar* bar_;
};

}  // namespace

std::unique_ptr<ProgressBox> QtBoxes::OpenProgressBox(const Window* owner,
                                                      std::string_view caption) {
    return std::make_unique<QtProgressBox>(WidgetOf(owner), caption);
}

QtBoxes::~QtBoxes() {
    while (waitCount_ > 0) {
        QtBoxes::EndWaitCursor();  // this class's own, as virtual calls do in a destructor
    }
}

BoxResult QtBoxes::ShowBox(const Window* owner, std::string_view text, std::string_view caption,
                           BoxButtons buttons, BoxIcon icon) {
    QWidget* parent = WidgetOf(owner);
    QMessageBox box(parent);
    box.setWindowTitle(ToQString(caption));
    box.setTextFormat(Qt::PlainText);  // paths and names are shown as they are
    box.setText(ToQString(text));
    box.setIcon(icon == BoxIcon::None ? QMessageBox::NoIcon : QMessageBox::Warning);
    if (buttons == BoxButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    // Only the owner is blocked; without an owner every other window stays usable.
    box.setWindowModality(Qt::WindowModal);
    const int answer = box.exec();
    if (buttons == BoxButtons::YesNo) {
        return answer == QMessageBox::Yes ? BoxResult::Yes : BoxResult::No;
    }
    return BoxResult::Ok;
}

void QtBoxes::ShowNotice(const Window* owner, std::string_view text, std::string_view caption,
                         BoxIcon icon, std::function<void(bool doNotShowAgain)> closed) {
    auto* box = new QMessageBox(WidgetOf(owner));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setWindowTitle(ToQString(caption));
    box->setTextFormat(Qt::PlainText);
    box->setText(ToQString(text));
    box->setIcon(icon == BoxIcon::None ? QMessageBox::NoIcon : QMessageBox::Warning);
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    auto* doNotShow = new QCheckBox(QStringLiteral("Do not show this again"), box);
    box->setCheckBox(doNotShow);
    // finished comes from OK, Escape and the close box alike; never from the deletion that the
    // owner's end brings.
    QObject::connect(box, &QMessageBox::finished, box,
                     [doNotShow, closed = std::move(closed)](int /*result*/) {
                         if (closed) {
                             closed(doNotShow->isChecked());
                         }
                     });
    box->show();
}

std::string QtBoxes::ApplicationName() const {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

void QtBoxes::BeginWaitCursor() {
    if (waitCount_++ == 0) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

void QtBoxes::EndWaitCursor() {
    if (waitCount_ == 0) {
        return;
    }
    if (--waitCount_ == 0) {
        QGuiApplication::restoreOverrideCursor();
    }
}

}  // namespace korvane::qt
