// The event loop's contract, run on the fake's virtual clock and on Qt's event loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/QtEventLoop.h"
#include "tests/contracts/ContractSupport.h"
#include "tests/fakes/FakeEventLoop.h"

namespace korvane {
namespace {

// A driver pairs a loop with the way to run it. The fixture relies on exactly two members, loop
// and RunUntil, so another implementation joins the suite by offering both.
struct FakeLoop {
    fakes::FakeEventLoop loop;
    bool RunUntil(const std::function<bool()>& done, int limitMs) {
        return contract::RunFakeUntil(loop, done, limitMs);
    }
};

// RunUntil does not touch loop here: processing the application's events is what runs its posted
// calls and timers.
struct QtLoop {
    qt::QtEventLoop loop;
    bool RunUntil(const std::function<bool()>& done, int limitMs) {
        return contract::RunQtUntil(done, limitMs);
    }
};

template <typename Driver>
class EventLoopContract : public ::testing::Test {
  protected:
    EventLoop& Loop() { return driver_.loop; }
    bool RunUntil(const std::function<bool()>& done, int limitMs = 5000) {
        return driver_.RunUntil(done, limitMs);
    }
    // Runs the loop for about ms milliseconds.
    void RunFor(int ms) {
        // A condition that never holds uses up the whole limit, so the false result says nothing
        // and is dropped.
        RunUntil([] { return false; }, ms);
    }

    Driver driver_;
};

using Loops = ::testing::Types<FakeLoop, QtLoop>;
TYPED_TEST_SUITE(EventLoopContract, Loops);

TYPED_TEST(EventLoopContract, PostedCallsRunLaterInPostingOrder) {
    std::vector<std::string> ran;
    this->Loop().Post([&] {
        ran.push_back("a");
        // Posted while a runs, this goes behind b, which is already waiting: the queue goes from
        // a, b to b, c.
        this->Loop().Post([&] { ran.push_back("c, posted by a"); });
    });
    this->Loop().Post([&] { ran.push_back("b"); });
    EXPECT_TRUE(ran.empty()) << "nothing runs inside Post";
    ASSERT_TRUE(this->RunUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c, posted by a"}));
}

TYPED_TEST(EventLoopContract, CallsPostedFromAnotherThreadRunOnTheLoopsThreadInOrder) {
    constexpr int kCalls = 200;
    std::vector<int> ran;
    bool allOnThisThread = true;
    const std::thread::id self = std::this_thread::get_id();
    std::thread poster([&] {
        for (int i = 0; i < kCalls; ++i) {
            // i is copied because the call runs long after this iteration; the rest are locals of
            // the test that outlive the run.
            this->Loop().Post([&, i] {
                ran.push_back(i);
                allOnThisThread = allOnThisThread && std::this_thread::get_id() == self;
            });
        }
    });
    // All 200 calls are queued before the loop first runs, and the thread is gone by then, so ran
    // needs no lock.
    poster.join();
    ASSERT_TRUE(this->RunUntil([&] { return ran.size() == kCalls; }));
    for (int i = 0; i < kCalls; ++i) {
        EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
    }
    EXPECT_TRUE(allOnThisThread);
}

TYPED_TEST(EventLoopContract, TimersTickNoSoonerThanTheirPeriodAndInTimeOrder) {
    std::vector<char> ticks;
    const std::uint64_t start = this->Loop().NowMs();
    // Zero means the third tick is still to come. It is set once, as the count equals 3 on one
    // tick only, and must lie at least 114 ms after start (120 less 5 %).
    std::uint64_t thirdTickAt = 0;
    const TimerId shortTimer = this->Loop().StartTimer(40, [&] {
        ticks.push_back('s');
        if (std::count(ticks.begin(), ticks.end(), 's') == 3) {
            thirdTickAt = this->Loop().NowMs();
        }
    });
    const TimerId longTimer = this->Loop().StartTimer(100, [&] { ticks.push_back('L'); });
    EXPECT_NE(shortTimer, 0u);
    EXPECT_NE(longTimer, 0u);
    EXPECT_NE(shortTimer, longTimer);
    ASSERT_TRUE(this->RunUntil([&] { return thirdTickAt != 0; }));
    // Both callbacks refer to locals of this test, so neither timer may outlive it.
    this->Loop().StopTimer(shortTimer);
    this->Loop().StopTimer(longTimer);
    EXPECT_EQ(ticks.front(), 's') << "the shorter period ticks first";
    // Qt's coarse timers may fire up to 5 % early.
    EXPECT_GE(thirdTickAt - start, 3u * 40u * 95u / 100u);
}

TYPED_TEST(EventLoopContract, StoppedTimersTickNoMore) {
    int ownTicks = 0;
    // Declared ahead of StartTimer so that the callback, holding it by reference, finds the id
    // assigned by the time it ticks.
    TimerId own = 0;
    own = this->Loop().StartTimer(10, [&] {
        ++ownTicks;
        this->Loop().StopTimer(own);  // from its own tick
    });
    int otherTicks = 0;
    const TimerId other = this->Loop().StartTimer(10, [&] { ++otherTicks; });
    this->Loop().StopTimer(other);
    this->Loop().StopTimer(0);  // names no timer
    // Stopping an id not in use must leave own running, since the wait below needs its tick.
    this->Loop().StopTimer(other + 1000);
    ASSERT_TRUE(this->RunUntil([&] { return ownTicks > 0; }));
    // Ten further periods, enough for a timer that is still alive to show itself.
    this->RunFor(100);
    EXPECT_EQ(ownTicks, 1);
    EXPECT_EQ(otherTicks, 0);
}

TYPED_TEST(EventLoopContract, ClockMovesOnWithTheLoop) {
    const std::uint64_t before = this->Loop().NowMs();
    // On the fake this is 100 steps of 1 ms; on Qt it lasts until a 100 ms deadline has expired.
    this->RunFor(100);
    const std::uint64_t after = this->Loop().NowMs();
    EXPECT_GE(after - before, 100u);
}

}  // namespace
}  // namespace korvane
