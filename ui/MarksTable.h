#pragma once

// Keeps the marks table showing the marks: a row per mark with its number, start, end and length
// (a region's), label and the name of its piece; the selection both ways, label edits and the
// Delete key made into changes of the marks, and a click on a row made into a seek to its mark.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/MarksTableView.h"
#include "ui/Marks.h"

namespace korvane {

class MarksTable final : public MarksTableInput {
  public:
    using Seek = std::function<void(std::int64_t frame)>;

    MarksTable(MarksTableView& view, Marks& marks);
    ~MarksTable() override;
    MarksTable(const MarksTable&) = delete;
    MarksTable& operator=(const MarksTable&) = delete;

    // The rate the times are shown at (0: the times read 0:00:00.000).
    void SetSampleRate(std::uint32_t sampleRate);
    // The names of the pieces the marks start, in mark order (the "Name" column and each row's
    // tool tip); an empty list hides the column. A list shorter than the marks leaves the rest
    // without a name.
    void SetPieceNames(std::vector<std::string> names);
    // The names would be refused: every row's "Name" says why (empty: no refusal).
    void SetNamesRefused(std::string why);
    // Called with the mark's frame when the user selects one row alone.
    void SetSeek(Seek seek) { m_seek = std::move(seek); }

    // MarksTableInput
    void OnMarkLabelEdited(int row, const std::string& label) override;
    void OnMarkSelectionChanged(const std::vector<int>& rows) override;
    // Removes the selected marks and selects the row that follows them, so Delete can go on.
    void OnMarksDeleteKey() override;

  private:
    void Refresh();
    MarkRow RowOf(std::size_t index) const;

    MarksTableView& m_view;
    Marks& m_marks;
    std::uint32_t m_sampleRate = 0;
    std::vector<std::string> m_names;
    std::string m_refused;
    Seek m_seek;
    int m_subscription = 0;
};

}  // namespace korvane
