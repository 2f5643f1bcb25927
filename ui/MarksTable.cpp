/*
 * Joins the table view and the marks through Refresh, which builds every row anew but passes on
 * only what differs from what the view holds. User input goes the other way, from the view's
 * callbacks into Marks, whose listeners then bring Refresh round again. The constructor hooks up
 * both sides, and the destructor lets go of both.
 */
#include "ui/MarksTable.h"

#include <utility>

#include "engine/Times.h"

namespace korvane {

MarksTable::MarksTable(MarksTableView& view, Marks& marks) : m_view(view), m_marks(marks) {
    m_subscription = m_marks.Subscribe([this] { Refresh(); });
    m_view.SetInput(this);
    Refresh();
}

// The view and the subscription both hold this object's address, so the view and the marks must
// outlive the table.
MarksTable::~MarksTable() {
    m_view.SetInput(nullptr);
    m_marks.Unsubscribe(m_subscription);
}

void MarksTable::SetSampleRate(std::uint32_t sampleRate) {
    m_sampleRate = sampleRate;
    Refresh();
}

void MarksTable::SetPieceNames(std::vector<std::string> names) {
    m_names = std::move(names);
    // Names and a refusal exclude each other: setting either clears the other.
    m_refused.clear();
    Refresh();
}

void MarksTable::SetNamesRefused(std::string why) {
    m_refused = std::move(why);
    m_names.clear();
    Refresh();
}

MarkRow MarksTable::RowOf(std::size_t index) const {
    const Mark& mark = m_marks.List()[index];
    MarkRow row;
    row.number = std::to_string(index + 1);
    row.start = FrameToDisplayTime(mark.frame, m_sampleRate);
    if (mark.end) {
        row.end = FrameToDisplayTime(*mark.end, m_sampleRate);
        // The end is one past the last frame, so the difference is the length: 100 to 150 is 50
        // frames.
        row.length = FrameToDisplayTime(*mark.end - mark.frame, m_sampleRate);
    }
    row.label = mark.label;
    row.name = !m_refused.empty()       ? m_refused
               : index < m_names.size() ? m_names[index]
                                        : std::string();
    return row;
}

void MarksTable::Refresh() {
    std::vector<MarkRow> rows;
    rows.reserve(m_marks.Count());
    for (std::size_t i = 0; i < m_marks.Count(); ++i) {
        rows.push_back(RowOf(i));
    }
    std::vector<int> selected;
    for (const std::size_t i : m_marks.SelectedIndices()) {
        selected.push_back(static_cast<int>(i));
    }
    const bool namesShown = !m_names.empty() || !m_refused.empty();
    if (m_view.NamesShown() != namesShown) {
        m_view.SetNamesShown(namesShown);
    }
    if (m_view.Rows() != rows) {
        m_view.SetRows(rows);
        m_view.SetSelection(selected);
    } else if (m_view.Selection() != selected) {
        m_view.SetSelection(selected);
    }
}

void MarksTable::OnMarkLabelEdited(int row, const std::string& label) {
    // A negative row must be stopped before the cast, which would turn it into a huge index.
    if (row >= 0 && !m_marks.SetLabel(static_cast<std::size_t>(row), label)) {
        Refresh();  // an edit that changed nothing shows the label as it was
    }
}

void MarksTable::OnMarkSelectionChanged(const std::vector<int>& rows) {
    std::vector<std::size_t> indices;
    for (const int row : rows) {
        if (row >= 0) {
            indices.push_back(static_cast<std::size_t>(row));
        }
    }
    m_marks.Select(indices);
    if (indices.size() == 1 && indices.front() < m_marks.Count() && m_seek) {
        m_seek(m_marks.List()[indices.front()].frame);
    }
}

void MarksTable::OnMarksDeleteKey() {
    // Read before the removal, which takes these marks and their selection away.
    const std::vector<std::size_t> selected = m_marks.SelectedIndices();
    if (selected.empty() || !m_marks.RemoveSelected()) {
        return;
    }
    // The row after the removed ones has moved up to the first removed one's place.
    if (m_marks.Count() > 0) {
        // Counting rows from 0, with five marks and rows 1 and 3 removed, three are left and
        // min(1, 2) selects row 1, which was row 2. With only the last row removed, min(4, 3)
        // selects the new last one.
        m_marks.SelectOnly(std::min(selected.front(), m_marks.Count() - 1));
    }
}

}  // namespace korvane
