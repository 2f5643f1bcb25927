#pragma once

#include <deque>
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
    std::vector<ProgressState> progress_;
    int begins_ = 0;
    int ends_ = 0;
};

}  // namespace korvane::fakes
