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

    void DialogBox(std::string_view text, std::string_view caption) override;
    void ApplicationBox(std::string_view text) override;
    bool AskYesNo(std::string_view text, std::string_view caption) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

  private:
    Boxes& m_boxes;
    WindowHandle m_owner;
};

}  // namespace korvane
