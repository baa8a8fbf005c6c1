// The in-memory bitmap: its layout at every depth, blocks and .bmp files taken in or refused,
// palettes and gamma, pixel access at and past the edges, the byte-wise rectangle copies, depth
// conversion to 8 bits, and files written and read back.
#include "imaging/dib_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "support/test_files.h"
#include "tests/imaging/dib_headers.h"

namespace fs = std::filesystem;

namespace {

// A packed DIB: the header, `tableEntries` entries of 4 bytes, `rowBytes` x height bytes of rows.
DibBlock packed(const BitmapInfoHeader& h, size_t tableEntries, size_t rowBytes, uint8_t fillByte = 0x5A) {
    // A header height below 0 counts as 0 here. Cast straight to size_t, -2 would become an
    // enormous row count. Heights above 0 give 40 + tableEntries x 4 + rowBytes x height bytes: 3
    // x 2 at 8 bits with 256 entries and 4-byte rows is 40 + 1024 + 8 = 1072.
    DibBlock dib(40 + tableEntries * 4 + rowBytes * size_t(std::max(h.height, 0)), fillByte);
    // The header goes over the first 40 fill bytes. The table and the rows keep fillByte unless a
    // test writes to them afterwards.
    std::memcpy(dib.data(), &h, 40);
    return dib;
}

// An 8-bit image whose pixel x of row y is `row[y][x]`, grey table (entry i = i, i, i).
void make_8bit(CDibImage& image, const std::vector<std::vector<uint8_t>>& rows) {
    // A failed ASSERT in a helper returns from the helper only, and the calling test goes on. The
    // width comes from the first row, so `rows` must not be empty.
    ASSERT_TRUE(image.create(int(rows[0].size()), int(rows.size()), 8));
    std::vector<uint8_t> grey(256 * 3);
    // All three channels are equal, so the index can be read straight off a colour: index 128
    // shows as 0x808080.
    for (int i = 0; i < 256; ++i) grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = uint8_t(i);
    image.setPaletteFromRgb(grey.data());
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) image.setPixel8(int(x), int(y), rows[y][x]);
}

std::vector<uint8_t> row_of(const CDibImage& image, int y) {
    // Reads through the bounds-checked getPixel8, so row padding never gets into the result.
    std::vector<uint8_t> out;
    for (int x = 0; x < image.width(); ++x) {
        // getPixel8 leaves its output alone when it refuses a pixel, so v starts afresh for each
        // one. A refused pixel would come out as 255, not as a repeat of its neighbour.
        int v = -1;
        image.getPixel8(x, y, v);
        out.push_back(uint8_t(v));
    }
    return out;
}

}  // namespace

// Rows are rounded up to whole groups of 4 bytes: 33 pixels of 1 bit need 33 bits and take 8
// bytes, 10 pixels of 24 bits need 30 bytes and take 32.
TEST(DibImage, LayoutFollowsWidthAndDepth) {
    struct Case {
        int width, height, bits, rowBytes, colours;
    };
    // The colour count is 2 to the power of the depth at 1, 4 and 8 bits. It is 0 at 24 and 32
    // bits, and at 2 bits too, although four colours would fit there.
    for (const Case c : {Case{33, 2, 1, 8, 2}, Case{10, 3, 24, 32, 0}, Case{3, 5, 8, 4, 256}, Case{7, 1, 4, 4, 16},
                         Case{5, 2, 2, 4, 0}, Case{1, 1, 32, 4, 0}}) {
        CDibImage image;
        ASSERT_TRUE(image.create(c.width, c.height, c.bits)) << c.width << "x" << c.bits;
        EXPECT_EQ(image.rowBytes(), c.rowBytes) << c.width << "x" << c.bits;
        EXPECT_EQ(image.colourCount(), c.colours) << c.bits;
        // The packed size is header, table and padded rows: the first case gives 40 + 2 x 4 + 8 x
        // 2 = 64 bytes, the 8-bit one 40 + 1024 + 4 x 5 = 1084.
        EXPECT_EQ(image.packedSize(), 40 + c.colours * 4 + c.rowBytes * c.height);
        EXPECT_EQ(image.toGlobal().size(), size_t(image.packedSize()));
        // Row 0 is the top row: the last row in memory.
        EXPECT_EQ(image.rowPointer(0), image.rowPointer(c.height - 1) + (c.height - 1) * c.rowBytes);
        // The size field stays 0 after create, so code that needs the byte count must work it out
        // from rowBytes and height.
        EXPECT_EQ(image.header()->image_size, 0u);
    }
    // One object goes through all the refused sizes and must still be empty at the end. The last
    // size would need 3 x 2^20 bytes a row times 2^20 rows, far past what 32 bits can count.
    CDibImage image;
    for (auto [w, h, bits] : {std::tuple{0, 4, 8}, {4, 0, 8}, {-3, 4, 8}, {4, -4, 24}, {4, 4, 0}, {1 << 20, 1 << 20, 24}})
        EXPECT_FALSE(image.create(w, h, bits)) << w << "x" << h << "x" << bits;
    EXPECT_TRUE(image.empty());
}

