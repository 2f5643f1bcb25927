#pragma once

#include <memory>

#include "platform/Platform.h"

namespace korvane {

// The About box: template IDD_ABOUTBOX, closed with its OK button (or Escape, or its close box).
class CAboutDlg : public MessageHandler {
  public:
    CAboutDlg(Platform& platform, WindowHandle owner);

    // Runs the box modally over its owner; returns how it ended, -1 when it could not be made.
    int DoModal();

    std::intptr_t HandleMessage(WindowHandle window, const Message& message) override;

  private:
    Platform& m_platform;
    WindowHandle m_owner;
    std::unique_ptr<DialogWindow> m_pDlg;
};

}  // namespace korvane
