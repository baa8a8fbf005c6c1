// Waiting for work on another thread (a speaker, a sound channel) to reach a state.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Polls `done` until it holds; false when it has not held by `limit`, which only keeps a stuck
// test from hanging (it measures nothing).
inline bool wait_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
