// The program's millisecond clock (the role of the multimedia clock's timeGetTime): milliseconds
// since the first call in this process, on a steady clock that never goes backwards.
#pragma once

#include <cstdint>

// Wraps past 2^32 ms (about 49.7 days), as the 32-bit values the callers keep expect.
uint32_t time_get_time();
