/*
 * Holds one picture in a single block laid out as a packed DIB (40-byte header, colour table,
 * bottom-up rows), with a separate table of row pointers that counts from the top. Loading,
 * copying and creating all go through createFromHeader, which checks the sizes and allocates both;
 * the callers then fill in the table and the rows, and release drops everything together.
 * Blitting, magnifying and stretching move one byte per pixel and so work on palette indices,
 * while convertTo8Bit maps other depths onto the palette this image already holds. For painting
 * and export the block is copied into a DibBlock and handed to the plain DIB functions.
 */
#include "imaging/dib_image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/image_codecs.h"
#include "platform/regular_file.h"

namespace {

constexpr int kHeaderBytes = 40;
// The largest block an image may take: its sizes are ints.
constexpr int64_t kMaxBlockBytes = int64_t(1) << 30;

// Rounds a row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes. The arithmetic is 64-bit because a width near the int limit times the bit
// count would overflow 32 bits.
int64_t row_bytes_of(int64_t width, int64_t bitCount) { return ((width * bitCount + 31) / 32) * 4; }

// Puts blue in bits 16-23 and red in the low byte, so bgr(1, 2, 3) is 0x010203. This is the
// reverse of the 0xRRGGBB pixels in PixelBitmap; the two must not be mixed.
uint32_t bgr(uint8_t blue, uint8_t green, uint8_t red) {
    return uint32_t(blue) << 16 | uint32_t(green) << 8 | red;
}

// unique_ptr calls its deleter only for a non-null pointer, so a failed open never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

// Weighted squared distance between two colours in bgr() order: 2 for blue, 4 for green, 3 for
// red. It is 0 only when all three components agree, and at most 9 * 255 * 255 = 585225, which
// fits an int.
uint32_t colour_distance(uint32_t a, uint32_t b) {
    const int db = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
    const int dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
    const int dr = int(a & 0xFF) - int(b & 0xFF);
    return uint32_t(2 * db * db + 4 * dg * dg + 3 * dr * dr);
}

// loadFromGlobal starts with release, which deletes the block and row pointers, so these must
// already be null when this body runs. A refused DIB is not reported here; the image is simply
// left empty.
CDibImage::CDibImage(const DibBlock* dib) {
    if (dib) loadFromGlobal(*dib);
}

CDibImage::~CDibImage() { release(); }

// Only the block and the row table are owned. The header, colour table and bits pointers lead into
// the block, so they are cleared with it and never deleted themselves. Gamma settings and
// m_loadedBitCount survive a release.
void CDibImage::release() {
    delete[] m_block;
    delete[] m_rows;
    m_block = nullptr;
    m_rows = nullptr;
    m_header = nullptr;
    m_colourTable = nullptr;
    m_bits = nullptr;
    m_width = m_height = m_rowBytes = 0;
}

// The old picture is gone even when the new one is refused. The header's bit count has 16 bits, so
// the value is clamped and compared: 70000 becomes 65535, differs from the request and fails
// instead of being cut to some other depth.
bool CDibImage::create(int32_t width, int32_t height, int32_t bitCount) {
    release();
    BitmapInfoHeader header{};
    header.size = kHeaderBytes;
    header.width = width;
    header.height = height;
    header.planes = 1;
    header.bit_count = static_cast<uint16_t>(std::clamp(bitCount, 0, 0xFFFF));
    if (header.bit_count != bitCount) return false;
    return createFromHeader(header);
}

// Any depth other than 1, 4 or 8 has no colour table here, so the rows follow the header directly.
int CDibImage::colourCountOf(const BitmapInfoHeader& header) {
    switch (header.bit_count) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        default: return 0;
    }
}

int CDibImage::colourCount() const { return m_header ? colourCountOf(*m_header) : 0; }

