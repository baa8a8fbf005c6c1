// Byte builders for the picture files written by the tests themselves,
// in the formats whose readers are ours (BMP, raw ".tmp", TGA, DDS).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_files.h"

inline void put16(Bytes& b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
inline void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}

// A BMP with the given depth; `rows` are the file's row bytes bottom row first, unpadded (padding
// is added here), `palette` 4 bytes an entry (blue, green, red, 0).
inline Bytes make_bmp(int width, int height, int bits, const std::vector<Bytes>& rows, const Bytes& palette = {},
                      uint32_t coloursUsed = 0) {
    Bytes b{'B', 'M'};
    const uint32_t rowSize = ((static_cast<uint32_t>(width) * bits + 31) / 32) * 4;
    const uint32_t offset = 54 + static_cast<uint32_t>(palette.size());
    put32(b, offset + rowSize * height);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, static_cast<uint32_t>(width));
    put32(b, static_cast<uint32_t>(height));
    put16(b, 1);
    put16(b, static_cast<unsigned>(bits));
    put32(b, 0);
    put32(b, 0);
    put32(b, 2834);
    put32(b, 2834);
    put32(b, coloursUsed);
    put32(b, 0);
    b.insert(b.end(), palette.begin(), palette.end());
    for (const Bytes& row : rows) {
        b.insert(b.end(), row.begin(), row.end());
        b.insert(b.end(), rowSize - row.size(), 0);
    }
    return b;
}

// A 24-bit BMP of one colour.
inline Bytes make_solid_bmp(int width, int height, uint8_t r, uint8_t g, uint8_t bl) {
    Bytes row;
    for (int x = 0; x < width; ++x) row.insert(row.end(), {bl, g, r});
    return make_bmp(width, height, 24, std::vector<Bytes>(height, row));
}

// DDS header (128 bytes) followed by `data`.
inline Bytes make_dds(const char* fourCC, uint32_t width, uint32_t height, uint32_t linearSize, uint32_t mips,
                      const Bytes& data) {
    Bytes b{'D', 'D', 'S', ' '};
    put32(b, 124);
    put32(b, 0);
    put32(b, height);
    put32(b, width);
    put32(b, linearSize);
    put32(b, 0);
    put32(b, mips);
    b.resize(84, 0);
    b.insert(b.end(), fourCC, fourCC + 4);
    b.resize(128, 0);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// One DXT1 block of a single 565 colour (both end points equal, every index 0).
inline Bytes dxt1_solid_block(uint16_t colour565) {
    return {static_cast<uint8_t>(colour565 & 0xFF), static_cast<uint8_t>(colour565 >> 8),
            static_cast<uint8_t>(colour565 & 0xFF), static_cast<uint8_t>(colour565 >> 8), 0, 0, 0, 0};
}
