/*
 * Plays the user's edits on the selection bar: the fake's own state changes first, so an input
 * that reads it back during the callback sees the new text or units.
 */
#include "tests/fakes/FakeSelectionBarView.h"

namespace korvane::fakes {

bool FakeSelectionBarView::Type(SelectionField field, const std::string& text) {
    if (!editable) {
        return false;
    }
    texts[static_cast<std::size_t>(field)] = text;
    if (input != nullptr) {
        input->OnSelectionTyped(field, text);
    }
    return true;
}

void FakeSelectionBarView::ChooseUnits(SelectionUnits to) {
    if (to == units) {
        return;
    }
    units = to;
    if (input != nullptr) {
        input->OnSelectionUnitsChosen(to);
    }
}

}  // namespace korvane::fakes
