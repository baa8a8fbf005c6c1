// Packed DIBs from .bmp files: the file reader, then every consumer of the block it gives (the
// conversions, painting, palettes, the holder and the writer), none of which may trust the header.
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "fuzz_input.h"
#include "imaging/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!in) return 0;
    DibBlock dib = read_dib_file(in);
    std::fclose(in);
    if (dib.empty()) return 0;

    dib_width(dib);
    dib_height(dib);
    dib_bits(dib);
    dib_bits_ptr(dib);
    if (const auto picture = dib_to_ddb(dib)) {
        // What came out converts back at every depth.
        for (uint16_t bits : {1, 4, 8, 16, 24, 32}) {
            BitmapInfoHeader h{};
            h.width = picture->width;
            h.height = picture->height;
            h.bit_count = bits;
            dib_from_bitmap(nullptr, *picture, h);
        }
    }
    dib_to_mono_bitmap(dib);
    PixelBitmap target(16, 16);
    paint_dib(target, {0, 0, 16, 16}, &dib, {0, 0, dib_width(dib), 4});
    paint_dib(target, {-3, -3, 5, 5}, &dib, {1, 1, 3, 3});
    blit_dib(target, -2, 3, 0, 0, &dib, 1, -1, kSrcInvert);
    Palette palette;
    create_dib_palette(dib, palette);
    dib_palette_entries(dib, kPaletteReserved);
    CBmpFile held(dib);
    held.bits();
    held.colourTable();
    std::FILE* out = std::tmpfile();
    if (out) {
        save_dib_file(dib, out);
        std::fclose(out);
    }
    set_dib_colour_mode(dib, palette, 1);
    set_dib_colour_mode(dib, palette, 0);
    dib_total_size(dib);

    // The holder's own reader, by file name.
    const std::string path = "/tmp/zelvik_fuzz_dib_" + std::to_string(getpid()) + ".bmp";
    if (fuzz_write_file(path, std::vector<uint8_t>(data, data + size))) {
        CBmpFile from_file(path);
        std::remove(path.c_str());
    }
    return 0;
}
