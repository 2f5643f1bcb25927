/*
 * Holds a marks table as plain rows and a selection. The helpers that play the user report to
 * input when one is set, while SetRows and SetSelection change the state silently. SetRows clears
 * the selection, so it must come before SetSelection.
 */
#include "tests/fakes/FakeMarksTableView.h"

#include <algorithm>

namespace korvane::fakes {

// Puts a selection into one form so that equal ones compare equal: with three rows, {2, 0, 2, 5}
// becomes {0, 2}.
std::vector<int> FakeMarksTableView::Valid(const std::vector<int>& wanted) const {
    std::vector<int> valid;
    for (const int row : wanted) {
        if (row >= 0 && row < static_cast<int>(rows.size())) {
            valid.push_back(row);
        }
    }
    std::sort(valid.begin(), valid.end());
    valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
    return valid;
}

bool FakeMarksTableView::EditLabel(int row, const std::string& text) {
    if (row < 0 || row >= static_cast<int>(rows.size())) {
        return false;
    }
    rows[static_cast<std::size_t>(row)].label = text;
    if (input != nullptr) {
        input->OnMarkLabelEdited(row, text);
    }
    return true;
}

void FakeMarksTableView::SelectRows(const std::vector<int>& wanted) {
    std::vector<int> valid = Valid(wanted);
    if (valid == selection) {
        return;
    }
    // Stored before the report, so a handler that asks Selection() gets the new rows.
    selection = std::move(valid);
    if (input != nullptr) {
        input->OnMarkSelectionChanged(selection);
    }
}

void FakeMarksTableView::PressDelete() const {
    if (input != nullptr) {
        input->OnMarksDeleteKey();
    }
}

void FakeMarksTableView::SetRows(const std::vector<MarkRow>& to) {
    rows = to;
    selection.clear();
}

void FakeMarksTableView::SetSelection(const std::vector<int>& to) {
    selection = Valid(to);
}

}  // namespace korvane::fakes