// Every picture is allocated here. On success the header is stored as given and the table and
// pixels are zero; a refused size leaves the image empty, since the old block is released before
// the checks.
bool CDibImage::createFromHeader(const BitmapInfoHeader& source) {
    const BitmapInfoHeader header = source;  // the source may lie in this image's block
    release();
    if (header.width <= 0 || header.height <= 0 || header.bit_count == 0) return false;
    const int64_t rowBytes = row_bytes_of(header.width, header.bit_count);
    const int64_t tableBytes = int64_t(colourCountOf(header)) * 4;
    // Dividing the limit by the height tests the product without forming it, so the multiplication
    // below cannot overflow.
    if (rowBytes > kMaxBlockBytes / header.height) return false;
    const int64_t total = kHeaderBytes + tableBytes + rowBytes * header.height;
    // The row pointers count towards the limit too, because a very narrow, very tall picture can
    // need more memory for them than for its pixels.
    if (total + int64_t(header.height) * int64_t(sizeof(uint8_t*)) > kMaxBlockBytes) return false;
    m_block = new (std::nothrow) uint8_t[static_cast<size_t>(total)]();
    if (!m_block) return false;
    std::memcpy(m_block, &header, kHeaderBytes);
    m_header = reinterpret_cast<BitmapInfoHeader*>(m_block);
    m_colourTable = m_block + kHeaderBytes;
    m_bits = m_colourTable + tableBytes;
    m_width = header.width;
    m_height = header.height;
    m_rowBytes = static_cast<int32_t>(rowBytes);
    // Without its row table the image keeps the block until the next release, and every pixel
    // operation sees no rows.
    m_rows = new (std::nothrow) uint8_t*[static_cast<size_t>(m_height)];
    if (!m_rows) return false;
    // Row 0 of the table is the top of the picture, which is stored last: with a height of 3,
    // m_rows[0] points two rows past m_bits and m_rows[2] at m_bits itself. Code using m_rows can
    // therefore count from the top.
    for (int32_t i = 0; i < m_height; ++i) m_rows[i] = m_bits + int64_t(m_height - 1 - i) * m_rowBytes;
    return true;
}

// Accepts uncompressed, bottom-up blocks of fewer than 15 bits or exactly 24 bits per pixel, and
// leaves the image empty for anything else. m_loadedBitCount is set before those tests, so it
// tells the depth of a refused block too; a block under 40 bytes leaves it as it was.
bool CDibImage::loadFromGlobal(const DibBlock& dib) {
    release();
    if (dib.size() < kHeaderBytes) return false;
    BitmapInfoHeader header;
    std::memcpy(&header, dib.data(), kHeaderBytes);
    m_loadedBitCount = header.bit_count;
    if (header.size < kHeaderBytes || header.compression != 0) return false;
    if (!(header.bit_count < 15 || header.bit_count == 24)) return false;
    if (header.width <= 0 || header.height <= 0 || header.bit_count == 0) return false;
    // The block must hold what its header claims before anything is made for it.
    const int64_t rowBytes = row_bytes_of(header.width, header.bit_count);
    const size_t table = size_t(colourCountOf(header)) * 4;
    const int64_t held = int64_t(dib.size()) - kHeaderBytes - int64_t(table);
    // held / height rounds down, yet the test is exact because rowBytes is whole. Bytes beyond the
    // last row are accepted and ignored.
    if (held < 0 || rowBytes > held / header.height) return false;
    // createFromHeader can fail after allocating the block, when the row table cannot be had; the
    // release removes that half-built state.
    if (!createFromHeader(header) || !m_rows) {
        release();
        return false;
    }
    const size_t rows = size_t(m_rowBytes) * size_t(m_height);
    std::memcpy(m_colourTable, dib.data() + kHeaderBytes, table);
    // Source and copy both store the bottom row first with the same padding, so the rows go over
    // in one piece without flipping.
    std::memcpy(m_bits, dib.data() + kHeaderBytes + table, rows);
    return true;
}

