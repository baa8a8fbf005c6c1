// CTgaReader: result codes, byte order and the identification field.
#include "imaging/tga_reader.h"

#include <gtest/gtest.h>

#include "render/picture_fixtures.h"
#include "support/scripted_ui.h"

namespace {

// Builds an 18-byte header, idLength filler bytes and optional pixels. The filler 0xEE differs
// from the pixel bytes, so a reader that fails to skip the identification field returns visibly
// wrong colours.
Bytes make_tga(int type, int width, int height, int bits, int idLength = 0, bool withPixels = true) {
    Bytes b{static_cast<uint8_t>(idLength), 0, static_cast<uint8_t>(type), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(b, static_cast<unsigned>(width));
    put16(b, static_cast<unsigned>(height));
    b.push_back(static_cast<uint8_t>(bits));
    b.push_back(0);
    b.insert(b.end(), idLength, 0xEE);
    // The bytes of a pixel are 11 23 33 25 in file order, cut to the depth, so each channel can be
    // told apart. Leaving the pixels out makes a huge claimed size cost only the header.
    if (withPixels)
        for (long i = 0; i < static_cast<long>(width) * height; ++i)
            for (int k = 0; k < bits / 8; ++k) b.push_back(static_cast<uint8_t>(k == 0 ? 0x11 : k == 2 ? 0x33 : 0x22 + k));
    return b;
}

}  // namespace

// Cases that break more than one rule fix the order of the checks: 640 x 480 has no pixels either,
// yet the size is what gets reported.
TEST(TgaReader, ResultCodesFollowTheHeaderChecks) {
    ScopedScriptedUi scripted;
    const auto dir = fresh_test_folder("pictures");
    Bytes colourMapped = make_tga(2, 4, 4, 24);
    colourMapped[1] = 1;
    Bytes cut = make_tga(2, 4, 4, 24);
    // One byte short of the 48 that 4 x 4 pixels need, the smallest possible loss.
    cut.pop_back();
    const struct {
        const char* name;
        Bytes file;
        int result;
    } cases[] = {
        {"rle true colour", make_tga(10, 4, 4, 24), CTgaReader::NotUncompressed},
        {"rle grey", make_tga(11, 4, 4, 8), CTgaReader::NotUncompressed},
        {"colour map", colourMapped, CTgaReader::NotUncompressed},
        {"header cut", {0, 0, 2, 0}, CTgaReader::NotUncompressed},
        {"640 x 480", make_tga(2, 640, 480, 24, 0, false), CTgaReader::BadSize},
        {"width 1", make_tga(2, 1, 4, 24), CTgaReader::BadSize},
        {"16 bits", make_tga(2, 4, 4, 16), CTgaReader::BadDepth},
        {"pixels cut", cut, CTgaReader::ShortData},
        {"no pixels", make_tga(2, 8192, 8192, 32, 0, false), CTgaReader::ShortData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir / "t.tga", c.file);
        CTgaReader reader;
        EXPECT_EQ(reader.load((dir / "t.tga").string()), c.result);
        EXPECT_EQ(reader.pixels, nullptr);
    }
    // Checked before the absent file is tried, so it covers only the refusals in the table.
    EXPECT_TRUE(scripted.ui.texts("message").empty());
    CTgaReader reader;
    EXPECT_EQ(reader.load((dir / "none.tga").string()), CTgaReader::CannotOpen);
}

TEST(TgaReader, WidthsBeyond8192AreRefusedWithAMessage) {
    ScopedScriptedUi scripted;
    const auto dir = fresh_test_folder("pictures");
    // 16384 is a power of two, so only the upper limit can refuse it, and the height of 2 is
    // valid.
    write_file(dir / "wide.tga", make_tga(2, 16384, 2, 24, 0, false));
    CTgaReader reader;
    EXPECT_EQ(reader.load((dir / "wide.tga").string()), CTgaReader::BadSize);
    EXPECT_EQ(scripted.ui.texts("message"),
              std::vector<std::string>{"Error: The size of image is more than 8192 ! Please change it smaller !"});
    // Accepted sizes are powers of two from 2 to 8192: 1 is too small although it is a power of
    // two, while 6 and 100 lie in range but are not powers.
    for (int v : {0, 1, -4, 6, 100}) EXPECT_FALSE(CTgaReader::checkSize(v)) << v;
    for (int v : {2, 4, 512, 8192}) EXPECT_TRUE(CTgaReader::checkSize(v)) << v;
}

TEST(TgaReader, PixelsComeOutRedFirstAfterTheIdentificationField) {
    const auto dir = fresh_test_folder("pictures");
    const struct {
        int bits, format;
        Bytes first;
    } cases[] = {
        {24, 6407, {0x33, 0x23, 0x11}},
        {32, 6408, {0x33, 0x23, 0x11, 0x25}},
        {8, 6406, {0x11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        write_file(dir / "t.tga", make_tga(c.bits == 8 ? 3 : 2, 512, 4, c.bits, 5));  // pixels from offset 23
        CTgaReader reader;
        ASSERT_EQ(reader.load((dir / "t.tga").string()), CTgaReader::Loaded);
        EXPECT_EQ(reader.format, c.format);
        EXPECT_EQ(reader.width, 512);
        // The file's 11 23 33 must come out as 33 23 11; the fourth byte, 25, keeps its place.
        EXPECT_EQ(Bytes(reader.pixels, reader.pixels + c.first.size()), c.first);
        reader.release();
        EXPECT_EQ(reader.pixels, nullptr);
    }
}
