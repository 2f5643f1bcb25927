#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Boxes.h"

namespace korvane::fakes {

// Message boxes without a screen: every box is recorded and answered at once, from a queue of
// scripted answers or with the default answer (Ok for an Ok box, No for a Yes/No box).
class FakeBoxes : public Boxes {
  public:
    struct Box {
        const Window* owner = nullptr;
        std::string text;
        std::string caption;
        BoxButtons buttons = BoxButtons::Ok;
        BoxIcon icon = BoxIcon::None;
        int waitCursorDepth = 0;  // begins minus ends when the box was shown
        bool notice = false;      // a notice that blocked nothing
    };

    // Answers for the next boxes, in order; once used up, the default answer applies.
    void QueueAnswer(BoxResult answer) { answers_.push_back(answer); }

    const std::vector<Box>& Shown() const { return shown_; }
    std::vector<std::string> Texts() const;
    const Box& Last() const { return shown_.back(); }
    void Clear() { shown_.clear(); }

    int WaitCursorBegins() const { return begins_; }
    int WaitCursorEnds() const { return ends_; }
    int WaitCursorDepth() const { return begins_ - ends_; }

    // The application's name, as the program file's name without extension.
    std::string applicationName = "korvane";

    // Boxes
    BoxResult ShowBox(const Window* owner, std::string_view text, std::string_view caption,
                      BoxButtons buttons, BoxIcon icon) override;
    // Recorded among the boxes shown (as a notice), and left open until CloseNotice.
    void ShowNotice(const Window* owner, std::string_view text, std::string_view caption,
                    BoxIcon icon, std::function<void(bool doNotShowAgain)> closed) override;
    // The notices still open, oldest first.
    std::size_t OpenNotices() const { return notices_.size(); }
    // The user closes the oldest open notice, with "Do not show this again" ticked or not.
    void CloseNotice(bool doNotShowAgain);
    // The owner went: its open notices go with it, unanswered.
    void ForgetNoticesOf(const Window* owner);
    std::string ApplicationName() const override { return applicationName; }
    void BeginWaitCursor() override { ++begins_; }
    // An end without a begin is ignored, as the real cursor does.
    void EndWaitCursor() override;

    // Progress boxes, each as the user sees it; the last one opened last.
    struct ProgressState {
        const Window* owner = nullptr;
        std::string caption;
        std::string text;
        int percent = 0;
        bool open = true;  // until destroyed
        bool cancelPressed = false;
    };
    std::unique_ptr<ProgressBox> OpenProgressBox(const Window* owner,
                                                 std::string_view caption) override;
    const std::vector<ProgressState>& ProgressBoxes() const { return progress_; }
    // The user presses Cancel on the progress box open last.
    void PressCancel();

  private:
    std::vector<Box> shown_;
    std::deque<BoxResult> answers_;
    struct OpenNotice {
        const Window* owner = nullptr;
        std::function<void(bool)> closed;
    };
    std::deque<OpenNotice> notices_;
    std::vector<ProgressState> progress_;
    int begins_ = 0;
    int ends_ = 0;
};

}  // namespace korvane::fakes
