#include "platform/qt/QtEventLoop.h"

#include <algorithm>
#include <utility>

namespace korvane::qt {

QtEventLoop::QtEventLoop() {
    clock_.start();
}

QtEventLoop::~QtEventLoop() = default;

TimerId QtEventLoop::StartTimer(unsigned periodMs, std::function<void()> tick) {
    const TimerId id = nextTimer_++;
    auto timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, &dispatcher_, [this, tick = std::move(tick)] {
        retired_.clear();  // none of them is running now
        tick();
    });
    timer->start(static_cast<int>(std::min<unsigned>(periodMs, 0x7FFFFFFF)));
    timers_[id] = std::move(timer);
    return id;
}

void QtEventLoop::StopTimer(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) {
        return;
    }
    // Not deleted at once: this may run inside the timer's own timeout.
    it->second->stop();
    retired_.push_back(std::move(it->second));
    timers_.erase(it);
}

void QtEventLoop::Post(std::function<void()> call) {
    // Queued onto the dispatcher's thread, whichever thread posts.
    QMetaObject::invokeMethod(&dispatcher_, std::move(call), Qt::QueuedConnection);
}

std::uint64_t QtEventLoop::NowMs() const {
    return static_cast<std::uint64_t>(clock_.elapsed());
}

}  // namespace korvane::qt
