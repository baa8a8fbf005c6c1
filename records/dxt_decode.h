// S3TC-compressed textures (DXT1, DXT3, DXT5) decoded on the CPU, so that a photo and an
// exported picture show the texels the views show: the views hand the stored blocks to OpenGL.
// The arithmetic is that of the Mesa the views draw with: 5/6-bit colours widened by repeating
// their high bits, the in-between colours and alphas stepped in 256ths, rounded down.
#pragma once

#include <cstdint>
#include <vector>

// The top level of a texture entry's block chain as RGBA bytes, 4 a texel. `format` is the
// entry's OpenGL format: 33777 (DXT1 with its one-bit alpha), 33778 (DXT3) or 33779 (DXT5).
// Rows come in the order the blocks are stored, which is the order OpenGL takes them in: row 0
// is texture coordinate v = 0. `blocks` must hold ((width + 3) / 4) x ((height + 3) / 4) blocks
// (8 bytes each for DXT1, 16 otherwise). Empty for any other format or a size below 1.
std::vector<uint8_t> decode_dxt(uint32_t format, const uint8_t* blocks, int width, int height);