TEST(DibImage, BlocksAreTakenOnlyWhenPlainAndWhole) {
    // A 2-bit uncompressed DIB is taken (it has no colour table); its rows come along.
    {
        // Five pixels of 2 bits are 10 bits, padded to a 4-byte row. Byte 40 follows the header
        // directly, so it begins the first row in memory, which is the bottom row, number 1.
        DibBlock dib = packed(header_of(5, 2, 2), 0, 4);
        dib[40] = 0xE4;
        CDibImage image(&dib);
        ASSERT_FALSE(image.empty());
        EXPECT_EQ(image.rowPointer(1)[0], 0xE4);
        EXPECT_EQ(image.loadedBitCount(), 2);
    }
    // An 8-bit one brings its table and rows in the order they lie.
    {
        DibBlock dib = packed(header_of(3, 2, 8), 256, 4, 0);
        // Entry 7 starts at 40 + 28 = 68 and lies as blue, green, red. paletteColour puts the
        // first byte in bits 16-23, so blue 0x10, green 0x20, red 0x30 reads as 0x00102030.
        dib[40 + 4 * 7 + 0] = 0x10, dib[40 + 4 * 7 + 1] = 0x20, dib[40 + 4 * 7 + 2] = 0x30;
        dib[40 + 1024 + 0] = 7;  // first row in memory: the bottom row
        CDibImage image;
        ASSERT_TRUE(image.loadFromGlobal(dib));
        EXPECT_EQ(image.paletteColour(7), 0x00102030u);
        int v = -1;
        image.getPixel8(0, 1, v);
        EXPECT_EQ(v, 7);
        // The block must come out byte for byte as it went in, padding and the zero image size
        // included.
        EXPECT_EQ(image.toGlobal(), dib);
    }
    struct Refused {
        const char* what;
        DibBlock dib;
    };
    // Whole, this block is 40 + 4 x 12 = 88 bytes. Cutting one byte is enough to have it refused,
    // so the length check has to be exact.
    DibBlock shortRows = packed(header_of(4, 4, 24), 0, 12);
    shortRows.resize(shortRows.size() - 1);
    // 100 bytes hold 25 of the 256 entries an 8-bit image needs, so even the table runs past the
    // end.
    DibBlock shortTable = packed(header_of(2, 2, 8), 256, 4);
    shortTable.resize(40 + 100);
    // Only the size field says 12; the rest is still laid out as a 40-byte header. The block is
    // turned down for the header form it claims.
    BitmapInfoHeader core = header_of(2, 2, 24);
    core.size = 12;
    // Loading is stricter than creating: 16 and 32 bits are refused here, while create accepts
    // both depths elsewhere in these tests. The run-length blocks are as long as uncompressed
    // ones, so length cannot be what refuses them. The huge case claims 180000 x 60000 bytes of
    // rows and carries none.
    const std::vector<Refused> refused = {
        {"RLE8", packed(header_of(4, 2, 8, 1), 256, 4)},
        {"RLE4", packed(header_of(4, 2, 4, 2), 16, 4)},
        {"16 bits", packed(header_of(4, 2, 16), 0, 8)},
        {"32 bits", packed(header_of(4, 2, 32), 0, 16)},
        {"rows cut", shortRows},
        {"table cut", shortTable},
        {"core header", packed(core, 0, 8)},
        {"no width", packed(header_of(0, 2, 8), 256, 4)},
        {"top-down", packed(header_of(2, -2, 24), 0, 8)},
        {"huge", packed(header_of(60000, 60000, 24), 0, 0)},
        {"no header", DibBlock(39, 0)},
    };
    for (const Refused& r : refused) {
        CDibImage image;
        // The image holds a picture before the load, which shows that a refused block also drops
        // the old contents. Callers can't count on keeping the previous picture after a failed
        // loadFromGlobal.
        ASSERT_TRUE(image.create(2, 2, 24));
        EXPECT_FALSE(image.loadFromGlobal(r.dib)) << r.what;
        EXPECT_TRUE(image.empty()) << r.what;
        EXPECT_EQ(image.rowPointer(0), nullptr) << r.what;
    }
}

