/*
 * Counts milliseconds from a start point fixed once, even when threads race to call first.
 */
#include "platform/clock.h"

#include <chrono>

uint32_t time_get_time() {
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}
