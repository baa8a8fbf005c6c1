// An event that threads wait on (the speaker, folder-watch and photo threads): set, reset, wait and
// wait with a time limit. A manual-reset event stays set until reset and releases every waiter; an
// automatic-reset one releases exactly one waiter per set and is clear again after it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class CEvent {
public:
    enum class ResetMode { Manual, Auto };

    explicit CEvent(ResetMode mode = ResetMode::Auto, bool initially_set = false)
        : mode_(mode), set_(initially_set) {}
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void set();
    void reset();
    // Waits until the event is set; an automatic-reset event is cleared by the waiter it releases.
    void wait();
    // As wait, but for at most `ms` milliseconds; true when the event was set, false on time-out.
    bool waitFor(uint32_t ms);
    bool isSet() const;

private:
    const ResetMode mode_;
    bool set_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
};
