#pragma once

#include <cstdint>

#include "platform/Geometry.h"
#include "platform/Messages.h"

namespace korvane {

// Receives a window's messages: user actions, one at a time on the user-interface thread.
class MessageHandler {
  public:
    virtual ~MessageHandler() = default;
    virtual std::intptr_t HandleMessage(WindowHandle window, const Message& message) = 0;
};

// What the main window's code asks of the window system about a window of its own.
class WindowSystem {
  public:
    virtual ~WindowSystem() = default;
    // The outer rectangle in screen pixels; false when the window does not exist.
    virtual bool GetWindowRect(WindowHandle window, Rect& rect) const = 0;
    // Paints now what is waiting to be painted.
    virtual void UpdateWindow(WindowHandle window) = 0;
};

}  // namespace korvane
