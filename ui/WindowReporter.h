#pragma once

#include "engine/Reporter.h"
#include "platform/Boxes.h"

namespace korvane {

// The cut commands' reports as the main window's boxes: dialog boxes owned by the window,
// application boxes captioned with the program's name, the overwrite question without an owner so
// that the window stays enabled, and the platform's wait cursor.
class CWindowReporter : public Reporter {
  public:
    CWindowReporter(Boxes& boxes, WindowHandle owner) : m_boxes(boxes), m_owner(owner) {}

    bool AskYesNo(std::string_view text, std::string_view caption) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

  protected:
    // The window's boxes show their fixed texts; the subject is for the command line.
    void ShowDialogBox(std::string_view text, std::string_view caption,
                       const BoxSubject& about) override;
    void ShowApplicationBox(std::string_view text, const BoxSubject& about) override;

  private:
    Boxes& m_boxes;
    WindowHandle m_owner;
};

}  // namespace korvane
