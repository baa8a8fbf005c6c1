// Measures taken in a child process of its own, as the first run of a session would give them:
// the time of a piece of work and the rise of resident memory over it.
#pragma once

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds `work` takes in a child process of its own, as the first time in a session: every page
// it writes is new to it (or copied on its first write), whatever this process freed before.
// Negative when no child could run or `work` returned false. `prepare` runs in the child first,
// untimed.
template <typename Work, typename Prepare = void (*)()>
double seconds_in_child(Work&& work, Prepare&& prepare = [] {}) {
    std::fflush(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (child == 0) {
        close(fds[0]);
        prepare();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = work();
        const double seconds = ok ? seconds_since(start) : -1;
        const bool sent = write(fds[1], &seconds, sizeof seconds) == static_cast<ssize_t>(sizeof seconds);
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    double seconds = -1;
    if (read(fds[0], &seconds, sizeof seconds) != static_cast<ssize_t>(sizeof seconds)) seconds = -1;
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return seconds;
}

// A value in kB from /proc/self/status ("VmRSS", "VmHWM").
inline long status_kb(const char* key) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0 && line[n] == ':') kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

// The rise of resident memory (MB) over one load, in a child of its own: its peak is reset first
// (clear_refs 5), so what this process touched before does not count. `prepare` runs in the
// child first, unmeasured.
inline double peak_mb(const std::function<void()>& load, const std::function<void()>& prepare = [] {}) {
    std::fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        prepare();
        malloc_trim(0);
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
        const long before = status_kb("VmRSS");
        load();
        const long rise = status_kb("VmHWM") - before;
        if (write(fds[1], &rise, sizeof rise) != sizeof rise) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    long rise = -1024;
    if (read(fds[0], &rise, sizeof rise) != sizeof rise) rise = -1024;
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return rise / 1024.0;
}

