// TGA files as the program loads them (by file name through stb_image into a texture, plain and
// colour-keyed), and the same bytes through the uncompressed TGA texture reader.
#include <cstdio>

#include "fuzz_picture_file.h"
#include "picture_seeds.h"
#include "imaging/tga_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_write_picture_seeds(picture_seeds::tga_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_write_input(data, size, ".tga");
    if (path.empty()) return 0;
    fuzz_load_as_textures(path);
    CTgaReader reader;
    if (reader.load(path) == CTgaReader::Loaded) {
        const size_t bytes = static_cast<size_t>(reader.width) * reader.height * (reader.bitsPerPixel / 8);
        volatile uint8_t sink = reader.pixels[bytes - 1];
        (void)sink;
    }
    std::remove(path.c_str());
    return 0;
}
