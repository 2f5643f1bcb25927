#pragma once

#include "platform/Platform.h"

namespace korvane {

// The About box: template IDD_ABOUTBOX, closed with its OK button (or Escape, or its close box).
// Its web address is the home page setting, the one the Homepage button opens.
class CAboutDlg {
  public:
    CAboutDlg(Platform& platform, const Window* owner) : m_platform(platform), m_owner(owner) {}

    // Runs the box modally over its owner.
    void DoModal();

  private:
    Platform& m_platform;
    const Window* m_owner;
};

}  // namespace korvane
