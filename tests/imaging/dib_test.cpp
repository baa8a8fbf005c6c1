// Packed DIBs: the layout queries, pictures of every bit depth decoded from blocks laid out by
// hand, conversions of pictures made here to each depth and back, painting and blits, palettes,
// and .bmp files written and read back, with damaged blocks and files refused.
#include "imaging/dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scripted_ui.h"
#include "support/test_files.h"
#include "tests/imaging/dib_headers.h"

namespace fs = std::filesystem;

namespace {

// Picture pixels are 0xRRGGBB in these tests, so red sits in the high byte. Table entries and rows
// in a block lie the other way round, blue first.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0;

// A block: 40-byte header, then `table` (4-byte entries from 0xRRGGBB, or raw bytes in `extra`),
// then the rows as given.
DibBlock make_dib(int32_t width, int32_t height, uint16_t bits, const std::vector<uint32_t>& table,
                  const std::vector<uint8_t>& rows, uint32_t compression = 0, const std::vector<uint32_t>& masks = {}) {
    BitmapInfoHeader h = header_of(width, height, bits, compression);
    // The count is the number of entries given. With an empty table it is 0, which at 8 bits and
    // below means the full table for the depth and not none.
    h.colours_used = static_cast<uint32_t>(table.size());
    DibBlock dib(sizeof h);
    std::memcpy(dib.data(), &h, sizeof h);
    // The channel masks go between header and table, low byte first.
    for (uint32_t m : masks)
        for (int k = 0; k < 4; ++k) dib.push_back(static_cast<uint8_t>(m >> (8 * k)));
    for (uint32_t c : table) {
        dib.push_back(static_cast<uint8_t>(c));
        dib.push_back(static_cast<uint8_t>(c >> 8));
        dib.push_back(static_cast<uint8_t>(c >> 16));
        dib.push_back(0);
    }
    // Rows are copied as they are, without padding, so each case has to write out its own filler
    // bytes up to a multiple of 4.
    dib.insert(dib.end(), rows.begin(), rows.end());
    return dib;
}

PixelBitmap picture(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
    PixelBitmap p(width, height);
    // The list replaces the pixels made by the constructor, so it must hold width x height values,
    // top row first. Its length is not checked here.
    p.pixels = pixels;
    return p;
}

struct DecodeCase {
    const char* what;
    DibBlock dib;
    PixelBitmap expected;
};

TEST(DibImages, EveryBitDepthDecodesFromAHandMadeBlock) {
    // A 12-byte core header with 3-byte table entries.
    DibBlock core = {12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 8, 0};
    // A core header has no field for the number of colours used, so the table needs all 256
    // entries at 8 bits even though the rows use two.
    for (int i = 0; i < 256; ++i) {
        // Blue, green, red: entry 1 blue, entry 2 red.
        const uint8_t entry[3] = {static_cast<uint8_t>(i == 1 ? 0xFF : 0), 0, static_cast<uint8_t>(i == 2 ? 0xFF : 0)};
        core.insert(core.end(), entry, entry + 3);
    }
    // Two indices and two padding bytes: index 2 is red and index 1 blue, which gives the expected
    // picture from left to right.
    core.insert(core.end(), {2, 1, 0, 0});
    // With a positive height the first row given is the bottom one, so expected pixels list the
    // rows in the opposite order. In 5-5-5, 0x7C00 has all five red bits set and widens to 255.
    // The 4-bit run of 3 with 0x12 alternates its halves, giving entries 1, 2, 1. The run data
    // that breaks off still gives a picture, black where nothing was drawn.
    const std::vector<DecodeCase> cases = {
        {"1 bit, bottom-up, rows padded", make_dib(3, 2, 1, {kBlack, kWhite}, {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0}),
         picture(3, 2, {kBlack, kWhite, kBlack, kWhite, kBlack, kWhite})},
        {"4 bits", make_dib(3, 1, 4, {kRed, kGreen, kBlue}, {0x01, 0x20, 0, 0}), picture(3, 1, {kRed, kGreen, kBlue})},
        {"8 bits, top-down", make_dib(2, -2, 8, {kRed, kGreen, kBlue}, {0, 1, 0, 0, 2, 2, 0, 0}),
         picture(2, 2, {kRed, kGreen, kBlue, kBlue})},
        {"8 bits, index beyond the table is black", make_dib(1, 1, 8, {kRed}, {7, 0, 0, 0}), picture(1, 1, {kBlack})},
        {"16 bits 5-5-5", make_dib(2, 1, 16, {}, {0x00, 0x7C, 0x1F, 0x00}), picture(2, 1, {kRed, kBlue})},
        {"16 bits by masks 5-6-5", make_dib(2, 1, 16, {}, {0xE0, 0x07, 0x00, 0xF8}, 3, {0xF800, 0x07E0, 0x001F}),
         picture(2, 1, {kGreen, kRed})},
        {"24 bits, row padded", make_dib(2, 1, 24, {}, {0x30, 0x20, 0x10, 0xFF, 0xFF, 0xFF, 0, 0}),
         picture(2, 1, {0x102030, kWhite})},
        {"32 bits", make_dib(1, 2, 32, {}, {0x03, 0x02, 0x01, 0, 0xFF, 0, 0, 0}), picture(1, 2, {kBlue, 0x010203})},
        {"core header", core, picture(2, 1, {kRed, kBlue})},
        // Bottom row: a run of 2, a literal stretch of 3 (padded to a word), end of line; top row:
        // a move right by 1, a run of 1, end of picture; what no run reaches stays black.
        {"8-bit runs", make_dib(5, 2, 8, {kRed, kGreen, kBlue}, {2, 1, 0, 3, 2, 0, 1, 0, 0, 0, 0, 2, 1, 0, 1, 2, 0, 1}, 1),
         picture(5, 2, {kBlack, kBlue, kBlack, kBlack, kBlack, kGreen, kGreen, kBlue, kRed, kGreen})},
        {"4-bit runs", make_dib(4, 1, 4, {kRed, kGreen, kBlue}, {3, 0x12, 0, 1}, 2),
         picture(4, 1, {kGreen, kBlue, kGreen, kBlack})},
        {"runs cut short", make_dib(3, 1, 8, {kRed, kGreen}, {0, 5, 1, 1}, 1), picture(3, 1, {kBlack, kBlack, kBlack})},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<PixelBitmap> got = dib_to_ddb(c.dib);
        // ASSERT ends the test on an empty result, because the lines below dereference it.
        ASSERT_TRUE(got);
        EXPECT_EQ(got->width, c.expected.width);
        EXPECT_EQ(got->height, c.expected.height);
        EXPECT_EQ(got->pixels, c.expected.pixels);
    }
}

TEST(DibImages, DamagedOrUnsupportedBlocksGiveNoPicture) {
    DibBlock huge = make_dib(1, 1, 24, {}, {0, 0, 0, 0});
    BitmapInfoHeader h;
    std::memcpy(&h, huge.data(), sizeof h);
    // The block is made valid at 1 x 1 and only its header is enlarged. The row size times the
    // height no longer fits 32 bits, so a wrapped product must not make the block look long
    // enough.
    h.width = 0x7FFFFFFF;
    h.height = 0x7FFFFFFF;
    std::memcpy(huge.data(), &h, sizeof h);
    DibBlock odd_header = make_dib(1, 1, 24, {}, {0, 0, 0, 0});
    // Only the low byte of the header size changes, so the block claims 20 bytes, neither the 12
    // of a core header nor the 40 of the full one.
    odd_header[0] = 20;
    // The cut rows need 4 x 12 = 48 bytes and have 40. For 8000 x 8000 pixels the 4 bytes of runs
    // could never suffice, since a pair covers at most 255 pixels, and that is refused before a
    // picture of 64 million pixels is built.
    const std::vector<std::pair<const char*, DibBlock>> cases = {
        {"empty", {}},
        {"header cut short", DibBlock(30, 0)},
        {"rows cut short", make_dib(4, 4, 24, {}, std::vector<uint8_t>(40, 0))},
        {"colour table cut short", make_dib(1, 1, 8, {kRed}, {})},
        {"sizes beyond the block", huge},
        {"bit count 7", make_dib(1, 1, 7, {}, {0, 0, 0, 0})},
        {"run-length rows, top-down", make_dib(1, -1, 8, {kRed}, {1, 0, 0, 1}, 1)},
        {"run-length at 24 bits", make_dib(1, 1, 24, {}, {1, 0, 0, 1}, 1)},
        {"runs far too few for the size", make_dib(8000, 8000, 8, {kRed}, {1, 0, 0, 1}, 1)},
        {"header of 20 bytes", odd_header},
        {"no width", make_dib(0, 1, 24, {}, {0, 0, 0, 0})},
    };
    for (const auto& [what, dib] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(dib_to_ddb(dib));
        EXPECT_FALSE(dib_to_mono_bitmap(dib));
        // Painting has no result to check, so a filled target stands in for it: a refused block
        // must leave every pixel as it was.
        PixelBitmap target(2, 2, 0x123456);
        paint_dib(target, {0, 0, 2, 2}, &dib, {0, 0, 2, 2});
        EXPECT_EQ(target.pixels, PixelBitmap(2, 2, 0x123456).pixels);
    }
}

// The blocks here have no rows and some lack their table, so these queries must answer from the
// header alone.
TEST(DibImages, QueriesFollowTheHeaderForm) {
    struct Case {
        const char* what;
        DibBlock dib;
        uint32_t colours, palette_bytes, mask_bytes, image_size;
    };
    // Width 3, height 2 and 4 bits, in the 16-bit fields of a core header. The 16 entries take 3
    // bytes each, 48 in all, while dib_mask_bytes counts 4 bytes an entry and gives 64.
    DibBlock core4 = {12, 0, 0, 0, 3, 0, 2, 0, 1, 0, 4, 0};
    const std::vector<Case> cases = {
        {"8 bits, colours used 0: all 256", make_dib(3, 2, 8, {}, {}), 256, 1024, 1024, 8},
        {"8 bits, 3 colours used", make_dib(3, 2, 8, {kRed, kGreen, kBlue}, {}), 3, 12, 12, 8},
        {"1 bit", make_dib(33, 1, 1, {}, {}), 2, 8, 8, 8},
        {"24 bits: no table, no masks", make_dib(3, 2, 24, {}, {}), 0, 0, 0, 24},
        {"32 bits: three masks", make_dib(3, -2, 32, {}, {}), 0, 0, 12, 24},
        {"16 bits: three masks", make_dib(3, 1, 16, {}, {}), 0, 0, 12, 8},
        {"core header, 3-byte entries", core4, 16, 48, 64, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dib_colour_count(c.dib), c.colours);
        EXPECT_EQ(dib_palette_size(c.dib), c.palette_bytes);
        EXPECT_EQ(dib_mask_bytes(c.dib), c.mask_bytes);
        // The first byte of the block is the low byte of the header size, 12 or 40 here. The
        // offset adds the table but not the masks, even where dib_mask_bytes gives 12.
        EXPECT_EQ(dib_bits(c.dib), uint32_t(c.dib[0]) + c.palette_bytes);
        // The sign of the height doesn't matter: 3 x -2 at 32 bits is 12 x 2 = 24. A row of 33
        // single bits takes 8 bytes.
        EXPECT_EQ(dib_image_size(*dib_header(c.dib)), c.image_size);
    }
    DibBlock dib = make_dib(3, 2, 24, {}, {});
    // The total is worked out, not measured: this block holds 40 bytes and no rows. The call has
    // to come before the next check, which looks at the header field it leaves behind.
    EXPECT_EQ(dib_total_size(dib), 40u + 24u);
    EXPECT_EQ(dib_header(dib)->image_size, 24u) << "an image size of 0 is filled in";
}

struct DepthCase {
    uint16_t bits;
    std::vector<uint32_t> pixels;  // 3 x 2, each one the depth holds exactly
    uint32_t table_entries;
};

TEST(DibImages, PicturesConvertToEachDepthAndBack) {
    // The colours are picked so that the depth loses nothing. At 16 bits each channel is 0 or 255,
    // which five bits carry exactly. At 8 bits 0x24 and 0x48 are one and two sevenths of 255,
    // rounded down, and 0x55 is a third.
    const std::vector<DepthCase> cases = {
        {1, {kBlack, kWhite, kWhite, kBlack, kBlack, kWhite}, 2},
        {4, {kRed, kGreen, kBlue, 0x808080, 0xC0C0C0, kWhite}, 16},
        {8, {0xFF0000, 0x00FF00, 0x0000FF, 0x244855, 0xB6DAAA, kWhite}, 256},
        {16, {kRed, kGreen, kBlue, kWhite, kBlack, 0xFFFF00}, 0},
        {24, {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203}, 0},
        {32, {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203}, 0},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits");
        const PixelBitmap made = picture(3, 2, c.pixels);
        // Both row orders must give the same picture: with -2 the top row comes first in the
        // block, with 2 the bottom one.
        for (int32_t height : {2, -2}) {
            // Without a palette the function brings its own table at 8 bits and below, and the
            // entry count is checked below.
            DibBlock dib = dib_from_bitmap(nullptr, made, header_of(3, height, c.bits));
            ASSERT_FALSE(dib.empty());
            EXPECT_EQ(dib_colours_used(dib), c.table_entries);
            // The finished block has its image size filled in, although the header passed in left
            // it 0.
            EXPECT_EQ(dib_header(dib)->image_size, dib_image_size(header_of(3, height, c.bits)));
            EXPECT_EQ(dib.size(), dib_total_size(dib));
            const std::optional<PixelBitmap> back = dib_to_ddb(dib);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->pixels, made.pixels);
        }
    }
    // Up to 8 bits each pixel takes the nearest entry of the given palette.
    const Palette two = {{255, 0, 0, 0}, {0, 0, 255, 0}};
    const DibBlock nearest = dib_from_bitmap(&two, picture(2, 1, {0xC8001E, 0x1000E0}), header_of(2, 1, 8));
    EXPECT_EQ(dib_to_ddb(nearest)->pixels, (std::vector<uint32_t>{kRed, kBlue}));
    // A picture of another size than the header's is refused.
    EXPECT_TRUE(dib_from_bitmap(nullptr, picture(2, 1, {0, 0}), header_of(3, 1, 24)).empty());
    EXPECT_TRUE(dib_from_bitmap(nullptr, picture(1, 1, {0}), header_of(1, 1, 12)).empty());
}

