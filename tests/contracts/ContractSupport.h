#pragma once

// What the contract tests share: running a loop until a condition holds, on the fake's virtual
// clock or on Qt's real one.

#include <functional>

#include "tests/fakes/FakeEventLoop.h"

namespace korvane::contract {

// Advances the virtual clock a millisecond at a time (posted calls run first) until done() holds
// or limitMs have passed; whether it holds.
bool RunFakeUntil(fakes::FakeEventLoop& loop, const std::function<bool()>& done, int limitMs);

// Processes Qt's events until done() holds or limitMs have passed; whether it holds.
bool RunQtUntil(const std::function<bool()>& done, int limitMs);

}  // namespace korvane::contract
