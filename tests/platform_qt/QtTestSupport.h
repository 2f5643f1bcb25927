#pragma once

#include <functional>
#include <thread>
#include <vector>

#include "platform/Windows.h"

namespace korvane::qt::testing {

// A message as it reached the handler, with the notification fields copied out while the
// notification was alive.
struct Received {
    WindowHandle window = kNoWindow;
    Message message;
    int notifyId = 0;
    int notifyCode = 0;
    int iPos = 0;
    int iDelta = 0;
    std::thread::id thread;
};

// Records every message; an optional reply decides the result.
class RecordingHandler : public MessageHandler {
  public:
    std::intptr_t HandleMessage(WindowHandle window, const Message& message) override;

    std::vector<Received> received;
    std::function<std::intptr_t(const Received&)> reply;

    std::vector<Received> Of(unsigned id) const;
    std::vector<int> NotifyCodes() const;
};

// Runs the event loop until done() holds or a generous limit passes; returns done().
bool ProcessEventsUntil(const std::function<bool()>& done, int limitMs = 5000);

}  // namespace korvane::qt::testing