TEST(DibImages, MonochromeMasksAndBlits) {
    // The split lies between 0x7F and 0x80: grey 0x80 becomes white, 0x7F black. The height is
    // negative, so the rows here read from top to bottom.
    const DibBlock dib = make_dib(2, -2, 24, {}, {0xFF, 0xFF, 0xFF, 0x10, 0x10, 0x10, 0, 0,
                                                  0x80, 0x80, 0x80, 0x7F, 0x7F, 0x7F, 0, 0});
    EXPECT_EQ(dib_to_mono_bitmap(dib)->pixels, (std::vector<uint32_t>{kWhite, kBlack, kWhite, kBlack}));

    // Stretched: every source pixel becomes a 2 x 2 block; the same size copies one to one.
    const DibBlock two = make_dib(2, -1, 24, {}, {0, 0, 0xFF, 0xFF, 0, 0, 0, 0});
    PixelBitmap target(4, 2, kWhite);
    // Rectangles are left, top, right, bottom, not position and size. The one-to-one copy below
    // shows it: {1, 0, 3, 1} is 2 wide and fills columns 1 and 2.
    paint_dib(target, {0, 0, 4, 2}, &two, {0, 0, 2, 1});
    EXPECT_EQ(target.pixels, (std::vector<uint32_t>{kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue}));
    PixelBitmap same(3, 1, kWhite);
    paint_dib(same, {1, 0, 3, 1}, &two, {0, 0, 2, 1});
    EXPECT_EQ(same.pixels, (std::vector<uint32_t>{kWhite, kRed, kBlue}));
    // A null block is accepted and paints nothing.
    paint_dib(same, {0, 0, 3, 1}, nullptr, {0, 0, 2, 1});
    EXPECT_EQ(same.pixels, (std::vector<uint32_t>{kWhite, kRed, kBlue}));

    // Blits clip to the target; AND keeps what both have.
    PixelBitmap under(2, 1, 0xFF00FF);
    // A width and height of 0 mean the whole picture. Its second pixel falls off the target, and
    // 0xFF00FF AND red leaves red in column 1.
    blit_dib(under, 1, 0, 0, 0, &two, 0, 0, kSrcAnd);
    EXPECT_EQ(under.pixels, (std::vector<uint32_t>{0xFF00FF, kRed}));
    blit_dib(under, 0, 0, 1, 1, &two, 1, 0, kSrcCopy);
    EXPECT_EQ(under.pixels, (std::vector<uint32_t>{kBlue, kRed}));

    const PixelBitmap sprite = picture(2, 1, {kGreen, kRed});
    // The mask is white where the sprite has the key colour and black where it is to be drawn.
    EXPECT_EQ(make_colour_mask(sprite, kGreen).pixels, (std::vector<uint32_t>{kWhite, kBlack}));
    PixelBitmap scene(3, 1, kBlue);
    // The green key pixel lets the blue of column 1 stand, and only the red one is drawn, in
    // column 2.
    EXPECT_TRUE(transparent_blit(scene, 1, 0, sprite, kGreen));
    EXPECT_EQ(scene.pixels, (std::vector<uint32_t>{kBlue, kBlue, kRed}));
}

