#pragma once

// The selection bar beside the waveform: the selection's start, end and length as editable texts,
// a choice of units (time or sample frames) and a status line for notes. It shows what it is
// given and reports what the user does.

#include <string>
#include <string_view>

namespace korvane {

enum class SelectionField { Start, End, Length };
enum class SelectionUnits { Time, Frames };

// What the user does to the bar. Each runs on the user-interface thread from the bar's own event
// handling; never for the logic's own calls.
class SelectionBarInput {
  public:
    virtual ~SelectionBarInput() = default;
    // The user finished typing a field (Enter, or the focus left it after a change).
    virtual void OnSelectionTyped(SelectionField field, const std::string& text) = 0;
    virtual void OnSelectionUnitsChosen(SelectionUnits units) = 0;
};

// Accessible names "Selection start", "Selection end", "Selection length", "Units" and
// "Status line".
class SelectionBarView {
  public:
    virtual ~SelectionBarView() = default;
    virtual void SetInput(SelectionBarInput* input) = 0;
    virtual void SetText(SelectionField field, std::string_view text) = 0;
    virtual std::string Text(SelectionField field) const = 0;
    virtual void SetUnits(SelectionUnits units) = 0;
    virtual SelectionUnits Units() const = 0;
    // Whether the fields take typing (not while no file is open).
    virtual void SetEditable(bool editable) = 0;
    virtual bool Editable() const = 0;
    // The status line's text; empty shows none.
    virtual void SetNote(std::string_view text) = 0;
    virtual std::string Note() const = 0;
};

}  // namespace korvane
