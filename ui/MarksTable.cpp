/*
 * Mirrors a Marks model in a table view and turns the user's table actions back into calls on that
 * model. Edits, selection changes and the Delete key change the marks only. The model then tells
 * its listeners, and the subscribed Refresh rebuilds the rows and pushes what differs to the view.
 */
#include "ui/MarksTable.h"

#include <utility>

namespace korvane {

MarksTable::MarksTable(MarksTableView& view, Marks& marks) : m_view(view), m_marks(marks) {
    m_subscription = m_marks.Subscribe([this] { Refresh(); });
    m_view.SetInput(this);
    Refresh();
}

MarksTable::~MarksTable() {
    // The view and the listener both hold this object's address, so both are detached before it
    // goes; the view and the marks must outlive it.
    m_view.SetInput(nullptr);
    m_marks.Unsubscribe(m_subscription);
}

void MarksTable::SetSampleRate(std::uint32_t sampleRate) {
    m_sampleRate = sampleRate;
    Refresh();
}

void MarksTable::SetPieceNames(std::vector<std::string> names) {
    m_names = std::move(names);
    Refresh();
}

// Rows are rebuilt in full but sent only when they differ, so a selection that came from the view
// finds nothing to send back. With 3 marks and 2 names, the third row gets an empty name.
void MarksTable::Refresh() {
    const std::vector<Mark>& list = m_marks.List();
    std::vector<MarkRow> rows;
    rows.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        rows.push_back(MarkRow{std::to_string(i + 1), FormatMarkTime(list[i].frame, m_sampleRate),
                               list[i].label, i < m_names.size() ? m_names[i] : std::string()});
    }
    std::vector<int> selected;
    for (const std::size_t i : m_marks.SelectedIndices()) {
        selected.push_back(static_cast<int>(i));
    }
    if (m_view.NamesShown() != !m_names.empty()) {
        m_view.SetNamesShown(!m_names.empty());
    }
    if (m_view.Rows() != rows) {
        m_view.SetRows(rows);
        m_view.SetSelection(selected);
    } else if (m_view.Selection() != selected) {
        m_view.SetSelection(selected);
    }
}

void MarksTable::OnMarkLabelEdited(int row, const std::string& label) {
    if (row >= 0 && !m_marks.SetLabel(static_cast<std::size_t>(row), label)) {
        Refresh();  // an edit that changed nothing shows the label as it was
    }
}

void MarksTable::OnMarkSelectionChanged(const std::vector<int>& rows) {
    std::vector<std::size_t> indices;
    for (const int row : rows) {
        // A negative row would turn into a huge index in the unsigned cast.
        if (row >= 0) {
            indices.push_back(static_cast<std::size_t>(row));
        }
    }
    m_marks.Select(indices);
}

void MarksTable::OnMarksDeleteKey() {
    m_marks.RemoveSelected();
}

}  // namespace korvane
