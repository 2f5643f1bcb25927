#include "platform/qt/QtBoxes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

#include "platform/qt/QtMainWindow.h"

namespace korvane::qt {

QtBoxes::~QtBoxes() {
    while (waitCount_ > 0) {
        EndWaitCursor();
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
