#pragma once

// Keeps the marks table showing the marks: a row per mark with its number, time and label, the
// selection both ways, label edits and the Delete key made into changes of the marks.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/MarksTableView.h"
#include "ui/Marks.h"

namespace korvane {

class MarksTable final : public MarksTableInput {
  public:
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

    // MarksTableInput
    void OnMarkLabelEdited(int row, const std::string& label) override;
    void OnMarkSelectionChanged(const std::vector<int>& rows) override;
    void OnMarksDeleteKey() override;

  private:
    void Refresh();

    MarksTableView& m_view;
    Marks& m_marks;
    std::uint32_t m_sampleRate = 0;
    std::vector<std::string> m_names;
    int m_subscription = 0;
};

}  // namespace korvane
