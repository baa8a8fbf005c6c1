// The BMP reader as the program reaches it: by file name into a texture, plain and colour-keyed.
#include <cstdio>

#include "fuzz_picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_write_input(data, size, ".bmp");
    if (path.empty()) return 0;
    fuzz_load_as_textures(path);
    std::remove(path.c_str());
    return 0;
}
