#include "tests/fakes/FakeBoxes.h"

namespace korvane::fakes {

BoxResult FakeBoxes::ShowBox(const Window* owner, std::string_view text, std::string_view caption,
                             BoxButtons buttons, BoxIcon icon) {
    shown_.push_back(
        Box{owner, std::string(text), std::string(caption), buttons, icon, WaitCursorDepth()});
    if (!answers_.empty()) {
        const BoxResult answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    return buttons == BoxButtons::YesNo ? BoxResult::No : BoxResult::Ok;
}

std::vector<std::string> FakeBoxes::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(shown_.size());
    for (const Box& box : shown_) {
        texts.push_back(box.text);
    }
    return texts;
}

}  // namespace korvane::fakes