// An empty source fails before anything is touched, so this image keeps its picture; once
// createFromHeader has run, the old one is lost even on failure. Gamma settings are not copied.
bool CDibImage::copyFrom(const CDibImage& other) {
    if (&other == this) return true;
    if (!other.m_header || !createFromHeader(*other.m_header)) return false;
    std::memcpy(m_colourTable, other.m_colourTable, size_t(colourCount()) * 4);
    std::memcpy(m_bits, other.m_bits, size_t(m_rowBytes) * size_t(m_height));
    return true;
}

// The result of copyFrom is dropped, so a caller that needs to know about failure must call
// copyFrom itself.
CDibImage& CDibImage::assign(const CDibImage& other) {
    copyFrom(other);
    return *this;
}

// The entries must be in the table's own form, 4 bytes each with blue first, and there must be
// colourCount() of them. They are stored without gamma.
void CDibImage::setPalette(const uint8_t* entries) {
    if (entries && m_colourTable) std::memcpy(m_colourTable, entries, size_t(colourCount()) * 4);
}

// Takes colourCount() triples with red first and turns them into blue-first entries. Gamma is
// applied only now, as the entries are stored: changing it later does not alter a table already
// set.
void CDibImage::setPaletteFromRgb(const uint8_t* rgb) {
    if (!rgb || !m_colourTable) return;
    for (int i = 0; i < colourCount(); ++i) {
        uint8_t red = rgb[3 * i], green = rgb[3 * i + 1], blue = rgb[3 * i + 2];
        if (m_gammaOn) {
            red = m_gammaTable[red];
            green = m_gammaTable[green];
            blue = m_gammaTable[blue];
        }
        uint8_t* entry = m_colourTable + 4 * i;
        entry[0] = blue;
        entry[1] = green;
        entry[2] = red;
        entry[3] = 0;
    }
}

// An index outside the table gives 0, the same value as black. An empty image has a colour count
// of 0, so the range test also guards the null table pointer.
uint32_t CDibImage::paletteColour(int index) const {
    if (index < 0 || index >= colourCount()) return 0;
    const uint8_t* entry = m_colourTable + 4 * index;
    return bgr(entry[0], entry[1], entry[2]);
}

// The lookup table is rebuilt even when gamma is switched off, so it always matches m_gamma.
void CDibImage::setGamma(float gamma, bool on) {
    m_previousGamma = m_gamma;
    m_gamma = gamma;
    m_gammaOn = on ? 1 : 0;
    buildGammaTable();
}

// The factor is 1/255: each level is scaled to 0..1, raised to gamma, scaled back and rounded by
// the added 0.5. With gamma 2, level 128 gives 64.25 + 0.5, stored as 64. The clamp matters for a
// negative gamma, where level 0 becomes infinite and could not be cast to a byte.
void CDibImage::buildGammaTable() {
    for (int i = 0; i < 256; ++i) {
        const double level = std::pow(i * 0.00392156862745098, double(m_gamma)) * 255.0 + 0.5;
        m_gammaTable[i] = static_cast<uint8_t>(std::clamp(level, 0.0, 255.0));
    }
}

uint8_t* CDibImage::rowPointer(int row) const {
    if (!m_rows || row < 0 || row >= m_height) return nullptr;
    return m_rows[row];
}

// The number of columns that can be addressed as one byte each. At 8 bits and more this is the
// width; a 1-bit picture 100 pixels wide has rows of 16 bytes, so the answer is 16 and byte access
// stays inside the row.
int CDibImage::byteColumns() const { return std::min(m_width, m_rowBytes); }

uint32_t CDibImage::getPixel24(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || !m_rows) return 0;
    // Keeps the three bytes inside the row when the image has fewer than 24 bits: with 8 bits and
    // a width of 100, x = 40 would need byte 122, so 0 is returned.
    if (int64_t(x) * 3 + 3 > m_rowBytes) return 0;
    const uint8_t* p = m_rows[y] + 3 * x;
    return bgr(p[0], p[1], p[2]);
}

