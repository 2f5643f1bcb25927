#pragma once

// Support for the GStreamer graph tests: a window system that only records posted messages (they
// arrive from GStreamer's threads), a video file made in code, the leaks tracer's count of live
// GStreamer objects, and polling with a deadline.

#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Windows.h"

namespace korvane::test {

// Records every PostMessage, from any thread. The other calls do nothing.
class PostRecorder final : public WindowSystem {
  public:
    struct Post {
        WindowHandle window;
        Message message;
    };
    std::vector<Post> Posts() const;
    // Waits until at least count messages were posted, or the timeout passes.
    bool WaitForPosts(std::size_t count, std::chrono::milliseconds timeout) const;

    bool PostMessage(WindowHandle window, const Message& message) override;

    WindowHandle CreateTopLevelWindow(const TopLevelWindowSpec&, MessageHandler&) override {
        return kNoWindow;
    }
    void DestroyWindow(WindowHandle) override {}
    bool IsWindow(WindowHandle) const override { return true; }
    void SetTimer(WindowHandle, unsigned, unsigned) override {}
    void KillTimer(WindowHandle, unsigned) override {}
    void ShowWindow(WindowHandle, ShowCommand) override {}
    bool IsWindowVisible(WindowHandle) const override { return false; }
    void SetWindowText(WindowHandle, std::string_view) override {}
    std::string GetWindowText(WindowHandle) const override { return {}; }
    bool GetWindowRect(WindowHandle, Rect&) const override { return false; }
    bool GetClientRect(WindowHandle, Rect&) const override { return false; }
    void MoveWindow(WindowHandle, const Rect&) override {}
    void SetTopmost(WindowHandle, bool) override {}
    void UpdateWindow(WindowHandle) override {}
    void InvalidateWindow(WindowHandle, bool) override {}
    void SetForegroundWindow(WindowHandle) override {}
    void SetFocus(WindowHandle) override {}
    Rect WorkArea() const override { return {}; }
    Rect ScreenRect() const override { return {}; }
    int FrameWidth() const override { return 0; }
    int FrameHeight() const override { return 0; }
    int CaptionHeight() const override { return 0; }
    int ShowCursor(bool) override { return 0; }
    std::uint32_t TickCount() const override { return 0; }

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable posted_;
    std::vector<Post> posts_;
};

// An AVI file of a few raw video frames (no audio) of width x height stored pixels whose pixel
// aspect is parN:parD. GStreamer must be initialised. False when it could not be made.
bool MakeRawVideoAvi(const std::filesystem::path& path, int width, int height, int parN, int parD);

// Counts GStreamer objects and mini objects created from its construction on, with the leaks
// tracer. Active() is false when that tracer is not running.
class GstObjectTracker {
  public:
    GstObjectTracker();
    ~GstObjectTracker();
    GstObjectTracker(const GstObjectTracker&) = delete;
    GstObjectTracker& operator=(const GstObjectTracker&) = delete;

    bool Active() const { return tracer_ != nullptr; }
    // By type name, how many of the objects created since the construction are still alive.
    std::map<std::string, int> Alive();

  private:
    GstTracer* tracer_;
    std::map<std::string, std::string> created_;  // address -> type name, alive at last look
};

// Polls condition every few milliseconds until it holds or the timeout passes.
bool PollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace korvane::test
