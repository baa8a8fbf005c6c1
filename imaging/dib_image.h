// CDibImage: an editable bitmap of 1, 4, 8 or 24 bits held in one heap block laid out as a packed
// DIB (40-byte header, full colour table, rows bottom-up padded to 4 bytes), with a row table that
// numbers the rows from the top. Scanned pictures arrive in it; the image window reads it.
//
// Colours cross the interface as 0x00BBGGRR (red in the low byte). The byte-wise operations
// (rectangle copies, index replacement and counting, the 8-bit pixel access) treat each pixel as
// one byte and are meant for 8-bit images; on narrower images they stop at the row's last byte, so
// no call reads or writes outside the block. Nothing here shows a message: refused inputs and
// allocation failures give false, 0 or an empty result.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "imaging/dib.h"

class CDibImage {
public:
    // Empty; with a block, loadFromGlobal of it.
    explicit CDibImage(const DibBlock* dib = nullptr);
    virtual ~CDibImage();
    CDibImage(const CDibImage&) = delete;
    CDibImage& operator=(const CDibImage&) = delete;

    void release();
    // A 40-byte header of that size and depth (every other field 0), then createFromHeader.
    bool create(int32_t width, int32_t height, int32_t bitCount);
    // Block and row table for the header; false for a size of no pixels or too large to hold.
    bool createFromHeader(const BitmapInfoHeader& header);
    // An uncompressed packed DIB of up to 14 bits or of 24 bits, copied; false (and empty) for
    // any other, or for a block shorter than its header, colour table and rows claim.
    bool loadFromGlobal(const DibBlock& dib);
    bool copyFrom(const CDibImage& other);
    CDibImage& assign(const CDibImage& other);

    // Entries of the colour table: 1 bit 2, 4 bits 16, 8 bits 256, any other depth 0.
    int colourCount() const;
    static int colourCountOf(const BitmapInfoHeader& header);
    // colourCount entries of 4 bytes (blue, green, red, 0); null does nothing.
    void setPalette(const uint8_t* entries);
    // colourCount red, green, blue triples, through the gamma table while gamma is on.
    void setPaletteFromRgb(const uint8_t* rgb);
    // The entry as 0x00BBGGRR; 0 for an index outside the table.
    uint32_t paletteColour(int index) const;
    void setGamma(float gamma, bool on);
    void buildGammaTable();

    // Row 0 is the top row; null outside the image.
    uint8_t* rowPointer(int row) const;
    // 0 outside the image (and on images that have no three bytes there).
    uint32_t getPixel24(int x, int y) const;
    void setPixel24(int x, int y, uint32_t colour);
    // Leaves `out` as it was outside the image.
    void getPixel8(int x, int y, int& out) const;
    // The row's pointer; nothing is written (and null returned) outside the image.
    uint8_t* setPixel8(int x, int y, uint8_t value);
    // 24 bits: every pixel; other depths: every byte of every row, padding included, := low byte.
    void fill(uint32_t value);
    void copyRow(int from, int to);
    void replaceIndex(uint8_t from, uint8_t to);
    int countUsedIndices() const;
    int markUsedIndices(uint8_t table[256]) const;

    // 40 + colour table + rows, 0 when empty.
    int packedSize() const;
    // The packed DIB (header, colour table, rows); empty when the image is.
    DibBlock toGlobal() const;
    // Mode -1: an 8-bit copy made by blitFrom with this colour table; any other mode: toGlobal.
    DibBlock exportToGlobal(int mode) const;
    // The picture as a device bitmap (top row first, 0xRRGGBB); nullopt when empty.
    std::optional<PixelBitmap> toBitmap() const;
    std::unique_ptr<PixelBitmap> toBitmapCopy() const;
    // The source rectangle (rows from the top) drawn one to one at x, y of the target.
    void drawToDevice(PixelBitmap& target, int x, int y, int width, int height, int sourceX, int sourceY) const;
    // The source rectangle stretched onto the destination rectangle.
    void stretchToDevice(PixelBitmap& target, int x, int y, int width, int height, int sourceX, int sourceY,
                         int sourceWidth, int sourceHeight) const;

    // Clipped byte copy from the source (its colour table too); with a 256-byte table, only bytes
    // whose entry is not 0 are written (0 marks a transparent index).
    void blitFrom(int x, int y, int width, int height, const CDibImage& source, int sourceX, int sourceY,
                  const uint8_t* table = nullptr);
    // Enlargement by whole factors (pixel replication), after copying the colour table and
    // clipping the source rectangle to the source.
    void magnifyFrom(int x, int y, int factorX, int factorY, const CDibImage& source, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight);
    void magnifyRect(int x, int y, int factorX, int factorY, const CDibImage& source, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight);
    // Nearest-neighbour resize with the repeats spread evenly.
    void stretchFrom(int x, int y, int width, int height, const CDibImage& source, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight);
    // This 8-bit image (colour table set) from a 1, 4, 8 or 24-bit source at least as large.
    bool convertTo8Bit(const CDibImage& source);
    // The nearest entry of the colour table (the per-index cache first); 0 without a table.
    int nearestColourIndex(uint8_t blue, uint8_t green, uint8_t red);

    bool loadFile(const std::string& path);
    // Format 0 writes a .bmp; any other format is refused and the file left as it was.
    bool saveFile(const std::string& path, int format);
    // A .bmp file whose header, colour table and rows the file holds; false (and empty) else.
    bool readBmp(const std::string& path);
    // The file header and the block as held; false for an empty image.
    bool writeBmp(const std::string& path) const;

    bool empty() const { return m_block == nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int rowBytes() const { return m_rowBytes; }
    int bitCount() const { return m_header ? m_header->bit_count : 0; }
    int loadedBitCount() const { return m_loadedBitCount; }
    const BitmapInfoHeader* header() const { return m_header; }
    const uint8_t* colourTable() const { return m_colourTable; }

private:
    // Pixel bytes of a row the byte-wise operations may touch: the width, cut to the row.
    int byteColumns() const;
    void copyColourTableOf(const CDibImage& source);

    uint8_t** m_rows = nullptr;
    uint8_t* m_bits = nullptr;
    BitmapInfoHeader* m_header = nullptr;
    uint8_t* m_colourTable = nullptr;
    uint8_t* m_block = nullptr;
    int32_t m_height = 0;
    int32_t m_rowBytes = 0;
    int32_t m_width = 0;
    int32_t m_loadedBitCount = 0;
    int32_t m_gammaOn = 0;
    float m_gamma = 1.0f;
    float m_previousGamma = 1.0f;
    uint8_t m_gammaTable[256] = {};
    uint32_t m_colourCache[256] = {};
    uint8_t m_cacheFlags[256] = {};
};

// 2 x (blue difference)^2 + 4 x (green difference)^2 + 3 x (red difference)^2 of two 0x00BBGGRR.
uint32_t colour_distance(uint32_t a, uint32_t b);
