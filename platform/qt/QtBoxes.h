#pragma once

#include "platform/Boxes.h"

namespace korvane::qt {

// Message boxes as QMessageBox, owned by the owner window; the wait cursor as an
// override cursor. Every box is titled "Korvane" and shows its caption as the heading above its
// text (and as its accessible description), unless the caption is the program's name; a message
// box is centred on its owner, or on the active window when it has none.
class QtBoxes : public Boxes {
  public:
    QtBoxes() = default;
    QtBoxes(const QtBoxes&) = delete;
    QtBoxes& operator=(const QtBoxes&) = delete;
    ~QtBoxes() override;

    BoxResult ShowBox(const Window* owner, std::string_view text, std::string_view caption,
                      BoxButtons buttons, BoxIcon icon) override;
    // A QMessageBox that is not modal, a child of the owner window (deleted with it), deleted
    // when closed.
    void ShowNotice(const Window* owner, std::string_view text, std::string_view caption,
                    BoxIcon icon, std::function<void(bool doNotShowAgain)> closed) override;
    std::string ApplicationName() const override;
    // A window-modal QProgressDialog, shown at once; its updates only change what it shows (the
    // work runs elsewhere, and the event loop goes on painting and taking Cancel).
    std::unique_ptr<ProgressBox> OpenProgressBox(const Window* owner,
                                                 std::string_view caption) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    int WaitCursorCount() const { return waitCount_; }

  private:
    bool ShowsCaption(std::string_view caption) const;

    int waitCount_ = 0;
};

}  // namespace korvane::qt