TEST(DibImages, PalettesComeFromTheTableAndFade) {
    DibBlock dib = make_dib(1, 1, 8, {0x102030, 0xFFFFFF}, {0, 0, 0, 0});
    Palette palette;
    ASSERT_TRUE(create_dib_palette(dib, palette));
    EXPECT_EQ(palette, (Palette{{0x10, 0x20, 0x30, 0}, {255, 255, 255, 0}}));
    // The flag goes into every entry made, while create_dib_palette above leaves it 0.
    EXPECT_EQ(create_palette_from_dib(dib, kPaletteReserved)[1], (PaletteEntry{255, 255, 255, kPaletteReserved}));
    EXPECT_FALSE(create_dib_palette(make_dib(1, 1, 24, {}, {0, 0, 0, 0}), palette)) << "24 bits: no table";

    // Index mode writes 16-bit indices over the table; colour mode writes the palette back.
    ASSERT_TRUE(set_dib_colour_mode(dib, palette, 1));
    EXPECT_EQ(dib[40], 0);
    EXPECT_EQ(dib[42], 1);
    // The colours return from the palette, not from the block, so the same palette has to be
    // passed for the picture to come back.
    ASSERT_TRUE(set_dib_colour_mode(dib, palette, 0));
    EXPECT_EQ(dib_to_ddb(dib)->pixels, (std::vector<uint32_t>{0x102030}));
    DibBlock true_colour = make_dib(1, 1, 24, {}, {0, 0, 0, 0});
    EXPECT_FALSE(set_dib_colour_mode(true_colour, palette, 1));

    int steps = 0;
    Palette shown;
    // The callback gets the palette of each step. The last one is kept to check where the fade
    // ends.
    fade_out_palette(dib, palette, [&](const Palette& p) { ++steps, shown = p; });
    EXPECT_EQ(steps, 64);
    EXPECT_EQ(shown[1], (PaletteEntry{0, 0, 0, kPaletteReserved})) << "255 - 64 x 4 stops at 0";
    steps = 0;
    std::vector<Palette> fading;
    // Channels rise by 4 a step and stop at their own value: 0x10 is reached after 4 steps, 0x30
    // after 12, 255 only at the last of the 64.
    fade_in_dib(dib, palette, [&](const Palette& p) { fading.push_back(p); });
    ASSERT_EQ(fading.size(), 64u);
    EXPECT_EQ(fading[0][1], (PaletteEntry{4, 4, 4, kPaletteReserved}));
    EXPECT_EQ(fading.back()[0], (PaletteEntry{0x10, 0x20, 0x30, kPaletteReserved}));
    EXPECT_EQ(dib_to_ddb(dib)->pixels, (std::vector<uint32_t>{0x102030})) << "the colour table is back";
}

