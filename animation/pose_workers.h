// Posing a large scene is bound by memory waits, and every object, wall and character poses
// from its own record alone, so the go-to-time operation splits its tables over a few threads
// kept for the life of the process. The caller takes part and returns when every item is done;
// scene data are still touched only while the calling (user-interface) thread waits inside.
#pragma once

#include <cstdint>
#include <functional>

// body(first, last) over blocks of block_items items that cover [0, count) once each, in no set
// order across threads. A block should be worth about a hundred objects' posing: big enough that
// taking it costs nothing beside posing it, small enough that a thread slowed by the rest of the
// machine leaves its share to the others. Fewer than four blocks run on the calling thread
// alone, as quick as waking the others. body must write only its own items.
void run_pose_blocks(int64_t count, int64_t block_items,
                     const std::function<void(int64_t first, int64_t last)>& body);

// The threads that take part, the caller included (at least 1; 1 poses on the calling thread
// alone). The default is the machine's core count, at most 8: more add no memory bandwidth.
void set_pose_thread_count(int threads);
int pose_thread_count();