// The colour is in bgr() order, matching what getPixel24 returns. Points outside the picture are
// ignored.
void CDibImage::setPixel24(int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || !m_rows) return;
    if (int64_t(x) * 3 + 3 > m_rowBytes) return;
    uint8_t* p = m_rows[y] + 3 * x;
    p[0] = static_cast<uint8_t>(colour >> 16);
    p[1] = static_cast<uint8_t>(colour >> 8);
    p[2] = static_cast<uint8_t>(colour);
}

// Leaves `out` unchanged for a point outside, so the caller should set it beforehand. The unsigned
// casts turn negative coordinates into huge ones, and one comparison covers both ends.
void CDibImage::getPixel8(int x, int y, int& out) const {
    if (unsigned(x) < unsigned(byteColumns()) && unsigned(y) < unsigned(m_height) && m_rows) out = m_rows[y][x];
}

// Returns the start of the row, not the address of the pixel, or null when nothing was written.
uint8_t* CDibImage::setPixel8(int x, int y, uint8_t value) {
    if (unsigned(x) >= unsigned(byteColumns()) || unsigned(y) >= unsigned(m_height) || !m_rows) return nullptr;
    m_rows[y][x] = value;
    return m_rows[y];
}

// At 24 bits the value is a colour in bgr() order. At other depths its low byte fills each row,
// padding included, so at 4 bits 0x11 is needed to give every pixel index 1.
void CDibImage::fill(uint32_t value) {
    if (!m_rows) return;
    if (bitCount() == 24) {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) setPixel24(x, y, value);
        return;
    }
    for (int y = 0; y < m_height; ++y) std::memset(m_rows[y], static_cast<uint8_t>(value), size_t(m_rowBytes));
}

void CDibImage::copyRow(int from, int to) {
    // Equal rows are skipped because memcpy must not be given overlapping memory; rowPointer
    // supplies the range checks.
    if (from == to || !rowPointer(from) || !rowPointer(to)) return;
    std::memcpy(m_rows[to], m_rows[from], size_t(m_rowBytes));
}

void CDibImage::replaceIndex(uint8_t from, uint8_t to) {
    if (!m_rows) return;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < byteColumns(); ++x)
            if (m_rows[y][x] == from) m_rows[y][x] = to;
}

// The table is cleared even for an empty image, so the caller can read it whatever the result.
int CDibImage::markUsedIndices(uint8_t table[256]) const {
    std::memset(table, 0, 256);
    int used = 0;
    if (!m_rows) return 0;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < byteColumns(); ++x) {
            uint8_t& seen = table[m_rows[y][x]];
            // Counts before marking, so each index adds 1 the first time it is met and 0
            // afterwards.
            used += seen == 0;
            seen = 1;
        }
    return used;
}

int CDibImage::countUsedIndices() const {
    uint8_t table[256];
    return markUsedIndices(table);
}

// The int arithmetic cannot overflow, since createFromHeader keeps the whole block within 2^30
// bytes. An 8-bit picture of 5 x 3 takes 40 + 1024 + 3 * 8 = 1088.
int CDibImage::packedSize() const {
    if (!m_block) return 0;
    return kHeaderBytes + colourCount() * 4 + m_rowBytes * m_height;
}

DibBlock CDibImage::toGlobal() const {
    if (!m_block) return {};
    return DibBlock(m_block, m_block + packedSize());
}

// Mode -1 builds a new 8-bit DIB with a fresh header; any other mode copies the block as it is.
// The blit moves bytes and does not match colours.
DibBlock CDibImage::exportToGlobal(int mode) const {
    if (mode != -1) return toGlobal();
    CDibImage copy;
    if (!copy.create(m_width, m_height, 8)) return {};
    copy.blitFrom(0, 0, m_width, m_height, *this, 0, 0);  // the colour table comes along
    return copy.toGlobal();
}

std::optional<PixelBitmap> CDibImage::toBitmap() const {
    if (!m_block) return std::nullopt;
    return dib_to_ddb(toGlobal());
}

std::unique_ptr<PixelBitmap> CDibImage::toBitmapCopy() const {
    auto bitmap = toBitmap();
    if (!bitmap) return nullptr;
    return std::make_unique<PixelBitmap>(std::move(*bitmap));
}