// The table is set again after every gamma change, so each check sees values that went through
// setPaletteFromRgb under the current setting.
TEST(DibImage, PalettesAndGamma) {
    CDibImage image;
    ASSERT_TRUE(image.create(2, 2, 8));
    std::vector<uint8_t> rgb(256 * 3);
    // Red rises, green falls and blue is constant, so swapped channels would show. Entry 128 is
    // red 0x80, green 0x7F, blue 0x40, read back as 0x00407F80 with red in the low byte.
    for (int i = 0; i < 256; ++i) rgb[3 * i] = uint8_t(i), rgb[3 * i + 1] = uint8_t(255 - i), rgb[3 * i + 2] = 0x40;
    image.setGamma(1.0f, true);
    image.setPaletteFromRgb(rgb.data());
    EXPECT_EQ(image.paletteColour(128), 0x00407F80u);  // unchanged through gamma 1
    image.setGamma(2.0f, true);
    image.setPaletteFromRgb(rgb.data());
    // (128 / 255)^2 x 255 + 0.5 = 64.75; 255 stays 255; 0 stays 0.
    EXPECT_EQ(image.paletteColour(128) & 0xFF, 64u);
    EXPECT_EQ(image.paletteColour(255) & 0xFF, 255u);
    EXPECT_EQ(image.paletteColour(0) & 0xFF, 0u);
    // The flag decides, not the number: with false, gamma 2 is not applied and 128 stays 128.
    image.setGamma(2.0f, false);
    image.setPaletteFromRgb(rgb.data());
    EXPECT_EQ(image.paletteColour(128) & 0xFF, 128u);
    image.setPaletteFromRgb(nullptr);  // nothing
    EXPECT_EQ(image.paletteColour(128) & 0xFF, 128u);
    // Indices outside the table read as 0, which is also the value for black, so the result alone
    // doesn't tell the two apart.
    EXPECT_EQ(image.paletteColour(256), 0u);
    EXPECT_EQ(image.paletteColour(-1), 0u);

    // setPalette takes 4-byte entries in memory order, blue first, unlike the 3-byte red-first
    // input of setPaletteFromRgb. A 1-bit image takes two of them, 8 bytes in all.
    const uint8_t entries[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    CDibImage mono;
    ASSERT_TRUE(mono.create(9, 1, 1));
    mono.setPalette(entries);
    EXPECT_EQ(mono.paletteColour(1), 0x00040506u);
    // The distance is a weighted sum of squared channel differences: blue counts 2, green 4, red
    // 3. A full step in green alone is 4 x 65025 = 260100.
    EXPECT_EQ(colour_distance(0x00FF0000, 0), 2u * 255 * 255);
    EXPECT_EQ(colour_distance(0x0000FF00, 0), 4u * 255 * 255);
    EXPECT_EQ(colour_distance(0x000000FF, 0), 3u * 255 * 255);
}

TEST(DibImage, PixelAccessStaysInsideTheImage) {
    CDibImage colour;
    ASSERT_TRUE(colour.create(3, 2, 24));
    // Pixel 2 starts 6 bytes into its row, and the bottom row follows the 40-byte header directly,
    // so the three bytes land at 46 to 48.
    colour.setPixel24(2, 1, 0x00112233);
    EXPECT_EQ(colour.getPixel24(2, 1), 0x00112233u);
    // Blue, green, red in memory; row 1 (the bottom) is first in memory.
    EXPECT_EQ(colour.toGlobal()[40 + 6], 0x11);
    EXPECT_EQ(colour.toGlobal()[40 + 8], 0x33);
    // One position just past each of the four edges. Reads there give 0 and writes are dropped, so
    // callers may pass such coordinates.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}}) {
        EXPECT_EQ(colour.getPixel24(x, y), 0u) << x << "," << y;
        colour.setPixel24(x, y, 0xFFFFFF);  // ignored
    }
    colour.fill(0x00ABCDEF);
    EXPECT_EQ(colour.getPixel24(0, 0), 0x00ABCDEFu);
    EXPECT_EQ(colour.rowPointer(0)[0], 0xAB);  // blue from bits 16-23

    CDibImage indexed;
    ASSERT_TRUE(indexed.create(3, 2, 8));
    // At 8 bits only the low byte of the fill value is used, 0x34 of 0x1234. The loop runs over
    // rowBytes, 4 for a width of 3, so the padding byte must be filled too.
    indexed.fill(0x1234);
    for (int y = 0; y < 2; ++y)
        for (int b = 0; b < indexed.rowBytes(); ++b) EXPECT_EQ(indexed.rowPointer(y)[b], 0x34);
    // 99 is a marker: getPixel8 must not touch its output for a pixel outside. setPixel8 reports
    // the same case with a null pointer.
    int out = 99;
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}}) {
        indexed.getPixel8(x, y, out);
        EXPECT_EQ(out, 99);
        EXPECT_EQ(indexed.setPixel8(x, y, 1), nullptr);
    }
    // A 1-bit image 33 wide has 8-byte rows: byte-wise access stops at the row's end.
    CDibImage mono;
    ASSERT_TRUE(mono.create(33, 1, 1));
    // Column 20 lies within the width of 33 but past the 8 bytes of the row. A check against the
    // width alone would let this write run out of the row.
    EXPECT_EQ(mono.setPixel8(20, 0, 1), nullptr);
    EXPECT_NE(mono.setPixel8(7, 0, 1), nullptr);
    // Three bytes per pixel would put pixel 5 at bytes 15 to 17 of an 8-byte row, so the read
    // gives 0.
    EXPECT_EQ(mono.getPixel24(5, 0), 0u);
    mono.replaceIndex(0, 9);  // every byte of the row, none beyond
    // Byte 7 was set to 1 above and the other seven were 0 until they became 9, which makes two
    // values. This also relies on create handing out zeroed rows.
    EXPECT_EQ(mono.countUsedIndices(), 2);

    CDibImage rows;
    make_8bit(rows, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    rows.copyRow(0, 2);
    EXPECT_EQ(row_of(rows, 2), (std::vector<uint8_t>{1, 2, 3}));
    rows.copyRow(0, 3);  // no such row
    // The arguments are old value, then new value: the middle row 4, 5, 6 becomes 4, 1, 6.
    rows.replaceIndex(5, 1);
    uint8_t table[256];
    // The table starts uninitialised, so markUsedIndices has to write the zeros as well as the
    // ones. The padding byte of each row is 0 and must not count, or the result would be 6.
    EXPECT_EQ(rows.markUsedIndices(table), 5);  // 1, 2, 3, 4, 6
    EXPECT_EQ(table[1], 1);
    EXPECT_EQ(table[5], 0);
    EXPECT_EQ(rows.countUsedIndices(), 5);
}

