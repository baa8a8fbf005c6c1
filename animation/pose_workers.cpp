/*
 * Spreads a range of items over the calling thread and a pool of waiting workers. A run publishes
 * its job under a mutex, wakes the workers and joins in; the threads claim blocks from one shared
 * counter until the range is used up, and the caller returns once every worker has checked in.
 * Workers are started at the first run that needs them and stay until the thread count is set or
 * the pool is destroyed. Runs and count changes exclude each other through a non-recursive mutex,
 * so a body must not call back into this pool.
 */
#include "animation/pose_workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int64_t kParallelBlocks = 4;

int default_threads() {
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1.
    return static_cast<int>(std::clamp(cores, 1u, 8u));
}

class PoseWorkers {
public:
    ~PoseWorkers() { stopAll(); }

    void setThreads(int threads) {
        std::lock_guard<std::mutex> run(run_mutex_);
        // Holding run_mutex_ means no run is under way while the threads are joined. New ones are
        // started by the next run that is split.
        stopAll();
        wanted_ = std::max(1, threads);
    }

    int threads() {
        std::lock_guard<std::mutex> run(run_mutex_);
        return wanted_;
    }

    void run(int64_t count, int64_t block_items, const std::function<void(int64_t, int64_t)>& body) {
        if (count <= 0) return;
        block_items = std::max<int64_t>(1, block_items);
        std::lock_guard<std::mutex> run(run_mutex_);
        // With blocks of 100, 399 items stay on this thread and 400 are shared out. The body then
        // gets the whole range in one call, so it must not count on block_items as an upper limit.
        if (wanted_ <= 1 || count < kParallelBlocks * block_items) {
            body(0, count);
            return;
        }
        startWorkers();
        {
            // A worker reads the job under the same mutex, so one that sees the new generation
            // also sees the fields and the reset counter. busy_ counts the threads that really
            // exist, which may be fewer than were wanted.
            std::lock_guard<std::mutex> lock(mutex_);
            body_ = &body;
            count_ = count;
            block_items_ = block_items;
            next_.store(0, std::memory_order_relaxed);
            busy_ = static_cast<int>(workers_.size());
            ++generation_;
        }
        wake_.notify_all();
        takeBlocks(body, count, block_items);
        std::unique_lock<std::mutex> lock(mutex_);
        // Even a worker that finds no block left must check in first: body belongs to the caller,
        // and the next run resets the counter.
        done_.wait(lock, [this] { return busy_ == 0; });
        body_ = nullptr;
    }

private:
    void takeBlocks(const std::function<void(int64_t, int64_t)>& body, int64_t count, int64_t block_items) {
        for (;;) {
            // For 1000 items in blocks of 300, the claims start at 0, 300, 600 and 900, the last
            // block being cut to end at 1000. A later claim gets 1200 or more and ends the loop.
            const int64_t first = next_.fetch_add(block_items, std::memory_order_relaxed);
            if (first >= count) return;
            body(first, std::min(count, first + block_items));
        }
    }

    void startWorkers() {
        // A new thread waits for the next run: it must not take the last one (whose blocks are
        // all gone) for its own and count itself done with the next before it has begun.
        uint64_t current;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            current = generation_;
        }
        // The caller is one of the wanted threads, hence one worker fewer.
        while (static_cast<int>(workers_.size()) < wanted_ - 1) {
            try {
                workers_.emplace_back([this, current] { work(current); });
            } catch (const std::system_error&) {
                break;  // no more threads to be had: the others, and the caller, do it all
            }
        }
    }

    void work(uint64_t seen) {
        for (;;) {
            const std::function<void(int64_t, int64_t)>* body;
            int64_t count, block_items;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // Comparing generations guards against spurious wake-ups and lets each worker join
                // a run just once.
                wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
                if (stopping_) return;
                seen = generation_;
                body = body_;
                count = count_;
                block_items = block_items_;
            }
            takeBlocks(*body, count, block_items);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                --busy_;
            }
            done_.notify_one();
        }
    }

    void stopAll() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        // The joins happen without mutex_, which the workers need in order to see stopping_. The
        // flag is lowered afterwards so that threads started later do not quit at once.
        for (std::thread& t : workers_) t.join();
        workers_.clear();
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
    }

    std::mutex run_mutex_;  // one run at a time
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> workers_;
    const std::function<void(int64_t, int64_t)>* body_ = nullptr;
    int64_t count_ = 0;
    int64_t block_items_ = 1;
    std::atomic<int64_t> next_{0};
    int busy_ = 0;
    uint64_t generation_ = 0;
    bool stopping_ = false;
    int wanted_ = default_threads();
};

PoseWorkers& workers() {
    static PoseWorkers pool;
    return pool;
}

}  // namespace

void run_pose_blocks(int64_t count, int64_t block_items, const std::function<void(int64_t, int64_t)>& body) {
    workers().run(count, block_items, body);
}

void set_pose_thread_count(int threads) { workers().setThreads(threads); }

int pose_thread_count() { return workers().threads(); }
