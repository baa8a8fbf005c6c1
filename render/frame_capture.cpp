/*
 * Reads the framebuffer into a tightly packed buffer, then has the image class build and write the
 * bitmap.
 */
#include "render/frame_capture.h"

#include <GL/gl.h>

#include <cstdint>
#include <new>

#include "imaging/image_file.h"

bool save_read_buffer_as_bmp(const std::string& path, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    CImageFile picture;
    // Blue, green, red, bottom row first: the layout the bitmap's rows are built from.
    picture.pixels = new (std::nothrow) uint8_t[size_t(width) * size_t(height) * 3];
    if (!picture.pixels) return false;
    picture.width = width;
    picture.height = height;
    // BMP rows are padded to four bytes: width 5 gives 15, rounded up to 16.
    picture.rowSize = (width * 3 + 3) & ~3;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // The default alignment of 4 would pad rows and overrun the buffer whenever width * 3 is no
    // multiple of 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, picture.pixels);
    glPopClientAttrib();
    picture.buildDisplayBitmap();
    return picture.saveBmp(path);
}
