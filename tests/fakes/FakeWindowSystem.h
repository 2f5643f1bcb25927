#pragma once

#include <cstdint>
#include <map>

#include "platform/Windows.h"

namespace korvane::fakes {

// Window handles without a screen, for the fake dialogs: each handle leads to its handler, a
// rectangle and a count of forced repaints.
class FakeWindowSystem : public WindowSystem {
  public:
    struct WindowState {
        MessageHandler* handler = nullptr;
        Rect rect;
        int updates = 0;
    };

    // Registers a window that someone else created (a fake dialog); returns its handle.
    WindowHandle AddWindow(MessageHandler& handler, const Rect& rect = {});
    // The window goes: WM_DESTROY reaches its handler first.
    void DestroyWindow(WindowHandle window);
    bool IsWindow(WindowHandle window) const { return windows_.contains(window); }
    // Sends a message to a window's handler at once, as a user action would.
    std::intptr_t Send(WindowHandle window, const Message& message);
    const WindowState* Find(WindowHandle window) const;
    WindowState* Find(WindowHandle window);
    std::size_t WindowCount() const { return windows_.size(); }

    // WindowSystem
    bool GetWindowRect(WindowHandle window, Rect& rect) const override;
    void UpdateWindow(WindowHandle window) override;

  private:
    std::map<WindowHandle, WindowState> windows_;
    WindowHandle nextHandle_ = 0x100;
};

}  // namespace korvane::fakes
