// The codec layer's own work: the quantiser, the JPEG converter and the replacing file writer.
#include "platform/image_codecs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "picture_fixtures.h"
#include "imaging/image_file.h"
#include "support/scripted_ui.h"

namespace fs = std::filesystem;

// The palette's order is left open: colours are compared only through the indices, so pixel 5 must
// lead to colours[1], wherever that entry landed.
TEST(ImageCodecs, QuantiserKeepsFewColoursExactly) {
    // Four colours far apart in every channel, fewer than the palette allows.
    const uint8_t colours[4][3] = {{0, 0, 0}, {250, 10, 10}, {10, 250, 10}, {200, 200, 248}};
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 40; ++i) rgb.insert(rgb.end(), colours[i % 4], colours[i % 4] + 3);
    std::vector<uint8_t> palette, indices;
    quantise_colours(rgb.data(), 40, 1, 256, palette, indices);
    // Three bytes per entry: four colours give 12, so the palette is not padded out to the 256
    // allowed.
    EXPECT_EQ(palette.size(), 12u);
    for (int i = 0; i < 40; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(palette[3 * indices[i] + k], colours[i % 4][k]) << i;
    // Asked for two, it gives two.
    quantise_colours(rgb.data(), 40, 1, 2, palette, indices);
    // The vectors still held the first result, so 6 bytes also shows that a call replaces old
    // contents; appending would give 18.
    EXPECT_EQ(palette.size(), 6u);
}

TEST(ImageCodecs, ConverterTurnsAJpegIntoGifOrPaletteBmp) {
    ScopedScriptedUi scripted;
    const auto dir = fresh_test_folder("pictures");
    std::vector<uint8_t> rgb(32 * 16 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 240;
        rgb[i + 1] = 16;
        rgb[i + 2] = 16;
    }
    const std::string jpg = (dir / "in.jpg").string();
    ASSERT_TRUE(jpeg_write(jpg, rgb.data(), 32, 16, 100));
    ASSERT_TRUE(convert_jpeg("-gif", jpg, (dir / "out.gif").string()));
    ASSERT_TRUE(convert_jpeg("-bmp -colors 128 -outfile", jpg, (dir / "out.bmp").string()));
    EXPECT_FALSE(convert_jpeg("-png", jpg, (dir / "out.png").string()));
    EXPECT_FALSE(fs::exists(dir / "out.png"));
    const Bytes bmp = read_file(dir / "out.bmp");
    // A BMP's file header (14 bytes) and info header (40) come first; this also guards the
    // indexing below.
    ASSERT_GT(bmp.size(), 54u);
    // Low byte of the bits per pixel.
    EXPECT_EQ(bmp[28], 8);
    // Low 16 bits of the little-endian count of colours used.
    EXPECT_LE(bmp[46] | (bmp[47] << 8), 128);
    CImageFile back;
    for (const char* name : {"out.gif", "out.bmp"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(back.loadFile((dir / name).string()));
        EXPECT_EQ(back.width, 32);
        // JPEG is lossy, so 234 to 246 passes for 240.
        EXPECT_NEAR(back.pixels[0], 240, 6);
        EXPECT_NEAR(back.pixels[1], 16, 6);
    }
}

TEST(ImageCodecs, ReplacingWriterKeepsTheModeAndLeavesNothingBeside) {
    // The final count relies on this folder starting empty, since the converter test uses the same
    // name.
    const auto dir = fresh_test_folder("pictures");
    const fs::path target = dir / "t.bin";
    write_file(target, {1, 2, 3});
    ::chmod(target.c_str(), 0640);
    const uint8_t data[] = {9, 8};
    ASSERT_TRUE(write_file_replacing(target.string(), data, sizeof data));
    EXPECT_EQ(read_file(target), (Bytes{9, 8}));
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_FALSE(write_file_replacing((dir / "missing" / "x").string(), data, sizeof data));
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    // Counted after both the successful and the failed write, so a leftover temporary file or a
    // created "missing" folder would make it 2.
    EXPECT_EQ(files, 1);
}
