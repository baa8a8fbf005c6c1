// The floor a file reader or writer is measured against: the same bytes read into a fresh buffer,
// or written into a new file renamed over the last one, with plain stdio, the fastest of three;
// and the timing of a first run in a process of its own.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/child_process.h"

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

// Seconds to write the bytes of `path` as a save does: into a new file beside the one saved
// before, renamed over it once whole; 0 when that fails.
inline double raw_write_seconds(const std::string& path) {
    std::vector<char> bytes(std::filesystem::file_size(path));
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return 0;
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
    std::fclose(in);
    if (got != bytes.size()) return 0;
    const std::string copy = path + ".raw", fresh = path + ".raw.new";
    double best = 1e9;
    for (int i = 0; i < 4; ++i) {
        const auto start = std::chrono::steady_clock::now();
        FILE* out = std::fopen(fresh.c_str(), "wb");
        if (!out) return 0;
        const size_t put = std::fwrite(bytes.data(), 1, bytes.size(), out);
        const bool closed = std::fclose(out) == 0;
        if (put != bytes.size() || !closed || std::rename(fresh.c_str(), copy.c_str()) != 0) return 0;
        if (i > 0) best = std::min(best, seconds_since(start));  // the first makes the file
    }
    std::filesystem::remove(copy);
    return best;
}

// raw_read_seconds as the first read in a process, the fastest of three.
inline double fresh_raw_read_seconds(const std::string& path) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const double s = seconds_in_child([&] {
            const size_t size = std::filesystem::file_size(path);
            std::vector<char> buffer(size);
            FILE* f = std::fopen(path.c_str(), "rb");
            if (!f) return false;
            const size_t read = std::fread(buffer.data(), 1, size, f);
            std::fclose(f);
            benchmark::DoNotOptimize(buffer.data());
            return read == size;
        });
        if (s < 0) return 0;
        best = std::min(best, s);
    }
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
