/*
 * Builds a row of three text fields, a units choice and a note label, and passes what the user
 * enters to the input object. Each field has three signal handlers that divide the work by its
 * modified flag, so typing, a text set whole and Enter on an unchanged field all arrive as
 * OnSelectionTyped. SetText and SetUnits write the same widgets with setting_ held true, so a
 * value the program writes is not reported back as the user's. Nothing is reported until SetInput
 * has given an input.
 */
#include "platform/qt/QtSelectionBarView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace korvane::qt {

namespace {

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

struct FieldTexts {
    const char* label;
    const char* name;
};

// Indexed by SelectionField, as edits_ is, so the rows must keep the order of its enumerators.
constexpr std::array<FieldTexts, 3> kFields{{
    {"Start:", "Selection start"},
    {"End:", "Selection end"},
    {"Length:", "Selection length"},
}};

}  // namespace

QtSelectionBarView::QtSelectionBarView(QWidget* parent) : widget_(new QWidget(parent)) {
    widget_->setObjectName("selectionBar");
    widget_->setAccessibleName("Selection");
    // The waveform above it decides the width; a narrow window clips the bar's right end.
    widget_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(widget_);
    layout->setContentsMargins(0, 2, 0, 0);
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        auto* label = new QLabel(kFields[i].label, widget_);
        auto* edit = new QLineEdit(widget_);
        edit->setAccessibleName(kFields[i].name);
        edit->setFocusPolicy(Qt::StrongFocus);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance("0:00:00.0000") + 12);
        label->setBuddy(edit);
        layout->addWidget(label);
        layout->addWidget(edit);
        edits_[i] = edit;
        const auto field = static_cast<SelectionField>(i);
        // Runs on Enter and when the focus leaves. The flag is cleared so that one edit is
        // reported once: after Enter has reported it, leaving the field finds it unmodified.
        QObject::connect(edit, &QLineEdit::editingFinished, widget_, [this, edit, field] {
            if (!setting_ && input_ != nullptr && edit->isModified()) {
                edit->setModified(false);
                input_->OnSelectionTyped(field, edit->text().toStdString());
            }
        });
        QObject::connect(edit, &QLineEdit::textChanged, widget_, [this, edit, field] {
            // Set whole from outside, not typed (assistive technology sets a field's text):
            // taken at once, as typing is once it ends. Typing marks the field modified.
            if (!setting_ && input_ != nullptr && !edit->isModified()) {
                input_->OnSelectionTyped(field, edit->text().toStdString());
            }
        });
        // Enter emits returnPressed before editingFinished, so an edited field is still marked
        // modified here and is left to the handler above; without that check it would be reported
        // twice.
        QObject::connect(edit, &QLineEdit::returnPressed, widget_, [this, edit, field] {
            // Enter on an unchanged field writes it again (editingFinished stays silent).
            if (!setting_ && input_ != nullptr && !edit->isModified()) {
                input_->OnSelectionTyped(field, edit->text().toStdString());
            }
        });
    }
    auto* unitsLabel = new QLabel("Units:", widget_);
    units_ = new QComboBox(widget_);
    units_->setAccessibleName("Units");
    units_->setFocusPolicy(Qt::StrongFocus);
    // Index 0 is Time and index 1 is Frames; SetUnits, Units and the handler below rely on it.
    units_->addItems({"Time", "Frames"});
    unitsLabel->setBuddy(units_);
    layout->addWidget(unitsLabel);
    layout->addWidget(units_);
    QObject::connect(units_, &QComboBox::currentIndexChanged, widget_, [this](int index) {
        if (!setting_ && input_ != nullptr) {
            input_->OnSelectionUnitsChosen(index == 1 ? SelectionUnits::Frames
                                                      : SelectionUnits::Time);
        }
    });
    note_ = new QLabel(widget_);
    note_->setAccessibleName("Status line");
    // A long note must not widen the bar, so its width hint is ignored and it gets the room left
    // over.
    note_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(note_, 1);
}

QLineEdit* QtSelectionBarView::Edit(SelectionField field) const {
    return edits_[static_cast<std::size_t>(field)];
}

void QtSelectionBarView::SetText(SelectionField field, std::string_view text) {
    QLineEdit* edit = Edit(field);
    const QString shown = ToQString(text);
    // Rewriting an equal text would move the cursor and drop the selection.
    if (edit->text() != shown) {
        setting_ = true;
        edit->setText(shown);  // also clears the modified flag
        setting_ = false;
    }
}

std::string QtSelectionBarView::Text(SelectionField field) const {
    return Edit(field)->text().toStdString();
}

void QtSelectionBarView::SetUnits(SelectionUnits units) {
    // setCurrentIndex emits currentIndexChanged before it returns, so the flag covers the
    // handler's whole run.
    setting_ = true;
    units_->setCurrentIndex(units == SelectionUnits::Frames ? 1 : 0);
    setting_ = false;
}

SelectionUnits QtSelectionBarView::Units() const {
    return units_->currentIndex() == 1 ? SelectionUnits::Frames : SelectionUnits::Time;
}

void QtSelectionBarView::SetEditable(bool editable) {
    for (QLineEdit* edit : edits_) {
        edit->setReadOnly(!editable);
    }
}

// The first field answers for all three, since SetEditable sets them together.
bool QtSelectionBarView::Editable() const {
    return !edits_[0]->isReadOnly();
}

void QtSelectionBarView::SetNote(std::string_view text) {
    note_->setText(ToQString(text));
    note_->setToolTip(ToQString(text));
    note_->setAccessibleDescription(ToQString(text));
}

std::string QtSelectionBarView::Note() const {
    return note_->text().toStdString();
}

}  // namespace korvane::qt
