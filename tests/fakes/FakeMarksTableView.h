#pragma once

#include <string>
#include <vector>

#include "platform/MarksTableView.h"

namespace korvane::fakes {

// The marks table without a screen; the user's actions are played with the helpers.
class FakeMarksTableView : public MarksTableView {
  public:
    // The user edits the label of row and finishes; false when the row does not exist.
    bool EditLabel(int row, const std::string& text);
    // The user selects exactly these rows (reported when that changes the selection).
    void SelectRows(const std::vector<int>& rows);
    void PressDelete() const;

    std::vector<MarkRow> rows;
    std::vector<int> selection;
    bool namesShown = false;
    MarksTableInput* input = nullptr;

    // MarksTableView
    void SetInput(MarksTableInput* to) override { input = to; }
    void SetRows(const std::vector<MarkRow>& to) override;
    std::vector<MarkRow> Rows() const override { return rows; }
    void SetSelection(const std::vector<int>& to) override;
    std::vector<int> Selection() const override { return selection; }
    void SetNamesShown(bool shown) override { namesShown = shown; }
    bool NamesShown() const override { return namesShown; }

  private:
    std::vector<int> Valid(const std::vector<int>& wanted) const;
};

}  // namespace korvane::fakes
