// The bitmap header the DIB tests lay their blocks out behind.
#pragma once

#include <cstdint>

#include "imaging/dib.h"

// A 40-byte header of one plane; every field not given is zero.
inline BitmapInfoHeader header_of(int32_t width, int32_t height, uint16_t bits, uint32_t compression = 0) {
    BitmapInfoHeader h{};
    h.size = 40;
    h.width = width;
    h.height = height;
    h.planes = 1;
    h.bit_count = bits;
    h.compression = compression;
    return h;
}
