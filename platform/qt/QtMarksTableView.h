#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/MarksTableView.h"

class QTableWidget;
class QWidget;

namespace korvane::qt {

class MarksTableWidget;

// The marks table as a QTableWidget (accessible name "Marks"): whole rows selected, several at a
// time; only the label cells are editable (double click, F2 or typing); Delete outside an edit
// is reported. The "Name" column is hidden unless names are shown; each row's tool tip gives its
// name too.
class QtMarksTableView final : public MarksTableView {
  public:
    explicit QtMarksTableView(QWidget* parent = nullptr);
    ~QtMarksTableView() override;
    QtMarksTableView(const QtMarksTableView&) = delete;
    QtMarksTableView& operator=(const QtMarksTableView&) = delete;

    QTableWidget* Widget() const;

    void SetInput(MarksTableInput* input) override;
    void SetRows(const std::vector<MarkRow>& rows) override;
    std::vector<MarkRow> Rows() const override;
    void SetSelection(const std::vector<int>& rows) override;
    std::vector<int> Selection() const override;
    void SetNamesShown(bool shown) override;
    bool NamesShown() const override;

  private:
    std::unique_ptr<MarksTableWidget> table_;
    bool updating_ = false;  // the logic is setting rows or the selection
};

}  // namespace korvane::qt
