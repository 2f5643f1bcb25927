#pragma once

#include <cstdint>
#include <functional>

namespace korvane {

// 0 names no timer.
using TimerId = unsigned;

// The user-interface thread's event loop: repeating timers, calls posted from any thread, and a
// millisecond clock. Every callback runs on the user-interface thread.
class EventLoop {
  public:
    virtual ~EventLoop() = default;

    // Runs tick every periodMs until the timer is stopped; returns its id (never 0).
    virtual TimerId StartTimer(unsigned periodMs, std::function<void()> tick) = 0;
    // Stops a timer; a tick that is already due does not run. 0 and unknown ids are ignored.
    virtual void StopTimer(TimerId id) = 0;
    // Runs call later, in posting order. Safe to call from any thread; whoever posts makes sure
    // that what call touches still exists when it runs.
    virtual void Post(std::function<void()> call) = 0;
    // Milliseconds since some fixed moment.
    virtual std::uint64_t NowMs() const = 0;
};

}  // namespace korvane
