// The worker pool: threads started on first use that wait for the next loop, spinning briefly
// (the solve posts its loops a few tens of microseconds apart) and then sleeping on the loop
// counter.
#include "cloth/workers/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CLOTH_WORKERS_PAUSE() _mm_pause()
#else
#define CLOTH_WORKERS_PAUSE() std::this_thread::yield()
#endif

namespace cloth_workers {
namespace {

constexpr int kMaxDefaultThreads = 8;
constexpr int kSpins = 1000;

struct Job {
    void (*call)(void*, int) = nullptr;
    void* context = nullptr;
    int tasks = 0;
    int helpers = 0;  // the pool threads with a lower index take part
    uint32_t generation = 0;
};

struct Pool {
    std::mutex mutex;  // the job, the threads and the stop flag
    std::mutex running;  // one loop at a time: a second caller runs its tasks itself
    Job job;
    bool stopping = false;
    std::vector<std::thread> threads;
    std::atomic<uint32_t> generation{0};
    std::atomic<uint64_t> ticket{0};  // the generation in the high half, the next task below
    std::atomic<int> pending{0};      // tasks of the current loop not yet finished
    std::atomic<int> sleepers{0};
    std::atomic<int> wanted{0};

    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            generation.fetch_add(1);
        }
        generation.notify_all();
        for (std::thread& t : threads) t.join();
    }
};

Pool& pool() {
    static Pool p;
    return p;
}

thread_local bool t_in_task = false;

// Takes and runs the job's tasks until none is left; a task of a later loop is never taken.
void work(Pool& p, const Job& job) {
    for (;;) {
        uint64_t t = p.ticket.load(std::memory_order_relaxed);
        for (;;) {
            if ((t >> 32) != job.generation || static_cast<int>(t & 0xffffffffu) >= job.tasks) return;
            if (p.ticket.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel)) break;
        }
        t_in_task = true;
        job.call(job.context, static_cast<int>(t & 0xffffffffu));
        t_in_task = false;
        if (p.pending.fetch_sub(1, std::memory_order_acq_rel) == 1) p.pending.notify_all();
    }
}

void worker_loop(Pool& p, int index, uint32_t seen) {
    for (;;) {
        uint32_t g;
        int spins = 0;
        while ((g = p.generation.load()) == seen) {
            if (++spins < kSpins) {
                CLOTH_WORKERS_PAUSE();
                continue;
            }
            p.sleepers.fetch_add(1);
            p.generation.wait(seen);
            p.sleepers.fetch_sub(1);
            spins = 0;
        }
        seen = g;
        Job job;
        {
            std::lock_guard<std::mutex> lock(p.mutex);
            if (p.stopping) return;
            job = p.job;
        }
        if (job.generation == g && index < job.helpers) work(p, job);
    }
}

}  // namespace

int thread_count() {
    const int wanted = pool().wanted.load(std::memory_order_relaxed);
    if (wanted > 0) return wanted;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, kMaxDefaultThreads);
}

void set_thread_count(int count) { pool().wanted.store(std::max(0, count), std::memory_order_relaxed); }

void run_tasks(int tasks, void (*call)(void*, int), void* context) {
    Pool& p = pool();
    const int threads = std::min(thread_count(), tasks);
    std::unique_lock<std::mutex> alone(p.running, std::try_to_lock);
    if (threads <= 1 || t_in_task || !alone.owns_lock()) {
        for (int k = 0; k < tasks; ++k) call(context, k);
        return;
    }
    Job job;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        const uint32_t g = p.generation.load() + 1;
        while (static_cast<int>(p.threads.size()) < threads - 1) {
            const int index = static_cast<int>(p.threads.size());
            p.threads.emplace_back(worker_loop, std::ref(p), index, g - 1);
        }
        job = Job{call, context, tasks, threads - 1, g};
        p.job = job;
        p.pending.store(tasks);
        p.ticket.store(static_cast<uint64_t>(g) << 32);
        p.generation.store(g);
    }
    if (p.sleepers.load() > 0) p.generation.notify_all();
    work(p, job);
    int spins = 0;
    for (int left; (left = p.pending.load(std::memory_order_acquire)) != 0;) {
        if (++spins < kSpins) {
            CLOTH_WORKERS_PAUSE();
            continue;
        }
        p.pending.wait(left, std::memory_order_acquire);
    }
}

}  // namespace cloth_workers