Bytes file_bytes(std::FILE* f) {
    // C streams need a flush or a reposition between writing and reading. Reading leaves the
    // position at the end, so callers rewind before they read the file again.
    std::fflush(f);
    std::rewind(f);
    Bytes out;
    // The character stays an int until it is compared, so that a byte of 0xFF isn't taken for the
    // end of the file.
    for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<uint8_t>(c));
    return out;
}

uint32_t u32_at(const Bytes& b, size_t at) {
    uint32_t v;
    // Copying avoids an unaligned read, and the value takes the byte order of the machine. The
    // caller must make sure that four bytes follow `at`.
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

TEST(DibImages, BmpFilesWriteAndReadBack) {
    struct Case {
        uint16_t bits;
        uint32_t bits_offset;
        uint32_t file_size;
    };
    const PixelBitmap made = picture(3, 2, {kRed, kGreen, kBlue, kWhite, kBlack, kRed});
    // Rows start after the 14-byte file header, the 40-byte header and what follows it: nothing at
    // 24 bits, 256 x 4 bytes of table at 8, three 4-byte masks at 32. Two rows add 2 x 12, 2 x 4
    // and 2 x 12 bytes.
    for (const Case& c : {Case{24, 54, 54 + 24}, Case{8, 54 + 1024, 54 + 1024 + 8}, Case{32, 54 + 12, 54 + 12 + 24}}) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits");
        DibBlock dib = dib_from_bitmap(nullptr, made, header_of(3, 2, c.bits));
        std::FILE* f = std::tmpfile();
        ASSERT_TRUE(f);
        ASSERT_TRUE(save_dib_file(dib, f));
        const Bytes written = file_bytes(f);
        ASSERT_EQ(written.size(), c.file_size);
        EXPECT_EQ(written[0], 'B');
        EXPECT_EQ(written[1], 'M');
        EXPECT_EQ(u32_at(written, 2), c.file_size);
        EXPECT_EQ(u32_at(written, 6), 0u);
        EXPECT_EQ(u32_at(written, 10), c.bits_offset);
        std::rewind(f);
        const DibBlock back = read_dib_file(f);
        std::fclose(f);
        // The block read back has to equal the one saved, header fields included, not merely show
        // the same picture.
        EXPECT_EQ(back, dib);
        EXPECT_EQ(dib_to_ddb(back)->pixels, made.pixels);
    }
    DibBlock core = {12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 24, 0, 1, 2, 3, 0};
    std::FILE* f = std::tmpfile();
    EXPECT_FALSE(save_dib_file(core, f)) << "core headers are not written";
    // The refusal must come before the first write, so not even a file header reaches the stream.
    EXPECT_TRUE(file_bytes(f).empty());
    std::fclose(f);

    // The first file breaks off inside the 14-byte file header. The second is long enough for one
    // but doesn't start with BM.
    for (const Bytes& bad : {Bytes{'B', 'M', 0}, Bytes(20, 'x')}) {
        std::FILE* g = std::tmpfile();
        std::fwrite(bad.data(), 1, bad.size(), g);
        std::rewind(g);
        EXPECT_TRUE(read_dib_file(g).empty());
        std::fclose(g);
    }
}

