#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/SelectionBarView.h"

namespace korvane::fakes {

// The selection bar without a screen; the user's actions are played with the helpers.
class FakeSelectionBarView : public SelectionBarView {
  public:
    // The user types text into field and presses Enter; false while the fields are read-only.
    bool Type(SelectionField field, const std::string& text);
    // The user picks units (reported when they change).
    void ChooseUnits(SelectionUnits to);

    std::array<std::string, 3> texts;
    SelectionUnits units = SelectionUnits::Time;
    bool editable = true;
    std::string note;
    SelectionBarInput* input = nullptr;

    void SetInput(SelectionBarInput* to) override { input = to; }
    void SetText(SelectionField field, std::string_view text) override {
        texts[static_cast<std::size_t>(field)] = std::string(text);
    }
    std::string Text(SelectionField field) const override {
        return texts[static_cast<std::size_t>(field)];
    }
    void SetUnits(SelectionUnits to) override { units = to; }
    SelectionUnits Units() const override { return units; }
    void SetEditable(bool to) override { editable = to; }
    bool Editable() const override { return editable; }
    void SetNote(std::string_view text) override { note = std::string(text); }
    std::string Note() const override { return note; }
};

}  // namespace korvane::fakes
