// The ray tracer's raw ".tmp" picture reader, and the colour key and texture on its result.
#include <cstdio>

#include "fuzz_picture_file.h"
#include "render/image_file.h"
#include "render/texture_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Headers of up to 65535 x 65535 pixels only exercise the allocator; keep the runs quick.
    if (size >= 4 && static_cast<long>((data[0] << 8) | data[1]) * ((data[2] << 8) | data[3]) > (1L << 20)) return 0;
    const std::string path = fuzz_write_input(data, size, ".tmp");
    if (path.empty()) return 0;
    g_texture_size = 64;
    CImageFile image;
    if (image.loadImg(path)) {
        image.addColourKeyAlpha(0, 255, 0);
        // Rescaling pictures of millions of pixels only makes the run slow.
        if (static_cast<long>(image.width) * image.height <= (1L << 20)) delete image.makeTexture(1, 1);
    }
    std::remove(path.c_str());
    return 0;
}
