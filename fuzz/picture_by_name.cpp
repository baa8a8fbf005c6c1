// Any bytes under any picture name: the name picks the reader, the content picks stb_image's
// decoder, so GIF bytes may arrive as a ".png" and a JPEG as a ".tga". The first byte chooses the
// name; the rest is the file, loaded into a texture plain and colour-keyed.
#include <cstdio>

#include "fuzz_picture_file.h"
#include "picture_seeds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_write_picture_seeds(picture_seeds::by_name_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kNames[] = {".jpg", ".gif", ".png", ".tga", ".bmp", ".tmp", ".JPG", ".TGA"};
    if (size == 0) return 0;
    const std::string path = fuzz_write_input(data + 1, size - 1, kNames[data[0] % 8]);
    if (path.empty()) return 0;
    fuzz_load_as_textures(path);
    std::remove(path.c_str());
    return 0;
}
