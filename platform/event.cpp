/*
 * Threads share one flag under a mutex: setting it wakes waiters, which test the flag itself, so a
 * set that comes before the wait is not lost.
 */
#include "platform/event.h"

#include <chrono>

void CEvent::set() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        set_ = true;
    }
    if (mode_ == ResetMode::Manual) changed_.notify_all();
    else changed_.notify_one();
}

void CEvent::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = false;
}

void CEvent::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return set_; });
    // Cleared under the same lock that saw it set, so no second waiter takes this set.
    if (mode_ == ResetMode::Auto) set_ = false;
}

bool CEvent::waitFor(uint32_t ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return set_; })) return false;
    if (mode_ == ResetMode::Auto) set_ = false;
    return true;
}

bool CEvent::isSet() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return set_;
}
