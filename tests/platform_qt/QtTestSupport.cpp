/*
 * Implements the filter on recorded calls and the bounded wait that the window tests share.
 */
#include "QtTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>

namespace korvane::qt::testing {

std::vector<std::string> RecordingController::Without(const std::string& call) const {
    std::vector<std::string> rest = calls;
    std::erase(rest, call);
    return rest;
}

bool ProcessEventsUntil(const std::function<bool()>& done, int limitMs) {
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired()) {
        // Each round handles events for at most about 10 ms, so the condition and the deadline are
        // looked at again soon.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

}  // namespace korvane::qt::testing