// Each step works on what the previous one left in the target, so the order of the calls matters
// for the expected rows.
TEST(DibImage, BlitClipsAndHonoursTheTransparencyTable) {
    CDibImage source;
    make_8bit(source, {{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}});
    CDibImage target;
    make_8bit(target, {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
    // Destination x -5: source from x + 5 into column 0, 5 narrower.
    target.blitFrom(-5, 0, 10, 1, source, 0, 0);
    EXPECT_EQ(row_of(target, 0), (std::vector<uint8_t>{15, 16, 17, 18, 19, 0, 0, 0, 0, 0}));
    // A negative source x moves the destination right.
    target.blitFrom(0, 0, 4, 1, source, -2, 0);
    EXPECT_EQ(row_of(target, 0), (std::vector<uint8_t>{15, 16, 10, 11, 19, 0, 0, 0, 0, 0}));
    // With a table only bytes whose entry is not 0 change the destination.
    uint8_t table[256] = {};
    // The table is indexed by the source byte, not by the column. Values 12 and 14 sit at columns
    // 2 and 4, so those are the two that change: 10 becomes 12 and 19 becomes 14.
    table[12] = table[14] = 1;
    target.blitFrom(0, 0, 10, 1, source, 0, 0, table);
    EXPECT_EQ(row_of(target, 0), (std::vector<uint8_t>{15, 16, 12, 11, 14, 0, 0, 0, 0, 0}));
    // Rectangles past every edge copy nothing and touch nothing else.
    target.blitFrom(12, 0, 5, 1, source, 0, 0);
    target.blitFrom(0, 3, 5, 1, source, 0, 0);
    target.blitFrom(0, 0, 5, 1, source, 20, 0);
    EXPECT_EQ(row_of(target, 0), (std::vector<uint8_t>{15, 16, 12, 11, 14, 0, 0, 0, 0, 0}));
    EXPECT_EQ(target.paletteColour(200), source.paletteColour(200));
}

// Source column i fills the target columns from i x 5 / 3 up to (i + 1) x 5 / 3, rounded down,
// when 3 columns become 5. The limits 0, 1, 3, 5 give the repeats 1, 2, 2. Shrinking 3 to 2 gives
// 0, 0, 1, 2, so the first column drops out.
TEST(DibImage, StretchRepeatsColumnsAndRowsEvenly) {
    CDibImage source;
    make_8bit(source, {{1, 2, 3}, {4, 5, 6}});
    struct Case {
        int width, height;
        std::vector<std::vector<uint8_t>> rows;
    };
    const std::vector<Case> cases = {
        {6, 4, {{1, 1, 2, 2, 3, 3}, {1, 1, 2, 2, 3, 3}, {4, 4, 5, 5, 6, 6}, {4, 4, 5, 5, 6, 6}}},  // x2: magnify
        {5, 2, {{1, 2, 2, 3, 3}, {4, 5, 5, 6, 6}}},                                             // 1, 2, 2
        {2, 3, {{2, 3}, {5, 6}, {5, 6}}},                                                       // shrinking
        {3, 1, {{4, 5, 6}}},
    };
    for (const Case& c : cases) {
        CDibImage target;
        // The target starts as zeros and no source pixel is 0, so a pixel the stretch missed would
        // show up.
        make_8bit(target, std::vector<std::vector<uint8_t>>(size_t(c.height), std::vector<uint8_t>(size_t(c.width), 0)));
        target.stretchFrom(0, 0, c.width, c.height, source, 0, 0, 3, 2);
        for (int y = 0; y < c.height; ++y) EXPECT_EQ(row_of(target, y), c.rows[size_t(y)]) << c.width << "x" << c.height;
    }
    // Magnify by 3 x 2 of the right two columns, cut by the target's edge; the row left over
    // below the last whole repeat takes the last row made.
    CDibImage target;
    make_8bit(target, std::vector<std::vector<uint8_t>>(3, std::vector<uint8_t>(7, 0)));
    // The 5 x 5 asked for runs past both images. Two source columns are left from column 1, and 2
    // x 3 fills the target's last six columns exactly. Row 2 repeats the 2s and 3s instead of
    // starting on 5 and 6, because a second repeat of two rows no longer fits.
    target.magnifyFrom(1, 0, 3, 2, source, 1, 0, 5, 5);
    EXPECT_EQ(row_of(target, 0), (std::vector<uint8_t>{0, 2, 2, 2, 3, 3, 3}));
    EXPECT_EQ(row_of(target, 1), (std::vector<uint8_t>{0, 2, 2, 2, 3, 3, 3}));
    EXPECT_EQ(row_of(target, 2), (std::vector<uint8_t>{0, 2, 2, 2, 3, 3, 3}));
    // Factors below 1 and destinations off the image copy nothing.
    target.magnifyRect(0, 0, 0, 1, source, 0, 0, 3, 2);
    // Unlike blitFrom, these calls don't clip a negative destination. Clipping would have put
    // source pixel 2 into column 0 here, and the stretch below would have written there as well,
    // but the pixel stays 0.
    target.magnifyRect(-1, 0, 1, 1, source, 0, 0, 3, 2);
    target.stretchFrom(0, -1, 7, 3, source, 0, 0, 3, 2);
    EXPECT_EQ(row_of(target, 0)[0], 0);
}

TEST(DibImage, ConversionToEightBitsMatchesEachSourceColourOnce) {
    // The target's table: black, pure red, grey, a near-blue.
    auto target_of = [](CDibImage& target, int width, int height) {
        // The ASSERT leaves only the lambda, so a failed create would still let the calling block
        // run on.
        ASSERT_TRUE(target.create(width, height, 8));
        std::vector<uint8_t> table(256 * 4, 0);
        const uint8_t entries[4][3] = {{0, 0, 0}, {0, 0, 255}, {128, 128, 128}, {200, 10, 10}};  // b, g, r
        // Entries 3 to 255 are all the same near-blue. Pixels that match it are expected as 3, so
        // of equally near entries the lowest index has to win.
        for (int i = 0; i < 256; ++i)
            for (int k = 0; k < 3; ++k) table[4 * i + k] = entries[std::min(i, 3)][k];
        target.setPalette(table.data());
    };
    {
        CDibImage source;
        ASSERT_TRUE(source.create(3, 1, 24));
        source.setPixel24(0, 0, 0x000000FF);  // red
        source.setPixel24(1, 0, 0x00808080);
        // Blue 240 has no exact entry. It is 40 away from the 200 of the near-blue, while black is
        // 240 away in the same channel.
        source.setPixel24(2, 0, 0x00F00000);  // blue
        CDibImage target;
        target_of(target, 3, 1);
        ASSERT_TRUE(target.convertTo8Bit(source));
        EXPECT_EQ(row_of(target, 0), (std::vector<uint8_t>{1, 2, 3}));
    }
    {
        CDibImage source;
        ASSERT_TRUE(source.create(10, 1, 1));
        const uint8_t mono[8] = {0, 0, 0, 0, 0, 0, 255, 0};  // entry 0 black, 1 red
        source.setPalette(mono);
        // The highest bit is the leftmost pixel: 0xA0 sets pixels 0 and 2. Pixel 9 is the second
        // bit of the next byte, hence 0x40. Set bits go through source entry 1, red, to target
        // entry 1.
        source.rowPointer(0)[0] = 0xA0;  // 1010 0000
        source.rowPointer(0)[1] = 0x40;  // pixel 9
        CDibImage target;
        target_of(target, 10, 1);
        ASSERT_TRUE(target.convertTo8Bit(source));
        EXPECT_EQ(row_of(target, 0), (std::vector<uint8_t>{1, 0, 1, 0, 0, 0, 0, 0, 0, 1}));
    }
    {
        CDibImage source;
        ASSERT_TRUE(source.create(3, 1, 4));
        std::vector<uint8_t> table(16 * 4, 0);
        table[4 * 5 + 0] = table[4 * 5 + 1] = table[4 * 5 + 2] = 130;  // 5: grey
        table[4 * 9 + 0] = 210;                                        // 9: blue
        source.setPalette(table.data());
        // Pixel 0 takes the high half, 5, and pixel 1 the low half, 9. Their colours, not their
        // numbers, are looked up in the target's table: grey 130 goes to 2, blue 210 to 3, and the
        // black of entry 0 to 0.
        source.rowPointer(0)[0] = 0x59;  // high half first
        source.rowPointer(0)[1] = 0x00;
        CDibImage target;
        target_of(target, 3, 1);
        ASSERT_TRUE(target.convertTo8Bit(source));
        EXPECT_EQ(row_of(target, 0), (std::vector<uint8_t>{2, 3, 0}));
    }
    {
        CDibImage source;
        // Grey 250 is nearest to the 128 grey. With the weights of colour_distance that is 9 x 122
        // x 122 = 133956, against 375075 for pure red.
        make_8bit(source, {{0, 250, 128}});
        CDibImage target;
        target_of(target, 2, 1);  // narrower than the source: allowed
        ASSERT_TRUE(target.convertTo8Bit(source));
        EXPECT_EQ(row_of(target, 0), (std::vector<uint8_t>{0, 2}));
    }
    // Refused: a source of another depth, a smaller source, a target not of 8 bits.
    CDibImage wide, target, source16, colourTarget;
    ASSERT_TRUE(wide.create(2, 1, 24));
    target_of(target, 3, 1);
    EXPECT_FALSE(target.convertTo8Bit(wide));
    ASSERT_TRUE(source16.create(3, 1, 16));
    EXPECT_FALSE(target.convertTo8Bit(source16));
    // The 2 x 1 source at 24 bits is large enough for this target and of an accepted depth, so the
    // target's own depth is what refuses it.
    ASSERT_TRUE(colourTarget.create(1, 1, 24));
    EXPECT_FALSE(colourTarget.convertTo8Bit(wide));
}

// An exact comparison would choose entry 4. Entry 3 wins because the colour is matched in its
// five-bit form, where a channel of 0 stands as 7 and 255 stays 255.
TEST(DibImage, PureRedGoesToTheEntryNearestItsFiveBitColour) {
    CDibImage target;
    ASSERT_TRUE(target.create(1, 1, 8));
    std::vector<uint8_t> table(256 * 4, 0);
    // Entry 3 is (blue 7, green 7, red 255) exactly; entry 4 pure red is further from the key's colour.
    table[4 * 3 + 0] = 7, table[4 * 3 + 1] = 7, table[4 * 3 + 2] = 255;
    table[4 * 4 + 2] = 255;
    target.setPalette(table.data());
    CDibImage source;
    ASSERT_TRUE(source.create(1, 1, 24));
    source.setPixel24(0, 0, 0x000000FF);
    ASSERT_TRUE(target.convertTo8Bit(source));
    int v = -1;
    target.getPixel8(0, 0, v);
    EXPECT_EQ(v, 3);
}

TEST(DibImage, BmpFilesRoundTripAtEveryDepth) {
    const fs::path dir = fresh_test_folder("dib_image");
    for (int bits : {1, 4, 8, 24}) {
        CDibImage image;
        ASSERT_TRUE(image.create(5, 3, bits));
        std::vector<uint8_t> table(size_t(image.colourCount()) * 4);
        for (size_t i = 0; i < table.size(); ++i) table[i] = uint8_t(i * 7);
        image.setPalette(table.data());
        // The pattern runs through the padding as well and differs from row to row, so swapped
        // rows or lost padding would break the comparison after reading back.
        for (int y = 0; y < 3; ++y)
            for (int b = 0; b < image.rowBytes(); ++b) image.rowPointer(y)[b] = uint8_t(y * 31 + b);
        const fs::path path = dir / ("d" + std::to_string(bits) + ".bmp");
        ASSERT_TRUE(image.saveFile(path.string(), 0)) << bits;
        const Bytes file = read_file(path);
        // The file is the packed block behind a 14-byte file header: at 1 bit, 40 + 8 + 3 x 4 = 60
        // bytes, and 74 on disk.
        ASSERT_EQ(file.size(), size_t(image.packedSize()) + 14) << bits;
        uint32_t offset;
        // The offset of the rows lies at byte 10, which is not aligned for a 32-bit read, hence
        // the copy. At 8 bits it is 54 + 1024 = 1078.
        std::memcpy(&offset, file.data() + 10, 4);
        EXPECT_EQ(offset, uint32_t(54 + image.colourCount() * 4)) << bits;
        CDibImage back;
        ASSERT_TRUE(back.loadFile(path.string())) << bits;
        EXPECT_EQ(back.toGlobal(), image.toGlobal()) << bits;
    }
    // Another format is refused and leaves the file as it was.
    CDibImage image;
    ASSERT_TRUE(image.create(2, 2, 24));
    const fs::path kept = dir / "kept.bmp";
    write_file(kept, {1, 2, 3});
    // The format must be checked before the file is opened for writing, or the three bytes already
    // there would be lost.
    EXPECT_FALSE(image.saveFile(kept.string(), 1));
    EXPECT_EQ(read_file(kept), (Bytes{1, 2, 3}));
    // An empty image has to fail before a file is created, so no zero-length file is left behind.
    EXPECT_FALSE(CDibImage().writeBmp((dir / "empty.bmp").string()));
    EXPECT_FALSE(fs::exists(dir / "empty.bmp"));
}

TEST(DibImage, DamagedBmpFilesAreRefused) {
    const fs::path dir = fresh_test_folder("dib_image");
    CDibImage good;
    ASSERT_TRUE(good.create(4, 4, 8));
    const fs::path goodPath = dir / "good.bmp";
    ASSERT_TRUE(good.writeBmp(goodPath.string()));
    const Bytes whole = read_file(goodPath);
    // Each call patches its own copy of the good file, so the cases don't add up. `at` plus the
    // number of bytes must stay within the file, since nothing here checks it.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        Bytes b = whole;
        std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The good file has 14 + 40 + 1024 + 16 = 1094 bytes. Offsets count from the file's start, so
    // width is at 14 + 4 = 18, height at 22 and bit count at 28. The patched row offset is 65520,
    // well past the end, and the huge picture claims 65536 x 65535 bytes of rows where 16 exist.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"not BM", patched(0, {'M', 'B'})},
        {"no info header", Bytes(whole.begin(), whole.begin() + 30)},
        {"rows cut", Bytes(whole.begin(), whole.end() - 1)},
        {"bits past the end", patched(10, {0xF0, 0xFF, 0, 0})},
        {"zero width", patched(18, {0, 0, 0, 0})},
        {"top-down", patched(22, {0xFC, 0xFF, 0xFF, 0xFF})},
        {"no bit count", patched(28, {0, 0})},
        {"claims a huge picture", patched(18, {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0})},
    };
    for (const Case& c : cases) {
        const fs::path path = dir / "bad.bmp";
        write_file(path, c.bytes);
        CDibImage image;
        // As with blocks, a failed read must leave the image empty even if it held a picture
        // before.
        ASSERT_TRUE(image.create(2, 2, 24));
        EXPECT_FALSE(image.readBmp(path.string())) << c.what;
        EXPECT_TRUE(image.empty()) << c.what;
    }
    CDibImage image;
    EXPECT_FALSE(image.loadFile((dir / "missing.bmp").string()));
}

TEST(DibImage, CopiesExportsAndDeviceBitmaps) {
    CDibImage source;
    make_8bit(source, {{0, 128, 255}, {10, 20, 30}});
    CDibImage copy;
    copy.assign(source);
    EXPECT_EQ(copy.toGlobal(), source.toGlobal());
    EXPECT_FALSE(copy.copyFrom(CDibImage()));
    // Both 0 and -1 give the whole packed block.
    EXPECT_EQ(source.exportToGlobal(0), source.toGlobal());
    EXPECT_EQ(source.exportToGlobal(-1), source.toGlobal());

    const auto bitmap = source.toBitmap();
    ASSERT_TRUE(bitmap);
    // Grey 128 in the top row reads as 0x808080. The bitmap counts rows from the top although the
    // block stores the bottom row first.
    EXPECT_EQ(bitmap->at(1, 0), 0x808080u);  // top row first, 0xRRGGBB
    EXPECT_EQ(bitmap->at(2, 1), 0x1E1E1Eu);
    EXPECT_TRUE(source.toBitmapCopy());
    EXPECT_FALSE(CDibImage().toBitmap());

    PixelBitmap screen(4, 4, 0x123456);
    // The arguments are target position, size, then source position. Source pixels (1, 1) and (2,
    // 1) are 20 and 30, shown as 0x14 and 0x1E, and the screen pixel to their right keeps its
    // colour.
    source.drawToDevice(screen, 1, 1, 2, 1, 1, 1);
    EXPECT_EQ(screen.at(1, 1), 0x141414u);
    EXPECT_EQ(screen.at(2, 1), 0x1E1E1Eu);
    EXPECT_EQ(screen.at(3, 1), 0x123456u);
    // One source pixel, index 0 and so black, is spread over the whole 4 x 4 screen. The far
    // corner proves it was reached, since it held 0x123456 before.
    source.stretchToDevice(screen, 0, 0, 4, 4, 0, 0, 1, 1);
    EXPECT_EQ(screen.at(3, 3), 0u);
}
