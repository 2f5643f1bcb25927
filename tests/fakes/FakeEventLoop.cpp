/*
 * Runs timers, scheduled callbacks and posted calls on a simulated clock, so tests need no real
 * waiting. Advance jumps from one due moment to the next, runs the earliest item and then drains
 * the posted calls. Work added on the way runs in the same Advance if it falls due by its end.
 */
#include "tests/fakes/FakeEventLoop.h"

#include <algorithm>
#include <utility>

namespace korvane::fakes {

TimerId FakeEventLoop::StartTimer(unsigned periodMs, std::function<void()> tick) {
    const TimerId id = nextTimer_++;
    // With a period of 0 the due time would not move on, and Advance would loop forever.
    const unsigned period = periodMs == 0 ? 1 : periodMs;
    timers_[id] = Timer{period, now_ + period, std::move(tick)};
    return id;
}

void FakeEventLoop::StopTimer(TimerId id) {
    timers_.erase(id);
}

void FakeEventLoop::Post(std::function<void()> call) {
    queue_.push_back(std::move(call));
    ++posted_;
}

int FakeEventLoop::DeliverPosted() {
    int delivered = 0;
    while (!queue_.empty()) {
        // Removed before it runs, since the call may post more; those are delivered in this same
        // loop.
        std::function<void()> next = std::move(queue_.front());
        queue_.pop_front();
        next();
        ++delivered;
    }
    return delivered;
}

void FakeEventLoop::Advance(std::uint64_t ms) {
    const std::uint64_t end = now_ + ms;
    DeliverPosted();
    for (;;) {
        auto call = scheduled_.end();
        for (auto it = scheduled_.begin(); it != scheduled_.end(); ++it) {
            if (it->second.due <= end &&
                (call == scheduled_.end() || it->second.due < call->second.due)) {
                call = it;
            }
        }
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.due <= end &&
                (next == timers_.end() || it->second.due < next->second.due)) {
                next = it;
            }
        }
        // At the same moment a scheduled callback goes before a timer.
        if (call != scheduled_.end() &&
            (next == timers_.end() || call->second.due <= next->second.due)) {
            // A callback may be scheduled in the past: one for 300 met at 500 runs at 500, and the
            // clock does not go back.
            now_ = std::max(now_, call->second.due);
            std::function<void()> callback = std::move(call->second.callback);
            scheduled_.erase(call);
            callback();
            DeliverPosted();
            continue;
        }
        if (next == timers_.end()) {
            break;
        }
        now_ = next->second.due;
        // Moved on before the tick, which may remove the timer. A period of 20 started at 0 ticks
        // at 20 and 40 in Advance(50), and is next due at 60.
        next->second.due += next->second.period;
        // A copy: the tick may stop its own timer.
        std::function<void()> tick = next->second.tick;
        tick();
        DeliverPosted();
    }
    now_ = end;
}

unsigned FakeEventLoop::ScheduleAt(std::uint64_t atMs, std::function<void()> callback) {
    const unsigned id = nextScheduled_++;
    scheduled_[id] = Scheduled{atMs, std::move(callback)};
    return id;
}

void FakeEventLoop::CancelScheduled(unsigned id) {
    scheduled_.erase(id);
}

}  // namespace korvane::fakes
