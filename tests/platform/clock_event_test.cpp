#include "platform/clock.h"
#include "platform/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Long enough that a wait that should succeed never fails on a loaded machine.
constexpr uint32_t kBound = 10000;

TEST(Clock, NeverGoesBackwards) {
    uint32_t last = time_get_time();
    for (int i = 0; i < 100000; ++i) {
        uint32_t now = time_get_time();
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST(Event, AutoResetReleasesOneWaitPerSet) {
    CEvent event;
    EXPECT_FALSE(event.waitFor(0));
    event.set();
    EXPECT_TRUE(event.isSet());
    EXPECT_TRUE(event.waitFor(0));
    EXPECT_FALSE(event.isSet());  // the wait consumed it
    EXPECT_FALSE(event.waitFor(1));
}

TEST(Event, ManualResetStaysSetUntilReset) {
    CEvent event(CEvent::ResetMode::Manual);
    event.set();
    EXPECT_TRUE(event.waitFor(0));
    EXPECT_TRUE(event.waitFor(0));
    event.wait();
    event.reset();
    EXPECT_FALSE(event.waitFor(1));
    EXPECT_TRUE(CEvent(CEvent::ResetMode::Manual, true).waitFor(0));
}

// The speaker's pattern: one thread hands requests over an automatic-reset event and the worker
// answers each on another; every request is seen exactly once, in order.
TEST(Event, TwoThreadsHandRequestsBackAndForth) {
    CEvent request, done;
    std::atomic<int> handled{0};
    std::atomic<bool> quit{false};
    std::thread worker([&] {
        for (;;) {
            request.wait();
            if (quit) return;
            ++handled;
            done.set();
        }
    });
    for (int i = 1; i <= 200; ++i) {
        request.set();
        ASSERT_TRUE(done.waitFor(kBound)) << "request " << i;
        ASSERT_EQ(handled, i);
    }
    quit = true;
    request.set();
    worker.join();
}

TEST(Event, ManualSetReleasesEveryWaiter) {
    CEvent go(CEvent::ResetMode::Manual);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (go.waitFor(kBound)) ++released;
        });
    go.set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(released, 4);
}

}  // namespace
