#pragma once

// Keeps the selection bar showing the selection (start, end and length, in time or in sample
// frames) and makes what the user types there into a new selection: a typed start keeps the end
// (or the length, when it would pass the end), a typed end keeps the start, a typed length moves
// the end. Times are read in korvane-split's spellings; with frames as the units a plain number
// counts frames.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/SelectionBarView.h"

namespace korvane {

using FrameRange = std::pair<std::int64_t, std::int64_t>;  // [first, end)

class SelectionBar final : public SelectionBarInput {
  public:
    // Called with the selection the user typed.
    using Changed = std::function<void(FrameRange range)>;

    SelectionBar(SelectionBarView& view, Changed changed);
    ~SelectionBar() override;
    SelectionBar(const SelectionBar&) = delete;
    SelectionBar& operator=(const SelectionBar&) = delete;

    // A file of totalFrames frames at sampleRate opened (0 frames: closed); no selection.
    void Open(std::int64_t totalFrames, std::uint32_t sampleRate);
    // Shows range (nothing: empty fields).
    void Show(std::optional<FrameRange> range);
    // The status line's note (empty: none).
    void SetNote(const std::string& note);
    // A position as the units show it: H:MM:SS.mmm (rounded to the millisecond) or frames.
    std::string Format(std::int64_t frames) const;

    // SelectionBarInput
    void OnSelectionTyped(SelectionField field, const std::string& text) override;
    void OnSelectionUnitsChosen(SelectionUnits units) override;

  private:
    // The frame (or length in frames) that text spells, limited to no more than the data.
    std::optional<std::int64_t> Read(SelectionField field, const std::string& text);
    std::optional<FrameRange> Apply(SelectionField field, std::int64_t value) const;
    void Refresh();

    SelectionBarView& m_view;
    Changed m_changed;
    std::int64_t m_total = 0;
    std::uint32_t m_rate = 0;
    std::optional<FrameRange> m_range;
};

}  // namespace korvane
