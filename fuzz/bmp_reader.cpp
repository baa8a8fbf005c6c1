// The BMP reader, and the texture made from what it accepts (display copy, rescaling).
#include <cstdio>

#include "fuzz_picture_file.h"
#include "render/image_file.h"
#include "render/texture_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_write_input(data, size, ".bmp");
    if (path.empty()) return 0;
    g_texture_size = 64;  // keeps the rescaling of big pictures quick
    CImageFile image;
    if (image.loadBmp(path)) {
        // Rescaling pictures of millions of pixels only makes the run slow.
        if (static_cast<long>(image.width) * image.height <= (1L << 20)) delete image.makeTexture(1, 1);
    }
    std::remove(path.c_str());
    return 0;
}
