#pragma once

#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <array>
#include <string>
#include <string_view>

#include "platform/MainWindow.h"

namespace korvane::qt {

// The main window's status bar: one label per part, left to right, the outcome taking the room
// that is left. A part with no text is hidden.
class QtStatusBar {
  public:
    explicit QtStatusBar(QWidget& window);

    QStatusBar* Widget() const { return bar_.data(); }
    QLabel* Part(StatusField field) const;
    void Set(StatusField field, std::string_view text);
    std::string Text(StatusField field) const;

  private:
    QPointer<QStatusBar> bar_;
    std::array<QPointer<QLabel>, 4> parts_;
};

}  // namespace korvane::qt
