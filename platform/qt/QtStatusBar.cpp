#include "platform/qt/QtStatusBar.h"

#include <QLabel>
#include <QStatusBar>

#include "platform/qt/QtTemplateForm.h"

namespace korvane::qt {

namespace {

constexpr std::array kParts = {StatusField::Position, StatusField::Format, StatusField::Scan,
                               StatusField::Outcome};

// What each part holds, for assistive technology, which reads its text as its name.
const char* DescriptionOf(StatusField field) {
    switch (field) {
        case StatusField::Position:
            return "Play position";
        case StatusField::Format:
            return "File format";
        case StatusField::Scan:
            return "Waveform scan";
        case StatusField::Outcome:
            return "Last outcome";
    }
    return "";
}

std::size_t IndexOf(StatusField field) {
    return static_cast<std::size_t>(field);
}

}  // namespace

QtStatusBar::QtStatusBar(QWidget& window) : bar_(new QStatusBar(&window)) {
    // The window is resized by its frame; a grip of its own would be a second one.
    bar_->setSizeGripEnabled(false);
    for (StatusField field : kParts) {
        auto* label = new QLabel(bar_.data());
        label->setAccessibleDescription(QString::fromLatin1(DescriptionOf(field)));
        label->setTextFormat(Qt::PlainText);
        // Room between the parts, which the style may draw no line between.
        label->setContentsMargins(4, 0, 12, 0);
        label->hide();
        const int stretch = field == StatusField::Outcome ? 1 : 0;
        bar_->addWidget(label, stretch);
        parts_[IndexOf(field)] = label;
    }
}

QLabel* QtStatusBar::Part(StatusField field) const {
    return parts_[IndexOf(field)].data();
}

void QtStatusBar::Set(StatusField field, std::string_view text) {
    QLabel* label = Part(field);
    label->setText(ToQString(text));
    label->setVisible(!text.empty());
}

std::string QtStatusBar::Text(StatusField field) const {
    return Part(field)->text().toStdString();
}

}  // namespace korvane::qt
