#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <map>
#include <memory>
#include <vector>

#include "platform/EventLoop.h"

namespace korvane::qt {

// Qt's event loop: QTimers for the timers, queued calls for posting. Made and used on the
// user-interface thread, except Post, which any thread may call. Needs a QCoreApplication.
class QtEventLoop final : public EventLoop {
  public:
    QtEventLoop();
    ~QtEventLoop() override;
    QtEventLoop(const QtEventLoop&) = delete;
    QtEventLoop& operator=(const QtEventLoop&) = delete;

    TimerId StartTimer(unsigned periodMs, std::function<void()> tick) override;
    void StopTimer(TimerId id) override;
    void Post(std::function<void()> call) override;
    std::uint64_t NowMs() const override;

  private:
    QObject dispatcher_;  // lives on the user-interface thread; posted calls run through it
    std::map<TimerId, std::unique_ptr<QTimer>> timers_;
    // Stopped timers, deleted once none of them can be inside its own timeout.
    std::vector<std::unique_ptr<QTimer>> retired_;
    TimerId nextTimer_ = 1;
    QElapsedTimer clock_;
};

}  // namespace korvane::qt