// Both rectangles get the same size, so paint_dib works one to one. Each call copies the whole
// picture first, however small the part drawn.
void CDibImage::drawToDevice(PixelBitmap& target, int x, int y, int width, int height, int sourceX,
                             int sourceY) const {
    if (!m_block) return;
    const DibBlock dib = toGlobal();
    paint_dib(target, {x, y, x + width, y + height}, &dib, {sourceX, sourceY, sourceX + width, sourceY + height});
}

void CDibImage::stretchToDevice(PixelBitmap& target, int x, int y, int width, int height, int sourceX, int sourceY,
                                int sourceWidth, int sourceHeight) const {
    if (!m_block) return;
    const DibBlock dib = toGlobal();
    paint_dib(target, {x, y, x + width, y + height}, &dib,
              {sourceX, sourceY, sourceX + sourceWidth, sourceY + sourceHeight});
}

// Copies as many entries as the smaller table has: 16 when one side has 4 bits and the other 8,
// none when either has 24. Excluding the image itself keeps memcpy from overlapping.
void CDibImage::copyColourTableOf(const CDibImage& source) {
    if (!m_colourTable || !source.m_colourTable || &source == this) return;
    std::memcpy(m_colourTable, source.m_colourTable, size_t(std::min(colourCount(), source.colourCount())) * 4);
}

// Copies indices, not colours, which is why this image first takes over the source's colour table,
// even if clipping then leaves nothing to draw. With `table`, an index whose entry is 0 is
// transparent and leaves the target pixel alone.
void CDibImage::blitFrom(int x, int y, int width, int height, const CDibImage& source, int sourceX, int sourceY,
                         const uint8_t* table) {
    copyColourTableOf(source);
    if (!m_rows || !source.m_rows) return;
    // Cutting off the left or top moves the other origin by the same amount, so pixels keep their
    // places: x = -3 with width 10 becomes x = 0, source column + 3, width 7. The source tests
    // below can only increase x and y, so they never undo this one.
    if (x < 0) {
        sourceX -= x;
        width += x;
        x = 0;
    }
    if (y < 0) {
        sourceY -= y;
        height += y;
        y = 0;
    }
    if (sourceX < 0) {
        x -= sourceX;
        width += sourceX;
        sourceX = 0;
    }
    if (sourceY < 0) {
        y -= sourceY;
        height += sourceY;
        sourceY = 0;
    }
    width = std::min({width, byteColumns() - x, source.byteColumns() - sourceX});
    height = std::min({height, m_height - y, source.m_height - sourceY});
    if (width <= 0 || height <= 0) return;
    for (int k = 0; k < height; ++k) {
        const uint8_t* from = source.m_rows[sourceY + k] + sourceX;
        uint8_t* to = m_rows[y + k] + x;
        if (!table) {
            // The source may be this same image, so the two spans can overlap within a row; memcpy
            // would not allow that.
            std::memmove(to, from, size_t(width));
            continue;
        }
        for (int j = 0; j < width; ++j)
            if (table[from[j]]) to[j] = from[j];
    }
}

void CDibImage::magnifyFrom(int x, int y, int factorX, int factorY, const CDibImage& source, int sourceX,
                            int sourceY, int sourceWidth, int sourceHeight) {
    copyColourTableOf(source);
    sourceWidth = std::min(sourceWidth, source.m_width - sourceX);
    sourceHeight = std::min(sourceHeight, source.m_height - sourceY);
    magnifyRect(x, y, factorX, factorY, source, sourceX, sourceY, sourceWidth, sourceHeight);
}

