#include "QtTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace korvane::qt::testing {

std::intptr_t RecordingHandler::HandleMessage(WindowHandle window, const Message& message) {
    Received entry;
    entry.window = window;
    entry.message = message;
    entry.thread = std::this_thread::get_id();
    if (message.id == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NotifyHeader*>(message.lParam);
        entry.notifyId = header->idFrom;
        entry.notifyCode = header->code;
        if (header->code == UDN_DELTAPOS) {
            const auto* upDown = reinterpret_cast<const NotifyUpDown*>(message.lParam);
            entry.iPos = upDown->iPos;
            entry.iDelta = upDown->iDelta;
        }
    }
    received.push_back(entry);
    return reply ? reply(entry) : 0;
}

std::vector<Received> RecordingHandler::Of(unsigned id) const {
    std::vector<Received> matching;
    for (const Received& entry : received) {
        if (entry.message.id == id) {
            matching.push_back(entry);
        }
    }
    return matching;
}

std::vector<int> RecordingHandler::NotifyCodes() const {
    std::vector<int> codes;
    for (const Received& entry : Of(WM_NOTIFY)) {
        codes.push_back(entry.notifyCode);
    }
    return codes;
}

bool ProcessEventsUntil(const std::function<bool()>& done, int limitMs) {
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

}  // namespace korvane::qt::testing
