#pragma once

// Support for the GStreamer session tests: an event loop that holds posted calls (they arrive
// from GStreamer's threads) for the test to run, a video file made in code, the leaks tracer's
// count of live GStreamer objects, and polling with a deadline.

#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/EventLoop.h"

namespace korvane::test {

// An event loop whose posted calls (they arrive from GStreamer's threads) wait until the test
// runs them on its own thread. Timers never fire.
class PostRecorder final : public EventLoop {
  public:
    // Calls posted so far, run or not.
    std::size_t PostCount() const;
    // Waits until at least count calls were posted, or the timeout passes.
    bool WaitForPosts(std::size_t count, std::chrono::milliseconds timeout) const;
    // Runs the calls posted so far on this thread; returns how many.
    int RunPosted();

    TimerId StartTimer(unsigned, std::function<void()>) override { return ++timers_; }
    void StopTimer(TimerId) override {}
    void Post(std::function<void()> call) override;
    std::uint64_t NowMs() const override { return 0; }

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable postedSignal_;
    std::deque<std::function<void()>> queue_;
    std::size_t posted_ = 0;  // already run
    TimerId timers_ = 0;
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
