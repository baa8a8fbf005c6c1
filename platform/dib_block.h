// The packed DIB block that pictures travel in (the scanner's images among them): the block
// itself, its 40-byte info header and the row arithmetic. The conversions are in imaging/dib.h.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

using DibBlock = std::vector<uint8_t>;

struct BitmapInfoHeader {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bit_count;
    uint32_t compression;  // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields
    uint32_t image_size;
    int32_t x_pels_per_meter;
    int32_t y_pels_per_meter;
    uint32_t colours_used;
    uint32_t colours_important;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

inline constexpr uint32_t kDibInfoHeaderSize = 40;
inline constexpr uint32_t kDibCoreHeaderSize = 12;

// Bytes of one row of the rows, padded to 4.
inline uint32_t dib_row_bytes(const BitmapInfoHeader& h) {
    const uint64_t width = h.width > 0 ? uint64_t(h.width) : 0;
    return static_cast<uint32_t>(std::min<uint64_t>(((width * h.bit_count + 31) >> 5) * 4, UINT32_MAX));
}
