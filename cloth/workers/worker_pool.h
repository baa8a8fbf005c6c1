// A persistent pool of worker threads for the loops of large cloth panels. The work is split into
// tasks whose bounds depend on the data alone, never on the number of threads, and every sum is
// made per task and added in task order: a result is the same bit for bit whatever the thread
// count. Tasks run on the caller and the pool's threads; the caller returns when all have run.
#pragma once

#include <cstddef>

namespace cloth_workers {

// Threads a parallel loop uses, the caller's included (1 runs everything on the caller).
int thread_count();
// 0 restores the default (the machine's cores, at most 8); the pool's threads are kept and
// grown on demand, never stopped while the process runs.
void set_thread_count(int count);

// Runs call(context, k) for every k in [0, tasks), each exactly once, spread over the threads.
void run_tasks(int tasks, void (*call)(void*, int), void* context);

// run_tasks with a callable f(k).
template <typename F>
void for_tasks(int tasks, F&& f) {
    if (tasks <= 0) return;
    if (tasks == 1 || thread_count() == 1) {
        for (int k = 0; k < tasks; ++k) f(k);
        return;
    }
    run_tasks(tasks, [](void* c, int k) { (*static_cast<F*>(c))(k); }, &f);
}

// A grid of at least this many nodes shares its loops out in fixed bands of rows; a smaller one
// is done on the calling thread in one pass (handing it over would cost more than it saves).
// Which way a grid goes never depends on the thread count.
inline constexpr long kLargeGridNodes = 3000;
inline bool is_large_grid(int rows, int columns) { return static_cast<long>(rows) * columns >= kLargeGridNodes; }
// The rows of one band: about 32 bands, each at least two rows high.
inline int band_height(int rows) { return rows + 31 < 64 ? 2 : (rows + 31) / 32; }
inline int band_count(int rows) { return (rows + band_height(rows) - 1) / band_height(rows); }

// The k-th of `pieces` equal parts of [0, count): [begin, end).
inline void piece_of(size_t count, int pieces, int k, size_t& begin, size_t& end) {
    begin = count * static_cast<size_t>(k) / static_cast<size_t>(pieces);
    end = count * static_cast<size_t>(k + 1) / static_cast<size_t>(pieces);
}

}  // namespace cloth_workers
