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

namespace {

class FakeProgressBox final : public ProgressBox {
  public:
    explicit FakeProgressBox(FakeBoxes& boxes) : boxes_(boxes) {}
    void Update(std::string_view text, int percent) override {
        boxes_.progressUpdates.push_back(std::to_string(percent) + "|" + std::string(text));
    }
    bool CancelPressed() override {
        return boxes_.cancelAfterChecks >= 0 && boxes_.cancelChecks++ >= boxes_.cancelAfterChecks;
    }

  private:
    FakeBoxes& boxes_;
};

}  // namespace

std::unique_ptr<ProgressBox> FakeBoxes::OpenProgressBox(const Window* /*owner*/,
                                                        std::string_view /*caption*/) {
    ++progressBoxesOpened;
    return std::make_unique<FakeProgressBox>(*this);
}

}  // namespace korvane::fakes
