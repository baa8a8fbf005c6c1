// The in-memory bitmap's two roads in: a .bmp file by name and a packed DIB block (the file
// without its 14-byte header, as a scanner hands it over); then every operation over what came in.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "imaging/dib_image.h"

namespace {

void exercise(CDibImage& image) {
    if (image.empty()) return;
    for (int y = -1; y <= image.height(); ++y)
        for (int x = -1; x <= image.width() && x < 64; ++x) {
            image.getPixel24(x, y);
            int v = 0;
            image.getPixel8(x, y, v);
        }
    image.countUsedIndices();
    image.replaceIndex(1, 2);
    image.copyRow(0, image.height() - 1);
    image.paletteColour(3);
    image.toBitmap();
    image.exportToGlobal(-1);

    CDibImage target;
    if (target.create(7, 5, 8)) {
        target.blitFrom(-2, -1, 9, 9, image, 1, 0);
        target.stretchFrom(0, 0, 7, 5, image, 0, 0, image.width(), image.height());
        target.magnifyFrom(1, 1, 2, 3, image, 0, 0, 4, 4);
        if (image.width() >= 7 && image.height() >= 5) target.convertTo8Bit(image);
    }
    CDibImage colour;
    if (image.bitCount() != 24 && colour.create(image.width() < 64 ? image.width() : 64, 1, 24)) {
        for (int x = 0; x < colour.width(); ++x) colour.setPixel24(x, 0, image.paletteColour(x % 256));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz_scratch_path("dib_image", "input.bmp");
    if (fuzz_write_file(path, std::vector<uint8_t>(data, data + size))) {
        CDibImage image;
        image.readBmp(path);
        exercise(image);
    }
    if (size > 14) {
        const DibBlock block(data + 14, data + size);
        CDibImage image(&block);
        exercise(image);
    }
    return 0;
}
