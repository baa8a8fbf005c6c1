// Start-up of the program to its main window on the screen, beside a bare wxWidgets program with
// an OpenGL canvas in a frame of the same size (bench/peers/bare_gl_window.cpp): each started in
// a scratch home and work directory, timed from the start of the process to the mapping of its
// large window (the About window is smaller), then ended; the two are started in turn, pair by
// pair. Prints both medians, their ratio (target: at most 1.5) and the shared libraries each has
// mapped by then. Needs a display (xvfb-run). An argument names another build of the program to
// start instead.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

// After the other headers: Xlib's macros clash with them.
#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace {

struct Start {
    double seconds = -1;
    int libraries = 0;
};

// Shared libraries mapped into the process.
int mapped_libraries(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> files;
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) files.insert(line.substr(slash));
    }
    return static_cast<int>(files.size());
}

Start start_once(const char* program) {
    Start result;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return result;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    char scratch[] = "/tmp/zelvik-bench-start-XXXXXX";
    if (!mkdtemp(scratch)) {
        XCloseDisplay(display);
        return result;
    }
    const fs::path base = scratch;
    fs::create_directories(base / "work");
    const auto begin = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("HOME", base.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (base / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (base / "cache").c_str(), 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        if (chdir((base / "work").c_str()) != 0) _exit(126);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1), dup2(null, 2);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    const int fd = ConnectionNumber(display);
    while (child > 0 && result.seconds < 0 && std::chrono::steady_clock::now() - begin < std::chrono::seconds(20)) {
        if (!XPending(display)) {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 50);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify) continue;
        XWindowAttributes a;
        if (XGetWindowAttributes(display, event.xmap.window, &a) && a.width >= 600 && a.height >= 400) {
            result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            result.libraries = mapped_libraries(child);
        }
    }
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    XCloseDisplay(display);
    std::error_code ec;
    fs::remove_all(base, ec);
    return result;
}

// Medians of the two, and the libraries each had mapped the last time.
Start g_program_median, g_peer_median;

Start median_of(std::vector<Start> starts) {
    std::sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.seconds < b.seconds; });
    Start middle = starts[starts.size() / 2];
    middle.libraries = starts.back().libraries;
    return middle;
}

// The program to start: the one built beside this benchmark, or the first argument.
const char* g_program = ZELVIK_PROGRAM;

// The two are started in pairs, one after the other, so that both meet the same load on a busy
// machine; the iteration's time is the program's.
void BM_StartProgramBesideBareGlWindow(benchmark::State& state) {
    if (!getenv("DISPLAY")) {
        state.SkipWithError("no display");
        return;
    }
    std::vector<Start> program, peer;
    for (auto _ : state) {
        peer.push_back(start_once(ZELVIK_STARTUP_PEER));
        program.push_back(start_once(g_program));
        if (peer.back().seconds < 0 || program.back().seconds < 0) {
            state.SkipWithError("no window was shown");
            return;
        }
        state.SetIterationTime(program.back().seconds);
    }
    g_program_median = median_of(program);
    g_peer_median = median_of(peer);
    state.counters["peer_ms"] = g_peer_median.seconds * 1e3;
    state.counters["libraries"] = g_program_median.libraries;
    state.counters["peer_libraries"] = g_peer_median.libraries;
}

BENCHMARK(BM_StartProgramBesideBareGlWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc == 2) g_program = argv[1];
    else if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (g_program_median.seconds > 0 && g_peer_median.seconds > 0) {
        const double ratio = g_program_median.seconds / g_peer_median.seconds;
        std::printf("start-up to the main window (medians of pairs): program %.3f s with %d libraries, bare GL window "
                    "%.3f s with %d libraries, ratio %.2f (target 1.5: %s)\n",
                    g_program_median.seconds, g_program_median.libraries, g_peer_median.seconds,
                    g_peer_median.libraries, ratio, ratio <= 1.5 ? "met" : "not met");
    }
    benchmark::Shutdown();
    return 0;
}
