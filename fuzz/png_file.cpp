// PNG files (stb_image) as the program loads them: by file name into a texture, plain and colour-keyed.
#include <cstdio>

#include "fuzz_picture_file.h"
#include "picture_seeds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_write_picture_seeds(picture_seeds::png_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_write_input(data, size, ".png");
    if (path.empty()) return 0;
    fuzz_load_as_textures(path);
    std::remove(path.c_str());
    return 0;
}
