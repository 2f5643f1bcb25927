#pragma once

// The marks table: one row per mark with the columns "#", "Start", "End", "Length" (the last two
// empty for a point), "Label" and, when names are shown, "Name" (the name of the piece the mark
// starts, or why the names are refused). Only the label can be edited. It shows what it is given
// and reports what the user does.

#include <string>
#include <vector>

namespace korvane {

struct MarkRow {
    std::string number;  // "#"
    std::string start;   // "Start"
    std::string end;     // "End", empty for a point
    std::string length;  // "Length", empty for a point
    std::string label;   // "Label", editable
    std::string name;    // "Name", shown when names are shown (also as the row's tool tip)
    bool operator==(const MarkRow&) const = default;
};

// What the user does to the table. Each runs on the user-interface thread, from inside the table's
// own event handling; never for the logic's own SetRows or SetSelection.
class MarksTableInput {
  public:
    virtual ~MarksTableInput() = default;
    // The user finished editing row's label (also when the text stayed the same).
    virtual void OnMarkLabelEdited(int row, const std::string& label) = 0;
    // The user changed which rows are selected; rows rising.
    virtual void OnMarkSelectionChanged(const std::vector<int>& rows) = 0;
    // Delete went down while the table had the focus (not while a label is being edited).
    virtual void OnMarksDeleteKey() = 0;
};

// Accessible name "Marks"; rows are selected whole, several at a time.
class MarksTableView {
  public:
    virtual ~MarksTableView() = default;

    virtual void SetInput(MarksTableInput* input) = 0;
    // The rows to show; the selection is cleared (SetSelection sets it again).
    virtual void SetRows(const std::vector<MarkRow>& rows) = 0;
    virtual std::vector<MarkRow> Rows() const = 0;
    // Rows outside the table are ignored.
    virtual void SetSelection(const std::vector<int>& rows) = 0;
    virtual std::vector<int> Selection() const = 0;
    // Whether the "Name" column shows.
    virtual void SetNamesShown(bool shown) = 0;
    virtual bool NamesShown() const = 0;
};

}  // namespace korvane
