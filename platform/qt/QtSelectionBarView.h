#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/SelectionBarView.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace korvane::qt {

// The selection bar as a row of widgets: "Start", "End" and "Length" edits with their labels, a
// "Units" choice of "Time" or "Frames", and the status line.
class QtSelectionBarView final : public SelectionBarView {
  public:
    explicit QtSelectionBarView(QWidget* parent);
    QtSelectionBarView(const QtSelectionBarView&) = delete;
    QtSelectionBarView& operator=(const QtSelectionBarView&) = delete;

    QWidget* Widget() const { return widget_; }
    QLineEdit* Edit(SelectionField field) const;
    QComboBox* UnitsBox() const { return units_; }
    QLabel* NoteLabel() const { return note_; }

    void SetInput(SelectionBarInput* input) override { input_ = input; }
    void SetText(SelectionField field, std::string_view text) override;
    std::string Text(SelectionField field) const override;
    void SetUnits(SelectionUnits units) override;
    SelectionUnits Units() const override;
    void SetEditable(bool editable) override;
    bool Editable() const override;
    void SetNote(std::string_view text) override;
    std::string Note() const override;

  private:
    QWidget* widget_;  // owned by its parent
    std::array<QLineEdit*, 3> edits_{};
    QComboBox* units_ = nullptr;
    QLabel* note_ = nullptr;
    SelectionBarInput* input_ = nullptr;
    bool setting_ = false;  // the logic is writing a field or the units
};

}  // namespace korvane::qt
