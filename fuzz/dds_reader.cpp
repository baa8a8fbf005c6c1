// The DDS texture reader, reached as the program reaches it (a ".dds" texture name): whatever it
// accepts must hold every mip level the upload walks.
#include <cstdint>
#include <cstdio>

#include "fuzz_picture_file.h"
#include "render/texture_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_write_input(data, size, ".dds");
    if (path.empty()) return 0;
    g_texture_compression_supported = 1;
    static CTextureManager manager;
    TextureImage* image = manager.getTexture(path);
    if (image) {
        // The walk of the upload, touching the last byte of every level.
        const int block = image->format == kTextureFormatDxt1 ? 8 : 16;
        int w = image->width, h = image->height;
        size_t offset = 0;
        volatile uint8_t sink = 0;
        for (int level = 0; level < image->mipCount; ++level) {
            if (w == 0) w = 1;
            if (h == 0) h = 1;
            const size_t bytes = static_cast<size_t>((w + 3) / 4) * ((h + 3) / 4) * block;
            sink = sink + image->pixels[offset + bytes - 1];
            offset += bytes;
            w /= 2;
            h /= 2;
        }
    }
    manager.deleteAllTextures();
    std::remove(path.c_str());
    return 0;
}
