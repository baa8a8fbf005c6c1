// The floor a file reader or writer is measured against: the same bytes read into a fresh buffer
// or written over an existing file with plain stdio, the fastest of three.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds to read the whole file into a newly allocated buffer; 0 when it cannot be read.
inline double raw_read_seconds(const std::string& path) {
    const size_t size = std::filesystem::file_size(path);
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<char> buffer(size);
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return 0;
        const size_t read = std::fread(buffer.data(), 1, size, f);
        std::fclose(f);
        benchmark::DoNotOptimize(buffer.data());
        if (read != size) return 0;
        best = std::min(best, seconds_since(start));
    }
    return best;
}

// Seconds to write the bytes of `path` over a file beside it, as a save writes over the file it
// saved before; 0 when that fails.
inline double raw_write_seconds(const std::string& path) {
    std::vector<char> bytes(std::filesystem::file_size(path));
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return 0;
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
    std::fclose(in);
    if (got != bytes.size()) return 0;
    const std::string copy = path + ".raw";
    double best = 1e9;
    for (int i = 0; i < 4; ++i) {
        const auto start = std::chrono::steady_clock::now();
        FILE* out = std::fopen(copy.c_str(), "wb");
        if (!out) return 0;
        const size_t put = std::fwrite(bytes.data(), 1, bytes.size(), out);
        const bool closed = std::fclose(out) == 0;
        if (put != bytes.size() || !closed) return 0;
        if (i > 0) best = std::min(best, seconds_since(start));  // the first makes the file
    }
    std::filesystem::remove(copy);
    return best;
}

// Counters beside the measured time: the floor in ms and the ratio to it ("x_raw_read" ...),
// with the target ratio and whether it is met (1) or not (0).
inline void set_ratio_counters(benchmark::State& state, const char* what, double seconds_per_iteration,
                               double raw_seconds, double target) {
    state.counters[std::string("raw_") + what + "_ms"] = raw_seconds * 1e3;
    if (raw_seconds <= 0) return;
    const double ratio = seconds_per_iteration / raw_seconds;
    state.counters[std::string("x_raw_") + what] = ratio;
    state.counters["target_x"] = target;
    state.counters["target_met"] = ratio <= target ? 1 : 0;
}
