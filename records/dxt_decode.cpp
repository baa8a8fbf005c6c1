/*
 * Expands DXT1, DXT3 and DXT5 blocks into RGBA bytes, one 4x4 block at a time. For each block
 * decode_dxt builds a four-colour palette from two stored 16-bit colours, then gives each texel
 * the entry its 2-bit index picks. DXT3 and DXT5 then replace the palette's alpha with one read
 * from the block's first eight bytes. The helpers keep no state, so blocks do not depend on each
 * other.
 */
#include "records/dxt_decode.h"

#include <array>
#include <cstddef>

#include "records/texture_image.h"

namespace {

using Rgba = std::array<uint8_t, 4>;

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The in-between colours and alphas: a + (b - a) x w / 256 rounded down, where w is k / n of
// 255 rounded down for the k-th of n steps.
uint8_t between(int a, int b, int k, int n) { return uint8_t(a + (((b - a) * (255 * k / n)) >> 8)); }

// Repeating the high bits makes the range reach both ends: a 5-bit 31 becomes 255, 16 becomes 132
// and 0 stays 0.
Rgba widen(uint16_t c) {
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2), 255};
}

// The four colours of a colour block. DXT1 blocks whose first colour is not above the second
// have three colours and a transparent black; DXT3 and DXT5 colour blocks always have four.
std::array<Rgba, 4> block_palette(const uint8_t* block, bool oneBitAlpha) {
    const uint16_t c0 = le16(block), c1 = le16(block + 2);
    const Rgba a = widen(c0), b = widen(c1);
    std::array<Rgba, 4> palette{a, b, {}, {}};
    // The packed 16-bit values are compared, not the widened colours; equal values give the
    // three-colour form.
    const bool four = !oneBitAlpha || c0 > c1;
    for (int k = 0; k < 3; ++k) {
        if (four) {
            palette[2][k] = between(a[k], b[k], 1, 3);
            palette[3][k] = between(a[k], b[k], 2, 3);
        } else {
            // The midpoint rounds up, unlike between(): 0 and 255 give 128.
            palette[2][k] = uint8_t((a[k] + b[k] + 1) / 2);
            palette[3][k] = 0;
        }
    }
    palette[2][3] = 255;
    palette[3][3] = four ? 255 : 0;
    return palette;
}

// The eight alphas of a DXT5 alpha block.
std::array<uint8_t, 8> alpha_palette(const uint8_t* block) {
    const int a0 = block[0], a1 = block[1];
    std::array<uint8_t, 8> alpha{uint8_t(a0), uint8_t(a1)};
    for (int code = 2; code < 8; ++code) {
        // With a0 = 255 and a1 = 0, code 2 is step 1 of 7 and gives 219.
        if (a0 > a1) alpha[size_t(code)] = between(a0, a1, code - 1, 7);
        else if (code < 6) alpha[size_t(code)] = between(a0, a1, code - 1, 5);
        else alpha[size_t(code)] = code == 6 ? 0 : 255;
    }
    return alpha;
}

}  // namespace

std::vector<uint8_t> decode_dxt(uint32_t format, const uint8_t* blocks, int width, int height) {
    const bool dxt1 = format == kTextureFormatDxt1;
    if ((!dxt1 && format != kTextureFormatDxt3 && format != kTextureFormatDxt5) || !blocks || width < 1 || height < 1)
        return {};
    const size_t blockBytes = dxt1 ? 8 : 16;
    // Rounded up, so a width of 5 takes two blocks; the texels past the edge are skipped below.
    const int across = (width + 3) / 4, down = (height + 3) / 4;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int by = 0; by < down; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            const uint8_t* block = blocks + (size_t(by) * across + bx) * blockBytes;
            const uint8_t* colours = dxt1 ? block : block + 8;
            const std::array<Rgba, 4> palette = block_palette(colours, dxt1);
            const uint32_t indices = uint32_t(colours[4]) | uint32_t(colours[5]) << 8 | uint32_t(colours[6]) << 16 |
                                     uint32_t(colours[7]) << 24;
            uint64_t alphaBits = 0;
            std::array<uint8_t, 8> alphas{};
            if (format == kTextureFormatDxt5) {
                alphas = alpha_palette(block);
                // Going from the last byte down leaves block[2] lowest, so texel 0 has the lowest
                // three bits. Codes cross bytes: texel 2 takes bits 6 to 8.
                for (int k = 5; k >= 0; --k) alphaBits = alphaBits << 8 | block[2 + k];
            }
            for (int j = 0; j < 4; ++j) {
                const int y = by * 4 + j;
                if (y >= height) break;
                for (int i = 0; i < 4; ++i) {
                    const int x = bx * 4 + i;
                    if (x >= width) break;
                    const int texel = j * 4 + i;
                    Rgba c = palette[(indices >> (2 * texel)) & 3];
                    if (format == kTextureFormatDxt3) {
                        // Two texels share a byte, the even one in the low half: texel 5 reads the
                        // high half of block[2].
                        const int nibble = (block[texel / 2] >> (4 * (texel & 1))) & 15;
                        c[3] = uint8_t(nibble << 4 | nibble);
                    } else if (format == kTextureFormatDxt5) {
                        c[3] = alphas[(alphaBits >> (3 * texel)) & 7];
                    }
                    uint8_t* out = rgba.data() + (size_t(y) * width + x) * 4;
                    for (int k = 0; k < 4; ++k) out[k] = c[k];
                }
            }
        }
    }
    return rgba;
}
