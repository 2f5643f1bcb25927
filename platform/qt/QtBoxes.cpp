#include "platform/qt/QtBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/QtMainWindow.h"

namespace korvane::qt {

namespace {

// Every box is titled with the program's name; the caption its caller gives stays in the box.
constexpr QLatin1String kBoxTitle("Korvane");

// The window a box belongs to: its owner's; for a box without an owner the active window, or,
// when none is active (the last box just closed), the first application window on the screen.
QWidget* WindowToCentreOn(QWidget* owner) {
    if (owner != nullptr) {
        return owner->window();
    }
    const auto applicationWindow = [](const QWidget* widget) {
        return widget != nullptr && widget->isVisible() && widget->windowType() == Qt::Window &&
               qobject_cast<const QDialog*>(widget) == nullptr;
    };
    if (QWidget* active = QApplication::activeWindow(); applicationWindow(active)) {
        return active;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto first = std::find_if(windows.begin(), windows.end(), applicationWindow);
    return first != windows.end() ? *first : nullptr;
}

// A message box titled "Korvane" whose caption ("Error", "Warning", ...) is the heading above its
// text and its accessible description, shown centred on the window it belongs to: its owner, or
// for a box without one the active window, which it leaves usable.
class CaptionedMessageBox final : public QMessageBox {
  public:
    CaptionedMessageBox(QWidget* owner, const QString& caption, bool heading)
        : QMessageBox(owner),
          caption_(caption),
          heading_(heading),
          centreOn_(WindowToCentreOn(owner)) {
        setWindowTitle(kBoxTitle);
        setAccessibleDescription(caption);
    }

  protected:
    void showEvent(QShowEvent* event) override {
        if (heading_ && !headed_) {
            AddHeading();
        }
        QMessageBox::showEvent(event);  // sizes the box and places it the toolkit's way
        CentreOnWindow();
    }
    // The box sizes itself again once its new layout has been worked out.
    void resizeEvent(QResizeEvent* event) override {
        QMessageBox::resizeEvent(event);
        if (isVisible()) {
            CentreOnWindow();
        }
    }

  private:
    // The heading goes above the text, in the text's own cell. Done when the box is shown, once
    // its check box and buttons have laid it out for the last time.
    void AddHeading() {
        headed_ = true;
        auto* grid = qobject_cast<QGridLayout*>(layout());
        auto* text = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (grid == nullptr || text == nullptr) {
            return;  // a toolkit laid out otherwise: the caption stays the description
        }
        auto* column = new QWidget(this);
        auto* stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        auto* heading = new QLabel(caption_, column);
        heading->setObjectName(QStringLiteral("korvane_box_heading"));
        heading->setTextFormat(Qt::PlainText);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        delete grid->replaceWidget(text, column);  // the item that held the text is ours
        stack->addWidget(heading);
        stack->addWidget(text);
    }

    void CentreOnWindow() {
        if (centreOn_.isNull() || !centreOn_->isVisible()) {
            return;
        }
        QRect frame = frameGeometry();
        frame.moveCenter(centreOn_->frameGeometry().center());
        if (const QScreen* screen = centreOn_->screen()) {
            // Wholly on the window's screen, even where the window is not.
            const QRect room = screen->availableGeometry();
            frame.moveLeft(std::clamp(frame.left(), room.left(),
                                      std::max(room.left(), room.right() - frame.width() + 1)));
            frame.moveTop(std::clamp(frame.top(), room.top(),
                                     std::max(room.top(), room.bottom() - frame.height() + 1)));
        }
        move(frame.topLeft());
    }

    QString caption_;
    bool heading_;
    bool headed_ = false;
    QPointer<QWidget> centreOn_;
};

QMessageBox::Icon IconOf(BoxIcon icon) {
    return icon == BoxIcon::None ? QMessageBox::NoIcon : QMessageBox::Warning;
}

// The dialog's bar is set directly: QProgressDialog::setValue of a modal dialog would run the
// event loop inside the caller. The caller updates it from its own posted calls and timers.
class QtProgressBox final : public ProgressBox {
  public:
    QtProgressBox(QWidget* parent, std::string_view caption)
        : dialog_(parent), bar_(new QProgressBar(&dialog_)) {
        dialog_.setBar(bar_);  // the dialog owns it
        dialog_.setWindowTitle(kBoxTitle);
        dialog_.setAccessibleDescription(ToQString(caption));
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
    // Override cursors belong to the application, so one left by an unbalanced Begin would outlive
    // this object. With a count of 3 the loop runs three times and the last pass restores the
    // cursor.
    while (waitCount_ > 0) {
        QtBoxes::EndWaitCursor();  // this class's own, as virtual calls do in a destructor
    }
}

BoxResult QtBoxes::ShowBox(const Window* owner, std::string_view text, std::string_view caption,
                           BoxButtons buttons, BoxIcon icon) {
    CaptionedMessageBox box(WidgetOf(owner), ToQString(caption), ShowsCaption(caption));
    box.setTextFormat(Qt::PlainText);  // paths and names are shown as they are
    box.setText(ToQString(text));
    box.setIcon(IconOf(icon));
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
    auto* box = new CaptionedMessageBox(WidgetOf(owner), ToQString(caption), ShowsCaption(caption));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setTextFormat(Qt::PlainText);
    box->setText(ToQString(text));
    box->setIcon(IconOf(icon));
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

bool QtBoxes::ShowsCaption(std::string_view caption) const {
    // An application box's caption is the program's name, which its title already says.
    const QString text = ToQString(caption);
    return !text.isEmpty() && text.compare(kBoxTitle, Qt::CaseInsensitive) != 0 &&
           text.compare(ToQString(ApplicationName()), Qt::CaseInsensitive) != 0;
}

std::string QtBoxes::ApplicationName() const {
    // Only the last suffix is dropped: "tool.v2.exe" gives "tool.v2".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

void QtBoxes::BeginWaitCursor() {
    // Only the step from 0 to 1 sets the override: Begin, Begin, End, End counts 1, 2, 1, 0 and
    // touches the cursor twice.
    if (waitCount_++ == 0) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

void QtBoxes::EndWaitCursor() {
    // A surplus End is ignored. A count of -1 would make the next Begin miss its 0 and show no
    // wait cursor.
    if (waitCount_ == 0) {
        return;
    }
    if (--waitCount_ == 0) {
        QGuiApplication::restoreOverrideCursor();
    }
}

}  // namespace korvane::qt