// Repeats each source pixel factorX times across and factorY times down. Negative origins are
// refused rather than clipped, and the colour table is left alone, unlike in magnifyFrom.
void CDibImage::magnifyRect(int x, int y, int factorX, int factorY, const CDibImage& source, int sourceX,
                            int sourceY, int sourceWidth, int sourceHeight) {
    if (!m_rows || !source.m_rows || factorX < 1 || factorY < 1 || x < 0 || y < 0 || sourceX < 0 || sourceY < 0)
        return;
    sourceWidth = std::min(sourceWidth, source.byteColumns() - sourceX);
    sourceHeight = std::min(sourceHeight, source.m_height - sourceY);
    if (sourceWidth <= 0 || sourceHeight <= 0) return;
    const int width = int(std::min<int64_t>(int64_t(sourceWidth) * factorX, byteColumns() - x));
    const int height = int(std::min<int64_t>(int64_t(sourceHeight) * factorY, m_height - y));
    if (width <= 0 || height <= 0) return;
    std::vector<uint8_t> buffer;
    try {
        buffer.assign(size_t(width) + 20, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    // Only source pixels that fit whole are expanded; the rest of the span repeats the last one.
    // With factor 3 and room for 10 columns, three pixels fill 9 and the third also fills the
    // tenth. Rows are finished the same way from the last buffer.
    const int across = width / factorX, down = height / factorY;
    int row = y;
    for (int r = 0; r < down; ++r) {
        const uint8_t* from = source.m_rows[sourceY + r] + sourceX;
        int column = 0;
        uint8_t last = 0;
        for (int i = 0; i < across; ++i) {
            last = from[i];
            for (int k = 0; k < factorX; ++k) buffer[column++] = last;
        }
        for (; column < width; ++column) buffer[column] = last;
        for (int k = 0; k < factorY; ++k) std::memcpy(m_rows[row++] + x, buffer.data(), size_t(width));
    }
    for (; row < y + height; ++row) std::memcpy(m_rows[row] + x, buffer.data(), size_t(width));
}

// Scales by any ratio by repeating or dropping pixels, never mixing them, since averages of
// indices mean nothing. The ratio is taken after clipping, so a destination cut at the edge shows
// the source squeezed, not cropped.
void CDibImage::stretchFrom(int x, int y, int width, int height, const CDibImage& source, int sourceX, int sourceY,
                            int sourceWidth, int sourceHeight) {
    copyColourTableOf(source);
    if (!m_rows || !source.m_rows || x < 0 || y < 0 || sourceX < 0 || sourceY < 0) return;
    width = std::min(width, byteColumns() - x);
    height = std::min(height, m_height - y);
    sourceWidth = std::min(sourceWidth, source.byteColumns() - sourceX);
    sourceHeight = std::min(sourceHeight, source.m_height - sourceY);
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
    const int quotientX = width / sourceWidth, remainderX = width % sourceWidth;
    const int quotientY = height / sourceHeight, remainderY = height % sourceHeight;
    if (remainderX == 0 && remainderY == 0 && quotientX >= 1 && quotientY >= 1) {
        magnifyFrom(x, y, quotientX, quotientY, source, sourceX, sourceY, sourceWidth, sourceHeight);
        return;
    }
    std::vector<uint8_t> buffer;
    try {
        buffer.assign(size_t(width) + 20, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    int written = 0;
    int errorY = 0;
    for (int r = 0; r < sourceHeight && written < height; ++r) {
        const uint8_t* from = source.m_rows[sourceY + r] + sourceX;
        int column = 0, errorX = 0;
        for (int c = 0; c < sourceWidth; ++c) {
            // Spreads the remainder evenly by carrying an error: 3 pixels onto 7 have quotient 2,
            // remainder 1 and repeats of 2, 2, 3. When shrinking the quotient is 0, so 5 onto 2
            // keeps only pixels 2 and 4. Rows below follow the same scheme.
            errorX += remainderX;
            int repeats = quotientX;
            if (errorX >= sourceWidth) {
                ++repeats;
                errorX -= sourceWidth;
            }
            for (int k = 0; k < repeats && column < width; ++k) buffer[column++] = from[c];
        }
        errorY += remainderY;
        int repeats = quotientY;
        if (errorY >= sourceHeight) {
            ++repeats;
            errorY -= sourceHeight;
        }
        for (int k = 0; k < repeats && written < height; ++k)
            std::memcpy(m_rows[y + written++] + x, buffer.data(), size_t(width));
    }
    for (; written < height; ++written) std::memcpy(m_rows[y + written] + x, buffer.data(), size_t(width));
}

// Each palette entry remembers the last colour that was matched to it, and a repeated query is
// answered from there. This holds only while the colour table stays the same; convertTo8Bit clears
// the flags before its lookups.
int CDibImage::nearestColourIndex(uint8_t blue, uint8_t green, uint8_t red) {
    const int count = colourCount();
    const uint32_t query = bgr(blue, green, red);
    for (int i = 0; i < count; ++i)
        if (m_cacheFlags[i] && m_colourCache[i] == query) return i;
    // Larger than any result of colour_distance, so the first entry always replaces it. On a tie
    // the lower index wins.
    uint32_t best = 10000000;
    int bestIndex = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t d = colour_distance(paletteColour(i), query);
        if (d == 0) {
            bestIndex = i;
            break;
        }
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    if (count > 0) {
        m_colourCache[bestIndex] = query;
        m_cacheFlags[bestIndex] = 1;
    }
    return bestIndex;
}

// This image must already be 8-bit, with its size and palette set; the palette is matched against,
// not changed. The source must be at least as large, and only its top left part of this image's
// size is used.
bool CDibImage::convertTo8Bit(const CDibImage& source) {
    if (bitCount() != 8 || !m_rows || !source.m_rows || &source == this) return false;
    if (source.m_width < m_width || source.m_height < m_height) return false;
    std::memset(m_cacheFlags, 0, sizeof m_cacheFlags);
    uint8_t map[256];
    const int depth = source.bitCount();
    // Palette sources need one nearest-colour search per entry instead of one per pixel; the loops
    // below then only look up `map`.
    if (depth == 1 || depth == 4 || depth == 8) {
        for (int i = 0; i < source.colourCount(); ++i) {
            const uint32_t c = source.paletteColour(i);
            map[i] = static_cast<uint8_t>(nearestColourIndex(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)));
        }
    }
    switch (depth) {
        // The leftmost pixel is the top bit: x = 10 lies in byte 1 under the mask 0x80 >> 2 =
        // 0x20.
        case 1:
            for (int y = 0; y < m_height; ++y)
                for (int x = 0; x < m_width; ++x)
                    m_rows[y][x] = (source.m_rows[y][x / 8] & (0x80 >> (x % 8))) ? map[1] : map[0];
            return true;
        case 4:
            for (int y = 0; y < m_height; ++y)
                for (int x = 0; x < m_width; ++x) {
                    // Two pixels share a byte, the even one in the high half.
                    const uint8_t b = source.m_rows[y][x / 2];
                    m_rows[y][x] = map[x % 2 == 0 ? b >> 4 : b & 0x0F];
                }
            return true;
        case 8:
            for (int y = 0; y < m_height; ++y)
                for (int x = 0; x < m_width; ++x) m_rows[y][x] = map[source.m_rows[y][x]];
            return true;
        case 24: {
            std::vector<uint8_t> keys;
            try {
                keys.resize(32768);
            } catch (const std::bad_alloc&) {
                return false;
            }
            // Searches once for each of the 32768 colours of 5 bits per component, instead of for
            // each pixel. A step stands for its upper end (n * 8 + 7), so 31 reaches 255. A pixel
            // of red 200, green 100, blue 50 has key 25 * 1024 + 12 * 32 + 6 = 25990, searched as
            // 207, 103, 55. The key layout must match the pixel loop below.
            for (int k = 0; k < 32768; ++k)
                keys[k] = static_cast<uint8_t>(nearestColourIndex(uint8_t((k % 32) * 8 + 7),
                                                                  uint8_t(((k / 32) % 32) * 8 + 7),
                                                                  uint8_t(((k / 1024) % 32) * 8 + 7)));
            for (int y = 0; y < m_height; ++y)
                for (int x = 0; x < m_width; ++x) {
                    const uint8_t* p = source.m_rows[y] + 3 * x;
                    m_rows[y][x] = keys[(p[2] / 8) * 1024 + (p[1] / 8) * 32 + p[0] / 8];
                }
            return true;
        }
        default: return false;
    }
}

// Opens the file once just to test it, because readBmp releases the picture first: a path that
// cannot be opened leaves the present image intact.
bool CDibImage::loadFile(const std::string& path) {
    if (File probe{open_regular_file(path)}; !probe) return false;
    return readBmp(path);
}

bool CDibImage::saveFile(const std::string& path, int format) {
    if (format != 0) return false;
    return writeBmp(path);
}

// Any failure leaves the image empty. The colour table is read straight after the 40-byte header,
// the rows from the offset the file header gives, so a gap between them is allowed.
bool CDibImage::readBmp(const std::string& path) {
    release();
    File file{open_regular_file(path)};
    if (!file) return false;
    uint8_t fileHeader[14];
    if (std::fread(fileHeader, 1, 14, file.get()) != 14 || fileHeader[0] != 'B' || fileHeader[1] != 'M') return false;
    BitmapInfoHeader header;
    if (std::fread(&header, 1, kHeaderBytes, file.get()) != size_t(kHeaderBytes)) return false;
    uint32_t bitsOffset;
    std::memcpy(&bitsOffset, fileHeader + 10, 4);
    // The file must hold the rows it claims before anything is allocated for them.
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    const long fileSize = std::ftell(file.get());
    if (header.width <= 0 || header.height <= 0 || header.bit_count == 0 || fileSize < 0 ||
        uint64_t(fileSize) > largest_picture_file(PictureFileFormat::Bmp))
        return false;
    const int64_t rowBytes = row_bytes_of(header.width, header.bit_count);
    // Tested by division before the product is formed, as in createFromHeader.
    if (rowBytes > fileSize / header.height) return false;
    const int64_t rows = rowBytes * header.height;
    if (int64_t(bitsOffset) + rows > fileSize) return false;
    // The size query left the position at the end of the file, so it goes back to byte 54, where
    // the colour table starts.
    if (std::fseek(file.get(), 14 + kHeaderBytes, SEEK_SET) != 0 || !createFromHeader(header) || !m_rows) {
        release();
        return false;
    }
    const size_t table = size_t(colourCount()) * 4;
    // Without a colour table this reads 0 bytes and still counts as success. Each later step runs
    // only if the one before it worked.
    bool ok = std::fread(m_colourTable, 1, table, file.get()) == table;
    ok = ok && std::fseek(file.get(), long(bitsOffset), SEEK_SET) == 0;
    ok = ok && std::fread(m_bits, 1, size_t(rows), file.get()) == size_t(rows);
    if (!ok) release();
    return ok;
}

bool CDibImage::writeBmp(const std::string& path) const {
    if (!m_block) return false;
    File file{std::fopen(path.c_str(), "wb")};
    if (!file) return false;
    uint8_t fileHeader[14] = {'B', 'M'};
    const uint32_t size = uint32_t(packedSize()) + 14;
    // The rows start after the 14-byte file header, the 40-byte info header and the table: 54 for
    // 24 bits, 1078 for 8.
    const uint32_t offset = uint32_t(colourCount()) * 4 + 54;
    std::memcpy(fileHeader + 2, &size, 4);
    std::memcpy(fileHeader + 10, &offset, 4);
    bool ok = std::fwrite(fileHeader, 1, 14, file.get()) == 14;
    ok = ok && std::fwrite(m_block, 1, size_t(packedSize()), file.get()) == size_t(packedSize());
    // Buffered data may fail to reach the disk only at close, so the result of fclose counts. It
    // stands before `&& ok` so that the file is closed after a failed write too, and release()
    // keeps the holder from closing it again.
    ok = std::fclose(file.release()) == 0 && ok;
    return ok;
}
