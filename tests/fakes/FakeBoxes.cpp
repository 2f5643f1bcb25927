/*
 * Records message boxes, notices and progress boxes in plain vectors that tests read back, and
 * plays the user's side. A message box is answered before ShowBox returns, while a notice waits in
 * a queue until CloseNotice runs its callback. A progress box writes into a state held by the
 * fake, so the fake must outlive the boxes it hands out.
 */
#include "tests/fakes/FakeBoxes.h"

namespace korvane::fakes {

BoxResult FakeBoxes::ShowBox(const Window* owner, std::string_view text, std::string_view caption,
                             BoxButtons buttons, BoxIcon icon) {
    shown_.push_back(
        Box{owner, std::string(text), std::string(caption), buttons, icon, WaitCursorDepth()});
    // A queued answer is returned as it is, whatever buttons the box has.
    if (!answers_.empty()) {
        const BoxResult answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    return buttons == BoxButtons::YesNo ? BoxResult::No : BoxResult::Ok;
}

void FakeBoxes::ShowNotice(const Window* owner, std::string_view text, std::string_view caption,
                           BoxIcon icon, std::function<void(bool doNotShowAgain)> closed) {
    shown_.push_back(Box{owner, std::string(text), std::string(caption), BoxButtons::Ok, icon,
                         WaitCursorDepth(), true});
    notices_.push_back(OpenNotice{owner, std::move(closed)});
}

void FakeBoxes::CloseNotice(bool doNotShowAgain) {
    if (notices_.empty()) {
        return;
    }
    // Taken out of the queue before its callback runs, since the callback may itself show or
    // forget notices.
    OpenNotice notice = std::move(notices_.front());
    notices_.pop_front();
    if (notice.closed) {
        notice.closed(doNotShowAgain);
    }
}

// Drops the pending callbacks, so none can run for an owner that is gone. The records in shown_
// stay.
void FakeBoxes::ForgetNoticesOf(const Window* owner) {
    std::erase_if(notices_, [owner](const OpenNotice& notice) { return notice.owner == owner; });
}

std::vector<std::string> FakeBoxes::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(shown_.size());
    for (const Box& box : shown_) {
        texts.push_back(box.text);
    }
    return texts;
}

void FakeBoxes::EndWaitCursor() {
    // Keeps ends_ from passing begins_: after one begin and one end, a second end changes nothing,
    // and the next begin gives depth 1 instead of 0.
    if (WaitCursorDepth() > 0) {
        ++ends_;
    }
}

namespace {

// Finds its state by number: the vector of states grows while boxes live.
class FakeProgressBox final : public ProgressBox {
  public:
    FakeProgressBox(std::vector<FakeBoxes::ProgressState>& states, std::size_t index)
        : states_(states), index_(index) {}
    // The state is marked closed but kept, so a test can still read the last text and percent.
    ~FakeProgressBox() override { states_[index_].open = false; }
    FakeProgressBox(const FakeProgressBox&) = delete;
    FakeProgressBox& operator=(const FakeProgressBox&) = delete;

    void Update(std::string_view text, int percent) override {
        states_[index_].text = std::string(text);
        states_[index_].percent = percent;
    }
    bool CancelPressed() override { return states_[index_].cancelPressed; }

  private:
    std::vector<FakeBoxes::ProgressState>& states_;
    std::size_t index_;
};

}  // namespace

std::unique_ptr<ProgressBox> FakeBoxes::OpenProgressBox(const Window* owner,
                                                        std::string_view caption) {
    ProgressState state;
    state.owner = owner;
    state.caption = std::string(caption);
    progress_.push_back(std::move(state));
    // The index is that of the state just added, 2 for the third box. It stays valid because
    // states are added but not removed.
    return std::make_unique<FakeProgressBox>(progress_, progress_.size() - 1);
}

void FakeBoxes::PressCancel() {
    if (!progress_.empty() && progress_.back().open) {
        progress_.back().cancelPressed = true;
    }
}

}  // namespace korvane::fakes
