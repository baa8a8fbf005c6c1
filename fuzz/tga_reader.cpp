// The uncompressed TGA texture reader.
#include <cstdio>

#include "fuzz_picture_file.h"
#include "render/tga_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_write_input(data, size, ".tga");
    if (path.empty()) return 0;
    CTgaReader reader;
    if (reader.load(path) == CTgaReader::Loaded) {
        const size_t bytes = static_cast<size_t>(reader.width) * reader.height * (reader.bitsPerPixel / 8);
        volatile uint8_t sink = reader.pixels[bytes - 1];
        (void)sink;
    }
    std::remove(path.c_str());
    return 0;
}
