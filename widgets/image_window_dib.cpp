// The image window's picture made from an in-memory bitmap (scanned pictures).
#include "widgets/image_window.h"

#include <cstring>
#include <new>

#include "platform/ui_services.h"
#include "imaging/dib_image.h"

std::unique_ptr<BitmapInfoHeader> CkvImage::newBitmapInfoHeader() const {
    auto header = std::make_unique<BitmapInfoHeader>();
    *header = BitmapInfoHeader{};
    header->size = kDibInfoHeaderSize;
    header->width = width;
    header->height = height;
    header->planes = 1;
    header->bit_count = 24;
    return header;
}

bool CkvImage::createFromDibImage(const CDibImage& dib) {
    if (dib.empty() || dib.bitCount() != 24) return false;
    freeImage();
    format = 6407;
    const size_t stride = size_t(dib.width()) * 3;
    pixels = new (std::nothrow) uint8_t[stride * size_t(dib.height())];
    if (!pixels) {
        message_box_ok("内存分配失败");
        return false;
    }
    width = dib.width();
    height = dib.height();
    // Row i is the bitmap's row height - 1 - i (rows counted from the top): blue, green, red with
    // the bottom row first, as buildDisplayBitmap takes them.
    for (int i = 0; i < height; ++i) std::memcpy(pixels + stride * size_t(i), dib.rowPointer(height - 1 - i), stride);
    buildDisplayBitmap();
    SetTitle("New Scanned Image");
    fitWindowToImage();
    return true;
}
