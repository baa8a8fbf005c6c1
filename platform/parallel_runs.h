// Splitting a run of independent items over the machine's cores. Each thread takes one
// contiguous run, so a body that writes only its own items needs no locking; where no thread
// can be had the run is done on the calling thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

// body(first, last) for runs covering [0, count); threads only when each gets at least
// min_per_thread items (threads pay for themselves only on large inputs).
template <typename Body>
void run_in_parallel(int64_t count, int64_t min_per_thread, Body&& body) {
    if (count <= 0) return;
    const int64_t cores = std::min<int64_t>(8, std::max(1u, std::thread::hardware_concurrency()));
    const int64_t threads = std::clamp<int64_t>(count / std::max<int64_t>(1, min_per_thread), 1, cores);
    std::vector<std::thread> helpers;
    for (int64_t t = 1; t < threads; ++t) {
        const int64_t first = count * t / threads;
        const int64_t last = count * (t + 1) / threads;
        try {
            helpers.emplace_back([&body, first, last] { body(first, last); });
        } catch (const std::system_error&) {
            body(first, last);
        }
    }
    body(int64_t{0}, count / threads);
    for (std::thread& t : helpers) t.join();
}
