#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>

#include "platform/EventLoop.h"

namespace korvane::fakes {

// An event loop on a virtual clock. Time stands still until the test advances it; then timers fire
// in time order and posted calls run after each firing, all on the calling thread.
class FakeEventLoop : public EventLoop {
  public:
    // Runs every posted call (and those they post in turn); returns how many ran.
    int DeliverPosted();
    // Moves the clock forward by ms, firing each timer as often as it falls due, in time order
    // (ties: the timer started first), with posted calls run after each firing.
    void Advance(std::uint64_t ms);
    // Runs callback once when the clock reaches atMs, in time order with the timers; a callback
    // runs before a timer due at the same moment. For fakes of services that keep their own time
    // (the media backend).
    unsigned ScheduleAt(std::uint64_t atMs, std::function<void()> callback);
    void CancelScheduled(unsigned id);

    std::uint64_t Now() const { return now_; }
    bool HasTimer(TimerId id) const { return timers_.contains(id); }
    std::size_t TimerCount() const { return timers_.size(); }
    std::size_t QueuedCount() const { return queue_.size(); }
    // Calls posted so far, run or not.
    int PostedCount() const { return posted_; }

    // EventLoop
    TimerId StartTimer(unsigned periodMs, std::function<void()> tick) override;
    void StopTimer(TimerId id) override;
    void Post(std::function<void()> call) override;
    std::uint64_t NowMs() const override { return now_; }

  private:
    struct Timer {
        unsigned period = 0;
        std::uint64_t due = 0;
        std::function<void()> tick;
    };
    struct Scheduled {
        std::uint64_t due = 0;
        std::function<void()> callback;
    };
    std::map<TimerId, Timer> timers_;
    std::map<unsigned, Scheduled> scheduled_;
    std::deque<std::function<void()>> queue_;
    TimerId nextTimer_ = 1;
    unsigned nextScheduled_ = 1;
    std::uint64_t now_ = 0;
    int posted_ = 0;
};

}  // namespace korvane::fakes
