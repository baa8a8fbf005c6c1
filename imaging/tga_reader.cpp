/*
 * Reads an uncompressed TGA file into a buffer owned by the reader. load checks the header, then
 * the sizes and depth, then the file's length, and only then allocates and reads; a failed check
 * sets a result code and skips the later steps, so every path after opening reaches the single
 * fclose. Colour pixels are reordered to red first, and rows stay in file order.
 */
#include "platform/regular_file.h"
#include "imaging/tga_reader.h"

#include <new>
#include <utility>

#include "platform/ui_services.h"

namespace {

// Null means either no memory or too few bytes; load reports both as ShortData.
uint8_t* read_bytes(FILE* file, size_t bytes) {
    auto* data = new (std::nothrow) uint8_t[bytes];
    if (data && std::fread(data, 1, bytes, file) != bytes) {
        delete[] data;
        data = nullptr;
    }
    return data;
}

void swap_first_and_third(uint8_t* data, size_t count, int stride) {
    for (size_t i = 0; i < count; ++i) std::swap(data[i * stride], data[i * stride + 2]);
}

}  // namespace

bool CTgaReader::checkSize(int size) {
    if (size > 8192) {
        message_box_ok("Error: The size of image is more than 8192 ! Please change it smaller !");
        return false;
    }
    // A power of two has a single bit set, so 256 & 255 is 0, while 300 & 299 is 296 and is
    // refused, without a message.
    return size >= 2 && (size & (size - 1)) == 0;
}

void CTgaReader::release() {
    // Clearing the pointer lets load and the destructor both call this without freeing twice.
    delete[] pixels;
    pixels = nullptr;
}

uint8_t* CTgaReader::read32BitPixels(FILE* file, size_t count) {
    uint8_t* data = read_bytes(file, count * 4);
    if (data) swap_first_and_third(data, count, 4);  // stored blue, green, red, alpha
    format = 6408;
    return data;
}

uint8_t* CTgaReader::read24BitPixels(FILE* file, size_t count) {
    uint8_t* data = read_bytes(file, count * 3);
    if (data) swap_first_and_third(data, count, 3);
    format = 6407;
    return data;
}

uint8_t* CTgaReader::read8BitPixels(FILE* file, size_t count) {
    format = 6406;
    return read_bytes(file, count);
}

int CTgaReader::load(const std::string& path) {
    release();
    FILE* file = open_regular_file(path);
    if (!file) return CannotOpen;
    uint8_t head[3], spec[6];
    const bool header = std::fread(head, 1, 3, file) == 3 && std::fseek(file, 12, SEEK_SET) == 0 &&
                        std::fread(spec, 1, 6, file) == 6;
    int result = Loaded;
    if (!header || head[1] != 0 || (head[2] != 2 && head[2] != 3)) {
        result = NotUncompressed;
    } else {
        width = spec[0] | (spec[1] << 8);
        height = spec[2] | (spec[3] << 8);
        bitsPerPixel = spec[4];
        if (!checkSize(width) || !checkSize(height)) result = BadSize;
        else if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) result = BadDepth;
    }
    if (result == Loaded) {
        const size_t count = static_cast<size_t>(width) * height;
        // The header takes 18 bytes and is followed by an identification field whose length is its
        // first byte.
        const long start = 18 + head[0];
        // Compare with what the file holds before allocating for a header that may lie.
        long end = 0;
        const bool sized = std::fseek(file, 0, SEEK_END) == 0 && (end = std::ftell(file)) >= 0 &&
                           std::fseek(file, start, SEEK_SET) == 0;
        // end < start is tested first, since a negative difference would turn into a huge size_t.
        // A 64 x 64 picture of 32 bits needs 16384 bytes after start; extra bytes behind the
        // pixels are accepted.
        if (!sized || end < start || static_cast<size_t>(end - start) < count * (bitsPerPixel / 8)) {
            result = ShortData;
        } else {
            pixels = bitsPerPixel == 32   ? read32BitPixels(file, count)
                     : bitsPerPixel == 24 ? read24BitPixels(file, count)
                                          : read8BitPixels(file, count);
            if (!pixels) result = ShortData;
        }
    }
    std::fclose(file);
    return result;
}
