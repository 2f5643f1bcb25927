/*
 * Both runners handle waiting calls once before they first ask done(), and ask it again at the
 * end, so a condition met by the very last step still counts.
 */
#include "tests/contracts/ContractSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace korvane::contract {

bool RunFakeUntil(fakes::FakeEventLoop& loop, const std::function<bool()>& done, int limitMs) {
    loop.DeliverPosted();
    for (int ms = 0; ms < limitMs && !done(); ++ms) {
        loop.Advance(1);
    }
    return done();
}

bool RunQtUntil(const std::function<bool()>& done, int limitMs) {
    QCoreApplication::processEvents();
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Keeps the wait from spinning when no events are pending.
        QThread::msleep(1);
    }
    return done();
}

}  // namespace korvane::contract
