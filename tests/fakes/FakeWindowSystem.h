#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Windows.h"

namespace korvane::fakes {

// Windows without a screen. Time stands still until the test advances the virtual clock; then
// timers fire in time order and posted messages are delivered, all on the calling thread.
class FakeWindowSystem : public WindowSystem {
  public:
    struct WindowState {
        MessageHandler* handler = nullptr;
        std::string text;
        Rect rect;
        Rect client;
        bool visible = false;
        bool topmost = false;
        int invalidations = 0;
        int updates = 0;
        bool topLevel = false;  // created with CreateTopLevelWindow
    };

    // Registers a window that someone else created (a fake dialog); returns its handle.
    WindowHandle AddWindow(MessageHandler& handler, const Rect& rect = {});

    // Delivers every queued message (and those they post in turn); returns how many.
    int DeliverPosted();
    // Moves the clock forward by ms, firing each timer as often as it falls due, in time order,
    // with posted messages delivered after each firing.
    void Advance(std::uint32_t ms);
    // Runs callback once when the clock reaches atMs (at once on the next Advance when that moment
    // has passed), in time order with the timers; a callback runs before a timer due at the same
    // moment. Used by fakes of services that run on their own clock (the media graph).
    using ClockCallback = std::function<void()>;
    unsigned ScheduleAt(std::uint64_t atMs, ClockCallback callback);
    void CancelScheduled(unsigned id);
    std::uint64_t Now() const { return now_; }
    // Sends a message to a window's handler at once, as a user action would.
    std::intptr_t Send(WindowHandle window, const Message& message);

    const WindowState* Find(WindowHandle window) const;
    std::size_t WindowCount() const { return windows_.size(); }
    bool HasTimer(WindowHandle window, unsigned id) const;
    std::size_t QueuedCount() const { return queue_.size(); }
    // Every message posted so far, delivered or not, in order (for assertions).
    struct Posted {
        WindowHandle window;
        Message message;
    };
    const std::vector<Posted>& PostedLog() const { return postedLog_; }
    int CursorCount() const { return cursorCount_; }

    Rect workArea{0, 0, 1920, 1040};
    Rect screen{0, 0, 1920, 1080};
    int frameWidth = 4;
    int frameHeight = 4;
    int captionHeight = 23;

    // WindowSystem
    WindowHandle CreateTopLevelWindow(const TopLevelWindowSpec& spec,
                                      MessageHandler& handler) override;
    void DestroyWindow(WindowHandle window) override;
    bool IsWindow(WindowHandle window) const override;
    bool PostMessage(WindowHandle window, const Message& message) override;
    void SetTimer(WindowHandle window, unsigned id, unsigned periodMs) override;
    void KillTimer(WindowHandle window, unsigned id) override;
    void ShowWindow(WindowHandle window, ShowCommand command) override;
    bool IsWindowVisible(WindowHandle window) const override;
    void SetWindowText(WindowHandle window, std::string_view text) override;
    std::string GetWindowText(WindowHandle window) const override;
    bool GetWindowRect(WindowHandle window, Rect& rect) const override;
    bool GetClientRect(WindowHandle window, Rect& rect) const override;
    void MoveWindow(WindowHandle window, const Rect& rect) override;
    void SetTopmost(WindowHandle window, bool topmost) override;
    void UpdateWindow(WindowHandle window) override;
    void InvalidateWindow(WindowHandle window, bool erase) override;
    void SetForegroundWindow(WindowHandle window) override;
    void SetFocus(WindowHandle window) override;
    Rect WorkArea() const override { return workArea; }
    Rect ScreenRect() const override { return screen; }
    int FrameWidth() const override { return frameWidth; }
    int FrameHeight() const override { return frameHeight; }
    int CaptionHeight() const override { return captionHeight; }
    int ShowCursor(bool show) override;
    std::uint32_t TickCount() const override { return static_cast<std::uint32_t>(now_); }

    WindowHandle foreground = kNoWindow;
    WindowHandle focus = kNoWindow;

  private:
    struct Timer {
        unsigned period = 0;
        std::uint64_t due = 0;
    };
    WindowState* Lookup(WindowHandle window);

    std::map<WindowHandle, WindowState> windows_;
    std::map<std::pair<WindowHandle, unsigned>, Timer> timers_;
    struct Scheduled {
        std::uint64_t due = 0;
        ClockCallback callback;
    };
    std::map<unsigned, Scheduled> scheduled_;
    unsigned nextScheduled_ = 1;
    std::deque<Posted> queue_;
    std::vector<Posted> postedLog_;
    WindowHandle nextHandle_ = 0x100;
    std::uint64_t now_ = 0;
    int cursorCount_ = 0;
};

}  // namespace korvane::fakes