TEST(DibImages, TheHolderAndTheFileFunctionsReportAsTheyShould) {
    // Installed before any file function runs, so message boxes are recorded and file choosers
    // answered from the script.
    ScopedScriptedUi scripted;
    const fs::path dir = fresh_test_folder("dib");
    const PixelBitmap made = picture(3, 1, {kRed, kGreen, kBlue});
    const DibBlock dib = dib_from_bitmap(nullptr, made, header_of(3, 1, 24));

    const std::string path = (dir / "held.bmp").string();
    CBmpFile(dib).writeFile(path);
    CBmpFile held(path);
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(held.width(), 3);
    EXPECT_EQ(held.height(), 1);
    // Three pixels of 24 bits are 9 bytes, padded to 12. With no table the rows start right after
    // the header, at byte 40.
    EXPECT_EQ(held.imageSize(), 12u);
    EXPECT_EQ(held.colourCount(), 0u);
    EXPECT_EQ(held.bits() - held.block().data(), 40);
    EXPECT_EQ(dib_to_ddb(held.block())->pixels, made.pixels);
    // No side file with the .part ending may remain once the write has finished.
    EXPECT_FALSE(fs::exists(path + ".part"));

    write_file(dir / "text.bmp", Bytes(30, 'x'));
    CBmpFile not_bmp((dir / "text.bmp").string());
    EXPECT_TRUE(not_bmp.empty());
    EXPECT_EQ(scripted.ui.texts("message"), (std::vector<std::string>{"没有位图文件"}));
    // Messages pile up in the script, so it is reset before the next part, or later comparisons
    // would see this one as well.
    scripted.ui.reset();
    CBmpFile(DibBlock{}).writeFile((dir / "nothing.bmp").string());
    EXPECT_FALSE(fs::exists(dir / "nothing.bmp")) << "an empty holder writes nothing";

    // open_bmp_file: the read picture, or an English box for each failure.
    std::string title, opened = path;
    EXPECT_EQ(open_bmp_file(&title, &opened, false), held.block());
    // After a file header that is blank except for BM comes a 12-byte core header. The OS/2
    // message is expected even though size and row offset are 0.
    Bytes os2 = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 24, 0, 1, 2, 3, 0};
    write_file(dir / "os2.bmp", os2);
    write_file(dir / "short.bmp", Bytes{'B', 'M'});
    for (const auto& [name, message] : {std::pair{"missing.bmp", "Cannot open file"}, std::pair{"os2.bmp", "OS/2 bitmap"},
                                        std::pair{"short.bmp", "Could not read file"}}) {
        // Each failure must show exactly one box, which only holds if the previous case's message
        // is cleared first.
        scripted.ui.reset();
        std::string p = (dir / name).string();
        EXPECT_TRUE(open_bmp_file(nullptr, &p, false).empty()) << name;
        EXPECT_EQ(scripted.ui.texts("message"), (std::vector<std::string>{message}));
    }
    // A cancelled chooser shows nothing; a chosen name without extension gets ".bmp".
    scripted.ui.reset();
    // No file is queued in the script, which counts as cancelling. Both functions then return
    // without a message, as cancelling is no error.
    EXPECT_TRUE(open_bmp_file(nullptr, nullptr, true).empty());
    DibBlock copy = dib;
    EXPECT_FALSE(write_bmp_file(nullptr, nullptr, true, copy));
    EXPECT_TRUE(scripted.ui.texts("message").empty());
    // One queued name answers one chooser. It has no extension, so both the path and the title
    // handed back must show the added .bmp.
    scripted.ui.files.push_back((dir / "chosen").string());
    std::string chosen_title, chosen_path;
    ASSERT_TRUE(write_bmp_file(&chosen_title, &chosen_path, true, copy));
    EXPECT_EQ(chosen_path, (dir / "chosen.bmp").string());
    EXPECT_EQ(chosen_title, "chosen.bmp");
    EXPECT_EQ(CBmpFile(chosen_path).block(), held.block());
    // The remembered chooser starts from the last names chosen.
    scripted.ui.files.push_back(chosen_path);
    EXPECT_EQ(open_bmp_file(nullptr, nullptr, true), held.block());
    // Earlier requests are dropped so that the next one stands alone. The call that follows is
    // cancelled, but its request still records the name the chooser started with, the path chosen
    // just before.
    scripted.ui.fileRequests.clear();
    std::string again_title, again_path;
    EXPECT_FALSE(choose_bmp_file_remembered(again_title, again_path));
    ASSERT_EQ(scripted.ui.fileRequests.size(), 1u);
    EXPECT_EQ(scripted.ui.fileRequests[0].fileName, chosen_path);
    // The folders in this path don't exist, so the file can't be opened for writing. Nothing has
    // shown a message since the last reset, hence the single text expected.
    std::string unwritable = (dir / "no" / "such" / "x.bmp").string();
    EXPECT_FALSE(write_bmp_file(nullptr, &unwritable, false, copy));
    EXPECT_EQ(scripted.ui.texts("message"), (std::vector<std::string>{"Could not open file"}));
}

}  // namespace
