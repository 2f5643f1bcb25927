#pragma once

#include "platform/Boxes.h"

namespace korvane::qt {

class QtWindowSystem;

// Message boxes as QMessageBox, owned by the window of the owner handle; the wait cursor as an
// override cursor.
class QtBoxes : public Boxes {
  public:
    explicit QtBoxes(const QtWindowSystem& windows) : windows_(windows) {}
    ~QtBoxes() override;

    BoxResult ShowBox(WindowHandle owner, std::string_view text, std::string_view caption,
                      BoxButtons buttons, BoxIcon icon) override;
    std::string ApplicationName() const override;
    // A window-modal QProgressDialog; its updates process pending events, so that the windows
    // paint and Cancel can be pressed while the work runs.
    std::unique_ptr<ProgressBox> OpenProgressBox(WindowHandle owner,
                                                 std::string_view caption) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    int WaitCursorCount() const { return waitCount_; }

  private:
    const QtWindowSystem& windows_;
    int waitCount_ = 0;
};

}  // namespace korvane::qt
