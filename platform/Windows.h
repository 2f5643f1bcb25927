#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Messages.h"

namespace korvane {

// Receives a window's messages: user actions, timers (WM_TIMER with the id in wParam) and posted
// messages, one at a time on the user-interface thread.
class MessageHandler {
  public:
    virtual ~MessageHandler() = default;
    virtual std::intptr_t HandleMessage(WindowHandle window, const Message& message) = 0;
};

enum class ShowCommand { Hide, ShowNormal, Show };

struct TopLevelWindowSpec {
    std::string caption;
    Rect rect;       // outer rectangle in screen pixels; may be empty or inverted
    int iconId = 0;  // resource id of the window icon, 0 for none
    bool blackBackground = false;
};

// One item of a popup menu.
struct MenuItemState {
    unsigned commandId = 0;  // 0: a separator
    std::string text;
    bool grayed = false;
    bool checked = false;
};

// Top-level windows, posted messages, window timers, screen metrics, the mouse cursor and the
// millisecond clock. Everything runs on the user-interface thread except PostMessage.
class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // A new top-level window, created hidden; its messages go to handler until it is destroyed.
    virtual WindowHandle CreateTopLevelWindow(const TopLevelWindowSpec& spec,
                                              MessageHandler& handler) = 0;
    // Destroys the window: its timers end and messages still queued for it are dropped.
    virtual void DestroyWindow(WindowHandle window) = 0;
    virtual bool IsWindow(WindowHandle window) const = 0;

    // Queues a message for the window; it is delivered later on the user-interface thread.
    // Safe to call from any thread. False when the window does not exist.
    virtual bool PostMessage(WindowHandle window, const Message& message) = 0;

    // Window timers: WM_TIMER with the id every periodMs while the window exists. Setting an id
    // that is already running restarts it.
    virtual void SetTimer(WindowHandle window, unsigned id, unsigned periodMs) = 0;
    virtual void KillTimer(WindowHandle window, unsigned id) = 0;

    // Placement and appearance.
    virtual void ShowWindow(WindowHandle window, ShowCommand command) = 0;
    virtual bool IsWindowVisible(WindowHandle window) const = 0;
    virtual void SetWindowText(WindowHandle window, std::string_view text) = 0;
    virtual std::string GetWindowText(WindowHandle window) const = 0;
    virtual bool GetWindowRect(WindowHandle window, Rect& rect) const = 0;
    virtual bool GetClientRect(WindowHandle window, Rect& rect) const = 0;
    virtual void MoveWindow(WindowHandle window, const Rect& rect) = 0;  // outer rectangle
    virtual void SetTopmost(WindowHandle window, bool topmost) = 0;
    virtual void UpdateWindow(WindowHandle window) = 0;  // paint now what is invalid
    virtual void InvalidateWindow(WindowHandle window, bool erase) = 0;
    virtual void SetForegroundWindow(WindowHandle window) = 0;
    virtual void SetFocus(WindowHandle window) = 0;

    // Screen metrics.
    virtual Rect WorkArea() const = 0;    // the desktop area that panels leave free
    virtual Rect ScreenRect() const = 0;  // the whole primary screen
    virtual int FrameWidth() const = 0;   // width of a sizing frame
    virtual int FrameHeight() const = 0;
    virtual int CaptionHeight() const = 0;

    // The mouse cursor's display count: shown while it is 0 or more. Returns the new count.
    virtual int ShowCursor(bool show) = 0;

    // Milliseconds since some fixed moment; wraps around.
    virtual std::uint32_t TickCount() const = 0;

    // Shows a popup menu with its top-left corner at a client point of the window and waits
    // until an item is chosen or the menu is dismissed. A chosen item is then posted to the window
    // as WM_COMMAND with its command id (notification code 0). Returns the chosen command id, 0
    // when dismissed. A window system without menus shows nothing and returns 0.
    virtual unsigned TrackPopupMenu(WindowHandle /*window*/,
                                    const std::vector<MenuItemState>& /*items*/, int /*x*/,
                                    int /*y*/) {
        return 0;
    }
};

}  // namespace korvane
